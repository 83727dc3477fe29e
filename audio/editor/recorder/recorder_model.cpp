/*
 * Takes one narration from opening the device to a finished or deleted file, and keeps the view
 * that the dialog shows. FormInitilize must succeed before StartClick, which makes the file and
 * the capturer. Each Tick then moves captured pieces into the file through HandleTaken, and
 * StopRecording drains what is left. DoneClick completes the file and CancelClick deletes it; both
 * set Hidden, which ends the dialog.
 */
#include "audio/editor/recorder/recorder_model.h"

#include <algorithm>
#include <cstdlib>

#include "audio/editor/recorder/source_program.h"
#include "platform/base/trace.h"
#include "platform/process/process.h"
#include "platform/ui/prompter.h"

namespace recorder {

namespace {

constexpr const char* kOpenFailed = "(Open audio device for recording - failed)";
constexpr const char* kPrepareFailed = "(Prepare recording buffer - Failed)";
constexpr const char* kRecordingFailed = "(Recording - failed)";

// The device's texts common to opening and starting; "" for the faults
// each of them tells in its own way.
std::string DeviceFaultText(DeviceFault fault) {
  switch (fault) {
    case DeviceFault::OutOfRange:
      return "Specified device identifier is out of range.";
    case DeviceFault::Busy:
      return "Device already in use.";
    case DeviceFault::NoDriver:
      return "No device driver is present.";
    case DeviceFault::NoMemory:
      return "Unable to allocate or lock memory.";
    case DeviceFault::BadFormat:
      return "Attempted to open with an unsupported waveform-audio format.";
    case DeviceFault::BadHandle:
      return "Specified device handle is invalid.";
    case DeviceFault::InvalidParameter:
      return "Invalid parameter passed";
    default:
      return {};
  }
}

}  // namespace

// BadHandle and InvalidParameter get the general text here, with the device's detail on a second
// line when there is one, although DeviceFaultText has words for them that are used on starting.
std::string OpenFaultText(const DeviceStatus& status) {
  switch (status.fault) {
    case DeviceFault::NoDevice:
      return "Audio Device not found";
    case DeviceFault::BadHandle:
    case DeviceFault::InvalidParameter:
    case DeviceFault::Other:
    case DeviceFault::None:
      return "Unable to open audio device." + (status.detail.empty() ? "" : "\n" + status.detail);
    default:
      return DeviceFaultText(status.fault);
  }
}

std::string StartFaultText(const DeviceStatus& status) {
  // Tested first because DeviceFaultText has no text for NoDevice and would let it fall through to
  // the device's detail.
  if (status.fault == DeviceFault::NoDevice) return "No device driver is present.";
  if (std::string text = DeviceFaultText(status.fault); !text.empty()) return text;
  // A fault of no listed kind is still told: the device's own words.
  return status.detail.empty() ? "The sound input failed." : status.detail;
}

RecorderModel::RecorderModel(RecorderSetup setup)
    : setup_(std::move(setup)), format_(setup_.format) {}

// The dialog's destructor may have called this already; device_open_ then keeps the source from
// being closed twice.
RecorderModel::~RecorderModel() { QueryUnload(); }

void RecorderModel::Changed() {
  if (on_changed_) on_changed_();
}

void RecorderModel::Message(const std::string& text) {
  plx::Prompter& prompter = setup_.prompter ? *setup_.prompter : plx::DefaultPrompter();
  plx::MessageBoxRequest request;
  request.text = text;
  request.caption = kAppTitle;
  prompter.MessageBox(request);
}

bool RecorderModel::FormInitilize() {
  record_file_name_.clear();
  ok_clicked_ = false;
  view_.DoneEnabled = false;
  view_.FormatLine = FormatText(format_);
  // Shared ending of each refusal: the message is shown first, then the view is hidden, and the
  // false goes straight back to the caller.
  auto refuse = [this](const std::string& text) {
    Message(std::string(kOpenFailed) + "\n" + text);
    view_.Hidden = true;
    Changed();
    return false;
  };
  // Tested before anything else because the steps below use the source.
  if (!setup_.source) return refuse(OpenFaultText(DeviceStatus::Fail(DeviceFault::NoDevice, "")));
  if (!format_.Usable())
    return refuse(OpenFaultText(DeviceStatus::Fail(DeviceFault::BadFormat, "")));
  const DeviceStatus opened = setup_.source->Open(format_);
  if (!opened.Ok()) {
    plx::Trace("recording device not opened", setup_.source->Name(), opened.detail);
    return refuse(OpenFaultText(opened));
  }
  // Set only after a successful Open, so QueryUnload closes nothing that was not opened.
  device_open_ = true;
  // An empty answer means the source cannot say, and the support line stays as it was. A plain no
  // shows the warning but does not forbid recording.
  if (const std::optional<bool> takes = setup_.source->TakesFormat(format_)) {
    view_.SupportVisible = !*takes;
    if (!*takes) {
      view_.SupportLine = "Format not supported";
      view_.SupportWarning = true;
    }
  }
  frames_recorded_ = 0;
  view_.RightActive = format_.channels == 2;
  view_.LevelLeft = view_.LevelRight = 0;
  Changed();
  return true;
}

void RecorderModel::StartClick() {
  // The same button starts and stops; the tag "1" means a recording is running.
  if (view_.StartTag == "1") {
    StopRecording();
    return;
  }
  // StopRecording leaves StartEnabled false, so after one recording this returns and the file
  // cannot be replaced by a second.
  if (!device_open_ || !view_.StartEnabled) return;
  const std::string name = setup_.newRecordFileName ? setup_.newRecordFileName() : std::string();
  if (name.empty()) {
    Message("There is no folder to record into.");
    return;
  }
  // The file is made before the view changes: if that fails, the dialog stays ready for another
  // try.
  plx::Result<RecordFile> file = RecordFile::Create(name, format_, setup_.maxFileBytes);
  if (!file) {
    Message(file.Reason());
    return;
  }
  file_ = std::move(*file);
  // Set only once the file exists, because CancelClick takes a name as the sign that there is a
  // file to discard.
  record_file_name_ = name;
  view_.StartTag = "1";
  view_.StartCaption = "Stop";
  view_.DoneEnabled = view_.CancelEnabled = view_.SourceEnabled = false;
  recording_ = true;
  frames_recorded_ = lost_frames_ = 0;
  lost_.clear();
  failure_reported_ = file_failed_ = false;
  view_.DurationLine = "0.0";
  view_.LostLine.clear();
  // Full scale for the level boxes: 127 at 8 bits, 32767 at 16.
  view_.LevelMax = format_.MaxSample();

  capturer_ = std::make_unique<Capturer>(*setup_.source, format_, setup_.ringSeconds);
  // Given before Start, since the capture thread may have frames waiting as soon as it runs.
  capturer_->OnCaptured(on_data_ready_);
  const DeviceStatus started = capturer_->Start();
  if (started.Ok()) {
    view_.StatusLine = "Recording";
  } else {
    plx::Trace("recording not started", setup_.source->Name(), started.detail);
    Changed();
    Message(std::string(kPrepareFailed) + "\n" + StartFaultText(started));
  }
  Changed();
}

void RecorderModel::StopRecording() {
  view_.StartTag = "0";
  view_.StartEnabled = false;
  view_.StartCaption = "Start/Stop";
  // A Tick posted earlier may still arrive after this; it finds recording_ false and does nothing.
  recording_ = false;
  if (capturer_) {
    // Stopped before the last Take, so that no frame can enter the ring after it has been emptied.
    capturer_->Stop();
    // What the ring still holds belongs to the recording (a fault found now
    // was already told, or is told by the caller).
    HandleTaken(capturer_->Take());
  }
  view_.DoneEnabled = view_.CancelEnabled = view_.SourceEnabled = true;
  view_.StatusLine = "Recording Done";
  view_.LevelLeft = view_.LevelRight = 0;
  Changed();
}

void RecorderModel::Tick() {
  if (!recording_ || !capturer_) return;
  const std::string fault = HandleTaken(capturer_->Take());
  if (fault.empty()) {
    Changed();
    return;
  }
  // Stopped before the message: its box runs the event loop, and the
  // recording must not go on behind it.
  StopRecording();
  Message(fault);
}

// Writes the pieces in order and updates duration, levels and lost time. Returns the text of a
// fault to be told, or an empty string when there is none or it was told before.
std::string RecorderModel::HandleTaken(Taken taken) {
  // After a failed write the file takes nothing more (the fault was told).
  if (file_failed_) return {};
  const int ch = format_.channels;
  // -1 means no sample was seen, so the level shown before stays; a peak of 0 is real silence and
  // lowers it.
  std::int32_t peakL = -1, peakR = -1;
  plx::Status written;
  for (CapturePiece& piece : taken.pieces) {
    // The file's own count before and after tells how much was really written, even when it fills
    // up in the middle of a piece.
    const std::int64_t before = file_.Frames();
    if (piece.silence > 0) {
      written = file_.AppendSilence(piece.silence);
      if (const std::int64_t n = file_.Frames() - before; n > 0) {
        // Kept as start frame and length within the recording, counting only the silence that
        // reached the file.
        lost_.push_back(LostStretch{before, n});
        lost_frames_ += n;
      }
    } else {
      written = file_.Append(piece.samples);
      const std::size_t frames = static_cast<std::size_t>(file_.Frames() - before);
      // Runs over the written frames only: if 100 of 480 fitted, the peaks come from those 100.
      for (std::size_t i = 0; i < frames; ++i) {
        peakL = std::max<std::int32_t>(peakL,
                                       std::abs(static_cast<std::int32_t>(piece.samples[i * ch])));
        if (ch == 2)
          peakR = std::max<std::int32_t>(
              peakR, std::abs(static_cast<std::int32_t>(piece.samples[i * ch + 1])));
      }
    }
    frames_recorded_ = file_.Frames();
    // Later pieces are left out, as they would follow a gap in the sound.
    if (!written) break;
  }
  view_.DurationLine = SecondsText(frames_recorded_, format_.rate);
  // The absolute value of -32768 is 32768, one above full scale, so it is cut to 32767.
  if (peakL >= 0) view_.LevelLeft = std::min(peakL, format_.MaxSample());
  if (peakR >= 0) view_.LevelRight = std::min(peakR, format_.MaxSample());
  UpdateLostText();
  // A time point of zero counts as no capture time, and the last latency is kept.
  if (!taken.pieces.empty() && taken.newestCapturedAt.time_since_epoch().count() != 0)
    last_latency_ = std::chrono::steady_clock::now() - taken.newestCapturedAt;
  if (!written) {
    // Tick answers this fault with StopRecording, which calls HandleTaken again; the flag makes
    // that call return at once instead of writing or telling it twice.
    file_failed_ = true;
    return written.Reason();
  }
  // A device fault is told once per recording, and after a write fault, which returns above.
  if (!taken.failure.Ok() && !failure_reported_) {
    failure_reported_ = true;
    return std::string(kRecordingFailed) + "\n" + StartFaultText(taken.failure);
  }
  return {};
}

void RecorderModel::UpdateLostText() {
  view_.LostLine =
      lost_frames_ > 0
          ? "Lost while the editor was busy: " + SecondsText(lost_frames_, format_.rate) +
                " s (silence in its place)"
          : std::string();
}

void RecorderModel::DoneClick() {
  if (!view_.DoneEnabled) return;
  view_.Hidden = true;
  // Stays false unless Finish succeeds, so the caller does not insert an incomplete file.
  ok_clicked_ = false;
  if (file_.IsOpen()) {
    if (plx::Status s = file_.Finish(); !s) {
      file_.Discard();
      // The dialog closes first and the message follows. The reason is held in s, so discarding
      // the file does not lose it.
      Changed();
      Message(s.Reason());
      return;
    }
    // Must be set before Changed, during which the dialog reads it to choose between accepted and
    // rejected.
    ok_clicked_ = true;
  }
  Changed();
}

void RecorderModel::CancelClick() {
  if (!view_.CancelEnabled) return;
  // The name itself is kept after the file is gone, so callers must ask OkClicked before using it.
  if (!record_file_name_.empty()) file_.Discard();
  ok_clicked_ = false;
  view_.Hidden = true;
  Changed();
}

void RecorderModel::CloseRequested() {
  // After Done the file keeps its path and Cancel stays enabled, so without this test a late close
  // request would delete the finished recording.
  if (view_.Hidden) return;
  // Needed before CancelClick, which returns at once while a recording keeps Cancel disabled;
  // stopping enables it again.
  if (recording_) StopRecording();
  CancelClick();
}

void RecorderModel::SourceClick() {
  if (!view_.SourceEnabled) return;
  plx::ProcessRunner& runner = setup_.runner ? *setup_.runner : plx::DefaultProcessRunner();
  std::string pathValue = setup_.pathValue;
  // A path given in the setup wins over the environment; an unset PATH counts as empty, since a
  // string cannot be made from null.
  if (pathValue.empty()) {
    const char* path = std::getenv("PATH");
    pathValue = path ? path : "";
  }
  if (const std::string text = StartSourceProgram(runner, pathValue); !text.empty()) Message(text);
}

void RecorderModel::QueryUnload() {
  // The capture thread reads from the source, so it must end before the source is closed. Calling
  // this again closes nothing twice.
  if (capturer_) capturer_->Stop();
  recording_ = false;
  if (device_open_ && setup_.source) setup_.source->Close();
  device_open_ = false;
}

}  // namespace recorder
