/*
 * Exercises loading PCM wave files into a document, editing it there and writing it back, with
 * results compared byte for byte against files built in memory. Most tests follow one path: bytes
 * are written to disk, OpenSaveClass fills a FileMemoClass, samples or blocks are inspected, and a
 * second file is written and read back. The document and the loader share the fixture's store, so
 * block counts, memory use and file use are checked there. Loading leaves samples in the source
 * file, which is why several tests change, overwrite or remove that file afterwards. The last two
 * tests drive the chunk walk directly on byte sources, without a document.
 */
#include "audio/store/wave_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "audio/store/tests/store_fixture.h"
#include "audio/store/wav_format.h"

namespace audio::testing {
namespace {

class WaveFilesTest : public StoreTest {
 public:
  // The document's samples interleaved as a file holds them.
  std::vector<std::int16_t> Interleaved(FileMemoClass& doc) {
    // Channel 1 is the left or mono channel. The loop below indexes the right channel by the left
    // one's length, so both must be equally long.
    const std::vector<std::int16_t> l = Samples(doc, 1);
    if (doc.WavFmtChannel() == 1) return l;
    const std::vector<std::int16_t> r = Samples(doc, 2);
    std::vector<std::int16_t> out;
    for (std::size_t i = 0; i < l.size(); ++i) out.insert(out.end(), {l[i], r[i]});
    return out;
  }

  std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
      names.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before they are compared
    // with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(WaveFilesTest, RoundTripsAreBitExact) {
  struct Case {
    int channels, bits, rate;
    std::size_t frames;
  };
  // 600,000 mono 16-bit frames make two blocks; the 8-bit mono block holds
  // twice as many frames as the 16-bit one.
  const Case cases[] = {{2, 16, 44100, 300'001},
                        {1, 16, 22050, 600'000},
                        {1, 8, 11025, 1'100'000},
                        {2, 8, 8000, 7},
                        {1, 16, 1000, 1}};
  // The store outlives each case while the document does not, so the zero memory check further
  // down also needs the previous case's blocks to be gone.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.channels) + "ch " + std::to_string(c.bits) + "bit");
    const std::vector<std::int16_t> values = Pattern(c.frames * c.channels, c.bits, c.channels);
    const std::string bytes = Wave(c.channels, c.rate, c.bits, values);
    const fs::path in = Write("in.wav", bytes);
    FileMemoClass doc(store());
    OpenSaveClass files(store());
    ASSERT_TRUE(files.FileLoadWave(doc, in.string()));
    EXPECT_EQ(doc.WavFmtChannel(), c.channels);
    EXPECT_EQ(doc.WavFmtBits(), c.bits);
    EXPECT_EQ(doc.WavFmtFreq(), c.rate);
    EXPECT_EQ(doc.WavWaveINos(), static_cast<std::int32_t>(c.frames));
    // This has to come before Interleaved, which reads the samples and so brings blocks into
    // memory.
    EXPECT_EQ(store().MemoryBytes(), 0) << "loading reads no sample";
    EXPECT_EQ(Interleaved(doc), values);
    const fs::path out = Path("out.wav");
    ASSERT_TRUE(files.FileWriteWave(doc, out.string()));
    // Comparing the whole file pins the header as well as the samples.
    EXPECT_EQ(ReadAll(out), bytes);
    // The streamed front() is evaluated on failure alone, so an empty message list does no harm
    // here.
    EXPECT_TRUE(Messages().empty()) << Messages().front();
  }
}

TEST_F(WaveFilesTest, AStereoFileIsCutIntoPairedSpans) {
  // 600,000 frames at 262,144 per block give two full blocks and one of 75,712 frames, hence three
  // per channel.
  const std::vector<std::int16_t> values = Pattern(2 * 600'000, 16);
  const fs::path in = Write("st.wav", Wave(2, 44100, 16, values));
  FileMemoClass doc(store());
  OpenSaveClass files(store());
  ASSERT_TRUE(files.FileLoadWave(doc, in.string()));
  // 16-bit stereo: BlockSamples / 2 frames per block.
  ASSERT_EQ(doc.LeftBlocks().size(), 3u);
  ASSERT_EQ(doc.RightBlocks().size(), 3u);
  EXPECT_EQ(store().StereoPairs().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const AudioBlock& l = store().Block(doc.LeftBlocks()[i]);
    const AudioBlock& r = store().Block(doc.RightBlocks()[i]);
    EXPECT_EQ(l.BlockKind, Kind::Original);
    // File positions count from 1, so the first sample after the 44-byte header is at 45. A stereo
    // 16-bit frame takes 4 bytes, which puts the second left block at 45 + 1,048,576 = 1,048,621.
    EXPECT_EQ(l.FilePos, 45 + static_cast<std::int32_t>(i) * 262144 * 4);
    // The right sample follows the 2 bytes of the left one in each frame.
    EXPECT_EQ(r.FilePos, l.FilePos + 2);
    EXPECT_EQ(l.SampleCount, r.SampleCount);
  }
  // Each block counts as one use of the source file: three left and three right.
  EXPECT_EQ(store().OrgFile(doc.OrgRoFileInUse()).UseCount, 6);
  // Reading one channel for an edit brings its partner in with the same read.
  std::vector<std::int16_t> l, r;
  ASSERT_TRUE(doc.WaveCollectBuff(1, 10, 1, l, r));
  // Two channels of 262,144 samples at 2 bytes each make 1,048,576 bytes, so the other two pairs
  // are still unread although ten samples were asked for.
  EXPECT_EQ(store().MemoryBytes(), 2 * 2 * 262144);
}

TEST_F(WaveFilesTest, PartsAndChannelsAreWrittenAsAsked) {
  // Right samples are the negated left ones, so a swapped or mixed channel shows at once.
  const std::vector<std::int16_t> values{1, -1, 2, -2, 3, -3, 4, -4};
  const fs::path in = Write("st.wav", Wave(2, 8000, 16, values));
  FileMemoClass doc(store());
  OpenSaveClass files(store());
  ASSERT_TRUE(files.FileLoadWave(doc, in.string()));
  struct Case {
    // Positions count from 1 and both ends are included, so 2 to 3 is two frames. Channel 0 writes
    // the document's stereo pair, 1 the left and 2 the right as a mono file.
    std::int32_t from, to, chn;
    std::string expected;
  };
  const Case cases[] = {
      {2, 3, 0, Wave(2, 8000, 16, {2, -2, 3, -3})},
      {1, 4, 1, Wave(1, 8000, 16, {1, 2, 3, 4})},
      {1, 4, 2, Wave(1, 8000, 16, {-1, -2, -3, -4})},
      {4, 4, 2, Wave(1, 8000, 16, {-4})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chn);
    const fs::path out = Path("part.wav");
    ASSERT_TRUE(files.FileWriteWavePart(doc, c.from, c.to, c.chn, out.string()));
    EXPECT_EQ(ReadAll(out), c.expected);
  }
  // The first range ends one past the four frames, the second runs backwards.
  for (auto [from, to] : {std::pair{1, 5}, std::pair{3, 2}}) {
    const plx::Status s = files.FileWriteWavePart(doc, from, to, 0, Path("bad.wav").string());
    EXPECT_EQ(s.Reason(),
              "cannot write " + Path("bad.wav").string() + ": invalid selection to save selected");
  }
  // A refused selection must not leave even an empty file behind.
  EXPECT_FALSE(fs::exists(Path("bad.wav")));
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

TEST_F(WaveFilesTest, AMixOfSpansAndChangedBlocksIsWrittenAsTheDocumentHoldsIt) {
  for (int bits : {16, 8}) {
    SCOPED_TRACE(bits);
    // 700,000 frames spread each channel over several blocks at either sample width, so the
    // written file has to be joined from blocks in different states.
    std::vector<std::int16_t> values = Pattern(2 * 700'000, bits);
    const fs::path in = Write("mix.wav", Wave(2, 22050, bits, values));
    FileMemoClass doc(store());
    OpenSaveClass files(store());
    ASSERT_TRUE(files.FileLoadWave(doc, in.string()));
    // One channel of one span changed (its partner stays a span), a stretch
    // of the other channel deleted and inserted again from silence.
    BlockCarrBuffClass l(store()), r(store());
    doc.WaveCollectData(300'000, 300'009, 2, l, r);
    // Between this delete and the insert below, the right channel is 10 samples shorter than the
    // left. The insert at the same position makes them equal again before the write.
    ASSERT_TRUE(doc.WaveDataDelete(300'000, 2, 10, "Cut", false));
    BlockCarrBuffClass quiet(store()), none(store());
    quiet.ReDimSize(10);
    ASSERT_TRUE(doc.WaveDataInsert(300'000, 2, none, quiet, "Cut", true));
    std::vector<std::int16_t> one{1}, none2;
    EXPECT_TRUE(doc.WaveCollectBuff(5, 5, 1, one, none2));  // loads the left block holding 5
    for (std::int32_t b : doc.LeftBlocks())
      if (store().Block(b).FirstPos == 1) {
        // The block is moved to a buffer before its samples are changed; its right partner is left
        // alone, so the writer meets a pair in two different states.
        store().MoveBlockToBuffer(b);
        // The block starts at position 1, so index 4 is position 5. In the interleaved values that
        // left sample sits at 2 * 4 = 8.
        store().MutableBlock(b).Samples[4] = 42;
      }
    values[2 * 4] = 42;
    // Positions 300,000 to 300,009 are the zero-based frames 299,999 to 300,008, and the right
    // sample of frame i is at 2i + 1.
    for (std::size_t i = 300'000 - 1; i < 300'009; ++i) values[2 * i + 1] = 0;
    ASSERT_TRUE(files.FileWriteWave(doc, Path("mix-out.wav").string()));
    EXPECT_EQ(ReadAll(Path("mix-out.wav")), Wave(2, 22050, bits, values));
  }
}

TEST_F(WaveFilesTest, EightBitValuesAreWrittenAsUnsignedBytes) {
  FileMemoClass doc(store());
  doc.WavFmtChannel(1);
  doc.WavFmtBits(8);
  doc.WavFmtFreq(8000);
  const std::int32_t b = store().NewBlock(3, Kind::Memory);
  // In memory 8-bit samples are signed and centred on 0, while the file stores them with 128
  // added: -128 becomes 0x00, 0 becomes 0x80 and 127 becomes 0xff.
  store().MutableBlock(b).Samples = {-128, 0, 127};
  store().MutableBlock(b).FirstPos = 1;
  BlockCarrBuffClass l(store()), r(store());
  l.BuffBlocksPutFresh({b});
  ASSERT_TRUE(doc.WaveDataInsert(1, 1, l, r, "", true));
  OpenSaveClass files(store());
  ASSERT_TRUE(files.FileWriteWave(doc, Path("u8.wav").string()));
  const std::string bytes = ReadAll(Path("u8.wav"));
  // The explicit length is needed because the literal begins with a zero byte and would otherwise
  // be taken as empty. Since substr runs to the end of the file, this also pins that no pad byte
  // follows the three data bytes.
  EXPECT_EQ(bytes.substr(44), std::string("\x00\x80\xff", 3));
}

TEST_F(WaveFilesTest, SavingOverItsOwnSourceWritesTheDocumentAndKeepsIt) {
  const std::vector<std::int16_t> values = Pattern(700'000, 16);
  const fs::path file = Write("track1.wav", Wave(1, 22050, 16, values));
  FileMemoClass doc(store());
  OpenSaveClass files(store());
  ASSERT_TRUE(files.FileLoadWave(doc, file.string()));
  // Removes positions 100,001 to 600,000, which is the zero-based range 100,000 up to but not
  // including 600,000 erased from the expected values below.
  ASSERT_TRUE(doc.WaveDataDelete(100'001, 1, 500'000, "Cut", true));
  std::vector<std::int16_t> edited = values;
  edited.erase(edited.begin() + 100'000, edited.begin() + 600'000);
  // The target is the very file the document's unread samples lie in, so the writer has to read
  // from it while producing its replacement.
  ASSERT_TRUE(files.FileWriteWave(doc, file.string()));
  EXPECT_EQ(ReadAll(file), Wave(1, 22050, 16, edited));
  // The document (and its undo) still hold their own samples.
  EXPECT_EQ(Samples(doc, 1), edited);
  // Undo brings back 500,000 samples that the new file on disk no longer contains, so the old
  // contents must still be reachable through the store.
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(Samples(doc, 1), values);
  // The folder holds the store's work folder and the track; a leftover temporary file would show
  // up as a third name.
  EXPECT_EQ(FilesIn(dir_.path()),
            (std::vector<std::string>{work().filename().string(), "track1.wav"}));
}

TEST_F(WaveFilesTest, AFailedWriteLeavesTheOldFileWhole) {
  const fs::path source = Write("source.wav", Wave(1, 8000, 16, {1, 2, 3, 4}));
  FileMemoClass doc(store());
  OpenSaveClass files(store());
  ASSERT_TRUE(files.FileLoadWave(doc, source.string()));
  const std::string old = Wave(1, 8000, 16, {9, 9});
  const fs::path target = Write("target.wav", old);
  chmod(target.c_str(), 0640);
  // Loading read no sample, so the write has to go back to this file and fails there, after the
  // target already exists.
  fs::remove(source);  // the samples can no longer be read
  const plx::Status failed = files.FileWriteWave(doc, target.string());
  EXPECT_FALSE(failed);
  EXPECT_EQ(ReadAll(target), old);
  EXPECT_EQ(FilesIn(dir_.path()),
            (std::vector<std::string>{work().filename().string(), "target.wav"}))
      << "no partial file is left";
  // The reason has to name the file that could not be read, not just the target.
  EXPECT_NE(failed.Reason().find("source.wav"), std::string::npos) << failed.Reason();
  // A write that succeeds keeps the mode of the file it replaces.
  WriteAll(source, Wave(1, 8000, 16, {1, 2, 3, 4}));
  // The same document can be written once its source is back, so the earlier failure did not spoil
  // it.
  ASSERT_TRUE(files.FileWriteWave(doc, target.string()));
  struct stat st {};
  stat(target.c_str(), &st);
  // The mask drops the file type bits and leaves the permissions set before the failed write.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(WaveFilesTest, ChunksAreWalkedAsTheyLie) {
  const std::vector<std::int16_t> v{100, -100, 200, -200};
  const std::string fmt = Chunk("fmt ", FmtData(1, 2, 8000, 16));
  const std::string list = Chunk("LIST", std::string(13, 'x'));  // odd: a pad byte follows
  std::string capitals = Chunk("FMT ", FmtData(1, 2, 8000, 16)) + Chunk("DATA", PcmData(16, v));
  // Built by hand because Chunk would fill in the real size.
  std::string sizeZero = fmt + "data" + std::string(4, '\0') + PcmData(16, v);
  std::string riffZero = Riff(fmt + Chunk("data", PcmData(16, v)));
  // The RIFF size is the four bytes at offset 4, after the id.
  riffZero.replace(4, 4, std::string(4, '\0'));
  std::string riffLong = Riff(fmt + Chunk("data", PcmData(16, v)));
  // Byte 5 is the second lowest of the little-endian size, which was 44 (0x2c) and now reads 4,140
  // (0x102c).
  riffLong[5] = 0x10;  // 4 KB more than the file
  struct Case {
    const char* what;
    std::string bytes;
    std::int32_t frames;
  };
  const Case cases[] = {
      {"LIST before fmt and data", Riff(list + fmt + list + Chunk("data", PcmData(16, v))), 2},
      {"ids in capitals", Riff(capitals), 2},
      {"data size 0 runs to the end", Riff(sizeZero), 2},
      {"RIFF size 0 runs to the end", riffZero, 2},
      {"RIFF size past the end", riffLong, 2},
      {"two frames of 16-bit stereo", Wave(2, 8000, 16, v), 2},
      {"an odd data size holds whole frames only", Riff(fmt + Chunk("data", PcmData(16, v) + "z")),
       2},
      {"7 bytes of 16-bit mono are 3 samples, not 4",
       Riff(Chunk("fmt ", FmtData(1, 1, 8000, 16)) + Chunk("data", PcmData(16, {100, 5, 6}) + "z")),
       3},
      {"rate 1000", Wave(1, 1000, 16, v), 4},
      {"rate 200000", Wave(1, 200000, 16, v), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path in = Write("c.wav", c.bytes);
    FileMemoClass doc(store());
    OpenSaveClass files(store());
    plx::Status s = files.FileLoadWave(doc, in.string());
    ASSERT_TRUE(s) << s.Reason();
    EXPECT_EQ(doc.WavWaveINos(), c.frames);
    // Every case starts with the sample 100, so a wrong data offset shows here even when the frame
    // count is right.
    EXPECT_EQ(doc.WaveL(1), 100);
    // One position past the last frame reads as silence.
    EXPECT_EQ(doc.WaveL(c.frames + 1), 0);
  }
}

TEST_F(WaveFilesTest, ATruncatedFileLoadsWhatItHoldsAndSaysSo) {
  std::string bytes = Wave(1, 8000, 16, Pattern(1000, 16));
  // Keeps the header, 100 whole samples and half of another; the half sample must not be counted.
  bytes.resize(44 + 2 * 100 + 1);
  const fs::path in = Write("cut.wav", bytes);
  FileMemoClass doc(store());
  OpenSaveClass files(store());
  ASSERT_TRUE(files.FileLoadWave(doc, in.string()));
  EXPECT_EQ(doc.WavWaveINos(), 100);
  // An assertion rather than an expectation, since the next checks index both messages.
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[0],
            "\"RIFF\" chunk is shown as bigger then the file size.\n"
            "If loading this file failes you can try renaming it to .raw file");
  // At 8,000 Hz, 1,000 samples last 0.125 s and 100 last 0.0125 s, shown rounded to three places.
  EXPECT_EQ(Messages()[1],
            "Header shows that the size of audio is\n1000 Samples (0.125 Seconds)\n"
            "But as per the size of the file it will be\n100 Samples (0.013 Seconds)");
}

TEST_F(WaveFilesTest, BadFilesAreRefusedAndTheDocumentStaysAsItWas) {
  const std::vector<std::int16_t> v{1, 2, 3, 4};
  const std::string fmt = Chunk("fmt ", FmtData(1, 1, 8000, 16));
  const std::string data = Chunk("data", PcmData(16, v));
  std::string channel257 = Wave(1, 8000, 16, v);
  // The channel count is the little-endian pair at offsets 22 and 23, so this adds 256 to the 1
  // already there. The messages count bytes from 1 and call the field location 23.
  channel257[23] = 1;  // 257: the low byte alone would read 1
  std::string hugeFmt = Riff(fmt + data);
  // The first chunk's size is at offset 16, after the 12-byte RIFF header and the chunk id. It now
  // reads 0x7ffffff0, so a step over the chunk lands far past the end of the file.
  hugeFmt.replace(16, 4, std::string("\xf0\xff\xff\x7f", 4));
  std::string hugeList = Riff(Chunk("LIST", "ab") + fmt + data);
  // Sets the LIST size to 0x10000000. The length of 4 is given because the literal starts with
  // zero bytes.
  hugeList.replace(16, 4, std::string("\x00\x00\x00\x10", 4));
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  };
  // The rates 999 and 200001 lie just outside the limits that the chunk test above accepts, 1000
  // and 200000. In the case with less than a frame, 3 data bytes fall short of a 4-byte stereo
  // frame, and the bytes after the chunk must not be counted in.
  const Case cases[] = {
      {"zero length", "", "No wave Data found in file"},
      {"header only", Wave(1, 8000, 16, {}), "No wave Data found in file"},
      {"no RIFF", "RIFX" + Wave(1, 8000, 16, v).substr(4),
       "\"RIFF\" chunk is not found in this file"},
      {"no WAVE", Wave(1, 8000, 16, v).replace(8, 4, "AVI "),
       "\"RIFF\" chunk is not starting with \"WAVE\" in this file"},
      {"no fmt", Riff(data + Chunk("data", std::string(40, 0x11))),
       "Format chunk is not found in this file"},
      {"short fmt", Riff(Chunk("fmt ", FmtData(1, 1, 8000, 16).substr(0, 14)) + data),
       "Format chunk is smaller then required in this file"},
      {"no data", Riff(fmt + Chunk("junk", std::string(40, 'j'))),
       "Data chunk is not found in this file"},
      {"rate 999", Wave(1, 999, 16, v), "Sampling rate 999 Hz is not supported"},
      {"rate 200001", Wave(1, 200001, 16, v), "Sampling rate 200001 Hz is not supported"},
      {"three channels", Wave(3, 8000, 16, {1, 2, 3, 4, 5, 6}),
       "Channel info invalid at byte location 23"},
      {"channel field 257", channel257, "Channel info invalid at byte location 23"},
      {"24 bits",
       Riff(Chunk("fmt ", FmtData(1, 1, 8000, 24)) + Chunk("data", std::string(30, 'a'))),
       "Bits per sample 24 is invalid or not supported (at byte location 35)"},
      {"12 bits",
       Riff(Chunk("fmt ", FmtData(1, 1, 8000, 12)) + Chunk("data", std::string(30, 'a'))),
       "Bits per sample 12 is invalid or not supported (at byte location 35)"},
      {"less than a frame",
       Riff(Chunk("fmt ", FmtData(1, 2, 8000, 16)) + Chunk("data", "abc") + std::string(20, 'x')),
       "Data chunk is too small this file"},
      {"huge fmt size", hugeFmt, "Data chunk is not found in this file"},
      {"huge chunk before fmt", hugeList, "Format chunk is not found in this file"},
  };
  const std::string good = Wave(1, 8000, 16, {7, 8, 9});
  const fs::path goodFile = Write("good.wav", good);
  // One document is used for all cases, so any state a refused load leaves behind would show in
  // the checks of that case or a later one.
  FileMemoClass doc(store());
  OpenSaveClass files(store());
  ASSERT_TRUE(files.FileLoadWave(doc, goodFile.string()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path bad = Write("bad.wav", c.bytes);
    const plx::Status s = files.FileLoadWave(doc, bad.string());
    EXPECT_EQ(s.Reason(), "cannot load " + bad.string() + ": " + c.message);
    EXPECT_EQ(Messages(), std::vector<std::string>{}) << "a failure travels one way: returned";
    // These samples still come from the good file, so a refused load must not have dropped the
    // document's hold on it.
    EXPECT_EQ(Samples(doc, 1), (std::vector<std::int16_t>{7, 8, 9}));
    EXPECT_EQ(doc.WavFmtFreq(), 8000);
    EXPECT_EQ(ReadAll(bad), c.bytes) << "nothing is deleted";
  }
  EXPECT_FALSE(files.FileLoadWave(doc, Path("missing.wav").string()));
  EXPECT_FALSE(files.FileLoadWave(doc, "  "));
  EXPECT_EQ(Samples(doc, 1), (std::vector<std::int16_t>{7, 8, 9}));
  EXPECT_EQ(FilesIn(work()), std::vector<std::string>{});
}

TEST_F(WaveFilesTest, AFifoInAFilesPlaceIsRefusedAtOnce) {
  const fs::path fifo = Path("pipe.wav");
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a loader
  // that opens it that way would hang the test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  FileMemoClass doc(store());
  OpenSaveClass files(store());
  EXPECT_FALSE(files.FileLoadWave(doc, fifo.string()));
}

TEST_F(WaveFilesTest, WritingAnEmptyOrUnknownDocumentIsRefused) {
  FileMemoClass doc(store());
  OpenSaveClass files(store());
  const plx::Status s = files.FileWriteWave(doc, Path("x.wav").string());
  // A new document has no samples, and the write is refused before a file appears.
  EXPECT_EQ(s.Reason(), "cannot write " + Path("x.wav").string() + ": zero size wave found");
  EXPECT_FALSE(fs::exists(Path("x.wav")));
}

TEST(WaveFormat, FindChunkSkipsPadBytesAndStopsAtTheRangesEnd) {
  const std::string bytes = Chunk("abcd", "xyz") + Chunk("data", "12");
  const MemorySource src(bytes);
  // The search is in capitals and the stored id is not, so matching ignores case.
  const ChunkSpan span = FindChunk(src, "DATA", 0, bytes.size());
  ASSERT_TRUE(span.found);
  EXPECT_EQ(span.dataOffset, 20u);  // 8 + 3 + pad + 8
  EXPECT_EQ(span.dataSize, 2u);
  // The second header occupies bytes 12 to 19, so a range ending at 19 cuts off its last byte.
  EXPECT_FALSE(FindChunk(src, "data", 0, 19).found) << "its header is not whole in the range";
}

// A file of zeros behind a RIFF header that says nothing of its size: every
// 8 bytes read as an empty chunk. The walk reads the file a window at a time
// and never past its end.
TEST(WaveFormat, AFileOfEmptyChunksIsWalkedAWindowAtATime) {
  class Zeros final : public ByteSource {
   public:
    std::uint64_t Size() const override { return 32u << 20; }
    bool Read(std::uint64_t offset, void* out, std::size_t n) const override {
      ++reads;
      // Subtracting from the size avoids the overflow that offset + n could have. Such reads are
      // counted apart, so the test can tell that none was tried.
      if (offset > Size() || Size() - offset < n) {
        ++beyond;
        return false;
      }
      std::memset(out, 0, n);
      static constexpr char kHead[12] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
      // Lays the header over the zeros for whatever part of the first 12 bytes the read covers: at
      // offset 8 at most the 4 bytes of WAVE are copied.
      if (offset < 12) std::memcpy(out, kHead + offset, std::min<std::size_t>(n, 12 - offset));
      return true;
    }
    mutable std::uint64_t reads = 0, beyond = 0;
  } zeros;
  const WaveCheck check = CheckWave(zeros);
  EXPECT_FALSE(check.ok);
  EXPECT_EQ(check.error, "Format chunk is not found in this file");
  // The 32 MB hold 4,194,304 empty chunks of 8 bytes, so staying under 1,000 reads means more than
  // 33,000 bytes per read on average.
  EXPECT_LT(zeros.reads, 1000u) << "one read per header was four million";
  EXPECT_EQ(zeros.beyond, 0u);
  // A RIFF size beyond the file's end does not carry the walk past it.
  const std::string bytes = Chunk("LIST", "ab") + Chunk("junk", "cd");
  const MemorySource src(bytes);
  // The range claims 1 GB while the source holds 20 bytes, so the walk has to stop at the smaller
  // of the two.
  EXPECT_FALSE(FindChunk(src, "data", 0, 1u << 30).found);
}

}  // namespace
}  // namespace audio::testing
