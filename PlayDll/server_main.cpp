/*
 * Runs the playback server: a poll loop takes frames off the one channel, lets the Dispatcher turn
 * each into a call on PlayDllServer, and sends the reply back. Events raised by the server go
 * through the same Channel queue as the replies, which keeps them in the order they were made. The
 * sinks' descriptors are polled in the same loop, and due work runs between calls, so no locking
 * is needed. When the channel is closed, for whatever reason, the loop ends and the server is shut
 * down.
 */
#include "PlayDll/server_main.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "PlayDll/loop.h"
#include "PlayDll/pcm_sink.h"
#include "PlayDll/play_server.h"
#include "PlayDll/protocol.h"
#include "platform/base/trace.h"
#include "platform/com/hresult.h"

namespace playdll {

namespace {

using plx::E_FAIL;
using plx::E_INVALIDARG;
using plx::HRESULT;
using plx::S_OK;

// The server's end of the channel: frames in, replies and events out. Writes
// never wait: what the socket does not take now waits in a queue that the
// loop sends when the socket has room.
class Channel {
 public:
  // The descriptor is only borrowed: there is no destructor that closes it.
  explicit Channel(int fd) : fd_(fd) {}
  int Fd() const { return fd_; }
  bool Closed() const { return closed_; }
  bool WantsOut() const { return !out_.empty(); }

  // The frame joins the end of the queue even when the socket has room, so it cannot overtake
  // bytes still waiting or land in the middle of a frame sent in part. Once the channel is closed,
  // frames are dropped without a word.
  void Send(const std::string& frame) {
    if (closed_) return;
    out_ += frame;
    Flush();
    // A client that reads nothing for this long is gone.
    if (out_.size() > (64u << 20)) closed_ = true;
  }

  // Sends until the queue is empty or the socket is full. A full socket is no error: the rest
  // stays in out_, WantsOut turns true, and the poll loop asks for POLLOUT.
  void Flush() {
    while (!closed_ && !out_.empty()) {
      const ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0) {
        if (errno == EINTR) continue;
        // Any other error means the connection is of no more use; closing ends the poll loop.
        if (errno != EAGAIN && errno != EWOULDBLOCK) closed_ = true;
        return;
      }
      out_.erase(0, static_cast<std::size_t>(n));
    }
  }

  // Reads what has arrived into the frame buffer; false when the peer is gone.
  bool Read(FrameBuffer& frames) {
    char buf[65536];
    for (;;) {
      const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) {
        frames.Append(std::string_view(buf, static_cast<std::size_t>(n)));
        continue;
      }
      // An orderly end from the peer. Bytes read in earlier rounds are already in frames, so the
      // caller can still serve the calls that came before it.
      if (n == 0) return false;
      if (errno == EINTR) continue;
      // Having nothing more to read is the normal way out and counts as open.
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
  }

  void MarkClosed() { closed_ = true; }

 private:
  int fd_;
  bool closed_ = false;
  std::string out_;
};

// The one peer is the process that started the server, as the kernel saw
// it when the socket pair was made.
bool PeerIsParent(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  // Both ids must match. If the parent has exited, getppid names the process that adopted this
  // one, and the check fails.
  return cred.pid == ::getppid() && cred.uid == ::getuid();
}

// Decodes a call, runs it on the server and encodes the answer. It holds references only, so the
// server and the loop must outlive it.
class Dispatcher {
 public:
  Dispatcher(PlayDllServer& server, EventLoop& loop) : server_(server), loop_(loop) {}

  // Serves one call; the reply frame.
  std::string Serve(std::string_view payload) {
    FrameReader in(payload);
    const auto type = in.U8();
    // Read even if the type failed, which does no harm: both results are tested together below,
    // before either is used.
    const auto member = in.U16();
    if (!type || *type != static_cast<std::uint8_t>(FrameType::Call) || !member)
      return Failed(0, E_INVALIDARG, "not a call");
    const auto m = static_cast<Member>(*member);
    try {
      // Kept apart from the reply because the result code and error text come before the results
      // on the wire and are known only after the call. If the call fails, whatever was written
      // here is thrown away.
      FrameWriter results(FrameType::Reply);  // only its fields are sent
      if (const plx::Status s = Call(m, in, results); !s)
        return Failed(*member, E_INVALIDARG, s.Reason());
      return FrameWriter(FrameType::Reply)
          .U16(*member)
          .I32(S_OK)
          .Str("")
          .Raw(results.Fields())
          .Finish();
    } catch (const std::exception& e) {
      // An exception from a member becomes an E_FAIL reply, so one failed call does not end the
      // process. Unreadable arguments and unknown members give E_INVALIDARG instead.
      plx::Trace(MemberName(m), e.what());
      return Failed(*member, E_FAIL, e.what());
    }
  }

 private:
  // A failed reply ends after the error text, with no result fields; a reader must look at the
  // code before it reads on.
  static std::string Failed(std::uint16_t member, HRESULT code, const std::string& text) {
    return FrameWriter(FrameType::Reply).U16(member).I32(code).Str(text).Finish();
  }

  // Runs the member with the arguments read; its results go to r.
  plx::Status Call(Member m, FrameReader& in, FrameWriter& r) {
    // Leaves v untouched on failure and hands the reason up, so each case can return it at once.
    auto i32 = [&](std::int32_t& v) -> plx::Status {
      auto x = in.I32();
      if (!x) return plx::Failure{x.Reason()};
      v = *x;
      return {};
    };
    switch (m) {
      case Member::DxObj: {
        std::int32_t h = 0;
        if (auto s = i32(h); !s) return s;
        // DxObj takes its argument by reference, so the value is sent back as an out-argument even
        // if it did not change.
        server_.DxObj(h);
        r.I32(h);
        break;
      }
      case Member::PlayCurrentPosition:
        r.I32(server_.PlayCurrentPosition());
        break;
      case Member::PlayAgain:
        server_.PlayAgain();
        break;
      case Member::PlayAgainRev:
        server_.PlayAgainRev();
        break;
      case Member::PlayRunningDx7State:
        r.I32(server_.PlayRunningDx7State());
        break;
      case Member::PlayUTurn:
        server_.PlayUTurn();
        break;
      case Member::PlayAtPos:
      case Member::PlayAtPosRev: {
        std::int32_t pos = 0;
        if (auto s = i32(pos); !s) return s;
        m == Member::PlayAtPos ? server_.PlayAtPos(pos) : server_.PlayAtPosRev(pos);
        break;
      }
      case Member::ReleaseFiles:
        server_.ReleaseFiles();
        break;
      case Member::SetConfig: {
        std::int32_t v = 0;
        if (auto s = i32(v); !s) return s;
        r.Bool(server_.SetConfig(v));
        break;
      }
      case Member::StopPlay:
        server_.StopPlay();
        break;
      case Member::PlayContinue:
        server_.PlayContinue();
        break;
      case Member::UpdatePlayPosition:
        server_.UpdatePlayPosition();
        break;
      case Member::PlayPause:
        server_.PlayPause();
        break;
      case Member::WriteWaveMemo: {
        std::int32_t bits = 0, channels = 0, rate = 0, nos = 0;
        for (std::int32_t* v : {&bits, &channels, &rate, &nos})
          if (auto s = i32(*v); !s) return s;
        // Both lists are read in full before the server is called; a message cut short in the
        // second one leaves the loaded wave as it was.
        auto left = in.Array();
        if (!left) return plx::Failure{left.Reason()};
        auto right = in.Array();
        if (!right) return plx::Failure{right.Reason()};
        server_.WriteWaveMemo(bits, channels, rate, nos, *left, *right);
        break;
      }
      case Member::MemorySizeToUse: {
        std::int32_t v = 0;
        if (auto s = i32(v); !s) return s;
        server_.MemorySizeToUse(v);
        break;
      }
      case Member::LoopPlayON: {
        auto v = in.Bool();
        if (!v) return plx::Failure{v.Reason()};
        server_.LoopPlayON(*v);
        break;
      }
      case Member::PlayTempoFor:
      case Member::PlayTempoRev: {
        auto v = in.F32();
        if (!v) return plx::Failure{v.Reason()};
        m == Member::PlayTempoFor ? server_.PlayTempoFor(*v) : server_.PlayTempoRev(*v);
        break;
      }
      case Member::AppTmpDir:
      case Member::AllowTrackFolder: {
        auto v = in.Str();
        if (!v) return plx::Failure{v.Reason()};
        m == Member::AppTmpDir ? server_.AppTmpDir(*v) : server_.AllowTrackFolder(*v);
        break;
      }
      case Member::AdvanceClock: {
        std::int32_t ms = 0;
        if (auto s = i32(ms); !s) return s;
        // Only a stepped clock may be moved, and only forwards. The argument is in milliseconds
        // and the loop counts microseconds: 250 moves it on by 250,000. The cast comes before the
        // multiplication, which would overflow 32 bits from about 2,147,484 ms.
        if (!loop_.Clock().Stepped() || ms < 0)
          return plx::Failure{"the clock moves by itself (not the virtual sink)"};
        loop_.AdvanceTo(loop_.Now() + static_cast<Micros>(ms) * 1000);
        break;
      }
      default:
        return plx::Failure{"no such member"};
    }
    return {};
  }

  PlayDllServer& server_;
  EventLoop& loop_;
};

// The command line wins over the environment, and the first match wins among arguments. An
// argument with nothing after the equals sign counts as given: it returns an empty string and the
// variable is not looked at.
std::string Option(int argc, char** argv, std::string_view name, const char* variable) {
  const std::string prefix = "--" + std::string(name) + "=";
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]).starts_with(prefix)) return argv[i] + prefix.size();
  const char* env = std::getenv(variable);
  return env ? env : "";
}

}  // namespace

int RunServer(int channelFd, int argc, char** argv) {
  plx::SetTraceProgramName("tessaly-audio-playd");
  ::signal(SIGPIPE, SIG_IGN);
  int type = 0;
  socklen_t len = sizeof type;
  // Fails as well when the descriptor is not open or is no socket, as when the program is started
  // by hand.
  if (::getsockopt(channelFd, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_STREAM) {
    std::cerr << "tessaly-audio-playd: started without its channel (descriptor " << channelFd
              << ")\n";
    return 2;
  }
  plx::Result<SinkChoice> choice = ParseSinkChoice(Option(argc, argv, "sink", kSinkVariable),
                                                   Option(argc, argv, "engines", kEnginesVariable));
  if (!choice) {
    std::cerr << "tessaly-audio-playd: " << choice.Reason() << "\n";
    return 2;
  }
  // Both clocks are made but one is used. The order of these locals matters: the loop refers to
  // the clock, the sinks to the loop, and the server to the loop, sinks and channel, and they are
  // destroyed in reverse.
  MonotonicClock monotonic;
  SteppedClock stepped;
  LoopClock& clock =
      choice->kind == SinkChoice::Kind::Virtual ? static_cast<LoopClock&>(stepped) : monotonic;
  EventLoop loop(clock);
  std::unique_ptr<SinkFactory> sinks = MakeSinkFactory(*choice, loop);
  Channel channel(channelFd);
  PlayDllServer server(
      loop, *sinks,
      [&channel](const std::string& Msg, const std::string& Ttl) {
        channel.Send(FrameWriter(FrameType::Event).Str(Msg).Str(Ttl).Finish());
      },
      [channelFd] { return PeerIsParent(channelFd); });
  Dispatcher dispatcher(server, loop);
  FrameBuffer frames;

  std::vector<pollfd> fds;
  while (!channel.Closed()) {
    fds.clear();
    // The channel is always entry 0. POLLOUT is asked for only while output waits; a socket with
    // room would otherwise wake poll at once, again and again.
    fds.push_back({channelFd, static_cast<short>(POLLIN | (channel.WantsOut() ? POLLOUT : 0)), 0});
    const std::size_t first = loop.CollectPollFds(fds);
    const int n = ::poll(fds.data(), fds.size(), loop.PollTimeoutMs());
    // After a signal the loop carries on: the channel is skipped because n is negative, but due
    // work still runs.
    if (n < 0 && errno != EINTR) break;
    if (n > 0 && fds[0].revents != 0) {
      if (fds[0].revents & POLLOUT) channel.Flush();
      // A hang-up or error is read too, since calls sent before the peer closed may still be
      // waiting in the socket.
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        const bool open = channel.Read(frames);
        for (;;) {
          plx::Result<std::optional<std::string>> next = frames.Next();
          if (!next) {
            // Without a usable length there is no telling where the next frame starts, so the
            // connection is given up.
            channel.MarkClosed();
            break;
          }
          if (!*next) break;
          // Brings the state up to now before the call sees it: due work first, then Refresh, then
          // whatever Refresh made due. Events raised on the way are queued ahead of this call's
          // reply.
          loop.RunDue();
          server.Refresh();
          loop.RunDue();
          channel.Send(dispatcher.Serve(**next));
        }
        if (!open) channel.MarkClosed();
      }
    }
    // Only the entries after the channel's are passed on, those that CollectPollFds added. This
    // runs on each pass, also after a timeout, when no descriptor is ready but a timer may be.
    loop.RunDue(std::span<const pollfd>(fds).subspan(first));
  }
  // The client let go (or died): the driver off, every file let go, and out.
  server.Shutdown();
  return 0;
}

}  // namespace playdll
