/*
 * Connects the slide-object wizards with the presentation and its project folder. Lookups of the
 * slide, selection and page size turn exceptions into nullptr or a default, so callers test one
 * result. For copies, ProjectCopyName first gathers the names that the deck's movies, quizzes and
 * attached files claim and picks a free one; CopyIntoProject and ReplaceFolderCopy then record the
 * target with the deck's unsaved files before writing to it. A folder copy is completed beside its
 * target and swapped in by renames.
 */
#include "authoring/wizards/slide_objects.h"

#include <algorithm>
#include <system_error>

#include "authoring/core/active_document.h"
#include "authoring/core/host.h"
#include "engine/export/files.h"
#include "engine/support/tag_files.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/scope.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/ppt/tags.h"

namespace authoring::wizards {

namespace fs = std::filesystem;

// Settings and prompter are kept as pointers into the host, which must outlive the result; the
// edit flag is read once, here.
WizardServices ServicesFromHost(const Host& host) {
  WizardServices s;
  s.app = host.gPPTApp;
  s.settings = &host.Settings();
  s.prompter = &host.Prompter();
  s.addinFolder = host.gAddinFolder;
  s.editMode = host.gWizardEditMode;
  s.window = host.window;
  return s;
}

std::shared_ptr<ppt::Slide> ActiveSlide(ppt::Application& app) {
  try {
    // The cast gives nullptr when the active object is not a slide, the same answer as a failure.
    return std::dynamic_pointer_cast<ppt::Slide>(GetActiveSlideObject(*app.ActiveWindow()));
  } catch (const std::exception& e) {
    plx::Trace("Wizard: no active slide: " + std::string(e.what()));
    return nullptr;
  }
}

ppt::ShapePtr SelectedShape(ppt::Application& app) {
  try {
    ppt::ShapeRange range = app.ActiveWindow()->Selection().ShapeRange();
    if (range.Count() < 1) return nullptr;
    return range.Item(1);
  } catch (const std::exception&) {
    return nullptr;  // nothing selected
  }
}

// The shape's own marker wins over its group's. ParentGroup gives a plain pointer, so
// shared_from_this is needed to return an owning one.
ppt::ShapePtr MarkedSelection(ppt::Application& app, std::string_view markerTag) {
  ppt::ShapePtr shape = SelectedShape(app);
  if (!shape) return nullptr;
  if (GetTag(*shape, markerTag) == "YES") return shape;
  if (ppt::Shape* group = shape->ParentGroup(); group && GetTag(*group, markerTag) == "YES")
    return group->shared_from_this();
  return nullptr;
}

std::pair<double, double> SlideSize(ppt::Application& app) {
  try {
    const ppt::PageSetup& setup = app.ActivePresentation()->PageSetup();
    return {setup.SlideWidth, setup.SlideHeight};
  } catch (const std::exception&) {
    return {720, 540};
  }
}

plx::Status CopyIntoProject(ppt::Presentation& deck, const fs::path& source, const fs::path& target,
                            plx::SettingsStore& settings) {
  std::error_code ec;
  // Compares file identity rather than spelling, so the same file reached by another path is also
  // left alone instead of being copied onto itself.
  if (fs::exists(target, ec) && fs::equivalent(source, target, ec)) return {};
  fs::create_directories(target.parent_path(), ec);
  if (plx::Status kept = deck.UnsavedFiles().Record(target); !kept) return kept;
  return tsy::CopyNamedFile(source, target, deck.Path(), tsy::TagCopyMaxBytes(settings));
}

namespace {

// One name in the project folder and the file it stands for.
struct Claim {
  std::string name;
  std::string source;
};

// The identity check fails when a file is missing, as a deck's old paths may be; the normalized
// spelling then decides, so "/x/./a.swf" equals "/x/a.swf".
bool SameFile(const std::string& a, const fs::path& b) {
  const fs::path pa = tsy::TagPath(a);
  std::error_code ec;
  if (fs::equivalent(pa, b, ec) && !ec) return true;
  return pa.lexically_normal() == b.lexically_normal();
}

// A recorded copy name counts only if it is a plain safe file name; otherwise the path's file name
// is claimed. An object with neither claims nothing.
void ClaimOf(std::vector<Claim>& claims, const std::string& copy, const std::string& path) {
  std::string name = !copy.empty() && plx::IsSafeFileName(copy) ? copy : tsy::TagFileName(path);
  if (!name.empty()) claims.push_back({std::move(name), path});
}

void ShapeClaims(std::vector<Claim>& claims, const ppt::Shape& shape,
                 const std::vector<const void*>& except) {
  // Objects are matched by address, and leaving out a group leaves out its items too.
  if (std::find(except.begin(), except.end(), &shape) != except.end()) return;
  if (GetTag(shape, plx::names::tag::kOverrideSwf) == "YES")
    ClaimOf(claims, GetTag(shape, plx::names::tag::kSwfMovieCopy),
            GetTag(shape, plx::names::tag::kSwfMoviePath));
  if (const ppt::Shapes* items = shape.group_items_raw())
    for (const ppt::ShapePtr& item : items->list()) ShapeClaims(claims, *item, except);
}

std::vector<Claim> DeckClaims(ppt::Presentation& deck, const std::vector<const void*>& except) {
  std::vector<Claim> claims;
  for (const ppt::SlidePtr& slide : deck.Slides().list()) {
    // Leaving out a slide drops only its quiz claim; the shapes on it are still visited.
    const bool left = std::find(except.begin(), except.end(), slide.get()) != except.end();
    if (!left && GetTag(*slide, plx::names::tag::kOverrideQuiz) == "YES")
      ClaimOf(claims, GetTag(*slide, plx::names::tag::kQuizPackageCopy),
              GetTag(*slide, plx::names::tag::kExzUrl));
    for (const ppt::ShapePtr& shape : slide->Shapes().list()) ShapeClaims(claims, *shape, except);
  }
  // The count comes from a text tag, so the clamp bounds the loop whatever the tag holds.
  const int count =
      std::clamp(plx::CInt(plx::Val(GetTag(deck, plx::names::tag::kTessalyReferenceCount))), 0, 50);
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    if (GetTag(deck, std::string(plx::names::tag::kTessalyReferenceTypePrefix) + n) == "1")
      ClaimOf(claims, "", GetTag(deck, std::string(plx::names::tag::kTessalyReferencePrefix) + n));
  }
  return claims;
}

}  // namespace

std::string ProjectCopyName(ppt::Presentation& deck, const fs::path& source,
                            const std::vector<const void*>& except) {
  const std::string own = tsy::TagFileName(source.string());
  if (own.empty()) return {};
  std::vector<Claim> claims;
  try {
    claims = DeckClaims(deck, except);
  } catch (const std::exception& e) {
    // If gathering fails the claims stay empty and the source keeps its own name.
    plx::Trace("Project copy name: " + std::string(e.what()));
  }
  // An object naming the same file shares its copy.
  for (const Claim& c : claims)
    if (SameFile(c.source, source)) return c.name;
  // Letter case is ignored, so "INTRO.SWF" collides with "intro.swf".
  const auto taken = [&](const std::string& name) {
    return std::any_of(claims.begin(), claims.end(),
                       [&](const Claim& c) { return plx::EqualsNoCase(c.name, name); });
  };
  if (!taken(own)) return own;
  const fs::path p(own);
  const std::string stem = p.stem().string(), extension = p.extension().string();
  // Ends because the claims are finite: with intro.swf and intro-2.swf claimed, k = 3 gives
  // intro-3.swf.
  for (int k = 2;; ++k) {
    const std::string name = stem + "-" + std::to_string(k) + extension;
    if (!taken(name)) return name;
  }
}

namespace {
plx::Status ReplaceFolder(const fs::path& from, const fs::path& parent, const fs::path& target);
}  // namespace

plx::Status ReplaceFolderCopy(ppt::Presentation& deck, const fs::path& source,
                              const fs::path& target) {
  std::error_code ec;
  // Links and ".." are resolved before comparing, so nesting cannot hide behind a different
  // spelling.
  const fs::path from = fs::weakly_canonical(fs::absolute(source, ec), ec);
  const fs::path parent = fs::weakly_canonical(fs::absolute(target.parent_path(), ec), ec);
  // True also for equal paths. For inner /a/b and outer /a the relative path is "b"; the other way
  // round it starts with ".." and fails.
  const auto within = [](const fs::path& inner, const fs::path& outer) {
    const fs::path relative = inner.lexically_relative(outer);
    return !relative.empty() && *relative.begin() != "..";
  };
  const fs::path copy = parent / target.filename();
  if (from == copy) return {};  // the author chose the copy itself
  // A source holding the project folder would take in its own staging copy, and a source inside
  // the old copy would be moved away with it.
  if (within(parent, from) || within(from, copy))
    return plx::Failure{"the web folder holds the project folder or lies in the copy: " +
                        source.string()};
  fs::create_directories(parent, ec);
  if (ec) return plx::Failure{"cannot make " + parent.string() + ": " + ec.message()};
  if (plx::Status kept = deck.UnsavedFiles().Record(target); !kept) return kept;
  try {
    return ReplaceFolder(from, parent, target);
  } catch (const std::exception& e) {
    return plx::Failure{"cannot copy " + source.string() + ": " + e.what()};
  }
}

namespace {

plx::Status ReplaceFolder(const fs::path& from, const fs::path& parent, const fs::path& target) {
  std::error_code ec;
  // Staging sits in the target's own parent, so the final step can be a rename on the same volume.
  plx::TempDir staging(target.filename().string() + ".new", parent);
  tsy::PublishState state;
  const tsy::TagSource who{0, std::string(plx::names::tag::kWebObjectUrl), {}};
  if (plx::Status copied = tsy::CopyTaggedFolder(state, who, from, staging.path()); !copied)
    return copied;
  // The new copy is complete: it takes the old one's place.
  const fs::path old = parent / (target.filename().string() + ".old");
  // A leftover from an earlier run would block the rename of the present copy.
  fs::remove_all(old, ec);
  // Looks at the entry itself, so a link whose target is gone still counts as something to move
  // aside.
  const bool hadOld = fs::exists(fs::symlink_status(target, ec));
  if (hadOld) {
    fs::rename(target, old, ec);
    if (ec) return plx::Failure{"cannot replace " + target.string() + ": " + ec.message()};
  }
  fs::rename(staging.path(), target, ec);
  if (ec) {
    std::error_code back;
    // Puts the earlier copy back when the new one cannot take its place.
    if (hadOld) fs::rename(old, target, back);
    return plx::Failure{"cannot put the copy in place: " + ec.message()};
  }
  // The staged folder now lives under the target's name, so the temporary guard gives it up.
  staging.Release();
  fs::remove_all(old, ec);
  return {};
}

}  // namespace

void WritePlaceholderText(ppt::Shape& shape, const std::vector<PlaceholderLine>& lines) {
  std::shared_ptr<ppt::TextFrame> frame = shape.TextFrame();
  frame->WordWrap = true;
  ppt::TextRange all = frame->TextRange();
  for (const PlaceholderLine& line : lines) {
    ppt::TextRange added = all.InsertAfter(line.text);
    added.ModifyFont([&](ppt::Font& font) {
      font.Bold = true;
      font.Size = line.size;
      if (line.coloured) font.Color = ppt::ColorFormat{line.rgb};
    });
    // Read again after each insertion so the next line goes after the whole text. No separator is
    // added: line breaks must come in the line's own text.
    all = frame->TextRange();
  }
}

// A control counts whatever its class; an embedded object must match the class name, without
// regard to its version suffix. A shape that cannot be queried is not Flash.
bool IsFlashControl(ppt::Shape& shape) {
  try {
    if (shape.Type() == ppt::msoOLEControlObject) return true;
    if (shape.Type() != ppt::msoEmbeddedOLEObject) return false;
    return shape.OLEFormat().ProgID.starts_with("ShockwaveFlash.ShockwaveFlash");
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace authoring::wizards
