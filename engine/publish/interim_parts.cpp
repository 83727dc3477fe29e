#include "engine/publish/interim_parts.h"

#include <algorithm>
#include <sstream>

#include "apps/tsy-compress/compress.h"
#include "engine/slidemovie/slide_movie.h"
#include "engine/support/xml_text.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"
#include "platform/base/trace.h"
#include "swfwriter/conversion_module.h"

namespace tsy {

namespace fs = std::filesystem;

namespace {

// ---- presentation.xml ------------------------------------------------------------

class InterimPresentationExport final : public PresentationExport {
 public:
  void ExportPresentationProperties(PublishState& state, ppt::Presentation& p) override {
    state.PresentationLines.push_back("<?xml version=\"1.0\" encoding=\"UTF-16\"?>");
    state.PresentationLines.push_back("<Presentation>");
    std::string name;
    try {
      name = p.Name();
    } catch (const std::exception&) {
    }
    state.PresentationLines.push_back(TextElement("Filename", name));
  }
  void EnumReferences(PublishState&, ppt::Presentation&) override {}
  void EnumPlaylists(PublishState&, ppt::Presentation&) override {}
  // Quiz and game slides have no movie of their own here: an entry the
  // player passes over.
  void ExportQuizSlide(PublishState& state, ppt::Slide& slide) override { Skipped(state, slide); }
  void ExportInteractionSlide(PublishState& state, ppt::Slide& slide) override {
    Skipped(state, slide);
  }
  void EnumWebObjects(PublishState& state, ppt::Slide&) override {
    state.PresentationLines.push_back("<webobjects></webobjects>");
  }
  void WritePresentationXML(PublishState& state) override {
    std::string text;
    for (const auto& line : state.PresentationLines) text += line + "\r\n";
    state.PresentationLines.clear();
    const fs::path file = state.SWFPath.parent_path() / "presentation.xml";
    if (!plx::WriteTextFile(file, text, plx::TextEncoding::Utf16LE)) {
      state.failures.push_back({"presentation.xml", "cannot write " + file.string()});
    }
  }
  void ProcessWAVToMP3(PublishState&, const fs::path& wav, std::string_view) override {
    plx::Trace("Narration not encoded (no audio export): " + wav.filename().string());
  }
  std::string GetEntryEffectName(std::int32_t effect, const ppt::Shape* owner) override {
    if (effect == 0) return "None";
    if (effect == -2) return "Mixed";
    return owner ? "Appear" : "Cut";
  }

 private:
  static void Skipped(PublishState& state, ppt::Slide& slide) {
    const std::string S = std::to_string(slide.SlideIndex());
    state.PresentationLines.push_back("<Slide id=\"" + S + "\">");
    state.PresentationLines.push_back("<Hidden>true</Hidden>");
    state.PresentationLines.push_back("</Slide>");
  }
};

// ---- effects ------------------------------------------------------------------------

class InterimEffects final : public AnimationEffects {
 public:
  explicit InterimEffects(const PublishState& state) : state_(state) {}
  int ApplySpriteAnimation(rendivex::IConversionModule& m, const SpriteAnimation& a) override {
    const int frame = std::max(a.startFrame, 1);
    if (a.effect == "Hide" || !a.isEntrance) {
      m.Animate(a.sprite, rendivex::kPropAlpha, 0, 0, frame, 1, 0);
    } else if (a.effect != "Dim") {
      m.Animate(a.sprite, rendivex::kPropX, 0, 0, frame, 1, 1);
    }
    if (a.duration < 0) return frame;
    return frame + plx::CLng(a.duration * static_cast<float>(state_.MovieFrameRate));
  }

 private:
  const PublishState& state_;
};

// ---- outputs ----------------------------------------------------------------------

std::string FileLines(std::initializer_list<std::string_view> files) {
  std::string out;
  for (std::string_view f : files) {
    if (!out.empty()) out += "\r\n";
    out += "<file href=\"" + std::string(f) + "\"/>";
  }
  return out;
}

class InterimOutputs final : public OutputSteps {
 public:
  bool ZipOutputFolder(PublishState&, const fs::path& zip, const fs::path& folder) override {
    std::error_code ec;
    fs::remove(zip, ec);
    std::ostringstream out, err;
    const int code = tsycompress::Run({"-r", zip.string(), "."}, folder, out, err);
    if (code != tsycompress::kOk) plx::Trace("Zip failed: " + err.str());
    return code == tsycompress::kOk;
  }
  bool SendMailWithAttachment(std::string_view, std::string_view, std::string_view,
                              const fs::path&) override {
    plx::Trace("No mail program: the e-mail was not sent.");
    return false;
  }
  fs::path PublishPPTToZip(PublishState&, ppt::Presentation&, bool, const fs::path&, bool,
                           std::string_view) override {
    plx::Trace("The project zip is not available.");
    return {};
  }
  void CreateStoryboard(PublishState& state, ppt::Presentation&, bool, bool) override {
    state.failures.push_back({"storyboard", "the storyboard document is not available"});
  }
  void CreatePresenterNotes(PublishState& state, ppt::Presentation&, bool, bool) override {
    state.failures.push_back({"presenter notes", "the presenter notes document is not available"});
  }
  std::string GetSCORM12FileList() override {
    return FileLines({"imsmanifest.xml", "index_lms.html", "lms/Configuration.js",
                      "lms/scormapi.js"});
  }
  std::string GetSCORM2004FileList() override {
    return FileLines({"imsmanifest.xml", "index_lms.html", "lms/Configuration.js",
                      "lms/scormapi.js"});
  }
  std::string GetLaunchFileList(bool newWindow) override {
    return newWindow ? FileLines({"launcher.html", "player.html"}) : FileLines({"player.html"});
  }
};

}  // namespace

std::unique_ptr<PresentationExport> MakeInterimPresentationExport() {
  return std::make_unique<InterimPresentationExport>();
}
std::unique_ptr<AnimationEffects> MakeInterimEffects(const PublishState& state) {
  return std::make_unique<InterimEffects>(state);
}
std::unique_ptr<OutputSteps> MakeInterimOutputs() { return std::make_unique<InterimOutputs>(); }

}  // namespace tsy
