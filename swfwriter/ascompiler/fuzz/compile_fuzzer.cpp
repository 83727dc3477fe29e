// Fuzz target: any text, compiled for SWF 5 and for SWF 4. A compiled script
// must be well-formed: every action inside the buffer, every push value
// complete, every constant index inside the pool, every branch landing on an
// action, and nothing appended on failure.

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

void Validate(const std::vector<uint8_t>& b) {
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
          while (p < end && b[p] != 0) ++p;
          Check(p < end);
          ++p;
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
      for (size_t k = 0; k < pool; ++k) {
        while (p < end && b[p] != 0) ++p;
        Check(p < end);
        ++p;
      }
      Check(p == end);
    } else if (code == 0x99 || code == 0x9D) {
      Check(len == 2);
      const long target = static_cast<long>(end) + static_cast<int16_t>(b[data] | (b[data + 1] << 8));
      Check(target >= 0);
      targets.push_back(static_cast<size_t>(target));
    } else if (code == 0x9B || code == 0x94) {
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
  for (int version : {5, 4}) {
    std::vector<uint8_t> out = {0xAB};
    ascompiler::Diagnostic d;
    if (ascompiler::CompileActionScript(version, text, out, &d)) {
      Check(!out.empty() && out[0] == 0xAB);
      out.erase(out.begin());
      Validate(out);
    } else {
      Check(out.size() == 1 && out[0] == 0xAB);
      Check(!d.message.empty());
    }
  }
  return 0;
}
