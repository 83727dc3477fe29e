// What the programs the runner starts leave behind (inside plx_process).
//
// The runner's process is a child subreaper: a process whose parent ends while
// it runs on becomes our child instead of init's. So a program's descendants
// stay within reach, even those that moved to a session of their own, and it
// falls to us to collect their exit status. Only processes known to descend
// from a program the runner started are ever reaped here, each by a pidfd of
// its own: the exit status of any other child of the process stays for
// whoever waits for it.
//
// A descendant is known when the time limit kills the program and its parent
// chain leads to the program, or it was left to us in a process group or
// session that the program or a known descendant made; or when, after the
// program ended by itself, it is our child in the program's process group or
// session.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <vector>

#include "platform/base/openfile.h"

namespace plx::process_detail {

// Makes this process a child subreaper (once per process).
void BecomeSubreaper();

// One process, held by a pidfd so that neither a signal nor a wait can reach
// another process that got its pid later.
struct Descendant {
  pid_t pid = 0;
  UniqueFd pidfd;
};

// Stops the leader (a child of ours not yet reaped) and every known
// descendant of it, walking /proc until no new one turns up (or half a second
// has passed), then kills them all with SIGKILL, the leader's process group
// included. Returns the descendants other than the leader, for ReapKilled.
std::vector<Descendant> KillDescendants(pid_t leader);

// Reaps those of the killed descendants that become our children (when their
// own parent dies) and waits for the others to be reaped by their parents,
// at most `limit`; what is left then is reaped in the background.
void ReapKilled(std::vector<Descendant> killed, std::chrono::milliseconds limit);

// For a leader that has ended and is not yet reaped: the processes it left
// that are now our children and still in its process group or session are
// reaped in the background when they end (and so are those they leave).
void ReapLeftoversLater(pid_t leader);

}  // namespace plx::process_detail
