/*
 * Runs one editing session from its command line to its exit code. The prompter, progress and
 * clipboard that the session points to are made before it, and the window lives in an inner block
 * so that it is gone before the session is closed. Playback, the commands and the window are
 * joined here by callbacks, and the event loop then drives them. Closing the window goes through
 * queryUnload, which asks about changes, stops playback and lets the files go; after the loop the
 * server is ended before the session gives up its work folder.
 */
#include "audio/editor/qt/editor_program.h"

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <memory>

#include <sys/socket.h>
#include <unistd.h>

#include "PlayDll/client/play_client.h"
#include "audio/editor/core/edit_commands.h"
#include "audio/editor/core/editor_settings.h"
#include "audio/editor/core/project.h"
#include "audio/editor/core/session.h"
#include "audio/editor/qt/desktop_clipboard.h"
#include "audio/editor/qt/editor_window.h"
#include "audio/editor/qt/robot.h"
#include "audio/editor/recorder/capture_source.h"
#include "audio/editor/recorder/qt/record_dialog.h"
#include "audio/editor/recorder/record_format.h"
#include "platform/base/trace.h"
#include "platform/ui/qt/qt_prompter.h"

namespace audio::editor {
namespace {

// The playback client as the editor makes it; nullptr when the server could
// not be started or refused the client (every play then says so).
std::unique_ptr<playdll::PlayDllClass> StartPlayback(EditorSession& session) {
  plx::Result<std::unique_ptr<playdll::PlayDllClass>> made = playdll::PlayDllClass::Create();
  if (!made) {
    plx::Trace("Main: the playback server could not be started: " + made.Reason());
    return nullptr;
  }
  std::unique_ptr<playdll::PlayDllClass> dll = std::move(*made);
  // Capped before the cast so that a large figure cannot wrap: 3000000000 becomes 2147483647.
  dll->MemorySizeToUse(static_cast<std::int32_t>(std::min<std::int64_t>(session.MemorySizeToUse(), INT32_MAX)));
  bool ok = false;
  dll->SetConfig(0, ok);
  // The refused client is destroyed on return, so the caller sees the same nullptr as for a server
  // that never started.
  if (!ok) return nullptr;
  dll->AppTmpDir(session.EditorWorkFolder().string());
  return dll;
}

// Answers true only when a recording was inserted, which makes the window's RunCommand redraw. The
// marker's blinking is held meanwhile and resumed only if it ran before.
bool RecordAndInsert(WaveEditorWindow& window, EditorSession& session) {
  const bool blinking = window.BlinkMarkerTimer().isActive();
  window.BlinkMarkerTimer().stop();
  const audio::EditorState& st = session.State();
  recorder::RecorderSetup setup;
  setup.format = recorder::RecordFormatOf(st.CurFmtChannel, st.CurFmtFreq, st.CurFmtBits);
  plx::Result<std::unique_ptr<recorder::CaptureSource>> source = recorder::MakeCaptureSourceFromEnvironment();
  // Without a source setup.source stays empty; the dialog is made all the same and its
  // FormInitilize decides whether it is shown.
  if (source) setup.source = std::move(*source);
  setup.newRecordFileName = [&session] { return session.Store().NewTempFileName("wav"); };
  setup.prompter = &session.Prompter();
  bool inserted = false;
  {
    // The dialog has a block of its own so that it is gone before the blinking resumes; the
    // insertion runs inside because the file name is read from the dialog.
    recorder::RecordDialog dialog(std::move(setup), &window);
    if (dialog.FormInitilize()) dialog.exec();
    if (dialog.OkClicked()) inserted = window.InsertFile(dialog.RecordFileName());
  }
  if (blinking) window.BlinkMarkerTimer().start();
  return inserted;
}

// SIGTERM and SIGINT (the desktop letting go of a running editor) end the
// run through the event loop, so the closing sequence removes the work
// folder; no question is asked then.
int g_signalPipe[2] = {-1, -1};

// A signal handler may call only async-signal-safe functions. write is one, so the handler just
// leaves a byte in the socket pair and the event loop does the rest.
void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

std::unique_ptr<QSocketNotifier> CatchTermination(std::function<void()> onSignal) {
  // The pair is made once and reused by a later call; -1 marks it as not made. If it cannot be
  // made, the handlers are not installed and the answer is nullptr.
  if (g_signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
    return nullptr;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
  auto notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
  QObject::connect(notifier.get(), &QSocketNotifier::activated, [onSignal = std::move(onSignal)] {
    char byte = 0;
    // One byte is taken for each activation. If two signals came, the second byte keeps the socket
    // readable and the notifier fires again.
    [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
    onSignal();
  });
  return notifier;
}

}  // namespace

int RunEditorProgram(const std::vector<std::string>& arguments) {
  plx::SetTraceProgramName("TessalyAudio");
  const CommandText command = ParseCommandLine("", arguments);
  plx::Trace("Main: Command line is " + command.text);
  if (command.kind == CommandText::Kind::Embedding) return 0;

  plx::QtPrompter prompter;
  plx::SetDefaultPrompter(&prompter);
  ForwardingProgress progress;
  DesktopClipboard clipboard;
  SessionOptions options;
  options.prompter = &prompter;
  options.progress = &progress;
  options.clipboard = &clipboard;
  PlaybackControl* playing = nullptr;  // the window's, while it is open
  // playing is captured by reference because the session starts before the window exists: the call
  // does nothing until playing is set below, and nothing again once it is cleared.
  options.stopPlayback = [&playing] {
    if (playing) playing->StopIfPlaying();
  };
  plx::Result<std::unique_ptr<EditorSession>> started = EditorSession::Start(std::move(options));
  if (!started) {
    // The prompter is a local object, so the default pointer to it must be cleared on this way out
    // as on the last one.
    plx::SetDefaultPrompter(nullptr);
    return 2;
  }
  EditorSession& session = **started;

  int code = 0;
  {
    WaveEditorWindow window(session);
    prompter.SetMainWindow(&window);
    progress.SetTarget(&window.Progress());
    PlaybackControl& playback = window.Playback();
    playing = &playback;
    playback.startServer = [&session] { return StartPlayback(session); };
    // The server's events (and its end) are watched on its channel.
    QSocketNotifier* events = nullptr;
    playback.serverChanged = [&] {
      if (events) {
        events->setEnabled(false);
        events->deleteLater();  // maybe from its own signal
        events = nullptr;
      }
      if (playdll::PlayDllClass* dll = playback.Client()) {
        events = new QSocketNotifier(dll->EventFd(), QSocketNotifier::Read, &window);
        QObject::connect(events, &QSocketNotifier::activated, &window, [&playback, &window] {
          // The client is asked for at each event and not kept, since a server change can replace
          // it or leave none.
          if (playdll::PlayDllClass* client = playback.Client()) client->DispatchEvents();
          playback.CheckServer();
          window.ApplyPlayButtons();
        });
      }
    };
    playback.loopStored = [&session](bool on) {
      session.Settings().Write(section::kSetting, key::kLoopOn, on ? "1" : "0");
    };
    playback.SetLoop(session.LoopOn());
    window.SetLoopONOFF();

    // A project that fails to load shows no window and runs no event loop, but still passes
    // through the shutdown steps below.
    if (!OpenProject(session, command.text)) {
      code = 1;
    } else {
      playback.AllowTrackFolder(session.Project().TargetFolder.string());
      EditorCommands commands;
      commands.save = [&session] {
        // A failed save says why itself ("Error Saving") and keeps what it
        // could not write; nothing is left to do here.
        if (const plx::Status saved = SaveProject(session); !saved)
          plx::Trace("Save: " + saved.Reason());
        // False tells RunCommand that the wave needs no redraw.
        return false;
      };
      commands.insertRecording = [&window, &session] { return RecordAndInsert(window, session); };
      bool closing = false, terminated = false;
      commands.queryUnload = [&] {
        // Once closing is agreed, a second query answers yes without asking or stopping anything
        // again.
        if (closing) return true;
        // Translated as the window's own texts are.
        if (!terminated && !QueryClose(session, [](const char* text) {
              return WaveEditorWindow::tr(text).toStdString();
            }))
          return false;
        closing = true;
        playback.PlayControl(kPlayStopAndDrop);
        playback.ReleasePlayingFiles(false);
        if (playback.SoundEngine() != 0) playback.SoundDriverSwitch(false);
        return true;
      };
      window.SetCommands(std::move(commands));
      window.show();
      window.UpdateSlideList();
      window.Refresh_Wave_View();
      QApplication::setOverrideCursor(Qt::WaitCursor);
      playback.StartServer();
      QApplication::restoreOverrideCursor();
      std::unique_ptr<QSocketNotifier> termination = CatchTermination([&] {
        plx::Trace("Main: ended by a signal");
        terminated = true;
        // A modal dialog runs an event loop of its own, so it is closed first to let that loop
        // return; the window then closes with terminated set and no question.
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        window.close();
      });
      StartRobotFromEnvironment(window);
      QApplication::exec();
    }
    // Cleared first, so that ending the server cannot make a new notifier on a window about to go.
    playback.serverChanged = nullptr;
    playback.EndServer();  // before the work folder it reads goes
    playing = nullptr;
    progress.SetTarget(nullptr);
    prompter.SetMainWindow(nullptr);
  }
  session.Close();
  if (!session.UnsavedAudioFolder().empty())
    plx::Trace("Main: the unsaved narration stays in " + session.UnsavedAudioFolder().string());
  plx::SetDefaultPrompter(nullptr);
  return code;
}

}  // namespace audio::editor
