// Invariants of the text, number, path and escaping helpers on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/base/escape.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);

  // UTF-8 -> UTF-16 -> UTF-8 is stable after one pass (bad bytes become U+FFFD).
  const std::string clean = plx::Utf16ToUtf8(plx::Utf8ToUtf16(in));
  Check(plx::Utf16ToUtf8(plx::Utf8ToUtf16(clean)) == clean);
  Check(plx::LenU16(clean) == plx::Utf8ToUtf16(clean).size());
  const std::u16string units = plx::Utf8ToUtf16(clean);
  const bool cuts_pair = units.size() > 2 && units[2] >= 0xD800 && units[2] <= 0xDBFF;
  if (!cuts_pair) Check(plx::LeftU16(clean, 3) + plx::MidU16(clean, 4) == clean);

  // Every byte survives ANSI decoding and encoding.
  Check(plx::ToAnsi(plx::FromAnsi(in)) == in);
  Check(plx::ToAnsi(clean).size() <= plx::LenU16(clean));

  // Text files: what is written reads back (ANSI only when representable).
  Check(plx::DecodeTextBytes(plx::EncodeTextBytes(clean, plx::TextEncoding::Utf16LE)) == clean);
  (void)plx::DecodeTextBytes(in);

  // Escaping never leaves markup characters behind in selective mode.
  const std::string escaped = plx::Compression(in, false);
  Check(escaped.find_first_of("<>\"'[]") == std::string::npos);
  const std::string numeric = plx::Compression(in, true);
  Check(numeric.size() >= 4 * plx::LenU16(clean));

  // A cleaned name is safe or rejected.
  const std::string name = plx::SafeFileName(in);
  Check(name.empty() || plx::IsSafeFileName(name));
  if (const auto joined = plx::SafeJoin("/base", in)) {
    Check(joined->lexically_normal().string().rfind("/base", 0) == 0);
  }

  (void)plx::Val(in);
  (void)plx::ParseBool(in);
  (void)plx::NumberToText(plx::Val(in));
  return 0;
}
