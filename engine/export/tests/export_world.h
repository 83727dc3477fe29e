// The export's tests: one publish through the real slide loop with the loop's
// doubles for sprites, timing and effects and the real PresentationExporter,
// files made with the system's own writer and Debian's tools, and
// presentation.xml judged by libxml2.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/export/presentation_exporter.h"
#include "engine/slidemovie/tests/loop_doubles.h"

namespace tsy::testing {

// A movie of our writer: frame size in twips, that many frames.
void MakeSwf(const std::filesystem::path& file, int widthTwips, int heightTwips, int frames,
             double frameRate = 12);
// A sine WAV made by sox.
void MakeWav(const std::filesystem::path& file, int rate, double seconds);
// An FLV (Sorenson video) of that picture size and length, made by ffmpeg.
void MakeFlv(const std::filesystem::path& file, int width, int height, double seconds);
// A zip of the folder's content, made by zip.
void ZipFolder(const std::filesystem::path& folder, const std::filesystem::path& zip);
// Runs a tool; fails the test when it does not succeed.
std::string RunTool(std::vector<std::string> argv);

// presentation.xml parsed by libxml2.
class ParsedDocument {
 public:
  explicit ParsedDocument(const std::string& bytes);
  ~ParsedDocument();
  ParsedDocument(const ParsedDocument&) = delete;
  ParsedDocument& operator=(const ParsedDocument&) = delete;

  // Every error and warning the parser gave (none for a good document).
  const std::vector<std::string>& Problems() const { return problems_; }
  bool Parsed() const { return doc_ != nullptr; }
  // The string value of an XPath expression.
  std::string Value(const std::string& xpath) const;
  // How many nodes an XPath expression selects.
  int Count(const std::string& xpath) const;

 private:
  void* doc_ = nullptr;
  std::vector<std::string> problems_;
};

// CR LF and lone CR as LF, as an XML parser reads line ends.
std::string ParsedLineEnds(std::string text);

class ExportWorld {
 public:
  ExportWorld();

  // Runs the slide loop over the presentation with the exporter.
  void Publish();
  // The bytes of presentation.xml in the staging data folder.
  std::string DocumentBytes() const;
  // Its text as UTF-8, the temporary folder written as "@DIR@".
  std::string DocumentText() const;
  std::filesystem::path DataFolder() const;

  LoopWorld w;
  ExportOptions options;
  std::optional<PresentationExporter> exporter;
  std::filesystem::path library, templates;
};

}  // namespace tsy::testing
