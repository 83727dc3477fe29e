/*
 * Keeps a loaded wave sounding by refilling a looping buffer half by half, and ends it by a
 * countdown. PutON makes the buffer and CreateSoundBuffer sizes it and ties the refills to its
 * cursor; PlayMe and PlayAtCurrentPosition need both, and start a run through StartRun. From then
 * on the event loop drives: Refill brings in segments until the shared state says the sound is
 * ending, then arms the timer whose EndTick stops or restarts the play.
 */
#include "PlayDll/stream_engine.h"

#include <algorithm>
#include <exception>

#include "PlayDll/fill.h"
#include "platform/base/numbers.h"
#include "platform/base/trace.h"

namespace playdll {

// host_ is declared before s_ and end_timer_, so both are built from the member; the parameter has
// been moved from by then.
StreamEngine::StreamEngine(EngineHost host)
    : host_(std::move(host)),
      s_(host_.state),
      end_timer_(host_.loop.NewTimer([this] { EndTick(); })) {}

StreamEngine::~StreamEngine() { ReleaseDirectSound(); }

bool StreamEngine::PutON() {
  try {
    std::unique_ptr<PcmSink> sink = host_.sinks.Make(SinkRoad::Events);
    // Only a probe: the sink is closed again and handed to the buffer, which opens it at the rate
    // of the wave.
    if (plx::Status s = sink->Open(44100, 2); !s) {
      plx::Trace("stream engine", s.Reason());
      ReleaseDirectSound();
      return false;
    }
    sink->Close();
    buffer_ = std::make_unique<StreamBuffer>(host_.loop, std::move(sink));
    return true;
  } catch (const std::exception& e) {
    plx::Trace("stream engine", e.what());
    ReleaseDirectSound();
    return false;
  }
}

void StreamEngine::ReleaseDirectSound() {
  StopPlay();
  buffer_.reset();
  s_.PlayState = kStopped;
  buffer_active_ = false;
}

float StreamEngine::Tempo() const {
  const float tempo = s_.Direction == -1 ? s_.TempoRev : s_.TempoFor;
  // Loaded waves have their tempos clamped; this guards the division.
  return tempo > 0.0f ? tempo : 1.0f;
}

void StreamEngine::ComputeFrequency() {
  if (s_.Direction != 1 && s_.Direction != -1) return;
  s_.Frequency = plx::CLng(static_cast<double>(Tempo()) * s_.WaveRate);
}

// EndMs is time at tempo 1, so it is divided by the tempo: 2001 at tempo 2 gives 1000.5, plus 1,
// armed as 1002 ms. A fresh countdown replaces whatever a pause had remembered.
void StreamEngine::ArmEndTimer() {
  end_timer_->Arm(plx::CLng(s_.EndMs / static_cast<double>(Tempo()) + 1.0));
  s_.PauseMs = 0;
  paused_end_ms_.reset();
}

bool StreamEngine::CreateSoundBuffer() {
  try {
    if (s_.PlayState != kStopped) StopPlay();
    SetGeometry(s_);
    if (!buffer_) throw std::runtime_error("no sound device");
    if (plx::Status st = buffer_->Create(s_.WaveChannels, s_.WaveRate, s_.BufferBytes); !st)
      throw std::runtime_error(st.Reason());
    s_.PlayState = kStopped;
    // Cursor at 0 means half 1 is sounding and half 2 is free. Offset 0 is also reported at Play,
    // which is how half 2 gets its first sound after StartRun has filled only half 1. The last
    // byte marks a full turn of the buffer, held pending for UpdatePlayPosition.
    buffer_->SetNotificationPositions({
        {0, [this] { Refill(2); }},
        {s_.HalfBytes, [this] { Refill(1); }},
        {static_cast<std::int64_t>(s_.BufferBytes) - 1, [this] { ++pending_wraps_; }},
    });
    buffer_active_ = true;
    device_trouble_.clear();
    return true;
  } catch (const std::exception& e) {
    plx::Trace("sound buffer", e.what());
    device_trouble_ = e.what();
    host_.Status("Play Buffer - Failed");
    return false;
  }
}

// The common end of a start: segment 1 of PlayBuffer in half 1, played from
// its first byte at the frequency of the direction.
void StreamEngine::StartRun() {
  // Callers set StartPos and StartOffset and clear EndMs first, so an EndMs above 0 further down
  // comes from this fill: the rest of the sound fits in half 1 and the countdown starts with the
  // play.
  FillPlaySegment(s_, 1);
  buffer_->WriteBuffer(0, std::span<const std::int16_t>(
                              s_.PlayBuffer.data(), static_cast<std::size_t>(s_.SegmentSamples)));
  s_.EndOfData = false;
  cycles_ = 0;
  pending_wraps_ = 0;
  buffer_->SetCurrentPosition(0);
  buffer_->SetFrequency(s_.Frequency);
  if (plx::Status st = buffer_->Play(); !st) throw std::runtime_error(st.Reason());
  if (s_.EndMs > 0) ArmEndTimer();
}

bool StreamEngine::PlayMe() {
  try {
    if (!buffer_) throw std::runtime_error("no sound device");
    if (s_.PlayState != kStopped) StopBuffer();
    s_.StartPos = 1;
    s_.EndMs = 0;
    s_.StartOffset = 0;
    ComputeFrequency();
    StartRun();
    if (s_.LoopPlayON) {
      s_.PlayState = kPlayingLoop;
      host_.Status("Playing Loop");
    } else {
      s_.PlayState = kPlaying;
      host_.Status("Playing");
    }
    buffer_active_ = true;
    return true;
  } catch (const std::exception& e) {
    plx::Trace("PlayMe", e.what());
    host_.Status("Play Failed");
    return false;
  }
}

bool StreamEngine::PlayAtCurrentPosition() {
  if (!buffer_) throw std::runtime_error("no sound device");
  StopBuffer();
  // StartPos counts along the direction of play, from 1: backwards in 10,000 frames, Position 1000
  // becomes 9001. The upper clamp runs first, so that an empty wave still yields 1.
  std::int64_t start =
      s_.Direction == -1 ? static_cast<std::int64_t>(s_.WaveFrames) - s_.Position + 1 : s_.Position;
  if (start > s_.WaveFrames) start = s_.WaveFrames;
  if (start < 1) start = 1;
  s_.StartPos = static_cast<std::int32_t>(start);
  ComputeFrequency();
  s_.StartOffset = s_.StartPos - 1;
  s_.EndMs = 0;
  StartRun();
  if (s_.LoopPlayON) {
    s_.PlayState = kPlayingLoop;
    host_.Status("Playing Loop" + std::to_string(loop_count_));
  } else {
    s_.PlayState = kPlaying;
    host_.Status("Playing");
  }
  buffer_active_ = true;
  return true;
}

bool StreamEngine::UTurn() {
  if (!buffer_) throw std::runtime_error("no sound device");
  // The cursor must be turned into Position under the old direction, before the flip.
  UpdatePlayPosition();
  StopBuffer();
  s_.Direction = s_.Direction == -1 ? 1 : -1;
  // PlayAtCurrentPosition turns Position into StartPos for the new direction.
  return PlayAtCurrentPosition();
}

void StreamEngine::Refill(int segment) {
  if (busy_) return;
  busy_ = true;
  const std::int64_t halfStart = segment == 1 ? 0 : s_.HalfBytes;
  auto source = [&] {
    return std::span<const std::int16_t>(
        s_.PlayBuffer.data() + (segment == 1 ? 0 : s_.SegmentSamples),
        static_cast<std::size_t>(s_.SegmentSamples));
  };
  try {
    // Once the end is known, a notification means the cursor has entered the half with the last
    // sound, so the countdown starts. For 80,000 frames at 8000 Hz the refill at 4 s brings the
    // last 16,000 and leaves EndMs at 2001; the one at 8 s arms 2002 ms.
    if (s_.EndMs < 1 && !s_.EndOfData) {
      // Either way the half gets the segment: sound, or (nothing more to
      // read) the silence the fill left, so that no old sound of the half is
      // heard before the end timer stops the play.
      if (!FillPlaySegment(s_, segment)) s_.EndOfData = true;
      buffer_->WriteBuffer(halfStart, source());
    } else {
      ArmEndTimer();
    }
  } catch (const std::exception& e) {
    // A block that cannot be read ends the sound where it was read up to.
    plx::Trace("refill", e.what());
    // With EndMs at 0 the next notification arms just 1 ms, so the play stops as the cursor enters
    // the silent half.
    s_.EndOfData = true;
    s_.EndMs = 0;
    std::vector<std::int16_t> silence(static_cast<std::size_t>(s_.SegmentSamples), 0);
    buffer_->WriteBuffer(halfStart, silence);
  }
  busy_ = false;
}

void StreamEngine::EndTick() {
  end_timer_->Disable();
  if (s_.LoopPlayON) {
    const std::int32_t remembered = loop_count_;
    PlayMe();
    loop_count_ = remembered + 1;
    host_.Status("Playing Loop" + std::to_string(loop_count_));
  } else {
    loop_count_ = 0;
    StopBuffer();
    host_.Status("Play Done");
  }
  s_.PauseMs = 0;
}

void StreamEngine::UpdatePlayPosition() {
  if (!buffer_) return;
  const std::int64_t cursor = buffer_->GetCurrentPosition();
  // A turn notified by the buffer is added only once the cursor is seen to have jumped back; added
  // any earlier, it would put the position a whole buffer too far.
  if (cursor < last_play_cursor_) {
    cycles_ += pending_wraps_;
    pending_wraps_ = 0;
  }
  const std::int64_t played = cursor / buffer_->BlockAlign() + s_.BufferFrames * cycles_;
  last_play_cursor_ = cursor;
  const std::int64_t at = s_.StartOffset + played;
  if (s_.Direction == 1)
    s_.Position = static_cast<std::int32_t>(at);
  else if (s_.Direction == -1)
    s_.Position = static_cast<std::int32_t>(s_.WaveFrames - at + 1);
}

void StreamEngine::PlayPause() {
  if (buffer_active_ && buffer_) buffer_->Stop();
  s_.PlayState = kPaused;
  if (end_timer_->Enabled()) {
    end_timer_->Disable();
    const std::int64_t counted = host_.loop.NowMs() - end_timer_->ArmedAtMs();
    s_.PauseMs = counted;
    // With 2002 ms armed and 1200 gone, 802 are left. The tempo is kept with them because
    // milliseconds depend on it: resumed at tempo 2, 802 become 401.
    paused_end_ms_ = std::max<std::int64_t>(0, end_timer_->IntervalMs() - counted);
    paused_tempo_ = Tempo();
  }
}

void StreamEngine::PlayContinue() {
  if (!buffer_) throw std::runtime_error("no sound device");
  ComputeFrequency();
  buffer_->SetFrequency(s_.Frequency);
  if (plx::Status st = buffer_->Play(); !st) throw std::runtime_error(st.Reason());
  if (paused_end_ms_) {
    // What was left of the countdown, at the tempo now in force: the rest of
    // the sound plays out, and the timer stops it before the next half.
    const double left = static_cast<double>(*paused_end_ms_) * paused_tempo_ / Tempo();
    end_timer_->Arm(std::max<std::int64_t>(1, plx::CLng(left)));
    paused_end_ms_.reset();
  }
  s_.PlayState = s_.LoopPlayON ? kPlayingLoop : kPlaying;
  buffer_active_ = true;
}

// Stops without telling the client, so that starts and turns can use it; StopPlay adds the status.
bool StreamEngine::StopBuffer() {
  if (buffer_active_ && buffer_) buffer_->Stop();
  end_timer_->Disable();
  paused_end_ms_.reset();
  s_.PlayState = kStopped;
  buffer_active_ = false;
  return true;
}

bool StreamEngine::StopPlay() {
  const bool ok = StopBuffer();
  host_.Status("Stopped");
  return ok;
}

void StreamEngine::Refresh() {
  if (buffer_) buffer_->Pump();
}

}  // namespace playdll
