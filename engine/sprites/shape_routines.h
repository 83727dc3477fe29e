// The routines the sprite builders call for lines, groups and shape pictures:
// connector lines drawn into the open sprite, groups and tables taken apart
// on a scratch slide, and pictures of shapes drawn by the presentation model.
//
// Geometry handed to the line routines is in SWF units (points x 16) around
// the open sprite's origin, the centre of the shape's box. Every routine
// leaves the presentation as it found it: scratch slides, pasted copies and
// groups made for the work are removed on every path, also after a failure.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/ppt/ppt.h"

namespace rendivex {
class IConversionModule;
}

namespace tsy {

// ---- Connector lines ----------------------------------------------------------------

// True only for an autoshape whose Connector is true; false on any failure.
bool IsConnector(ppt::Shape& shape);

// The writer's line style bits of the shape's Line: one dash value (4 solid and
// any unknown style, 8 dash, 16 long dash, 32 square or round dots, 128
// dash-dot, 256 long dash-dot, 512 dash-dot-dot), plus 1 with a begin
// arrowhead and 2 with an end arrowhead. Throws ppt::ComError when the line
// cannot be read.
std::int32_t GetLineStyleFlags(ppt::Shape& shape);

// The writer's arrowhead number of one end (1 begin, 2 end): -1 none,
// 0 diamond, 1 stealth, 2 triangle, 3 open (and mixed), 4 oval. Any other end
// reads nothing and gives 3. Throws ppt::ComError when the line cannot be read.
std::int32_t GetArrowheadStyle(ppt::Shape& shape, int end);

// Draws a line or straight connector across the sprite's box (width x height,
// SWF units) from its begin corner to its end corner as the flips place them,
// with its shadow first when that is visible. Both are named "line<depth>";
// the shadow takes depth and the line the next one. Returns the first depth
// left free (depth + 1, or depth + 2 with a shadow; depth when nothing is
// drawn), the caller's next child counter. A step that fails is skipped and
// traced; flips that cannot be read draw nothing.
std::int32_t DrawStraightConnector(rendivex::IConversionModule& module, ppt::Shape& shape,
                                   float width, float height, std::int32_t depth);

// Draws an elbow connector as its chain of 1 to 5 axis-parallel segments
// ("line", "linea" … "lined" followed by depth), from the preset's adjustment
// count (0 to 3) and the flips, segment k at depth + k - 1. Returns the first
// depth left free: depth + the chain's segments, or depth when nothing is
// drawn (an adjustment count outside 0 to 3, or flips that cannot be read).
// A segment whose values cannot be read is left out; the others keep their depths.
std::int32_t DrawElbowConnector(rendivex::IConversionModule& module, ppt::Shape& shape, float width,
                                float height, std::int32_t depth);

// ---- Groups and tables ----------------------------------------------------------------

// Whether a group holds only autoshapes without 3-D, text or connector, and
// freeforms, in nested groups too (true for a group without items). False for
// anything that is not a group and when a member fails.
bool AreOnlyAutoShapesWithoutText(ppt::Shape& shape);

// Whether a group holds only text effects, in nested groups too (true for a
// group without items). False for anything that is not a group and on failure.
bool AreOnlyTextEffects(ppt::Shape& shape);

// Builds the pieces on the scratch slide as sprites nested in the open sprite:
// the group builder with the quality values its caller chose.
using GroupPiecesBuilder = std::function<void(ppt::Slide& scratch)>;

// Takes a group or table apart on a scratch slide at the end of the shape's
// presentation (a turned group pasted upright around the slide's origin, an
// upright one at its own place; tables and groups ungrouped pass after pass
// until a pass takes nothing apart, except the groups of an upright group that
// AreOnlyAutoShapesWithoutText or AreOnlyTextEffects keeps whole; runs of
// unfilled freeforms grouped again) and hands the slide to buildPieces when it
// holds a piece. The scratch slide goes on every path; the group's copy stays
// on the clipboard.
void UngroupShape(ppt::Shape& shape, const GroupPiecesBuilder& buildPieces);

// ---- Shape pictures -----------------------------------------------------------------------

// A fresh name of our own for a shape picture in the run's temporary folder
// ("shape-XXXXXX" + extension, reserved and not left on disk), so that no shape
// name reaches a path and two shapes never share a file. Empty when the folder
// cannot be used.
std::filesystem::path NewShapePictureFile(std::string_view extension = ".png");

// Where a shape picture goes: a file (below), or, given pixels, the picture
// itself in memory as the model draws it (the 2002 version and later; on 97
// and 2000 the clipboard gets the picture and nothing else is made).
struct PictureTarget {
  PictureTarget() = default;
  PictureTarget(const std::filesystem::path& file) : file(file) {}  // NOLINT(google-explicit-constructor)
  PictureTarget(ppt::Image& pixels) : pixels(&pixels) {}            // NOLINT(google-explicit-constructor)
  std::filesystem::path file;
  ppt::Image* pixels = nullptr;
  // Nowhere to write: no pixels and no file.
  bool None() const { return pixels == nullptr && file.empty(); }
  // Whether a picture was made there.
  bool Made() const;
  // Takes back what was made: the file removed, the pixels emptied.
  void Undo() const;
};

// The pictures below are written to the target the caller names: PNG on
// PowerPoint 2002 and later; on 97 and 2000 the picture's shapes are copied to
// the emptied clipboard (its picture drawn with the page's colours) and its
// metafile (EMF) is written to the file, so callers that write the clipboard's
// metafile themselves get the same picture; pixels get the PNG's picture in
// memory. When a picture is not made the
// clipboard is left empty: no earlier picture can stand in for it. A picture
// is never larger than twice the slide's pixel size per side (the writer
// scales it to the sprite's box). The file exists afterwards only when a
// picture was written.

// The shape (mixed autoshapes, arcs, block arcs, circular arrows, callouts)
// together with an invisible frame of its own box. An empty file writes
// nothing (on 97 and 2000 the clipboard still holds the picture). Throws what
// the first failing step raised, after removing the scratch slide.
void ExportMixedAutoshape(ppt::Shape& shape, const PictureTarget& file);

// The shape without its text (a text effect keeps its letters), centred in an
// invisible square frame of side max(Width, Height) + 2 x |ThreeD.Depth|
// (infinite depth counted as 500), upright, so that the picture covers the
// sprite's box; a text effect's frame has the slide's size. True when the
// picture was written (never for an empty or blank file).
bool ExportShapeOnScratchSlide(ppt::Shape& shape, const PictureTarget& file);

// The curve connector turned upright about its centre, over an invisible
// frame of frameWidth x frameHeight SWF units centred on it (the sprite's box;
// 0 for the connector's own box). The two stay on the clipboard on every
// version; with an empty file that is the only result. True when the picture
// was made.
bool ConvertCurveConnector(ppt::Shape& connector, const PictureTarget& file, float frameWidth,
                           float frameHeight);

// The picture of a prepared copy of a shape (a duplicate the caller made):
// mixed autoshapes, arcs, block arcs, circular arrows and callouts through
// ExportMixedAutoshape, every other shape exported as it stands. An empty file
// first becomes a new name of ours (NewShapePictureFile). False after a
// failure (traced); the file then does not exist. A PNG of a shape exported
// as it stands gets the pixel size given (the SWF writer's raster, so the
// picture is scaled once), else its extent's at 96 dpi.
struct PicturePixels {
  int width = 0, height = 0;  // 0: the extent's own
};
bool CopyShapeImage(ppt::Shape& drawn, std::filesystem::path& file, PicturePixels pixels = {});
// The same picture to a target (pixels in memory on 2002 and later); an
// empty target makes nothing.
bool CopyShapeImage(ppt::Shape& drawn, const PictureTarget& target, PicturePixels pixels = {});

// Vertical text (TextFrame.Orientation 4) turned horizontal for the conversion:
// true when it has just done so; called again on the same shape it puts the
// orientation back and answers false. The text itself is never touched.
bool FixOrientation(ppt::Shape& shape);

}  // namespace tsy
