// The default player template the data folder ships and a publish falls back
// on: a complete "1.06" template written by the section writers, with the
// Default colour scheme and our own English texts.
#pragma once

#include <filesystem>
#include <string>

#include "engine/templates/sections.h"
#include "platform/base/result.h"

namespace tsy::templates {

struct DefaultTemplateOptions {
  bool useDeviceFont = true;
  bool customPoweredBy = false;  // the setting PoweredByCustomGUID is "1"
  // The colour-scheme block after "<builtins>"; empty: the Default scheme.
  std::string colorScheme;
};

// Every section of the default template.
TemplateDocument DefaultTemplateDocument(const DefaultTemplateOptions& options = {});
std::string DefaultTemplateText(const DefaultTemplateOptions& options = {});
// Writes it as UTF-16LE with a byte-order mark, atomically.
plx::Status WriteDefaultTemplate(const std::filesystem::path& path,
                                 const DefaultTemplateOptions& options = {});

}  // namespace tsy::templates
