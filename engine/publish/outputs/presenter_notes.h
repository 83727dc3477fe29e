// The presenter-notes document: a title, then for every slide a heading
// with its number and navigation title followed by its speaker notes, for
// the person who presents.
#pragma once

#include <string>

#include "engine/publish/outputs/services.h"
#include "platform/ppt/ppt.h"
#include "platform/ui/progress.h"

namespace tsy {

struct PresenterNotesRequest {
  std::string title{};  // the published title
  bool SendEmail = false;
  bool MakeZip = false;
};

// Builds the document and delivers "Presenter Notes.doc" (see
// DeliverDocument): the title centred in Arial 32 bold and an empty
// paragraph; per slide an empty paragraph, "Slide " + SlideNumber + ": " +
// navigation title (Arial 24 bold, "Heading 1") and the trimmed notes
// (Arial 20, "Heading 2"); the footer under a line. The presentation is not
// changed. True when the document was delivered. Progress: prgOverAll one
// step, prgMinor 0 to the slide count, lblMinor "Processing slides " + index.
bool CreatePresenterNotes(ppt::Presentation& presentation, const PresenterNotesRequest& request,
                          plx::ProgressSink& progress, const OutputServices& services = {});

}  // namespace tsy
