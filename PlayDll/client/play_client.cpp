/*
 * Starts the playback server as a child process and turns each member call into a frame on a
 * socket pair. A member builds its frame with CallOf, and Call sends it and runs Receive until a
 * reply is in reply_; events that arrive meanwhile wait in events_. Deliver hands them to the
 * listener once no call is waiting. DispatchEvents and WaitForEvent use Receive and Deliver
 * without sending anything. When the channel fails, Gone closes it, and later calls answer
 * kServerUnavailable at once.
 */
#include "PlayDll/client/play_client.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "PlayDll/server_main.h"
#include "platform/base/paths.h"
#include "platform/process/spawn.h"

namespace playdll {

namespace {

using plx::E_FAIL;
using plx::S_OK;

std::filesystem::path DefaultProgram() { return plx::ProgramDir() / "tessaly-audio-playd"; }

}  // namespace

plx::Result<std::unique_ptr<PlayDllClass>> PlayDllClass::Create(const PlayClientOptions& options) {
  const std::filesystem::path program =
      options.program.empty() ? DefaultProgram() : options.program;
  if (::access(program.c_str(), X_OK) != 0)
    return plx::Failure{"no playback server at " + program.string()};

  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
    return plx::Failure{std::string("no channel for the playback server: ") + std::strerror(errno)};
  int child = sv[1];
  // dup2 onto the same number would keep the close-on-exec flag.
  if (child == kChannelFd) {
    // The copy gets a number above kChannelFd, so the dup2 in the child goes between two different
    // numbers and clears the flag.
    child = ::fcntl(sv[1], F_DUPFD_CLOEXEC, kChannelFd + 1);
    ::close(sv[1]);
  }

  std::vector<std::string> args{program.string()};
  if (!options.sink.empty()) args.push_back("--sink=" + options.sink);
  if (!options.engines.empty()) args.push_back("--engines=" + options.engines);

  // The server gets its end of the channel on descriptor 3, nothing on its
  // input and output, the caller's error stream for its diagnostics, and no
  // other descriptor of ours.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, child, kChannelFd);
  // File actions run in the order they were added, so this must follow the dup2: the descriptor
  // copied there may itself lie in the range closed here.
  posix_spawn_file_actions_addclosefrom_np(&actions, kChannelFd + 1);
  plx::Result<plx::WatchedChild> server =
      plx::WatchedChild::Start(program, std::move(args), &actions);
  // Once the parent's copy of the child's end is closed too, the server's exit shows as end of
  // stream on sv[0].
  posix_spawn_file_actions_destroy(&actions);
  ::close(child);
  if (!server) {
    ::close(sv[0]);
    return plx::Failure{server.Reason()};
  }
  return std::unique_ptr<PlayDllClass>(new PlayDllClass(sv[0], std::move(*server)));
}

PlayDllClass::~PlayDllClass() { Release(); }

std::optional<rusage> PlayDllClass::Release() {
  // Skipped when Gone or an earlier Release has already closed the channel; the destructor runs
  // this again after an explicit Release.
  if (fd_ >= 0) {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    fd_ = -1;
  }
  // The server lets go of everything and ends when it sees the channel
  // close; one that does not within 5 s is ended.
  const std::optional<plx::WatchedChild::Ended> ended = server_.End(0, std::chrono::seconds(5));
  if (!ended) return std::nullopt;
  return ended->usage;
}

// Closes the channel but does not wait for the child; that stays with Release. The return value
// lets a caller record the loss and answer with its code in one step.
HRESULT PlayDllClass::Gone(const std::string& why) {
  last_error_ = "the playback server is gone: " + why;
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  return kServerUnavailable;
}

bool PlayDllClass::Receive(bool block) {
  if (fd_ < 0) return false;
  for (;;) {
    // Whole frames already here first.
    for (;;) {
      plx::Result<std::optional<std::string>> next = frames_.Next();
      if (!next) {
        Gone(next.Reason());
        return false;
      }
      // No whole frame is left in the buffer; a partial one stays there until more bytes are
      // appended.
      if (!*next) break;
      FrameReader in(**next);
      const auto type = in.U8();
      if (type && *type == static_cast<std::uint8_t>(FrameType::Event)) {
        auto msg = in.Str();
        auto ttl = in.Str();
        // An event whose two strings cannot both be read is dropped, and the channel stays open.
        if (msg && ttl) events_.emplace_back(std::move(*msg), std::move(*ttl));
      } else if (type && *type == static_cast<std::uint8_t>(FrameType::Reply)) {
        reply_ = std::move(**next);
      }
      // One frame is enough to end the wait: from here on only bytes that have already arrived are
      // read.
      block = false;
    }
    if (!block) {
      // Not waiting (or a frame came): take what has arrived, and stop.
      pollfd p{fd_, POLLIN, 0};
      // A closed channel also makes poll report the descriptor, so the recv below finds the end
      // even when not blocking.
      if (::poll(&p, 1, 0) <= 0) return true;
    }
    char buf[65536];
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n > 0) {
      frames_.Append(std::string_view(buf, static_cast<std::size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    Gone(n == 0 ? "its channel closed" : std::strerror(errno));
    return false;
  }
}

void PlayDllClass::Deliver() {
  // A listener may call the client, whose Call ends here again. The nested run returns at once and
  // the outer loop delivers any new events, so they keep their order and the listener is not
  // entered twice.
  if (delivering_ || depth_ > 0) return;
  delivering_ = true;
  while (!events_.empty()) {
    // Moved out and removed before the listener runs, since a call made by the listener can add to
    // the queue.
    std::pair<std::string, std::string> e = std::move(events_.front());
    events_.pop_front();
    if (listener_) listener_->MsgBoxOb(e.first, e.second);
  }
  delivering_ = false;
}

HRESULT PlayDllClass::Call(FrameWriter& call, std::string* results) {
  if (fd_ < 0) {
    last_error_ = "the playback server is gone";
    return kServerUnavailable;
  }
  ++depth_;
  // A reply left from before must not be taken for the answer to this call.
  reply_.reset();
  HRESULT hr = S_OK;
  if (!SendAll(fd_, call.Finish())) {
    hr = Gone(std::strerror(errno));
  } else {
    while (!reply_)
      if (!Receive(true)) break;
    // The reply is tested, not Receive's result: a server that answers and closes at once makes
    // Receive fail with the reply already stored, and that reply still counts.
    if (!reply_) {
      hr = kServerUnavailable;
    } else {
      FrameReader in(*reply_);
      // The frame's type and slot are known already: only their presence counts.
      const bool head = in.U8().Ok() && in.U16().Ok();
      const auto code = in.I32();
      auto text = in.Str();
      // The server's own code is passed on unchanged; a reply too short to hold one becomes
      // E_FAIL. Whatever follows the error text is the member's results.
      hr = head && code ? *code : E_FAIL;
      last_error_ = text ? *text : std::string();
      if (results) *results = std::string(in.Rest());
    }
    reply_.reset();
  }
  // Must come before Deliver, which does nothing while a call is under way. A listener's own calls
  // may replace last_error_, but hr stays the result of this call.
  --depth_;
  Deliver();
  return hr;
}

void PlayDllClass::DispatchEvents() {
  // The result is not needed: Gone has recorded a lost channel, and events queued before the loss
  // are still delivered.
  Receive(false);
  Deliver();
}

bool PlayDllClass::WaitForEvent() {
  while (events_.empty())
    if (!Receive(true)) break;
  // Noted before Deliver empties the queue. An event that came just before the channel closed
  // still gives true.
  const bool any = !events_.empty();
  Deliver();
  return any;
}

namespace {

FrameWriter CallOf(Member m) {
  FrameWriter w(FrameType::Call);
  w.U16(static_cast<std::uint16_t>(m));
  return w;
}

}  // namespace

HRESULT PlayDllClass::DxObj(std::int32_t& MFrmHwnd) {
  FrameWriter w = CallOf(Member::DxObj);
  w.I32(MFrmHwnd);
  std::string out;
  const HRESULT hr = Call(w, &out);
  // On a failure or an unreadable result the caller's number stays as it was passed in.
  if (hr == S_OK) {
    FrameReader r(out);
    if (auto v = r.I32()) MFrmHwnd = *v;
  }
  return hr;
}

HRESULT PlayDllClass::PlayCurrentPosition(std::int32_t& value) {
  FrameWriter w = CallOf(Member::PlayCurrentPosition);
  std::string out;
  const HRESULT hr = Call(w, &out);
  if (hr == S_OK) {
    FrameReader r(out);
    if (auto v = r.I32()) value = *v;
  }
  return hr;
}

HRESULT PlayDllClass::PlayRunningDx7State(std::int32_t& value) {
  FrameWriter w = CallOf(Member::PlayRunningDx7State);
  std::string out;
  const HRESULT hr = Call(w, &out);
  if (hr == S_OK) {
    FrameReader r(out);
    if (auto v = r.I32()) value = *v;
  }
  return hr;
}

HRESULT PlayDllClass::SetConfig(std::int32_t NewConfig, bool& accepted) {
  FrameWriter w = CallOf(Member::SetConfig);
  w.I32(NewConfig);
  std::string out;
  const HRESULT hr = Call(w, &out);
  // Cleared whatever the outcome, so a failed call cannot leave an old true in the caller's
  // variable.
  accepted = false;
  if (hr == S_OK) {
    FrameReader r(out);
    if (auto v = r.Bool()) accepted = *v;
  }
  return hr;
}

HRESULT PlayDllClass::WriteWaveMemo(std::int32_t FmtBits, std::int32_t FmtChannal,
                                    std::int32_t FmtFriq, std::int32_t WaveNos,
                                    const std::vector<std::int32_t>& BlkInLstL,
                                    const std::vector<std::int32_t>& BlkInLstR) {
  FrameWriter w = CallOf(Member::WriteWaveMemo);
  // Written in the order of the parameters, both arrays last; the server has to read them in the
  // same order.
  w.I32(FmtBits).I32(FmtChannal).I32(FmtFriq).I32(WaveNos).Array(BlkInLstL).Array(BlkInLstR);
  return Call(w);
}

// For members with neither arguments nor results: the frame holds only the slot, and the HRESULT
// is the whole answer.
#define PLAYDLL_PLAIN(name)               \
  HRESULT PlayDllClass::name() {          \
    FrameWriter w = CallOf(Member::name); \
    return Call(w);                       \
  }
PLAYDLL_PLAIN(PlayAgain)
PLAYDLL_PLAIN(PlayAgainRev)
PLAYDLL_PLAIN(PlayUTurn)
PLAYDLL_PLAIN(ReleaseFiles)
PLAYDLL_PLAIN(StopPlay)
PLAYDLL_PLAIN(PlayContinue)
PLAYDLL_PLAIN(UpdatePlayPosition)
PLAYDLL_PLAIN(PlayPause)
#undef PLAYDLL_PLAIN

HRESULT PlayDllClass::PlayAtPos(std::int32_t Pos) {
  FrameWriter w = CallOf(Member::PlayAtPos);
  w.I32(Pos);
  return Call(w);
}

HRESULT PlayDllClass::PlayAtPosRev(std::int32_t Pos) {
  FrameWriter w = CallOf(Member::PlayAtPosRev);
  w.I32(Pos);
  return Call(w);
}

HRESULT PlayDllClass::MemorySizeToUse(std::int32_t bytes) {
  FrameWriter w = CallOf(Member::MemorySizeToUse);
  w.I32(bytes);
  return Call(w);
}

HRESULT PlayDllClass::LoopPlayON(bool on) {
  FrameWriter w = CallOf(Member::LoopPlayON);
  w.Bool(on);
  return Call(w);
}

HRESULT PlayDllClass::PlayTempoFor(float tempo) {
  FrameWriter w = CallOf(Member::PlayTempoFor);
  w.F32(tempo);
  return Call(w);
}

HRESULT PlayDllClass::PlayTempoRev(float tempo) {
  FrameWriter w = CallOf(Member::PlayTempoRev);
  w.F32(tempo);
  return Call(w);
}

HRESULT PlayDllClass::AppTmpDir(const std::string& folder) {
  FrameWriter w = CallOf(Member::AppTmpDir);
  w.Str(folder);
  return Call(w);
}

HRESULT PlayDllClass::AllowTrackFolder(const std::string& folder) {
  FrameWriter w = CallOf(Member::AllowTrackFolder);
  w.Str(folder);
  return Call(w);
}

// Called outside a listener, this delivers the events that arrive ahead of the reply before it
// returns, so a test can check them straight afterwards.
HRESULT PlayDllClass::AdvanceClock(std::int32_t ms) {
  FrameWriter w = CallOf(Member::AdvanceClock);
  w.I32(ms);
  return Call(w);
}

}  // namespace playdll
