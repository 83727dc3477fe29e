// Fills the object model from a package: presentation, designs, slides,
// shapes, text with its inherited styles, notes, tags, properties and the
// animation timeline.
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/ppt/pptx/animation.h"
#include "platform/ppt/pptx/record.h"
#include "platform/ppt/pptx/xml.h"

namespace pptx {

namespace {

using pugi::xml_node;
using DocPtr = std::shared_ptr<pugi::xml_document>;

double Pt(long long emu) { return static_cast<double>(emu) / kEmuPerPoint; }

// ---- Theme and colours ------------------------------------------------------------

struct Theme {
  std::string name;
  std::map<std::string, std::int32_t> colors;  // dk1 … folHlink
  std::string major_font = "Arial", minor_font = "Arial";
  DocPtr doc;
};

struct ColorContext {
  const Theme* theme = nullptr;
  std::map<std::string, std::string> map;  // bg1 -> lt1 …
};

std::int32_t HexColor(std::string_view hex) {
  if (hex.size() != 6) return 0;
  const auto v = std::strtol(std::string(hex).c_str(), nullptr, 16);
  return ppt::RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

int SchemeIndexOf(std::string_view name) {
  static const std::map<std::string_view, int> kIndex = {
      {"bg1", ppt::ppBackground}, {"lt1", ppt::ppBackground}, {"tx1", ppt::ppForeground},
      {"dk1", ppt::ppForeground}, {"bg2", ppt::ppShadow},     {"lt2", ppt::ppShadow},
      {"tx2", ppt::ppTitle},      {"dk2", ppt::ppTitle},      {"accent1", ppt::ppFill},
      {"accent2", ppt::ppAccent1}, {"hlink", ppt::ppAccent2}, {"folHlink", ppt::ppAccent3}};
  auto it = kIndex.find(name);
  return it == kIndex.end() ? ppt::ppNotSchemeColor : it->second;
}

// Luminance modifiers work in HSL.
void ToHsl(double r, double g, double b, double& h, double& s, double& l) {
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  l = (mx + mn) / 2;
  if (mx == mn) { h = s = 0; return; }
  const double d = mx - mn;
  s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
  if (mx == r) h = (g - b) / d + (g < b ? 6 : 0);
  else if (mx == g) h = (b - r) / d + 2;
  else h = (r - g) / d + 4;
  h /= 6;
}
double HueToRgb(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}
std::int32_t FromHsl(double h, double s, double l) {
  double r = l, g = l, b = l;
  if (s > 0) {
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
    r = HueToRgb(p, q, h + 1.0 / 3);
    g = HueToRgb(p, q, h);
    b = HueToRgb(p, q, h - 1.0 / 3);
  }
  auto c = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return ppt::RGB(c(r), c(g), c(b));
}

// A colour element (srgbClr, schemeClr, sysClr, prstClr) with its modifiers;
// alpha goes to *alpha (0…1) when asked.
std::optional<ppt::ColorFormat> ColorOf(const xml_node& el, const ColorContext& cc, double* alpha = nullptr) {
  if (!el) return std::nullopt;
  ppt::ColorFormat out;
  const auto kind = Local(el);
  if (kind == "srgbClr") {
    out.RGB = HexColor(el.attribute("val").as_string());
  } else if (kind == "sysClr") {
    out.RGB = HexColor(el.attribute("lastClr").as_string(std::string_view(el.attribute("val").value()) == "window" ? "FFFFFF" : "000000"));
  } else if (kind == "schemeClr") {
    std::string name = el.attribute("val").as_string();
    if (name == "phClr") name = "tx1";
    out.SchemeColor = SchemeIndexOf(name);
    out.Type = out.SchemeColor != ppt::ppNotSchemeColor ? ppt::msoColorTypeScheme : ppt::msoColorTypeRGB;
    std::string theme_name = name;
    if (auto it = cc.map.find(name); it != cc.map.end()) theme_name = it->second;
    if (cc.theme)
      if (auto it = cc.theme->colors.find(theme_name); it != cc.theme->colors.end()) out.RGB = it->second;
  } else if (kind == "prstClr") {
    static const std::map<std::string_view, std::int32_t> kPreset = {
        {"black", 0}, {"white", ppt::RGB(255, 255, 255)}, {"red", ppt::RGB(255, 0, 0)},
        {"green", ppt::RGB(0, 128, 0)}, {"blue", ppt::RGB(0, 0, 255)}, {"yellow", ppt::RGB(255, 255, 0)},
        {"gray", ppt::RGB(128, 128, 128)}};
    auto it = kPreset.find(el.attribute("val").as_string());
    out.RGB = it == kPreset.end() ? 0 : it->second;
  } else if (kind == "scrgbClr") {
    auto c = [&](const char* a) { return static_cast<int>(std::clamp(el.attribute(a).as_double() / 100000.0, 0.0, 1.0) * 255); };
    out.RGB = ppt::RGB(c("r"), c("g"), c("b"));
  } else {
    return std::nullopt;
  }
  double r = ppt::RedOf(out.RGB) / 255.0, g = ppt::GreenOf(out.RGB) / 255.0, b = ppt::BlueOf(out.RGB) / 255.0;
  bool changed = false;
  for (auto m : el.children()) {
    const auto mod = Local(m);
    const double v = m.attribute("val").as_double() / 100000.0;
    if (mod == "alpha") {
      if (alpha) *alpha = v;
    } else if (mod == "lumMod" || mod == "lumOff") {
      double h, s, l;
      ToHsl(r, g, b, h, s, l);
      l = mod == "lumMod" ? l * v : l + v;
      const auto rgb = FromHsl(h, s, std::clamp(l, 0.0, 1.0));
      r = ppt::RedOf(rgb) / 255.0, g = ppt::GreenOf(rgb) / 255.0, b = ppt::BlueOf(rgb) / 255.0;
      changed = true;
    } else if (mod == "tint") {
      r = 1 - (1 - r) * v, g = 1 - (1 - g) * v, b = 1 - (1 - b) * v;
      changed = true;
    } else if (mod == "shade") {
      r *= v, g *= v, b *= v;
      changed = true;
    }
  }
  if (changed) {
    auto c = [](double x) { return static_cast<int>(std::lround(std::clamp(x, 0.0, 1.0) * 255)); };
    out.RGB = ppt::RGB(c(r), c(g), c(b));
  }
  return out;
}

// The colour child of a fill-like element (solidFill, buClr, fontRef …).
std::optional<ppt::ColorFormat> ColorIn(const xml_node& parent, const ColorContext& cc, double* alpha = nullptr) {
  if (!parent) return std::nullopt;
  for (auto c : parent.children())
    if (auto col = ColorOf(c, cc, alpha)) return col;
  return std::nullopt;
}

// ---- Images ------------------------------------------------------------------------

std::optional<ppt::Image> DecodeImage(const std::string& bytes) {
  int w = 0, h = 0, n = 0;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int len = static_cast<int>(std::min<std::size_t>(bytes.size(), INT32_MAX));
  if (!stbi_info_from_memory(data, len, &w, &h, &n)) return std::nullopt;
  if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > (64LL << 20)) return std::nullopt;
  stbi_uc* px = stbi_load_from_memory(data, len, &w, &h, &n, 4);
  if (!px) return std::nullopt;
  ppt::Image img;
  img.width = w;
  img.height = h;
  img.rgba.assign(px, px + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(px);
  return img;
}

// ---- Tables of names ---------------------------------------------------------------

int AutoShapeOf(std::string_view prst) {
  static const std::map<std::string_view, int> kShapes = {
      {"rect", 1}, {"parallelogram", 2}, {"trapezoid", 3}, {"diamond", 4}, {"roundRect", 5},
      {"octagon", 6}, {"triangle", 7}, {"rtTriangle", 8}, {"ellipse", 9}, {"hexagon", 10},
      {"plus", 11}, {"pentagon", 12}, {"can", 13}, {"cube", 14}, {"bevel", 15},
      {"foldedCorner", 16}, {"smileyFace", 17}, {"donut", 18}, {"noSmoking", 19},
      {"blockArc", 20}, {"heart", 21}, {"lightningBolt", 22}, {"sun", 23}, {"moon", 24},
      {"arc", 25}, {"bracketPair", 26}, {"bracePair", 27}, {"plaque", 28}, {"leftBracket", 29},
      {"rightBracket", 30}, {"leftBrace", 31}, {"rightBrace", 32}, {"rightArrow", 33},
      {"leftArrow", 34}, {"upArrow", 35}, {"downArrow", 36}, {"leftRightArrow", 37},
      {"upDownArrow", 38}, {"quadArrow", 39}, {"leftRightUpArrow", 40}, {"bentArrow", 41},
      {"uturnArrow", 42}, {"leftUpArrow", 43}, {"bentUpArrow", 44}, {"curvedRightArrow", 45},
      {"curvedLeftArrow", 46}, {"curvedUpArrow", 47}, {"curvedDownArrow", 48},
      {"stripedRightArrow", 49}, {"notchedRightArrow", 50}, {"homePlate", 51}, {"chevron", 52},
      {"rightArrowCallout", 53}, {"leftArrowCallout", 54}, {"upArrowCallout", 55},
      {"downArrowCallout", 56}, {"leftRightArrowCallout", 57}, {"upDownArrowCallout", 58},
      {"quadArrowCallout", 59}, {"circularArrow", 60}, {"flowChartProcess", 61},
      {"flowChartAlternateProcess", 62}, {"flowChartDecision", 63}, {"flowChartInputOutput", 64},
      {"flowChartPredefinedProcess", 65}, {"flowChartInternalStorage", 66},
      {"flowChartDocument", 67}, {"flowChartMultidocument", 68}, {"flowChartTerminator", 69},
      {"flowChartPreparation", 70}, {"flowChartManualInput", 71}, {"flowChartManualOperation", 72},
      {"flowChartConnector", 73}, {"flowChartOffpageConnector", 74}, {"flowChartPunchedCard", 75},
      {"flowChartPunchedTape", 76}, {"flowChartSummingJunction", 77}, {"flowChartOr", 78},
      {"flowChartCollate", 79}, {"flowChartSort", 80}, {"flowChartExtract", 81},
      {"flowChartMerge", 82}, {"flowChartOnlineStorage", 83}, {"flowChartDelay", 84},
      {"flowChartMagneticTape", 85}, {"flowChartMagneticDisk", 86}, {"flowChartMagneticDrum", 87},
      {"flowChartDisplay", 88}, {"irregularSeal1", 89}, {"irregularSeal2", 90}, {"star4", 91},
      {"star5", 92}, {"star8", 93}, {"star16", 94}, {"star24", 95}, {"star32", 96},
      {"ribbon2", 97}, {"ribbon", 98}, {"ellipseRibbon2", 99}, {"ellipseRibbon", 100},
      {"verticalScroll", 101}, {"horizontalScroll", 102}, {"wave", 103}, {"doubleWave", 104},
      {"wedgeRectCallout", 105}, {"wedgeRoundRectCallout", 106}, {"wedgeEllipseCallout", 107},
      {"cloudCallout", 108}, {"borderCallout1", 109}, {"borderCallout2", 110},
      {"borderCallout3", 111}, {"accentCallout1", 113}, {"accentCallout2", 114},
      {"accentCallout3", 115}, {"callout1", 117}, {"callout2", 118}, {"callout3", 119},
      {"accentBorderCallout1", 121}, {"accentBorderCallout2", 122}, {"accentBorderCallout3", 123},
      {"actionButtonBlank", 125}, {"actionButtonHome", 126}, {"actionButtonHelp", 127},
      {"actionButtonInformation", 128}, {"actionButtonForwardNext", 129},
      {"actionButtonBackPrevious", 130}, {"actionButtonEnd", 131}, {"actionButtonBeginning", 132},
      {"actionButtonReturn", 133}, {"actionButtonDocument", 134}, {"actionButtonSound", 135},
      {"actionButtonMovie", 136}, {"wedgeRoundRectCallout", 106}, {"snip1Rect", 155},
      {"round1Rect", 151}, {"round2SameRect", 152}, {"snip2SameRect", 156}, {"teardrop", 161},
      {"pie", 142}, {"chord", 161}, {"frame", 158}, {"halfFrame", 159}, {"corner", 162},
      {"diagStripe", 141}, {"decagon", 144}, {"heptagon", 145}, {"dodecagon", 146},
      {"star6", 147}, {"star7", 148}, {"star10", 149}, {"star12", 150}, {"cloud", 179}};
  auto it = kShapes.find(prst);
  return it == kShapes.end() ? 0 : it->second;
}

int PlaceholderTypeOf(std::string_view type, bool vertical) {
  if (type == "title") return vertical ? ppt::ppPlaceholderVerticalTitle : ppt::ppPlaceholderTitle;
  if (type == "ctrTitle") return ppt::ppPlaceholderCenterTitle;
  if (type == "subTitle") return ppt::ppPlaceholderSubtitle;
  if (type == "body") return vertical ? ppt::ppPlaceholderVerticalBody : ppt::ppPlaceholderBody;
  if (type == "chart") return ppt::ppPlaceholderChart;
  if (type == "tbl") return ppt::ppPlaceholderTable;
  if (type == "clipArt") return ppt::ppPlaceholderBitmap;
  if (type == "dgm") return ppt::ppPlaceholderOrgChart;
  if (type == "media") return ppt::ppPlaceholderMediaClip;
  if (type == "pic") return ppt::ppPlaceholderPicture;
  if (type == "sldNum") return ppt::ppPlaceholderSlideNumber;
  if (type == "hdr") return ppt::ppPlaceholderHeader;
  if (type == "ftr") return ppt::ppPlaceholderFooter;
  if (type == "dt") return ppt::ppPlaceholderDate;
  return vertical ? ppt::ppPlaceholderVerticalObject : ppt::ppPlaceholderObject;  // obj, sldImg
}

int LayoutOf(std::string_view type) {
  static const std::map<std::string_view, int> kLayouts = {
      {"title", ppt::ppLayoutTitle}, {"tx", ppt::ppLayoutText}, {"obj", ppt::ppLayoutObject},
      {"twoColTx", ppt::ppLayoutTwoColumnText}, {"tbl", ppt::ppLayoutTable},
      {"txAndChart", ppt::ppLayoutTextAndChart}, {"chartAndTx", ppt::ppLayoutChartAndText},
      {"dgm", ppt::ppLayoutOrgchart}, {"chart", ppt::ppLayoutChart},
      {"txAndClipArt", ppt::ppLayoutTextAndClipart}, {"clipArtAndTx", ppt::ppLayoutClipartAndText},
      {"titleOnly", ppt::ppLayoutTitleOnly}, {"blank", ppt::ppLayoutBlank},
      {"txAndObj", ppt::ppLayoutTextAndObject}, {"objAndTx", ppt::ppLayoutObjectAndText},
      {"objOnly", ppt::ppLayoutLargeObject}, {"txAndMedia", ppt::ppLayoutTextAndMediaClip},
      {"mediaAndTx", ppt::ppLayoutMediaClipAndText}, {"objOverTx", ppt::ppLayoutObjectOverText},
      {"txOverObj", ppt::ppLayoutTextOverObject}, {"txAndTwoObj", ppt::ppLayoutTextAndTwoObjects},
      {"twoObjAndTx", ppt::ppLayoutTwoObjectsAndText}, {"twoObjOverTx", ppt::ppLayoutTwoObjectsOverText},
      {"fourObj", ppt::ppLayoutFourObjects}, {"vertTx", ppt::ppLayoutVerticalText},
      {"clipArtAndVertTx", ppt::ppLayoutClipArtAndVerticalText},
      {"vertTitleAndTx", ppt::ppLayoutVerticalTitleAndText},
      {"vertTitleAndTxOverChart", ppt::ppLayoutVerticalTitleAndTextOverChart},
      {"twoObj", ppt::ppLayoutTwoObjects}, {"objAndTwoObj", ppt::ppLayoutObjectAndTwoObjects},
      {"twoObjAndObj", ppt::ppLayoutTwoObjectsAndObject}, {"secHead", ppt::ppLayoutTitleOnly}};
  auto it = kLayouts.find(type);
  return it == kLayouts.end() ? ppt::ppLayoutCustom : it->second;
}

int DashOf(std::string_view v) {
  if (v == "sysDot") return ppt::msoLineSquareDot;
  if (v == "dot") return ppt::msoLineRoundDot;
  if (v == "dash" || v == "sysDash") return ppt::msoLineDash;
  if (v == "dashDot" || v == "sysDashDot") return ppt::msoLineDashDot;
  if (v == "sysDashDotDot" || v == "lgDashDotDot") return ppt::msoLineDashDotDot;
  if (v == "lgDash") return ppt::msoLineLongDash;
  if (v == "lgDashDot") return ppt::msoLineLongDashDot;
  return ppt::msoLineSolid;
}

int ArrowOf(std::string_view v) {
  if (v == "triangle") return ppt::msoArrowheadTriangle;
  if (v == "arrow") return ppt::msoArrowheadOpen;
  if (v == "stealth") return ppt::msoArrowheadStealth;
  if (v == "diamond") return ppt::msoArrowheadDiamond;
  if (v == "oval") return ppt::msoArrowheadOval;
  return ppt::msoArrowheadNone;
}
int ArrowSizeOf(std::string_view v, int narrow, int medium, int wide) {
  return v == "sm" ? narrow : v == "lg" ? wide : medium;
}

// ---- Text styles -------------------------------------------------------------------

// The list-style levels a paragraph's properties are looked up in, most
// specific first (shape, layout placeholder, master placeholder, master or
// presentation default styles).
struct StyleChain {
  std::vector<xml_node> lists;  // lstStyle / titleStyle / bodyStyle / defaultTextStyle …
  std::optional<ppt::ColorFormat> font_ref_color;  // the shape style's font colour
  std::string font_ref;                            // "major" / "minor" / ""
  xml_node Level(const xml_node& list, int level) const {
    if (!list) return {};
    const std::string name = "lvl" + std::to_string(level) + "pPr";
    if (auto n = Child(list, name)) return n;
    return level == 1 ? Child(list, "defPPr") : xml_node();
  }
};

// ---- The loader ---------------------------------------------------------------------

struct MasterInfo {
  std::string part;
  DocPtr doc;
  Theme theme;
  ColorContext colors;
  std::shared_ptr<ppt::Master> master;
  ppt::Design* design = nullptr;
  xml_node title_style, body_style, other_style;
  ppt::FillFormat background;
  bool has_background = false;
};

struct LayoutInfo {
  std::string part;
  DocPtr doc;
  MasterInfo* master = nullptr;
  int layout = ppt::ppLayoutCustom;
  ppt::FillFormat background;
  bool has_background = false;
  bool show_master_shapes = true;
};

// Where the shapes being read belong and how to look things up for them.
struct Page {
  std::string part;
  ppt::SlideBase* base = nullptr;
  ppt::Slide* slide = nullptr;         // slides only
  LayoutInfo* layout = nullptr;        // slides only
  MasterInfo* master = nullptr;
  ColorContext colors;
  bool is_master = false, is_layout = false, is_notes = false;
  std::map<long long, ppt::ShapePtr> by_id;
  int shape_count = 0;
};

// child EMU -> slide EMU
struct Transform {
  double sx = 1, sy = 1, dx = 0, dy = 0;
};

class Loader {
 public:
  Loader(ppt::Presentation& p, LoadRecord& rec) : p_(p), rec_(rec), pkg_(rec.package) {}
  void Run();

 private:
  [[noreturn]] void Fail(const std::string& what) const { throw PackageError(pkg_.name() + ": " + what); }
  void ReadProperties();
  void ReadPresentationProps(const xml_node& pres);
  Theme ReadTheme(const std::string& part);
  MasterInfo& MasterFor(const std::string& part);
  LayoutInfo& LayoutFor(const std::string& part);
  void ReadSlide(const std::string& part, std::int32_t id);
  void ReadNotes(ppt::Slide& slide, const std::string& part, MasterInfo* master);
  void NameSlideJumps();
  bool ReadBackground(const xml_node& csld, const ColorContext& cc, const std::string& part, ppt::FillFormat& out);
  void ReadShapes(Page& page, const xml_node& tree, ppt::Shapes& into, const Transform& tf, int depth,
                  std::vector<ppt::ShapePtr>* made);
  ppt::ShapePtr ReadShape(Page& page, const xml_node& el, ppt::Shapes& into, const Transform& tf, int depth);
  void ReadCommon(Page& page, const xml_node& el, ppt::Shape& s, const xml_node& nv, const xml_node& sppr,
                  const xml_node& style);
  void ReadFill(const xml_node& sppr, const xml_node& style, const ColorContext& cc, const std::string& part,
                ppt::FillFormat& fill, bool default_visible);
  bool ReadFillElement(const xml_node& el, const ColorContext& cc, const std::string& part, ppt::FillFormat& fill);
  void ReadLine(const xml_node& ln, const xml_node& style, const ColorContext& cc, ppt::LineFormat& line,
                bool default_visible);
  void ReadText(Page& page, const xml_node& txbody, ppt::TextFrame& frame, const StyleChain& chain);
  ppt::ActionSetting ReadAction(const Page& page, const xml_node& hlink);
  void ReadTags(const xml_node& owner_el, const std::string& part, ppt::Tags& tags, TagOwner owner);
  xml_node FindPlaceholder(const DocPtr& doc, const xml_node& ph, bool by_type_only) const;
  StyleChain ChainFor(const Page& page, const xml_node& sp, const xml_node& ph) const;
  void Geometry(const xml_node& xfrm, const Transform& tf, double& l, double& t, double& w, double& h) const;
  xml_node InheritedXfrm(const Page& page, const xml_node& ph) const;

  ppt::Presentation& p_;
  LoadRecord& rec_;
  const Package& pkg_;
  DocPtr pres_doc_;
  xml_node default_text_style_;
  std::map<std::string, std::unique_ptr<MasterInfo>> masters_;
  std::map<std::string, std::unique_ptr<LayoutInfo>> layouts_;
  std::map<std::string, std::int32_t> slide_ids_;  // slide part -> id
  std::map<std::string, int> slide_index_;
  std::vector<std::pair<ppt::SlidePtr, std::string>> slides_;
};

void Loader::Run() {
  auto office = pkg_.RelOfType("", "officeDocument");
  if (!office || !pkg_.Has(office->target)) Fail("the package holds no presentation part");
  rec_.presentation_part = office->target;
  pres_doc_ = pkg_.Xml(office->target);
  auto pres = pres_doc_->document_element();
  if (Local(pres) != "presentation") Fail("the main part is not a presentation");
  default_text_style_ = Child(pres, "defaultTextStyle");

  // Page setup.
  auto& setup = p_.PageSetup();
  if (auto sz = Child(pres, "sldSz")) {
    const long long cx = sz.attribute("cx").as_llong(), cy = sz.attribute("cy").as_llong();
    if (cx <= 0 || cy <= 0 || cx > 51206400 || cy > 51206400) Fail("the slide size is out of range");
    setup.SlideWidth = Pt(cx);
    setup.SlideHeight = Pt(cy);
    const std::string type = sz.attribute("type").as_string();
    setup.SlideSize = type == "letter" ? ppt::ppSlideSizeLetterPaper
                      : type == "A4" ? ppt::ppSlideSizeA4Paper
                      : type == "35mm" ? ppt::ppSlideSize35MM
                      : type == "overhead" ? ppt::ppSlideSizeOverhead
                      : type == "banner" ? ppt::ppSlideSizeBanner
                      : type == "screen4x3" || (type.empty() && cx == 9144000 && cy == 6858000) ? ppt::ppSlideSizeOnScreen
                                                                                                 : ppt::ppSlideSizeCustom;
    setup.SlideOrientation = cx >= cy ? ppt::msoOrientationHorizontal : ppt::msoOrientationVertical;
  }
  if (auto nz = Child(pres, "notesSz"))
    setup.NotesOrientation = nz.attribute("cx").as_llong() > nz.attribute("cy").as_llong()
                                 ? ppt::msoOrientationHorizontal : ppt::msoOrientationVertical;
  setup.FirstSlideNumber = pres.attribute("firstSlideNum").as_int(1);

  // Designs: one per slide master, in the file's order.
  for (auto m : Child(pres, "sldMasterIdLst").children()) {
    auto rel = pkg_.RelById(rec_.presentation_part, RelAttr(m, "id").value());
    if (!rel || !pkg_.Has(rel->target)) {
      plx::Trace("pptx: a slide master relationship is missing", pkg_.name());
      continue;
    }
    MasterFor(rel->target);
  }

  // Slides in the presentation's order.
  std::vector<std::pair<std::string, std::int32_t>> order;
  for (auto s : Child(pres, "sldIdLst").children()) {
    const std::string rid = RelAttr(s, "id").value();
    auto rel = pkg_.RelById(rec_.presentation_part, rid);
    if (!rel) Fail("slide relationship " + rid + " is missing");
    if (!pkg_.Has(rel->target)) Fail("slide part " + rel->target + " is missing");
    const auto id = static_cast<std::int32_t>(s.attribute("id").as_llong(0));
    order.emplace_back(rel->target, id);
    slide_ids_[rel->target] = id;
    slide_index_[rel->target] = static_cast<int>(order.size());
  }
  for (auto& [part, id] : order) ReadSlide(part, id);
  NameSlideJumps();

  ReadPresentationProps(pres);
  ReadProperties();
  TagOwner owner;
  owner.kind = TagOwner::kPresentation;
  owner.part = rec_.presentation_part;
  ReadTags(pres, rec_.presentation_part, p_.Tags(), owner);
}

void Loader::ReadPresentationProps(const xml_node&) {
  auto rel = pkg_.RelOfType(rec_.presentation_part, "presProps");
  if (!rel || !pkg_.Has(rel->target)) return;
  auto doc = pkg_.Xml(rel->target);
  auto show = Child(doc->document_element(), "showPr");
  if (!show) return;
  auto& s = p_.SlideShowSettings();
  s.LoopUntilStopped = BoolAttr(show, "loop", false);
  s.ShowWithNarration = BoolAttr(show, "showNarration", true) || !show.attribute("showNarration");
  s.ShowWithAnimation = BoolAttr(show, "showAnimation", true);
  s.AdvanceMode = BoolAttr(show, "useTimings", true) ? ppt::ppSlideShowUseSlideTimings : ppt::ppSlideShowManualAdvance;
  if (Child(show, "kiosk")) s.ShowType = ppt::ppShowTypeKiosk;
  else if (Child(show, "browse")) s.ShowType = ppt::ppShowTypeWindow;
  else s.ShowType = ppt::ppShowTypeSpeaker;
  s.EndingSlide = p_.Slides().Count();
  if (auto rg = Child(show, "sldRg")) {
    s.RangeType = ppt::ppShowSlideRange;
    s.StartingSlide = rg.attribute("st").as_int(1);
    s.EndingSlide = rg.attribute("end").as_int(s.EndingSlide);
  } else if (auto cs = Child(show, "custShow")) {
    s.RangeType = ppt::ppShowNamedSlideShow;
    for (auto c : Child(pres_doc_->document_element(), "custShowLst").children())
      if (c.attribute("id").as_string() == std::string(cs.attribute("id").as_string())) s.SlideShowName = c.attribute("name").as_string();
  }
}

void Loader::ReadProperties() {
  auto& builtin = p_.BuiltInDocumentProperties();
  auto put_builtin = [&](const std::string& name, const std::string& value) {
    if (builtin.Has(name)) builtin.Item(name).Value = value;
    else plx::Trace("pptx: the model has no built-in property", name);
  };
  if (auto core = pkg_.RelOfType("", "core-properties"); core && pkg_.Has(core->target)) {
    auto doc = pkg_.Xml(core->target);
    for (auto c : doc->document_element().children()) {
      const auto name = Local(c);
      const std::string value = c.text().as_string();
      if (name == "title") put_builtin("Title", value);
      else if (name == "subject") put_builtin("Subject", value);
      else if (name == "creator") put_builtin("Author", value);
      else if (name == "created") put_builtin("Creation Date", value);
      else if (name == "keywords") put_builtin("Keywords", value);
      else if (name == "description") put_builtin("Comments", value);
      else if (name == "lastModifiedBy") put_builtin("Last Author", value);
    }
  }
  auto& custom = p_.CustomDocumentProperties();
  if (auto rel = pkg_.RelOfType("", "custom-properties"); rel && pkg_.Has(rel->target)) {
    auto doc = pkg_.Xml(rel->target);
    for (auto prop : doc->document_element().children()) {
      const std::string name = prop.attribute("name").as_string();
      auto v = prop.first_child();
      while (v && v.type() != pugi::node_element) v = v.next_sibling();
      if (name.empty() || !v || custom.Has(name)) continue;
      const auto kind = Local(v);
      const std::string text = v.text().as_string();
      if (kind == "i1" || kind == "i2" || kind == "i4" || kind == "int" || kind == "ui1" || kind == "ui2" || kind == "ui4" || kind == "uint")
        custom.Add(name, false, ppt::msoPropertyTypeNumber, static_cast<std::int32_t>(v.text().as_llong()));
      else if (kind == "r4" || kind == "r8" || kind == "decimal" || kind == "i8" || kind == "ui8")
        custom.Add(name, false, ppt::msoPropertyTypeFloat, v.text().as_double());
      else if (kind == "bool")
        custom.Add(name, false, ppt::msoPropertyTypeBoolean, text == "true" || text == "1");
      else if (kind == "filetime" || kind == "date")
        custom.Add(name, false, ppt::msoPropertyTypeDate, text);
      else if (kind == "lpwstr" || kind == "lpstr" || kind == "bstr")
        custom.Add(name, false, ppt::msoPropertyTypeString, text);
      else
        plx::Trace("pptx: custom property of an unsupported kind skipped", name, std::string(kind));
    }
  }
  rec_.saved_custom = custom.items();
}

Theme Loader::ReadTheme(const std::string& part) {
  Theme t;
  if (part.empty() || !pkg_.Has(part)) return t;
  t.doc = pkg_.Xml(part);
  auto root = t.doc->document_element();
  t.name = root.attribute("name").as_string();
  auto elements = Child(root, "themeElements");
  ColorContext none;
  for (auto c : Child(elements, "clrScheme").children())
    if (auto col = ColorIn(c, none)) t.colors[std::string(Local(c))] = col->RGB;
  auto fonts = Child(elements, "fontScheme");
  if (auto f = Path(fonts, {"majorFont", "latin"})) t.major_font = f.attribute("typeface").as_string("Arial");
  if (auto f = Path(fonts, {"minorFont", "latin"})) t.minor_font = f.attribute("typeface").as_string("Arial");
  return t;
}

MasterInfo& Loader::MasterFor(const std::string& part) {
  if (auto it = masters_.find(part); it != masters_.end()) return *it->second;
  auto info = std::make_unique<MasterInfo>();
  auto& m = *info;
  masters_[part] = std::move(info);
  m.part = part;
  m.doc = pkg_.Xml(part);
  auto root = m.doc->document_element();
  auto theme_rel = pkg_.RelOfType(part, "theme");
  m.theme = ReadTheme(theme_rel ? theme_rel->target : "");
  m.colors.theme = &m.theme;
  if (auto map = Child(root, "clrMap"))
    for (auto a = map.first_attribute(); a; a = a.next_attribute()) m.colors.map[a.name()] = a.value();
  auto styles = Child(root, "txStyles");
  m.title_style = Child(styles, "titleStyle");
  m.body_style = Child(styles, "bodyStyle");
  m.other_style = Child(styles, "otherStyle");

  auto csld = Child(root, "cSld");
  std::string name = csld.attribute("name").as_string();
  if (name.empty()) name = m.theme.name.empty() ? "Office Theme" : m.theme.name;
  auto design = p_.AddDesign(name, false);
  m.design = design.get();
  m.master = design->SlideMaster();
  m.master->SetName(name);
  auto& scheme = m.master->ColorScheme();
  static const char* const kScheme[] = {"bg1", "tx1", "bg2", "tx2", "accent1", "accent2", "hlink", "folHlink"};
  for (int i = 0; i < 8; ++i) {
    ColorContext& cc = m.colors;
    std::string theme_name = cc.map.contains(kScheme[i]) ? cc.map[kScheme[i]] : kScheme[i];
    if (auto it = m.theme.colors.find(theme_name); it != m.theme.colors.end()) scheme.SetColor(i + 1, it->second);
  }
  m.has_background = ReadBackground(csld, m.colors, part, m.background);
  if (m.has_background) m.master->Background() = m.background;

  // Header and footer fields as the master shows them.
  auto& hf = m.master->HeadersFooters();
  auto hf_el = Child(root, "hf");
  hf.SlideNumber.Visible = BoolAttr(hf_el, "sldNum", true);
  hf.Footer.Visible = BoolAttr(hf_el, "ftr", true);
  hf.DateAndTime.Visible = BoolAttr(hf_el, "dt", true);
  hf.Header.Visible = BoolAttr(hf_el, "hdr", true);

  Page page;
  page.part = part;
  page.base = m.master.get();
  page.master = &m;
  page.colors = m.colors;
  page.is_master = true;
  ReadShapes(page, Child(csld, "spTree"), m.master->Shapes(), {}, 0, nullptr);
  return m;
}

LayoutInfo& Loader::LayoutFor(const std::string& part) {
  if (auto it = layouts_.find(part); it != layouts_.end()) return *it->second;
  auto info = std::make_unique<LayoutInfo>();
  auto& l = *info;
  layouts_[part] = std::move(info);
  l.part = part;
  l.doc = pkg_.Xml(part);
  auto root = l.doc->document_element();
  l.layout = LayoutOf(root.attribute("type").as_string("cust"));
  l.show_master_shapes = BoolAttr(root, "showMasterSp", true);
  auto mrel = pkg_.RelOfType(part, "slideMaster");
  if (!mrel || !pkg_.Has(mrel->target)) Fail("layout " + part + " has no slide master");
  l.master = &MasterFor(mrel->target);
  l.has_background = ReadBackground(Child(root, "cSld"), l.master->colors, part, l.background);
  return l;
}

bool Loader::ReadFillElement(const xml_node& el, const ColorContext& cc, const std::string& part,
                             ppt::FillFormat& fill) {
  const auto kind = Local(el);
  if (kind == "noFill") {
    fill.Visible = false;
    return true;
  }
  if (kind == "solidFill") {
    double alpha = 1;
    fill.Visible = true;
    fill.Type = ppt::msoFillSolid;
    if (auto c = ColorIn(el, cc, &alpha)) fill.ForeColor = *c;
    fill.Transparency = 1 - alpha;
    return true;
  }
  if (kind == "gradFill") {
    fill.Visible = true;
    fill.Type = ppt::msoFillGradient;
    std::vector<std::pair<int, ppt::ColorFormat>> stops;
    for (auto gs : Child(el, "gsLst").children())
      if (auto c = ColorIn(gs, cc)) stops.emplace_back(gs.attribute("pos").as_int(), *c);
    std::sort(stops.begin(), stops.end(), [](auto& a, auto& b) { return a.first < b.first; });
    if (!stops.empty()) {
      fill.ForeColor = stops.front().second;
      fill.BackColor = stops.back().second;
    }
    if (auto lin = Child(el, "lin")) {
      const int ang = static_cast<int>(std::lround(lin.attribute("ang").as_double() / 60000.0)) % 180;
      fill.GradientStyle = ang == 0 ? ppt::msoGradientVertical
                           : ang == 90 ? ppt::msoGradientHorizontal
                           : ang == 45 ? ppt::msoGradientDiagonalDown : ppt::msoGradientDiagonalUp;
    } else if (auto path = Child(el, "path")) {
      fill.GradientStyle = ppt::msoGradientFromCenter;
    }
    return true;
  }
  if (kind == "blipFill") {
    fill.Visible = true;
    fill.Type = Child(el, "tile") ? ppt::msoFillTextured : ppt::msoFillPicture;
    auto rel = pkg_.RelById(part, RelAttr(Child(el, "blip"), "embed").value());
    if (rel && !rel->external && pkg_.Has(rel->target)) {
      if (auto img = DecodeImage(pkg_.Read(rel->target))) fill.picture = std::move(*img);
      else plx::Trace("pptx: a fill picture cannot be decoded", rel->target);
    }
    return true;
  }
  if (kind == "pattFill") {
    fill.Visible = true;
    fill.Type = ppt::msoFillPatterned;
    if (auto c = ColorIn(Child(el, "fgClr"), cc)) fill.ForeColor = *c;
    if (auto c = ColorIn(Child(el, "bgClr"), cc)) fill.BackColor = *c;
    return true;
  }
  if (kind == "grpFill") {
    fill.Visible = true;
    fill.Type = ppt::msoFillBackground;
    return true;
  }
  return false;
}

bool Loader::ReadBackground(const xml_node& csld, const ColorContext& cc, const std::string& part,
                            ppt::FillFormat& out) {
  auto bg = Child(csld, "bg");
  if (!bg) return false;
  if (auto pr = Child(bg, "bgPr")) {
    for (auto c : pr.children())
      if (ReadFillElement(c, cc, part, out)) return true;
    return false;
  }
  if (auto ref = Child(bg, "bgRef")) {
    out.Visible = true;
    out.Type = ppt::msoFillSolid;
    if (auto c = ColorIn(ref, cc)) out.ForeColor = *c;
    return true;
  }
  return false;
}

void Loader::ReadSlide(const std::string& part, std::int32_t id) {
  auto doc = pkg_.Xml(part);
  auto root = doc->document_element();
  if (Local(root) != "sld") Fail("part " + part + " is not a slide");
  ppt::SlidePtr slide;
  const int index = p_.Slides().Count() + 1;
  try {
    slide = p_.Slides().AddBare(index, ppt::ppLayoutBlank, id > 0 ? id : 0);
  } catch (const ppt::ComError&) {
    plx::Trace("pptx: a slide id used twice, the slide gets a new one", part, id);
    slide = p_.Slides().AddBare(index, ppt::ppLayoutBlank, 0);
  }
  slides_.emplace_back(slide, part);

  Page page;
  page.part = part;
  page.base = slide.get();
  page.slide = slide.get();
  if (auto lrel = pkg_.RelOfType(part, "slideLayout"); lrel && pkg_.Has(lrel->target)) {
    page.layout = &LayoutFor(lrel->target);
    page.master = page.layout->master;
    slide->SetLayout(page.layout->layout);
    slide->SetDesign(page.master->design);
    page.colors = page.master->colors;
  } else {
    plx::Trace("pptx: slide without a layout", part);
    if (!masters_.empty()) {
      page.master = masters_.begin()->second.get();
      page.colors = page.master->colors;
      slide->SetDesign(page.master->design);
    }
  }
  if (auto ovr = Path(root, {"clrMapOvr", "overrideClrMapping"}))
    for (auto a = ovr.first_attribute(); a; a = a.next_attribute()) page.colors.map[a.name()] = a.value();

  auto csld = Child(root, "cSld");
  if (auto name = csld.attribute("name"); name && *name.value()) slide->SetName(name.value());
  ppt::FillFormat bg;
  if (ReadBackground(csld, page.colors, part, bg)) {
    slide->FollowMasterBackground = false;
    slide->Background() = bg;
  } else if (page.layout && page.layout->has_background) {
    slide->FollowMasterBackground = false;
    slide->Background() = page.layout->background;
  }
  slide->DisplayMasterShapes = BoolAttr(root, "showMasterSp", true) && (!page.layout || page.layout->show_master_shapes);
  auto& tr = slide->SlideShowTransition();
  tr.Hidden = !BoolAttr(root, "show", true);
  if (auto t = Child(root, "transition"); t || (t = Path(root, {"AlternateContent", "Fallback", "transition"}))) {
    tr.AdvanceOnClick = BoolAttr(t, "advClick", true);
    if (auto adv = t.attribute("advTm")) {
      tr.AdvanceOnTime = true;
      tr.AdvanceTime = adv.as_double() / 1000.0;
    }
    const std::string spd = t.attribute("spd").as_string("fast");
    tr.Speed = spd == "slow" ? 1 : spd == "med" ? 2 : 3;
    for (auto e : t.children()) {
      const auto k = Local(e);
      const std::string dir = e.attribute("dir").as_string();
      if (k == "fade") tr.EntryEffect = BoolAttr(e, "thruBlk", false) ? ppt::ppEffectCutThroughBlack : ppt::ppEffectFade;
      else if (k == "cut") tr.EntryEffect = BoolAttr(e, "thruBlk", false) ? ppt::ppEffectCutThroughBlack : ppt::ppEffectCut;
      else if (k == "dissolve") tr.EntryEffect = ppt::ppEffectDissolve;
      else if (k == "random") tr.EntryEffect = ppt::ppEffectRandom;
      else if (k == "wipe") tr.EntryEffect = dir == "l" ? ppt::ppEffectWipeLeft : dir == "u" ? ppt::ppEffectWipeUp : dir == "r" ? ppt::ppEffectWipeRight : ppt::ppEffectWipeDown;
      else if (k == "cover") tr.EntryEffect = dir == "u" ? ppt::ppEffectCoverUp : dir == "r" ? ppt::ppEffectCoverRight : dir == "d" ? ppt::ppEffectCoverDown : ppt::ppEffectCoverLeft;
      else if (k == "blinds") tr.EntryEffect = dir == "vert" ? ppt::ppEffectBlindsVertical : ppt::ppEffectBlindsHorizontal;
      else if (k == "checker") tr.EntryEffect = dir == "vert" ? ppt::ppEffectCheckerboardDown : ppt::ppEffectCheckerboardAcross;
      else if (k == "randomBar") tr.EntryEffect = dir == "vert" ? ppt::ppEffectRandomBarsVertical : ppt::ppEffectRandomBarsHorizontal;
      else if (k == "zoom") tr.EntryEffect = dir == "in" ? ppt::ppEffectBoxIn : ppt::ppEffectBoxOut;
      else if (k == "split") tr.EntryEffect = ppt::ppEffectSplitHorizontalOut;
      else if (k == "sndAc") {
        if (auto snd = Path(e, {"stSnd", "snd"})) tr.SoundEffectName = snd.attribute("name").as_string();
      } else if (e.type() == pugi::node_element) plx::Trace("pptx: a slide transition the model cannot hold", std::string(k));
    }
  }

  // Header and footer fields as this slide shows them.
  auto& hf = slide->HeadersFooters();
  if (page.master) hf = page.master->master->HeadersFooters();
  hf.SlideNumber.Visible = hf.Footer.Visible = hf.DateAndTime.Visible = false;

  ReadShapes(page, Child(csld, "spTree"), slide->Shapes(), {}, 0, nullptr);
  for (auto& s : slide->Shapes().list()) {
    if (!s->is_placeholder_raw()) continue;
    const int type = s->PlaceholderFormat().Type;
    const std::string text = s->HasTextFrame() ? s->TextFrame()->TextRange().Text() : std::string();
    if (type == ppt::ppPlaceholderSlideNumber) hf.SlideNumber.Visible = true;
    if (type == ppt::ppPlaceholderFooter) hf.Footer.Visible = true, hf.Footer.Text = text;
    if (type == ppt::ppPlaceholderDate) {
      hf.DateAndTime.Visible = true;
      hf.DateAndTime.Text = text;
      hf.DateAndTime.UseFormat = false;
      for (auto el : doc->select_nodes("//*[local-name()='fld']"))
        if (std::string_view(el.node().attribute("type").as_string()).starts_with("datetime")) hf.DateAndTime.UseFormat = true;
    }
  }

  TagOwner owner;
  owner.kind = TagOwner::kSlide;
  owner.slide = slide;
  owner.part = part;
  ReadTags(csld, part, slide->Tags(), owner);

  if (auto nrel = pkg_.RelOfType(part, "notesSlide"); nrel && pkg_.Has(nrel->target)) ReadNotes(*slide, nrel->target, page.master);
  if (auto timing = Child(root, "timing")) ReadTiming(timing, *slide, page.by_id, pkg_.limits().max_depth);
}

// Jumps to a slide read before the slide they name: "id,index," gains the
// target's title, as the presentation program writes the sub-address.
void Loader::NameSlideJumps() {
  std::map<std::string, std::string> titled;  // "id,index," -> with the title
  for (auto& slide : p_.Slides().list()) {
    std::string title;
    for (auto& s : slide->Shapes().list())
      if (s->is_placeholder_raw() && s->HasTextFrame() &&
          (s->PlaceholderFormat().Type == ppt::ppPlaceholderTitle || s->PlaceholderFormat().Type == ppt::ppPlaceholderCenterTitle)) {
        title = s->TextFrame()->TextRange().Text();
        break;
      }
    const std::string key = std::to_string(slide->SlideID()) + "," + std::to_string(slide->SlideIndex()) + ",";
    titled[key] = key + title;
  }
  auto fix = [&](ppt::ActionSetting& a) {
    if (a.Action != ppt::ppActionHyperlink || a.Hyperlink.SubAddress.empty() || a.Hyperlink.SubAddress.back() != ',') return;
    if (auto it = titled.find(a.Hyperlink.SubAddress); it != titled.end()) a.Hyperlink.SubAddress = it->second;
  };
  std::function<void(ppt::Shapes&)> walk = [&](ppt::Shapes& shapes) {
    for (auto& s : shapes.list()) {
      fix(s->ActionSettings(1));
      fix(s->ActionSettings(2));
      if (s->HasTextFrame())
        for (auto& pair : s->TextFrame()->body().actions) fix(pair[0]), fix(pair[1]);
      if (s->type_raw() == ppt::msoGroup) walk(s->GroupItems());
    }
  };
  for (auto& slide : p_.Slides().list()) walk(slide->Shapes());
}

void Loader::ReadNotes(ppt::Slide& slide, const std::string& part, MasterInfo* master) {
  auto doc = pkg_.Xml(part);
  auto notes = slide.NotesPage();
  Page page;
  page.part = part;
  page.base = notes.get();
  page.is_notes = true;
  page.master = master;
  if (master) page.colors = master->colors;
  ReadShapes(page, Path(doc->document_element(), {"cSld", "spTree"}), notes->Shapes(), {}, 0, nullptr);
}

void Loader::Geometry(const xml_node& xfrm, const Transform& tf, double& l, double& t, double& w,
                      double& h) const {
  auto off = Child(xfrm, "off"), ext = Child(xfrm, "ext");
  const double x = off.attribute("x").as_double(), y = off.attribute("y").as_double();
  const double cx = ext.attribute("cx").as_double(), cy = ext.attribute("cy").as_double();
  l = (x * tf.sx + tf.dx) / kEmuPerPoint;
  t = (y * tf.sy + tf.dy) / kEmuPerPoint;
  w = std::max(0.0, cx * tf.sx / kEmuPerPoint);
  h = std::max(0.0, cy * tf.sy / kEmuPerPoint);
}

xml_node Loader::FindPlaceholder(const DocPtr& doc, const xml_node& ph, bool by_type_only) const {
  if (!doc) return {};
  const std::string type = ph.attribute("type").as_string("obj");
  auto norm = [](const std::string& t) {
    if (t == "ctrTitle") return std::string("title");
    if (t == "subTitle" || t == "obj" || t == "body") return std::string("body");
    return t;
  };
  auto tree = Path(doc->document_element(), {"cSld", "spTree"});
  xml_node by_type;
  for (auto sp : tree.children()) {
    auto other = Path(sp, {"nvSpPr", "nvPr", "ph"});
    if (!other) other = Path(sp, {"nvPicPr", "nvPr", "ph"});
    if (!other) continue;
    if (!by_type_only && ph.attribute("idx") && other.attribute("idx") &&
        std::string_view(ph.attribute("idx").value()) == other.attribute("idx").value())
      return sp;
    if (!by_type && norm(other.attribute("type").as_string("obj")) == norm(type)) by_type = sp;
  }
  return by_type;
}

xml_node Loader::InheritedXfrm(const Page& page, const xml_node& ph) const {
  if (page.layout)
    if (auto sp = FindPlaceholder(page.layout->doc, ph, false))
      if (auto x = Path(sp, {"spPr", "xfrm"})) return x;
  if (page.master && !page.is_notes)
    if (auto sp = FindPlaceholder(page.master->doc, ph, true))
      if (auto x = Path(sp, {"spPr", "xfrm"})) return x;
  return {};
}

StyleChain Loader::ChainFor(const Page& page, const xml_node& sp, const xml_node& ph) const {
  StyleChain chain;
  chain.lists.push_back(Path(sp, {"txBody", "lstStyle"}));
  const std::string type = ph ? ph.attribute("type").as_string("obj") : "";
  if (ph) {
    if (page.layout)
      if (auto lsp = FindPlaceholder(page.layout->doc, ph, false)) chain.lists.push_back(Path(lsp, {"txBody", "lstStyle"}));
    if (page.master && !page.is_notes) {
      if (auto msp = FindPlaceholder(page.master->doc, ph, true)) chain.lists.push_back(Path(msp, {"txBody", "lstStyle"}));
      if (type == "title" || type == "ctrTitle") chain.lists.push_back(page.master->title_style);
      else if (type == "body" || type == "subTitle" || type == "obj") chain.lists.push_back(page.master->body_style);
      else chain.lists.push_back(page.master->other_style);
    }
  } else if (page.is_master && page.master) {
    chain.lists.push_back(page.master->other_style);
  }
  chain.lists.push_back(default_text_style_);
  if (auto fr = Path(sp, {"style", "fontRef"})) {
    chain.font_ref = fr.attribute("idx").as_string();
    chain.font_ref_color = ColorIn(fr, page.colors);
  }
  return chain;
}

void Loader::ReadShapes(Page& page, const xml_node& tree, ppt::Shapes& into, const Transform& tf, int depth,
                        std::vector<ppt::ShapePtr>* made) {
  if (depth > pkg_.limits().max_depth) {
    plx::Trace("pptx: groups nested too deeply, inner shapes skipped", page.part);
    return;
  }
  for (auto el = tree.first_child(); el; el = el.next_sibling()) {
    if (el.type() != pugi::node_element) continue;
    auto node = el;
    if (Local(el) == "AlternateContent") {
      node = Path(el, {"Fallback"}).first_child();
      if (!node) continue;
    }
    const auto kind = Local(node);
    if (kind == "nvGrpSpPr" || kind == "grpSpPr" || kind == "extLst") continue;
    if (++page.shape_count > pkg_.limits().max_shapes_per_page) {
      plx::Trace("pptx: too many shapes, the rest skipped", page.part);
      return;
    }
    try {
      if (auto s = ReadShape(page, node, into, tf, depth); s && made) made->push_back(s);
    } catch (const PackageError&) {
      throw;
    } catch (const std::exception& e) {
      plx::Trace("pptx: a shape was skipped", page.part, e.what());
    }
  }
}

ppt::ShapePtr Loader::ReadShape(Page& page, const xml_node& el, ppt::Shapes& into, const Transform& tf,
                                int depth) {
  const auto kind = Local(el);
  xml_node nv, sppr = Child(el, "spPr"), style = Child(el, "style");
  ppt::ShapePtr s;
  double l = 0, t = 0, w = 0, h = 0;
  if (kind == "sp" || kind == "cxnSp" || kind == "pic") {
    nv = Child(el, kind == "sp" ? "nvSpPr" : kind == "cxnSp" ? "nvCxnSpPr" : "nvPicPr");
    auto ph = Path(nv, {"nvPr", "ph"});
    auto xfrm = Child(sppr, "xfrm");
    if (!xfrm && ph) xfrm = InheritedXfrm(page, ph);
    Geometry(xfrm, tf, l, t, w, h);
    auto prst = Child(sppr, "prstGeom");
    const std::string prst_name = prst.attribute("prst").as_string();
    if (kind == "pic") {
      auto media = Path(nv, {"nvPr"});
      xml_node media_el;
      for (auto c : media.children())
        if (Local(c) == "videoFile" || Local(c) == "audioFile" || Local(c) == "wavAudioFile" || Local(c) == "quickTimeFile")
          media_el = c;
      if (media_el) {
        const bool sound = Local(media_el) == "audioFile" || Local(media_el) == "wavAudioFile";
        s = into.AddMediaObject(sound ? ppt::ppMediaTypeSound : ppt::ppMediaTypeMovie, l, t, w, h);
        // The media's bytes: the embedded part (p14:media) or the linked one.
        std::string rid = RelAttr(media_el, "link").value();
        for (auto ext : Path(media, {"extLst"}).children())
          if (auto m = Child(ext, "media")) rid = RelAttr(m, "embed").value();
        if (auto rel = pkg_.RelById(page.part, rid)) {
          if (sound) {
            auto& snd = s->SoundFormat();
            snd.SourceFullName = rel->target;
            if (!rel->external && pkg_.Has(rel->target)) snd.data = pkg_.Read(rel->target);
          } else {
            plx::Trace("pptx: the model keeps no bytes for a movie", rel->target);
          }
        }
      } else if (ph) {
        s = into.AddPlaceholder(PlaceholderTypeOf(ph.attribute("type").as_string("pic"), false), l, t, w, h);
      } else {
        auto blip = Path(el, {"blipFill", "blip"});
        std::string rid = RelAttr(blip, "embed").value();
        const bool linked = rid.empty();
        if (linked) rid = RelAttr(blip, "link").value();
        auto rel = pkg_.RelById(page.part, rid);
        ppt::Image img;
        if (rel && !rel->external && pkg_.Has(rel->target)) {
          if (auto d = DecodeImage(pkg_.Read(rel->target))) img = std::move(*d);
          else plx::Trace("pptx: a picture cannot be decoded", rel->target);
        } else {
          plx::Trace("pptx: a picture without its image", page.part);
        }
        s = into.AddPicture(img, l, t, w, h, linked);
      }
      if (s->Type() == ppt::msoPicture || s->Type() == ppt::msoLinkedPicture) {
        auto& pf = s->PictureFormat();
        if (auto src = Path(el, {"blipFill", "srcRect"})) {
          pf.CropLeft = src.attribute("l").as_double() / 100000.0 * w;
          pf.CropTop = src.attribute("t").as_double() / 100000.0 * h;
          pf.CropRight = src.attribute("r").as_double() / 100000.0 * w;
          pf.CropBottom = src.attribute("b").as_double() / 100000.0 * h;
        }
        if (Path(el, {"blipFill", "blip", "grayscl"})) pf.ColorType = ppt::msoPictureGrayscale;
      }
    } else if (kind == "cxnSp") {
      const bool hflip = BoolAttr(xfrm, "flipH", false), vflip = BoolAttr(xfrm, "flipV", false);
      const int type = prst_name.starts_with("bentConnector") ? ppt::msoConnectorElbow
                       : prst_name.starts_with("curvedConnector") ? ppt::msoConnectorCurve
                                                                   : ppt::msoConnectorStraight;
      s = into.AddConnector(type, hflip ? l + w : l, vflip ? t + h : t, hflip ? l : l + w, vflip ? t : t + h);
      auto cnv = Child(nv, "cNvCxnSpPr");
      auto& cf = s->ConnectorFormat();
      cf.BeginConnected = static_cast<bool>(Child(cnv, "stCxn"));
      cf.EndConnected = static_cast<bool>(Child(cnv, "endCxn"));
    } else if (ph) {
      const bool vertical = std::string_view(ph.attribute("orient").as_string()) == "vert";
      s = into.AddPlaceholder(PlaceholderTypeOf(ph.attribute("type").as_string("obj"), vertical), l, t, w, h);
    } else if (BoolAttr(Child(nv, "cNvSpPr"), "txBox", false)) {
      s = into.AddTextbox(ppt::msoTextOrientationHorizontal, l, t, w, h);
    } else if (prst_name == "line" || prst_name == "straightConnector1") {
      const bool hflip = BoolAttr(xfrm, "flipH", false), vflip = BoolAttr(xfrm, "flipV", false);
      s = into.AddLine(hflip ? l + w : l, vflip ? t + h : t, hflip ? l : l + w, vflip ? t : t + h);
    } else {
      int type = prst ? AutoShapeOf(prst_name) : ppt::msoShapeRectangle;
      if (type == 0) {
        plx::Trace("pptx: a preset shape the model does not know, kept as a rectangle", prst_name);
        type = ppt::msoShapeRectangle;
      }
      s = into.AddShape(type, l, t, w, h);
      if (auto cust = Child(sppr, "custGeom")) {
        s->SetType(ppt::msoFreeform);
        s->SetAutoShapeType(ppt::msoShapeNotPrimitive);
        for (auto path : Child(cust, "pathLst").children()) {
          const double pw = path.attribute("w").as_double(), ph2 = path.attribute("h").as_double();
          const double fw = pw > 0 ? pw : std::max(1.0, w * kEmuPerPoint), fh = ph2 > 0 ? ph2 : std::max(1.0, h * kEmuPerPoint);
          for (auto cmd : path.children()) {
            if (Local(cmd) == "close") continue;
            xml_node last;
            for (auto pt : cmd.children()) last = pt;
            if (last && s->Path.points.size() < 100000)
              s->Path.points.emplace_back(last.attribute("x").as_double() / fw, last.attribute("y").as_double() / fh);
          }
          s->Path.closed = static_cast<bool>(Child(path, "close"));
        }
      }
    }
    if (!s->is_connector_raw() && s->Type() != ppt::msoLine) {
      s->SetRotation(std::fmod(xfrm.attribute("rot").as_double() / 60000.0, 360.0));
      s->SetHorizontalFlip(BoolAttr(xfrm, "flipH", false));
      s->SetVerticalFlip(BoolAttr(xfrm, "flipV", false));
    }
    // The file's adjustments replace the preset's defaults in order.
    auto& adj = s->Adjustments().values();
    std::size_t ai = 0;
    for (auto gd : Child(prst, "avLst").children()) {
      const std::string fmla = gd.attribute("fmla").as_string();
      if (!fmla.starts_with("val ") || ai >= 64) continue;
      const double v = std::atof(fmla.c_str() + 4) / 100000.0;
      if (ai < adj.size()) adj[ai] = v;
      else adj.push_back(v);
      ++ai;
    }
    ReadCommon(page, el, *s, nv, sppr, style);
    if (auto body = Child(el, "txBody"); body && s->HasTextFrame()) {
      ReadText(page, body, *s->TextFrame(), ChainFor(page, el, ph));
      // A frame that fits its text may have resized the shape: keep the file's box.
      if (s->type_raw() != ppt::msoLine && !s->is_connector_raw()) {
        s->SetLeft(l);
        s->SetTop(t);
        s->SetWidth(w);
        s->SetHeight(h);
      }
    }
  } else if (kind == "grpSp") {
    nv = Child(el, "nvGrpSpPr");
    auto gpr = Child(el, "grpSpPr");
    auto xfrm = Child(gpr, "xfrm");
    Transform inner = tf;
    auto off = Child(xfrm, "off"), ext = Child(xfrm, "ext"), choff = Child(xfrm, "chOff"), chext = Child(xfrm, "chExt");
    const double cx = ext.attribute("cx").as_double(), cy = ext.attribute("cy").as_double();
    const double ccx = chext.attribute("cx").as_double(), ccy = chext.attribute("cy").as_double();
    const double ssx = ccx > 0 ? cx / ccx : 1, ssy = ccy > 0 ? cy / ccy : 1;
    // child -> group's parent: off + (x - chOff) * scale; then the outer transform.
    const double gdx = off.attribute("x").as_double() - choff.attribute("x").as_double() * ssx;
    const double gdy = off.attribute("y").as_double() - choff.attribute("y").as_double() * ssy;
    inner.sx = tf.sx * ssx;
    inner.sy = tf.sy * ssy;
    inner.dx = tf.sx * gdx + tf.dx;
    inner.dy = tf.sy * gdy + tf.dy;
    std::vector<ppt::ShapePtr> children;
    ReadShapes(page, el, into, inner, depth + 1, &children);
    if (children.size() < 2) {
      plx::Trace("pptx: a group of fewer than two shapes is kept ungrouped", nv ? Child(nv, "cNvPr").attribute("name").as_string() : "");
      return children.empty() ? nullptr : children.front();
    }
    s = ppt::ShapeRange(children).Group();
    s->SetRotation(std::fmod(xfrm.attribute("rot").as_double() / 60000.0, 360.0));
    s->SetHorizontalFlip(BoolAttr(xfrm, "flipH", false));
    s->SetVerticalFlip(BoolAttr(xfrm, "flipV", false));
    ReadCommon(page, el, *s, nv, gpr, {});
  } else if (kind == "graphicFrame") {
    nv = Child(el, "nvGraphicFramePr");
    Geometry(Child(el, "xfrm"), tf, l, t, w, h);
    auto data = Path(el, {"graphic", "graphicData"});
    const std::string uri = data.attribute("uri").as_string();
    if (auto tbl = Child(data, "tbl")) {
      std::vector<double> widths;
      for (auto c : Child(tbl, "tblGrid").children()) widths.push_back(Pt(c.attribute("w").as_llong()));
      std::vector<xml_node> rows;
      for (auto r : tbl.children())
        if (Local(r) == "tr") rows.push_back(r);
      if (rows.empty() || widths.empty()) {
        plx::Trace("pptx: an empty table skipped", page.part);
        return nullptr;
      }
      if (rows.size() * widths.size() > 10000) {
        plx::Trace("pptx: a table of more than 10000 cells skipped", page.part);
        return nullptr;
      }
      const int nr = static_cast<int>(rows.size()), nc = static_cast<int>(widths.size());
      s = into.AddTable(nr, nc, l, t, w, h);
      auto& table = s->Table();
      for (int c = 0; c < nc; ++c) table.SetColumnWidth(c + 1, widths[static_cast<std::size_t>(c)]);
      for (int r = 0; r < nr; ++r) {
        table.SetRowHeight(r + 1, Pt(rows[static_cast<std::size_t>(r)].attribute("h").as_llong()));
        int c = 0;
        for (auto tc : rows[static_cast<std::size_t>(r)].children()) {
          if (Local(tc) != "tc" || c >= nc) continue;
          auto cell = table.Cell(r + 1, ++c);
          if (BoolAttr(tc, "hMerge", false) || BoolAttr(tc, "vMerge", false) || tc.attribute("gridSpan") || tc.attribute("rowSpan"))
            plx::Trace("pptx: merged table cells are kept as single cells", page.part);
          auto tcpr = Child(tc, "tcPr");
          bool filled = false;
          for (auto f : tcpr.children()) filled = filled || ReadFillElement(f, page.colors, page.part, cell->Fill());
          if (!filled) cell->Fill().Visible = false;
          for (auto border : {"lnB", "lnT", "lnL", "lnR"})
            if (auto ln = Child(tcpr, border)) {
              ReadLine(ln, {}, page.colors, cell->Line(), true);
              break;
            }
          if (auto body = Child(tc, "txBody"); body && cell->HasTextFrame()) {
            StyleChain chain;
            chain.lists = {Child(body, "lstStyle"), default_text_style_};
            ReadText(page, body, *cell->TextFrame(), chain);
          }
        }
      }
      table.Layout();
    } else if (uri.ends_with("/chart")) {
      s = into.AddPlaceholder(ppt::ppPlaceholderChart, l, t, w, h);
      s->SetType(ppt::msoChart);
    } else if (uri.ends_with("/diagram")) {
      s = into.AddPlaceholder(ppt::ppPlaceholderOrgChart, l, t, w, h);
      s->SetType(ppt::msoSmartArt);
    } else if (auto ole = Child(data, "oleObj"); ole || Path(data, {"AlternateContent", "Fallback", "oleObj"})) {
      if (!ole) ole = Path(data, {"AlternateContent", "Fallback", "oleObj"});
      s = into.AddOLEObject(l, t, w, h, ole.attribute("progId").as_string(), static_cast<bool>(Child(ole, "link")));
    } else {
      plx::Trace("pptx: a graphic frame of an unknown kind kept as an object placeholder", uri);
      s = into.AddPlaceholder(ppt::ppPlaceholderObject, l, t, w, h);
    }
    s->SetRotation(std::fmod(Child(el, "xfrm").attribute("rot").as_double() / 60000.0, 360.0));
    ReadCommon(page, el, *s, nv, {}, {});
  } else if (kind == "contentPart") {
    plx::Trace("pptx: ink content is not held by the model", page.part);
    return nullptr;
  } else {
    plx::Trace("pptx: an element of the shape tree the model cannot hold", std::string(kind));
    return nullptr;
  }
  return s;
}

void Loader::ReadCommon(Page& page, const xml_node& el, ppt::Shape& s, const xml_node& nv, const xml_node& sppr,
                        const xml_node& style) {
  auto cnv = Child(nv, "cNvPr");
  if (auto name = cnv.attribute("name"); name && *name.value()) s.SetName(name.value());
  s.SetVisible(!BoolAttr(cnv, "hidden", false));
  s.AlternativeText = cnv.attribute("descr").as_string();
  const long long id = cnv.attribute("id").as_llong();
  page.by_id[id] = s.shared_from_this();
  if (auto click = Child(cnv, "hlinkClick")) s.ActionSettings(1) = ReadAction(page, click);
  if (auto hover = Child(cnv, "hlinkHover")) s.ActionSettings(2) = ReadAction(page, hover);
  for (auto c : nv.children())
    if (Local(c).starts_with("cNv") && Child(c, "spLocks") && BoolAttr(Child(c, "spLocks"), "noChangeAspect", false))
      s.LockAspectRatio = true;

  const bool is_frame = s.Type() == ppt::msoTable || s.Type() == ppt::msoGroup || s.Type() == ppt::msoMedia ||
                        s.Type() == ppt::msoPicture || s.Type() == ppt::msoLinkedPicture ||
                        s.Type() == ppt::msoPlaceholder || s.Type() == ppt::msoTextBox ||
                        s.Type() == ppt::msoChart || s.Type() == ppt::msoSmartArt ||
                        s.Type() == ppt::msoEmbeddedOLEObject || s.Type() == ppt::msoLinkedOLEObject;
  const bool is_line = s.Type() == ppt::msoLine || s.is_connector_raw();
  if (sppr || style) {
    if (!is_line) ReadFill(sppr, style, page.colors, page.part, s.Fill(), false);
    else s.Fill().Visible = false;
    ReadLine(Child(sppr, "ln"), style, page.colors, s.Line(), is_line);
    auto shadow = Path(sppr, {"effectLst", "outerShdw"});
    if (!shadow && !Child(sppr, "effectLst"))
      if (auto ref = Path(style, {"effectRef"}); ref && ref.attribute("idx").as_int() > 0) {
        // The theme's effect style: shadows only.
        if (page.master && page.master->theme.doc) {
          auto list = Path(page.master->theme.doc->document_element(), {"themeElements", "fmtScheme", "effectStyleLst"});
          int i = 0;
          for (auto es : list.children())
            if (++i == ref.attribute("idx").as_int()) shadow = Path(es, {"effectLst", "outerShdw"});
        }
      }
    if (shadow) {
      auto& sh = s.Shadow();
      sh.Visible = true;
      const double dist = Pt(shadow.attribute("dist").as_llong());
      const double dir = shadow.attribute("dir").as_double() / 60000.0 * M_PI / 180.0;
      sh.OffsetX = dist * std::cos(dir);
      sh.OffsetY = dist * std::sin(dir);
      double alpha = 1;
      if (auto c = ColorIn(shadow, page.colors, &alpha)) sh.ForeColor = *c;
      sh.Transparency = 1 - alpha;
    }
    if (auto sp3d = Child(sppr, "sp3d"); sp3d && s.Type() != ppt::msoTable && s.Type() != ppt::msoGroup) {
      try {
        auto& td = s.ThreeD();
        td.Visible = true;
        td.Depth = Pt(sp3d.attribute("extrusionH").as_llong());
        if (auto rot = Path(sppr, {"scene3d", "camera", "rot"})) {
          td.RotationX = rot.attribute("lat").as_double() / 60000.0;
          td.RotationY = rot.attribute("lon").as_double() / 60000.0;
        }
      } catch (const ppt::ComError&) {
        plx::Trace("pptx: 3-D settings on a shape that cannot hold them", s.Name());
      }
    }
  } else if (is_frame) {
    s.Fill().Visible = false;
    s.Line().Visible = false;
  }

  TagOwner owner;
  owner.kind = TagOwner::kShape;
  owner.shape = s.shared_from_this();
  owner.part = page.part;
  owner.shape_id = id;
  ReadTags(Child(nv, "nvPr"), page.part, s.Tags(), owner);
  (void)el;
}

void Loader::ReadFill(const xml_node& sppr, const xml_node& style, const ColorContext& cc, const std::string& part,
                      ppt::FillFormat& fill, bool default_visible) {
  for (auto c : sppr.children())
    if (ReadFillElement(c, cc, part, fill)) return;
  // The shape style's fill reference: index 0 means none.
  if (auto ref = Child(style, "fillRef")) {
    if (ref.attribute("idx").as_int() == 0) {
      fill.Visible = false;
    } else {
      fill.Visible = true;
      fill.Type = ppt::msoFillSolid;
      if (auto c = ColorIn(ref, cc)) fill.ForeColor = *c;
    }
    return;
  }
  fill.Visible = default_visible;
}

void Loader::ReadLine(const xml_node& ln, const xml_node& style, const ColorContext& cc, ppt::LineFormat& line,
                      bool default_visible) {
  auto ref = Child(style, "lnRef");
  line.Visible = ref ? ref.attribute("idx").as_int() > 0 : default_visible;
  if (ref)
    if (auto c = ColorIn(ref, cc)) line.ForeColor = *c;
  if (!ln) return;
  if (auto w = ln.attribute("w")) line.Weight = Pt(w.as_llong());
  for (auto c : ln.children()) {
    const auto k = Local(c);
    if (k == "noFill") line.Visible = false;
    else if (k == "solidFill") {
      line.Visible = true;
      double alpha = 1;
      if (auto col = ColorIn(c, cc, &alpha)) line.ForeColor = *col;
      line.Transparency = 1 - alpha;
    } else if (k == "gradFill") {
      line.Visible = true;
      if (auto col = ColorIn(Child(c, "gsLst").first_child(), cc)) line.ForeColor = *col;
    } else if (k == "prstDash") line.DashStyle = DashOf(c.attribute("val").as_string());
    else if (k == "headEnd") {
      line.BeginArrowheadStyle = ArrowOf(c.attribute("type").as_string());
      line.BeginArrowheadWidth = ArrowSizeOf(c.attribute("w").as_string(), ppt::msoArrowheadNarrow, ppt::msoArrowheadWidthMedium, ppt::msoArrowheadWide);
      line.BeginArrowheadLength = ArrowSizeOf(c.attribute("len").as_string(), ppt::msoArrowheadShort, ppt::msoArrowheadLengthMedium, ppt::msoArrowheadLong);
    } else if (k == "tailEnd") {
      line.EndArrowheadStyle = ArrowOf(c.attribute("type").as_string());
      line.EndArrowheadWidth = ArrowSizeOf(c.attribute("w").as_string(), ppt::msoArrowheadNarrow, ppt::msoArrowheadWidthMedium, ppt::msoArrowheadWide);
      line.EndArrowheadLength = ArrowSizeOf(c.attribute("len").as_string(), ppt::msoArrowheadShort, ppt::msoArrowheadLengthMedium, ppt::msoArrowheadLong);
    }
  }
}

ppt::ActionSetting Loader::ReadAction(const Page& page, const xml_node& hlink) {
  ppt::ActionSetting a;
  const std::string action = hlink.attribute("action").as_string();
  const std::string rid = RelAttr(hlink, "id").value();
  auto rel = rid.empty() ? std::nullopt : pkg_.RelById(page.part, rid);
  a.Hyperlink.ScreenTip = hlink.attribute("tooltip").as_string();
  if (action.starts_with("ppaction://hlinkshowjump")) {
    const auto jump = action.substr(action.find("jump=") == std::string::npos ? action.size() : action.find("jump=") + 5);
    a.Action = jump == "nextslide" ? ppt::ppActionNextSlide
               : jump == "previousslide" ? ppt::ppActionPreviousSlide
               : jump == "firstslide" ? ppt::ppActionFirstSlide
               : jump == "lastslide" ? ppt::ppActionLastSlide
               : jump == "lastslideviewed" ? ppt::ppActionLastSlideViewed
               : jump == "endshow" ? ppt::ppActionEndShow : ppt::ppActionNone;
  } else if (action.starts_with("ppaction://hlinksldjump")) {
    a.Action = ppt::ppActionHyperlink;
    if (rel && slide_ids_.contains(rel->target))
      a.Hyperlink.SubAddress = std::to_string(slide_ids_[rel->target]) + "," + std::to_string(slide_index_[rel->target]) + ",";
  } else if (action.starts_with("ppaction://program")) {
    a.Action = ppt::ppActionRunProgram;
    if (rel) a.Run = rel->target;
  } else if (action.starts_with("ppaction://macro")) {
    a.Action = ppt::ppActionRunMacro;
    const auto eq = action.find("name=");
    if (eq != std::string::npos) a.Run = action.substr(eq + 5);
  } else if (action.starts_with("ppaction://customshow")) {
    a.Action = ppt::ppActionNamedSlideShow;
    a.ShowAndReturn = action.find("return=true") != std::string::npos;
  } else if (action.starts_with("ppaction://ole")) {
    a.Action = ppt::ppActionOLEVerb;
  } else if (action.starts_with("ppaction://media")) {
    a.Action = ppt::ppActionPlay;
  } else if (action.starts_with("ppaction://noaction")) {
    a.Action = ppt::ppActionNone;
  } else if (rel) {
    a.Action = ppt::ppActionHyperlink;
    std::string target = rel->target;
    if (const auto hash = target.find('#'); hash != std::string::npos) {
      a.Hyperlink.SubAddress = target.substr(hash + 1);
      target.erase(hash);
    }
    a.Hyperlink.Address = target;
  }
  if (auto snd = Child(hlink, "snd")) a.SoundEffectName = snd.attribute("name").as_string();
  return a;
}

void Loader::ReadTags(const xml_node& owner_el, const std::string& part, ppt::Tags& tags, TagOwner owner) {
  for (auto t : Child(owner_el, "custDataLst").children()) {
    if (Local(t) != "tags") continue;
    auto rel = pkg_.RelById(part, RelAttr(t, "id").value());
    if (!rel || rel->external || !pkg_.Has(rel->target)) {
      plx::Trace("pptx: a tag list without its part", part);
      continue;
    }
    auto doc = pkg_.Xml(rel->target);
    for (auto tag : doc->document_element().children())
      if (Local(tag) == "tag") tags.Add(tag.attribute("name").as_string(), tag.attribute("val").as_string());
    owner.tags_part = rel->target;
    break;  // the model keeps one tag list per owner
  }
  owner.saved = tags.items();
  rec_.owners.push_back(std::move(owner));
}

// ---- Text ----------------------------------------------------------------------

struct RunStyle {
  ppt::Font font;
  bool has_action = false;
  std::array<ppt::ActionSetting, 2> actions;
};

void Loader::ReadText(Page& page, const xml_node& txbody, ppt::TextFrame& frame, const StyleChain& chain) {
  const ColorContext& cc = page.colors;
  auto body_pr = Child(txbody, "bodyPr");
  if (auto a = body_pr.attribute("lIns")) frame.MarginLeft = Pt(a.as_llong());
  if (auto a = body_pr.attribute("rIns")) frame.MarginRight = Pt(a.as_llong());
  if (auto a = body_pr.attribute("tIns")) frame.MarginTop = Pt(a.as_llong());
  if (auto a = body_pr.attribute("bIns")) frame.MarginBottom = Pt(a.as_llong());
  if (auto a = body_pr.attribute("wrap")) frame.WordWrap = std::string_view(a.value()) != "none";
  if (auto a = body_pr.attribute("anchor")) {
    const std::string_view v = a.value();
    frame.VerticalAnchor = v == "ctr" ? ppt::msoAnchorMiddle : v == "b" ? ppt::msoAnchorBottom : ppt::msoAnchorTop;
  }
  if (auto a = body_pr.attribute("vert")) {
    const std::string_view v = a.value();
    frame.Orientation = v == "vert" || v == "eaVert" ? ppt::msoTextOrientationDownward
                        : v == "vert270" ? ppt::msoTextOrientationUpward : ppt::msoTextOrientationHorizontal;
  }
  // The file says whether the frame fits its text; the saved box stays as it is.
  const int auto_size = Child(body_pr, "spAutoFit") ? ppt::ppAutoSizeShapeToFitText : ppt::ppAutoSizeNone;
  if (frame.AutoSize() != auto_size) {
    frame.body() = ppt::TextBody();
    frame.SetAutoSize(auto_size);
  }

  auto font_name = [&](std::string name) {
    if (name.starts_with("+mj")) return page.master ? page.master->theme.major_font : std::string("Arial");
    if (name.starts_with("+mn")) return page.master ? page.master->theme.minor_font : std::string("Arial");
    return name;
  };
  // A run property found first in the run, then the paragraph's defaults, then the chain.
  auto apply_run = [&](const xml_node& rpr, ppt::Font& f, std::set<std::string>& done) {
    if (!rpr) return;
    auto take = [&](const char* key) { return !done.contains(key) && rpr.attribute(key) && done.insert(key).second; };
    if (take("sz")) f.Size = rpr.attribute("sz").as_double() / 100.0;
    if (take("b")) f.Bold = BoolAttr(rpr, "b", false);
    if (take("i")) f.Italic = BoolAttr(rpr, "i", false);
    if (take("u")) f.Underline = std::string_view(rpr.attribute("u").value()) != "none";
    if (take("baseline")) {
      f.BaselineOffset = rpr.attribute("baseline").as_double() / 100000.0;
      f.Superscript = f.BaselineOffset > 0;
      f.Subscript = f.BaselineOffset < 0;
    }
    if (!done.contains("latin"))
      if (auto latin = Child(rpr, "latin"); latin && latin.attribute("typeface")) {
        f.Name = font_name(latin.attribute("typeface").value());
        done.insert("latin");
      }
    if (!done.contains("color"))
      if (auto fill = Child(rpr, "solidFill"))
        if (auto c = ColorIn(fill, cc)) {
          f.Color = *c;
          done.insert("color");
        }
    if (!done.contains("shadow") && Path(rpr, {"effectLst", "outerShdw"})) {
      f.Shadow = true;
      done.insert("shadow");
    }
  };
  auto level_node = [&](std::size_t i, int level) { return chain.Level(chain.lists[i], level); };

  ppt::TextBody& body = frame.body();
  body = ppt::TextBody();
  body.paragraphs.clear();
  bool any_action = false;
  std::vector<std::array<ppt::ActionSetting, 2>> actions;
  auto& ruler = frame.Ruler();
  std::map<int, int> numbering;  // level -> running number of a numbered list

  std::vector<xml_node> paras;
  for (auto p : txbody.children())
    if (Local(p) == "p") paras.push_back(p);
  if (paras.empty()) {
    body.paragraphs.emplace_back();
    return;
  }
  for (std::size_t pi = 0; pi < paras.size(); ++pi) {
    if (pi > 0 && body.chars.size() + 1 >= pkg_.limits().max_text_units) {
      plx::Trace("pptx: a text too long for one frame is cut", page.part);
      body.chars.pop_back();  // the break that would have opened this paragraph
      body.fonts.pop_back();
      actions.pop_back();
      break;
    }
    auto p = paras[pi];
    auto ppr = Child(p, "pPr");
    const int level = std::clamp(ppr.attribute("lvl").as_int(0) + 1, 1, 9);
    std::vector<xml_node> levels;  // paragraph pPr first, then the chain's level nodes
    levels.push_back(ppr);
    for (std::size_t i = 0; i < chain.lists.size(); ++i) levels.push_back(level_node(i, level));
    auto find_attr = [&](const char* key) -> pugi::xml_attribute {
      for (auto& n : levels)
        if (n && n.attribute(key)) return n.attribute(key);
      return {};
    };
    auto find_child = [&](std::initializer_list<std::string_view> names) -> xml_node {
      for (auto& n : levels) {
        if (!n) continue;
        for (auto c : n.children())
          for (auto name : names)
            if (Local(c) == name) return c;
      }
      return {};
    };

    ppt::TextBody::Paragraph para;
    para.indent_level = std::min(level, 5);
    auto& pf = para.format;
    if (auto a = find_attr("algn")) {
      const std::string_view v = a.value();
      pf.Alignment = v == "ctr" ? ppt::ppAlignCenter : v == "r" ? ppt::ppAlignRight : v == "just" ? ppt::ppAlignJustify
                     : v == "dist" ? ppt::ppAlignDistribute : v == "justLow" ? ppt::ppAlignJustifyLow : ppt::ppAlignLeft;
    }
    auto spacing = [&](std::string_view name, double& value, bool& lines) {
      if (auto sp = find_child({name})) {
        if (auto pct = Child(sp, "spcPct")) { value = pct.attribute("val").as_double() / 100000.0; lines = true; }
        else if (auto pts = Child(sp, "spcPts")) { value = pts.attribute("val").as_double() / 100.0; lines = false; }
      }
    };
    spacing("lnSpc", pf.SpaceWithin, pf.LineRuleWithin);
    spacing("spcBef", pf.SpaceBefore, pf.LineRuleBefore);
    spacing("spcAft", pf.SpaceAfter, pf.LineRuleAfter);
    if (level <= 5) {
      auto& rl = ruler.Levels[level - 1];
      const double mar = Pt(find_attr("marL").as_llong()), ind = Pt(find_attr("indent").as_llong());
      rl.LeftMargin = mar;
      rl.FirstMargin = mar + ind;
    }

    // The paragraph's default run format, for the bullet and the end mark.
    ppt::Font pfont;
    pfont.Name = font_name(chain.font_ref == "major" ? "+mj-lt" : "+mn-lt");
    if (chain.font_ref_color) {
      pfont.Color = *chain.font_ref_color;
    } else {
      pfont.Color.Type = ppt::msoColorTypeScheme;
      pfont.Color.SchemeColor = ppt::ppForeground;
      const std::string tx1 = cc.map.contains("tx1") ? cc.map.at("tx1") : "dk1";
      if (cc.theme && cc.theme->colors.contains(tx1)) pfont.Color.RGB = cc.theme->colors.at(tx1);
    }
    std::set<std::string> pdone;
    for (auto& n : levels) apply_run(Child(n, "defRPr"), pfont, pdone);

    // Bullets.
    auto& b = pf.Bullet;
    auto kind = find_child({"buNone", "buChar", "buAutoNum", "buBlip"});
    if (kind && Local(kind) != "buNone") {
      b.Visible = true;
      if (Local(kind) == "buChar") {
        b.Type = ppt::ppBulletUnnumbered;
        const auto u16 = plx::Utf8ToUtf16(kind.attribute("char").as_string("\xE2\x80\xA2"));
        b.Character = u16.empty() ? 0x2022 : u16[0];
      } else if (Local(kind) == "buAutoNum") {
        b.Type = ppt::ppBulletNumbered;
        b.StartValue = kind.attribute("startAt").as_int(1);
        static const std::vector<std::string_view> kStyles = {
            "alphaLcParenBoth", "alphaUcParenBoth", "alphaLcParenR", "alphaUcParenR", "alphaLcPeriod",
            "alphaUcPeriod", "arabicParenBoth", "arabicParenR", "arabicPeriod", "arabicPlain",
            "romanLcParenBoth", "romanUcParenBoth", "romanLcParenR", "romanUcParenR", "romanLcPeriod",
            "romanUcPeriod"};
        const auto it = std::find(kStyles.begin(), kStyles.end(), std::string_view(kind.attribute("type").as_string()));
        b.Style = it == kStyles.end() ? 0 : static_cast<int>(it - kStyles.begin());
        b.Number = b.StartValue + numbering[level]++;
      } else {
        b.Type = ppt::ppBulletPicture;
      }
      if (auto f = find_child({"buFont", "buFontTx"}); f && Local(f) == "buFont") {
        b.UseTextFont = false;
        b.FontName = font_name(f.attribute("typeface").as_string());
      }
      if (auto sz = find_child({"buSzPct", "buSzPts", "buSzTx"})) {
        if (Local(sz) == "buSzPct") b.RelativeSize = sz.attribute("val").as_double() / 100000.0;
        else if (Local(sz) == "buSzPts" && pfont.Size > 0) b.RelativeSize = sz.attribute("val").as_double() / 100.0 / pfont.Size;
      }
      if (auto c = find_child({"buClr", "buClrTx"}); c && Local(c) == "buClr") {
        b.UseTextColor = false;
        if (auto col = ColorIn(c, cc)) b.Color = *col;
      }
    } else {
      b.Visible = false;
      b.Type = ppt::ppBulletNone;
    }
    if (!b.Visible || b.Type != ppt::ppBulletNumbered) numbering.erase(level);
    body.paragraphs.push_back(para);

    // Runs, line breaks and fields.
    for (auto r : p.children()) {
      const auto k = Local(r);
      if (k != "r" && k != "br" && k != "fld") continue;
      auto rpr = Child(r, "rPr");
      ppt::Font f = pfont;
      std::set<std::string> done;
      apply_run(rpr, f, done);
      for (auto& n : levels) apply_run(Child(n, "defRPr"), f, done);
      std::u16string text = k == "br" ? std::u16string(u"\v") : plx::Utf8ToUtf16(Child(r, "t").text().as_string());
      // Breaks inside a run's text are the file's own; keep them as line breaks.
      for (auto& ch : text)
        if (ch == u'\r' || ch == u'\n') ch = u'\v';
      std::array<ppt::ActionSetting, 2> act;
      if (auto h = Child(rpr, "hlinkClick")) act[0] = ReadAction(page, h), any_action = true;
      if (auto h = Child(rpr, "hlinkMouseOver")) act[1] = ReadAction(page, h), any_action = true;
      if (body.chars.size() + text.size() >= pkg_.limits().max_text_units) {
        plx::Trace("pptx: a text too long for one frame is cut", page.part);
        break;
      }
      body.chars += text;
      body.fonts.insert(body.fonts.end(), text.size(), f);
      actions.insert(actions.end(), text.size(), act);
    }
    if (pi + 1 < paras.size()) {
      body.chars += u'\r';
      body.fonts.push_back(pfont);
      actions.emplace_back();
    } else {
      body.default_font = pfont;
      if (auto end = Child(p, "endParaRPr")) {
        std::set<std::string> done;
        apply_run(end, body.default_font, done);
      }
    }
  }
  if (any_action) body.actions = std::move(actions);
  frame.Invalidate();
}

}  // namespace

namespace {

// Runs the loader; what the model raises on a file it cannot hold is the file's fault.
void RunLoader(ppt::Presentation& into, LoadRecord& record) {
  try {
    Loader(into, record).Run();
  } catch (const PackageError&) {
    throw;
  } catch (const std::exception& e) {
    throw PackageError(record.package.name() + ": the presentation cannot be read (" + e.what() + ")");
  }
}

}  // namespace

std::shared_ptr<LoadRecord> LoadPresentation(ppt::Presentation& into, const std::filesystem::path& file,
                                             const Limits& limits) {
  auto record = std::make_shared<LoadRecord>(Package::Open(file, limits));
  RunLoader(into, *record);
  into.SetFullName(file);
  return record;
}

std::shared_ptr<LoadRecord> LoadPresentationBytes(ppt::Presentation& into, std::string bytes,
                                                  const std::string& name, const Limits& limits) {
  auto record = std::make_shared<LoadRecord>(Package::FromBytes(std::move(bytes), name, limits));
  RunLoader(into, *record);
  return record;
}

}  // namespace pptx
