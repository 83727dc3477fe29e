// What the colour models' tests share: a recording player and a library.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "authoring/templateeditor/player_preview.h"
#include "engine/templates/presets.h"
#include "platform/base/paths.h"
#include "platform/base/textfile.h"

namespace authoring::testing {

// Records what the models ask of the player shell.
class RecordingPlayer : public PlayerPreview {
 public:
  // Keeps only the file name, so an expected entry does not depend on the temporary directory.
  void LoadPlayer(const std::filesystem::path& movie) override {
    calls.push_back("load " + movie.filename().string());
  }
  // The text goes to colors and a bare marker to calls, so one list proves content and the other
  // proves order.
  void SetColorXML(const std::string& xml) override {
    colors.push_back(xml);
    calls.push_back("colorXML");
  }
  void ReColorize() override { calls.push_back("ReColorize"); }
  void ShowRarodidez() override { calls.push_back("ShowRarodidez"); }

  std::vector<std::string> calls;
  std::vector<std::string> colors;
};

// Creates missing parent folders first and throws when the write fails, so a test does not run on
// without its fixture.
inline void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  if (!plx::WriteFileAtomic(file, bytes).Ok()) throw std::runtime_error("cannot write fixture");
}

inline std::string Utf16(const std::string& text) {
  return plx::EncodeTextBytes(text, plx::TextEncoding::Utf16LE);
}

// A scheme text with one value changed.
inline std::string WithValue(std::string scheme, const std::string& element,
                             const std::string& value) {
  const std::string open = "<" + element + ">", close = "</" + element + ">";
  const std::size_t a = scheme.find(open);
  const std::size_t b = scheme.find(close);
  // A missing tag hands the scheme back unchanged and reports nothing.
  if (a == std::string::npos || b == std::string::npos) return scheme;
  // With an opening tag of 3 characters at 10 and the closing tag at 15, the 2 characters from 13
  // are replaced.
  return scheme.replace(a + open.size(), b - a - open.size(), value);
}

}  // namespace authoring::testing
