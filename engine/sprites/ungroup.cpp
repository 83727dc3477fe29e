// Groups and tables taken apart on a scratch slide, and the tests that decide
// which groups stay whole.
#include <exception>
#include <string>
#include <vector>

#include "engine/sprites/shape_export.h"
#include "engine/sprites/shape_routines.h"
#include "platform/base/trace.h"

namespace tsy {
namespace {

using sprites::LogStep;

// Answers a group test, with its Entry, Exit and error lines in Trace.log. A
// failing member ends the test with false.
template <class Test>
bool GroupTest(const char* name, ppt::Shape& shape, Test&& test) {
  LogStep(std::string(name) + ": Entry.");
  try {
    const bool answer = test(shape.GroupItems());
    LogStep(std::string(name) + ": Exit.");
    return answer;
  } catch (const std::exception& e) {
    LogStep(std::string(name) + ": Error#" + sprites::ErrorNumberText(e));
    return false;
  }
}

bool IsPlainAutoShape(ppt::Shape& item) {
  if (item.ThreeD().Visible) return false;
  if (item.HasTextFrame() && item.TextFrame()->HasText()) return false;
  return !IsConnector(item);
}

// Whether the pieces of the shape's copy stay whole groups: an upright group
// of plain autoshapes, or of text effects only.
bool KeepsGroupsWhole(ppt::Shape& shape) {
  try {
    if (shape.Rotation() != 0) return false;
  } catch (const std::exception&) {
    return false;
  }
  return AreOnlyAutoShapesWithoutText(shape) || AreOnlyTextEffects(shape);
}

// The copy pasted on the scratch slide: a turned group upright around the
// slide's origin, an upright one where the shape stands.
void PlaceCopy(ppt::Shape& shape, ppt::Shape& copy) {
  bool turned = false;
  try {
    turned = copy.Rotation() != 0;
  } catch (const std::exception&) {
  }
  if (turned) {
    copy.SetRotation(0);
    copy.SetLeft(-(copy.Width() / 2));
    copy.SetTop(-(copy.Height() / 2));
  } else {
    copy.SetLeft(shape.Left());
    copy.SetTop(shape.Top());
  }
}

// Ungroups the tables and groups of the slide, pass after pass, until a pass
// takes nothing apart: nested groups come apart completely, and a group of
// one item cannot stop the passes early.
void TakeApart(ppt::Shapes& shapes, bool keepGroups) {
  for (bool changed = true; changed;) {
    changed = false;
    std::vector<ppt::ShapePtr> pass;
    try {
      const int count = shapes.Count();
      for (int i = 1; i <= count; ++i) pass.push_back(shapes.Item(i));
    } catch (const std::exception& e) {
      plx::Trace("UngroupShape: the pieces cannot be read", e.what());
      return;
    }
    for (const auto& piece : pass) {
      try {
        const int type = piece->Type();
        if (type == ppt::msoTable || (type == ppt::msoGroup && !keepGroups)) {
          piece->Ungroup();
          changed = true;
        }
      } catch (const std::exception& e) {
        plx::Trace("UngroupShape: a piece stays whole", e.what());
      }
    }
  }
}

bool IsUnfilledFreeform(ppt::Shape& shape) {
  try {
    return shape.Type() == ppt::msoFreeform && !shape.Fill().Visible;
  } catch (const std::exception&) {
    return false;
  }
}

// Groups every run of two or more unfilled freeforms that follow each other
// in z order, from the top down so that the indexes below a run stay valid.
void RegroupUnfilledFreeforms(ppt::Shapes& shapes) {
  std::vector<bool> marked;
  try {
    const int count = shapes.Count();
    marked.assign(static_cast<std::size_t>(count) + 1, false);
    for (int i = 1; i <= count; ++i) marked[i] = IsUnfilledFreeform(*shapes.Item(i));
  } catch (const std::exception& e) {
    plx::Trace("UngroupShape: freeforms left as they are", e.what());
    return;
  }
  for (int i = static_cast<int>(marked.size()) - 1; i >= 1;) {
    if (!marked[i]) {
      --i;
      continue;
    }
    std::vector<int> run;
    for (int j = i; j >= 1 && marked[j]; --j) run.push_back(j);
    if (run.size() >= 2) {
      try {
        shapes.Range(run).Group();
      } catch (const std::exception& e) {
        plx::Trace("UngroupShape: freeforms left apart", e.what());
      }
    }
    i -= static_cast<int>(run.size());
  }
}

}  // namespace

bool AreOnlyAutoShapesWithoutText(ppt::Shape& shape) {
  return GroupTest("AreOnlyAutoShapesWithoutText", shape, [](ppt::Shapes& items) {
    const int count = items.Count();
    for (int i = 1; i <= count; ++i) {
      ppt::Shape& item = *items.Item(i);
      switch (item.Type()) {
        case ppt::msoAutoShape:
          if (!IsPlainAutoShape(item)) return false;
          break;
        case ppt::msoGroup:
          if (!AreOnlyAutoShapesWithoutText(item)) return false;
          break;
        case ppt::msoFreeform:
          break;
        default:
          return false;
      }
    }
    return true;
  });
}

bool AreOnlyTextEffects(ppt::Shape& shape) {
  return GroupTest("AreOnlyTextEffects", shape, [](ppt::Shapes& items) {
    const int count = items.Count();
    for (int i = 1; i <= count; ++i) {
      ppt::Shape& item = *items.Item(i);
      switch (item.Type()) {
        case ppt::msoTextEffect:
          break;
        case ppt::msoGroup:
          if (!AreOnlyTextEffects(item)) return false;
          break;
        default:
          return false;
      }
    }
    return true;
  });
}

void UngroupShape(ppt::Shape& shape, const GroupPiecesBuilder& buildPieces) {
  try {
    ppt::SlideBase& page = sprites::PageOf(shape);
    sprites::ScratchSlide scratch(page);
    if (sprites::IsXPOrLaterApp(page)) plx::Trace("UngroupShape:Applying design...");
    scratch.TakeLookOf(page);
    ppt::Shapes& shapes = scratch.slide().Shapes();
    try {
      shape.Copy();
      PlaceCopy(shape, *shapes.Paste().Item(1));
    } catch (const std::exception& e) {
      plx::Trace("UngroupShape: the shape cannot be copied", e.what());
    }
    TakeApart(shapes, KeepsGroupsWhole(shape));
    RegroupUnfilledFreeforms(shapes);
    if (shapes.Count() > 0) {
      plx::Trace("Invoking group sprite creation...");
      try {
        buildPieces(scratch.slide());
      } catch (const std::exception& e) {
        plx::Trace("UngroupShape: building the pieces failed", e.what());
      }
    }
  } catch (const std::exception& e) {
    plx::Trace("UngroupShape: stopped", e.what());
  }
  plx::Trace("Ungroup Shape:Exit");
}

}  // namespace tsy
