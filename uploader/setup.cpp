/*
 * Builds the program's parts in the order the header declares them, each from those before it:
 * registry, settings, then accounts and client. Reordering those members would break this.
 */
#include "uploader/setup.h"

namespace uploader {

namespace {

plx::soap::Limits SoapLimits(const UploaderSettings& s) {
  plx::soap::Limits limits;
  limits.caFile = s.caFile;
  return limits;
}

}  // namespace

Setup::Setup(plx::SettingsStore& registryStore, plx::SecretStore& secrets)
    : registry(registryStore),
      settings(ReadSettings(registry)),
      accounts(registry, secrets,
               LegacyKey{settings.keyFiller, settings.keySecondHalf, CurrentUserName()}),
      client(settings.namespaces, SoapLimits(settings)) {
  upload.caFile = settings.caFile;
}

}  // namespace uploader
