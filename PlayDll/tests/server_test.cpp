// The playback server as a program: what its members answer and report, the
// client check, the files it may open and when it lets go of them, and its
// life beside its client's.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "PlayDll/protocol.h"
#include "PlayDll/tests/server_fixture.h"

// The tests start the server program, call it through the client class and compare the messages
// that come back with whole expected lists, order included. Where earlier steps also raise
// messages, a test clears the list just before the step it checks. Sound goes to a device without
// hardware whose time moves when a test advances it, so positions can be checked to the sample;
// one test runs in real time instead. Two tests fork and do without the fixture, because who
// starts the server, or who dies first, is what they check.
extern char** environ;

namespace playdll::testing {
namespace {

using plx::E_FAIL;

TEST(PlayServer, KeepsNoDescriptorButItsStandardStreamsAndTheChannel) {
  ServerFixture server;
  bool accepted = false;
  // An answered call proves that the server has started and is serving, so the list below isn't
  // taken halfway through its start.
  ASSERT_EQ(server.Client().SetConfig(0, accepted), S_OK);
  std::vector<std::string> numbers;
  for (const std::string& f : OpenFiles(server.Client().ServerPid()))
    numbers.push_back(f.substr(0, f.find(' ')));
  // The listing's order isn't relied on. Sorting is by text, which suits the single digits
  // expected here.
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<std::string>{"0", "1", "2", "3"}))
      << ::testing::PrintToString(OpenFiles(server.Client().ServerPid()));
}

// Each case names a situation, the calls that bring it about and the complete list of messages it
// must raise. A refused wave gives three: the start of the write, a message box, and the failure
// of the buffer.
TEST(PlayServer, ReportsAsTheEditorExpects) {
  ToneDocument doc({.toneSeconds = 1.0, .gapSeconds = 0});
  struct Case {
    const char* what;
    std::function<void(ServerFixture&)> act;
    std::vector<std::string> said;
  };
  const std::vector<Case> cases{
      {"a wave of no samples",
       [&](ServerFixture& s) {
         // The lists are good ones; the sample count of 0 alone brings the refusal.
         s.Client().WriteWaveMemo(16, 2, 44'100, 0, doc.ArrayL(), doc.ArrayR());
       },
       {"Writing to Play Buffer", "message: Zero size wave found | Play wave error",
        "Sound Buffer Failed"}},
      {"24 bits",
       [&](ServerFixture& s) {
         // The count is 5 rather than 0, so that the zero size answer can't stand in for the one
         // about the format.
         s.Client().WriteWaveMemo(24, 2, 44'100, 5, doc.ArrayL(), doc.ArrayR());
       },
       {"Writing to Play Buffer", "message: Format not Known to write wave file | Play wave error",
        "Sound Buffer Failed"}},
      {"3 channels",
       [&](ServerFixture& s) {
         s.Client().WriteWaveMemo(16, 3, 44'100, 5, doc.ArrayL(), doc.ArrayR());
       },
       {"Writing to Play Buffer", "message: Format not Known to write wave file | Play wave error",
        "Sound Buffer Failed"}},
      {"a rate of zero",
       [&](ServerFixture& s) { s.Client().WriteWaveMemo(16, 2, 0, 5, doc.ArrayL(), doc.ArrayR()); },
       {"Writing to Play Buffer", "message: Format not Known to write wave file | Play wave error",
        "Sound Buffer Failed"}},
      {"play before any wave",
       [&](ServerFixture& s) { s.Client().PlayAgain(); },
       {"Play Again - Failed", "message: Not ready | Do \"Play New\" first"}},
      {"play backwards after ReleaseFiles",
       [&](ServerFixture& s) {
         s.Load(doc);
         s.Client().ReleaseFiles();
         // Loading raises messages of its own; without this they would come before the two
         // expected.
         s.Events().events.clear();
         s.Client().PlayAgainRev();
       },
       {"Play Again Rev. - Failed", "message: Not ready | Do \"Play New\" first"}},
      {"continue with nothing loaded",
       [&](ServerFixture& s) { s.Client().PlayContinue(); },
       {"Nothing to Continue"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new server for each case keeps a loaded wave or a leftover message from reaching the next
    // one.
    ServerFixture server;
    ASSERT_EQ(server.SwitchOn(doc), 1);
    c.act(server);
    EXPECT_EQ(server.Events().Said(), c.said);
  }
}

// A refused format must be turned down before the wave already loaded is touched.
TEST(PlayServer, AWrongFormatLeavesTheLoadedWaveInPlace) {
  ToneDocument doc({.toneSeconds = 1.0, .gapSeconds = 0});
  ServerFixture server;
  ASSERT_EQ(server.SwitchOn(doc), 1);
  server.Load(doc);
  // The call itself succeeds: a refused format is told through messages, not through the result.
  ASSERT_EQ(server.Client().WriteWaveMemo(24, 2, 44'100, 5, doc.ArrayL(), doc.ArrayR()), S_OK);
  server.Events().events.clear();
  ASSERT_EQ(server.Client().PlayAgain(), S_OK);
  // Had the earlier wave been lost, this would be the "Not ready" message instead.
  EXPECT_EQ(server.Events().Said(), std::vector<std::string>{"Playing"});
}

TEST(PlayServer, WithTheDriverOffEveryPlayCommandSaysSo) {
  ToneDocument doc({.toneSeconds = 1.0, .gapSeconds = 0});
  ServerFixture server;
  ASSERT_EQ(server.SwitchOn(doc), 1);
  std::int32_t off = 0;
  // The argument goes both ways: 0 asks for the driver to be off, and the value read back confirms
  // it.
  ASSERT_EQ(server.Client().DxObj(off), S_OK);
  EXPECT_EQ(off, 0);
  server.Load(doc);
  server.Events().events.clear();
  PlayDllClass& c = server.Client();
  c.PlayAgain();
  c.PlayUTurn();
  c.PlayAtPos(10);
  c.PlayPause();
  // PlayAgain and PlayPause give one message each. PlayUTurn and PlayAtPos add their own failure
  // after the driver's, which makes six messages from four calls.
  EXPECT_EQ(server.Events().Said(),
            (std::vector<std::string>{"Driver is Off", "Driver is Off", "U-Turn Failed",
                                      "Driver is Off", "Play at.. failed", "Driver is Off"}));
  EXPECT_EQ(server.Position(), 0);
}

TEST(PlayServer, ADeviceThatCannotBeOpenedFallsBackToWaveOutWhichThenFails) {
  ToneDocument doc({.toneSeconds = 1.0, .gapSeconds = 0});
  {
    // The stream engine cannot start: the wave-out engine is taken without a
    // look at the device, which shows at the buffer.
    ServerFixture server("", "alsa:no-such-device");
    // The result tells which engine was taken: 1 in the tests with a working device, 2 for
    // wave-out here, and 0 when the driver stays off, as in the second block.
    ASSERT_EQ(server.SwitchOn(doc), 2);
    // Released when it failed, and again as it was dropped.
    EXPECT_EQ(server.Events().Said(), (std::vector<std::string>{"Stopped", "Stopped"}));
    server.Events().events.clear();
    server.Load(doc);
    // The buffer's failure, and the device's reason for the author.
    std::vector<std::string> said = server.Events().Said();
    // This has to stop the test on a wrong count, since back() on an empty list is undefined.
    ASSERT_EQ(said.size(), 4u);
    // The device's reason in the middle of this text can vary, so the message is taken off the
    // list and only its beginning and end are checked. The other three are compared exactly.
    const std::string message = said.back();
    said.pop_back();
    EXPECT_EQ(said, (std::vector<std::string>{"Writing to Play Buffer", "Stopped",
                                              "Sound Buffer Failed"}));
    EXPECT_EQ(message.rfind("message: The sound device could not be used:\n", 0), 0u) << message;
    EXPECT_TRUE(message.ends_with(" | Play failed")) << message;
    server.Events().events.clear();
    // S_OK means only that the call was carried out; that nothing plays shows in the messages.
    ASSERT_EQ(server.Client().PlayAgain(), S_OK);
    EXPECT_EQ(server.Events().Said(), (std::vector<std::string>{"Play Failed", "Play Failed"}));
  }
  {
    // Only the stream engine allowed: the driver stays off.
    ServerFixture server("stream", "alsa:no-such-device");
    EXPECT_EQ(server.SwitchOn(doc), 0);
  }
}

TEST(PlayServer, CreatesNoSoundBufferBeforeTheClientCheck) {
  ToneDocument doc({.toneSeconds = 1.0, .gapSeconds = 0});
  ServerFixture server;
  // Leaving out SetConfig is the point here: the driver still switches on, but the client hasn't
  // been checked.
  ASSERT_EQ(server.SwitchOn(doc, /*setConfig=*/false), 1);
  server.Load(doc);
  EXPECT_EQ(server.Events().Said(),
            (std::vector<std::string>{"Writing to Play Buffer", "Stopped", "Done"}));
  server.Events().events.clear();
  ASSERT_EQ(server.Client().PlayAgain(), S_OK);
  EXPECT_EQ(server.Events().Said(), (std::vector<std::string>{"Play Failed", "Play Failed"}));
  // Half a second passes so that a device started by mistake would be heard. Even one with nothing
  // to play would leave silence in the recording.
  server.Advance(500);
  EXPECT_TRUE(server.HeardSamples().empty());

  // The process that started the server passes the check, whatever number it
  // passes; the answer stays.
  bool accepted = false;
  ASSERT_EQ(server.Client().SetConfig(12345, accepted), S_OK);
  EXPECT_TRUE(accepted);
  ASSERT_EQ(server.Client().SetConfig(-1, accepted), S_OK);
  EXPECT_TRUE(accepted);
  // The wave is loaded again because the first load, before the check, made no buffer to play
  // from.
  server.Load(doc);
  ASSERT_EQ(server.Client().PlayAgain(), S_OK);
  // The wave lasts 1000 ms; the other 100 leave room for its end to be reported.
  server.Advance(1100);
  EXPECT_TRUE(server.Events().Saw("Play Done"));
  // The samples are interleaved stereo, so half their number is the frames: at least 44,100 for
  // this one second. More are allowed, since a running device goes on with silence.
  EXPECT_GE(server.HeardSamples().size() / 2, static_cast<std::size_t>(doc.Frames()));
}

TEST(PlayServer, AChannelMadeByAnotherProcessDoesNotPassTheClientCheck) {
  // The channel is made here, the server started by a child of ours: its
  // peer is not the process that started it.
  int sv[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  const pid_t starter = ::fork();
  ASSERT_GE(starter, 0);
  if (starter == 0) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The server finds its channel at descriptor 3. The copy made by dup2 stays open across the
    // exec, although the pair was made close-on-exec.
    posix_spawn_file_actions_adddup2(&actions, sv[1], 3);
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    char* argv[] = {const_cast<char*>(PLAYD_BIN), nullptr};
    pid_t server = 0;
    // _exit leaves without running the exit handlers or flushing the buffers this child copied
    // from the test process.
    if (::posix_spawn(&server, PLAYD_BIN, &actions, nullptr, argv, environ) != 0) ::_exit(1);
    ::close(sv[0]);
    ::close(sv[1]);
    // The starter stays alive as the server's parent for as long as the server runs. Its own end
    // then tells the test that the server has ended too.
    int status = 0;
    ::waitpid(server, &status, 0);
    ::_exit(0);
  }
  ::close(sv[1]);
  // The call is written as a raw frame, because no client object owns this end of the channel.
  ASSERT_TRUE(SendAll(sv[0], FrameWriter(FrameType::Call).U16(10).I32(0).Finish()));
  FrameBuffer frames;
  std::optional<std::string> reply;
  // A stream may deliver the reply in pieces, so bytes are gathered until a whole frame can be
  // taken out.
  while (!reply) {
    char buf[256];
    const ssize_t n = ::recv(sv[0], buf, sizeof buf, 0);
    // The starter and this process have closed their copies of the other end, so a server that
    // ends early gives 0 here instead of a wait without end.
    ASSERT_GT(n, 0);
    frames.Append(std::string_view(buf, static_cast<std::size_t>(n)));
    reply = *frames.Next();
  }
  FrameReader in(*reply);
  // Fields are read in the order they were written, so those of no interest must still be read to
  // reach the status and the answer.
  ASSERT_TRUE(in.U8());
  ASSERT_TRUE(in.U16());
  // Failing the check isn't a failed call: the status is S_OK and the answer that follows is
  // false.
  EXPECT_EQ(*in.I32(), S_OK);
  ASSERT_TRUE(in.Str());
  EXPECT_FALSE(*in.Bool()) << "a stranger's channel was taken for the client's";
  ::close(sv[0]);
  int status = 0;
  ::waitpid(starter, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(PlayServer, RefusesAListNamingAFileOutsideTheWorkFolderAndTheTracks) {
  ToneDocument doc({.toneSeconds = 1.0, .gapSeconds = 0});
  ServerFixture server;
  ASSERT_EQ(server.SwitchOn(doc), 1);
  // The editor's own copy, with one name changed to a file of nobody's project.
  plx::Result<std::vector<audio::BlockListEntry>> entries =
      audio::ParseBlockListArray(doc.ArrayL());
  ASSERT_TRUE(entries);
  // The array begins with the number of elements after the first, then the number of entries. Each
  // entry is its name, as numbers, followed by six values.
  audio::BlockListArray bad{0, static_cast<std::int32_t>(entries->size())};
  for (std::size_t i = 0; i < entries->size(); ++i) {
    audio::BlockListEntry e = (*entries)[i];
    if (e.Kind == 4) e.FileName = "/etc/passwd";
    const std::vector<std::int32_t> name = audio::StringToLongArray(e.FileName);
    bad.insert(bad.end(), name.begin(), name.end());
    bad.insert(bad.end(),
               {e.SampleCount, e.Kind, e.FirstPos, e.FilePos, e.ChannelCount, e.BitsPerSample});
  }
  // The length is known only once the names are in. It doesn't count itself: an array of 50
  // elements begins with 49.
  bad[0] = static_cast<std::int32_t>(bad.size() - 1);
  ASSERT_EQ(server.Client().WriteWaveMemo(16, 2, 44'100, doc.Frames(), bad, doc.ArrayR()), S_OK);
  EXPECT_EQ(server.Events().Said(),
            (std::vector<std::string>{"Writing to Play Buffer", "Stopped",
                                      "File refused: /etc/passwd", "Sound Buffer Failed"}));
  for (const std::string& f : OpenFiles(server.Client().ServerPid()))
    EXPECT_EQ(f.find("/etc/passwd"), std::string::npos);
  server.Events().events.clear();
  ASSERT_EQ(server.Client().PlayAgain(), S_OK);
  // The refused list must leave nothing to play, not a wave with a part missing.
  EXPECT_TRUE(server.Events().Saw("message: Not ready | Do \"Play New\" first"));
}

TEST(PlayServer, ADamagedListIsAFailedCall) {
  ToneDocument doc({.toneSeconds = 1.0, .gapSeconds = 0});
  ServerFixture server;
  ASSERT_EQ(server.SwitchOn(doc), 1);
  audio::BlockListArray damaged = doc.ArrayL();
  // The count of entries now promises five more than the array holds. Unlike a bad format or a
  // refused file, which are told by messages, this fails the call itself.
  damaged[1] += 5;
  EXPECT_EQ(server.Client().WriteWaveMemo(16, 2, 44'100, doc.Frames(), damaged, doc.ArrayR()),
            E_FAIL);
  EXPECT_FALSE(server.Client().LastError().empty());
  // The server goes on.
  server.Load(doc);
  EXPECT_EQ(server.Client().PlayAgain(), S_OK);
}

TEST(PlayServer, HoldsTheEditorsFilesOnlyWhilePlaying) {
  ToneDocument doc;
  ServerFixture server;
  ASSERT_EQ(server.SwitchOn(doc), 1);
  server.Load(doc);
  // Links in the temporary folder's path are resolved, since a path spelled differently would
  // never match and the checks for no held files would pass without showing anything.
  const std::string root = std::filesystem::canonical(doc.Root()).string();
  auto holds = [&] {
    std::vector<std::string> held;
    for (const std::string& f : OpenFiles(server.Client().ServerPid()))
      if (f.find(root) != std::string::npos) held.push_back(f);
    return held;
  };
  EXPECT_TRUE(holds().empty()) << "loading opens nothing";
  ASSERT_EQ(server.Client().PlayAgain(), S_OK);
  // The document is 10 seconds long, nine of tone and one of silence from 3 to 4, so at 5 seconds
  // the server is in the middle of playing and past the gap.
  server.Advance(5000);
  EXPECT_FALSE(holds().empty()) << "a playing server reads the editor's files";
  ASSERT_EQ(server.Client().StopPlay(), S_OK);
  EXPECT_TRUE(holds().empty()) << ::testing::PrintToString(holds());
  ASSERT_EQ(server.Client().PlayAgainRev(), S_OK);
  server.Advance(5000);
  // There is no StopPlay before this: ReleaseFiles alone must let go of the files during play.
  ASSERT_EQ(server.Client().ReleaseFiles(), S_OK);
  EXPECT_TRUE(holds().empty()) << ::testing::PrintToString(holds());
  // And it never wrote, made or deleted one.
  EXPECT_TRUE(std::filesystem::exists(doc.TrackFile()));
}

TEST(PlayServer, ATempoSetBeforeAnyWaveIsHeldToTheWavesRate) {
  // 0 before a wave is loaded is kept as it is; played, it would divide by
  // zero: held to the slowest tempo, the wave plays at 100 samples a second.
  ToneDocument doc({.rate = 22'050, .toneSeconds = 1.0, .gapSeconds = 0});
  ServerFixture server;
  ASSERT_EQ(server.Client().PlayTempoFor(0.0f), S_OK);
  ASSERT_EQ(server.SwitchOn(doc), 1);
  server.Load(doc);
  ASSERT_EQ(server.Client().PlayAgain(), S_OK);
  EXPECT_TRUE(server.Events().Saw("Playing"));
  server.Advance(1000);
  EXPECT_EQ(server.Position(), 100);
  // A tempo of 2 plays the 22,050 Hz wave at 44,100 samples a second.
  ASSERT_EQ(server.Client().PlayTempoFor(2.0f), S_OK);
  // Playing again starts from the beginning, so the 100 samples already played don't count in the
  // next position.
  ASSERT_EQ(server.Client().PlayAgain(), S_OK);
  server.Advance(400);
  // 400 ms at 44,100 samples a second are 17,640. The whole wave of 22,050 takes 500 ms, so the
  // 200 ms that follow carry it past its end.
  EXPECT_EQ(server.Position(), 17'640);
  server.Advance(200);
  EXPECT_TRUE(server.Events().Saw("Play Done"));
}

TEST(PlayServer, AnEventRaisedBetweenCallsWaitsOnTheEventDescriptor) {
  // Real time: the end of a short play comes while the editor calls nothing.
  ToneDocument doc({.toneSeconds = 0.3, .gapSeconds = 0});
  ServerFixture server("", "virtual-realtime:");
  ASSERT_EQ(server.SwitchOn(doc), 1);
  server.Load(doc);
  // The editor's listener answers the end as its poll does: it stops the
  // server, from inside the event.
  struct Stopper final : PlayDllEvents {
    PlayDllClass* client = nullptr;
    std::vector<std::string> said;
    void MsgBoxOb(const std::string&, const std::string& Ttl) override {
      // The title is noted before StopPlay is called, because that call brings "Stopped" while
      // this one is still running; the order checked at the end depends on it.
      said.push_back(Ttl);
      if (Ttl == "Play Done") {
        EXPECT_EQ(client->StopPlay(), S_OK);
      }
    }
  } stopper;
  stopper.client = &server.Client();
  server.Client().Advise(&stopper);
  ASSERT_EQ(server.Client().PlayAgain(), S_OK);
  EXPECT_EQ(stopper.said, std::vector<std::string>{"Playing"});
  // One wake-up need not bring the end of play, so the test goes on waiting until that title has
  // been seen.
  while (std::find(stopper.said.begin(), stopper.said.end(), "Play Done") == stopper.said.end()) {
    pollfd p{server.Client().EventFd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, -1), 1);
    server.Client().DispatchEvents();
  }
  EXPECT_EQ(stopper.said, (std::vector<std::string>{"Playing", "Play Done", "Stopped"}));
  EXPECT_EQ(server.State(), 0);
}

// The parent of a process, as /proc shows it.
pid_t ParentOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The program's name stands in parentheses and may itself hold spaces or parentheses, so the
  // last one is looked for. From "12 (a) b) S 7" this leaves " S 7", whose second word is the
  // parent.
  const std::size_t close = stat.rfind(')');
  // A process that is gone gives an empty text, and so -1.
  if (close == std::string::npos) return -1;
  std::istringstream rest(stat.substr(close + 1));
  std::string state;
  pid_t parent = -1;
  rest >> state >> parent;
  return parent;
}

TEST(PlayServer, EndsWhenItsClientLetsGo) {
  ServerFixture server;
  const pid_t pid = server.Client().ServerPid();
  EXPECT_EQ(ParentOf(pid), ::getpid()) << "the server is the client's child";
  const std::optional<rusage> usage = server.Client().Release();
  ASSERT_TRUE(usage) << "the server was waited for";
  // Signal 0 only asks whether the process exists. One that has ended but wasn't waited for would
  // still be found, so this also shows that it was reaped.
  EXPECT_NE(::kill(pid, 0), 0) << "nothing is left running";
  EXPECT_EQ(server.Client().PlayAgain(), kServerUnavailable);
}

TEST(PlayServer, AServerThatDiesLeavesTheEditorStanding) {
  ToneDocument doc({.toneSeconds = 1.0, .gapSeconds = 0});
  ServerFixture server;
  ASSERT_EQ(server.SwitchOn(doc), 1);
  server.Load(doc);
  ASSERT_EQ(server.Client().PlayAgain(), S_OK);
  const pid_t pid = server.Client().ServerPid();
  // The descriptor is taken while the server is surely alive. It becomes readable when the process
  // ends, without reaping it, which is left for Release to do.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  ASSERT_GE(pidfd, 0);
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  pollfd p{pidfd, POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, -1), 1);
  ::close(pidfd);
  // Writing to the dead channel neither kills the editor nor hangs it: each
  // call answers that the server is gone.
  EXPECT_EQ(server.Client().StopPlay(), kServerUnavailable);
  EXPECT_FALSE(server.Client().LastError().empty());
  std::int32_t position = -1;
  EXPECT_EQ(server.Client().PlayCurrentPosition(position), kServerUnavailable);
  EXPECT_FALSE(server.Client().WaitForEvent());
  EXPECT_FALSE(server.Client().Connected());
  // The dead server is reaped, not left behind.
  EXPECT_TRUE(server.Client().Release());
  EXPECT_NE(::kill(pid, 0), 0);
}

TEST(PlayServer, EndsWhenItsClientDies) {
  int pipe[2];
  ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
  // Nothing is ever written to this pipe. The child keeps its own copy of the writing end, so its
  // read blocks until it is killed.
  int hold[2];
  ASSERT_EQ(::pipe2(hold, O_CLOEXEC), 0);
  const pid_t editor = ::fork();
  ASSERT_GE(editor, 0);
  if (editor == 0) {
    // An editor that starts its server and is then killed.
    PlayClientOptions options;
    options.program = PLAYD_BIN;
    options.sink = "virtual:";
    auto client = PlayDllClass::Create(options);
    if (!client) ::_exit(1);
    bool accepted = false;
    (*client)->SetConfig(0, accepted);
    const pid_t pid = (*client)->ServerPid();
    if (::write(pipe[1], &pid, sizeof pid) != sizeof pid) ::_exit(1);
    char c;
    while (::read(hold[0], &c, 1) < 0) {
    }
    ::_exit(0);
  }
  ::close(pipe[1]);
  pid_t serverPid = 0;
  // If the child can't start its server it exits, the pipe closes and this read returns 0, which
  // fails the test rather than hanging it.
  ASSERT_EQ(::read(pipe[0], &serverPid, sizeof serverPid), static_cast<ssize_t>(sizeof serverPid));
  // The server is a grandchild, which waitpid can't wait for, so its end is watched through a
  // pidfd.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, serverPid, 0));
  ASSERT_GE(pidfd, 0);
  ::kill(editor, SIGKILL);
  int status = 0;
  ::waitpid(editor, &status, 0);
  // The server sees its channel close and ends: its pidfd becomes readable.
  pollfd p{pidfd, POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, -1), 1);
  ::close(pidfd);
  ::close(pipe[0]);
  ::close(hold[0]);
  ::close(hold[1]);
}

}  // namespace
}  // namespace playdll::testing
