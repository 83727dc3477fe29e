// What lives beside a deck for the window that has it open: the lock that
// keeps a second run from writing it, and the files written for changes not
// saved yet.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/base/paths.h"
#include "platform/ppt/deck_lock.h"
#include "platform/ppt/ppt.h"

namespace ppt {
namespace {

namespace fs = std::filesystem;

// Replaces what the file held. The stream is a temporary, closed at the end of the statement, so
// the next line of a test already sees the whole text.
void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

std::string Read(const fs::path& file) { return plx::ReadFileBytes(file).value_or("<none>"); }

// ---- Files written for unsaved changes -----------------------------------------------

TEST(UnsavedFiles, TakeBackLeavesEveryPlaceAsItWasBeforeTheWrites) {
  plx::TempDir dir("unsaved");
  const fs::path added = dir.path() / "project" / "movie.swf";
  const fs::path replaced = dir.path() / "project" / "report.pdf";
  const fs::path folder = dir.path() / "project" / "webobject_slide_256";
  const fs::path removed = dir.path() / "project" / "narration" / "track256.wav";
  Write(replaced, "the saved deck's report");
  Write(folder / "index.html", "old site");
  // The link's target is relative, so it means the index.html beside it.
  fs::create_symlink("index.html", folder / "start.html");
  Write(removed, "the author's recording");

  UnsavedFiles unsaved;
  // Record has to come before the first write, while the original is still there to keep. "added"
  // does not exist yet, so taking it back means removing it.
  for (const fs::path& target : {added, replaced, folder, removed})
    ASSERT_TRUE(unsaved.Record(target).Ok()) << target;
  Write(added, "new movie");
  Write(replaced, "another report");
  ASSERT_TRUE(unsaved.Record(replaced).Ok()) << "recorded once: the first original stays";
  Write(replaced, "a third report");
  // The whole folder goes, start.html with it, and only index.html is written anew. Taking back
  // must therefore restore the folder's contents, not just the files that were overwritten.
  fs::remove_all(folder);
  Write(folder / "index.html", "new site");
  fs::remove(removed);
  EXPECT_FALSE(unsaved.Empty());

  EXPECT_TRUE(unsaved.TakeBack().empty());
  EXPECT_FALSE(fs::exists(added));
  EXPECT_EQ(Read(replaced), "the saved deck's report");
  EXPECT_EQ(Read(folder / "index.html"), "old site");
  EXPECT_TRUE(fs::is_symlink(folder / "start.html")) << "a link comes back as a link";
  EXPECT_EQ(Read(removed), "the author's recording");
  EXPECT_TRUE(unsaved.Empty());
}

TEST(UnsavedFiles, SavingTheDeckKeepsTheWrites) {
  plx::TempDir dir("unsaved");
  auto app = Application::Create();
  PresentationPtr deck = app->PresentationsAdd();
  const fs::path copy = dir.path() / "project" / "movie.swf";
  Write(copy, "old");
  ASSERT_TRUE(deck->UnsavedFiles().Record(copy).Ok());
  Write(copy, "new");
  // Saving makes the written files part of the saved deck, so the record is emptied and TakeBack
  // below has nothing to undo.
  deck->SaveAs(dir.path() / "deck.pptx");
  EXPECT_TRUE(deck->UnsavedFiles().Empty());
  EXPECT_TRUE(deck->UnsavedFiles().TakeBack().empty());
  EXPECT_EQ(Read(copy), "new");
  // After the save, a new write is taken back to the saved state.
  ASSERT_TRUE(deck->UnsavedFiles().Record(copy).Ok());
  // The record made after the save holds "new", so that is what comes back, not the "old" from
  // before the save.
  Write(copy, "newer");
  deck->UnsavedFiles().TakeBack();
  EXPECT_EQ(Read(copy), "new");
}

// ---- The deck's lock -----------------------------------------------------------------

std::string OwnStart() {
  // The start time is field 22 of the stat line. Field 2 is the program's name in parentheses and
  // may itself hold spaces or parentheses, so counting begins after the last ")". The text then
  // starts at field 3, and dropping 19 fields leaves field 22 in front.
  const std::string stat = Read("/proc/self/stat");
  std::string rest = stat.substr(stat.rfind(')') + 2);
  for (int i = 0; i < 19; ++i) rest = rest.substr(rest.find(' ') + 1);
  return rest.substr(0, rest.find(' '));
}

std::string Host() {
  // The buffer is zeroed and its last byte is never offered to gethostname, so the name ends in a
  // zero even if it is cut short.
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  return name;
}

std::string Boot() {
  // The kernel ends the id with a newline. It is taken off so that the id can be compared as a
  // value, with the line end added by the caller.
  std::string id = Read("/proc/sys/kernel/random/boot_id");
  while (!id.empty() && id.back() == '\n') id.pop_back();
  return id;
}

TEST(DeckLock, OneRunHoldsADeckAndLetsItGo) {
  plx::TempDir dir("lock");
  const fs::path deck = dir.path() / "deck.pptx";
  const fs::path file = dir.path() / ".deck.pptx.plexivo-lock";
  EXPECT_EQ(DeckLock::LockFileOf(deck), file);
  {
    DeckLock lock(deck);
    ASSERT_TRUE(lock.Held()) << lock.Problem() << lock.Holder();
    const std::string text = Read(file);
    // The line end is part of what is searched for, so pid=12 would not be found in a line
    // pid=123.
    for (const std::string& line : {"host=" + Host(), "pid=" + std::to_string(::getpid()),
                                    "start=" + OwnStart(), "boot=" + Boot()})
      EXPECT_NE(text.find(line + "\n"), std::string::npos) << line << " in\n" << text;
    // Each value is whole on its line: a lock read back without flock is
    // judged by comparing them with this run's own.
    EXPECT_EQ(text.find("\n\n"), std::string::npos) << text;
    // A second opener (another window, or another run: its own open file)
    // finds it held and is told by whom.
    DeckLock second(deck);
    // An empty Problem beside a filled Holder means that somebody has the deck, as opposed to a
    // lock that could not be made at all.
    EXPECT_FALSE(second.Held());
    EXPECT_TRUE(second.Problem().empty());
    EXPECT_NE(second.Holder().find("process " + std::to_string(::getpid()) + " on host " + Host()),
              std::string::npos)
        << second.Holder();
    EXPECT_TRUE(fs::exists(file)) << "the holder's lock stays";
  }
  EXPECT_FALSE(fs::exists(file)) << "let go: the file is gone";
}

// A lock whose process is gone is stale and taken over; one that names
// another host is held (its process cannot be checked from here).
TEST(DeckLock, AStaleLockIsTakenOverAndAnotherHostsIsHeld) {
  plx::TempDir dir("lock");
  const fs::path deck = dir.path() / "deck.pptx";
  const fs::path file = DeckLock::LockFileOf(deck);
  // In the first case the pid is this very process, so it is alive, and only the start time shows
  // that the lock came from an earlier process with the same number. In the second the boot id
  // differs, so the pid says nothing about a process running now.
  const struct {
    const char* what;
    std::string text;
    bool held;
  } cases[] = {
      {"a pid that ran before",
       "host=" + Host() + "\npid=" + std::to_string(::getpid()) + "\nstart=1\nboot=" + Boot() +
           "\nuser=ann\n",
       false},
      {"the last boot", "host=" + Host() + "\npid=1\nstart=" + OwnStart() + "\nboot=old\n", false},
      {"another host", "host=elsewhere.example\npid=4711\nstart=9\nboot=b\nuser=bob\nopened=x\n",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Write closes the file again, so no flock is on it and DeckLock has only the text to judge
    // by.
    Write(file, c.text);
    DeckLock lock(deck);
    EXPECT_EQ(lock.Held(), !c.held);
    if (c.held) {
      EXPECT_EQ(lock.Holder(), "user bob, process 4711 on host elsewhere.example since x");
      EXPECT_EQ(Read(file), c.text) << "left as it was";
      // A lock that was not obtained leaves the file in place, so the test clears it away itself.
      fs::remove(file);
    } else {
      // The start time matters here: in the first case the old text already had this pid, so only
      // the new start shows that the file was rewritten.
      EXPECT_NE(Read(file).find("pid=" + std::to_string(::getpid()) + "\nstart=" + OwnStart()),
                std::string::npos);
    }
  }
}

TEST(DeckLock, ALinkInTheLocksPlaceIsNeverFollowed) {
  plx::TempDir dir("lock");
  const fs::path deck = dir.path() / "deck.pptx";
  const fs::path elsewhere = dir.path() / "elsewhere";
  Write(elsewhere, "keep");
  fs::create_symlink(elsewhere, DeckLock::LockFileOf(deck));
  {
    DeckLock lock(deck);
    EXPECT_FALSE(lock.Held());
    // The reason is given through Holder: a link in that place counts as the deck being held.
    EXPECT_NE(lock.Holder().find("is a link"), std::string::npos) << lock.Holder();
  }
  // Neither the attempt nor the end of the DeckLock may touch the link or the file it points to.
  EXPECT_EQ(Read(elsewhere), "keep");
  EXPECT_TRUE(fs::is_symlink(DeckLock::LockFileOf(deck)));
}

TEST(DeckLock, AFolderThatCannotBeWrittenGivesNoLockAndNoHolder) {
  // Permission bits do not stop root, so the folder below would still be writable and the lock
  // would succeed.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  plx::TempDir dir("lock");
  // Read and execute let the folder be listed and entered, but no file can be created in it.
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  DeckLock lock(dir.path() / "deck.pptx");
  // The rights come back before the expectations, so the folder is writable again whatever they
  // find.
  fs::permissions(dir.path(), fs::perms::owner_all);
  EXPECT_FALSE(lock.Held());
  // The reverse of a held deck: nobody is named as holder, and Problem says why there is no lock.
  EXPECT_TRUE(lock.Holder().empty());
  EXPECT_FALSE(lock.Problem().empty());
}

}  // namespace
}  // namespace ppt
