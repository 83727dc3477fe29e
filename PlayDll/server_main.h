// The program tessaly-audio-playd: one client on descriptor 3 (a connected
// stream socket, the only descriptor it keeps besides its standard streams),
// one thread, one poll loop; it ends when the client closes its end.
#pragma once

namespace playdll {

// The descriptor the client hands the server its end of the channel on.
inline constexpr int kChannelFd = 3;

// Runs the server on the channel until the client goes; the exit code.
int RunServer(int channelFd, int argc, char** argv);

}  // namespace playdll
