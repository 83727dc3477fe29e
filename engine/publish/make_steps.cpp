// The parts of one publish. Where a part is not in the tree yet, its interim
// stand-in (interim_parts.h) takes its place; each line says which.
#include "engine/publish/interim_parts.h"
#include "engine/publish/publish_steps.h"
#include "engine/slidemovie/slide_movie_core.h"
#include "engine/sprites/sprite_builders.h"
#include "engine/sprites/text_bookkeeping.h"
#include "engine/templates/button_states.h"
#include "engine/templates/migrator.h"
#include "platform/base/trace.h"

namespace tsy {

namespace {

// The loop asks the text conversion only for the text box's turn.
class TextRotationOf final : public TextConversion {
 public:
  explicit TextRotationOf(SpriteText& text) : text_(text) {}
  float GetTextRotation(ppt::Shape& shape) override { return text_.GetTextRotation(shape); }

 private:
  SpriteText& text_;
};

// The engine's template reader, as the run asks it.
class TemplateStatesOf final : public PlayerTemplateStates {
 public:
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
  explicit EngineTemplates(const PublishState& state) : state_(state) {}
  void MigrateTemplate(const std::filesystem::path& oldPath,
                       const std::filesystem::path& newPath) override {
    const plx::Status done = templates::MigrateTemplate(oldPath, newPath, *state_.settings);
    if (!done.Ok()) plx::Trace("ConversionProcess: migration: " + done.Reason());
  }
  std::unique_ptr<PlayerTemplateStates> LoadPlayerTemplateXML(std::string_view text) override {
    return std::make_unique<TemplateStatesOf>(text);
  }

 private:
  const PublishState& state_;
};

}  // namespace

std::unique_ptr<PublishSteps> MakePublishSteps(const PublishState& state,
                                               const std::filesystem::path& projectFolder) {
  auto s = std::make_unique<PublishSteps>();
  s->exporter = MakeInterimPresentationExport();          // interim: presentation.xml
  s->spriteText = std::make_unique<TextBookkeeping>();    // interim: text without glyphs
  s->text = std::make_unique<TextRotationOf>(*s->spriteText);
  s->effects = MakeInterimEffects(state);                 // interim: show and hide only
  s->presenters = std::make_unique<PresenterLibrary>(projectFolder);
  s->core = std::make_unique<SlideMovieCore>(*s->exporter, *s->presenters);
  s->sprites = std::make_unique<SpriteBuilders>(*s->spriteText, *s->core);
  s->templates = std::make_unique<EngineTemplates>(state);
  s->outputs = MakeInterimOutputs();                      // interim: zip only
  return s;
}

}  // namespace tsy
