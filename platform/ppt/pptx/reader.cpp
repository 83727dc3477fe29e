// Fills the object model from a package: presentation, designs, slides,
// shapes, text with its inherited styles, notes, tags, properties and the
// animation timeline. Pictures are decoded when first used.
#include <stb/stb_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/emf/player.h"
#include "platform/ppt/fields.h"
#include "platform/ppt/numbering.h"
#include "platform/ppt/patterns.h"
#include "platform/ppt/pptx/animation.h"
#include "platform/ppt/pptx/charts.h"
#include "platform/ppt/pptx/custom_geometry.h"
#include "platform/ppt/pptx/geometry.h"
#include "platform/ppt/pptx/jpeg_decode.h"
#include "platform/ppt/pptx/picture_decode.h"
#include "platform/ppt/pptx/record.h"
#include "platform/ppt/pptx/table_style.h"
#include "platform/ppt/pptx/text_body.h"
#include "platform/ppt/pptx/theme.h"
#include "platform/ppt/pptx/transitions.h"
#include "platform/ppt/pptx/xml.h"
#include "platform/ppt/render.h"

namespace pptx {

namespace {

using pugi::xml_node;
using DocPtr = std::shared_ptr<pugi::xml_document>;

// Plain division with no bound on the value, unlike the overload below. ReadPageSetup has tested
// the range before it comes here. At 12700 EMU to a point, a slide 9144000 EMU wide comes out as
// 720 points.
double Pt(long long emu) { return static_cast<double>(emu) / kEmuPerPoint; }
// A length attribute in EMU as points, bounded.
double Pt(const pugi::xml_attribute& emu) { return Num(emu, kMaxEmu) / kEmuPerPoint; }

// ---- Theme and colours ------------------------------------------------------------

std::int32_t HexColor(std::string_view hex) {
  // A value of another length than six digits gives 0, which is black. strtol stops at the first
  // character that is no hex digit, so the text decides how far it reads. "FF8000" becomes
  // 0xFF8000, split by the shifts into red 255, green 128 and blue 0.
  if (hex.size() != 6) return 0;
  const auto v = std::strtol(std::string(hex).c_str(), nullptr, 16);
  return ppt::RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// Sets the RGB value alone; type and scheme slot keep the defaults of ppt::ColorFormat.
// BaseColorOf uses it for the kinds of colour that have no tie to the theme's scheme.
ppt::ColorFormat RgbColor(std::int32_t rgb) {
  ppt::ColorFormat out;
  out.RGB = rgb;
  return out;
}

// A system colour depends on the machine that shows it, so the value the writing program last saw
// (lastClr) is taken. Without that attribute a window colour becomes white and other names black,
// which keeps text and ground apart.
std::int32_t SystemColor(const xml_node& el) {
  const bool window = std::string_view(el.attribute("val").value()) == "window";
  return HexColor(el.attribute("lastClr").as_string(window ? "FFFFFF" : "000000"));
}

std::int32_t PresetColor(const xml_node& el) {
  static const std::map<std::string_view, std::int32_t> kPreset = {
      {"black", 0}, {"white", ppt::RGB(255, 255, 255)}, {"red", ppt::RGB(255, 0, 0)},
      {"green", ppt::RGB(0, 128, 0)}, {"blue", ppt::RGB(0, 0, 255)}, {"yellow", ppt::RGB(255, 255, 0)},
      {"gray", ppt::RGB(128, 128, 128)}};
  // A name outside the table gives 0, the same value as "black", so a caller cannot tell an
  // unknown name from a real black.
  auto it = kPreset.find(el.attribute("val").as_string());
  return it == kPreset.end() ? 0 : it->second;
}

// The channels are in thousandths of a percent. Each is clamped to 0 … 1 and then cut, not
// rounded, to a byte: 50000 gives 0.5 * 255 = 127.5 and so 127.
std::int32_t ScRgbColor(const xml_node& el) {
  auto c = [&](const char* a) {
    return static_cast<int>(std::clamp(Num(el.attribute(a), 100000.0) / 100000.0, 0.0, 1.0) * 255);
  };
  return ppt::RGB(c("r"), c("g"), c("b"));
}

// A scheme colour keeps the slot of the page's scheme that shows it; its RGB
// comes through the colour map and the theme.
ppt::ColorFormat SchemeColor(const xml_node& el, const ColorContext& cc) {
  ppt::ColorFormat out;
  std::string name = el.attribute("val").as_string();
  if (name == "phClr") {
    // phClr stands for the colour of the reference that led here (see ReadStyleFill and ReadLine).
    // It is handed on whole, scheme slot included, before the element's own modifiers are applied
    // by ColorOf. Outside such a reference it is read as the text colour tx1.
    if (cc.placeholder) return *cc.placeholder;
    name = "tx1";
  }
  out.SchemeColor = SchemeSlotOf(cc, name);
  // A name that has no slot in the scheme is marked as a plain RGB colour, yet its value still
  // comes from the theme on the next line. Type and SchemeColor have to agree, since a scheme type
  // without a slot would name nothing.
  out.Type = out.SchemeColor != ppt::ppNotSchemeColor ? ppt::msoColorTypeScheme : ppt::msoColorTypeRGB;
  out.RGB = ThemeColor(cc, name);
  return out;
}

std::optional<ppt::ColorFormat> BaseColorOf(const xml_node& el, const ColorContext& cc) {
  const auto kind = Local(el);
  if (kind == "srgbClr") return RgbColor(HexColor(el.attribute("val").as_string()));
  if (kind == "sysClr") return RgbColor(SystemColor(el));
  if (kind == "schemeClr") return SchemeColor(el, cc);
  if (kind == "prstClr") return RgbColor(PresetColor(el));
  if (kind == "scrgbClr") return RgbColor(ScRgbColor(el));
  // An element that is no colour gives nullopt instead of black, which lets ColorIn step over
  // other children until it meets a real colour.
  return std::nullopt;
}

// The colour's modifiers in the file's order; alpha goes to *alpha when asked.
// A modified scheme colour is no longer one of the scheme's: it keeps its RGB.
void ApplyColorModifiers(const xml_node& el, ppt::ColorFormat& color, double* alpha) {
  bool changed = false;
  color.RGB = ModifiedColor(el, color.RGB, alpha, &changed);
  if (changed) {
    // Type and slot are reset together. If the slot stayed, the colour would still claim to be the
    // scheme's while its RGB had moved away from it.
    color.Type = ppt::msoColorTypeRGB;
    color.SchemeColor = ppt::ppNotSchemeColor;
  }
}

// A colour element (srgbClr, schemeClr, sysClr, prstClr, scrgbClr) with its
// modifiers; alpha goes to *alpha (0…1) when asked.
std::optional<ppt::ColorFormat> ColorOf(const xml_node& el, const ColorContext& cc, double* alpha = nullptr) {
  if (!el) return std::nullopt;
  auto color = BaseColorOf(el, cc);
  // When the element is no colour, *alpha is left as the caller set it. Callers therefore start it
  // at 1, so that a fill or shadow without a colour counts as opaque.
  if (color) ApplyColorModifiers(el, *color, alpha);
  return color;
}

// The colour child of a fill-like element (solidFill, buClr, fontRef …).
std::optional<ppt::ColorFormat> ColorIn(const xml_node& parent, const ColorContext& cc, double* alpha = nullptr) {
  if (!parent) return std::nullopt;
  // The first child that yields a colour ends the search; the order in the file decides, not the
  // kind of colour.
  for (auto c : parent.children())
    if (auto col = ColorOf(c, cc, alpha)) return col;
  return std::nullopt;
}

// What a blip asks of its picture's colours.
Recolor RecolorOf(const xml_node& blip, const ColorContext& cc) {
  // Starts from a Recolor that changes nothing and fills in what the blip names. AddPicture asks
  // any() afterwards and wraps the picture in a recolouring step if something was set.
  Recolor r;
  r.grey = static_cast<bool>(Child(blip, "grayscl"));
  if (auto duo = Child(blip, "duotone")) {
    std::vector<std::int32_t> tones;
    for (auto c : duo.children())
      if (auto color = ColorOf(c, cc)) tones.push_back(color->RGB);
    // Two tones need both ends, the first colour for the dark and the second for the light one. A
    // duotone with fewer readable colours is dropped, and colours after the second are not used.
    if (tones.size() >= 2) r.duotone = std::pair{tones[0], tones[1]};
  }
  if (auto change = Child(blip, "clrChange")) {
    if (auto from = ColorIn(Child(change, "clrFrom"), cc)) r.from = from->RGB;
    // The alpha belongs to the colour that is put in, so that a replaced colour can become clear:
    // clrTo with an alpha of 0 makes the matching pixels invisible. It is stored together with the
    // colour, as Recolor::any() asks for both from and to before a change counts.
    double alpha = 1;
    if (auto to = ColorIn(Child(change, "clrTo"), cc, &alpha)) {
      r.to = to->RGB;
      r.to_alpha = alpha;
    }
  }
  // Brightness and contrast, in thousandths of a percent either way.
  if (auto lum = Child(blip, "lum")) {
    // The share is signed: bright="20000" gives 0.2, a fifth of the way to white, and "-20000"
    // gives -0.2, as far towards black. The clamp holds both values in the range that Recolor
    // states.
    r.bright = std::clamp(Num(lum.attribute("bright"), 100000.0) / 100000.0, -1.0, 1.0);
    r.contrast = std::clamp(Num(lum.attribute("contrast"), 100000.0) / 100000.0, -1.0, 1.0);
  }
  // A biLevel element that names no threshold gets 50000, which is 0.5, the middle of the
  // luminance range.
  if (auto bi = Child(blip, "biLevel"))
    r.threshold = std::clamp(Num(bi.attribute("thresh"), 100000.0, 50000.0) / 100000.0, 0.0, 1.0);
  // The picture's own transparency, in thousandths of a percent of opacity.
  if (auto fix = Child(blip, "alphaModFix"))
    r.alpha = std::clamp(Num(fix.attribute("amt"), 100000.0, 100000.0) / 100000.0, 0.0, 1.0);
  return r;
}

// ---- Images ------------------------------------------------------------------------

// The image of a picture part; nullopt for bytes that are no picture or claim
// more than 64 million pixels.
std::optional<ppt::Image> DecodeMetafile(const std::string& bytes,
                                         std::vector<std::string>* simplified) {
  // Draws an EMF or WMF into pixels. The test of the bytes comes first, so other data returns
  // quietly, while a metafile that fails to play leaves a trace with its reason.
  if (!plx::emf::IsMetafile(bytes)) return std::nullopt;
  // Drawn at twice its size, so that it stays sharp when the slide enlarges it.
  auto played = plx::emf::PlayMetafile(bytes, 2);
  if (!played) {
    plx::Trace("pptx: a metafile picture cannot be drawn", played.Reason());
    return std::nullopt;
  }
  // The caller's list is replaced, not added to. Callers that gather other losses have to add them
  // after this call, as AddPicture and ReadLegacyPreview do.
  if (simplified) *simplified = played->simplified;
  return ppt::Image{played->width, played->height, std::move(played->rgba)};
}

// The size of a picture DecodeImage (below) takes to the JPEG decoder first:
// a JPEG of a size it accepts; nullopt for other bytes.
std::optional<std::pair<int, int>> JpegFirst(const std::string& bytes) {
  // A JPEG starts with the bytes FF D8. This cheap look at the first bytes turns other formats
  // away before stb parses a header.
  if (bytes.size() < 3 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
      static_cast<unsigned char>(bytes[1]) != 0xD8)
    return std::nullopt;
  int w = 0, h = 0, n = 0;
  // stb takes the length as an int, so a larger buffer is cut to INT32_MAX instead of wrapping to
  // a negative length.
  const int len = static_cast<int>(std::min<std::size_t>(bytes.size(), INT32_MAX));
  // The header is enough to refuse a picture before its pixels take memory. The width is widened
  // before the product, which would overflow an int at 65536 by 65536. The limit is 64 << 20 =
  // 67108864 pixels, so 8192 by 8192 still passes.
  if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), len, &w, &h, &n) ||
      w <= 0 || h <= 0 || static_cast<long long>(w) * h > (64LL << 20))
    return std::nullopt;
  return std::pair{w, h};
}

// Enough of a picture's part to read its size from its header: a small part
// whole (read once, kept for its drawing), else its first 64 KB, or the whole
// part when the size is not within them (a JPEG whose metadata comes first).
std::string HeaderOf(const Package& pkg, const std::string& part) {
  constexpr std::size_t kHead = 64 * 1024;
  // The size decides between the whole part and a prefix. A prefix counts as enough when stb can
  // read the dimensions from it; otherwise the full part is read, which costs more but gives the
  // same answer for a header that lies further in.
  if (pkg.PartSize(part) <= static_cast<std::int64_t>(kHead)) return pkg.Read(part);
  std::string head = pkg.ReadPrefix(part, kHead);
  int w = 0, h = 0, n = 0;
  if (stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(head.data()), static_cast<int>(head.size()), &w, &h, &n))
    return head;
  return pkg.Read(part);
}

// The rows of a picture JpegFirst accepts, as they are decoded.
bool JpegRows(const std::string& bytes, const ppt::PictureData::RowSink& row) {
  // The JpegFirst test keeps this path in step with DecodeImage: a picture that is refused there
  // for its size must not come out here row by row. False tells the caller that no full set of
  // rows was delivered.
  return JpegFirst(bytes) && DecodeJpegRows(bytes, row);
}

// Tries the decoders in turn. TIFF and PDF come first and give nullopt for other bytes. What stb
// does not recognise either may still be a metafile. For the formats stb knows, the size is tested
// before a pixel buffer is made, then the JPEG decoder gets its chance, and stb decodes the rest.
std::optional<ppt::Image> DecodeImage(const std::string& bytes) {
  if (auto tiff = DecodeTiff(bytes)) return tiff;
  if (auto pdf = DecodePdf(bytes)) return pdf;
  int w = 0, h = 0, n = 0;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int len = static_cast<int>(std::min<std::size_t>(bytes.size(), INT32_MAX));
  // This runs when a picture is first used and no shape is at hand to record losses on, so the
  // list of simplified drawing is not asked for. Shapes that need that list go through
  // MetafilePicture.
  if (!stbi_info_from_memory(data, len, &w, &h, &n)) return DecodeMetafile(bytes, nullptr);
  if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > (64LL << 20)) return std::nullopt;
  if (auto jpeg = DecodeJpeg(bytes)) return jpeg;
  // The last argument asks stb for four channels whatever the file has; n still reports the file's
  // own number and must not be used for the size. A picture of 100 by 50 pixels therefore fills
  // 100 * 50 * 4 = 20000 bytes.
  stbi_uc* px = stbi_load_from_memory(data, len, &w, &h, &n, 4);
  if (!px) return std::nullopt;
  ppt::Image img;
  img.width = w;
  img.height = h;
  // The pixels are copied because the buffer belongs to stb and has to go back through
  // stbi_image_free, so the image cannot take it over.
  img.rgba.assign(px, px + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(px);
  return img;
}

// ---- Tables of names ---------------------------------------------------------------

int PlaceholderTypeOf(std::string_view type, bool vertical) {
  // The upright form exists for titles, bodies and objects; for the other types the flag makes no
  // difference. A type that is not listed ends up as an object placeholder at the bottom.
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
// The type of a p:ph element ("obj" when it names none).
int PlaceholderTypeOf(const xml_node& ph) {
  // A ph element without a type is an object placeholder by the file format, so "obj" is passed
  // on. FindPlaceholder uses the same default, and the two have to agree for inheritance to work.
  return PlaceholderTypeOf(ph.attribute("type").as_string("obj"), std::string_view(ph.attribute("orient").as_string()) == "vert");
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
  // Names that are not in the table become a custom layout. LayoutFor relies on this: it passes
  // "cust" for a layout without a type, and that name is not listed either.
  auto it = kLayouts.find(type);
  return it == kLayouts.end() ? ppt::ppLayoutCustom : it->second;
}

// The file knows more dash names than the model has styles, so some share one: "dash" and
// "sysDash" both become msoLineDash. A missing or unknown name gives a solid line.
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
// The three results are passed in because widths and lengths have separate constants in the model;
// ReadArrowhead calls this once for each. An absent attribute arrives as an empty text and gives
// the medium size.
int ArrowSizeOf(std::string_view v, int narrow, int medium, int wide) {
  return v == "sm" ? narrow : v == "lg" ? wide : medium;
}


// 1 is slow, 2 medium and 3 fast. A text that is neither "slow" nor "med" counts as fast.
int TransitionSpeedOf(std::string_view spd) { return spd == "slow" ? 1 : spd == "med" ? 2 : 3; }

// The entry effect of a transition element (fade, wipe …), nullopt for one
// the model cannot hold.
std::optional<std::int32_t> TransitionEffectOf(const xml_node& e) {
  const auto k = Local(e);
  const std::string_view dir = e.attribute("dir").as_string();
  const bool black = BoolAttr(e, "thruBlk", false);
  if (k == "fade") return black ? ppt::ppEffectCutThroughBlack : ppt::ppEffectFade;
  if (k == "cut") return black ? ppt::ppEffectCutThroughBlack : ppt::ppEffectCut;
  if (k == "dissolve") return ppt::ppEffectDissolve;
  if (k == "random") return ppt::ppEffectRandom;
  if (k == "wipe") return dir == "l" ? ppt::ppEffectWipeLeft : dir == "u" ? ppt::ppEffectWipeUp : dir == "r" ? ppt::ppEffectWipeRight : ppt::ppEffectWipeDown;
  if (k == "cover") return dir == "u" ? ppt::ppEffectCoverUp : dir == "r" ? ppt::ppEffectCoverRight : dir == "d" ? ppt::ppEffectCoverDown : ppt::ppEffectCoverLeft;
  if (k == "blinds") return dir == "vert" ? ppt::ppEffectBlindsVertical : ppt::ppEffectBlindsHorizontal;
  if (k == "checker") return dir == "vert" ? ppt::ppEffectCheckerboardDown : ppt::ppEffectCheckerboardAcross;
  if (k == "randomBar") return dir == "vert" ? ppt::ppEffectRandomBarsVertical : ppt::ppEffectRandomBarsHorizontal;
  if (k == "zoom") return dir == "in" ? ppt::ppEffectBoxIn : ppt::ppEffectBoxOut;
  if (k == "split") return ppt::ppEffectSplitHorizontalOut;
  return std::nullopt;
}

// The built-in document property a core property element fills ("" for none).
std::string_view BuiltInPropertyOf(std::string_view core) {
  static const std::map<std::string_view, std::string_view> kNames = {
      {"title", "Title"}, {"subject", "Subject"}, {"creator", "Author"}, {"created", "Creation Date"},
      {"keywords", "Keywords"}, {"description", "Comments"}, {"lastModifiedBy", "Last Author"}};
  auto it = kNames.find(core);
  // Core elements without a counterpart give an empty name, which ReadCoreProperties passes over
  // without a trace.
  return it == kNames.end() ? std::string_view() : it->second;
}

// The property type of a custom property's value element (vt:i4, vt:lpwstr …);
// 0 for a kind the model cannot hold.
int CustomPropertyTypeOf(std::string_view kind) {
  // Numbers of 64 bits (i8, ui8) are listed as floats because the model's number is an int32 (see
  // CustomPropertyValue) and could not hold them. As a double they stay exact up to 2 to the power
  // of 53.
  static const std::map<std::string_view, int> kTypes = {
      {"i1", ppt::msoPropertyTypeNumber}, {"i2", ppt::msoPropertyTypeNumber}, {"i4", ppt::msoPropertyTypeNumber},
      {"int", ppt::msoPropertyTypeNumber}, {"ui1", ppt::msoPropertyTypeNumber}, {"ui2", ppt::msoPropertyTypeNumber},
      {"ui4", ppt::msoPropertyTypeNumber}, {"uint", ppt::msoPropertyTypeNumber},
      {"r4", ppt::msoPropertyTypeFloat}, {"r8", ppt::msoPropertyTypeFloat}, {"decimal", ppt::msoPropertyTypeFloat},
      {"i8", ppt::msoPropertyTypeFloat}, {"ui8", ppt::msoPropertyTypeFloat},
      {"bool", ppt::msoPropertyTypeBoolean}, {"filetime", ppt::msoPropertyTypeDate}, {"date", ppt::msoPropertyTypeDate},
      {"lpwstr", ppt::msoPropertyTypeString}, {"lpstr", ppt::msoPropertyTypeString}, {"bstr", ppt::msoPropertyTypeString}};
  auto it = kTypes.find(kind);
  return it == kTypes.end() ? 0 : it->second;
}

// The type has to be one that CustomPropertyTypeOf gave, as it decides which alternative of the
// value is filled. Dates take the default branch and stay the text the file holds. A boolean is
// true for "true" and "1" and false for other texts.
ppt::PropertyValue CustomPropertyValue(int type, const xml_node& v) {
  const std::string text = v.text().as_string();
  switch (type) {
    case ppt::msoPropertyTypeNumber: return static_cast<std::int32_t>(v.text().as_llong());
    case ppt::msoPropertyTypeFloat: return v.text().as_double();
    case ppt::msoPropertyTypeBoolean: return text == "true" || text == "1";
    default: return text;
  }
}

// ---- Text styles -------------------------------------------------------------------

// The list-style levels a paragraph's properties are looked up in, most
// specific first (shape, layout placeholder, master placeholder, master or
// presentation default styles).
struct StyleChain {
  // Some entries may be empty nodes, for a shape without a list style for instance. They are kept
  // so that positions stay aligned with base_lists; Level gives an empty node for them and the
  // lookups step over it.
  std::vector<xml_node> lists;  // lstStyle / titleStyle / bodyStyle / defaultTextStyle …
  // Set from a shape's fontRef, or from a table style's text colour for cells. When present it
  // shuts out the colours of the lists from base_lists on, as TextReader::ApplyLevels does.
  std::optional<ppt::ColorFormat> font_ref_color;  // the shape style's font colour
  // The lists from this index on (the master's and the presentation's
  // defaults) yield their text colour to the style's font colour.
  std::size_t base_lists = static_cast<std::size_t>(-1);
  std::optional<bool> bold, italic;                // a table style's text
  std::string font_ref;                            // "major" / "minor" / ""
  // Nearest first, as ChainFor adds the layout's placeholder before the master's; BodyPropertiesOf
  // looks here for what the shape's own bodyPr does not say.
  std::vector<xml_node> body_props;                // bodyPr of the placeholders inherited from
  // Levels count from 1, so level 2 looks for "lvl2pPr". The first level alone falls back to the
  // list's defPPr; deeper levels without an element of their own give an empty node.
  xml_node Level(const xml_node& list, int level) const {
    if (!list) return {};
    const std::string name = "lvl" + std::to_string(level) + "pPr";
    if (auto n = Child(list, name)) return n;
    return level == 1 ? Child(list, "defPPr") : xml_node();
  }
};

// ---- Pages ----------------------------------------------------------------------------

struct MasterInfo {
  std::string part;
  // Has to live as long as this record, because the style nodes below point into it and
  // FindPlaceholder searches it again for later layouts and slides.
  DocPtr doc;
  Theme theme;
  // Its theme pointer refers to the theme field above. The record must therefore stay at one
  // address, which masters_ ensures by holding it through a unique_ptr. Pages copy these colours
  // and may then override their map without touching the master.
  ColorContext colors;
  std::shared_ptr<ppt::Master> master;
  ppt::Design* design = nullptr;
  // Nodes inside doc: the text styles that ChainFor adds for titles, for bodies and for the
  // remaining text.
  xml_node title_style, body_style, other_style;
  ppt::FillFormat background;
  bool has_background = false;
};

// One layout part as slides need it while they are read: its document for placeholder lookups, its
// background for slides that bring none, and the model object they are tied to. LayoutFor makes it
// once and keeps it in layouts_.
struct LayoutInfo {
  std::string part;
  DocPtr doc;
  MasterInfo* master = nullptr;
  int layout = ppt::ppLayoutCustom;
  ppt::FillFormat background;
  bool has_background = false;
  bool show_master_shapes = true;
  std::shared_ptr<ppt::CustomLayout> object;  // the model's layout
};

// The notes master: where the placeholders of notes pages take their boxes
// and text styles from.
struct NotesMasterInfo {
  // Kept for the placeholder lookups and for the style node below, which points into it. The notes
  // master gets no object in the model; its boxes and styles are looked up here.
  DocPtr doc;
  Theme theme;
  ColorContext colors;
  xml_node style;  // notesStyle
};

// Where the shapes being read belong and how to look things up for them.
struct Page {
  // The part whose relationships the r:id values on this page refer to. ReadDiagramDrawing
  // replaces it in a copy of the page, since a drawing part has relationships of its own.
  std::string part;
  ppt::SlideBase* base = nullptr;
  // Set for slides. For a layout's own page it stays null, so that its placeholders inherit from
  // the master directly.
  LayoutInfo* layout = nullptr;                // slides only
  MasterInfo* master = nullptr;                // the slide master (of a notes page: its slide's)
  const NotesMasterInfo* notes_master = nullptr;  // notes pages only
  const Theme* theme = nullptr;                // fonts and effect styles
  ColorContext colors;
  bool is_master = false, is_notes = false;
  // Shapes by the id the file gives them. ReadNonVisual fills it and ReadTiming uses it to find
  // the targets of animations. When an id occurs twice, the shape read later takes the entry.
  std::map<long long, ppt::ShapePtr> by_id;
  // Counts elements across nested groups, controls and diagram drawings, so that the limit holds
  // for the page as a whole and not for one level of it.
  int shape_count = 0;
};

// A part a placeholder inherits from: its placeholders are matched by index
// and then type (a layout), or by type only (a master).
struct Inherited {
  DocPtr doc;
  bool by_type_only = false;
};

// child EMU -> slide EMU
struct Transform {
  // A point x becomes x * sx + dx, and y likewise. The defaults leave coordinates as they are,
  // which is what an empty {} means at the calls for a page's top level.
  double sx = 1, sy = 1, dx = 0, dy = 0;
};

// A box in points.
struct Box {
  double left = 0, top = 0, width = 0, height = 0;
};

// What sp, pic and cxnSp elements share: their parts, placeholder and box.
struct ShapeParts {
  // Nodes into the page's document, valid while that document is open. A part the element lacks is
  // an empty node. xfrm may come from the layout's or master's placeholder instead (see PartsOf).
  xml_node el, nv, sppr, style, ph, xfrm, prst;
  Box box;
};

// ---- Shapes of each kind (what needs no loader) ----------------------------------------

bool IsLine(const ppt::Shape& s) { return s.type_raw() == ppt::msoLine || s.is_connector_raw(); }

// The file counts angles in 60000ths of a degree: 5400000 is 90. fmod turns a full turn of
// 21600000 into 0 and keeps the sign of a negative angle.
double RotationOf(const xml_node& xfrm) {
  return std::fmod(Num(xfrm.attribute("rot"), 21600000.0) / 60000.0, 360.0);
}

// A line's begin and end as the flips of its box put them.
struct Ends {
  double x1, y1, x2, y2;
};
// A line is stored as a box plus flips, while the model wants its two ends. With left 10 and width
// 50, a line flipped sideways begins at x = 60 and ends at 10. This is why FinishShape must not
// set the flips again for lines.
Ends EndsOf(const ShapeParts& sp) {
  const bool hflip = BoolAttr(sp.xfrm, "flipH", false), vflip = BoolAttr(sp.xfrm, "flipV", false);
  const Box& b = sp.box;
  return {hflip ? b.left + b.width : b.left, vflip ? b.top + b.height : b.top,
          hflip ? b.left : b.left + b.width, vflip ? b.top : b.top + b.height};
}

ppt::ShapePtr AddPlaceholderShape(const ShapeParts& sp, ppt::Shapes& into) {
  return into.AddPlaceholder(PlaceholderTypeOf(sp.ph), sp.box.left, sp.box.top, sp.box.width, sp.box.height);
}

// Made with horizontal text; the direction the file asks for arrives later with the body
// properties.
ppt::ShapePtr AddTextboxShape(const ShapeParts& sp, ppt::Shapes& into) {
  return into.AddTextbox(ppt::msoTextOrientationHorizontal, sp.box.left, sp.box.top, sp.box.width, sp.box.height);
}

ppt::ShapePtr AddLineShape(const ShapeParts& sp, ppt::Shapes& into) {
  const auto e = EndsOf(sp);
  return into.AddLine(e.x1, e.y1, e.x2, e.y2);
}

ppt::ShapePtr AddPresetShape(const ShapeParts& sp, ppt::Shapes& into) {
  const std::string prst = sp.prst.attribute("prst").as_string();
  // An element without a preset geometry becomes a rectangle without a word. A preset that
  // AutoShapeOf does not know gives 0, is traced and becomes a rectangle too; KeepPresetOutline
  // later records that loss on the shape.
  int type = sp.prst ? AutoShapeOf(prst) : ppt::msoShapeRectangle;
  if (type == 0) {
    plx::Trace("pptx: a preset shape the model does not know, kept as a rectangle", prst);
    type = ppt::msoShapeRectangle;
  }
  return into.AddShape(type, sp.box.left, sp.box.top, sp.box.width, sp.box.height);
}

// Custom geometry: its outlines with their guides evaluated for the box.
ppt::ShapePtr AddFreeform(const xml_node& cust, const ShapeParts& sp, ppt::Shapes& into) {
  // The shape starts as a rectangle because AddShape takes a preset, and is then turned into a
  // freeform. The outline's guides are worked out in EMU, so the box, already in points, is
  // multiplied back before it is passed on.
  auto s = into.AddShape(ppt::msoShapeRectangle, sp.box.left, sp.box.top, sp.box.width, sp.box.height);
  s->SetType(ppt::msoFreeform);
  s->SetAutoShapeType(ppt::msoShapeNotPrimitive);
  s->Path = ReadCustomGeometry(cust, sp.box.width * kEmuPerPoint, sp.box.height * kEmuPerPoint);
  return s;
}

// Text boxes, placeholders and pictures (their frame) keep the outline their
// file gives them; a preset that pictures draw only as its box is recorded
// as such.
void KeepPresetOutline(const ShapeParts& sp, ppt::Shape& s) {
  const int kind = s.type_raw();
  if (!sp.prst || IsLine(s) ||
      (kind != ppt::msoAutoShape && kind != ppt::msoTextBox && kind != ppt::msoPlaceholder &&
       kind != ppt::msoPicture && kind != ppt::msoLinkedPicture))
    return;
  // A placeholder that holds a picture, table or other content keeps that content's form; the
  // preset matters when it holds a plain shape.
  if (kind == ppt::msoPlaceholder && s.contained_type_raw() != ppt::msoAutoShape) return;
  const std::string prst = sp.prst.attribute("prst").as_string();
  const int type = AutoShapeOf(prst);
  // Setting the type comes before ReadAdjustments in FinishShape, which converts the adjustment
  // values by the type it finds on the shape. A type that is already right is left alone.
  if (type > 0 && type != s.auto_shape_type_raw()) s.SetAutoShapeType(type);
  // Both a name the model does not know and a preset it knows but cannot draw are reported, as
  // either one ends up drawn as a box.
  if (type == 0 || !ppt::IsPresetDrawn(type))
    s.AddLoss("preset outline \"" + prst + "\" drawn as a rectangle");
}

// An sp element: a placeholder, text box, line, freeform or preset shape.
ppt::ShapePtr AddSpShape(const ShapeParts& sp, ppt::Shapes& into) {
  const std::string_view prst = sp.prst.attribute("prst").as_string();
  // The order of these tests matters. A placeholder stays one even when it is also marked as a
  // text box or carries a line preset, and the text box mark in turn comes before the geometry.
  if (sp.ph) return AddPlaceholderShape(sp, into);
  if (BoolAttr(Child(sp.nv, "cNvSpPr"), "txBox", false)) return AddTextboxShape(sp, into);
  if (prst == "line" || prst == "straightConnector1") return AddLineShape(sp, into);
  if (auto cust = Child(sp.sppr, "custGeom")) return AddFreeform(cust, sp, into);
  return AddPresetShape(sp, into);
}

ppt::ShapePtr AddConnectorShape(const ShapeParts& sp, ppt::Shapes& into) {
  const std::string_view prst = sp.prst.attribute("prst").as_string();
  // The file numbers its connectors by their bends, as in "bentConnector3", so the beginning of
  // the name is enough for the type. Other presets, and an element without one, give a straight
  // connector.
  const int type = prst.starts_with("bentConnector") ? ppt::msoConnectorElbow
                   : prst.starts_with("curvedConnector") ? ppt::msoConnectorCurve
                                                         : ppt::msoConnectorStraight;
  const auto e = EndsOf(sp);
  auto s = into.AddConnector(type, e.x1, e.y1, e.x2, e.y2);
  // As many bends as the preset has, halfway until the file moves them.
  s->Adjustments().values().assign(ConnectorAdjustmentCount(prst), 0.5);
  auto cnv = Child(sp.nv, "cNvCxnSpPr");
  auto& cf = s->ConnectorFormat();
  // Records that an end is attached, not to which shape or site it is attached.
  cf.BeginConnected = static_cast<bool>(Child(cnv, "stCxn"));
  cf.EndConnected = static_cast<bool>(Child(cnv, "endCxn"));
  return s;
}

// The movie or sound element of a pic's non-visual properties.
xml_node MediaElementOf(const xml_node& nv) {
  // The empty node at the end is how ReadPic tells an ordinary picture from a movie or sound, as
  // files write all three as pic elements.
  for (auto c : Path(nv, {"nvPr"}).children()) {
    const auto k = Local(c);
    if (k == "videoFile" || k == "audioFile" || k == "wavAudioFile" || k == "quickTimeFile") return c;
  }
  return {};
}

// A picture's size in pixels, from its image's header (96 pixels make an inch).
struct PixelSize {
  int width = 0, height = 0;
};

// A blipFill's blip: its own, or where alternate content offers pictures,
// its fallback's (the form every reader takes; a choice may name one this
// model cannot draw), else its first choice's.
xml_node BlipOf(const xml_node& blip_fill) {
  if (auto blip = Child(blip_fill, "blip")) return blip;
  const auto alt = Child(blip_fill, "AlternateContent");
  if (auto blip = Path(alt, {"Fallback", "blip"})) return blip;
  return Path(alt, {"Choice", "blip"});
}

// Cropping: the file gives fractions of the picture, the model points of the
// picture at its own size. Without a readable header the picture's size on
// the slide, uncropped, stands in for it.
void ReadPictureFormat(const xml_node& blip_fill, const Recolor& recolor, const Box& box,
                       std::optional<PixelSize> pixels, ppt::PictureFormat& pf) {
  if (auto src = Child(blip_fill, "srcRect")) {
    auto side = [&](const char* name) {
      // 100000 stands for the whole side, so l="25000" gives 0.25. The bound lets a value reach a
      // thousand times the picture, and negative values pass, which mean a margin around the
      // picture instead of a crop.
      return Num(src.attribute(name), 100000.0 * 1000) / 100000.0;
    };
    const double l = side("l"), t = side("t"), r = side("r"), b = side("b");
    // Works back from the part that is seen to the whole side: 300 points shown with a quarter
    // cropped give 300 / 0.75 = 400. If the crops add up to the whole side or more, the division
    // would blow up or turn negative, so the shown size is used.
    auto own = [](double shown, double cropped) {
      return cropped < 1 ? shown / (1 - cropped) : shown;
    };
    // A pixel is three quarters of a point, as 96 pixels and 72 points both make an inch. A
    // picture 800 pixels wide is 600 points, and a left crop of 0.1 then becomes 60 points.
    const double width = pixels ? pixels->width * 0.75 : own(box.width, l + r);
    const double height = pixels ? pixels->height * 0.75 : own(box.height, t + b);
    pf.CropLeft = l * width;
    pf.CropTop = t * height;
    pf.CropRight = r * width;
    pf.CropBottom = b * height;
  }
  // The black and white test comes second on purpose of order: when the blip asks for both, the
  // threshold decides the type that is kept.
  if (recolor.grey) pf.ColorType = ppt::msoPictureGrayscale;
  if (recolor.threshold) pf.ColorType = ppt::msoPictureBlackAndWhite;
  // The model's scale: 0.5 unchanged, 0 and 1 the ends.
  pf.Brightness = 0.5 + recolor.bright / 2;
  // Moves the range -1 … 1 onto 0 … 1: a contrast of 0.2 is kept as 0.6, and 0 as the unchanged
  // 0.5.
  pf.Contrast = 0.5 + recolor.contrast / 2;
}

// The file's adjustments replace the preset's defaults guide by guide, in
// the model's form.
void ReadAdjustments(const xml_node& prst, ppt::Shape& s) {
  auto& adj = s.Adjustments().values();
  const int type = s.auto_shape_type_raw();
  // The preset's defaults are first turned into the file's units, so that the file's values can be
  // laid over them one by one. A guide the file does not name thus keeps its default when the list
  // is converted back at the end.
  auto file = AdjustmentsToFile(type, adj);
  for (auto gd : Child(prst, "avLst").children()) {
    const int index = AdjustmentIndex(gd.attribute("name").as_string());
    const std::string fmla = gd.attribute("fmla").as_string();
    // Literal values of the form "val 50000" are taken. A guide with another formula, or a name
    // that is no adjustment, is passed over and its default stays.
    if (index < 0 || !fmla.starts_with("val ")) continue;
    const double v = std::atof(fmla.c_str() + 4);
    // atof also accepts words such as "inf" and "nan"; a value like that would spread through the
    // outline's geometry.
    if (!std::isfinite(v)) continue;
    // A guide may lie beyond the defaults: with one value present and index 2 given, the list
    // grows to three, and the gap is filled with 0.
    if (static_cast<std::size_t>(index) >= file.size()) file.resize(index + 1, 0.0);
    file[index] = v;
  }
  adj = AdjustmentsFromFile(type, file);
}

// A group takes the box its file gives it; its items stay where they are.
void PlaceGroup(ppt::Shape& group, const Box& box) {
  const double dx = box.left - group.left_geom(), dy = box.top - group.top_geom();
  // MoveBy on the group carries its items along, so they are moved back by the same amount. A
  // group going from left 10 to 15 moves everything by 5 and then its items by -5, which leaves
  // them where their own coordinates put them.
  group.MoveBy(dx, dy);
  for (auto& item : group.GroupItems().list()) item->MoveBy(-dx, -dy);
  group.SetBoxSize(box.width, box.height);
}

// The transform from a group's child coordinates to its parent's: off +
// (x - chOff) * ext / chExt, then the outer transform.
Transform ChildTransform(const xml_node& xfrm, const Transform& tf) {
  auto off = Child(xfrm, "off"), ext = Child(xfrm, "ext"), choff = Child(xfrm, "chOff"), chext = Child(xfrm, "chExt");
  const double cx = Num(ext.attribute("cx"), kMaxEmu), cy = Num(ext.attribute("cy"), kMaxEmu);
  const double ccx = Num(chext.attribute("cx"), kMaxEmu), ccy = Num(chext.attribute("cy"), kMaxEmu);
  // A child extent of zero keeps the scale at 1, as there is nothing to divide by. With ext 2000
  // over chExt 1000 the scale is 2.
  const double ssx = ccx > 0 ? cx / ccx : 1, ssy = ccy > 0 ? cy / ccy : 1;
  const double gdx = Num(off.attribute("x"), kMaxEmu) - Num(choff.attribute("x"), kMaxEmu) * ssx;
  const double gdy = Num(off.attribute("y"), kMaxEmu) - Num(choff.attribute("y"), kMaxEmu) * ssy;
  // The group's own step is applied first and the outer transform to its result, multiplied out
  // into one scale and one offset. With scale 2, off 1000 and chOff 0, a child at 100 lands at
  // 1200 in the parent before the outer transform.
  return {tf.sx * ssx, tf.sy * ssy, tf.sx * gdx + tf.dx, tf.sy * gdy + tf.dy};
}

// Turns a box in the coordinates of its parent into points on the slide. An x of 914400 under the
// default transform gives 72. Negative widths and heights become 0, and the result is bounded once
// more after scaling.
Box Geometry(const xml_node& xfrm, const Transform& tf) {
  auto off = Child(xfrm, "off"), ext = Child(xfrm, "ext");
  const double x = Num(off.attribute("x"), kMaxEmu), y = Num(off.attribute("y"), kMaxEmu);
  const double cx = Num(ext.attribute("cx"), kMaxEmu), cy = Num(ext.attribute("cy"), kMaxEmu);
  // A group's scale can carry a child far out: the box is bounded again.
  const double limit = kMaxEmu / kEmuPerPoint;
  return {Bounded((x * tf.sx + tf.dx) / kEmuPerPoint, limit),
          Bounded((y * tf.sy + tf.dy) / kEmuPerPoint, limit),
          Bounded(std::max(0.0, cx * tf.sx / kEmuPerPoint), limit),
          Bounded(std::max(0.0, cy * tf.sy / kEmuPerPoint), limit)};
}

// The oleObj element of a graphic frame, inside or outside alternate content.
xml_node OleObjectOf(const xml_node& data) {
  // The direct child is preferred; the fallback of alternate content is looked at when there is
  // none. AddFrameContent and ReadFrameContent both come through here, so they agree on the object
  // they mean.
  if (auto ole = Child(data, "oleObj")) return ole;
  return Path(data, {"AlternateContent", "Fallback", "oleObj"});
}

// A table frame's grid, rows and cells; the cells' fills, borders and text
// are read by the loader.
struct TableGrid {
  std::vector<double> widths;
  std::vector<xml_node> rows;
};
TableGrid GridOf(const xml_node& tbl) {
  TableGrid g;
  for (auto c : Child(tbl, "tblGrid").children()) g.widths.push_back(Pt(c.attribute("w")));
  // Rows are siblings of the table's properties and grid, so they are picked by name.
  for (auto r : tbl.children())
    if (Local(r) == "tr") g.rows.push_back(r);
  return g;
}

// ---- The loader ---------------------------------------------------------------------

class Loader {
 public:
  // rec_ refers into record_, and pkg_ into rec_. Members are set up in the order of their
  // declaration, so record_ has to stay declared before rec_ and rec_ before pkg_; otherwise a
  // reference would be bound through something not yet made.
  Loader(ppt::Presentation& p, std::shared_ptr<LoadRecord> rec)
      : p_(p), record_(std::move(rec)), rec_(*record_), pkg_(rec_.package) {}
  void Run();

 private:
  friend class TextReader;
  [[noreturn]] void Fail(const std::string& what) const { throw PackageError(pkg_.name() + ": " + what); }
  // Presentation.
  void ReadPageSetup(const xml_node& pres);
  std::vector<std::pair<std::string, std::int32_t>> SlideOrder(const xml_node& pres);
  void ReadShowSettings();
  void ReadProperties();
  void ReadCoreProperties();
  void ReadCustomProperties();
  // Masters, layouts and notes masters, each read once.
  Theme ReadTheme(const std::string& part);
  MasterInfo& MasterFor(const std::string& part);
  void ReadMasterLook(MasterInfo& m, const xml_node& root);
  LayoutInfo* LayoutFor(const std::string& part);
  void ReadLayoutObject(LayoutInfo& l, const xml_node& root);
  void ReadLayoutsOf(MasterInfo& m, const xml_node& root);
  const NotesMasterInfo* NotesMasterFor(const std::string& notes_part);
  // Slides and notes.
  void ReadSlide(const std::string& part, std::int32_t id);
  ppt::SlidePtr AddSlide(const std::string& part, std::int32_t id);
  Page SlidePage(const std::string& part, ppt::Slide& slide, const xml_node& root);
  void ReadSlideBackground(const Page& page, const xml_node& csld, ppt::Slide& slide);
  void ReadTransition(const xml_node& root, ppt::Slide& slide);
  void ReadHeadersFooters(const Page& page, const pugi::xml_document& doc, ppt::Slide& slide);
  void ReadNotes(ppt::Slide& slide, const std::string& part, MasterInfo* master);
  void NameSlideJumps();
  // Shapes.
  void ReadShapes(Page& page, const xml_node& tree, ppt::Shapes& into, const Transform& tf, int depth,
                  std::vector<ppt::ShapePtr>* made);
  ppt::ShapePtr ReadShape(Page& page, const xml_node& el, ppt::Shapes& into, const Transform& tf, int depth);
  ppt::ShapePtr ReadSp(Page& page, const xml_node& el, ppt::Shapes& into, const Transform& tf);
  ppt::ShapePtr ReadPic(Page& page, const xml_node& el, ppt::Shapes& into, const Transform& tf);
  ppt::ShapePtr ReadCxnSp(Page& page, const xml_node& el, ppt::Shapes& into, const Transform& tf);
  ppt::ShapePtr ReadGroup(Page& page, const xml_node& el, ppt::Shapes& into, const Transform& tf, int depth);
  ppt::ShapePtr ReadGraphicFrame(Page& page, const xml_node& el, ppt::Shapes& into, const Transform& tf);
  ppt::ShapePtr AddFrameContent(Page& page, const xml_node& data, const Box& box, ppt::Shapes& into);
  // What chart, diagram, object and media frames show.
  void ReadFrameContent(Page& page, const xml_node& frame, const Transform& tf, ppt::Shape& s);
  void ReadChartPart(const Page& page, const xml_node& data, ppt::Shape& s);
  void ReadDiagramDrawing(Page& page, const xml_node& data, const Transform& tf, ppt::Shape& s);
  bool ReadLegacyPreview(const Page& page, std::string_view spid, ppt::Shape& s);
  void ReadFallbackPicture(const Page& page, const xml_node& ole, const Transform& tf,
                           ppt::Shape& s);
  void ReadPoster(const Page& page, const ShapeParts& sp, ppt::Shape& s);
  void ReadControls(Page& page, const xml_node& csld, ppt::Shapes& into);
  void ReadControl(Page& page, const xml_node& control, ppt::Shapes& into);
  ppt::ShapePtr AddTable(Page& page, const xml_node& tbl, const Box& box, ppt::Shapes& into);
  void ReadTableCell(Page& page, const xml_node& tc, const std::vector<xml_node>& parts,
                     ppt::Shape& cell);
  void MergeTableCells(const std::vector<std::vector<xml_node>>& cells, ppt::Table& table);
  void GrowRowsToText(ppt::Table& table);
  xml_node TableStyleOf(const xml_node& tbl_pr);
  ppt::ShapePtr AddMedia(const Page& page, const ShapeParts& sp, const xml_node& media, ppt::Shapes& into);
  ppt::ShapePtr AddPicture(const Page& page, const ShapeParts& sp, ppt::Shapes& into);
  ShapeParts PartsOf(const Page& page, const xml_node& el, const char* nv_name, const Transform& tf) const;
  void FinishShape(Page& page, const ShapeParts& sp, ppt::Shape& s);
  // What every shape has.
  void ReadCommon(Page& page, ppt::Shape& s, const xml_node& nv, const xml_node& sppr, const xml_node& style);
  void ReadNonVisual(Page& page, ppt::Shape& s, const xml_node& nv);
  void ReadLook(const Page& page, ppt::Shape& s, const xml_node& sppr, const xml_node& style);
  xml_node ShadowOf(const Page& page, const xml_node& sppr, const xml_node& style) const;
  void ReadShadow(const xml_node& shadow, const ColorContext& cc, ppt::ShadowFormat& sh);
  void ReadThreeD(const xml_node& sppr, ppt::Shape& s);
  // Fills and outlines.
  bool ReadBackground(const xml_node& csld, const ColorContext& cc, const std::string& part, ppt::FillFormat& out);
  void ReadFill(const xml_node& sppr, const xml_node& style, const ColorContext& cc, const std::string& part,
                ppt::FillFormat& fill, bool default_visible);
  bool ReadFillElement(const xml_node& el, const ColorContext& cc, const std::string& part, ppt::FillFormat& fill);
  bool ReadStyleFill(const xml_node& ref, const ColorContext& cc, ppt::FillFormat& fill);
  bool ReadSolidFill(const xml_node& el, const ColorContext& cc, ppt::FillFormat& fill);
  bool ReadGradientFill(const xml_node& el, const ColorContext& cc, ppt::FillFormat& fill);
  bool ReadPictureFill(const xml_node& el, const std::string& part, ppt::FillFormat& fill);
  bool ReadPatternFill(const xml_node& el, const ColorContext& cc, ppt::FillFormat& fill);
  ppt::PictureData PictureOf(const std::string& part, const std::string& rid);
  ppt::PictureData MetafilePicture(const std::string& part, const std::string& rid,
                                   std::vector<std::string>& losses);
  std::optional<std::string> PictureLoss(const std::string& part, const std::string& rid);
  std::optional<PixelSize> PixelSizeOf(const std::string& part, const std::string& rid);
  void ReadLine(const xml_node& ln, const xml_node& style, const ColorContext& cc, ppt::LineFormat& line,
                bool default_visible);
  void ReadLineElement(const xml_node& c, const ColorContext& cc, ppt::LineFormat& line);
  // Text, actions and tags.
  void ReadText(Page& page, const xml_node& txbody, ppt::TextFrame& frame, const StyleChain& chain);
  ppt::ActionSetting ReadAction(const Page& page, const xml_node& hlink);
  void ReadSlideJump(const std::optional<Relationship>& rel, ppt::ActionSetting& a);
  void ReadTags(const xml_node& owner_el, const std::string& part, ppt::Tags& tags, TagOwner owner);
  // Placeholder inheritance.
  std::vector<Inherited> InheritedFrom(const Page& page) const;
  xml_node FindPlaceholder(const DocPtr& doc, const xml_node& ph, bool by_type_only) const;
  StyleChain ChainFor(const Page& page, const xml_node& sp, const xml_node& ph) const;
  xml_node InheritedXfrm(const Page& page, const xml_node& ph) const;

  ppt::Presentation& p_;
  std::shared_ptr<LoadRecord> record_;  // deferred pictures keep the package
  LoadRecord& rec_;
  const Package& pkg_;
  // Keeps the presentation part's tree alive for default_text_style_ and for the later lookup of
  // custom shows.
  DocPtr pres_doc_;
  xml_node default_text_style_;
  DocPtr table_styles_;  // the presentation's table styles, read when a table names one
  // Held through pointers so that a MasterInfo stays in place while others are added; layouts,
  // pages and colour contexts keep its address.
  std::map<std::string, std::unique_ptr<MasterInfo>> masters_;
  std::map<std::string, std::unique_ptr<LayoutInfo>> layouts_;             // null: skipped
  std::map<std::string, std::unique_ptr<NotesMasterInfo>> notes_masters_;  // null: missing
  // Filled by SlideOrder before the first slide is read, which lets a link on an early slide refer
  // to a later one.
  std::map<std::string, std::int32_t> slide_ids_;  // slide part -> id
  std::map<std::string, int> slide_index_;
  std::set<std::string> tag_parts_;  // tag-list parts an owner has taken
  // Lets further uses of a media part share the pixels of the first instead of decoding them
  // again. Pictures drawn by MetafilePicture do not pass through it.
  std::map<std::string, ppt::PictureData> pictures_;  // media part -> its first picture
};

// Drives the whole load in an order the steps depend on. Masters come first, bringing their
// layouts with them, then the slides that refer to these. After the slides follow the jump titles,
// which need them all, and the show settings, which need their number. Properties and the
// presentation's own tags close the load. A package without a presentation part stops it at once.
void Loader::Run() {
  auto office = pkg_.RelOfType("", "officeDocument");
  if (!office || !pkg_.Has(office->target)) Fail("the package holds no presentation part");
  rec_.presentation_part = office->target;
  pres_doc_ = pkg_.Xml(office->target);
  auto pres = pres_doc_->document_element();
  if (Local(pres) != "presentation") Fail("the main part is not a presentation");
  default_text_style_ = Child(pres, "defaultTextStyle");
  ReadPageSetup(pres);

  // Designs: one per slide master, in the file's order.
  for (auto m : Child(pres, "sldMasterIdLst").children()) {
    auto rel = pkg_.RelById(rec_.presentation_part, RelAttr(m, "id").value());
    // A missing master costs its design and no more, as slides can fall back to another one. A
    // missing slide, in contrast, ends the load (see SlideOrder).
    if (!rel || !pkg_.Has(rel->target)) {
      plx::Trace("pptx: a slide master relationship is missing", pkg_.name());
      continue;
    }
    // Reading the masters here gives the designs the order of the file. Left to the slides, a
    // master would be made when the first slide using it came along.
    MasterFor(rel->target);
  }
  // SlideOrder runs to its end before the first ReadSlide, so the ids and positions of the whole
  // deck are known when links are read.
  for (auto& [part, id] : SlideOrder(pres)) ReadSlide(part, id);
  NameSlideJumps();

  ReadShowSettings();
  ReadProperties();
  TagOwner owner;
  owner.kind = TagOwner::kPresentation;
  owner.part = rec_.presentation_part;
  ReadTags(pres, rec_.presentation_part, p_.Tags(), owner);
}

void Loader::ReadPageSetup(const xml_node& pres) {
  auto& setup = p_.PageSetup();
  if (auto sz = Child(pres, "sldSz")) {
    const long long cx = sz.attribute("cx").as_llong(), cy = sz.attribute("cy").as_llong();
    // Tested before the conversion, because the integer form of Pt has no bound. The upper limit
    // of 51206400 EMU is 56 inches, or 4032 points. A size outside it ends the load, as the slides
    // could not be laid out sensibly.
    if (cx <= 0 || cy <= 0 || cx > 51206400 || cy > 51206400) Fail("the slide size is out of range");
    setup.SlideWidth = Pt(cx);
    setup.SlideHeight = Pt(cy);
    const std::string type = sz.attribute("type").as_string();
    // A file may leave the type out; then 9144000 by 6858000 EMU, which is 720 by 540 points, is
    // taken for the on-screen 4:3 size. Other sizes without a known type are custom.
    setup.SlideSize = type == "letter" ? ppt::ppSlideSizeLetterPaper
                      : type == "A4" ? ppt::ppSlideSizeA4Paper
                      : type == "35mm" ? ppt::ppSlideSize35MM
                      : type == "overhead" ? ppt::ppSlideSizeOverhead
                      : type == "banner" ? ppt::ppSlideSizeBanner
                      : type == "screen4x3" || (type.empty() && cx == 9144000 && cy == 6858000) ? ppt::ppSlideSizeOnScreen
                                                                                                 : ppt::ppSlideSizeCustom;
    // A square slide counts as horizontal. For the notes page below the comparison is strict, so a
    // square one counts as vertical.
    setup.SlideOrientation = cx >= cy ? ppt::msoOrientationHorizontal : ppt::msoOrientationVertical;
  }
  if (auto nz = Child(pres, "notesSz"))
    setup.NotesOrientation = nz.attribute("cx").as_llong() > nz.attribute("cy").as_llong()
                                 ? ppt::msoOrientationHorizontal : ppt::msoOrientationVertical;
  setup.FirstSlideNumber = static_cast<int>(Num(pres.attribute("firstSlideNum"), 9999, 1));
}

// The slide parts and ids in the presentation's order.
std::vector<std::pair<std::string, std::int32_t>> Loader::SlideOrder(const xml_node& pres) {
  std::vector<std::pair<std::string, std::int32_t>> order;
  for (auto s : Child(pres, "sldIdLst").children()) {
    const std::string rid = RelAttr(s, "id").value();
    auto rel = pkg_.RelById(rec_.presentation_part, rid);
    // A slide that cannot be found ends the load with a message naming it, instead of giving a
    // presentation that silently lacks a page.
    if (!rel) Fail("slide relationship " + rid + " is missing");
    if (!pkg_.Has(rel->target)) Fail("slide part " + rel->target + " is missing");
    // A missing id reads as 0, which AddSlide takes as leave to let the model choose one.
    const auto id = static_cast<std::int32_t>(s.attribute("id").as_llong(0));
    order.emplace_back(rel->target, id);
    slide_ids_[rel->target] = id;
    // The position is taken after the slide was added to the list, so it counts from 1 as slide
    // indexes in the model do.
    slide_index_[rel->target] = static_cast<int>(order.size());
  }
  return order;
}

void Loader::ReadShowSettings() {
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
  // The kiosk mark is tested before the window mark; with neither, the show is run by a speaker.
  if (Child(show, "kiosk")) s.ShowType = ppt::ppShowTypeKiosk;
  else if (Child(show, "browse")) s.ShowType = ppt::ppShowTypeWindow;
  else s.ShowType = ppt::ppShowTypeSpeaker;
  // The full range is the default, so this has to run after the slides are in the model. A slide
  // range below may narrow it, and one that names no end keeps this value.
  s.EndingSlide = p_.Slides().Count();
  if (auto rg = Child(show, "sldRg")) {
    s.RangeType = ppt::ppShowSlideRange;
    s.StartingSlide = rg.attribute("st").as_int(1);
    s.EndingSlide = rg.attribute("end").as_int(s.EndingSlide);
  } else if (auto cs = Child(show, "custShow")) {
    s.RangeType = ppt::ppShowNamedSlideShow;
    // The file refers to a custom show by id while the model knows it by name, so the name is
    // looked up in the presentation's list. Without a match the name stays as it was.
    for (auto c : Child(pres_doc_->document_element(), "custShowLst").children())
      if (c.attribute("id").as_string() == std::string(cs.attribute("id").as_string())) s.SlideShowName = c.attribute("name").as_string();
  }
}

void Loader::ReadProperties() {
  ReadCoreProperties();
  ReadCustomProperties();
  // A snapshot of the custom properties as the model holds them after the load, for the record
  // that later saves work from. It has to be taken after they are read; properties the model could
  // not hold are not in it.
  rec_.saved_custom = p_.CustomDocumentProperties().items();
}

void Loader::ReadCoreProperties() {
  auto core = pkg_.RelOfType("", "core-properties");
  if (!core || !pkg_.Has(core->target)) return;
  auto& builtin = p_.BuiltInDocumentProperties();
  auto doc = pkg_.Xml(core->target);
  for (auto c : doc->document_element().children()) {
    const auto name = BuiltInPropertyOf(Local(c));
    if (name.empty()) continue;
    // Values are stored as text, the creation date included. The trace is for a name the table
    // knows but this model's list lacks.
    if (builtin.Has(name)) builtin.Item(name).Value = std::string(c.text().as_string());
    else plx::Trace("pptx: the model has no built-in property", std::string(name));
  }
}

void Loader::ReadCustomProperties() {
  auto rel = pkg_.RelOfType("", "custom-properties");
  if (!rel || !pkg_.Has(rel->target)) return;
  auto& custom = p_.CustomDocumentProperties();
  auto doc = pkg_.Xml(rel->target);
  for (auto prop : doc->document_element().children()) {
    const std::string name = prop.attribute("name").as_string();
    // The value is the first child that is an element; text or comments before it are stepped
    // over.
    auto v = prop.first_child();
    while (v && v.type() != pugi::node_element) v = v.next_sibling();
    // Names have to be unique in the model, so the first property of a name is kept and later ones
    // are passed over, as are those without a name or value.
    if (name.empty() || !v || custom.Has(name)) continue;
    if (const int type = CustomPropertyTypeOf(Local(v))) custom.Add(name, false, type, CustomPropertyValue(type, v));
    else plx::Trace("pptx: custom property of an unsupported kind skipped", name, std::string(Local(v)));
  }
}

// Without a part the theme comes back with its defaults and a null doc. Code that goes into the
// theme's document, such as ShadowOf, has to test for that.
Theme Loader::ReadTheme(const std::string& part) {
  Theme t;
  if (part.empty() || !pkg_.Has(part)) return t;
  t.doc = pkg_.Xml(part);
  t.part = part;
  auto root = t.doc->document_element();
  t.name = root.attribute("name").as_string();
  auto elements = Child(root, "themeElements");
  // The scheme's colours are the ground that other colours refer to, so they are read without a
  // theme or map of their own. What is kept is the plain RGB under the slot's name, such as dk1 or
  // accent1.
  ColorContext none;
  for (auto c : Child(elements, "clrScheme").children())
    if (auto col = ColorIn(c, none)) t.colors[std::string(Local(c))] = col->RGB;
  auto fonts = Child(elements, "fontScheme");
  // A latin element without a typeface gives Arial; if the element itself is missing, the default
  // of Theme stays.
  if (auto f = Path(fonts, {"majorFont", "latin"})) t.major_font = f.attribute("typeface").as_string("Arial");
  if (auto f = Path(fonts, {"minorFont", "latin"})) t.minor_font = f.attribute("typeface").as_string("Arial");
  return t;
}

MasterInfo& Loader::MasterFor(const std::string& part) {
  if (auto it = masters_.find(part); it != masters_.end()) return *it->second;
  // The record enters the map before it is filled, because reading the master's layouts comes back
  // here: ReadLayoutsOf calls LayoutFor, which asks for this same master. The early entry answers
  // that call; without it the two would call each other without end.
  auto& m = *(masters_[part] = std::make_unique<MasterInfo>());
  m.part = part;
  m.doc = pkg_.Xml(part);
  auto root = m.doc->document_element();
  auto theme_rel = pkg_.RelOfType(part, "theme");
  m.theme = ReadTheme(theme_rel ? theme_rel->target : "");
  // Points at the theme inside this same record, so it must be set on the record in the map and
  // not on a copy that moves.
  m.colors.theme = &m.theme;
  if (auto map = Child(root, "clrMap"))
    for (auto a = map.first_attribute(); a; a = a.next_attribute()) m.colors.map[a.name()] = a.value();
  auto styles = Child(root, "txStyles");
  m.title_style = Child(styles, "titleStyle");
  m.body_style = Child(styles, "bodyStyle");
  m.other_style = Child(styles, "otherStyle");

  auto csld = Child(root, "cSld");
  std::string name = csld.attribute("name").as_string();
  // The design needs a name: the master's own, else the theme's, else a fixed one.
  if (name.empty()) name = m.theme.name.empty() ? "Office Theme" : m.theme.name;
  auto design = p_.AddDesign(name, false);
  m.design = design.get();
  m.master = design->SlideMaster();
  m.master->SetName(name);
  // Background and scheme go onto the model's master before its shapes are read.
  ReadMasterLook(m, root);

  Page page;
  page.part = part;
  page.base = m.master.get();
  page.master = &m;
  page.theme = &m.theme;
  page.colors = m.colors;
  // Tells ChainFor that plain shapes on this page take the master's style for other text.
  page.is_master = true;
  ReadShapes(page, Child(csld, "spTree"), m.master->Shapes(), {}, 0, nullptr);
  ppt::UpdateFields(*m.master);
  // Comes last, because each layout reads its placeholders against this master and needs its
  // theme, colours, styles and model object in place.
  ReadLayoutsOf(m, root);
  return m;
}

// The master's colour scheme, background and header and footer fields.
void Loader::ReadMasterLook(MasterInfo& m, const xml_node& root) {
  m.master->ColorScheme() = SchemeOf(m.colors);
  m.has_background = ReadBackground(Child(root, "cSld"), m.colors, m.part, m.background);
  if (m.has_background) m.master->Background() = m.background;

  auto& hf = m.master->HeadersFooters();
  auto hf_el = Child(root, "hf");
  // Without an hf element the lookups run on an empty node and give the default, so a master that
  // says nothing shows these fields.
  hf.SlideNumber.Visible = BoolAttr(hf_el, "sldNum", true);
  hf.Footer.Visible = BoolAttr(hf_el, "ftr", true);
  hf.DateAndTime.Visible = BoolAttr(hf_el, "dt", true);
  hf.Header.Visible = BoolAttr(hf_el, "hdr", true);
}

// A layout, or null when it has no slide master (its slides then fall back
// to the first master).
LayoutInfo* Loader::LayoutFor(const std::string& part) {
  if (auto it = layouts_.find(part); it != layouts_.end()) return it->second.get();
  // The entry is made at once and stays null when the layout is skipped. A second request then
  // finds the null and returns it without looking up the part or writing the trace again.
  auto& slot = layouts_[part];
  auto mrel = pkg_.RelOfType(part, "slideMaster");
  if (!mrel || !pkg_.Has(mrel->target)) {
    plx::Trace("pptx: a layout without its slide master is skipped", part);
    return nullptr;
  }
  // The slot is filled before MasterFor is called. A master met here for the first time reads its
  // layouts, this one among them, and the filled slot keeps that call from starting the same
  // layout afresh.
  slot = std::make_unique<LayoutInfo>();
  auto& l = *slot;
  l.part = part;
  l.doc = pkg_.Xml(part);
  auto root = l.doc->document_element();
  // "cust" is not in LayoutOf's table and so gives a custom layout, as an unknown name would.
  l.layout = LayoutOf(root.attribute("type").as_string("cust"));
  l.show_master_shapes = BoolAttr(root, "showMasterSp", true);
  l.master = &MasterFor(mrel->target);
  l.has_background = ReadBackground(Child(root, "cSld"), l.master->colors, part, l.background);
  ReadLayoutObject(l, root);
  return &l;
}

// The layout as a model object of its master: its shapes (placeholders and
// art, placeholders taking their boxes from the master's), its background
// and whether it shows the master's shapes.
void Loader::ReadLayoutObject(LayoutInfo& l, const xml_node& root) {
  auto csld = Child(root, "cSld");
  std::string name = csld.attribute("name").as_string();
  l.object = l.master->master->AddCustomLayout(name);
  l.object->DisplayMasterShapes = l.show_master_shapes;
  if (l.has_background) {
    // A layout with its own background must stop following the master, or the colours set on the
    // next line would not be the ones shown.
    l.object->FollowMasterBackground = false;
    l.object->Background() = l.background;
  }
  // page.layout is left null: the layout is the page itself here, and its placeholders look to the
  // master alone (see InheritedFrom).
  Page page;
  page.part = l.part;
  page.base = l.object.get();
  page.master = l.master;
  page.theme = &l.master->theme;
  page.colors = l.master->colors;
  // The override replaces entries of this page's copy of the colour map and leaves the master's
  // map as it was.
  if (auto ovr = Path(root, {"clrMapOvr", "overrideClrMapping"}))
    for (auto a = ovr.first_attribute(); a; a = a.next_attribute())
      page.colors.map[a.name()] = a.value();
  ReadShapes(page, Child(csld, "spTree"), l.object->Shapes(), {}, 0, nullptr);
  ppt::UpdateFields(*l.object);
}

// Every layout a master lists, in its order, so that the master's layouts are
// model objects whether a slide uses them or not.
void Loader::ReadLayoutsOf(MasterInfo& m, const xml_node& root) {
  for (auto id : Child(root, "sldLayoutIdLst").children()) {
    auto rel = pkg_.RelById(m.part, RelAttr(id, "id").value());
    // The result is not used; the call matters for the model object it adds to the master. A
    // layout that has been read before is found in layouts_ and not added twice.
    if (rel && pkg_.Has(rel->target)) LayoutFor(rel->target);
  }
}

// Null means a notes page without its master, and ReadNotes then takes the slide master's colours.
// The relationship is looked up from the notes page, but the record is kept under the master's
// part, so pages that share a master share the record.
const NotesMasterInfo* Loader::NotesMasterFor(const std::string& notes_part) {
  auto rel = pkg_.RelOfType(notes_part, "notesMaster");
  if (!rel || !pkg_.Has(rel->target)) return nullptr;
  if (auto it = notes_masters_.find(rel->target); it != notes_masters_.end()) return it->second.get();
  auto& n = *(notes_masters_[rel->target] = std::make_unique<NotesMasterInfo>());
  n.doc = pkg_.Xml(rel->target);
  auto root = n.doc->document_element();
  auto theme_rel = pkg_.RelOfType(rel->target, "theme");
  n.theme = ReadTheme(theme_rel ? theme_rel->target : "");
  n.colors.theme = &n.theme;
  if (auto map = Child(root, "clrMap"))
    for (auto a = map.first_attribute(); a; a = a.next_attribute()) n.colors.map[a.name()] = a.value();
  n.style = Child(root, "notesStyle");
  return &n;
}

bool Loader::ReadBackground(const xml_node& csld, const ColorContext& cc, const std::string& part,
                            ppt::FillFormat& out) {
  auto bg = Child(csld, "bg");
  if (!bg) return false;
  // The first child that is a fill decides, so effects and other properties listed beside it do no
  // harm. On false the contents of out mean nothing, and callers leave it unused.
  if (auto pr = Child(bg, "bgPr")) {
    for (auto c : pr.children())
      if (ReadFillElement(c, cc, part, out)) return true;
    return false;
  }
  if (auto ref = Child(bg, "bgRef")) return ReadStyleFill(ref, cc, out);
  return false;
}

// The theme fill style a reference (fillRef, bgRef) names, its "phClr" the
// reference's own colour; a plain fill of that colour when the theme has no
// such style.
bool Loader::ReadStyleFill(const xml_node& ref, const ColorContext& cc, ppt::FillFormat& fill) {
  const int idx = ref.attribute("idx").as_int();
  // Index 0 is a clear answer, no fill, and not a failed lookup. It returns true so that the
  // caller stops searching.
  if (idx == 0) {
    fill.Visible = false;
    return true;
  }
  // The reference's colour goes into a copy of the context, so phClr has this meaning inside the
  // theme's style and nowhere else.
  ColorContext styled = cc;
  styled.placeholder = ColorIn(ref, cc);
  // A picture fill in the theme names its image through the theme's relationships, so the theme's
  // part is passed on instead of the slide's. With the slide's part the same id could name another
  // file or none.
  if (cc.theme)
    if (auto style = ThemeFillStyle(*cc.theme, idx);
        style && ReadFillElement(style, styled, cc.theme->part, fill))
      return true;
  fill.Visible = true;
  fill.Type = ppt::msoFillSolid;
  // If the reference brings no colour, the fill keeps the one it already had and is still shown as
  // solid.
  if (styled.placeholder) fill.ForeColor = *styled.placeholder;
  return true;
}

// ---- Slides and notes ---------------------------------------------------------------

void Loader::ReadSlide(const std::string& part, std::int32_t id) {
  // Reads one slide in an order that later steps need: the page with its colours before the
  // shapes, the shapes before fields, headers and footers, and the animations at the end. doc
  // holds the tree that the nodes on this page point into, so it has to last for the whole call.
  auto doc = pkg_.Xml(part);
  auto root = doc->document_element();
  if (Local(root) != "sld") Fail("part " + part + " is not a slide");
  auto slide = AddSlide(part, id);
  Page page = SlidePage(part, *slide, root);
  auto csld = Child(root, "cSld");
  if (auto name = csld.attribute("name"); name && *name.value()) slide->SetName(name.value());
  ReadSlideBackground(page, csld, *slide);
  // The slide's own choice; its layout's hides the master's shapes alone (ShowsMasterShapes).
  slide->DisplayMasterShapes = BoolAttr(root, "showMasterSp", true);
  ReadTransition(root, *slide);
  ReadShapes(page, Child(csld, "spTree"), slide->Shapes(), {}, 0, nullptr);
  ReadControls(page, csld, slide->Shapes());
  // Runs before ReadHeadersFooters, which copies the text of the date and footer placeholders and
  // should find their fields filled in.
  ppt::UpdateFields(*slide);
  ReadHeadersFooters(page, *doc, *slide);

  TagOwner owner;
  owner.kind = TagOwner::kSlide;
  owner.slide = slide;
  owner.part = part;
  ReadTags(csld, part, slide->Tags(), owner);

  if (auto nrel = pkg_.RelOfType(part, "notesSlide"); nrel && pkg_.Has(nrel->target)) ReadNotes(*slide, nrel->target, page.master);
  // The timing tree refers to shapes by id, so it is read when page.by_id is complete. The depth
  // limit bounds how far nested time nodes are followed.
  if (auto timing = Child(root, "timing")) ReadTiming(timing, *slide, page.by_id, pkg_.limits().max_depth);
}

ppt::SlidePtr Loader::AddSlide(const std::string& part, std::int32_t id) {
  // The slide goes to the end, so the order of the calls in Run becomes the order of the slides.
  const int index = p_.Slides().Count() + 1;
  try {
    // The blank layout is a start; SlidePage sets the real one. An id of 0 asks the model to
    // choose, which covers a missing or negative id. An id already in use makes the model raise a
    // ComError, and the second attempt below lets it choose as well.
    return p_.Slides().AddBare(index, ppt::ppLayoutBlank, id > 0 ? id : 0);
  } catch (const ppt::ComError&) {
    plx::Trace("pptx: a slide id used twice, the slide gets a new one", part, id);
    return p_.Slides().AddBare(index, ppt::ppLayoutBlank, 0);
  }
}

// The slide's layout, master and colours; a slide whose layout is missing or
// skipped takes the first master.
Page Loader::SlidePage(const std::string& part, ppt::Slide& slide, const xml_node& root) {
  Page page;
  page.part = part;
  page.base = &slide;
  if (auto lrel = pkg_.RelOfType(part, "slideLayout"); lrel && pkg_.Has(lrel->target)) page.layout = LayoutFor(lrel->target);
  if (page.layout) {
    page.master = page.layout->master;
    slide.SetLayout(page.layout->layout);
    slide.SetCustomLayout(page.layout->object);
  } else {
    plx::Trace("pptx: slide without a layout", part);
    // masters_ is sorted by part name, so the first entry is the first by name, which need not be
    // the first the presentation lists.
    if (!masters_.empty()) page.master = masters_.begin()->second.get();
  }
  if (page.master) {
    slide.SetDesign(page.master->design);
    // A copy, so that the colour map override below changes this slide alone.
    page.colors = page.master->colors;
    page.theme = &page.master->theme;
  }
  if (auto ovr = Path(root, {"clrMapOvr", "overrideClrMapping"}))
    for (auto a = ovr.first_attribute(); a; a = a.next_attribute()) page.colors.map[a.name()] = a.value();
  // The slide's scheme: the master's theme through the slide's colour map.
  if (page.master) slide.ColorScheme() = SchemeOf(page.colors);
  return page;
}

void Loader::ReadSlideBackground(const Page& page, const xml_node& csld, ppt::Slide& slide) {
  ppt::FillFormat bg;
  // The slide's own background goes first, then its layout's. With neither, the slide keeps
  // following its master.
  if (ReadBackground(csld, page.colors, page.part, bg)) {
    slide.FollowMasterBackground = false;
    slide.Background() = bg;
  } else if (page.layout && page.layout->has_background) {
    slide.FollowMasterBackground = false;
    slide.Background() = page.layout->background;
  }
}

void Loader::ReadTransition(const xml_node& root, ppt::Slide& slide) {
  auto& tr = slide.SlideShowTransition();
  // Hiding is an attribute of the slide itself, not of its transition, so it is read before the
  // return for slides that have no transition.
  tr.Hidden = !BoolAttr(root, "show", true);
  auto t = Child(root, "transition");
  // A newer program's transition (alternate content) before its fallback.
  if (!t) t = NewerTransitionOf(root);
  if (!t) t = Path(root, {"AlternateContent", "Fallback", "transition"});
  if (!t) return;
  tr.AdvanceOnClick = BoolAttr(t, "advClick", true);
  // Milliseconds become seconds, so advTm="5000" gives 5; the bound is one day. The presence of
  // the attribute is what switches timed advance on, and a time of 0 counts too.
  if (auto adv = t.attribute("advTm")) {
    tr.AdvanceOnTime = true;
    tr.AdvanceTime = Num(adv, 86400000.0) / 1000.0;
  }
  tr.Speed = TransitionSpeedOf(t.attribute("spd").as_string("fast"));
  // Each child is tried as a sound, then as an effect the model has, then as one it can come near
  // to. The last case records a loss, as the show will look different. What remains is traced.
  for (auto e : t.children()) {
    if (e.type() != pugi::node_element) continue;
    if (Local(e) == "sndAc") {
      if (auto snd = Path(e, {"stSnd", "snd"})) tr.SoundEffectName = snd.attribute("name").as_string();
    } else if (auto effect = TransitionEffectOf(e)) {
      tr.EntryEffect = *effect;
    } else if (auto nearest = NearestTransitionEffect(e)) {
      tr.EntryEffect = *nearest;
      slide.AddLoss("transition \"" + std::string(Local(e)) +
                    "\" shown as the nearest the model has, \"" + NearestEffectName(*nearest) +
                    "\"");
    } else if (Local(e) != "extLst") {
      plx::Trace("pptx: a slide transition the model cannot hold", std::string(Local(e)));
    }
  }
}

// Header and footer fields as this slide shows them: the master's, shown
// where the slide has their placeholders.
void Loader::ReadHeadersFooters(const Page& page, const pugi::xml_document& doc, ppt::Slide& slide) {
  auto& hf = slide.HeadersFooters();
  // The master's settings are copied first for their texts and formats. The next line hides
  // number, footer and date again, and the loop shows those the slide has a placeholder for. The
  // header's visibility stays the master's.
  if (page.master) hf = page.master->master->HeadersFooters();
  hf.SlideNumber.Visible = hf.Footer.Visible = hf.DateAndTime.Visible = false;
  for (auto& s : slide.Shapes().list()) {
    if (!s->is_placeholder_raw()) continue;
    const int type = s->PlaceholderFormat().Type;
    const std::string text = s->HasTextFrame() ? s->TextFrame()->TextRange().Text() : std::string();
    if (type == ppt::ppPlaceholderSlideNumber) hf.SlideNumber.Visible = true;
    if (type == ppt::ppPlaceholderFooter) hf.Footer.Visible = true, hf.Footer.Text = text;
    if (type == ppt::ppPlaceholderDate) {
      hf.DateAndTime.Visible = true;
      hf.DateAndTime.Text = text;
      // Starts as typed text; a datetime field on the slide turns it into a date that follows its
      // format.
      hf.DateAndTime.UseFormat = false;
      for (auto el : doc.select_nodes("//*[local-name()='fld']"))
        if (std::string_view(el.node().attribute("type").as_string()).starts_with("datetime")) hf.DateAndTime.UseFormat = true;
    }
  }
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
    // The key has the form ReadSlideJump writes, id and position with a comma after each: slide
    // 256 at position 1 is "256,1,". With the title "Start" the link becomes "256,1,Start".
    const std::string key = std::to_string(slide->SlideID()) + "," + std::to_string(slide->SlideIndex()) + ",";
    titled[key] = key + title;
  }
  auto fix = [&](ppt::ActionSetting& a) {
    // A comma at the end marks a jump that still lacks its title. Web links and jumps that are
    // already complete do not match and stay untouched.
    if (a.Action != ppt::ppActionHyperlink || a.Hyperlink.SubAddress.empty() || a.Hyperlink.SubAddress.back() != ',') return;
    if (auto it = titled.find(a.Hyperlink.SubAddress); it != titled.end()) a.Hyperlink.SubAddress = it->second;
  };
  // A std::function because the lambda has to call itself for groups, whose items may hold links
  // of their own. For each shape it mends the click and hover actions, then those on its text.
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

// The notes page holds the file's own shapes; its placeholders take their
// boxes and styles from the notes master.
void Loader::ReadNotes(ppt::Slide& slide, const std::string& part, MasterInfo* master) {
  auto doc = pkg_.Xml(part);
  // The page is asked for without ready-made placeholders, as the file brings its own and they
  // would otherwise appear twice.
  auto notes = slide.BareNotesPage();
  Page page;
  page.part = part;
  page.base = notes.get();
  page.is_notes = true;
  page.master = master;
  page.notes_master = NotesMasterFor(part);
  // Colours and theme come from the notes master when there is one, since it has its own theme and
  // map. The slide's master stands in for it.
  if (page.notes_master) {
    page.colors = page.notes_master->colors;
    page.theme = &page.notes_master->theme;
  } else if (master) {
    page.colors = master->colors;
    page.theme = &master->theme;
  }
  ReadShapes(page, Path(doc->document_element(), {"cSld", "spTree"}), notes->Shapes(), {}, 0, nullptr);
}

// ---- Placeholder inheritance ---------------------------------------------------------

std::vector<Inherited> Loader::InheritedFrom(const Page& page) const {
  std::vector<Inherited> out;
  if (page.layout) out.push_back({page.layout->doc, false});
  // A notes page leaves the slide master out although page.master is set: its placeholders belong
  // to the notes master, and the slide master's boxes are made for another page size.
  if (page.is_notes) {
    if (page.notes_master) out.push_back({page.notes_master->doc, true});
  } else if (page.master) {
    out.push_back({page.master->doc, true});
  }
  return out;
}

xml_node Loader::FindPlaceholder(const DocPtr& doc, const xml_node& ph, bool by_type_only) const {
  if (!doc) return {};
  const std::string type = ph.attribute("type").as_string("obj");
  // Types that inherit from one another are made equal: a centred title matches a title, and
  // subtitle, object and body match each other. Thus a slide's subTitle finds the master's body.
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
    // An equal idx ends the search at once, even when an earlier element matched by type. For a
    // layout the index tells two bodies apart: idx="13" finds that very box, where the type alone
    // would find the first one.
    if (!by_type_only && ph.attribute("idx") && other.attribute("idx") &&
        std::string_view(ph.attribute("idx").value()) == other.attribute("idx").value())
      return sp;
    // The first match by type is remembered, not returned, because a match by index may still
    // follow.
    if (!by_type && norm(other.attribute("type").as_string("obj")) == norm(type)) by_type = sp;
  }
  return by_type;
}

xml_node Loader::InheritedXfrm(const Page& page, const xml_node& ph) const {
  // The search goes on when a matching placeholder has no box of its own, so a layout that says
  // nothing about the place passes the question to the master.
  for (const auto& from : InheritedFrom(page))
    if (auto sp = FindPlaceholder(from.doc, ph, from.by_type_only))
      if (auto x = Path(sp, {"spPr", "xfrm"})) return x;
  return {};
}

StyleChain Loader::ChainFor(const Page& page, const xml_node& sp, const xml_node& ph) const {
  StyleChain chain;
  // Stands at position 0 even when the shape has no list style, which gives an empty node. Code
  // that counts positions relies on it.
  chain.lists.push_back(Path(sp, {"txBody", "lstStyle"}));
  if (ph) {
    for (const auto& from : InheritedFrom(page))
      if (auto inherited = FindPlaceholder(from.doc, ph, from.by_type_only)) {
        chain.lists.push_back(Path(inherited, {"txBody", "lstStyle"}));
        chain.body_props.push_back(Path(inherited, {"txBody", "bodyPr"}));
      }
    const std::string type = ph.attribute("type").as_string("obj");
    if (page.is_notes) {
      // The last step before the presentation's defaults: the notes style for a notes page, or the
      // title, body or other style of the slide master, chosen by the placeholder's type.
      if (page.notes_master) chain.lists.push_back(page.notes_master->style);
    } else if (page.master) {
      if (type == "title" || type == "ctrTitle") chain.lists.push_back(page.master->title_style);
      else if (type == "body" || type == "subTitle" || type == "obj") chain.lists.push_back(page.master->body_style);
      else chain.lists.push_back(page.master->other_style);
    }
    chain.base_lists = chain.lists.size();
  } else if (page.is_master && page.master) {
    chain.base_lists = chain.lists.size();
    chain.lists.push_back(page.master->other_style);
  }
  // For a plain shape on a slide no branch above set base_lists, and its start value is the
  // largest size_t. Cut to the present size it becomes 1: the shape's own list is at 0 and the
  // presentation's default, added next, at 1. The default is then the first list to give way to
  // the style's font colour.
  chain.base_lists = std::min(chain.base_lists, chain.lists.size());
  chain.lists.push_back(default_text_style_);
  if (auto fr = Path(sp, {"style", "fontRef"})) {
    chain.font_ref = fr.attribute("idx").as_string();
    chain.font_ref_color = ColorIn(fr, page.colors);
  }
  return chain;
}

// ---- Shapes ------------------------------------------------------------------------------

void Loader::ReadShapes(Page& page, const xml_node& tree, ppt::Shapes& into, const Transform& tf, int depth,
                        std::vector<ppt::ShapePtr>* made) {
  // Reading a group calls this function again, so the depth has to be bounded or a file could use
  // up the stack.
  if (depth > pkg_.limits().max_depth) {
    plx::Trace("pptx: groups nested too deeply, inner shapes skipped", page.part);
    return;
  }
  for (auto el = tree.first_child(); el; el = el.next_sibling()) {
    if (el.type() != pugi::node_element) continue;
    auto node = el;
    if (Local(el) == "AlternateContent") {
      // Of alternate content the fallback's first element is read, in the plain form that older
      // readers take as well. Without a fallback the element is left out.
      node = Path(el, {"Fallback"}).first_child();
      if (!node) continue;
    }
    const auto kind = Local(node);
    if (kind == "nvGrpSpPr" || kind == "grpSpPr" || kind == "extLst") continue;
    // Counted before the shape is read and on the page, so shapes that fail and shapes inside
    // groups use up the limit too.
    if (++page.shape_count > pkg_.limits().max_shapes_per_page) {
      plx::Trace("pptx: too many shapes, the rest skipped", page.part);
      return;
    }
    try {
      // made gathers the shapes of this level for ReadGroup, which needs to know which ones to
      // group. Null results are left out.
      if (auto s = ReadShape(page, node, into, tf, depth); s && made) made->push_back(s);
    } catch (const PackageError&) {
      // Trouble with the package itself ends the load. Other errors cost one shape, and the loop
      // goes on with the next.
      throw;
    } catch (const std::exception& e) {
      plx::Trace("pptx: a shape was skipped", page.part, e.what());
    }
  }
}

ppt::ShapePtr Loader::ReadShape(Page& page, const xml_node& el, ppt::Shapes& into, const Transform& tf,
                                int depth) {
  const auto kind = Local(el);
  if (kind == "sp") return ReadSp(page, el, into, tf);
  if (kind == "pic") return ReadPic(page, el, into, tf);
  if (kind == "cxnSp") return ReadCxnSp(page, el, into, tf);
  if (kind == "grpSp") return ReadGroup(page, el, into, tf, depth);
  if (kind == "graphicFrame") return ReadGraphicFrame(page, el, into, tf);
  plx::Trace("pptx: an element of the shape tree the model cannot hold", std::string(kind), page.part);
  return nullptr;
}

ShapeParts Loader::PartsOf(const Page& page, const xml_node& el, const char* nv_name, const Transform& tf) const {
  ShapeParts sp;
  sp.el = el;
  sp.nv = Child(el, nv_name);
  sp.sppr = Child(el, "spPr");
  sp.style = Child(el, "style");
  sp.ph = Path(sp.nv, {"nvPr", "ph"});
  sp.xfrm = Child(sp.sppr, "xfrm");
  // An inherited xfrm brings its turn and flips along with the box, as FinishShape reads them from
  // this same node.
  if (!sp.xfrm && sp.ph) sp.xfrm = InheritedXfrm(page, sp.ph);
  sp.prst = Child(sp.sppr, "prstGeom");
  sp.box = Geometry(sp.xfrm, tf);
  return sp;
}

ppt::ShapePtr Loader::ReadSp(Page& page, const xml_node& el, ppt::Shapes& into, const Transform& tf) {
  const auto sp = PartsOf(page, el, "nvSpPr", tf);
  auto s = AddSpShape(sp, into);
  FinishShape(page, sp, *s);
  return s;
}

// A picture, movie or sound; in a placeholder when the file puts it in one.
ppt::ShapePtr Loader::ReadPic(Page& page, const xml_node& el, ppt::Shapes& into, const Transform& tf) {
  const auto sp = PartsOf(page, el, "nvPicPr", tf);
  const auto media = MediaElementOf(sp.nv);
  auto s = media ? AddMedia(page, sp, media, into) : AddPicture(page, sp, into);
  // The shape is made as a picture or media first and put into the placeholder afterwards, so that
  // it keeps its content and gains the placeholder's type.
  if (sp.ph) s->SetPlaceholder(PlaceholderTypeOf(sp.ph));
  FinishShape(page, sp, *s);
  return s;
}

ppt::ShapePtr Loader::ReadCxnSp(Page& page, const xml_node& el, ppt::Shapes& into, const Transform& tf) {
  const auto sp = PartsOf(page, el, "nvCxnSpPr", tf);
  auto s = AddConnectorShape(sp, into);
  FinishShape(page, sp, *s);
  return s;
}

// Turn, flips, adjustments, the common properties and the text. Lines and
// connectors keep the flips their ends gave them and turn about their box's centre.
void Loader::FinishShape(Page& page, const ShapeParts& sp, ppt::Shape& s) {
  // Completes a shape that has just been added. Type and outline are settled before the
  // adjustments, and the look before the text, which may still change the size; the file's box is
  // then set once more.
  s.SetRotation(RotationOf(sp.xfrm));
  if (!IsLine(s)) {
    s.SetHorizontalFlip(BoolAttr(sp.xfrm, "flipH", false));
    s.SetVerticalFlip(BoolAttr(sp.xfrm, "flipV", false));
  }
  // Has to run before ReadAdjustments, which converts values by the shape's type. In the other
  // order they would be read for the old type.
  KeepPresetOutline(sp, s);
  ReadAdjustments(sp.prst, s);
  ReadCommon(page, s, sp.nv, sp.sppr, sp.style);
  auto body = Child(sp.el, "txBody");
  // Shapes without text in the file, or of a kind that takes none, are finished here.
  if (!body || !s.HasTextFrame()) return;
  ReadText(page, body, *s.TextFrame(), ChainFor(page, sp.el, sp.ph));
  // A frame that fits its text may have resized the shape: keep the file's box.
  if (!IsLine(s)) {
    s.SetLeft(sp.box.left);
    s.SetTop(sp.box.top);
    s.SetWidth(sp.box.width);
    s.SetHeight(sp.box.height);
  }
  // Text whose own body asks to shrink and that still overflows its box (no
  // scale saved, or one too small for the text as laid out here) is made
  // smaller until it fits; a body that only inherits the request is shown
  // at the scale it gives.
  if (Child(Child(body, "bodyPr"), "normAutofit") &&
      s.TextFrame()->AutoSize() == ppt::ppAutoSizeNone)
    s.TextFrame()->ShrinkToFit();
}

ppt::ShapePtr Loader::AddMedia(const Page& page, const ShapeParts& sp, const xml_node& media, ppt::Shapes& into) {
  // Of the element names MediaElementOf accepts, these two are sounds; video and QuickTime files
  // become movies.
  const bool sound = Local(media) == "audioFile" || Local(media) == "wavAudioFile";
  auto s = into.AddMediaObject(sound ? ppt::ppMediaTypeSound : ppt::ppMediaTypeMovie, sp.box.left, sp.box.top,
                               sp.box.width, sp.box.height);
  // The media's bytes: the embedded part (p14:media) or the linked one.
  std::string rid = RelAttr(media, "link").value();
  // An embedded copy in the extension list takes the place of the link, whose target may lie
  // outside the package.
  for (auto ext : Path(sp.nv, {"nvPr", "extLst"}).children())
    if (auto m = Child(ext, "media")) rid = RelAttr(m, "embed").value();
  // The poster is drawn before the returns below, so that media with a missing or external file
  // still shows its picture.
  ReadPoster(page, sp, *s);
  auto rel = pkg_.RelById(page.part, rid);
  if (!rel) return s;
  if (!sound) {
    plx::Trace("pptx: the model keeps no bytes for a movie", rel->target);
    return s;
  }
  auto& snd = s->SoundFormat();
  snd.SourceFullName = rel->target;
  // The bytes are read now, not on first use as pictures are. For an external file the model keeps
  // the name and no data.
  if (!rel->external && pkg_.Has(rel->target)) snd.data = pkg_.Read(rel->target);
  return s;
}

// A picture, embedded or linked; one whose blip names no image is a picture
// without one.
ppt::ShapePtr Loader::AddPicture(const Page& page, const ShapeParts& sp, ppt::Shapes& into) {
  auto blip_fill = Child(sp.el, "blipFill");
  auto blip = BlipOf(blip_fill);
  const std::string embed = RelAttr(blip, "embed").value(), link = RelAttr(blip, "link").value();
  // An embedded image wins when the blip names both, as its bytes are at hand.
  const bool linked = embed.empty() && !link.empty();
  const std::string rid = linked ? link : embed;
  std::vector<std::string> losses;
  // Embedded pictures go through MetafilePicture, which can tell at load time what a metafile
  // loses. The losses are gathered in a list, since the shape to record them on is made further
  // down.
  auto picture = linked ? PictureOf(page.part, rid) : MetafilePicture(page.part, rid, losses);
  if (auto lost = PictureLoss(page.part, rid)) losses.push_back(std::move(*lost));
  const Recolor recolor = RecolorOf(blip, page.colors);
  // The recolouring is put off like the decoding. The new picture holds the plain one as its base,
  // asks it for its pixels when first drawn and changes the copy it gets back, so other users of
  // the same part see the unchanged colours.
  if (recolor.any() && !picture.empty())
    picture = ppt::PictureData::Deferred(
        [base = picture, recolor] { return Recolored(base.image(), recolor); });
  auto s = into.AddPicture(picture, sp.box.left, sp.box.top, sp.box.width, sp.box.height, linked);
  for (auto& loss : losses) s->AddLoss(std::move(loss));
  // Only a cropped picture needs its own size, read from its header now.
  const bool cropped = Child(blip_fill, "srcRect").first_attribute();
  ReadPictureFormat(blip_fill, recolor, sp.box, cropped ? PixelSizeOf(page.part, rid) : std::nullopt,
                    s->PictureFormat());
  return s;
}

// Why a picture's relationship gives no picture at all (a link to a file
// outside the deck, a part missing or holding no data); nullopt otherwise.
std::optional<std::string> Loader::PictureLoss(const std::string& part, const std::string& rid) {
  // The reasons are tried from the outside in: no relationship, a file outside the package, a part
  // that is missing, a part that is empty. External comes before the test for the part, because
  // its target names no part of this package.
  auto rel = rid.empty() ? std::nullopt : pkg_.RelById(part, rid);
  if (!rel) return "picture drawn empty: the file names no picture for it";
  if (rel->external)
    return "linked picture \"" + rel->target + "\" drawn empty: the deck keeps only its name";
  if (!pkg_.Has(rel->target))
    return "picture drawn empty: its part \"" + rel->target + "\" is missing";
  if (pkg_.PartSize(rel->target) <= 0)
    return "picture drawn empty: its part \"" + rel->target + "\" holds no data";
  return std::nullopt;
}

std::optional<PixelSize> Loader::PixelSizeOf(const std::string& part, const std::string& rid) {
  auto rel = rid.empty() ? std::nullopt : pkg_.RelById(part, rid);
  if (!rel || rel->external || !pkg_.Has(rel->target)) return std::nullopt;
  try {
    // Reads the header and not the pixels. Formats stb does not know, metafiles among them, give
    // nullopt, and ReadPictureFormat then works from the size on the slide.
    const std::string bytes = HeaderOf(pkg_, rel->target);
    int w = 0, h = 0, n = 0;
    const int len = static_cast<int>(std::min<std::size_t>(bytes.size(), INT32_MAX));
    if (stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), len, &w, &h, &n) &&
        w > 0 && h > 0)
      return PixelSize{w, h};
  } catch (const std::exception& e) {
    plx::Trace("pptx: a picture cannot be read", rel->target, e.what());
  }
  return std::nullopt;
}

// A metafile picture (an .emf or .wmf part) drawn now, so that what it
// draws simplified is known; any other picture as PictureOf gives it.
ppt::PictureData Loader::MetafilePicture(const std::string& part, const std::string& rid,
                                         std::vector<std::string>& losses) {
  auto rel = rid.empty() ? std::nullopt : pkg_.RelById(part, rid);
  const std::string ext =
      rel ? plx::ToLowerAscii(std::filesystem::path(rel->target).extension().string()) : "";
  // The extension of the part decides. Other pictures, and those without a usable part, go to
  // PictureOf, which also writes the trace for a missing image.
  if (!rel || rel->external || !pkg_.Has(rel->target) || (ext != ".emf" && ext != ".wmf"))
    return PictureOf(part, rid);
  try {
    // Drawn at once and not kept in pictures_, so each shape that uses the part gets its own list
    // of what was simplified. On failure the result is an empty picture, and the loss says why
    // nothing shows.
    if (auto img = DecodeMetafile(pkg_.Read(rel->target), &losses))
      return ppt::PictureData(std::move(*img));
    losses.push_back("metafile picture could not be drawn");
  } catch (const std::exception& e) {
    plx::Trace("pptx: a picture cannot be read", rel->target, e.what());
  }
  return {};
}

// The image a relationship names, decoded when first used (once for every
// picture of that part); empty for a missing or external one.
ppt::PictureData Loader::PictureOf(const std::string& part, const std::string& rid) {
  auto rel = rid.empty() ? std::nullopt : pkg_.RelById(part, rid);
  if (!rel || rel->external || !pkg_.Has(rel->target)) {
    plx::Trace("pptx: a picture without its image", part);
    return {};
  }
  // Keyed by the part and not by the relationship id, since ids belong to one part and two slides
  // may name the same image by different ids.
  if (auto seen = pictures_.find(rel->target); seen != pictures_.end())
    return ppt::PictureData::SharingPixels(seen->second);
  // The functions below run after the load is over, when the loader is gone. They hold a share of
  // the record, and with it the package, and must not hold this.
  return pictures_[rel->target] = ppt::PictureData::Deferred(
             [record = record_, target = rel->target]() -> ppt::Image {
               try {
                 // Errors end here as a trace and an empty image: this runs while something is
                 // drawn, far from the handler in RunLoader that would turn them into a
                 // PackageError.
                 if (auto img = DecodeImage(record->package.Read(target))) return std::move(*img);
                 plx::Trace("pptx: a picture cannot be decoded", target);
               } catch (const std::exception& e) {
                 plx::Trace("pptx: a picture cannot be read", target, e.what());
               }
               return {};
             },
             [record = record_, target = rel->target]() -> std::string {
               // Gives the part's bytes as stored, for uses that want the file and not its pixels.
               try {
                 return record->package.Read(target);
               } catch (const std::exception& e) {
                 plx::Trace("pptx: a picture cannot be read", target, e.what());
                 return {};
               }
             })
      .WithRows(
          [record = record_, target = rel->target](const ppt::PictureData::RowSink& row) {
            try {
              return JpegRows(record->package.Read(target), row);
            } catch (const std::exception&) {
              return false;  // the image is made as ever, and tells why not
            }
          },
          [record = record_, target = rel->target]() -> std::optional<std::pair<int, int>> {
            try {
              // Answers from the header whether the rows can be delivered, and at what size,
              // without decoding the picture.
              return JpegFirst(HeaderOf(record->package, target));
            } catch (const std::exception&) {
              return std::nullopt;
            }
          },
          [record = record_, target = rel->target]() -> std::function<bool(const ppt::PictureData::RowSink&)> {
            try {
              // The reader is taken from the package here, and the function that is returned holds
              // that reader and not the record. It can therefore be called later on its own; a
              // failure while reading gives false, as in the attached form above.
              return [read = record->package.DetachedReader(target)](const ppt::PictureData::RowSink& row) {
                try {
                  return JpegRows(read(), row);
                } catch (const std::exception&) {
                  return false;
                }
              };
            } catch (const std::exception&) {
              return {};
            }
          });
}

// A group of the shapes it holds, in the box its file gives it.
ppt::ShapePtr Loader::ReadGroup(Page& page, const xml_node& el, ppt::Shapes& into, const Transform& tf, int depth) {
  auto nv = Child(el, "nvGrpSpPr"), gpr = Child(el, "grpSpPr"), xfrm = Child(gpr, "xfrm");
  std::vector<ppt::ShapePtr> children;
  // The children go into the same list as the group's neighbours, already in slide coordinates
  // through ChildTransform, and are grouped afterwards. depth + 1 feeds the nesting limit.
  ReadShapes(page, el, into, ChildTransform(xfrm, tf), depth + 1, &children);
  if (children.size() < 2) {
    plx::Trace("pptx: a group of fewer than two shapes is kept ungrouped", Child(nv, "cNvPr").attribute("name").as_string());
    // A single child is returned in the group's place, so an outer group still counts and groups
    // it. The turn, flips and tags of the dropped group are not carried over.
    return children.empty() ? nullptr : children.front();
  }
  auto s = ppt::ShapeRange(children).Group();
  // Placed after grouping, because the file's box may differ from the one its children span.
  // Without an ext there is no box to give, and the group keeps its own.
  if (Child(xfrm, "ext")) PlaceGroup(*s, Geometry(xfrm, tf));
  s->SetRotation(RotationOf(xfrm));
  s->SetHorizontalFlip(BoolAttr(xfrm, "flipH", false));
  s->SetVerticalFlip(BoolAttr(xfrm, "flipV", false));
  ReadCommon(page, *s, nv, gpr, {});
  return s;
}

// A table, chart, diagram or OLE object; in a placeholder when the file puts it in one.
ppt::ShapePtr Loader::ReadGraphicFrame(Page& page, const xml_node& el, ppt::Shapes& into, const Transform& tf) {
  auto nv = Child(el, "nvGraphicFramePr");
  // A graphic frame has its xfrm as a direct child, not inside shape properties as other shapes
  // do, which is why PartsOf is not used here.
  auto xfrm = Child(el, "xfrm");
  auto s = AddFrameContent(page, Path(el, {"graphic", "graphicData"}), Geometry(xfrm, tf), into);
  if (!s) return nullptr;
  if (auto ph = Path(nv, {"nvPr", "ph"})) s->SetPlaceholder(PlaceholderTypeOf(ph));
  s->SetRotation(RotationOf(xfrm));
  // No shape properties or style are passed, so ReadCommon takes its second branch and switches
  // fill and outline off for the frame.
  ReadCommon(page, *s, nv, {}, {});
  // Comes after the frame has its place and its tag record. Its content is chosen by the contained
  // type, which works inside a placeholder as well.
  ReadFrameContent(page, el, tf, *s);
  return s;
}

ppt::ShapePtr Loader::AddFrameContent(Page& page, const xml_node& data, const Box& box, ppt::Shapes& into) {
  const std::string_view uri = data.attribute("uri").as_string();
  if (auto tbl = Child(data, "tbl")) return AddTable(page, tbl, box, into);
  // The end of the uri is compared and not the whole, so a different beginning in another edition
  // of the format makes no difference. Tables are known by their element, tested before.
  if (uri.ends_with("/chart") || uri.ends_with("/chartex")) return into.AddFrame(ppt::msoChart, box.left, box.top, box.width, box.height);
  if (uri.ends_with("/diagram")) return into.AddFrame(ppt::msoSmartArt, box.left, box.top, box.width, box.height);
  if (auto ole = OleObjectOf(data))
    return into.AddOLEObject(box.left, box.top, box.width, box.height, ole.attribute("progId").as_string(),
                             static_cast<bool>(Child(ole, "link")));
  plx::Trace("pptx: a graphic frame of a kind the model cannot hold is skipped", std::string(uri));
  return nullptr;
}

// The cell's margins, anchor and text direction.
void ReadCellTextProperties(const xml_node& tcpr, ppt::TextFrame& frame) {
  // Margins the cell does not give take the format's defaults: 91440 EMU, or 7.2 points, at the
  // sides and 45720, or 3.6 points, above and below.
  frame.MarginLeft = Pt(tcpr.attribute("marL").as_llong(91440));
  frame.MarginRight = Pt(tcpr.attribute("marR").as_llong(91440));
  frame.MarginTop = Pt(tcpr.attribute("marT").as_llong(45720));
  frame.MarginBottom = Pt(tcpr.attribute("marB").as_llong(45720));
  const std::string_view anchor = tcpr.attribute("anchor").value();
  frame.VerticalAnchor = anchor == "ctr" ? ppt::msoAnchorMiddle
                         : anchor == "b" ? ppt::msoAnchorBottom
                                         : ppt::msoAnchorTop;
  const std::string_view vert = tcpr.attribute("vert").value();
  frame.Orientation = vert == "vert" || vert == "eaVert" ? ppt::msoTextOrientationDownward
                      : vert == "vert270"                ? ppt::msoTextOrientationUpward
                      : vert == "wordArtVert"            ? ppt::msoTextOrientationVertical
                                                         : ppt::msoTextOrientationHorizontal;
  // The fields were set directly, so a layout made earlier with the old margins has to be dropped.
  frame.Invalidate();
}

ppt::ShapePtr Loader::AddTable(Page& page, const xml_node& tbl, const Box& box, ppt::Shapes& into) {
  const auto grid = GridOf(tbl);
  if (grid.rows.empty() || grid.widths.empty()) {
    plx::Trace("pptx: an empty table skipped", page.part);
    return nullptr;
  }
  // Rows times columns is what the model has to allocate, and a small file can claim a great many
  // of both, so the product is tested before the table is made.
  if (grid.rows.size() * grid.widths.size() > 10000) {
    plx::Trace("pptx: a table of more than 10000 cells skipped", page.part);
    return nullptr;
  }
  const int nr = static_cast<int>(grid.rows.size()), nc = static_cast<int>(grid.widths.size());
  auto s = into.AddTable(nr, nc, box.left, box.top, box.width, box.height);
  auto& table = s->Table();
  for (int c = 0; c < nc; ++c) table.SetColumnWidth(c + 1, grid.widths[static_cast<std::size_t>(c)]);
  std::vector<std::vector<xml_node>> cells(static_cast<std::size_t>(nr));
  for (int r = 0; r < nr; ++r) {
    const auto& row = grid.rows[static_cast<std::size_t>(r)];
    table.SetRowHeight(r + 1, Pt(row.attribute("h")));
    // The position in the row is the column, as cells covered by a merge are still present in the
    // file. Cells beyond the grid are dropped, and a short row simply has fewer entries.
    for (auto tc : row.children())
      if (Local(tc) == "tc" && static_cast<int>(cells[static_cast<std::size_t>(r)].size()) < nc)
        cells[static_cast<std::size_t>(r)].push_back(tc);
  }
  // Merging comes before the cells are read, so that the loop below can ask IsCovered and leave
  // out cells hidden under another.
  MergeTableCells(cells, table);
  const auto pr = Child(tbl, "tblPr");
  const auto style = TableStyleOf(pr);
  const auto look = TableLookOf(pr);
  for (int r = 0; r < nr; ++r) {
    const auto& row = cells[static_cast<std::size_t>(r)];
    // The row and column numbers go to TableStyleParts counted from 0, while the model's cells
    // count from 1.
    for (int c = 0; c < static_cast<int>(row.size()); ++c)
      if (!table.IsCovered(r + 1, c + 1))
        ReadTableCell(page, row[static_cast<std::size_t>(c)],
                      TableStyleParts(style, look, r, c, nr, nc), *table.Cell(r + 1, c + 1));
  }
  // Needs the text in place, since it measures the laid-out lines.
  GrowRowsToText(table);
  double height = 0;
  for (int r = 1; r <= nr; ++r) height += table.RowHeight(r);
  // The frame grows to hold its rows but does not shrink when the file's box is larger than their
  // sum.
  if (height > s->height_geom()) s->SetBoxSize(s->width_geom(), height);
  return s;
}

// Cells that span others (gridSpan, rowSpan) are merged over them.
void Loader::MergeTableCells(const std::vector<std::vector<xml_node>>& cells, ppt::Table& table) {
  for (std::size_t r = 0; r < cells.size(); ++r)
    for (std::size_t c = 0; c < cells[r].size(); ++c) {
      const auto& tc = cells[r][c];
      // Zero, negative and missing spans count as 1, which means no merge.
      const int cols = std::max(1, tc.attribute("gridSpan").as_int(1)),
                rows = std::max(1, tc.attribute("rowSpan").as_int(1));
      if (cols == 1 && rows == 1) continue;
      const int r0 = static_cast<int>(r) + 1, c0 = static_cast<int>(c) + 1;
      // The far corner is cut to the table's edge, so a span that runs too far cannot name cells
      // that do not exist. The cell in row 1, column 2 with gridSpan="2" merges columns 2 to 3.
      table.Merge(r0, c0, std::min(r0 + rows - 1, table.Rows()),
                  std::min(c0 + cols - 1, table.Columns()));
    }
}

// Rows grow to hold their cells' text (a cell spanning rows grows its last one).
void Loader::GrowRowsToText(ppt::Table& table) {
  for (int r = 1; r <= table.Rows(); ++r)
    for (int c = 1; c <= table.Columns(); ++c) {
      const auto [rows, cols] = table.Span(r, c);
      auto cell = table.Cell(r, c);
      if (rows == 0 || !cell->has_text_raw()) continue;
      const auto& frame = *cell->text_frame_raw();
      // In turned text the lines run along another axis, so their extent says nothing about the
      // height of the row.
      if (frame.Orientation != ppt::msoTextOrientationHorizontal) continue;
      const auto& lines = frame.Layout();
      if (lines.empty()) continue;
      // From the top of the first line to the bottom of the last, plus the margins. If the last
      // line starts 30 points down and is 15 high, and the margins are 3.6 each, the need is 52.2;
      // rows of 40 points in all make the last one grow by 12.2.
      const double need = lines.back().top + lines.back().height - lines.front().top +
                          frame.MarginTop + frame.MarginBottom;
      const int last = std::min(r + rows - 1, table.Rows());
      double have = 0;
      for (int i = r; i <= last; ++i) have += table.RowHeight(i);
      // The small tolerance keeps rounding in the layout from nudging rows that already fit.
      if (need > have + 0.01) table.SetRowHeight(last, table.RowHeight(last) + need - have);
    }
}

// The table's style: its own, or the one its id names in the presentation's
// table styles or among the built-in ones.
xml_node Loader::TableStyleOf(const xml_node& tbl_pr) {
  if (auto own = Child(tbl_pr, "tableStyle")) return own;
  const std::string id = Child(tbl_pr, "tableStyleId").text().as_string();
  if (id.empty()) return {};
  // Read when a table first names a style by id. A missing part is stored as an empty document, so
  // it is looked for once and later lookups find no styles in it.
  if (!table_styles_) {
    auto rel = pkg_.RelOfType(rec_.presentation_part, "tableStyles");
    table_styles_ = rel && pkg_.Has(rel->target) ? pkg_.Xml(rel->target)
                                                 : std::make_shared<pugi::xml_document>();
  }
  // The ids are GUIDs, whose letters may differ in case between the table and the style list.
  for (auto st : table_styles_->document_element().children())
    if (plx::EqualsNoCase(st.attribute("styleId").value(), id)) return st;
  if (auto built_in = BuiltInTableStyle(id)) return built_in;
  plx::Trace("pptx: a table style the file does not carry, the table is drawn plain", id);
  return {};
}

// A cell's fill, border and text: its own where it gives them, else the
// strongest of its style parts that does.
void Loader::ReadTableCell(Page& page, const xml_node& tc, const std::vector<xml_node>& parts,
                           ppt::Shape& cell) {
  auto tcpr = Child(tc, "tcPr");
  bool filled = false;
  // Once filled is true the remaining calls are cut short, so a second fill element cannot
  // overwrite the first.
  for (auto f : tcpr.children()) filled = filled || ReadFillElement(f, page.colors, page.part, cell.Fill());
  // parts runs from weakest to strongest, hence the walk from the back: a header row's fill is
  // found before that of the whole table.
  for (auto it = parts.rbegin(); !filled && it != parts.rend(); ++it) {
    auto ts = Child(*it, "tcStyle");
    if (auto f = Child(ts, "fill"))
      for (auto e : f.children())
        filled = filled || ReadFillElement(e, page.colors, page.part, cell.Fill());
    if (auto ref = Child(ts, "fillRef"); !filled && ref)
      filled = ReadStyleFill(ref, page.colors, cell.Fill());
  }
  if (!filled) cell.Fill().Visible = false;
  bool bordered = false;
  for (auto border : {"lnB", "lnT", "lnL", "lnR"})
    if (auto ln = Child(tcpr, border)) {
      // The first of bottom, top, left and right that the cell defines gives the one outline the
      // model keeps.
      ReadLine(ln, {}, page.colors, cell.Line(), true);
      bordered = true;
      break;
    }
  // The model keeps one outline per cell: the style's rules between cells
  // (its weakest part that has any) rather than a header's edge.
  for (auto it = parts.begin(); !bordered && it != parts.end(); ++it)
    for (auto side : Path(*it, {"tcStyle", "tcBdr"}).children())
      if (auto ln = Child(side, "ln"); ln || Child(side, "lnRef")) {
        // side is passed in the place of a shape style, because its lnRef sits where ReadLine
        // looks for one. A side with a reference and no line of its own thus takes the theme's
        // line style.
        ReadLine(ln, side, page.colors, cell.Line(), true);
        bordered = true;
        break;
      }
  if (!bordered) cell.Line().Visible = false;
  if (auto body = Child(tc, "txBody"); body && cell.HasTextFrame()) {
    StyleChain chain;
    // A cell is no placeholder, so its chain is short: its own list style, then the presentation's
    // defaults.
    chain.lists = {Child(body, "lstStyle"), default_text_style_};
    chain.base_lists = 1;  // the table style's text colour beats the presentation's default
    // Here the walk goes from weak to strong and later parts overwrite earlier ones, which leaves
    // the strongest value of each property.
    for (const auto& part : parts)
      if (auto tx = Child(part, "tcTxStyle")) {
        if (auto c = ColorIn(tx, page.colors)) chain.font_ref_color = c;
        if (auto b = tx.attribute("b")) chain.bold = std::string_view(b.value()) == "on";
        if (auto i = tx.attribute("i")) chain.italic = std::string_view(i.value()) == "on";
      }
    auto& frame = *cell.TextFrame();
    ReadText(page, body, frame, chain);
    // Has to follow ReadText, which sets the frame's margins and anchor from the bodyPr; in a
    // table the values in tcPr are the ones that count.
    ReadCellTextProperties(tcpr, frame);
  }
}

// ---- What every shape has ------------------------------------------------------------

// Shapes that show neither fill nor outline unless their file gives them one.
bool IsFrame(ppt::Shape& s) {
  static const std::set<int> kFrames = {
      ppt::msoTable, ppt::msoGroup, ppt::msoMedia, ppt::msoPicture, ppt::msoLinkedPicture, ppt::msoPlaceholder,
      ppt::msoTextBox, ppt::msoChart, ppt::msoSmartArt, ppt::msoEmbeddedOLEObject, ppt::msoLinkedOLEObject};
  return kFrames.contains(s.Type());
}

void Loader::ReadCommon(Page& page, ppt::Shape& s, const xml_node& nv, const xml_node& sppr, const xml_node& style) {
  ReadNonVisual(page, s, nv);
  // An element with properties or a style gets its look from them. Frames without either show no
  // fill and no outline, while other shapes keep what the model gave them when they were made.
  if (sppr || style) {
    ReadLook(page, s, sppr, style);
  } else if (IsFrame(s)) {
    s.Fill().Visible = false;
    s.Line().Visible = false;
  }
  TagOwner owner;
  owner.kind = TagOwner::kShape;
  owner.shape = s.shared_from_this();
  owner.part = page.part;
  // The id together with the part lets the saver find this very element again in the package.
  owner.shape_id = Child(nv, "cNvPr").attribute("id").as_llong();
  // Adds an owner record even for a shape without tags, so that tags given to it later have a
  // place to be written to. ReadControl counts on that record being the last one.
  ReadTags(Child(nv, "nvPr"), page.part, s.Tags(), owner);
}

// Name, visibility, description, id, click and hover actions, locks.
void Loader::ReadNonVisual(Page& page, ppt::Shape& s, const xml_node& nv) {
  auto cnv = Child(nv, "cNvPr");
  // An empty name is not set, so the shape keeps the one the model gave it.
  if (auto name = cnv.attribute("name"); name && *name.value()) s.SetName(name.value());
  s.SetVisible(!BoolAttr(cnv, "hidden", false));
  s.AlternativeText = cnv.attribute("descr").as_string();
  page.by_id[cnv.attribute("id").as_llong()] = s.shared_from_this();
  // Setting 1 is the click and 2 the hover, the same numbers that NameSlideJumps uses.
  if (auto click = Child(cnv, "hlinkClick")) s.ActionSettings(1) = ReadAction(page, click);
  if (auto hover = Child(cnv, "hlinkHover")) s.ActionSettings(2) = ReadAction(page, hover);
  for (auto c : nv.children())
    if (Local(c).starts_with("cNv") && BoolAttr(Child(c, "spLocks"), "noChangeAspect", false)) s.LockAspectRatio = true;
}

// Fill, outline, shadow and 3-D from the shape's properties and style.
void Loader::ReadLook(const Page& page, ppt::Shape& s, const xml_node& sppr, const xml_node& style) {
  const bool is_line = IsLine(s);
  if (!is_line) ReadFill(sppr, style, page.colors, page.part, s.Fill(), false);
  else s.Fill().Visible = false;
  // For a line the outline is all there is to see, so it is visible unless the file says
  // otherwise. Other shapes need a line in their properties or style to get one.
  ReadLine(Child(sppr, "ln"), style, page.colors, s.Line(), is_line);
  if (auto shadow = ShadowOf(page, sppr, style)) ReadShadow(shadow, page.colors, s.Shadow());
  if (auto sp3d = Child(sppr, "sp3d"); sp3d && s.Type() != ppt::msoTable && s.Type() != ppt::msoGroup) ReadThreeD(sppr, s);
}

// The shape's own outer shadow, or the one of the theme's effect style its
// style refers to (when it has no effect list of its own).
xml_node Loader::ShadowOf(const Page& page, const xml_node& sppr, const xml_node& style) const {
  if (auto own = Path(sppr, {"effectLst", "outerShdw"})) return own;
  auto ref = Child(style, "effectRef");
  const int idx = ref.attribute("idx").as_int();
  // An effect list on the shape, even an empty one, switches the theme's effects off. The index
  // counts from 1, so 0 or a missing reference means no effect.
  if (Child(sppr, "effectLst") || idx <= 0 || !page.theme || !page.theme->doc) return {};
  auto list = Path(page.theme->doc->document_element(), {"themeElements", "fmtScheme", "effectStyleLst"});
  int i = 0;
  for (auto es : list.children())
    if (++i == idx) return Path(es, {"effectLst", "outerShdw"});
  return {};
}

void Loader::ReadShadow(const xml_node& shadow, const ColorContext& cc, ppt::ShadowFormat& sh) {
  sh.Visible = true;
  const double dist = Pt(shadow.attribute("dist"));
  // The file gives distance and direction, the model two offsets. A distance of 38100 EMU is 3
  // points; at a direction of 2700000, which is 45 degrees, both offsets come to about 2.12.
  const double dir = Num(shadow.attribute("dir"), 21600000.0) / 60000.0 * M_PI / 180.0;
  sh.OffsetX = dist * std::cos(dir);
  sh.OffsetY = dist * std::sin(dir);
  double alpha = 1;
  if (auto c = ColorIn(shadow, cc, &alpha)) sh.ForeColor = *c;
  // The shadow's alpha is opacity and the model keeps the reverse, so an alpha of 0.4 becomes a
  // transparency of 0.6.
  sh.Transparency = 1 - alpha;
}

void Loader::ReadThreeD(const xml_node& sppr, ppt::Shape& s) {
  try {
    auto& td = s.ThreeD();
    td.Visible = true;
    td.Depth = Pt(Child(sppr, "sp3d").attribute("extrusionH"));
    if (auto rot = Path(sppr, {"scene3d", "camera", "rot"})) {
      td.RotationX = Num(rot.attribute("lat"), 21600000.0) / 60000.0;
      td.RotationY = Num(rot.attribute("lon"), 21600000.0) / 60000.0;
    }
  } catch (const ppt::ComError&) {
    // Caught here so that the rest of the shape survives; further up, in ReadShapes, the same
    // error would leave the shape out of the page's list of made shapes and stop its reading
    // halfway.
    plx::Trace("pptx: 3-D settings on a shape that cannot hold them", s.Name());
  }
}

// ---- Fills and outlines -----------------------------------------------------------------

bool ReadNoFill(ppt::FillFormat& fill) {
  // True means that the question of the fill is settled, not that there is one. It stops ReadFill
  // from going on to the style's fill.
  fill.Visible = false;
  return true;
}

bool ReadGroupFill(ppt::FillFormat& fill) {
  fill.Visible = true;
  fill.Type = ppt::msoFillBackground;
  return true;
}

bool Loader::ReadFillElement(const xml_node& el, const ColorContext& cc, const std::string& part,
                             ppt::FillFormat& fill) {
  // False means the element is no fill, and callers go on to the next child. A fill whose colour
  // cannot be read still returns true, as the file did make a choice. part is needed for pictures,
  // whose ids belong to it.
  const auto kind = Local(el);
  if (kind == "noFill") return ReadNoFill(fill);
  if (kind == "solidFill") return ReadSolidFill(el, cc, fill);
  if (kind == "gradFill") return ReadGradientFill(el, cc, fill);
  if (kind == "blipFill") return ReadPictureFill(el, part, fill);
  if (kind == "pattFill") return ReadPatternFill(el, cc, fill);
  if (kind == "grpFill") return ReadGroupFill(fill);
  return false;
}

bool Loader::ReadSolidFill(const xml_node& el, const ColorContext& cc, ppt::FillFormat& fill) {
  double alpha = 1;
  fill.Visible = true;
  fill.Type = ppt::msoFillSolid;
  // A colour that cannot be read leaves ForeColor as it was, so ReadStyleFill's caller or the
  // model's default shows through.
  if (auto c = ColorIn(el, cc, &alpha)) fill.ForeColor = *c;
  fill.Transparency = 1 - alpha;
  return true;
}

// The first and last stops are the two colours; a linear angle picks the style.
bool Loader::ReadGradientFill(const xml_node& el, const ColorContext& cc, ppt::FillFormat& fill) {
  fill.Visible = true;
  fill.Type = ppt::msoFillGradient;
  std::vector<ppt::GradientStop> stops;
  for (auto gs : Child(el, "gsLst").children()) {
    double alpha = 1;
    // A stop without a readable colour is left out. Each stop keeps its own transparency, taken
    // from the alpha of its colour.
    if (auto c = ColorIn(gs, cc, &alpha))
      stops.push_back(
          {std::clamp(Num(gs.attribute("pos"), 100000.0) / 100000.0, 0.0, 1.0), *c, 1 - alpha});
  }
  // Files may list stops in any order, and the first and last are used below. The stable sort
  // keeps the file's order for stops at one position, where two colours meet in a hard edge.
  std::stable_sort(stops.begin(), stops.end(),
                   [](auto& a, auto& b) { return a.Position < b.Position; });
  if (!stops.empty()) {
    fill.ForeColor = stops.front().Color;
    fill.BackColor = stops.back().Color;
  }
  fill.GradientStops = stops;
  if (auto lin = Child(el, "lin")) fill.GradientAngle = Num(lin.attribute("ang"), 21600000.0) / 60000.0;
  if (auto lin = Child(el, "lin")) {
    // The style is a rough name for the exact angle stored above. It is taken from half a turn, as
    // opposite directions have the same bands: 270 degrees gives 90, the horizontal style, and 225
    // gives 45, diagonally down.
    const int ang =
        static_cast<int>(std::lround(Num(lin.attribute("ang"), 21600000.0) / 60000.0)) % 180;
    fill.GradientStyle = ang == 0 ? ppt::msoGradientVertical
                         : ang == 90 ? ppt::msoGradientHorizontal
                         : ang == 45 ? ppt::msoGradientDiagonalDown : ppt::msoGradientDiagonalUp;
  } else if (Child(el, "path")) {
    fill.GradientStyle = ppt::msoGradientFromCenter;
  }
  return true;
}

bool Loader::ReadPictureFill(const xml_node& el, const std::string& part, ppt::FillFormat& fill) {
  fill.Visible = true;
  // The tile element makes the difference between a picture repeated over the shape and one
  // stretched to it.
  fill.Type = Child(el, "tile") ? ppt::msoFillTextured : ppt::msoFillPicture;
  fill.picture = PictureOf(part, RelAttr(BlipOf(el), "embed").value());
  if (auto tile = Child(el, "tile")) {
    // Thousandths of a percent; offsets in EMU.
    fill.TileScaleX =
        std::clamp(Num(tile.attribute("sx"), 100000000.0, 100000.0) / 100000.0, 0.01, 100.0);
    // A scale of 50000 is half size, and a missing one 100000, full size. The lower bound of 0.01
    // keeps a zero scale from giving tiles without any extent.
    fill.TileScaleY =
        std::clamp(Num(tile.attribute("sy"), 100000000.0, 100000.0) / 100000.0, 0.01, 100.0);
    fill.TileOffsetX = Num(tile.attribute("tx"), kMaxEmu) / kEmuPerPoint;
    fill.TileOffsetY = Num(tile.attribute("ty"), kMaxEmu) / kEmuPerPoint;
  }
  return true;
}

bool Loader::ReadPatternFill(const xml_node& el, const ColorContext& cc, ppt::FillFormat& fill) {
  fill.Visible = true;
  fill.Type = ppt::msoFillPatterned;
  // A pattern without a name is taken as the five percent dots, and a name the model does not know
  // becomes 0.
  fill.Pattern = ppt::PatternOfName(el.attribute("prst").as_string("pct5")).value_or(0);
  if (auto c = ColorIn(Child(el, "fgClr"), cc)) fill.ForeColor = *c;
  if (auto c = ColorIn(Child(el, "bgClr"), cc)) fill.BackColor = *c;
  return true;
}

void Loader::ReadFill(const xml_node& sppr, const xml_node& style, const ColorContext& cc, const std::string& part,
                      ppt::FillFormat& fill, bool default_visible) {
  // A fill on the shape itself, noFill included, ends the search. After it the style's reference
  // is asked, and the caller's default counts when neither says something.
  for (auto c : sppr.children())
    if (ReadFillElement(c, cc, part, fill)) return;
  // The shape style's fill reference: index 0 means none.
  if (auto ref = Child(style, "fillRef")) {
    ReadStyleFill(ref, cc, fill);
    return;
  }
  fill.Visible = default_visible;
}

void ReadArrowhead(const xml_node& end, int& style, int& width, int& length) {
  style = ArrowOf(end.attribute("type").as_string());
  width = ArrowSizeOf(end.attribute("w").as_string(), ppt::msoArrowheadNarrow, ppt::msoArrowheadWidthMedium, ppt::msoArrowheadWide);
  length = ArrowSizeOf(end.attribute("len").as_string(), ppt::msoArrowheadShort, ppt::msoArrowheadLengthMedium, ppt::msoArrowheadLong);
}

void Loader::ReadLine(const xml_node& ln, const xml_node& style, const ColorContext& cc, ppt::LineFormat& line,
                      bool default_visible) {
  auto ref = Child(style, "lnRef");
  // A starting value that later steps may change: the theme's line style, then the shape's own
  // line element, each laid over the result of the one before.
  line.Visible = ref ? ref.attribute("idx").as_int() > 0 : default_visible;
  if (ref) {
    ColorContext styled = cc;
    styled.placeholder = ColorIn(ref, cc);
    if (styled.placeholder) line.ForeColor = *styled.placeholder;
    // The theme's line style: its width, dash and colour (phClr the reference's).
    if (auto themed =
            cc.theme ? ThemeLineStyle(*cc.theme, ref.attribute("idx").as_int()) : xml_node()) {
      if (auto w = themed.attribute("w")) line.Weight = Pt(w.as_llong());
      // The theme's line is read with the reference's colour as phClr, while the shape's own
      // elements further down use the plain context.
      for (auto c : themed.children()) ReadLineElement(c, styled, line);
      // Worked out again because a solidFill in the theme's line switches the outline on as it is
      // read; the index and the theme's noFill have the last word here.
      line.Visible = ref.attribute("idx").as_int() > 0 && !Child(themed, "noFill");
    }
  }
  // Without a line element the outline stays as the style or the default left it.
  if (!ln) return;
  if (auto w = ln.attribute("w")) line.Weight = Pt(w);
  for (auto c : ln.children()) ReadLineElement(c, cc, line);
}

void Loader::ReadLineElement(const xml_node& c, const ColorContext& cc, ppt::LineFormat& line) {
  const auto k = Local(c);
  double alpha = 1;
  if (k == "noFill") {
    line.Visible = false;
  } else if (k == "solidFill") {
    line.Visible = true;
    if (auto col = ColorIn(c, cc, &alpha)) line.ForeColor = *col;
    line.Transparency = 1 - alpha;
  } else if (k == "gradFill") {
    line.Visible = true;
    // The model has one colour for an outline, so a gradient is reduced to that of its first stop
    // in the file.
    if (auto col = ColorIn(Child(c, "gsLst").first_child(), cc)) line.ForeColor = *col;
  } else if (k == "prstDash") {
    line.DashStyle = DashOf(c.attribute("val").as_string());
  } else if (k == "headEnd") {
    ReadArrowhead(c, line.BeginArrowheadStyle, line.BeginArrowheadWidth, line.BeginArrowheadLength);
  } else if (k == "tailEnd") {
    ReadArrowhead(c, line.EndArrowheadStyle, line.EndArrowheadWidth, line.EndArrowheadLength);
  }
}

// ---- Actions and tags ----------------------------------------------------------------

int ShowJumpOf(const std::string& action) {
  const auto at = action.find("jump=");
  const std::string jump = at == std::string::npos ? std::string() : action.substr(at + 5);
  static const std::map<std::string, int> kJumps = {
      {"nextslide", ppt::ppActionNextSlide}, {"previousslide", ppt::ppActionPreviousSlide},
      {"firstslide", ppt::ppActionFirstSlide}, {"lastslide", ppt::ppActionLastSlide},
      {"lastslideviewed", ppt::ppActionLastSlideViewed}, {"endshow", ppt::ppActionEndShow}};
  auto it = kJumps.find(jump);
  return it == kJumps.end() ? ppt::ppActionNone : it->second;
}

void ReadRunProgram(const std::optional<Relationship>& rel, ppt::ActionSetting& a) {
  a.Action = ppt::ppActionRunProgram;
  if (rel) a.Run = rel->target;
}

void ReadRunMacro(const std::string& action, ppt::ActionSetting& a) {
  a.Action = ppt::ppActionRunMacro;
  if (const auto eq = action.find("name="); eq != std::string::npos) a.Run = action.substr(eq + 5);
}

void ReadCustomShow(const std::string& action, ppt::ActionSetting& a) {
  a.Action = ppt::ppActionNamedSlideShow;
  a.ShowAndReturn = action.find("return=true") != std::string::npos;
}

// A link to a file or address; "#…" is its sub-address.
void ReadHyperlink(const Relationship& rel, ppt::ActionSetting& a) {
  a.Action = ppt::ppActionHyperlink;
  std::string target = rel.target;
  // "notes.htm#part2" is split into the address "notes.htm" and the sub-address "part2". A target
  // that starts with the sign has an empty address and points inside the document itself.
  if (const auto hash = target.find('#'); hash != std::string::npos) {
    a.Hyperlink.SubAddress = target.substr(hash + 1);
    target.erase(hash);
  }
  a.Hyperlink.Address = target;
}

void Loader::ReadSlideJump(const std::optional<Relationship>& rel, ppt::ActionSetting& a) {
  a.Action = ppt::ppActionHyperlink;
  // The text ends in a comma on purpose of NameSlideJumps, which adds the title when the slides
  // have been read. A target that is not one of the listed slides gives a link without a
  // sub-address.
  if (rel && slide_ids_.contains(rel->target))
    a.Hyperlink.SubAddress = std::to_string(slide_ids_[rel->target]) + "," + std::to_string(slide_index_[rel->target]) + ",";
}

ppt::ActionSetting Loader::ReadAction(const Page& page, const xml_node& hlink) {
  ppt::ActionSetting a;
  const std::string action = hlink.attribute("action").as_string();
  const std::string rid = RelAttr(hlink, "id").value();
  // Ids are looked up in the part the page came from, so an action in a diagram's drawing uses the
  // drawing's relationships.
  auto rel = rid.empty() ? std::nullopt : pkg_.RelById(page.part, rid);
  a.Hyperlink.ScreenTip = hlink.attribute("tooltip").as_string();
  // The action's text is tested first and the relationship last. An action of another kind, or
  // none at all, becomes a link to its relationship's target; without one the setting keeps its
  // default.
  if (action.starts_with("ppaction://hlinkshowjump")) a.Action = ShowJumpOf(action);
  else if (action.starts_with("ppaction://hlinksldjump")) ReadSlideJump(rel, a);
  else if (action.starts_with("ppaction://program")) ReadRunProgram(rel, a);
  else if (action.starts_with("ppaction://macro")) ReadRunMacro(action, a);
  else if (action.starts_with("ppaction://customshow")) ReadCustomShow(action, a);
  else if (action.starts_with("ppaction://ole")) a.Action = ppt::ppActionOLEVerb;
  else if (action.starts_with("ppaction://media")) a.Action = ppt::ppActionPlay;
  else if (action.starts_with("ppaction://noaction")) a.Action = ppt::ppActionNone;
  else if (rel) ReadHyperlink(*rel, a);
  if (auto snd = Child(hlink, "snd")) a.SoundEffectName = snd.attribute("name").as_string();
  return a;
}

// Only a part of the tag-list type whose root is a tag list holds tags; the
// first owner to name it keeps it, and another owner naming it too gets its
// own part at the next save, so no save writes over a part that is no tag
// list or gives one owner's tags to another.
void Loader::ReadTags(const xml_node& owner_el, const std::string& part, ppt::Tags& tags, TagOwner owner) {
  for (auto t : Child(owner_el, "custDataLst").children()) {
    if (Local(t) != "tags") continue;
    auto rel = pkg_.RelById(part, RelAttr(t, "id").value());
    if (!rel || rel->external || !pkg_.Has(rel->target)) {
      plx::Trace("pptx: a tag list without its part", part);
      continue;
    }
    // The type of the relationship is tested before the part is parsed, so a picture or other
    // binary part named here is not read as XML.
    auto doc = rel->type == "tags" ? pkg_.Xml(rel->target) : nullptr;
    if (!doc || Local(doc->document_element()) != "tagLst") {
      plx::Trace("pptx: a tag list naming a part that is none", part, rel->target);
      // The entry is passed over and the next one tried. The mark makes the next save give this
      // owner a part of its own instead of writing to the one named here.
      owner.own_tags_part = true;
      continue;
    }
    for (auto tag : doc->document_element().children())
      if (Local(tag) == "tag") tags.Add(tag.attribute("name").as_string(), tag.attribute("val").as_string());
    // insert tells whether the part was still free. The tags are read for the second owner as
    // well; what differs is where they will be saved.
    if (tag_parts_.insert(rel->target).second) {
      owner.tags_part = rel->target;
      owner.own_tags_part = false;
    } else {
      plx::Trace("pptx: a tag list shared with another owner", part, rel->target);
      owner.own_tags_part = true;
    }
    break;  // the model keeps one tag list per owner
  }
  // The tags as they stand after the load, against which a save can see what has changed. The
  // record is added for owners without a tag list too.
  owner.saved = tags.items();
  rec_.owners.push_back(std::move(owner));
}

// ---- Text ----------------------------------------------------------------------

// The frame's margins, wrap, anchor, orientation, turn and fitting: each from
// the frame's own bodyPr, else the placeholders' it inherits from
// (text_body.cpp).
void ReadBodyProperties(const xml_node& body_pr, const std::vector<xml_node>& inherited,
                        ppt::TextFrame& frame) {
  const BodyProperties props = BodyPropertiesOf(body_pr, inherited);
  // The file says whether the frame fits its text; the saved box stays as it is.
  if (frame.AutoSize() != props.auto_size) {
    // The old text is thrown away before the fitting is changed, so there is nothing in the frame
    // for it to resize the box around. TextReader::Read puts the new body in at its end.
    frame.body() = ppt::TextBody();
    frame.SetAutoSize(props.auto_size);
  }
  props.ApplyTo(frame);
}

int AlignmentOf(std::string_view v) {
  return v == "ctr" ? ppt::ppAlignCenter : v == "r" ? ppt::ppAlignRight : v == "just" ? ppt::ppAlignJustify
         : v == "dist" ? ppt::ppAlignDistribute : v == "justLow" ? ppt::ppAlignJustifyLow : ppt::ppAlignLeft;
}

// The property elements a paragraph's format is looked up in: its own pPr,
// then its level in each list of the style chain.
struct ParagraphLevels {
  std::vector<xml_node> nodes;
  // Looks up one attribute at a time, so a paragraph may take its alignment from its own
  // properties and its margin from the master.
  pugi::xml_attribute Attr(const char* key) const {
    for (auto& n : nodes)
      if (n && n.attribute(key)) return n.attribute(key);
    return {};
  }
  // The first child of any of these names, most specific level first.
  xml_node Find(std::initializer_list<std::string_view> names) const {
    // The level counts before the order of the names: a buNone in the paragraph itself hides a
    // buChar in the master. That is why callers name the variants of a setting together.
    for (auto& n : nodes)
      for (auto c : n.children())
        for (auto name : names)
          if (Local(c) == name) return c;
    return {};
  }
};

// Reads a text body into a frame: paragraphs with their format and bullets
// from the style chain, runs with their fonts and actions. The text is cut at
// the frame's bound on UTF-16 units.
// A field element's kind: "slidenum", "datetime" and "datetime1"…"datetime13"
// (the PpDateTimeFormat of the same number), other kinds plain text.
ppt::TextField FieldOf(std::string_view type) {
  ppt::TextField f;
  if (type == "slidenum") {
    f.Type = ppt::kFieldSlideNumber;
  } else if (type.starts_with("datetime")) {
    f.Type = ppt::kFieldDateTime;
    // The number follows the eight letters of "datetime": "datetime5" gives 5. A kind with no
    // number, or a word in its place, gives 0 from atoi and so the m/d/yy form.
    const int n = std::atoi(std::string(type.substr(8)).c_str());
    f.Format = n >= 1 && n <= 13 ? n : ppt::ppDateTimeMdyy;
  }
  return f;
}

// Builds the body of one frame and hands it over at the end of Read, so each text needs a new
// reader. Characters, fonts, actions and fields are parallel lists with one entry per UTF-16 unit.
// Code that adds or removes a character has to do so in all of them, or formats slide onto the
// wrong letters.
class TextReader {
 public:
  TextReader(Loader& loader, const Page& page, const StyleChain& chain)
      : loader_(loader), page_(page), cc_(page.colors), chain_(chain),
        max_units_(loader.pkg_.limits().max_text_units) {}
  void Read(const xml_node& txbody, ppt::TextFrame& frame);

 private:
  std::string FontName(const std::string& name) const;
  void ApplyRun(const xml_node& rpr, ppt::Font& f, std::set<std::string>& done) const;
  ParagraphLevels LevelsOf(const xml_node& ppr, int level) const;
  void ApplyLevels(const ParagraphLevels& levels, ppt::Font& f, std::set<std::string>& done) const;
  ppt::Font ParagraphFont(const ParagraphLevels& levels) const;
  void ReadParagraphFormat(const ParagraphLevels& levels, int level, ppt::ParagraphFormat& pf, ppt::TextFrame& frame);
  void ReadBullet(const ParagraphLevels& levels, const ppt::Font& pfont, ppt::BulletFormat& b);
  void ReadRuns(const xml_node& p, const ParagraphLevels& levels, const ppt::Font& pfont);
  void Trim();

  Loader& loader_;
  const Page& page_;
  const ColorContext& cc_;
  const StyleChain& chain_;
  const std::size_t max_units_;
  ppt::TextBody body_;
  std::vector<std::array<ppt::ActionSetting, 2>> actions_;
  // The list of actions is as long as the text, so it is given to the body when at least one run
  // has a link; any_field_ does the same for the fields.
  bool any_action_ = false;
  std::vector<ppt::TextField> fields_;
  bool any_field_ = false;
};

std::string TextReader::FontName(const std::string& name) const {
  // A name beginning with "+mj" or "+mn" stands for the theme's heading or body font, whatever
  // script follows, as in "+mj-lt". Without a theme it is Arial. Other names are used as written.
  if (name.starts_with("+mj")) return page_.theme ? page_.theme->major_font : std::string("Arial");
  if (name.starts_with("+mn")) return page_.theme ? page_.theme->minor_font : std::string("Arial");
  return name;
}

// A run property found first in the run, then the paragraph's defaults, then
// the chain: each is taken from the first element that has it.
void TextReader::ApplyRun(const xml_node& rpr, ppt::Font& f, std::set<std::string>& done) const {
  if (!rpr) return;
  // Takes a property once: it must be missing from done and present on this element, and is then
  // marked. Because callers go from the most specific element outwards, what is found later cannot
  // overwrite what was found earlier.
  auto take = [&](const char* key) { return !done.contains(key) && rpr.attribute(key) && done.insert(key).second; };
  // Sizes are in hundredths of a point: sz="1800" is 18.
  if (take("sz")) f.Size = Num(rpr.attribute("sz"), 400000.0) / 100.0;
  if (take("b")) f.Bold = BoolAttr(rpr, "b", false);
  if (take("i")) f.Italic = BoolAttr(rpr, "i", false);
  if (take("u")) f.Underline = std::string_view(rpr.attribute("u").value()) != "none";
  if (take("cap")) f.Caps = CapsOf(rpr.attribute("cap").value());
  if (take("spc")) f.Spacing = Num(rpr.attribute("spc"), 400000.0) / 100.0;
  if (take("baseline")) {
    // The sign tells raised from lowered text: 30000 gives 0.3 and superscript, -25000 gives -0.25
    // and subscript. A 0 is also a value and cancels an inherited shift.
    f.BaselineOffset = Num(rpr.attribute("baseline"), 100000.0) / 100000.0;
    f.Superscript = f.BaselineOffset > 0;
    f.Subscript = f.BaselineOffset < 0;
  }
  if (!done.contains("latin"))
    if (auto latin = Child(rpr, "latin"); latin && latin.attribute("typeface")) {
      f.Name = FontName(latin.attribute("typeface").value());
      done.insert("latin");
    }
  // The letters' fill: a colour, a gradient (its first stop the colour) or none.
  if (!done.contains("color"))
    for (auto fill : rpr.children()) {
      const auto kind = Local(fill);
      if (kind == "solidFill") {
        const auto c = ColorIn(fill, cc_);
        // A colour that cannot be read does not mark the property as done, so that a more general
        // level may still supply one.
        if (!c) continue;
        f.Color = *c;
        f.GradientStops.clear();
      } else if (kind == "gradFill") {
        ppt::FillFormat gradient;
        // Reuses the reader for shape fills on a scratch fill and takes over its stops and angle.
        // The first stop's colour serves where a letter can have one colour.
        loader_.ReadGradientFill(fill, cc_, gradient);
        if (gradient.GradientStops.empty()) continue;
        f.Color = gradient.GradientStops.front().Color;
        f.GradientStops = std::move(gradient.GradientStops);
        f.GradientAngle = gradient.GradientAngle.value_or(0);
      } else if (kind == "noFill") {
        f.GradientStops.clear();
      } else {
        continue;
      }
      // With noFill the letters are hidden but keep the colour they had. The mark below holds for
      // that case too, so an inherited fill does not bring them back.
      f.FillVisible = kind != "noFill";
      done.insert("color");
      break;
    }
  if (!done.contains("line"))
    if (auto ln = Child(rpr, "ln")) {
      // Starts from an outline that is not shown, so the letters get one when their ln element
      // says so and not from a default.
      f.Line = ppt::LineFormat{.Visible = false};
      loader_.ReadLine(ln, {}, cc_, f.Line, false);
      done.insert("line");
    }
  if (!done.contains("shadow") && Path(rpr, {"effectLst", "outerShdw"})) {
    f.Shadow = true;
    done.insert("shadow");
  }
}

ParagraphLevels TextReader::LevelsOf(const xml_node& ppr, int level) const {
  ParagraphLevels levels;
  levels.nodes.push_back(ppr);
  // An entry is added for every list, empty or not. ApplyLevels tells the lists apart by position,
  // so leaving one out would shift the limit it compares with.
  for (const auto& list : chain_.lists) levels.nodes.push_back(chain_.Level(list, level));
  return levels;
}

// The paragraph's default run format, for its bullet and its end mark.
ppt::Font TextReader::ParagraphFont(const ParagraphLevels& levels) const {
  ppt::Font pfont;
  pfont.Name = FontName(chain_.font_ref == "major" ? "+mj-lt" : "+mn-lt");
  if (chain_.font_ref_color) {
    // The style's colour is the starting value here. ApplyLevels lets the nearer lists replace it
    // and keeps the base lists from doing so.
    pfont.Color = *chain_.font_ref_color;
  } else {
    pfont.Color.Type = ppt::msoColorTypeScheme;
    pfont.Color.SchemeColor = ppt::ppForeground;
    // The default text colour goes through the page's map, where tx1 may stand for another slot of
    // the theme, on a dark slide for instance. Without a map entry dk1 is used.
    const std::string tx1 = cc_.map.contains("tx1") ? cc_.map.at("tx1") : "dk1";
    if (cc_.theme && cc_.theme->colors.contains(tx1)) pfont.Color.RGB = cc_.theme->colors.at(tx1);
  }
  // Bold and italic from a table style are set before the levels are applied, so a level that
  // states them has the last word.
  if (chain_.bold) pfont.Bold = *chain_.bold;
  if (chain_.italic) pfont.Italic = *chain_.italic;
  std::set<std::string> done;
  ApplyLevels(levels, pfont, done);
  return pfont;
}

// The levels' run defaults, most specific first; a style's font colour beats
// the defaults' colours (levels.nodes holds the paragraph's own properties,
// then one node per list of the chain).
void TextReader::ApplyLevels(const ParagraphLevels& levels, ppt::Font& f,
                             std::set<std::string>& done) const {
  for (std::size_t i = 0; i < levels.nodes.size(); ++i) {
    // nodes starts with the paragraph's own properties, so list n of the chain is node n + 1. For
    // a plain shape base_lists is 1: nodes 0 and 1 may still set the colour, and at node 2, the
    // presentation's defaults, it is marked as done and the style's colour stays.
    if (chain_.font_ref_color && i == chain_.base_lists + 1) done.insert("color");
    ApplyRun(Child(levels.nodes[i], "defRPr"), f, done);
  }
}

void TextReader::ReadParagraphFormat(const ParagraphLevels& levels, int level, ppt::ParagraphFormat& pf,
                                     ppt::TextFrame& frame) {
  if (auto a = levels.Attr("algn")) pf.Alignment = AlignmentOf(a.value());
  auto spacing = [&](std::string_view name, double& value, bool& lines) {
    // Spacing is either a share of the line or a fixed height, and the flag tells which. A value
    // of 90000 percent units is 0.9 lines and 1200 point units are 12 points. When no level has
    // the element, the format's default is kept.
    auto sp = levels.Find({name});
    if (auto pct = Child(sp, "spcPct")) {
      value = Num(pct.attribute("val"), 13200000.0) / 100000.0;
      lines = true;
    } else if (auto pts = Child(sp, "spcPts")) {
      value = Num(pts.attribute("val"), 158400.0) / 100.0;
      lines = false;
    }
  };
  spacing("lnSpc", pf.SpaceWithin, pf.LineRuleWithin);
  spacing("spcBef", pf.SpaceBefore, pf.LineRuleBefore);
  spacing("spcAft", pf.SpaceAfter, pf.LineRuleAfter);
  // The indent is relative to the margin and usually negative for bullets. A marL of 342900 with
  // an indent of -342900 gives 27 and -27 points, so the first line starts at 0 and the others at
  // 27.
  const double mar = Pt(levels.Attr("marL")), ind = Pt(levels.Attr("indent"));
  // Each paragraph keeps the margins the file gives it (paragraphs of one
  // level may differ); the ruler holds its level's last.
  pf.Indents = ppt::RulerLevel{mar + ind, mar};
  // The ruler holds five levels, while the file goes up to nine; deeper paragraphs have their
  // margins in their own format alone.
  if (level <= 5) frame.Ruler().Levels[level - 1] = *pf.Indents;
}

void TextReader::ReadBullet(const ParagraphLevels& levels, const ppt::Font& pfont,
                            ppt::BulletFormat& b) {
  auto kind = levels.Find({"buNone", "buChar", "buAutoNum", "buBlip"});
  // No bullet element at any level means the same as buNone.
  if (!kind || Local(kind) == "buNone") {
    b.Visible = false;
    b.Type = ppt::ppBulletNone;
    return;
  }
  b.Visible = true;
  if (Local(kind) == "buChar") {
    b.Type = ppt::ppBulletUnnumbered;
    // A buChar without its character falls back to the round bullet, U+2022, and so does an empty
    // one on the next line.
    const auto u16 = plx::Utf8ToUtf16(kind.attribute("char").as_string("\xE2\x80\xA2"));
    b.Character = u16.empty() ? 0x2022 : u16[0];
  } else if (Local(kind) == "buAutoNum") {
    b.Type = ppt::ppBulletNumbered;
    b.StartValue = static_cast<int>(Num(kind.attribute("startAt"), 32767.0, 1));
    b.Style = ppt::NumberingStyleOf(kind.attribute("type").as_string());
  } else {
    b.Type = ppt::ppBulletPicture;
  }
  // buFontTx says that the bullet follows the text's font. It is in the search so that it can hide
  // a buFont from a level further out; finding it leaves the defaults in place. The searches for
  // size and colour below work the same way.
  if (auto f = levels.Find({"buFont", "buFontTx"}); f && Local(f) == "buFont") {
    b.UseTextFont = false;
    b.FontName = FontName(f.attribute("typeface").as_string());
  }
  if (auto sz = levels.Find({"buSzPct", "buSzPts", "buSzTx"})) {
    // The model keeps a bullet's size relative to the text. A percentage is used as it is; a size
    // in points is divided by the paragraph's font size, so 12 points beside text of 24 give 0.5.
    if (Local(sz) == "buSzPct")
      b.RelativeSize = Num(sz.attribute("val"), 400000.0) / 100000.0;
    else if (Local(sz) == "buSzPts" && pfont.Size > 0)
      b.RelativeSize = Num(sz.attribute("val"), 400000.0) / 100.0 / pfont.Size;
  }
  if (auto c = levels.Find({"buClr", "buClrTx"}); c && Local(c) == "buClr") {
    b.UseTextColor = false;
    if (auto col = ColorIn(c, cc_)) b.Color = *col;
  }
}

// Runs, line breaks and fields; breaks inside a run's text are the file's
// own and stay line breaks.
void TextReader::ReadRuns(const xml_node& p, const ParagraphLevels& levels, const ppt::Font& pfont) {
  for (auto r : p.children()) {
    const auto k = Local(r);
    if (k != "r" && k != "br" && k != "fld") continue;
    auto rpr = Child(r, "rPr");
    // Each run starts from the paragraph's font. Its own properties are applied first and marked
    // in done, then the levels again, which fill in what the run did not state.
    ppt::Font f = pfont;
    std::set<std::string> done;
    ApplyRun(rpr, f, done);
    ApplyLevels(levels, f, done);
    // A break is one vertical tab in the model's text. Carriage returns cannot be used for it, as
    // they separate paragraphs, and this is also why those inside a run are changed in the loop
    // below.
    std::u16string text = k == "br" ? std::u16string(u"\v") : plx::Utf8ToUtf16(Child(r, "t").text().as_string());
    for (auto& ch : text)
      if (ch == u'\r' || ch == u'\n') ch = u'\v';
    ppt::TextField field;
    if (k == "fld") field = FieldOf(r.attribute("type").as_string());
    std::array<ppt::ActionSetting, 2> act;
    for (int which : {0, 1})
      if (auto h = Child(rpr, which == 0 ? "hlinkClick" : "hlinkMouseOver")) {
        act[static_cast<std::size_t>(which)] = loader_.ReadAction(page_, h);
        any_action_ = true;
      }
    // A run that would reach the limit is left out whole, so no character is split and the
    // parallel lists stay equal in length.
    if (body_.chars.size() + text.size() >= max_units_) {
      plx::Trace("pptx: a text too long for one frame is cut", page_.part);
      return;
    }
    body_.chars += text;
    // One copy of the font for each UTF-16 unit. A run "Hi" adds two entries, and a character
    // outside the basic plane adds two as well.
    body_.fonts.insert(body_.fonts.end(), text.size(), f);
    actions_.insert(actions_.end(), text.size(), act);
    fields_.insert(fields_.end(), text.size(), field);
    any_field_ = any_field_ || field.Type != ppt::kFieldNone;
  }
}

// Takes back the break that would have opened a paragraph beyond the bound.
void TextReader::Trim() {
  plx::Trace("pptx: a text too long for one frame is cut", page_.part);
  // Read calls this from the second paragraph on, when the last unit of each list is the carriage
  // return the paragraph before has added. With empty lists the calls would be undefined.
  body_.chars.pop_back();
  body_.fonts.pop_back();
  actions_.pop_back();
  fields_.pop_back();
}

void TextReader::Read(const xml_node& txbody, ppt::TextFrame& frame) {
  // Done first, because it may reset the frame's body and switch its fitting; the text is gathered
  // in body_ meanwhile and put in place at the end.
  ReadBodyProperties(Child(txbody, "bodyPr"), chain_.body_props, frame);
  body_.paragraphs.clear();
  std::vector<xml_node> paras;
  for (auto p : txbody.children())
    if (Local(p) == "p") paras.push_back(p);
  // A body without paragraphs still gets an empty one, as the model's text has at least one
  // paragraph.
  if (paras.empty()) body_.paragraphs.emplace_back();
  for (std::size_t pi = 0; pi < paras.size(); ++pi) {
    // Room is needed for at least one more unit. The break that ended the last paragraph is taken
    // back, or the text would end in an empty paragraph with no format of its own.
    if (pi > 0 && body_.chars.size() + 1 >= max_units_) {
      Trim();
      break;
    }
    const auto p = paras[pi];
    const auto ppr = Child(p, "pPr");
    // The file counts levels from 0 and the styles from 1, so lvl="1" looks up lvl2pPr. The clamp
    // covers values out of range.
    const int level = std::clamp(static_cast<int>(Num(ppr.attribute("lvl"), 8)) + 1, 1, 9);
    const auto levels = LevelsOf(ppr, level);
    ppt::TextBody::Paragraph para;
    // The model has five indent levels. The look of levels six to nine still comes from their own
    // styles, as levels was looked up with the uncut number.
    para.indent_level = std::min(level, 5);
    ReadParagraphFormat(levels, level, para.format, frame);
    const ppt::Font pfont = ParagraphFont(levels);
    ReadBullet(levels, pfont, para.format.Bullet);
    body_.paragraphs.push_back(para);
    ReadRuns(p, levels, pfont);
    // The mark that ends the paragraph, in its own format: the last one is
    // the frame's font for text typed after it.
    ppt::Font mark = pfont;
    std::set<std::string> done;
    ApplyRun(Child(p, "endParaRPr"), mark, done);
    if (pi + 1 < paras.size()) {
      // The separator stands between paragraphs and not after the last one: "A" and "B" become
      // "A", a carriage return and "B". It has entries in the font, action and field lists like
      // other characters.
      body_.chars += u'\r';
      body_.fonts.push_back(mark);
      actions_.emplace_back();
      fields_.emplace_back();
    } else {
      body_.default_font = mark;
    }
  }
  if (any_action_) body_.actions = std::move(actions_);
  // Applied to the finished text, as it needs the fonts of all its runs, and before the body goes
  // into the frame.
  ShrinkToFit(Child(txbody, "bodyPr"), body_);
  if (any_field_) body_.fields = std::move(fields_);
  frame.body() = std::move(body_);
  // The body was replaced from outside, so a layout the frame may have kept no longer fits it.
  frame.Invalidate();
}

void Loader::ReadText(Page& page, const xml_node& txbody, ppt::TextFrame& frame, const StyleChain& chain) {
  TextReader(*this, page, chain).Read(txbody, frame);
}

// ---- What frames show ----------------------------------------------------------------

// A chart's values, a diagram's ready drawing or an object's fallback
// picture; what cannot be drawn is recorded on the frame as a loss.
void Loader::ReadFrameContent(Page& page, const xml_node& frame, const Transform& tf,
                              ppt::Shape& s) {
  const auto data = Path(frame, {"graphic", "graphicData"});
  // Shapes inside a drawing add owner records of their own while they are read. The list is cut
  // back to this length at the end, after an error too. The frame's own record was added before
  // and stays.
  const auto owners = rec_.owners.size();  // the drawing's shapes hold no tags of their own
  try {
    // The contained type is used because a frame in a placeholder has the placeholder's type on
    // the outside.
    switch (s.contained_type_raw()) {
      case ppt::msoChart:
        ReadChartPart(page, data, s);
        break;
      case ppt::msoSmartArt:
        ReadDiagramDrawing(page, data, tf, s);
        break;
      case ppt::msoEmbeddedOLEObject:
      case ppt::msoLinkedOLEObject:
        ReadFallbackPicture(page, OleObjectOf(data), tf, s);
        break;
      default:
        break;
    }
  } catch (const std::exception& e) {
    // An error in the content costs what the frame would show and not the frame, whose place, name
    // and tags have been read by now.
    plx::Trace("pptx: what a frame shows cannot be read", page.part, e.what());
    s.AddLoss("frame drawn empty: its content cannot be read");
  }
  rec_.owners.resize(owners);
}

void Loader::ReadChartPart(const Page& page, const xml_node& data, ppt::Shape& s) {
  auto rel = pkg_.RelById(page.part, RelAttr(Child(data, "chart"), "id").value());
  if (!rel || rel->external || !pkg_.Has(rel->target)) {
    s.AddLoss("chart drawn empty: its chart part is missing");
    return;
  }
  // The chart reader gets the package, the part and the colours of the page. Colours are resolved
  // through a function that calls ColorIn, so charts follow the same rules as shapes.
  ChartSource src{pkg_, rel->target, page.colors,
                  [](const xml_node& el, const ColorContext& cc) -> std::optional<std::int32_t> {
                    auto c = ColorIn(el, cc);
                    return c ? std::optional(c->RGB) : std::nullopt;
                  }};
  const Theme* theme = page.theme ? page.theme : page.colors.theme;
  // A page without a theme in its colours lends the chart the one it uses for fonts, so that
  // scheme colours in the chart can be found.
  if (!src.colors.theme) src.colors.theme = theme;
  if (theme) src.font = theme->minor_font;
  std::vector<std::string> losses;
  auto chart = ReadChart(src, losses);
  for (auto& l : losses) s.AddLoss(l);
  // Losses met on the way are recorded first; then a chart that yields nothing to draw is reported
  // as empty.
  if (!chart || chart->groups.empty()) {
    s.AddLoss("chart drawn empty: no chart type the model draws");
    return;
  }
  s.SetChart(std::move(chart));
}

// The drawing part the diagram's data model names (or the slide's drawing
// of the data part's number), read as shapes placed in the frame.
void Loader::ReadDiagramDrawing(Page& page, const xml_node& data, const Transform& tf,
                                ppt::Shape& s) {
  auto dm = pkg_.RelById(page.part, RelAttr(Child(data, "relIds"), "dm").value());
  std::optional<Relationship> drawing;
  if (dm && !dm->external && pkg_.Has(dm->target)) {
    auto doc = pkg_.Xml(dm->target);
    auto ext = doc->document_element().find_node(
        [](const xml_node& n) { return Local(n) == "dataModelExt"; });
    drawing = pkg_.RelById(page.part, ext.attribute("relId").as_string());
    if (!drawing) {
      const auto number = dm->target.substr(dm->target.find_last_of("/") + 1);  // "data3.xml"
      for (auto& r : pkg_.Rels(page.part))
        if (r.type == "diagramDrawing" &&
            r.target.ends_with(number.substr(number.find_first_of("0123456789"))))
          drawing = r;
    }
  }
  if (!drawing || drawing->external || !pkg_.Has(drawing->target)) {
    s.AddLoss("SmartArt drawn empty: the file carries no drawing of it");
    return;
  }
  auto doc = pkg_.Xml(drawing->target);
  Page sub = page;
  // The drawing's pictures and links are named in its own relationships, so the copy of the page
  // points to its part.
  sub.part = drawing->target;
  // Ids in the drawing are counted separately and could equal those of shapes on the slide. In the
  // page's own map they would lead an animation to the wrong shape.
  sub.by_id.clear();  // the drawing's shapes count with the page's
  // The drawing's offsets are from the frame's corner, at the frame's scale.
  const Transform inner{tf.sx, tf.sy, 0, 0};
  for (auto el : Child(doc->document_element(), "spTree").children()) {
    const auto kind = Local(el);
    if (kind == "nvGrpSpPr" || kind == "grpSpPr" || el.type() != pugi::node_element) continue;
    if (++sub.shape_count > pkg_.limits().max_shapes_per_page) break;
    // The shapes go into the frame's drawing and not onto the slide. They pass through the
    // ordinary shape reader, which gives them text, fills and groups like others.
    auto made = ReadShape(sub, el, s.Drawing(), inner, 1);
    // The text keeps to its own box (txXfrm) inside the shape's.
    auto tx = Child(el, "txXfrm");
    // A turned shape is left with its margins, since the comparison of the two boxes below holds
    // when they lie in the same direction.
    if (!made || !tx || !made->HasTextFrame() || made->Rotation() != 0) continue;
    const Box box = Geometry(tx, inner);
    auto& frame = *made->TextFrame();
    // The difference between the boxes becomes margin: with the shape at 10 and its text box at
    // 15, the left margin grows by 5. A text box that reaches beyond the shape adds nothing, as
    // margins are not made smaller.
    frame.MarginLeft += std::max(0.0, box.left - made->Left());
    frame.MarginTop += std::max(0.0, box.top - made->Top());
    frame.MarginRight += std::max(0.0, made->Left() + made->Width() - box.left - box.width);
    frame.MarginBottom += std::max(0.0, made->Top() + made->Height() - box.top - box.height);
    frame.Invalidate();
  }
  // Hands the count back, so that shapes read later on the page share one limit with the drawing.
  page.shape_count = sub.shape_count;
}

// An object's picture (p:pic inside its oleObj), placed in the frame.
void Loader::ReadFallbackPicture(const Page& page, const xml_node& ole, const Transform& tf,
                                 ppt::Shape& s) {
  auto pic = Child(ole, "pic");
  // Without an image in the object itself, the preview in the page's legacy drawing is tried, and
  // the loss is recorded when that does not exist either.
  if (!pic || !BlipOf(Child(pic, "blipFill"))) {
    if (!ReadLegacyPreview(page, ole.attribute("spid").as_string(), s))
      s.AddLoss("object drawn empty: the file carries no picture of it");
    return;
  }
  // A copy keeps the picture's id out of the page's map, where the object's own entry has to stay.
  Page sub = page;
  sub.by_id.clear();
  auto made = ReadPic(sub, pic, s.Drawing(), tf);
  // ReadPic places the picture in slide coordinates, while a frame's drawing counts from its own
  // corner. For a frame at 100, 50 the picture moves by -100 and -50.
  made->MoveBy(-s.Left(), -s.Top());
  // What its picture lost, the object lost.
  for (const auto& loss : made->Losses()) s.AddLoss(loss);
}

// An object whose only preview is in the page's legacy drawing (VML): the
// shape its spid names there, whose imagedata names the picture, drawn over
// the object's box; a preview that cannot be drawn is named in a loss. False
// when there is none.
bool Loader::ReadLegacyPreview(const Page& page, std::string_view spid, ppt::Shape& s) {
  if (spid.empty()) return false;
  const auto vml = pkg_.RelOfType(page.part, "vmlDrawing");
  if (!vml || vml->external || !pkg_.Has(vml->target)) return false;
  const auto doc = pkg_.Xml(vml->target);
  // The object is named by one of two attributes, depending on whether the drawing gives the shape
  // a readable id besides, so both are compared.
  const auto shape = doc->document_element().find_node([&](const xml_node& n) {
    return Local(n) == "shape" && (std::string_view(n.attribute("id").as_string()) == spid ||
                                   std::string_view(n.attribute("o:spid").as_string()) == spid);
  });
  // The picture's relationship: o:relid, or r:id.
  std::string rid;
  for (auto a = Child(shape, "imagedata").first_attribute(); a; a = a.next_attribute()) {
    const std::string_view name = a.name();
    // Attributes are compared without their prefix, which a file may choose. A plain "id" is the
    // element's own name and no relationship, so an id counts when it has a prefix.
    if (LocalName(name) == "relid" || (LocalName(name) == "id" && name != "id")) rid = a.value();
  }
  if (rid.empty() || !pkg_.RelById(vml->target, rid)) return false;
  std::vector<std::string> losses;
  // The ids belong to the legacy drawing, hence its part and not the page's.
  auto picture = MetafilePicture(vml->target, rid, losses);
  if (auto lost = PictureLoss(vml->target, rid)) losses.push_back(std::move(*lost));
  for (auto& loss : losses) s.AddLoss(std::move(loss));
  // Asking for the image decodes it now, which is the way to learn whether there is something to
  // draw. True is returned even so, because the loss has been recorded and the caller would
  // otherwise add a second one.
  if (picture.image().empty()) {
    if (losses.empty()) s.AddLoss("object drawn empty: its preview cannot be decoded");
    return true;
  }
  s.Drawing().AddPicture(std::move(picture), 0, 0, s.Width(), s.Height());
  return true;
}

// The ActiveX controls of a slide (p:controls, each maybe in alternate
// content), in front of its shapes.
void Loader::ReadControls(Page& page, const xml_node& csld, ppt::Shapes& into) {
  for (auto el : Child(csld, "controls").children()) {
    const auto control = Local(el) == "AlternateContent" ? Path(el, {"Fallback", "control"}) : el;
    if (Local(control) != "control") continue;
    // Controls share the limit with the shapes read before them.
    if (++page.shape_count > pkg_.limits().max_shapes_per_page) {
      plx::Trace("pptx: too many shapes, the rest skipped", page.part);
      return;
    }
    try {
      ReadControl(page, control, into);
    } catch (const PackageError&) {
      // The same rule as in ReadShapes: an error of the package ends the load, others cost the one
      // control.
      throw;
    } catch (const std::exception& e) {
      plx::Trace("pptx: a control was skipped", page.part, e.what());
    }
  }
}

// A control of a class the model knows, in its picture's box, with the
// properties of its property bag and the picture's name and tags. A control
// without a picture (placed by a legacy drawing only) or of another class is
// skipped with a trace.
void Loader::ReadControl(Page& page, const xml_node& control, ppt::Shapes& into) {
  const std::string name = control.attribute("name").as_string();
  const auto pic = Child(control, "pic");
  const auto rel = pkg_.RelById(page.part, RelAttr(control, "id").value());
  // The picture gives the control its box, and the part its class and properties, so one without
  // the other cannot be placed in the model.
  if (!pic || !rel || rel->external || rel->type != "control" || !pkg_.Has(rel->target)) {
    plx::Trace("pptx: a control without its picture or properties is skipped", page.part, name);
    return;
  }
  auto attr = [](const xml_node& n, std::string_view local) {
    for (auto a = n.first_attribute(); a; a = a.next_attribute())
      if (LocalName(a.name()) == local) return std::string(a.value());
    return std::string();
  };
  const auto doc = pkg_.Xml(rel->target);
  const auto ocx = doc->document_element();
  // The class id is turned into the program's name, which the model works with. Another root
  // element, or an unknown class, gives an empty name and the control is skipped.
  const std::string prog_id =
      Local(ocx) == "ocx" ? ppt::ControlProgId(attr(ocx, "classid")) : std::string();
  if (prog_id.empty()) {
    plx::Trace("pptx: a control of a class the model does not know is skipped", page.part, name);
    return;
  }
  const auto sp = PartsOf(page, pic, "nvPicPr", {});
  auto s = into.AddOLEObject(sp.box.left, sp.box.top, sp.box.width, sp.box.height, prog_id);
  auto& properties = s->OLEFormat().Object;
  // Names that begin with an underscore, such as the extents the control keeps for itself, are
  // left out, as are entries without a name. A name given twice keeps its last value.
  for (auto pr : ocx.children())
    if (Local(pr) == "ocxPr")
      if (std::string key = attr(pr, "name"); !key.empty() && !key.starts_with('_'))
        properties[key] = attr(pr, "value");
  ReadCommon(page, *s, sp.nv, {}, {});
  // Reaches the record ReadCommon has just added through ReadTags for this very control. Nothing
  // that adds an owner may come between the two calls.
  rec_.owners.back().control_part = rel->target;
}

// A movie's or sound's poster picture (its blipFill), placed in its box.
void Loader::ReadPoster(const Page& page, const ShapeParts& sp, ppt::Shape& s) {
  auto blip = BlipOf(Child(sp.el, "blipFill"));
  const std::string rid = RelAttr(blip, "embed").value();
  if (rid.empty()) return;
  // A drawing counts from the corner of its shape, so the poster starts at 0, 0 and fills the box.
  s.Drawing().AddPicture(PictureOf(page.part, rid), 0, 0, sp.box.width, sp.box.height);
}

}  // namespace

namespace {

// Runs the loader; what the model raises on a file it cannot hold is the file's fault.
void RunLoader(ppt::Presentation& into, const std::shared_ptr<LoadRecord>& record) {
  try {
    // The loader lives for this one statement. What has to outlast it, the package above all, is
    // held by the record, which the deferred pictures share.
    Loader(into, record).Run();
    // Runs when the list of owners is complete and its records no longer move or get cut back.
    for (auto& owner : record->owners) Remember(owner);
  } catch (const PackageError&) {
    throw;
  } catch (const std::exception& e) {
    // Callers are promised a PackageError that names the file, so errors of the model or the
    // library are wrapped. One that is a PackageError already passes unchanged above.
    throw PackageError(record->package.name() + ": the presentation cannot be read (" + e.what() + ")");
  }
}

}  // namespace

std::shared_ptr<LoadRecord> LoadPresentation(ppt::Presentation& into, const std::filesystem::path& file,
                                             const Limits& limits) {
  auto record = std::make_shared<LoadRecord>(Package::Open(file, limits));
  RunLoader(into, record);
  // Set after the load has succeeded, so a presentation that could not be read does not carry the
  // name of the file.
  into.SetFullName(file);
  return record;
}

std::shared_ptr<LoadRecord> LoadPresentationBytes(ppt::Presentation& into, std::string bytes,
                                                  const std::string& name, const Limits& limits) {
  // The bytes are moved into the package, which serves parts from them for as long as the record
  // lives. The name is used for messages.
  auto record = std::make_shared<LoadRecord>(Package::FromBytes(std::move(bytes), name, limits));
  RunLoader(into, record);
  return record;
}

}  // namespace pptx
