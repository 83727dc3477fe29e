// Scanning stays linear: a 1 MB template read by the publish's reader and
// migrated (read into the model and written), each well under 50 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/templates/button_states.h"
#include "engine/templates/default_template.h"
#include "engine/templates/migration_model.h"
#include "platform/settings/settings.h"

namespace {

// A template grown to about 1 MB by module items the readers skip and a long
// custom text, so every walk covers the whole text.
std::string Grown(std::string text) {
  std::string items;
  while (items.size() < 900'000) {
    items +=
        "<item><id> 999 </id><enabled>true</enabled><title>Extra</title><author> Tessaly "
        "</author><labeltext>X</labeltext><messages><title>T</title></messages></item>\r\n";
  }
  text.insert(text.find("</modules>"), items);
  text.insert(text.find("</searchresults>"), std::string(100'000, 'r'));
  return text;
}

void BM_ReadOneMegabyteTemplate(benchmark::State& st) {
  const std::string text = Grown(tsy::templates::DefaultTemplateText());
  for (auto _ : st) {
    tsy::TemplateButtonStates s;
    s.LoadPlayerTemplateXML(text);
    benchmark::DoNotOptimize(s.IsSendLinkPanelEnabled());
  }
  st.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadOneMegabyteTemplate)->Unit(benchmark::kMillisecond);

void BM_MigrateOneMegabyteTemplate(benchmark::State& st) {
  // The older layout: the current one with its outline tabs in the old form.
  std::string text = Grown(tsy::templates::DefaultTemplateText());
  text.insert(text.find("</outlinepanel>"),
              "<messages><taboutline>Contents</taboutline></messages>");
  plx::MemorySettingsStore settings;
  for (auto _ : st) {
    tsy::templates::MigrationModel m;
    m.ParseTemplateText(text);
    benchmark::DoNotOptimize(m.TemplateText(settings));
  }
  st.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_MigrateOneMegabyteTemplate)->Unit(benchmark::kMillisecond);

}  // namespace
