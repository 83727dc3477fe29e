// What the publish run asks of the engine's other parts: the slide loop's
// neighbours (engine/slidemovie/neighbours.h), the player-template reader and
// migration, and the publishing outputs (zip, e-mail, Word documents, the
// project zip and the fixed file lists of the LMS manifests). Each part is
// an interface named by its routines; MakePublishSteps() puts the real ones
// together for a run.
//
// Every member may throw; the run traces the error and goes on, as the step
// it belongs to says.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/publish/outputs/services.h"
#include "engine/slidemovie/neighbours.h"
#include "engine/slidemovie/presenters.h"
#include "engine/sprites/sprite_build.h"
#include "engine/support/publish_state.h"
#include "platform/ppt/ppt.h"
#include "platform/process/process.h"

namespace tsy {

// A parsed player template: the answers the run asks of it.
class PlayerTemplateStates {
 public:
  virtual ~PlayerTemplateStates() = default;
  virtual bool IsDisplayMode1Enabled() = 0;
  virtual bool IsAttachmentsPanelEnabled() = 0;
  virtual bool IsSendLinkPanelEnabled() = 0;
  virtual bool IsBookmarkPanelEnabled() = 0;
  virtual bool IsLogoEnabled() = 0;
  virtual bool IsInfoPanelEnabled() = 0;
  virtual int SizeBrowser() = 0;   // 0, 1 or 2 as written
  virtual int ScaleBrowser() = 0;  // 0 or 1 as written
  virtual bool AllowResize() = 0;
  virtual bool NoControls() = 0;
  virtual bool LaunchNewWindow() = 0;
  // The page's background colour without "0x"; "6c6c6c" when the template has none.
  virtual std::string GetTemplateBGColor() = 0;
};

class TemplateSteps {
 public:
  virtual ~TemplateSteps() = default;
  // Converts a template of the older layout (it holds "<taboutline>") into
  // the current one; both paths may name the same file.
  virtual void MigrateTemplate(const std::filesystem::path& oldPath,
                               const std::filesystem::path& newPath) = 0;
  // Parses a template's text; never fails (what is missing takes its default).
  virtual std::unique_ptr<PlayerTemplateStates> LoadPlayerTemplateXML(std::string_view text) = 0;
};

class OutputSteps {
 public:
  virtual ~OutputSteps() = default;
  // Zips the folder's contents into zip (an old zip of that path is replaced);
  // true on success.
  virtual bool ZipOutputFolder(PublishState& state, const std::filesystem::path& zip,
                               const std::filesystem::path& folder) = 0;
  // Hands an e-mail with one attachment to the mail program; true when it took it.
  virtual bool SendMailWithAttachment(std::string_view recipient, std::string_view subject,
                                      std::string_view body,
                                      const std::filesystem::path& attachment) = 0;
  // The project zip with the narrations in parent; empty on failure.
  virtual std::filesystem::path PublishPPTToZip(PublishState& state, ppt::Presentation& p,
                                                bool makeZip, const std::filesystem::path& parent,
                                                bool includeWavs, std::string_view title) = 0;
  virtual void CreateStoryboard(PublishState& state, ppt::Presentation& p, bool sendEmail,
                                bool makeZip) = 0;
  virtual void CreatePresenterNotes(PublishState& state, ppt::Presentation& p, bool sendEmail,
                                    bool makeZip) = 0;
  // The manifest lines (<file href="…"/>, CR LF between) of the fixed files
  // of the SCORM 1.2 and SCORM 2004 template folders.
  virtual std::string GetSCORM12FileList() = 0;
  virtual std::string GetSCORM2004FileList() = 0;
  // The line of "launcher.html" (when newWindow) and of "player.html".
  virtual std::string GetLaunchFileList(bool newWindow) = 0;
  // The file the last document, project zip or e-mail output delivered
  // (the document, its zip or the e-mail draft); empty when none.
  virtual std::filesystem::path Delivered() const { return {}; }
};

// The parts one publish works with, owned together.
struct PublishSteps {
  std::unique_ptr<PresentationExport> exporter;
  std::unique_ptr<SpriteText> spriteText;
  std::unique_ptr<TextConversion> text;
  std::unique_ptr<AnimationEffects> effects;
  std::unique_ptr<PresenterLibrary> presenters;
  std::unique_ptr<SlideTimingAndMasters> core;
  std::unique_ptr<ShapeSprites> sprites;
  std::unique_ptr<TemplateSteps> templates;
  std::unique_ptr<OutputSteps> outputs;

  SlideLoopNeighbours Neighbours() const { return {*core, *sprites, *text, *effects, *exporter}; }
};

// What the parts are made for: the presentation's project folder (the
// presenter library keeps its copies there), the title, the presenter of the
// whole presentation and the library folders.
struct PublishStepsContext {
  std::filesystem::path projectFolder;
  std::string publishTitle;
  std::string presenterGUID;
  std::filesystem::path templateLibrary, playlistLibrary;
  // Opens documents and folders for the outputs (xdg-open).
  plx::ProcessRunner* runner = &plx::DefaultProcessRunner();
  // Whether the outputs open what they made.
  ShowResult showResult = ShowResult::kAsk;
};

// The engine's parts for one publish: state is the run's (it outlives the parts).
std::unique_ptr<PublishSteps> MakePublishSteps(const PublishState& state,
                                               const PublishStepsContext& context);

}  // namespace tsy
