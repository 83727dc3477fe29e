// What the program puts together before its dialog runs: the settings, the
// saved accounts (registry stand-in and secret store), the hosting server's
// client and the upload's options, all from the uploader's settings.
#pragma once

#include <memory>
#include <string>

#include "platform/registry/registry.h"
#include "platform/secrets/secrets.h"
#include "uploader/accounts.h"
#include "uploader/hosting_client.h"
#include "uploader/settings.h"
#include "uploader/upload.h"

namespace uploader {

struct Setup {
  Setup(plx::SettingsStore& registryStore, plx::SecretStore& secrets);
  plx::Registry registry;
  UploaderSettings settings;
  AccountStore accounts;
  HostingClient client;
  UploadOptions upload;
};

}  // namespace uploader
