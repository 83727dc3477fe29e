// One deck, one writer: the lock a program run holds beside a deck while it
// has the deck open for changes, so that a second run (or a second window)
// opens it read-only instead of saving over the first one's work.
//
// The lock is the hidden file ".<deck file name>.plexivo-lock" in the deck's
// folder. Its text names the process that holds it, one "key=value" a line:
// host, pid, start (the process's start time, clock ticks after boot), boot
// (the boot's id), user and opened (local time, for the author). The holder
// also keeps an exclusive flock on it, which the system lets go when the
// process ends however it ends. A lock is held while its flock is; where the
// file system has no flock, while the process it names runs (same host and
// boot, that pid with that start time). A lock that names another host is
// taken as held: its process cannot be checked from here. A lock whose
// process is gone is stale and is taken over.
//
// The holder removes the file when it lets the lock go (closing the deck,
// ending normally).
#pragma once

#include <filesystem>
#include <string>

#include "platform/base/openfile.h"

namespace ppt {

class DeckLock {
 public:
  // Tries to take the lock of the deck file.
  explicit DeckLock(const std::filesystem::path& deck);
  ~DeckLock();  // lets it go
  DeckLock(const DeckLock&) = delete;
  DeckLock& operator=(const DeckLock&) = delete;

  // This run holds the deck.
  bool Held() const { return static_cast<bool>(fd_); }
  // When another run holds it: who, for the author ("user alice, process 4711
  // on host studio, since 2024-05-06 09:12"); else "".
  const std::string& Holder() const { return holder_; }
  // When no lock could be made at all (a folder that cannot be written): why.
  // Nobody else can lock the deck either then.
  const std::string& Problem() const { return problem_; }
  const std::filesystem::path& File() const { return file_; }

  static std::filesystem::path LockFileOf(const std::filesystem::path& deck);

 private:
  std::filesystem::path file_;
  plx::UniqueFd fd_;
  std::string holder_;
  std::string problem_;
};

}  // namespace ppt
