#include "audio/store/compressed.h"

#include <sndfile.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "audio/store/wav_format.h"
#include "platform/base/openfile.h"

namespace audio {
namespace {

struct SndFileCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};

struct Row {
  std::uint16_t tag;
  const char* name;
  const char* company;
  const char* description;
};

// Registered WAVE format tags (the registration list published as RFC 2361,
// with later registrations).
constexpr Row kCatalogue[] = {
    {0x0000, "WAVE_FORMAT_UNKNOWN", "Microsoft Corporation", "Unknown or unspecified format"},
    {0x0001, "WAVE_FORMAT_PCM", "Microsoft Corporation", "PCM audio in integer format"},
    {0x0002, "WAVE_FORMAT_ADPCM", "Microsoft Corporation", "Microsoft adaptive PCM"},
    {0x0003, "WAVE_FORMAT_IEEE_FLOAT", "Microsoft Corporation",
     "PCM audio in IEEE floating-point format"},
    {0x0004, "WAVE_FORMAT_VSELP", "Compaq Computer Corporation", "Not specified"},
    {0x0005, "WAVE_FORMAT_IBM_CVSD", "IBM Corporation", "Not specified"},
    {0x0006, "WAVE_FORMAT_ALAW", "Microsoft Corporation", "Not specified"},
    {0x0007, "WAVE_FORMAT_MULAW", "Microsoft Corporation", "Not specified"},
    {0x0008, "WAVE_FORMAT_DTS", "Microsoft Corporation", "Not specified"},
    {0x0009, "WAVE_FORMAT_DRM", "Microsoft Corporation", "Not specified"},
    {0x0010, "WAVE_FORMAT_OKI_ADPCM", "OKI", "Not specified"},
    {0x0011, "WAVE_FORMAT_DVI_ADPCM", "Intel Corporation", "IMA ADPCM"},
    {0x0012, "WAVE_FORMAT_MEDIASPACE_ADPCM", "Videologic", "Not specified"},
    {0x0013, "WAVE_FORMAT_SIERRA_ADPCM", "Sierra Semiconductor Corp", "Not specified"},
    {0x0014, "WAVE_FORMAT_G723_ADPCM", "Antex Electronics Corporation", "Not specified"},
    {0x0015, "WAVE_FORMAT_DIGISTD", "DSP Solutions, Inc.", "Not specified"},
    {0x0016, "WAVE_FORMAT_DIGIFIX", "DSP Solutions, Inc.", "Not specified"},
    {0x0017, "WAVE_FORMAT_DIALOGIC_OKI_ADPCM", "Dialogic Corporation", "Not specified"},
    {0x0018, "WAVE_FORMAT_MEDIAVISION_ADPCM", "Media Vision, Inc.", "Not specified"},
    {0x0019, "WAVE_FORMAT_CU_CODEC", "Hewlett-Packard Company", "Not specified"},
    {0x0020, "WAVE_FORMAT_YAMAHA_ADPCM", "Yamaha Corporation of America", "Not specified"},
    {0x0021, "WAVE_FORMAT_SONARC", "Speech Compression", "Not specified"},
    {0x0022, "WAVE_FORMAT_DSPGROUP_TRUESPEECH", "DSP Group, Inc.", "Not specified"},
    {0x0023, "WAVE_FORMAT_ECHOSC1", "Echo Speech Corporation", "Not specified"},
    {0x0024, "WAVE_FORMAT_AUDIOFILE_AF36", "Audiofile, Inc.", "Not specified"},
    {0x0025, "WAVE_FORMAT_APTX", "Audio Processing Technology", "Not specified"},
    {0x0026, "WAVE_FORMAT_AUDIOFILE_AF10", "Audiofile, Inc.", "Not specified"},
    {0x0027, "WAVE_FORMAT_PROSODY_1612", "Aculab plc", "Not specified"},
    {0x0028, "WAVE_FORMAT_LRC", "Merging Technologies S.A.", "Not specified"},
    {0x0030, "WAVE_FORMAT_DOLBY_AC2", "Dolby Laboratories", "Not specified"},
    {0x0031, "WAVE_FORMAT_GSM610", "Microsoft Corporation", "GSM 6.10"},
    {0x0032, "WAVE_FORMAT_MSNAUDIO", "Microsoft Corporation", "Not specified"},
    {0x0033, "WAVE_FORMAT_ANTEX_ADPCME", "Antex Electronics Corporation", "Not specified"},
    {0x0034, "WAVE_FORMAT_CONTROL_RES_VQLPC", "Control Resources Limited", "Not specified"},
    {0x0035, "WAVE_FORMAT_DIGIREAL", "DSP Solutions, Inc.", "Not specified"},
    {0x0036, "WAVE_FORMAT_DIGIADPCM", "DSP Solutions, Inc.", "Not specified"},
    {0x0037, "WAVE_FORMAT_CONTROL_RES_CR10", "Control Resources Limited", "Not specified"},
    {0x0038, "WAVE_FORMAT_NMS_VBXADPCM", "Natural MicroSystems", "Not specified"},
    {0x0039, "WAVE_FORMAT_CS_IMAADPCM", "Crystal Semiconductor", "Not specified"},
    {0x003A, "WAVE_FORMAT_ECHOSC3", "Echo Speech Corporation", "Not specified"},
    {0x003B, "WAVE_FORMAT_ROCKWELL_ADPCM", "Rockwell International", "Not specified"},
    {0x003C, "WAVE_FORMAT_ROCKWELL_DIGITALK", "Rockwell International", "Not specified"},
    {0x003D, "WAVE_FORMAT_XEBEC", "Xebec Multimedia Solutions Limited", "Not specified"},
    {0x0040, "WAVE_FORMAT_G721_ADPCM", "Antex Electronics Corporation", "Not specified"},
    {0x0041, "WAVE_FORMAT_G728_CELP", "Antex Electronics Corporation", "Not specified"},
    {0x0042, "WAVE_FORMAT_MSG723", "Microsoft Corporation", "Not specified"},
    {0x0050, "WAVE_FORMAT_MPEG", "Microsoft Corporation", "Not specified"},
    {0x0052, "WAVE_FORMAT_RT24", "InSoft, Inc.", "Not specified"},
    {0x0053, "WAVE_FORMAT_PAC", "InSoft, Inc.", "Not specified"},
    {0x0055, "WAVE_FORMAT_MPEGLAYER3", "Not specified.", "ISO/MPEG Layer 3 format tag"},
    {0x0059, "WAVE_FORMAT_LUCENT_G723", "Lucent Technologies", "Not specified"},
    {0x0060, "WAVE_FORMAT_CIRRUS", "Cirrus Logic", "Not specified"},
    {0x0061, "WAVE_FORMAT_ESPCM", "ESS Technology", "Not specified"},
    {0x0062, "WAVE_FORMAT_VOXWARE", "Voxware Inc", "Not specified"},
    {0x0063, "WAVE_FORMAT_CANOPUS_ATRAC", "Canopus, co., Ltd.", "Not specified"},
    {0x0064, "WAVE_FORMAT_G726_ADPCM", "APICOM", "Not specified"},
    {0x0065, "WAVE_FORMAT_G722_ADPCM", "APICOM", "Not specified"},
    {0x0067, "WAVE_FORMAT_DSAT_DISPLAY", "Microsoft Corporation", "Not specified"},
    {0x0069, "WAVE_FORMAT_VOXWARE_BYTE_ALIGNED", "Voxware Inc", "Not specified"},
    {0x0070, "WAVE_FORMAT_VOXWARE_AC8", "Voxware Inc", "Not specified"},
    {0x0071, "WAVE_FORMAT_VOXWARE_AC10", "Voxware Inc", "Not specified"},
    {0x0072, "WAVE_FORMAT_VOXWARE_AC16", "Voxware Inc", "Not specified"},
    {0x0073, "WAVE_FORMAT_VOXWARE_AC20", "Voxware Inc", "Not specified"},
    {0x0074, "WAVE_FORMAT_VOXWARE_RT24", "Voxware Inc", "Not specified"},
    {0x0075, "WAVE_FORMAT_VOXWARE_RT29", "Voxware Inc", "Not specified"},
    {0x0076, "WAVE_FORMAT_VOXWARE_RT29HW", "Voxware Inc", "Not specified"},
    {0x0077, "WAVE_FORMAT_VOXWARE_VR12", "Voxware Inc", "Not specified"},
    {0x0078, "WAVE_FORMAT_VOXWARE_VR18", "Voxware Inc", "Not specified"},
    {0x0079, "WAVE_FORMAT_VOXWARE_TQ40", "Voxware Inc", "Not specified"},
    {0x0080, "WAVE_FORMAT_SOFTSOUND", "Softsound, Ltd.", "Not specified"},
    {0x0081, "WAVE_FORMAT_VOXWARE_TQ60", "Voxware Inc", "Not specified"},
    {0x0082, "WAVE_FORMAT_MSRT24", "Microsoft Corporation", "Not specified"},
    {0x0083, "WAVE_FORMAT_G729A", "AT&T Labs, Inc.", "Not specified"},
    {0x0084, "WAVE_FORMAT_MVI_MVI2", "Motion Pixels", "Not specified"},
    {0x0085, "WAVE_FORMAT_DF_G726", "DataFusion Systems (Pty) (Ltd)", "Not specified"},
    {0x0086, "WAVE_FORMAT_DF_GSM610", "DataFusion Systems (Pty) (Ltd)", "Not specified"},
    {0x0088, "WAVE_FORMAT_ISIAUDIO", "Iterated Systems, Inc.", "Not specified"},
    {0x0089, "WAVE_FORMAT_ONLIVE", "OnLive! Technologies, Inc.", "Not specified"},
    {0x0091, "WAVE_FORMAT_SBC24", "Siemens Business Communications Systems", "Not specified"},
    {0x0092, "WAVE_FORMAT_DOLBY_AC3_SPDIF", "Sonic Foundry", "Not specified"},
    {0x0097, "WAVE_FORMAT_ZYXEL_ADPCM", "ZyXEL Communications, Inc.", "Not specified"},
    {0x0098, "WAVE_FORMAT_PHILIPS_LPCBB", "Philips Speech Processing", "Not specified"},
    {0x0099, "WAVE_FORMAT_PACKED", "Studer Professional Audio AG", "Not specified"},
    {0x0100, "WAVE_FORMAT_RHETOREX_ADPCM", "Rhetorex Inc.", "Not specified"},
    {0x0101, "WAVE_FORMAT_IRAT", "BeCubed Software Inc.", "Not specified"},
    {0x0111, "WAVE_FORMAT_VIVO_G723", "Vivo Software", "Not specified"},
    {0x0112, "WAVE_FORMAT_VIVO_SIREN", "Vivo Software", "Not specified"},
    {0x0123, "WAVE_FORMAT_DIGITAL_G723", "Digital Equipment Corporation", "Not specified"},
    {0x0160, "WAVE_FORMAT_MSAUDIO1", "Microsoft Corporation", "Not specified"},
    {0x0161, "WAVE_FORMAT_WMAUDIO2", "Microsoft Corporation", "Not specified"},
    {0x0162, "WAVE_FORMAT_WMAUDIO3", "Microsoft Corporation", "Not specified"},
    {0x0163, "WAVE_FORMAT_WMAUDIO_LOSSLESS", "Microsoft Corporation", "Not specified"},
    {0x0200, "WAVE_FORMAT_CREATIVE_ADPCM", "Creative Labs, Inc", "Not specified"},
    {0x0202, "WAVE_FORMAT_CREATIVE_FASTSPEECH8", "Creative Labs, Inc", "Not specified"},
    {0x0203, "WAVE_FORMAT_CREATIVE_FASTSPEECH10", "Creative Labs, Inc", "Not specified"},
    {0x0220, "WAVE_FORMAT_QUARTERDECK", "Quarterdeck Corporation", "Not specified"},
    {0x0300, "WAVE_FORMAT_FM_TOWNS_SND", "Fujitsu Corporation", "Not specified"},
    {0x0400, "WAVE_FORMAT_BTV_DIGITAL", "Brooktree Corporation", "Not specified"},
    {0x0680, "WAVE_FORMAT_VME_VMPCM", "AT&T Labs, Inc.", "Not specified"},
    {0x1000, "WAVE_FORMAT_OLIGSM", "Ing C. Olivetti & C., S.p.A.", "Not specified"},
    {0x1001, "WAVE_FORMAT_OLIADPCM", "Ing C. Olivetti & C., S.p.A.", "Not specified"},
    {0x1002, "WAVE_FORMAT_OLICELP", "Ing C. Olivetti & C., S.p.A.", "Not specified"},
    {0x1003, "WAVE_FORMAT_OLISBC", "Ing C. Olivetti & C., S.p.A.", "Not specified"},
    {0x1004, "WAVE_FORMAT_OLIOPR", "Ing C. Olivetti & C., S.p.A.", "Not specified"},
    {0x1100, "WAVE_FORMAT_LH_CODEC", "Lernout & Hauspie", "Not specified"},
    {0x1400, "WAVE_FORMAT_NORRIS", "Norris Communications, Inc.", "Not specified"},
    {0x1500, "WAVE_FORMAT_SOUNDSPACE_MUSICOMPRESS", "AT&T Labs, Inc.", "Not specified"},
    {0x2000, "WAVE_FORMAT_DVM", "FAST Multimedia AG", "Not specified"},
    {0xB000, "WAVE_FORMAT_WMSP2", "Microsoft Corporation", "Windows Media RT Voice"},
};

}  // namespace

CodecInfo GetCodedInfo(std::int16_t FormatTagNo) {
  const auto tag = static_cast<std::uint16_t>(FormatTagNo);
  for (const Row& row : kCatalogue) {
    if (row.tag != tag) continue;
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(tag));
    return CodecInfo{hex, row.name, row.company, row.description};
  }
  return CodecInfo{"????", "Unknown", "Unknown", "Unknown"};
}

plx::Status DecodeCompressedWave(const std::string& source, const std::string& target,
                                 ProgressShower& progress, float share) {
  plx::OpenedFile opened = plx::OpenRegularFile(source);
  if (!opened) return plx::Failure{"cannot open " + source + ": " + opened.reason};
  SF_INFO info{};
  std::unique_ptr<SNDFILE, SndFileCloser> in(
      sf_open_fd(opened.fd.get(), SFM_READ, &info, SF_FALSE));
  if (!in) return plx::Failure{std::string("no decoder reads it (") + sf_strerror(nullptr) + ")"};
  if (info.channels != 1 && info.channels != 2)
    return plx::Failure{"it has " + std::to_string(info.channels) + " channels"};
  if (info.samplerate < 1000 || info.samplerate > 200000)
    return plx::Failure{"Sampling rate " + std::to_string(info.samplerate) +
                        " Hz is not supported"};
  sf_command(in.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);

  FILE* raw = std::fopen(target.c_str(), "wbx");
  if (!raw) return plx::Failure{"cannot make " + target + ": " + std::strerror(errno)};
  std::unique_ptr<FILE, int (*)(FILE*)> out(raw, std::fclose);
  bool keep = false;
  struct Remove {
    const std::string& path;
    bool& keep;
    ~Remove() {
      if (!keep) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
      }
    }
  } remove{target, keep};

  std::array<std::uint8_t, 44> header{};
  if (std::fwrite(header.data(), 1, header.size(), out.get()) != header.size())
    return plx::Failure{"cannot write " + target};
  const float base = progress.CurrentProgress();
  const std::int64_t expected = info.frames > 0 ? info.frames : 0;
  std::vector<short> frames(static_cast<std::size_t>(65536 * info.channels));
  std::vector<unsigned char> bytes(frames.size() * 2);
  std::uint64_t dataSize = 0;
  std::int64_t done = 0;
  for (;;) {
    const sf_count_t got = sf_readf_short(in.get(), frames.data(), 65536);
    if (got <= 0) break;
    const std::size_t values = static_cast<std::size_t>(got) * info.channels;
    for (std::size_t i = 0; i < values; ++i) {
      const auto v = static_cast<std::uint16_t>(frames[i]);
      bytes[2 * i] = static_cast<unsigned char>(v & 0xFF);
      bytes[2 * i + 1] = static_cast<unsigned char>(v >> 8);
    }
    dataSize += values * 2;
    if (dataSize + 44 > kMaxWaveBytes) return plx::Failure{"decoded, it is larger than 2 GB"};
    if (std::fwrite(bytes.data(), 1, values * 2, out.get()) != values * 2)
      return plx::Failure{"cannot write " + target};
    done += got;
    if (expected > 0)
      progress.SetCurrentProgress(base +
                                  share * static_cast<float>(done) / static_cast<float>(expected));
  }
  if (sf_error(in.get()) != SF_ERR_NO_ERROR)
    return plx::Failure{std::string("decoding failed: ") + sf_strerror(in.get())};
  if (dataSize == 0) return plx::Failure{"it holds no samples"};
  header = PcmWaveHeader(info.channels, info.samplerate, 16, static_cast<std::uint32_t>(dataSize));
  if (std::fseek(out.get(), 0, SEEK_SET) != 0 ||
      std::fwrite(header.data(), 1, header.size(), out.get()) != header.size() ||
      std::fflush(out.get()) != 0)
    return plx::Failure{"cannot write " + target};
  keep = true;
  return {};
}

}  // namespace audio
