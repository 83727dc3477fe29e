/*
 * Turns a slide's timing tree into the animation model. ReadTiming finds the main and interactive
 * sequences and lets Reader walk each one depth first, so effects enter a sequence in document
 * order. For each effect node, Reader works out the effect type and target shape, adds the effect
 * to the sequence, then fills in its timing and behaviours. Once the main sequence is complete, a
 * second pass derives the shapes' older build settings from it, so that pass has to run after the
 * walk.
 */
#include "platform/ppt/pptx/animation.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

#include "platform/base/trace.h"
#include "platform/ppt/pptx/xml.h"

namespace pptx {

namespace {

using pugi::xml_node;

// Effects that come in from (or leave to) a side report the side itself.
bool FromSide(int type) {
  return type == ppt::msoAnimEffectFly || type == ppt::msoAnimEffectCrawl || type == ppt::msoAnimEffectPeek;
}

// The subtype reads as a sum of flags: 1 up, 2 right, 4 down, 8 left, 16 in, 32 out. So 9 is 8 +
// 1, up left; 5 is 1 + 4, vertical; 10 is 2 + 8, horizontal; and 21 is 16 + 5, vertical in. Side
// effects such as Fly use the first table, which names the side (Top) where the second names the
// movement (Up).
int DirectionOf(int type, int subtype) {
  if (FromSide(type)) {
    switch (subtype) {
      case 1: return ppt::msoAnimDirectionTop;
      case 2: return ppt::msoAnimDirectionRight;
      case 3: return ppt::msoAnimDirectionTopRight;
      case 4: return ppt::msoAnimDirectionBottom;
      case 6: return ppt::msoAnimDirectionBottomRight;
      case 8: return ppt::msoAnimDirectionLeft;
      case 9: return ppt::msoAnimDirectionTopLeft;
      case 12: return ppt::msoAnimDirectionBottomLeft;
      // A subtype that names no side falls through to the general table, so Fly with 16 still
      // gives In and with 0 gives None.
      default: break;
    }
  }
  switch (subtype) {
    case 1: return ppt::msoAnimDirectionUp;
    case 2: return ppt::msoAnimDirectionRight;
    case 3: return ppt::msoAnimDirectionUpRight;
    case 4: return ppt::msoAnimDirectionDown;
    case 5: return ppt::msoAnimDirectionVertical;
    case 6: return ppt::msoAnimDirectionDownRight;
    case 8: return ppt::msoAnimDirectionLeft;
    case 9: return ppt::msoAnimDirectionUpLeft;
    case 10: return ppt::msoAnimDirectionHorizontal;
    case 12: return ppt::msoAnimDirectionDownLeft;
    case 16: return ppt::msoAnimDirectionIn;
    case 21: return ppt::msoAnimDirectionVerticalIn;
    case 26: return ppt::msoAnimDirectionHorizontalIn;
    case 32: return ppt::msoAnimDirectionOut;
    case 37: return ppt::msoAnimDirectionVerticalOut;
    case 42: return ppt::msoAnimDirectionHorizontalOut;
    default: return ppt::msoAnimDirectionNone;
  }
}

// Reads a time in milliseconds and returns seconds: "1500" becomes 1.5. The fallback is given in
// seconds, so it is scaled by 1000 before Num sees it and the final division undoes that. An
// absent attribute and "indefinite" both return the fallback, so a caller cannot tell them apart.
double Ms(const pugi::xml_attribute& a, double fallback) {
  if (!a) return fallback;
  const std::string_view v = a.value();
  if (v == "indefinite") return fallback;
  return Num(a, 86400000.0, fallback * 1000) / 1000.0;
}

// Reads the colour held in the children of parent. If several children are recognised, the later
// one is applied over the earlier; if none is, the colour keeps its default state.
ppt::ColorFormat ColorIn(const xml_node& parent) {
  ppt::ColorFormat c;
  for (auto el : parent.children()) {
    if (Local(el) == "srgbClr") {
      // The value is parsed as hexadecimal and split by bytes, high byte first: "FF8000" gives red
      // 255, green 128, blue 0. A missing value reads as black.
      const auto v = std::strtol(el.attribute("val").as_string("000000"), nullptr, 16);
      c.RGB = ppt::RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    } else if (Local(el) == "schemeClr") {
      c.Type = ppt::msoColorTypeScheme;
      const std::string_view n = el.attribute("val").as_string();
      // The model's scheme has fewer slots than the theme, so the names are folded onto them:
      // accent1 lands on the fill slot and accent2 on the first accent. A name not listed here
      // ends up as the foreground, the same as tx1.
      c.SchemeColor = n == "bg1" ? ppt::ppBackground : n == "tx1" ? ppt::ppForeground : n == "tx2" ? ppt::ppTitle
                      : n == "accent1" ? ppt::ppFill : n == "accent2" ? ppt::ppAccent1 : ppt::ppForeground;
    }
  }
  return c;
}

// The media effect of a media call: play, pause or stop, by its command
// ("playFrom(0.0)", "togglePause", "stop") or else its preset number.
int MediaEffectOf(const xml_node& ctn) {
  // The first recognised command decides. Matching goes by prefix because a command can carry
  // arguments, as in "playFrom(0.0)". An unrecognised command does not stop the search, and only
  // when none matches does the preset number count.
  for (auto b : Child(ctn, "childTnLst").children()) {
    if (Local(b) != "cmd") continue;
    const std::string_view cmd = b.attribute("cmd").as_string();
    if (cmd.starts_with("play")) return ppt::msoAnimEffectMediaPlay;
    if (cmd.starts_with("togglePause") || cmd.starts_with("pause")) return ppt::msoAnimEffectMediaPause;
    if (cmd.starts_with("stop")) return ppt::msoAnimEffectMediaStop;
  }
  switch (ctn.attribute("presetID").as_int()) {
    case 2: return ppt::msoAnimEffectMediaPause;
    case 3: return ppt::msoAnimEffectMediaStop;
    default: return ppt::msoAnimEffectMediaPlay;
  }
}

// Anything other than "evt" or "verb", an absent attribute included, counts as a call.
int CommandTypeOf(std::string_view type) {
  return type == "evt" ? ppt::msoAnimCommandTypeEvent : type == "verb" ? ppt::msoAnimCommandTypeVerb
                                                                       : ppt::msoAnimCommandTypeCall;
}

// Reads the timing that belongs to the effect as a whole; the duration is set later by
// Reader::Effect from the behaviours. Acceleration and deceleration are stored in 100000ths and
// become fractions: 50000 gives 0.5. An "indefinite" delay is read as 0.
void ReadEffectTiming(const xml_node& ctn, ppt::Timing& timing) {
  timing.TriggerDelayTime = Ms(Path(ctn, {"stCondLst", "cond"}).attribute("delay"), 0);
  timing.AutoReverse = BoolAttr(ctn, "autoRev", false);
  timing.Accelerate = Num(ctn.attribute("accel"), 100000.0) / 100000.0;
  timing.Decelerate = Num(ctn.attribute("decel"), 100000.0) / 100000.0;
  if (auto rc = ctn.attribute("repeatCount")) {
    // The count is stored in thousandths and cut to whole runs, with at least one: 3000 gives 3,
    // 2500 gives 2 and 500 gives 1. Endless repetition is held as -1, and a missing attribute
    // leaves the model's default.
    if (std::string_view(rc.value()) == "indefinite") timing.RepeatCount = -1;
    else
      timing.RepeatCount = std::max(1, static_cast<int>(Num(rc, 1000000.0)) / 1000);
  }
}

// The after effect: dim to a colour or hide.
void ReadAfterEffect(const xml_node& b, ppt::EffectInformation& info) {
  // A kind other than these two leaves the information as it was, and a "set" counts only when its
  // target value is "hidden".
  const auto kind = Local(b);
  if (kind == "animClr") {
    info.AfterEffect = ppt::msoAnimAfterEffectDim;
    info.Dim = ColorIn(Child(b, "to"));
  } else if (kind == "set" && std::string_view(Path(b, {"to", "strVal"}).attribute("val").as_string()) == "hidden") {
    info.AfterEffect = ppt::msoAnimAfterEffectHide;
  }
}

// The path stays as text in the file's own notation. The offsets are stored in thousandths of a
// percent, so x="50000" gives 50; without a "by" element they keep their defaults.
void ReadMotion(const xml_node& b, ppt::AnimationBehavior& bh) {
  bh.MotionEffect.Path = b.attribute("path").as_string();
  if (auto by = Child(b, "by")) {
    bh.MotionEffect.ByX = Num(by.attribute("x"), 1000000.0) / 1000.0;
    bh.MotionEffect.ByY = Num(by.attribute("y"), 1000000.0) / 1000.0;
  }
}

void ReadScale(const xml_node& b, ppt::AnimationBehavior& bh) {
  // Reads one x/y pair from thousandths of a percent: 150000 gives 150. When the element is
  // missing, both values are left alone, so a scale with only "by" keeps the default start and
  // end.
  auto pair = [&](const char* name, double& x, double& y) {
    if (auto n = Child(b, name)) {
      x = Num(n.attribute("x"), 1000000.0) / 1000.0;
      y = Num(n.attribute("y"), 1000000.0) / 1000.0;
    }
  };
  pair("by", bh.ScaleEffect.ByX, bh.ScaleEffect.ByY);
  pair("from", bh.ScaleEffect.FromX, bh.ScaleEffect.FromY);
  pair("to", bh.ScaleEffect.ToX, bh.ScaleEffect.ToY);
}

// Angles are stored in 60000ths of a degree: 5400000 gives 90 and 21600000 a full turn of 360. The
// second argument to Num is a hundred full turns, in the same unit.
void ReadRotation(const xml_node& b, ppt::AnimationBehavior& bh) {
  bh.RotationEffect.By = Num(b.attribute("by"), 21600000.0 * 100) / 60000.0;
  bh.RotationEffect.From = Num(b.attribute("from"), 21600000.0 * 100) / 60000.0;
  bh.RotationEffect.To = Num(b.attribute("to"), 21600000.0 * 100) / 60000.0;
}

// The value element under "to" can be of any kind (string, number and so on); its "val" is taken
// as text whichever it is, and the last child with its value stands.
void ReadSet(const xml_node& b, ppt::AnimationBehavior& bh) {
  bh.SetEffect.Property = Path(b, {"cBhvr", "attrNameLst", "attrName"}).text().as_string();
  for (auto v : Child(b, "to").children()) bh.SetEffect.To = v.attribute("val").as_string();
}

void ReadCommand(const xml_node& b, ppt::AnimationBehavior& bh) {
  bh.CommandEffect.Type = CommandTypeOf(b.attribute("type").as_string());
  bh.CommandEffect.Command = b.attribute("cmd").as_string();
}

// The behaviour type of a behaviour element; 0 for one the model does not hold.
int BehaviourTypeOf(std::string_view kind) {
  // Built once on the first call. The keys are views of string literals, which live as long as the
  // program, so storing them without a copy is fine.
  static const std::map<std::string_view, int> kTypes = {
      {"animMotion", ppt::msoAnimTypeMotion}, {"animScale", ppt::msoAnimTypeScale},
      {"animRot", ppt::msoAnimTypeRotation}, {"animClr", ppt::msoAnimTypeColor}, {"set", ppt::msoAnimTypeSet},
      {"anim", ppt::msoAnimTypeProperty}, {"animEffect", ppt::msoAnimTypeFilter}, {"cmd", ppt::msoAnimTypeCommand}};
  auto it = kTypes.find(kind);
  return it == kTypes.end() ? ppt::msoAnimTypeNone : it->second;
}

// What each kind of behaviour element holds beyond its type and timing.
void ReadBehaviourDetails(const xml_node& b, ppt::AnimationBehavior& bh) {
  // Goes by bh.Type, so the behaviour needs its type before this is called. Property and filter
  // behaviours reach the default case and carry only what Behaviours sets for every kind.
  switch (bh.Type) {
    case ppt::msoAnimTypeMotion: ReadMotion(b, bh); break;
    case ppt::msoAnimTypeScale: ReadScale(b, bh); break;
    case ppt::msoAnimTypeRotation: ReadRotation(b, bh); break;
    case ppt::msoAnimTypeColor: bh.ColorEffect.To = ColorIn(Child(b, "to")); break;
    case ppt::msoAnimTypeSet: ReadSet(b, bh); break;
    case ppt::msoAnimTypeCommand: ReadCommand(b, bh); break;
    default: break;
  }
}

// Holds what stays the same during one reading of a slide. The map and the slide are references,
// so both must outlive the reader. The slide is used here only for its id in trace messages; the
// sequence to fill is passed along as an argument.
struct Reader {
  const std::map<long long, ppt::ShapePtr>& by_id;
  int max_depth;
  ppt::Slide& slide;

  // Resolves the shape of one behaviour through its id; returns null when there is no shape target
  // or the id is not in the map. For a paragraph range it also reports the start, moved from
  // counting at 0 to counting at 1: st="0" gives paragraph 1. The end of the range is not kept.
  ppt::ShapePtr Target(const xml_node& behaviour_root, std::optional<int>& paragraph) const {
    auto sp = Path(behaviour_root, {"cBhvr", "tgtEl", "spTgt"});
    if (!sp) return nullptr;
    if (auto rg = Path(sp, {"txEl", "pRg"})) paragraph = rg.attribute("st").as_int() + 1;
    auto it = by_id.find(sp.attribute("spid").as_llong());
    return it == by_id.end() ? nullptr : it->second;
  }

  // The first shape one of the effect's behaviours targets.
  ppt::ShapePtr TargetOf(const xml_node& ctn, std::optional<int>& paragraph) const {
    for (auto b : Child(ctn, "childTnLst").children())
      if (auto shape = Target(b, paragraph)) return shape;
    return nullptr;
  }

  // Reads one effect node (a cTn with a preset class) into the sequence.
  void Effect(const xml_node& ctn, ppt::Sequence& seq, int trigger, ppt::ShapePtr trigger_shape) {
    const std::string cls = ctn.attribute("presetClass").as_string();
    const std::string node_type = ctn.attribute("nodeType").as_string();
    // Returns before anything is added, so the sequence holds no trace of the node.
    if (cls == "verb") {
      plx::Trace("pptx: an OLE verb effect the model does not hold", slide.SlideID());
      return;
    }
    PresetEffect preset;
    // A media call takes its type from its command rather than its preset, and keeps the default
    // direction of PresetEffect.
    if (cls == "mediacall") preset.effect_type = MediaEffectOf(ctn);
    else preset = EffectOfPreset(cls, ctn.attribute("presetID").as_int(), ctn.attribute("presetSubtype").as_int());
    std::optional<int> paragraph;
    // The target sits on the behaviours, not on the effect node, so it has to be looked up first:
    // AddEffect needs the shape, and without one the effect is dropped.
    auto shape = TargetOf(ctn, paragraph);
    if (!shape) {
      plx::Trace("pptx: an effect without a shape on the slide skipped", slide.SlideID());
      return;
    }
    // The node type refines the trigger passed down by the walk. A click effect in an interactive
    // sequence stays a shape click, elsewhere it is a page click. With and after effects replace
    // the trigger in both kinds of sequence, and any other node type keeps the one passed in.
    if (node_type == "clickEffect") trigger = trigger == ppt::msoAnimTriggerOnShapeClick ? trigger : ppt::msoAnimTriggerOnPageClick;
    else if (node_type == "withEffect") trigger = ppt::msoAnimTriggerWithPrevious;
    else if (node_type == "afterEffect") trigger = ppt::msoAnimTriggerAfterPrevious;
    auto e = seq.AddEffect(shape, preset.effect_type, trigger);
    e->Exit = cls == "exit";
    e->SetParagraph(paragraph);
    e->EffectParameters().Direction = preset.direction;
    e->EffectInformation().PlayOnEntry = preset.effect_type == ppt::msoAnimEffectMediaPlay;
    auto& timing = e->Timing();
    timing.TriggerType = trigger;
    timing.TriggerShape = trigger_shape;
    ReadEffectTiming(ctn, timing);
    if (auto it = Child(ctn, "iterate")) {
      // An "iterate" element without a type means element by element, which the model holds as by
      // paragraph. Without the element, the default unit stays.
      const std::string_view type = it.attribute("type").as_string("el");
      e->EffectInformation().TextUnitEffect = type == "wd" ? ppt::msoAnimTextUnitEffectByWord
                                              : type == "lt" ? ppt::msoAnimTextUnitEffectByCharacter
                                                             : ppt::msoAnimTextUnitEffectByParagraph;
    }
    // The flag tells Behaviours to report a colour change as the effect's own colour parameter
    // too.
    const double duration = Behaviours(ctn, *e, cls == "emph" || preset.effect_type == ppt::msoAnimEffectChangeFillColor);
    // With no timed behaviour the duration is 0, and the model's defaults are kept instead of
    // being overwritten.
    if (duration > 0) timing.Duration = timing.Speed = duration;
    // The size of a grow or shrink effect exists only on its scale behaviour, so it can be copied
    // only after Behaviours has run. Behaviours are counted from 1, and only the horizontal scale
    // is used.
    if (preset.effect_type == ppt::msoAnimEffectGrowShrink)
      for (int i = 1; i <= e->BehaviorCount(); ++i)
        if (e->Behaviors(i).Type == ppt::msoAnimTypeScale) e->EffectParameters().Size = e->Behaviors(i).ScaleEffect.ByX;
  }

  // The effect's behaviours, its after effect and sound; returns how long
  // the behaviours run. An emphasis colour change reports its colour.
  double Behaviours(const xml_node& ctn, ppt::Effect& e, bool colour_is_parameter) {
    // The result is the latest end among the behaviours, not the sum of their lengths: one with
    // delay 0.5 and length 1 ends at 1.5, another with delay 0 and length 2 ends at 2, so the
    // effect runs 2 seconds.
    double duration = 0;
    for (auto b : Child(ctn, "childTnLst").children()) {
      const auto kind = Local(b);
      auto bctn = Path(b, {"cBhvr", "cTn"});
      // After effects sit in the same list as the ordinary behaviours and use the same element
      // names, so this test must come first. Otherwise a "set" that hides the shape afterwards
      // would be added as a behaviour and its time counted in the duration.
      if (BoolAttr(bctn, "afterEffect", false)) {
        ReadAfterEffect(b, e.EffectInformation());
        continue;
      }
      if (kind == "audio") {
        e.EffectInformation().SoundEffectName = Path(b, {"cMediaNode", "tgtEl", "sndTgt"}).attribute("name").as_string();
        continue;
      }
      const double dur = Ms(bctn.attribute("dur"), 0);
      const double delay = Ms(Path(bctn, {"stCondLst", "cond"}).attribute("delay"), 0);
      // A length of 0 is also what Ms gives for a missing or "indefinite" one, and such a
      // behaviour adds nothing to the running time, whatever its delay. This comes before the type
      // check below, so an element the model does not hold still counts towards the length.
      if (dur > 0 && dur < 1e6) duration = std::max(duration, delay + dur);
      const int type = BehaviourTypeOf(kind);
      if (type == ppt::msoAnimTypeNone) continue;
      auto& bh = e.AddBehavior(type);
      ReadBehaviourDetails(b, bh);
      if (type == ppt::msoAnimTypeColor && colour_is_parameter) e.EffectParameters().Color2 = bh.ColorEffect.To;
      bh.Additive = std::string_view(Path(b, {"cBhvr"}).attribute("additive").as_string()) == "sum";
      bh.Timing.Duration = dur;
      bh.Timing.TriggerDelayTime = delay;
    }
    return duration;
  }

  // Walks click groups, their sub groups and the effects below them.
  void Walk(const xml_node& ctn, ppt::Sequence& seq, int trigger, ppt::ShapePtr trigger_shape, int depth) {
    // Bounds the recursion on deeply nested input. Only the branch below this node is given up;
    // its siblings higher up are still read. The sequence node itself is depth 0.
    if (depth > max_depth) {
      plx::Trace("pptx: a timing tree nested too deeply, the rest skipped", slide.SlideID());
      return;
    }
    for (auto par : Child(ctn, "childTnLst").children()) {
      auto inner = Child(par, "cTn");
      if (!inner) continue;
      // A preset class marks an effect, and the walk does not go below it, since its children are
      // behaviours. A node without one is a grouping level and is descended into with the same
      // trigger.
      if (inner.attribute("presetClass")) Effect(inner, seq, trigger, trigger_shape);
      else Walk(inner, seq, trigger, trigger_shape, depth + 1);
    }
  }
};

// The legacy entry effect of an entrance effect and its direction.
std::int32_t LegacyEntryEffect(int type, int dir) {
  using namespace ppt;
  // Looks the direction up in a small table. The fallback serves both as the answer for the one
  // direction left out of a table and for directions that the older effect cannot express: Fly
  // from the bottom and Fly with no direction both give ppEffectFlyFromBottom.
  auto by_dir = [dir](std::initializer_list<std::pair<int, std::int32_t>> table, std::int32_t fallback) {
    for (auto& [d, e] : table)
      if (d == dir) return e;
    return fallback;
  };
  switch (type) {
    case msoAnimEffectAppear: return ppEffectAppear;
    case msoAnimEffectFade: return ppEffectFade;
    case msoAnimEffectDissolve: return ppEffectDissolve;
    case msoAnimEffectRandomEffects: return ppEffectRandom;
    case msoAnimEffectSpiral: return ppEffectSpiral;
    case msoAnimEffectSwivel: return ppEffectSwivel;
    case msoAnimEffectFlashOnce: return ppEffectFlashOnceMedium;
    case msoAnimEffectFly:
      return by_dir({{msoAnimDirectionLeft, ppEffectFlyFromLeft}, {msoAnimDirectionTop, ppEffectFlyFromTop},
                     {msoAnimDirectionRight, ppEffectFlyFromRight}, {msoAnimDirectionTopLeft, ppEffectFlyFromTopLeft},
                     {msoAnimDirectionTopRight, ppEffectFlyFromTopRight}, {msoAnimDirectionBottomLeft, ppEffectFlyFromBottomLeft},
                     {msoAnimDirectionBottomRight, ppEffectFlyFromBottomRight}}, ppEffectFlyFromBottom);
    case msoAnimEffectPeek:
      return by_dir({{msoAnimDirectionLeft, ppEffectPeekFromLeft}, {msoAnimDirectionRight, ppEffectPeekFromRight},
                     {msoAnimDirectionTop, ppEffectPeekFromUp}}, ppEffectPeekFromDown);
    case msoAnimEffectCrawl:
      return by_dir({{msoAnimDirectionLeft, ppEffectCrawlFromLeft}, {msoAnimDirectionRight, ppEffectCrawlFromRight},
                     {msoAnimDirectionTop, ppEffectCrawlFromUp}}, ppEffectCrawlFromDown);
    case msoAnimEffectWipe:
      return by_dir({{msoAnimDirectionLeft, ppEffectWipeLeft}, {msoAnimDirectionUp, ppEffectWipeUp},
                     {msoAnimDirectionRight, ppEffectWipeRight}}, ppEffectWipeDown);
    case msoAnimEffectBlinds: return dir == msoAnimDirectionVertical ? ppEffectBlindsVertical : ppEffectBlindsHorizontal;
    case msoAnimEffectCheckerboard: return dir == msoAnimDirectionDown ? ppEffectCheckerboardDown : ppEffectCheckerboardAcross;
    case msoAnimEffectRandomBars: return dir == msoAnimDirectionVertical ? ppEffectRandomBarsVertical : ppEffectRandomBarsHorizontal;
    case msoAnimEffectBox: return dir == msoAnimDirectionIn ? ppEffectBoxIn : ppEffectBoxOut;
    case msoAnimEffectSplit:
      return by_dir({{msoAnimDirectionHorizontalIn, ppEffectSplitHorizontalIn}, {msoAnimDirectionVerticalIn, ppEffectSplitVerticalIn},
                     {msoAnimDirectionVerticalOut, ppEffectSplitVerticalOut}}, ppEffectSplitHorizontalOut);
    case msoAnimEffectStretch:
      return by_dir({{msoAnimDirectionLeft, ppEffectStretchLeft}, {msoAnimDirectionUp, ppEffectStretchUp},
                     {msoAnimDirectionRight, ppEffectStretchRight}, {msoAnimDirectionDown, ppEffectStretchDown}}, ppEffectStretchAcross);
    case msoAnimEffectZoom: return dir == msoAnimDirectionOut ? ppEffectZoomOut : ppEffectZoomIn;
    default: return ppEffectAppear;
  }
}

// The shapes' legacy build settings kept in step with the main sequence, as
// the presentation program reports them: the first entrance (or media play)
// of each shape in click order.
void KeepLegacyInStep(ppt::Sequence& seq) {
  int order = 0;
  std::set<const ppt::Shape*> seen;
  for (auto& e : seq.list()) {
    auto shape = e->Shape();
    // Exit effects are passed over before the shape is marked as seen, so a shape whose first
    // effect is an exit can still take its settings from a later entrance. After the mark, further
    // effects on the same shape change nothing.
    if (e->Exit || !shape || !seen.insert(shape.get()).second) continue;
    const bool plays = e->EffectType() == ppt::msoAnimEffectMediaPlay;
    // Relies on the entrance types forming one numeric run from Appear to Fold, the range
    // EffectOfPreset passes through unchanged. Emphasis and path types lie above it.
    const bool enters = e->EffectType() >= ppt::msoAnimEffectAppear && e->EffectType() <= ppt::msoAnimEffectFold;
    if (!enters && !plays) continue;
    auto& a = shape->AnimationSettings();
    a.Animate = true;
    // A media play has no entrance, so its shape's entry effect is left as it was.
    if (enters) a.EntryEffect = LegacyEntryEffect(e->EffectType(), e->EffectParameters().Direction);
    // Counts from 1 and rises only for shapes that get settings, so the order has no gaps.
    a.AnimationOrder = ++order;
    // The older settings know only click or time, so with-previous and after-previous both become
    // timed, with the effect's delay in seconds as the advance time.
    const bool on_time = e->Timing().TriggerType != ppt::msoAnimTriggerOnPageClick;
    a.AdvanceMode = on_time ? ppt::ppAdvanceOnTime : ppt::ppAdvanceOnClick;
    a.AdvanceTime = on_time ? e->Timing().TriggerDelayTime : 0;
    a.TextLevelEffect = e->IsParagraphEffect() ? ppt::ppAnimateByFirstLevel : ppt::ppAnimateLevelNone;
    const auto& info = e->EffectInformation();
    a.TextUnitEffect = info.TextUnitEffect == ppt::msoAnimTextUnitEffectByWord ? ppt::ppAnimateByWord
                       : info.TextUnitEffect == ppt::msoAnimTextUnitEffectByCharacter ? ppt::ppAnimateByCharacter
                                                                                      : ppt::ppAnimateByParagraph;
    // With no after effect, none of the branches applies and the shape's setting is not touched.
    // The dim colour is written only together with dimming.
    if (info.AfterEffect == ppt::msoAnimAfterEffectDim) a.AfterEffect = ppt::ppAfterEffectDim, a.DimColor = info.Dim;
    else if (info.AfterEffect == ppt::msoAnimAfterEffectHide) a.AfterEffect = ppt::ppAfterEffectHide;
    else if (info.AfterEffect == ppt::msoAnimAfterEffectHideOnNextClick) a.AfterEffect = ppt::ppAfterEffectHideOnClick;
    a.AnimateTextInReverse = info.AnimateTextInReverse;
  }
}

}  // namespace

// Maps a preset class, id and subtype to an effect type and direction. Path ids are offsets from
// the circle: 1 is msoAnimEffectPathCircle itself and 4 lies three above it. A class not handled
// here leaves the default type of PresetEffect.
PresetEffect EffectOfPreset(const std::string& cls, int id, int subtype) {
  PresetEffect out;
  if (cls == "entr" || cls == "exit") {
    // Entrance and exit presets number their effects as the effect types do.
    out.effect_type = id >= 1 && id <= 53 ? id : ppt::msoAnimEffectCustom;
  } else if (cls == "emph") {
    // Emphasis ids have gaps (11 to 13, 17, 29) that the effect types do not follow, so no single
    // offset works: 10 maps to 63, 53 higher, but 14 maps to 64, only 50 higher. An id in a gap
    // becomes a custom effect.
    static const std::map<int, int> kEmphasis = {
        {1, 54}, {2, 55}, {3, 56}, {4, 57}, {5, 58}, {6, 59}, {7, 60}, {8, 61}, {9, 62},
        {10, 63}, {14, 64}, {15, 65}, {16, 66}, {18, 67}, {19, ppt::msoAnimEffectColorBlend},
        {20, 69}, {21, 70}, {22, 71}, {23, 72}, {24, 73}, {25, 74}, {26, 75}, {27, 76},
        {28, 77}, {30, 78}, {31, 79}, {32, 80}, {33, 81}, {34, 82}, {35, ppt::msoAnimEffectBlink}};
    auto it = kEmphasis.find(id);
    out.effect_type = it == kEmphasis.end() ? ppt::msoAnimEffectCustom : it->second;
  } else if (cls == "path") {
    // Preset paths are numbered from the circle on; 0 is a drawn path.
    out.effect_type = id == 0 ? ppt::msoAnimEffectCustom : ppt::msoAnimEffectPathCircle + id - 1;
  }
  // Id 0 is left out because it is the normal value for a drawn path, and also what a missing
  // preset id reads as.
  if (out.effect_type == ppt::msoAnimEffectCustom && id != 0)
    plx::Trace("pptx: an animation preset the model does not name", cls, id);
  // The type must be settled first, since DirectionOf picks its table by it. Spin is then reset,
  // because its subtype would otherwise pass through the table and come out as a direction.
  out.direction = DirectionOf(out.effect_type, subtype);
  if (out.effect_type == ppt::msoAnimEffectSpin) out.direction = ppt::msoAnimDirectionNone;
  return out;
}

// Fills the slide's timeline. The map must already hold the slide's shapes, since effects whose
// target is not in it are skipped. Missing timing elements just leave nothing to loop over.
void ReadTiming(const xml_node& timing, ppt::Slide& slide, const std::map<long long, ppt::ShapePtr>& by_id,
                int max_depth) {
  Reader reader{by_id, max_depth, slide};
  auto root = Path(timing, {"tnLst", "par", "cTn"});
  for (auto seq : Child(root, "childTnLst").children()) {
    if (Local(seq) != "seq") continue;
    auto ctn = Child(seq, "cTn");
    const std::string type = ctn.attribute("nodeType").as_string();
    if (type == "mainSeq") {
      reader.Walk(ctn, slide.TimeLine().MainSequence, ppt::msoAnimTriggerOnPageClick, nullptr, 0);
      // Runs after the whole walk because the build order depends on the finished list.
      // Interactive sequences do not feed these settings.
      KeepLegacyInStep(slide.TimeLine().MainSequence);
    } else if (type == "interactiveSeq") {
      ppt::ShapePtr trigger;
      // The shape whose click starts the sequence is named in the sequence's own start condition.
      // If it is not in the map, the trigger stays null and the effects are read all the same.
      if (auto sp = Path(ctn, {"stCondLst", "cond", "tgtEl", "spTgt"}))
        if (auto it = by_id.find(sp.attribute("spid").as_llong()); it != by_id.end()) trigger = it->second;
      auto& list = slide.TimeLine().InteractiveSequences;
      // The sequence is added first and filled in place; the walk adds effects to it but no
      // further sequences, so the reference from back() stays valid.
      list.emplace_back();
      reader.Walk(ctn, list.back(), ppt::msoAnimTriggerOnShapeClick, trigger, 0);
      // Each effect gets the trigger shape, those that start with or after the previous one
      // included; only a page click is turned into a shape click.
      for (auto& e : list.back().list()) {
        if (e->Timing().TriggerType == ppt::msoAnimTriggerOnPageClick) e->Timing().TriggerType = ppt::msoAnimTriggerOnShapeClick;
        e->Timing().TriggerShape = trigger;
      }
    }
  }
}

}  // namespace pptx
