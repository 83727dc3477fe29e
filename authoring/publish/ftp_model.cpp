/*
 * Loads the FTP settings and the stored password into editable fields, and writes them back once
 * they pass a chain of checks. Open fills the fields; Ok checks them in turn, and the first
 * failure goes through Refuse, which shows the message, records the field to focus and ends Ok
 * with false. Storing starts when the last check has passed.
 */
#include "authoring/publish/ftp_model.h"

#include "authoring/core/scramble.h"
#include "platform/base/names.h"
#include "platform/base/text.h"
#include "platform/ui/services.h"

namespace authoring::publish {

namespace names = plx::names;

FtpDialogModel::FtpDialogModel(plx::SettingsStore& settings, plx::SecretStore& secrets,
                               plx::Prompter& prompter)
    : settings_(settings), secrets_(secrets), prompter_(prompter) {}

void FtpDialogModel::Open() {
  auto get = [&](std::string_view key, std::string_view fallback) {
    return settings_.GetSetting(names::kApp, names::section::kOptions, key, fallback);
  };
  host = get("FTPHost", "");
  user = get("FTPUser", "");
  port = get("FTPPort", "21");
  initialDir = get("FTPInitialDir", "");
  password = ReadStoredPassword(StoredPassword::Ftp, settings_, secrets_);
}

// Returns false in every case, so that Ok can show the message, set the focus and leave in one
// return statement.
bool FtpDialogModel::Refuse(const std::string& text, std::string_view field) {
  plx::MessageBoxRequest r;
  r.text = text;
  r.caption = std::string(names::kMessageTitle);
  r.icon = plx::MessageIcon::Exclamation;
  prompter_.MessageBox(r);
  focusField = std::string(field);
  return false;
}

bool FtpDialogModel::Ok() {
  focusField.clear();
  const std::string_view h = plx::Trim(host);
  if (h.empty()) return Refuse("Please specify FTP host.", kHost.name);
  if (plx::Trim(user).empty()) return Refuse("Please specify username.", kUser.name);
  if (h.find("://") != std::string_view::npos ||
      h.find_first_of("/@ \t\r\n") != std::string_view::npos)
    return Refuse(
        "Please specify the FTP host as a server name or address only, without \"ftp://\", \"/\" "
        "or \"@\".",
        kHost.name);
  const std::string_view pt = plx::Trim(port);
  long value = 0;
  // The limit of five characters keeps value at 99999 or less. "65536" passes the digit test and
  // is refused by the range below; "000021" is refused for its length. Once digits is false it
  // stays false.
  bool digits = !pt.empty() && pt.size() <= 5;
  for (char ch : pt) {
    if (ch < '0' || ch > '9') digits = false;
    if (digits) value = value * 10 + (ch - '0');
  }
  if (!digits || value < 1 || value > 65535)
    return Refuse("Please specify the FTP port as a whole number from 1 to 65535.", kPort.name);
  // The password goes first because its storing can fail: a refusal here leaves the settings below
  // unwritten.
  if (!SaveStoredPassword(StoredPassword::Ftp, password, settings_, secrets_))
    return Refuse("The FTP password could not be stored in the secret store.", kPassword.name);
  if (!password.empty())
    plx::ui::TellWherePasswordIsKept("the FTP password", secrets_, settings_, prompter_);
  auto save = [&](std::string_view key, std::string_view v) {
    settings_.SaveSetting(names::kApp, names::section::kOptions, key, v);
  };
  save("FTPHost", host);
  save("FTPUser", user);
  save("FTPPort", std::string(pt));
  save("FTPInitialDir", initialDir);
  return true;
}

}  // namespace authoring::publish
