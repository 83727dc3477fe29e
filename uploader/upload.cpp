/*
 * Sends one package to the server as a streamed multipart form and turns the answer, or the broken
 * transfer, into an UploadOutcome. Upload refuses an unusable address or an unreadable file before
 * any network work, builds the form over a Source, then drives a libcurl multi handle in a loop.
 * The read, write and progress callbacks run inside that loop on the calling thread, so Source,
 * PageAnswer and Reporter need no lock; CancelFlag is what other threads touch. After the loop,
 * cancellation is looked at first, then transfer errors, and only then does Judge read the body.
 */
#include "uploader/upload.h"

#include <curl/curl.h>
#include <unistd.h>

#include <chrono>
#include <memory>

#include "platform/base/openfile.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/mail/draft.h"
#include "platform/soap/soap.h"
#include "uploader/hosting_client.h"

namespace uploader {

namespace {

using Clock = std::chrono::steady_clock;

// A multiple of 4, so no Base64 group is split between lines: 76 characters carry 57 bytes.
constexpr std::size_t kLineLength = 76;

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The package as the file part reads it: at most size bytes from the start.
struct Source {
  // Borrowed from the OpenedFile in Upload, which has to stay open until the transfer is over.
  int fd = -1;
  curl_off_t size = 0;
  curl_off_t pos = 0;
  // Set by ReadPart for TransferFailure, because libcurl itself reports such a stop only as an
  // abort by a callback.
  bool shrank = false;
};

// Returning 0 tells libcurl that the part is complete, so it is kept for the moment when size
// bytes have gone out. With size 1000, pos 900 and a 16384-byte buffer, want is 100 and the next
// call returns 0. A short file aborts instead, since the request's length was already worked out
// from size.
size_t ReadPart(char* buffer, size_t size, size_t count, void* arg) {
  auto* s = static_cast<Source*>(arg);
  const curl_off_t left = s->size - s->pos;
  const size_t want =
      std::min<size_t>(size * count, static_cast<size_t>(std::max<curl_off_t>(0, left)));
  if (want == 0) return 0;
  const ssize_t n = pread(s->fd, buffer, want, static_cast<off_t>(s->pos));
  if (n <= 0) {
    // The file got shorter than it was when the form was made.
    s->shrank = true;
    return CURL_READFUNC_ABORT;
  }
  s->pos += n;
  return static_cast<size_t>(n);
}

// libcurl calls this when it has to send the body again. Moving pos is enough, because ReadPart
// reads by explicit offset and does not use the descriptor's own position.
int SeekPart(void* arg, curl_off_t offset, int origin) {
  auto* s = static_cast<Source*>(arg);
  if (origin != SEEK_SET || offset < 0 || offset > s->size) return CURL_SEEKFUNC_CANTSEEK;
  s->pos = offset;
  return CURL_SEEKFUNC_OK;
}

struct PageAnswer {
  std::string body;
  std::size_t limit = 0;
  bool over = false;
};

// Returning less than n makes libcurl fail the transfer with a general write error; the over flag
// keeps the real reason. With a limit of 65536 and 60000 bytes held, a chunk of 8000 is refused
// whole, while a body of exactly 65536 passes.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  auto* a = static_cast<PageAnswer*>(user);
  const size_t n = size * count;
  if (a->body.size() + n > a->limit) {
    a->over = true;
    return 0;  // ends the transfer
  }
  a->body.append(data, n);
  return n;
}

struct Reporter {
  const ProgressFn* progress = nullptr;
  CancelFlag* cancel = nullptr;
  Clock::time_point start;
  Clock::time_point last;
  // Starts at -1 so that the opening report of 0 bytes counts as a change and is not dropped.
  curl_off_t lastSent = -1;

  // Unforced reports need both a new byte count and 50 ms since the last one passed on. Force
  // skips that test, but a repeated count with no known total is still dropped.
  void Report(curl_off_t total, curl_off_t sent, bool force) {
    const Clock::time_point now = Clock::now();
    if (!force && (sent == lastSent || now - last < std::chrono::milliseconds(50))) return;
    if (sent == lastSent && total == 0) return;
    last = now;
    lastSent = sent;
    if (*progress)
      (*progress)({static_cast<std::uint64_t>(std::max<curl_off_t>(0, sent)),
                   static_cast<std::uint64_t>(std::max<curl_off_t>(0, total)),
                   std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count()});
  }
};

// A non-zero return makes libcurl abort the transfer. The last argument forces the report that all
// bytes are sent, even within the 50 ms, and lastSent keeps it from being repeated while the
// answer is awaited.
int OnTransfer(void* arg, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow) {
  auto* r = static_cast<Reporter*>(arg);
  if (r->cancel->Cancelled()) return 1;
  r->Report(ultotal, ulnow, ultotal > 0 && ulnow == ultotal && r->lastSent != ulnow);
  return 0;
}

UploadOutcome Ended(UploadEnd end, long status, std::string message) {
  UploadOutcome o;
  o.end = end;
  o.status = status;
  o.message = std::move(message);
  return o;
}

// Rounds up: 65536 bytes give "64", 65537 give "65".
std::string Kilobytes(std::size_t bytes) { return std::to_string((bytes + 1023) / 1024); }

// The answer's first line, shortened, for a message.
std::string Quote(std::string_view body) {
  // Trimming comes first, or an answer that opens with blank lines would be quoted as empty.
  std::string_view line = plx::TrimWhitespace(body);
  line = line.substr(0, line.find_first_of("\r\n"));
  std::string out;
  for (char c : line.substr(0, 200)) out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  return out + (line.size() > 200 ? "..." : "");
}

// How an answer that arrived in full ends the upload.
UploadOutcome Judge(long status, const std::string& body) {
  // Redirects are not followed, so a 3xx answer ends here as a failure too.
  if (status != 200)
    return Ended(UploadEnd::Failed, status,
                 "The server answered with HTTP status " + std::to_string(status) + ".");
  constexpr std::string_view kSuccess = "SUCCESS:";
  const std::string_view text = plx::TrimWhitespace(body);
  if (!text.starts_with(kSuccess)) {
    const std::string said = Quote(body);
    return Ended(UploadEnd::Failed, status,
                 said.empty() ? "The server did not confirm the upload (its answer is empty)."
                              : "The server did not confirm the upload. It answered: " + said);
  }
  // Repeats of the marker are dropped as well: "SUCCESS:SUCCESS:42" gives "42".
  const std::string id =
      plx::ReplaceAll(plx::TrimWhitespace(text.substr(kSuccess.size())), kSuccess, "");
  for (char c : id)
    if (static_cast<unsigned char>(c) < 0x20)
      return Ended(UploadEnd::Failed, status,
                   "The server's confirmation of the upload cannot be read.");
  UploadOutcome o;
  o.end = UploadEnd::Done;
  o.status = status;
  o.documentId = id;
  return o;
}

// The order of the tests matters: an oversized answer and a shrunken package both reach this point
// under general libcurl codes, so their flags are checked before the code is.
std::string TransferFailure(CURLcode code, const PageAnswer& answer, const Source& source,
                            const UploadOptions& options, const std::string& url,
                            const char* errorText) {
  const std::string why = curl_easy_strerror(code);
  if (answer.over || code == CURLE_FILESIZE_EXCEEDED)
    return "The server's answer to the upload is larger than " + Kilobytes(options.maxAnswerBytes) +
           " KB and was not read.";
  if (source.shrank) return "The package changed while it was being sent.";
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
      return "The server could not be reached (" + why + ").";
    case CURLE_OPERATION_TIMEDOUT:
      return "The server stopped answering (" + why + ").";
    default:
      if (std::string untrusted = plx::soap::CertificateFailure(code, url, errorText);
          !untrusted.empty())
        return untrusted;
      return "The upload could not be completed (" + why + ").";
  }
}

}  // namespace

// "A" becomes the bytes 41 00 and so "QQA=". A character beyond U+FFFF takes two units, hence four
// bytes.
std::string EncodeField(std::string_view utf8) {
  const std::u16string units = plx::Utf8ToUtf16(utf8);
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (char16_t u : units) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  const std::string flat = plx::mail::Base64(bytes);
  std::string out;
  for (std::size_t at = 0; at < flat.size(); at += kLineLength) {
    // The break goes before each line but the first: 30 ASCII letters make 60 bytes and 80
    // characters, sent as 76, CR LF and 4.
    if (at > 0) out += "\r\n";
    out += flat.substr(at, kLineLength);
  }
  return out;
}

// An empty folder ID is still sent, as an empty field, while the two optional IDs are left out.
// The password is merely encoded here, so the list is as secret as the job.
std::vector<FormField> TextFields(const UploadJob& job) {
  std::vector<FormField> f;
  if (!job.targetId.empty()) f.push_back({"txtTargetID", EncodeField(job.targetId)});
  if (!job.currentDocumentId.empty())
    f.push_back({"txtCurrentDocumentID", EncodeField(job.currentDocumentId)});
  f.push_back({"txtFolderID", EncodeField(job.folderId)});
  f.push_back({"txtUsername", EncodeField(job.user)});
  f.push_back({"txtPassword", EncodeField(job.password)});
  f.push_back({"txtDescription", ""});
  f.push_back({"txtName", EncodeField(job.name)});
  f.push_back({"__EVENTTARGET", "btnSubmit"});
  f.push_back({"btnSubmit", "send"});
  return f;
}

std::string UploadUrl(std::string_view baseAddress) {
  return Endpoint(baseAddress, kUploadPagePath);
}

// Works byte by byte, so a two-byte UTF-8 letter becomes two underscores. A quote or backslash
// would upset the quoted name in the part's header.
std::string PartFileName(const std::filesystem::path& file) {
  std::string name = file.filename().string();
  for (char& c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E || c == '"' || c == '\\') c = '_';
  }
  return name.empty() ? "package" : name;
}

// The flag is set before the wakeup, so the loop in Upload finds it when the poll returns. The
// lock keeps Detach, and with it the end of the multi handle, from slipping in between the test
// and the wakeup. Nothing resets the flag, so each upload needs a fresh one.
void CancelFlag::Cancel() {
  cancelled_ = true;
  std::lock_guard<std::mutex> lock(mutex_);
  if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void CancelFlag::Attach(void* multi) {
  std::lock_guard<std::mutex> lock(mutex_);
  multi_ = multi;
}

void CancelFlag::Detach() {
  std::lock_guard<std::mutex> lock(mutex_);
  multi_ = nullptr;
}

UploadOutcome Upload(const UploadJob& job, const UploadOptions& options, const ProgressFn& progress,
                     CancelFlag& cancel) {
  const std::string url = UploadUrl(job.baseAddress);
  if (const std::string why = plx::soap::AddressRefusal(url); !why.empty())
    return Ended(UploadEnd::Failed, 0, "The server address cannot be used (" + why + ").");
  plx::OpenedFile file = plx::OpenRegularFile(job.file);
  if (!file)
    return Ended(UploadEnd::Failed, 0,
                 "The package " + job.file.string() + " cannot be read (" + file.reason + ").");
  // The size is fixed at opening: bytes appended to the package later are not sent.
  Source source{file.fd.get(), static_cast<curl_off_t>(file.st.st_size), 0, false};

  GlobalInit();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), &curl_easy_cleanup);
  std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(),
                                                              &curl_multi_cleanup);
  if (!easy || !multi) return Ended(UploadEnd::Failed, 0, "The upload could not be started.");
  std::unique_ptr<curl_mime, decltype(&curl_mime_free)> form(curl_mime_init(easy.get()),
                                                             &curl_mime_free);
  // A header name without a value removes that header, so libcurl does not hold the body back
  // waiting for "100 Continue".
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
      curl_slist_append(nullptr, "Expect:"), &curl_slist_free_all);
  if (!form || !headers) return Ended(UploadEnd::Failed, 0, "The upload could not be started.");

  curl_mimepart* part = curl_mime_addpart(form.get());
  curl_mime_name(part, "fiUpload");
  curl_mime_data_cb(part, source.size, &ReadPart, &SeekPart, nullptr, &source);
  curl_mime_filename(part, PartFileName(job.file).c_str());
  curl_mime_type(part, "application/octet-stream");
  // libcurl copies these names and values, so the temporary list may go once the loop ends.
  for (const FormField& f : TextFields(job)) {
    part = curl_mime_addpart(form.get());
    curl_mime_name(part, f.name.c_str());
    curl_mime_data(part, f.value.data(), f.value.size());
  }

  PageAnswer answer;
  answer.limit = options.maxAnswerBytes;
  Reporter reporter;
  reporter.progress = &progress;
  reporter.cancel = &cancel;
  reporter.start = reporter.last = Clock::now();

  CURL* c = easy.get();
  char errorText[CURL_ERROR_SIZE] = {};  // libcurl's words on a failure
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // The form carries the password, so it is not sent on to wherever a redirect points.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options.caFile.c_str());
  if (url.starts_with("http://")) curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  // Uploads run on worker threads, where libcurl's signal-based timeouts must not be used.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
  // There is no limit on the total time, only on stalling, so a large package may take as long as
  // it needs.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, options.stallSeconds);
  // This refuses an answer by its announced length; Collect catches one that announces none.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxAnswerBytes));
  curl_easy_setopt(c, CURLOPT_UPLOAD_BUFFERSIZE, 256L * 1024L);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_MIMEPOST, form.get());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);
  // Without this libcurl would not call OnTransfer, and both progress and its cancel check would
  // be lost.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &OnTransfer);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &reporter);

  reporter.Report(0, 0, true);
  curl_multi_add_handle(multi.get(), c);
  cancel.Attach(multi.get());
  int running = 1;
  // The poll sleeps for up to a second but wakes on socket activity or on Cancel. A Cancel made
  // before Attach has no handle to wake, which is why the flag is tested before the first step.
  while (running && !cancel.Cancelled()) {
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) break;
    if (!running || cancel.Cancelled()) break;
    if (curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr) != CURLM_OK) break;
  }
  cancel.Detach();

  // Stays in place when the loop is left before libcurl reports a result, so an unfinished
  // transfer cannot pass as a success.
  CURLcode code = CURLE_FAILED_INIT;
  int left = 0;
  // The result must be read before the handle is removed, since removal discards its pending
  // message.
  while (CURLMsg* m = curl_multi_info_read(multi.get(), &left))
    if (m->msg == CURLMSG_DONE && m->easy_handle == c) code = m->data.result;
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  curl_multi_remove_handle(multi.get(), c);
  plx::Trace("Upload: " + std::string(curl_easy_strerror(code)), status);

  if (cancel.Cancelled()) return Ended(UploadEnd::Cancelled, 0, "The upload was cancelled.");
  if (code != CURLE_OK || answer.over)
    return Ended(UploadEnd::Failed, status,
                 TransferFailure(code, answer, source, options, url, errorText));
  return Judge(status, answer.body);
}

// The thread uses cancel_ as soon as it starts, so cancel_ has to stay declared before thread_.
// The finished callback runs on this thread and must not destroy the worker, which would then join
// itself.
UploadWorker::UploadWorker(UploadJob job, UploadOptions options, ProgressFn progress,
                           FinishedFn finished)
    : thread_([this, job = std::move(job), options = std::move(options),
               progress = std::move(progress), finished = std::move(finished)] {
        const UploadOutcome outcome = Upload(job, options, progress, cancel_);
        if (finished) finished(outcome);
      }) {}

UploadWorker::~UploadWorker() {
  cancel_.Cancel();
  if (thread_.joinable()) thread_.join();
}

}  // namespace uploader
