// Playback control of the narration editor, without Qt: the play commands
// (PlayControl), the play copy sent to the playback server, the toolbar's
// button states, the 40 ms position poll and the play position mark, the loop
// switch and the sound driver switch. The server is reached through the
// client PlayDllClass (PlayDll/client); without a client (the server could
// not be started) every command says "Sound driver is off" and does nothing.
//
// With startServer given, the control starts the server itself and owns it:
// a server that ends by itself is reaped and the author told once, and the
// next play command starts a new one (with the folders it may read and the
// loop switch). A play that cannot be heard always says why: the driver is
// off, or the server's message with the device's reason.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PlayDll/client/play_client.h"
#include "audio/store/channel_list.h"

namespace plx {
class Prompter;
}

namespace audio::editor {

class WaveViewModel;

// PlayControl's command codes.
enum PlayCode : int {
  kPlaySelection = 1,
  kPlayStop = 2,
  kPlayPauseOrContinue = 3,
  kPlayResend = 5,
  kPlayStopAndDrop = 6,
  kPlayRange = 11,
  kPlayRangeAtPos = 13,
};

struct PlayButtons {
  bool playNew = true, playSlid = true, record = true;
  bool pause = false, stop = false;
  bool pauseShowsContinue = false;
  bool pollTimer = false;
};

struct PlayMark {
  int x = -2;  // -2: out of sight
  std::string label;
};

// The server's messages (MsgBoxOb) reach the author through the control's
// prompter; status reports ("S2") are not shown.
class PlaybackControl final : public playdll::PlayDllEvents {
 public:
  PlaybackControl(WaveViewModel& view, plx::Prompter& prompter);
  ~PlaybackControl() override;

  // The client (not owned; its messages come here); nullptr: the server
  // could not be started.
  void SetClient(playdll::PlayDllClass* dll);
  playdll::PlayDllClass* Client() const { return dll_; }

  // Starts a playback server set up for the editor (memory, client check,
  // work folder, messages), or nullptr when none can be started.
  std::function<std::unique_ptr<playdll::PlayDllClass>()> startServer;
  // Told when the server changed (started, or gone): the program watches the
  // new one's events.
  std::function<void()> serverChanged;
  // Starts a server through startServer and switches its driver on (a
  // message when that fails).
  void StartServer();
  // A folder whose tracks the server may read, kept for a server started later.
  void AllowTrackFolder(const std::string& folder);
  // A server that ended by itself is reaped, the author told once, and the
  // control left without one (the next play command starts another).
  void CheckServer();
  // Ends the server the control started and waits for it.
  void EndServer();

  // True switches the server's output on (a message when it fails).
  void SoundDriverSwitch(bool on);
  std::int32_t SoundEngine() const { return soundEngine_; }

  void PlayControl(int code, std::int32_t position = 0);
  // The play toolbar's buttons.
  void PlayNewClick();
  void PlaySlideClick();
  void PauseClick() { PlayControl(kPlayPauseOrContinue); }
  void StopClick();
  // The loop button; `stored` is told the new switch (LoopOn).
  void SetLoop(bool on);
  bool Loop() const { return loop_; }
  std::function<void(bool)> loopStored;

  // The position poll: answers the button states; the timer runs while
  // pollTimer is true.
  void Poll();
  PlayMark Mark() const;
  const PlayButtons& Buttons() const { return buttons_; }
  // The server's state: 0 stopped, 1 or 2 playing, 3 paused.
  std::int32_t State() const;

  // The file commands' stop before they read or write files.
  void StopIfPlaying();
  void ReleasePlayingFiles(bool originalsOnly);

  // Dll_MsgBoxOb: a message of the server shown, a status report not.
  void MsgBoxOb(const std::string& Msg, const std::string& Ttl) override;

  std::int32_t PlayRangeFrom = 0, PlayRangeTo = 0;
  std::int32_t PlayCopyStart = 0, PlayCopyEnd = 0, PlayCopyRate = 0;

 private:
  bool MakeAndSendCopy(std::int32_t from, std::int32_t to, int channelMode);
  bool SendCopy();
  void RefreshButtons();
  void Message(const std::string& text, const std::string& title, int icon = 0);

  WaveViewModel* view_;
  plx::Prompter* prompter_;
  playdll::PlayDllClass* dll_ = nullptr;
  std::unique_ptr<playdll::PlayDllClass> own_;  // the server StartServer started
  std::vector<std::string> allowed_;
  std::int32_t soundEngine_ = 0;
  bool loop_ = false;
  PlayButtons buttons_;
  std::unique_ptr<audio::BlockCarrBuffClass> copyL_, copyR_;
  std::int32_t copyBits_ = 0, copyChannels_ = 0, copyLength_ = 0;
};

}  // namespace audio::editor
