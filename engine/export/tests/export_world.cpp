/*
 * Makes the input files of an export test, runs one publish and hands back the resulting XML as
 * bytes, as text or as a parsed tree. The file makers use the project's own movie writer or start
 * sox, ffmpeg and zip with a limit of 60 seconds. A test fills the world's options and deck, calls
 * Publish, and only then reads the document, which ParsedDocument can query by XPath.
 */
#include "engine/export/tests/export_world.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <cstdarg>
#include <cstdio>

#include "engine/slidemovie/slide_loop.h"
#include "engine/support/folders.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"
#include "platform/com/com.h"
#include "platform/process/process.h"
#include "swfwriter/conversion_module.h"

namespace tsy::testing {

namespace fs = std::filesystem;

std::string RunTool(std::vector<std::string> argv) {
  plx::ProcessRequest request;
  request.argv = std::move(argv);
  request.timeLimit = std::chrono::seconds(60);
  const plx::ProcessResult r = plx::LinuxProcessRunner().Run(request);
  // A fatal ASSERT needs a function returning void, so a failing tool marks the test as failed and
  // what it printed is still returned.
  EXPECT_TRUE(r.Succeeded()) << request.argv[0] << ": " << r.err << r.error;
  return r.out;
}

void MakeSwf(const fs::path& file, int widthTwips, int heightTwips, int frames, double frameRate) {
  fs::create_directories(file.parent_path());
  rendivex::ConversionModule module;
  ASSERT_EQ(module.OpenSwf(file.string(), widthTwips, heightTwips, frameRate, 0), rendivex::S_OK);
  module.AddTimelineScript(frames - 1, "stop();");
  ASSERT_EQ(module.CloseSwf(), rendivex::S_OK);
}

void MakeWav(const fs::path& file, int rate, double seconds) {
  RunTool({"sox", "-n", "-r", std::to_string(rate), "-c", "1", "-b", "16", file.string(), "synth",
           std::to_string(seconds), "sine", "440", "vol", "0.5"});
}

void MakeFlv(const fs::path& file, int width, int height, double seconds) {
  RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
           "color=c=red:s=" + std::to_string(width) + "x" + std::to_string(height) +
               ":d=" + std::to_string(seconds) + ":r=10",
           "-c:v", "flv1", file.string()});
}

void ZipFolder(const fs::path& folder, const fs::path& zip) {
  plx::ProcessRequest request;
  // The tool runs inside the folder and packs ".", so entry names carry no parent path. A relative
  // zip path would be resolved from there too, so pass an absolute one.
  request.argv = {"zip", "-q", "-r", zip.string(), "."};
  request.workingDir = folder;
  request.timeLimit = std::chrono::seconds(60);
  const plx::ProcessResult r = plx::LinuxProcessRunner().Run(request);
  EXPECT_TRUE(r.Succeeded()) << r.err << r.error;
}

// ---- ParsedDocument ------------------------------------------------------------------

namespace {

void Collect(void* context, const xmlError* error) {
  auto* problems = static_cast<std::vector<std::string>*>(context);
  problems->push_back(std::to_string(error->line) + ": " + (error->message ? error->message : ""));
}

void CollectStructured(void* context, xmlErrorPtr error) { Collect(context, error); }

}  // namespace

ParsedDocument::ParsedDocument(const std::string& bytes) {
  xmlParserCtxtPtr context = xmlNewParserCtxt();
  // libxml2 keeps this handler outside the parser context, with a bare pointer to problems_. It
  // must be cleared before the constructor ends, or later libxml2 errors would be written into
  // this object, even after its destruction.
  xmlSetStructuredErrorFunc(&problems_, CollectStructured);
  xmlDocPtr doc = xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()),
                                    "presentation.xml", nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
  if (doc && !context->wellFormed) problems_.push_back("not well-formed");
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  xmlFreeParserCtxt(context);
  doc_ = doc;
}

ParsedDocument::~ParsedDocument() {
  if (doc_) xmlFreeDoc(static_cast<xmlDocPtr>(doc_));
}

std::string ParsedDocument::Value(const std::string& xpath) const {
  if (!doc_) return "<no document>";
  xmlXPathContextPtr context = xmlXPathNewContext(static_cast<xmlDocPtr>(doc_));
  // string() turns the result into text: of several nodes it takes the first in document order,
  // and for none it gives an empty string. "<no value>" is left for an expression that cannot be
  // evaluated.
  xmlXPathObjectPtr result = xmlXPathEvalExpression(
      reinterpret_cast<const xmlChar*>(("string(" + xpath + ")").c_str()), context);
  std::string value =
      result && result->stringval ? reinterpret_cast<const char*>(result->stringval) : "<no value>";
  xmlXPathFreeObject(result);
  xmlXPathFreeContext(context);
  return value;
}

int ParsedDocument::Count(const std::string& xpath) const {
  if (!doc_) return -1;
  xmlXPathContextPtr context = xmlXPathNewContext(static_cast<xmlDocPtr>(doc_));
  xmlXPathObjectPtr result =
      xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.c_str()), context);
  // An expression that fails or yields no node set counts as 0, like one that selects nothing; -1
  // is kept for a missing document.
  const int count = result && result->nodesetval ? result->nodesetval->nodeNr : 0;
  xmlXPathFreeObject(result);
  xmlXPathFreeContext(context);
  return count;
}

std::string ParsedLineEnds(std::string text) {
  // Pairs go first: "a\r\nb\rc" becomes "a\nb\nc", while replacing lone CRs first would turn the
  // pair into two line ends.
  text = plx::ReplaceAll(text, "\r\n", "\n");
  return plx::ReplaceAll(text, "\r", "\n");
}

// ---- ExportWorld -------------------------------------------------------------------------

ExportWorld::ExportWorld()
    : library(w.dir.path() / "playlists"), templates(w.dir.path() / "templates") {
  fs::create_directories(library);
  fs::create_directories(templates);
  options.playlistLibrary = library;
  options.templateLibrary = templates;
}

void ExportWorld::Publish() {
  // Builds a new exporter from the options as they stand, so they must be filled before this call,
  // and the deck must be in w.presentation.
  exporter.emplace(options);
  w.progress.SetMax("prgOverAll", 2 * w.presentation->Slides().Count() + 20);
  CreateSWF(w.state, {w.core, w.sprites, w.text, w.effects, *exporter}, {});
}

fs::path ExportWorld::DataFolder() const { return GetXML(true, *w.state.settings); }

std::string ExportWorld::DocumentBytes() const {
  return plx::ReadFileBytes(DataFolder() / "presentation.xml").value_or("");
}

std::string ExportWorld::DocumentText() const {
  return plx::ReplaceAll(plx::DecodeTextBytes(DocumentBytes()), w.dir.path().string(), "@DIR@");
}

}  // namespace tsy::testing
