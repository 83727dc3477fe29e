// The routines behind PresentationExporter, one per element of
// presentation.xml. Each appends whole, closed elements to
// state.PresentationLines and never throws: a step that fails is traced and
// costs that step only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/export/export_options.h"
#include "engine/export/files.h"
#include "engine/slidemovie/neighbours.h"
#include "engine/support/publish_state.h"
#include "platform/ppt/ppt.h"

namespace tsy {

// The run's data folder (GetXML of the staging folder).
std::filesystem::path DataFolder(const PublishState& state);

// <References>: links as they stand; files copied into the data folder's
// "downloads" under their lower-case name first, and entered only when the
// copy was made.
void EnumReferences(PublishState& state, ppt::Presentation& p, PublishedNames& downloads);

// <playlists>: per playlist its loop and volume and one movie per track
// ("playlist<n>-<k>.swf" in the swf folder), WAV tracks encoded to MP3.
void EnumPlaylists(PublishState& state, ppt::Presentation& p, const ExportOptions& options);

// The slide's <webobjects>, <flashobjects> and <videopresenter> groups, and
// the files they name. movies: the names of the swf folder's "fm_" copies.
void EnumWebObjects(PublishState& state, ppt::Slide& slide, const ExportOptions& options,
                    PublishedNames& movies);

// The object type of a web object's address ("html", "audio/mp3", …).
std::string GetMimeType(std::string_view address);

// The whole <Slide> element of a learning-game slide.
void ExportInteractionSlide(PublishState& state, ppt::Slide& slide,
                            SlideTimingAndMasters& presenters);

// The whole <Slide> element of a quiz slide; its package unpacked into the
// data folder's "quiz_<SlideID>".
void ExportQuizSlide(PublishState& state, ppt::Slide& slide, SlideTimingAndMasters& presenters);

}  // namespace tsy
