/*
 * Exercises the path and file helpers against a real file system: file name checks, joins that may
 * not leave their base, case-insensitive lookup, the per-run temporary folder, whole-file
 * replacement, tree copies, bounded reads, and the data and state folders. Tests that need files
 * make a TempDir, which lies in the run folder and is removed with its scope, call a helper and
 * read the result back. The atomic writers are also checked by counting the folder's entries, so
 * that a leftover temporary file fails the test. Some tests change environment variables, which
 * hold for the whole process.
 */
#include "platform/base/paths.h"
#include "platform/base/tests/finishes_within.h"
#include "platform/base/textfile.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace plx {
namespace {

// Truncates a file that is already there; does not make the parent folder.
void Touch(const fs::path& p, const std::string& content = "") {
  std::ofstream(p, std::ios::binary) << content;
}

TEST(PlxBasePaths, IsSafeFileName) {
  // The explicit length 3 keeps the NUL byte in the string; a plain literal would end at it.
  const std::pair<std::string, bool> cases[] = {
      {"report.xml", true}, {"My Title", true},  {"a,b", true},      {"..a", true},
      {"", false},          {".", false},        {"..", false},      {"a/b", false},
      {"a\\b", false},      {"/etc", false},     {"a\tb", false},    {std::string("a\0b", 3), false},
      {"a\x7f", false},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(IsSafeFileName(in), out) << in;
}

TEST(PlxBasePaths, SafeFileNameCleans) {
  // Separators, colons and control characters become _, and spaces at both ends and dots at the
  // end are cut. Leading dots stay, so "../../etc/passwd" turns into ".._.._etc_passwd", a single
  // name without a separator.
  const std::pair<std::string, std::string> cases[] = {
      {"My Title", "My Title"},
      {"a/b\\c:d", "a_b_c_d"},
      {"../../etc/passwd", ".._.._etc_passwd"},
      {"..", ""},
      {" . ", ""},
      {"", ""},
      {"line\nbreak", "line_break"},
      {"  Title.  ", "Title"},
      {".hidden", ".hidden"}, {"...", ""}, {"a. . ", "a"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(SafeFileName(in), out) << in;
    // Only a result with something left in it has to pass the check: the empty string is itself
    // refused by IsSafeFileName.
    if (!out.empty()) {
      EXPECT_TRUE(IsSafeFileName(SafeFileName(in))) << in;
    }
  }
}

TEST(PlxBasePaths, SafeJoinRejectsEscapes) {
  const fs::path base = "/base";
  EXPECT_EQ(SafeJoin(base, "a\\b/c.png"), fs::path("/base/a/b/c.png"));
  EXPECT_EQ(SafeJoin(base, "./a//b"), fs::path("/base/a/b"));
  EXPECT_EQ(SafeJoin(base, ""), base);
  // A .. part is refused wherever it stands, even in "a\..\b", which would still end up inside the
  // base; a backslash counts as a separator here.
  for (const char* bad : {"../x", "a/../../x", "/etc/passwd", "\\x", "C:\\x", "a\\..\\b", "a\nb"}) {
    EXPECT_FALSE(SafeJoin(base, bad)) << bad;
  }
}

TEST(PlxBasePaths, FindCaseInsensitive) {
  TempDir dir("find");
  Touch(dir.path() / "Player.HTML");
  fs::create_directories(dir.path() / "Players 5.0" / "Core");
  Touch(dir.path() / "Players 5.0" / "Core" / "shell.swf");
  // The result carries the spelling on disk, not the one asked for.
  EXPECT_EQ(FindCaseInsensitive(dir.path(), "player.html"), dir.path() / "Player.HTML");
  EXPECT_EQ(FindCaseInsensitive(dir.path(), "Player.HTML"), dir.path() / "Player.HTML");
  EXPECT_FALSE(FindCaseInsensitive(dir.path(), "missing.html"));
  EXPECT_FALSE(FindCaseInsensitive(dir.path(), "../x"));
  EXPECT_FALSE(FindCaseInsensitive(dir.path() / "nope", "x"));
  // Each folder on the way is matched without regard to case too, and backslashes separate the
  // parts.
  EXPECT_EQ(ResolveCaseInsensitive(dir.path(), "PLAYERS 5.0\\core\\SHELL.swf"),
            dir.path() / "Players 5.0" / "Core" / "shell.swf");
  EXPECT_FALSE(ResolveCaseInsensitive(dir.path(), "players 5.0/../Player.HTML"));
}

TEST(PlxBasePaths, FindCaseInsensitiveExactMatchWins) {
  TempDir dir("find");
  Touch(dir.path() / "a.txt");
  Touch(dir.path() / "A.txt");
  // Both files fit either request when case is ignored. An exact match is preferred; "a.TXT" has
  // none, and A.txt wins because A comes before a in byte order.
  EXPECT_EQ(FindCaseInsensitive(dir.path(), "A.txt"), dir.path() / "A.txt");
  EXPECT_EQ(FindCaseInsensitive(dir.path(), "a.TXT"), dir.path() / "A.txt");  // first in order
}

TEST(PlxBasePaths, TempFilesLiveInTheRunFolder) {
  const fs::path run = RunTempDir();
  EXPECT_EQ(&RunTempDir(), &RunTempDir());
  struct stat st {};
  ASSERT_EQ(::stat(run.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  const fs::path file = MakeTempFile("narr", ".wav");
  EXPECT_EQ(file.parent_path(), run);
  EXPECT_EQ(file.extension(), ".wav");
  EXPECT_TRUE(fs::is_regular_file(file));
  EXPECT_NE(MakeTempFile("narr", ".wav"), file);

  fs::path kept;
  {
    TempDir dir("stage");
    EXPECT_EQ(dir.path().parent_path(), run);
    Touch(dir.path() / "x");
    fs::create_directories(dir.path() / "sub" / "deeper");
    kept = dir.path();
  }
  EXPECT_FALSE(fs::exists(kept));

  TempDir released("keep");
  // Release hands the folder over: the destructor no longer removes it, so the test does.
  const fs::path p = released.Release();
  EXPECT_TRUE(fs::is_directory(p));
  fs::remove_all(p);
}

TEST(PlxBasePaths, RunTempDirIsRemovedAtExitButNotByAForkedChild) {
  // The child sends the run folder's path and a flag through this pipe, because only the parent
  // can check that the folder is gone after the child has exited.
  int pipefd[2];
  ASSERT_EQ(::pipe(pipefd), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Child: makes the run folder, forks a grandchild that exits, checks the
    // folder is still there, reports it and exits normally.
    ::close(pipefd[0]);
    const std::string path = RunTempDir().string();
    const pid_t grandchild = ::fork();
    // std::exit runs the exit handlers inherited through fork; the grandchild's must leave the
    // folder of its parent alone.
    if (grandchild == 0) std::exit(0);
    ::waitpid(grandchild, nullptr, 0);
    const std::string line = path + (fs::exists(path) ? "\n1" : "\n0");
    (void)!::write(pipefd[1], line.data(), line.size());
    ::close(pipefd[1]);
    // A normal exit again: _exit would skip the exit handlers, which are what the parent's last
    // check is about.
    std::exit(0);
  }
  ::close(pipefd[1]);
  std::string out;
  char buf[512];
  ssize_t n = 0;
  while ((n = ::read(pipefd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  ::close(pipefd[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The text is the path, a newline and 1 or 0. By now waitpid has returned, so the child's exit
  // handlers have run.
  const auto nl = out.find('\n');
  ASSERT_NE(nl, std::string::npos);
  EXPECT_EQ(out.substr(nl + 1), "1");
  EXPECT_FALSE(fs::exists(out.substr(0, nl)));
}

TEST(PlxBasePaths, WriteFileAtomicReplacesWholeFiles) {
  TempDir dir("atomic");
  const fs::path file = dir.path() / "playerproperties.xml";
  ASSERT_TRUE(WriteFileAtomic(file, "first"));
  EXPECT_EQ(ReadFileBytes(file), "first");
  ::chmod(file.c_str(), 0640);
  // Seven bytes with a NUL in the middle: the content must go by its length, not up to the first
  // NUL.
  ASSERT_TRUE(WriteFileAtomic(file, std::string("sec\0ond", 7)));
  EXPECT_EQ(ReadFileBytes(file), std::string("sec\0ond", 7));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // mode of the replaced file kept

  ASSERT_TRUE(WriteFileAtomic(dir.path() / "secret", "x", 0600));
  ASSERT_EQ(::stat((dir.path() / "secret").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // No temporary files left behind.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 2);
}

TEST(PlxBasePaths, AStreamedFileReplacesItsTargetOnlyAtCommit) {
  TempDir dir("atomic");
  const fs::path file = dir.path() / "track.wav";
  ASSERT_TRUE(WriteFileAtomic(file, "old"));
  ::chmod(file.c_str(), 0640);
  {
    Result<AtomicFileWriter> w = AtomicFileWriter::Make(file);
    ASSERT_TRUE(w) << w.Reason();
    // Being in the same folder, the file can take the target's place by a rename within one file
    // system.
    EXPECT_EQ(w->AsidePath().parent_path(), dir.path());
    ASSERT_TRUE(w->Write("ne", 2));
    ASSERT_TRUE(w->Write("w", 1));
    ASSERT_TRUE(w->Finish());
    EXPECT_EQ(ReadFileBytes(file), "old");  // untouched until the commit
    ASSERT_TRUE(w->Commit());
  }
  EXPECT_EQ(ReadFileBytes(file), "new");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  {
    // Written by name (as an outside program does), then dropped: nothing changes.
    Result<AtomicFileWriter> w = AtomicFileWriter::Make(file, Sync::kScratch);
    ASSERT_TRUE(w);
    // No Commit follows, so the end of the scope discards the aside file and its half-written
    // text.
    std::ofstream(w->AsidePath()) << "half";
  }
  EXPECT_EQ(ReadFileBytes(file), "new");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

TEST(PlxBasePaths, AProgramIsItsFileOrABareNameOnThePath) {
  TempDir dir("programs");
  const fs::path plain = dir.path() / "notes.txt";
  ASSERT_TRUE(WriteFileAtomic(plain, "x"));
  const fs::path tool = dir.path() / "tool";
  ASSERT_TRUE(WriteFileAtomic(tool, "#!/bin/sh\n", 0755));
  EXPECT_EQ(ResolveProgram(tool.string()), tool);
  EXPECT_EQ(ResolveProgram(plain.string()), std::nullopt) << "not executable";
  EXPECT_EQ(ResolveProgram((dir.path() / "none").string()), std::nullopt);
  EXPECT_EQ(ResolveProgram("  "), std::nullopt);
  // A bare name is looked up on PATH; a name with a folder in it is taken as a file and has to be
  // executable.
  EXPECT_EQ(ResolveProgram("sh"), FindProgramOnPath("sh"));
  EXPECT_TRUE(ResolveProgram("sh"));
}

TEST(PlxBasePaths, WriteFileAtomicFailureKeepsTheOldFile) {
  TempDir dir("atomic");
  const Status missing = WriteFileAtomic(dir.path() / "missing" / "f.txt", "x");
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.Reason(), "cannot make a temporary file beside " +
                                  (dir.path() / "missing" / "f.txt").string() +
                                  ": No such file or directory");
  const fs::path file = dir.path() / "f.txt";
  ASSERT_TRUE(WriteFileAtomic(file, "old"));
  // Root may write despite the 0500 mode, so the check would fail there. The mode goes back to
  // 0700 so that TempDir can empty the folder.
  if (::geteuid() != 0) {
    ::chmod(dir.path().c_str(), 0500);
    EXPECT_FALSE(WriteFileAtomic(file, "new"));
    ::chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(ReadFileBytes(file), "old");
  }
  // A folder in the target's place is not replaced.
  fs::create_directory(dir.path() / "d");
  const Status folder = WriteFileAtomic(dir.path() / "d", "x");
  EXPECT_FALSE(folder.Ok());
  EXPECT_EQ(folder.Reason(), "cannot put the new file in place of " + (dir.path() / "d").string() +
                                 ": Is a directory");
  EXPECT_TRUE(fs::is_directory(dir.path() / "d"));
  // Only the target is left: the temporary file went with the failure.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 2);
}

TEST(PlxBasePaths, ScratchFilesAreReplacedWholeToo) {
  TempDir dir("scratch");
  const fs::path file = dir.path() / "SWFSM1.PNG";
  ASSERT_TRUE(WriteScratchFileAtomic(file, "first"));
  ASSERT_TRUE(WriteScratchFileAtomic(file, "second"));
  EXPECT_EQ(ReadFileBytes(file), "second");
  EXPECT_FALSE(WriteScratchFileAtomic(dir.path() / "missing" / "f.png", "x"));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

// A tree is copied whole: contents (large ones too, past one kernel copy's
// worth), modes, folders, files that links name; what the caller skips stays
// out; a file that is no regular file, or a target that cannot be made, fails
// naming it.
TEST(PlxBasePaths, CopyTreeSharedCopiesEveryFileOnce) {
  TempDir dir("copytree");
  const fs::path from = dir.path() / "from", to = dir.path() / "to";
  fs::create_directories(from / "a" / "b");
  std::string large(3 << 20, '\0');
  // Without i / 4096 every 4 KiB block would be the same, as i * 7 repeats each 256 bytes. With it
  // byte 0 is 0 and byte 4096 is 1, so a neighbouring block copied in the wrong place shows.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + i / 4096);
  ASSERT_TRUE(WriteFileAtomic(from / "a" / "b" / "large.bin", large));
  ASSERT_TRUE(WriteFileAtomic(from / "script", "#!/bin/sh\n", 0755));
  ASSERT_TRUE(WriteFileAtomic(from / "empty", ""));
  ASSERT_TRUE(WriteFileAtomic(from / "page.html", "filled later"));
  fs::create_symlink("script", from / "link");
  fs::create_directories(to);
  // Longer than the empty source, so the copy has to cut the old content off.
  ASSERT_TRUE(WriteFileAtomic(to / "empty", "an older file of the same name"));

  // The skip test gets the path relative to from, which is why a bare page.html matches.
  const Status copied =
      CopyTreeShared(from, to, [](const fs::path& file) { return file == "page.html"; });
  ASSERT_TRUE(copied) << copied.Reason();
  EXPECT_EQ(ReadFileBytes(to / "a" / "b" / "large.bin"), large);
  EXPECT_EQ(ReadFileBytes(to / "script"), "#!/bin/sh\n");
  EXPECT_EQ(ReadFileBytes(to / "empty"), "");
  EXPECT_EQ(ReadFileBytes(to / "link"), "#!/bin/sh\n");
  EXPECT_FALSE(fs::is_symlink(to / "link"));
  EXPECT_FALSE(fs::exists(to / "page.html"));
  struct stat st {};
  ASSERT_EQ(::stat((to / "script").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);

  ::mkfifo((from / "fifo").c_str(), 0600);
  // The FIFO is added only after the first copy, since it makes a copy of the whole tree fail.
  const Status fifo = CopyTreeShared(from, dir.path() / "again");
  EXPECT_FALSE(fifo);
  EXPECT_EQ(fifo.Reason(), "cannot copy " + (from / "fifo").string() + ": not a regular file");
  const Status target = CopyFileShared(from / "script", dir.path() / "missing" / "script");
  EXPECT_EQ(target.Reason(), "cannot make " + (dir.path() / "missing" / "script").string() +
                                 ": No such file or directory");
}

TEST(PlxBasePaths, ReadFileBytes) {
  TempDir dir("read");
  EXPECT_FALSE(ReadFileBytes(dir.path() / "missing"));
  EXPECT_FALSE(ReadFileBytes(dir.path()));  // a folder
  Touch(dir.path() / "empty");
  // An empty file gives an empty string, while a failed read has no value.
  EXPECT_EQ(ReadFileBytes(dir.path() / "empty"), "");
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  EXPECT_FALSE(ReadFileBytes(dir.path() / "fifo"));  // refused, not waited on
}

// A bounded read takes a file up to its bound, and refuses a larger one
// whatever size the file reports: /proc files report 0 and never end.
TEST(PlxBasePaths, ABoundedReadStopsAtItsBound) {
  TempDir dir("read");
  ASSERT_TRUE(WriteFileAtomic(dir.path() / "ten", "0123456789"));
  EXPECT_EQ(ReadFileBytes(dir.path() / "ten", 10), "0123456789");
  // Ten bytes against a bound of nine: the read fails as a whole instead of returning the first
  // nine.
  EXPECT_FALSE(ReadFileBytes(dir.path() / "ten", 9));
  EXPECT_FALSE(ReadFileBytes(dir.path() / "missing", 10));
  // Asks for at most 1 MiB (1 << 20). The time limit turns a read without end into a failed test;
  // only a bool comes back from the thread.
  const auto endless = plx::testutil::FinishesWithin(std::chrono::seconds(60), [] {
    return ReadFileBytes("/proc/self/pagemap", std::uint64_t{1} << 20).has_value();
  });
  ASSERT_TRUE(endless) << "the read did not end";
  EXPECT_FALSE(*endless);
  EXPECT_EQ(ReadTextFile(dir.path() / "ten", NoBomAs::Ansi, 10), "0123456789");
  EXPECT_FALSE(ReadTextFile(dir.path() / "ten", NoBomAs::Ansi, 4));
  // Unlike the two readers above, this one reports a refused read as an empty text.
  EXPECT_EQ(GetTextFileContents(dir.path() / "ten", 4), "");
}

TEST(PlxBasePaths, DataDirFollowsTheEnvironment) {
  ::setenv("PLX_DATA_DIR", "/opt/plx-data", 1);
  EXPECT_EQ(DataDir(), fs::path("/opt/plx-data"));
  ::unsetenv("PLX_DATA_DIR");
  // The test binary is not installed: the source tree's share folder.
  const char* src = std::getenv("PLX_SOURCE_DIR");
  if (src != nullptr) {
    EXPECT_EQ(DataDir(), fs::path(src) / "share" / "tessaly-plexivo");
  }
}

TEST(PlxBasePaths, AppendFileBytesGrowsTheFile) {
  TempDir dir("append");
  const fs::path log = dir.path() / "Trace.log";
  ASSERT_TRUE(AppendFileBytes(log, "one\r\n"));
  ASSERT_TRUE(AppendFileBytes(log, "two\r\n"));
  EXPECT_EQ(ReadFileBytes(log), "one\r\ntwo\r\n");
  EXPECT_FALSE(AppendFileBytes(dir.path() / "missing" / "Trace.log", "x"));
}

TEST(PlxBasePaths, StateDir) {
  ::setenv("XDG_STATE_HOME", "/st", 1);
  EXPECT_EQ(StateDir(), fs::path("/st/tessaly-plexivo"));
  ::unsetenv("XDG_STATE_HOME");
  ::setenv("HOME", "/home/u", 1);
  // With XDG_STATE_HOME unset the state folder falls back to .local/state under HOME.
  EXPECT_EQ(StateDir(), fs::path("/home/u/.local/state/tessaly-plexivo"));
}

TEST(PlxBasePaths, ProgramNameAndSeparators) {
  // This is the name of the test program's own file: renaming the program needs a change here.
  EXPECT_EQ(ProgramName(), "plx_base_tests");
  EXPECT_EQ(ToPosixSeparators("data\\swf\\slide1.swf"), "data/swf/slide1.swf");
}

TEST(PlxBasePaths, IsInvalidFileName) {
  // True means refused, the reverse of IsSafeFileName. The two are not complements: "a\tb" passes
  // here and is refused there, so one cannot stand in for the other. Marks such as + ; = and ? are
  // refused here as well.
  const std::pair<std::string, bool> cases[] = {
      {"", true},         {"a/b", true},  {"why?", true},  {"say \"hi\"", true}, {"a+b", true},
      {"a\\b", true},     {"[x]", true},  {"c:", true},    {"a;b", true},        {"a|b", true},
      {"a=b", true},      {"*", true},    {"<x>", true},   {".", true},          {"..", true},
      {std::string("a\0b", 3), true},
      {"report.xml", false}, {"a,b", false}, {"My Title", false}, {"..a", false}, {"a\tb", false},
  };
  for (const auto& [name, invalid] : cases) EXPECT_EQ(IsInvalidFileName(name), invalid) << name;
}

}  // namespace
}  // namespace plx
