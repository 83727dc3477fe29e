// A whole package for a presentation made in memory: one master, one layout,
// one theme, the slides with their shapes and text, pictures, tags and
// document properties.
#include <cmath>
#include <map>

#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/ppt/pptx/newpackage.h"
#include "platform/ppt/pptx/xml.h"
#include "platform/ppt/render.h"

#include <zip.h>

namespace pptx {

namespace {

constexpr const char* kXmlDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* kNs =
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr const char* kCtBase = "application/vnd.openxmlformats-officedocument.presentationml.";

std::string Emu(double points) { return std::to_string(std::llround(points * kEmuPerPoint)); }
std::string Hex(std::int32_t rgb) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", ppt::RedOf(rgb), ppt::GreenOf(rgb), ppt::BlueOf(rgb));
  return buf;
}

const char* PresetOf(int auto_shape_type) {
  static const std::map<int, const char*> kPresets = {
      {1, "rect"}, {2, "parallelogram"}, {3, "trapezoid"}, {4, "diamond"}, {5, "roundRect"},
      {6, "octagon"}, {7, "triangle"}, {8, "rtTriangle"}, {9, "ellipse"}, {10, "hexagon"},
      {11, "plus"}, {12, "pentagon"}, {13, "can"}, {14, "cube"}, {21, "heart"}, {25, "arc"},
      {33, "rightArrow"}, {34, "leftArrow"}, {35, "upArrow"}, {36, "downArrow"},
      {37, "leftRightArrow"}, {51, "homePlate"}, {52, "chevron"}, {91, "star4"}, {92, "star5"},
      {93, "star8"}, {94, "star16"}, {95, "star24"}, {96, "star32"}, {105, "wedgeRectCallout"},
      {106, "wedgeRoundRectCallout"}, {107, "wedgeEllipseCallout"}, {108, "cloudCallout"}};
  auto it = kPresets.find(auto_shape_type);
  return it == kPresets.end() ? "rect" : it->second;
}

const char* PlaceholderName(int type) {
  switch (type) {
    case ppt::ppPlaceholderTitle: case ppt::ppPlaceholderVerticalTitle: return "title";
    case ppt::ppPlaceholderCenterTitle: return "ctrTitle";
    case ppt::ppPlaceholderSubtitle: return "subTitle";
    case ppt::ppPlaceholderBody: case ppt::ppPlaceholderVerticalBody: return "body";
    case ppt::ppPlaceholderChart: return "chart";
    case ppt::ppPlaceholderTable: return "tbl";
    case ppt::ppPlaceholderPicture: return "pic";
    case ppt::ppPlaceholderSlideNumber: return "sldNum";
    case ppt::ppPlaceholderFooter: return "ftr";
    case ppt::ppPlaceholderDate: return "dt";
    case ppt::ppPlaceholderHeader: return "hdr";
    default: return "obj";
  }
}

const char* DashName(int dash) {
  switch (dash) {
    case ppt::msoLineSquareDot: return "sysDot";
    case ppt::msoLineRoundDot: return "dot";
    case ppt::msoLineDash: return "dash";
    case ppt::msoLineDashDot: return "dashDot";
    case ppt::msoLineDashDotDot: return "sysDashDotDot";
    case ppt::msoLineLongDash: return "lgDash";
    case ppt::msoLineLongDashDot: return "lgDashDot";
    default: return "solid";
  }
}

const char* ArrowName(int style) {
  switch (style) {
    case ppt::msoArrowheadTriangle: return "triangle";
    case ppt::msoArrowheadOpen: return "arrow";
    case ppt::msoArrowheadStealth: return "stealth";
    case ppt::msoArrowheadDiamond: return "diamond";
    case ppt::msoArrowheadOval: return "oval";
    default: return "none";
  }
}

// Writes the XML of a slide's shapes; pictures and tag lists become parts of
// their own, named by new_part, with relationships from the slide's part.
class SlideWriter {
 public:
  SlideWriter(std::vector<NewPart>& parts, std::string self, PartNamer new_part, RelMaker rel = {})
      : parts_(parts), self_(std::move(self)), new_part_(std::move(new_part)), rel_(std::move(rel)) {}

  std::string Shapes(const ppt::Shapes& shapes) { return Shapes(shapes.list()); }
  std::string Shapes(const std::vector<ppt::ShapePtr>& shapes) {
    std::string x;
    for (auto& s : shapes) x += Shape(*s);
    return x;
  }
  std::string TagsRef(const ppt::Tags& tags) {
    if (tags.Count() == 0) return {};
    const std::string part = new_part_("ppt/tags/tag", ".xml");
    std::string x = std::string(kXmlDecl) + "<p:tagLst" + kNs + ">";
    for (auto& [n, v] : tags.items()) x += "<p:tag name=\"" + Esc(n) + "\" val=\"" + Esc(v) + "\"/>";
    parts_.push_back({part, std::string(kCtBase) + "tags+xml", x + "</p:tagLst>"});
    tag_parts_.emplace_back(&tags, part);
    return "<p:custDataLst><p:tags r:id=\"" + Rel("tags", part) + "\"/></p:custDataLst>";
  }
  const std::vector<std::pair<const ppt::Tags*, std::string>>& tag_parts() const { return tag_parts_; }
  // A relationship to a part of the package (or, external, a URI).
  std::string Rel(const std::string& type, const std::string& part) {
    if (rel_) return rel_(type, part);
    const std::string id = "rId" + std::to_string(rels_.size() + 1);
    rels_.push_back("<Relationship Id=\"" + id + "\" Type=\"" + kRel + type + "\" Target=\"" +
                    Esc(RelativeTarget(self_, part)) + "\"/>");
    return id;
  }
  std::string RelsXml() const {
    std::string x = std::string(kXmlDecl) + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (auto& r : rels_) x += r;
    return x + "</Relationships>";
  }

 private:
  static std::string Xfrm(const ppt::Shape& s, bool group) {
    std::string x = "<a:xfrm";
    if (s.rotation_geom() != 0) x += " rot=\"" + std::to_string(std::llround(s.rotation_geom() * 60000)) + "\"";
    if (s.hflip_geom()) x += " flipH=\"1\"";
    if (s.vflip_geom()) x += " flipV=\"1\"";
    x += "><a:off x=\"" + Emu(s.left_geom()) + "\" y=\"" + Emu(s.top_geom()) + "\"/><a:ext cx=\"" +
         Emu(s.width_geom()) + "\" cy=\"" + Emu(s.height_geom()) + "\"/>";
    if (group)
      x += "<a:chOff x=\"" + Emu(s.left_geom()) + "\" y=\"" + Emu(s.top_geom()) + "\"/><a:chExt cx=\"" +
           Emu(s.width_geom()) + "\" cy=\"" + Emu(s.height_geom()) + "\"/>";
    return x + "</a:xfrm>";
  }
  static std::string Fill(const ppt::FillFormat& f) {
    if (!f.Visible) return "<a:noFill/>";
    if (f.Type == ppt::msoFillGradient)
      return "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"" + Hex(f.ForeColor.RGB) +
             "\"/></a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"" + Hex(f.BackColor.RGB) +
             "\"/></a:gs></a:gsLst></a:gradFill>";
    std::string alpha = f.Transparency > 0 ? "<a:alpha val=\"" + std::to_string(std::lround((1 - f.Transparency) * 100000)) + "\"/>" : "";
    return "<a:solidFill><a:srgbClr val=\"" + Hex(f.ForeColor.RGB) + "\">" + alpha + "</a:srgbClr></a:solidFill>";
  }
  static std::string Line(const ppt::LineFormat& l) {
    if (!l.Visible) return "<a:ln><a:noFill/></a:ln>";
    std::string x = "<a:ln w=\"" + Emu(l.Weight) + "\"><a:solidFill><a:srgbClr val=\"" + Hex(l.ForeColor.RGB) +
                    "\"/></a:solidFill><a:prstDash val=\"" + DashName(l.DashStyle) + "\"/>";
    if (l.BeginArrowheadStyle > ppt::msoArrowheadNone) x += "<a:headEnd type=\"" + std::string(ArrowName(l.BeginArrowheadStyle)) + "\"/>";
    if (l.EndArrowheadStyle > ppt::msoArrowheadNone) x += "<a:tailEnd type=\"" + std::string(ArrowName(l.EndArrowheadStyle)) + "\"/>";
    return x + "</a:ln>";
  }
  static std::string Nv(const char* kind, const ppt::Shape& s, const std::string& extra_c, const std::string& nvpr) {
    return std::string("<p:nv") + kind + "Pr><p:cNvPr id=\"" + std::to_string(s.Id()) + "\" name=\"" +
           Esc(const_cast<ppt::Shape&>(s).Name()) + "\"" + (s.visible_geom() ? "" : " hidden=\"1\"") +
           (s.AlternativeText.empty() ? "" : " descr=\"" + Esc(s.AlternativeText) + "\"") + "/><p:cNv" + kind +
           "Pr" + extra_c + "/><p:nvPr>" + nvpr + "</p:nvPr></p:nv" + kind + "Pr>";
  }
  static std::string Text(ppt::TextFrame& frame) {
    const auto& body = frame.body();
    std::string x = "<p:txBody><a:bodyPr lIns=\"" + Emu(frame.MarginLeft) + "\" tIns=\"" + Emu(frame.MarginTop) +
                    "\" rIns=\"" + Emu(frame.MarginRight) + "\" bIns=\"" + Emu(frame.MarginBottom) + "\"" +
                    (frame.WordWrap ? "" : " wrap=\"none\"") + " anchor=\"" +
                    (frame.VerticalAnchor == ppt::msoAnchorMiddle ? "ctr" : frame.VerticalAnchor == ppt::msoAnchorBottom ? "b" : "t") +
                    "\"/><a:lstStyle/>";
    auto rpr = [](const ppt::Font& f, const char* tag) {
      return std::string("<a:") + tag + " lang=\"en-US\" sz=\"" + std::to_string(std::lround(f.Size * 100)) + "\" b=\"" +
             (f.Bold ? "1" : "0") + "\" i=\"" + (f.Italic ? "1" : "0") + "\"" + (f.Underline ? " u=\"sng\"" : "") +
             (f.BaselineOffset != 0 ? " baseline=\"" + std::to_string(std::lround(f.BaselineOffset * 100000)) + "\"" : "") +
             "><a:solidFill><a:srgbClr val=\"" + Hex(f.Color.RGB) + "\"/></a:solidFill><a:latin typeface=\"" + Esc(f.Name) +
             "\"/></a:" + tag + ">";
    };
    for (std::size_t p = 0; p < body.paragraphs.size(); ++p) {
      const auto& para = body.paragraphs[p];
      auto [begin, end] = body.ParagraphSpan(p);
      if (end > begin && end <= body.chars.size() && body.chars[end - 1] == u'\r') --end;
      const auto& pf = para.format;
      x += "<a:p><a:pPr lvl=\"" + std::to_string(para.indent_level - 1) + "\" algn=\"" +
           (pf.Alignment == ppt::ppAlignCenter ? "ctr" : pf.Alignment == ppt::ppAlignRight ? "r" : pf.Alignment == ppt::ppAlignJustify ? "just" : "l") + "\">";
      if (pf.Bullet.Visible && pf.Bullet.Type == ppt::ppBulletNumbered) x += "<a:buAutoNum type=\"arabicPeriod\"/>";
      else if (pf.Bullet.Visible) x += "<a:buChar char=\"" + Esc(plx::Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(pf.Bullet.Character)))) + "\"/>";
      else x += "<a:buNone/>";
      x += "</a:pPr>";
      for (std::size_t i = begin; i < end;) {
        std::size_t j = i;
        if (body.chars[i] == u'\v') {
          x += "<a:br>" + rpr(body.fonts[i], "rPr") + "</a:br>";
          ++i;
          continue;
        }
        while (j < end && body.chars[j] != u'\v' && body.fonts[j] == body.fonts[i]) ++j;
        x += "<a:r>" + rpr(body.fonts[i], "rPr") + "<a:t>" + Esc(plx::Utf16ToUtf8(body.chars.substr(i, j - i))) + "</a:t></a:r>";
        i = j;
      }
      x += rpr(end > begin ? body.fonts[end - 1] : body.default_font, "endParaRPr") + "</a:p>";
    }
    return x + "</p:txBody>";
  }

  std::string Shape(ppt::Shape& s) {
    const int type = s.type_raw();
    if (type == ppt::msoGroup && s.group_items_raw()) {
      return "<p:grpSp>" + Nv("GrpSp", s, "", TagsRef(s.Tags())) + "<p:grpSpPr>" + Xfrm(s, true) + "</p:grpSpPr>" +
             Shapes(*s.group_items_raw()) + "</p:grpSp>";
    }
    if ((type == ppt::msoPicture || type == ppt::msoLinkedPicture) && !s.picture_raw().empty()) {
      const std::string media = new_part_("ppt/media/image", ".png");
      parts_.push_back({media, "", ppt::EncodePng(s.picture_raw())});
      const std::string rid = Rel("image", media);
      return "<p:pic>" + Nv("Pic", s, "", TagsRef(s.Tags())) + "<p:blipFill><a:blip r:embed=\"" + rid +
             "\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr>" + Xfrm(s, false) +
             "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
    }
    if (s.is_connector_raw() || type == ppt::msoLine) {
      const int ct = s.connector_type_raw();
      const char* prst = ct == ppt::msoConnectorElbow ? "bentConnector3" : ct == ppt::msoConnectorCurve ? "curvedConnector3" : s.is_connector_raw() ? "straightConnector1" : "line";
      return "<p:cxnSp>" + Nv("CxnSp", s, "", TagsRef(s.Tags())) + "<p:spPr>" + Xfrm(s, false) + "<a:prstGeom prst=\"" +
             prst + "\"><a:avLst/></a:prstGeom>" + Line(s.line_raw()) + "</p:spPr></p:cxnSp>";
    }
    if (s.table_raw()) {
      auto& table = const_cast<ppt::Table&>(*s.table_raw());
      std::string x = "<p:graphicFrame>" + Nv("GraphicFrame", s, "", TagsRef(s.Tags())) + "<p:xfrm><a:off x=\"" +
                      Emu(s.left_geom()) + "\" y=\"" + Emu(s.top_geom()) + "\"/><a:ext cx=\"" + Emu(s.width_geom()) +
                      "\" cy=\"" + Emu(s.height_geom()) + "\"/></p:xfrm><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblGrid>";
      for (int c = 1; c <= table.Columns(); ++c) x += "<a:gridCol w=\"" + Emu(table.ColumnWidth(c)) + "\"/>";
      x += "</a:tblGrid>";
      for (int r = 1; r <= table.Rows(); ++r) {
        x += "<a:tr h=\"" + Emu(table.RowHeight(r)) + "\">";
        for (int c = 1; c <= table.Columns(); ++c) {
          auto cell = table.Cell(r, c);
          std::string text = cell->HasTextFrame() ? Text(*cell->TextFrame()) : "<p:txBody><a:bodyPr/><a:p/></p:txBody>";
          text.replace(0, 9, "<a:txBody");
          text.replace(text.size() - 11, 11, "</a:txBody>");
          x += "<a:tc>" + text + "<a:tcPr>" + Fill(cell->fill_raw()) + "</a:tcPr></a:tc>";
        }
        x += "</a:tr>";
      }
      return x + "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
    }
    std::string nvpr;
    if (s.is_placeholder_raw()) nvpr = "<p:ph type=\"" + std::string(PlaceholderName(s.PlaceholderFormat().Type)) + "\"/>";
    nvpr += TagsRef(s.Tags());
    std::string x = "<p:sp>" + Nv("Sp", s, type == ppt::msoTextBox ? " txBox=\"1\"" : "", nvpr) + "<p:spPr>" + Xfrm(s, false);
    if (type == ppt::msoFreeform && !s.Path.points.empty()) {
      x += "<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/><a:pathLst><a:path w=\"100000\" h=\"100000\">";
      bool first = true;
      for (auto& [px, py] : s.Path.points) {
        x += std::string(first ? "<a:moveTo>" : "<a:lnTo>") + "<a:pt x=\"" + std::to_string(std::lround(px * 100000)) +
             "\" y=\"" + std::to_string(std::lround(py * 100000)) + "\"/>" + (first ? "</a:moveTo>" : "</a:lnTo>");
        first = false;
      }
      x += std::string(s.Path.closed ? "<a:close/>" : "") + "</a:path></a:pathLst></a:custGeom>";
    } else {
      x += "<a:prstGeom prst=\"" + std::string(PresetOf(s.auto_shape_type_raw())) + "\"><a:avLst>";
      const auto& adj = s.adjustments_raw().values();
      for (std::size_t i = 0; i < adj.size(); ++i)
        x += "<a:gd name=\"adj" + (adj.size() > 1 ? std::to_string(i + 1) : std::string()) + "\" fmla=\"val " +
             std::to_string(std::lround(adj[i] * 100000)) + "\"/>";
      x += "</a:avLst></a:prstGeom>";
    }
    x += Fill(s.fill_raw()) + Line(s.line_raw());
    if (s.shadow_raw().Visible) {
      const auto& sh = s.shadow_raw();
      const double dist = std::hypot(sh.OffsetX, sh.OffsetY);
      double dir = std::atan2(sh.OffsetY, sh.OffsetX) * 180 / M_PI;
      if (dir < 0) dir += 360;
      x += "<a:effectLst><a:outerShdw dist=\"" + Emu(dist) + "\" dir=\"" + std::to_string(std::lround(dir * 60000)) +
           "\"><a:srgbClr val=\"" + Hex(sh.ForeColor.RGB) + "\"/></a:outerShdw></a:effectLst>";
    }
    x += "</p:spPr>";
    if (s.HasTextFrame()) x += Text(*s.TextFrame());
    return x + "</p:sp>";
  }

  std::vector<NewPart>& parts_;
  std::string self_;
  PartNamer new_part_;
  RelMaker rel_;
  std::vector<std::string> rels_;
  std::vector<std::pair<const ppt::Tags*, std::string>> tag_parts_;
};

constexpr const char* kTheme = R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Office Theme"><a:themeElements><a:clrScheme name="Office"><a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1><a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1><a:dk2><a:srgbClr val="1F497D"/></a:dk2><a:lt2><a:srgbClr val="EEECE1"/></a:lt2><a:accent1><a:srgbClr val="4F81BD"/></a:accent1><a:accent2><a:srgbClr val="C0504D"/></a:accent2><a:accent3><a:srgbClr val="9BBB59"/></a:accent3><a:accent4><a:srgbClr val="8064A2"/></a:accent4><a:accent5><a:srgbClr val="4BACC6"/></a:accent5><a:accent6><a:srgbClr val="F79646"/></a:accent6><a:hlink><a:srgbClr val="0000FF"/></a:hlink><a:folHlink><a:srgbClr val="800080"/></a:folHlink></a:clrScheme><a:fontScheme name="Office"><a:majorFont><a:latin typeface="Arial"/><a:ea typeface=""/><a:cs typeface=""/></a:majorFont><a:minorFont><a:latin typeface="Arial"/><a:ea typeface=""/><a:cs typeface=""/></a:minorFont></a:fontScheme><a:fmtScheme name="Office"><a:fillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:fillStyleLst><a:lnStyleLst><a:ln w="9525"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln><a:ln w="25400"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln><a:ln w="38100"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln></a:lnStyleLst><a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst><a:bgFillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:bgFillStyleLst></a:fmtScheme></a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/></a:theme>)";

std::string ZipParts(const std::vector<NewPart>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!src) throw PackageError("cannot make room for a new package");
  zip_source_keep(src);
  zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &error);
  if (!za) {
    zip_source_free(src);
    throw PackageError("cannot start a new package");
  }
  for (auto& p : parts) {
    zip_source_t* s = zip_source_buffer(za, p.data.data(), p.data.size(), 0);
    if (!s || zip_file_add(za, p.name.c_str(), s, ZIP_FL_ENC_UTF_8) < 0) {
      if (s) zip_source_free(s);
      zip_discard(za);
      zip_source_free(src);
      throw PackageError("cannot add part " + p.name);
    }
  }
  if (zip_close(za) != 0) {
    zip_discard(za);
    zip_source_free(src);
    throw PackageError("cannot write a new package");
  }
  std::string out;
  zip_stat_t st;
  if (zip_source_stat(src, &st) == 0 && zip_source_open(src) == 0) {
    out.resize(static_cast<std::size_t>(st.size));
    if (zip_source_read(src, out.data(), st.size) != static_cast<zip_int64_t>(st.size)) out.clear();
    zip_source_close(src);
  }
  zip_source_free(src);
  if (out.empty()) throw PackageError("cannot read back a new package");
  return out;
}

std::string SlideXml(ppt::Slide& slide, SlideWriter& w) {
  std::string x = std::string(kXmlDecl) + "<p:sld" + kNs + (slide.SlideShowTransition().Hidden ? " show=\"0\"" : "") + "><p:cSld";
  if (!slide.Name().empty()) x += " name=\"" + Esc(slide.Name()) + "\"";
  x += ">";
  if (!slide.FollowMasterBackground && slide.Background().Visible)
    x += "<p:bg><p:bgPr><a:solidFill><a:srgbClr val=\"" + Hex(slide.Background().ForeColor.RGB) + "\"/></a:solidFill><a:effectLst/></p:bgPr></p:bg>";
  x += "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>";
  x += w.Shapes(slide.Shapes()) + "</p:spTree>" + w.TagsRef(slide.Tags()) + "</p:cSld></p:sld>";
  return x;
}

}  // namespace

NewShapes WriteShapes(const std::vector<ppt::ShapePtr>& shapes, const std::string& slide_part,
                      const PartNamer& new_part, const RelMaker& rel) {
  NewShapes out;
  SlideWriter w(out.parts, slide_part, new_part, rel);
  out.xml = w.Shapes(shapes);
  out.tag_parts = w.tag_parts();
  return out;
}

NewSlide WriteSlideParts(ppt::Slide& slide, const std::string& part, const std::string& layout_part,
                         const PartNamer& new_part) {
  NewSlide out;
  out.part = part;
  SlideWriter w(out.parts, part, new_part);
  w.Rel("slideLayout", layout_part);
  out.parts.push_back({part, std::string(kCtBase) + "slide+xml", SlideXml(slide, w)});
  out.parts.push_back({RelsPartOf(part), "", w.RelsXml()});
  out.tag_parts = w.tag_parts();
  return out;
}

std::string WriteNewPackage(const ppt::Presentation& cp) {
  auto& p = const_cast<ppt::Presentation&>(cp);
  std::vector<NewPart> parts;
  std::map<std::string, int> counters;
  PartNamer namer = [&](const std::string& stem, const std::string& ext) {
    return stem + std::to_string(++counters[stem]) + ext;
  };
  const std::string ct = kCtBase;

  parts.push_back({"ppt/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml", std::string(kXmlDecl) + kTheme});
  parts.push_back({"ppt/slideMasters/slideMaster1.xml", ct + "slideMaster+xml",
                   std::string(kXmlDecl) + "<p:sldMaster" + kNs + "><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/></p:spTree></p:cSld>"
                   "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/>"
                   "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst></p:sldMaster>"});
  parts.push_back({"ppt/slideMasters/_rels/slideMaster1.xml.rels", "",
                   std::string(kXmlDecl) + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + kRel + "slideLayout\" Target=\"../slideLayouts/slideLayout1.xml\"/><Relationship Id=\"rId2\" Type=\"" + kRel + "theme\" Target=\"../theme/theme1.xml\"/></Relationships>"});
  parts.push_back({"ppt/slideLayouts/slideLayout1.xml", ct + "slideLayout+xml",
                   std::string(kXmlDecl) + "<p:sldLayout" + kNs + " type=\"blank\"><p:cSld name=\"Blank\"><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/></p:spTree></p:cSld></p:sldLayout>"});
  parts.push_back({"ppt/slideLayouts/_rels/slideLayout1.xml.rels", "",
                   std::string(kXmlDecl) + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + kRel + "slideMaster\" Target=\"../slideMasters/slideMaster1.xml\"/></Relationships>"});

  SlideWriter pres_rels(parts, "ppt/presentation.xml", namer);
  pres_rels.Rel("slideMaster", "ppt/slideMasters/slideMaster1.xml");
  pres_rels.Rel("theme", "ppt/theme/theme1.xml");
  std::string sld_ids;
  for (auto& slide : p.Slides().list()) {
    auto written = WriteSlideParts(*slide, namer("ppt/slides/slide", ".xml"), "ppt/slideLayouts/slideLayout1.xml", namer);
    for (auto& part : written.parts) parts.push_back(std::move(part));
    sld_ids += "<p:sldId id=\"" + std::to_string(slide->SlideID()) + "\" r:id=\"" + pres_rels.Rel("slide", written.part) + "\"/>";
  }
  auto& setup = p.PageSetup();
  std::string pres = std::string(kXmlDecl) + "<p:presentation" + kNs;
  if (setup.FirstSlideNumber != 1) pres += " firstSlideNum=\"" + std::to_string(setup.FirstSlideNumber) + "\"";
  pres += "><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>";
  if (!sld_ids.empty()) pres += "<p:sldIdLst>" + sld_ids + "</p:sldIdLst>";
  pres += "<p:sldSz cx=\"" + Emu(setup.SlideWidth) + "\" cy=\"" + Emu(setup.SlideHeight) + "\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/>";
  pres += pres_rels.TagsRef(p.Tags()) + "</p:presentation>";
  parts.push_back({"ppt/presentation.xml", ct + "presentation.main+xml", pres});
  parts.push_back({"ppt/_rels/presentation.xml.rels", "", pres_rels.RelsXml()});

  // Package relationships and document properties.
  std::string root_rels = std::string(kXmlDecl) + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + kRel + "officeDocument\" Target=\"ppt/presentation.xml\"/>";
  auto& builtin = p.BuiltInDocumentProperties();
  auto prop = [&](const char* name) {
    if (!builtin.Has(name)) return std::string();
    const auto& v = builtin.Item(name).Value;
    return std::holds_alternative<std::string>(v) ? Esc(std::get<std::string>(v)) : std::string();
  };
  parts.push_back({"docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml",
                   std::string(kXmlDecl) + "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>" +
                       prop("Title") + "</dc:title><dc:subject>" + prop("Subject") + "</dc:subject><dc:creator>" + prop("Author") + "</dc:creator></cp:coreProperties>"});
  root_rels += "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>";
  if (p.CustomDocumentProperties().Count() > 0) {
    std::string x = std::string(kXmlDecl) + "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">";
    int pid = 2;
    for (auto& d : p.CustomDocumentProperties().items()) {
      const char* vt = d.Type == ppt::msoPropertyTypeNumber ? "vt:i4" : d.Type == ppt::msoPropertyTypeFloat ? "vt:r8"
                       : d.Type == ppt::msoPropertyTypeBoolean ? "vt:bool" : d.Type == ppt::msoPropertyTypeDate ? "vt:filetime" : "vt:lpwstr";
      const std::string value = std::visit([](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) return v;
        else if constexpr (std::is_same_v<T, bool>) return v ? "true" : "false";
        else if constexpr (std::is_same_v<T, double>) return plx::NumberToText(v);
        else return std::to_string(v);
      }, d.Value);
      x += "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"" + std::to_string(pid++) + "\" name=\"" + Esc(d.Name) + "\"><" + vt + ">" + Esc(value) + "</" + vt + "></property>";
    }
    parts.push_back({"docProps/custom.xml", "application/vnd.openxmlformats-officedocument.custom-properties+xml", x + "</Properties>"});
    root_rels += "<Relationship Id=\"rId3\" Type=\"" + std::string(kRel) + "custom-properties\" Target=\"docProps/custom.xml\"/>";
  }
  parts.push_back({"_rels/.rels", "", root_rels + "</Relationships>"});

  std::string types = std::string(kXmlDecl) + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                      "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Default Extension=\"png\" ContentType=\"image/png\"/>";
  for (auto& part : parts)
    if (!part.content_type.empty()) types += "<Override PartName=\"/" + part.name + "\" ContentType=\"" + part.content_type + "\"/>";
  parts.insert(parts.begin(), {"[Content_Types].xml", "", types + "</Types>"});
  return ZipParts(parts);
}

}  // namespace pptx
