/*
 * Takes a finished Word document to the author by one of three roads: attached to a mail draft,
 * saved as a .doc, or zipped. DeliverDocument picks the road from the Delivery flags, and mail
 * comes first because it needs no output folder. The other two share the search for that folder
 * and then part on MakeZip. SaveDocument and MayReplace report through the prompter and return a
 * bool, so a false from them ends the delivery without a second message. The text and footer
 * helpers serve the code that builds the documents.
 */
#include "engine/publish/outputs/documents.h"

#include <system_error>

#include "engine/publish/outputs/archives.h"
#include "engine/publish/outputs/send_mail.h"
#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/base/trace.h"
#include "platform/process/desktop.h"

namespace tsy {

namespace fs = std::filesystem;

namespace {

void ShowProblem(plx::Prompter& prompter, std::string text) {
  plx::MessageBoxRequest box;
  box.text = std::move(text);
  box.icon = plx::MessageIcon::Exclamation;
  prompter.MessageBox(box);
}

// Tells the author about a failed save itself; callers need only return false.
bool SaveDocument(const word::Document& document, const fs::path& path, plx::Prompter& prompter) {
  const plx::Status saved = word::Save(document, path);
  if (!saved) {
    plx::Trace("Document not saved:", saved.Reason());
    ShowProblem(prompter,
                "The document " + path.string() + " could not be saved: " + saved.Reason() + ".");
  }
  return saved.Ok();
}

// Whether the author lets the file be replaced.
bool MayReplace(const fs::path& file, plx::Prompter& prompter) {
  // Any answer but Yes keeps the file, so a box closed in another way does not overwrite it.
  plx::MessageBoxRequest ask;
  ask.text = "The file " + file.filename().string() + " already exists in the folder " +
             (file.parent_path() / "").string() + ". Do you wish to overwrite this file?";
  ask.buttons = plx::MessageButtons::YesNo;
  ask.icon = plx::MessageIcon::Question;
  if (prompter.MessageBox(ask).button == plx::MessageResult::Yes) return true;
  plx::Trace("Document kept:", file.string());
  return false;
}

}  // namespace

std::vector<std::string> TextLines(std::string_view text) {
  // Starts with one empty line so that back() is valid at once. An empty text therefore gives one
  // empty line, and "a\n" gives "a" and "".
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n' || c == '\v') {
      // Skips the second half of a CR LF pair, so "a\r\nb" gives two lines and not three.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

// The tabs are turned into a string length, so the count must not be negative.
word::Footer MakerFooter(std::string_view published_by, int tabs) {
  word::Footer footer;
  footer.horizontal_line = true;
  footer.paragraphs.emplace_back().AddText(std::string(published_by) + std::string(tabs, '\t') +
                                               std::string(plx::names::kMakerWebHost),
                                           {.font = "Arial", .size = 10});
  return footer;
}

bool DeliverDocument(const word::Document& document, const Delivery& delivery,
                     const ppt::Presentation& presentation, const OutputServices& services) {
  plx::Prompter& prompter = *services.prompter;
  const std::string doc_name = delivery.stem + ".doc";
  const std::string zip_name = delivery.stem + ".zip";

  if (delivery.SendEmail) {
    try {
      // The scratch folder lives until the return below has its value, so the attachment is still
      // on disk while SendMailWithAttachment runs.
      plx::TempDir scratch("mail");
      const fs::path doc = scratch.path() / doc_name;
      if (!SaveDocument(document, doc, prompter)) return false;
      fs::path attachment = doc;
      if (delivery.MakeZip) {
        attachment = scratch.path() / zip_name;
        if (!ZipFile(attachment, doc, prompter)) return false;
      }
      return SendMailWithAttachment("", "", "", attachment, services);
    } catch (const std::exception& e) {
      ShowProblem(prompter,
                  std::string("The document could not be prepared for e-mail: ") + e.what() + ".");
      return false;
    }
  }

  // The text is kept beside the path because the closing question shows the folder as the setting
  // spells it.
  std::string folder_text = services.settings->GetSetting(
      plx::names::kApp, plx::names::section::kOptions, plx::names::key::kLastPublishedFolder, "");
  fs::path folder = folder_text;
  if (folder.empty()) {
    try {
      // Path() may throw; the folder then stays empty and is reported below as not set.
      folder = presentation.Path();
    } catch (const std::exception&) {
    }
    folder_text = folder.string();
  }
  std::error_code ec;
  // The output folder is made when missing, as the web road makes its own.
  std::error_code made;
  // The error code form does not throw. Its message is used only if the check below finds no
  // folder.
  if (!folder.empty()) fs::create_directories(folder, made);
  if (folder.empty() || !fs::is_directory(folder, ec)) {
    ShowProblem(prompter, "The document " + doc_name + " could not be saved: the output folder " +
                              (folder.empty() ? std::string("is not set")
                                              : folder.string() + " cannot be made" +
                                                    (made ? " (" + made.message() + ")" : "")) +
                              ".");
    return false;
  }
  if (!delivery.MakeZip) {
    // An earlier document of that name is replaced only when the author says
    // so, as the zip and the publish folder are.
    const fs::path doc = folder / doc_name;
    // symlink_status looks at the link itself, so even a link whose target is gone counts as an
    // existing file and is asked about.
    if (fs::exists(fs::symlink_status(doc, ec)) && !MayReplace(doc, prompter)) return false;
    if (!SaveDocument(document, doc, prompter)) return false;
    // The path is handed out only after the save succeeded; a refused or failed delivery leaves
    // the caller's value untouched.
    if (services.delivered) *services.delivered = doc;
    if (services.showResult != ShowResult::kNever)
      plx::OpenOnDesktop(doc.string(), *services.runner);
    return true;
  }
  // The document to zip is written aside: a document of that name in the
  // folder is left alone.
  try {
    plx::TempDir scratch("document");
    const fs::path doc = scratch.path() / doc_name;
    if (!SaveDocument(document, doc, prompter)) return false;
    // ZipFile asks about an existing archive itself, so MayReplace is not called on this road; a
    // No there comes back as false.
    if (!ZipFile(folder / zip_name, doc, prompter)) return false;
  } catch (const std::exception& e) {
    ShowProblem(prompter, std::string("The document could not be zipped: ") + e.what() + ".");
    return false;
  }
  if (services.delivered) *services.delivered = folder / zip_name;
  if (services.showResult == ShowResult::kNever) return true;
  plx::MessageBoxRequest ask;
  ask.text = "Your document has been published and zipped successfully and copied to the folder: " +
             folder_text + ". Do you wish to view the folder containing the file?";
  ask.buttons = plx::MessageButtons::YesNo;
  ask.icon = plx::MessageIcon::Question;
  // The order matters: with kAlways the folder opens without the question being shown. Either
  // answer still returns true, since the archive is already in place.
  if (services.showResult == ShowResult::kAlways ||
      prompter.MessageBox(ask).button == plx::MessageResult::Yes)
    plx::OpenOnDesktop(folder.string(), *services.runner);
  return true;
}

}  // namespace tsy
