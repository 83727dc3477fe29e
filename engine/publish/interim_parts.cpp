/*
 * Supplies minimal implementations of two publish interfaces, which callers get only through the
 * two factory functions at the end and then own. The effects object turns a sprite animation into
 * at most one property change and returns the frame where the animation ends. The outputs object
 * really zips a folder and lists manifest files; for the rest it traces or records that the result
 * is unavailable. The effects object refers to the run's state, so that state must outlive it.
 */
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

// ---- effects ------------------------------------------------------------------------

class InterimEffects final : public AnimationEffects {
 public:
  explicit InterimEffects(const PublishState& state) : state_(state) {}
  int ApplySpriteAnimation(rendivex::IConversionModule& m, const SpriteAnimation& a) override {
    // Frames count from 1, so a start of 0 or less is moved to 1.
    const int frame = std::max(a.startFrame, 1);
    // "Hide" wins even when marked as an entrance. An entrance named "Dim" matches neither branch
    // and leaves the sprite alone, yet its duration still counts below.
    if (a.effect == "Hide" || !a.isEntrance) {
      m.Animate(a.sprite, rendivex::kPropAlpha, 0, 0, frame, 1, 0);
    } else if (a.effect != "Dim") {
      m.Animate(a.sprite, rendivex::kPropX, 0, 0, frame, 1, 1);
    }
    // A negative duration adds no time. Otherwise seconds become frames: start 0, duration 2 and
    // rate 30 give 1 + 60 = 61.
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
    // CR LF goes between lines only, so whoever appends more must bring the separator. Names are
    // written unescaped and must already suit an XML attribute.
    if (!out.empty()) out += "\r\n";
    out += "<file href=\"" + std::string(f) + "\"/>";
  }
  return out;
}

class InterimOutputs final : public OutputSteps {
 public:
  bool ZipOutputFolder(PublishState&, const fs::path& zip, const fs::path& folder) override {
    std::error_code ec;
    // Removes an earlier archive first; a missing one is no error, as ec is not looked at.
    fs::remove(zip, ec);
    std::ostringstream out, err;
    const int code = tsycompress::Run({"-r", zip.string(), "."}, folder, out, err);
    // The caller learns only true or false; the zip routine's error text goes to the trace.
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
    // The empty path tells the caller that no zip was made.
    return {};
  }
  void CreateStoryboard(PublishState& state, ppt::Presentation&, bool, bool) override {
    // Recorded in the state instead of thrown, so this call does not end the publish.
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

std::unique_ptr<AnimationEffects> MakeInterimEffects(const PublishState& state) {
  return std::make_unique<InterimEffects>(state);
}
std::unique_ptr<OutputSteps> MakeInterimOutputs() { return std::make_unique<InterimOutputs>(); }

}  // namespace tsy
