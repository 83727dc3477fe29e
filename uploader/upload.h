// The upload: the package sent to the hosting server's upload page
// "/SimpleHttpFileUpload.aspx" as one multipart form POST (libcurl), the
// file streamed from disk as it is sent, on a thread of its own.
//
// Form fields, in order: "fiUpload" (the package, under its own file name),
// "txtTargetID" and "txtCurrentDocumentID" (only when not empty),
// "txtFolderID", "txtUsername", "txtPassword", "txtDescription" (empty),
// "txtName", "__EVENTTARGET" = "btnSubmit", "btnSubmit" = "send". The
// values of the six txt fields that carry a value travel as Base64 of their
// UTF-16LE bytes in lines of 76 characters separated by CR LF.
//
// Success is an HTTP 200 answer whose body says "SUCCESS:" followed by the
// new document's ID; any other answer, a broken transfer and an answer
// larger than the limit are failures, each with its reason. Nothing is
// written to disk; the form is never traced.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace uploader {

inline constexpr std::string_view kUploadPagePath = "/SimpleHttpFileUpload.aspx";

struct UploadJob {
  std::filesystem::path file;  // the package
  std::string user, password;
  std::string baseAddress;        // the server, followed by "/Portal" for a portal server
  std::string name;               // the package's file name without its last extension
  std::string currentDocumentId;  // the document to overwrite (online servers), else ""
  std::string folderId;
  std::string targetId;  // the customer account number (online servers), else ""
};

// Base64 of the text's UTF-16LE bytes, 76 characters a line, lines separated
// by CR LF (none after the last); "" for "".
std::string EncodeField(std::string_view utf8);

struct FormField {
  std::string name, value;
};
// The fields after the file part, in order, their values as sent.
std::vector<FormField> TextFields(const UploadJob& job);

// The upload page's address under the base address.
std::string UploadUrl(std::string_view baseAddress);

// The file part's file name: the package's own name, every character other
// than printable ASCII (and '"', '\') as '_'.
std::string PartFileName(const std::filesystem::path& file);

struct UploadOptions {
  std::string caFile;  // PEM certificates trusted in place of the system's; "" the system's
  std::size_t maxAnswerBytes = 64 * 1024;  // a longer answer is refused
  long connectTimeoutMs = 10000;
  long stallSeconds = 120;  // a transfer that moves no byte for this long fails
};

struct UploadProgress {
  std::uint64_t sent = 0;   // bytes of the request body sent so far
  std::uint64_t total = 0;  // bytes of the whole request body
  std::int64_t elapsedMs = 0;
};

enum class UploadEnd { Done, Failed, Cancelled };

struct UploadOutcome {
  UploadEnd end = UploadEnd::Failed;
  long status = 0;         // the HTTP status; 0 when no answer came
  std::string documentId;  // Done: what followed "SUCCESS:"
  std::string message;     // Failed, Cancelled: why, for the author
};

// Stops an upload from any thread; the transfer ends at once.
class CancelFlag {
 public:
  void Cancel();
  bool Cancelled() const { return cancelled_.load(); }

  // The transfer being driven (the upload's own use).
  void Attach(void* multi);
  void Detach();

 private:
  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;
  void* multi_ = nullptr;
};

using ProgressFn = std::function<void(const UploadProgress&)>;

// Sends the job and returns how it ended. progress is called on the calling
// thread, at the start, at most every 50 ms while bytes go out, and once all
// are sent.
UploadOutcome Upload(const UploadJob& job, const UploadOptions& options, const ProgressFn& progress,
                     CancelFlag& cancel);

// Upload on a thread of its own; progress and finished are called on that
// thread (finished exactly once, last). Destroying the worker cancels the
// upload and waits for the thread.
class UploadWorker {
 public:
  using FinishedFn = std::function<void(const UploadOutcome&)>;
  UploadWorker(UploadJob job, UploadOptions options, ProgressFn progress, FinishedFn finished);
  ~UploadWorker();
  UploadWorker(const UploadWorker&) = delete;
  UploadWorker& operator=(const UploadWorker&) = delete;
  void Cancel() { cancel_.Cancel(); }

 private:
  CancelFlag cancel_;
  std::thread thread_;
};

}  // namespace uploader
