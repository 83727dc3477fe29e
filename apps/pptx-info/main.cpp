// Loads a presentation file and prints what the object model holds of it.
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/base/text.h"
#include "platform/ppt/pptx/pptx.h"

namespace {

// Makes text fit on one output line. Each break character becomes its own "/", so "\r\n" shows as
// "//".
std::string Short(std::string text) {
  for (auto& c : text)
    if (c == '\r' || c == '\v' || c == '\n') c = '/';
  // Text of length 40 stays whole; at 41 the first 40 are kept and three dots follow, so the
  // result can be longer than the limit.
  return plx::LenU16(text) > 40 ? plx::LeftU16(text, 40) + "..." : text;
}

// The word shown in the first column. The connector test comes before the switch because it
// decides regardless of the type number.
std::string Kind(const ppt::Shape& s) {
  if (s.is_connector_raw()) return "connector";
  switch (s.type_raw()) {
    case ppt::msoAutoShape: return "shape";
    case ppt::msoGroup: return "group";
    case ppt::msoLine: return "line";
    case ppt::msoPicture: case ppt::msoLinkedPicture: return "picture";
    case ppt::msoPlaceholder: return "placeholder";
    case ppt::msoTextBox: return "text box";
    case ppt::msoTable: return "table";
    case ppt::msoMedia: return "media";
    case ppt::msoFreeform: return "freeform";
    case ppt::msoChart: return "chart";
    // A type without a word here is printed with its number, so the shape still shows up in the
    // listing.
    default: return "type " + std::to_string(s.type_raw());
  }
}

void PrintTags(const ppt::Tags& tags, const std::string& indent) {
  for (auto& [name, value] : tags.items()) std::cout << indent << "tag " << name << " = " << Short(value) << "\n";
}

// Prints one line per shape, then its tags, then the members of a group through a recursive call
// indented two columns deeper.
void PrintShapes(ppt::Shapes& shapes, const std::string& indent) {
  for (auto& s : shapes.list()) {
    // Names are padded to fixed widths but not cut, so a name over 20 bytes shifts the numbers
    // after it to the right.
    std::printf("%s%-11s %-20s %6.1f %6.1f %6.1f x %-6.1f", indent.c_str(), Kind(*s).c_str(), s->Name().c_str(),
                s->Left(), s->Top(), s->Width(), s->Height());
    // The frame is asked for only after HasTextFrame has said yes; the same order guards the table
    // below.
    if (s->HasTextFrame() && s->TextFrame()->HasText()) std::printf("  \"%s\"", Short(s->TextFrame()->TextRange().Text()).c_str());
    if (s->HasTable()) std::printf("  %d x %d cells", s->Table().Rows(), s->Table().Columns());
    if (!s->Visible()) std::printf("  (hidden)");
    std::printf("\n");
    // Flushed for each shape, so the lines up to here are already out if a later shape ends the
    // program abruptly.
    std::fflush(stdout);
    PrintTags(s->Tags(), indent + "  ");
    if (s->type_raw() == ppt::msoGroup) PrintShapes(s->GroupItems(), indent + "  ");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: pptx-info FILE.pptx\n";
    // Exit code 2 stands for wrong usage, 1 for a failure while loading or printing.
    return 2;
  }
  auto app = ppt::Application::Create();
  // The handler is put on the application before the application is asked to open the file.
  pptx::InstallFileHandler(*app);
  try {
    // The printing is inside the try as well: an exception halfway leaves the lines printed so far
    // and then ends with the message and code 1.
    auto p = app->PresentationsOpen(argv[1], true, false);
    std::cout << p->Name() << ": " << p->Slides().Count() << " slides, " << p->PageSetup().SlideWidth << " x "
              << p->PageSetup().SlideHeight << " points, " << p->DesignCount() << " design(s)\n";
    PrintTags(p->Tags(), "  ");
    for (auto& prop : p->CustomDocumentProperties().items())
      std::cout << "  property " << prop.Name << "\n";
    for (auto& slide : p->Slides().list()) {
      std::cout << "slide " << slide->SlideIndex() << " (id " << slide->SlideID() << ")"
                << (slide->SlideShowTransition().Hidden ? " hidden" : "") << ": " << slide->Shapes().Count()
                << " shapes, " << slide->TimeLine().MainSequence.Count() << " animations\n";
      PrintTags(slide->Tags(), "  ");
      PrintShapes(slide->Shapes(), "  ");
      // Only the top level of the notes page is searched; unlike PrintShapes, this loop doesn't go
      // into groups.
      for (auto& s : slide->NotesPage()->Shapes().list())
        if (s->HasTextFrame() && s->TextFrame()->HasText())
          std::cout << "  notes: \"" << Short(s->TextFrame()->TextRange().Text()) << "\"\n";
    }
  } catch (const std::exception& e) {
    std::cerr << "pptx-info: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
