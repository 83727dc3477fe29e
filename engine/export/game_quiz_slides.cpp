// The entries of learning-game and quiz slides.
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/export/element_writers.h"
#include "engine/export/free_text.h"
#include "engine/slidemovie/error_report.h"
#include "engine/slidemovie/master_lookup.h"
#include "engine/slidemovie/movie_steps.h"
#include "engine/slidemovie/slide_entry.h"
#include "engine/slidemovie/slide_movie.h"
#include "engine/support/classes/swf_header.h"
#include "engine/support/classes/unzip.h"
#include "engine/support/folders.h"
#include "engine/support/placeholders.h"
#include "engine/support/slide_helpers.h"
#include "engine/support/slide_timing.h"
#include "engine/support/system_routines.h"
#include "engine/support/tag_files.h"
#include "engine/support/xml_text.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/ppt/tags.h"

namespace tsy {

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

std::string Tag(const ppt::Slide& slide, std::string_view name) { return ppt::GetTag(slide, name); }

// A stored count or key as the 16-bit whole number it is kept in; a value
// beyond that range is an error of its own.
int Int16(std::string_view text) {
  // Rounds halves to the even neighbour before the range test, so "2.5" gives 2 and "3.5" gives 4.
  // The test therefore sees the value that is returned.
  const double value = plx::RoundHalfEven(plx::Val(text));
  // Written as a negated "inside the range" so that a NaN, which fails every comparison, is
  // refused as well. Callers run inside Step, which turns the exception into a trace.
  if (!(value >= -32768 && value <= 32767))
    throw std::out_of_range("Overflow: " + std::string(text) + " is beyond 16 bits");
  return static_cast<int>(value);
}

void Add(PublishState& state, std::string line) {
  state.PresentationLines.push_back(std::move(line));
}

// Runs one step of an entry; a failure is traced and the entry goes on.
template <class F>
void Step(std::string_view entry, F&& step) {
  // Lines that a step appended before it threw stay in PresentationLines. A step should therefore
  // work out its text first and append it in one go, or have its surrounding start and end lines
  // added outside the step.
  try {
    step();
  } catch (const std::exception& e) {
    plx::Trace(std::string(entry) + " > step left out: " + e.what());
  }
}

// Lines 1 to 13 of a game or quiz slide, the presenter block with slide-level
// presenters.
void AddSlideLines(PublishState& state, ppt::Slide& slide, SlideTimingAndMasters& presenters,
                   std::string_view entry) {
  const long N = slide.SlideIndex();
  Add(state, "<Slide id=\"" + std::to_string(N) + "\">");
  Step(entry, [&] {
    // The narration file is named by SlideID, the movie by the slide's position. A slide with ID
    // 261 in fourth place is narrated when track261.mp3 exists, yet its movie name is built from
    // 4. Without that file the element is written empty.
    const bool narrated =
        IsPlainFile(state.AudioPath / ("track" + std::to_string(slide.SlideID()) + ".mp3"));
    Add(state, TextElement("Filename", narrated ? SlideMovieName(N) : ""));
  });
  Step(entry, [&] {
    // Both conditions are needed: a slide with its own background, or one that hides the master's
    // shapes, gets an empty element instead of the master's background movie.
    const bool master = slide.FollowMasterBackground && slide.ShowsMasterShapes();
    Add(state, TextElement("BackgroundFile", master ? GetBackgroundSWFName(slide) : ""));
  });
  Step(entry, [&] { Add(state, CdataElement("Title", ppt::GetSlideNavTitle(slide))); });
  Step(entry, [&] {
    // The soft line break has to go before CleanedText runs. It is code 11, which CleanedText
    // would turn into a space instead of removing.
    const std::string text = RemoveChar(plx::Trim(AllSlideText(slide)), "\v");
    Add(state, CdataElement("SlideText", CleanedText(text)));
  });
  Step(entry, [&] {
    // A slide without a notes body placeholder still gets an empty Notes element, so the element
    // is missing only when the step fails.
    const auto body = GetNotesPlaceholder(slide, ppt::ppPlaceholderBody);
    Add(state, body ? CdataElement("Notes", CleanedText(RemoveChar(
                                                body->TextFrame()->TextRange().Text(), "\v")))
                    : std::string("<Notes></Notes>"));
  });
  Step(entry, [&] {
    // GetSlideTime wants this flag as an argument; its value is not used for these slides.
    bool narratedTime = false;
    Add(state, TextElement("SlideTime", GetSlideTime(slide, narratedTime, *state.settings)));
  });
  Add(state, WaitForUserLine(Tag(slide, plx::names::tag::kSlidePause)));
  Add(state, HiddenLine(Tag(slide, plx::names::tag::kHideSlide)));
  Add(state, DisplayModeLine(Tag(slide, plx::names::tag::kViewMode)));
  Add(state, LevelLine(Tag(slide, plx::names::tag::kNavLevel)));
  Add(state, PlayListLine(Tag(slide, plx::names::tag::kPlaylistId)));
  Add(state, "<framerate>" + std::to_string(state.MovieFrameRate) + "</framerate>");
  plx::Trace("Create SWF > Slide Level Presenters Check");
  if (state.PresenterType == 2) AddPresenterBlock(state, slide, presenters);
}

void StartProgress(PublishState& state, std::string_view caption) {
  SetLabel(state, "lblMinor", caption);
  // The minor bar has two positions: it stands at 1 of 2 while the slide is prepared, and
  // EndProgress moves it to 2. The two calls belong together, as EndProgress also clears the
  // caption.
  ResetBar(state, "prgMinor", 2);
  SetBarValue(state, "prgMinor", 1);
}

void EndProgress(PublishState& state) {
  SetBarValue(state, "prgMinor", 2);
  SetLabel(state, "lblMinor", "");
}

// ---- Learning games -------------------------------------------------------------------

Lines Question(const ppt::Slide& slide, int i) {
  // The question number is part of each per-question tag name: question 2 reads its time, text and
  // answers from tags ending in "2", with "_1", "_2" and so on added for the answer slots.
  const std::string n = std::to_string(i);
  const auto tag = [&](std::string_view name) { return Tag(slide, name); };
  const auto answerText = [](std::string_view a) {
    return "<answerText>" + EscapedText(plx::Trim(a)) + "</answerText>";
  };
  Lines q;
  q.push_back("<LearningInteraction id=\"" + n + "\">");
  q.push_back(
      TextElement("timeout", tag(std::string(plx::names::tag::kInteractionTimePrefix) + n)));
  q.push_back("<questionText>" +
              EscapedText(plx::Trim(tag(std::string(plx::names::tag::kInteractionQPrefix) + n))) +
              "</questionText>");
  const std::string type = tag(plx::names::tag::kInteractionType);
  if (type == "Choices") {
    // For the Choices type the tag without a slot suffix holds the number of the right answer,
    // while the suffixed tags hold the answer texts. A number beyond 16 bits throws here and costs
    // the whole question, since nothing has been appended to the output yet.
    const int key = Int16(tag(std::string(plx::names::tag::kInteractionAnsPrefix) + n));
    for (int j = 1; j <= 5; ++j) {
      const std::string a =
          tag(std::string(plx::names::tag::kInteractionAnsPrefix) + n + "_" + std::to_string(j));
      // Skipped slots do not renumber the rest, because j stays the stored slot that the key
      // refers to. With slots 1 and 3 filled and key 3, the second answer written is the correct
      // one.
      if (a.empty() || a == "-1000000000") continue;
      q.push_back("<answer>");
      q.push_back(answerText(a));
      q.push_back(j == key ? "<correct>true</correct>" : "<correct>false</correct>");
      q.push_back("</answer>");
    }
  } else if (type == "Word Quiz") {
    // A word quiz has one answer, taken from slot 1 and written directly under the question,
    // without the answer group or a correct flag.
    q.push_back(answerText(tag(std::string(plx::names::tag::kInteractionAnsPrefix) + n + "_1")));
  } else if (type == "Sequence") {
    // Up to seven slots are written in slot order. No correct flag goes with them, so their order
    // in the output is all that tells the sequence.
    for (int j = 1; j <= 7; ++j) {
      const std::string a =
          tag(std::string(plx::names::tag::kInteractionAnsPrefix) + n + "_" + std::to_string(j));
      if (a.empty()) continue;
      q.push_back("<answer>");
      q.push_back(answerText(a));
      q.push_back("</answer>");
    }
  }
  // A type matching none of the branches still gives a closed element, holding just the timeout
  // and the question text.
  q.push_back("</LearningInteraction>");
  return q;
}

void AddGameSettings(PublishState& state, ppt::Slide& slide) {
  constexpr std::string_view kEntry = "ExportInteractionSlide";
  const auto tag = [&](std::string_view name) { return Tag(slide, name); };
  Add(state, CdataElement("Title", plx::Trim(tag(plx::names::tag::kInteractionTitle))));
  const std::string type = tag(plx::names::tag::kInteractionType);
  Add(state, TextElement("type", type));
  // The player trims the type before it picks the game's movie.
  const std::string kind = plx::ToLowerAscii(plx::Trim(type));
  // The flags are set here and not cleared, so a single slide of a kind is enough to mark the
  // whole run, and later slides of other kinds leave the mark standing.
  if (kind == "choices") state.HasChoices = true;
  if (kind == "word quiz") state.HasWordQuiz = true;
  if (kind == "sequence") state.HasSequence = true;
  Add(state, "<version>2</version>");
  Add(state, TextElement("trap", tag(plx::names::tag::kInteractionTrap)));
  const std::string score = tag(plx::names::tag::kInteractionPassingScore);
  // Trimming serves the blank test only. A score that is not blank is passed on as stored, with
  // any spaces around it.
  Add(state, TextElement("PassingScore", plx::Trim(score).empty() ? std::string("0") : score));
  Add(state,
      TextElement("ShowCustomMessage",
                  CleanedText(plx::Trim(tag(plx::names::tag::kInteractionShowCustomInstruction)))));
  Add(state,
      "<CustomMessage>" +
          EscapedText(plx::Trim(tag(plx::names::tag::kInteractionShowCustomInstructionText))) +
          "</CustomMessage>");
  Add(state, TextElement("ShowInstructions", tag(plx::names::tag::kInteractionShowInstructions)));
  Add(state, tag(plx::names::tag::kInteractionAudioEffects) == "1"
                 ? "<EnableAudio>true</EnableAudio>"
                 : "<EnableAudio>false</EnableAudio>");
  // A step of its own, so that a failure while reading the presentation's reporting tag leaves the
  // settings above in place.
  Step(kEntry, [&] {
    const std::string reporting = ppt::GetTag(slide.Owner(), plx::names::tag::kLmsReporting);
    // A value other than blank or "0" to "3" leaves out all four lesson elements, rather than
    // falling back to a default wording.
    if (reporting != "" && reporting != "0" && reporting != "1" && reporting != "2" &&
        reporting != "3")
      return;
    const bool choices = kind == "choices";
    // The value combines two choices: "2" and "3" say completed instead of passed, "1" and "3" say
    // failed instead of incomplete. So "1" gives passed and failed, "2" completed and incomplete,
    // and blank or "0" passed and incomplete.
    const bool completed = reporting == "2" || reporting == "3";
    const bool failed = reporting == "1" || reporting == "3";
    // The feedback texts are read for choices games only. Other kinds get the same elements with
    // empty text, so the set of elements does not depend on the kind.
    Add(state, CdataElement("GoodLessonMessage",
                            choices ? plx::Trim(tag(plx::names::tag::kInteractionPassFb)) : ""));
    Add(state, TextElement("GoodLessonStatus", completed ? "completed" : "passed"));
    Add(state, CdataElement("BadLessonMessage",
                            choices ? plx::Trim(tag(plx::names::tag::kInteractionFailFb)) : ""));
    Add(state, TextElement("BadLessonStatus", failed ? "failed" : "incomplete"));
  });
}

// ---- Quizzes ------------------------------------------------------------------------

// The quiz package: the tag's path, else its copy in the project folder;
// the failure says why there is none.
plx::Result<fs::path> QuizPackage(ppt::Slide& slide, const std::string& url) {
  if (url.empty()) return plx::Failure{"it names no quiz package"};
  // A package the tag copies would refuse is not unpacked either.
  const fs::path own = TagPath(url);
  std::string refused;
  if (IsPlainFile(own)) {
    // The refusal is kept, not returned at once, because the copy in the project folder may still
    // serve. It is reported only when that copy is not there either.
    refused = TagSourceRefusal(own, false, slide.Owner().Path());
    if (refused.empty()) return own;
  }
  // The copy in the project folder: under the name the wizard gave it
  // (EXZ_COPY), else the package's own.
  std::string name = TagFileName(Tag(slide, plx::names::tag::kQuizPackageCopy));
  if (name.empty()) name = TagFileName(url);
  // An empty name has to give an empty path. Joined to the project folder it would name the folder
  // itself.
  const fs::path copy = name.empty() ? fs::path() : GetBasePath(&slide.Owner()) / name;
  if (!copy.empty() && IsPlainFile(copy)) return copy;
  // A refusal goes before "not found": the package is there, and the reason it was turned down
  // tells the user more.
  if (!refused.empty()) return plx::Failure{"its package is not taken: " + refused};
  return plx::Failure{"its package " + url + " was not found"};
}

// The problems a cUnzip run reports, the last one kept.
class UnzipProblems final : public cUnzipEvents {
 public:
  // Each message overwrites the one before, so after a failed run the last message is what Unpack
  // adds to its reason.
  void Progress(std::int32_t, const std::string& sMsg) override { last = sMsg; }
  std::string last;
};

// Unpacks the package into folder; the failure says why the quiz cannot be
// published: the archive is refused or unreadable, or its quiz movie
// (assessment.swf at its top) is missing or no movie.
plx::Status Unpack(const fs::path& package, const fs::path& folder) {
  cUnzip unzip;
  auto problems = std::make_shared<UnzipProblems>();
  // Connected before Unzip runs, since messages sent earlier would be lost. The object is shared,
  // so it can still be read here after the run.
  unzip.Events().Advise(problems);
  unzip.MessageLevel(euzPartialMessages);
  unzip.ZipFile(package.string());
  unzip.OverwriteExisting(true);
  unzip.PromptToOverwrite(false);
  ForceMKDir(folder);
  unzip.UnzipFolder(folder.string());
  plx::Trace("Extract Folder: " + folder.string());
  // The archive's own folders must be kept: the slide entry points the player at a "qti" folder
  // below the quiz folder, and a flat unpacking would leave that path empty.
  unzip.UseFolderNames(true);
  const std::string name = package.filename().string();
  if (!unzip.Unzip()) {
    plx::Trace("ExportQuizSlide > package not unpacked (" + std::to_string(unzip.LastResult()) +
               "): " + package.string());
    if (unzip.LastResult() == unzip_result::kNoZip)
      return plx::Failure{"its package " + name + " is not a zip archive"};
    return plx::Failure{"its package " + name + " could not be unpacked" +
                        (problems->last.empty() ? std::string() : ": " + problems->last)};
  }
  const fs::path movie = folder / "assessment.swf";
  // A successful unpacking says nothing about the content. The movie is checked for here because
  // the slide entry names it by this fixed name.
  if (!IsPlainFile(movie)) {
    plx::Trace("ExportQuizSlide > no assessment.swf in " + package.string());
    return plx::Failure{"its package " + name + " holds no quiz movie (assessment.swf)"};
  }
  if (const std::string why = FlashMovieRefusal(movie); !why.empty())
    return plx::Failure{"the quiz movie assessment.swf of its package " + name +
                        " cannot be used: " + why};
  return {};
}

// "   <pass actiontype="…"><![CDATA[…]]></pass>" and its fail twin.
std::string ActionLine(ppt::Slide& slide, std::string_view which, std::string_view prefix) {
  const std::string upper = plx::ToUpperAscii(which);
  const std::string action = Tag(slide, "EXZ_" + upper + "_ACTION");
  std::string type = "action", value;
  // "0" closes the window, "1" opens an address, "2" and "3" go to the next and previous slide.
  // Other values, blank included, mean a jump to a stored slide. Just the address case changes the
  // action type to "url".
  if (action == "0") {
    value = "closewindow";
  } else if (action == "1") {
    type = "url";
    value = Tag(slide, "EXZ_" + upper + "_ACTION_URL");
  } else if (action == "3") {
    value = "previous";
  } else if (action == "2") {
    value = "next";
  } else {
    // Set first as the fallback: a blank, fractional, negative or too large slide ID leaves the
    // action at "next".
    value = "next";
    const std::string id = Tag(slide, "EXZ_" + upper + "_ACTION_SLIDEID");
    const double number = plx::Val(id);
    // The range is tested before the cast below, as converting a double that does not fit into an
    // int32 is undefined. "261.5" is dropped by the floor test.
    if (!id.empty() && number == std::floor(number) && number >= 0 &&
        number <= std::numeric_limits<std::int32_t>::max()) {
      Met([&] {
        const ppt::SlidePtr target =
            slide.Owner().Slides().FindBySlideID(static_cast<std::int32_t>(number));
        // The tag stores the SlideID, which stays with a slide when slides are moved, but the
        // entry needs its position. A target with ID 261 now in fourth place gives "4".
        value = std::to_string(target->SlideIndex());
        return true;
      });
    }
    if (which == "pass") plx::Trace("Pass action: slide " + value);
  }
  // The element name also sets how much of the CDATA element is cut off: for "pass" it is 4 + 2 =
  // 6 characters, the plain start tag with its two brackets.
  const std::string element(which);
  // The CDATA element, with the action type put into its start tag.
  return std::string(prefix) + "<" + element + " actiontype=\"" + type + "\">" +
         CdataElement(element, value).substr(element.size() + 2);
}

void AddQuizLines(PublishState& state, ppt::Slide& slide) {
  // The same ID names the folder that ExportQuizSlide unpacks into. The two spellings of "quiz_"
  // plus ID must stay alike, or the player looks in the wrong place.
  const std::string id = std::to_string(slide.SlideID());
  const std::string reporting = ppt::GetTag(slide.Owner(), plx::names::tag::kLmsReporting);
  const std::string advance = Tag(slide, plx::names::tag::kExzAdvanceMode);
  // The block is built apart and appended at the end, so an exception while a tag or action is
  // read leaves no half-written quiz group in the output.
  Lines q{
      "   <quizobjects>",
      "   <quizobject id=\"1\">",
      "   <triggerTime>0</triggerTime>",
      "   <containerType>inplayer</containerType>",
      "   <filename>data/quiz_" + id + "/assessment.swf</filename>",
      "   <version>1</version>",
      Tag(slide, plx::names::tag::kExzTrap) == "0" ? "   <trap>true</trap>"
                                                   : "   <trap>false</trap>",
      "   <examoraOptions>",
      "   <datapath>data/quiz_" + id + "/qti</datapath>",
      advance == "1"   ? "   <advancemode>AfterAttempted</advancemode>"
      : advance == "2" ? "   <advancemode>AfterPassed</advancemode>"
                       : "   <advancemode>AdvanceAtWill</advancemode>",
      "   <finishaction>",
      ActionLine(slide, "pass", "   "),
      ActionLine(slide, "fail", "   "),
      "   </finishaction>",
      "  <lmscompletion>",
      reporting == "2" || reporting == "3" ? "      <pass>completed</pass>"
                                           : "      <pass>passed</pass>",
      reporting == "1" || reporting == "3" ? "      <fail>failed</fail>"
                                           : "      <fail>incomplete</fail>",
      "   </lmscompletion>",
      "   </examoraOptions>",
      "   </quizobject>",
      "   </quizobjects>",
  };
  plx::Trace("EX QTI data folder:data/quiz_" + id + "/qti");
  state.PresentationLines.insert(state.PresentationLines.end(), q.begin(), q.end());
}

}  // namespace

// Writes the slide's common lines, then the game settings, then the questions. The lines that open
// and close the game groups stand outside the steps, so the XML stays balanced when settings or
// questions fail.
void ExportInteractionSlide(PublishState& state, ppt::Slide& slide,
                            SlideTimingAndMasters& presenters) {
  constexpr std::string_view kEntry = "ExportInteractionSlide";
  StartProgress(state, "Preparing Tessaly Interaction...");
  if (state.progress) state.progress->DoEvents();
  AddSlideLines(state, slide, presenters, kEntry);
  Add(state, "<GameObject>");
  Add(state, "<Gamespecs>");
  Step(kEntry, [&] { AddGameSettings(state, slide); });
  Add(state, "</Gamespecs>");
  Step(kEntry, [&] {
    // A count beyond 16 bits throws and leaves the game without questions; zero or a negative
    // count does the same by never entering the loop.
    int count = Int16(Tag(slide, plx::names::tag::kInteractionNoOfQuestions));
    if (count > plx::names::kMostGameQuestions) {
      plx::Trace("ExportInteractionSlide > question count bounded to",
                 plx::names::kMostGameQuestions);
      count = plx::names::kMostGameQuestions;
    }
    // The step inside the loop limits a failure to one question. Ids follow the stored numbers, so
    // if question 2 fails, 1 and 3 are written and the gap remains.
    for (int i = 1; i <= count; ++i) {
      // Each question is built apart and appended whole.
      Step(kEntry, [&] {
        const Lines q = Question(slide, i);
        state.PresentationLines.insert(state.PresentationLines.end(), q.begin(), q.end());
      });
    }
  });
  Add(state, "</GameObject>");
  Add(state, "</Slide>");
  EndProgress(state);
}

// Finds the package, unpacks it and only then writes the quiz lines, so the entry never names a
// movie that was not unpacked. Failures here are recorded with RecordFailure, not just traced.
void ExportQuizSlide(PublishState& state, ppt::Slide& slide, SlideTimingAndMasters& presenters) {
  constexpr std::string_view kEntry = "ExportQuizSlide";
  StartProgress(state, "Preparing Tessaly Examora Quiz...");
  AddSlideLines(state, slide, presenters, kEntry);
  Step(kEntry, [&] {
    const std::string url = Tag(slide, plx::names::tag::kExzUrl);
    plx::Trace("Opening EXZ: " + url);
    const plx::Result<fs::path> package = QuizPackage(slide, url);
    // A quiz slide without its quiz would show the viewer nothing: the
    // publish stops and names the slide and why.
    const std::string movie = "the quiz of slide " + std::to_string(slide.SlideIndex());
    if (!package) {
      // The return leaves the step only. The slide element is still closed below and the progress
      // bar still finished.
      RecordFailure(state, movie, package.Reason());
      return;
    }
    const fs::path folder = DataFolder(state) / ("quiz_" + std::to_string(slide.SlideID()));
    if (const plx::Status unpacked = Unpack(*package, folder); !unpacked) {
      RecordFailure(state, movie, unpacked.Reason());
      return;
    }
    AddQuizLines(state, slide);
  });
  Add(state, "</Slide>");
  EndProgress(state);
}

}  // namespace tsy
