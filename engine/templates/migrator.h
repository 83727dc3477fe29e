// cMigrator ("TsyPPTConvXP.cMigrator"): moves a player template of the older
// layout (or any template) to the "1.06" layout. The old text is read whole
// before anything is written, so the two paths may be the same file; the new
// file is written atomically, so a failed write keeps the old one.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/base/result.h"
#include "platform/com/com.h"
#include "platform/com/hresult.h"
#include "platform/settings/settings.h"

namespace tsy {

namespace templates {
// Reads oldTemplate into a new migration model and writes the model to
// newTemplate. A missing or unreadable old file still gives a complete
// "1.06" file of the defaults; the status fails only when writing failed.
plx::Status MigrateTemplate(const std::filesystem::path& oldTemplate,
                            const std::filesystem::path& newTemplate,
                            const plx::SettingsStore& settings);
}  // namespace templates

class cMigrator : public plx::ComObject {
 public:
  // S_OK when the new file was written; S_FALSE otherwise, with a trace line
  // naming the file and the reason. Callers may ignore the answer.
  plx::HRESULT MigrateTemplate(const std::filesystem::path& OldTemplate,
                               const std::filesystem::path& NewTemplate);

  static constexpr std::string_view kProgId = "TsyPPTConvXP.cMigrator";
  static constexpr std::string_view kClsid = "{9D4E7A12-5C38-4B6F-8E01-A2C7F53B9D64}";
};

}  // namespace tsy
