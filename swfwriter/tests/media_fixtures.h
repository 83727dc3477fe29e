#pragma once
// Test pictures and sounds for the media tests, made on the spot: PNG, JPEG and
// 24-bit BMP through stb_image_write, GIF and other BMP forms written by hand,
// MP3 through the lame encoder from a generated tone. Include from one source
// file per test binary.

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace media_fixtures {

namespace fs = std::filesystem;

// Straight RGBA pixels, rows top to bottom.
struct Pixels {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  uint8_t* at(int x, int y) { return &rgba[(size_t(y) * width + x) * 4]; }
};

inline Pixels Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  Pixels p{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
  for (size_t i = 0; i < p.rgba.size(); i += 4) {
    p.rgba[i] = r, p.rgba[i + 1] = g, p.rgba[i + 2] = b, p.rgba[i + 3] = a;
  }
  return p;
}

// Four quadrants: red, green / blue, white (alpha as given for all).
inline Pixels Quadrants(int w, int h, uint8_t a = 255) {
  Pixels p = Solid(w, h, 0, 0, 0, a);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* q = p.at(x, y);
      const bool right = x >= w / 2, bottom = y >= h / 2;
      q[0] = (!bottom && !right) || (bottom && right) ? 255 : 0;
      q[1] = (!bottom && right) || (bottom && right) ? 255 : 0;
      q[2] = bottom ? 255 : 0;
    }
  return p;
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

inline bool WritePng(const fs::path& path, const Pixels& p) {
  return stbi_write_png(path.c_str(), p.width, p.height, 4, p.rgba.data(), p.width * 4) != 0;
}

inline bool WriteJpeg(const fs::path& path, const Pixels& p, int quality = 95) {
  return stbi_write_jpg(path.c_str(), p.width, p.height, 4, p.rgba.data(), quality) != 0;
}

// 24-bit bottom-up BMP.
inline bool WriteBmp24(const fs::path& path, const Pixels& p) {
  return stbi_write_bmp(path.c_str(), p.width, p.height, 4, p.rgba.data()) != 0;
}

inline void Le16(std::string& s, uint32_t v) { s += char(v & 0xFF), s += char(v >> 8 & 0xFF); }
inline void Le32(std::string& s, uint32_t v) { Le16(s, v & 0xFFFF), Le16(s, v >> 16); }

// BMP with a 40-byte header: 8-bit palette (palette = the distinct colours in
// order of first use, at most 256) or 32-bit BI_BITFIELDS with an alpha mask
// (a 56-byte header), top-down when asked.
inline std::string Bmp(const Pixels& p, int bpp, bool topDown = false) {
  std::vector<uint32_t> palette;
  std::vector<uint8_t> index;
  if (bpp == 8) {
    for (size_t i = 0; i < p.rgba.size(); i += 4) {
      const uint32_t c = p.rgba[i] << 16 | p.rgba[i + 1] << 8 | p.rgba[i + 2];
      size_t k = 0;
      while (k < palette.size() && palette[k] != c) ++k;
      if (k == palette.size()) palette.push_back(c);
      index.push_back(uint8_t(k));
    }
  }
  const uint32_t header = bpp == 32 ? 56 : 40;
  const uint32_t stride = ((uint32_t(p.width) * bpp + 31) / 32) * 4;
  const uint32_t offset = 14 + header + uint32_t(palette.size()) * 4;
  std::string s = "BM";
  Le32(s, offset + stride * p.height), Le32(s, 0), Le32(s, offset);
  Le32(s, header), Le32(s, p.width), Le32(s, topDown ? uint32_t(-p.height) : p.height);
  Le16(s, 1), Le16(s, bpp), Le32(s, bpp == 32 ? 3 : 0), Le32(s, stride * p.height);
  Le32(s, 2835), Le32(s, 2835), Le32(s, uint32_t(palette.size())), Le32(s, 0);
  if (bpp == 32) Le32(s, 0x00FF0000), Le32(s, 0x0000FF00), Le32(s, 0x000000FF), Le32(s, 0xFF000000);
  for (uint32_t c : palette) Le32(s, c);
  for (int row = 0; row < p.height; ++row) {
    const int y = topDown ? row : p.height - 1 - row;
    std::string line;
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* q = &p.rgba[(size_t(y) * p.width + x) * 4];
      if (bpp == 8) line += char(index[size_t(y) * p.width + x]);
      else line += {char(q[2]), char(q[1]), char(q[0]), char(q[3])};
    }
    line.resize(stride, '\0');
    s += line;
  }
  return s;
}

// GIF89a with a 256-entry global colour table made of the picture's colours;
// pixels whose alpha is below 128 use the transparent index 255. Interlaced
// on request (rows stored in four passes).
inline std::string Gif(const Pixels& p, bool interlaced = false) {
  std::vector<uint32_t> palette;
  std::vector<int> index;
  for (size_t i = 0; i < p.rgba.size(); i += 4) {
    if (p.rgba[i + 3] < 128) {
      index.push_back(255);
      continue;
    }
    const uint32_t c = p.rgba[i] << 16 | p.rgba[i + 1] << 8 | p.rgba[i + 2];
    size_t k = 0;
    while (k < palette.size() && palette[k] != c) ++k;
    if (k == palette.size()) palette.push_back(c);
    index.push_back(int(k));
  }
  palette.resize(256, 0);
  std::string s = "GIF89a";
  Le16(s, p.width), Le16(s, p.height);
  s += {char(0xF7), 0, 0};
  for (uint32_t c : palette) s += {char(c >> 16), char(c >> 8 & 0xFF), char(c & 0xFF)};
  s += {0x21, char(0xF9), 4, 1, 0, 0, char(255), 0};  // transparent index 255
  s += 0x2C;
  Le16(s, 0), Le16(s, 0), Le16(s, p.width), Le16(s, p.height);
  s += char(interlaced ? 0x40 : 0);
  s += char(8);  // LZW minimum code size
  if (interlaced) {
    std::vector<int> rows;
    for (auto [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
      for (int y = first; y < p.height; y += step) rows.push_back(y);
    std::vector<int> stored;
    for (int y : rows) stored.insert(stored.end(), index.begin() + long(y) * p.width, index.begin() + long(y + 1) * p.width);
    index = stored;
  }
  // Uncompressed LZW: 9-bit literal codes with a clear code often enough that
  // the code width never grows.
  std::string data;
  uint32_t acc = 0;
  int bits = 0;
  auto put = [&](int code) {
    acc |= uint32_t(code) << bits;
    bits += 9;
    while (bits >= 8) data += char(acc & 0xFF), acc >>= 8, bits -= 8;
  };
  put(256);
  for (size_t i = 0; i < index.size(); ++i) {
    if (i && i % 250 == 0) put(256);
    put(index[i]);
  }
  put(257);
  if (bits) data += char(acc & 0xFF);
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t n = std::min<size_t>(255, data.size() - at);
    s += char(n);
    s += data.substr(at, n);
  }
  s += char(0);
  s += char(0x3B);
  return s;
}

// Runs a program from an argument vector; its exit code, or -1.
inline int Run(const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A mono 16-bit WAV of a sine tone.
inline void WriteToneWav(const fs::path& path, int sampleRate, double seconds, double hz = 440) {
  const uint32_t samples = uint32_t(sampleRate * seconds);
  std::string s = "RIFF";
  Le32(s, 36 + samples * 2);
  s += "WAVEfmt ";
  Le32(s, 16), Le16(s, 1), Le16(s, 1), Le32(s, sampleRate), Le32(s, sampleRate * 2), Le16(s, 2),
      Le16(s, 16);
  s += "data";
  Le32(s, samples * 2);
  for (uint32_t i = 0; i < samples; ++i)
    Le16(s, uint16_t(int16_t(12000 * std::sin(2 * M_PI * hz * i / sampleRate))));
  WriteBytes(path, s);
}

// An MP3 of a tone made by lame; false when lame is missing or fails.
inline bool MakeToneMp3(const fs::path& mp3, int sampleRate, double seconds, int kbps) {
  const fs::path wav = fs::path(mp3).replace_extension(".wav");
  WriteToneWav(wav, sampleRate, seconds);
  const bool ok = Run({"lame", "--quiet", "-b", std::to_string(kbps), wav.string(), mp3.string()}) == 0;
  fs::remove(wav);
  return ok && fs::exists(mp3);
}

}  // namespace media_fixtures
