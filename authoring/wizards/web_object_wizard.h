// WOWiz, the web object wizard ("Insert Web Object"), as a model: the
// address (a web address, a local web folder, a "repository://" document),
// its display in the player or a new browser window, the size options, the
// timing, the slide's advance and the new window's features, on five pages
// of the shared frame; the address and size checks, Browse (a local folder or
// the repository), the edit-mode prefill, and Finish through
// InsertWebObject (web_object_insertion.h). The Qt view binds it.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "authoring/wizards/flash_wizard.h"
#include "authoring/wizards/slide_objects.h"
#include "authoring/wizards/wizard_frame.h"
#include "platform/ui/form_fields.h"

namespace authoring::wizards {

// displayList's entries.
inline constexpr int kInPlayer = 0;
inline constexpr int kInNewWindow = 1;
inline constexpr int kCustomSize = 5;  // OButton5, "Custom:"

// The wizard's controls' values, as the insertion reads them at Finish.
struct WebObjectChoice {
  std::string url = "http://";  // urlEdit
  int display = kInPlayer;      // displayList
  int sizeOption = 1;           // OButton1 to OButton5
  std::string width = "320";    // widthEdit
  std::string height = "240";   // heightEdit
  std::string timing = "0";     // timingEdit
  bool manual = true;           // manualAdvanceBox
  // CheckBox1 to CheckBox6: menu bar, status bar, address bar, tool bar,
  // resizable window, scroll bar.
  std::array<bool, 6> bars{};
  int scaleMode = 0;  // scaleModeList
};

inline constexpr std::string_view kWebObjectWizardTitle = "Web Object Wizard";
inline constexpr std::string_view kEnterWebAddress = "Please enter a web address";

// The size options' captions for a display; "" for an option hidden there.
std::array<std::string, 5> SizeOptionCaptions(int display);

// True for an address whose scheme runs script or carries data in place of a
// page ("javascript:", "vbscript:", "data:" in any case, blanks and control
// characters inside it ignored as browsers ignore them).
bool IsScriptAddress(std::string_view address);

// A web address with its scheme: text starting with "http://" or "https://"
// (any case) stays, anything else gets "http://" in front.
std::string NormaliseWebAddress(std::string_view address);

// How Browse reaches the online repository.
struct RepositoryAccess {
  // Whether the repository accepts the login (AuthenticateRepositoryUser).
  std::function<bool(const std::string& user, const std::string& password)> authenticate;
  // The repository browser: the key of the chosen document, "" for none.
  std::function<std::string(const std::string& user, const std::string& password)> choose;
};

class WebObjectWizardModel {
 public:
  explicit WebObjectWizardModel(WizardServices services, RepositoryAccess repository = {});

  WizardFrame& Frame() { return frame_; }
  const WizardFrame& Frame() const { return frame_; }
  const WebObjectChoice& Choice() const { return choice_; }
  // The text boxes: their names (where a refusal sends the focus) and
  // captions; the number boxes take at most kNumberBoxTypedChars typed.
  static constexpr plx::ui::TextRule kUrlField{PLX_FIELD("urlEdit", "Web address:")};
  static constexpr plx::ui::TextRule kWidthField{"widthEdit", ""};
  static constexpr plx::ui::TextRule kHeightField{"heightEdit", ""};
  static constexpr plx::ui::TextRule kTimingField{
      PLX_FIELD("timingEdit", "Show web object after: ")};

  // The plain values as the author types them (address, size, timing, check boxes).
  void SetUrl(std::string url) { choice_.url = std::move(url); }
  void SetWidth(std::string text) { choice_.width = std::move(text); }
  void SetHeight(std::string text) { choice_.height = std::move(text); }
  void SetTiming(std::string text) { choice_.timing = std::move(text); }
  void SetManual(bool on) { choice_.manual = on; }
  // Browser bar 0 to 5 (menu, status, address, tool bar, resizable, scroll bar).
  void SetBar(std::size_t bar, bool on) {
    if (bar < choice_.bars.size()) choice_.bars[bar] = on;
  }
  const ppt::ShapePtr& Edited() const { return edited_; }
  // The window caption: "Edit Web Object" while an object is edited, else
  // "Insert Web Object"; and the ready page's text to match.
  std::string Caption() const;
  std::string ReadyText() const;

  // sourceList: its entries ("Local folders", and "Repository" when the
  // repository is enabled), whether it is shown, the selected source.
  const std::vector<std::string>& BrowseSources() const { return sources_; }
  bool RepositoryEnabled() const { return sources_.size() > 1; }
  int BrowseSource() const { return source_; }
  // Selects a source and stores it as LastWOLinkTypeState.
  void ChooseBrowseSource(int index);
  // displayList: the display, and the header's step count at once.
  void ChooseDisplay(int display);
  // An option button of the window size.
  void ChooseSize(int option);
  // The captions of the size options for the display chosen on page 1.
  const std::array<std::string, 5>& SizeCaptions() const { return captions_; }

  void Browse();
  NextStep Next();
  void Back() { frame_.Back(); }
  const std::string& Focus() const { return focus_; }

 private:
  HeaderTexts Header(int page) const;
  void Prefill();
  bool CheckAddress();
  void CarryPresetsOver();
  bool CheckSize();
  // Tells the author why, and sends the focus to the field.
  void Refuse(std::string_view text, const plx::ui::TextRule& field);

  WizardServices services_;
  RepositoryAccess repository_;
  WizardFrame frame_;
  WebObjectChoice choice_;
  std::vector<std::string> sources_;
  int source_ = 0;
  std::array<std::string, 5> captions_;
  bool thirdMeantWindow_ = false;  // the third option was chosen as 800 x 600
  ppt::ShapePtr edited_;
  std::string focus_;
};

}  // namespace authoring::wizards
