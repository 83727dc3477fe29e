/*
 * Checks the message framing between client and server in both directions. FrameWriter builds a
 * length-prefixed frame, FrameBuffer collects arriving bytes until a whole payload is there, and
 * FrameReader takes the fields out in the order they were written. Damaged input must come back as
 * a failed result.
 */
#include "PlayDll/protocol.h"

#include <gtest/gtest.h>

#include <cmath>

namespace playdll::testing {
namespace {

TEST(Protocol, FieldsComeBackAsWritten) {
  const std::vector<std::int32_t> array{0, -1, 2'147'483'647, -2'147'483'647 - 1};
  const std::string frame = FrameWriter(FrameType::Call)
                                .U16(15)
                                .I32(-5)
                                .F32(0.25f)
                                .Bool(true)
                                .Bool(false)
                                .Str("Ttl \"x\"\n")
                                .Array(array)
                                .Finish();
  FrameBuffer buffer;
  // Arriving in pieces, one byte at a time.
  std::optional<std::string> payload;
  // Next succeeds with no payload while the frame is incomplete. The assertion at the top of the
  // loop proves that only the last byte completes it.
  for (char c : frame) {
    ASSERT_FALSE(payload);
    buffer.Append(std::string(1, c));
    payload = *buffer.Next();
  }
  ASSERT_TRUE(payload);
  FrameReader in(*payload);
  EXPECT_EQ(*in.U8(), static_cast<std::uint8_t>(FrameType::Call));
  EXPECT_EQ(*in.U16(), 15);
  EXPECT_EQ(*in.I32(), -5);
  EXPECT_EQ(*in.F32(), 0.25f);
  EXPECT_TRUE(*in.Bool());
  EXPECT_FALSE(*in.Bool());
  EXPECT_EQ(*in.Str(), "Ttl \"x\"\n");
  EXPECT_EQ(*in.Array(), array);
  EXPECT_TRUE(in.AtEnd());
  // Booleans travel as 16-bit values, True = -1.
  FrameReader raw(std::string_view("\xff\xff", 2));
  EXPECT_EQ(*raw.I16(), -1);
}

TEST(Protocol, DamagedMessagesAreRefusedNotRead) {
  // A count beyond the message, a string longer than what is left.
  const std::string longArray = FrameWriter(FrameType::Call).U32(1'000'000).Finish().substr(5);
  // Cutting five bytes removes the length and the type, leaving a count of 1,000,000 with no
  // elements behind it.
  FrameReader array(longArray);
  EXPECT_FALSE(array.Array());
  const std::string longText = FrameWriter(FrameType::Call).U32(10).I16(1).Finish().substr(5);
  FrameReader text(longText);
  EXPECT_FALSE(text.Str());
  FrameReader empty{std::string_view()};
  EXPECT_FALSE(empty.I32());
  // A length no peer sends makes the stream unusable.
  FrameBuffer buffer;
  buffer.Append(std::string("\xff\xff\xff\x7f", 4));
  EXPECT_FALSE(buffer.Next());
  FrameBuffer zero;
  // A length of zero is an error rather than a wait for more bytes, since even an empty call
  // carries its type byte.
  zero.Append(std::string(4, '\0'));
  EXPECT_FALSE(zero.Next());
}

}  // namespace
}  // namespace playdll::testing
