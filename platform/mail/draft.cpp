#include "platform/mail/draft.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/base/openfile.h"
#include "platform/base/paths.h"
#include "platform/base/scope.h"

namespace plx::mail {

namespace fs = std::filesystem;

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kCrLf = "\r\n";
// Bytes per base64 line of 76 characters.
constexpr std::size_t kLineBytes = 57;
// Attachment bytes read and encoded at a time: whole lines.
constexpr std::size_t kChunkBytes = kLineBytes * 16384;

void AppendBase64(std::string& out, const unsigned char* p, std::size_t n) {
  const std::size_t start = out.size();
  out.resize(start + (n + 2) / 3 * 4);
  char* o = out.data() + start;
  std::size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    const unsigned v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
    *o++ = kAlphabet[v >> 18];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = kAlphabet[(v >> 6) & 63];
    *o++ = kAlphabet[v & 63];
  }
  if (i < n) {
    const unsigned v = (p[i] << 16) | (i + 1 < n ? p[i + 1] << 8 : 0);
    *o++ = kAlphabet[v >> 18];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=';
    *o++ = '=';
  }
}

// Base64 in lines of 76 characters, each ended by CR LF.
void AppendBase64Lines(std::string& out, std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t at = 0; at < bytes.size(); at += kLineBytes) {
    AppendBase64(out, p + at, std::min(kLineBytes, bytes.size() - at));
    out += kCrLf;
  }
}

// The length of the UTF-8 sequence starting with byte b (1 for a stray byte).
std::size_t SequenceLength(unsigned char b) {
  if (b >= 0xF0 && b < 0xF8) return 4;
  if (b >= 0xE0) return b < 0xF0 ? 3 : 1;
  if (b >= 0xC0) return 2;
  return 1;
}

std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += kCrLf;
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += kCrLf;
    } else {
      out += c;
    }
  }
  return out;
}

std::string RandomText(RandomSource& random, int length) {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string s;
  for (int i = 0; i < length; ++i) s += kChars[random.Uniform(0, 35)];
  return s;
}

// Writes through a buffer into a file descriptor; remembers the first failure.
class FileWriter {
 public:
  explicit FileWriter(int fd) : fd_(fd) { buffer_.reserve(kBufferSize + kChunkBytes * 2); }
  std::string& buffer() { return buffer_; }
  void FlushIfFull() {
    if (buffer_.size() >= kBufferSize) Flush();
  }
  void Flush() {
    const char* p = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0 && error_ == 0) {
      const ssize_t n = ::write(fd_, p, left);
      if (n < 0) {
        if (errno != EINTR) error_ = errno;
        continue;
      }
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    buffer_.clear();
  }
  int error() const { return error_; }

 private:
  static constexpr std::size_t kBufferSize = 4u << 20;
  int fd_;
  int error_ = 0;
  std::string buffer_;
};

Status AppendAttachment(FileWriter& w, const OpenedFile& file, const fs::path& path) {
  std::string chunk(kChunkBytes, '\0');
  for (;;) {
    std::size_t got = 0;
    while (got < chunk.size()) {
      const ssize_t n = ::read(file.fd.get(), chunk.data() + got, chunk.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0)
        return Failure{"cannot read the attachment " + path.string() + ": " + std::strerror(errno)};
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    AppendBase64Lines(w.buffer(), std::string_view(chunk.data(), got));
    w.FlushIfFull();
    if (w.error() != 0)
      return Failure{std::string("cannot write the draft: ") + std::strerror(w.error())};
    if (got < chunk.size()) return {};
  }
}

}  // namespace

fs::path DraftsFolder() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  fs::path base;
  if (data_home && *data_home == '/') {
    base = data_home;
  } else {
    const char* home = std::getenv("HOME");
    base = fs::path(home && *home ? home : "/tmp") / ".local" / "share";
  }
  return base / "tessaly-plexivo" / "drafts";
}

bool IsHeaderSafe(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

std::string Base64(std::string_view bytes) {
  std::string out;
  AppendBase64(out, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return out;
}

std::string FormatDate(Clock::TimePoint time) {
  const std::time_t t = std::chrono::system_clock::to_time_t(time);
  std::tm tm{};
  localtime_r(&t, &tm);
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const long offset_minutes = tm.tm_gmtoff / 60;
  const long abs_offset = offset_minutes < 0 ? -offset_minutes : offset_minutes;
  char text[64];
  std::snprintf(text, sizeof text, "%s, %d %s %d %02d:%02d:%02d %c%02ld%02ld", kDays[tm.tm_wday],
                tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec,
                offset_minutes < 0 ? '-' : '+', abs_offset / 60, abs_offset % 60);
  return text;
}

std::string EncodeHeaderText(std::string_view text) {
  std::string clean(text);
  for (char& c : clean)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  bool plain = clean.size() <= 900 && clean.find("=?") == std::string::npos;
  for (unsigned char c : clean) plain = plain && c < 0x80;
  if (plain) return clean;

  // RFC 2047 "Q" words of whole characters, each at most 54 characters of
  // payload, so that "Subject: " and the first word stay within 78
  // characters. Q words carry no padding: readers that join adjacent words
  // before decoding read them right too.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  std::string word;
  auto flush = [&] {
    if (word.empty()) return;
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?Q?" + word + "?=";
    word.clear();
  };
  std::size_t at = 0;
  while (at < clean.size()) {
    const std::size_t len =
        std::min(SequenceLength(static_cast<unsigned char>(clean[at])), clean.size() - at);
    std::string encoded;
    for (std::size_t i = at; i < at + len; ++i) {
      const auto c = static_cast<unsigned char>(clean[i]);
      if (c == ' ') {
        encoded += '_';
      } else if (std::isalnum(c) && c < 0x80) {
        encoded += static_cast<char>(c);
      } else if (std::strchr("!*+-/", c) != nullptr && c != 0) {
        encoded += static_cast<char>(c);
      } else {
        encoded += '=';
        encoded += kHex[c >> 4];
        encoded += kHex[c & 15];
      }
    }
    if (word.size() + encoded.size() > 54) flush();
    word += encoded;
    at += len;
  }
  flush();
  return out;
}

std::string FilenameParameter(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "filename*=UTF-8''";
  for (unsigned char c : name) {
    const bool keep = std::isalnum(c) || std::strchr("!#$&+-.^_`|~", c) != nullptr;
    if (keep && c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

Result<fs::path> WriteDraft(const Draft& draft, const fs::path& folder, Clock& clock,
                            RandomSource& random) {
  if (!IsHeaderSafe(draft.to))
    return Failure{"the recipient holds a line break or a control character"};

  // The attachment is opened first: nothing is written for one that cannot be read.
  OpenedFile attachment;
  std::string attachment_name;
  if (!draft.attachment.empty()) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(draft.attachment, ec))) {
      attachment = OpenRegularFile(draft.attachment);
      if (!attachment)
        return Failure{"cannot read the attachment " + draft.attachment.string() + ": " +
                       attachment.reason};
      attachment_name = draft.attachment.filename().string();
    }
  }

  // The drafts and the folder above them (the user's data folder, which
  // also keeps the passwords file) are the user's own.
  if (!MakePrivateFolder(folder))
    return Failure{"cannot make the drafts folder " + folder.string() + ": " +
                   std::strerror(errno)};
  fs::path temp;
  try {
    temp = MakeTempFile(".draft-", ".tmp", folder);
  } catch (const std::exception& e) {
    return Failure{std::string("cannot write a draft in ") + folder.string() + ": " + e.what()};
  }
  auto remove_temp = ScopeExit([&] {
    std::error_code ignored;
    fs::remove(temp, ignored);
  });
  UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0)
    return Failure{"cannot write the draft " + temp.string() + ": " + std::strerror(errno)};

  FileWriter w(fd.get());
  std::string& out = w.buffer();
  const std::string boundary = "=_tessaly_" + RandomText(random, 24);
  out += "Date: " + FormatDate(clock.Now()) + std::string(kCrLf);
  if (!draft.to.empty()) out += "To: " + draft.to + std::string(kCrLf);
  out += "Subject: " + EncodeHeaderText(draft.subject) + std::string(kCrLf);
  out += "X-Unsent: 1\r\n";
  out += "MIME-Version: 1.0\r\n";
  out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
  out += "\r\nThis is a message in MIME format.\r\n";

  out += "--" + boundary + "\r\n";
  out += "Content-Type: text/plain; charset=UTF-8\r\n";
  out += "Content-Transfer-Encoding: base64\r\n\r\n";
  AppendBase64Lines(out, WithCrLf(draft.body));

  if (attachment) {
    out += "--" + boundary + "\r\n";
    const std::string type = draft.attachment_type.empty() || !IsHeaderSafe(draft.attachment_type)
                                 ? "application/octet-stream"
                                 : draft.attachment_type;
    out += "Content-Type: " + type + "\r\n";
    out += "Content-Disposition: attachment;\r\n " + FilenameParameter(attachment_name) + "\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    if (Status s = AppendAttachment(w, attachment, draft.attachment); !s)
      return Failure{s.Reason()};
  }
  out += "--" + boundary + "--\r\n";
  w.Flush();
  if (w.error() != 0)
    return Failure{std::string("cannot write the draft: ") + std::strerror(w.error())};
  if (::fsync(fd.get()) != 0)
    return Failure{std::string("cannot write the draft: ") + std::strerror(errno)};
  fd.reset();

  // A new name of its own: link() never replaces a file that is there.
  const LocalDateTime now = clock.LocalNow();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d-", now.year, now.month, now.day,
                now.hour, now.minute, now.second);
  for (int attempt = 0; attempt < 16; ++attempt) {
    const fs::path target = folder / (stamp + RandomText(random, 6) + ".eml");
    if (::link(temp.c_str(), target.c_str()) == 0) return target;
    if (errno != EEXIST)
      return Failure{"cannot name the draft " + target.string() + ": " + std::strerror(errno)};
  }
  return Failure{"no free draft name in " + folder.string()};
}

}  // namespace plx::mail
