// Any bytes as a template file's content: the publish's reader and the
// migration never crash, a cascade of rules stays within its bound, and the
// migration always writes a complete template that reads back within it too;
// the lookups answer as the scanners do on the whole text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/templates/button_states.h"
#include "engine/templates/migration_model.h"
#include "engine/templates/scan.h"
#include "platform/base/textfile.h"
#include "platform/ppt/xml_values.h"
#include "platform/settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text =
      plx::DecodeTextBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  // The readers' lookups answer what the scanners answer on the whole text.
  for (const char* element : {"enabled", "item", "title"}) {
    const std::string open = std::string("<") + element + ">";
    const std::string close = std::string("</") + element + ">";
    std::vector<std::string> whole;
    ppt::GetXMLValues(open, close, whole, text);
    if (tsy::templates::ValueOf(element, text) != ppt::GetXMLValue(open, close, text) ||
        tsy::templates::ValuesOf(element, text) != whole) {
      std::abort();
    }
  }

  tsy::TemplateButtonStates states;
  states.LoadPlayerTemplateXML(text);
  if (states.GetTemplateBGColor().empty()) std::abort();

  tsy::templates::MigrationModel model;
  model.ParseTemplateText(text);
  if (model.RuleDepthExceeded() || model.MaxRuleDepth() > tsy::templates::kRuleDepthLimit) {
    std::abort();
  }
  plx::MemorySettingsStore settings;
  const std::string written = model.TemplateText(settings);
  if (!written.starts_with("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") ||
      !written.ends_with("</playerproperties>")) {
    std::abort();
  }
  tsy::templates::MigrationModel again;
  again.ParseTemplateText(written);
  if (again.RuleDepthExceeded()) std::abort();
  return 0;
}
