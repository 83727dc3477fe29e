#include "platform/base/escape.h"

#include "platform/base/text.h"

namespace plx {

std::string Compression(std::string_view text, bool all_numeric) {
  const std::u16string units = Utf8ToUtf16(text);
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  auto numeric = [&out](char16_t u) {
    out += "&#";
    out += std::to_string(static_cast<unsigned>(u));
    out += ';';
  };
  if (all_numeric) {
    for (const char16_t u : units) numeric(u);
    return out;
  }
  // Units that stay as they are are copied in runs, so that surrogate pairs
  // (which always stay) come back as the same UTF-8.
  std::u16string run;
  auto flush = [&] {
    if (!run.empty()) {
      out += Utf16ToUtf8(run);
      run.clear();
    }
  };
  for (const char16_t u : units) {
    switch (u) {
      case u'&':
        flush();
        out += "&amp;";
        continue;
      case u' ':
        run += u;
        continue;
      case u'"':
        flush();
        out += "&quot;";
        continue;
      case u'\'':
        flush();
        out += "&apos;";
        continue;
      case u'<':
        flush();
        out += "&lt;";
        continue;
      case u'>':
        flush();
        out += "&gt;";
        continue;
      case u'[':
      case u']':
        flush();
        numeric(u);
        continue;
      default:
        break;
    }
    if (u >= 1 && u <= 37) {
      flush();
      numeric(u);
    } else {
      run += u;
    }
  }
  flush();
  return out;
}

}  // namespace plx
