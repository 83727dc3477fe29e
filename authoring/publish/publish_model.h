// The Publish dialog (frmPublish) without a screen: the output types and
// their pages, the author's last choices restored from settings and tags, the
// template, presenter and logo lists, the publish run (checks, stored
// choices and tags, the hand-off to the engine's cPPTConversion with its
// progress and Cancel) and the property buttons. The Qt view
// (qt/publish_dialog.h) only shows this state and forwards the author's acts.
//
// A value set by the model itself runs the same rule as one set by the
// author (checking Email checks Zip, a page change resets Zip, ...).
//
// What the run does otherwise than the dialog it replaces:
// - Every check comes before anything is stored or touched: title, LMS data,
//   FTP settings, output folder, and the folder the engine will publish into
//   (CheckPublishOutputFolder), which is the target the dialog asks about.
//   A title that names no folder ("." or "..", or a rejected title whose base
//   name is empty) is refused with a message.
// - The overwrite question counts hidden entries too. The files the run
//   replaces are set aside, not deleted, and come back when the engine does
//   not finish (Cancel, failure, no engine).
// - FTP: the engine works in a private folder (mkdtemp) that the author never
//   sees and that is removed after the run; PublishTitle is written too.
// - An unknown LastPublishType opens on Web; a DeliveryType outside 1..3
//   reads as 1; a WordOutputType outside the list selects Storyboard.
// - TSY_AUDIO_DECODED is written back on every path of a Project run.
// - Library lists are sorted by name, any letter case; only regular files are
//   listed; cards and logos are read within a size bound.
// - The close box or Escape during a run asks the Cancel question.
// - After the library dialog is cancelled a row keeps its entry: the
//   Selected...GUID setting is cleared before the dialog opens, and an empty
//   one afterwards means "nothing chosen".
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "authoring/core/dialog_services.h"
#include "authoring/core/library_folders.h"
#include "authoring/publish/property_dialogs.h"
#include "engine/publish/classes/ppt_conversion.h"
#include "platform/ppt/ppt.h"
#include "platform/secrets/secrets.h"
#include "platform/settings/settings.h"
#include "platform/ui/form_fields.h"
#include "platform/ui/progress.h"
#include "platform/ui/prompter.h"

namespace authoring::publish {

// Output types, numbered as the engine's pxPublishType.
enum PublishType : int { kWeb = 0, kLms = 1, kCd = 2, kOnline = 3, kWord = 4, kProject = 5 };
inline constexpr int kPublishTypeCount = 6;

// The property rows.
enum Row : int { kTemplateRow = 0, kPresenterRow = 1, kLogoRow = 2, kLmsRow = 3, kWordRow = 4 };
inline constexpr int kRowCount = 5;

// The LMS standards, numbered as the engine's pxLMSPublishType, as the LMS row
// and the LMS dialog list them; the hosting entry "QVN" only with the uploader.
std::vector<std::string> LmsEntries(bool withUploader);

inline constexpr const char* kNoneSelected = "(None selected)";
inline constexpr const char* kSlideLevelPresenters = "(Use slide-level presenters)";

// A drop-down list as the view shows it.
struct ListState {
  std::vector<std::string> items;
  int index = -1;
  bool visible = true;
  bool enabled = true;
  std::string Text() const;
  // Selects the entry of that text (exact first, then in any letter case);
  // false, and the selection unchanged, when there is none.
  bool SelectText(std::string_view text);
};

struct CheckState {
  bool checked = false;
  bool visible = true;
  bool enabled = true;
};

struct PresenterEntry {
  std::string guid;
  std::string name;
};

// What one publish stores, shared by the dialog and `plexivo publish`.
struct PublishChoices {
  int type = kWeb;
  std::string title;         // trimmed
  std::string publishTitle;  // the folder's name the engine takes (PublishTitle)
  bool ftp = false;
  std::string outputFolder;  // as typed
  std::string templateName;
  int wordIndex = 0;
  bool zip = false, email = false, autorun = false, includeWav = true;
  std::string logoText = kNoneSelected;
  std::string presenterText = kNoneSelected;
  std::string presenterGuid;
  int lmsIndex = 0;
};

// The output options a publish hands to the engine.
struct OutputOptions {
  bool ftp = false, zip = false, email = false, autorun = false;
};
// What the engine is handed for these choices: a CD sends no e-mail and only
// a CD writes autorun files.
OutputOptions HandedOff(const PublishChoices& c);
// The dialog's rules for the output options, for a caller without the dialog
// (`plexivo publish`): the type's page is opened (and for LMS its entry
// lmsIndex chosen), then the author sets the location, Zip, Email and
// "Create autorun files" as asked, in that order, where the page shows the
// control and lets it be set. The result is what the run hands to the engine:
// checking Email checks Zip, a Project and the portal entry are always
// zipped, FTP and the portal entry send no e-mail, only a CD writes autorun
// files, and a location or option the page does not offer stays off.
OutputOptions ApplyOutputRules(int type, int lmsIndex, const OutputOptions& asked);

// The settings keys StoreRunSettings writes, in order.
std::vector<std::string> RunSettingKeys();
// LastUsedTemplate, WordOutputType, PublishZip, PublishEmail, PublishAutorun,
// IncludeWAVInProject.
void StoreRunSettings(const PublishChoices& c, plx::SettingsStore& settings);
// TESSALY_PUBLISH_PATH (folder mode), TESSALY_LOGO, TESSALY_PRESENTER,
// TESSALY_PRESENTER_GUID, TESSALY_LMS.
void StoreRunTags(const PublishChoices& c, ppt::Presentation& p);
// LMS_PROTOCOL_METHOD and LMS_PROTOCOL_VERSION emptied.
void ClearProtocolTags(ppt::Presentation& p);
// Web, LMS, CD: TESSALY_TEMPLATE, LMS_PUBLISH ("Yes" for LMS, "No"
// otherwise) and, for LMS, the protocol of the LMS index. Word and Project:
// nothing.
void StoreTypeTags(const PublishChoices& c, ppt::Presentation& p);

// What a publish may change in the deck, kept once its checks have passed
// and before it writes anything: the tags of the presentation and of its
// slides, its custom properties, whether the deck was saved and, for a deck
// with a file, that file's bytes (a second link to it in the run's temporary
// folder, as the deck is only ever replaced whole; a copy across file
// systems). A publish that does not finish
// (cancelled, failed, no engine) puts them back, so the deck changes only
// when the publish succeeds.
class DeckKeeper {
 public:
  explicit DeckKeeper(ppt::Presentation& presentation);
  // A keeper never finished puts the deck back.
  ~DeckKeeper();
  DeckKeeper(const DeckKeeper&) = delete;
  DeckKeeper& operator=(const DeckKeeper&) = delete;
  // published: what the publish wrote stays; else the deck is put back.
  void Finish(bool published);

 private:
  void PutBack();
  ppt::Presentation& presentation_;
  ppt::Tags tags_;
  std::vector<std::pair<std::int32_t, ppt::Tags>> slides_;
  std::vector<std::string> properties_;  // the custom properties' names
  bool saved_ = true;
  std::filesystem::path file_;  // the deck's file; empty: none
  std::filesystem::path copy_;  // its bytes as they were; empty: not kept
  bool finished_ = false;
};

// The engine as the dialog uses it (cPPTConversion, created by its ProgID).
class PublishEngine {
 public:
  virtual ~PublishEngine() = default;
  virtual void SetPPTInstance(const std::shared_ptr<ppt::Application>& app) = 0;
  virtual void Advise(const std::shared_ptr<tsy::ConversionEvents>& listener) = 0;
  virtual void ConversionProcess(tsy::ConversionArguments& args, tsy::PublishForm* form) = 0;
  // What became of the last run.
  virtual tsy::ConversionOutcome Outcome() const = 0;
};
// nullptr when the engine cannot be created.
using EngineFactory = std::function<std::unique_ptr<PublishEngine>()>;
// "TsyPPTConvXP.cPPTConversion" from the class registry, with these services.
std::unique_ptr<PublishEngine> CreateRegisteredEngine(const tsy::ConversionServices& services);

struct PublishServices : DialogServices {
  PropertyDialogs* properties = nullptr;   // nullptr: the buttons do nothing
  SatelliteDialogs* satellites = nullptr;  // nullptr: the buttons do nothing
  EngineFactory engine;                    // empty: CreateRegisteredEngine
  // The folder the uploader (names::kUploaderProgram) is looked for in (the program's folder).
  std::filesystem::path programFolder;
  // Opens an address in the browser ("Learn More..."); empty: xdg-open.
  std::function<void(const std::string&)> openUrl;
};

// What the view does for the model.
struct PublishView {
  std::function<void()> changed;                // state changed: show it again
  std::function<void(std::string_view)> focus;  // a field's name: "title", "outputFolder"
  std::function<void()> close;                  // unload the dialog
  std::function<void()> hide;
  std::function<void()> doEvents;         // one turn of the message loop
  plx::ProgressSink* progress = nullptr;  // prgOverAll, prgMinor, lblOverall, lblMinor
};

class PublishDialogModel {
 public:
  explicit PublishDialogModel(PublishServices services);
  ~PublishDialogModel();
  PublishDialogModel(const PublishDialogModel&) = delete;
  PublishDialogModel& operator=(const PublishDialogModel&) = delete;

  void SetView(PublishView view) { view_ = std::move(view); }

  // The restore when the dialog is created.
  void Restore();

  // The text fields (the title's length is judged by the run's checks).
  static constexpr plx::ui::TextRule kTitle{PLX_FIELD("title", "Published &title:")};
  static constexpr plx::ui::TextRule kOutputFolder{PLX_FIELD("outputFolder", "Folder")};

  // The author's acts. The view changes the model only through these.
  void SetTitle(std::string_view text) { title = kTitle.Apply(text); }
  void SetOutputFolder(std::string_view folder) { outputFolder = kOutputFolder.Apply(folder); }
  void SelectPublishType(int type);
  void SetZip(bool checked);
  void SetEmail(bool checked);
  void SetAutorun(bool checked) { autorun.checked = checked; }
  void SetIncludeWav(bool checked) { includeWav.checked = checked; }
  void SelectProperty(int row, int index);
  void SetFolderMode(bool folder);  // optFolder (true) / optFTP (false)
  void Browse();
  void LearnMore();
  void PressProperty(int row);  // cmdProp(row)
  void PressFtp();              // cmdFTP
  // cmdPublish: the run; returns when the dialog is done (closed) or a check
  // ended it with the dialog still open.
  void Publish();
  // cmdCancel, the close box and Escape. True when the dialog closes now.
  bool Cancel();

  // State the view shows.
  int selectedPublishType = -1;
  bool isPublishing = false;
  bool abortRequested = false;
  bool closed = false;
  std::string title;
  std::string outputFolder;
  bool folderMode = true;
  bool locationVisible = true;  // Folder, FTP and its "..." shown
  bool pageVisible = true;      // pictMain (false on the online-service page)
  bool publishEnabled = true;
  bool presenterRowFirst = false;  // Word: the presenter row moved to the first row
  bool progressVisible = false;    // pictProgress
  bool abortVisible = false;       // lblAbort and prgAbort instead of the bars
  CheckState zip, email, autorun{false, false, true}, includeWav{true, false, true};
  std::array<ListState, kRowCount> lists;
  std::vector<PresenterEntry> presenterEntries;
  std::filesystem::path logoFolder;
  std::filesystem::path logoPicture;  // imgNewPlayerLogo; empty: no picture
  int lastLmsIndex = 0;

  // What the last run handed to the engine (for tests and the view's trace).
  std::optional<tsy::ConversionArguments> lastArguments;
  std::optional<tsy::ConversionOutcome> lastOutcome;

  // The lists (public for the property buttons and the tests).
  void LoadTemplates(const std::string& name);
  void LoadPresenters(const std::string& guid);
  void LoadLogos(const std::string& name);

  plx::SettingsStore& Settings() const;
  plx::Prompter& Prompter() const;
  ppt::Presentation* Presentation() const;

 private:
  struct Engine;
  class Form;
  std::string Setting(std::string_view key, std::string_view fallback = "") const;
  void SaveSetting(std::string_view key, std::string_view value) const;
  std::string Tag(std::string_view name) const;
  void Message(const std::string& text, std::string_view focusOn = {});
  void Changed() const;
  void ApplyLmsRule();
  std::string DocumentsDefault() const;
  bool Checks(PublishChoices& c, std::filesystem::path& target);
  void HandOff(PublishChoices& c, const std::filesystem::path& target, DeckKeeper& keeper);

  PublishServices services_;
  PublishView view_;
  plx::BasicProgress ownProgress_;
};

}  // namespace authoring::publish
