/*
 * Holds the page logic of the web object wizard without any drawing of its own. The setters,
 * Browse and, in edit mode, Prefill fill choice_; Next checks it page by page and on page 4 hands
 * it to InsertWebObject. Page 0 welcomes, page 1 takes address and display, page 2 the size, page
 * 3 the extra window properties, and page 4 finishes. Page 3 exists for new windows only, so Next,
 * the previousPage rule and the step counts in Header must agree on skipping it for the player.
 */
#include "authoring/wizards/web_object_wizard.h"

#include "authoring/core/file_helpers.h"
#include "authoring/core/scramble.h"
#include "authoring/core/system_helpers.h"
#include "authoring/repository/repository_browser.h"
#include "authoring/wizards/web_object_insertion.h"
#include "engine/export/files.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/ppt/tags.h"
#include "platform/ui/translation.h"

namespace authoring::wizards {

namespace {

constexpr std::string_view kSourceSetting = "LastWOLinkTypeState";

// Only the text is lowered, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && plx::ToLowerAscii(text.substr(0, prefix.size())) == prefix;
}

}  // namespace

// Entry n - 1 is the caption of size option n. The player's fourth entry is empty because it has
// no 1024 x 768 preset; CarryPresetsOver converts that option when it was chosen for a window.
std::array<std::string, 5> SizeOptionCaptions(int display) {
  if (display == kInNewWindow)
    return {"Full Screen", "640 x 480", "800x600", "1024 x 768", "Custom:"};
  return {"Full Slide", "640 x 480", "320x240", "", "Custom:"};
}

// Collects the lowered characters before the first colon, leaving out spaces and control
// characters, so "Java Script:x" is still recognised as "javascript".
bool IsScriptAddress(std::string_view address) {
  std::string scheme;
  for (char c : address) {
    if (static_cast<unsigned char>(c) <= ' ') continue;
    if (c == ':') break;
    scheme += plx::ToLowerAscii(c);
    // The longest scheme looked for has 10 characters, so a longer run cannot match and the scan
    // may stop.
    if (scheme.size() > 16) return false;
  }
  return scheme == "javascript" || scheme == "vbscript" || scheme == "data";
}

std::string NormaliseWebAddress(std::string_view address) {
  if (StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://"))
    return std::string(address);
  return "http://" + std::string(address);
}

// The order matters. The sources must be known before ChooseBrowseSource checks its index, Prefill
// must set the display before the captions are picked, and the frame opens last because its header
// reads choice_ and edited_. The flow's functions capture this, so they hold only while the model
// stays at its address.
WebObjectWizardModel::WebObjectWizardModel(WizardServices services, RepositoryAccess repository)
    : services_(std::move(services)), repository_(std::move(repository)), frame_([this] {
        WizardFlow flow;
        flow.header = [this](int page) { return Header(page); };
        flow.previousPage = [this](int page) {
          // Mirrors the jump from page 2 to page 4 that Next makes for the player.
          return page == 4 && choice_.display == kInPlayer ? 2 : page - 1;
        };
        return flow;
      }()) {
  if (!repository_.authenticate) repository_.authenticate = AuthenticateRepositoryUser;
  plx::SettingsStore& settings = services_.Settings();
  using plx::names::kApp;
  using plx::names::section::kOptions;
  sources_ = {"Local folders"};
  if (settings.GetSetting(kApp, kOptions, plx::names::key::kEnableServer, "0") == "1")
    sources_.push_back("Repository");
  const std::string stored(plx::Trim(settings.GetSetting(kApp, kOptions, kSourceSetting, "0")));
  const int index = stored == "1" ? 1 : 0;
  // A stored "1" while the repository is switched off falls back to 0, and the call also saves
  // that 0 as the new setting.
  ChooseBrowseSource(index < static_cast<int>(sources_.size()) ? index : 0);
  if (services_.editMode) Prefill();
  captions_ = SizeOptionCaptions(choice_.display);
  // Editing skips the welcome page.
  frame_.Open(services_.editMode ? 1 : 0);
}

// An index outside the offered sources is ignored. The choice is saved at once, so it is kept even
// if the wizard is then cancelled.
void WebObjectWizardModel::ChooseBrowseSource(int index) {
  if (index < 0 || index >= static_cast<int>(sources_.size())) return;
  source_ = index;
  services_.Settings().SaveSetting(plx::names::kApp, plx::names::section::kOptions, kSourceSetting,
                                   std::to_string(index));
}

// The player has two numbered steps and a new window three. Page 3 can state 3 of 3 outright,
// since only a new window leads there.
HeaderTexts WebObjectWizardModel::Header(int page) const {
  const bool window = choice_.display == kInNewWindow;
  const int steps = window ? 3 : 2;
  HeaderTexts t;
  t.title = std::string(kWebObjectWizardTitle);
  switch (page) {
    case 0:
      t.instructions = "Welcome to the Web Object Wizard.";
      t.steps = "START";
      break;
    case 1:
      t.instructions = "Enter a web address and choose where to display the web object.";
      t.steps = StepText(1, steps);
      break;
    case 2:
      t.instructions = "Select size, timing, and navigation properties for this web object.";
      t.steps = StepText(2, steps);
      break;
    case 3:
      t.instructions =
          "Select additional properties for this web object. (Default is recommended.)";
      t.steps = StepText(3, 3);
      break;
    default:
      t.instructions = edited_ ? "Click Finish to update the web object."
                               : "Click Finish to insert the web object.";
      t.steps = "FINISH";
      break;
  }
  return t;
}

// Depends on the object found, not on the edit mode: editing with no marked selection still reads
// "Insert Web Object".
std::string WebObjectWizardModel::Caption() const {
  return edited_
             ? PLX_TRANSLATE_NOOP("authoring::wizards::WebObjectWizardDialog", "Edit Web Object")
             : PLX_TRANSLATE_NOOP("authoring::wizards::WebObjectWizardDialog", "Insert Web Object");
}

std::string WebObjectWizardModel::ReadyText() const {
  const std::string verb = edited_ ? "update" : "insert";
  return "This wizard has collected all the information required to " + verb +
         " the Web object.\r\n\r\nClick on Finish to " + verb + " the Web object.";
}

void WebObjectWizardModel::ChooseDisplay(int display) {
  if (display != kInPlayer && display != kInNewWindow) return;
  choice_.display = display;
  // The number of steps depends on the display, so the header has to be set again.
  frame_.SetWizMessage();
}

void WebObjectWizardModel::ChooseSize(int option) {
  if (option < 1 || option > kCustomSize) return;
  choice_.sizeOption = option;
  // Remembers whether option 3 was picked as 800 x 600 or as 320 x 240, which CarryPresetsOver
  // needs if the display changes later.
  if (option == 3) thirdMeantWindow_ = choice_.display == kInNewWindow;
}

// Reads back what WebObjectTags and the slide's pause tag hold. With an application but no marked
// object, the address becomes empty and the display a new window, because only "YES" means the
// player.
void WebObjectWizardModel::Prefill() {
  if (!services_.app) return;
  edited_ = MarkedSelection(*services_.app, plx::names::tag::kOverrideWebObject);
  // Without an object to edit every tag reads as empty.
  const auto tag = [this](std::string_view name) {
    return edited_ ? GetTag(*edited_, name) : std::string();
  };
  choice_.url = tag(plx::names::tag::kWebObjectUrl);
  choice_.display = tag(plx::names::tag::kTsyPlayer) == "YES" ? kInPlayer : kInNewWindow;
  choice_.timing = tag(plx::names::tag::kTessalyLayerTiming);
  choice_.width = tag(plx::names::tag::kWebObjectWidth);
  choice_.height = tag(plx::names::tag::kWebObjectHeight);
  const std::string size(plx::Trim(tag(plx::names::tag::kWebObjectSize)));
  // Anything but a single digit from 1 to 5 leaves the size option at its earlier value.
  if (size.size() == 1 && size[0] >= '1' && size[0] <= '5') choice_.sizeOption = size[0] - '0';
  thirdMeantWindow_ = choice_.sizeOption == 3 && choice_.display == kInNewWindow;
  const std::string_view bars[] = {
      plx::names::tag::kWebObjectMenuBar,    plx::names::tag::kWebObjectStatusBar,
      plx::names::tag::kWebObjectAddressBar, plx::names::tag::kWebObjectToolBar,
      plx::names::tag::kWebObjectResizable,  plx::names::tag::kWebObjectScrollBars};
  for (std::size_t i = 0; i < choice_.bars.size(); ++i) choice_.bars[i] = tag(bars[i]) == "-1";
  if (auto slide = ActiveSlide(*services_.app))
    choice_.manual = plx::Trim(GetTag(*slide, plx::names::tag::kSlidePause)) == "1";
  const std::string mode(plx::Trim(tag(plx::names::tag::kTessalyScaleMode)));
  choice_.scaleMode = mode == "1" ? 1 : mode == "2" ? 2 : 0;
}

// Shows the message and leaves the field's name in focus_, where it stays until the next call of
// Next clears it.
void WebObjectWizardModel::Refuse(std::string_view text, const plx::ui::TextRule& field) {
  plx::MessageBoxRequest r;
  r.text = std::string(text);
  r.icon = plx::MessageIcon::Exclamation;
  services_.Prompter().MessageBox(r);
  focus_ = std::string(field.name);
}

// Writes the trimmed address back to choice_ before testing it. Empty text, script schemes and
// control characters are refused; a local folder must exist and hold index.html or index.htm.
bool WebObjectWizardModel::CheckAddress() {
  choice_.url = std::string(plx::Trim(choice_.url));
  const std::string& url = choice_.url;
  if (url.empty() || IsScriptAddress(url) || plx::HasControlCharacters(url)) {
    Refuse(kEnterWebAddress, kUrlField);
    return false;
  }
  if (tsy::IsLocalFolderAddress(url)) {
    const std::filesystem::path folder = tsy::TagPath(url);
    if (!tsy::IsPlainFolder(folder)) {
      Refuse("Folder does not exist.", kUrlField);
      return false;
    }
    if (!tsy::IsPlainFile(folder / "index.html") && !tsy::IsPlainFile(folder / "index.htm")) {
      Refuse("Could not locate 'index.html' or 'index.htm' in the specified folder.", kUrlField);
      return false;
    }
    return true;
  }
  // A web address typed without its scheme gets "http://"; other addresses
  // (with a scheme, a network path) stand as typed.
  const bool network = url.starts_with("\\\\") || url.starts_with("//");
  if (!network && url.find("://") == std::string::npos && url.find(':') == std::string::npos)
    choice_.url = NormaliseWebAddress(url);
  return true;
}

// Keeps the numbers the author saw when a window preset meets the player. Option 3 picked for a
// window becomes custom 800 x 600, which CheckSize then refuses because 800 is over 720; picked
// for the player it stays 320 x 240.
void WebObjectWizardModel::CarryPresetsOver() {
  if (choice_.display != kInPlayer) return;
  if (choice_.sizeOption == 4) {
    choice_.sizeOption = kCustomSize;
    choice_.width = "1024";
    choice_.height = "768";
  } else if (choice_.sizeOption == 3 && thirdMeantWindow_) {
    choice_.sizeOption = kCustomSize;
    choice_.width = "800";
    choice_.height = "600";
  }
}

// Presets pass unchecked. A custom size is tested width first, so one message appears at a time.
// The limits depend on the display: a width of 800 is refused for the player, whose limit is 720,
// and accepted for a window, whose limit is 1600.
bool WebObjectWizardModel::CheckSize() {
  if (choice_.sizeOption != kCustomSize) return true;
  const double w = plx::Val(choice_.width), h = plx::Val(choice_.height);
  const bool player = choice_.display == kInPlayer;
  // Written as a negation so that a value which is not a number is refused along with zero and
  // negatives.
  if (!(w > 0)) {
    Refuse("A Web object must have a width greater than 0 pixels.", kWidthField);
    return false;
  }
  if (w > (player ? 720 : 1600)) {
    Refuse(player ? "Web objects with width greater than 720 pixels cannot be displayed in the "
                    "Tessaly Player.  For widths greater than 720 pixels, click the Back button "
                    "and then select the option to display the movie in its own window."
                  : "A Web object cannot have width greater than 1600 pixels.",
           kWidthField);
    return false;
  }
  if (!(h > 0)) {
    Refuse("A Web object must have a height greater than 0 pixels.", kHeightField);
    return false;
  }
  if (h > (player ? 540 : 1200)) {
    Refuse(player ? "Web objects with height greater than 540 pixels cannot be displayed in the "
                    "Tessaly Player.  For heights greater than 540 pixels, click the Back button "
                    "and then select the option to display the movie in its own window."
                  : "A Web object cannot have height greater than 1200 pixels.",
           kHeightField);
    return false;
  }
  return true;
}

// Only fills in the address; the checks wait for Next. Cancelling the folder or repository choice
// gives an empty result and keeps the old address. A refused login shows the advice and changes
// nothing.
void WebObjectWizardModel::Browse() {
  if (source_ == 1) {
    const std::string user = services_.Settings().GetSetting(
        plx::names::kApp, plx::names::section::kOptions, plx::names::key::kRepositoryUsername, "");
    const std::string password =
        ReadStoredPassword(StoredPassword::Repository, services_.Settings(), services_.Secrets());
    if (repository_.authenticate && repository_.authenticate(user, password)) {
      const std::string key = repository_.choose ? repository_.choose(user, password) : "";
      if (!key.empty()) choice_.url = "repository://" + key;
      return;
    }
    plx::MessageBoxRequest r;
    r.text = std::string(kLoginRefused) + "\r\n\r\n" + std::string(kLoginAdvice);
    services_.Prompter().MessageBox(r);
    return;
  }
  const std::string folder =
      BrowseForFolder("Please select the folder containing the web object", services_.Prompter());
  if (!folder.empty()) choice_.url = folder;
}

// Returns kStayed only when a check refuses, and the message has then been shown. Pages 0, 1 and 3
// go on to the following page, while page 2 picks its own target.
NextStep WebObjectWizardModel::Next() {
  focus_.clear();
  switch (frame_.CurrentPage()) {
    case 1:
      if (!CheckAddress()) return NextStep::kStayed;
      // Page 2 shows these captions, so they follow the display just chosen on page 1.
      captions_ = SizeOptionCaptions(choice_.display);
      // A size the player lacks becomes "Custom:" with its numbers, which the
      // size check then measures against the player.
      CarryPresetsOver();
      break;
    case 2:
      if (!CheckSize()) return NextStep::kStayed;
      frame_.GoTo(choice_.display == kInPlayer ? 4 : 3);
      return NextStep::kMoved;
    case 4:
      // The outcome is not passed on: the insertion tells the author about a missing slide or a
      // failed placeholder itself, and the wizard finishes either way.
      InsertWebObject(services_, {.choice = choice_, .edited = edited_});
      return NextStep::kFinished;
    default:
      break;
  }
  frame_.Advance();
  return NextStep::kMoved;
}

}  // namespace authoring::wizards
