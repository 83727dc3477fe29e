// Published folders played in Ruffle as a page plays them: the player movie
// reads data/presentation.xml and plays every slide in order. Each slide's
// last frame is compared with what the model's Slide.Export draws.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zip.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

#include "engine/publish/player/player_movie.h"
#include "engine/publish/tests/publish_world.h"
#include "engine/publish/tests/slide_similarity.h"
#include "platform/ppt/pptx/tests/minimal_package.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/host/host_movie.h"

namespace tsy::publish_tests {
namespace {

using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

// The player's stage: a 720 x 540 point slide at 0.8 pixels per point.
constexpr int kWidth = 576, kHeight = 432;

// A stand-in of an LMS's AICC run-time (HACP): HTTP on 127.0.0.1 only, every
// request's form body kept, every command answered "error=0"; GetParam
// answers with the record kept for the session (aicc_data after [Core]),
// else a learner who has not started.
class HacpStandIn {
 public:
  explicit HacpStandIn(std::map<std::string, std::string> records) : records_(std::move(records)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~HacpStandIn() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (std::thread& t : handlers_) t.join();
    ::close(fd_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/hacp"; }
  // Connections that closed before their request was whole.
  int Unfinished() {
    std::lock_guard<std::mutex> lock(mutex_);
    return unfinished_;
  }
  // The requests' bodies in the order their connections came.
  std::vector<std::string> Bodies() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> bodies;
    for (const auto& [order, body] : bodies_) bodies.push_back(body);
    return bodies;
  }

 private:
  // Each connection is read on a thread of its own, so one the browser
  // opens and fills late (a page's last beacons on a busy machine) holds up
  // no other and is still heard.
  void Serve() {
    uint64_t order = 0;
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      handlers_.emplace_back([this, c, at = order++] { Handle(c, at); });
    }
  }
  void Handle(int c, uint64_t order) {
    std::string request;
    char buffer[4096];
    size_t want = std::string::npos;
    // Until the request is whole, however busy the machine, for as long as
    // the stand-in lives: a connection the browser opened ahead of need (a
    // preconnect) may carry a request minutes later.
    while (!stop_) {
      pollfd q{c, POLLIN, 0};
      const int ready = ::poll(&q, 1, 100);
      if (ready < 0) break;
      if (ready == 0) continue;
      const ssize_t n = ::read(c, buffer, sizeof buffer);
      if (n <= 0) break;
      request.append(buffer, static_cast<size_t>(n));
      const size_t head = request.find("\r\n\r\n");
      if (head == std::string::npos) continue;
      if (want == std::string::npos) {
        std::string lower = request.substr(0, head);
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        const size_t cl = lower.find("content-length:");
        want = head + 4 +
               (cl == std::string::npos ? 0 : std::strtoul(lower.c_str() + cl + 15, nullptr, 10));
      }
      if (request.size() >= want) break;
    }
    const size_t head = request.find("\r\n\r\n");
    if (request.empty()) {
      // Nothing asked, nothing answered: an answer on a connection the
      // browser keeps idle would be taken as the answer to its next request.
      ::close(c);
      return;
    }
    std::string record = "Lesson_Status=not attempted\r\n";
    if (head == std::string::npos || (want != std::string::npos && request.size() < want)) {
      std::lock_guard<std::mutex> lock(mutex_);
      ++unfinished_;
    }
    if (request.starts_with("POST") && head != std::string::npos) {
      const std::string form = Decoded(request.substr(head + 4));
      for (const auto& [session, kept] : records_)
        if (form.find("session_id=" + session + "&") != std::string::npos) record = kept;
      std::lock_guard<std::mutex> lock(mutex_);
      bodies_[order] = form;
    }
    const std::string body = "error=0\r\nerror_text=Successful\r\naicc_data=[Core]\r\n" + record;
    const std::string reply =
        "HTTP/1.1 200 OK\r\nAccess-Control-Allow-Origin: *\r\n"
        "Access-Control-Allow-Headers: Content-Type\r\n"
        "Content-Type: text/plain\r\nConnection: close\r\n"
        "Content-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    [[maybe_unused]] const ssize_t w = ::write(c, reply.data(), reply.size());
    ::close(c);
  }
  static std::string Decoded(const std::string& form) {
    std::string out;
    for (size_t i = 0; i < form.size(); ++i) {
      if (form[i] == '+') {
        out += ' ';
      } else if (form[i] == '%' && i + 2 < form.size()) {
        out += static_cast<char>(std::strtol(form.substr(i + 1, 2).c_str(), nullptr, 16));
        i += 2;
      } else {
        out += form[i];
      }
    }
    return out;
  }
  const std::map<std::string, std::string> records_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::vector<std::thread> handlers_;  // the serving thread's only
  std::mutex mutex_;
  std::map<uint64_t, std::string> bodies_;  // by the order of the connections
  int unfinished_ = 0;
};

struct Published {
  fs::path folder;
  std::vector<fs::path> exports;  // Slide.Export of each slide at the stage size
  std::string failure;
};

// Publishes the world's deck and draws each slide with the model.
Published Publish(PublishWorld& w, const std::string& name) {
  Published p;
  w.Set("PublishTitle", name);
  const ConversionOutcome& o = w.Publish();
  p.failure = o.completed ? "" : o.failure.empty() ? "not completed" : o.failure;
  p.folder = w.root.path() / "out" / name;
  for (int i = 1; i <= w.deck->Slides().Count(); ++i) {
    const fs::path file = fs::path(e2e::ScratchDir()) / (name + "-export" + std::to_string(i) + ".png");
    w.deck->Slides()(i)->Export(file, "PNG", kWidth, kHeight);
    p.exports.push_back(file);
  }
  return p;
}

e2e::Movie PlayerOf(const Published& p, double seconds) {
  e2e::Movie m;
  m.swfPath = (p.folder / "player" / "player.swf").string();
  m.siteRoot = p.folder.string();
  m.runSeconds = seconds;
  m.finishOn = "tsyPresentationEnd";
  m.snapOn = "tsySlideFinished";
  // Each finished slide stays four seconds, so its snap is of it on a busy machine too.
  m.flashVars = "tsyHold=60&tsyView=3";  // the slide alone fills the stage
  return m;
}

// ---- LMS packages -----------------------------------------------------------------

void LmsPublish(PublishWorld& w, pxLMSPublishType standard,
                const std::vector<std::pair<std::string, std::string>>& tags) {
  for (const auto& [k, v] : tags) w.deck->Tags().Add(k, v);
  w.deck->Save();
  w.args.PublishType = pxPublishLMS;
  w.args.LMS = standard;
}

// A deck whose slide 2 is a Choices game of one question that times out
// after a second (no instructions): the learner scores 0 against 80.
void GameDeck(PublishWorld& w) {
  ppt::PresentationBuilder b(*w.app);
  b.Slide().Rect(100, 100, 200, 120).Fill(0x0000FF);
  b.Slide();
  const std::vector<std::pair<std::string, std::string>> tags = {
      {"OVERRIDE", "INTERACTION"},
      {"INTERACTION_TYPE", "Choices"},
      {"INTERACTION_TITLE", "Capitals"},
      {"INTERACTION_TIME", "1"},
      {"INTERACTION_REFERENCE_SET", "0"},
      {"INTERACTION_TRAP", "false"},
      {"INTERACTION_PASSING_SCORE", "80"},
      {"INTERACTION_SHOW_INSTRUCTIONS", "false"},
      {"INTERACTION_SHOW_CUSTOM_INSTRUCTION", "false"},
      {"INTERACTION_NO_OF_QUESTIONS", "1"},
      {"INTERACTION_Q_1", "Capital of France?"},
      {"INTERACTION_ANS_1", "1"},
      {"INTERACTION_ANS_1_1", "Paris"},
      {"INTERACTION_ANS_1_2", "Lyon"},
      {"INTERACTION_REFERENCE_1", "-1"},
      {"INTERACTION_TIME_1", "1"}};
  for (const auto& [k, v] : tags) b.Tag(k, v);
  w.deck = b.Build();
  w.deck->SaveAs(w.root.path() / "deck.pptx");
}

// A deck whose slide 2 is a quiz: its movie starts, passes the learner with
// a score of 80 after two seconds and ends, as a quiz tells the player.
void QuizDeck(PublishWorld& w) {
  player::MovieLayout quiz;
  quiz.frames.resize(45);
  quiz.frames[1].scripts.push_back("_parent.tsySlideEvent(\"start\");");
  quiz.frames[30].scripts.push_back("_parent.tsyQuizResult(true, 80);");
  quiz.frames.back().scripts.push_back("_parent.tsySlideEvent(\"finish\");\nstop();");
  const fs::path movie = w.root.path() / "assessment.swf";
  const std::string written = player::WritePlayerMovie(movie, quiz);
  const fs::path package = w.root.path() / "week.exz";
  const std::string bytes = plx::ReadFileBytes(movie).value_or("");
  const std::string examora = "<assessment title=\"Week\" ident=\"A1001\">\r\n";
  int error = 0;
  zip_t* za = zip_open(package.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (za && written.empty()) {
    zip_file_add(za, "assessment.swf", zip_source_buffer(za, bytes.data(), bytes.size(), 0), 0);
    zip_file_add(za, "examora.xml", zip_source_buffer(za, examora.data(), examora.size(), 0), 0);
    zip_file_add(za, "qti/items.xml", zip_source_buffer(za, "<items/>", 8, 0), 0);
    zip_close(za);
  }
  ppt::PresentationBuilder b(*w.app);
  b.Slide().Rect(100, 100, 200, 120).Fill(0x0000FF);
  b.Slide();
  for (const auto& [k, v] :
       std::vector<std::pair<std::string, std::string>>{{"OVERRIDE_EX", "YES"},
                                                        {"EXZ_URL", package.string()},
                                                        {"EXZ_TRAP", "1"},
                                                        {"EXZ_ADVANCE_MODE", "0"},
                                                        {"TESSALY_SLIDE_PAUSE", "0"}})
    b.Tag(k, v);
  w.deck = b.Build();
  w.deck->SaveAs(w.root.path() / "deck.pptx");
}

// What one LMS page run showed: the player's slide starts in order, the
// run-time calls and the package's own lines.
std::vector<std::string> Starts(const e2e::Result& r) {
  std::vector<std::string> out;
  for (const auto& t : r.traces)
    if (t.starts_with("player: start ")) out.push_back(t);
  return out;
}

bool Has(const e2e::Result& r, std::string_view prefix) {
  return std::any_of(r.traces.begin(), r.traces.end(),
                     [&](const std::string& t) { return t.starts_with(prefix); });
}

std::string Record(const e2e::Result& r, const std::string& runtime) {
  for (const auto& t : r.traces)
    if (t.starts_with("lms: " + runtime + " record ")) return t;
  return "";
}

size_t Index(const e2e::Result& r, std::string_view line) {
  return std::find(r.traces.begin(), r.traces.end(), line) - r.traces.begin();
}

// Where the player put slide n on the stage (it tells the page, which
// reports to the LMS, before the slide's movie starts).
size_t Shown(const e2e::Result& r, int n) {
  const std::string prefix = "player: slide " + std::to_string(n) + " ";
  return std::find_if(r.traces.begin(), r.traces.end(),
                      [&](const std::string& t) { return t.starts_with(prefix); }) -
         r.traces.begin();
}

std::vector<std::string> PlayerTraces(const e2e::Result& r) {
  std::vector<std::string> out;
  for (const auto& t : r.traces)
    if (t.starts_with("player: start") || t.starts_with("player: finish")) out.push_back(t);
  return out;
}

class PublishedInRuffle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!e2e::Available(&why)) return;
    worlds.clear();
    // Three slides of coloured shapes; the first has a button to the next slide.
    auto& built = worlds.emplace_back(std::make_unique<PublishWorld>());
    built->Deck(3);
    {
      auto& button = worlds.emplace_back(std::make_unique<PublishWorld>());
      ppt::PresentationBuilder b(*button->app);
      b.Slide().Rect(200, 200, 200, 100).Fill(0x00C000).Name("Next");
      b.Slide().Oval(100, 100, 300, 200).Fill(0xC00000);
      button->deck = b.Build();
      button->deck->Slides()(1)->Shapes()(1)->ActionSettings(ppt::ppMouseClick).Action =
          ppt::ppActionNextSlide;
      button->deck->SaveAs(button->root.path() / "deck.pptx");
    }
    auto& sample = worlds.emplace_back(std::make_unique<PublishWorld>());
    fs::copy_file(fs::path(PLX_SOURCE_DIR) / "samples" / "sample.pptx",
                  sample->root.path() / "sample.pptx");
    sample->deck = sample->app->PresentationsOpen(sample->root.path() / "sample.pptx");

    for (auto standard : {pxLMSPublishSCORM, pxLMSPublishSCORM2004}) {
      auto& lms = worlds.emplace_back(std::make_unique<PublishWorld>());
      lms->Deck(1);
      lms->args.PublishType = pxPublishLMS;
      lms->args.LMS = standard;
    }
    auto& aicc = worlds.emplace_back(std::make_unique<PublishWorld>());
    aicc->Deck(1);
    aicc->args.PublishType = pxPublishLMS;
    aicc->args.LMS = pxLMSPublishAICC;
    // Layouts with art of their own, slide-number and date fields.
    auto& art = worlds.emplace_back(std::make_unique<PublishWorld>());
    std::ofstream(art->root.path() / "art.pptx", std::ios::binary)
        << pptx::testing::Zip(pptx::testing::LayoutArtParts());
    art->deck = art->app->PresentationsOpen(art->root.path() / "art.pptx");

    // Learners coming back to a course they completed, at their slide: 7
    // SCORM 1.2 at slide 3, 8 SCORM 2004 (passed) at slide 2, 9 AICC at slide 2.
    const std::vector<std::pair<std::string, std::string>> allThree = {
        {"LMS_COMPLETION_METHOD", "VIEW"}, {"LMS_COMPLETION_THRESHOLD", "3"}};
    for (auto standard : {pxLMSPublishSCORM, pxLMSPublishSCORM2004, pxLMSPublishAICC}) {
      auto& back = worlds.emplace_back(std::make_unique<PublishWorld>());
      back->Deck(3);
      auto tags = allThree;
      tags.push_back({"LMS_REPORTING", standard == pxLMSPublishSCORM2004 ? "0" : "2"});
      LmsPublish(*back, standard, tags);
    }
    // 10: SCORM 1.2, complete after 2 of 3 slides, "Passed/Failed".
    auto& two = worlds.emplace_back(std::make_unique<PublishWorld>());
    two->Deck(3);
    LmsPublish(*two, pxLMSPublishSCORM,
               {{"LMS_COMPLETION_METHOD", "VIEW"},
                {"LMS_COMPLETION_THRESHOLD", "2"},
                {"LMS_REPORTING", "1"}});
    // 11: SCORM 1.2 by the game on slide 2, "Completed/Failed"; the learner scores 0.
    auto& game = worlds.emplace_back(std::make_unique<PublishWorld>());
    GameDeck(*game);
    LmsPublish(*game, pxLMSPublishSCORM,
               {{"LMS_COMPLETION_METHOD", "QUIZ"},
                {"LMS_COMPLETION_TARGET", "2"},
                {"LMS_COMPLETION_THRESHOLD", "80"},
                {"LMS_REPORTING", "3"}});
    // 12: SCORM 2004 by the quiz on slide 2, "Passed/Incomplete"; the learner scores 80.
    auto& quiz = worlds.emplace_back(std::make_unique<PublishWorld>());
    QuizDeck(*quiz);
    LmsPublish(*quiz, pxLMSPublishSCORM2004,
               {{"LMS_COMPLETION_METHOD", "QUIZ"},
                {"LMS_COMPLETION_TARGET", "2"},
                {"LMS_COMPLETION_TARGET_ID", std::to_string(quiz->deck->Slides()(2)->SlideID())},
                {"LMS_COMPLETION_THRESHOLD", "75"},
                {"LMS_REPORTING", "0"}});

    // 13: SCORM 2004, every slide of 3, "Passed/Failed"; the learner leaves after slide 1.
    auto& early = worlds.emplace_back(std::make_unique<PublishWorld>());
    early->Deck(3);
    LmsPublish(*early, pxLMSPublishSCORM2004,
               {{"LMS_COMPLETION_METHOD", "VIEW"},
                {"LMS_COMPLETION_THRESHOLD", "3"},
                {"LMS_REPORTING", "1"}});

    // 14: SCORM 2004, every slide of 3, "Completed/Failed"; the learner left
    // early before (failed) and comes back to view every slide.
    auto& back = worlds.emplace_back(std::make_unique<PublishWorld>());
    back->Deck(3);
    LmsPublish(*back, pxLMSPublishSCORM2004,
               {{"LMS_COMPLETION_METHOD", "VIEW"},
                {"LMS_COMPLETION_THRESHOLD", "3"},
                {"LMS_REPORTING", "3"}});

    // A slide without narration plays for a second, not the five it is
    // given by default: the runs follow the slides, and wait for their events.
    for (auto& w : worlds) w->Set("Silent duration", "1");
    published = {Publish(*worlds[0], "Built"),         Publish(*worlds[1], "Button"),
                 Publish(*worlds[2], "Sample"),        Publish(*worlds[3], "Scorm12"),
                 Publish(*worlds[4], "Scorm2004"),     Publish(*worlds[5], "Aicc"),
                 Publish(*worlds[6], "LayoutArt"),     Publish(*worlds[7], "Scorm12Back"),
                 Publish(*worlds[8], "Scorm2004Back"), Publish(*worlds[9], "AiccBack"),
                 Publish(*worlds[10], "ViewTwo"),      Publish(*worlds[11], "GameFails"),
                 Publish(*worlds[12], "QuizPasses"),   Publish(*worlds[13], "LeftEarly"),
                 Publish(*worlds[14], "CameBack")};
    // The LMS launches the AICC packages with a session and its HACP address;
    // session S-43 is a learner who completed the course and left at slide 2.
    hacp = std::make_unique<HacpStandIn>(std::map<std::string, std::string>{
        {"S-43",
         "Student_ID=7\r\nLesson_Location=2\r\nLesson_Status=c,r\r\nScore=\r\n"
         "Time=00:10:00\r\n[Core_Lesson]\r\ntsy1;v=7\r\n"}});
    for (const auto& [k, session] : {std::pair{5, "S-42"}, std::pair{9, "S-43"}})
      std::ofstream(published[k].folder / "launch.html")
          << "<!DOCTYPE html><script>location.replace(\"index_lms.html?AICC_SID=" << session
          << "&AICC_URL=\" + encodeURIComponent(\"" << hacp->Url() << "\"));</script>";
    std::vector<e2e::Movie> movies = {PlayerOf(published[0], 90), PlayerOf(published[1], 20),
                                      PlayerOf(published[2], 120)};
    // The button's slide: a click on it once the slide plays; the run ends
    // when slide 2 starts.
    movies[1].clicks = {
        {0.5, static_cast<int>(300 * 0.8), static_cast<int>(250 * 0.8), "", "player: start 1"}};
    movies[1].finishOn = "player: start 2";
    movies[1].snapOn = "";
    // The LMS packages in a real SCORM run-time (scorm-again) in the browser.
    for (int k = 3; k <= 5; ++k) {
      e2e::Movie page;
      page.swfPath = (published[k].folder / (k == 5 ? "launch.html" : "index_lms.html")).string();
      page.siteRoot = published[k].folder.string();
      // Long enough for the slide to play to its end before the frame goes,
      // on a busy machine too (the run ends a second after the completion).
      page.runSeconds = 120;
      movies.push_back(page);
    }
    movies.push_back(PlayerOf(published[6], 90));
    // The learners coming back, and the completion rules.
    const auto lesson = [&](int k, const char* page, const char* finishOn,
                            const std::string& record) {
      e2e::Movie m;
      m.swfPath = (published[k].folder / page).string();
      m.siteRoot = published[k].folder.string();
      // Each run ends a second after its finishOn or completion; on a busy
      // machine two slides alone can take a minute.
      m.runSeconds = 180;
      m.finishOn = finishOn;
      m.lmsRecord = record;
      movies.push_back(m);
    };
    lesson(7, "index_lms.html", "player: end",
           R"({"scorm12": {"core": {"lesson_status": "completed", "lesson_location": "3"},
               "suspend_data": "tsy1;v=7"}})");
    lesson(8, "index_lms.html", "player: end",
           R"({"scorm2004": {"completion_status": "completed", "success_status": "passed",
               "location": "2", "suspend_data": "tsy1;v=7"}})");
    lesson(9, "launch.html", "player: end", "");
    lesson(10, "index_lms.html", "", "");
    lesson(11, "index_lms.html", "tsy-lms: reported failed 0", "");
    lesson(12, "index_lms.html", "", "");
    lesson(13, "index_lms.html", "player: finish 1", "");
    lesson(14, "index_lms.html", "player: end",
           R"({"scorm2004": {"completion_status": "incomplete", "success_status": "failed",
               "location": "1", "suspend_data": "tsy1;v=1"}})");
    results = e2e::Run(movies);
    if (std::getenv("PLX_LMS_TRACES"))
      for (size_t i = 7; i < results.size(); ++i) {
        std::cerr << "== " << published[i].folder.filename() << " " << results[i].error << "\n";
        for (const auto& t : results[i].traces) std::cerr << t << "\n";
        for (const auto& t : results[i].log) std::cerr << "log: " << t << "\n";
      }
  }
  static void TearDownTestSuite() {
    worlds.clear();
    hacp.reset();
  }
  void SetUp() override {
    if (!why.empty()) GTEST_SKIP() << why;
  }

  static inline std::string why;
  static inline std::vector<std::unique_ptr<PublishWorld>> worlds;
  static inline std::vector<Published> published;
  static inline std::vector<e2e::Result> results;
  static inline std::unique_ptr<HacpStandIn> hacp;
};

// threshold: the least similarity of each slide's last frame to the model's
// drawing; slides not listed in compared are left out of that check.
void ExpectPlaysInOrder(const Published& p, const e2e::Result& r, int slides, double threshold,
                        std::vector<int> compared) {
  ASSERT_TRUE(p.failure.empty()) << p.failure;
  ASSERT_TRUE(r.loaded) << r.error;
  ASSERT_FALSE(r.traces.empty()) << ::testing::PrintToString(r.log);
  std::vector<std::string> expected;
  for (int i = 1; i <= slides; ++i) {
    expected.push_back("player: start " + std::to_string(i));
    expected.push_back("player: finish " + std::to_string(i));
  }
  EXPECT_THAT(PlayerTraces(r), ElementsAreArray(expected)) << ::testing::PrintToString(r.traces);
  EXPECT_THAT(r.traces, Contains("player: end"));
  EXPECT_TRUE(e2e::Complaints(r).empty()) << ::testing::PrintToString(e2e::Complaints(r));
  for (int i : compared) {
    const auto snap = r.snaps.find(std::to_string(i));
    ASSERT_NE(snap, r.snaps.end()) << "slide " << i;
    const double s = Similarity(ReadPng(snap->second), ReadPng(p.exports[i - 1].string()));
    std::printf("slide %d: similarity %.4f\n", i, s);
    EXPECT_GE(s, threshold) << "slide " << i << ": " << snap->second << " against "
                            << p.exports[i - 1];
  }
}

TEST_F(PublishedInRuffle, BuiltDeckPlaysEverySlideInOrder) {
  ExpectPlaysInOrder(published[0], results[0], 3, 0.95, {1, 2, 3});
}

TEST_F(PublishedInRuffle, SamplePlaysEverySlideInOrder) {
  // Slide 3 ends after its exit effect and motion path: its last frame is not
  // the still picture the model draws, so it is not compared. Slides 1 and 2
  // are mostly large text: Ruffle and the model place every letter within a
  // pixel of each other but smooth the glyph edges differently, and edges are
  // most of their ink.
  ExpectPlaysInOrder(published[2], results[2], 3, 0.85, {1, 2});
}

// The part of a picture inside a box given in points of the slide, at the
// stage's scale.
Pixels Crop(const Pixels& p, double left, double top, double width, double height) {
  Pixels out;
  const double k = static_cast<double>(kWidth) / 720;
  const int x0 = static_cast<int>(left * k), y0 = static_cast<int>(top * k);
  out.width = std::min(static_cast<int>(width * k), p.width - x0);
  out.height = std::min(static_cast<int>(height * k), p.height - y0);
  if (out.width <= 0 || out.height <= 0) return {};
  for (int y = 0; y < out.height; ++y)
    out.rgba.insert(out.rgba.end(), p.rgba.begin() + ((y0 + y) * p.width + x0) * 4,
                    p.rgba.begin() + ((y0 + y) * p.width + x0 + out.width) * 4);
  return out;
}

TEST_F(PublishedInRuffle, LayoutArtAndFieldsShowAsTheModelDrawsThem) {
  // Slide 1: the master's logo, the layout's band and square, the slide's box
  // and number; slide 2: a layout hiding the master's shapes, with the
  // slide's number and date; slide 3: a slide hiding both.
  ExpectPlaysInOrder(published[6], results[6], 3, 0.9, {1, 2, 3});
  struct Sample {
    int slide;
    double x, y;  // points
    std::array<int, 3> rgb;
  };
  const Sample samples[] = {{1, 10, 110, {255, 0, 0}},   {1, 350, 110, {0, 0, 0}},
                            {1, 30, 30, {0, 0, 255}},    {1, 70, 70, {0, 255, 0}},
                            {2, 10, 460, {255, 128, 0}}, {3, 320, 320, {0, 0, 0}}};
  for (const Sample& s : samples) {
    const auto snap = results[6].snaps.find(std::to_string(s.slide));
    ASSERT_NE(snap, results[6].snaps.end()) << "slide " << s.slide;
    const Pixels movie = ReadPng(snap->second);
    const int x = static_cast<int>(s.x * kWidth / 720), y = static_cast<int>(s.y * kWidth / 720);
    ASSERT_LT(x, movie.width);
    ASSERT_LT(y, movie.height);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(movie.rgba[(y * movie.width + x) * 4 + c], s.rgb[c], 24)
          << "slide " << s.slide << " at " << s.x << ", " << s.y;
  }
  // The slide number (and slide 2's date) as the model draws them: the
  // slide's number once, not the field's "‹#›", not a second copy.
  for (int slide : {1, 2}) {
    const auto snap = results[6].snaps.find(std::to_string(slide));
    ASSERT_NE(snap, results[6].snaps.end());
    const Pixels movie = ReadPng(snap->second),
                 model = ReadPng(published[6].exports[slide - 1].string());
    const double number =
        Similarity(Crop(movie, 600, 490, 100, 40), Crop(model, 600, 490, 100, 40));
    const double date = Similarity(Crop(movie, 20, 490, 200, 40), Crop(model, 20, 490, 200, 40));
    std::printf("slide %d: number %.4f, date %.4f\n", slide, number, date);
    EXPECT_GE(number, 0.9) << "slide " << slide;
    EXPECT_GE(date, 0.9) << "slide " << slide;
  }
}

TEST_F(PublishedInRuffle, NextSlideButtonJumps) {
  ASSERT_TRUE(published[1].failure.empty()) << published[1].failure;
  const auto& t = results[1].traces;
  const auto next = std::find(t.begin(), t.end(), "player: next");
  ASSERT_NE(next, t.end()) << ::testing::PrintToString(t);
  // Slide 2 starts after the click, before slide 1 finished on its own.
  EXPECT_NE(std::find(next, t.end(), "player: start 2"), t.end());
  EXPECT_EQ(std::find(t.begin(), next, "player: finish 1"), next);
  EXPECT_TRUE(e2e::Complaints(results[1]).empty());
}

TEST_F(PublishedInRuffle, ScormPackagesFindTheApiInitializeAndTerminate) {
  for (int k : {3, 4}) {
    ASSERT_TRUE(published[k].failure.empty()) << published[k].failure;
    ASSERT_TRUE(results[k].loaded) << results[k].error;
  }
  const auto& t12 = results[3].traces;
  EXPECT_THAT(t12, Contains("lms: 1.2 LMSInitialize")) << ::testing::PrintToString(t12);
  EXPECT_THAT(t12, Contains("lms: 1.2 LMSSetValue cmi.core.lesson_status incomplete"));
  EXPECT_THAT(t12, Contains("lms: 1.2 LMSFinish"));
  const auto& t04 = results[4].traces;
  EXPECT_THAT(t04, Contains("lms: 2004 Initialize")) << ::testing::PrintToString(t04);
  EXPECT_THAT(t04, Contains("lms: 2004 SetValue cmi.completion_status incomplete"));
  EXPECT_THAT(t04, Contains("lms: 2004 Terminate"));
}

// index_lms.html fills the LMS's frame exactly (800 x 600 in the host page):
// no margin, nothing to scroll, the player as large as the frame.
TEST_F(PublishedInRuffle, LmsPagesFitTheirFrame) {
  for (int k : {3, 4, 5}) {
    SCOPED_TRACE(published[k].folder.filename().string());
    ASSERT_TRUE(published[k].failure.empty()) << published[k].failure;
    const e2e::Result& r = results[k];
    ASSERT_TRUE(r.loaded) << r.error;
    EXPECT_THAT(r.traces, Contains("lms: page 800x600 scroll 800x600"))
        << ::testing::PrintToString(r.traces);
    EXPECT_TRUE(Has(r, "player: stage 800x600 ")) << ::testing::PrintToString(r.traces);
  }
}

// The movie plays in player.html inside index_lms.html's frame. A deck
// without LMS settings completes once every slide was viewed, in the first
// of the LMS dialog's status words ("passed"); the end gives the session's
// time and the exit.
TEST_F(PublishedInRuffle, ScormPackagesReportPassedOnceEverySlideWasViewed) {
  const std::pair<int, const char*> cases[] = {
      {3, "lms: 1.2 LMSSetValue cmi.core.lesson_status passed"},
      {4, "lms: 2004 SetValue cmi.success_status passed"}};
  for (const auto& [k, passed] : cases) {
    ASSERT_TRUE(published[k].failure.empty()) << published[k].failure;
    const e2e::Result& r = results[k];
    const auto& t = r.traces;
    EXPECT_LT(Shown(r, 1), Index(r, passed)) << ::testing::PrintToString(t);
    EXPECT_LT(Index(r, passed), t.size()) << ::testing::PrintToString(r.log);
    const std::string end = k == 3 ? "lms: 1.2 LMSFinish" : "lms: 2004 Terminate";
    EXPECT_LT(Index(r, passed), Index(r, end));
    EXPECT_LT(Index(r, end), t.size());
  }
  EXPECT_THAT(results[4].traces, Contains("lms: 2004 SetValue cmi.completion_status completed"));
  EXPECT_TRUE(Has(results[3], "lms: 1.2 LMSSetValue cmi.core.session_time 00:00:"));
  EXPECT_TRUE(Has(results[4], "lms: 2004 SetValue cmi.session_time PT0H0M"));
  EXPECT_THAT(Record(results[3], "1.2"), HasSubstr("lesson_status=passed lesson_location=1 "));
  EXPECT_THAT(Record(results[3], "1.2"), HasSubstr(" exit= "));
  EXPECT_THAT(Record(results[4], "2004"),
              HasSubstr("completion_status=completed success_status=passed"));
  EXPECT_THAT(Record(results[4], "2004"), HasSubstr(" exit=normal "));
}

// An AICC package talks HACP to the LMS whose address its launch named:
// the session's record first, the lesson incomplete, passed once its slide
// showed, and at the end its status, place and time, then the end.
TEST_F(PublishedInRuffle, AiccPackageTalksHacpToTheLms) {
  ASSERT_TRUE(published[5].failure.empty()) << published[5].failure;
  ASSERT_TRUE(results[5].loaded) << results[5].error;
  std::vector<std::string> bodies, commands;
  for (const std::string& b : hacp->Bodies()) {
    if (b.find("session_id=S-42&") == std::string::npos) continue;
    EXPECT_THAT(b, HasSubstr("version=4.0")) << b;
    bodies.push_back(b);
    commands.push_back(b.substr(8, b.find('&') - 8));
  }
  EXPECT_THAT(commands,
              ElementsAreArray({"GetParam", "PutParam", "PutParam", "PutParam", "ExitAU"}))
      << ::testing::PrintToString(bodies) << ::testing::PrintToString(results[5].traces);
  if (bodies.size() == 5) {
    EXPECT_THAT(bodies[1], HasSubstr("Lesson_Status=incomplete"));
    EXPECT_THAT(bodies[2], HasSubstr("Lesson_Status=passed"));
    // The window closed: its place, status and time still reach the LMS.
    EXPECT_THAT(bodies[3], HasSubstr("Lesson_Location=1\r\nLesson_Status=passed"));
    EXPECT_THAT(bodies[3], HasSubstr("Time=00:00:"));
    EXPECT_THAT(bodies[3], HasSubstr("[Core_Lesson]\r\ntsy1;v=1"));
  }
  const e2e::Result& r = results[5];
  EXPECT_LT(Shown(r, 1), Index(r, "tsy-lms: passed")) << ::testing::PrintToString(r.traces);
}

// A learner comes back to a course the LMS has as completed: the player
// starts at the learner's slide, no status goes below the LMS's, and the
// session ends with its time and exit.
TEST_F(PublishedInRuffle, RelaunchedCompletedCourseStaysCompletedAndResumes) {
  struct Case {
    int k;
    const char* first;  // the first slide the player starts
  };
  for (const Case& c :
       {Case{7, "player: start 3"}, Case{8, "player: start 2"}, Case{9, "player: start 2"}}) {
    SCOPED_TRACE(published[c.k].folder.filename().string());
    ASSERT_TRUE(published[c.k].failure.empty()) << published[c.k].failure;
    const e2e::Result& r = results[c.k];
    ASSERT_TRUE(r.loaded) << r.error;
    // The learner left after the end; the page was not taken away first.
    EXPECT_EQ(r.waited, "");
    const std::vector<std::string> starts = Starts(r);
    ASSERT_FALSE(starts.empty()) << ::testing::PrintToString(r.traces)
                                 << ::testing::PrintToString(r.log);
    EXPECT_EQ(starts.front(), c.first) << ::testing::PrintToString(r.traces);
    EXPECT_THAT(r.traces, Contains("player: end"));
    EXPECT_FALSE(Has(r, "lms: 1.2 LMSSetValue cmi.core.lesson_status"));
    EXPECT_FALSE(Has(r, "lms: 2004 SetValue cmi.completion_status"));
    EXPECT_FALSE(Has(r, "lms: 2004 SetValue cmi.success_status"));
  }
  EXPECT_THAT(Record(results[7], "1.2"), HasSubstr("lesson_status=completed lesson_location=3 "));
  EXPECT_THAT(Record(results[7], "1.2"), HasSubstr(" exit= "));
  EXPECT_THAT(Record(results[7], "1.2"), HasSubstr("suspend_data=tsy1;v=7"));
  EXPECT_TRUE(Has(results[7], "lms: 1.2 LMSSetValue cmi.core.session_time 00:00:"));
  EXPECT_THAT(Record(results[8], "2004"),
              HasSubstr("completion_status=completed success_status=passed location=3 "));
  EXPECT_THAT(Record(results[8], "2004"), HasSubstr(" exit=normal "));
  EXPECT_TRUE(Has(results[8], "lms: 2004 SetValue cmi.session_time PT0H0M"));
  // AICC: every PutParam keeps "completed"; the last says where the learner left.
  std::vector<std::string> puts;
  bool exited = false;
  for (const std::string& b : hacp->Bodies()) {
    if (b.find("session_id=S-43&") == std::string::npos) continue;
    if (b.starts_with("command=PutParam")) puts.push_back(b);
    exited = exited || b.starts_with("command=ExitAU");
    EXPECT_THAT(b, Not(HasSubstr("Lesson_Status=incomplete"))) << b;
  }
  // What the lesson said it sent, for a request that did not arrive.
  const std::string said = ::testing::PrintToString(results[9].traces) +
                           "; connections without a whole request: " +
                           std::to_string(hacp->Unfinished());
  ASSERT_FALSE(puts.empty()) << said;
  EXPECT_THAT(puts.back(), HasSubstr("Lesson_Location=3\r\nLesson_Status=completed")) << said;
  EXPECT_THAT(puts.back(), HasSubstr("Time=00:00:"));
  EXPECT_TRUE(exited) << said;
}

// The author's completion rule: after 2 of 3 slides viewed (and "failed"
// for a learner who leaves before, which a later visit that views them all
// takes back); by the result of a game (failed with its score) or a quiz
// (passed with its score).
TEST_F(PublishedInRuffle, PackagesReportTheChosenCompletionRuleWithScores) {
  for (int k : {10, 11, 12, 14}) {
    ASSERT_TRUE(published[k].failure.empty()) << published[k].failure;
    ASSERT_TRUE(results[k].loaded) << results[k].error;
  }
  {  // After the second slide showed, before a third.
    const e2e::Result& r = results[10];
    const size_t passed = Index(r, "lms: 1.2 LMSSetValue cmi.core.lesson_status passed");
    EXPECT_LT(Shown(r, 2), passed) << ::testing::PrintToString(r.traces);
    EXPECT_LT(passed, Shown(r, 3));
    EXPECT_LT(passed, r.traces.size());
  }
  {  // The game's result: failed, score 0 of 100.
    const e2e::Result& r = results[11];
    const size_t failed = Index(r, "lms: 1.2 LMSSetValue cmi.core.lesson_status failed");
    EXPECT_LT(Shown(r, 2), failed) << ::testing::PrintToString(r.traces);
    EXPECT_LT(failed, r.traces.size()) << ::testing::PrintToString(r.log);
    EXPECT_THAT(r.traces, Contains("lms: 1.2 LMSSetValue cmi.core.score.raw 0"));
    EXPECT_THAT(r.traces, Contains("lms: 1.2 LMSSetValue cmi.core.score.max 100"));
    EXPECT_THAT(Record(r, "1.2"), HasSubstr("lesson_status=failed "));
    EXPECT_THAT(Record(r, "1.2"), HasSubstr("score=0 exit=suspend "));
  }
  {  // Left after one slide of three: "failed", not completed, to be resumed.
    const e2e::Result& r = results[13];
    ASSERT_TRUE(published[13].failure.empty()) << published[13].failure;
    EXPECT_LT(Index(r, "player: finish 1"),
              Index(r, "lms: 2004 SetValue cmi.success_status failed"))
        << ::testing::PrintToString(r.traces);
    EXPECT_FALSE(Has(r, "lms: 2004 SetValue cmi.completion_status completed"));
    EXPECT_THAT(Record(r, "2004"),
                HasSubstr("completion_status=incomplete success_status=failed location="));
    EXPECT_THAT(Record(r, "2004"), HasSubstr(" exit=suspend "));
  }
  {  // Came back after leaving early ("failed") and viewed every slide:
     // completed, and the early "failed" taken back.
    const e2e::Result& r = results[14];
    ASSERT_TRUE(published[14].failure.empty()) << published[14].failure;
    EXPECT_THAT(r.traces, Contains("lms: 2004 SetValue cmi.completion_status completed"))
        << ::testing::PrintToString(r.traces);
    EXPECT_THAT(Record(r, "2004"), HasSubstr("completion_status=completed success_status=unknown"));
  }
  {  // The quiz's result: passed with 80; completed, passed, scaled 0.8.
    const e2e::Result& r = results[12];
    EXPECT_THAT(r.traces, Contains("player: quiz 2 passed")) << ::testing::PrintToString(r.traces);
    const size_t passed = Index(r, "lms: 2004 SetValue cmi.success_status passed");
    EXPECT_LT(Shown(r, 2), passed);
    EXPECT_LT(passed, r.traces.size()) << ::testing::PrintToString(r.log);
    EXPECT_THAT(r.traces, Contains("lms: 2004 SetValue cmi.completion_status completed"));
    EXPECT_THAT(r.traces, Contains("lms: 2004 SetValue cmi.score.scaled 0.8"));
    EXPECT_THAT(r.traces, Contains("lms: 2004 SetValue cmi.score.raw 80"));
    EXPECT_THAT(Record(r, "2004"), HasSubstr("success_status=passed location=2 scaled=0.8 raw=80"));
  }
}

}  // namespace
}  // namespace tsy::publish_tests
