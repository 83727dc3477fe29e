// The narration recorder's dialog as a model without Qt: it opens the input
// device in the document's format, records on a capture thread of its own
// into the recording file, shows the level of each channel and the recorded
// duration, and on "Done" completes the file so that the editor inserts it
// (RecordFileName, OkClicked).
//
// The view binds the controls to View(), calls the handlers on clicks, calls
// Tick when OnDataReady fired (from the capture thread: the view posts the
// call to its own thread) and redraws on OnChanged. Tick is the only place
// where recorded frames are handled: written to the file, measured, counted.
// A stalled view loses nothing while the capture ring holds out (5 s); a
// longer stall becomes silence of the lost length in the file, and the view
// says how much was lost.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/editor/recorder/capture_source.h"
#include "audio/editor/recorder/capturer.h"
#include "audio/editor/recorder/record_file.h"
#include "audio/editor/recorder/record_format.h"

namespace plx {
class Prompter;
class ProcessRunner;
}  // namespace plx

namespace recorder {

inline constexpr const char* kAppTitle = "Timeline Audio Editor";

struct RecorderSetup {
  // CurFmtChannel, CurFmtFreq, CurFmtBits of the editor (see RecordFormatOf).
  RecordFormat format;
  // The device; nullptr when the system has none (the dialog then says so).
  std::unique_ptr<CaptureSource> source;
  // A new name in the editor's work folder for the recording file: the
  // store's NewTempFileName("wav").
  std::function<std::string()> newRecordFileName;
  // Messages; nullptr: the process's default prompter.
  plx::Prompter* prompter = nullptr;
  // Starts the recording source program; nullptr: the default runner.
  plx::ProcessRunner* runner = nullptr;
  // The PATH the source program is looked up in; empty: the environment's.
  std::string pathValue;
  // Seconds of sound the capture ring holds while the view does not take it.
  double ringSeconds = Capturer::kDefaultRingSeconds;
  // The most sample data the recording file takes (a WAV file's limit);
  // at that size the recording stops and says so.
  std::int64_t maxFileBytes = RecordFile::kMaxDataBytes;
};

// What the dialog shows: its texts, which buttons are enabled, the levels.
struct RecorderView {
  std::string FormatLine = "Stereo, 00000 Hz, 0 Bits";
  std::string SupportLine = "Support for this format?";
  bool SupportVisible = true;
  bool SupportWarning = false;  // red
  std::string DurationLine = "0.0";
  std::string StatusLine = "Ready To Record";
  std::string StartCaption = "Start";
  std::string StartTag = "0";
  bool StartEnabled = true;
  bool DoneEnabled = true;
  bool CancelEnabled = true;
  bool SourceEnabled = true;
  // The right level box is in use (white) or not (grey).
  bool RightActive = false;
  // Levels as sample magnitudes, 0 .. LevelMax.
  std::int32_t LevelLeft = 0;
  std::int32_t LevelRight = 0;
  std::int32_t LevelMax = 32767;
  // What the recording lost while the editor was busy; "" when nothing.
  std::string LostLine;
  bool Hidden = false;
};

// A stretch of silence the recording holds in place of lost sound.
struct LostStretch {
  std::int64_t position = 0;  // 0-based frame in the file
  std::int64_t frames = 0;
};

class RecorderModel {
 public:
  explicit RecorderModel(RecorderSetup setup);
  // Closes the device (the recording file is left as it is).
  ~RecorderModel();
  RecorderModel(const RecorderModel&) = delete;
  RecorderModel& operator=(const RecorderModel&) = delete;

  // Prepares the dialog and opens the device; false (after a message) when
  // the dialog cannot be shown.
  bool FormInitilize();
  // The buttons. Start: starts, or stops when recording (its caption then
  // "Stop").
  void StartClick();
  void DoneClick();
  void CancelClick();
  // "Recording Source & Volume": the recording source and volume program.
  void SourceClick();
  // The window closed some other way (its close box, Escape): a recording in
  // progress is stopped and, as with Cancel, its file deleted.
  void CloseRequested();
  // Closing the form: the device is closed.
  void QueryUnload();
  // Handles what the capture thread delivered.
  void Tick();

  const RecorderView& View() const { return view_; }
  bool OkClicked() const { return ok_clicked_; }
  const std::string& RecordFileName() const { return record_file_name_; }
  bool Recording() const { return recording_; }
  std::int64_t FramesRecorded() const { return frames_recorded_; }
  std::int64_t LostFrames() const { return lost_frames_; }
  const std::vector<LostStretch>& Lost() const { return lost_; }
  const RecordFormat& Format() const { return format_; }
  // The time from the newest frame's capture to the end of the Tick that
  // showed it.
  std::chrono::nanoseconds LastViewLatency() const { return last_latency_; }
  // The capture thread's ring (nullptr before Start).
  const Capturer* Capture() const { return capturer_.get(); }

  // Called after every change of View() (the view redraws).
  void OnChanged(std::function<void()> hook) { on_changed_ = std::move(hook); }
  // Called on the capture thread when frames wait for Tick.
  void OnDataReady(std::function<void()> hook) { on_data_ready_ = std::move(hook); }

 private:
  void Changed();
  void Message(const std::string& text);
  void StopRecording();
  // Writes what the capture thread delivered; the message for the user
  // when the recording has to stop ("" when it goes on).
  std::string HandleTaken(Taken taken);
  void UpdateLostText();

  RecorderSetup setup_;
  RecordFormat format_;
  RecorderView view_;
  std::function<void()> on_changed_;
  std::function<void()> on_data_ready_;
  bool device_open_ = false;
  bool recording_ = false;
  bool ok_clicked_ = false;
  std::string record_file_name_;
  RecordFile file_;
  std::unique_ptr<Capturer> capturer_;
  std::int64_t frames_recorded_ = 0;
  std::int64_t lost_frames_ = 0;
  std::vector<LostStretch> lost_;
  bool failure_reported_ = false;
  bool file_failed_ = false;
  std::chrono::nanoseconds last_latency_{0};
};

// The message texts of the device's faults.
std::string OpenFaultText(const DeviceStatus& status);
std::string StartFaultText(const DeviceStatus& status);

}  // namespace recorder
