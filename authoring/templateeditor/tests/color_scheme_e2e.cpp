// Where a scheme made in the Color Schemes dialog lands: the scheme file in
// the library, the template saved with it, and the presentation published
// with that template by `plexivo publish --template`, played in the browser
// as a viewer opens it: the page around the player takes the scheme's page
// background, and Ruffle has nothing to complain about.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>

#include "authoring/core/testing/author_world.h"
#include "authoring/templateeditor/color_page_model.h"
#include "authoring/templateeditor/color_scheme_dialog_model.h"
#include "engine/templates/scan.h"
#include "platform/base/paths.h"
#include "platform/base/textfile.h"
#include "platform/process/fake_process.h"
#include "platform/process/process.h"
#include "platform/settings/settings.h"
#include "platform/ui/scripted_prompter.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/host/host_movie.h"

namespace authoring {
namespace {

namespace fs = std::filesystem;

// The build's data folder with its own template and scheme libraries: every
// other entry linked.
fs::path DataCopy(const fs::path& root) {
  const fs::path data =
      fs::path(PLEXIVO_BIN).parent_path().parent_path() / "share" / "tessaly-plexivo";
  const fs::path copy = root / "data";
  fs::create_directories(copy);
  for (const auto& e : fs::directory_iterator(data)) {
    const std::string name = e.path().filename().string();
    if (name == "templates" || name == "color schemes") {
      fs::copy(e.path(), copy / name, fs::copy_options::recursive);
    } else {
      fs::create_symlink(e.path(), copy / name);
    }
  }
  return copy;
}

// The dialog as the author uses it: the page background and the panel
// background changed in the colour panel, "New..." as "Corporate", OK.
class AuthorAtTheDialog : public ColorSchemeDialogOpener {
 public:
  AuthorAtTheDialog(ColorSchemeDialogServices services) : services_(std::move(services)) {}
  ScreenSize Screen() const override { return {1280, 1024}; }
  SchemeDialogResult Open(const SchemeDialogRequest& request) override {
    ColorSchemeDialogModel dialog(services_, request.schemeXML);
    dialog.Start();  // no player: the entry is shown at once
    dialog.EditValue("htmlBgColor", "0x336699");
    dialog.EditValue("backgroundColor1", "0x225588");
    dialog.New();
    return {dialog.Ok(), dialog.Result()};
  }

 private:
  ColorSchemeDialogServices services_;
};

// Pixels of a picture within 12 of the colour in each channel.
std::size_t PixelsNear(const std::string& png, int r, int g, int b) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, png.c_str())) return 0;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return 0;
  std::size_t n = 0;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
    n +=
        std::abs(rgb[i] - r) < 12 && std::abs(rgb[i + 1] - g) < 12 && std::abs(rgb[i + 2] - b) < 12;
  return n;
}

TEST(SchemeLanding, ASchemeMadeInTheDialogColoursThePublishedPage) {
  authoring::testing::AuthorWorld world("scheme-e2e");
  auto& [root, settings, prompter] = world;
  const fs::path data = DataCopy(root.path());
  plx::FakeProcessRunner runner;
  TemplateEditorServices s;
  s.settings = &settings;
  s.prompter = &prompter;
  s.library.settings = &settings;
  s.library.addInFolder = [&data] { return data; };
  s.addInFolder = data;
  s.runner = &runner;
  TemplateEditorModel editor(s);
  editor.LoadTemplates("Corporate Communications");

  ColorSchemeDialogServices schemeServices;
  schemeServices.settings = &settings;
  schemeServices.prompter = &prompter;
  schemeServices.library = s.library;
  AuthorAtTheDialog author(schemeServices);
  ColorPageModel page(editor, author, &settings);
  // Not over the template's own scheme: a new one.
  prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::No));
  prompter.Queue(plx::PromptAnswer::Text("Corporate"));
  page.EditSchemes();
  ASSERT_EQ(editor.Presets()[1], "Assigned: Corporate");
  ASSERT_TRUE(editor.Dirty());
  prompter.Queue(plx::PromptAnswer::Text("Brand"));
  editor.SaveAs();
  ASSERT_EQ(editor.LastProfile(), "Brand");
  EXPECT_TRUE(prompter.Mismatches().empty());

  // The scheme file: UTF-16 with its mark, named in schemename.
  const auto bytes = plx::ReadFileBytes(data / "color schemes" / "Corporate.xml");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->substr(0, 2), "\xff\xfe");
  const std::string scheme = plx::DecodeTextBytes(*bytes);
  EXPECT_EQ(tsy::templates::ValueOf("schemename", scheme), "Corporate");
  EXPECT_EQ(tsy::templates::ValueOf("htmlBgColor", scheme), "0x336699");
  // The template, read back by the engine's reader.
  const plx::Result<std::string> saved =
      tsy::templates::ReadTemplateText(data / "templates" / "Brand.xml");
  ASSERT_TRUE(saved) << saved.Reason();
  EXPECT_EQ(tsy::templates::ValueOf("schemename", *saved), "Corporate");
  EXPECT_EQ(tsy::templates::ValueOf("htmlBgColor", *saved), "0x336699");
  EXPECT_EQ(tsy::templates::ValueOf("backgroundColor1", *saved), "0x225588");

  // Published from the command line with that template.
  fs::copy_file(fs::path(PLX_SOURCE_DIR) / "samples" / "sample.pptx", root.path() / "deck.pptx");
  plx::ProcessRequest r;
  r.argv = {PLEXIVO_BIN, "publish", "deck.pptx",  "--out", "site",
            "--title",   "Branded", "--template", "Brand"};
  r.workingDir = root.path();
  r.env = {{"XDG_CONFIG_HOME", (root.path() / "config").string()},
           {"HOME", root.path().string()},
           {"PLX_DATA_DIR", data.string()}};
  r.timeLimit = std::chrono::minutes(3);
  const plx::ProcessResult published = plx::LinuxProcessRunner().Run(r);
  ASSERT_TRUE(published.Succeeded()) << published.err;
  const fs::path folder = root.path() / "site" / "Branded";
  const std::string pageText = plx::ReadTextFile(folder / "player.html").value_or("");
  EXPECT_NE(pageText.find("336699"), std::string::npos);

  std::string why;
  if (!e2e::Available(&why)) GTEST_SKIP() << why;
  e2e::Movie m;
  m.swfPath = "player.html";
  m.serveCommand = {PLEXIVO_BIN, "view", folder.string(), "--no-open"};
  m.runSeconds = 60;
  m.finishOn = "tsySlideFinished";
  m.snapOn = "tsySlideFinished";
  const std::vector<e2e::Result> results = e2e::Run({m});
  ASSERT_EQ(results.size(), 1u);
  const e2e::Result& played = results[0];
  ASSERT_TRUE(played.loaded) << played.error;
  EXPECT_TRUE(e2e::Complaints(played).empty()) << ::testing::PrintToString(e2e::Complaints(played));
  const auto snap = played.snaps.find("1");
  ASSERT_NE(snap, played.snaps.end()) << ::testing::PrintToString(played.traces);
  // The player's panels in the scheme's colours. (The player fills the
  // window: the page's own colour, above, is the ground only until it draws.)
  EXPECT_GT(PixelsNear(snap->second, 0x22, 0x55, 0x88), 1000u) << snap->second;
}

}  // namespace
}  // namespace authoring
