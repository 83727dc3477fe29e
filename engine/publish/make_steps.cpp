// The parts of one publish. Where a part is not in the tree yet, its interim
// stand-in (interim_parts.h) takes its place; each line says which.
#include "engine/publish/interim_parts.h"
#include "engine/publish/publish_steps.h"
#include "engine/slidemovie/slide_movie_core.h"
#include "engine/sprites/sprite_builders.h"
#include "engine/sprites/text_bookkeeping.h"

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
  s->templates = MakeInterimTemplates();                  // interim: template reader
  s->outputs = MakeInterimOutputs();                      // interim: zip only
  return s;
}

}  // namespace tsy
