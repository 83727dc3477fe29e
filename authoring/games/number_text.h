// The numbers the learning-game dialogs clean: a text becomes the absolute
// value of the number it begins with (0 when it begins with none), written
// in plain decimal form ("-45" gives "45", "12s" gives "12", "7.5" stays),
// bounded where the box has a bound, and short enough for the box.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace authoring::games {

// A number in plain decimal form: no exponent, at most 15 significant digits,
// no trailing zeros after the point ("1e20" gives "100000000000000000000").
std::string PlainDecimal(double value);

struct NumberBox {
  int maxChars = 5;               // what the box holds
  std::optional<double> upper{};  // a larger value becomes this bound
};

// The cleaned text. One that would not fit the box loses decimals ("0.1234"
// in a box of 5 gives "0.123"); a whole part longer than the box gives the
// largest number the box holds ("1e40" in a box of 5 gives "99999").
std::string CleanNumberText(std::string_view text, const NumberBox& box);

}  // namespace authoring::games
