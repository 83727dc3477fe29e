/*
 * Copies a template to the current layout by parsing it into a model and saving that model, and
 * registers the COM class whose method wraps this free function with default settings.
 */
#include "engine/templates/migrator.h"

#include "engine/templates/migration_model.h"
#include "platform/base/trace.h"

namespace tsy {

namespace {

plx::ClassRegistrar registrar{cMigrator::kProgId, cMigrator::kClsid,
                              [] { return std::make_shared<cMigrator>(); }};

}  // namespace

plx::Status templates::MigrateTemplate(const std::filesystem::path& oldTemplate,
                                       const std::filesystem::path& newTemplate,
                                       const plx::SettingsStore& settings) {
  // The model is local, so nothing from one migration carries over to the next.
  MigrationModel model;
  model.ParseTemplateXML(oldTemplate);
  return model.SaveTemplate(newTemplate, settings);
}

plx::HRESULT cMigrator::MigrateTemplate(const std::filesystem::path& OldTemplate,
                                        const std::filesystem::path& NewTemplate) {
  try {
    const plx::Status written =
        templates::MigrateTemplate(OldTemplate, NewTemplate, plx::DefaultSettings());
    // Only this path answers S_OK; a failed status and a caught exception both trace and reach
    // S_FALSE below.
    if (written) return plx::S_OK;
    plx::Trace("MigrateTemplate: ", NewTemplate.string(), written.Reason());
  } catch (const std::exception& e) {
    plx::Trace("MigrateTemplate: ", NewTemplate.string(), e.what());
  } catch (...) {
    plx::Trace("MigrateTemplate: ", NewTemplate.string(), "failed");
  }
  return plx::S_FALSE;
}

}  // namespace tsy
