/*
 * Pins down the number conversions of numbers.h, mostly as tables of input and expected result
 * that a loop runs through, with the input printed on failure. The groups are rounding and
 * clamping to integers, reading a number from the head of a text, writing one as text, and stored
 * booleans. The tests are independent of each other; the locale test changes a process-wide
 * setting and puts it back.
 */
#include "platform/base/numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace plx {
namespace {

TEST(PlxBaseNumbers, RoundHalfToEven) {
  const std::pair<double, int> cases[] = {
      {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
      {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {0, 0}, {32767.5, 32768},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(CInt(in), out) << in;
    EXPECT_EQ(CLng(in), out) << in;
  }
  // Values out of range clamp to the 32-bit limits instead of wrapping, and NaN gives 0.
  EXPECT_EQ(CLng(1e12), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(CLng(-1e12), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(CLng(std::nan("")), 0);
  EXPECT_EQ(CLngLong(1e12 + 0.5), 1000000000000);
}

TEST(PlxBaseNumbers, IntFloorsFixTruncates) {
  EXPECT_EQ(Int(1.7), 1);
  EXPECT_EQ(Int(-1.5), -2);
  EXPECT_EQ(Fix(-1.5), -1);
  EXPECT_EQ(Fix(1.9), 1);
}

TEST(PlxBaseNumbers, ValReadsTheLeadingNumber) {
  // Spaces are skipped even between digits, so "1 2 3" is 123. An exponent without digits is
  // dropped, so "1e" is 1. &HFFFF is read as a signed 16-bit -1, while &H10000 needs more bits and
  // stays 65536.
  const std::pair<const char*, double> cases[] = {
      {"", 0},          {"abc", 0},        {"12abc", 12},     {"  42", 42},
      {"1 2 3", 123},   {"\t-3.5x", -3.5}, {"+7", 7},         {"- 5", -5},
      {".5", 0.5},      {"1.2.3", 1.2},    {"1e3", 1000},     {"2D2", 200},
      {"1e", 1},        {"1e-2", 0.01},    {"&HFF", 255},     {"&HFFFF", -1},
      {"&H10000", 65536}, {"&O17", 15},    {"&17", 0},       {"&Hx", 0},
      {"15 fps", 15},   {"100%", 100},     {"3,5", 3},
  };
  for (const auto& [in, out] : cases) EXPECT_DOUBLE_EQ(Val(in), out) << '"' << in << '"';
}

TEST(PlxBaseNumbers, NumberToTextAsCStr) {
  // Doubles keep 15 significant digits, which turns 0.1 + 0.2 into 0.3; 1e15 would need a
  // sixteenth digit and goes to exponent form.
  const std::pair<double, const char*> cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-2.5, "-2.5"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E+15"},
      {1.5e20, "1.5E+20"},
      {0.0001, "0.0001"},
      {0.00001, "1E-05"},
      {-1.25e-7, "-1.25E-07"},
      {100, "100"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(NumberToText(in), out) << in;
  EXPECT_EQ(SingleToText(0.1f), "0.1");
  EXPECT_EQ(SingleToText(1.0f / 3), "0.3333333");
  EXPECT_EQ(SingleToText(1e7f), "1E+07");
  EXPECT_EQ(Str(5), " 5");
  EXPECT_EQ(Str(-5), "-5");
}

TEST(PlxBaseNumbers, DecimalPointIgnoresLocale) {
  // A comma-decimal locale, when the machine has one, must not change anything.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because the next setlocale call may overwrite the string it returned.
  const std::string saved = old ? old : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no de_DE locale";
  EXPECT_EQ(NumberToText(2.5), "2.5");
  EXPECT_DOUBLE_EQ(Val("2.5"), 2.5);
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(PlxBaseNumbers, SinglePrecision) {
  EXPECT_NE(Single(0.1), 0.1);
  EXPECT_EQ(Single(0.1), static_cast<double>(0.1f));
}

TEST(PlxBaseNumbers, StoredBooleans) {
  EXPECT_EQ(BoolToText(true, BoolStyle::MinusOneZero), "-1");
  EXPECT_EQ(BoolToText(false, BoolStyle::MinusOneZero), "0");
  EXPECT_EQ(BoolToText(true, BoolStyle::LowerWord), "true");
  EXPECT_EQ(BoolToText(false, BoolStyle::TitleWord), "False");
  // nullopt keeps unreadable text apart from a stored false; ParseBoolOr turns it into the
  // caller's default.
  const std::pair<const char*, std::optional<bool>> cases[] = {
      {"-1", true}, {"0", false}, {"1", true},      {"true", true},
      {"False", false}, {" TRUE ", true}, {"", std::nullopt}, {"yes", std::nullopt},
      {"1x", std::nullopt},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ParseBool(in), out) << '"' << in << '"';
  EXPECT_TRUE(ParseBoolOr("maybe", true));
}

}  // namespace
}  // namespace plx
