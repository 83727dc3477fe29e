// A playback server started as the editor starts it, with the virtual sink
// (or ALSA's null device), and a recorder of its events.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PlayDll/client/play_client.h"
#include "PlayDll/tests/tone_document.h"
#include "platform/base/paths.h"

namespace playdll::testing {

using plx::S_OK;

// Keeps each event in order of arrival, so tests can compare whole sequences as well as look for
// one text.
struct Recorder final : PlayDllEvents {
  std::vector<std::pair<std::string, std::string>> events;
  void MsgBoxOb(const std::string& Msg, const std::string& Ttl) override {
    events.emplace_back(Msg, Ttl);
  }
  // The status texts, in order; the messages as "message: text | title".
  std::vector<std::string> Said() const {
    std::vector<std::string> out;
    // The message "S2" marks a status event, whose text is in the title.
    for (const auto& [msg, ttl] : events)
      out.push_back(msg == "S2" ? ttl : "message: " + msg + " | " + ttl);
    return out;
  }
  // Matches a whole entry, not part of one, so a message box needs its full "message: text |
  // title" form.
  bool Saw(const std::string& text) const {
    const std::vector<std::string> all = Said();
    return std::find(all.begin(), all.end(), text) != all.end();
  }
};

// Joins bytes in pairs, low byte first; an odd last byte is dropped and a file that cannot be
// opened gives no samples. The casts to unsigned char prevent sign extension: bytes 0x80 0x01 give
// 384, where a signed low byte would give -128.
inline std::vector<std::int16_t> ReadRaw(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> out(bytes.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  return out;
}

// The files a process holds open (what /proc shows).
inline std::vector<std::string> OpenFiles(pid_t pid) {
  std::vector<std::string> out;
  const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    // A descriptor may close between the listing and this read. The error code then leaves its
    // target empty instead of throwing.
    std::error_code ec;
    out.push_back(e.path().filename().string() + " " +
                  std::filesystem::read_symlink(e.path(), ec).string());
  }
  return out;
}

// Owns one server client, its event recorder and the folder for the heard samples. Tests call
// SwitchOn, then Load, then play through Client and move time with Advance.
class ServerFixture {
 public:
  // sink: "virtual" (a file of this fixture), or a sink text as it stands.
  explicit ServerFixture(const std::string& engines = "", const std::string& sink = "virtual")
      : out_("playdll-heard") {
    PlayClientOptions options;
    options.program = PLAYD_BIN;
    options.sink = sink == "virtual" ? "virtual:" + Heard().string() : sink;
    options.engines = engines;
    plx::Result<std::unique_ptr<PlayDllClass>> client = PlayDllClass::Create(options);
    // The ASSERT macros cannot be used in a constructor, so a failed start is thrown.
    if (!client) throw std::runtime_error(client.Reason());
    client_ = std::move(*client);
    client_->Advise(&rec_);
  }

  PlayDllClass& Client() { return *client_; }
  Recorder& Events() { return rec_; }
  std::filesystem::path Heard() const { return out_.path() / "heard.raw"; }
  // Has samples only with the "virtual" sink, as other sink texts do not write to this fixture's
  // file.
  std::vector<std::int16_t> HeardSamples() const { return ReadRaw(Heard()); }

  // The editor's start-up: budget, the client check, folders, the driver on.
  std::int32_t SwitchOn(const ToneDocument& doc, bool setConfig = true) {
    EXPECT_EQ(client_->MemorySizeToUse(10'000'000), S_OK);
    if (setConfig) {
      bool accepted = false;
      EXPECT_EQ(client_->SetConfig(0, accepted), S_OK);
      EXPECT_TRUE(accepted);
    }
    EXPECT_EQ(client_->AppTmpDir(doc.WorkFolder().string()), S_OK);
    EXPECT_EQ(client_->AllowTrackFolder(doc.TrackFolder().string()), S_OK);
    EXPECT_EQ(client_->LoopPlayON(false), S_OK);
    // Passed by reference: the value after the call is the engine chosen, which the listener tests
    // expect to be 1 for "stream" and 2 for "waveout".
    std::int32_t engine = 1;
    EXPECT_EQ(client_->DxObj(engine), S_OK);
    return engine;
  }

  void Load(const ToneDocument& doc) {
    // A failed ASSERT leaves only this function, so the calling test carries on unless it checks
    // for fatal failures.
    ASSERT_EQ(client_->WriteWaveMemo(16, doc.Channels(), doc.Rate(), doc.Frames(), doc.ArrayL(),
                                     doc.ArrayR()),
              S_OK)
        << client_->LastError();
  }

  void Advance(std::int32_t ms) {
    ASSERT_EQ(client_->AdvanceClock(ms), S_OK) << client_->LastError();
  }

  std::int32_t Position() {
    // Starts at -1 so that a call that fails without setting it cannot pass for a real position.
    std::int32_t p = -1;
    EXPECT_EQ(client_->PlayCurrentPosition(p), S_OK);
    return p;
  }

  std::int32_t State() {
    // The listener tests see 0 when stopped, 1 playing, 2 playing in a loop and 3 paused.
    std::int32_t s = -1;
    EXPECT_EQ(client_->PlayRunningDx7State(s), S_OK);
    return s;
  }

 private:
  // Members are destroyed in reverse order, so the client goes first, while the recorder it was
  // given and the folder still exist. Keep client_ last.
  plx::TempDir out_;
  Recorder rec_;
  std::unique_ptr<PlayDllClass> client_;
};

}  // namespace playdll::testing
