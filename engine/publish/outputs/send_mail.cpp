/*
 * Writes an e-mail draft to disk and hands it to the desktop's mail program. The recipient is
 * checked before anything is written; then the draft is built, stored, reported through
 * services.delivered and opened, in that order. Whatever stops the draft from being written shows
 * a numbered message and gives false; once the file exists the result is true.
 */
#include "engine/publish/outputs/send_mail.h"

#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/mail/draft.h"
#include "platform/process/desktop.h"

namespace tsy {

namespace fs = std::filesystem;

namespace {

// Error numbers of the message, as the system numbers them.
constexpr int kErrInvalidArgument = 5;
constexpr int kErrFileAccess = 75;

// Our documents are WordprocessingML whatever their name says.
std::string MediaTypeOf(const fs::path& file) {
  const std::string ext = file.extension().string();
  // The extension is compared without regard to case, so "Deck.ZIP" counts as a zip; other names
  // fall back to the generic binary type.
  if (plx::EqualsNoCase(ext, ".zip")) return "application/zip";
  if (plx::EqualsNoCase(ext, ".doc") || plx::EqualsNoCase(ext, ".docx"))
    return "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
  return "application/octet-stream";
}

void ShowError(plx::Prompter& prompter, int number, const std::string& reason) {
  plx::MessageBoxRequest box;
  box.text = "Error sending email:" + std::to_string(number) + ": " + reason;
  box.icon = plx::MessageIcon::Exclamation;
  prompter.MessageBox(box);
}

}  // namespace

bool SendMailWithAttachment(const std::string& recipient, const std::string& subject,
                            const std::string& body, const fs::path& attachment,
                            const OutputServices& services) {
  if (!plx::mail::IsHeaderSafe(recipient)) {
    ShowError(*services.prompter, kErrInvalidArgument,
              "the recipient holds a line break or a control character");
    return false;
  }
  plx::mail::Draft draft{
      .to = recipient, .subject = subject, .body = body, .attachment = attachment};
  if (!attachment.empty()) draft.attachment_type = MediaTypeOf(attachment);
  const fs::path folder =
      services.drafts_folder.empty() ? plx::mail::DraftsFolder() : services.drafts_folder;
  const plx::Result<fs::path> eml = plx::mail::WriteDraft(draft, folder);
  if (!eml) {
    plx::Trace("SendMailWithAttachment:", eml.Reason());
    ShowError(*services.prompter, kErrFileAccess, eml.Reason());
    return false;
  }
  // Set before the opener runs, so the caller learns the draft's path even when the desktop cannot
  // open it.
  if (services.delivered) *services.delivered = *eml;

  if (!plx::OpenOnDesktop(eml->string(), *services.runner)) {
    plx::MessageBoxRequest box;
    box.text = "The e-mail message was saved as a draft but could not be opened:\n" + eml->string();
    box.icon = plx::MessageIcon::Information;
    services.prompter->MessageBox(box);
  }
  // A failed open still counts as success: the draft is on disk and the author was told where.
  return true;
}

}  // namespace tsy
