// Fuzz target: any text, compiled for SWF 6, 5 and 4. A compiled script must be
// well-formed: every action inside the buffer, every push value and string
// complete, every constant index inside the pool, every branch landing on an
// action, every string valid UTF-8 at version 6, and nothing appended on failure.

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>
#include <vector>

#include "swfwriter/ascompiler/ascompiler.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool IsUtf8(const uint8_t* p, const uint8_t* end) {
  while (p < end) {
    const uint8_t c = *p++;
    if (c < 0x80) continue;
    const int tail = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : -1;
    if (tail < 0 || end - p < tail) return false;
    uint32_t cp = c & (0x3F >> tail);
    for (int k = 0; k < tail; ++k, ++p) {
      if ((*p & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (*p & 0x3F);
    }
    if ((tail == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (tail == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
  }
  return true;
}

// Checks the zero-terminated string at p (inside [p, end)); returns the index after its zero.
size_t Text(const std::vector<uint8_t>& b, size_t p, size_t end, bool utf8) {
  size_t z = p;
  while (z < end && b[z] != 0) ++z;
  Check(z < end);
  if (utf8) Check(IsUtf8(b.data() + p, b.data() + z));
  return z + 1;
}

void Validate(const std::vector<uint8_t>& b, bool utf8) {
  Check(b.size() <= 65535);
  std::set<size_t> starts;
  std::vector<size_t> targets;
  size_t pool = 0;
  size_t i = 0;
  while (i < b.size()) {
    starts.insert(i);
    const uint8_t code = b[i];
    if (code < 0x80) {
      Check(code != 0);  // the end byte belongs to the DoAction, not to the script
      ++i;
      continue;
    }
    Check(i + 3 <= b.size());
    const size_t len = b[i + 1] | (b[i + 2] << 8);
    const size_t data = i + 3, end = data + len;
    Check(end <= b.size());
    if (code == 0x96) {
      size_t p = data;
      Check(len > 0);
      while (p < end) {
        const uint8_t type = b[p++];
        static constexpr int kSize[] = {-1, 4, 0, 0, 1, 1, 8, 4, 1, 2};
        Check(type <= 9);
        if (type == 0) {
          p = Text(b, p, end, utf8);
        } else {
          Check(p + kSize[type] <= end);
          if (type == 8) Check(b[p] < pool);
          if (type == 9) Check(static_cast<size_t>(b[p] | (b[p + 1] << 8)) < pool);
          p += kSize[type];
        }
      }
    } else if (code == 0x88) {
      Check(len >= 2);
      pool = b[data] | (b[data + 1] << 8);
      size_t p = data + 2;
      for (size_t k = 0; k < pool; ++k) p = Text(b, p, end, utf8);
      Check(p == end);
    } else if (code == 0x8B || code == 0x8C || code == 0x83) {  // SetTarget, GotoLabel, GetURL
      size_t p = data;
      for (int k = 0; k < (code == 0x83 ? 2 : 1); ++k) p = Text(b, p, end, utf8);
      Check(p == end);
    } else if (code == 0x99 || code == 0x9D) {
      Check(len == 2);
      const long target = static_cast<long>(end) + static_cast<int16_t>(b[data] | (b[data + 1] << 8));
      Check(target >= 0);
      targets.push_back(static_cast<size_t>(target));
    } else if (code == 0x9B || code == 0x94) {
      Check(len >= 2);
      if (code == 0x9B) {  // name, parameter count, parameters, body size
        size_t p = Text(b, data, end, utf8);
        Check(p + 2 <= end);
        const size_t params = b[p] | (b[p + 1] << 8);
        p += 2;
        for (size_t k = 0; k < params; ++k) p = Text(b, p, end, utf8);
        Check(p + 2 == end);
      }
      const size_t body = b[end - 2] | (b[end - 1] << 8);
      Check(end + body <= b.size());
      targets.push_back(end + body);  // a body ends on an action boundary
    }
    i = end;
  }
  Check(i == b.size());
  starts.insert(b.size());
  for (size_t t : targets) Check(starts.count(t) == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (int version : {6, 5, 4}) {
    std::vector<uint8_t> out = {0xAB};
    ascompiler::Diagnostic d;
    if (ascompiler::CompileActionScript(version, text, out, &d)) {
      Check(!out.empty() && out[0] == 0xAB);
      out.erase(out.begin());
      Validate(out, version >= 6);
    } else {
      Check(out.size() == 1 && out[0] == 0xAB);
      Check(!d.message.empty());
    }
  }
  return 0;
}
