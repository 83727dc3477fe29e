// plexivo: publishes a presentation from the command line, in place of the
// add-in's menu and the Publish dialog. See usage below.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "apps/plexivo/stop.h"
#include "apps/plexivo/view.h"
#include "authoring/core/library_folders.h"
#include "authoring/publish/ftp_model.h"
#include "authoring/publish/lms_model.h"
#include "authoring/publish/publish_model.h"
#include "engine/publish/classes/ppt_conversion.h"
#include "engine/publish/outputs/project_zip.h"
#include "engine/slidemovie/presenters.h"
#include "engine/support/folders.h"
#include "platform/base/memory.h"
#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/ppt/tags.h"
#include "platform/secrets/secrets.h"
#include "platform/settings/settings.h"
#include "platform/ui/progress.h"
#include "platform/ui/prompter.h"

namespace {

namespace fs = std::filesystem;
namespace names = plx::names;

// Printed by --help and after each usage error. The parser does not read it: a new option must
// also go into the valued or flags list in main, and a new exit code must match what main returns.
constexpr const char* kUsage =
    "usage: plexivo publish DECK.pptx [options]\n"
    "       plexivo view FOLDER       (plays a published folder in the browser; view --help)\n"
    "\n"
    "Publishes the presentation as a Flash presentation folder (or zip, LMS package,\n"
    "Word document) and prints the page that starts it (index_lms.html for an LMS\n"
    "package).\n"
    "\n"
    "  --out FOLDER        the folder the publish goes into (default: \"published\" in the\n"
    "                      current folder); the presentation lands in FOLDER/TITLE\n"
    "  --title T           the title (default: the presentation's file name)\n"
    "  --type web|lms|cd|word|project   what to publish (default: web)\n"
    "  --lms scorm12|scorm2004|aicc|qvn the LMS standard (with --type lms; default scorm12);\n"
    "                      qvn zips the package for the hosting server and hands it to\n"
    "                      plexivo-uploader (beside this program), which uploads it;\n"
    "                      the publish waits for its answer (with --yes it replaces an\n"
    "                      item of the package's name on the server)\n"
    "  --word storyboard|notes          the Word document (with --type word)\n"
    "  --template NAME     the player template (default: the last used, else Default)\n"
    "  --zip               make a zip package (web, lms, cd, word); a project is always\n"
    "                      zipped\n"
    "  --email             make an e-mail draft with the result zipped and attached,\n"
    "                      instead of keeping it (web, lms, word, project; --email\n"
    "                      zips as --zip does)\n"
    "  --autorun           write the CD autorun files into the folder (cd; a zip holds\n"
    "                      none)\n"
    "  --ftp               send the result to the FTP server of the settings (web, lms)\n"
    "  --quality web|cd|custom          picture quality (default: web)\n"
    "  --presenter GUID    one presenter for the whole presentation (a card of the\n"
    "                      author's library)\n"
    "  --logo FILE         the player's logo (a picture or a movie), or the name of a\n"
    "                      logo of the author's library\n"
    "\n"
    "LMS course data (with --type lms; stored in the deck as the LMS dialog stores it):\n"
    "  --lms-title T  --lms-description T  --lms-id ID  --lms-keywords T\n"
    "  --lms-version V  --lms-duration HH:MM:SS  --lms-sco-title T  --lms-sco-id ID\n"
    "  --lms-creator T  --lms-url URL     (the last two for AICC; without --lms-url\n"
    "                      the course names no launch address and course.au names the\n"
    "                      package's start page)\n"
    "  --lms-track view[:N]|quiz[:SLIDE]  completion by N slides viewed (default all) or\n"
    "                      by the quiz or game on that slide (default the first)\n"
    "  --lms-report 0-3    status words: passed/incomplete, passed/failed,\n"
    "                      completed/incomplete, completed/failed\n"
    "FTP server (stored in the settings as the FTP dialog stores them):\n"
    "  --ftp-host HOST  --ftp-user USER  --ftp-port PORT  --ftp-dir FOLDER\n"
    "  --ftp-password-stdin  the FTP password from the first line of standard input,\n"
    "                      kept in the secret store\n"
    "\n"
    "  --yes               answer yes to the publish's questions (publish into an\n"
    "                      existing output folder, replace an earlier document or\n"
    "                      zip, or the item of the package's name on the hosting\n"
    "                      server); without it the answer is no\n"
    "  --view              open the result at the end: the published page (served by\n"
    "                      \"plexivo view\" until idle for 30 minutes), the document or\n"
    "                      the folder of the zip; never while CI is set (CI=true)\n"
    "\n"
    "The author's library (templates, presenter cards, playlists) is in\n"
    "$XDG_DATA_HOME/tessaly-plexivo (else ~/.local/share/tessaly-plexivo), made from\n"
    "the installed data folder on first use. A publish into an existing folder\n"
    "replaces the files of the same name and keeps every other file.\n"
    "  --help              this text\n"
    "\n"
    "At its end the publish lists what it left out or changed (\"plexivo: warning:\"\n"
    "lines, the last it prints).\n"
    "Exit codes: 0 published, 1 the publish failed, 2 usage, 3 the presentation\n"
    "cannot be read, 4 published but the presentation could not be saved, 5 published\n"
    "with something left out or changed (the warnings listed), 6 published but the\n"
    "package was not uploaded (--lms qvn; the uploader's words listed), 130 cancelled\n"
    "(Ctrl-C).\n";

// How long a cancelled run may take to stop at its next check before the
// program ends it (apps/plexivo/stop.h).
constexpr std::chrono::seconds kStopGrace{3};

// Answers every question yes or no, and prints it.
class CommandPrompter final : public plx::Prompter {
 public:
  // Takes the --yes flag once; the same answer then serves the whole run, the FTP model's
  // questions as well as the engine's.
  explicit CommandPrompter(bool yes) : yes_(yes) {}
  plx::MessageBoxAnswer MessageBox(const plx::MessageBoxRequest& r) override {
    const auto buttons = plx::ButtonsOf(r.buttons);
    plx::MessageBoxAnswer a;
    const plx::MessageResult want = yes_ ? plx::MessageResult::Yes : plx::MessageResult::No;
    // The first button is the fallback when the box has no button of the wanted kind. A
    // Yes/No/Cancel box without --yes gives No; a box with a lone OK gives OK either way. Needs at
    // least one button, since front() of an empty list is undefined.
    a.button = buttons.front();
    for (auto b : buttons)
      if (b == want) a.button = b;
    // Message texts may carry Windows line ends; a bare carriage return would send the terminal's
    // cursor back over the line.
    std::string text = plx::ReplaceAll(r.text, "\r\n", "\n");
    std::cerr << "plexivo: " << text;
    // The chosen button is shown only where there was a choice. Captions mark their shortcut key
    // with an ampersand, so "&No" is printed as "No".
    if (buttons.size() > 1)
      std::cerr << " [" << plx::ReplaceAll(plx::StandardCaption(a.button), "&", "") << "]";
    std::cerr << "\n";
    return a;
  }
  // This and the three file and folder dialogs below go to the headless prompter, as --yes has no
  // answer for a text or a path.
  std::optional<std::string> InputBox(const plx::InputBoxRequest& r) override { return inner_.InputBox(r); }
  std::vector<fs::path> OpenFile(const plx::FileDialogRequest& r) override { return inner_.OpenFile(r); }
  std::optional<fs::path> SaveFile(const plx::FileDialogRequest& r) override { return inner_.SaveFile(r); }
  std::optional<fs::path> ChooseFolder(const plx::FolderDialogRequest& r) override {
    return inner_.ChooseFolder(r);
  }

 private:
  bool yes_;
  // Answers the requests that want more than a button.
  plx::HeadlessPrompter inner_{std::string()};
};

// A bar on a terminal, plain lines of the overall label otherwise.
class CommandProgress final : public plx::BasicProgress {
 public:
  // The flag says whether stderr is a terminal, since both forms of output go there.
  explicit CommandProgress(bool terminal) : terminal_(terminal) {}
  ~CommandProgress() override {
    // Draw leaves the cursor at the end of the bar's line; the newline keeps later messages off
    // it. Without a drawn bar there is nothing to close.
    if (terminal_ && drawn_) std::fputs("\n", stderr);
  }

 protected:
  void OnBar(std::string_view bar, long long value, long long max) override {
    // Only the overall bar is drawn; the others would overwrite it on the same line. Off a
    // terminal the numbers are dropped and the label lines alone show the progress.
    if (bar == "prgOverAll" && terminal_) Draw(value, max);
  }
  void OnText(std::string_view label, std::string_view text) override {
    // A repeated label is dropped, so a log does not fill with the same line. Note the spelling:
    // the label is "lblOverall" but the bar is "prgOverAll", and both are compared exactly.
    if (label != "lblOverall" || text.empty() || text == last_) return;
    // Set before Draw, which prints last_ beside the bar.
    last_ = std::string(text);
    if (terminal_) {
      // A new label redraws the bar with the numbers the base class holds, without waiting for the
      // bar to move.
      Draw(Value("prgOverAll"), Max("prgOverAll"));
    } else {
      std::fprintf(stderr, "plexivo: %s\n", last_.c_str());
    }
  }

 private:
  // Redraws the line in place from its start. Value 45 of 100 fills 30 * 45 / 100 = 13 of the 30
  // cells and prints 45%. A max of 0 gives an empty bar at 0%, which avoids a division by zero.
  // Value must lie between 0 and max, as the number of blanks is width minus filled.
  void Draw(long long value, long long max) {
    const int width = 30;
    const int filled = max > 0 ? static_cast<int>(width * value / max) : 0;
    // The label is padded and cut to exactly 50 characters: a short one then wipes out the rest of
    // a longer one before it, and a long one does not lengthen the line.
    std::fprintf(stderr, "\r[%s%s] %3lld%% %-50.50s", std::string(filled, '#').c_str(),
                 std::string(width - filled, ' ').c_str(), max > 0 ? 100 * value / max : 0,
                 last_.c_str());
    drawn_ = true;
  }
  bool terminal_;
  // Tells the destructor whether a bar's line is still open.
  bool drawn_ = false;
  // The last overall label, used both to drop repeats and to print beside the bar.
  std::string last_;
};

// Gives the engine a form whose one working part is the progress sink. It keeps a reference, so
// the sink must outlive the form; main declares the sink first for that reason.
class CommandForm final : public tsy::PublishForm {
 public:
  explicit CommandForm(plx::ProgressSink& p) : progress_(p) {}
  plx::ProgressSink* Progress() override { return &progress_; }

 private:
  plx::ProgressSink& progress_;
};

// Ctrl-C raises AbortConversion's Cancel.
class CancelOnInterrupt final : public tsy::ConversionEvents {
 public:
  // Raises Cancel but does not clear it, so a cancel already set by someone else stands.
  void AbortConversion(bool& Cancel) override {
    if (plexivo::SignalStop::Requested()) Cancel = true;
  }
};

// The parsed command line. Both maps are keyed by the option with its dashes, as in "--title", and
// an empty deck means that no presentation has been named yet.
struct Choice {
  std::map<std::string, std::string> values;
  std::map<std::string, bool> flags;
  std::string deck;
};

// A build or test machine (CI set, as their runners set it, to anything but
// "", "0" or "false"): nobody is there to look at a viewer.
bool OnBuildMachine() {
  const char* ci = std::getenv("CI");
  if (ci == nullptr) return false;
  // Lower case first, so that CI=False and CI=FALSE count as not set too.
  const std::string value = plx::ToLowerAscii(ci);
  return !value.empty() && value != "0" && value != "false";
}

// Hands back the usage exit code, so that a caller can refuse and leave in one statement.
// StoreLmsData passes the same 2 up to main.
int Usage(const std::string& why) {
  std::cerr << "plexivo: " << why << "\n" << kUsage;
  return 2;
}

// What the run left out or did otherwise than the deck or the options asked,
// one line each.
void PrintWarnings(const std::vector<tsy::PublishWarning>& warnings) {
  for (const tsy::PublishWarning& w : warnings)
    std::cerr << "plexivo: warning: " << tsy::DescribeWarning(w) << "\n";
}

// A typical learning time as the LMS packages read it: hours, then minutes
// and seconds of two digits each (below 60), at most eight characters.
bool IsLmsDuration(const std::string& text) {
  // One or two digits of hours, then up to two groups of a colon and 00 to 59: "1", "01:30" and
  // "1:30:00" pass, "100" and "1:75" do not. Static, so the pattern is compiled once.
  static const std::regex kDuration("[0-9]{1,2}(:[0-5][0-9]){0,2}");
  // The second test asks the dialog's own rule: a value it would alter in any way is refused as
  // well.
  return std::regex_match(text, kDuration) &&
         authoring::publish::LmsDialogModel::kDuration.Apply(text) == text;
}

// Stores --lms-... through the LMS dialog's model: the dialog's defaults
// for what is not given. 0, or the exit code of a usage error.
int StoreLmsData(ppt::Presentation& deck, plx::SettingsStore& settings, const std::string& title,
                 tsy::pxLMSPublishType standard, std::map<std::string, std::string>& values) {
  using authoring::publish::LmsDialogModel;
  // The model is opened, given its type and shown before a field is set, the order in which the
  // dialog runs, so that the defaults are in place for the options to override. Each usage error
  // below returns before Ok().
  LmsDialogModel m(deck, settings, title);
  m.Open();
  m.SetType(standard);
  m.Show();
  // Asks with count, since operator[] would add an empty entry and make the option look given the
  // next time.
  auto given = [&](const char* k) { return values.count(k) > 0; };
  const bool aicc = standard == tsy::pxLMSPublishAICC;
  // The text options and the fields they set; a text the field holds only in
  // part is refused, not stored cut.
  struct Field {
    // Ties an option to the rule that limits its text and to the setter that stores it, so one
    // loop can serve every plain text option.
    const char* option;
    const plx::ui::TextRule* rule;
    void (LmsDialogModel::*set)(std::string_view);
  };
  using M = LmsDialogModel;
  // Options that go to the same field whatever the standard; title, description and id are added
  // below.
  std::vector<Field> fields = {{"--lms-keywords", &M::kSubject, &M::SetSubject},
                               {"--lms-sco-title", &M::kScoTitle, &M::SetScoTitle},
                               {"--lms-sco-id", &M::kScoId, &M::SetScoId},
                               {"--lms-creator", &M::kAiccCreator, &M::SetAiccCreator},
                               {"--lms-url", &M::kAiccUrl, &M::SetAiccUrl}};
  // AICC has its own title, description and id fields in the model, so the same three options are
  // pointed at one set or the other. Filling the wrong set would leave the chosen standard with
  // its defaults.
  if (aicc) {
    fields.insert(fields.begin(), {{"--lms-title", &M::kAiccTitle, &M::SetAiccTitle},
                                   {"--lms-description", &M::kAiccDescription,
                                    &M::SetAiccDescription},
                                   {"--lms-id", &M::kAiccId, &M::SetAiccId}});
  } else {
    fields.insert(fields.begin(), {{"--lms-title", &M::kTitle, &M::SetTitle},
                                   {"--lms-description", &M::kDescription, &M::SetDescription},
                                   {"--lms-id", &M::kId, &M::SetId}});
  }
  for (const Field& f : fields) {
    if (!given(f.option)) continue;
    const std::string& v = values[f.option];
    // A result shorter than the input means the field would cut it: with a limit of 20, a text of
    // 25 comes back as 20 and is refused. A maxLength of 0 means that no limit is checked here.
    if (f.rule->maxLength > 0 && f.rule->Apply(v).size() < v.size())
      return Usage(std::string(f.option) + " holds at most " +
                   std::to_string(f.rule->maxLength) + " characters");
    (m.*f.set)(v);
  }
  if (given("--lms-version")) m.SetVersion(values["--lms-version"]);
  if (given("--lms-duration")) {
    // The LMS dialog's field takes only digits and colons: a value it would
    // cut to something else is refused, not stored cut.
    const std::string d = values["--lms-duration"];
    if (!IsLmsDuration(d))
      return Usage("--lms-duration is hours, minutes and seconds: H, HH:MM or HH:MM:SS");
    m.SetDuration(d);
  }
  // The dialog's sample launch address is the author's to replace: without
  // --lms-url the course has none (the publish says what the package names).
  if (aicc && !given("--lms-url") && m.aiccUrl == plx::names::kAiccSampleLaunchAddress)
    m.SetAiccUrl("");
  if (given("--lms-report")) {
    const std::string r = values["--lms-report"];
    // The length test comes first, so r[0] exists and "12" is refused; after the range test the
    // subtraction turns "2" into 2.
    if (r.size() != 1 || r[0] < '0' || r[0] > '3') return Usage("--lms-report is 0, 1, 2 or 3");
    m.SelectReporting(r[0] - '0');
  }
  if (given("--lms-track")) {
    const std::string t = values["--lms-track"];
    // Splits at the first colon: "view:5" gives "view" and "5". Without a colon find returns npos,
    // so substr takes the whole text and the second part is empty. "view:" therefore means the
    // same as "view".
    const std::string how = t.substr(0, t.find(':'));
    const std::string which = t.find(':') == std::string::npos ? "" : t.substr(t.find(':') + 1);
    if (how == "view") {
      m.SetTrackByQuiz(false);
      // The count is looked up as text in the model's list of slide counts, so a number that is
      // not listed is refused there. With no number the model's default stays.
      if (!which.empty() && !m.slideCount.SelectText(which))
        return Usage("--lms-track view:N takes 1 to the number of slides");
    } else if (how == "quiz") {
      // An empty second part takes entry 0, the first quiz or game; otherwise -1 means not found
      // yet. With trackSlideIndexes of 4 and 9, "quiz:9" ends at entry 1. The numbers are compared
      // as text, so "quiz:09" finds nothing.
      int entry = which.empty() ? 0 : -1;
      for (size_t i = 0; i < m.trackSlideIndexes.size() && entry < 0; ++i)
        if (std::to_string(m.trackSlideIndexes[i]) == which) entry = static_cast<int>(i);
      // The second test is for a plain "quiz" in a deck with nothing to track: entry is 0 there
      // although the list is empty.
      if (entry < 0 || m.tracked.items.empty())
        return Usage("--lms-track quiz:SLIDE names a slide with a quiz or a Choices game");
      m.SelectTracked(entry);
      m.SetTrackByQuiz(true);
    } else {
      return Usage("--lms-track is view[:N] or quiz[:SLIDE]");
    }
  }
  // Confirms the dialog, so it must come after the last setter and the last refusal.
  m.Ok();
  return 0;
}

}  // namespace

// Runs the publish in stages: parse and check the options, open the deck, find the library's logo
// and presenter, store the choices in settings and deck tags, convert, then report. The order
// matters, because the checks up to the presenter look-up return without undoing anything, while
// each return after the first stored setting has to put the settings back. Results go to stdout,
// messages and progress to stderr, so a script can read the page's path alone.
int main(int argc, char** argv) {
  plx::KeepFreedMemoryForReuse();
  std::vector<std::string> args(argv + 1, argv + argc);
  // Tested before the search for --help, so that "view --help" reaches the viewer's own help.
  if (!args.empty() && args[0] == "view") return plexivo::RunView({args.begin() + 1, args.end()});
  // Looks at every argument before the parser does, so --help wins wherever it stands, even in the
  // place of an option's value.
  for (const auto& a : args)
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    }
  if (args.empty() || args[0] != "publish") return Usage("the command is \"publish\"");
  Choice c;
  // Options that take the next argument as their value, whatever it looks like: "--title --zip"
  // sets the title to "--zip". Given twice, the later value wins.
  const std::vector<std::string> valued = {"--out",
                                           "--title",
                                           "--type",
                                           "--lms",
                                           "--word",
                                           "--template",
                                           "--quality",
                                           "--presenter",
                                           "--logo",
                                           "--lms-title",
                                           "--lms-description",
                                           "--lms-id",
                                           "--lms-keywords",
                                           "--lms-version",
                                           "--lms-duration",
                                           "--lms-sco-title",
                                           "--lms-sco-id",
                                           "--lms-creator",
                                           "--lms-url",
                                           "--lms-track",
                                           "--lms-report",
                                           "--ftp-host",
                                           "--ftp-user",
                                           "--ftp-port",
                                           "--ftp-dir"};
  // Options without a value. They are read through operator[], which yields false for one that was
  // not given.
  const std::vector<std::string> flags = {"--zip", "--email", "--autorun",           "--ftp",
                                          "--yes", "--view",  "--ftp-password-stdin"};
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (std::find(valued.begin(), valued.end(), a) != valued.end()) {
      if (i + 1 >= args.size()) return Usage(a + " needs a value");
      // a still refers to the option's own element after i moves on, so the value is stored under
      // the right key and the loop skips it.
      c.values[a] = args[++i];
    } else if (std::find(flags.begin(), flags.end(), a) != flags.end()) {
      c.flags[a] = true;
    } else if (!a.starts_with("--") && c.deck.empty()) {
      // The first argument that is neither a known option nor starts with two dashes is the deck;
      // a second one falls through to the error.
      c.deck = a;
    } else {
      return Usage("unknown argument " + a);
    }
  }
  if (c.deck.empty()) return Usage("which presentation?");
  // Reads an option with a default and adds nothing to the map, because later code uses count to
  // tell a given option from a missing one.
  auto value = [&](const std::string& k, const std::string& d) {
    auto it = c.values.find(k);
    return it == c.values.end() ? d : it->second;
  };

  tsy::ConversionArguments a;
  a.NameTag = tsy::kConversionCallerValue;
  const std::map<std::string, tsy::pxPublishType> types = {
      {"web", tsy::pxPublishWeb}, {"lms", tsy::pxPublishLMS}, {"cd", tsy::pxPublishCD},
      {"word", tsy::pxPublishWord}, {"project", tsy::pxPublishProject}};
  const std::map<std::string, tsy::pxLMSPublishType> standards = {
      {"scorm12", tsy::pxLMSPublishSCORM},
      {"scorm2004", tsy::pxLMSPublishSCORM2004},
      {"aicc", tsy::pxLMSPublishAICC},
      {"qvn", tsy::pxLMSPublishQVN}};
  const std::map<std::string, tsy::pxWordPublishType> words = {
      {"storyboard", tsy::pxWordPublishStoryBoard}, {"notes", tsy::pxWordPublishNotes}};
  const std::map<std::string, int> qualities = {
      {"web", tsy::pxQualitySettingsWeb}, {"cd", tsy::pxQualitySettingsCD},
      {"custom", tsy::pxQualitySettingsCustom}};
  // Checked with count first, since at() throws for a missing key. The other word tables are used
  // the same way.
  if (!types.count(value("--type", "web"))) return Usage("--type is web, lms, cd, word or project");
  a.PublishType = types.at(value("--type", "web"));
  if (a.PublishType == tsy::pxPublishLMS) {
    if (!standards.count(value("--lms", "scorm12")))
      return Usage("--lms is scorm12, scorm2004, aicc or qvn");
    a.LMS = standards.at(value("--lms", "scorm12"));
  } else if (c.values.count("--lms")) {
    return Usage("--lms goes with --type lms");
  }
  // Note whether any course or server option was given. The prefixes end in a dash, so --lms
  // itself does not count as course data.
  bool lmsData = false, ftpData = false;
  for (const auto& [k, v] : c.values) {
    lmsData = lmsData || k.starts_with("--lms-");
    ftpData = ftpData || k.starts_with("--ftp-");
  }
  // The password option takes no value and so sits among the flags, where the loop above does not
  // see it.
  ftpData = ftpData || c.flags["--ftp-password-stdin"];
  if (lmsData && a.PublishType != tsy::pxPublishLMS)
    return Usage("the --lms-... options go with --type lms");
  if (a.PublishType == tsy::pxPublishWord) {
    // The empty default is not in the table, so a missing --word is refused by the same test as a
    // wrong one.
    if (!words.count(value("--word", ""))) return Usage("--type word needs --word storyboard or notes");
    a.WordOutput = words.at(value("--word", ""));
  }
  if (!qualities.count(value("--quality", "web"))) return Usage("--quality is web, cd or custom");
  a.QualitySettings = qualities.at(value("--quality", "web"));
  const bool hosting = a.PublishType == tsy::pxPublishLMS && a.LMS == tsy::pxLMSPublishQVN;
  const bool project = a.PublishType == tsy::pxPublishProject;
  // Command-line refusals of their own: the project zip is made only in the
  // output folder, and the hosting road's package goes only to the uploader.
  if (hosting && lmsData)
    return Usage("the --lms-... course data goes with scorm12, scorm2004 or aicc");
  if (hosting && (c.flags["--email"] || c.flags["--ftp"]))
    return Usage("--lms qvn hands the package to the uploader: it goes without --email and --ftp");
  if (project && c.flags["--ftp"]) return Usage("--ftp sends a web or lms publish");
  // The options as the Publish dialog's rules make them: a project and a
  // mailed or hosted package are zipped; what the type's page does not offer
  // is a usage error.
  authoring::publish::OutputOptions asked;
  asked.ftp = c.flags["--ftp"];
  asked.zip = c.flags["--zip"];
  asked.email = c.flags["--email"];
  asked.autorun = c.flags["--autorun"];
  // The rules may switch an option on or off. One switched on, such as the zip of a project, is
  // accepted silently; one that was asked for and switched off is refused below. The run then uses
  // the made values, not the asked ones.
  const authoring::publish::OutputOptions made =
      authoring::publish::ApplyOutputRules(a.PublishType, a.LMS, asked);
  // Comes before the two checks that follow, so that the clash gets its own message whichever of
  // the two the rules leave on.
  if (asked.email && asked.ftp)
    return Usage("--email and --ftp are two ways of sending: choose one");
  if (asked.ftp && !made.ftp) return Usage("--ftp sends a web or lms publish");
  if (asked.email && !made.email) return Usage("--email goes with --type web, lms, word or project");
  if (asked.autorun && !made.autorun)
    return Usage("--autorun writes the CD autorun files: it goes with --type cd");
  a.FTP = made.ftp;
  a.MakeZip = made.zip;
  a.SendEmail = made.email;
  a.MakeAutorun = made.autorun;
  if (hosting) a.QVNUploaderPath = (plx::ProgramDir() / std::string(names::kUploaderProgram)).string();
  a.Logo = value("--logo", "");
  if (!a.Logo.empty()) {
    std::error_code ec;
    // A file, or the name of a logo of the author's library (found below).
    if (fs::is_regular_file(a.Logo, ec)) {
      // An absolute path marks a logo that was found as a file. One still relative after this
      // block is taken as a library name and looked up once the library's folders are known.
      a.Logo = fs::absolute(a.Logo).string();
    } else if (!plx::IsSafeFileName(a.Logo)) {
      return Usage("--logo " + a.Logo + " is not a file");
    }
  }
  if (c.values.count("--presenter")) {
    a.PresenterType = tsy::pxPresenterPublishTopLevel;
    a.PresenterGUID = c.values["--presenter"];
  }

  auto app = ppt::Application::Create();
  // Installed before the open below, which has to read a .pptx file.
  pptx::InstallFileHandler(*app);
  ppt::PresentationPtr deck;
  try {
    // Whatever the open throws becomes exit code 3. Nothing has been stored yet, so there is
    // nothing to put back.
    deck = app->PresentationsOpen(fs::absolute(c.deck));
  } catch (const std::exception& e) {
    std::cerr << "plexivo: cannot read " << c.deck << ": " << e.what() << "\n";
    return 3;
  }

  // The author's library, handed to the run as the Publish dialog hands it.
  const authoring::LibraryFolders library;
  // Comes before the logo and presenter look-ups, which read from these folders.
  library.EnsureWritableLibrary();
  a.TemplateLib = library.GetTemplateLibrary().string();
  a.PresenterLib = library.GetPresenterLibrary().string();
  a.PlaylistLib = library.GetPlaylistLibrary().string();
  if (!a.Logo.empty() && !fs::path(a.Logo).is_absolute()) {
    std::error_code ec;
    const fs::path named = library.GetLogoLibrary() / a.Logo;
    if (!fs::is_regular_file(named, ec))
      return Usage("--logo " + a.Logo + " is not a file or a logo of " +
                   library.GetLogoLibrary().string());
    a.Logo = named.string();
  }
  if (!a.PresenterGUID.empty()) {
    // The cards must be loaded before the search. A result below 1 means that no card has this
    // GUID.
    tsy::PresenterLibrary presenters(tsy::ProjectFolder(*deck));
    presenters.LoadPresenters(a.PresenterLib);
    if (presenters.FindPresenter(a.PresenterGUID) < 1)
      return Usage("--presenter " + a.PresenterGUID + ": no such card in " + a.PresenterLib);
  }

  // What the Publish dialog stores before it calls the engine; a run that
  // fails puts the earlier values back, so a refused choice (a template that
  // is not there) is never kept for the next publish.
  plx::SettingsStore& settings = plx::DefaultSettings();
  // The default title is the file name without folder and extension: "talks/Intro.pptx" gives
  // "Intro".
  const std::string title = value("--title", fs::path(c.deck).stem().string());
  const fs::path out = fs::absolute(value("--out", "published"));
  const std::string templ =
      value("--template", settings.GetSetting(names::kApp, names::section::kOptions,
                                              names::key::kLastUsedTemplate, "Default"));
  a.PublishTitle = title;
  a.PlayerTemplate = templ;
  // Earlier values of the settings this run changes. An empty optional records that the key did
  // not exist.
  std::vector<std::pair<std::string, std::optional<std::string>>> before;
  // Notes the old value before writing the new one; the other way round, restore would put back
  // this run's own choice.
  auto save = [&](std::string_view key, const std::string& v) {
    before.emplace_back(key, settings.FindSetting(names::kApp, names::section::kOptions, key));
    settings.SaveSetting(names::kApp, names::section::kOptions, key, v);
  };
  // A key that did not exist is deleted rather than stored empty, so that the defaults of later
  // reads, such as "Default" for the template, apply again. Running it twice does no harm, since
  // it writes the same values.
  auto restore = [&] {
    for (const auto& [key, old] : before) {
      if (old) {
        settings.SaveSetting(names::kApp, names::section::kOptions, key, *old);
      } else {
        settings.DeleteSetting(names::kApp, names::section::kOptions, key);
      }
    }
  };
  // The choices, stored as the Publish dialog stores them.
  authoring::publish::PublishChoices choice;
  choice.type = a.PublishType;
  choice.title = title;
  choice.publishTitle = title;
  choice.outputFolder = out.string();
  choice.templateName = templ;
  choice.wordIndex = a.WordOutput == tsy::pxWordPublishNotes ? 1 : 0;
  choice.zip = a.MakeZip;
  choice.email = a.SendEmail;
  choice.autorun = a.MakeAutorun;
  choice.ftp = a.FTP;
  choice.logoText =
      a.Logo.empty() ? authoring::publish::kNoneSelected : fs::path(a.Logo).filename().string();
  choice.presenterText =
      a.PresenterGUID.empty() ? authoring::publish::kNoneSelected : a.PresenterGUID;
  choice.presenterGuid = a.PresenterGUID;
  // For other types the deck's earlier LMS choice is carried through: a tag of "2" stays 2. A
  // missing or non-numeric tag reads as 0, and a negative one is raised to 0.
  choice.lmsIndex =
      a.PublishType == tsy::pxPublishLMS
          ? a.LMS
          : std::max(0, std::atoi(ppt::GetTag(*deck, names::tag::kTessalyLms).c_str()));
  // The deck changes only when the publish succeeds.
  authoring::publish::DeckKeeper keeper(*deck);
  // The first change to the settings. From here on, each early return must call restore() first.
  save(names::key::kPublishTitle, title);
  save(names::key::kLastPublishedFolder, out.string());
  save(names::key::kLastPublishedType, "0");
  // Only notes the present values; StoreRunSettings does the writing, so this loop has to come
  // before it.
  for (const std::string& key : authoring::publish::RunSettingKeys())
    before.emplace_back(key, settings.FindSetting(names::kApp, names::section::kOptions, key));
  authoring::publish::StoreRunSettings(choice, settings);
  ppt::SetTag(*deck, names::tag::kPublishTitle, title);
  // The old tags are cleared before the new ones are stored, so that the clearing cannot touch
  // what this run writes.
  authoring::publish::ClearProtocolTags(*deck);
  authoring::publish::StoreRunTags(choice, *deck);
  authoring::publish::StoreTypeTags(choice, *deck);

  // The LMS dialog's course data and the FTP dialog's server, through their models.
  if (lmsData) {
    // A refused course option ends the run with the usage code, after the settings stored above
    // have been put back.
    if (int status = StoreLmsData(*deck, settings, title, a.LMS, c.values); status != 0) {
      restore();
      return status;
    }
  }
  CommandPrompter prompter(c.flags["--yes"]);
  if (ftpData) {
    authoring::publish::FtpDialogModel ftp(settings, plx::DefaultSecretStore(), prompter);
    // Opened first, and then only the fields given on the command line are replaced, so --ftp-host
    // alone leaves the user, port and folder as the model has them.
    ftp.Open();
    if (c.values.count("--ftp-host")) ftp.host = c.values["--ftp-host"];
    if (c.values.count("--ftp-user")) ftp.user = c.values["--ftp-user"];
    if (c.values.count("--ftp-port")) ftp.port = c.values["--ftp-port"];
    if (c.values.count("--ftp-dir")) ftp.initialDir = c.values["--ftp-dir"];
    if (c.flags["--ftp-password-stdin"]) {
      std::string line;
      std::getline(std::cin, line);
      // Input with Windows line ends leaves a carriage return that getline keeps; it would
      // otherwise become part of the password. The empty test guards back().
      if (!line.empty() && line.back() == '\r') line.pop_back();
      ftp.password = line;
    }
    if (!ftp.Ok()) {
      restore();
      return 2;
    }
  }

  const bool yes = c.flags["--yes"];
  // A Word document or a project makes no such folder; whether an earlier file is replaced is
  // asked through the prompter during the run.
  const bool folderOutput = a.PublishType != tsy::pxPublishWord && a.PublishType != tsy::pxPublishProject;
  // Worked out from the settings and the deck, so it must follow the storing of title and folder
  // above.
  const fs::path target = tsy::OutputPublishFolder(settings, deck.get());
  std::error_code ec;
  // Refuses before any conversion work starts. This is exit code 1, not 2, because the command
  // itself was well formed.
  if (folderOutput && !target.empty() && fs::exists(target, ec) && !yes) {
    std::cerr << "plexivo: " << target.string()
              << " exists already; --yes publishes into it (files of the same name are replaced, "
                 "the others stay)\n";
    restore();
    return 1;
  }

  CommandProgress progress(::isatty(STDERR_FILENO) != 0);
  CommandForm form(progress);
  // A signal reaches the engine in two ways: this hook cancels the progress sink, and the listener
  // advised below answers the engine's AbortConversion event. Both read the same SignalStop flag.
  progress.SetDoEventsHook([&] {
    if (plexivo::SignalStop::Requested()) progress.Cancel();
  });

  auto conversion = std::make_shared<tsy::cPPTConversion>();
  tsy::ConversionServices services;
  services.prompter = &prompter;
  // Nothing is opened unless asked for, and never on a build machine.
  const bool view = c.flags["--view"];
  if (view && OnBuildMachine())
    std::cerr << "plexivo: CI is set: the result is not opened (--view is left aside)\n";
  services.showResult =
      view && !OnBuildMachine() ? tsy::ShowResult::kAlways : tsy::ShowResult::kNever;
  services.replaceHostedItem = c.flags["--yes"];
  conversion->SetServices(services);
  auto listener = std::make_shared<CancelOnInterrupt>();
  // Advised before the conversion starts, so that the run's first check can already see a Ctrl-C.
  conversion->Events().Advise(listener);
  conversion->SetPPTInstance(app);
  {
    // Ctrl-C or SIGTERM: the run stops at its next check, or the program
    // ends it after the grace, its settings put back and its staging (beside
    // the output) removed.
    plexivo::SignalStop stop(kStopGrace, tsy::OutputPlacementLock(), [&] {
      restore();
      tsy::RemoveStagingOfRunsInProgress();
    });
    conversion->ConversionProcess(a, &form);
  }
  // A reference into the conversion, which must stay alive until the report is done.
  const tsy::ConversionOutcome& o = conversion->LastOutcome();
  // Passes the result to the keeper made before the first tag was written: the deck keeps this
  // run's tags only if the publish completed. The settings follow the same rule in the next line.
  keeper.Finish(o.completed);
  if (!o.completed) restore();
  // Tested before the general failure, so that a cancelled run ends with 130 and not 1.
  if (o.cancelled) {
    PrintWarnings(o.warnings);
    std::cerr << "plexivo: cancelled; nothing was published\n";
    return 130;
  }
  if (!o.completed) {
    PrintWarnings(o.warnings);
    std::cerr << "plexivo: the publish failed: "
              << (o.failure.empty() ? std::string("the run ended early") : o.failure) << "\n";
    return 1;
  }
  // What was made and where: the start page of a published folder, else the
  // document, zip, e-mail draft or upload.
  if (!o.made.empty()) std::cerr << "plexivo: made " << o.made << "\n";
  // Prints one path, the first that applies: the start page, the launch page, then any other
  // output. The pages must exist as files, since a zipped or mailed result may leave none on disk.
  if (!o.startPage.empty() && fs::is_regular_file(o.startPage, ec)) {
    std::cout << o.startPage.string() << "\n";
  } else if (!o.launchPage.empty() && fs::is_regular_file(o.launchPage, ec)) {
    std::cout << o.launchPage.string() << "\n";
  } else if (!o.output.empty()) {
    std::cout << o.output.string() << "\n";
  }
  // What the publish left out or changed comes last, where the author looks.
  if (!o.warnings.empty()) {
    std::cerr << "plexivo: published, but " << o.warnings.size()
              << (o.warnings.size() == 1 ? " thing was" : " things were")
              << " left out or changed:\n";
    PrintWarnings(o.warnings);
  }
  // One code has to stand for several findings, so the order ranks them: a deck that could not be
  // saved hides a missing upload, and that hides plain warnings. A run with an unsaved deck and
  // two warnings returns 4; the warnings have been printed by then.
  if (o.deckNotSaved) return 4;
  if (o.upload == tsy::ConversionOutcome::Upload::kNotUploaded) return 6;
  return o.warnings.empty() ? 0 : 5;
}
