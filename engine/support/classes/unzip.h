// cUnzip: lists a zip archive and extracts all or some of its entries.
//
//   cUnzip u;
//   u.ZipFile(package);         // starts over: no entries listed
//   u.Directory();              // lists every entry (FileCount, FileName(i)...)
//   u.FileSelected(2, false);   // leave entry 2 out
//   u.UnzipFolder(target);
//   u.UseFolderNames(true);
//   bool ok = u.Unzip();        // true when everything asked for was extracted
//
// Entries are numbered from 1. An index outside 1..FileCount reads as an
// empty value. A selection names entries by their place in the archive, so
// entries with the same name, or names that differ only in case, are told
// apart. Entry names are untrusted: an entry whose path is absolute, climbs
// out of the target folder ("..") or is a symbolic link, and a target path
// that runs through a symbolic link, is refused with a Progress message and
// makes the run fail; nothing is written outside the target folder.
//
// Output is bounded: a run writes at most the setting "UnzipMaxBytes" of
// section "Options" (2 GiB unless set), and an entry that has written more
// than 1 MiB may not grow beyond 200 times its packed size. The bytes counted
// are those actually written, not the sizes the archive lists. A run that
// passes a bound stops with a message, fails, and removes the files and
// folders it created (files it replaced keep their new content).
// Events (cancel, overwrite prompt, password request, progress) go to the
// listeners advised on Events(), on the calling thread, while a run lasts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/clock.h"
#include "platform/com/com.h"
#include "platform/com/events.h"

namespace tsy {

enum EUZMsgLevel : std::int32_t {
  euzAllMessages = 0,
  euzPartialMessages = 1,
  euzNoMessages = 2,
};

enum EUZOverWriteResponse : std::int32_t {
  euzDoNotOverwrite = 100,
  euzOverwriteThisFile = 102,
  euzOverwriteAllFiles = 103,
  euzOverwriteNone = 104,
};

// Result codes of Directory (and behind Unzip): 0 is success.
namespace unzip_result {
inline constexpr std::int32_t kOk = 0;
inline constexpr std::int32_t kWarning = 1;       // some entries skipped or refused
inline constexpr std::int32_t kError = 2;         // an entry could not be read or written
inline constexpr std::int32_t kNoZip = 9;         // archive missing or not a zip archive
inline constexpr std::int32_t kNoMatch = 11;      // a selected entry is no longer in the archive
inline constexpr std::int32_t kTooLarge = 12;     // the output or an entry's ratio passed its bound
inline constexpr std::int32_t kDiskFull = 50;
inline constexpr std::int32_t kCancelled = 80;
inline constexpr std::int32_t kBadPassword = 82;  // an encrypted entry was left out
}  // namespace unzip_result

// The listener of a cUnzip. Every event has a default that leaves the answer
// as it came: no cancel, do not overwrite, no password.
class cUnzipEvents {
 public:
  virtual ~cUnzipEvents() = default;
  // Once per entry the run reaches; bCancel true stops the run.
  virtual void Cancel(const std::string& sMsg, bool& bCancel) { (void)sMsg, (void)bCancel; }
  // An entry's target exists; eResponse starts at euzDoNotOverwrite.
  virtual void OverwritePrompt(const std::string& sFIle, EUZOverWriteResponse& eResponse) {
    (void)sFIle, (void)eResponse;
  }
  // An entry is encrypted. An empty answer or bCancel ends all password
  // questions of the run.
  virtual void PasswordRequest(std::string& sPassword, bool& bCancel) { (void)sPassword, (void)bCancel; }
  // A message of the run (lCount is always 1).
  virtual void Progress(std::int32_t lCount, const std::string& sMsg) { (void)lCount, (void)sMsg; }
};

// One listed entry.
struct UnzipEntry {
  std::string name;    // after the last separator
  std::string folder;  // before it, "\" separated; empty when none
  std::int32_t size = 0;
  std::int32_t factor = 0;  // packed size in percent of size
  std::string method;
  plx::LocalDateTime date;  // seconds 0
  std::int32_t crc = 0;
  bool encrypted = false;
  bool selected = true;
  std::string stored_name;  // the entry's name as the archive stores it
  std::uint64_t index = 0;  // the entry's place in the archive, from 0
};

// The entries of an archive held in memory, as Directory lists them
// (directories left out); nullopt when the bytes are not a zip archive.
std::optional<std::vector<UnzipEntry>> ListZipBytes(std::string_view bytes);

class cUnzip : public plx::ComObject {
 public:
  plx::EventSource<cUnzipEvents>& Events() { return events_; }

  bool ExtractOnlyNewer() const { return extract_only_newer_; }
  void ExtractOnlyNewer(bool v) { extract_only_newer_ = v; }
  bool SpaceToUnderScore() const { return space_to_underscore_; }
  void SpaceToUnderScore(bool v) { space_to_underscore_ = v; }
  bool PromptToOverwrite() const { return prompt_to_overwrite_; }
  void PromptToOverwrite(bool v) { prompt_to_overwrite_ = v; }
  EUZMsgLevel MessageLevel() const { return message_level_; }
  void MessageLevel(EUZMsgLevel v) { message_level_ = v; }
  bool TestZip() const { return test_zip_; }
  void TestZip(bool v) { test_zip_ = v; }
  bool UseFolderNames() const { return use_folder_names_; }
  void UseFolderNames(bool v) { use_folder_names_ = v; }
  bool OverwriteExisting() const { return overwrite_existing_; }
  void OverwriteExisting(bool v) { overwrite_existing_ = v; }
  // Kept for callers that set it; entries are written as stored.
  bool ConvertCRToCRLF() const { return convert_cr_to_crlf_; }
  void ConvertCRToCRLF(bool v) { convert_cr_to_crlf_ = v; }
  // Kept for callers that set it; selections go by place, never by name.
  bool CaseSensitiveFileNames() const { return case_sensitive_; }
  void CaseSensitiveFileNames(bool v) { case_sensitive_ = v; }

  std::int32_t FileCount() const { return static_cast<std::int32_t>(entries_.size()); }
  std::string FileName(std::int32_t lIndex) const;
  std::string FileDirectory(std::int32_t lIndex) const;
  std::int32_t FileSize(std::int32_t lIndex) const;
  std::int32_t FilePackedSize(std::int32_t lIndex) const;
  std::int32_t FileCompressionRatio(std::int32_t lIndex) const;
  plx::LocalDateTime FileDate(std::int32_t lIndex) const;
  std::int32_t FileCRC(std::int32_t lIndex) const;
  std::string FileCompressionMethod(std::int32_t lIndex) const;
  bool FileEncrypted(std::int32_t lIndex) const;
  bool FileSelected(std::int32_t lIndex) const;
  void FileSelected(std::int32_t lIndex, bool value);

  // Appends every entry of ZipFile to the list (the list is not cleared:
  // assign ZipFile to start over). Returns a result code, 0 on success.
  std::int32_t Directory();
  // Extracts into UnzipFolder: the selected entries when some but not all
  // are deselected, none when every listed entry is deselected, else the
  // whole archive. True when everything asked for was extracted (or tested).
  bool Unzip();

  const std::string& UnzipFolder() const { return unzip_folder_; }
  void UnzipFolder(std::string folder) { unzip_folder_ = std::move(folder); }
  const std::string& ZipFile() const { return zip_file_; }
  // Also forgets the listed entries.
  void ZipFile(std::string path);

  // The version of the zip library; dDate is left as it is.
  void GetVersion(std::int32_t& lMajor, std::int32_t& lMinor, std::int32_t& lRevision,
                  plx::LocalDateTime& dDate, std::string& sExtraInfo) const;

  // The result code of the last Unzip.
  std::int32_t LastResult() const { return last_result_; }

  // The setting (section "Options") that bounds the bytes one run writes.
  static constexpr std::string_view kMaxBytesSetting = "UnzipMaxBytes";
  static constexpr std::uint64_t kDefaultMaxBytes = std::uint64_t{2} << 30;
  // An entry past kRatioFreeBytes of output may write at most kMaxRatio
  // times its packed size.
  static constexpr std::uint64_t kRatioFreeBytes = std::uint64_t{1} << 20;
  static constexpr std::uint64_t kMaxRatio = 200;

  static constexpr std::string_view kProgId = "TsyPPTConvXP.cUnzip";
  static constexpr std::string_view kClsid = "{0E57552E-6910-4EBD-8F85-A70D12E795FE}";

 private:
  const UnzipEntry* At(std::int32_t index) const;
  // Extracts the picked entries, or the whole archive when none are picked.
  std::int32_t Extract(const std::vector<UnzipEntry>& picked);

  plx::EventSource<cUnzipEvents> events_;
  bool extract_only_newer_ = false, space_to_underscore_ = false, prompt_to_overwrite_ = false;
  EUZMsgLevel message_level_ = euzAllMessages;
  bool test_zip_ = false, use_folder_names_ = false, overwrite_existing_ = false;
  bool convert_cr_to_crlf_ = false, case_sensitive_ = false;
  std::string zip_file_, unzip_folder_;
  std::vector<UnzipEntry> entries_;
  std::int32_t last_result_ = 0;
};

}  // namespace tsy
