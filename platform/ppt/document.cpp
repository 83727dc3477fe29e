/*
 * Implements the object model of a presentation program: an application holds presentations and
 * their windows, a presentation holds slides and designs, and a slide finds its master and
 * background through its design. Pages, presentations and windows share one Context, and many
 * members report their name to it through Hook before they do their work. Callers count from 1,
 * and an index is checked and then shifted by one on its way into a vector; a bad index or state
 * ends in Raise. Pages and designs point back to their presentation with a raw pointer, which its
 * destructor clears, so code that needs the presentation goes through Owner(). Changes to the
 * slide list call MarkChanged, and saving sets the saved flag again.
 */
#include <algorithm>
#include <cmath>

#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/ppt/ppt.h"

namespace ppt {

// The alternative the variant holds picks the overload. A bool matches its own overload exactly,
// so it becomes "True" or "False" and is not turned into 1 or 0 by the integer one.
std::string PropertyText(const PropertyValue& value) {
  struct {
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(std::int32_t n) const { return plx::IntToText(n); }
    std::string operator()(double d) const { return plx::NumberToText(d); }
    std::string operator()(bool b) const { return b ? "True" : "False"; }
  } text;
  return std::visit(text, value);
}

// ---- Timeline ----------------------------------------------------------------------------

void Effect::Hook(const char* member) const { shape_->ctx().Hook(member, this); }
ShapePtr Effect::Shape() const { Hook("Effect.Shape"); return shape_; }
int Effect::EffectType() const { Hook("Effect.EffectType"); return effect_type_; }
// An effect has a paragraph number just when it animates a single paragraph. For one on the whole
// shape the call raises, so no number comes back that could be taken for a paragraph.
int Effect::Paragraph() const {
  Hook("Effect.Paragraph");
  if (!paragraph_) Raise(kErrInvalidRequest, "Effect.Paragraph: the effect animates the whole shape");
  return *paragraph_;
}
ppt::Timing& Effect::Timing() { Hook("Effect.Timing"); return timing_; }
ppt::EffectParameters& Effect::EffectParameters() { Hook("Effect.EffectParameters"); return parameters_; }
ppt::EffectInformation& Effect::EffectInformation() { Hook("Effect.EffectInformation"); return information_; }
AnimationBehavior& Effect::Behaviors(int index) {
  Hook("Effect.Behaviors");
  if (index < 1 || index > BehaviorCount()) Raise(kErrOutOfRange, "Behaviors: index out of range");
  return behaviors_[index - 1];
}
// The behavior is built in place with its Type set; the caller fills in the rest through the
// returned reference.
AnimationBehavior& Effect::AddBehavior(int type) {
  behaviors_.emplace_back();
  behaviors_.back().Type = type;
  return behaviors_.back();
}

EffectPtr Sequence::Item(int index) const {
  if (index < 1 || index > Count()) Raise(kErrOutOfRange, "Sequence.Item: index out of range");
  // The context is reached by way of the effect's shape, so the hook for Effect.Shape runs before
  // the one for Sequence.Item.
  if (!effects_.empty()) effects_[index - 1]->Shape()->ctx().Hook("Sequence.Item", this);
  return effects_[index - 1];
}

EffectPtr Sequence::AddEffect(ShapePtr shape, int effect_type, int trigger, int index) {
  if (!shape) Raise(kErrInvalidRequest, "AddEffect: no shape");
  auto e = std::make_shared<Effect>(std::move(shape), effect_type);
  e->Timing().TriggerType = trigger;
  // An index outside the list is no error here but means the end. With three effects, index 2
  // inserts at begin() + 1 and the old second becomes the third, while 0, -1 or 4 append.
  if (index < 1 || index > Count()) effects_.push_back(e);
  else effects_.insert(effects_.begin() + (index - 1), e);
  // An insertion in the middle shifts the effects behind it, so their stored Index values must be
  // written again.
  Renumber();
  return e;
}

// Shapes are compared by address, so an equal copy of the shape does not match. The result is null
// when no effect animates it.
EffectPtr Sequence::FindFirstAnimationFor(const ppt::Shape& shape) const {
  for (auto& e : effects_)
    if (e->Shape().get() == &shape) return e;
  return nullptr;
}

// Drops each effect that animates this very shape, matched by address, and closes the gaps in the
// numbering. A shape without effects is no error.
void Sequence::Remove(const ppt::Shape& shape) {
  std::erase_if(effects_, [&](auto& e) { return e->Shape().get() == &shape; });
  Renumber();
}

// Index is stored in each effect, counted from 1, and is not worked out from the position when
// read. Code that inserts, removes or reorders effects has to call this afterwards.
void Sequence::Renumber() {
  for (std::size_t i = 0; i < effects_.size(); ++i) effects_[i]->Index = static_cast<int>(i) + 1;
}

// A scheme has eight colors: index 1 reads colors[0] and index 8 reads colors[7]. SetColor keeps
// to the same range.
std::int32_t ColorScheme::Colors(int index) const {
  if (index < 1 || index > 8) Raise(kErrOutOfRange, "ColorScheme.Colors: index out of range");
  return colors[index - 1];
}
void ColorScheme::SetColor(int index, std::int32_t rgb) {
  if (index < 1 || index > 8) Raise(kErrOutOfRange, "ColorScheme.Colors: index out of range");
  colors[index - 1] = rgb;
}

// ---- Pages --------------------------------------------------------------------------------

SlideBase::SlideBase(std::shared_ptr<Context> ctx, Presentation* presentation)
    : ctx_(ctx),
      presentation_(presentation),
      shapes_(ctx, this, nullptr),
      tags_(ctx.get(), [this] { return presentation_; }) {}

ppt::Shapes& SlideBase::Shapes() { Hook("Slide.Shapes"); return shapes_; }
const ppt::Shapes& SlideBase::Shapes() const { Hook("Slide.Shapes"); return shapes_; }
const ppt::Tags& SlideBase::Tags() const { Hook("Slide.Tags"); return tags_; }
FillFormat& SlideBase::Background() { Hook("Slide.Background"); return background_; }
ppt::ColorScheme& SlideBase::ColorScheme() { Hook("Slide.ColorScheme"); return scheme_; }
ppt::HeadersFooters& SlideBase::HeadersFooters() { Hook("Slide.HeadersFooters"); return headers_footers_; }
ppt::Tags& SlideBase::Tags() { Hook("Slide.Tags"); return tags_; }
ppt::TimeLine& SlideBase::TimeLine() { Hook("Slide.TimeLine"); return timeline_; }
// The pointer is null once the presentation is destroyed, though a caller may still hold the
// slide. Raising here turns that into an error the caller can handle, where a plain dereference
// would crash.
Presentation& SlideBase::Owner() const {
  if (!presentation_) Raise(kErrInvalidRequest, "The presentation of this slide has been closed");
  return *presentation_;
}

Presentation& Design::Owner() const {
  if (!presentation_) Raise(kErrInvalidRequest, "The presentation of this design has been closed");
  return *presentation_;
}

// Unlike Owner(), the size does not raise when the presentation is gone. It falls back to 720 by
// 540, the page size on which the placeholder positions in this code are based.
double SlideBase::Width() const { return presentation_ ? presentation_->PageSetup().SlideWidth : 720; }
double SlideBase::Height() const { return presentation_ ? presentation_->PageSetup().SlideHeight : 540; }

Design::Design(std::shared_ptr<Context> ctx, Presentation* p, std::string name, bool with_placeholders)
    : Name(std::move(name)), presentation_(p) {
  // The slide master is made before the early return, so a design without placeholders has one
  // too, just empty.
  slide_master_ = std::make_shared<Master>(ctx, p);
  slide_master_->set_design(this);
  slide_master_->SetName("Slide Master");
  if (!with_placeholders) return;
  auto& shapes = slide_master_->Shapes();
  const double w = p->PageSetup().SlideWidth, h = p->PageSetup().SlideHeight;
  // Positions are written for a 720 by 540 page and scaled to the real one. On a page 960 wide and
  // 540 high, sx is 1.333 and sy is 1, so the title starts at 48 instead of 36 and is 864 wide
  // instead of 648.
  const double sx = w / 720, sy = h / 540;
  shapes.AddPlaceholder(ppPlaceholderTitle, 36 * sx, 21.625 * sy, 648 * sx, 90 * sy)
      ->TextFrame()->TextRange().SetText("Click to edit Master title style");
  shapes.AddPlaceholder(ppPlaceholderBody, 36 * sx, 126 * sy, 648 * sx, 356.375 * sy)
      ->TextFrame()->TextRange().SetText("Click to edit Master text styles");
  shapes.AddPlaceholder(ppPlaceholderDate, 36 * sx, 491.875 * sy, 168 * sx, 37.5 * sy);
  shapes.AddPlaceholder(ppPlaceholderFooter, 246 * sx, 491.875 * sy, 228 * sx, 37.5 * sy);
  auto number =
      shapes.AddPlaceholder(ppPlaceholderSlideNumber, 516 * sx, 491.875 * sy, 168 * sx, 37.5 * sy);
  number->TextFrame()->TextRange().SetText("\xE2\x80\xB9#\xE2\x80\xBA");
  // The slide-number field: a slide shows its own number there.
  auto& body = number->TextFrame()->body();
  // There is one field entry for each element of chars, so the whole text counts as the field. The
  // size is read here, which is why this has to come after SetText.
  body.fields.assign(body.chars.size(), TextField{kFieldSlideNumber});
}

// The position is looked up by address and counted from 1. 0 means that the presentation no longer
// lists this design; a closed presentation raises through Owner().
int Design::Index() const {
  for (int i = 1; i <= Owner().DesignCount(); ++i)
    if (Owner().Designs(i).get() == this) return i;
  return 0;
}

// A missing title master raises, so callers ask HasTitleMaster() first, as Slide::MasterOf does.
std::shared_ptr<Master> Design::TitleMaster() const {
  if (!title_master_) Raise(kErrInvalidRequest, "Design.TitleMaster: the design has no title master");
  return title_master_;
}

// A design has at most one title master. A second call raises and leaves the first one with its
// shapes in place.
std::shared_ptr<Master> Design::AddTitleMaster() {
  if (title_master_) Raise(kErrInvalidRequest, "Design.AddTitleMaster: the design has a title master");
  title_master_ = std::make_shared<Master>(slide_master_->ctx_ptr(), presentation_);
  title_master_->set_design(this);
  title_master_->SetName("Title Master");
  const double sx = slide_master_->Width() / 720, sy = slide_master_->Height() / 540;
  // These are the same positions that Slides::Add gives a title slide, so the slide's placeholders
  // lie exactly over those of its master. Change both together.
  title_master_->Shapes().AddPlaceholder(ppPlaceholderCenterTitle, 54 * sx, 167.75 * sy, 612 * sx, 115.75 * sy);
  title_master_->Shapes().AddPlaceholder(ppPlaceholderSubtitle, 108 * sx, 306 * sy, 504 * sx, 138 * sy);
  return title_master_;
}

Slide::Slide(std::shared_ptr<Context> ctx, Presentation* p, std::int32_t id)
    : SlideBase(std::move(ctx), p), id_(id) {}

std::int32_t Slide::SlideID() const { Hook("Slide.SlideID"); return id_; }

// The index is searched for on each call and not stored, so adding, moving or deleting slides
// needs no update elsewhere. A slide that is no longer in the list raises.
int Slide::SlideIndex() const {
  Hook("Slide.SlideIndex");
  const auto& list = Owner().Slides().list();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i) + 1;
  Raise(kErrInvalidRequest, "Slide.SlideIndex: the slide has been deleted");
}

int Slide::SlideNumber() const {
  Hook("Slide.SlideNumber");
  // Both numbers count from 1, hence the - 1: the third slide of a presentation whose first number
  // is 5 shows 3 + 5 - 1 = 7.
  return SlideIndex() + Owner().PageSetup().FirstSlideNumber - 1;
}

int Slide::Layout() const { Hook("Slide.Layout"); return layout_; }

// A slide with no design of its own uses the first one of the presentation. That lookup raises
// when the presentation is closed or has no design.
ppt::Design* Slide::Design() const {
  Hook("Slide.Design");
  return design_ ? design_ : Owner().Designs(1).get();
}

// The title master applies just to slides with the title layout, and when the design has none they
// fall back to the slide master. The check must come first because TitleMaster() raises when there
// is none.
Master* Slide::MasterOf() const {
  ppt::Design* design = Design();
  if (layout_ == ppLayoutTitle && design->HasTitleMaster()) return design->TitleMaster().get();
  return design->SlideMaster().get();
}

// The slide's own background counts when it does not follow its master. Otherwise a custom layout
// comes before the master, and the page chosen resolves its background in the same way.
const FillFormat& Slide::EffectiveBackground() const {
  if (FollowMasterBackground)
    return custom_layout_ ? custom_layout_->EffectiveBackground()
                          : MasterOf()->EffectiveBackground();
  return background_;
}

ppt::SlideShowTransition& Slide::SlideShowTransition() { Hook("Slide.SlideShowTransition"); return transition_; }

// The page is made on the first call. If BareNotesPage() has already made one, it is returned as
// it is, without a body placeholder being added.
std::shared_ptr<SlideBase> Slide::NotesPage() {
  Hook("Slide.NotesPage");
  if (!notes_) {
    // The notes body is plain text, as a notes master has it: no bullets.
    BareNotesPage()
        ->Shapes()
        .AddPlaceholder(ppPlaceholderBody, 54, 378, 432, 324)
        ->TextFrame()
        ->TextRange()
        .ModifyParagraphFormat([](ppt::ParagraphFormat& f) { f.Bullet.Visible = false; });
  }
  return notes_;
}

// Creates the page without placeholders and leaves its shapes to the caller. NotesPage() builds on
// it, and both return the same page from then on. The name is taken from the slide at this moment
// and does not follow a later renaming.
std::shared_ptr<SlideBase> Slide::BareNotesPage() {
  if (!notes_) {
    notes_ = std::make_shared<SlideBase>(ctx_, presentation_);
    notes_->SetName("Notes " + name_);
  }
  return notes_;
}

void Slide::Delete() {
  Hook("Slide.Delete");
  auto& list = Owner().Slides().list();
  const auto before = list.size();
  std::erase_if(list, [&](auto& s) { return s.get() == this; });
  // An unchanged size means that the slide was not in the list, so a second Delete raises and does
  // not mark the presentation as changed.
  if (list.size() == before) Raise(kErrInvalidRequest, "Slide.Delete: the slide has been deleted");
  Owner().MarkChanged();
}

SlidePtr Slide::Duplicate() {
  Hook("Slide.Duplicate");
  // Raises for a deleted slide before a new id is drawn or a copy is begun.
  const int index = SlideIndex();
  auto copy = std::make_shared<Slide>(ctx_, &Owner(), Owner().NextSlideId());
  // The copy has an id of its own and is named after it, so it does not share the original's name.
  copy->name_ = "Slide" + std::to_string(copy->id_);
  copy->layout_ = layout_;
  copy->design_ = design_;
  copy->FollowMasterBackground = FollowMasterBackground;
  copy->DisplayMasterShapes = DisplayMasterShapes;
  copy->custom_layout_ = custom_layout_;
  copy->background_ = background_;
  copy->scheme_ = scheme_;
  copy->headers_footers_ = headers_footers_;
  copy->tags_.CopyFrom(tags_);
  copy->transition_ = transition_;
  // Pairs each shape of the slide with its clone. The map must be complete before any effect is
  // copied, as an effect may refer to a shape anywhere in the list.
  std::vector<std::pair<const Shape*, ShapePtr>> map;
  for (auto& s : shapes_.list()) map.emplace_back(s.get(), copy->shapes_.Adopt(s->Clone(false), false));
  auto remap = [&](const ShapePtr& s) -> ShapePtr {
    for (auto& [from, to] : map)
      if (from == s.get()) return to;
    return s;
  };
  // The copied effects animate the copied shapes.
  auto copy_sequence = [&](Sequence& from, Sequence& to) {
    for (auto& e : from.list()) {
      // The new effect still points at the original shape until SetShape redirects it. Without
      // that step the copied slide would animate shapes on the old one.
      auto fresh = std::make_shared<Effect>(*e);
      fresh->SetShape(remap(e->Shape()));
      // The trigger shape is optional, so just a set one is looked up. It needs the same
      // redirection as the animated shape.
      if (auto& trigger = fresh->Timing().TriggerShape) trigger = remap(trigger);
      to.list().push_back(fresh);
    }
  };
  copy_sequence(timeline_.MainSequence, copy->timeline_.MainSequence);
  for (auto& seq : timeline_.InteractiveSequences) {
    copy->timeline_.InteractiveSequences.emplace_back();
    copy_sequence(seq, copy->timeline_.InteractiveSequences.back());
  }
  auto& list = Owner().Slides().list();
  // The index counts from 1, so used as an offset from begin() it names the place right behind the
  // original: a copy of slide 2 goes to begin() + 2 and becomes slide 3.
  list.insert(list.begin() + index, copy);
  Owner().MarkChanged();
  return copy;
}

void Slide::MoveTo(int index) {
  Hook("Slide.MoveTo");
  auto& list = Owner().Slides().list();
  if (index < 1 || index > static_cast<int>(list.size())) Raise(kErrOutOfRange, "Slide.MoveTo: index out of range");
  // Holds a reference of its own, so the slide survives the moment in which it is erased from the
  // list and not yet inserted again.
  auto self = std::static_pointer_cast<Slide>(shared_from_this());
  std::erase(list, self);
  // The index is the position after the move, which works because the slide is taken out first.
  // Moving A to 3 in A B C D leaves B C D, then inserts at begin() + 2 and gives B C A D.
  list.insert(list.begin() + (index - 1), self);
  Owner().MarkChanged();
}

void Slide::Select() {
  Hook("Slide.Select");
  // Without an application there is no window to select in, so the call does nothing. With an
  // application but no window, ActiveWindow() raises.
  if (!ctx_->app) return;
  ctx_->app->ActiveWindow()->Selection().SelectSlides({std::static_pointer_cast<Slide>(shared_from_this())});
}

SlidePtr Slides::Item(int index) const {
  presentation_->Hook("Slides.Item");
  if (index < 1 || index > Count()) Raise(kErrOutOfRange, "Slides.Item: index " + std::to_string(index) + " out of range");
  return items_[index - 1];
}

// An unknown id raises and does not return null, so callers need no null check. The id stays with
// a slide when it moves, unlike its index.
SlidePtr Slides::FindBySlideID(std::int32_t id) const {
  presentation_->Hook("Slides.FindBySlideID");
  for (auto& s : items_)
    if (s->SlideID() == id) return s;
  Raise(kErrNotFound, "Slides.FindBySlideID: Item " + std::to_string(id) + " not found in the Slides collection");
}

SlidePtr Slides::Add(int index, int layout) {
  presentation_->Hook("Slides.Add");
  // Count() + 1 is allowed and adds the slide at the end; in an empty presentation 1 is the one
  // valid index.
  if (index < 1 || index > Count() + 1) Raise(kErrOutOfRange, "Slides.Add: index out of range");
  if (layout < 1 || layout > ppLayoutCustom) Raise(kErrOutOfRange, "Slides.Add: unknown layout");
  auto s = std::make_shared<Slide>(presentation_->ctx_ptr(), presentation_, presentation_->NextSlideId());
  s->SetName("Slide" + std::to_string(s->SlideID()));
  s->SetLayout(layout);
  // The new slide takes the design of the slide before it: index 3 reads items_[1], the second
  // slide. At index 1 there is none before, so max() turns -1 into 0 and the slide that is first
  // so far is used. In an empty presentation no design is set, and Slide::Design() falls back to
  // the first one.
  if (!items_.empty()) s->SetDesign(items_[std::max(0, index - 2)]->Design());
  const double sx = s->Width() / 720, sy = s->Height() / 540;
  auto& shapes = s->Shapes();
  if (layout == ppLayoutTitle) {
    shapes.AddPlaceholder(ppPlaceholderCenterTitle, 54 * sx, 167.75 * sy, 612 * sx, 115.75 * sy);
    shapes.AddPlaceholder(ppPlaceholderSubtitle, 108 * sx, 306 * sy, 504 * sx, 138 * sy);
  } else if (layout != ppLayoutBlank) {
    shapes.AddPlaceholder(ppPlaceholderTitle, 36 * sx, 21.625 * sy, 648 * sx, 90 * sy);
    // A title-only slide stops at the title. The text layout gets a body placeholder, and the
    // remaining layouts get a single object placeholder in the same place.
    if (layout != ppLayoutTitleOnly)
      shapes.AddPlaceholder(layout == ppLayoutText ? ppPlaceholderBody : ppPlaceholderObject,
                            36 * sx, 126 * sy, 648 * sx, 356.375 * sy);
  }
  items_.insert(items_.begin() + (index - 1), s);
  presentation_->MarkChanged();
  return s;
}

// Adds a slide with no placeholders and no design set, under an id the caller may choose; 0 asks
// for the next free one. An id already in use raises, because FindBySlideID and View tell slides
// apart by it.
SlidePtr Slides::AddBare(int index, int layout, std::int32_t id) {
  presentation_->Hook("Slides.Add");
  if (index < 1 || index > Count() + 1) Raise(kErrOutOfRange, "Slides.Add: index out of range");
  if (id == 0) id = presentation_->NextSlideId();
  for (auto& s : items_)
    if (s->SlideID() == id) Raise(kErrInvalidRequest, "Slides.Add: the slide id " + std::to_string(id) + " is in use");
  auto s = std::make_shared<Slide>(presentation_->ctx_ptr(), presentation_, id);
  // Moves the counter past a chosen id so that it is not handed out again. With the counter at 257
  // and id 300, the next one is 301; with id 256 the counter stays.
  if (presentation_->PeekNextSlideId() <= id) presentation_->SetNextSlideId(id + 1);
  s->SetName("Slide" + std::to_string(id));
  s->SetLayout(layout);
  items_.insert(items_.begin() + (index - 1), s);
  presentation_->MarkChanged();
  return s;
}

// ---- Presentation -------------------------------------------------------------------------

Presentation::Presentation(std::shared_ptr<Context> ctx, Application* app)
    : ctx_(ctx),
      app_(app),
      tags_(ctx.get(), [this] { return this; }),
      custom_(ctx.get(), false, this),
      builtin_(ctx.get(), true) {}

Presentation::~Presentation() {
  // Slides, masters and designs kept by callers outlive their presentation.
  for (auto& s : slides_.list()) s->presentation_ = nullptr;
  for (auto& d : designs_) {
    d->presentation_ = nullptr;
    // The masters carry a presentation pointer of their own, so clearing that of the design is not
    // enough.
    if (d->slide_master_) d->slide_master_->presentation_ = nullptr;
    if (d->title_master_) d->title_master_->presentation_ = nullptr;
  }
  if (notes_master_) notes_master_->presentation_ = nullptr;
}

ppt::Slides& Presentation::Slides() { Hook("Presentation.Slides"); return slides_; }
const ppt::Slides& Presentation::Slides() const { Hook("Presentation.Slides"); return slides_; }
const ppt::PageSetup& Presentation::PageSetup() const { Hook("Presentation.PageSetup"); return page_setup_; }
const ppt::SlideShowSettings& Presentation::SlideShowSettings() const { Hook("Presentation.SlideShowSettings"); return show_; }
const ppt::Tags& Presentation::Tags() const { Hook("Presentation.Tags"); return tags_; }
const DocumentProperties& Presentation::CustomDocumentProperties() const { Hook("Presentation.CustomDocumentProperties"); return custom_; }
const DocumentProperties& Presentation::BuiltInDocumentProperties() const { Hook("Presentation.BuiltInDocumentProperties"); return builtin_; }

std::shared_ptr<ppt::Design> Presentation::Designs(int index) const {
  Hook("Presentation.Designs");
  if (index < 1 || index > DesignCount()) Raise(kErrOutOfRange, "Designs: index " + std::to_string(index) + " out of range");
  return designs_[index - 1];
}

// The placeholders are laid out for the page size set at this moment, so the size has to be set
// before a design with placeholders is added.
std::shared_ptr<ppt::Design> Presentation::AddDesign(const std::string& name, bool with_placeholders) {
  designs_.push_back(std::make_shared<ppt::Design>(ctx_, this, name, with_placeholders));
  MarkChanged();
  return designs_.back();
}

std::shared_ptr<Master> Presentation::SlideMaster() const {
  Hook("Presentation.SlideMaster");
  return Designs(1)->SlideMaster();
}
bool Presentation::HasTitleMaster() const { Hook("Presentation.HasTitleMaster"); return Designs(1)->HasTitleMaster(); }
std::shared_ptr<Master> Presentation::TitleMaster() const { Hook("Presentation.TitleMaster"); return Designs(1)->TitleMaster(); }
ppt::PageSetup& Presentation::PageSetup() { Hook("Presentation.PageSetup"); return page_setup_; }
ppt::SlideShowSettings& Presentation::SlideShowSettings() { Hook("Presentation.SlideShowSettings"); return show_; }
ppt::Tags& Presentation::Tags() { Hook("Presentation.Tags"); return tags_; }
DocumentProperties& Presentation::CustomDocumentProperties() { Hook("Presentation.CustomDocumentProperties"); return custom_; }
DocumentProperties& Presentation::BuiltInDocumentProperties() { Hook("Presentation.BuiltInDocumentProperties"); return builtin_; }

// An empty presentation raises even where no application is there to run the show; without an
// application the call otherwise does nothing.
void Presentation::RunSlideShow() {
  Hook("SlideShowSettings.Run");
  if (slides_.Count() == 0) Raise(kErrInvalidRequest, "SlideShowSettings.Run: the presentation has no slides");
  if (app_) app_->StartSlideShow();
}

// With the file /decks/plan.ppt, Name is "plan.ppt", Path is "/decks" and FullName is the whole
// path. Before there is a file, Name and FullName both give the untitled name and Path is empty.
std::string Presentation::Name() const {
  Hook("Presentation.Name");
  return full_name_.empty() ? untitled_name_ : full_name_.filename().string();
}
std::string Presentation::Path() const {
  Hook("Presentation.Path");
  return full_name_.empty() ? std::string() : full_name_.parent_path().string();
}
std::string Presentation::FullName() const {
  Hook("Presentation.FullName");
  return full_name_.empty() ? untitled_name_ : full_name_.string();
}

void Presentation::Save() {
  Hook("Presentation.Save");
  if (ReadOnly) Raise(kErrFail, "Presentation.Save: the presentation is read-only");
  if (auto* h = app_ ? app_->file_handler() : nullptr) {
    if (full_name_.empty()) Raise(kErrFail, "Presentation.Save: the presentation has no file yet");
    // The handler runs before the flag is set, so if it raises, the presentation still counts as
    // unsaved.
    h->Save(*this, full_name_);
  }
  saved_ = true;
  unsaved_files_.Keep();
}

void Presentation::SaveAs(const std::filesystem::path& path) {
  Hook("Presentation.SaveAs");
  // Writes first and takes over the new path afterwards, so a handler that raises leaves name,
  // read-only mark and saved flag as they were.
  if (auto* h = app_ ? app_->file_handler() : nullptr) h->Save(*this, path);
  full_name_ = path;
  // A read-only presentation may be saved under a path given here, and from then on Save() writes
  // to that path.
  ReadOnly = false;
  saved_ = true;
  unsaved_files_.Keep();
}

void Presentation::Close() {
  Hook("Presentation.Close");
  if (app_) app_->ClosePresentation(this);
}

// Made on first use. Asking for it does not mark the presentation as changed.
std::shared_ptr<SlideBase> Presentation::NotesMaster() {
  if (!notes_master_) notes_master_ = std::make_shared<SlideBase>(ctx_, this);
  return notes_master_;
}

// ---- Windows ------------------------------------------------------------------------------

void Selection::Hook(const char* member) const { if (ctx_) ctx_->Hook(member, this); }

int Selection::Type() const {
  Hook("Selection.Type");
  // Shapes deleted since they were selected drop out.
  auto alive = [](const ShapePtr& s) { return s->owner() != nullptr; };
  // Reports nothing selected once the last selected shape is deleted, but leaves type_ as it is.
  // While one shape is still alive the type stays ppSelectionShapes.
  if (type_ == ppSelectionShapes && std::none_of(shapes_.begin(), shapes_.end(), alive)) return ppSelectionNone;
  return type_;
}

ppt::ShapeRange Selection::ShapeRange() const {
  Hook("Selection.ShapeRange");
  const int t = Type();
  // Selected text stands for the shape that holds it, so the result is a range of one shape. That
  // shape may have been deleted since, in which case the frame has none.
  if (t == ppSelectionText) {
    if (!text_.frame()->shape()) Raise(kErrInvalidRequest, "Selection.ShapeRange: the selected text's shape has been deleted");
    return ppt::ShapeRange({text_.frame()->shape()->shared_from_this()});
  }
  if (t != ppSelectionShapes)
    Raise(kErrNothingSelected, "Selection (unknown member) : Invalid request.  Nothing appropriate is currently selected.");
  std::vector<ShapePtr> live;
  for (auto& s : shapes_)
    if (s->owner()) live.push_back(s);
  return ppt::ShapeRange(std::move(live));
}

ppt::TextRange Selection::TextRange() const {
  Hook("Selection.TextRange");
  if (Type() != ppSelectionText)
    Raise(kErrNothingSelected, "Selection (unknown member) : Invalid request.  Nothing appropriate is currently selected.");
  return text_;
}

std::vector<SlidePtr> Selection::SlideRange() const {
  Hook("Selection.SlideRange");
  if (type_ == ppSelectionNone)
    Raise(kErrNothingSelected, "Selection (unknown member) : Invalid request.  Nothing appropriate is currently selected.");
  if (type_ == ppSelectionSlides) return slides_;
  // For selected text the page is that of its shape; for shapes, the page of the first one stands
  // for all.
  SlideBase* page = type_ == ppSelectionText ? (text_.frame()->shape() ? text_.frame()->shape()->Parent() : nullptr)
                                             : (shapes_.empty() ? nullptr : shapes_[0]->Parent());
  // The cast gives null for a null page and for a page that is not a slide, such as a master or a
  // notes page. The result is then empty and not an error.
  if (auto* slide = dynamic_cast<Slide*>(page)) return {std::static_pointer_cast<Slide>(slide->shared_from_this())};
  return {};
}

void Selection::Unselect() { type_ = ppSelectionNone; shapes_.clear(); slides_.clear(); text_ = {}; }

// Adds to the selection unless replace is set or something other than shapes was selected. With A
// and B selected, adding B and C gives A, B, C, as a shape is not listed twice. An empty list with
// replace clears the selection.
void Selection::SelectShapes(const std::vector<ShapePtr>& shapes, bool replace) {
  if (replace || type_ != ppSelectionShapes) shapes_.clear();
  for (auto& s : shapes)
    if (std::find(shapes_.begin(), shapes_.end(), s) == shapes_.end()) shapes_.push_back(s);
  type_ = shapes_.empty() ? ppSelectionNone : ppSelectionShapes;
}

void Selection::SelectText(const ppt::TextRange& range) {
  Unselect();
  text_ = range;
  type_ = ppSelectionText;
}

void Selection::SelectSlides(const std::vector<SlidePtr>& slides) {
  Unselect();
  slides_ = slides;
  type_ = slides.empty() ? ppSelectionNone : ppSelectionSlides;
}

// The view remembers the slide's id and not its index, so it stays with the slide when that is
// moved. If the slide is gone, or none was chosen yet, the first slide is shown.
SlidePtr View::Slide() const {
  if (ctx_) ctx_->Hook("View.Slide", this);
  const auto p = presentation_.lock();
  if (!p || p->Slides().Count() == 0) Raise(kErrInvalidRequest, "View.Slide: there is no slide in view");
  for (auto& s : p->Slides().list())
    if (s->SlideID() == slide_id_) return s;
  return p->Slides().Item(1);
}

void View::GotoSlide(int index) {
  if (ctx_) ctx_->Hook("View.GotoSlide", this);
  const auto p = presentation_.lock();
  if (!p) Raise(kErrInvalidRequest, "View.GotoSlide: the presentation has been closed");
  // Item() raises on a bad index before slide_id_ is assigned, so the view stays where it was.
  slide_id_ = p->Slides().Item(index)->SlideID();
}

void View::Paste() {
  if (ctx_) ctx_->Hook("View.Paste", this);
  Slide()->Shapes().Paste();
}

// The view and the selection skip their hooks while they have no context, so both get that of the
// presentation here.
DocumentWindow::DocumentWindow(PresentationPtr p) : presentation_(p) {
  view_.presentation_ = p;
  view_.ctx_ = p->ctx_ptr();
  selection_.ctx_ = p->ctx_ptr();
}

ppt::View& DocumentWindow::View() { view_.ctx_->Hook("DocumentWindow.View", this); return view_; }
ppt::Selection& DocumentWindow::Selection() { view_.ctx_->Hook("DocumentWindow.Selection", this); return selection_; }

void Shape::Select(bool replace) {
  Hook("Shape.Select");
  if (ctx_->app) ctx_->app->ActiveWindow()->Selection().SelectShapes({shared_from_this()}, replace);
}

void ShapeRange::Select(bool replace) {
  // An empty range leaves the selection as it is, even with replace set: there is no shape through
  // which to reach the context.
  if (shapes_.empty()) return;
  Context& ctx = shapes_[0]->ctx();
  if (ctx.app) ctx.app->ActiveWindow()->Selection().SelectShapes(shapes_, replace);
}

// ---- Application --------------------------------------------------------------------------

Application::Application() : ctx_(std::make_shared<Context>()) { ctx_->app = this; }

Application::~Application() {
  ctx_->clipboard.Clear();
  // Slides and shapes that callers keep share this context and may outlive the application. With
  // app null, their Select() does nothing instead of following a dead pointer.
  ctx_->app = nullptr;
}

std::shared_ptr<Application> Application::Create() {
  return std::shared_ptr<Application>(new Application());
}

std::string Application::Version() const { Hook("Application.Version"); return ctx_->version; }

// Reads the leading digits and stops at the first other character: "12.5" gives 1, then 1 * 10 + 2
// = 12, and ends at the dot. Text that does not start with a digit gives 0.
int Application::MajorVersion() const {
  const std::string v = Version();
  int n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The active presentation is that of the window added last. One opened without a window is not
// found here, even if it is the sole one open.
PresentationPtr Application::ActivePresentation() const {
  Hook("Application.ActivePresentation");
  if (windows_.empty())
    Raise(kErrInvalidRequest, "Application (unknown member) : Invalid request.  There is no active presentation.");
  return windows_.back()->Presentation();
}

std::shared_ptr<DocumentWindow> Application::ActiveWindow() const {
  Hook("Application.ActiveWindow");
  if (windows_.empty())
    Raise(kErrInvalidRequest, "Application (unknown member) : Invalid request.  There is no currently active document window.");
  return windows_.back();
}

PresentationPtr Application::Presentations(int index) const {
  Hook("Application.Presentations");
  if (index < 1 || index > PresentationCount()) Raise(kErrOutOfRange, "Presentations: index out of range");
  return presentations_[index - 1];
}

PresentationPtr Application::PresentationsAdd(bool with_window) {
  Hook("Presentations.Add");
  auto p = std::make_shared<Presentation>(ctx_, this);
  // The counter only goes up, so a name such as "Presentation2" is not given out again after that
  // presentation is closed.
  p->SetUntitledName("Presentation" + std::to_string(++untitled_counter_));
  p->AddDesign("Default Design");
  // Comes after AddDesign, which marks the presentation as changed; a new presentation nobody has
  // touched counts as saved.
  p->SetSaved(true);
  presentations_.push_back(p);
  if (with_window) {
    windows_.push_back(std::make_shared<DocumentWindow>(p));
    windows_.back()->Caption = p->Name();
  }
  return p;
}

PresentationPtr Application::PresentationsOpen(const std::filesystem::path& path, bool read_only,
                                               bool with_window) {
  Hook("Presentations.Open");
  if (!handler_) Raise(kErrFail, "Presentations.Open: no reader for presentation files");
  auto p = std::make_shared<Presentation>(ctx_, this);
  // The presentation joins the list further down, after loading, so a reader that raises leaves no
  // half-read presentation among the open ones.
  handler_->Load(*p, path);
  // Slides without a design of their own and SlideMaster() rely on Designs(1), so a file that
  // brings no design gets a default one.
  if (p->DesignCount() == 0) p->AddDesign("Default Design");
  p->SetFullName(path);
  p->ReadOnly = read_only || p->ReadOnly;  // the reader marks a read-only file
  p->SetSaved(true);
  presentations_.push_back(p);
  if (with_window) windows_.push_back(std::make_shared<DocumentWindow>(p));
  return p;
}

// Running shows are merely counted, so the index is checked against that count but does not choose
// between them.
void Application::SlideShowWindowExit(int index) {
  Hook("SlideShowWindow.View.Exit");
  if (index < 1 || index > slide_shows_) Raise(kErrOutOfRange, "SlideShowWindows: index out of range");
  --slide_shows_;
}

// Windows are matched by the presentation they show, so they go first, while it is still listed.
// The pointer is just compared, and one that is not open removes nothing.
void Application::ClosePresentation(Presentation* p) {
  std::erase_if(windows_, [&](auto& w) { return w->Presentation().get() == p; });
  std::erase_if(presentations_, [&](auto& q) { return q.get() == p; });
}

// Knows a single add-in, found by its name with or without the extension and in any letter case;
// other names raise. The record is built anew on each call, with its path under the data folder.
AddIn Application::AddIns(std::string_view name) const {
  Hook("Application.AddIns");
  if (!plx::EqualsNoCase(name, "Tessaly.ppa") && !plx::EqualsNoCase(name, "Tessaly"))
    Raise(kErrNotFound, "AddIns (unknown member) : Invalid request. The add-in \"" + std::string(name) + "\" is not loaded.");
  const auto dir = plx::DataDir();
  return AddIn{"Tessaly.ppa", dir.string(), (dir / "Tessaly.ppa").string(), true};
}

}  // namespace ppt
