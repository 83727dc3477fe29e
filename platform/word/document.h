// The word-processor stand-in: a small document model saved as a
// WordprocessingML package (.docx content, whatever the file's name), the
// form a current word processor writes and every one of them reads.
//
//   word::Document doc;
//   doc.page.landscape = true;
//   auto& p = doc.AddParagraph();
//   p.align = word::Align::kCenter;
//   p.AddText("Title", {.font = "Arial", .size = 16, .bold = true});
//   plx::Status s = word::Save(doc, "Storyboard.doc");
//
// What it holds: page orientation, paper and margins; paragraphs with
// alignment and a style ("Heading1" … "Heading3"); runs with font, size,
// bold, italic, underline and colour; inline PNG and GIF pictures of a given
// size, optionally grayscale; tables of equal fixed columns with a width in
// percent of the text width, the "Table Grid" style on request and rows of a
// minimum height (a table without rows is left out); one footer under a
// horizontal line. Texts are kept as they
// are; what XML 1.0 cannot hold is dropped when the file is written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/base/result.h"

namespace word {

enum class Align { kLeft, kCenter, kRight };

struct RunFormat {
  std::string font{};  // "" : the style's
  double size = 0;     // points; 0 : the style's
  // Each on, off, or (nullopt) as the paragraph's style has it.
  std::optional<bool> bold{};
  std::optional<bool> italic{};
  std::optional<bool> underline{};
  std::optional<std::uint32_t> color{};  // 0xRRGGBB
};

struct Run {
  std::string text{};  // UTF-8; "\t" a tab, "\n" a line break
  RunFormat format{};
};

struct Picture {
  std::string bytes{};  // a PNG or GIF file
  double width = 0;     // points as shown
  double height = 0;
  bool grayscale = false;
};

// The size in points a PNG or GIF file shows at (its pixels at 96 dpi, or
// the PNG's own resolution when it states one); nullopt for anything else.
struct Size {
  double width = 0, height = 0;
};
std::optional<Size> NaturalSize(std::string_view bytes);

struct Paragraph {
  Align align = Align::kLeft;
  std::string style{};  // style id: "" (Normal), "Heading1", "Heading2", "Heading3"
  std::vector<std::variant<Run, Picture>> content{};

  Paragraph& AddText(std::string text, RunFormat format = {});
  Paragraph& AddPicture(Picture picture);
  // The paragraph's text (pictures left out).
  std::string Text() const;
};

struct Cell {
  std::vector<Paragraph> paragraphs{};  // an empty cell still gets one empty paragraph
};

struct Row {
  double min_height = 0;  // points; 0 : as high as its content
  std::vector<Cell> cells{};
};

struct Table {
  int columns = 1;             // of equal width
  double width_percent = 100;  // of the text width
  bool grid_style = false;     // "Table Grid"
  std::vector<Row> rows{};

  // A new row of `columns` empty cells.
  Row& AddRow(double min_height = 0);
};

// Paper in points (width × height, portrait).
struct Paper {
  double width = 612;
  double height = 792;
};

// The paper of the user's locale (glibc LC_PAPER); Letter when it cannot be read.
Paper LocalePaper();

struct PageSetup {
  Paper paper = LocalePaper();
  bool landscape = false;
  double top = 72, bottom = 72, left = 72, right = 72;  // margins in points

  double Width() const { return landscape ? paper.height : paper.width; }
  double Height() const { return landscape ? paper.width : paper.height; }
  double TextWidth() const { return Width() - left - right; }
  double TextHeight() const { return Height() - top - bottom; }
};

struct Footer {
  bool horizontal_line = false;  // a line above the footer's paragraphs
  std::vector<Paragraph> paragraphs{};
};

using Block = std::variant<Paragraph, Table>;

struct Document {
  PageSetup page;
  std::vector<Block> body;
  Footer footer;

  Paragraph& AddParagraph();
  Table& AddTable(int columns);
};

// The inner width of one column of a table, in points: its share of the text
// width less the cells' left and right padding.
double CellTextWidth(const PageSetup& page, const Table& table);
// The padding at each side of a table cell, in points.
inline constexpr double kCellPadding = 5.4;

// The package's bytes. Throws std::runtime_error for a picture that is neither
// PNG nor GIF.
std::string ToDocx(const Document& document);

// Writes the package to path atomically (a temporary file in the same folder,
// renamed over the target); the old file stays on any failure.
plx::Status Save(const Document& document, const std::filesystem::path& path);

}  // namespace word
