// The one copy routine for files and folders a deck's tags name (attachments,
// web folders, inserted and presenter movies, presenter cards, playlists).
//
// A deck may come from anyone, and its tags name paths on the publisher's
// machine; the publication is put where others read it. So a copy takes only
// regular files and plain folders (no link followed, no FIFO or device);
// never a folder that is "/", the home folder, a parent of it or a system
// folder; nothing from hidden (dot) folders, hidden files, /proc, /sys, /dev
// or /etc; and at most the setting "TagCopyMaxBytes" (default 2 GiB) per tag,
// counted as it is streamed (a file's length, holes included). A copy keeps
// the file's holes: a sparse track takes its data's room, not its length. Every source taken from
// outside the folder it is expected in (the deck's) and every refusal is a warning of the run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/support/publish_state.h"
#include "platform/base/result.h"
#include "platform/settings/settings.h"

namespace tsy {

// Who names the source, for the warnings, and where it is expected.
struct TagSource {
  long slide = 0;                  // the slide whose tag names it; 0: the presentation's
  std::string tag;                 // the tag or object naming it, e.g. "TESSALY_REFERENCE_2"
  std::filesystem::path expected;  // the deck's folder (or the library it comes from)
};

inline constexpr std::string_view kTagCopyMaxBytesSetting = "TagCopyMaxBytes";
inline constexpr std::uint64_t kTagCopyMaxBytesDefault = std::uint64_t{2} << 30;

// Why from may not be copied ("" when it may): a folder or a file by the
// rules above. home: the user's home folder ("" for $HOME).
std::string TagSourceRefusal(const std::filesystem::path& from, bool folder,
                             const std::filesystem::path& expected,
                             const std::filesystem::path& home = {});

// The bound of one tag's copy: the setting "TagCopyMaxBytes", else the default.
std::uint64_t TagCopyMaxBytes(plx::SettingsStore& settings);

// The one guard of every road that copies a file a deck names (the publish,
// and the dialogs that copy into the project folder: Attachments, the Flash
// movie and quiz wizards): refused by TagSourceRefusal, else copied as
// CopyRegularFileAtomic does, at most maxBytes. The result says why not.
plx::Status CopyNamedFile(const std::filesystem::path& from, const std::filesystem::path& to,
                          const std::filesystem::path& expected, std::uint64_t maxBytes);

// Copies the regular file from over to (atomically, to's folder made),
// streamed and bounded, through CopyNamedFile. A refusal or failure is a
// warning and the result.
plx::Status CopyTaggedFile(PublishState& state, const TagSource& who,
                           const std::filesystem::path& from, const std::filesystem::path& to);

// Copies one regular file (no link followed, no FIFO or device) over to,
// streamed to a temporary name beside it and renamed, at most maxBytes; for
// copies of files the author picks himself (narration tracks). A file a deck
// names goes through CopyNamedFile.
plx::Status CopyRegularFileAtomic(const std::filesystem::path& from,
                                  const std::filesystem::path& to,
                                  std::uint64_t maxBytes = kTagCopyMaxBytesDefault);

// Copies the folder's regular files and subfolders into to (made when
// missing), links, hidden entries and others left out, within one bound for
// the whole folder; also refuses a folder holding the staging folder or to,
// or lying inside the staging folder.
plx::Status CopyTaggedFolder(PublishState& state, const TagSource& who,
                             const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace tsy
