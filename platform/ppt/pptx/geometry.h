// Preset geometry between files and the object model: preset names and
// autoshape types, and adjustment values in each one's form.
#pragma once

#include <string_view>
#include <vector>

namespace pptx {

// The autoshape type of a preset name; 0 for a name the model does not know.
int AutoShapeOf(std::string_view prst);
// The preset name of an autoshape type; "rect" for a type without one.
const char* PresetOf(int auto_shape_type);

// Adjustments of a preset between the file's form and the model's. The file
// gives them by guide (adj1 first) in 100000ths, angles in 60000ths of a
// degree; wedge callouts give their point from the box's centre and line
// callouts each leader point down before across. The model holds fractions
// of the box from its top-left corner, across before down, and angles in
// degrees between -180 and 180.
std::vector<double> AdjustmentsFromFile(int auto_shape_type, const std::vector<double>& file);
std::vector<double> AdjustmentsToFile(int auto_shape_type, const std::vector<double>& model);
// The position of an adjustment guide ("adj" and "adj1" 0, "adj2" 1, …, up
// to 64), or -1 for any other name.
int AdjustmentIndex(std::string_view guide);
// The adjustments of a connector preset: none for a straight one, 0 to 3 for
// bentConnector2 to 5 and curvedConnector2 to 5.
int ConnectorAdjustmentCount(std::string_view prst);

}  // namespace pptx
