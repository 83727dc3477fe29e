#include "platform/base/text.h"

#include <gtest/gtest.h>

namespace plx {
namespace {

TEST(Text, Utf16RoundTrip) {
  const std::string s = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a é € 😀
  EXPECT_EQ(Utf8ToUtf16(s), u"a\u00e9\u20ac\U0001F600");
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(s)), s);
  EXPECT_EQ(LenU16(s), 5u);
}

}  // namespace
}  // namespace plx
