// What the store's tests share: a temporary folder with a work folder in it,
// a store whose notices are kept for the test to read, WAV files made byte by
// byte, and the samples a document holds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/store/block_store.h"
#include "audio/store/file_utils.h"
#include "audio/store/wave_document.h"
#include "platform/base/paths.h"

namespace audio::testing {

namespace fs = std::filesystem;

inline void PutLe(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A chunk: id, 32-bit size, data, pad byte when the size is odd.
inline std::string Chunk(std::string_view id, std::string_view data) {
  std::string out(id);
  PutLe(out, static_cast<std::uint32_t>(data.size()), 4);
  out.append(data);
  if (data.size() % 2) out.push_back('\0');
  return out;
}

inline std::string FmtData(int tag, int channels, int rate, int bits) {
  std::string f;
  PutLe(f, static_cast<std::uint32_t>(tag), 2);
  PutLe(f, static_cast<std::uint32_t>(channels), 2);
  PutLe(f, static_cast<std::uint32_t>(rate), 4);
  PutLe(f, static_cast<std::uint32_t>(rate * channels * bits / 8), 4);
  PutLe(f, static_cast<std::uint32_t>(channels * bits / 8), 2);
  PutLe(f, static_cast<std::uint32_t>(bits), 2);
  return f;
}

// Sample values as a document holds them (8-bit: -128 .. 127), interleaved,
// as the data of a PCM file.
inline std::string PcmData(int bits, const std::vector<std::int16_t>& values) {
  std::string d;
  for (std::int16_t v : values) {
    if (bits == 8)
      d.push_back(static_cast<char>(v + 128));
    else
      PutLe(d, static_cast<std::uint16_t>(v), 2);
  }
  return d;
}

// RIFF + WAVE around chunks, the RIFF size as it should be.
inline std::string Riff(const std::string& chunks) {
  std::string out = "RIFF";
  PutLe(out, static_cast<std::uint32_t>(4 + chunks.size()), 4);
  out += "WAVE";
  out += chunks;
  return out;
}

// A canonical PCM WAV.
inline std::string Wave(int channels, int rate, int bits, const std::vector<std::int16_t>& values) {
  return Riff(Chunk("fmt ", FmtData(1, channels, rate, bits)) +
              Chunk("data", PcmData(bits, values)));
}

// n frames of a recognisable pattern (every sample differs from its neighbours).
inline std::vector<std::int16_t> Pattern(std::size_t n, int bits, int seed = 1) {
  std::vector<std::int16_t> v(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::int64_t x = static_cast<std::int64_t>(i) * 7919 + seed * 104729;
    v[i] = bits == 8 ? static_cast<std::int16_t>(x % 256 - 128)
                     : static_cast<std::int16_t>(x % 65536 - 32768);
  }
  return v;
}

inline std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteAll(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class StoreTest : public ::testing::Test {
 public:
  void SetUp() override {
    plx::Result<WorkFolder> work = WorkFolder::Make(dir_.path());
    ASSERT_TRUE(work) << work.Reason();
    work_ = std::move(*work);
    MakeStore(10'000'000);
  }

  void MakeStore(std::int64_t budget, StoreMode mode = StoreMode::Editor) {
    StoreOptions options;
    options.mode = mode;
    options.workFolder = work_.Path();
    options.memorySizeToUse = budget;
    options.notify = Keeper();
    store_ = std::make_unique<BlockStore>(options);
  }

  BlockStore& store() { return *store_; }
  const fs::path& work() const { return work_.Path(); }
  fs::path Path(const std::string& name) const { return dir_.path() / name; }
  fs::path Write(const std::string& name, std::string_view bytes) const {
    WriteAll(Path(name), bytes);
    return Path(name);
  }

  // What a store hands its owner goes into notices_.
  std::function<void(const StoreNotice&)> Keeper() {
    return [this](const StoreNotice& n) { notices_.push_back(n); };
  }
  // Texts of the notices the store handed over so far.
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const StoreNotice& n : notices_) texts.push_back(n.text);
    return texts;
  }

  // Every sample of a channel (1 left, 2 right) through the document's reads.
  static std::vector<std::int16_t> Samples(FileMemoClass& doc, int channel) {
    std::vector<std::int16_t> l, r;
    const std::int32_t n = channel == 1 ? doc.WaveINosL() : doc.WaveINosR();
    if (n == 0) return {};
    EXPECT_TRUE(doc.QuickBuffGet(1, n, channel, l, r));
    return channel == 1 ? l : r;
  }

  // The blocks of a list tile 1 .. length exactly, whatever their order.
  void ExpectTiles(const BlockList& list, std::int32_t length) {
    std::vector<std::pair<std::int32_t, std::int32_t>> spans;
    for (std::int32_t b : list) {
      const AudioBlock& block = store().Block(b);
      ASSERT_NE(block.BlockKind, Kind::Free) << "block " << b;
      ASSERT_GT(block.SampleCount, 0) << "block " << b;
      spans.emplace_back(block.FirstPos, block.SampleCount);
    }
    std::sort(spans.begin(), spans.end());
    std::int64_t next = 1;
    for (auto [first, count] : spans) {
      EXPECT_EQ(first, next) << "a gap or an overlap before position " << first;
      next = static_cast<std::int64_t>(first) + count;
    }
    EXPECT_EQ(next, static_cast<std::int64_t>(length) + 1);
  }

  plx::TempDir dir_{"audio-store"};
  WorkFolder work_;
  std::vector<StoreNotice> notices_;
  std::unique_ptr<BlockStore> store_;
};

}  // namespace audio::testing
