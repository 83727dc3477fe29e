/*
 * Copies files and folders named by a deck's tags, judging a tagged path before any of its bytes
 * move. What passes is streamed into a temporary file beside the target, and a rename then puts it
 * in place. The size bound travels as a budget passed by reference: a folder walk shares one
 * budget among its files, and it falls only when a file is finished. On the tagged routes a
 * refusal becomes both a warning of the run and the returned status, while the plain copy returns
 * only the status.
 */
#include "engine/support/tag_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/base/names.h"
#include "platform/base/openfile.h"
#include "platform/base/paths.h"
#include "platform/base/scope.h"
#include "platform/base/trace.h"

namespace tsy {

namespace fs = std::filesystem;

namespace {

// Resolves links in the part of the path that exists and keeps the rest as written, so a path
// through a linked folder is judged by where it leads. The path need not exist, which matters for
// targets not made yet.
fs::path Normal(const fs::path& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  const fs::path canonical = fs::weakly_canonical(ec ? path : absolute, ec);
  return (ec ? absolute : canonical).lexically_normal();
}

// True when inner is outer or lies inside it (both normal).
bool WithinOrSame(const fs::path& inner, const fs::path& outer) {
  // An empty outer stands for "no such folder" and holds nothing, so callers may pass an unset
  // path. With outer "/a", "/a/b" gives "b" and is inside, while "/ab" gives "../ab" and is not;
  // comparing text prefixes would mix them up.
  if (outer.empty()) return false;
  const fs::path relative = inner.lexically_relative(outer);
  return !relative.empty() && *relative.begin() != "..";
}

// "." and ".." are path steps, not names, so neither counts as hidden.
bool Hidden(const fs::path& part) {
  const std::string name = part.string();
  return name.size() > 1 && name[0] == '.' && name != "..";
}

// Nothing is taken from these, file or folder.
constexpr std::array<std::string_view, 4> kClosed = {"/proc", "/sys", "/dev", "/etc"};
// No folder in these is copied whole.
constexpr std::array<std::string_view, 9> kSystem = {"/boot", "/run", "/root",  "/usr",  "/bin",
                                                     "/sbin", "/lib", "/lib32", "/lib64"};

std::uint64_t MaxBytes(const PublishState& state) { return TagCopyMaxBytes(*state.settings); }

}  // namespace

std::uint64_t TagCopyMaxBytes(plx::SettingsStore& settings) {
  const std::string text =
      settings.GetSetting(plx::names::kApp, plx::names::section::kOptions, kTagCopyMaxBytesSetting);
  // strtoull reports overflow only through errno, so errno is cleared first. "5000" gives 5000;
  // "5000x" stops short of the end and gives the default, as do empty text and a number too large.
  // A leading minus is turned down by hand because strtoull would wrap it to a huge value.
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  if (text.empty() || errno != 0 || *end != '\0' || text[0] == '-') return kTagCopyMaxBytesDefault;
  return v;
}

namespace {

// Streams one regular file to to (temporary name beside it, then renamed),
// taking its bytes from budget.
plx::Status StreamFile(const fs::path& from, const fs::path& to, std::uint64_t& budget) {
  plx::OpenedFile in = plx::OpenRegularFile(from, O_RDONLY | O_NOFOLLOW);
  if (!in) return plx::Failure{"not a regular file: " + from.string() + " (" + in.reason + ")"};
  // The setting's name in this text is more than a hint: CopyTaggedFolder searches the reason for
  // it to tell a spent bound from an ordinary failure. Keep it when rewording.
  const auto over = [&] {
    return plx::Failure{from.string() + " is past what one tag may copy (setting " +
                        std::string(kTagCopyMaxBytesSetting) + ")"};
  };
  // The recorded length is checked before anything is made at the target, so an oversized file
  // leaves no folder or temporary file behind.
  if (static_cast<std::uint64_t>(in.st.st_size) > budget) return over();
  std::error_code ec;
  fs::create_directories(to.parent_path(), ec);
  fs::path temp;
  try {
    // The temporary file sits in the target's own folder because a rename cannot cross file
    // systems.
    temp = plx::MakeTempFile("." + to.filename().string() + "-", ".part", to.parent_path());
  } catch (const std::exception& e) {
    return plx::Failure{"cannot write into " + to.parent_path().string() + ": " + e.what()};
  }
  bool done = false;
  // Each early return below drops the half-written file; done is set only once the rename has
  // succeeded.
  auto remove = plx::ScopeExit([&] {
    if (!done) fs::remove(temp, ec);
  });
  plx::UniqueFd out(::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  if (!out || ::fchmod(out.get(), 0644) != 0)
    return plx::Failure{"cannot write " + temp.string() + ": " + std::strerror(errno)};
  // The file's holes stay holes: only its data is read and written, each
  // stretch at its own offset, and the copy is given the whole length.
  std::array<char, 1 << 16> buffer;
  // Example: data in bytes 0-4095, a hole, then data from 1048576 to the end at 1052672. The first
  // round copies 4096 bytes, the second jumps to 1048576 and copies 4096 more, and the third finds
  // no data and ends the loop.
  off_t at = 0;
  while (true) {
    off_t data = ::lseek(in.fd.get(), at, SEEK_DATA);
    if (data < 0 && errno == ENXIO) break;  // only a hole up to the end
    if (data < 0) data = at;                // no hole lookup here: everything is data
    const off_t hole = ::lseek(in.fd.get(), data, SEEK_HOLE);
    // Both hole lookups move the read position, so it is put back to the start of the stretch
    // before reading.
    if (::lseek(in.fd.get(), data, SEEK_SET) < 0)
      return plx::Failure{"cannot read " + from.string() + ": " + std::strerror(errno)};
    // When the hole lookup fails there is no known end to the stretch, so reading goes on until
    // read returns 0.
    std::uint64_t left = hole > data ? static_cast<std::uint64_t>(hole - data) : UINT64_MAX;
    at = data;
    while (left > 0) {
      const ssize_t n =
          ::read(in.fd.get(), buffer.data(),
                 static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), left)));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return plx::Failure{"cannot read " + from.string() + ": " + std::strerror(errno)};
      if (n == 0) break;
      // Checked again while reading because the file may have grown since it was opened. The
      // offset is compared, not the bytes read, so holes passed over count too.
      if (static_cast<std::uint64_t>(at) + static_cast<std::uint64_t>(n) > budget) return over();
      for (ssize_t written = 0; written < n;) {
        const ssize_t w = ::pwrite(out.get(), buffer.data() + written,
                                   static_cast<std::size_t>(n - written), at + written);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return plx::Failure{"cannot write " + to.string() + ": " + std::strerror(errno)};
        written += w;
      }
      at += n;
      left -= static_cast<std::uint64_t>(n);
    }
    if (left > 0) break;  // the end of the file came first
  }
  // After a closing hole, at stops at the last data and the recorded size is the larger; if the
  // file grew while being read, at is. Setting this length also recreates the closing hole in the
  // copy.
  const auto total = static_cast<std::uint64_t>(std::max<off_t>(at, in.st.st_size));
  if (total > budget) return over();
  if (::ftruncate(out.get(), static_cast<off_t>(total)) != 0)
    return plx::Failure{"cannot write " + to.string() + ": " + std::strerror(errno)};
  out.reset();
  fs::rename(temp, to, ec);
  if (ec) return plx::Failure{"cannot write " + to.string() + ": " + ec.message()};
  done = true;
  // Cannot wrap below zero, since total was checked against budget above. A failed copy takes
  // nothing from it.
  budget -= total;
  return {};
}

void Refused(PublishState& state, const TagSource& who, const fs::path& from,
             const std::string& why) {
  plx::Trace("Tag copy refused", who.tag, from.string(), why);
  Warn(state, {who.slide, who.tag, "not copied: " + why});
}

void WarnIfOutside(PublishState& state, const TagSource& who, const fs::path& source) {
  // With no expected folder given, every source counts as outside and is warned about. The source
  // must already be normal, as only the expected side is normalized here.
  if (!who.expected.empty() && WithinOrSame(source, Normal(who.expected))) return;
  Warn(state, {who.slide, who.tag, "copied from outside the deck's folder: " + source.string()});
}

}  // namespace

std::string TagSourceRefusal(const fs::path& from, bool folder, const fs::path& expected,
                             const fs::path& home) {
  std::error_code ec;
  // The status of the path itself is read, not that of a link's target, so a link is refused here.
  // A path whose status cannot be read has neither type and is refused as well.
  const fs::file_status status = fs::symlink_status(from, ec);
  if (folder ? !fs::is_directory(status) : !fs::is_regular_file(status))
    return (folder ? "not a folder: " : "not a regular file: ") + from.string();
  const fs::path source = Normal(from);
  // Hidden parts count outside the expected folder only: a deck kept in a
  // hidden folder still takes its own files.
  const fs::path base = !expected.empty() && WithinOrSame(source, Normal(expected))
                            ? Normal(expected)
                            : source.root_path();
  // With "/home/u/.decks/talk" expected, its "img/a.png" passes because only "img/a.png" is looked
  // at. From outside, the whole path from the root is looked at, and ".decks" would refuse it.
  for (const fs::path& part : source.lexically_relative(base))
    if (Hidden(part)) return "a hidden file or folder: " + from.string();
  for (std::string_view closed : kClosed)
    if (WithinOrSame(source, fs::path(closed))) return "a system file: " + from.string();
  // The rules below concern whole folders only: a single file under "/usr" may still be taken, one
  // under "/etc" may not.
  if (!folder) return {};
  const char* env = std::getenv("HOME");
  const fs::path user = !home.empty() ? Normal(home) : env && *env ? Normal(env) : fs::path();
  if (source == source.root_path() || source.parent_path() == source.root_path())
    return "the root or a top-level folder: " + from.string();
  // For the home "/home/u", both "/home/u" and "/home" are refused, while "/home/u/talk" passes.
  // Without a known home this rule is skipped.
  if (!user.empty() && WithinOrSame(user, source))
    return "the home folder or a folder holding it: " + from.string();
  for (std::string_view system : kSystem)
    if (WithinOrSame(source, fs::path(system))) return "a system folder: " + from.string();
  return {};
}

plx::Status CopyRegularFileAtomic(const fs::path& from, const fs::path& to,
                                  std::uint64_t maxBytes) {
  return StreamFile(from, to, maxBytes);
}

plx::Status CopyNamedFile(const fs::path& from, const fs::path& to, const fs::path& expected,
                          std::uint64_t maxBytes) {
  if (std::string why = TagSourceRefusal(from, false, expected); !why.empty())
    return plx::Failure{std::move(why)};
  plx::Trace("Tag copy", from.string());
  return StreamFile(from, to, maxBytes);
}

plx::Status CopyTaggedFile(PublishState& state, const TagSource& who, const fs::path& from,
                           const fs::path& to) {
  if (plx::Status copied = CopyNamedFile(from, to, who.expected, MaxBytes(state)); !copied) {
    Refused(state, who, from, copied.Reason());
    return copied;
  }
  WarnIfOutside(state, who, Normal(from));
  return {};
}

plx::Status CopyTaggedFolder(PublishState& state, const TagSource& who, const fs::path& from,
                             const fs::path& to) {
  std::string why = TagSourceRefusal(from, true, who.expected);
  const fs::path source = Normal(from);
  const fs::path staging = state.stagingFolder.empty() ? fs::path() : Normal(state.stagingFolder);
  // If the target lay inside the source, the walk would meet the files it is writing. An unset
  // staging folder is empty and matches neither way.
  if (why.empty() && (WithinOrSame(staging, source) || WithinOrSame(source, staging) ||
                      WithinOrSame(Normal(to), source)))
    why = "a folder holding the publication or inside it: " + from.string();
  if (!why.empty()) {
    Refused(state, who, from, why);
    return plx::Failure{why};
  }
  plx::Trace("Tag copy of a folder", who.tag, from.string());
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec) return plx::Failure{"cannot make " + to.string() + ": " + ec.message()};
  // One budget for the whole walk: StreamFile lowers it file by file, so many small files meet the
  // same bound as one large file.
  std::uint64_t budget = MaxBytes(state);
  std::string incomplete;
  fs::recursive_directory_iterator walk(source, fs::directory_options::none, ec), end;
  for (; !ec && walk != end; walk.increment(ec)) {
    const fs::path relative = walk->path().lexically_relative(source);
    const fs::file_status status = walk->symlink_status(ec);
    // An entry whose status cannot be read must not end the walk through the loop's !ec test; it
    // falls to the last branch and is left out.
    ec.clear();
    if (Hidden(walk->path().filename())) {
      // Without this the walk would still go down into the hidden folder and copy its plainly
      // named files.
      if (fs::is_directory(status)) walk.disable_recursion_pending();
      plx::Trace("Tag copy > left out (hidden): " + walk->path().string());
    } else if (fs::is_directory(status)) {
      fs::create_directories(to / relative, ec);
    } else if (fs::is_regular_file(status)) {
      if (plx::Status copied = StreamFile(walk->path(), to / relative, budget); !copied) {
        incomplete = copied.Reason();
        // An unreadable file is noted and the walk goes on, but a spent bound ends it. What was
        // copied until then stays in the target.
        if (budget == 0 || copied.Reason().find(kTagCopyMaxBytesSetting) != std::string::npos)
          break;
      }
    } else {
      plx::Trace("Tag copy > left out (not a regular file): " + walk->path().string());
    }
    ec.clear();
  }
  WarnIfOutside(state, who, source);
  if (ec && incomplete.empty()) incomplete = ec.message();
  if (!incomplete.empty()) {
    Refused(state, who, from, "folder copied in part: " + incomplete);
    return plx::Failure{"folder copied in part: " + from.string()};
  }
  return {};
}

}  // namespace tsy
