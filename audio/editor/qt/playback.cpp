/*
 * Plays ranges of the document by collecting a copy of them and handing its block lists to a
 * playback client. The click handlers set PlayRangeFrom and PlayRangeTo, PlayControl checks the
 * server and picks the command, MakeAndSendCopy builds the copy and SendCopy passes it on before
 * the play call. Poll has to be called repeatedly while pollTimer is set: it dispatches the
 * client's events, notices an ended server and updates the buttons. The client in use, dll_, may
 * be the owned server or one given to SetClient, so CheckServer and EndServer compare it with
 * own_.
 */
#include "audio/editor/qt/playback.h"

#include <algorithm>
#include <cmath>

#include "PlayDll/client/play_client.h"
#include "audio/editor/qt/view_model.h"
#include "audio/store/block_list_array.h"
#include "audio/store/block_store.h"
#include "audio/store/wave_document.h"
#include "platform/base/trace.h"
#include "platform/ui/prompter.h"

namespace audio::editor {

PlaybackControl::PlaybackControl(WaveViewModel& view, plx::Prompter& prompter)
    : view_(&view), prompter_(&prompter) {}

PlaybackControl::~PlaybackControl() { EndServer(); }

void PlaybackControl::SetClient(playdll::PlayDllClass* dll) {
  dll_ = dll;
  if (dll_) dll_->Advise(this);
}

void PlaybackControl::MsgBoxOb(const std::string& Msg, const std::string& Ttl) {
  if (Msg != playdll::kStatusReport) Message(Msg, Ttl);
}

void PlaybackControl::StartServer() {
  if (!startServer) return;
  own_ = startServer();
  SetClient(own_.get());
  // A new server knows none of the earlier settings, so the remembered folders and the loop switch
  // are sent before its driver is switched on.
  if (dll_) {
    for (const std::string& folder : allowed_) dll_->AllowTrackFolder(folder);
    dll_->LoopPlayON(loop_);
  }
  if (serverChanged) serverChanged();
  // Also called when no server came up, since SoundDriverSwitch then tells the author so.
  SoundDriverSwitch(true);
}

void PlaybackControl::AllowTrackFolder(const std::string& folder) {
  // A folder is remembered once, however often it is given, but a running server is told on every
  // call.
  if (std::find(allowed_.begin(), allowed_.end(), folder) == allowed_.end())
    allowed_.push_back(folder);
  if (dll_) dll_->AllowTrackFolder(folder);
}

void PlaybackControl::CheckServer() {
  if (!dll_ || dll_->Connected()) return;
  // Copied first, because the client it comes from may be destroyed a few lines below.
  const std::string why = dll_->LastError();
  if (dll_ == own_.get()) {
    own_->Release();  // the server has ended: this reaps it
    own_.reset();
  }
  dll_ = nullptr;
  soundEngine_ = 0;
  // With the copies gone, a later kPlayResend finds nothing to send and gives up in SendCopy.
  copyL_.reset();
  copyR_.reset();
  buttons_ = PlayButtons{};
  if (serverChanged) serverChanged();
  plx::Trace("PlaybackControl: " + why);
  // Shown last, with dll_ already null: a call to CheckServer that comes in while the message is
  // up returns at its first line, so the author is not told twice.
  Message("The playback server has ended (" + why + ").\nPlay starts it again.",
          std::string(audio::kEditorTitle));
}

void PlaybackControl::EndServer() {
  if (!own_) return;
  if (dll_ == own_.get()) dll_ = nullptr;
  own_->Release();
  own_.reset();
  soundEngine_ = 0;
  if (serverChanged) serverChanged();
}

void PlaybackControl::Message(const std::string& text, const std::string& title, int icon) {
  plx::MessageBoxRequest r;
  r.text = text;
  r.caption = title;
  r.icon = static_cast<plx::MessageIcon>(icon);
  prompter_->MessageBox(r);
}

void PlaybackControl::SoundDriverSwitch(bool on) {
  if (!on) {
    if (dll_) {
      std::int32_t h = 0;
      dll_->DxObj(h);
    }
    soundEngine_ = 0;
    return;
  }
  std::string why;
  // Goes in as 1 to ask for the driver and comes back as the engine in use; 1 and 2 count as
  // working, other values as off.
  std::int32_t h = 1;
  if (!dll_) {
    soundEngine_ = 0;
    why = "The playback server could not be started";
  } else if (plx::FAILED(dll_->DxObj(h))) {
    soundEngine_ = 0;
    why = dll_->LastError();
  } else {
    soundEngine_ = h;
  }
  if (soundEngine_ == 1 || soundEngine_ == 2) return;
  soundEngine_ = 0;
  Message(
      "There is an error initializing Sound Driver\n"
      "Check whether another application is using sound driver exclusively.\n"
      "If yes, put that off and then ON the Sound driver in Options window (Tools-Options menu).\n\n"
      "Other wise, if this problem persists you may need to reinstall DirectX7 or Sound Card's Driver",
      why);
}

std::int32_t PlaybackControl::State() const {
  std::int32_t s = 0;
  // A missing client and a failed query both read as stopped.
  if (dll_ && plx::FAILED(dll_->PlayRunningDx7State(s))) s = 0;
  return s;
}

bool PlaybackControl::SendCopy() {
  if (!dll_ || !copyL_) return false;
  plx::Result<audio::BlockListArray> left = audio::BlockListToLongArray(copyL_->Store(), copyL_->BuffBlocksGet());
  if (!left) {
    Message(left.Reason(), std::string(audio::kEditorTitle));
    return false;
  }
  // A mono copy still needs a second argument for WriteWaveMemo, so an empty array stands in for
  // the right channel.
  audio::BlockListArray right{0};
  if (copyChannels_ == 2 && copyR_) {
    plx::Result<audio::BlockListArray> r = audio::BlockListToLongArray(copyR_->Store(), copyR_->BuffBlocksGet());
    if (!r) {
      Message(r.Reason(), std::string(audio::kEditorTitle));
      return false;
    }
    right = std::move(*r);
  } else {
    copyR_.reset();
  }
  dll_->WriteWaveMemo(copyBits_, copyChannels_, PlayCopyRate, copyLength_, *left, right);
  buttons_.stop = true;
  return true;
}

bool PlaybackControl::MakeAndSendCopy(std::int32_t from, std::int32_t to, int channelMode) {
  audio::FileMemoClass& doc = view_->Document();
  // A zero at either end stands for the whole track.
  if (from == 0 || to == 0) {
    from = 1;
    to = doc.WavWaveINos();
  }
  copyBits_ = doc.WavFmtBits();
  PlayCopyRate = doc.WavFmtFreq();
  // The rate is tested first, which keeps the division defined. The shortest copy is 5 ms: at
  // 44100 Hz, 220 samples (4.99 ms) are refused and 221 (5.01 ms) pass.
  if (PlayCopyRate <= 0 || (static_cast<double>(to) - from + 1) / PlayCopyRate < 0.005) {
    PlayControl(kPlayStop);
    Message("The audio track is too small to play.", std::string(audio::kEditorTitle), 0x30);
    return false;
  }
  // Mark adds the server's position to this start, so it has to match the copy that is sent.
  PlayCopyStart = from;
  PlayCopyEnd = to;
  copyLength_ = to - from + 1;
  copyL_ = std::make_unique<audio::BlockCarrBuffClass>(doc.Store());
  copyR_ = std::make_unique<audio::BlockCarrBuffClass>(doc.Store());
  plx::Status made = doc.WaveCollectData_ForPlay(from, to, channelMode, *copyL_, *copyR_);
  // The right channel alone plays as the copy's only channel.
  if (channelMode == 2 && copyL_->WaveINos() == 0) std::swap(copyL_, copyR_);
  // Mode 0 keeps the document's channels; the other modes play a single one.
  copyChannels_ = channelMode == 0 ? doc.WavFmtChannel() : 1;
  if (!made) {
    Message(made.Reason(), std::string(audio::kEditorTitle));
    return false;
  }
  return SendCopy();
}

void PlaybackControl::PlayControl(int code, std::int32_t position) {
  audio::FileMemoClass& doc = view_->Document();
  const bool plays = code != kPlayStop && code != kPlayStopAndDrop;
  // Comes first so that an ended server has left dll_ null and the same command can start a new
  // one.
  CheckServer();
  if (plays && !dll_ && startServer) {
    StartServer();  // says why when it cannot
    if (soundEngine_ == 0) {
      RefreshButtons();
      return;
    }
  } else if (soundEngine_ == 0 && plays) {
    Message("Sound driver is off", "Play failed");
    if (!dll_) return;
  }
  // The two stop codes end here quietly when there is no client.
  if (!dll_) return;
  dll_->PlayTempoFor(1.0f);
  dll_->PlayTempoRev(1.0f);
  switch (code) {
    case kPlaySelection: {
      std::int32_t from = 1, to = doc.WavWaveINos(), mode = 0;
      if (!view_->GetSelectionRange(from, to, mode, 0)) {
        from = 1;
        to = doc.WavWaveINos();
      }
      PlayRangeFrom = from;
      PlayRangeTo = to;
      // Equal ends mean a cursor, not a range, and play on to the end of the track. PlayRangeTo
      // keeps the equal value, so a later kPlayRange applies the same rule.
      if (from == to) to = doc.WavWaveINos();
      if (!MakeAndSendCopy(from, to, mode)) return;
      dll_->PlayAgain();
      break;
    }
    case kPlayStop:
      dll_->StopPlay();
      break;
    case kPlayPauseOrContinue: {
      // States 1 and 2 pause, 3 continues, and a stopped server is left as it is.
      const std::int32_t s = State();
      if (s == 1 || s == 2) {
        dll_->PlayPause();
        dll_->UpdatePlayPosition();
      } else if (s == 3) {
        dll_->PlayContinue();
      }
      break;
    }
    case kPlayResend:
      // Sends the copy made earlier without collecting it again, so later edits of the document
      // are not picked up.
      if (!SendCopy()) return;
      dll_->PlayAgain();
      break;
    case kPlayStopAndDrop:
      dll_->StopPlay();
      copyL_.reset();
      copyR_.reset();
      break;
    case kPlayRange:
    case kPlayRangeAtPos: {
      std::int32_t from = PlayRangeFrom, to = PlayRangeTo;
      const int mode = view_->Document().WavFmtChannel() == 2 ? 0 : 1;
      if (from == to) to = doc.WavWaveINos();
      if (!MakeAndSendCopy(from, to, mode)) return;
      if (code == kPlayRange)
        dll_->PlayAgain();
      else
        dll_->PlayAtPos(position);
      break;
    }
    default:
      break;
  }
  RefreshButtons();
}

void PlaybackControl::RefreshButtons() {
  const std::int32_t s = State();
  buttons_.pauseShowsContinue = s == 3;
  buttons_.pause = s != 0;
  if (s != 0) {
    // Raised here to start the polling; Poll lowers it once the state reads 0.
    buttons_.pollTimer = true;
  } else {
    // Nothing plays (it could not start): the buttons of a stopped play.
    buttons_.stop = false;
    buttons_.playNew = buttons_.playSlid = buttons_.record = true;
  }
}

void PlaybackControl::PlayNewClick() {
  const std::int32_t n = view_->N();
  std::int32_t from, to;
  if (view_->SelStartPos() != view_->SelEndPos()) {
    from = view_->SelStartPos();
    to = view_->SelEndPos();
  } else {
    from = view_->CursorPos;
    // A cursor outside the document plays from the start. In an empty document this gives 1 to 0,
    // which the check below turns away.
    if (from < 1 || from > n) from = 1;
    to = n;
  }
  if (to > n || from < 1 || from >= to) return;
  PlayRangeFrom = from;
  PlayRangeTo = to;
  PlayControl(kPlayRange);
}

void PlaybackControl::PlaySlideClick() {
  const std::int32_t slide = view_->CurrentSlide;
  // The last entry closes the list and has no span to play.
  if (slide < 1 || slide > view_->SlideEntryCount() - 1) return;
  // A slide's end is the first position after it: a slide from 1 with end 48001 plays 1 .. 48000.
  const std::int32_t from = view_->StartPos(slide), to = view_->SlideEndPos(slide) - 1;
  if (to > view_->N() || from < 1 || from >= to) return;
  PlayRangeFrom = from;
  PlayRangeTo = to;
  PlayControl(kPlayRange);
}

void PlaybackControl::StopClick() {
  PlayControl(kPlayStop);
  // Cleared here as well, since the server's state may not yet read as stopped when PlayControl
  // refreshes the buttons.
  buttons_.stop = false;
}

void PlaybackControl::SetLoop(bool on) {
  // Kept even without a client, so that StartServer can pass it on.
  loop_ = on;
  if (loopStored) loopStored(on);
  if (dll_) dll_->LoopPlayON(on);
}

void PlaybackControl::Poll() {
  // Runs before CheckServer, so waiting events are handled before an ended client is dropped.
  if (dll_) dll_->DispatchEvents();
  CheckServer();
  const std::int32_t s = State();
  if (s == 0) {
    buttons_.pollTimer = false;
    buttons_.pause = buttons_.stop = false;
    buttons_.pauseShowsContinue = false;
    if (dll_) dll_->StopPlay();
    buttons_.playNew = buttons_.playSlid = buttons_.record = true;
  } else {
    buttons_.playNew = buttons_.playSlid = buttons_.record = false;
    buttons_.pause = buttons_.stop = true;
    buttons_.pauseShowsContinue = s == 3;
  }
}

PlayMark PlaybackControl::Mark() const {
  PlayMark m;
  if (!dll_) return m;
  std::int32_t pos = 0;
  dll_->PlayCurrentPosition(pos);
  // The server counts from the start of the copy: with a copy from 1001, its position 500 is 1501
  // in the document.
  const std::int64_t p = static_cast<std::int64_t>(PlayCopyStart) + pos;
  const std::int32_t s = State();
  if (s == 0 || PlayCopyRate <= 0) return m;
  const std::int64_t viewEnd = static_cast<std::int64_t>(view_->ViewStartPos()) + view_->ViewLength();
  double t;
  if (p >= view_->ViewStartPos() && p <= viewEnd) {
    // A position past the copy's end is drawn at the end. When the position is out of view, x
    // keeps its default and just the time label is filled in.
    const std::int64_t q = p >= PlayCopyEnd ? PlayCopyEnd : p;
    m.x = static_cast<int>(std::lround(view_->XOf(static_cast<double>(q))));
    t = static_cast<double>(q) / PlayCopyRate;
  } else {
    t = static_cast<double>(p) / PlayCopyRate;
  }
  m.label = SecondsToTimeText(t);
  return m;
}

void PlaybackControl::StopIfPlaying() {
  if (dll_ && State() != 0) dll_->StopPlay();
}

void PlaybackControl::ReleasePlayingFiles(bool originalsOnly) {
  if (!dll_) return;
  bool release = !originalsOnly;
  if (!release) {
    auto spans = [](const audio::BlockCarrBuffClass* c) {
      if (!c) return false;
      // One block of kind Original is enough to ask for the release; a copy made up of other
      // blocks keeps playing when originalsOnly is set.
      for (std::int32_t b : c->BuffBlocksGet())
        if (c->Store().Block(b).BlockKind == audio::Kind::Original) return true;
      return false;
    };
    release = spans(copyL_.get()) || (copyChannels_ == 2 && spans(copyR_.get()));
  }
  if (release) {
    dll_->ReleaseFiles();
    buttons_.pause = false;
  }
}

}  // namespace audio::editor
