// E-mail drafts for the desktop's mail program: a new RFC 5322 message file
// (.eml, MIME multipart/mixed) that the author opens, completes and sends.
// Nothing is sent from here.
//
//   plx::mail::Draft d{.subject = "Report", .body = "Hello", .attachment = zip};
//   plx::Result<fs::path> eml = plx::mail::WriteDraft(d, plx::mail::DraftsFolder());
//
// The message carries "X-Unsent: 1" (mail programs open it as a draft), a
// Date from the clock, no From (the mail program fills in the sender), a To
// line only when there is a recipient and the Subject encoded per RFC 2047
// when it is not plain ASCII. The body is UTF-8 text; the attachment is read
// in pieces and written as base64, so the draft holds its own copy of it and
// memory stays small whatever its size; its name travels per RFC 2231.
// No CR or LF from the caller reaches a header: a recipient holding one is
// refused, a subject's line breaks become blanks.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/clock.h"
#include "platform/base/result.h"

namespace plx::mail {

struct Draft {
  std::string to{};       // "" for none
  std::string subject{};  // UTF-8
  std::string body{};     // UTF-8 plain text; line ends become CR LF
  // The file to attach; empty for none. A path where no file lies gives a
  // draft without attachment.
  std::filesystem::path attachment{};
  // The attachment's media type; "" for application/octet-stream.
  std::string attachment_type{};
};

// $XDG_DATA_HOME/tessaly-plexivo/drafts, else ~/.local/share/tessaly-plexivo/drafts
// (not created here).
std::filesystem::path DraftsFolder();

// True when text can stand in a header as it is: no control character
// (CR and LF among them) and no DEL.
bool IsHeaderSafe(std::string_view text);

// Writes the draft as a new file "<date>-<random>.eml" in folder (made with
// its parents when missing), atomically: it is complete when it appears, and
// nothing is left behind when writing fails. Returns the new file's path.
Result<std::filesystem::path> WriteDraft(const Draft& draft, const std::filesystem::path& folder,
                                         Clock& clock = DefaultClock(),
                                         RandomSource& random = DefaultRandom());

// ---- Pieces of the message, for the writer and its tests ----------------------------

// "Wed, 16 Dec 2026 11:05:39 +0100": the time in the local zone, RFC 5322.
std::string FormatDate(Clock::TimePoint time);
// A header value of UTF-8 text: control characters become blanks; plain
// printable ASCII without "=?" stays as it is, anything else becomes RFC 2047
// "=?UTF-8?Q?…?=" words of at most 66 characters, whole characters per word,
// folded onto continuation lines.
std::string EncodeHeaderText(std::string_view text);
// The Content-Disposition parameter of a file name per RFC 2231:
// filename*=UTF-8''<percent-encoded name>.
std::string FilenameParameter(std::string_view name);
// Base64 of bytes, no line breaks.
std::string Base64(std::string_view bytes);

}  // namespace plx::mail
