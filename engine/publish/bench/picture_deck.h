// A 30-slide presentation whose pictures dominate, made in memory for the
// publish benchmark: a full-slide photograph on every third slide (3000 x 2000
// JPEGs of gradients and grain, six of them, four used twice), a screenshot
// with the company logo on the next (PNGs; the logo on every one of them), a
// diagram saved as a picture with bullets on the third (three diagrams, each
// on several slides); every slide has a title.
#pragma once

#include <filesystem>

namespace tsy::bench {

// Writes the presentation to file.
void WritePictureDeck(const std::filesystem::path& file);

}  // namespace tsy::bench
