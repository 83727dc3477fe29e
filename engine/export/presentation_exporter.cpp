/*
 * Connects the slide loop's export interface to the free functions that write each part of
 * presentation.xml. The members append lines to the shared PublishState and WritePresentationXML
 * turns them into the file at the end, so it must come last. The exporter itself keeps only the
 * options and the two sets of published names, which ExportPresentationProperties resets; it
 * therefore has to come first in a run.
 */
#include "engine/export/presentation_exporter.h"

#include "engine/export/document.h"
#include "engine/export/entry_effects.h"
#include "engine/export/element_writers.h"
#include "engine/export/header.h"
#include "engine/slidemovie/error_report.h"
#include "platform/base/trace.h"

namespace tsy {

void PresentationExporter::ExportPresentationProperties(PublishState& state, ppt::Presentation& p,
                                                        SlideTimingAndMasters& presenters) {
  // A new run: names given in an earlier one are free again.
  downloads_ = {};
  movies_ = {};
  // The tsy:: is needed: without it the name would find this member rather than the free function.
  Guarded([&] { tsy::ExportPresentationProperties(state, p, options_, presenters); });
}

void PresentationExporter::EnumReferences(PublishState& state, ppt::Presentation& p) {
  Guarded([&] { tsy::EnumReferences(state, p, downloads_); });
}

void PresentationExporter::EnumPlaylists(PublishState& state, ppt::Presentation& p) {
  Guarded([&] { tsy::EnumPlaylists(state, p, options_); });
}

void PresentationExporter::ExportQuizSlide(PublishState& state, ppt::Slide& slide,
                                           SlideTimingAndMasters& presenters) {
  Guarded([&] { tsy::ExportQuizSlide(state, slide, presenters); });
}

void PresentationExporter::ExportInteractionSlide(PublishState& state, ppt::Slide& slide,
                                                  SlideTimingAndMasters& presenters) {
  Guarded([&] { tsy::ExportInteractionSlide(state, slide, presenters); });
}

void PresentationExporter::EnumWebObjects(PublishState& state, ppt::Slide& slide) {
  Guarded([&] { tsy::EnumWebObjects(state, slide, options_, movies_); });
}

// Not wrapped in Guarded, because the caller needs the outcome as a Status.
plx::Status PresentationExporter::WritePresentationXML(PublishState& state) {
  try {
    return WritePresentationDocument(state.PresentationLines,
                                     DataFolder(state) / "presentation.xml");
  } catch (const std::exception& e) {
    // An exception must not leave this run's lines behind, or a later document would begin with
    // them.
    state.PresentationLines.clear();
    return plx::Failure{std::string("presentation.xml not written: ") + e.what()};
  }
}

void PresentationExporter::ProcessWAVToMP3(PublishState& state, const std::filesystem::path& wav,
                                           std::string_view encoderArguments) {
  AudioTools tools = options_.audio;
  tools.settings = state.settings;
  tools.prompter = state.prompter;
  // Set for narration only; the playlists' tools are given no such folder.
  tools.narrationFolder = state.AudioPath;
  Guarded([&] { tsy::ProcessWAVToMP3(wav, encoderArguments, tools); });
}

std::string PresentationExporter::GetEntryEffectName(std::int32_t effect, const ppt::Shape* owner) {
  // Only whether there is an owner counts; the shape itself is not read.
  return tsy::GetEntryEffectName(effect, owner != nullptr);
}

}  // namespace tsy
