#include "platform/base/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

namespace plx {
namespace {

// A Status stands in for the bool its routines used to return, and for
// nothing else: a number taken from it would be a fault.
static_assert(std::is_convertible_v<Status, bool>);
static_assert(!std::is_convertible_v<Status, int>);
static_assert(!std::is_convertible_v<Status, double>);
// A Result is tested, never silently taken for a bool.
static_assert(std::is_constructible_v<bool, Result<int>>);
static_assert(!std::is_convertible_v<Result<int>, bool>);

bool AsBool(Status s) { return s; }

TEST(PlxBaseResult, StatusCarriesItsReason) {
  const Status ok;
  EXPECT_TRUE(ok.Ok());
  EXPECT_TRUE(ok);
  EXPECT_EQ(ok.Reason(), "");
  const Status failed = Failure{"cannot write /x/y: Permission denied"};
  EXPECT_FALSE(failed.Ok());
  EXPECT_FALSE(AsBool(failed));
  EXPECT_TRUE(!failed);
  EXPECT_EQ(failed.Reason(), "cannot write /x/y: Permission denied");
  // An empty reason is still a failure.
  EXPECT_FALSE(Status(Failure{}).Ok());
}

TEST(PlxBaseResult, ResultHoldsAValueOrAReason) {
  Result<std::string> text = std::string("abc");
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "abc");
  EXPECT_EQ(text->size(), 3u);
  EXPECT_EQ(text.Reason(), "");

  // A failure of a string result is not mistaken for its value.
  const Result<std::string> none = Failure{"no text"};
  EXPECT_FALSE(none.Ok());
  EXPECT_EQ(none.Reason(), "no text");

  // Move-only values come out whole.
  Result<std::unique_ptr<int>> owned = std::make_unique<int>(7);
  const std::unique_ptr<int> taken = *std::move(owned);
  EXPECT_EQ(*taken, 7);
}

}  // namespace
}  // namespace plx
