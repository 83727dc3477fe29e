// Layouts of a master.
#include "platform/ppt/ppt.h"

namespace ppt {

// Indexes count from 1, so index 1 gives layouts_[0]; zero, negatives and anything past
// CustomLayoutCount() raise before the subtraction.
std::shared_ptr<CustomLayout> Master::CustomLayouts(int index) const {
  if (index < 1 || index > CustomLayoutCount())
    Raise(kErrOutOfRange, "CustomLayouts: the index is out of range");
  return layouts_[static_cast<std::size_t>(index - 1)];
}

std::shared_ptr<CustomLayout> Master::AddCustomLayout(const std::string& name) {
  auto layout = std::make_shared<CustomLayout>(ctx_, presentation_, this);
  layout->SetName(name);
  layouts_.push_back(layout);
  return layout;
}

// The master's background counts only while the flag is set and there is a master; otherwise the
// layout's own.
const FillFormat& CustomLayout::EffectiveBackground() const {
  if (FollowMasterBackground && master_) return master_->EffectiveBackground();
  return background_;
}

// Found by identity, not by name; 0 means no master, or one that does not list this layout.
int CustomLayout::Index() const {
  if (!master_) return 0;
  for (int i = 1; i <= master_->CustomLayoutCount(); ++i)
    if (master_->CustomLayouts(i).get() == this) return i;
  return 0;
}

}  // namespace ppt
