#include "platform/word/document.h"

#include <langinfo.h>
#include <locale.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include <pugixml.hpp>

#include "platform/base/escape.h"
#include "platform/base/paths.h"
#include "platform/ppt/pptx/xml.h"
#include "platform/ppt/pptx/zip_parts.h"

namespace word {

namespace {

using pugi::xml_node;

constexpr const char* kNsW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kNsWp =
    "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
constexpr const char* kNsPic = "http://schemas.openxmlformats.org/drawingml/2006/picture";
constexpr const char* kRelBase =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// A point is 20 twips, rounded to the nearest whole one: 5.4 points give "108".
std::string Twips(double points) { return std::to_string(std::lround(points * 20)); }
// Drawing sizes are whole EMU, 12700 to the point, so 432 points give "5486400". The wider
// rounding keeps large sizes from overflowing where long has 32 bits.
std::string Emu(double points) { return std::to_string(std::llround(points * pptx::kEmuPerPoint)); }

void Val(xml_node parent, const char* name, std::string_view value) {
  pptx::SetAttr(parent.append_child(name), "w:val", value);
}

// The package being written: its parts and the document's relationships.
struct Writer {
  std::vector<pptx::NewPart> media;
  // Ids are derived from the length of this list, so entries may be added but not removed or
  // reordered by id.
  std::vector<std::tuple<std::string, std::string, std::string>> rels;  // id, type, target
  // One counter for the file name, the relationship target and the drawing ids of a picture, so
  // they stay unique across PNG and GIF alike.
  int next_picture = 1;

  // The first call yields rId1, the second rId2 and so on. The returned id is what the XML must
  // quote to reach the target.
  std::string AddRel(const std::string& type, const std::string& target) {
    const std::string id = "rId" + std::to_string(rels.size() + 1);
    rels.emplace_back(id, type, target);
    return id;
  }

  // Writes only what the format sets, so that anything left out falls through to the paragraph's
  // style. It must run before text is added, because the properties come first in a run.
  void RunProperties(xml_node run, const RunFormat& f) {
    xml_node pr = run.append_child("w:rPr");
    if (!f.font.empty()) {
      xml_node fonts = pr.append_child("w:rFonts");
      for (const char* a : {"w:ascii", "w:hAnsi", "w:cs"}) pptx::SetAttr(fonts, a, f.font);
    }
    // Three states: nullopt writes no element, true writes the bare element, and false writes it
    // with the value 0. The last is needed to switch off bold or italic that a style such as
    // Heading1 turns on.
    for (auto [name, on] : {std::pair{"w:b", f.bold}, {"w:i", f.italic}}) {
      if (!on) continue;
      xml_node toggle = pr.append_child(name);
      if (!*on) pptx::SetAttr(toggle, "w:val", "0");
    }
    if (f.underline) Val(pr, "w:u", *f.underline ? "single" : "none");
    if (f.color) {
      char hex[8];
      // The mask drops anything above 24 bits, so there are always six digits and the buffer of
      // eight is enough: 0xFF8000 becomes "FF8000".
      std::snprintf(hex, sizeof hex, "%06X", *f.color & 0xFFFFFFu);
      Val(pr, "w:color", hex);
    }
    if (f.size > 0) {
      // Font sizes are stored in half points, so 10.5 points become "21"; finer steps are rounded.
      const std::string half = std::to_string(std::lround(f.size * 2));
      Val(pr, "w:sz", half);
      Val(pr, "w:szCs", half);
    }
    // The node was made up front for the setters above; a run without any setting of its own gets
    // none.
    if (!pr.first_child()) run.remove_child(pr);
  }

  // Writes one run as a sequence of text, tab and break elements, since the format carries tabs
  // and line breaks as elements and not as characters. "a\tb\nc" becomes text a, tab, text b,
  // break, text c, all with the same formatting.
  void Text(xml_node p, const Run& r) {
    xml_node run = p.append_child("w:r");
    RunProperties(run, r.format);
    // Filtered before the split, so the loop sees only characters XML can hold; tabs and line ends
    // are among these.
    const std::string text = plx::XmlCharactersOnly(r.text);
    std::string piece;
    auto flush = [&] {
      if (piece.empty()) return;
      xml_node t = run.append_child("w:t");
      // Without this attribute a reader may strip spaces at the ends of a piece, and words on
      // either side of a run border would join up.
      t.append_attribute("xml:space") = "preserve";
      t.append_child(pugi::node_pcdata).set_value(piece.c_str());
      piece.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '\t') {
        flush();
        run.append_child("w:tab");
      } else if (c == '\r' || c == '\n') {
        flush();
        run.append_child("w:br");
        // A CR LF pair counts as one break, so the LF is skipped; a CR or an LF on its own is one
        // break as well.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      } else {
        piece += c;
      }
    }
    flush();
  }

  // Stores the picture's bytes as a media part, links them by a relationship and places an inline
  // drawing in a run of its own.
  void Image(xml_node p, const Picture& picture) {
    const bool png = picture.bytes.starts_with("\x89PNG");
    const bool gif = picture.bytes.starts_with("GIF8");
    if (!png && !gif) throw std::runtime_error("a picture that is neither PNG nor GIF");
    const int n = next_picture++;
    // The relationship target is relative to the word folder, while the part name in the package
    // is a full one; hence the prefix is added only for the media entry.
    const std::string name = "media/image" + std::to_string(n) + (png ? ".png" : ".gif");
    media.push_back({"word/" + name, "", picture.bytes});
    const std::string rid = AddRel("image", name);

    xml_node inline_ = p.append_child("w:r").append_child("w:drawing").append_child("wp:inline");
    for (const char* a : {"distT", "distB", "distL", "distR"}) inline_.append_attribute(a) = "0";
    // The size is written twice, here for the space taken in the line and further down in the
    // shape's transform; both must come from the same width and height.
    xml_node extent = inline_.append_child("wp:extent");
    pptx::SetAttr(extent, "cx", Emu(picture.width));
    pptx::SetAttr(extent, "cy", Emu(picture.height));
    xml_node doc_pr = inline_.append_child("wp:docPr");
    pptx::SetAttr(doc_pr, "id", std::to_string(n));
    pptx::SetAttr(doc_pr, "name", "Picture " + std::to_string(n));
    xml_node data = inline_.append_child("a:graphic").append_child("a:graphicData");
    pptx::SetAttr(data, "uri", kNsPic);
    xml_node pic = data.append_child("pic:pic");
    xml_node nv = pic.append_child("pic:nvPicPr");
    xml_node c_nv = nv.append_child("pic:cNvPr");
    pptx::SetAttr(c_nv, "id", std::to_string(n));
    pptx::SetAttr(c_nv, "name", name);
    nv.append_child("pic:cNvPicPr");
    xml_node fill = pic.append_child("pic:blipFill");
    xml_node blip = fill.append_child("a:blip");
    // The only link from the drawing to the bytes: the id leads through document.xml.rels to the
    // media part.
    pptx::SetAttr(blip, "r:embed", rid);
    // Grayscale is an effect the reader applies when showing the picture; the stored bytes keep
    // their colours.
    if (picture.grayscale) blip.append_child("a:grayscl");
    fill.append_child("a:stretch").append_child("a:fillRect");
    xml_node sp = pic.append_child("pic:spPr");
    xml_node xfrm = sp.append_child("a:xfrm");
    xml_node off = xfrm.append_child("a:off");
    off.append_attribute("x") = "0";
    off.append_attribute("y") = "0";
    xml_node ext = xfrm.append_child("a:ext");
    pptx::SetAttr(ext, "cx", Emu(picture.width));
    pptx::SetAttr(ext, "cy", Emu(picture.height));
    pptx::SetAttr(sp.append_child("a:prstGeom"), "prst", "rect");
  }

  // Used for body paragraphs, cell paragraphs and the footer; only the footer asks for line_above.
  void Para(xml_node parent, const Paragraph& paragraph, bool line_above = false) {
    xml_node p = parent.append_child("w:p");
    xml_node pr = p.append_child("w:pPr");
    if (!paragraph.style.empty()) Val(pr, "w:pStyle", paragraph.style);
    if (line_above) {
      xml_node top = pr.append_child("w:pBdr").append_child("w:top");
      for (auto [a, v] :
           {std::pair{"w:val", "single"}, {"w:sz", "6"}, {"w:space", "1"}, {"w:color", "auto"}})
        pptx::SetAttr(top, a, v);
    }
    // Left writes nothing, so such a paragraph takes the alignment its style gives.
    if (paragraph.align != Align::kLeft)
      Val(pr, "w:jc", paragraph.align == Align::kCenter ? "center" : "right");
    // As with runs, an empty properties node is taken out again.
    if (!pr.first_child()) p.remove_child(pr);
    // Content order is kept: each Run or Picture becomes its own w:r, one after the other.
    for (const auto& item : paragraph.content) {
      if (const Run* run = std::get_if<Run>(&item))
        Text(p, *run);
      else
        Image(p, std::get<Picture>(item));
    }
  }

  void TableXml(xml_node body, const Table& table, const PageSetup& page) {
    if (table.rows.empty()) return;  // the format has no table without rows
    // Guards the division below against a column count of zero or less. AddRow and CellTextWidth
    // apply the same lower bound.
    const int columns = std::max(1, table.columns);
    // Equal shares of the table's part of the text width: 684 points at 100 percent in 3 columns
    // give 228 points each, or 4560 twips.
    const double column = page.TextWidth() * table.width_percent / 100.0 / columns;
    xml_node tbl = body.append_child("w:tbl");
    xml_node pr = tbl.append_child("w:tblPr");
    if (table.grid_style) Val(pr, "w:tblStyle", "TableGrid");
    xml_node width = pr.append_child("w:tblW");
    // The pct type counts in fiftieths of a percent, so 100 percent is written as 5000.
    pptx::SetAttr(width, "w:w", std::to_string(std::lround(table.width_percent * 50)));
    pptx::SetAttr(width, "w:type", "pct");
    // Fixed layout keeps the column widths given here; with automatic layout a reader may resize
    // the columns to their content.
    pptx::SetAttr(pr.append_child("w:tblLayout"), "w:type", "fixed");
    xml_node grid = tbl.append_child("w:tblGrid");
    for (int c = 0; c < columns; ++c)
      pptx::SetAttr(grid.append_child("w:gridCol"), "w:w", Twips(column));
    for (const Row& row : table.rows) {
      xml_node tr = tbl.append_child("w:tr");
      if (row.min_height > 0) {
        xml_node height = tr.append_child("w:trPr").append_child("w:trHeight");
        pptx::SetAttr(height, "w:val", Twips(row.min_height));
        // A lower limit only: taller content still stretches the row. A height of 0 writes no
        // limit at all.
        pptx::SetAttr(height, "w:hRule", "atLeast");
      }
      for (int c = 0; c < columns; ++c) {
        xml_node tc = tr.append_child("w:tc");
        xml_node tc_width = tc.append_child("w:tcPr").append_child("w:tcW");
        pptx::SetAttr(tc_width, "w:w", Twips(column));
        pptx::SetAttr(tc_width, "w:type", "dxa");
        // The column count decides, not the row: a shorter row is filled up with empty cells, and
        // cells beyond the last column are not written. An empty cell still needs its one
        // paragraph.
        const Cell* cell = c < static_cast<int>(row.cells.size()) ? &row.cells[c] : nullptr;
        if (!cell || cell->paragraphs.empty())
          tc.append_child("w:p");
        else
          for (const Paragraph& p : cell->paragraphs) Para(tc, p);
      }
    }
  }
};

// pugixml treats prefixes as plain parts of a name, so each prefix used in the document or footer
// has to be declared here by hand for other readers to resolve it.
xml_node Root(pugi::xml_document& doc, const char* name) {
  xml_node root = pptx::StartPart(doc, name);
  root.append_attribute("xmlns:w") = kNsW;
  root.append_attribute("xmlns:r") = pptx::kNsRel;
  root.append_attribute("xmlns:wp") = kNsWp;
  root.append_attribute("xmlns:a") = pptx::kNsDml;
  root.append_attribute("xmlns:pic") = kNsPic;
  return root;
}

// Defines the styles the other parts name by id. Paragraph::style and TableXml's "TableGrid" must
// match a styleId made here, or the reference leads nowhere.
std::string StylesXml() {
  pugi::xml_document doc;
  xml_node root = pptx::StartPart(doc, "w:styles");
  root.append_attribute("xmlns:w") = kNsW;
  xml_node defaults =
      root.append_child("w:docDefaults").append_child("w:rPrDefault").append_child("w:rPr");
  xml_node fonts = defaults.append_child("w:rFonts");
  for (const char* a : {"w:ascii", "w:hAnsi", "w:cs"}) pptx::SetAttr(fonts, a, "Times New Roman");
  // Half points again: 24 is 12 points, the size of text that sets none.
  Val(defaults, "w:sz", "24");
  // Starts a style with the parts common to all kinds and returns its node, so the caller can
  // append what is particular to it.
  auto style = [&](const char* type, const char* id, const char* name, bool is_default) {
    xml_node s = root.append_child("w:style");
    pptx::SetAttr(s, "w:type", type);
    pptx::SetAttr(s, "w:styleId", id);
    if (is_default) pptx::SetAttr(s, "w:default", "1");
    Val(s, "w:name", name);
    return s;
  };
  // As the default paragraph style it applies to paragraphs that name no style, which is how an
  // empty Paragraph::style comes out.
  style("paragraph", "Normal", "Normal", true);
  struct Heading {
    const char* id;
    const char* name;
    int half_points;
    bool italic;
  } headings[] = {{"Heading1", "heading 1", 32, false},
                  {"Heading2", "heading 2", 28, true},
                  {"Heading3", "heading 3", 26, false}};
  int level = 0;
  for (const Heading& h : headings) {
    xml_node s = style("paragraph", h.id, h.name, false);
    Val(s, "w:basedOn", "Normal");
    Val(s, "w:next", "Normal");
    xml_node ppr = s.append_child("w:pPr");
    // Keeps a heading on the same page as the paragraph after it.
    pptx::SetAttr(ppr.append_child("w:keepNext"), "w:val", "1");
    xml_node spacing = ppr.append_child("w:spacing");
    pptx::SetAttr(spacing, "w:before", "240");
    pptx::SetAttr(spacing, "w:after", "60");
    // Outline levels count from 0, so Heading1 gets 0 and Heading3 gets 2. This relies on the
    // order of the array.
    Val(ppr, "w:outlineLvl", std::to_string(level++));
    xml_node rpr = s.append_child("w:rPr");
    xml_node hf = rpr.append_child("w:rFonts");
    for (const char* a : {"w:ascii", "w:hAnsi", "w:cs"}) pptx::SetAttr(hf, a, "Arial");
    rpr.append_child("w:b");
    if (h.italic) rpr.append_child("w:i");
    Val(rpr, "w:sz", std::to_string(h.half_points));
  }
  xml_node normal_table = style("table", "TableNormal", "Normal Table", true);
  xml_node cell_margins = normal_table.append_child("w:tblPr").append_child("w:tblCellMar");
  for (const char* side : {"w:left", "w:right"}) {
    xml_node m = cell_margins.append_child(side);
    // The same constant CellTextWidth subtracts. If the two differed, content fitted to the
    // computed width would not match the real cell.
    pptx::SetAttr(m, "w:w", Twips(kCellPadding));
    pptx::SetAttr(m, "w:type", "dxa");
  }
  xml_node grid = style("table", "TableGrid", "Table Grid", false);
  // Takes over the cell padding of TableNormal, so tables with and without the grid have the same
  // inner width.
  Val(grid, "w:basedOn", "TableNormal");
  xml_node borders = grid.append_child("w:tblPr").append_child("w:tblBorders");
  for (const char* side : {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"}) {
    xml_node b = borders.append_child(side);
    for (auto [a, v] :
         {std::pair{"w:val", "single"}, {"w:sz", "4"}, {"w:space", "0"}, {"w:color", "auto"}})
      pptx::SetAttr(b, a, v);
  }
  return pptx::Serialize(doc);
}

// Serves both the package's own relationships and those of the document part. The type is given by
// its last word, such as "image", and completed with the common base.
std::string RelsXml(const std::vector<std::tuple<std::string, std::string, std::string>>& rels) {
  pugi::xml_document doc;
  xml_node root = pptx::StartPart(doc, "Relationships");
  root.append_attribute("xmlns") = "http://schemas.openxmlformats.org/package/2006/relationships";
  for (const auto& [id, type, target] : rels) {
    xml_node r = root.append_child("Relationship");
    pptx::SetAttr(r, "Id", id);
    pptx::SetAttr(r, "Type", std::string(kRelBase) + type);
    pptx::SetAttr(r, "Target", target);
  }
  return pptx::Serialize(doc);
}

// Every part in the package needs a type. Pictures are covered by their extension, so a new
// picture format needs an entry here as well as in Image; the three named parts need more than the
// general XML type and are listed singly.
std::string ContentTypesXml() {
  pugi::xml_document doc;
  xml_node root = pptx::StartPart(doc, "Types");
  root.append_attribute("xmlns") = "http://schemas.openxmlformats.org/package/2006/content-types";
  for (auto [ext, type] :
       {std::pair{"rels", "application/vnd.openxmlformats-package.relationships+xml"},
        {"xml", "application/xml"},
        {"png", "image/png"},
        {"gif", "image/gif"}}) {
    xml_node d = root.append_child("Default");
    pptx::SetAttr(d, "Extension", ext);
    pptx::SetAttr(d, "ContentType", type);
  }
  const std::string base = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
  for (auto [part, type] : {std::pair{"/word/document.xml", "document.main+xml"},
                            {"/word/styles.xml", "styles+xml"},
                            {"/word/footer1.xml", "footer+xml"}}) {
    xml_node o = root.append_child("Override");
    pptx::SetAttr(o, "PartName", part);
    pptx::SetAttr(o, "ContentType", base + type);
  }
  return pptx::Serialize(doc);
}

}  // namespace

// Reads only the header fields it needs and does not decode the picture, so a file with a good
// header and damaged pixels still gets a size.
std::optional<Size> NaturalSize(std::string_view bytes) {
  // The step through unsigned char matters where char is signed: otherwise a byte such as 0x89
  // would be extended to a huge number.
  const auto byte = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
  };
  // Big-endian, as PNG stores its numbers. It does no bounds check; callers make sure that four
  // bytes are there.
  const auto be32 = [&](std::size_t i) {
    return byte(i) << 24 | byte(i + 1) << 16 | byte(i + 2) << 8 | byte(i + 3);
  };
  // 24 bytes reach just past the height: 8 of signature, 4 of length, 4 of type, then width at 16
  // and height at 20.
  if (bytes.starts_with("\x89PNG\r\n\x1a\n") && bytes.size() >= 24 &&
      bytes.substr(12, 4) == "IHDR") {
    double dpi_x = 96, dpi_y = 96;
    // A pHYs chunk in metres, before the picture data.
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
      // A chunk is length, type, data and checksum, that is 12 bytes around the data. The first
      // one, IHDR, has 13 data bytes, so the walk goes from 8 to 33.
      const std::uint32_t length = be32(at);
      const std::string_view type = bytes.substr(at + 4, 4);
      // A chunk that claims to reach past the end stops the walk, and the resolution found so far,
      // or 96 dpi, is used.
      if (type == "IDAT" || at + 12 + length > bytes.size()) break;
      // The unit byte must be 1, for metres; with any other unit the numbers give only a pixel
      // ratio. Zero densities are refused because they become divisors below.
      if (type == "pHYs" && length == 9 && byte(at + 16) == 1 && be32(at + 8) > 0 &&
          be32(at + 12) > 0) {
        // Pixels per metre to pixels per inch: 11811 gives about 300 dpi.
        dpi_x = be32(at + 8) * 0.0254;
        dpi_y = be32(at + 12) * 0.0254;
      }
      at += 12 + length;
    }
    return Size{be32(16) * 72.0 / dpi_x, be32(20) * 72.0 / dpi_y};
  }
  // GIF stores 16-bit sizes with the low byte first and states no resolution here, so 96 dpi is
  // assumed: 72 / 96 is 0.75 points per pixel.
  if ((bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) && bytes.size() >= 10)
    return Size{(byte(6) | byte(7) << 8) * 0.75, (byte(8) | byte(9) << 8) * 0.75};
  return std::nullopt;
}

// Returns the paragraph so that calls can be chained; content comes out in the order of the calls.
Paragraph& Paragraph::AddText(std::string text, RunFormat format) {
  content.emplace_back(Run{std::move(text), std::move(format)});
  return *this;
}

Paragraph& Paragraph::AddPicture(Picture picture) {
  content.emplace_back(std::move(picture));
  return *this;
}

std::string Paragraph::Text() const {
  std::string text;
  for (const auto& item : content)
    if (const Run* run = std::get_if<Run>(&item)) text += run->text;
  return text;
}

// The reference points into the rows vector, so a later AddRow may invalidate it. Cells are
// counted from `columns` as it is now; set that first.
Row& Table::AddRow(double min_height) {
  Row& row = rows.emplace_back();
  row.min_height = min_height;
  row.cells.resize(std::max(1, columns));
  return row;
}

// The reference is into the body vector and may dangle once another block is added, so finish one
// block before adding the next.
Paragraph& Document::AddParagraph() { return std::get<Paragraph>(body.emplace_back(Paragraph{})); }

// The same lifetime holds for this reference as for AddParagraph's.
Table& Document::AddTable(int columns) {
  Table& table = std::get<Table>(body.emplace_back(Table{}));
  table.columns = columns;
  return table;
}

// Mirrors the column width of TableXml: 684 points in 3 columns are 228, less 10.8 of padding
// leaves 217.2. Very narrow columns can give a negative result.
double CellTextWidth(const PageSetup& page, const Table& table) {
  return page.TextWidth() * table.width_percent / 100.0 / std::max(1, table.columns) -
         2 * kCellPadding;
}

Paper LocalePaper() {
  Paper paper;
  // Loads just the paper category into a separate locale object, so the locale of the running
  // process stays untouched.
  locale_t locale = newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return paper;
  // glibc answers the paper size in millimetres, as an integer in the pointer.
  const auto width_mm =
      static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo_l(_NL_PAPER_WIDTH, locale)));
  const auto height_mm =
      static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo_l(_NL_PAPER_HEIGHT, locale)));
  freelocale(locale);
  // Whole millimetres are too coarse for Letter: 216 by 279 would come out as about 612.3 by 790.9
  // points instead of 612 by 792.
  if (width_mm == 216 && height_mm == 279) return paper;  // Letter, exactly
  // Sizes that are not positive are ignored and leave Letter. A4, 210 by 297, becomes about 595.3
  // by 841.9 points.
  if (width_mm > 0 && height_mm > 0) {
    paper.width = width_mm * 72.0 / 25.4;
    paper.height = height_mm * 72.0 / 25.4;
  }
  return paper;
}

// Builds everything in memory. The body is walked first because that fills the Writer's media and
// relationships, which the package list at the end reads.
std::string ToDocx(const Document& document) {
  Writer w;
  // Styles take rId1 and the footer rId2, so pictures start at rId3. No XML quotes the styles id;
  // readers find that part by its relationship type.
  w.AddRel("styles", "styles.xml");
  const std::string footer_rel = w.AddRel("footer", "footer1.xml");

  pugi::xml_document doc;
  xml_node body = Root(doc, "w:document").append_child("w:body");
  for (const Block& block : document.body) {
    if (const Paragraph* p = std::get_if<Paragraph>(&block))
      w.Para(body, *p);
    else
      w.TableXml(body, std::get<Table>(block), document.page);
  }
  // A table at the very end needs a paragraph after it.
  if (!body.last_child() || std::string_view(body.last_child().name()) == "w:tbl")
    body.append_child("w:p");

  const PageSetup& page = document.page;
  // The section properties must be the last child of the body, so they are appended after the
  // blocks and the closing paragraph.
  xml_node sect = body.append_child("w:sectPr");
  xml_node ref = sect.append_child("w:footerReference");
  pptx::SetAttr(ref, "w:type", "default");
  pptx::SetAttr(ref, "r:id", footer_rel);
  xml_node size = sect.append_child("w:pgSz");
  // Width and Height are already swapped for landscape: Letter gives 15840 by 12240. The orient
  // attribute does not turn the page by itself.
  pptx::SetAttr(size, "w:w", Twips(page.Width()));
  pptx::SetAttr(size, "w:h", Twips(page.Height()));
  if (page.landscape) pptx::SetAttr(size, "w:orient", "landscape");
  xml_node margins = sect.append_child("w:pgMar");
  for (auto [a, v] : {std::pair{"w:top", page.top},
                      {"w:right", page.right},
                      {"w:bottom", page.bottom},
                      {"w:left", page.left},
                      {"w:header", 36.0},
                      {"w:footer", 36.0},
                      {"w:gutter", 0.0}})
    pptx::SetAttr(margins, a, Twips(v));

  pugi::xml_document footer_doc;
  xml_node footer = Root(footer_doc, "w:ftr");
  Writer footer_writer;  // the footer holds no pictures
  bool first = true;
  for (const Paragraph& p : document.footer.paragraphs) {
    // Only the first paragraph carries the border, so the footer has a single line above it
    // however many paragraphs follow.
    footer_writer.Para(footer, p, first && document.footer.horizontal_line);
    first = false;
  }
  // A footer part needs at least one paragraph, even when the document sets none.
  if (document.footer.paragraphs.empty()) footer.append_child("w:p");

  std::vector<pptx::NewPart> parts = {
      {"[Content_Types].xml", "", ContentTypesXml()},
      {"_rels/.rels", "", RelsXml({{"rId1", "officeDocument", "word/document.xml"}})},
      {"word/document.xml", "", pptx::Serialize(doc)},
      {"word/styles.xml", "", StylesXml()},
      {"word/footer1.xml", "", pptx::Serialize(footer_doc)},
      {"word/_rels/document.xml.rels", "", RelsXml(w.rels)},
  };
  // The media names were fixed when the relationships were made, so the parts go in unchanged.
  parts.insert(parts.end(), w.media.begin(), w.media.end());
  return pptx::ZipParts(parts);
}

plx::Status Save(const Document& document, const std::filesystem::path& path) {
  std::string bytes;
  try {
    bytes = ToDocx(document);
  } catch (const std::exception& e) {
    return plx::Failure{"cannot write " + path.string() + ": " + e.what()};
  }
  return plx::WriteFileAtomic(path, bytes);
}

}  // namespace word
