// Table styles: which parts of a table style (whole table, banded rows and
// columns, first and last row and column) a cell takes, and the built-in
// styles a file may name without carrying them.
#pragma once

#include <pugixml.hpp>

#include <string_view>
#include <vector>

namespace pptx {

// The table's options (a:tblPr): which of the style's parts it shows.
struct TableLook {
  bool first_row = false, last_row = false, first_col = false, last_col = false;
  bool band_row = false, band_col = false;
};
TableLook TableLookOf(const pugi::xml_node& tbl_pr);

// The parts of a style (a:tblStyle) that apply to the cell at row, column
// (0-based) of a rows x columns table, from the weakest to the strongest:
// whole table, row band, column band, last and first column, last and first row.
std::vector<pugi::xml_node> TableStyleParts(const pugi::xml_node& style, const TableLook& look,
                                            int row, int column, int rows, int columns);

// A built-in style by its id ("{5C22544A-…}"), for files that name one
// without carrying it; null for an id not known here.
pugi::xml_node BuiltInTableStyle(std::string_view id);

}  // namespace pptx
