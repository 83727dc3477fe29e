#include "engine/sprites/tests/sprite_doubles.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/sprites/group_sprite.h"
#include "engine/sprites/legacy_sprites.h"
#include "engine/sprites/sprite_model.h"
#include "engine/sprites/timeline_sprites.h"
#include "engine/support/system_routines.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/scope.h"

namespace tsy::sprite_tests {

namespace fs = std::filesystem;

namespace {

template <class... T>
std::string Call(std::string_view member, const T&... values) {
  std::ostringstream out;
  out << member << "(";
  bool first = true;
  ((out << (first ? "" : ", ") << values, first = false), ...);
  out << ")";
  return out.str();
}

}  // namespace

std::vector<std::string> CallLog::Starting(std::string_view prefix) const {
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (c.starts_with(prefix)) out.push_back(c);
  return out;
}

bool CallLog::Has(std::string_view call) const {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// ---- RecordingWriter ---------------------------------------------------------------

RecordingWriter::RecordingWriter(std::shared_ptr<CallLog> log, bool forward)
    : log_(std::move(log)) {
  if (forward) real_ = rendivex::CreateConversionModule();
}

#define FORWARD(expr) return real_ ? real_->expr : rendivex::S_OK

plx::HRESULT RecordingWriter::SetImageOversizePercent(int value) {
  log_->Add(Call("SetImageOversizePercent", value));
  FORWARD(SetImageOversizePercent(value));
}
plx::HRESULT RecordingWriter::SetJpegQualityFactor(int value) {
  log_->Add(Call("SetJpegQualityFactor", value));
  FORWARD(SetJpegQualityFactor(value));
}
plx::HRESULT RecordingWriter::OpenSwf(const std::string& filename, int width, int height,
                                      double frameRate, int32_t compress) {
  log_->Add(Call("OpenSwf", fs::path(filename).filename().string(), width, height));
  FORWARD(OpenSwf(filename, width, height, frameRate, compress));
}
plx::HRESULT RecordingWriter::CloseSwf() {
  log_->Add("CloseSwf()");
  FORWARD(CloseSwf());
}
plx::HRESULT RecordingWriter::BeginSprite(const std::string& name, int x, int y, int width,
                                          int height, int depth, int rotate) {
  log_->Add(Call("BeginSprite", name, x, y, width, height, depth, rotate));
  FORWARD(BeginSprite(name, x, y, width, height, depth, rotate));
}
plx::HRESULT RecordingWriter::EndSprite() {
  log_->Add("EndSprite()");
  FORWARD(EndSprite());
}
plx::HRESULT RecordingWriter::AddLine(const std::string& name, int x1, int y1, int x2, int y2,
                                      int depth, int color, int width, int style, int arrowWidth,
                                      int arrowStyleStart, int arrowStyleEnd) {
  log_->Add(Call("AddLine", name, x1, y1, x2, y2, depth, color, width, style, arrowWidth,
                 arrowStyleStart, arrowStyleEnd));
  FORWARD(AddLine(name, x1, y1, x2, y2, depth, color, width, style, arrowWidth, arrowStyleStart,
                  arrowStyleEnd));
}
plx::HRESULT RecordingWriter::AddGraphic(const std::string& name, const std::string& filename,
                                         int x, int y, int depth, int width, int height,
                                         int compressionType) {
  std::error_code ec;
  pictures.emplace_back(filename,
                        fs::is_regular_file(filename, ec) && fs::file_size(filename, ec) > 0);
  log_->Add(Call("AddGraphic", name, fs::path(filename).extension().string(), x, y, depth, width,
                 height, compressionType));
  FORWARD(AddGraphic(name, filename, x, y, depth, width, height, compressionType));
}
plx::HRESULT RecordingWriter::AddGraphicDiff(const std::string& name, const std::string& previous,
                                             const std::string& current, int x, int y, int depth,
                                             int width, int height, int compressionType) {
  log_->Add(Call("AddGraphicDiff", name, x, y, depth, width, height, compressionType));
  FORWARD(AddGraphicDiff(name, previous, current, x, y, depth, width, height, compressionType));
}
plx::HRESULT RecordingWriter::AddText(const std::string& name, const std::string& text,
                                      const std::string& fontName, int x, int y, int depth, int r,
                                      int g, int b, int a, int fontSize, int32_t bold,
                                      int32_t italic, int32_t underline) {
  log_->Add(Call("AddText", name, text, x, y, depth));
  FORWARD(
      AddText(name, text, fontName, x, y, depth, r, g, b, a, fontSize, bold, italic, underline));
}
plx::HRESULT RecordingWriter::AddButton(const std::string& name, int x, int y, int depth, int width,
                                        int height, const std::string& actionScript) {
  log_->Add(Call("AddButton", name, x, y, depth, width, height, actionScript));
  FORWARD(AddButton(name, x, y, depth, width, height, actionScript));
}
plx::HRESULT RecordingWriter::SetTimelineAudio(int startFrame, const std::string& filePath,
                                               int32_t loop) {
  log_->Add(Call("SetTimelineAudio", startFrame));
  FORWARD(SetTimelineAudio(startFrame, filePath, loop));
}
plx::HRESULT RecordingWriter::Animate(const std::string& ObjectName, int Property, int StartValue,
                                      int EndValue, int startFrame, int Duration,
                                      int32_t Relative) {
  log_->Add(Call("Animate", ObjectName, Property, StartValue, EndValue, startFrame, Duration));
  FORWARD(Animate(ObjectName, Property, StartValue, EndValue, startFrame, Duration, Relative));
}
plx::HRESULT RecordingWriter::AddEffect(const std::string& ObjectName, int EffectID,
                                        int EffectParam, int startFrame, int Duration, int x,
                                        int y) {
  log_->Add(Call("AddEffect", ObjectName, EffectID));
  FORWARD(AddEffect(ObjectName, EffectID, EffectParam, startFrame, Duration, x, y));
}
plx::HRESULT RecordingWriter::AddTimelineScript(int frame, const std::string& script) {
  log_->Add(Call("AddTimelineScript", frame, script));
  FORWARD(AddTimelineScript(frame, script));
}
plx::HRESULT RecordingWriter::GetLastError(std::string* error) {
  if (real_) return real_->GetLastError(error);
  if (error) error->clear();
  return rendivex::S_OK;
}

#undef FORWARD

float TurnedText::GetTextRotation(ppt::Shape& shape) {
  auto it = rotations.find(shape.Name());
  return it == rotations.end() ? 0.0f : it->second;
}

// ---- World -------------------------------------------------------------------------

World::World(const std::string& version, bool forward) {
  app = ppt::Application::Create();
  app->SetVersion(version);
  builder = std::make_unique<ppt::PresentationBuilder>(*app);
  builder->Slide();
  presentation = builder->Build();
  writer = std::make_shared<RecordingWriter>(log, forward);
  state.ActiveConversionModule = writer;
  state.settings = &settings;
  state.CurrentSlideIndex = 1;
  build.AddSpriteToAnimList = [this](PublishState& s, ppt::Shape& shape, bool withWebObject) {
    log->Add("AddSpriteToAnimList(Shape" +
             std::to_string(s.SpriteDepthOffset + 10 + shape.ZOrderPosition()) + ", " +
             (withWebObject ? "1" : "0") + ")");
  };
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(plx::RunTempDir(), ec)) filesBefore.insert(e.path());
}

World::~World() {
  std::error_code ec;
  for (const auto& f : state.TempFileList) fs::remove(f, ec);
}

void World::Build(ppt::Shape& shape) {
  const int type = shape.Type();
  const bool pictureLike = type == ppt::msoPicture || type == ppt::msoLinkedPicture ||
                           type == ppt::msoEmbeddedOLEObject || type == ppt::msoLinkedOLEObject;
  state.CurrentCType = pictureLike ? build.quality.CType : build.quality.NonImgCType;
  state.TextRotation = text.GetTextRotation(shape);
  auto* page = dynamic_cast<ppt::Slide*>(shape.Parent());
  ppt::Slide& s = page ? *page : slide(1);
  if (IsXPOrLater(*app, nullptr))
    TimelineSprites(build, shape, s, *presentation);
  else
    CreateSprites(build, shape, s, *presentation);
  state.TextRotation = 0;
}

void World::BuildSlide(int index) {
  state.SpriteDepthOffset = 0;
  state.CurrentSlideIndex = index;
  for (const ppt::ShapePtr& shape : std::vector(slide(index).Shapes().list())) Build(*shape);
}

std::set<fs::path> World::StrayFiles() const {
  std::set<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(plx::RunTempDir(), ec)) {
    if (filesBefore.count(e.path())) continue;
    if (std::find(state.TempFileList.begin(), state.TempFileList.end(), e.path()) !=
        state.TempFileList.end())
      continue;
    out.insert(e.path());
  }
  return out;
}

bool World::Balanced() const {
  return log->Count("BeginSprite(") == log->Count("EndSprite(") && state.OpenSprites == 0;
}

// ---- ModelSnapshot -----------------------------------------------------------------

namespace {

void Describe(std::ostringstream& out, ppt::Shape& s, int indent) {
  out << std::string(indent, ' ') << s.type_raw() << " " << s.Name() << " " << s.left_geom() << ","
      << s.top_geom() << " " << s.width_geom() << "x" << s.height_geom() << " r"
      << s.rotation_geom() << (s.hflip_geom() ? " h" : "") << (s.vflip_geom() ? " v" : "")
      << (s.visible_geom() ? "" : " hidden");
  if (s.HasTextFrame()) {
    auto f = s.TextFrame();
    out << " [" << f->TextRange().Text() << "] auto" << f->AutoSize() << " o" << f->Orientation;
  }
  out << " tags" << s.Tags().Count() << "\n";
  if (s.group_items_raw())
    for (auto& item : s.GroupItems().list()) Describe(out, *item, indent + 2);
  if (s.HasTable())
    for (int r = 1; r <= s.Table().Rows(); ++r)
      for (int c = 1; c <= s.Table().Columns(); ++c)
        Describe(out, *s.Table().Cell(r, c), indent + 2);
}

}  // namespace

std::string ModelSnapshot(ppt::Presentation& p) {
  std::ostringstream out;
  for (auto& slide : p.Slides().list()) {
    out << "slide " << slide->SlideID() << "\n";
    for (auto& s : slide->Shapes().list()) Describe(out, *s, 2);
  }
  for (int d = 1; d <= p.DesignCount(); ++d) {
    out << "master " << d << "\n";
    for (auto& s : p.Designs(d)->SlideMaster()->Shapes().list()) Describe(out, *s, 2);
  }
  return out.str();
}

}  // namespace tsy::sprite_tests
