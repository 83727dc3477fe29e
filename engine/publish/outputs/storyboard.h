// The storyboard: a document that lists the presentation slide by slide for
// review on paper. A title page (picture of the first slide, presentation
// and presenter details), then one table row per slide: its details
// (number, navigation title, duration, advance mode, Flash movies and web
// objects; for a learning game its settings), its picture and its notes (for
// a learning game its questions and answers).
#pragma once

#include "engine/publish/outputs/services.h"
#include "platform/ppt/ppt.h"
#include "platform/ui/progress.h"

namespace tsy {

// The layout's choices; the publish run passes the defaults and the two
// delivery flags.
struct StoryboardOptions {
  bool IncludeNotes = true;
  bool GrayscalePictures = false;
  int ColumnCount = 3;
  int RowsPerPage = 4;  // rows per page; 0 or less: rows as high as their content
  int PictureColumn = 2;
  int NotesColumn = 3;
  int DetailsColumn = 1;
  bool SendEmail = false;
  bool MakeZip = false;
};

// Builds the storyboard of the presentation and delivers "Storyboard.doc"
// (see DeliverDocument). Slide pictures come from Slide.Export at 150 dpi as
// printed, at most 60 % of the slide, as wide as their column and as high as
// a row; the icons audio.gif, flash.png and "web object.png" from the data
// folder. A failing picture, icon or tag is traced and left out. The
// presentation is not changed. True when the document was delivered.
// Progress: lblOverall, lblMinor, prgOverAll 2, prgMinor from 1 to the slide
// count + 10.
bool CreateStoryboard(ppt::Presentation& presentation, const StoryboardOptions& options,
                      plx::ProgressSink& progress, const OutputServices& services = {});

}  // namespace tsy
