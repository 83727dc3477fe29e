// tessaly-audio-playd: the narration editor's playback server.
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "PlayDll/server_main.h"

int main(int argc, char** argv) {
  // Nothing but the standard streams and the channel stays open, whatever
  // the starter left behind.
  ::syscall(SYS_close_range, playdll::kChannelFd + 1, ~0U, 0);
  return playdll::RunServer(playdll::kChannelFd, argc, argv);
}
