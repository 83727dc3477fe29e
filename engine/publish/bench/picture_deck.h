// Presentations whose pictures dominate, made in memory and the same on every
// run, for the publish benchmark and the tests that publish photographs.
#pragma once

#include <filesystem>

namespace tsy::bench {

// A 30-slide presentation: a full-slide photograph on every third slide
// (3000 x 2000 JPEGs of gradients and grain, six of them, four used twice), a
// screenshot with the company logo on the next (PNGs; the logo on every one of
// them), a diagram saved as a picture with bullets on the third (three
// diagrams, each on several slides); every slide has a title.
void WritePictureDeck(const std::filesystem::path& file);

// A deck of photographs (28 slides by default, about 4 MB): a title slide,
// then by turns a camera photograph over the whole slide (3000 x 2000 JPEGs
// cropped to 16:9, four of them, each on several slides), a 1024 x 768
// photograph beside bullets (drawn smaller than its pixels), and a photograph
// for the screen (800 x 450) over the whole slide, each with a caption or a
// title. The JPEGs are baseline, quality 85.
void WritePhotoDeck(const std::filesystem::path& file, int slideCount = 28);

}  // namespace tsy::bench
