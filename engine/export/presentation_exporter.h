// PresentationExporter: the slide loop's PresentationExport, the whole of
// presentation.xml but the ordinary slide entry (which the loop writes) and
// the narration and playlist encoding.
//
// The publish run makes one per publish with its ExportOptions and hands it
// to CreateSWF among the loop's neighbours; after the loop, PublishState
// tells what the document holds (HasChoices, HasWordQuiz, HasSequence,
// HasWebObjectInPlayer) and what was not written (failures, presentation.xml
// included). No member throws.
#pragma once

#include "engine/export/export_options.h"
#include "engine/export/files.h"
#include "engine/slidemovie/neighbours.h"

namespace tsy {

class PresentationExporter final : public PresentationExport {
 public:
  explicit PresentationExporter(ExportOptions options) : options_(std::move(options)) {}

  void ExportPresentationProperties(PublishState& state, ppt::Presentation& p,
                                    SlideTimingAndMasters& presenters) override;
  void EnumReferences(PublishState& state, ppt::Presentation& p) override;
  void EnumPlaylists(PublishState& state, ppt::Presentation& p) override;
  void ExportQuizSlide(PublishState& state, ppt::Slide& slide,
                       SlideTimingAndMasters& presenters) override;
  void ExportInteractionSlide(PublishState& state, ppt::Slide& slide,
                              SlideTimingAndMasters& presenters) override;
  void EnumWebObjects(PublishState& state, ppt::Slide& slide) override;
  plx::Status WritePresentationXML(PublishState& state) override;
  void ProcessWAVToMP3(PublishState& state, const std::filesystem::path& wav,
                       std::string_view encoderArguments) override;
  std::string GetEntryEffectName(std::int32_t effect, const ppt::Shape* owner) override;

  const ExportOptions& Options() const { return options_; }

 private:
  ExportOptions options_;
  PublishedNames downloads_;  // the data folder's "downloads"
  PublishedNames movies_;     // the swf folder's "fm_" copies
};

}  // namespace tsy
