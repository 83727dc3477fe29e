// A text picture of everything a conversion must leave as it found it in a
// presentation: slides, designs and masters, and every shape with its
// geometry, formats, adjustments, tags, text, group items and table cells.
// Two calls compare equal exactly when nothing of that changed.
#pragma once

#include <sstream>
#include <string>

#include "platform/base/text.h"
#include "platform/ppt/ppt.h"

namespace tsy::testing {

// Flattens a presentation into one string, so that a test can take it before and after a
// conversion and compare the two. The presentation walk writes a header for each design's master
// and each slide, then hands the page on, and the page hands on its shapes. All of them append to
// one stream, so order counts as well as content. Shapes recurse into group items and table cells,
// with a growing indent that records the nesting.
inline void DescribeShape(std::ostringstream& out, ppt::Shape& s, const std::string& indent) {
  const auto& fill = s.fill_raw();
  const auto& line = s.line_raw();
  const auto& shadow = s.shadow_raw();
  out << indent << s.type_raw() << "/" << s.auto_shape_type_raw() << " '" << s.Name() << "' #"
      << s.Id() << " box " << s.left_geom() << "," << s.top_geom() << "," << s.width_geom() << ","
      << s.height_geom() << " rot " << s.rotation_geom() << " flips " << s.hflip_geom()
      << s.vflip_geom() << " visible " << s.visible_geom() << " fill " << fill.Visible << ","
      << fill.ForeColor.RGB << " line " << line.Visible << "," << line.ForeColor.RGB << ","
      << line.Weight << "," << line.DashStyle << "," << line.BeginArrowheadStyle << ","
      << line.EndArrowheadStyle << " shadow " << shadow.Visible << "," << shadow.OffsetX << ","
      << shadow.OffsetY << " connector " << s.connector_type_raw() << " adj";
  // An empty list leaves a bare "adj", so cleared adjustments differ from a default written out;
  // {0.25, 0.7} gives "adj 0.25 0.7".
  for (double a : s.adjustments_raw().values()) out << " " << a;
  out << " tags";
  for (const auto& [name, value] : s.Tags().items()) out << " " << name << "=" << value;
  // An empty frame still writes its orientation, autosize and '', which keeps it distinct from
  // having no frame.
  if (s.HasTextFrame()) {
    const auto frame = s.TextFrame();
    out << " text o" << frame->Orientation << " a" << frame->AutoSize() << " '"
        << plx::Utf16ToUtf8(frame->body().chars) << "'";
  }
  out << "\n";
  if (const ppt::Shapes* items = s.group_items_raw())
    for (const auto& item : items->list()) DescribeShape(out, *item, indent + "  ");
  // Cells count from 1, row by row; the bar in their indent tells them from group items.
  if (const ppt::Table* table = s.table_raw())
    for (int r = 1; r <= table->Rows(); ++r)
      for (int c = 1; c <= table->Columns(); ++c)
        DescribeShape(out, *table->Cell(r, c), indent + "  | ");
}

inline void DescribePage(std::ostringstream& out, ppt::SlideBase& page) {
  for (const auto& s : page.Shapes().list()) DescribeShape(out, *s, "  ");
}

inline std::string DescribePresentation(ppt::Presentation& p) {
  std::ostringstream out;
  for (int d = 1; d <= p.DesignCount(); ++d) {
    out << "design " << d << " master\n";
    DescribePage(out, *p.Designs(d)->SlideMaster());
  }
  // Slides follow list order, so swapping two changes the text even when their contents stay the
  // same.
  for (const auto& slide : p.Slides().list()) {
    out << "slide " << slide->SlideID() << " layout " << slide->Layout() << "\n";
    DescribePage(out, *slide);
  }
  return out.str();
}

}  // namespace tsy::testing
