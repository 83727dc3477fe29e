// A whole package for a presentation made in memory: one master, one layout,
// one theme, the slides with their shapes and text, pictures, tags and
// document properties; and the shapes and slides a saver adds to a loaded
// package. Every part is a pugixml document.
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <variant>

#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/ppt/numbering.h"
#include "platform/ppt/pptx/geometry.h"
#include "platform/ppt/pptx/newpackage.h"
#include "platform/ppt/pptx/xml.h"
#include "platform/ppt/render.h"

#include <zip.h>

namespace pptx {

namespace {

using pugi::xml_node;

// Relationship types are built from this prefix and a short name such as "image" or "slide".
constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr const char* kCtBase = "application/vnd.openxmlformats-officedocument.presentationml.";
constexpr const char* kNsPackageRels = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kNsCustom = "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties";
constexpr const char* kNsVt = "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";
constexpr const char* kNsActiveX = "http://schemas.microsoft.com/office/2006/activeX";
constexpr const char* kFmtId = "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}";

// Model lengths are in points and files count whole EMU, 12700 to the point; 0.75 points become
// 9525.
std::string Emu(double points) { return std::to_string(std::llround(points * kEmuPerPoint)); }
// A guide or crop value as the files write it: a whole number within 32 bits.
std::string Whole(double v) {
  // Infinities and NaN give 0, which Crop relies on when a picture has no size.
  return std::to_string(std::isfinite(v) ? std::llround(std::clamp(v, -2147483647.0, 2147483647.0))
                                         : 0);
}
std::string Hex(std::int32_t rgb) {
  // Six digits and the closing null fit in the eight bytes.
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", ppt::RedOf(rgb), ppt::GreenOf(rgb), ppt::BlueOf(rgb));
  return buf;
}

// The presentation namespaces on a part's root.
void DeclareNamespaces(xml_node root) {
  SetAttr(root, "xmlns:a", kNsDml);
  SetAttr(root, "xmlns:r", kNsRel);
  SetAttr(root, "xmlns:p", kNsPml);
}

// <a:srgbClr val="RRGGBB"/> in parent.
xml_node AddRgb(xml_node parent, std::int32_t rgb) {
  auto c = parent.append_child("a:srgbClr");
  SetAttr(c, "val", Hex(rgb));
  return c;
}

// One relationship of a part: its id, full type URI and target.
struct RelEntry {
  std::string id, type, target;
};

// No target mode is written, so every target names a part inside the package. The caller gives the
// targets relative to the part that owns the list.
std::string RelationshipsXml(const std::vector<RelEntry>& rels) {
  pugi::xml_document doc;
  auto root = StartPart(doc, "Relationships");
  SetAttr(root, "xmlns", kNsPackageRels);
  for (const auto& r : rels) {
    auto el = root.append_child("Relationship");
    SetAttr(el, "Id", r.id);
    SetAttr(el, "Type", r.type);
    SetAttr(el, "Target", r.target);
  }
  return Serialize(doc);
}

std::string PropertyText(const ppt::DocumentProperty& p) {
  return std::visit([](const auto& v) -> std::string {
    using T = std::decay_t<decltype(v)>;
    // The bool branch must come before the last one, where to_string would turn true into "1". The
    // last branch takes the remaining number types.
    if constexpr (std::is_same_v<T, std::string>) return v;
    else if constexpr (std::is_same_v<T, bool>) return v ? "true" : "false";
    else if constexpr (std::is_same_v<T, double>) return plx::NumberToText(v);
    else return std::to_string(v);
  }, p.Value);
}

// The element name tells a reader how to parse the text that PropertyText makes. Types without an
// entry are written as strings.
const char* VariantTypeOf(int property_type) {
  switch (property_type) {
    case ppt::msoPropertyTypeNumber: return "vt:i4";
    case ppt::msoPropertyTypeFloat: return "vt:r8";
    case ppt::msoPropertyTypeBoolean: return "vt:bool";
    case ppt::msoPropertyTypeDate: return "vt:filetime";
    default: return "vt:lpwstr";
  }
}

// Vertical titles and bodies share the name of the horizontal ones, and a type without an entry
// becomes the general "obj".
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

// A style without an entry is drawn as a solid line.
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

// Writes a slide's shapes into its shape tree; pictures and tag lists become
// parts of their own, named by new_part, with relationships from the slide's
// part (made by rel, or kept here for the slide's own relationship part).
class SlideWriter {
 public:
  // parts is the caller's list and must outlive the writer. self is the name of the part being
  // written, from which relative targets are worked out. Without rel, the writer numbers its own
  // relationships and the caller has to store RelsXml.
  SlideWriter(std::vector<NewPart>& parts, std::string self, PartNamer new_part, RelMaker rel = {})
      : parts_(parts), self_(std::move(self)), new_part_(std::move(new_part)), rel_(std::move(rel)) {}

  void Shapes(xml_node tree, const std::vector<ppt::ShapePtr>& shapes) {
    for (auto& s : shapes) Shape(tree, *s);
  }
  // The owner's tag list as a part of its own, referred to from owner.
  void TagsRef(xml_node owner, const ppt::Tags& tags) {
    // An owner without tags gets no part, no relationship and no element.
    if (tags.Count() == 0) return;
    const std::string part = new_part_("ppt/tags/tag", ".xml");
    parts_.push_back({part, std::string(kCtBase) + "tags+xml", TagListXml(tags.items())});
    // Remembers which part holds which list, by the address of the tags, so that the caller can
    // find the part again later.
    tag_parts_.emplace_back(&tags, part);
    SetAttr(owner.append_child("p:custDataLst").append_child("p:tags"), "r:id", Rel("tags", part));
  }
  const std::vector<std::pair<const ppt::Tags*, std::string>>& tag_parts() const { return tag_parts_; }
  // A relationship to a part of the package.
  std::string Rel(const std::string& type, const std::string& part) {
    // A caller's rel gets the short type and the full part name. Otherwise ids follow the order of
    // the calls, rId1 first; WriteNewPackage depends on that order for the master's id.
    if (rel_) return rel_(type, part);
    const std::string id = "rId" + std::to_string(rels_.size() + 1);
    rels_.push_back({id, kRel + type, RelativeTarget(self_, part)});
    return id;
  }
  // Complete only once everything that may call Rel has been written.
  std::string RelsXml() const { return RelationshipsXml(rels_); }
  // The slide's own background as the first child of its cSld (none when it
  // follows the master's or has no visible fill of its own).
  void Background(xml_node csld, ppt::Slide& slide);
  // The controls met among the shapes, written into the cSld's control list
  // (made in its place when missing): each one's property part and fallback
  // picture with its tags.
  void Controls(xml_node csld);
  const std::vector<std::pair<const ppt::Shape*, std::string>>& control_parts() const {
    return control_parts_;
  }

 private:
  static void Xfrm(xml_node parent, const ppt::Shape& s, bool group);
  static void Fill(xml_node parent, const ppt::FillFormat& f);
  static void Line(xml_node parent, const ppt::LineFormat& l);
  static void Shadow(xml_node parent, const ppt::ShadowFormat& sh);
  static void Geometry(xml_node parent, const ppt::Shape& s);
  static void Text(xml_node parent, const char* name, ppt::TextFrame& frame);
  static void Paragraph(xml_node parent, const ppt::TextBody& body, std::size_t p);
  static void RunFormat(xml_node parent, const ppt::Font& f, const char* tag);
  xml_node NonVisual(xml_node el, const char* kind, const ppt::Shape& s);
  void Shape(xml_node tree, ppt::Shape& s);
  void Group(xml_node tree, ppt::Shape& s);
  void Picture(xml_node tree, ppt::Shape& s);
  void Connector(xml_node tree, ppt::Shape& s);
  void Table(xml_node tree, ppt::Shape& s);
  void AutoShape(xml_node tree, ppt::Shape& s);

  std::vector<NewPart>& parts_;
  std::string self_;
  PartNamer new_part_;
  RelMaker rel_;
  std::vector<RelEntry> rels_;
  std::vector<std::pair<const ppt::Tags*, std::string>> tag_parts_;
  // Shapes met by Shape() but left for Controls(), since they belong in a list outside the shape
  // tree. The pointers are not owned.
  std::vector<ppt::Shape*> controls_;
  std::vector<std::pair<const ppt::Shape*, std::string>> control_parts_;
};

// A control of a class the files can name, on a slide's own shape tree (a
// control in a group is kept as a box).
bool IsWrittenControl(ppt::Shape& s) {
  // The class must also have a known class id, as OcxXml writes that id into the control's part.
  return s.type_raw() == ppt::msoOLEControlObject && s.owner() && !s.owner()->group() &&
         !ppt::ControlClassId(s.OLEFormat().ProgID).empty();
}

bool IsWrittenPicture(const ppt::Shape& s) {
  // The contained type is asked, so a placeholder that holds a picture counts too. A picture
  // without pixel data goes on to the later cases of Shape().
  const int kind = s.contained_type_raw();
  return (kind == ppt::msoPicture || kind == ppt::msoLinkedPicture) && !s.picture_raw().empty();
}

// The order of the tests decides. Controls are set aside first, before any test that could write
// them into the tree. A group without a list of items falls through, and whatever matches nothing
// is written as an autoshape.
void SlideWriter::Shape(xml_node tree, ppt::Shape& s) {
  if (IsWrittenControl(s))
    controls_.push_back(&s);
  else if (s.type_raw() == ppt::msoGroup && s.group_items_raw())
    Group(tree, s);
  else if (IsWrittenPicture(s)) Picture(tree, s);
  else if (s.is_connector_raw() || s.type_raw() == ppt::msoLine) Connector(tree, s);
  else if (s.table_raw()) Table(tree, s);
  else AutoShape(tree, s);
}

// <p:nv…Pr>: id, name, visibility, description, the placeholder and the tags.
xml_node SlideWriter::NonVisual(xml_node el, const char* kind, const ppt::Shape& s) {
  // The kind goes into both element names: "Pic" gives p:nvPicPr and p:cNvPicPr. The children must
  // come in this order: p:cNvPr, the kind's own properties, then p:nvPr.
  auto nv = el.append_child(("p:nv" + std::string(kind) + "Pr").c_str());
  auto c = nv.append_child("p:cNvPr");
  SetAttr(c, "id", std::to_string(s.Id()));
  SetAttr(c, "name", const_cast<ppt::Shape&>(s).Name());
  if (!s.visible_geom()) SetAttr(c, "hidden", "1");
  if (!s.AlternativeText.empty()) SetAttr(c, "descr", s.AlternativeText);
  auto cnv = nv.append_child(("p:cNv" + std::string(kind) + "Pr").c_str());
  if (s.type_raw() == ppt::msoTextBox) SetAttr(cnv, "txBox", "1");
  auto nvpr = nv.append_child("p:nvPr");
  if (s.is_placeholder_raw())
    SetAttr(nvpr.append_child("p:ph"), "type", PlaceholderName(const_cast<ppt::Shape&>(s).PlaceholderFormat().Type));
  // Comes after the placeholder element, since the schema wants p:ph before the tag list.
  TagsRef(nvpr, const_cast<ppt::Shape&>(s).Tags());
  return nv;
}

// Rotation is written in 60000ths of a degree, so 45 degrees become 2700000. Zero rotation and
// absent flips are left out, being the defaults.
void SlideWriter::Xfrm(xml_node parent, const ppt::Shape& s, bool group) {
  auto x = parent.append_child("a:xfrm");
  if (s.rotation_geom() != 0) SetAttr(x, "rot", std::to_string(std::llround(s.rotation_geom() * 60000)));
  if (s.hflip_geom()) SetAttr(x, "flipH", "1");
  if (s.vflip_geom()) SetAttr(x, "flipV", "1");
  auto point = [&](const char* name, const char* a, double av, const char* b, double bv) {
    auto el = x.append_child(name);
    SetAttr(el, a, Emu(av));
    SetAttr(el, b, Emu(bv));
  };
  point("a:off", "x", s.left_geom(), "y", s.top_geom());
  point("a:ext", "cx", s.width_geom(), "cy", s.height_geom());
  if (!group) return;
  // The child space is made equal to the group's own box, so the children keep their slide
  // coordinates with no shift or scaling.
  point("a:chOff", "x", s.left_geom(), "y", s.top_geom());
  point("a:chExt", "cx", s.width_geom(), "cy", s.height_geom());
}

// Writes exactly one fill element: none, a gradient or a solid colour. Any visible fill that is
// not a gradient, a picture fill included, comes out here in its fore colour; Background handles
// pictures before it calls this.
void SlideWriter::Fill(xml_node parent, const ppt::FillFormat& f) {
  if (!f.Visible) {
    parent.append_child("a:noFill");
  } else if (f.Type == ppt::msoFillGradient) {
    auto stops = parent.append_child("a:gradFill").append_child("a:gsLst");
    // Two stops, the fore colour at 0 and the back colour at the full 100000.
    for (auto [pos, rgb] : {std::pair{"0", f.ForeColor.RGB}, std::pair{"100000", f.BackColor.RGB}}) {
      auto gs = stops.append_child("a:gs");
      SetAttr(gs, "pos", pos);
      AddRgb(gs, rgb);
    }
  } else {
    auto c = AddRgb(parent.append_child("a:solidFill"), f.ForeColor.RGB);
    // Files store opacity, not transparency: a transparency of 0.25 becomes an alpha of 75000. An
    // opaque colour needs no element.
    if (f.Transparency > 0) SetAttr(c.append_child("a:alpha"), "val", std::to_string(std::lround((1 - f.Transparency) * 100000)));
  }
}

void SlideWriter::Line(xml_node parent, const ppt::LineFormat& l) {
  auto ln = parent.append_child("a:ln");
  if (!l.Visible) {
    // An explicit noFill is needed, since leaving the line out would let an inherited one show.
    ln.append_child("a:noFill");
    return;
  }
  // The children below follow the schema's order: fill, dash, head end, tail end.
  SetAttr(ln, "w", Emu(l.Weight));
  AddRgb(ln.append_child("a:solidFill"), l.ForeColor.RGB);
  SetAttr(ln.append_child("a:prstDash"), "val", DashName(l.DashStyle));
  if (l.BeginArrowheadStyle > ppt::msoArrowheadNone) SetAttr(ln.append_child("a:headEnd"), "type", ArrowName(l.BeginArrowheadStyle));
  if (l.EndArrowheadStyle > ppt::msoArrowheadNone) SetAttr(ln.append_child("a:tailEnd"), "type", ArrowName(l.EndArrowheadStyle));
}

void SlideWriter::Shadow(xml_node parent, const ppt::ShadowFormat& sh) {
  if (!sh.Visible) return;
  // The model keeps a shift across and down, the file a distance and a direction. Shifts of 3 and
  // 4 points give a distance of 5.
  const double dist = std::hypot(sh.OffsetX, sh.OffsetY);
  double dir = std::atan2(sh.OffsetY, sh.OffsetX) * 180 / M_PI;
  // Brings the angle into 0 to 360: a shift straight up gives -90, written as 270 * 60000 =
  // 16200000. Angles run clockwise, since down is positive.
  if (dir < 0) dir += 360;
  auto shadow = parent.append_child("a:effectLst").append_child("a:outerShdw");
  SetAttr(shadow, "dist", Emu(dist));
  SetAttr(shadow, "dir", std::to_string(std::lround(dir * 60000)));
  AddRgb(shadow, sh.ForeColor.RGB);
}

// <a:prstGeom> with adjustments in the file's form; a single one is "adj"
// where the preset names it so.
void PresetGeometry(xml_node parent, const std::string& preset, const std::vector<double>& adj,
                    bool single_is_adj) {
  auto prst = parent.append_child("a:prstGeom");
  SetAttr(prst, "prst", preset);
  auto av = prst.append_child("a:avLst");
  for (std::size_t i = 0; i < adj.size(); ++i) {
    auto gd = av.append_child("a:gd");
    // A lone value is named "adj" for autoshapes, while connectors pass false and get "adj1". With
    // two or more values the names are numbered from 1 in both cases.
    SetAttr(gd, "name",
            "adj" + (adj.size() > 1 || !single_is_adj ? std::to_string(i + 1) : std::string()));
    // The values must already be in the file's form; Whole rounds and bounds them.
    SetAttr(gd, "fmla", "val " + Whole(adj[i]));
  }
}

// A freeform's outlines on 100000-unit paths, or the preset with its adjustments.
void SlideWriter::Geometry(xml_node parent, const ppt::Shape& s) {
  // A freeform without outlines falls through to a preset.
  if (s.type_raw() == ppt::msoFreeform && !s.Path.empty()) {
    auto cust = parent.append_child("a:custGeom");
    // The empty lists come before the text rectangle and the paths because the schema fixes that
    // order.
    for (const char* name : {"a:avLst", "a:gdLst", "a:ahLst", "a:cxnLst"}) cust.append_child(name);
    auto rect = cust.append_child("a:rect");
    for (auto [a, v] : {std::pair{"l", "0"}, {"t", "0"}, {"r", "r"}, {"b", "b"}}) SetAttr(rect, a, v);
    auto list = cust.append_child("a:pathLst");
    // Outline points are fractions of the box, and each path below declares a size of 100000 by
    // 100000, so 0.25 is written as 25000. Both numbers must change together.
    const auto units = [](double v) { return std::to_string(std::lround(v * 100000)); };
    const auto point = [&](xml_node cmd, std::pair<double, double> p) {
      auto pt = cmd.append_child("a:pt");
      SetAttr(pt, "x", units(p.first));
      SetAttr(pt, "y", units(p.second));
    };
    for (const ppt::PathOutline& o : s.Path.outlines) {
      auto path = list.append_child("a:path");
      SetAttr(path, "w", "100000");
      SetAttr(path, "h", "100000");
      // Fill and stroke are on by default, so they are written only when turned off.
      if (!o.fill) SetAttr(path, "fill", "none");
      if (!o.stroke) SetAttr(path, "stroke", "0");
      for (const ppt::PathStep& step : o.steps) {
        switch (step.kind) {
          case ppt::PathStep::kMove:
            point(path.append_child("a:moveTo"), step.p[0]);
            break;
          case ppt::PathStep::kLine:
            point(path.append_child("a:lnTo"), step.p[0]);
            break;
          case ppt::PathStep::kCurve: {
            auto cmd = path.append_child("a:cubicBezTo");
            // The step's points go out in stored order: the two controls, then the end.
            for (const auto& p : step.p) point(cmd, p);
            break;
          }
          case ppt::PathStep::kArc: {
            auto cmd = path.append_child("a:arcTo");
            // An arc step holds two pairs: the radii as fractions, then the start and sweep angles
            // in degrees. The point where it starts is wherever the previous command ended.
            SetAttr(cmd, "wR", units(step.p[0].first));
            SetAttr(cmd, "hR", units(step.p[0].second));
            SetAttr(cmd, "stAng", std::to_string(std::lround(step.p[1].first * 60000)));
            SetAttr(cmd, "swAng", std::to_string(std::lround(step.p[1].second * 60000)));
            break;
          }
          case ppt::PathStep::kClose:
            path.append_child("a:close");
            break;
        }
      }
    }
    return;
  }
  const int type = s.auto_shape_type_raw();
  // PresetOf gives "rect" for a type without a name, so every shape gets some geometry.
  PresetGeometry(parent, PresetOf(type), AdjustmentsToFile(type, s.adjustments_raw().values()),
                 true);
}

// tag is a:rPr for runs and breaks, or a:endParaRPr for the paragraph's end. Bold and italic are
// written even when off, so that an inherited style cannot turn them on.
void SlideWriter::RunFormat(xml_node parent, const ppt::Font& f, const char* tag) {
  auto r = parent.append_child(tag);
  SetAttr(r, "lang", "en-US");
  // Sizes are in hundredths of a point: 18 becomes 1800.
  SetAttr(r, "sz", std::to_string(std::lround(f.Size * 100)));
  SetAttr(r, "b", f.Bold ? "1" : "0");
  SetAttr(r, "i", f.Italic ? "1" : "0");
  if (f.Underline) SetAttr(r, "u", "sng");
  // A share of the font size in 100000ths: 0.3 for a superscript becomes 30000.
  if (f.BaselineOffset != 0) SetAttr(r, "baseline", std::to_string(std::lround(f.BaselineOffset * 100000)));
  AddRgb(r.append_child("a:solidFill"), f.Color.RGB);
  SetAttr(r.append_child("a:latin"), "typeface", f.Name);
}

// Alignments without an entry are written as left.
const char* AlignName(int alignment) {
  switch (alignment) {
    case ppt::ppAlignCenter: return "ctr";
    case ppt::ppAlignRight: return "r";
    case ppt::ppAlignJustify: return "just";
    default: return "l";
  }
}

// A paragraph: its level, alignment and bullet, then runs of one format and
// line breaks, then the end mark's format.
void SlideWriter::Paragraph(xml_node parent, const ppt::TextBody& body, std::size_t p) {
  const auto& para = body.paragraphs[p];
  auto [begin, end] = body.ParagraphSpan(p);
  // The paragraph mark belongs to the span but not to the text, as a:p itself ends the paragraph.
  // The last paragraph may have no mark.
  if (end > begin && end <= body.chars.size() && body.chars[end - 1] == u'\r') --end;
  const auto& pf = para.format;
  auto el = parent.append_child("a:p");
  auto ppr = el.append_child("a:pPr");
  // The model counts levels from 1, the file from 0.
  SetAttr(ppr, "lvl", std::to_string(para.indent_level - 1));
  SetAttr(ppr, "algn", AlignName(pf.Alignment));
  if (pf.Bullet.Visible && pf.Bullet.Type == ppt::ppBulletNumbered)
    SetAttr(ppr.append_child("a:buAutoNum"), "type", ppt::NumberingTypeOf(pf.Bullet.Style));
  else if (pf.Bullet.Visible)
    SetAttr(ppr.append_child("a:buChar"), "char", plx::Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(pf.Bullet.Character))));
  else
    ppr.append_child("a:buNone");
  // With one format throughout, "ab", a line break and "c" become a run "ab", an a:br and a run
  // "c". fonts runs parallel to chars, one entry for each UTF-16 unit.
  for (std::size_t i = begin; i < end;) {
    if (body.chars[i] == u'\v') {
      RunFormat(el.append_child("a:br"), body.fonts[i], "a:rPr");
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < end && body.chars[j] != u'\v' && body.fonts[j] == body.fonts[i]) ++j;
    auto run = el.append_child("a:r");
    RunFormat(run, body.fonts[i], "a:rPr");
    AddText(run, "a:t", plx::Utf16ToUtf8(body.chars.substr(i, j - i)));
    // The character at i always passes the inner loop's tests, so j is past i and the loop moves
    // on.
    i = j;
  }
  // An empty paragraph has no last character to take a format from, so the body's default font is
  // used; it sets the height of the empty line.
  RunFormat(el, end > begin ? body.fonts[end - 1] : body.default_font, "a:endParaRPr");
}

// name is p:txBody in a shape and a:txBody in a table cell. Inside it the order is fixed: body
// properties, list style, paragraphs.
void SlideWriter::Text(xml_node parent, const char* name, ppt::TextFrame& frame) {
  auto tx = parent.append_child(name);
  auto pr = tx.append_child("a:bodyPr");
  SetAttr(pr, "lIns", Emu(frame.MarginLeft));
  SetAttr(pr, "tIns", Emu(frame.MarginTop));
  SetAttr(pr, "rIns", Emu(frame.MarginRight));
  SetAttr(pr, "bIns", Emu(frame.MarginBottom));
  if (!frame.WordWrap) SetAttr(pr, "wrap", "none");
  // Anchors other than middle and bottom are written as top.
  SetAttr(pr, "anchor", frame.VerticalAnchor == ppt::msoAnchorMiddle ? "ctr" : frame.VerticalAnchor == ppt::msoAnchorBottom ? "b" : "t");
  tx.append_child("a:lstStyle");
  const auto& body = frame.body();
  for (std::size_t p = 0; p < body.paragraphs.size(); ++p) Paragraph(tx, body, p);
}

void SlideWriter::Background(xml_node csld, ppt::Slide& slide) {
  const ppt::FillFormat& fill = slide.Background();
  if (slide.FollowMasterBackground || !fill.Visible) return;
  // p:bg must come before the shape tree, so it is put in front of whatever the cSld already
  // holds.
  auto pr = csld.prepend_child("p:bg").append_child("p:bgPr");
  if ((fill.Type == ppt::msoFillPicture || fill.Type == ppt::msoFillTextured) &&
      !fill.picture.empty()) {
    const std::string media = new_part_("ppt/media/image", ".png");
    // The content type stays empty because the package declares one for all .png parts.
    parts_.push_back({media, "", ppt::EncodePng(fill.picture.image())});
    auto blip_fill = pr.append_child("a:blipFill");
    SetAttr(blip_fill, "rotWithShape", "1");
    SetAttr(blip_fill.append_child("a:blip"), "r:embed", Rel("image", media));
    blip_fill.append_child("a:stretch").append_child("a:fillRect");
  } else {
    // Reached also by a picture or texture fill without a picture, which then shows its fore
    // colour.
    Fill(pr, fill);
  }
  // Has to follow the fill inside p:bgPr.
  pr.append_child("a:effectLst");
}

// Where the control list goes in a cSld: after the shape tree and the tags,
// before the extensions.
xml_node ControlList(xml_node csld) {
  // An existing list is reused, so controls added to a loaded slide join those already there.
  if (auto list = Child(csld, "controls")) return list;
  if (auto ext = Child(csld, "extLst")) return csld.insert_child_before("p:controls", ext);
  return csld.append_child("p:controls");
}

// The property bag of a control's part; the extent in hundredths of a millimetre.
std::string OcxXml(const ppt::Shape& s) {
  // OLEFormat is not const, hence the cast; nothing is changed through it.
  auto& ole = const_cast<ppt::Shape&>(s).OLEFormat();
  pugi::xml_document doc;
  auto root = StartPart(doc, "ax:ocx");
  SetAttr(root, "xmlns:ax", kNsActiveX);
  SetAttr(root, "xmlns:r", kNsRel);
  SetAttr(root, "ax:classid", ppt::ControlClassId(ole.ProgID));
  SetAttr(root, "ax:persistence", "persistPropertyBag");
  auto property = [&](const std::string& name, const std::string& value) {
    auto el = root.append_child("ax:ocxPr");
    SetAttr(el, "ax:name", name);
    SetAttr(el, "ax:value", value);
  };
  // A point is 1/72 inch and an inch is 2540 hundredths of a millimetre, so a width of 72 points
  // gives 2540.
  property("_cx", std::to_string(std::llround(s.width_geom() * 2540 / 72)));
  property("_cy", std::to_string(std::llround(s.height_geom() * 2540 / 72)));
  // Names with a leading underscore are skipped: _cx and _cy have just been written from the
  // shape's present size, and a stored copy would repeat them.
  for (const auto& [name, value] : ole.Object)
    if (!name.starts_with('_')) property(name, value);
  return Serialize(doc);
}

void SlideWriter::Controls(xml_node csld) {
  // Comes before ControlList, so a slide without controls gets no empty list.
  if (controls_.empty()) return;
  auto list = ControlList(csld);
  for (ppt::Shape* s : controls_) {
    const std::string part = new_part_("ppt/activeX/activeX", ".xml");
    parts_.push_back({part, "application/vnd.ms-office.activeX+xml", OcxXml(*s)});
    // Lets the caller match a control with its property part later.
    control_parts_.emplace_back(s, part);
    auto control = list.append_child("p:control");
    SetAttr(control, "name", s->Name());
    SetAttr(control, "r:id", Rel("control", part));
    SetAttr(control, "imgW", Emu(s->width_geom()));
    SetAttr(control, "imgH", Emu(s->height_geom()));
    // The picture shown where the control cannot run: a plain grey box.
    const std::string media = new_part_("ppt/media/image", ".png");
    parts_.push_back({media, "", ppt::EncodePng(ppt::Image{1, 1, {192, 192, 192, 255}})});
    auto pic = control.append_child("p:pic");
    // The control is absent from the shape tree, so its id, name and tags are carried by this
    // fallback picture.
    NonVisual(pic, "Pic", *s);
    auto fill = pic.append_child("p:blipFill");
    SetAttr(fill.append_child("a:blip"), "r:embed", Rel("image", media));
    fill.append_child("a:stretch").append_child("a:fillRect");
    auto sppr = pic.append_child("p:spPr");
    Xfrm(sppr, *s, false);
    auto geom = sppr.append_child("a:prstGeom");
    SetAttr(geom, "prst", "rect");
    geom.append_child("a:avLst");
  }
  // A second call would otherwise write the same controls again.
  controls_.clear();
}

void SlideWriter::Group(xml_node tree, ppt::Shape& s) {
  auto el = tree.append_child("p:grpSp");
  NonVisual(el, "GrpSp", s);
  Xfrm(el.append_child("p:grpSpPr"), s, true);
  // The children go through Shapes again, so groups may be nested to any depth.
  Shapes(el, s.group_items_raw()->list());
}

// <a:srcRect>: the cropping as fractions of the picture at its own size.
void Crop(xml_node blip_fill, const ppt::PictureFormat& pf, const ppt::Image& img) {
  if (pf.CropLeft == 0 && pf.CropTop == 0 && pf.CropRight == 0 && pf.CropBottom == 0) return;
  // Pixels count as 1/96 inch, which is 0.75 points. A picture 400 pixels wide is 300 points, and
  // a left crop of 30 points becomes 10000. Negative crops keep their sign.
  const double width = img.width * 0.75, height = img.height * 0.75;
  auto src = blip_fill.append_child("a:srcRect");
  for (auto [side, crop, own] : {std::tuple{"l", pf.CropLeft, width},
                                 {"t", pf.CropTop, height},
                                 {"r", pf.CropRight, width},
                                 {"b", pf.CropBottom, height}})
    if (crop != 0) SetAttr(src, side, Whole(crop / own * 100000));
}

// The picture is stored as a new PNG each time it is met; two shapes with the same pixels get two
// parts.
void SlideWriter::Picture(xml_node tree, ppt::Shape& s) {
  const std::string media = new_part_("ppt/media/image", ".png");
  parts_.push_back({media, "", ppt::EncodePng(s.picture_raw())});
  const std::string rid = Rel("image", media);
  auto el = tree.append_child("p:pic");
  NonVisual(el, "Pic", s);
  auto fill = el.append_child("p:blipFill");
  SetAttr(fill.append_child("a:blip"), "r:embed", rid);
  // The crop has to stand between the blip and the stretch.
  Crop(fill, s.picture_format_raw(), s.picture_raw());
  fill.append_child("a:stretch").append_child("a:fillRect");
  auto sppr = el.append_child("p:spPr");
  Xfrm(sppr, s, false);
  auto geom = sppr.append_child("a:prstGeom");
  SetAttr(geom, "prst", "rect");
  geom.append_child("a:avLst");
}

// Elbows and curves as the preset of their adjustment count (at most three).
void SlideWriter::Connector(xml_node tree, ppt::Shape& s) {
  const int ct = s.connector_type_raw();
  // A plain line and a straight connector have different preset names. Adjustments are read for
  // elbows and curves only.
  std::string prst = s.is_connector_raw() ? "straightConnector1" : "line";
  std::vector<double> adj;
  if (ct == ppt::msoConnectorElbow || ct == ppt::msoConnectorCurve) {
    for (double v : s.adjustments_raw().values())
      if (adj.size() < 3) adj.push_back(v * 100000);
    // The reverse of ConnectorAdjustmentCount: no adjustments give bentConnector2, one gives
    // bentConnector3, and three give bentConnector5.
    prst = (ct == ppt::msoConnectorElbow ? "bentConnector" : "curvedConnector") +
           std::to_string(adj.size() + 2);
  }
  auto el = tree.append_child("p:cxnSp");
  NonVisual(el, "CxnSp", s);
  auto sppr = el.append_child("p:spPr");
  Xfrm(sppr, s, false);
  PresetGeometry(sppr, prst, adj, false);
  Line(sppr, s.line_raw());
}

// A merged block: its first cell's spans; a cell it covers says whether the
// block starts left of it (hMerge), above it (vMerge) or both.
void MergeAttributes(xml_node tc, const ppt::Table& table, int r, int c) {
  // A span of 0 rows marks a covered cell, so the two tests below pass only for the first cell of
  // a block.
  const auto [rows, cols] = table.Span(r, c);
  if (rows > 1) SetAttr(tc, "rowSpan", std::to_string(rows));
  if (cols > 1) SetAttr(tc, "gridSpan", std::to_string(cols));
  if (rows != 0) return;
  // Searches up and to the left for the first cell whose block reaches (r, c). In a block of 2 by
  // 2 at (1, 1), cell (2, 2) finds (1, 1), where 1 + 2 > 2 holds both ways, and gets both marks;
  // cell (1, 2) gets hMerge alone.
  for (int ar = r; ar >= 1; --ar)
    for (int ac = c; ac >= 1; --ac)
      if (const auto [br, bc] = table.Span(ar, ac); br != 0 && ar + br > r && ac + bc > c) {
        if (ac < c) SetAttr(tc, "hMerge", "1");
        if (ar < r) SetAttr(tc, "vMerge", "1");
        return;
      }
}

void SlideWriter::Table(xml_node tree, ppt::Shape& s) {
  auto& table = const_cast<ppt::Table&>(*s.table_raw());
  auto el = tree.append_child("p:graphicFrame");
  NonVisual(el, "GraphicFrame", s);
  // A graphic frame has its position in p:xfrm, not in the a:xfrm that Xfrm writes, so the box is
  // written out here.
  auto xfrm = el.append_child("p:xfrm");
  auto off = xfrm.append_child("a:off");
  SetAttr(off, "x", Emu(s.left_geom()));
  SetAttr(off, "y", Emu(s.top_geom()));
  auto ext = xfrm.append_child("a:ext");
  SetAttr(ext, "cx", Emu(s.width_geom()));
  SetAttr(ext, "cy", Emu(s.height_geom()));
  auto data = el.append_child("a:graphic").append_child("a:graphicData");
  SetAttr(data, "uri", "http://schemas.openxmlformats.org/drawingml/2006/table");
  auto tbl = data.append_child("a:tbl");
  auto grid = tbl.append_child("a:tblGrid");
  // Rows and columns count from 1. Each row below writes one a:tc for every column of this grid,
  // covered cells included.
  for (int c = 1; c <= table.Columns(); ++c) SetAttr(grid.append_child("a:gridCol"), "w", Emu(table.ColumnWidth(c)));
  for (int r = 1; r <= table.Rows(); ++r) {
    auto tr = tbl.append_child("a:tr");
    SetAttr(tr, "h", Emu(table.RowHeight(r)));
    for (int c = 1; c <= table.Columns(); ++c) {
      auto cell = table.Cell(r, c);
      auto tc = tr.append_child("a:tc");
      MergeAttributes(tc, table, r, c);
      if (cell->HasTextFrame()) {
        Text(tc, "a:txBody", *cell->TextFrame());
      } else {
        auto tx = tc.append_child("a:txBody");
        // A cell's text body needs at least one paragraph, even when the cell holds no text.
        tx.append_child("a:bodyPr");
        tx.append_child("a:p");
      }
      // The cell's properties come after its text, unlike in a shape, where they come first.
      Fill(tc.append_child("a:tcPr"), cell->fill_raw());
    }
  }
}

// Properties go out in the schema's order: position, geometry, fill, line, effects. The text
// follows as a separate element.
void SlideWriter::AutoShape(xml_node tree, ppt::Shape& s) {
  auto el = tree.append_child("p:sp");
  NonVisual(el, "Sp", s);
  auto sppr = el.append_child("p:spPr");
  Xfrm(sppr, s, false);
  Geometry(sppr, s);
  Fill(sppr, s.fill_raw());
  Line(sppr, s.line_raw());
  Shadow(sppr, s.shadow_raw());
  if (s.HasTextFrame()) Text(el, "p:txBody", *s.TextFrame());
}

// The one master, layout and theme of a new package.
constexpr const char* kMaster = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<p:sldMaster xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/></p:spTree></p:cSld><p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" accent3="accent3" accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" folHlink="folHlink"/><p:sldLayoutIdLst><p:sldLayoutId id="2147483649" r:id="rId1"/></p:sldLayoutIdLst></p:sldMaster>)";
// An empty layout for every slide of a new package. It takes its colour map from the master, since
// it gives none of its own.
constexpr const char* kLayout = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<p:sldLayout xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" type="blank"><p:cSld name="Blank"><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/></p:spTree></p:cSld></p:sldLayout>)";
// The colours and fonts that the master's colour map and text refer to. Each of the four style
// lists has three entries, the fewest the format allows.
constexpr const char* kTheme = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Office Theme"><a:themeElements><a:clrScheme name="Office"><a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1><a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1><a:dk2><a:srgbClr val="1F497D"/></a:dk2><a:lt2><a:srgbClr val="EEECE1"/></a:lt2><a:accent1><a:srgbClr val="4F81BD"/></a:accent1><a:accent2><a:srgbClr val="C0504D"/></a:accent2><a:accent3><a:srgbClr val="9BBB59"/></a:accent3><a:accent4><a:srgbClr val="8064A2"/></a:accent4><a:accent5><a:srgbClr val="4BACC6"/></a:accent5><a:accent6><a:srgbClr val="F79646"/></a:accent6><a:hlink><a:srgbClr val="0000FF"/></a:hlink><a:folHlink><a:srgbClr val="800080"/></a:folHlink></a:clrScheme><a:fontScheme name="Office"><a:majorFont><a:latin typeface="Arial"/><a:ea typeface=""/><a:cs typeface=""/></a:majorFont><a:minorFont><a:latin typeface="Arial"/><a:ea typeface=""/><a:cs typeface=""/></a:minorFont></a:fontScheme><a:fmtScheme name="Office"><a:fillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:fillStyleLst><a:lnStyleLst><a:ln w="9525"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln><a:ln w="25400"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln><a:ln w="38100"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln></a:lnStyleLst><a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst><a:bgFillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:bgFillStyleLst></a:fmtScheme></a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/></a:theme>)";

// The tree is itself a group and takes id 1, with an empty name and no position of its own.
xml_node StartShapeTree(xml_node csld) {
  auto tree = csld.append_child("p:spTree");
  auto nv = tree.append_child("p:nvGrpSpPr");
  auto c = nv.append_child("p:cNvPr");
  SetAttr(c, "id", "1");
  SetAttr(c, "name", "");
  nv.append_child("p:cNvGrpSpPr");
  nv.append_child("p:nvPr");
  tree.append_child("p:grpSpPr");
  return tree;
}

// w collects the relationships and further parts while the slide is written, so its RelsXml may be
// taken only after this returns.
std::string SlideXml(ppt::Slide& slide, SlideWriter& w) {
  pugi::xml_document doc;
  auto root = StartPart(doc, "p:sld");
  DeclareNamespaces(root);
  if (slide.SlideShowTransition().Hidden) SetAttr(root, "show", "0");
  if (!slide.DisplayMasterShapes) SetAttr(root, "showMasterSp", "0");
  auto csld = root.append_child("p:cSld");
  if (!slide.Name().empty()) SetAttr(csld, "name", slide.Name());
  // Background, tree, tags and controls must stand in this order in the cSld. Controls comes last
  // for another reason too: Shapes has to have gathered them first.
  w.Background(csld, slide);
  w.Shapes(StartShapeTree(csld), slide.Shapes().list());
  w.TagsRef(csld, slide.Tags());
  w.Controls(csld);
  return Serialize(doc);
}

// slides pairs each slide's id with its relationship id, in showing order. rels must be the writer
// that made those ids, as the presentation's tags add one more.
std::string PresentationXml(ppt::Presentation& p, SlideWriter& rels, const std::vector<std::pair<std::int32_t, std::string>>& slides) {
  pugi::xml_document doc;
  auto root = StartPart(doc, "p:presentation");
  DeclareNamespaces(root);
  auto& setup = p.PageSetup();
  if (setup.FirstSlideNumber != 1) SetAttr(root, "firstSlideNum", std::to_string(setup.FirstSlideNumber));
  auto master = root.append_child("p:sldMasterIdLst").append_child("p:sldMasterId");
  SetAttr(master, "id", "2147483648");
  // Must match the relationship to the master, which WriteNewPackage makes first for this reason.
  SetAttr(master, "r:id", "rId1");
  // Without slides the list is left out altogether.
  if (!slides.empty()) {
    auto list = root.append_child("p:sldIdLst");
    for (auto& [id, rid] : slides) {
      auto el = list.append_child("p:sldId");
      SetAttr(el, "id", std::to_string(id));
      SetAttr(el, "r:id", rid);
    }
  }
  auto size = root.append_child("p:sldSz");
  SetAttr(size, "cx", Emu(setup.SlideWidth));
  SetAttr(size, "cy", Emu(setup.SlideHeight));
  auto notes = root.append_child("p:notesSz");
  // A notes page of 7.5 by 10 inches, at 914400 EMU to the inch.
  SetAttr(notes, "cx", "6858000");
  SetAttr(notes, "cy", "9144000");
  rels.TagsRef(root, p.Tags());
  return Serialize(doc);
}

std::string CorePropertiesXml(ppt::Presentation& p) {
  pugi::xml_document doc;
  auto root = StartPart(doc, "cp:coreProperties");
  SetAttr(root, "xmlns:cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties");
  SetAttr(root, "xmlns:dc", "http://purl.org/dc/elements/1.1/");
  auto& builtin = p.BuiltInDocumentProperties();
  for (auto [element, name] : {std::pair{"dc:title", "Title"}, {"dc:subject", "Subject"}, {"dc:creator", "Author"}}) {
    // Has is asked first, so Item is not called for a missing property. A missing value, or one
    // that is not text, gives an empty element.
    const auto* value = builtin.Has(name) ? std::get_if<std::string>(&builtin.Item(name).Value) : nullptr;
    AddText(root, element, value ? *value : std::string());
  }
  return Serialize(doc);
}

std::string ContentTypesXml(const std::vector<NewPart>& parts) {
  pugi::xml_document doc;
  auto root = StartPart(doc, "Types");
  SetAttr(root, "xmlns", "http://schemas.openxmlformats.org/package/2006/content-types");
  // Parts with an empty content type rely on these defaults, so their names must end in one of the
  // three extensions.
  for (auto [ext, type] : {std::pair{"rels", "application/vnd.openxmlformats-package.relationships+xml"},
                           {"xml", "application/xml"}, {"png", "image/png"}}) {
    auto d = root.append_child("Default");
    SetAttr(d, "Extension", ext);
    SetAttr(d, "ContentType", type);
  }
  for (auto& part : parts) {
    if (part.content_type.empty()) continue;
    auto o = root.append_child("Override");
    // Part names here start with a slash, unlike the names used in the zip.
    SetAttr(o, "PartName", "/" + part.name);
    SetAttr(o, "ContentType", part.content_type);
  }
  return Serialize(doc);
}

}  // namespace

// Writes the tags in the order given, names and values as they are.
std::string TagListXml(const std::vector<std::pair<std::string, std::string>>& tags) {
  pugi::xml_document doc;
  auto root = StartPart(doc, "p:tagLst");
  DeclareNamespaces(root);
  for (auto& [name, value] : tags) {
    auto tag = root.append_child("p:tag");
    SetAttr(tag, "name", name);
    SetAttr(tag, "val", value);
  }
  return Serialize(doc);
}

std::string CustomPropertiesXml(const std::vector<ppt::DocumentProperty>& props) {
  pugi::xml_document doc;
  auto root = StartPart(doc, "Properties");
  SetAttr(root, "xmlns", kNsCustom);
  SetAttr(root, "xmlns:vt", kNsVt);
  // Property ids start at 2, as 0 and 1 are reserved in this format, and each property takes the
  // next number.
  int pid = 2;
  for (auto& p : props) {
    auto el = root.append_child("property");
    SetAttr(el, "fmtid", kFmtId);
    SetAttr(el, "pid", std::to_string(pid++));
    SetAttr(el, "name", p.Name);
    if (p.LinkToContent) SetAttr(el, "linkTarget", p.LinkSource);
    // Type picks the element and the stored value makes the text, so the two have to agree.
    AddText(el, VariantTypeOf(p.Type), PropertyText(p));
  }
  return Serialize(doc);
}

// Appends shapes to a loaded slide's tree. Relationships go to the caller through rel, so the
// result holds just the new parts and the links from tags and controls to them.
NewShapes WriteShapes(const std::vector<ppt::ShapePtr>& shapes, xml_node tree, const std::string& slide_part,
                      const PartNamer& new_part, const RelMaker& rel) {
  NewShapes out;
  SlideWriter w(out.parts, slide_part, new_part, rel);
  w.Shapes(tree, shapes);
  // The control list belongs to the cSld, the parent of the shape tree, so tree must be the
  // slide's own tree and not a group.
  w.Controls(tree.parent());
  out.tag_parts = w.tag_parts();
  out.control_parts = w.control_parts();
  return out;
}

std::string ControlPartXml(const ppt::Shape& s) { return OcxXml(s); }

// Brings a loaded slide's background and its showing of master shapes in line with the model, and
// returns the parts this adds. A root without a cSld is left untouched.
std::vector<NewPart> WriteSlideLook(ppt::Slide& slide, xml_node root, const std::string& slide_part,
                                    const PartNamer& new_part, const RelMaker& rel) {
  std::vector<NewPart> parts;
  auto csld = Child(root, "cSld");
  if (!csld) return parts;
  // The old background goes first, so a slide that now follows its master ends up with none.
  if (auto bg = Child(csld, "bg")) csld.remove_child(bg);
  SlideWriter w(parts, slide_part, new_part, rel);
  w.Background(csld, slide);
  // Showing the master's shapes is the default, so the attribute is removed for true and written
  // only for false.
  if (slide.DisplayMasterShapes)
    root.remove_attribute("showMasterSp");
  else if (auto a = root.attribute("showMasterSp"))
    a.set_value("0");
  else
    root.append_attribute("showMasterSp") = "0";
  return parts;
}

// Builds a slide with its own relationship part, for a new package or a loaded one. new_part must
// give names not yet used there.
NewSlide WriteSlideParts(ppt::Slide& slide, const std::string& part, const std::string& layout_part,
                         const PartNamer& new_part) {
  NewSlide out;
  out.part = part;
  SlideWriter w(out.parts, part, new_part);
  // Called before anything else, so the layout is rId1.
  w.Rel("slideLayout", layout_part);
  out.parts.push_back({part, std::string(kCtBase) + "slide+xml", SlideXml(slide, w)});
  // Must follow SlideXml, which adds the relationships for pictures, tags and controls.
  out.parts.push_back({RelsPartOf(part), "", w.RelsXml()});
  out.tag_parts = w.tag_parts();
  out.control_parts = w.control_parts();
  return out;
}

std::string WriteNewPackage(const ppt::Presentation& cp) {
  // The model's accessors are not const, so the cast is needed to read through them.
  auto& p = const_cast<ppt::Presentation&>(cp);
  std::vector<NewPart> parts;
  std::map<std::string, int> counters;
  // Numbers each stem on its own: the first picture is image1.png, the second image2.png. Copies
  // of the namer share the counters by reference, so names stay distinct across all slides. The
  // counters must outlive every writer that holds a copy.
  PartNamer namer = [&](const std::string& stem, const std::string& ext) {
    return stem + std::to_string(++counters[stem]) + ext;
  };
  const std::string ct = kCtBase;
  const std::string rel = kRel;

  parts.push_back({"ppt/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml", kTheme});
  parts.push_back({"ppt/slideMasters/slideMaster1.xml", ct + "slideMaster+xml", kMaster});
  parts.push_back({"ppt/slideMasters/_rels/slideMaster1.xml.rels", "",
                   RelationshipsXml({{"rId1", rel + "slideLayout", "../slideLayouts/slideLayout1.xml"},
                                     {"rId2", rel + "theme", "../theme/theme1.xml"}})});
  parts.push_back({"ppt/slideLayouts/slideLayout1.xml", ct + "slideLayout+xml", kLayout});
  parts.push_back({"ppt/slideLayouts/_rels/slideLayout1.xml.rels", "",
                   RelationshipsXml({{"rId1", rel + "slideMaster", "../slideMasters/slideMaster1.xml"}})});

  // Gathers the presentation's relationships; part names start at the package root and are made
  // relative by Rel.
  SlideWriter pres_rels(parts, "ppt/presentation.xml", namer);
  // Has to be the first call: PresentationXml names the master as rId1. The theme is then rId2 and
  // the slides go on from rId3.
  pres_rels.Rel("slideMaster", "ppt/slideMasters/slideMaster1.xml");
  pres_rels.Rel("theme", "ppt/theme/theme1.xml");
  std::vector<std::pair<std::int32_t, std::string>> slides;
  for (auto& slide : p.Slides().list()) {
    // A slide's parts are gathered in a list of their own and then moved into the package's.
    auto written = WriteSlideParts(*slide, namer("ppt/slides/slide", ".xml"), "ppt/slideLayouts/slideLayout1.xml", namer);
    for (auto& part : written.parts) parts.push_back(std::move(part));
    slides.emplace_back(slide->SlideID(), pres_rels.Rel("slide", written.part));
  }
  // Written before the relationships below, because the presentation's tags may still add one.
  parts.push_back({"ppt/presentation.xml", ct + "presentation.main+xml", PresentationXml(p, pres_rels, slides)});
  parts.push_back({"ppt/_rels/presentation.xml.rels", "", pres_rels.RelsXml()});

  // Package relationships and document properties.
  std::vector<RelEntry> root_rels = {
      {"rId1", rel + "officeDocument", "ppt/presentation.xml"},
      {"rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties", "docProps/core.xml"}};
  parts.push_back({"docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml", CorePropertiesXml(p)});
  // Without custom properties neither the part nor its relationship is written.
  if (p.CustomDocumentProperties().Count() > 0) {
    parts.push_back({"docProps/custom.xml", "application/vnd.openxmlformats-officedocument.custom-properties+xml",
                     CustomPropertiesXml(p.CustomDocumentProperties().items())});
    root_rels.push_back({"rId3", rel + "custom-properties", "docProps/custom.xml"});
  }
  parts.push_back({"_rels/.rels", "", RelationshipsXml(root_rels)});
  // Built last, when all other parts are known, and placed first. The list is made before the
  // insertion, so it does not name itself.
  parts.insert(parts.begin(), {"[Content_Types].xml", "", ContentTypesXml(parts)});
  return ZipParts(parts);
}

namespace {
bool IsCompressedPicture(const std::string& part) {
  for (const char* ext : {".png", ".gif", ".jpg", ".jpeg"})
    if (plx::EndsWithNoCase(part, ext)) return true;
  return false;
}
}  // namespace

// Builds the archive in memory and returns its bytes; a failing step throws PackageError. Part
// names must differ, as libzip refuses to add a name twice.
std::string ZipParts(const std::vector<NewPart>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!src) throw PackageError("cannot make room for a new package");
  // zip_close gives up the archive's hold on the source. This second hold keeps it alive so that
  // the result can be read back.
  zip_source_keep(src);
  zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &error);
  if (!za) {
    zip_source_free(src);
    throw PackageError("cannot start a new package");
  }
  for (auto& p : parts) {
    // The data is not copied and is read only in zip_close, so parts must stay unchanged until
    // then.
    zip_source_t* s = zip_source_buffer(za, p.data.data(), p.data.size(), 0);
    const zip_int64_t index = s ? zip_file_add(za, p.name.c_str(), s, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      // The archive takes over the source once it is added; after a failed add it still has to be
      // freed here.
      if (s) zip_source_free(s);
      zip_discard(za);
      zip_source_free(src);
      throw PackageError("cannot add part " + p.name);
    }
    // Pictures are compressed already: deflating them again costs time for nothing.
    if (IsCompressedPicture(p.name)) zip_set_file_compression(za, index, ZIP_CM_STORE, 0);
  }
  // The archive is written out at this point. A failed close leaves it open, so it must be
  // discarded.
  if (zip_close(za) != 0) {
    zip_discard(za);
    zip_source_free(src);
    throw PackageError("cannot write a new package");
  }
  std::string out;
  zip_stat_t st;
  if (zip_source_stat(src, &st) == 0 && zip_source_open(src) == 0) {
    out.resize(static_cast<std::size_t>(st.size));
    // A short read empties the result, so the check at the end reports it instead of returning
    // half a package.
    if (zip_source_read(src, out.data(), st.size) != static_cast<zip_int64_t>(st.size)) out.clear();
    zip_source_close(src);
  }
  zip_source_free(src);
  if (out.empty()) throw PackageError("cannot read back a new package");
  return out;
}

// The empty group properties every shape tree opens with.

}  // namespace pptx
