// The template editor's model: the library list, the File menu, the save
// question, the colour-scheme list and the previews.
#include "authoring/templatemodel/template_editor_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <mutex>
#include <system_error>

#include "authoring/core/file_helpers.h"
#include "authoring/core/system_helpers.h"
#include "authoring/templatemodel/color_scheme.h"
#include "authoring/templatemodel/color_schemes.h"
#include "engine/publish/player_pages.h"
#include "engine/templates/scan.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"
#include "platform/base/trace.h"
#include "platform/http/folder_server.h"
#include "platform/ppt/tags.h"
#include "platform/process/desktop.h"

namespace authoring {

namespace fs = std::filesystem;
using tsy::templates::Check;
using tsy::templates::Combo;
using tsy::templates::TemplateModel;
using tsy::templates::TemplateRules;

namespace {

constexpr std::string_view kCaptionPrefix = "Player Template Builder: ";
// These names double as file names without ".xml", and their order here is their order at the top
// of the template list.
constexpr std::array<std::string_view, 4> kMasters = {
    "Corporate Communications", "E-Learning Course (Single-level)",
    "E-Learning Course (Multi-level)", "Tradeshow Loop"};
// The longest template name: the file name with ".xml" fits a file system's 255 bytes.
constexpr std::size_t kMaxNameBytes = 250;

constexpr std::string_view kSaveQuestion = "Do you wish to save the changes made to the template: ";
constexpr std::string_view kInvalidName = "The filename specified contains invalid characters";
constexpr std::string_view kMasterName =
    "You cannot overwrite a master template. Please provide another name.";
constexpr std::string_view kOverwrite =
    "A template with this name already exists do you wish to overwrite it?";

bool EndsWithXml(std::string_view name) {
  // More than four characters are required, so a file called just ".xml" is not taken for a
  // template with an empty name.
  return name.size() > 4 && plx::ToLowerAscii(name.substr(name.size() - 4)) == ".xml";
}

bool IsFolder(const fs::path& p) {
  // The error code keeps a missing or unreadable path from throwing; it simply counts as no
  // folder.
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// Each word begins with a capital; the rest stays as the author wrote it
// ("DeskB Scheme" stays so, "blue deep" becomes "Blue Deep").
std::string CapitalisedWords(std::string_view text) {
  std::string out(text);
  bool start = true;
  for (char& c : out) {
    if (c == ' ' || c == '\t') {
      start = true;
      continue;
    }
    // Only ASCII letters are raised. Any other character also ends the start of a word, so "2nd
    // draft" becomes "2nd Draft" and not "2Nd Draft".
    if (c >= 'a' && c <= 'z' && start) c = static_cast<char>(c - 'a' + 'A');
    start = false;
  }
  return out;
}

// The loopback servers of the preview folders, one per folder, kept for the
// program's life: the browser page the author opened goes on fetching slides
// and the player's files after the editor has closed.
plx::Result<std::string> PreviewAddress(const fs::path& folder, std::string_view page) {
  static std::mutex mutex;
  static std::map<fs::path, std::unique_ptr<plx::FolderServer>> servers;
  std::lock_guard lock(mutex);
  // The lookup creates an empty slot for a new folder. If the server fails to start, the slot
  // stays empty and the next call tries again.
  auto& server = servers[folder];
  if (!server) {
    auto started = plx::FolderServer::Start(folder);
    if (!started) return plx::Failure{started.Reason()};
    server = std::move(*started);
  }
  return server->Address(page);
}

// The colour editor's module item, present only in the embedded preview's copy.
std::string ColorEditorModuleXML() {
  const std::string crlf = "\r\n";
  return "<item>" + crlf + "\t\t\t<enabled>true</enabled>" + crlf + "\t\t\t<id> 999 </id>" + crlf +
         "\t\t\t<title> Rezivazev UR </title>" + crlf + "\t\t\t<author> Tessaly </author>" + crlf +
         "\t\t\t<authorlink> " + std::string(plx::names::kMakerWebAddress) + " </authorlink>" +
         crlf + "\t\t\t<file>mod_rarodidez.swf</file>" + crlf +
         "\t\t\t<labeltext>RARODIDEZ</labeltext>" + crlf + "\t\t\t<messages>" + crlf +
         "\t\t\t\t<title>REZIVAZEV UR</title>" + crlf +
         "\t\t\t\t<introtext>Click the color to edit, then click \"Apply Color\" to "
         "preview.</introtext>" +
         crlf + "\t\t\t\t<btncancel>Cancel</btncancel>" + crlf +
         "\t\t\t\t<btnsubmit> -OK- </btnsubmit>" + crlf + "\t\t\t</messages>" + crlf +
         "\t\t</item>";
}

}  // namespace

TemplateEditorModel::TemplateEditorModel(TemplateEditorServices services)
    : services_(std::move(services)), model_(TemplateRules::Editor()) {
  model_.caption = "Player template:";
  // The callback holds this object's address, so the editor must stay where it is while model_ can
  // call it. OpenSelected hands the same callback on to each fresh model.
  model_.onRefused = [this](const std::string& text) { Warn(text, plx::MessageIcon::Critical); };
  templateLibrary_ = LibraryFolders(services_.library).GetTemplateLibrary();
}

plx::SettingsStore& TemplateEditorModel::Settings() const { return services_.Settings(); }

plx::Prompter& TemplateEditorModel::Prompter() const { return services_.Prompter(); }

std::string TemplateEditorModel::Setting(std::string_view key, std::string_view fallback) const {
  return Settings().GetSetting(plx::names::kApp, plx::names::section::kOptions, key, fallback);
}

void TemplateEditorModel::SaveSettingValue(std::string_view key, std::string_view value) {
  // A setting that can't be stored is only traced: losing a remembered page or template name is no
  // reason to interrupt the author.
  if (!Settings().SaveSetting(plx::names::kApp, plx::names::section::kOptions, key, value))
    plx::Trace("Template editor: the setting ", key, " could not be stored");
}

void TemplateEditorModel::Warn(const std::string& text, plx::MessageIcon icon) {
  plx::MessageBoxRequest request;
  request.text = text;
  request.icon = icon;
  Prompter().MessageBox(request);
}

void TemplateEditorModel::Changed() {
  if (changed) changed();
}

// Keeps the star at the end of the caption in step with bDirty. It adds a star only when none is
// there and removes one only when present, so repeated calls do no harm. Code that sets bDirty
// directly has to call this afterwards.
void TemplateEditorModel::Updatecaption() {
  std::string& caption = model_.caption;
  if (model_.bDirty) {
    if (!caption.ends_with('*')) caption += '*';
  } else if (caption.ends_with('*')) {
    caption.pop_back();
  }
}

void TemplateEditorModel::MarkChanged() {
  model_.bDirty = true;
  Updatecaption();
  Changed();
}

// ---- Window life ------------------------------------------------------------

void TemplateEditorModel::Start() {
  // Read before any template is opened, because previews fall back on this text and saving
  // compares the shown colours with it.
  defaultSchemeXML_ = std::string(plx::Trim(ReadSchemeFile("default")));
  // An empty caption fills the list without opening anything, which leaves the choice to the steps
  // below.
  LoadTemplates("");
  if (!profiles_.empty()) {
    // The choice goes from the most specific to the least: the template tagged in the
    // presentation, then the last one used, then the first in the list. A name that is no longer
    // listed leaves selected_ at -1, and the next step gets its turn.
    if (services_.presentation) {
      const std::string tagged = GetTag(*services_.presentation, plx::names::tag::kTessalyTemplate);
      if (!tagged.empty()) SelectByName(tagged);
    }
    if (selected_ < 0) SelectByName(Setting(plx::names::key::kLastUsedTemplate));
    if (selected_ < 0) Select(0);
  }
  Changed();
}

int TemplateEditorModel::StartPage() const {
  // Halves round to the even neighbour: a stored "2.5" gives page 2, "3.5" gives page 4.
  const double page = plx::RoundHalfEven(plx::Val(Setting("LastTemplatePage", "0")));
  // Past 16 bits the switch does not happen: the window stays without a page.
  if (!(page >= -32768.0 && page <= 32767.0)) return -1;
  return static_cast<int>(page);
}

void TemplateEditorModel::CommitLabels() {
  if (commitLabels) commitLabels();
}

// Returns false when the window has to stay open. That is the case when the save step answers 2,
// meaning cancelled or not written; the page setting is then not stored either.
bool TemplateEditorModel::Close(int currentPage) {
  // The grid's edits count before the question is asked.
  CommitLabels();
  if (!lastProfile_.empty()) {
    if (model_.bDirty && SaveChangesToLastProfile(false) == 2) return false;
    // The name is remembered here only when the editor was opened for publishing; outside that
    // mode it is SaveTemplate that stores it.
    if (publishMode_) SaveSettingValue(plx::names::key::kLastUsedTemplate, lastProfile_);
  }
  SaveSettingValue("LastTemplatePage", std::to_string(currentPage));
  return true;
}

void TemplateEditorModel::OpenForPublish(std::string_view name) {
  publishMode_ = true;
  // Cleared before the selection below, so that Select does not put the save question.
  model_.bDirty = false;
  if (profiles_.empty()) return Changed();
  // Tries the requested name, then the last one used. If neither opens and a template is already
  // selected, that one stays.
  if (!SelectByName(name)) SelectByName(Setting(plx::names::key::kLastUsedTemplate));
  if (selected_ < 0) Select(0);
  Changed();
}

void TemplateEditorModel::FinishPublishMode(bool closedByClose, int currentPage) {
  if (!publishMode_ || !closedByClose) return;
  // The star in the caption stands for unsaved changes here. Save writes an ordinary template
  // without asking, so Close puts its question only if changes are still unsaved afterwards.
  if (model_.caption.find('*') != std::string::npos) Save();
  Close(currentPage);
}

// ---- The template list --------------------------------------------------------

std::optional<fs::path> TemplateEditorModel::ExistingTemplateFile(std::string_view name) const {
  // The name is checked before it becomes part of a path, so an unsafe one counts as not found and
  // no lookup is made.
  if (!plx::IsSafeFileName(std::string(name) + ".xml")) return std::nullopt;
  auto found = plx::FindCaseInsensitive(templateLibrary_, std::string(name) + ".xml");
  // A folder whose name ends in ".xml" is not a template, even when its name matches.
  if (found && IsFolder(*found)) return std::nullopt;
  return found;
}

fs::path TemplateEditorModel::TemplateFile(std::string_view name) const {
  // An existing file keeps its own spelling: saving "my show" when "My Show.xml" exists writes to
  // that file and doesn't add a second one that differs only in case.
  if (auto found = ExistingTemplateFile(name)) return *found;
  return templateLibrary_ / (std::string(name) + ".xml");
}

// Rebuilds the list from the folder: masters first, then the other templates by name. With a
// caption it also opens the matching entry, or the first one if nothing matches. Without a caption
// nothing is selected, while model_ and lastProfile_ still describe the template opened before.
void TemplateEditorModel::LoadTemplates(std::string_view caption) {
  templateLibrary_ = LibraryFolders(services_.library).GetTemplateLibrary();
  plx::Trace("Loading Templates from - ", templateLibrary_.string());
  profiles_.clear();
  selected_ = -1;
  int position = 0;
  auto add = [&](std::string name, bool master) {
    // The entry's position is its index before it is added, so this test has to come ahead of
    // push_back, which also moves the name away.
    if (!caption.empty() && plx::ToLowerAscii(name) == plx::ToLowerAscii(caption))
      position = static_cast<int>(profiles_.size());
    profiles_.push_back({std::move(name), master});
  };
  for (const std::string_view master : kMasters) {
    if (ExistingTemplateFile(master)) add(std::string(master), true);
  }
  std::vector<std::string> others;
  std::error_code ec;
  // The loop uses the error-code forms throughout, so a missing folder or a listing that breaks
  // off ends the loop and keeps the names found so far.
  for (fs::directory_iterator it(templateLibrary_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    std::error_code typeEc;
    if (!EndsWithXml(file) || !it->is_regular_file(typeEc)) continue;
    if (plx::HasControlCharacters(file)) continue;
    // The master test looks at the part before the first dot, while the list shows everything
    // before ".xml". "a.b.xml" is therefore tested as "a" and listed as "a.b".
    const std::string cut = file.substr(0, file.find('.'));
    if (IsMasterTemplate(cut)) continue;
    others.push_back(file.substr(0, file.size() - 4));
  }
  // A stable order: the folder listing has none of its own here.
  std::sort(others.begin(), others.end(), [](const std::string& a, const std::string& b) {
    return plx::ToLowerAscii(a) < plx::ToLowerAscii(b);
  });
  for (std::string& name : others) add(std::move(name), false);
  // Has to come before Select, which would otherwise ask about saving changes in the middle of
  // rebuilding the list.
  model_.bDirty = false;
  // The list is enabled whenever it has entries.
  listEnabled_ = !profiles_.empty();
  if (!profiles_.empty() && !caption.empty()) Select(position);
  Updatecaption();
  Changed();
}

// Finds the first entry that matches regardless of ASCII case. False means either that nothing
// matched or that Select did not open it, for example because the author cancelled the save
// question.
bool TemplateEditorModel::SelectByName(std::string_view name) {
  if (name.empty()) return false;
  const std::string lower = plx::ToLowerAscii(name);
  for (std::size_t i = 0; i < profiles_.size(); ++i) {
    if (plx::ToLowerAscii(profiles_[i].name) == lower) return Select(static_cast<int>(i));
  }
  return false;
}

bool TemplateEditorModel::Select(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= profiles_.size()) return false;
  // Choosing the template that is already open does nothing, so its unsaved edits are not replaced
  // by a new read of the file.
  if (index == selected_ && !lastProfile_.empty() &&
      profiles_[static_cast<std::size_t>(index)].name == lastProfile_)
    return true;
  // Copied, not referenced: saving a changed master under a new name reloads profiles_, after
  // which the index may point at another entry.
  const std::string wanted = profiles_[static_cast<std::size_t>(index)].name;
  CommitLabels();
  if (model_.bDirty) {
    // Cancel keeps the open template and its changes: the selection stays.
    if (SaveChangesToLastProfile(false) == 2) {
      Changed();
      return false;
    }
  }
  // The master dialogue may have added an entry; find the chosen one again.
  for (std::size_t i = 0; i < profiles_.size(); ++i) {
    if (profiles_[i].name == wanted) return OpenSelected(static_cast<int>(i));
  }
  // The chosen entry left the list while the changes were being saved, so there is nothing to
  // open.
  return false;
}

// Opens a list entry into a new model. A failed read returns before any member is changed, so the
// template open until then remains. If the file has vanished since it was listed, the text stays
// empty and the controls are filled from that.
bool TemplateEditorModel::OpenSelected(int index) {
  const std::string name = profiles_[static_cast<std::size_t>(index)].name;
  std::string text;
  if (const auto file = ExistingTemplateFile(name)) {
    plx::Result<std::string> read = tsy::templates::ReadTemplateText(*file);
    if (!read) {
      // Opening it as defaults would let the next save overwrite it.
      Warn("The template \"" + name + "\" could not be read: " + read.Reason(),
           plx::MessageIcon::Critical);
      Changed();
      return false;
    }
    text = std::move(*read);
  }
  selected_ = index;
  // Each template is read into fresh controls, so that it opens the same
  // whatever was open before.
  tsy::templates::TemplateModel fresh(TemplateRules::Editor());
  // The fresh model has no callback of its own; without this move, refusals would no longer reach
  // the author.
  fresh.onRefused = std::move(model_.onRefused);
  model_ = std::move(fresh);
  // Stays set until the end of ClosingSteps. Meanwhile Preview leaves the grid's labels
  // uncommitted and RefreshEmbeddedPreview does nothing, since the window still shows the previous
  // template.
  model_.LoadingTemplate = true;
  model_.templateOpen = true;
  // From here on the save, close and delete steps refer to this template, so it changes together
  // with selected_.
  lastProfile_ = name;
  model_.caption = std::string(kCaptionPrefix) + name;
  templateLibrary_ = LibraryFolders(services_.library).GetTemplateLibrary();
  model_.ParseTemplateText(text);
  ClosingSteps();
  Changed();
  return true;
}

void TemplateEditorModel::ClosingSteps() {
  // The template's own scheme (a block without its closing tag was dropped
  // by the reader: the Default scheme stands for it).
  colorSchemeXML_ = model_.gColorSchemeText;
  // Must be set before LoadPresets, which takes the name for the "Assigned:" entry from it.
  assignedSchemeXML_ = colorSchemeXML_;
  LoadPresets("");
  // Writes the preview's files, which have to be in place before LoadPlayer is called below. It
  // also fills an empty colorSchemeXML_ with the default scheme, while assignedSchemeXML_ stays
  // empty so that the entry still reads "Assigned: Default".
  Preview(PreviewKind::Embedded);
  // Picks the "Assigned:" entry, which stands at index 1 behind "Default", or at 0 when the
  // library has no default scheme.
  SelectPreset(!presets_.empty() && presets_.front() == "Default" ? 1 : 0);
  ReadNumberBoxes();
  // Set after the steps above, so that nothing they do counts as an edit by the author. A template
  // in the older layout starts out as changed.
  model_.bDirty = model_.olderLayoutRead;
  Updatecaption();
  if (services_.preview) services_.preview->LoadPlayer(PreviewPlayer());
  model_.NoControlsOnNextLaunch = true;
  model_.LoadingTemplate = false;
}

fs::path TemplateEditorModel::PreviewPlayer() const {
  return templateLibrary_ / "preview" / "player" / "playershell.swf";
}

// ---- The colour-scheme list -------------------------------------------------

std::string TemplateEditorModel::ReadSchemeFile(std::string_view name) const {
  return SchemeLibrary().Read(name);
}

ColorSchemeLibrary TemplateEditorModel::SchemeLibrary() const {
  // Built anew on each call, so a changed library folder takes effect at the next read.
  return ColorSchemeLibrary(LibraryFolders(services_.library).GetColorSchemeLibrary());
}

// Rebuilds the list as "Default" (when the library has it), the "Assigned:" entry, then the
// library's schemes. SelectPreset recognises the first two by their text, so their wording
// matters. The index stays -1 unless the caption matches an entry.
void TemplateEditorModel::LoadPresets(std::string_view caption) {
  presets_.clear();
  presetIndex_ = -1;
  const std::string schemeName(
      plx::Trim(tsy::templates::ValueOf("schemename", assignedSchemeXML_)));
  // A scheme named "warm sand" is listed as "Assigned: Warm Sand"; a missing or blank name gives
  // "Assigned: Default".
  presets_.push_back("Assigned:" + (schemeName.empty() ? std::string(" Default")
                                                       : " " + CapitalisedWords(schemeName)));
  const ColorSchemeLibrary::Listing listing = SchemeLibrary().List();
  if (listing.hasDefault) presets_.insert(presets_.begin(), "Default");
  presets_.insert(presets_.end(), listing.names.begin(), listing.names.end());
  if (!caption.empty()) {
    for (std::size_t i = 0; i < presets_.size(); ++i) {
      if (plx::ToLowerAscii(presets_[i]) == plx::ToLowerAscii(caption))
        presetIndex_ = static_cast<int>(i);
    }
  }
}

// Sends a scheme to the preview and remembers it as the one shown, which is what SchemeForSave
// later writes. An empty text leaves the remembered scheme alone and only asks for a repaint. The
// editor may run without a preview, hence the tests.
void TemplateEditorModel::ShowScheme(const std::string& xml) {
  if (!xml.empty()) {
    // The player gets the scheme rebuilt from its values (the preview text).
    shownSchemeXML_ = ColorSchemePreviewText(ReadColorScheme(xml));
    if (services_.preview) services_.preview->SetColorXML(shownSchemeXML_);
  }
  if (services_.preview) services_.preview->ReColorize();
}

void TemplateEditorModel::SelectPreset(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= presets_.size()) return;
  presetIndex_ = index;
  // A second attempt for the case where the default scheme could not be read at start.
  if (defaultSchemeXML_.empty())
    defaultSchemeXML_ = std::string(plx::Trim(ReadSchemeFile("default")));
  const std::string& entry = presets_[static_cast<std::size_t>(index)];
  if (entry.find("Assigned:") != std::string::npos) {
    // The template's own scheme; choosing it is no change of its own.
    ShowScheme(colorSchemeXML_.empty() ? defaultSchemeXML_ : colorSchemeXML_);
    return Changed();
  }
  const std::string scheme =
      entry == "Default" ? defaultSchemeXML_ : std::string(plx::Trim(ReadSchemeFile(entry)));
  // The closing tag serves as the test that the file holds a complete block; without it the
  // preview keeps its current colours.
  if (scheme.empty() || scheme.find("</colorscheme>") == std::string::npos) {
    Warn("The colour scheme \"" + entry + "\" could not be read.");
    return Changed();
  }
  // Only the shown scheme changes here. colorSchemeXML_ keeps the template's own colours until
  // Save, so picking the "Assigned:" entry brings them back.
  ShowScheme(scheme);
  MarkChanged();
}

void TemplateEditorModel::SchemeEdited(const std::string& xml) {
  // An edited scheme becomes the template's own at once, unlike a preset picked from the list.
  colorSchemeXML_ = assignedSchemeXML_ = xml;
  ShowScheme(xml);
  MarkChanged();
}

// ---- Saving --------------------------------------------------------------------

std::string TemplateEditorModel::SchemeForSave() const {
  // The scheme the preview shows (the model keeps it; nothing is read back
  // from the movie). The Default scheme's colours are written as no block.
  const std::string& shown = shownSchemeXML_.empty() ? colorSchemeXML_ : shownSchemeXML_;
  // The comparison leaves out the scheme's name, so a scheme with the default colours under
  // another name is also stored as no block.
  if (shown.empty() || ColorSchemesMatch(shown, defaultSchemeXML_)) return "";
  // The template holds the block through its closing tag, as its reader takes it.
  constexpr std::string_view kEnd = "</colorscheme>";
  const std::size_t end = shown.find(kEnd);
  // Whatever follows the closing tag is cut off, such as a line break; the tag itself stays in.
  return end == std::string::npos ? shown : shown.substr(0, end + kEnd.size());
}

// Texts the player could not parse: markup in a plain-tag text, or the end
// of a CDATA section in a CDATA text.
std::string TemplateEditorModel::CustomTextRefusal() const {
  const tsy::templates::MigrationTexts& x = model_.texts;
  std::vector<std::string> rows;
  // A bare "&" is enough for a refusal, so text typed as "&amp;" is turned down as well.
  auto plain = [&rows](std::string_view label, const std::string& text) {
    if (text.find_first_of("<&") != std::string::npos) rows.emplace_back(label);
  };
  // A CDATA section may hold "<" and "&" freely; only "]]>" would end it early and spill the rest
  // into the markup.
  auto cdata = [&rows](std::string_view label, const std::string& text) {
    if (text.find("]]>") != std::string::npos) rows.emplace_back(label);
  };
  plain("Bio Button", x.gBioTextLabel);
  plain("Email Button", x.gEmailTextLabel);
  plain("Email Text Message", x.gEmailTextMessage);
  cdata("Outline Tab", x.gOutlineTabTitle);
  cdata("Thumbnails Tab", x.gThumbnailsTabTitle);
  cdata("Search Tab", x.gSearchTabTitle);
  cdata("Notes Tab", x.gNotesTabTitle);
  plain("Search: Search For", x.gSearchFor);
  plain("Search: Search In", x.gSearchIn);
  plain("Search: Slide Text", x.gSearchSlideText);
  plain("Search: Slide Notes", x.gSearchSlideNotes);
  plain("Seek Bar: Slide", x.gBarSlideSlide);
  plain("Seek Bar: of", x.gBarSlideOf);
  plain("Seek Bar: Complete", x.gBarComplete);
  plain("Seek Bar: Playing", x.gBarPlaying);
  plain("Seek Bar: Pause", x.gBarPaused);
  plain("Seek Bar: Seeking", x.gBarSeeking);
  plain("Seek Bar: Click to Advance", x.gBarClickToAdvance);
  cdata("Resume Title", x.gResumeTitle);
  cdata("Resume Message", x.gResumeBody);
  plain("Slide Notes Button", x.gNotesLabelText);
  const tsy::templates::FlowControlSection& f = x.flow;
  const std::array<std::pair<std::string_view, const tsy::templates::FlowMessage*>, 5> flows = {{
      {"Backonly", &f.backOnly},
      {"Locked", &f.locked},
      {"QMTry", &f.quizTry},
      {"QMPass", &f.quizPass},
      {"QMTrap", &f.quizTrap},
  }};
  // Builds row names such as "Flow: Locked Title", so the message tells the author which row of
  // the grid to correct.
  for (const auto& [word, message] : flows) {
    cdata("Flow: " + std::string(word) + " Title", message->title);
    cdata("Flow: " + std::string(word) + " Message", message->body);
  }
  const std::vector<std::pair<std::string_view, const std::string*>> modules = {
      {"Exit Button", &x.gExitLabelText},
      {"Exit Title", &x.gExitMsgTitle},
      {"Exit Intro", &x.gExitIntroText},
      {"Exit Body", &x.gExitBodyText},
      {"Exit Submit", &x.gExitBtnSubmit},
      {"Exit Cancel", &x.gExitBtnCancel},
      {"Send Link Button", &x.gForwardLabelText},
      {"Send Link Title", &x.gForwardMsgTitle},
      {"Send Link Intro", &x.gForwardIntroText},
      {"Send Link Presentation", &x.gForwardPresentation},
      {"Send Link Slide", &x.gForwardSlide},
      {"Send Link Cancel", &x.gForwardBtnCancel},
      {"Send Link Submit", &x.gForwardBtnSubmit},
      {"Send Link Thank You", &x.gForwardThankYou},
      {"Bookmark Button", &x.gBookmarkLabelText},
      {"Bookmark Title", &x.gBookmarkMsgTitle},
      {"Bookmark Intro", &x.gBookmarkIntroText},
      {"Bookmark Option 1", &x.gBookmarkRadio1Text},
      {"Bookmark Option 2", &x.gBookmarkRadio2Text},
      {"Bookmark Cancel", &x.gBookmarkBtnCancel},
      {"Bookmark Submit", &x.gBookmarkBtnSubmit},
      {"Bookmark Thank You", &x.gBookmarkThankYou},
      {"Attachments Button", &x.gReferenceLabelText},
      {"Attachments Title", &x.gReferenceMsgTitle},
      {"Attachments Intro", &x.gReferenceIntroText},
      {"Attachments Submit", &x.gReferenceBtnSubmit},
  };
  // All the module texts are held to the stricter plain-tag rule, the bodies and introductions
  // included.
  for (const auto& [label, text] : modules) plain(label, *text);
  if (rows.empty()) return "";
  std::string message =
      "The template cannot be saved: these custom texts hold characters the player cannot read "
      "(\"<\", \"&\", or \"]]>\"):";
  // All offending rows are listed at once, one on each line, so the author can correct them in one
  // go.
  for (const std::string& row : rows) message += "\n" + row;
  return message;
}

// Checks, composes and writes the open template under the given name. It does not touch the list,
// the selection or lastProfile_, so a caller saving under a new name has to reload the list and
// select it. On false the mark for unsaved changes is left as it was.
bool TemplateEditorModel::SaveTemplate(const std::string& name) {
  if (const std::string refusal = CustomTextRefusal(); !refusal.empty()) {
    Warn(refusal);
    return false;
  }
  // Must precede TemplateText, which composes the file from the model and so needs the current
  // scheme in it.
  model_.gColorSchemeText = SchemeForSave();
  const fs::path file = TemplateFile(name);
  std::string text = model_.TemplateText(Settings());
  // Written in one atomic step, so a failure does not leave a half-written template in the
  // library.
  const plx::Status written =
      plx::WriteFileAtomic(file, plx::EncodeTextBytes(text, plx::TextEncoding::Utf16LE));
  if (!written) {
    Warn("The template \"" + name + "\" could not be saved: " + written.Reason(),
         plx::MessageIcon::Critical);
    return false;
  }
  model_.bDirty = false;
  Updatecaption();
  SaveSettingValue(plx::names::key::kLastUsedTemplate, name);
  // The tag ties the presentation to this template; Start looks for it first the next time the
  // editor opens.
  if (services_.presentation)
    SetTag(*services_.presentation, plx::names::tag::kTessalyTemplate, name);
  return true;
}

std::optional<std::string> TemplateEditorModel::AskName(const std::string& caption,
                                                        const std::string& prompt) {
  plx::InputBoxRequest request;
  request.caption = caption;
  request.prompt = prompt;
  const std::optional<std::string> answer = Prompter().InputBox(request);
  if (!answer) return std::nullopt;
  std::string name(plx::Trim(*answer));
  // A blank answer counts as cancelling, so callers need not handle an empty name.
  if (name.empty()) return std::nullopt;
  return name;
}

// Returns the message to show, or an empty string when the name may be used. It checks the name
// alone; whether a file with that name exists is left to the callers.
std::string TemplateEditorModel::RefusedName(std::string_view name) const {
  // The name has to pass with and without its ending and must survive SafeFileName unchanged. At
  // the limit of 250 bytes, ".xml" brings it to 254, within the 255 a file name may have.
  if (plx::IsInvalidFileName(name) || plx::SafeFileName(name) != name ||
      !plx::IsSafeFileName(std::string(name) + ".xml") || name.size() > kMaxNameBytes)
    return std::string(kInvalidName);
  if (IsMasterTemplate(name)) return std::string(kMasterName);
  return "";
}

// Asks until a usable name is given or the author gives up. Returns 6 when the template was
// written and opened, and 2 when the author cancelled or the write failed; in both of those cases
// the open template and its changes remain.
int TemplateEditorModel::SaveUnderNewName(const std::string& caption, const std::string& prompt) {
  for (;;) {
    const std::optional<std::string> name = AskName(caption, prompt);
    if (!name) return 2;
    if (const std::string refused = RefusedName(*name); !refused.empty()) {
      Warn(refused);
      continue;
    }
    if (const auto existing = ExistingTemplateFile(*name)) {
      plx::MessageBoxRequest question;
      question.text = std::string(kOverwrite);
      question.icon = plx::MessageIcon::Question;
      question.buttons = plx::MessageButtons::YesNo;
      // No: another name is asked, so the changes are never dropped unsaved.
      if (Prompter().MessageBox(question).button != plx::MessageResult::Yes) continue;
      // Takes the spelling of the file on disk, so that typing "my show" over "My Show.xml" stores
      // and selects "My Show".
      const std::string stored = existing->stem().string();
      if (!SaveTemplate(stored)) return 2;
      // The editor moves to the template written, which holds the changes.
      LoadTemplates("");
      SelectByName(stored);
      return 6;
    }
    if (!SaveTemplate(*name)) return 2;
    LoadTemplates("");
    SelectByName(*name);
    return 6;
  }
}

// Returns 0 when there is nothing to save, 6 when saved, 7 when the author chose to discard, and 2
// when the author cancelled or the write failed. Callers need to treat 2 as a stop; going on would
// lose the changes.
int TemplateEditorModel::SaveChangesToLastProfile(bool noPrompt) {
  // Comes before the test of bDirty, because committing the grid's labels can itself turn up a
  // change.
  CommitLabels();
  if (lastProfile_.empty() || !model_.bDirty) return 0;
  auto ask = [this] {
    plx::MessageBoxRequest question;
    question.text = std::string(kSaveQuestion) + lastProfile_ + "?";
    question.icon = plx::MessageIcon::Question;
    question.buttons = plx::MessageButtons::YesNoCancel;
    return Prompter().MessageBox(question).button;
  };
  // A master is not written over: the question is asked even with noPrompt, and Yes leads to a new
  // template under another name.
  if (IsMasterTemplate(lastProfile_)) {
    const plx::MessageResult answer = ask();
    if (answer == plx::MessageResult::No) {
      model_.bDirty = false;
      Updatecaption();
      return 7;
    }
    if (answer != plx::MessageResult::Yes) return 2;
    return SaveUnderNewName("New template",
                            "Since you have edited a Master Template, a new template with your "
                            "changes will be created.  Enter a name for your new template.");
  }
  // Without a prompt the answer counts as Yes, which is how the Save command writes straight away.
  int result = 6;
  if (!noPrompt) {
    const plx::MessageResult answer = ask();
    if (answer == plx::MessageResult::Cancel) return 2;
    result = answer == plx::MessageResult::Yes ? 6 : 7;
  }
  if (result == 6) {
    // A failed write keeps the changes and their mark.
    if (!SaveTemplate(lastProfile_)) return 2;
  }
  // Reached after No as well: the mark goes, but the edited values stay in the model until another
  // template is opened.
  model_.bDirty = false;
  Updatecaption();
  return result;
}

void TemplateEditorModel::Save() {
  CommitLabels();
  // The scheme shown becomes the template's own: the "Assigned:" entry shows
  // it from now on (not the scheme the template was opened with).
  if (!shownSchemeXML_.empty()) colorSchemeXML_ = assignedSchemeXML_ = shownSchemeXML_;
  // For a master this still asks, and after a Yes the newly named copy is the open template when
  // the call returns.
  SaveChangesToLastProfile(true);
  // Rebuilt because the "Assigned:" entry carries the scheme's name, which may have changed with
  // the save.
  LoadPresets("");
  SelectPreset(!presets_.empty() && presets_.front() == "Default" ? 1 : 0);
  Changed();
}

void TemplateEditorModel::SaveAs() {
  CommitLabels();
  // No test for unsaved changes comes first, so an unchanged template, a master included, can be
  // copied under a new name this way.
  SaveUnderNewName("Save as new template", "Enter a name for your new template.");
  Changed();
}

// ---- New, New from existing, Delete --------------------------------------------

TemplateEditorModel::FileMenuState TemplateEditorModel::FileMenu() const {
  FileMenuState state;
  const bool master = selected_ >= 0 && profiles_[static_cast<std::size_t>(selected_)].master;
  state.save = state.del = !master;
  // Listed in the order of profiles_; NewFromExisting takes a position in this list as its index.
  for (const ProfileEntry& e : profiles_) state.fromExisting.push_back(e.name);
  return state;
}

// Deals with unsaved changes first, then asks for a name once. Unlike SaveUnderNewName it does not
// ask again after a refused or taken name, and it does not offer to overwrite.
std::optional<std::string> TemplateEditorModel::AskNewTemplateName() {
  if (SaveChangesToLastProfile(false) == 2) return std::nullopt;
  const std::optional<std::string> name =
      AskName("New template", "Enter the name for this template.");
  if (!name) return std::nullopt;
  if (const std::string refused = RefusedName(*name); !refused.empty()) {
    Warn(refused);
    return std::nullopt;
  }
  const std::string lower = plx::ToLowerAscii(*name);
  const bool listed =
      std::any_of(profiles_.begin(), profiles_.end(),
                  [&lower](const ProfileEntry& e) { return plx::ToLowerAscii(e.name) == lower; });
  // The folder is checked as well as the list, because LoadTemplates leaves some files out, and a
  // file may have appeared since the list was read.
  if (listed || ExistingTemplateFile(*name)) {
    plx::MessageBoxRequest message;
    message.text = "A template with this name already exists!";
    message.icon = plx::MessageIcon::Question;
    Prompter().MessageBox(message);
    return std::nullopt;
  }
  return name;
}

namespace {

// Copies a template into the library under a new name; why it failed, or "".
std::string CopyTemplate(const fs::path& source, const fs::path& target) {
  // Decodes and encodes again instead of copying bytes, so the new template is UTF-16LE whatever
  // encoding the source was in.
  plx::Result<std::string> text = tsy::templates::ReadTemplateText(source);
  if (!text) return text.Reason();
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  const plx::Status written =
      plx::WriteFileAtomic(target, plx::EncodeTextBytes(*text, plx::TextEncoding::Utf16LE));
  return written ? std::string() : written.Reason();
}

}  // namespace

void TemplateEditorModel::New() {
  const std::optional<std::string> name = AskNewTemplateName();
  if (!name) return Changed();
  const fs::path addIn = services_.addInFolder.empty()
                             ? LibraryFolders(services_.library).AddInFolder()
                             : services_.addInFolder;
  // The lookup ignores case, so it also finds the folder when it is spelled "players 5.0", as the
  // library tool writes it.
  const auto source = plx::ResolveCaseInsensitive(addIn, "Players 5.0/PlayerProperties.xml");
  if (!source) {
    Warn("Error: Could not locate default template.", plx::MessageIcon::Critical);
    return Changed();
  }
  // The reason lives only inside this if statement: empty means the copy was made, anything else
  // goes into the message.
  if (const std::string why = CopyTemplate(*source, templateLibrary_ / (*name + ".xml"));
      !why.empty()) {
    Warn("The template \"" + *name + "\" could not be made: " + why, plx::MessageIcon::Critical);
    return Changed();
  }
  // Passing the name makes the reload select and open the new template.
  LoadTemplates(*name);
}

void TemplateEditorModel::NewFromExisting(std::size_t index) {
  const FileMenuState menu = FileMenu();
  if (index >= menu.fromExisting.size()) return;
  // Taken from the menu's own copy before the author is asked anything: saving changes in
  // AskNewTemplateName may reload the list, and the index would then point elsewhere.
  const std::string from = menu.fromExisting[index];
  const std::optional<std::string> name = AskNewTemplateName();
  if (!name) return Changed();
  // Looked up after the questions, so a template saved a moment ago is copied with its changes.
  const auto source = ExistingTemplateFile(from);
  if (!source) {
    Warn("Error: Could not locate default template.", plx::MessageIcon::Critical);
    return Changed();
  }
  if (const std::string why = CopyTemplate(*source, templateLibrary_ / (*name + ".xml"));
      !why.empty()) {
    Warn("The template \"" + *name + "\" could not be made: " + why, plx::MessageIcon::Critical);
    return Changed();
  }
  model_.bDirty = false;
  LoadTemplates(*name);
}

void TemplateEditorModel::Delete() {
  const std::string shown =
      selected_ >= 0 ? profiles_[static_cast<std::size_t>(selected_)].name : "";
  if (IsMasterTemplate(shown)) {
    Warn("You cannot delete a master template.");
    return Changed();
  }
  if (lastProfile_.empty()) return Changed();
  plx::MessageBoxRequest question;
  question.text = "Do you wish to delete this template: " + shown + "?";
  question.icon = plx::MessageIcon::Question;
  question.buttons = plx::MessageButtons::YesNo;
  if (Prompter().MessageBox(question).button != plx::MessageResult::Yes) return Changed();
  // If the file is already gone there is nothing to remove and no error, so the entry simply drops
  // out of the list on the reload.
  const auto file = ExistingTemplateFile(lastProfile_);
  std::error_code ec;
  if (file) fs::remove(*file, ec);
  if (ec) {
    Warn("The template \"" + lastProfile_ + "\" could not be deleted: " + ec.message(),
         plx::MessageIcon::Critical);
    return Changed();
  }
  // The changes belonged to the deleted template. With the mark still set, selecting the next one
  // would offer to save them and so bring the file back.
  model_.bDirty = false;
  LoadTemplates("");
  if (!profiles_.empty()) {
    Select(0);
  } else {
    // With no template left, the empty name keeps Close and the save steps from acting on the
    // deleted one, and templateOpen stops the preview refresh.
    lastProfile_.clear();
    model_.templateOpen = false;
  }
  model_.bDirty = false;
  Updatecaption();
  Changed();
}

// ---- The number boxes ----------------------------------------------------------

namespace {

using tsy::templates::TextBox;

// The largest whole number a box takes; longer numbers are cut to it.
constexpr std::int64_t kMaxWhole = 2147483647;

std::size_t BoxIndex(TextBox box) { return box == TextBox::TooltipDelay ? 0 : 1; }

// The number a whole text spells (blanks around it allowed), when it is one.
std::optional<double> ReadsAsNumber(std::string_view text) {
  const std::string t(plx::Trim(text));
  // The character filter also keeps out words such as "inf" and "nan", which from_chars would
  // accept.
  if (t.empty() || t.find_first_not_of("0123456789.+-eE") != std::string::npos) return std::nullopt;
  if (t.find_first_of("0123456789") == std::string::npos) return std::nullopt;
  // "." whatever the locale; "+" is not taken by from_chars.
  const char* first = t.data() + (t[0] == '+' ? 1 : 0);
  const char* last = t.data() + t.size();
  double x = 0;
  const auto [end, error] = std::from_chars(first, last, x);
  // The whole text has to be used up: "1e3" reads as 1000, while "12-3" stops at the minus and is
  // no number. A value too large for a double, such as "1e999", is rejected as well.
  if (error != std::errc() || end != last || !std::isfinite(x)) return std::nullopt;
  return x;
}

std::int64_t Whole(double x) {
  // Rounds down before dropping the sign: 2.7 gives 2, but -2.5 gives 3.
  const double w = std::fabs(std::floor(x));
  // Compared before the cast, because converting a double outside the integer's range is
  // undefined.
  return w >= static_cast<double>(kMaxWhole) ? kMaxWhole : static_cast<std::int64_t>(w);
}

// The leading whole number of a text (blanks first skipped), 0 without one.
std::int64_t LeadingWhole(std::string_view text) {
  // Reads as far as the digits go: "12 s" gives 12, "-5" gives -5 and "abc" gives 0. The cap is
  // applied at every digit, so even a very long run of digits can't overflow the 64-bit sum.
  const std::string_view t = plx::TrimLeft(text);
  std::size_t i = 0;
  const bool negative = !t.empty() && t[0] == '-';
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) ++i;
  std::int64_t n = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
    n = std::min(kMaxWhole, n * 10 + (t[i] - '0'));
  return negative ? -n : n;
}

}  // namespace

const std::string& TemplateEditorModel::NumberText(TextBox box) const {
  return numberTexts_[BoxIndex(box)];
}

// Fills the boxes from the template just read. Text that is no number is shown as it stands. "2.7"
// is shown as "2" and stored so, while "0.5" is shown as "0" and the model keeps "0.5".
void TemplateEditorModel::ReadNumberBoxes() {
  for (const TextBox box : {TextBox::TooltipDelay, TextBox::WrapTextMaxChars}) {
    std::string shown = model_.Text(box);
    if (const auto x = ReadsAsNumber(shown)) {
      shown = plx::IntToText(Whole(*x));
      // The template keeps whole seconds, as the box shows them.
      if (Whole(*x) >= 1) model_.SetText(box, shown);
    }
    numberTexts_[BoxIndex(box)] = shown;
  }
}

// Called with the box's text while the author types. The box may hold anything for the moment; the
// model takes over only whole numbers from 1 up and otherwise keeps its last value. LeaveNumberBox
// settles the matter.
void TemplateEditorModel::TypeNumber(TextBox box, std::string_view text) {
  std::string shown(text);
  if (const auto x = ReadsAsNumber(text)) {
    shown = plx::IntToText(Whole(*x));
    if (Whole(*x) >= 1) model_.SetText(box, shown);
  }
  numberTexts_[BoxIndex(box)] = shown;
  MarkChanged();
}

// Returns false, after a warning, when the box may not be left yet. Text after the number is
// dropped, so "12 s" is accepted as "12".
bool TemplateEditorModel::LeaveNumberBox(TextBox box) {
  const std::int64_t n = LeadingWhole(numberTexts_[BoxIndex(box)]);
  if (n < 1) {
    Warn(box == TextBox::TooltipDelay ? "Tooltip delay has to be greater than 0."
                                      : "Wrap text value has to be greater than 0.");
    return false;
  }
  const std::string accepted = plx::IntToText(n);
  numberTexts_[BoxIndex(box)] = accepted;
  // Marks the template as changed only if the accepted number differs from the model's, so passing
  // through a box is not an edit.
  if (model_.Text(box) != accepted) {
    model_.SetText(box, accepted);
    MarkChanged();
  }
  return true;
}

bool TemplateEditorModel::LeaveDisplayList() {
  const auto& entries = model_.GetList(tsy::templates::List::Display).entries;
  // An empty list has no ticked entry either, so it is refused like one with every mode unticked.
  if (std::any_of(entries.begin(), entries.end(),
                  [](const tsy::templates::ListEntry& e) { return e.ticked; }))
    return true;
  Warn("You need to select at least one of the display modes.");
  return false;
}

// ---- Preview ---------------------------------------------------------------------

std::string TemplateEditorModel::PreviewTemplateText(PreviewKind kind) {
  // Composes the template text for a preview without saving it. The embedded kind uses the
  // template's own scheme, because a preset picked in the list reaches the player through
  // SetColorXML; the other kinds take the scheme currently shown. Both fall back on the default
  // scheme.
  std::string scheme;
  if (kind == PreviewKind::Embedded) {
    if (colorSchemeXML_.empty()) colorSchemeXML_ = defaultSchemeXML_;
    scheme = colorSchemeXML_;
  } else {
    scheme = shownSchemeXML_.empty() ? colorSchemeXML_ : shownSchemeXML_;
    if (scheme.empty()) scheme = defaultSchemeXML_;
  }
  const bool colorEditor = kind != PreviewKind::Browser;
  // The document is a separate object, so the scheme and the resume setting changed below do not
  // reach the model or a later save.
  tsy::templates::TemplateDocument d = model_.Document(Settings());
  d.header.afterBuiltins = scheme;
  if (colorEditor) d.resume.enabled = false;
  std::string text = tsy::templates::ComposeTemplate(d);
  if (colorEditor) {
    // Searches from the end, so the item goes in as the last one before the final closing tag.
    const std::size_t at = text.rfind("</modules>");
    if (at != std::string::npos) text.insert(at, ColorEditorModuleXML() + "\r\n");
  }
  return text;
}

// Refreshes the two preview pages, writes the template beside them, and for the browser kind opens
// the page. Trouble with a single page is only traced; a missing data folder or a server that
// won't start is reported to the author.
void TemplateEditorModel::Preview(PreviewKind kind) {
  // While a template is read, the grid still shows the previous one's texts.
  if (!model_.LoadingTemplate) CommitLabels();
  const fs::path addIn = services_.addInFolder.empty()
                             ? LibraryFolders(services_.library).AddInFolder()
                             : services_.addInFolder;
  const std::optional<fs::path> core = plx::ResolveCaseInsensitive(addIn, "Players 5.0/Core");
  const fs::path folder = templateLibrary_ / "preview";
  const fs::path data = folder / "data";
  const std::string text = PreviewTemplateText(kind);
  // Only the colour-scheme block holds htmlBgColor.
  const std::string pageColor = tsy::templates::ValueOf("htmlBgColor", text);

  tsy::PlayerPageValues values;
  // The selected entry gives the title; lastProfile_ stands in when the list has been reloaded and
  // nothing is selected.
  values.title =
      (selected_ >= 0 ? profiles_[static_cast<std::size_t>(selected_)].name : lastProfile_) +
      " preview";
  values.presentationId =
      GetRandomString(15, services_.random ? *services_.random : plx::DefaultRandom());
  // The stored value "0" means best quality, and it is also the fallback when nothing is stored.
  values.bestQuality = Setting(plx::names::key::kPlayerImageQuality, "0") == "0";
  values.browserSize = model_.ComboIndex(Combo::BrowserSize);
  values.scale = model_.ComboIndex(Combo::Scale);
  values.bgColor = tsy::PageColorOf(pageColor);
  values.fallbackColor = "";
  values.resizeable = model_.Value(Check::Resize) == 1;
  values.chromeless = model_.Value(Check::NoCtrls) == 1;

  auto refresh = [&](std::string_view page, bool player) {
    const fs::path target = folder / page;
    if (!IsFolder(folder)) return;
    if (core) {
      // Each refresh starts from the untouched page in Core, since a page filled earlier no longer
      // has placeholders to fill. Without a Core folder, or without that page in it, the page
      // already in the preview folder is used.
      if (const auto source = plx::FindCaseInsensitive(*core, page)) {
        std::error_code ec;
        fs::copy_file(*source, target, fs::copy_options::overwrite_existing, ec);
        if (ec) plx::Trace("Preview: ", page, " not copied: ", ec.message());
      }
    }
    const std::optional<std::string> current = plx::ReadTextFile(target);
    // A page that can't be read is skipped, so no empty page is written in its place.
    if (!current) return;
    const std::string filled = player ? tsy::FillPlayerPagePlaceholders(*current, values)
                                      : tsy::FillLaunchPagePlaceholders(*current, values);
    if (!plx::WriteTextFile(target, filled, plx::TextEncoding::Ansi))
      plx::Trace("Preview: ", page, " not written");
  };
  refresh("player.html", true);
  refresh("launcher.html", false);
  const fs::path page =
      folder / (model_.Value(Check::Launch) == 1 ? "launcher.html" : "player.html");
  if (!IsFolder(data)) {
    Warn("Error: Could not locate preview folder - " + data.string() + "/",
         plx::MessageIcon::Critical);
    return;
  }
  const plx::Status written = plx::WriteFileAtomic(
      data / "playerproperties.xml", plx::EncodeTextBytes(text, plx::TextEncoding::Utf16LE));
  if (!written) plx::Trace("Preview: the template was not written: ", written.Reason());
  // Remembered so that RefreshEmbeddedPreview can tell whether the template has changed since this
  // preview was written.
  if (kind == PreviewKind::Embedded) embeddedText_ = text;
  if (kind != PreviewKind::Browser) return;
  // A browser does not let the player fetch its WebAssembly from a file://
  // page: the folder is served on the loopback interface, as a published
  // folder is by "plexivo view".
  const plx::Result<std::string> address = PreviewAddress(folder, page.filename().string());
  if (!address) {
    plx::Trace("Preview: the preview folder cannot be served: ", address.Reason());
    Warn("The preview cannot be shown: " + address.Reason(), plx::MessageIcon::Critical);
    return;
  }
  plx::OpenOnDesktop(*address, services_.runner ? *services_.runner : plx::DefaultProcessRunner());
}

// Reloads the embedded player only if the composed text differs from the last one, and returns
// whether it did. Picking another preset leaves that text the same, so it causes no reload:
// ShowScheme has already recoloured the player.
bool TemplateEditorModel::RefreshEmbeddedPreview() {
  if (!model_.templateOpen || model_.LoadingTemplate) return false;
  // Needed before the comparison, or an edit still sitting in the grid would go unnoticed.
  CommitLabels();
  if (PreviewTemplateText(PreviewKind::Embedded) == embeddedText_) return false;
  Preview(PreviewKind::Embedded);
  if (services_.preview) services_.preview->LoadPlayer(PreviewPlayer());
  return true;
}

}  // namespace authoring
