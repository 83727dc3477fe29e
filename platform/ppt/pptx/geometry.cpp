/*
 * Translates preset shapes between the names and adjustment numbers used in files and those of the
 * object model. One table of name and type pairs serves both directions of the name lookup. For
 * adjustments, FormOf decides from the shape type and the position how a value is expressed, and
 * the two conversion functions switch on that answer, so a new form has to be handled in both of
 * them. The remaining functions read guide names and connector names, whose trailing number tells
 * a position or a count. Apart from tables built on first use, nothing is kept between calls.
 */
#include "platform/ppt/pptx/geometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <utility>

#include "platform/ppt/constants.h"

namespace pptx {

namespace {

// Preset names and autoshape types, one name per type.
const std::vector<std::pair<std::string_view, int>>& Presets() {
  // The names are views of string literals, so they live as long as the program and end in a null
  // character, which PresetOf relies on. The order has no meaning except that the first match
  // wins.
  static const std::vector<std::pair<std::string_view, int>> kPresets = {
      {"rect", 1},
      {"parallelogram", 2},
      {"trapezoid", 3},
      {"diamond", 4},
      {"roundRect", 5},
      {"octagon", 6},
      {"triangle", 7},
      {"rtTriangle", 8},
      {"ellipse", 9},
      {"hexagon", 10},
      {"plus", 11},
      {"pentagon", 12},
      {"can", 13},
      {"cube", 14},
      {"bevel", 15},
      {"foldedCorner", 16},
      {"smileyFace", 17},
      {"donut", 18},
      {"noSmoking", 19},
      {"blockArc", 20},
      {"heart", 21},
      {"lightningBolt", 22},
      {"sun", 23},
      {"moon", 24},
      {"arc", 25},
      {"bracketPair", 26},
      {"bracePair", 27},
      {"plaque", 28},
      {"leftBracket", 29},
      {"rightBracket", 30},
      {"leftBrace", 31},
      {"rightBrace", 32},
      {"rightArrow", 33},
      {"leftArrow", 34},
      {"upArrow", 35},
      {"downArrow", 36},
      {"leftRightArrow", 37},
      {"upDownArrow", 38},
      {"quadArrow", 39},
      {"leftRightUpArrow", 40},
      {"bentArrow", 41},
      {"uturnArrow", 42},
      {"leftUpArrow", 43},
      {"bentUpArrow", 44},
      {"curvedRightArrow", 45},
      {"curvedLeftArrow", 46},
      {"curvedUpArrow", 47},
      {"curvedDownArrow", 48},
      {"stripedRightArrow", 49},
      {"notchedRightArrow", 50},
      {"homePlate", 51},
      {"chevron", 52},
      {"rightArrowCallout", 53},
      {"leftArrowCallout", 54},
      {"upArrowCallout", 55},
      {"downArrowCallout", 56},
      {"leftRightArrowCallout", 57},
      {"upDownArrowCallout", 58},
      {"quadArrowCallout", 59},
      {"circularArrow", 60},
      {"flowChartProcess", 61},
      {"flowChartAlternateProcess", 62},
      {"flowChartDecision", 63},
      {"flowChartInputOutput", 64},
      {"flowChartPredefinedProcess", 65},
      {"flowChartInternalStorage", 66},
      {"flowChartDocument", 67},
      {"flowChartMultidocument", 68},
      {"flowChartTerminator", 69},
      {"flowChartPreparation", 70},
      {"flowChartManualInput", 71},
      {"flowChartManualOperation", 72},
      {"flowChartConnector", 73},
      {"flowChartOffpageConnector", 74},
      {"flowChartPunchedCard", 75},
      {"flowChartPunchedTape", 76},
      {"flowChartSummingJunction", 77},
      {"flowChartOr", 78},
      {"flowChartCollate", 79},
      {"flowChartSort", 80},
      {"flowChartExtract", 81},
      {"flowChartMerge", 82},
      {"flowChartOnlineStorage", 83},
      {"flowChartDelay", 84},
      {"flowChartMagneticTape", 85},
      {"flowChartMagneticDisk", 86},
      {"flowChartMagneticDrum", 87},
      {"flowChartDisplay", 88},
      {"irregularSeal1", 89},
      {"irregularSeal2", 90},
      {"star4", 91},
      {"star5", 92},
      {"star8", 93},
      {"star16", 94},
      {"star24", 95},
      {"star32", 96},
      {"ribbon2", 97},
      {"ribbon", 98},
      {"ellipseRibbon2", 99},
      {"ellipseRibbon", 100},
      {"verticalScroll", 101},
      {"horizontalScroll", 102},
      {"wave", 103},
      {"doubleWave", 104},
      {"wedgeRectCallout", 105},
      {"wedgeRoundRectCallout", 106},
      {"wedgeEllipseCallout", 107},
      {"cloudCallout", 108},
      {"borderCallout1", 109},
      {"borderCallout2", 110},
      {"borderCallout3", 111},
      {"accentCallout1", 113},
      {"accentCallout2", 114},
      {"accentCallout3", 115},
      {"callout1", 117},
      {"callout2", 118},
      {"callout3", 119},
      {"accentBorderCallout1", 121},
      {"accentBorderCallout2", 122},
      {"accentBorderCallout3", 123},
      {"actionButtonBlank", 125},
      {"actionButtonHome", 126},
      {"actionButtonHelp", 127},
      {"actionButtonInformation", 128},
      {"actionButtonForwardNext", 129},
      {"actionButtonBackPrevious", 130},
      {"actionButtonEnd", 131},
      {"actionButtonBeginning", 132},
      {"actionButtonReturn", 133},
      {"actionButtonDocument", 134},
      {"actionButtonSound", 135},
      {"actionButtonMovie", 136},
      {"snip1Rect", 155},
      {"round1Rect", 151},
      {"round2SameRect", 152},
      {"snip2SameRect", 156},
      {"teardrop", 160},
      {"pie", 142},
      {"chord", 161},
      {"frame", 158},
      {"halfFrame", 159},
      {"corner", 162},
      {"diagStripe", 141},
      {"decagon", 144},
      {"heptagon", 145},
      {"dodecagon", 146},
      {"star6", 147},
      {"star7", 148},
      {"star10", 149},
      {"star12", 150},
      {"cloud", 179}};
  return kPresets;
}

// The four-segment line callouts the files lack are written as the three-segment ones.
int FileTypeOf(int auto_shape_type) {
  // The line callouts run in groups of four from 109. Where the segment count is three, the type
  // moves to the third of its group: 112 gives 112 - 3 + 2 = 111, and 111 stays 111.
  return ppt::IsLineCallout(auto_shape_type) && ppt::LineCalloutSegments(auto_shape_type) == 3
             ? auto_shape_type - (auto_shape_type - 109) % 4 + 2
             : auto_shape_type;
}

// Ways a value can be expressed: a fraction of 100000, an angle, a fraction measured from the
// centre, or one of a pair stored with down before across.
enum class Form { kPlain, kAngles, kFromCentre, kDownFirst };

// How the adjustment at a position differs between file and model.
Form FormOf(int auto_shape_type, std::size_t index) {
  // In arcs and block arcs the first two values are angles; in a circular arrow it is the second
  // to fourth. What follows or precedes them is a plain fraction.
  switch (auto_shape_type) {
    case ppt::msoShapeArc:
    case ppt::msoShapeBlockArc:
      return index < 2 ? Form::kAngles : Form::kPlain;
    case ppt::msoShapeCircularArrow:
      return index >= 1 && index <= 3 ? Form::kAngles : Form::kPlain;
    default:
      break;
  }
  // The first two values of a wedge callout are its point; a third one is a plain fraction.
  if (ppt::IsWedgeCallout(auto_shape_type)) return index < 2 ? Form::kFromCentre : Form::kPlain;
  if (ppt::IsLineCallout(auto_shape_type)) return Form::kDownFirst;
  return Form::kPlain;
}

constexpr double kWhole = 100000, kPerDegree = 60000;

// Degrees into (-180, 180].
double HalfTurn(double degrees) {
  // fmod keeps the sign and leaves a value between -360 and 360, so one correction is enough: 270
  // becomes -90, and -180 becomes 180.
  degrees = std::fmod(degrees, 360.0);
  if (degrees > 180) degrees -= 360;
  if (degrees <= -180) degrees += 360;
  return degrees;
}

// The partner of a leader point's coordinate: down and across swap places.
std::size_t Partner(const std::vector<double>& v, std::size_t i) {
  // Flipping the lowest bit pairs 0 with 1 and 2 with 3. The last value of a list of odd length
  // has no partner and stays where it is.
  const std::size_t j = i ^ 1;
  return j < v.size() ? j : i;
}

}  // namespace

int AutoShapeOf(std::string_view prst) {
  // Built on the first call and then reused, as the names are looked up by text.
  static const std::map<std::string_view, int> kByName = [] {
    std::map<std::string_view, int> m;
    for (auto [name, type] : Presets()) m.emplace(name, type);
    return m;
  }();
  auto it = kByName.find(prst);
  return it == kByName.end() ? 0 : it->second;
}

const char* PresetOf(int auto_shape_type) {
  // A four-segment callout shares the name of the three-segment one, so reading the name back
  // gives that other type.
  const int type = FileTypeOf(auto_shape_type);
  for (auto [name, t] : Presets())
    if (t == type) return name.data();
  return "rect";
}

// Converts each value by its position and keeps the list's length. A wedge callout's -20000
// becomes -0.2 + 0.5 = 0.3, and an arc's 16200000 becomes 270 and then -90 degrees.
std::vector<double> AdjustmentsFromFile(int auto_shape_type, const std::vector<double>& file) {
  std::vector<double> model(file.size());
  for (std::size_t i = 0; i < file.size(); ++i) {
    switch (FormOf(auto_shape_type, i)) {
      case Form::kPlain:
        model[i] = file[i] / kWhole;
        break;
      case Form::kAngles:
        model[i] = HalfTurn(file[i] / kPerDegree);
        break;
      case Form::kFromCentre:
        model[i] = file[i] / kWhole + 0.5;
        break;
      case Form::kDownFirst:
        // A line callout's file values 20000, -10000 (down, across) become -0.1, 0.2 (across,
        // down).
        model[i] = file[Partner(file, i)] / kWhole;
        break;
    }
  }
  return model;
}

// Undoes AdjustmentsFromFile, using the same FormOf answer for each position.
std::vector<double> AdjustmentsToFile(int auto_shape_type, const std::vector<double>& model) {
  std::vector<double> file(model.size());
  for (std::size_t i = 0; i < model.size(); ++i) {
    switch (FormOf(auto_shape_type, i)) {
      case Form::kPlain:
        file[i] = model[i] * kWhole;
        break;
      case Form::kAngles: {
        // Files get angles from 0 up to a full turn, so -90 is written as 270 * 60000 = 16200000.
        const double turn = std::fmod(model[i], 360.0);
        file[i] = (turn < 0 ? turn + 360 : turn) * kPerDegree;
        break;
      }
      case Form::kFromCentre:
        file[i] = (model[i] - 0.5) * kWhole;
        break;
      case Form::kDownFirst:
        // Swapping a pair twice restores it, so the same Partner serves both directions.
        file[i] = model[Partner(model, i)] * kWhole;
        break;
    }
  }
  return file;
}

int AdjustmentIndex(std::string_view guide) {
  if (!guide.starts_with("adj")) return -1;
  guide.remove_prefix(3);
  if (guide.empty()) return 0;
  int n = 0;
  const auto [end, ec] = std::from_chars(guide.data(), guide.data() + guide.size(), n);
  // The rest of the name must be a number from 1 to 64: "adj64" gives 63, while "adj0", "adj65"
  // and "adj1x" give -1.
  if (ec != std::errc() || end != guide.data() + guide.size() || n < 1 || n > 64) return -1;
  return n - 1;
}

int ConnectorAdjustmentCount(std::string_view prst) {
  for (std::string_view stem : {"bentConnector", "curvedConnector"}) {
    // Exactly one character may follow the stem, so a longer number does not match.
    if (!prst.starts_with(stem) || prst.size() != stem.size() + 1) continue;
    const int n = prst.back() - '0';
    // The preset's number is two more than its count of adjustments: "bentConnector3" has 1. Other
    // digits give 0.
    return n >= 2 && n <= 5 ? n - 2 : 0;
  }
  return 0;
}

}  // namespace pptx
