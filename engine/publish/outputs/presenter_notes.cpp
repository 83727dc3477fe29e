/*
 * Turns a presentation's speaker notes into a Word document and delivers it. CreatePresenterNotes
 * sets up the progress bars, has NotesDocument build the whole document in memory, and passes it
 * to DeliverDocument. Notes that cannot be read cost only that slide's text, while other
 * exceptions end the run with a message and false.
 */
#include "engine/publish/outputs/presenter_notes.h"

#include "engine/publish/outputs/documents.h"
#include "engine/support/placeholders.h"
#include "platform/base/trace.h"
#include "platform/ppt/tags.h"

namespace tsy {

namespace {

// The notes body's text without the blanks and breaks around it, one
// paragraph per line.
std::vector<std::string> NotesLines(ppt::Slide& slide) {
  std::vector<std::string> lines;
  try {
    ppt::ShapePtr body = GetNotesPlaceholder(slide, ppt::ppPlaceholderBody);
    // A slide without a notes body gives no lines and keeps just its heading.
    if (!body) return lines;
    const std::string text = body->TextFrame()->TextRange().TrimText().Text();
    // TextLines returns one empty line for an empty text, which would put a blank "Heading2"
    // paragraph under the slide.
    if (!text.empty()) lines = TextLines(text);
  } catch (const std::exception& e) {
    plx::Trace("Presenter notes: notes left out -", slide.SlideIndex(), e.what());
  }
  return lines;
}

word::Document NotesDocument(ppt::Presentation& presentation, const std::string& title,
                             plx::ProgressSink& progress) {
  word::Document doc;
  word::Paragraph& heading = doc.AddParagraph();
  heading.align = word::Align::kCenter;
  heading.AddText(title, {.font = "Arial", .size = 32, .bold = true});
  doc.AddParagraph();
  const int n = presentation.Slides().Count();
  // Slides are numbered from 1. A presentation without slides still yields the title and the
  // footer.
  for (int i = 1; i <= n; ++i) {
    ppt::Slide& slide = *presentation.Slides()(i);
    progress.SetText("lblMinor", "Processing slides " + std::to_string(slide.SlideIndex()));
    progress.Step("prgMinor");
    progress.DoEvents();
    doc.AddParagraph();
    word::Paragraph& slide_heading = doc.AddParagraph();
    slide_heading.style = "Heading1";
    // The heading uses SlideNumber, the number shown on the slide, which can differ from the
    // position used for progress when numbering does not start at 1.
    slide_heading.AddText(
        "Slide " + std::to_string(slide.SlideNumber()) + ": " + ppt::GetSlideNavTitle(slide),
        {.font = "Arial", .size = 24, .bold = true});
    for (std::string& line : NotesLines(slide)) {
      word::Paragraph& notes = doc.AddParagraph();
      notes.style = "Heading2";
      notes.AddText(std::move(line), {.font = "Arial", .size = 20, .bold = false, .italic = false});
    }
  }
  doc.footer = MakerFooter("Published by Tessaly\xE2\x84\xA2 Plexivo", 2);
  return doc;
}

}  // namespace

bool CreatePresenterNotes(ppt::Presentation& presentation, const PresenterNotesRequest& request,
                          plx::ProgressSink& progress, const OutputServices& services) {
  // The guard keeps the overall bar from being stepped past its maximum.
  if (progress.Value("prgOverAll") < progress.Max("prgOverAll")) progress.Step("prgOverAll");
  // Set before the document is built, because NotesDocument steps this bar once per slide.
  progress.SetMax("prgMinor", presentation.Slides().Count());
  progress.SetValue("prgMinor", 0);
  try {
    const word::Document doc = NotesDocument(presentation, request.title, progress);
    return DeliverDocument(
        doc,
        {.stem = "Presenter Notes", .SendEmail = request.SendEmail, .MakeZip = request.MakeZip},
        presentation, services);
  } catch (const std::exception& e) {
    plx::Trace("CreatePresenterNotes:", e.what());
    plx::MessageBoxRequest box;
    box.text = std::string("The presenter notes could not be made: ") + e.what() + ".";
    box.icon = plx::MessageIcon::Exclamation;
    services.prompter->MessageBox(box);
    return false;
  }
}

}  // namespace tsy
