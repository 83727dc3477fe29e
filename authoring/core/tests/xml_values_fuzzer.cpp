// The tag-text scanners and the text cleaners on arbitrary input. The first two
// lines of the input are the opening and closing tags, the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/core/text_cleaning.h"
#include "platform/ppt/xml_values.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  auto line = [&in]() {
    const auto nl = in.find('\n');
    const std::string_view head = in.substr(0, nl);
    in = nl == std::string_view::npos ? std::string_view{} : in.substr(nl + 1);
    return head;
  };
  const std::string_view open = line();
  const std::string_view close = line();
  std::vector<std::string> values;
  ppt::GetXMLValues(open, close, values, in);
  const std::string last = ppt::GetXMLValue(open, close, in);
  if (values.empty() && !last.empty()) std::abort();  // a value needs a closing tag
  (void)authoring::StripSpecialChars(in);
  (void)plx::ReplaceSpecialChars(in);
  std::string rest(in);
  while (!authoring::SplitAtDelimiter(rest, std::string_view("\0", 1)).empty()) {
  }
  return 0;
}
