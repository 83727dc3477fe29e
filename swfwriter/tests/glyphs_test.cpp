// Glyph outlines, font matching, advances and the cmap lookup.
// Fonts are pinned to the Liberation and DejaVu faces that install-deps installs.

#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "swfwriter/media/glyphs.h"

namespace rendivex {
namespace {

FixedPoint Px(double x, double y) {
  return {std::llround(x * 65536.0), std::llround(y * 65536.0)};
}

FontKey Key(std::u16string face, bool bold = false, bool italic = false) {
  return FontKey{std::move(face), italic, false, bold ? 700 : 400};
}

// Sum of the deltas from each move-to to the next: zero for a closed contour.
void ExpectClosedContours(const SwfShape& shape) {
  int64_t dx = 0, dy = 0;
  bool open = false;
  for (const auto& r : shape.Records()) {
    if (std::holds_alternative<StyleChangeRecord>(r)) {
      if (open) {
        EXPECT_EQ(dx, 0);
        EXPECT_EQ(dy, 0);
      }
      dx = dy = 0;
      open = true;
    } else if (auto* s = std::get_if<StraightEdgeRecord>(&r)) {
      dx += s->dx, dy += s->dy;
    } else if (auto* c = std::get_if<CurvedEdgeRecord>(&r)) {
      dx += c->controlDx + c->anchorDx, dy += c->controlDy + c->anchorDy;
    }
  }
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
}

TEST(GlyphRounding, HalfGoesDown) {
  struct Case {
    int64_t fixed;
    int32_t expected;
  } cases[] = {
      {10 * 65536 + 0x8000, 10},  {10 * 65536 + 0x8001, 11}, {-2 * 65536 + 0x8000, -2},
      {-1 * 65536 + 0xC000, 0},   {0x7FFF, 0},               {-65536, -1},
      {3 * 65536, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundFixed(c.fixed), c.expected) << c.fixed;
}

TEST(GlyphConversion, SplineMidpointsClosingEdgeAndOriginLine) {
  // Start (0, 0); a spline P1 (10, 10), P2 (21, 10), P3 (30, 0); back to the start.
  NativeContour c;
  c.start = Px(0, 0);
  c.curves.push_back({2, {Px(10, 10), Px(21, 10), Px(30, 0)}});
  SwfShape shape;
  ConvertNativeOutline({c}, -86, shape);
  const auto& r = shape.Records();
  ASSERT_EQ(r.size(), 4u);
  const auto& move = std::get<StyleChangeRecord>(r[0]);
  EXPECT_TRUE(move.moveTo);
  EXPECT_TRUE(move.fillStyle1);
  EXPECT_EQ(move.fillStyle1Index, 1);
  EXPECT_EQ(move.moveX, 0);
  EXPECT_EQ(move.moveY, -86);  // a point on the baseline lies on y = U
  // Control P1 = (10, -96); anchor = midpoint (15, 10) -> (15, -96), 31/2 truncated.
  const auto& c1 = std::get<CurvedEdgeRecord>(r[1]);
  EXPECT_EQ(c1.controlDx, 10);
  EXPECT_EQ(c1.controlDy, -10);
  EXPECT_EQ(c1.anchorDx, 5);
  EXPECT_EQ(c1.anchorDy, 0);
  // Control P2 (21, -96), anchor P3 (30, -86).
  const auto& c2 = std::get<CurvedEdgeRecord>(r[2]);
  EXPECT_EQ(c2.controlDx, 6);
  EXPECT_EQ(c2.controlDy, 0);
  EXPECT_EQ(c2.anchorDx, 9);
  EXPECT_EQ(c2.anchorDy, 10);
  const auto& close = std::get<StraightEdgeRecord>(r[3]);
  EXPECT_EQ(close.dx, -30);
  EXPECT_EQ(close.dy, 0);
}

TEST(GlyphConversion, NegativeMidpointTruncatesTowardZero) {
  NativeContour c;
  c.start = Px(0, 0);
  c.curves.push_back({2, {Px(-1, -1), Px(-2, -2), Px(0, 0)}});
  SwfShape shape;
  ConvertNativeOutline({c}, 0, shape);
  // Anchor (-3/2, -3/2) = (-1, -1) in outline space, (-1, 1) flipped.
  const auto& c1 = std::get<CurvedEdgeRecord>(shape.Records()[1]);
  EXPECT_EQ(c1.controlDx + c1.anchorDx, -1);
  EXPECT_EQ(c1.controlDy + c1.anchorDy, 1);
}

TEST(GlyphConversion, ContourEndingOnItsStartGetsNoClosingEdge) {
  NativeContour closed;
  closed.start = Px(0, 0);
  closed.curves.push_back({1, {Px(10, 0), Px(10, 10), Px(0, 0)}});
  NativeContour open;
  open.start = Px(20, 0);
  open.curves.push_back({1, {Px(30, 0), Px(30, 10)}});
  open.curves.push_back({2, {Px(30, 10)}});  // a one-point spline draws nothing
  SwfShape shape;
  ConvertNativeOutline({closed, open}, 0, shape);
  const auto& r = shape.Records();
  ASSERT_EQ(r.size(), 8u);  // move, 3 lines, move, 2 lines, closing line
  const auto& second = std::get<StyleChangeRecord>(r[4]);
  EXPECT_TRUE(second.moveTo);
  EXPECT_FALSE(second.fillStyle1);  // only the first contour selects the fill
  const auto& closing = std::get<StraightEdgeRecord>(r[7]);
  EXPECT_EQ(closing.dx, -10);
  EXPECT_EQ(closing.dy, 10);
  ExpectClosedContours(shape);
}

TEST(GlyphOutlineWalk, QuadraticRunsStayOneSplineRecord) {
  // on (0,0), off (64,64), off (128,64), on (192,0), on (96,-64)  [26.6 units]
  RawOutline o;
  o.points = {{0, 0}, {64, 64}, {128, 64}, {192, 0}, {96, -64}};
  o.tags = {1, 0, 0, 1, 1};
  o.contourEnds = {4};
  const auto contours = NativeContoursOf(o);
  ASSERT_EQ(contours.size(), 1u);
  EXPECT_EQ(contours[0].start, Px(0, 0));
  ASSERT_EQ(contours[0].curves.size(), 2u);
  EXPECT_EQ(contours[0].curves[0].type, 2);
  EXPECT_EQ(contours[0].curves[0].points,
            (std::vector<FixedPoint>{Px(1, 1), Px(2, 1), Px(3, 0)}));
  EXPECT_EQ(contours[0].curves[1].type, 1);  // the line and the way back to the start
  EXPECT_EQ(contours[0].curves[1].points, (std::vector<FixedPoint>{Px(1.5, -1), Px(0, 0)}));
}

TEST(GlyphOutlineWalk, ContourWithoutOnCurvePointStartsBetweenItsEnds) {
  RawOutline o;
  o.points = {{0, 64}, {64, 0}, {0, -64}, {-64, 0}};
  o.tags = {0, 0, 0, 0};
  o.contourEnds = {3};
  const auto contours = NativeContoursOf(o);
  ASSERT_EQ(contours.size(), 1u);
  EXPECT_EQ(contours[0].start, Px(-0.5, 0.5));
  ASSERT_EQ(contours[0].curves.size(), 1u);
  EXPECT_EQ(contours[0].curves[0].points.size(), 5u);
  EXPECT_EQ(contours[0].curves[0].points.back(), Px(-0.5, 0.5));
}

TEST(GlyphOutlineWalk, CubicBecomesFaithfulQuadratics) {
  // An S-shaped cubic over 400 pixels, then a line back.
  const double p[4][2] = {{0, 0}, {400, 300}, {0, 300}, {400, 0}};
  RawOutline o;
  for (const auto& q : p) o.points.emplace_back(std::llround(q[0] * 64), std::llround(q[1] * 64));
  o.tags = {1, 2, 2, 1};
  o.contourEnds = {3};
  const auto contours = NativeContoursOf(o);
  ASSERT_EQ(contours.size(), 1u);
  const auto& curves = contours[0].curves;
  ASSERT_GT(curves.size(), 3u);  // more than one naive piece
  FixedPoint from = contours[0].start;
  auto cubicAt = [&](double t) {
    const double u = 1 - t;
    return std::pair{u * u * u * p[0][0] + 3 * u * u * t * p[1][0] + 3 * u * t * t * p[2][0] +
                         t * t * t * p[3][0],
                     u * u * u * p[0][1] + 3 * u * u * t * p[1][1] + 3 * u * t * t * p[2][1] +
                         t * t * t * p[3][1]};
  };
  for (size_t i = 0; i + 1 < curves.size(); ++i) {
    ASSERT_EQ(curves[i].type, 2);
    ASSERT_EQ(curves[i].points.size(), 2u);
    // The middle of each quadratic lies within half a pixel of the cubic.
    const FixedPoint c = curves[i].points[0], to = curves[i].points[1];
    const double mx = (from.x + 2.0 * c.x + to.x) / 4 / 65536;
    const double my = (from.y + 2.0 * c.y + to.y) / 4 / 65536;
    double best = 1e9;
    for (int k = 0; k <= 4000; ++k) {
      const auto [x, y] = cubicAt(k / 4000.0);
      best = std::min(best, std::hypot(x - mx, y - my));
    }
    EXPECT_LT(best, 0.5) << "piece " << i;
    from = to;
  }
  EXPECT_EQ(curves[curves.size() - 2].points.back(), Px(400, 0));
  EXPECT_EQ(curves.back().type, 1);
}

// ---- cmap -------------------------------------------------------------------------

struct Segment {
  uint16_t start, end, delta;
  std::vector<uint16_t> ids;  // empty: idRangeOffset 0
};

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}

std::vector<uint8_t> Format4(std::vector<Segment> segs) {
  segs.push_back({0xFFFF, 0xFFFF, 1, {}});
  const size_t n = segs.size();
  std::vector<uint8_t> b;
  Put16(b, 4);
  Put16(b, 0);  // length, set below
  Put16(b, 0);
  Put16(b, 2 * n);
  Put16(b, 0), Put16(b, 0), Put16(b, 0);
  for (auto& s : segs) Put16(b, s.end);
  Put16(b, 0);
  for (auto& s : segs) Put16(b, s.start);
  for (auto& s : segs) Put16(b, s.delta);
  size_t idsBefore = 0;
  for (size_t i = 0; i < n; ++i) {
    const size_t remaining = n - i;  // idRangeOffset values from here to the id array
    Put16(b, segs[i].ids.empty() ? 0 : 2 * (remaining + idsBefore));
    idsBefore += segs[i].ids.size();
  }
  for (auto& s : segs)
    for (uint16_t id : s.ids) Put16(b, id);
  b[2] = static_cast<uint8_t>(b.size() >> 8), b[3] = static_cast<uint8_t>(b.size());
  return b;
}

std::vector<uint8_t> Cmap(std::vector<std::pair<int, int>> records,
                          const std::vector<uint8_t>& sub) {
  std::vector<uint8_t> b;
  Put16(b, 0);
  Put16(b, records.size());
  const uint32_t offset = static_cast<uint32_t>(4 + 8 * records.size());
  for (auto [platform, encoding] : records) {
    Put16(b, platform), Put16(b, encoding), Put16(b, offset >> 16), Put16(b, offset & 0xFFFF);
  }
  b.insert(b.end(), sub.begin(), sub.end());
  return b;
}

TEST(CmapLookup, SegmentsDeltasAndRangeOffsets) {
  const auto sub = Format4({{0x20, 0x7E, static_cast<uint16_t>(-29), {}},
                            {0xA0, 0xA2, 0, {100, 0, 102}}});
  const auto cmap = Cmap({{0, 3}, {1, 0}, {3, 1}}, sub);
  struct Case {
    char16_t c;
    uint16_t glyph;
  } cases[] = {
      {u'A', 0x41 - 29}, {u' ', 3},   {0x1F, 0},  // before the first segment's start
      {0xA0, 100},       {0xA1, 0},   {0xA2, 102}, {0x7F, 0},  // in no segment
      {0x3000, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(LookupCmapGlyph(cmap, c.c), c.glyph) << int(c.c);
  EXPECT_FALSE(IsSymbolCmap(cmap));
}

TEST(CmapLookup, SymbolRecordAndUnusableTables) {
  const auto sub = Format4({{0xF020, 0xF0FF, static_cast<uint16_t>(-0xF000 + 1), {}}});
  const auto symbol = Cmap({{1, 0}, {3, 0}}, sub);
  EXPECT_TRUE(IsSymbolCmap(symbol));
  EXPECT_EQ(LookupCmapGlyph(symbol, 0xF041), 0x42);
  EXPECT_EQ(LookupCmapGlyph(symbol, u'A'), 0);  // outside: the caller retries at 0xF000 + code

  EXPECT_EQ(LookupCmapGlyph(Cmap({{1, 0}}, sub), 0xF041), 0);      // no platform-3 record
  auto format6 = sub;
  format6[1] = 6;
  EXPECT_EQ(LookupCmapGlyph(Cmap({{3, 1}}, format6), 0xF041), 0);  // not format 4
  auto cut = Cmap({{3, 1}}, sub);
  cut.resize(cut.size() - 4);
  EXPECT_EQ(LookupCmapGlyph(cut, 0xF041), 0);                      // truncated table
  EXPECT_EQ(LookupCmapGlyph({}, u'A'), 0);
  // A range offset that points past the subtable gives 0.
  auto wild = Format4({{0x41, 0x41, 0, {7}}});
  wild[16 + 6 * 2 + 0] = 0x7F;
  EXPECT_EQ(LookupCmapGlyph(Cmap({{3, 1}}, wild), u'A'), 0);
}

// ---- installed fonts --------------------------------------------------------------

TEST(FontMatching, PresentationFacesAndSyntheticStyles) {
  struct Case {
    std::u16string face;
    bool bold, italic;
    const char* family;
    const char* file;
    bool synthBold, synthItalic;
  } cases[] = {
      {u"Arial", false, false, "Liberation Sans", "LiberationSans-Regular.ttf", false, false},
      {u"Arial", true, true, "Liberation Sans", "LiberationSans-BoldItalic.ttf", false, false},
      {u"Times New Roman", true, false, "Liberation Serif", "LiberationSerif-Bold.ttf", false,
       false},
      {u"Courier New", false, true, "Liberation Mono", "LiberationMono-Italic.ttf", false, false},
      {u"Tahoma", false, false, "DejaVu Sans", "DejaVuSans.ttf", false, false},
      {u"DejaVu Math TeX Gyre", true, true, "DejaVu Math TeX Gyre", "DejaVuMathTeXGyre.ttf", true,
       true},
  };
  for (const Case& c : cases) {
    const FontMatch m = MatchFont(Key(c.face, c.bold, c.italic));
    ASSERT_TRUE(m.found);
    EXPECT_EQ(m.family, c.family);
    EXPECT_TRUE(m.file.ends_with(c.file)) << m.file;
    EXPECT_EQ(m.syntheticBold, c.synthBold) << m.file;
    EXPECT_EQ(m.syntheticItalic, c.synthItalic) << m.file;
    EXPECT_FALSE(m.symbol);
  }
  // The underline position of the font's post table (-67/2048) at the 811 em.
  EXPECT_EQ(MatchFont(Key(u"Arial")).underlinePosition, -27);
}

TEST(GlyphShapes, LetterFromAnInstalledFace) {
  SwfShape h;
  ASSERT_TRUE(ReadGlyphShape(Key(u"Liberation Sans"), u'H', h));
  ASSERT_FALSE(h.Empty());
  ExpectClosedContours(h);
  // The H spans the cap height (1409/2048 em = 558 units) above the baseline,
  // which lies 27 units above the origin line.
  const SwfRect b = h.ComputeBounds();
  EXPECT_NEAR(b.ymax + 1, -27, 1);
  EXPECT_NEAR(b.ymin, -27 - 558, 1);
  EXPECT_GT(b.xmin, 0);
  EXPECT_LT(b.xmax, 600);
}

TEST(GlyphShapes, SpaceAndControlsHaveNoOutline) {
  for (char16_t c : {u' ', u'\t', u'\r', u'\n', char16_t{0}, char16_t{0x7F}}) {
    SwfShape s;
    s.AddStraightEdge({1, 1});  // the shape is replaced, not appended to
    EXPECT_TRUE(ReadGlyphShape(Key(u"Arial"), c, s)) << int(c);
    EXPECT_TRUE(s.Empty()) << int(c);
  }
  EXPECT_EQ(CharAdvance(Key(u"Arial"), u'\t', 12), 0);
  EXPECT_EQ(CharAdvance(Key(u"Arial"), u' ', 12), 53);  // 569/2048 of 192
}

TEST(GlyphShapes, SyntheticStylesChangeTheOutline) {
  const std::u16string face = u"DejaVu Math TeX Gyre";
  SwfShape plain, bold, italic;
  ASSERT_TRUE(ReadGlyphShape(Key(face), u'l', plain));
  ASSERT_TRUE(ReadGlyphShape(Key(face, true), u'l', bold));
  ASSERT_TRUE(ReadGlyphShape(Key(face, false, true), u'l', italic));
  const SwfRect p = plain.ComputeBounds(), b = bold.ComputeBounds(), i = italic.ComputeBounds();
  EXPECT_GT(b.xmax - b.xmin, p.xmax - p.xmin + 20);  // thicker stem
  EXPECT_GT(i.xmax - i.xmin, p.xmax - p.xmin + 60);  // slanted stem
  EXPECT_GT(CharAdvance(Key(face, true), u'l', 12), CharAdvance(Key(face), u'l', 12));
}

TEST(GlyphAdvances, ScaleWithTheTextSize) {
  // Liberation Sans "A" advances 1366/2048 em; the advance em is 16 x fontSize.
  struct Case {
    int size;
    int32_t advance;
  } cases[] = {{12, 128}, {1, 11}, {100, 1067}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(CharAdvance(Key(u"Arial"), u'A', c.size), c.advance);
}

TEST(GlyphCache, OutlinesAreReadOncePerStyle) {
  ResetGlyphWorkStats();
  SwfShape a, b;
  ReadGlyphShape(Key(u"Liberation Serif"), u'Q', a);
  ReadGlyphShape(Key(u"Liberation Serif"), u'Q', b);
  // Another name for the same face shares its outlines.
  ReadGlyphShape(Key(u"Times New Roman"), u'Q', b);
  const GlyphWorkStats s = GetGlyphWorkStats();
  EXPECT_EQ(s.outlinesRead, 1u);
  EXPECT_EQ(s.outlinesReused, 2u);
  EXPECT_EQ(a.Records().size(), b.Records().size());
}

TEST(GlyphShapes, CharactersTheFaceLacksComeFromAFaceThatHasThem) {
  // Liberation Sans has no CJK ideographs: the outline and advance come from
  // the installed face that covers them, as that face draws them, not the
  // missing-glyph box.
  const std::u16string cjk = u"WenQuanYi Micro Hei";
  SwfShape fallback, own;
  ASSERT_TRUE(ReadGlyphShape(Key(u"Arial"), 0x4E2D, fallback));
  ASSERT_TRUE(ReadGlyphShape(Key(cjk), 0x4E2D, own));
  EXPECT_EQ(fallback.Records().size(), own.Records().size());
  EXPECT_EQ(CharAdvance(Key(u"Arial"), 0x4E2D, 12), 192) << "a full em";
  EXPECT_EQ(CharAdvance(Key(u"Arial"), 0x4E2D, 12), CharAdvance(Key(cjk), 0x4E2D, 12));
  // A character nothing covers keeps the face's missing-glyph box.
  SwfShape box;
  EXPECT_TRUE(ReadGlyphShape(Key(u"Arial"), 0xFFFF, box));
  EXPECT_GT(CharAdvance(Key(u"Arial"), 0xFFFF, 12), 0);
}

TEST(ReferencePicture, RunSitsOnItsBaselineAndAdvances) {
  // "HH" with a 100-pixel glyph em and pen steps of 1479/2048 x 100 pixels.
  const RunPicture p = RenderRun(Key(u"Arial"), u"HH", 100, 100, 0.5, 0);
  ASSERT_GT(p.width, 0);
  auto inkAt = [&](int x, int y) { return p.coverage[static_cast<size_t>(y) * p.width + x]; };
  int top = p.height, bottom = -1, left = p.width, right = -1;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      if (inkAt(x, y) < 128) continue;
      top = std::min(top, y), bottom = std::max(bottom, y);
      left = std::min(left, x), right = std::max(right, x);
    }
  }
  EXPECT_EQ(bottom, p.originY - 1);          // nothing below the baseline
  EXPECT_NEAR(p.originY - top, 69, 1);       // cap height 1409/2048
  EXPECT_NEAR(left - p.originX, 8, 1);       // left side bearing 164/2048
  EXPECT_NEAR(right - p.originX, 72 + 64, 2);  // second H: one advance further
  EXPECT_TRUE(RenderRun(Key(u"Arial"), u"", 100, 100).coverage.size() > 0);
}

}  // namespace
}  // namespace rendivex
