/*
 * Names WAVE format tags from a fixed table, and decodes audio files through libsndfile into
 * 16-bit PCM WAVE files. The two jobs are independent: the lookup only reads the table, and
 * decoding does not consult it. Decoding opens the source, checks channels and rate, writes a
 * zeroed 44-byte header, converts the samples piece by piece and then goes back to write the real
 * header, once the data size is known. Refusals are returned as a Failure in the result, and a
 * newly made target is removed again unless the last header write and flush succeeded.
 */
#include "audio/store/compressed.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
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

// Lets a unique_ptr close the decoder on every way out of DecodeCompressedWave. unique_ptr calls
// it only for a non-null handle, so a failed open never reaches sf_close.
struct SndFileCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};

// One line of kCatalogue, whose entries fill the members by position. The last three have the same
// type, so swapping them here would still compile and silently exchange names, companies and
// descriptions. The tag is unsigned because the table goes up to 0xB000, beyond the 0x7FFF a
// signed 16-bit value can hold.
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
    {0x000A, "WAVE_FORMAT_WMSP1", "Microsoft Corporation", "Windows Media speech codec"},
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
    {0x001A, "WAVE_FORMAT_HP_DYNAMIC_VOICE", "Hewlett-Packard Company", "Not specified"},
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
    {0x0043, "WAVE_FORMAT_MSG723_1", "Microsoft Corporation", "Not specified"},
    {0x0044, "WAVE_FORMAT_MSG729", "Microsoft Corporation", "Not specified"},
    {0x0045, "WAVE_FORMAT_SPG726", "Microsoft Corporation", "Not specified"},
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
    {0x007A, "WAVE_FORMAT_VOXWARE_SC3", "Voxware Inc", "Not specified"},
    {0x007B, "WAVE_FORMAT_VOXWARE_SC3_1", "Voxware Inc", "Not specified"},
    {0x0080, "WAVE_FORMAT_SOFTSOUND", "Softsound, Ltd.", "Not specified"},
    {0x0081, "WAVE_FORMAT_VOXWARE_TQ60", "Voxware Inc", "Not specified"},
    {0x0082, "WAVE_FORMAT_MSRT24", "Microsoft Corporation", "Not specified"},
    {0x0083, "WAVE_FORMAT_G729A", "AT&T Labs, Inc.", "Not specified"},
    {0x0084, "WAVE_FORMAT_MVI_MVI2", "Motion Pixels", "Not specified"},
    {0x0085, "WAVE_FORMAT_DF_G726", "DataFusion Systems (Pty) (Ltd)", "Not specified"},
    {0x0086, "WAVE_FORMAT_DF_GSM610", "DataFusion Systems (Pty) (Ltd)", "Not specified"},
    {0x0088, "WAVE_FORMAT_ISIAUDIO", "Iterated Systems, Inc.", "Not specified"},
    {0x0089, "WAVE_FORMAT_ONLIVE", "OnLive! Technologies, Inc.", "Not specified"},
    {0x008A, "WAVE_FORMAT_MULTITUDE_FT_SX20", "Multitude, Inc.", "Not specified"},
    {0x008B, "WAVE_FORMAT_MM_INFOCOM_ITS_ACM_G721", "Infocom ITS A/S", "G.721 ADPCM"},
    {0x008C, "WAVE_FORMAT_CONVEDIA_G729", "Convedia Corporation", "Not specified"},
    {0x008D, "WAVE_FORMAT_CONGRUENCY_AUDIO_CODEC", "Congruency, Inc.", "Not specified"},
    {0x0091, "WAVE_FORMAT_SBC24", "Siemens Business Communications Systems", "Not specified"},
    {0x0092, "WAVE_FORMAT_DOLBY_AC3_SPDIF", "Sonic Foundry", "Not specified"},
    {0x0093, "WAVE_FORMAT_MEDIASONIC_G723", "MediaSonic Ltd.", "Not specified"},
    {0x0094, "WAVE_FORMAT_PROSODY_8KBPS", "Aculab plc", "Prosody speech card"},
    {0x0097, "WAVE_FORMAT_ZYXEL_ADPCM", "ZyXEL Communications, Inc.", "Not specified"},
    {0x0098, "WAVE_FORMAT_PHILIPS_LPCBB", "Philips Speech Processing", "Not specified"},
    {0x0099, "WAVE_FORMAT_PACKED", "Studer Professional Audio AG", "Not specified"},
    {0x00A0, "WAVE_FORMAT_MALDEN_PHONYTALK", "Malden Electronics Ltd.", "Not specified"},
    {0x00A1, "WAVE_FORMAT_RRLGSM", "Racal Recorders", "GSM"},
    {0x00A2, "WAVE_FORMAT_RRLG729A", "Racal Recorders", "G.729A"},
    {0x00A3, "WAVE_FORMAT_RRLG7231", "Racal Recorders", "G.723.1"},
    {0x00A4, "WAVE_FORMAT_RRLTETRA_ACLEP", "Racal Recorders", "TETRA ACELP"},
    {0x00B0, "WAVE_FORMAT_NEC_AAC", "NEC Corporation", "AAC"},
    {0x0100, "WAVE_FORMAT_RHETOREX_ADPCM", "Rhetorex Inc.", "Not specified"},
    {0x0101, "WAVE_FORMAT_IRAT", "BeCubed Software Inc.", "Not specified"},
    {0x0111, "WAVE_FORMAT_VIVO_G723", "Vivo Software", "Not specified"},
    {0x0112, "WAVE_FORMAT_VIVO_SIREN", "Vivo Software", "Not specified"},
    {0x0120, "WAVE_FORMAT_PHILIPS_CELP", "Philips Speech Processing", "Not specified"},
    {0x0121, "WAVE_FORMAT_PHILIPS_GRUNDIG", "Philips Speech Processing", "Not specified"},
    {0x0123, "WAVE_FORMAT_DIGITAL_G723", "Digital Equipment Corporation", "Not specified"},
    {0x0125, "WAVE_FORMAT_SANYO_LD_ADPCM", "SANYO Electric Co., Ltd.", "LD-ADPCM"},
    {0x0130, "WAVE_FORMAT_SIPROLAB_ACELPNET", "Sipro Lab Telecom Inc.", "Not specified"},
    {0x0131, "WAVE_FORMAT_SIPROLAB_ACELP4800", "Sipro Lab Telecom Inc.", "Not specified"},
    {0x0132, "WAVE_FORMAT_SIPROLAB_ACELP8V3", "Sipro Lab Telecom Inc.", "Not specified"},
    {0x0133, "WAVE_FORMAT_SIPROLAB_G729", "Sipro Lab Telecom Inc.", "Not specified"},
    {0x0134, "WAVE_FORMAT_SIPROLAB_G729A", "Sipro Lab Telecom Inc.", "Not specified"},
    {0x0135, "WAVE_FORMAT_SIPROLAB_KELVIN", "Sipro Lab Telecom Inc.", "Not specified"},
    {0x0136, "WAVE_FORMAT_VOICEAGE_AMR", "VoiceAge Corporation", "Not specified"},
    {0x0140, "WAVE_FORMAT_G726ADPCM", "Dictaphone Corporation", "Not specified"},
    {0x0141, "WAVE_FORMAT_CELP68", "Dictaphone Corporation", "Not specified"},
    {0x0142, "WAVE_FORMAT_CELP54", "Dictaphone Corporation", "Not specified"},
    {0x0150, "WAVE_FORMAT_QUALCOMM_PUREVOICE", "QUALCOMM, Inc.", "Not specified"},
    {0x0151, "WAVE_FORMAT_QUALCOMM_HALFRATE", "QUALCOMM, Inc.", "Not specified"},
    {0x0155, "WAVE_FORMAT_TUBGSM", "Ring Zero Systems, Inc.", "Not specified"},
    {0x0160, "WAVE_FORMAT_MSAUDIO1", "Microsoft Corporation", "Not specified"},
    {0x0161, "WAVE_FORMAT_WMAUDIO2", "Microsoft Corporation", "Not specified"},
    {0x0162, "WAVE_FORMAT_WMAUDIO3", "Microsoft Corporation", "Not specified"},
    {0x0163, "WAVE_FORMAT_WMAUDIO_LOSSLESS", "Microsoft Corporation", "Not specified"},
    {0x0164, "WAVE_FORMAT_WMASPDIF", "Microsoft Corporation", "Not specified"},
    {0x0170, "WAVE_FORMAT_UNISYS_NAP_ADPCM", "Unisys Corporation", "Not specified"},
    {0x0171, "WAVE_FORMAT_UNISYS_NAP_ULAW", "Unisys Corporation", "Not specified"},
    {0x0172, "WAVE_FORMAT_UNISYS_NAP_ALAW", "Unisys Corporation", "Not specified"},
    {0x0173, "WAVE_FORMAT_UNISYS_NAP_16K", "Unisys Corporation", "Not specified"},
    {0x0174, "WAVE_FORMAT_MM_SYCOM_ACM_SYC008", "SyCom Technologies", "Not specified"},
    {0x0175, "WAVE_FORMAT_MM_SYCOM_ACM_SYC701_G726L", "SyCom Technologies", "Not specified"},
    {0x0176, "WAVE_FORMAT_MM_SYCOM_ACM_SYC701_CELP54", "SyCom Technologies", "Not specified"},
    {0x0177, "WAVE_FORMAT_MM_SYCOM_ACM_SYC701_CELP68", "SyCom Technologies", "Not specified"},
    {0x0178, "WAVE_FORMAT_KNOWLEDGE_ADVENTURE_ADPCM", "Knowledge Adventure, Inc.", "Not specified"},
    {0x0180, "WAVE_FORMAT_MPEG2AAC", "Fraunhofer IIS", "Not specified"},
    {0x0190, "WAVE_FORMAT_DTS_DS", "Digital Theater Systems, Inc.", "Not specified"},
    {0x0200, "WAVE_FORMAT_CREATIVE_ADPCM", "Creative Labs, Inc", "Not specified"},
    {0x0202, "WAVE_FORMAT_CREATIVE_FASTSPEECH8", "Creative Labs, Inc", "Not specified"},
    {0x0203, "WAVE_FORMAT_CREATIVE_FASTSPEECH10", "Creative Labs, Inc", "Not specified"},
    {0x0210, "WAVE_FORMAT_UHER_ADPCM", "UHER informatik GmbH", "Not specified"},
    {0x0220, "WAVE_FORMAT_QUARTERDECK", "Quarterdeck Corporation", "Not specified"},
    {0x0230, "WAVE_FORMAT_ILINK_VC", "I-Link Worldwide", "Not specified"},
    {0x0240, "WAVE_FORMAT_RAW_SPORT", "Aureal Semiconductor Inc.", "Not specified"},
    {0x0250, "WAVE_FORMAT_IPI_HSX", "Interactive Products, Inc.", "Not specified"},
    {0x0251, "WAVE_FORMAT_IPI_RPELP", "Interactive Products, Inc.", "Not specified"},
    {0x0260, "WAVE_FORMAT_CS2", "Consistent Software", "Not specified"},
    {0x0270, "WAVE_FORMAT_SONY_SCX", "Sony Corporation", "Not specified"},
    {0x0271, "WAVE_FORMAT_SONY_SCY", "Sony Corporation", "Not specified"},
    {0x0272, "WAVE_FORMAT_SONY_ATRAC3", "Sony Corporation", "Not specified"},
    {0x0273, "WAVE_FORMAT_SONY_SPC", "Sony Corporation", "Not specified"},
    {0x0280, "WAVE_FORMAT_TELUM", "Telum Inc.", "Not specified"},
    {0x0281, "WAVE_FORMAT_TELUMIA", "Telum Inc.", "Not specified"},
    {0x0285, "WAVE_FORMAT_NCVS_ADPCM", "Norcom Electronics Corporation", "Not specified"},
    {0x0300, "WAVE_FORMAT_FM_TOWNS_SND", "Fujitsu Corporation", "Not specified"},
    {0x0301, "WAVE_FORMAT_RESERVED_0301", "Fujitsu Corporation", "Reserved"},
    {0x0302, "WAVE_FORMAT_RESERVED_0302", "Fujitsu Corporation", "Reserved"},
    {0x0303, "WAVE_FORMAT_RESERVED_0303", "Fujitsu Corporation", "Reserved"},
    {0x0304, "WAVE_FORMAT_RESERVED_0304", "Fujitsu Corporation", "Reserved"},
    {0x0305, "WAVE_FORMAT_RESERVED_0305", "Fujitsu Corporation", "Reserved"},
    {0x0306, "WAVE_FORMAT_RESERVED_0306", "Fujitsu Corporation", "Reserved"},
    {0x0307, "WAVE_FORMAT_RESERVED_0307", "Fujitsu Corporation", "Reserved"},
    {0x0308, "WAVE_FORMAT_RESERVED_0308", "Fujitsu Corporation", "Reserved"},
    {0x0350, "WAVE_FORMAT_DEVELOPMENT", "Micronas Semiconductors, Inc.", "Not specified"},
    {0x0351, "WAVE_FORMAT_CELP833", "Micronas Semiconductors, Inc.", "Not specified"},
    {0x0400, "WAVE_FORMAT_BTV_DIGITAL", "Brooktree Corporation", "Not specified"},
    {0x0450, "WAVE_FORMAT_QDESIGN_MUSIC", "QDesign Corporation", "Not specified"},
    {0x0680, "WAVE_FORMAT_VME_VMPCM", "AT&T Labs, Inc.", "Not specified"},
    {0x0681, "WAVE_FORMAT_TPC", "AT&T Labs, Inc.", "Not specified"},
    {0x1000, "WAVE_FORMAT_OLIGSM", "Ing C. Olivetti & C., S.p.A.", "Not specified"},
    {0x1001, "WAVE_FORMAT_OLIADPCM", "Ing C. Olivetti & C., S.p.A.", "Not specified"},
    {0x1002, "WAVE_FORMAT_OLICELP", "Ing C. Olivetti & C., S.p.A.", "Not specified"},
    {0x1003, "WAVE_FORMAT_OLISBC", "Ing C. Olivetti & C., S.p.A.", "Not specified"},
    {0x1004, "WAVE_FORMAT_OLIOPR", "Ing C. Olivetti & C., S.p.A.", "Not specified"},
    {0x1100, "WAVE_FORMAT_LH_CODEC", "Lernout & Hauspie", "Not specified"},
    {0x1101, "WAVE_FORMAT_LH_CELP", "Lernout & Hauspie", "Not specified"},
    {0x1102, "WAVE_FORMAT_LH_SB8", "Lernout & Hauspie", "Not specified"},
    {0x1103, "WAVE_FORMAT_LH_SB12", "Lernout & Hauspie", "Not specified"},
    {0x1104, "WAVE_FORMAT_LH_SB16", "Lernout & Hauspie", "Not specified"},
    {0x1400, "WAVE_FORMAT_NORRIS", "Norris Communications, Inc.", "Not specified"},
    {0x1500, "WAVE_FORMAT_SOUNDSPACE_MUSICOMPRESS", "AT&T Labs, Inc.", "Not specified"},
    {0x1971, "WAVE_FORMAT_SONICFOUNDRY_LOSSLESS", "Sonic Foundry", "Not specified"},
    {0x1979, "WAVE_FORMAT_INNINGS_ADPCM", "Innings Telecom Inc.", "Not specified"},
    {0x2000, "WAVE_FORMAT_DVM", "FAST Multimedia AG", "Not specified"},
    {0x2500, "WAVE_FORMAT_MSCE", "Microsoft Corporation", "Reserved up to 0x2600"},
    {0x4143, "WAVE_FORMAT_DIVIO_AAC", "Divio, Inc.", "AAC"},
    {0x4201, "WAVE_FORMAT_NOKIA_AMR", "Nokia Mobile Phones", "Adaptive multi-rate"},
    {0x4243, "WAVE_FORMAT_DIVIO_G726", "Divio, Inc.", "G.726"},
    {0x7000, "WAVE_FORMAT_3COM_NBX", "3Com Corporation", "Not specified"},
    {0x7A21, "WAVE_FORMAT_NTT_DOCOMO_AMR_NO_SID", "Microsoft Corporation", "Adaptive multi-rate"},
    {0x7A22, "WAVE_FORMAT_NTT_DOCOMO_AMR_WITH_SID", "Microsoft Corporation",
     "Adaptive multi-rate with silence detection"},
    {0xA100, "WAVE_FORMAT_COMVERSEINFOSYS_G723_1", "Comverse Infosys Ltd.", "Not specified"},
    {0xA101, "WAVE_FORMAT_COMVERSEINFOSYS_AVQSBC", "Comverse Infosys Ltd.", "Not specified"},
    {0xA102, "WAVE_FORMAT_COMVERSEINFOSYS_OLDSBC", "Comverse Infosys Ltd.", "Not specified"},
    {0xA103, "WAVE_FORMAT_SYMBOLTECH_G729A", "Symbol Technologies Canada", "G.729A"},
    {0xA104, "WAVE_FORMAT_VOICEAGE_AMR_WB", "VoiceAge Corporation", "Not specified"},
    {0xA105, "WAVE_FORMAT_ITI_G726", "Ingenient Technologies, Inc.", "G.726"},
    {0xA106, "WAVE_FORMAT_AAC1", "Not specified.", "ISO/MPEG-4 advanced audio coding"},
    {0xA107, "WAVE_FORMAT_ESLG726", "Encore Software Ltd.", "G.726"},
    {0xB000, "WAVE_FORMAT_WMSP2", "Microsoft Corporation", "Windows Media RT Voice"},
};

}  // namespace

// Looks a tag up by a linear scan that stops at the first matching row, so the table need not be
// sorted, but a second row with the same tag would never be reached. A tag without a row gives
// question marks and Unknown rather than an error; tag 0x0000 is different, as it has a row of its
// own.
CodecInfo GetCodedInfo(std::int16_t FormatTagNo) {
  // Tags from 0x8000 up arrive as negative numbers. The cast adds 65536 to them, so -24314 becomes
  // 41222, which is 0xA106 and matches its row; left signed, it would not equal the unsigned tag.
  const auto tag = static_cast<std::uint16_t>(FormatTagNo);
  for (const Row& row : kCatalogue) {
    if (row.tag != tag) continue;
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(tag));
    return CodecInfo{hex, row.name, row.company, row.description};
  }
  return CodecInfo{"????", "Unknown", "Unknown", "Unknown"};
}

// The order of the locals matters, because they are destroyed in reverse: the guard that removes
// the target goes first, then the output stream, then the decoder, and last the descriptor the
// decoder reads from.
DecodeResult DecodeCompressedWave(const std::string& source, const std::string& target,
                                  ProgressShower& progress, float share) {
  DecodeResult result;
  // Changes result by reference and returns a copy, so recognised keeps the value it had when the
  // failure happened. A caller can thus tell a file no decoder reads from one that was read but
  // refused.
  auto fail = [&](std::string why) {
    result.status = plx::Failure{std::move(why)};
    return result;
  };
  plx::OpenedFile opened = plx::OpenRegularFile(source);
  if (!opened) return fail("cannot open " + source + ": " + opened.reason);
  // libsndfile wants format to be 0 before it opens a file for reading, except for headerless
  // data, and the empty braces see to that. The open then fills in the channels, samplerate,
  // frames and format used below.
  SF_INFO info{};
  // SF_FALSE leaves the descriptor with opened, so sf_close does not close it as well. opened is
  // declared before in and so outlives it, which the decoder needs for as long as it reads.
  std::unique_ptr<SNDFILE, SndFileCloser> in(
      sf_open_fd(opened.fd.get(), SFM_READ, &info, SF_FALSE));
  // No handle exists after a failed open, so the reason is asked for with a null one, for which
  // libsndfile gives the error of the last failed open.
  if (!in) return fail(std::string("no decoder reads it (") + sf_strerror(nullptr) + ")");
  // A decoder reads it: from here on a refusal is the file's, not a codec's.
  result.recognised = true;
  if (info.channels != 1 && info.channels != 2)
    return fail("it has " + std::to_string(info.channels) + " channels (1 or 2 can be opened)");
  if (info.samplerate < 1000 || info.samplerate > 200000)
    return fail("Sampling rate " + std::to_string(info.samplerate) + " Hz is not supported");
  // Some codecs decode to floating point inside and can overshoot full scale. With clipping on,
  // libsndfile holds such values at the 16-bit limits when it converts them for sf_readf_short,
  // where they could otherwise wrap round to the opposite sign.
  sf_command(in.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
  // Floating-point samples are read as they are (full scale is 1.0) and
  // scaled to 16 bits here: read as integers, libsndfile would either take
  // them unscaled (every sample of a tone rounds to 0) or stretch the
  // file's peak to full scale.
  const int sub = info.format & SF_FORMAT_SUBMASK;
  // Tests the sample encoding alone, without the container bits of format. A codec that works in
  // floating point inside but has a subtype of its own, such as Vorbis, gives false here and is
  // read as 16-bit integers.
  const bool floating = sub == SF_FORMAT_FLOAT || sub == SF_FORMAT_DOUBLE;

  // The x makes the open fail if target already exists. An older file is thus not overwritten, nor
  // is it removed by that failure, since the guard is set up only after a successful open.
  FILE* raw = std::fopen(target.c_str(), "wbx");
  if (!raw) return fail("cannot make " + target + ": " + std::strerror(errno));
  std::unique_ptr<FILE, int (*)(FILE*)> out(raw, std::fclose);
  bool keep = false;
  // Deletes the unfinished target on each return before keep is set, and also when an exception
  // passes through, such as a failed allocation. It holds a reference to keep, so it sees the
  // later change. The error_code form of remove reports a failed deletion through ec rather than
  // throwing, as an exception leaving a destructor would end the program.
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

  // Reserves room for the header with zeros, since the data size is known only after decoding. The
  // samples thus start at byte 44, and the real header later replaces these bytes without moving
  // anything.
  std::array<std::uint8_t, 44> header{};
  if (std::fwrite(header.data(), 1, header.size(), out.get()) != header.size())
    return fail("cannot write " + target);
  const float base = progress.CurrentProgress();
  // A frame count that is not positive becomes 0, which only switches the progress steps off. The
  // loop itself runs until the decoder delivers nothing more and does not rely on this count.
  const std::int64_t expected = info.frames > 0 ? info.frames : 0;
  // Counted in frames, each with one value per channel. A stereo piece thus needs 131072 values in
  // frames and 262144 elements in bytes, and these buffers stay the same size however long the
  // source is.
  constexpr sf_count_t kPiece = 65536;
  std::vector<short> frames(static_cast<std::size_t>(kPiece * info.channels));
  std::vector<float> real(floating ? frames.size() : 0);
  std::vector<unsigned char> bytes(frames.size() * 2);
  std::uint64_t dataSize = 0;
  std::int64_t done = 0;
  for (;;) {
    sf_count_t got = 0;
    if (floating) {
      got = sf_readf_float(in.get(), real.data(), kPiece);
      // This runs before got is tested, so a negative count is raised to 0 first; cast straight to
      // size_t it would become a huge bound. Values are rounded to the nearest step: 0.5 gives
      // 16384 and -1.0 gives -32768, while 1.0 gives 32768, one above the top, and is held at
      // 32767. The clamp must come before the cast, since short cannot hold 32768.
      for (std::size_t i = 0; i < static_cast<std::size_t>(std::max<sf_count_t>(got, 0)) *
                                      static_cast<std::size_t>(info.channels);
           ++i)
        frames[i] = static_cast<short>(
            std::clamp(std::lrint(static_cast<double>(real[i]) * 32768.0), -32768L, 32767L));
    } else {
      got = sf_readf_short(in.get(), frames.data(), kPiece);
    }
    if (got <= 0) break;
    const std::size_t values = static_cast<std::size_t>(got) * info.channels;
    for (std::size_t i = 0; i < values; ++i) {
      // WAVE data is little-endian, so the low byte goes first whatever the byte order of the
      // machine. Taken as unsigned, -2 is 0xFFFE and is stored as FE FF.
      const auto v = static_cast<std::uint16_t>(frames[i]);
      bytes[2 * i] = static_cast<unsigned char>(v & 0xFF);
      bytes[2 * i + 1] = static_cast<unsigned char>(v >> 8);
    }
    dataSize += values * 2;
    // Tested before the write and with the 44 header bytes counted in, so a piece that would take
    // the file past the limit is never written. The sum is 64 bits wide and does not wrap near 4
    // GB.
    if (dataSize + 44 > kMaxWaveBytes) return fail("decoded, it is larger than 2 GB");
    if (std::fwrite(bytes.data(), 1, values * 2, out.get()) != values * 2)
      return fail("cannot write " + target);
    done += got;
    // With a base of 0.2 and a share of 0.5, 250 of 1000 frames give 0.2 + 0.5 * 0.25 = 0.325. The
    // test also prevents a division by zero.
    if (expected > 0)
      progress.SetCurrentProgress(base +
                                  share * static_cast<float>(done) / static_cast<float>(expected));
  }
  // A read that returns nothing can mean the end of the file or a decoding error, so the error
  // state of the handle decides which it was. It is asked before the empty check, so that the
  // decoder's own reason is given when there is one.
  if (sf_error(in.get()) != SF_ERR_NO_ERROR)
    return fail(std::string("decoding failed: ") + sf_strerror(in.get()));
  if (dataSize == 0) return fail("it holds no samples");
  // Fills the same 44-byte array as the placeholder. Samples are stored with 16 bits whatever the
  // source used, but channels and rate are those of the source, since nothing is mixed or
  // resampled.
  header = PcmWaveHeader(info.channels, info.samplerate, 16, static_cast<std::uint32_t>(dataSize));
  // Goes back to the start to replace the placeholder. stdio may still hold written bytes in its
  // buffer, so the flush lets an error such as a full disk show here, while the result can still
  // become a failure and the target still be removed.
  if (std::fseek(out.get(), 0, SEEK_SET) != 0 ||
      std::fwrite(header.data(), 1, header.size(), out.get()) != header.size() ||
      std::fflush(out.get()) != 0)
    return fail("cannot write " + target);
  keep = true;
  return result;
}

}  // namespace audio
