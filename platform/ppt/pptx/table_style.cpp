/*
 * Works out which parts of a table style a cell draws with, and supplies styles that a file names
 * by id but does not carry. A caller turns the table's options into a look, takes a style node
 * from the file or from the built-in lookup, and asks for the parts that apply to one cell,
 * weakest first. The built-in styles come from one XML template filled in with a scheme colour per
 * id. They are parsed on the first lookup and shared by later ones.
 */
#include "platform/ppt/pptx/table_style.h"

#include <string>

#include "platform/base/text.h"
#include "platform/ppt/pptx/xml.h"

namespace pptx {

// False is handed over as the fallback for each flag, so an option is on only where the file says
// so.
TableLook TableLookOf(const pugi::xml_node& pr) {
  TableLook l;
  l.first_row = BoolAttr(pr, "firstRow", false);
  l.last_row = BoolAttr(pr, "lastRow", false);
  l.first_col = BoolAttr(pr, "firstCol", false);
  l.last_col = BoolAttr(pr, "lastCol", false);
  l.band_row = BoolAttr(pr, "bandRow", false);
  l.band_col = BoolAttr(pr, "bandCol", false);
  return l;
}

// A later part is meant to override an earlier one, so the order of the calls below is the result.
// With first_row and band_row set, row 0 gives wholeTbl, firstRow; row 1 gives wholeTbl, band1H,
// as (1 - 1) % 2 is 0; row 2 gives wholeTbl, band2H. A null style gives an empty list.
std::vector<pugi::xml_node> TableStyleParts(const pugi::xml_node& style, const TableLook& look,
                                            int row, int column, int rows, int columns) {
  std::vector<pugi::xml_node> parts;
  // A part the style does not define is skipped, so the list can be shorter than the cell's roles
  // suggest.
  auto add = [&](const char* name) {
    if (auto n = Child(style, name)) parts.push_back(n);
  };
  if (!style) return parts;
  add("wholeTbl");
  // In a one-row table with both flags set, row 0 is header and footer at once; firstRow is added
  // last and so ranks above lastRow.
  const bool header = look.first_row && row == 0, footer = look.last_row && row == rows - 1;
  const bool first = look.first_col && column == 0, last = look.last_col && column == columns - 1;
  // Bands count from the first row or column that is not a header.
  if (look.band_row && !header && !footer)
    add((row - (look.first_row ? 1 : 0)) % 2 == 0 ? "band1H" : "band2H");
  // Only edge columns are kept out of column bands. A header cell in a middle column still takes
  // its band, ranked below firstRow.
  if (look.band_col && !first && !last)
    add((column - (look.first_col ? 1 : 0)) % 2 == 0 ? "band1V" : "band2V");
  if (last) add("lastCol");
  if (first) add("firstCol");
  if (footer) add("lastRow");
  if (header) add("firstRow");
  return parts;
}

namespace {

// The medium style with white rules: the accent lightened across the table,
// more in alternate bands, solid behind the header, footer and edge columns
// with light bold text.
constexpr const char* kMediumTemplate =
    R"(<a:tblStyle xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" styleId="ID">
<a:wholeTbl><a:tcTxStyle><a:fontRef idx="minor"><a:prstClr val="black"/></a:fontRef><a:schemeClr val="dk1"/></a:tcTxStyle>
<a:tcStyle><a:tcBdr>
<a:left><a:ln w="12700"><a:solidFill><a:schemeClr val="lt1"/></a:solidFill></a:ln></a:left>
<a:right><a:ln w="12700"><a:solidFill><a:schemeClr val="lt1"/></a:solidFill></a:ln></a:right>
<a:top><a:ln w="12700"><a:solidFill><a:schemeClr val="lt1"/></a:solidFill></a:ln></a:top>
<a:bottom><a:ln w="12700"><a:solidFill><a:schemeClr val="lt1"/></a:solidFill></a:ln></a:bottom>
<a:insideH><a:ln w="12700"><a:solidFill><a:schemeClr val="lt1"/></a:solidFill></a:ln></a:insideH>
<a:insideV><a:ln w="12700"><a:solidFill><a:schemeClr val="lt1"/></a:solidFill></a:ln></a:insideV>
</a:tcBdr><a:fill><a:solidFill><a:schemeClr val="ACCENT"><a:tint val="20000"/></a:schemeClr></a:solidFill></a:fill></a:tcStyle></a:wholeTbl>
<a:band1H><a:tcStyle><a:tcBdr/><a:fill><a:solidFill><a:schemeClr val="ACCENT"><a:tint val="40000"/></a:schemeClr></a:solidFill></a:fill></a:tcStyle></a:band1H>
<a:band2H><a:tcStyle><a:tcBdr/></a:tcStyle></a:band2H>
<a:band1V><a:tcStyle><a:tcBdr/><a:fill><a:solidFill><a:schemeClr val="ACCENT"><a:tint val="40000"/></a:schemeClr></a:solidFill></a:fill></a:tcStyle></a:band1V>
<a:band2V><a:tcStyle><a:tcBdr/></a:tcStyle></a:band2V>
<a:lastCol><a:tcTxStyle b="on"><a:fontRef idx="minor"><a:prstClr val="black"/></a:fontRef><a:schemeClr val="lt1"/></a:tcTxStyle><a:tcStyle><a:tcBdr/><a:fill><a:solidFill><a:schemeClr val="ACCENT"/></a:solidFill></a:fill></a:tcStyle></a:lastCol>
<a:firstCol><a:tcTxStyle b="on"><a:fontRef idx="minor"><a:prstClr val="black"/></a:fontRef><a:schemeClr val="lt1"/></a:tcTxStyle><a:tcStyle><a:tcBdr/><a:fill><a:solidFill><a:schemeClr val="ACCENT"/></a:solidFill></a:fill></a:tcStyle></a:firstCol>
<a:lastRow><a:tcTxStyle b="on"><a:fontRef idx="minor"><a:prstClr val="black"/></a:fontRef><a:schemeClr val="lt1"/></a:tcTxStyle><a:tcStyle><a:tcBdr><a:top><a:ln w="38100"><a:solidFill><a:schemeClr val="lt1"/></a:solidFill></a:ln></a:top></a:tcBdr><a:fill><a:solidFill><a:schemeClr val="ACCENT"/></a:solidFill></a:fill></a:tcStyle></a:lastRow>
<a:firstRow><a:tcTxStyle b="on"><a:fontRef idx="minor"><a:prstClr val="black"/></a:fontRef><a:schemeClr val="lt1"/></a:tcTxStyle><a:tcStyle><a:tcBdr><a:bottom><a:ln w="38100"><a:solidFill><a:schemeClr val="lt1"/></a:solidFill></a:ln></a:bottom></a:tcBdr><a:fill><a:solidFill><a:schemeClr val="ACCENT"/></a:solidFill></a:fill></a:tcStyle></a:firstRow>
</a:tblStyle>)";

struct BuiltIn {
  std::string_view id, accent;
};
constexpr BuiltIn kMedium[] = {
    {"{073A0DAA-6AF3-43AB-8588-CEC1D06C72B9}", "dk1"},
    {"{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}", "accent1"},
    {"{21E4AEA4-8DFA-4A89-87EB-49C32662AFE8}", "accent2"},
    {"{F5AB1C69-6EDB-4FF4-983F-18BD219EF322}", "accent3"},
    {"{00A15C55-8517-42AA-B614-E9B94910E393}", "accent4"},
    {"{7DF18680-E054-41AD-8BC1-D1AEF772440D}", "accent5"},
    {"{93296810-A885-4BE3-A3E7-6D5BEEA58F35}", "accent6"},
};

// The built-in styles, parsed once.
const pugi::xml_document& BuiltIns() {
  // The document is built on first use and is not freed, so nodes handed out by the lookup stay
  // valid until the program ends.
  static const pugi::xml_document* docs = [] {
    auto* doc = new pugi::xml_document;
    auto list = doc->append_child("a:tblStyleLst");
    for (const auto& b : kMedium) {
      std::string text = plx::ReplaceAll(kMediumTemplate, "ACCENT", b.accent);
      text = plx::ReplaceAll(text, "styleId=\"ID\"", "styleId=\"" + std::string(b.id) + "\"");
      // The parsed style lives only for this pass; append_copy makes a deep copy that the shared
      // list owns.
      pugi::xml_document one;
      if (one.load_string(text.c_str())) list.append_copy(one.document_element());
    }
    return doc;
  }();
  return *docs;
}

}  // namespace

// Ids are compared without regard to case, and an unknown id falls through to an empty node, which
// tests as false.
pugi::xml_node BuiltInTableStyle(std::string_view id) {
  for (auto s : BuiltIns().document_element().children())
    if (plx::EqualsNoCase(s.attribute("styleId").value(), id)) return s;
  return {};
}

}  // namespace pptx
