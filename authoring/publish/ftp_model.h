// The FTP settings dialog (frmFTP, "FTP Information") without a screen: host,
// port, user name, password and starting folder of the server a publish is
// copied to. Host, user, port and folder are settings (FTPHost, FTPUser,
// FTPPort, FTPInitialDir); the password lives in the secret store
// (ReadStoredPassword / SaveStoredPassword), is shown masked and never traced.
//
// OK refuses, with a message and nothing stored: an empty host or user name;
// a host holding a scheme ("ftp://"), "/", "@" or a blank inside it; a port
// that is not a whole number from 1 to 65535 (the engine would silently take
// 21). A password the secret store cannot keep is reported and the dialog
// stays open. Where no secret service runs, the password goes to the secret
// store's 0600 file: the author is told which file, once for that file, when
// a password is stored there (the setting PasswordFileTold keeps it).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/secrets/secrets.h"
#include "platform/settings/settings.h"
#include "platform/ui/form_fields.h"
#include "platform/ui/prompter.h"

namespace authoring::publish {

class FtpDialogModel {
 public:
  FtpDialogModel(plx::SettingsStore& settings, plx::SecretStore& secrets, plx::Prompter& prompter);

  // Fills the fields from the settings and the secret store.
  void Open();
  // True when the values were stored (the dialog hides); false keeps it open
  // with the focus on focusField.
  bool Ok();

  // The fields with their captions (none has a limit of its own: OK judges them).
  static constexpr plx::ui::TextRule kHost{PLX_FIELD("host", "Host:")};
  static constexpr plx::ui::TextRule kPort{PLX_FIELD("port", "Port:")};
  static constexpr plx::ui::TextRule kInitialDir{PLX_FIELD("initialDir", "Dir")};
  static constexpr plx::ui::TextRule kUser{PLX_FIELD("user", "Username:")};
  static constexpr plx::ui::TextRule kPassword{PLX_FIELD("password", "Password:")};
  void SetHost(std::string_view text) { host = kHost.Apply(text); }
  void SetPort(std::string_view text) { port = kPort.Apply(text); }
  void SetInitialDir(std::string_view text) { initialDir = kInitialDir.Apply(text); }
  void SetUser(std::string_view text) { user = kUser.Apply(text); }
  void SetPassword(std::string_view text) { password = kPassword.Apply(text); }

  std::string host, port = "21", user, password, initialDir;
  // The field a refused OK puts the focus on (a rule's name: "host", "user",
  // "port", "password").
  std::string focusField;

 private:
  bool Refuse(const std::string& text, std::string_view field);
  plx::SettingsStore& settings_;
  plx::SecretStore& secrets_;
  plx::Prompter& prompter_;
};

}  // namespace authoring::publish
