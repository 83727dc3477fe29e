/*
 * Sets up a one-slide presentation whose sprite build ends up as a list of logged calls, and
 * prints presentations as text for comparison. World's constructor ties the publish state to the
 * recording writer and the log; BuildSlide then hands the slide's shapes one by one to Build,
 * which picks the builder by version. StrayFiles compares the temporary folder with the listing
 * taken at construction, so files from before the World don't count.
 */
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
  log->fileText = [](const std::string& path) { return fs::path(path).extension().string(); };
  writer = std::make_shared<RecordingWriter>(log, forward);
  state.ActiveConversionModule = writer;
  state.settings = &settings;
  state.CurrentSlideIndex = 1;
  build.AddSpriteToAnimList = [this](PublishState& s, ppt::Shape& shape, bool withWebObject) {
    // The logged number is 10 plus the depth offset plus the z-order position: the bottom shape at
    // offset 0 is Shape11.
    log->Add("AddSpriteToAnimList(Shape" +
             std::to_string(s.SpriteDepthOffset + 10 + shape.ZOrderPosition()) + ", " +
             (withWebObject ? "1" : "0") + ")");
  };
  std::error_code ec;
  // With an error code, a folder that can't be opened gives an empty listing instead of an
  // exception.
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
  // The cast gives null when the parent is not a slide; slide 1 then stands in.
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
  // Loops over a copy of the shape list, because the builders may add and delete duplicates on the
  // slide while the loop runs.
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
  // The log shows what reached the writer, OpenSprites what the state still counts as open; both
  // must agree.
  return log->Count("BeginSprite(") == log->Count("EndSprite(") && state.OpenSprites == 0;
}

// ---- ModelSnapshot -----------------------------------------------------------------

namespace {

// Writes one line per shape and calls itself for group items and table cells, two spaces deeper
// each time. Tags enter only by their number, so a changed tag value doesn't show.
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
    // A slide left behind by a build adds a line here, so the snapshots differ even when that
    // slide is empty.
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
