// A presentation for the wizards' tests: a deck made with the builder and
// saved as a .pptx, a slide in view, the settings and secrets in memory, a
// scripted prompter, an add-in folder of its own, and movie files written by
// the test (a SWF header of a given frame size, an FLV with a picture size).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "authoring/core/testing/author_world.h"
#include "authoring/wizards/slide_objects.h"
#include "platform/base/paths.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/ppt/tags.h"
#include "platform/secrets/secrets.h"
#include "platform/settings/settings.h"
#include "platform/ui/scripted_prompter.h"

namespace authoring::wizards::testing {

namespace fs = std::filesystem;

inline void WriteBytes(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// An uncompressed SWF of one empty frame whose frame rectangle is 0, right,
// 0, bottom twips.
inline std::string SwfBytes(std::int32_t right, std::int32_t bottom) {
  std::vector<bool> bits;
  auto put = [&](std::uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) bits.push_back((v >> i) & 1);
  };
  int nbits = 2;
  while (nbits < 31 && ((std::int64_t{1} << (nbits - 1)) <= std::max(right, bottom))) ++nbits;
  put(static_cast<std::uint32_t>(nbits), 5);
  for (std::int32_t v : {0, right, 0, bottom}) put(static_cast<std::uint32_t>(v), nbits);
  std::string rect;
  for (std::size_t i = 0; i < bits.size(); i += 8) {
    std::uint8_t byte = 0;
    for (std::size_t j = 0; j < 8; ++j)
      byte = static_cast<std::uint8_t>((byte << 1) | (i + j < bits.size() && bits[i + j]));
    rect += static_cast<char>(byte);
  }
  std::string body = rect + std::string("\x00\x0C\x01\x00", 4) + std::string(2, '\0');
  std::string out = "FWS";
  out += '\x08';
  const std::uint32_t length = static_cast<std::uint32_t>(8 + body.size());
  for (int i = 0; i < 4; ++i) out += static_cast<char>((length >> (8 * i)) & 0xFF);
  return out + body;
}

// An FLV whose first video tag (Sorenson H.263, QVGA) gives 320 x 240.
inline std::string FlvBytes(bool withVideo = true) {
  auto be = [](std::string& out, std::uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  std::string out = "FLV";
  out += '\x01';
  out += '\x05';
  be(out, 9, 4);
  // Picture start code (17 bits), version 0, temporal reference 0, size 5 (QVGA).
  const std::string h263 = std::string("\x22\x00\x00\x80\x02\x80\x00\x00", 8);
  const std::string audio = std::string("\x2A\x00\x00\x00", 4);
  const std::string& body = withVideo ? h263 : audio;
  be(out, 0, 4);
  out += static_cast<char>(withVideo ? 9 : 8);
  be(out, static_cast<std::uint32_t>(body.size()), 3);
  be(out, 0, 3);
  out += '\0';
  be(out, 0, 3);
  out += body;
  be(out, static_cast<std::uint32_t>(11 + body.size()), 4);
  return out;
}

class WizardWorld : public ::authoring::testing::DeckWorld {
 public:
  WizardWorld() : DeckWorld("wizards") { fs::create_directories(AddIn()); }

  // A deck of n slides saved as <root>/deck/deck.pptx, slide 1 in view.
  ppt::Presentation& Deck(int slides = 2, double width = 720, double height = 540) {
    ppt::PresentationBuilder b(*app);
    b.Size(width, height);
    for (int i = 0; i < slides; ++i) b.Slide().Rect(10, 10, 50, 40);
    UseDeck(b.Build(), Root() / "deck" / "deck.pptx");
    if (slides > 0) Show(1);
    return *deck;
  }
  void Show(int index) { app->ActiveWindow()->View().GotoSlide(index); }
  ppt::Slide& SlideAt(int index) { return *deck->Slides().Item(index); }
  void Select(const ppt::ShapePtr& shape) {
    app->ActiveWindow()->Selection().SelectShapes({shape}, true);
  }
  // The deck saved and read back from its file.
  ppt::PresentationPtr SavedAndReread() {
    deck->Save();
    auto other = ppt::Application::Create();
    pptx::InstallFileHandler(*other);
    keep_.push_back(other);
    return other->PresentationsOpen(deck->FullName());
  }

  fs::path Root() const { return dir.path(); }
  fs::path AddIn() const { return Root() / "addin"; }
  fs::path ProjectFolder() const { return Root() / "deck" / "deck"; }
  fs::path Swf(const std::string& name, std::int32_t right, std::int32_t bottom) {
    const fs::path p = Root() / "movies" / name;
    WriteBytes(p, SwfBytes(right, bottom));
    return p;
  }
  fs::path Flv(const std::string& name, bool withVideo = true) {
    const fs::path p = Root() / "movies" / name;
    WriteBytes(p, FlvBytes(withVideo));
    return p;
  }
  // A small PNG picture in the add-in folder.
  void Picture(const std::string& name) {
    static const unsigned char png[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
        0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x08,
        0xD7, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xDD, 0x8D,
        0xB0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    WriteBytes(AddIn() / name, std::string(reinterpret_cast<const char*>(png), sizeof png));
  }

  WizardServices Services(bool editMode = false) {
    WizardServices s;
    s.app = app;
    s.settings = &settings;
    s.prompter = &prompter;
    s.secrets = &secrets;
    s.addinFolder = AddIn();
    s.editMode = editMode;
    return s;
  }
  void Set(std::string_view key, std::string_view value) {
    settings.SaveSetting("Tessaly Plexivo", "Options", key, value);
  }
  std::string Setting(std::string_view key) {
    return settings.GetSetting("Tessaly Plexivo", "Options", key, "");
  }
  // The message texts asked so far.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& q : prompter.Questions())
      if (q.kind == plx::PromptQuestion::Kind::Message) out.push_back(q.text);
    return out;
  }

  plx::MemorySecretStore secrets;

 private:
  std::vector<std::shared_ptr<ppt::Application>> keep_;
};

// Tags of a shape in their order, as name and value.
inline std::vector<std::pair<std::string, std::string>> TagsOf(const ppt::Shape& shape) {
  std::vector<std::pair<std::string, std::string>> out;
  const ppt::Tags& tags = shape.Tags();
  for (int i = 1; i <= tags.Count(); ++i) out.emplace_back(tags.Name(i), tags.Value(i));
  return out;
}

}  // namespace authoring::wizards::testing
