// Motion paths: PowerPoint's path text (points as fractions of the slide from
// the sprite's original place) sampled into position keyframes.
//
// A text is read as tokens between blanks: numbers pair into points, a
// letter starts a segment ("L" a line to one point, "C" a cubic curve through
// three; lower case: offsets from the segment's start), "Z" closes the path
// with a line back to its first point and any other letter only ends it. The
// routines turn offsets absolute before they play or reverse a path.
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/animation/effects.h"
#include "engine/support/trace_log.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"

namespace tsy::fx {

namespace {

// The writer's last frame: no keyframe is written beyond it.
constexpr int kLastFrame = 65535;

struct Pt {
  double x = 0, y = 0;
};

struct Segment {
  char letter = 'L';       // as written
  std::vector<Pt> points;  // complete points only
};

struct ParsedPath {
  Pt start;
  std::vector<Segment> segments;
  bool close = false;  // ended by "Z"
};

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// Reads the number at the front of a token and ignores what follows it, so "0.5x" gives 0.5.
// Infinities and NaN count as no number, which keeps them out of the coordinates.
std::optional<double> Number(std::string_view token) {
  double v = 0;
  const char* first = token.data();
  const char* last = token.data() + token.size();
  // std::from_chars does not accept a leading plus sign.
  if (first != last && *first == '+') ++first;
  const auto [ptr, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || ptr == first || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::vector<std::string_view> Tokens(std::string_view text) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t j = i;
    while (j < text.size() && text[j] != ' ') ++j;
    if (j > i) out.push_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

ParsedPath Parse(std::string_view text) {
  ParsedPath path;
  std::vector<double> pending;  // numbers not yet paired
  bool haveStart = false;
  Segment* current = nullptr;
  // Every second number completes a point. The point goes to the open segment while it has room
  // (three for a curve, one for a line), else it is dropped; with no segment open, only the first
  // point counts, as the path's start.
  auto takeNumber = [&](double v) {
    pending.push_back(v);
    if (pending.size() < 2) return;
    const Pt p{pending[0], pending[1]};
    pending.clear();
    if (!current) {
      if (!haveStart) path.start = p;
      haveStart = true;
    } else if (current->points.size() < (std::toupper(current->letter) == 'C' ? 3u : 1u)) {
      current->points.push_back(p);
    }
  };
  for (std::string_view token : Tokens(text)) {
    if (IsLetter(token.front())) {
      // A number still waiting for its partner is dropped here, so it cannot pair with one from
      // the next segment.
      pending.clear();
      const char letter = token.front();
      const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
      if (upper == 'L' || upper == 'C') {
        path.segments.push_back({letter, {}});
        // Points into the vector, which the push may have reallocated, so it has to be set again
        // after each push.
        current = &path.segments.back();
      } else {
        path.close = path.close || upper == 'Z';
        current = nullptr;
        haveStart = true;  // numbers after an end letter start nothing
      }
      token.remove_prefix(1);
      // A number may be glued to its letter, as in "L0.5"; the rest of the token is then read as
      // that number.
      if (token.empty()) continue;
    }
    if (const std::optional<double> v = Number(token)) takeNumber(*v);
  }
  return path;
}

// The segments with their points absolute (upper-case letters); a line
// without its point goes to 0, 0 as an empty text reads; a curve short of
// its three points is left out.
ParsedPath Absolute(const ParsedPath& in) {
  ParsedPath out;
  out.start = in.start;
  out.close = in.close;
  Pt at = in.start;
  for (const Segment& s : in.segments) {
    const bool relative = std::islower(static_cast<unsigned char>(s.letter)) != 0;
    const bool curve = std::toupper(static_cast<unsigned char>(s.letter)) == 'C';
    Segment a{curve ? 'C' : 'L', {}};
    // Skipping leaves `at` where it was, so a following relative segment counts from the end of
    // the last segment kept.
    if (curve && s.points.size() < 3) continue;
    std::vector<Pt> points = s.points;
    // From here on no segment is empty and a curve has at least three points. EndOf, LinePoints,
    // CurveGroups and ReverseMotionPath index the points unchecked and rely on this.
    if (points.empty()) points.push_back(Pt{});
    for (const Pt& p : points) a.points.push_back(relative ? Pt{at.x + p.x, at.y + p.y} : p);
    // Moved only after the whole segment: the points of a relative curve all count from its start.
    // From 0.1 0, "c 0.1 0 0.2 0 0.3 0" becomes 0.2 0, 0.3 0 and 0.4 0.
    at = a.points.back();
    out.segments.push_back(std::move(a));
  }
  return out;
}

Pt EndOf(const ParsedPath& p) {
  return p.segments.empty() ? p.start : p.segments.back().points.back();
}

// Single-precision slide units of a fraction.
struct Units {
  float kx = 0, ky = 0;
  float X(double fraction) const { return plx::ToSingle(fraction * kx); }
  float Y(double fraction) const { return plx::ToSingle(fraction * ky); }
};

struct Sample {
  float x = 0, y = 0;
};

// Writes the samples: a placement at the first played one (without
// continuation), then steps of `frames` each; records where the pass ends.
int Play(const Fx& fx, Name sprite, const std::vector<Sample>& samples, int S, int frames,
         bool reverse, bool continuation) {
  const int ox = fx.X0(sprite), oy = fx.Y0(sprite);
  int frame = std::min(S, kMaxFrames);
  // Without samples nothing is written and the recorded position stays as it was.
  if (samples.empty()) return frame + 1;
  const int n = static_cast<int>(samples.size());
  // Reversing only mirrors the index, so at(0) is the last sample and the rest of the routine is
  // the same in both directions.
  auto at = [&](int i) { return samples[reverse ? n - 1 - i : i]; };
  if (!continuation && frame <= kLastFrame) {
    const Sample p = at(0);
    fx.Animate(sprite, kPropX, r(plx::ToSingle(ox + p.x)), r(plx::ToSingle(ox + p.x)), frame, 1);
    fx.Animate(sprite, kPropY, r(plx::ToSingle(oy + p.y)), r(plx::ToSingle(oy + p.y)), frame, 1);
    // The placement uses a frame of its own. With S = 5, three samples and 10 frames a step, it
    // stands at 5, the steps start at 6 and 16, and 27 is returned.
    ++frame;
  }
  // When the writer's last frame cuts the pass short, this keeps the last sample really played, so
  // the recorded position matches the keyframes written.
  int reached = 0;
  for (int i = 1; i < n && frame <= kLastFrame; ++i) {
    const Sample a = at(i - 1), b = at(i);
    fx.Animate(sprite, kPropX, 0, r(plx::ToSingle(b.x - a.x)), frame, frames, true);
    fx.Animate(sprite, kPropY, 0, r(plx::ToSingle(b.y - a.y)), frame, frames, true);
    frame += frames;
    reached = i;
  }
  const Sample end = at(reached);
  SetSpriteCurrentX(fx.Table(), sprite, plx::ToSingle(ox + end.x));
  SetSpriteCurrentY(fx.Table(), sprite, plx::ToSingle(oy + end.y));
  return frame + 1;
}

Units UnitsOf(const Fx& fx) {
  const SlideSize slide = fx.ReadSlideSize();
  return {slide.SW, slide.SH};
}

// Lines through absolute points (fractions).
int PlayLines(const Fx& fx, Name sprite, const std::vector<Pt>& points, const Units& u, int S,
              float speed, bool reverse, bool continuation) {
  const int n = static_cast<int>(points.size()) - 1;
  // A path without any line, just its start point, is raised as an error before the division.
  if (n < 1) Fail(kErrDivisionByZero, "Division by zero");
  const double whole =
      plx::Fix(plx::ToSingle(static_cast<double>(speed) * static_cast<float>(fx.FR())) / n);
  // One frame more than the whole part of each line's share: 2 seconds at 30 frames a second over
  // 2 lines give 30 + 1 = 31 frames a line. Bounded before the cast to int.
  const int d = std::max(1, static_cast<int>(std::clamp(whole + 1, 1.0, 1.0 * kMaxFrames)));
  std::vector<Sample> samples;
  samples.reserve(points.size());
  for (const Pt& p : points) samples.push_back({u.X(p.x), u.Y(p.y)});
  return Play(fx, sprite, samples, S, d, reverse, continuation);
}

using Group = std::array<Pt, 4>;

// Cubic curves, sampled once per frame with the spacing running on across joints.
int PlayCurves(const Fx& fx, Name sprite, const std::vector<Group>& groups, const Units& u, int S,
               float speed, bool reverse, bool continuation) {
  std::vector<Sample> samples;
  if (!groups.empty()) {
    // Frames per curve, not rounded: 1 second at 24 frames a second over 2 curves gives F = 12 and
    // a step h of 1/12.
    const float F =
        plx::ToSingle(plx::ToSingle(static_cast<double>(speed) * static_cast<float>(fx.FR())) /
                      static_cast<double>(groups.size()));
    // A count that is not positive plays one sample per segment.
    const bool stepping = F > 0;
    const float h = stepping ? 1.0f / F : 0.0f;
    // More samples than this could never be written at one frame each. The limit also ends the
    // loop when h is so small that adding it no longer changes t.
    constexpr size_t kMaxSamples = kLastFrame + 2;
    float t0 = 0;
    auto sample = [](float p0, float c, float b, float a, float t) {
      return p0 + c * t + b * t * t + a * t * t * t;
    };
    for (size_t g = 0; g < groups.size(); ++g) {
      const Group& q = groups[g];
      float P[4][2];
      for (int k = 0; k < 4; ++k) P[k][0] = u.X(q[k].x), P[k][1] = u.Y(q[k].y);
      float c[2], b[2], a[2];
      for (int k = 0; k < 2; ++k) {
        // Coefficients of P0 + c·t + b·t² + a·t³ for the curve's four control points; a takes up
        // the remainder, so that t = 1 gives the end point.
        c[k] = 3.0f * (P[1][k] - P[0][k]);
        b[k] = 3.0f * (P[2][k] - P[1][k]) - c[k];
        a[k] = P[3][k] - P[0][k] - c[k] - b[k];
      }
      float t = stepping ? t0 : 0.0f;
      while (t <= 1.0f && samples.size() < kMaxSamples) {
        samples.push_back(
            {sample(P[0][0], c[0], b[0], a[0], t), sample(P[0][1], c[1], b[1], a[1], t)});
        if (!stepping) break;
        t += h;
      }
      if (g + 1 == groups.size()) {
        // The end point is added outright, since steps of h seldom land exactly on 1. When they
        // do, the point appears twice and the last step moves by 0.
        samples.push_back(
            {sample(P[0][0], c[0], b[0], a[0], 1.0f), sample(P[0][1], c[1], b[1], a[1], 1.0f)});
      } else if (stepping) {
        // The overshoot carries into the next curve: with h = 0.4 the samples lie at 0, 0.4 and
        // 0.8, t stops at 1.2 and the next curve starts at 0.2. With h above 1 a curve can pass
        // without a sample.
        t0 = t - 1.0f;
      }
    }
  }
  return Play(fx, sprite, samples, S, 1, reverse, continuation);
}

// Takes only the end of each segment, so a curve is played here as a straight line to its end
// point.
std::vector<Pt> LinePoints(const ParsedPath& p) {
  std::vector<Pt> points{p.start};
  for (const Segment& s : p.segments) points.push_back(s.points.back());
  if (p.close) points.push_back(p.start);
  return points;
}

// A line becomes a cubic with its control points doubled on its ends. It stays straight but starts
// and stops gently: a quarter of the time covers about 0.16 of the way. The closing line is built
// the same way.
std::vector<Group> CurveGroups(const ParsedPath& p) {
  std::vector<Group> groups;
  Pt at = p.start;
  for (const Segment& s : p.segments) {
    const Pt end = s.points.back();
    groups.push_back(s.letter == 'C' ? Group{at, s.points[0], s.points[1], end}
                                     : Group{at, at, end, end});
    at = end;
  }
  if (p.close) groups.push_back({at, at, p.start, p.start});
  return groups;
}

std::string PointText(const Pt& p) { return plx::NumberToText(p.x) + " " + plx::NumberToText(p.y); }

// Any last character other than a blank or a digit counts, not just letters.
bool EndsWithLetter(std::string_view path) {
  if (path.empty()) return false;
  const char last = path.back();
  return last != ' ' && !std::isdigit(static_cast<unsigned char>(last));
}

struct PathParameter {
  std::string path;
  bool autoReverse = false;
  bool reversed = false;
};

// "path~auto-reverse~direction": the direction field plays the path reversed
// when it is a negative number.
PathParameter SplitParameter(const std::string& parameter) {
  PathParameter out;
  const size_t a = parameter.find('~');
  out.path = parameter.substr(0, a);
  if (a == std::string::npos) return out;
  const size_t b = parameter.find('~', a + 1);
  // Only the exact text "-1" turns auto-reverse on. Without a second "~" the field runs to the end
  // of the text and the path plays forwards.
  out.autoReverse = parameter.substr(a + 1, b == std::string::npos ? b : b - a - 1) == "-1";
  if (b != std::string::npos)
    out.reversed = plx::Val(std::string_view(parameter).substr(b + 1)) < 0;
  return out;
}

// The return pass runs in the opposite direction from the frame the first pass returned. It is a
// continuation because the sprite already stands at its first point. The 0 given to the first pass
// is unused: the callers start that one at S.
template <class Pass>
int TwoPasses(const PathParameter& p, Pass pass) {
  const int end = pass(p.reversed, false, 0);
  return p.autoReverse ? pass(!p.reversed, true, end) : end;
}

}  // namespace

// Doubles every second blank, not counting those after "l" or "c", so points stand apart: "0 0 L 1
// 1" becomes "0 0  L 1 1". Blanks are counted one by one, so the text should have single blanks to
// begin with.
std::string NormalizePathSpacing(std::string_view path) {
  std::string out;
  out.reserve(path.size() + path.size() / 4);
  int count = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const char ch = path[i];
    if (ch != ' ') {
      out += ch;
      continue;
    }
    const char before =
        i > 0 ? static_cast<char>(std::tolower(static_cast<unsigned char>(path[i - 1]))) : 0;
    if (before == 'l' || before == 'c') {
      out += ' ';
    } else if (++count == 2) {
      out += "  ";
      count = 0;
    } else {
      out += ' ';
    }
  }
  return out;
}

int FXMotionPath(const Fx& fx, Name sprite, std::string path, int S, float speed, bool reverse,
                 bool continuation) {
  const Units u = UnitsOf(fx);
  const ParsedPath p = Absolute(Parse(path));
  return PlayLines(fx, sprite, LinePoints(p), u, S, speed, reverse, continuation);
}

int FXCurveMotionPath(const Fx& fx, Name sprite, int S, float speed, std::string path, bool reverse,
                      bool continuation) {
  const Units u = UnitsOf(fx);
  const ParsedPath p = Absolute(Parse(path));
  return PlayCurves(fx, sprite, CurveGroups(p), u, S, speed, reverse, continuation);
}

// Plays the segments one after another, each with an equal share of the time whatever its length.
// Two lines in 2 seconds at 30 frames a second take 31 frames each; with the placement and the
// extra frame added after each segment and at the end, S + 66 is returned.
int FXMixedMotionPath(const Fx& fx, Name sprite, int S, float speed, std::string path,
                      bool reverse) {
  const Units u = UnitsOf(fx);
  ParsedPath p = Absolute(Parse(path));
  // The closing line becomes an ordinary segment, so it gets its share of the time and is played
  // first when reversed.
  if (p.close) p.segments.push_back({'L', {p.start}});
  const int m = static_cast<int>(p.segments.size());
  if (m == 0) Fail(kErrDivisionByZero, "Division by zero");
  const float part = plx::ToSingle(static_cast<double>(speed) / m);
  int frame = S;
  for (int i = 0; i < m; ++i) {
    const int k = reverse ? m - 1 - i : i;
    const Pt from = k == 0 ? p.start : p.segments[k - 1].points.back();
    // Each segment is played as a path of its own, so it needs the end of the one before it as its
    // start, also when the order is reversed.
    const ParsedPath sub{from, {p.segments[k]}, false};
    const bool continuation = i > 0;
    frame = p.segments[k].letter == 'L'
                ? PlayLines(fx, sprite, LinePoints(sub), u, frame, part, reverse, continuation)
                : PlayCurves(fx, sprite, CurveGroups(sub), u, frame, part, reverse, continuation);
  }
  return frame + 1;
}

std::string ReverseMotionPath(std::string_view path) {
  std::string_view body = plx::Trim(path);
  std::string endLetter;
  // The end letter is set aside so that Parse does not see it, and is put back after the reversed
  // points.
  if (!body.empty() && !std::isdigit(static_cast<unsigned char>(body.back()))) {
    endLetter = body.back();
    body = plx::Trim(body.substr(0, body.size() - 1));
  }
  ParsedPath p = Absolute(Parse(body));
  std::string out = PointText(EndOf(p));
  for (size_t i = p.segments.size(); i-- > 0;) {
    const Segment& s = p.segments[i];
    const Pt to = i == 0 ? p.start : p.segments[i - 1].points.back();
    out += "  ";
    out += s.letter;
    out += ' ';
    // The control points swap places as well: "0 0 C 1 0 2 0 3 0" becomes "3 0  C 2 0  1 0  0 0",
    // the same curve run backwards.
    if (s.letter == 'C') out += PointText(s.points[1]) + "  " + PointText(s.points[0]) + "  ";
    out += PointText(to);
  }
  if (!endLetter.empty()) out += "  " + endLetter;
  return out;
}

int PlayMotion(const Fx& fx, Name sprite, int S, float speed, const std::string& parameter) {
  const PathParameter p = SplitParameter(parameter);
  return TwoPasses(p, [&](bool reverse, bool continuation, int from) {
    return FXMotionPath(fx, sprite, p.path, continuation ? from : S, speed, reverse, continuation);
  });
}

int PlayCurveMotion(const Fx& fx, Name sprite, int S, float speed, const std::string& parameter) {
  PathParameter p = SplitParameter(parameter);
  // "Z" stays in the text because CurveGroups needs the close flag to add the closing line;
  // another end letter is removed.
  if (EndsWithLetter(p.path) && std::toupper(static_cast<unsigned char>(p.path.back())) != 'Z') {
    p.path.pop_back();
    p.path = std::string(plx::Trim(p.path));
  }
  return TwoPasses(p, [&](bool reverse, bool continuation, int from) {
    return FXCurveMotionPath(fx, sprite, continuation ? from : S, speed, p.path, reverse,
                             continuation);
  });
}

int PlayMixedMotion(const Fx& fx, Name sprite, int S, float speed, const std::string& parameter) {
  PathParameter p = SplitParameter(parameter);
  if (fx.TraceLog()) WriteTraceLog("Animation motion path: " + p.path, false);
  // The text itself is reversed here, so the first pass below is played forwards in either case
  // and the return pass runs backwards over the same text.
  if (p.reversed) {
    p.path = ReverseMotionPath(p.path);
    if (fx.TraceLog()) WriteTraceLog("Animation reversed motion path: " + p.path, false);
  }
  if (EndsWithLetter(p.path)) {
    const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(p.path.back())));
    p.path.pop_back();
    p.path = std::string(plx::Trim(p.path));
    // The closing letter is replaced by a written line back to the path's first point.
    if (last == 'Z') p.path += " L " + PointText(Parse(p.path).start);
  }
  const int end = FXMixedMotionPath(fx, sprite, S, speed, p.path, false);
  // This routine takes no continuation flag, so the return pass places the sprite again, at the
  // point where the first pass ended.
  return p.autoReverse ? FXMixedMotionPath(fx, sprite, end, speed, p.path, true) : end;
}

}  // namespace tsy::fx
