/*
 * Holds the state and rules of the Publish dialog and runs a publish from it. Restore fills the
 * page from settings, presentation tags and library folders; SelectPublishType and the setters
 * then keep the boxes consistent with each other. Publish copies the page into a PublishChoices
 * through Checks, and HandOff stores the choices, builds the engine's arguments and runs it.
 * DeckKeeper and SetAside hold the earlier deck and output files during the run, and both must be
 * told its result through Finish. The engine reaches back through Form for progress and through
 * AbortListener to learn of a cancel.
 */
#include "authoring/publish/publish_model.h"

#include <algorithm>
#include <system_error>

#include "authoring/core/file_helpers.h"
#include "authoring/core/system_helpers.h"
#include "engine/support/browser.h"
#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/base/scope.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/com/com.h"
#include "platform/ppt/tags.h"
#include "platform/ppt/xml_values.h"

namespace authoring::publish {

namespace fs = std::filesystem;
namespace names = plx::names;

namespace {

constexpr std::string_view kOnlineServiceAddressKey = "OnlineServiceAddress";
// A presenter card larger than this is not read (listed without name or GUID).
constexpr std::uintmax_t kMostCardBytes = 1 << 20;

// LoadTemplates lists these first and in this order, ahead of the sorted remainder.
const std::array<const char*, 4> kMasterTemplates = {
    "Corporate Communications", "E-Learning Course (Single-level)",
    "E-Learning Course (Multi-level)", "Tradeshow Loop"};

// A whole number of the text, or nullopt ("x", "", "1.5", " 2").
std::optional<int> WholeNumber(std::string_view text) {
  // Nine characters at most keep the result within an int: 999999999 is the largest. A lone "-" is
  // empty once its sign is taken off and gives nullopt, as does "+5"; "007" gives 7.
  if (text.empty() || text.size() > 9) return std::nullopt;
  bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int v = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    v = v * 10 + (ch - '0');
  }
  return negative ? -v : v;
}

// Names that differ only in case are ordered by their exact text, so "Logo" and "logo" sort the
// same way whatever order the folder lists them in.
bool LessNoCase(const std::string& a, const std::string& b) {
  const std::string la = plx::ToLowerAscii(a), lb = plx::ToLowerAscii(b);
  return la != lb ? la < lb : a < b;
}

// An error while asking counts as no, so a missing or unreadable path is simply not a regular
// file. IsFolder works in the same way.
bool IsRegular(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

bool IsFolder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// True when the folder holds any entry, hidden ones included.
bool HasAnyEntry(const fs::path& folder) {
  // A folder that is missing or cannot be opened counts as having no entry, because the iterator
  // reports an error.
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  return !ec && it != fs::directory_iterator();
}

// The presentation's file name up to its first ".", lower case.
std::string BaseName(const ppt::Presentation* p) {
  // A missing presentation or one whose name cannot be read gives an empty text, which Checks
  // turns into a refusal.
  if (!p) return {};
  std::string name;
  try {
    name = p->Name();
  } catch (const std::exception&) {
    return {};
  }
  return plx::ToLowerAscii(GetFileNameFromPath(name, "", true));
}

// Answers the engine's question whether to stop. It holds a reference to the model's
// abortRequested and not a copy, so a Cancel pressed during the run is seen the next time the
// engine asks; the model must outlive it.
class AbortListener final : public tsy::ConversionEvents {
 public:
  explicit AbortListener(const bool& requested) : requested_(requested) {}
  void AbortConversion(bool& Cancel) override { Cancel = requested_; }

 private:
  const bool& requested_;
};

// Adapts the registered conversion object to the PublishEngine interface, so that HandOff treats
// it like an engine supplied through the services. It shares ownership of the object it forwards
// to.
class RegisteredEngine final : public PublishEngine {
 public:
  explicit RegisteredEngine(std::shared_ptr<tsy::cPPTConversion> engine)
      : engine_(std::move(engine)) {}
  void SetPPTInstance(const std::shared_ptr<ppt::Application>& app) override {
    engine_->SetPPTInstance(app);
  }
  void Advise(const std::shared_ptr<tsy::ConversionEvents>& listener) override {
    engine_->Events().Advise(listener);
  }
  void ConversionProcess(tsy::ConversionArguments& args, tsy::PublishForm* form) override {
    engine_->ConversionProcess(args, form);
  }
  tsy::ConversionOutcome Outcome() const override { return engine_->LastOutcome(); }

 private:
  std::shared_ptr<tsy::cPPTConversion> engine_;
};

// The files a publish replaces, moved aside into a hidden folder beside the
// target until the run's end: removed when the engine finished, put back
// otherwise.
class SetAside {
 public:
  SetAside() = default;
  // Moves the target's entries into a new folder next to it; with filesOnly, real subfolders stay
  // and links to folders are moved. If the folder cannot be made, aside_ stays empty and Finish
  // has nothing to do. Nothing happens on destruction, so the owner must call Finish.
  SetAside(const fs::path& target, bool filesOnly) : target_(target) {
    try {
      aside_ = plx::MakeTempDir(".plx-replaced-", target.parent_path());
    } catch (const std::exception& e) {
      plx::Trace("Publish: the replaced files stay in place: " + std::string(e.what()));
      return;
    }
    std::error_code ec;
    // The entries are collected before the first rename, because changing a folder during its
    // iteration leaves it unspecified which entries the iterator still delivers.
    std::vector<fs::path> entries;
    for (const auto& e : fs::directory_iterator(target, ec)) {
      std::error_code tc;
      if (filesOnly && e.is_directory(tc) && !e.is_symlink(tc)) continue;
      entries.push_back(e.path());
    }
    for (const fs::path& e : entries) {
      std::error_code mc;
      fs::rename(e, aside_ / e.filename(), mc);
      // Only entries that really moved are noted, so Finish does not look for one that stayed in
      // the target.
      if (!mc) moved_.push_back(e.filename());
    }
  }
  void Finish(bool published) {
    if (aside_.empty()) return;
    std::error_code ec;
    if (!published) {
      for (const fs::path& name : moved_) {
        // An entry goes back only where its name is free, so nothing standing there is replaced.
        // symlink_status makes a dangling link count as standing there too.
        if (!fs::exists(fs::symlink_status(target_ / name, ec)))
          fs::rename(aside_ / name, target_ / name, ec);
      }
    }
    fs::remove_all(aside_, ec);
    // Makes a second Finish do nothing.
    aside_.clear();
  }

 private:
  fs::path target_, aside_;
  std::vector<fs::path> moved_;
};

}  // namespace

// ---- ListState ----------------------------------------------------------------------

std::string ListState::Text() const {
  // No selection, index -1, reads as an empty text.
  return index >= 0 && index < static_cast<int>(items.size()) ? items[index] : std::string();
}

// An exact match anywhere wins over an earlier one that differs in case: with "Logo.png" and
// "logo.png" listed, "logo.png" selects index 1. Without a match the index is left as it was, so
// callers must look at the result or set the index beforehand.
bool ListState::SelectText(std::string_view text) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] == text) return index = static_cast<int>(i), true;
  const std::string lower = plx::ToLowerAscii(text);
  for (size_t i = 0; i < items.size(); ++i)
    if (plx::ToLowerAscii(items[i]) == lower) return index = static_cast<int>(i), true;
  return false;
}

std::vector<std::string> LmsEntries(bool withUploader) {
  // The positions are the LmsType values, and the chosen index is stored in a tag and handed to
  // the engine. Entries must therefore keep their places; index 3 exists only with the uploader.
  std::vector<std::string> entries = {"SCORM 1.2", "SCORM 2004", "AICC"};
  if (withUploader) entries.push_back("QVN");
  return entries;
}

// ---- Choices shared with plexivo publish ------------------------------------------------

std::vector<std::string> RunSettingKeys() {
  // The same six keys that StoreRunSettings writes; a key added to one belongs in the other.
  return {std::string(names::key::kLastUsedTemplate),
          "WordOutputType",
          "PublishZip",
          "PublishEmail",
          "PublishAutorun",
          "IncludeWAVInProject"};
}

// Flags are written as "1" or "0", the form that Restore compares with when it ticks the boxes.
void StoreRunSettings(const PublishChoices& c, plx::SettingsStore& s) {
  auto save = [&](std::string_view key, std::string_view v) {
    s.SaveSetting(names::kApp, names::section::kOptions, key, v);
  };
  save(names::key::kLastUsedTemplate, c.templateName);
  save("WordOutputType", std::to_string(c.wordIndex));
  save("PublishZip", c.zip ? "1" : "0");
  save("PublishEmail", c.email ? "1" : "0");
  save("PublishAutorun", c.autorun ? "1" : "0");
  save("IncludeWAVInProject", c.includeWav ? "1" : "0");
}

void StoreRunTags(const PublishChoices& c, ppt::Presentation& p) {
  // For an FTP run HandOff has already written this tag itself.
  if (!c.ftp) SetTag(p, "TESSALY_PUBLISH_PATH", c.outputFolder);
  SetTag(p, "TESSALY_LOGO", c.logoText);
  SetTag(p, "TESSALY_PRESENTER", c.presenterText);
  // Holds "-1" for presenters chosen slide by slide and an empty text for none; LoadPresenters
  // reads it back in that sense.
  SetTag(p, "TESSALY_PRESENTER_GUID", c.presenterGuid);
  SetTag(p, names::tag::kTessalyLms, std::to_string(c.lmsIndex));
}

// HandOff calls this ahead of StoreTypeTags, which sets the two tags for three LMS entries only.
// Any other run would otherwise leave the protocol of an earlier publish in the deck.
void ClearProtocolTags(ppt::Presentation& p) {
  SetTag(p, plx::names::tag::kLmsProtocolMethod, "");
  SetTag(p, plx::names::tag::kLmsProtocolVersion, "");
}

void StoreTypeTags(const PublishChoices& c, ppt::Presentation& p) {
  // The other types have no player template to record, so their run leaves these tags alone.
  if (c.type != kWeb && c.type != kLms && c.type != kCd) return;
  SetTag(p, names::tag::kTessalyTemplate, c.templateName);
  SetTag(p, names::tag::kLmsPublish, c.type == kLms ? "Yes" : "No");
  if (c.type != kLms) return;
  static const std::array<std::pair<const char*, const char*>, 3> kProtocols = {
      {{"SCORM", "1.2"}, {"SCORM", "2004"}, {"AICC", "1.0"}}};
  // Index 1, for example, stores "SCORM" and "2004". Index 3, QVN, has no row in the table, so its
  // protocol tags stay empty.
  if (c.lmsIndex >= 0 && c.lmsIndex < 3) {
    SetTag(p, plx::names::tag::kLmsProtocolMethod, kProtocols[c.lmsIndex].first);
    SetTag(p, plx::names::tag::kLmsProtocolVersion, kProtocols[c.lmsIndex].second);
  }
}

// Records tags, property names, the saved mark and the deck's file before the run changes them. It
// must therefore be constructed before the first tag or save of the run, as Publish does. The
// presentation is held by reference and must outlive the keeper.
DeckKeeper::DeckKeeper(ppt::Presentation& presentation) : presentation_(presentation) {
  try {
    tags_.CopyFrom(presentation.Tags());
    // Each slide's tags are kept with its SlideID and not its position, so they find their slide
    // again even if the order changes.
    for (const ppt::SlidePtr& slide : presentation.Slides().list())
      slides_.emplace_back(slide->SlideID(), slide->Tags());
    for (const ppt::DocumentProperty& property : presentation.CustomDocumentProperties().items())
      properties_.push_back(property.Name);
    saved_ = presentation.Saved();
    // A deck that is a link is put back through it.
    std::error_code ec;
    if (!presentation.Path().empty()) file_ = fs::weakly_canonical(presentation.FullName(), ec);
  } catch (const std::exception& e) {
    plx::Trace("Publish: the deck's state was not read: " + std::string(e.what()));
  }
  std::error_code ec;
  // A deck that was never saved, or whose path is not a regular file, has no file to restore. With
  // file_ empty, PutBack restores the state in memory only.
  if (file_.empty() || !fs::is_regular_file(fs::symlink_status(file_, ec))) {
    file_.clear();
    return;
  }
  // The deck's file is only ever replaced whole (written beside it and
  // renamed over it), so a second link to it keeps its bytes as they were
  // without copying them; on another file system it is copied.
  try {
    copy_ = plx::MakeTempFile("deck-", ".pptx");
    // MakeTempFile reserves a name, but create_hard_link fails if its new name exists, so the file
    // has to go first.
    fs::remove(copy_);
    fs::create_hard_link(file_, copy_, ec);
    if (ec) {
      if (const plx::Status copied = plx::CopyFileShared(file_, copy_); !copied)
        throw std::runtime_error(copied.Reason());
    }
  } catch (const std::exception& e) {
    plx::Trace("Publish: the deck's file was not kept: " + std::string(e.what()));
    // Without a copy PutBack leaves the deck's file alone and still restores the tags.
    fs::remove(copy_, ec);
    copy_.clear();
  }
}

DeckKeeper::~DeckKeeper() {
  // Leaving without Finish, through an early return or an exception, counts as a failed run.
  if (!finished_) PutBack();
  std::error_code ec;
  if (!copy_.empty()) fs::remove(copy_, ec);
}

void DeckKeeper::Finish(bool published) {
  // The first result stands: a later call cannot undo a publish already reported as done.
  if (finished_) return;
  finished_ = true;
  if (!published) PutBack();
}

void DeckKeeper::PutBack() {
  finished_ = true;
  try {
    presentation_.Tags().CopyFrom(tags_);
    // Restores by identifier. A slide that the run removed finds no match, and one that it added
    // keeps its tags.
    for (const auto& [id, tags] : slides_) {
      for (const ppt::SlidePtr& slide : presentation_.Slides().list())
        if (slide->SlideID() == id) slide->Tags().CopyFrom(tags);
    }
    // A property the run added (the project folder's name) goes again.
    ppt::DocumentProperties& properties = presentation_.CustomDocumentProperties();
    // The names are gathered first, because deleting inside the loop would change the list being
    // walked.
    std::vector<std::string> added;
    for (const ppt::DocumentProperty& property : properties.items())
      if (std::find(properties_.begin(), properties_.end(), property.Name) == properties_.end())
        added.push_back(property.Name);
    for (const std::string& name : added) properties.Delete(name);
  } catch (const std::exception& e) {
    plx::Trace("Publish: the deck's tags were not put back: " + std::string(e.what()));
  }
  // Stands outside the try above, so a failure with the tags does not keep the file from being
  // restored.
  if (!file_.empty() && !copy_.empty()) {
    const std::optional<std::string> bytes = plx::ReadFileBytes(copy_);
    const plx::Status written =
        bytes ? plx::WriteFileAtomic(file_, *bytes) : plx::Status(plx::Failure{"not read"});
    if (!written) plx::Trace("Publish: the deck's file was not put back: " + written.Reason());
  }
  // Comes last, so that the mark ends as it was before the run, whatever the steps above did to
  // it.
  presentation_.SetSaved(saved_);
}

// Returns null when the conversion object cannot be created; HandOff reports that to the author.
// The services are set before the engine is wrapped, since PublishEngine offers no way to set them
// later.
std::unique_ptr<PublishEngine> CreateRegisteredEngine(const tsy::ConversionServices& services) {
  std::shared_ptr<tsy::cPPTConversion> engine;
  if (plx::FAILED(plx::CreateObject(tsy::cPPTConversion::kProgId, engine)) || !engine)
    return nullptr;
  engine->SetServices(services);
  return std::make_unique<RegisteredEngine>(std::move(engine));
}

// ---- The dialog ---------------------------------------------------------------------

// The dialog as the engine's PublishForm: its progress controls, Hide.
class PublishDialogModel::Form final : public tsy::PublishForm {
 public:
  explicit Form(PublishDialogModel& m) : m_(m) {}
  plx::ProgressSink* Progress() override {
    // A dialog without a progress view gets the model's own sink, so the engine always receives a
    // usable pointer.
    return m_.view_.progress ? m_.view_.progress : &m_.ownProgress_;
  }
  void Hide() override {
    if (m_.view_.hide) m_.view_.hide();
  }

 private:
  PublishDialogModel& m_;
};

PublishDialogModel::PublishDialogModel(PublishServices services) : services_(std::move(services)) {
  // The property rows stay hidden until SelectPublishType shows those of its page.
  for (ListState& l : lists) l.visible = false;
}

PublishDialogModel::~PublishDialogModel() = default;

plx::SettingsStore& PublishDialogModel::Settings() const { return services_.Settings(); }

plx::Prompter& PublishDialogModel::Prompter() const { return services_.Prompter(); }

// Null when there is no application or when asking it for the active presentation throws. Callers
// must test the result, unless Checks has already done so for them.
ppt::Presentation* PublishDialogModel::Presentation() const {
  try {
    return services_.app ? services_.app->ActivePresentation().get() : nullptr;
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::string PublishDialogModel::Setting(std::string_view key, std::string_view fallback) const {
  return Settings().GetSetting(names::kApp, names::section::kOptions, key, fallback);
}

void PublishDialogModel::SaveSetting(std::string_view key, std::string_view value) const {
  Settings().SaveSetting(names::kApp, names::section::kOptions, key, value);
}

std::string PublishDialogModel::Tag(std::string_view name) const {
  ppt::Presentation* p = Presentation();
  return p ? GetTag(*p, name) : std::string();
}

void PublishDialogModel::Changed() const {
  if (view_.changed) view_.changed();
}

// The focus moves after the message box has returned. An empty focusOn leaves it where it is.
void PublishDialogModel::Message(const std::string& text, std::string_view focusOn) {
  plx::MessageBoxRequest r;
  r.text = text;
  r.caption = std::string(names::kMessageTitle);
  r.icon = plx::MessageIcon::Exclamation;
  Prompter().MessageBox(r);
  if (!focusOn.empty() && view_.focus) view_.focus(focusOn);
}

std::string PublishDialogModel::DocumentsDefault() const {
  return AddPathSeparator(GetSpecialFolderPath(kFolderPersonal)) + "Tessaly Plexivo";
}

// ---- Restore -----------------------------------------------------------------------

void PublishDialogModel::Restore() {
  // Makes the call below take effect even if the restored type is the one already selected, which
  // SelectPublishType would otherwise ignore.
  selectedPublishType = -1;
  // An unknown type opens on Web (a page for every value).
  int t = WholeNumber(Setting("LastPublishType", "0")).value_or(kWeb);
  if (t < 0 || t >= kPublishTypeCount) t = kWeb;
  SelectPublishType(t);

  // Runs after the page was chosen, because choosing it resets the boxes. The stored values still
  // pass through the setters, so the page's rules win: on the Project page a stored "0" for
  // PublishZip leaves the box ticked. An empty value keeps the page's default.
  auto restoreCheck = [&](std::string_view key, std::string_view fallback, auto set) {
    const std::string v = Setting(key, fallback);
    if (!v.empty()) set(v == "1");
  };
  restoreCheck("PublishZip", "0", [&](bool v) { SetZip(v); });
  restoreCheck("PublishEmail", "0", [&](bool v) { SetEmail(v); });
  restoreCheck("PublishAutorun", "1", [&](bool v) { SetAutorun(v); });

  LoadTemplates(Tag(names::tag::kTessalyTemplate));
  if (lists[kTemplateRow].index < 0 && !lists[kTemplateRow].items.empty())
    lists[kTemplateRow].index = 0;
  lists[kPresenterRow].items.clear();
  LoadPresenters("");
  // For a deck with slide-level presenters and no publish title yet, the last entry is selected,
  // which is the slide-level one.
  if (Tag(names::tag::kPresenterSlideLevel) == "1" && Tag(names::tag::kPublishTitle).empty())
    lists[kPresenterRow].index = static_cast<int>(lists[kPresenterRow].items.size()) - 1;
  lists[kLogoRow].items.clear();
  LoadLogos(Setting(names::key::kDefaultLogo));

  lists[kLmsRow].items = LmsEntries(Setting(names::key::kTessalyUploader, "0") == "1");
  lists[kLmsRow].index = 0;

  lists[kWordRow].items = {"Storyboard", "Presenter Notes"};
  const int word = WholeNumber(Setting("WordOutputType", "0")).value_or(0);
  lists[kWordRow].index = word == 1 ? 1 : 0;

  // Output folder: a remembered folder that is not an absolute folder here
  // gives the documents folder.
  const std::string d = DocumentsDefault();
  std::string f = Tag("TESSALY_PUBLISH_PATH");
  if (f.empty()) f = Setting(names::key::kLastPublishedFolder, d);
  if (f.empty()) f = d;
  // Falls back to the documents folder if the remembered folder no longer exists. A text of blanks
  // alone leaves outputFolder unchanged.
  if (!plx::Trim(f).empty()) outputFolder = fs::path(f).is_absolute() && IsFolder(f) ? f : d;

  const std::string presentationTitle = Tag(plx::names::tag::kPresentationTitle);
  if (!presentationTitle.empty()) {
    title = presentationTitle;
  } else if (ppt::Presentation* p = Presentation()) {
    try {
      title = std::string(plx::Trim(GetFileNameFromPath(p->Name(), "", true)));
    } catch (const std::exception&) {
    }
  }

  SetAutorun(Setting("Autorun", "-1") == "-1");

  const auto lms = WholeNumber(Tag(names::tag::kTessalyLms));
  // The range test matters when the tag names QVN but the uploader entry is not listed: index 3 is
  // then ignored and the first entry stays. SelectProperty also applies the LMS box rules when
  // that page is open.
  if (lms && *lms >= 0 && *lms < static_cast<int>(lists[kLmsRow].items.size()))
    SelectProperty(kLmsRow, *lms);

  ListState& logos = lists[kLogoRow];
  const std::string logoTag = Tag("TESSALY_LOGO");
  // The deck's own logo comes first, then the default logo, then entry 0 for none. SelectProperty
  // is called in each case because it also sets the preview picture.
  int logo = -1;
  if (!logoTag.empty() && logos.SelectText(logoTag)) logo = logos.index;
  if (logo < 0 && !Setting(names::key::kDefaultLogo).empty() &&
      logos.SelectText(Setting(names::key::kDefaultLogo)))
    logo = logos.index;
  SelectProperty(kLogoRow, logo < 0 ? 0 : logo);

  // Replaces the title found above: a title the deck was published under counts for more than its
  // presentation title or file name.
  const std::string published(plx::Trim(Tag(names::tag::kPublishTitle)));
  if (!published.empty()) title = published;
  SetIncludeWav(Setting("IncludeWAVInProject", "1") == "1");
  Changed();
}

// ---- Pages and rules ---------------------------------------------------------------

void PublishDialogModel::SelectPublishType(int type) {
  // Selecting the current type again does nothing, so boxes the author has changed are not reset.
  // During a run the page is fixed.
  if (isPublishing || type == selectedPublishType) return;
  if (type < 0 || type >= kPublishTypeCount) return;
  // Set before the boxes are touched, because SetZip, SetEmail and SetFolderMode read it to apply
  // the rules of the new page.
  selectedPublishType = type;

  pageVisible = true;
  publishEnabled = true;
  presenterRowFirst = false;
  lists[kPresenterRow].visible = true;
  lists[kPresenterRow].enabled = true;
  SetZip(false);
  zip.enabled = true;
  email.enabled = true;
  lists[kLmsRow].visible = false;
  includeWav.visible = false;

  // Sets the visibility of each row, not just those named, so a row shown by the previous page or
  // by the reset above goes away.
  auto rows = [&](std::initializer_list<int> shown) {
    for (int r = 0; r < kRowCount; ++r)
      lists[r].visible = std::find(shown.begin(), shown.end(), r) != shown.end();
  };
  switch (type) {
    case kWeb:
      rows({0, 1, 2});
      zip.visible = email.visible = true;
      // E-mail is cleared before the ZIP box: on this page SetZip keeps ZIP ticked for as long as
      // e-mail is ticked.
      SetEmail(false);
      SetZip(false);
      autorun.visible = false;
      locationVisible = true;
      SetFolderMode(true);
      break;
    case kLms:
      rows({0, 1, 2, 3});
      zip.visible = email.visible = true;
      SetZip(true);
      autorun.visible = false;
      locationVisible = true;
      SetFolderMode(true);
      // Comes after SetFolderMode because it reads folderMode, and it has the last word on which
      // boxes are enabled.
      ApplyLmsRule();
      break;
    case kCd:
      rows({0, 1, 2});
      zip.visible = true;
      SetEmail(false);
      email.visible = false;
      SetZip(false);
      autorun.visible = true;
      locationVisible = false;
      SetFolderMode(true);
      break;
    case kOnline:
      rows({});
      pageVisible = false;
      // Publish returns at once while this is false, so this page cannot start a run.
      publishEnabled = false;
      break;
    case kWord:
      rows({1, 4});
      presenterRowFirst = true;
      zip.visible = email.visible = true;
      autorun.visible = false;
      locationVisible = false;
      SetFolderMode(true);
      break;
    case kProject:
      rows({});
      zip.visible = email.visible = true;
      SetZip(true);
      // The ZIP is fixed for a project: SetZip keeps it ticked and this keeps the author from
      // clicking it.
      zip.enabled = false;
      autorun.visible = false;
      includeWav.visible = true;
      locationVisible = true;
      SetFolderMode(true);
      break;
  }
  if (pageVisible && view_.focus) view_.focus(kOutputFolder.name);
  Changed();
}

void PublishDialogModel::SetZip(bool checked) {
  zip.checked = checked;
  // On the Web page e-mail requires a ZIP, so a request to clear the box is overruled while e-mail
  // is ticked.
  if (selectedPublishType == kWeb && email.checked) zip.checked = true;
  if (selectedPublishType == kProject) zip.checked = true;
}

void PublishDialogModel::SetEmail(bool checked) {
  // Set before SetZip, which reads it on the Web page. Ticking e-mail ticks the ZIP on every page;
  // clearing it leaves the ZIP as it is.
  email.checked = checked;
  if (checked) SetZip(true);
}

void PublishDialogModel::ApplyLmsRule() {
  const int i = lists[kLmsRow].index;
  // Index 3 is QVN: the ZIP is ticked and locked, and e-mail is cleared and locked.
  if (i == 3) {
    SetZip(true);
    zip.enabled = false;
    email.enabled = false;
    SetEmail(false);
  } else {
    zip.enabled = true;
    // On leaving QVN the ZIP stays ticked but can be changed again. lastLmsIndex exists for this
    // test, so it has to be updated after it.
    if (lastLmsIndex == 3) SetZip(true);
    email.enabled = folderMode;
  }
  lastLmsIndex = i;
}

void PublishDialogModel::SelectProperty(int row, int index) {
  if (row < 0 || row >= kRowCount) return;
  ListState& l = lists[row];
  // -1 is allowed and means no selection; any other index outside the list leaves the row
  // unchanged.
  if (index < -1 || index >= static_cast<int>(l.items.size())) return;
  l.index = index;
  if (row == kLogoRow) {
    logoPicture.clear();
    const std::string text = l.Text();
    // Entry 0 stands for no logo and has no file. An swf file, or one that has gone from the
    // folder, leaves the preview empty.
    if (index >= 1 && !plx::EndsWithNoCase(text, "swf") && IsRegular(logoFolder / text))
      logoPicture = logoFolder / text;
  } else if (row == kLmsRow && selectedPublishType == kLms) {
    ApplyLmsRule();
  }
  Changed();
}

void PublishDialogModel::SetFolderMode(bool folder) {
  folderMode = folder;
  if (folder) {
    // E-mail is offered only with a folder as the destination, and for QVN not even then.
    // Switching to FTP clears the box as well as disabling it.
    email.enabled = !(selectedPublishType == kLms && lists[kLmsRow].index == 3);
  } else {
    SetEmail(false);
    email.enabled = false;
  }
  Changed();
}

// Shared by the run and by ApplyOutputRules so that both report the same result. It drops e-mail
// for CD and autorun for any other type, even where the box behind it is still ticked.
OutputOptions HandedOff(const PublishChoices& c) {
  OutputOptions out;
  out.ftp = c.ftp;
  out.zip = c.zip;
  out.email = c.type != kCd && c.email;
  out.autorun = c.type == kCd && c.autorun;
  return out;
}

OutputOptions ApplyOutputRules(int type, int lmsIndex, const OutputOptions& asked) {
  // The page itself, without a presentation or a view, so that these are the
  // very rules the author meets.
  PublishDialogModel page{PublishServices{}};
  page.lists[kLmsRow].items = LmsEntries(true);
  page.lists[kLmsRow].index = 0;
  page.SelectPublishType(type);
  // The LMS entry and the destination go ahead of the boxes, because they decide which boxes are
  // enabled.
  if (type == kLms) page.SelectProperty(kLmsRow, lmsIndex);
  if (page.locationVisible) page.SetFolderMode(!asked.ftp);
  // A request counts only if the author could have clicked the box. On Web, e-mail asked for
  // without a ZIP gives both, since SetEmail ticks the ZIP; with FTP asked for as well, e-mail is
  // disabled and neither is set.
  auto settable = [](const CheckState& box) { return box.visible && box.enabled; };
  if (settable(page.zip)) page.SetZip(asked.zip);
  if (settable(page.email)) page.SetEmail(asked.email);
  if (settable(page.autorun)) page.SetAutorun(asked.autorun);
  // As the run takes them from the page (Checks).
  PublishChoices c;
  c.type = page.selectedPublishType;
  c.ftp = !page.folderMode;
  c.zip = page.zip.checked;
  c.email = page.email.checked;
  c.autorun = page.autorun.checked;
  return HandedOff(c);
}

void PublishDialogModel::Browse() {
  const std::string chosen = BrowseForFolder("Please specify the output folder", Prompter());
  // An empty answer means that no folder was chosen, and the old one stays.
  if (!chosen.empty()) outputFolder = chosen;
  Changed();
}

void PublishDialogModel::LearnMore() {
  // The address can be replaced through a setting; the maker's own page is the fallback.
  const std::string address =
      Setting(kOnlineServiceAddressKey, std::string(names::kMakerWebAddress) + "/online/");
  if (services_.openUrl) {
    services_.openUrl(address);
  } else {
    tsy::OpenInBrowser(0, address);
  }
}

// ---- Lists -------------------------------------------------------------------------

void PublishDialogModel::LoadTemplates(const std::string& name) {
  // Rebuilds the list and then selects, in this order, the name asked for, the last used template
  // or the first entry. The index is -1 only when the list is empty.
  ListState& l = lists[kTemplateRow];
  l.items.clear();
  l.index = -1;
  const fs::path folder = LibraryFolders(services_.library).GetTemplateLibrary();
  for (const char* master : kMasterTemplates) {
    // Finds the file whatever the case of its name, but lists it under the fixed spelling from the
    // table.
    const auto file = plx::FindCaseInsensitive(folder, std::string(master) + ".xml");
    if (file && IsRegular(*file)) l.items.push_back(master);
  }
  std::vector<std::string> others;
  std::error_code ec;
  // With the error code a missing folder yields no entries instead of an exception. The presenter
  // and logo lists are read the same way.
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string file = e.path().filename().string();
    if (!plx::EndsWithNoCase(file, ".xml") || !IsRegular(e.path())) continue;
    // Already listed above; without this test the master templates would appear twice.
    if (IsMasterTemplate(GetFileNameFromPath(file, "", true))) continue;
    // Cuts just the four characters of ".xml", so "Sales.2.xml" is listed as "Sales.2".
    others.push_back(file.substr(0, file.size() - 4));
  }
  std::sort(others.begin(), others.end(), LessNoCase);
  l.items.insert(l.items.end(), others.begin(), others.end());

  const std::string last = Setting(names::key::kLastUsedTemplate);
  if (name.empty()) {
    if (!last.empty()) l.SelectText(last);
  } else if (!l.SelectText(name) && !last.empty()) {
    l.SelectText(last);
  }
  if (l.index < 0 && !l.items.empty()) l.index = 0;
}

// Builds presenterEntries and the visible list in parallel: no presenter first, the cards by name,
// slide-level presenters last with the GUID "-1". Other methods rely on these positions and look
// up the GUID by the row's index. The selection tries the GUID asked for, the deck's tag, the
// default setting and finally entry 0.
void PublishDialogModel::LoadPresenters(const std::string& guid) {
  ListState& l = lists[kPresenterRow];
  l.items.clear();
  l.index = -1;
  const fs::path folder = LibraryFolders(services_.library).GetPresenterLibrary();
  std::vector<PresenterEntry> cards;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (!IsFolder(e.path())) continue;
    const fs::path info = e.path() / "PresenterInfo.xml";
    if (!IsRegular(info)) continue;
    PresenterEntry card;
    std::error_code sc;
    // A card over the limit or of unknown size is still listed, with empty name and GUID.
    if (fs::file_size(info, sc) <= kMostCardBytes && !sc) {
      // Bounded as read: a card that is /proc/self/pagemap reports 0 bytes.
      const std::string text = GetTextFileContents(info.string(), kMostCardBytes);
      card.name = ppt::GetXMLValue("<Name>", "</Name>", text);
      card.guid = ppt::GetXMLValue("<GUID>", "</GUID>", text);
    }
    cards.push_back(std::move(card));
  }
  std::stable_sort(cards.begin(), cards.end(),
                   [](const auto& a, const auto& b) { return LessNoCase(a.name, b.name); });
  presenterEntries.clear();
  presenterEntries.push_back({});
  l.items.push_back(kNoneSelected);
  for (const PresenterEntry& c : cards) {
    presenterEntries.push_back(c);
    l.items.push_back(c.name);
  }
  presenterEntries.push_back({"-1", ""});
  l.items.push_back(kSlideLevelPresenters);

  auto select = [&](const std::string& g) {
    // An empty GUID must not match, because the entry for no presenter has one too: it would be
    // selected at once and the deck's tag and the default would not be tried.
    if (g.empty()) return false;
    for (size_t k = 0; k < presenterEntries.size(); ++k)
      if (presenterEntries[k].guid == g) return l.index = static_cast<int>(k), true;
    return false;
  };
  if (select(guid)) return;
  const std::string tag = Tag("TESSALY_PRESENTER_GUID");
  if (tag == "-1") {
    l.index = static_cast<int>(l.items.size()) - 1;
    return;
  }
  if (select(tag)) return;
  if (select(Setting(names::key::kDefaultPresenterGuid))) return;
  l.index = 0;
}

// Lists the file names behind one entry for no logo, so a real logo has index 1 or more. A name
// that is not found leaves the index at -1, and the callers turn that into entry 0.
void PublishDialogModel::LoadLogos(const std::string& name) {
  ListState& l = lists[kLogoRow];
  l.items.clear();
  l.index = -1;
  logoFolder = LibraryFolders(services_.library).GetLogoLibrary();
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(logoFolder, ec))
    if (IsRegular(e.path())) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end(), LessNoCase);
  l.items.push_back(kNoneSelected);
  l.items.insert(l.items.end(), files.begin(), files.end());
  if (name.empty()) {
    l.index = 0;
  } else {
    l.SelectText(name);
  }
}

// ---- Property buttons --------------------------------------------------------------

void PublishDialogModel::PressProperty(int row) {
  if (isPublishing) return;
  PropertyDialogs* dialogs = services_.properties;
  switch (row) {
    case kTemplateRow: {
      if (!dialogs) return;
      dialogs->EditTemplate(lists[kTemplateRow].Text());
      // Read again because the editor may have added or renamed templates; the setting then names
      // the one it last saved.
      LoadTemplates("");
      lists[kTemplateRow].SelectText(Setting(names::key::kLastUsedTemplate));
      if (lists[kTemplateRow].index < 0 && !lists[kTemplateRow].items.empty())
        lists[kTemplateRow].index = 0;
      break;
    }
    case kPresenterRow: {
      if (!dialogs) return;
      const int before = lists[kPresenterRow].index;
      // The last entry is the slide-level one. Its position is noted now, since the reload may
      // change the number of cards.
      const bool slideLevel =
          before >= 0 && before == static_cast<int>(presenterEntries.size()) - 1;
      const std::string guid = before >= 0 && before < static_cast<int>(presenterEntries.size())
                                   ? presenterEntries[before].guid
                                   : std::string();
      // Cleared beforehand so that an empty value afterwards means the author picked nothing, and
      // not that an older choice is still there. The logo row does the same.
      SaveSetting(names::key::kSelectedPresenterGuid, "");
      dialogs->ChoosePresenter(guid);
      const std::string chosen = Setting(names::key::kSelectedPresenterGuid);
      LoadPresenters(chosen.empty() ? guid : chosen);
      if (chosen.empty()) {
        // Nothing chosen: the row keeps what it showed.
        if (before == 0) lists[kPresenterRow].index = 0;
        if (slideLevel) lists[kPresenterRow].index = static_cast<int>(presenterEntries.size()) - 1;
      }
      break;
    }
    case kLogoRow: {
      if (!dialogs) return;
      const std::string name = lists[kLogoRow].index >= 1 ? lists[kLogoRow].Text() : "";
      SaveSetting(names::key::kSelectedLogoGuid, "");
      dialogs->ChooseLogo(name);
      const std::string chosen = Setting(names::key::kSelectedLogoGuid);
      LoadLogos(chosen.empty() ? name : chosen);
      // The logo may have been removed from the library in the meantime; the row then shows none.
      // SelectProperty afterwards renews the preview picture.
      if (lists[kLogoRow].index < 0) lists[kLogoRow].index = 0;
      SelectProperty(kLogoRow, lists[kLogoRow].index);
      break;
    }
    case kLmsRow: {
      if (!services_.satellites) return;
      const std::optional<int> chosen = services_.satellites->EditLms(lists[kLmsRow].index, title);
      // Goes through SelectProperty so that a changed type also changes the ZIP and e-mail boxes.
      // A cancelled dialog leaves the row alone.
      if (chosen) SelectProperty(kLmsRow, *chosen);
      break;
    }
    default:
      return;
  }
  Changed();
}

void PublishDialogModel::PressFtp() {
  if (services_.satellites) services_.satellites->EditFtp();
  Changed();
}

// ---- The run -----------------------------------------------------------------------

// Every check, in order, before anything is stored: title, LMS data, FTP
// settings, output folder and the folder the engine will publish into.
bool PublishDialogModel::Checks(PublishChoices& c, fs::path& target) {
  title = std::string(plx::Trim(title));
  Changed();
  if (title.empty()) {
    Message("Title cannot be blank.", kTitle.name);
    return false;
  }
  ppt::Presentation* p = Presentation();
  if (!p) {
    Message("No presentation is open.");
    return false;
  }
  // From here on the run works from this copy of the page.
  c.type = selectedPublishType;
  c.title = title;
  c.ftp = !folderMode;
  c.outputFolder = outputFolder;
  c.templateName = lists[kTemplateRow].Text();
  c.wordIndex = lists[kWordRow].index;
  c.zip = zip.checked;
  c.email = email.checked;
  c.autorun = autorun.checked;
  c.includeWav = includeWav.checked;
  c.logoText = lists[kLogoRow].Text();
  c.presenterText = lists[kPresenterRow].Text();
  const int pi = lists[kPresenterRow].index;
  c.presenterGuid =
      pi >= 0 && pi < static_cast<int>(presenterEntries.size()) ? presenterEntries[pi].guid : "";
  c.lmsIndex = lists[kLmsRow].index;

  // The row is visible on the LMS page only. Each kind of data has its own mark, written by the
  // LMS dialog's Ok, so data confirmed for SCORM does not count for AICC.
  if (lists[kLmsRow].visible) {
    const std::string_view flag = c.lmsIndex == 2   ? plx::names::tag::kLmsDataAicc
                                  : c.lmsIndex == 3 ? "QVN_DATA"
                                                    : plx::names::tag::kLmsDataScorm;
    if (GetTag(*p, flag).empty()) {
      Message("Please enter Reporting and Tracking data before publishing.");
      // Opens the dialog that is missing its data but still refuses: the author has to press
      // Publish again, and the checks then start over. The FTP check does the same.
      PressProperty(kLmsRow);
      return false;
    }
  }
  if (!folderMode &&
      (plx::Trim(Setting("FTPHost")).empty() || plx::Trim(Setting("FTPUser")).empty())) {
    Message("Please input FTP properties and then publish.");
    PressFtp();
    return false;
  }

  // The folder's name: the title, or the presentation's base name for a
  // title a file name cannot hold.
  c.publishTitle = plx::IsInvalidFileName(c.title) ? BaseName(p) : c.title;
  std::string folder(plx::Trim(outputFolder));
  if (folderMode) {
    if (folder.empty()) {
      Message("Please specify an output folder.", kOutputFolder.name);
      return false;
    }
    // Missing folders are created, but only for an absolute path; a relative one is refused below
    // without creating anything.
    if (fs::path(folder).is_absolute()) MakeDirTree(folder);
    if (!fs::path(folder).is_absolute() || !IsFolder(folder)) {
      Message("Specified folder does not exist. Please specify a valid output folder.",
              kOutputFolder.name);
      return false;
    }
  } else {
    folder = plx::RunTempDir().string();  // the staging folder's parent
  }
  // A settings store in memory lets the engine's own folder check run on the values of this
  // publish without writing them to the real settings, which a refusal must leave alone.
  plx::MemorySettingsStore probe;
  auto set = [&](std::string_view k, std::string_view v) {
    probe.SaveSetting(names::kApp, names::section::kOptions, k, v);
  };
  set(names::key::kLastPublishedType, "0");
  set(names::key::kLastPublishedFolder, folder);
  set(names::key::kPublishTitle, c.publishTitle);
  const plx::Result<fs::path> checked =
      c.publishTitle.empty()
          ? plx::Result<fs::path>(plx::Failure{"the presentation's file name gives no folder name"})
          : tsy::CheckPublishOutputFolder(probe, p,
                                          LibraryFolders(services_.library).AddInFolder());
  if (!checked) {
    Message("The presentation cannot be published under this title (" + checked.Reason() +
                "). Please choose another title.",
            kTitle.name);
    return false;
  }
  // Empty for FTP, where HandOff makes a staging folder of its own.
  target = folderMode ? *checked : fs::path();

  // Asks only for the types ordered before kOnline, when the target holds something and the author
  // has not switched the question off.
  if (folderMode && c.type < kOnline && HasAnyEntry(target) &&
      Setting(names::key::kNoFolderExistPrompt) != "1") {
    plx::MessageBoxRequest r;
    r.caption = "Confirm overwrite";
    r.buttons = plx::MessageButtons::YesNo;
    r.icon = plx::MessageIcon::Question;
    r.checkBoxText = "Always overwrite.";
    r.text = "The specified output folder already contains a folder named '" +
             target.filename().string() +
             "'.\r\n\r\nDo you wish to overwrite the files already present in that folder?";
    const plx::MessageBoxAnswer a = Prompter().MessageBox(r);
    if (a.checked) SaveSetting(names::key::kNoFolderExistPrompt, "1");
    if (a.button == plx::MessageResult::No) {
      if (view_.focus) view_.focus(kTitle.name);
      return false;
    }
  }
  return true;
}

void PublishDialogModel::Publish() {
  // Stops a second start while a run is under way, on a page that cannot publish and after the
  // dialog has closed.
  if (isPublishing || !publishEnabled || closed) return;
  SaveSetting("LastPublishType", std::to_string(selectedPublishType));
  PublishChoices c;
  fs::path target;
  // What the checks' own dialogs store (the LMS settings) stays; from here
  // on the deck changes only when the publish succeeds.
  if (!Checks(c, target)) return;
  // Checks has already found the presentation, so the pointer is valid here. If HandOff leaves
  // early, the keeper's destructor restores the deck.
  DeckKeeper keeper(*Presentation());
  HandOff(c, target, keeper);
}

// Carries out a publish that has passed Checks: stores the choices, runs the engine and then tells
// the keeper and the files set aside how it ended. The order matters, since the engine is given
// its folder and title partly through settings written here.
void PublishDialogModel::HandOff(PublishChoices& c, const fs::path& target, DeckKeeper& keeper) {
  ppt::Presentation& p = *Presentation();
  plx::Trace(c.ftp ? "Publish: FTP Mode - " + c.outputFolder
                   : std::string("Publish: Not FTP Mode"));

  // Where the engine works: the output folder, or for FTP a private folder
  // removed after the run.
  fs::path ftpStaging;
  SetAside aside;
  if (c.ftp) {
    try {
      ftpStaging = plx::MakeTempDir("ftp");
    } catch (const std::exception& e) {
      Message("A temporary folder for the upload could not be made: " + std::string(e.what()));
      return;
    }
    SetTag(p, "TESSALY_PUBLISH_PATH", c.outputFolder);
    SaveSetting(names::key::kLastPublishedFolderServer, ftpStaging.string());
    SaveSetting(names::key::kLastPublishedType, "1");
  } else {
    SetTag(p, names::tag::kPublishTitle, c.title);
    SaveSetting(names::key::kLastPublishedFolder, c.outputFolder);
    SaveSetting(names::key::kLastPublishedType, "0");
    // Files already in the target are moved out of the way for the run. If its narration folder is
    // not empty, just the loose files are moved and the subfolders stay in place.
    if (c.type < kOnline && HasAnyEntry(target))
      aside = SetAside(target, !IsFolderEmpty((target / "narration").string()));
  }
  SaveSetting(names::key::kPublishTitle, c.publishTitle);
  // Removes the staging folder on every way out from here, exceptions included. For a folder
  // publish the path is empty and nothing is removed.
  auto removeStaging = plx::ScopeExit([&] {
    std::error_code ec;
    if (!ftpStaging.empty()) fs::remove_all(ftpStaging, ec);
  });

  const std::string logoPath =
      lists[kLogoRow].index > 0 ? (logoFolder / lists[kLogoRow].Text()).string() : "";

  // The progress panel.
  progressVisible = true;
  abortVisible = false;
  plx::ProgressSink& progress = view_.progress ? *view_.progress : ownProgress_;
  progress.SetValue("prgMinor", 0);
  progress.SetValue("prgOverAll", 0);
  progress.SetText("lblOverall", "");
  progress.SetText("lblMinor", "Processing slide...");
  Changed();
  if (view_.doEvents) view_.doEvents();

  ClearProtocolTags(p);
  const int n = static_cast<int>(lists[kPresenterRow].items.size());
  const int i = lists[kPresenterRow].index;
  // Decided by position. With four entries, n is 4: indexes 0 to 2 are top level and 3, the last,
  // is slide level. Entry 0 counts as top level with an empty GUID.
  const tsy::pxPresenterPublishType presenterType = i < n - 1    ? tsy::pxPresenterPublishTopLevel
                                                    : i == n - 1 ? tsy::pxPresenterPublishSlideLevel
                                                                 : tsy::pxPresenterPublishNone;
  StoreRunSettings(c, Settings());
  StoreRunTags(c, p);

  // The decode mark goes back on every path of a Project run (the keeper
  // puts it back with the other tags when the run does not finish).
  std::optional<std::string> keptDecodeMark;
  if (c.type == kProject && !c.includeWav) {
    keptDecodeMark = GetTag(p, names::tag::kAudioDecoded);
    SetTag(p, names::tag::kAudioDecoded, "");
  }

  // Set before the save and the run, which may let the dialog handle events: a second Publish is
  // then refused and Cancel asks instead of closing.
  publishEnabled = false;
  isPublishing = true;
  Changed();
  try {
    // Writes the run's tags into the deck's file. The keeper took its copy earlier, so that copy
    // still holds the bytes from before. A failed save is traced and the run goes on.
    p.Save();
  } catch (const std::exception& e) {
    plx::Trace("Publish: the presentation was not saved: " + std::string(e.what()));
  }
  StoreTypeTags(c, p);

  std::unique_ptr<PublishEngine> engine;
  // An engine supplied by the services takes precedence over the registered one.
  if (services_.engine) {
    engine = services_.engine();
  } else {
    tsy::ConversionServices s;
    s.settings = &Settings();
    s.prompter = &Prompter();
    s.secrets = services_.secrets;
    engine = CreateRegisteredEngine(s);
  }
  // Stays false unless the engine reports completion, so a missing engine also leads to the deck
  // and files being put back.
  bool published = false;
  if (!engine) {
    plx::MessageBoxRequest r;
    r.text = "Error: Unable to initialize the Tessaly Publishing Engine.";
    r.caption = std::string(names::kMessageTitle);
    r.icon = plx::MessageIcon::Critical;
    Prompter().MessageBox(r);
  } else {
    // Connected before the conversion starts, so that a cancel can be seen from its first step.
    auto listener = std::make_shared<AbortListener>(abortRequested);
    engine->Advise(listener);
    engine->SetPPTInstance(services_.app);

    tsy::ConversionArguments a;
    a.NameTag = tsy::kConversionCallerValue;
    a.PublishTitle = c.title;
    a.PublishType = static_cast<tsy::pxPublishType>(c.type);
    a.PlayerTemplate = c.templateName;
    const OutputOptions out = HandedOff(c);
    a.MakeZip = out.zip;
    a.SendEmail = out.email;
    a.LMS = c.type == kLms ? static_cast<tsy::pxLMSPublishType>(c.lmsIndex) : tsy::pxLMSPublishNone;
    a.MakeAutorun = out.autorun;
    // A project takes the Word choice as well, although its page does not show the row; the value
    // is the one restored or last set on the Word page.
    a.WordOutput = c.type == kWord || c.type == kProject
                       ? static_cast<tsy::pxWordPublishType>(c.wordIndex)
                       : tsy::pxWordPublishNone;
    a.PresenterType = presenterType;
    a.PresenterGUID = c.presenterGuid;
    a.Logo = logoPath;
    int quality = tsy::pxQualitySettingsCD;
    if (c.type == kWeb || c.type == kLms) {
      const auto delivery = WholeNumber(Setting(names::key::kDeliveryType, "1"));
      // The setting counts from 1 and the engine's value from 0: "2" gives 1. A missing,
      // unreadable or out-of-range value gives 0. Types other than Web and LMS keep the CD
      // quality.
      quality = delivery && *delivery >= 1 && *delivery <= 3 ? *delivery - 1 : 0;
    }
    a.QualitySettings = quality;
    a.QVNOffline = true;
    a.QVNPublishType = tsy::pxQVNPublishNone;
    a.QVNTitle = c.title;
    a.FTP = out.ftp;
    const LibraryFolders library(services_.library);
    a.PresenterLib = AddPathSeparator(library.GetPresenterLibrary().string());
    a.PlaylistLib = AddPathSeparator(library.GetPlaylistLibrary().string());
    a.TemplateLib = AddPathSeparator(library.GetTemplateLibrary().string());
    if (c.type == kLms) {
      const fs::path folder =
          services_.programFolder.empty() ? plx::ProgramDir() : services_.programFolder;
      a.QVNUploaderPath = (folder / std::string(names::kUploaderProgram)).string();
    }
    a.PackWAVs = c.type == kProject && c.includeWav;
    lastArguments = a;

    Form form(*this);
    // The outcome is read once this call has returned; Form lives on the stack, so the engine may
    // use it only during the call.
    engine->ConversionProcess(a, &form);
    lastOutcome = engine->Outcome();
    published = lastOutcome->completed;
  }
  // Needed on success only, because after a failure the keeper restores this tag with the others.
  // The second save brings the restored mark into the file.
  if (published && keptDecodeMark) {
    SetTag(p, names::tag::kAudioDecoded, *keptDecodeMark);
    try {
      p.Save();
    } catch (const std::exception& e) {
      plx::Trace("Publish: the presentation was not saved: " + std::string(e.what()));
    }
  }
  keeper.Finish(published);
  // On success this deletes the replaced files for good, so it must not run before the outcome is
  // known.
  aside.Finish(published);
  engine.reset();
  if (view_.doEvents) view_.doEvents();
  // Closes after a failed run too. publishEnabled stays false, so one model serves one run.
  closed = true;
  if (view_.close) view_.close();
}

bool PublishDialogModel::Cancel() {
  if (closed) return true;
  // While the engine works, Cancel can only ask for an end. It sets the flag that AbortListener
  // passes on and returns false to keep the dialog open; HandOff closes it when the engine has
  // returned.
  if (progressVisible && isPublishing) {
    plx::MessageBoxRequest r;
    r.text = "Are you sure you want to exit publishing?";
    r.caption = std::string(names::kMessageTitle);
    r.buttons = plx::MessageButtons::YesNo;
    r.icon = plx::MessageIcon::Question;
    if (Prompter().MessageBox(r).button == plx::MessageResult::Yes) {
      abortRequested = true;
      abortVisible = true;
      plx::ProgressSink& progress = view_.progress ? *view_.progress : ownProgress_;
      progress.Cancel();
      Changed();
    }
    return false;
  }
  closed = true;
  if (view_.close) view_.close();
  return true;
}

}  // namespace authoring::publish
