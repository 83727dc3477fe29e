/*
 * Checks which files named by block list entries the policy lets through, using real files and
 * symbolic links in a temporary folder. A policy is first given its work folder and further track
 * folders; Check then judges an entry by its FileName and Kind together. In these cases kind 3
 * passes only directly in the work folder, kind 4 also passes in or below an allowed track folder,
 * and kind 5 needs no file. A granted Check yields the resolved path.
 */
#include "PlayDll/file_policy.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/base/paths.h"

namespace playdll::testing {
namespace {

namespace fs = std::filesystem;

TEST(FilePolicy, OnlyTheWorkFolderAndTheAllowedTrackFoldersAreRead) {
  plx::TempDir dir("playdll");
  const fs::path work = dir.path() / "fm1";
  const fs::path tracks = dir.path() / "narration";
  const fs::path elsewhere = dir.path() / "elsewhere";
  for (const fs::path& p : {work, tracks, tracks / "inserted", elsewhere, work / "sub"})
    fs::create_directories(p);
  for (const fs::path& p :
       {work / "tm1.tmp", work / "tm2.wav", tracks / "track1.wav", tracks / "inserted" / "take.wav",
        elsewhere / "secret.wav", work / "sub" / "tm3.tmp"})
    std::ofstream(p) << "x";
  // Both links sit inside permitted folders but lead outside them, so judging the text of the path
  // alone would let them through.
  fs::create_symlink(elsewhere / "secret.wav", work / "tm4.tmp");
  fs::create_symlink(elsewhere, tracks / "linked");

  FilePolicy policy;
  policy.SetWorkFolder(work.string());
  policy.AllowFolder(tracks.string());
  policy.AllowFolder("relative/folder");  // ignored: not an absolute folder

  struct Case {
    std::string name;
    int kind;
    bool allowed;
  };
  const std::string w = work.string(), t = tracks.string(), e = elsewhere.string();
  // Spelling matters as well as place: "/./tm1.tmp" leads to a work file that is accepted under
  // its plain name, yet it is refused.
  for (const Case& c : {
           Case{w + "/tm1.tmp", 3, true},
           Case{w + "/tm9.tmp", 3, true},  // not there yet: fails when read
           Case{w + "/tm2.wav", 4, true},  // a track decoded into the work folder
           Case{t + "/track1.wav", 4, true},
           Case{t + "/inserted/take.wav", 4, true},
           Case{t + "/track1.wav", 3, false},  // block files only in the work folder
           Case{w + "/sub/tm3.tmp", 3, false},
           Case{e + "/secret.wav", 4, false},
           Case{"/etc/passwd", 4, false},
           Case{w + "/../elsewhere/secret.wav", 4, false},
           Case{t + "/../elsewhere/secret.wav", 4, false},
           Case{w + "/./tm1.tmp", 3, false},
           Case{"tm1.tmp", 3, false},
           Case{w + "/tm4.tmp", 3, false},  // a link out of the work folder
           Case{t + "/linked/secret.wav", 4, false},
           Case{w + "/", 3, false},
           Case{e + "/missing/tm1.tmp", 3, false},
       }) {
    SCOPED_TRACE(c.name + " kind " + std::to_string(c.kind));
    audio::BlockListEntry entry;
    entry.FileName = c.name;
    entry.Kind = c.kind;
    const plx::Result<std::string> judged = policy.Check(entry);
    EXPECT_EQ(judged.Ok(), c.allowed) << judged.Reason();
  }
  // Silence names no file.
  audio::BlockListEntry silence;
  silence.FileName = " ";
  silence.Kind = 5;
  EXPECT_TRUE(policy.Check(silence));
}

TEST(FilePolicy, TheFileJudgedIsTheFileOpened) {
  plx::TempDir dir("playdll");
  const fs::path work = dir.path() / "fm1";
  fs::create_directories(work);
  std::ofstream(work / "tm1.tmp") << "x";
  fs::create_symlink(work / "tm1.tmp", work / "tm2.tmp");
  FilePolicy policy;
  // The extra "." makes the folder's text differ from the entry's path, so the two match only once
  // the folder is normalized.
  policy.SetWorkFolder((dir.path() / "." / "fm1").string());
  audio::BlockListEntry entry;
  entry.FileName = (work / "tm2.tmp").string();
  entry.Kind = 3;
  const plx::Result<std::string> judged = policy.Check(entry);
  ASSERT_TRUE(judged) << judged.Reason();
  // The link tm2.tmp is granted because its target is also in the work folder, and the target's
  // path is what comes back.
  EXPECT_EQ(*judged, fs::canonical(work / "tm1.tmp").string());
}

TEST(FilePolicy, WithoutAWorkFolderNoBlockFileIsRead) {
  FilePolicy policy;
  audio::BlockListEntry entry;
  entry.FileName = "/tmp/tm1.tmp";
  entry.Kind = 3;
  EXPECT_FALSE(policy.Check(entry));
}

}  // namespace
}  // namespace playdll::testing
