// The parts of one publish: the engine's own modules behind the interfaces
// the run and the slide loop call.
#include "engine/animation/dispatch.h"
#include "engine/export/presentation_exporter.h"
#include "engine/publish/lms_folder_lists.h"
#include "engine/publish/outputs/archives.h"
#include "engine/publish/outputs/presenter_notes.h"
#include "engine/publish/outputs/project_zip.h"
#include "engine/publish/outputs/send_mail.h"
#include "engine/publish/outputs/storyboard.h"
#include "engine/publish/publish_steps.h"
#include "engine/slidemovie/slide_movie_core.h"
#include "engine/sprites/sprite_builders.h"
#include "engine/templates/button_states.h"
#include "engine/templates/migrator.h"
#include "engine/text/text_converter.h"
#include "platform/base/names.h"
#include "platform/base/trace.h"
#include "platform/ui/progress.h"

namespace tsy {

namespace {

// The loop asks the text conversion only for the text box's turn.
class TextRotationOf final : public TextConversion {
 public:
  // Keeps a reference, not a copy or ownership. MakePublishSteps passes the converter that the
  // same PublishSteps holds as spriteText, so that converter has to exist first and must not be
  // replaced while this adapter is in use.
  explicit TextRotationOf(SpriteText& text) : text_(text) {}
  float GetTextRotation(ppt::Shape& shape) override { return text_.GetTextRotation(shape); }

 private:
  SpriteText& text_;
};

// The engine's template reader, as the run asks it.
class TemplateStatesOf final : public PlayerTemplateStates {
 public:
  // The text is loaded once, here; the queries below only forward to states_. For a changed
  // template, build a new object rather than trying to reload this one.
  explicit TemplateStatesOf(std::string_view text) { states_.LoadPlayerTemplateXML(text); }
  bool IsDisplayMode1Enabled() override { return states_.IsDisplayMode1Enabled(); }
  bool IsAttachmentsPanelEnabled() override { return states_.IsAttachmentsPanelEnabled(); }
  bool IsSendLinkPanelEnabled() override { return states_.IsSendLinkPanelEnabled(); }
  bool IsBookmarkPanelEnabled() override { return states_.IsBookmarkPanelEnabled(); }
  bool IsLogoEnabled() override { return states_.IsLogoEnabled(); }
  bool IsInfoPanelEnabled() override { return states_.IsInfoPanelEnabled(); }
  int SizeBrowser() override { return states_.SizeBrowser(); }
  int ScaleBrowser() override { return states_.ScaleBrowser(); }
  bool AllowResize() override { return states_.AllowResize(); }
  bool NoControls() override { return states_.NoControls(); }
  bool LaunchNewWindow() override { return states_.LaunchNewWindow(); }
  std::string GetTemplateBGColor() override { return states_.GetTemplateBGColor(); }

 private:
  TemplateButtonStates states_;
};

// The template reader and the migration of engine/templates.
class EngineTemplates final : public TemplateSteps {
 public:
  // Only the reference is kept, so the publish state must outlive this object. Its settings are
  // looked up at migration time, not now, and may be set after construction.
  explicit EngineTemplates(const PublishState& state) : state_(state) {}
  void MigrateTemplate(const std::filesystem::path& oldPath,
                       const std::filesystem::path& newPath) override {
    // The settings pointer is dereferenced without a check, so it must be set before a migration
    // is asked for. A failure goes to the trace alone: the method returns nothing, and the state
    // is const here, so no entry is added to its failures.
    const plx::Status done = templates::MigrateTemplate(oldPath, newPath, *state_.settings);
    if (!done.Ok()) plx::Trace("ConversionProcess: migration: " + done.Reason());
  }
  // Each call gives the caller a new reader of its own, so two templates can be held and compared
  // side by side.
  std::unique_ptr<PlayerTemplateStates> LoadPlayerTemplateXML(std::string_view text) override {
    return std::make_unique<TemplateStatesOf>(text);
  }

 private:
  const PublishState& state_;
};

// The publishing outputs of engine/publish/outputs; the fixed LMS file lists
// stay those of our own LMS template folders.
class EngineOutputs final : public OutputSteps {
 public:
  // State and runner are held by reference and must outlive this object; showResult is held by
  // value.
  EngineOutputs(const PublishState& state, plx::ProcessRunner& runner, ShowResult showResult)
      : state_(state), runner_(runner), showResult_(showResult) {}
  // The tsy:: prefix is needed here and in the methods below: the member has the same name as the
  // free function and would hide it. When the state has no progress sink, the local one takes its
  // place, because the free function wants a reference.
  bool ZipOutputFolder(PublishState& state, const std::filesystem::path& zip,
                       const std::filesystem::path& folder) override {
    plx::BasicProgress none;
    return tsy::ZipOutputFolder(zip, folder, state.progress ? *state.progress : none);
  }
  bool SendMailWithAttachment(std::string_view to, std::string_view subject, std::string_view body,
                              const std::filesystem::path& attachment) override {
    return tsy::SendMailWithAttachment(std::string(to), std::string(subject), std::string(body),
                                       attachment, Services());
  }
  // Returns the archive's path only when a zip was made; an empty path covers every other outcome.
  // A failure is both traced and added to the state's failures, while a declined overwrite is only
  // added to the failures. The last parameter of the interface is not used.
  std::filesystem::path PublishPPTToZip(PublishState& state, ppt::Presentation& p, bool makeZip,
                                        const std::filesystem::path& parent, bool includeWavs,
                                        std::string_view) override {
    plx::BasicProgress none;
    ProjectZipRequest request;
    request.include_project = makeZip;
    request.output_folder = parent;
    request.PackWAVs = includeWavs;
    const ProjectZipResult r =
        tsy::PublishPPTToZip(p, request, state.progress ? *state.progress : none, Services());
    if (r.outcome == ProjectZipResult::Outcome::kFailed) {
      plx::Trace("ConversionProcess: project zip: " + r.reason);
      state.failures.push_back({"project zip", r.reason});
    } else if (r.outcome == ProjectZipResult::Outcome::kDeclined) {
      state.failures.push_back({"project zip", "the existing zip was kept"});
    }
    return r.outcome == ProjectZipResult::Outcome::kZipped ? r.archive : std::filesystem::path();
  }
  // The method returns nothing, so a false result reaches the caller only as an entry in
  // state.failures. Progress and failures go through the state passed in, while Services() reads
  // settings and prompter from the state given at construction; callers should pass the same one.
  void CreateStoryboard(PublishState& state, ppt::Presentation& p, bool sendEmail,
                        bool makeZip) override {
    plx::BasicProgress none;
    StoryboardOptions options;
    options.SendEmail = sendEmail;
    options.MakeZip = makeZip;
    if (!tsy::CreateStoryboard(p, options, state.progress ? *state.progress : none, Services()))
      state.failures.push_back({"storyboard", "the storyboard document was not delivered"});
  }
  // The title comes from the publish options, with an empty string as the default. Unlike the
  // storyboard, this reads state.settings directly, so the pointer must be set before the call. A
  // false result ends up in state.failures, as there.
  void CreatePresenterNotes(PublishState& state, ppt::Presentation& p, bool sendEmail,
                            bool makeZip) override {
    plx::BasicProgress none;
    PresenterNotesRequest request{
        state.settings->GetSetting(plx::names::kApp, plx::names::section::kOptions,
                                   plx::names::key::kPublishTitle, ""),
        sendEmail, makeZip};
    if (!tsy::CreatePresenterNotes(p, request, state.progress ? *state.progress : none, Services()))
      state.failures.push_back({"presenter notes", "the presenter notes document was not delivered"});
  }
  std::string GetSCORM12FileList() override { return OurScorm12FileList(); }
  std::string GetSCORM2004FileList() override { return OurScorm2004FileList(); }
  std::string GetLaunchFileList(bool newWindow) override { return OurLaunchFileList(newWindow); }
  // Empty until one of the outputs has written through the pointer that Services() hands out. All
  // outputs of this object share the one path.
  std::filesystem::path Delivered() const override { return delivered_; }

 private:
  // Built afresh for each call, so an output sees the settings and prompter that the state holds
  // at that moment. The runner and delivered pointers lead into or through this object, so the
  // result must not be kept beyond its lifetime.
  OutputServices Services() const {
    OutputServices s;
    s.settings = state_.settings;
    s.prompter = state_.prompter;
    s.runner = &runner_;
    s.showResult = showResult_;
    s.delivered = &delivered_;
    return s;
  }
  const PublishState& state_;
  plx::ProcessRunner& runner_;
  ShowResult showResult_;
  // Mutable because Services() is const and still hands out a pointer through which the outputs
  // write.
  mutable std::filesystem::path delivered_;
};

}  // namespace

// Wires the parts together and hands the whole set to the caller. The order matters, since later
// parts are built from references to earlier ones: the converter comes before text and sprites,
// the exporter and presenters before core, and core before sprites. The state must outlive the
// result, because templates and outputs keep a reference to it, and context.runner must not be
// null.
std::unique_ptr<PublishSteps> MakePublishSteps(const PublishState& state,
                                               const PublishStepsContext& context) {
  auto s = std::make_unique<PublishSteps>();
  ExportOptions exportOptions;
  exportOptions.publishTitle = context.publishTitle;
  exportOptions.presenterGUID = context.presenterGUID;
  exportOptions.templateLibrary = context.templateLibrary;
  exportOptions.playlistLibrary = context.playlistLibrary;
  // The options are moved into the exporter, so fill in any new field above this line.
  s->exporter = std::make_unique<PresentationExporter>(std::move(exportOptions));
  s->spriteText = std::make_unique<TextConverter>();
  s->text = std::make_unique<TextRotationOf>(*s->spriteText);
  s->effects = std::make_unique<EffectDispatch>();
  s->presenters = std::make_unique<PresenterLibrary>(context.projectFolder);
  // Core is given the exporter and presenters owned by the same PublishSteps; swapping either of
  // them later would not reach a core that was built with the old one.
  s->core = std::make_unique<SlideMovieCore>(*s->exporter, *s->presenters);
  s->sprites = std::make_unique<SpriteBuilders>(*s->spriteText, *s->core);
  s->templates = std::make_unique<EngineTemplates>(state);
  s->outputs = std::make_unique<EngineOutputs>(state, *context.runner, context.showResult);
  return s;
}

}  // namespace tsy
