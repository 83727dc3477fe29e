/*
 * Turns slide decks into PNG pictures by running soffice and then pdftoppm as child processes, and
 * measures how far two PNG files differ. One soffice run converts the decks to PDFs in the output
 * folder, then each PDF is rasterised on its own and its pages are collected by file name. The
 * steps pass data through files whose names derive from the deck's stem, so decks rendered
 * together need different stems. Failures are returned as text or as -1 rather than thrown.
 */
#include "tests/e2e/office/office_render.h"

#include <png.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include "platform/process/process.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

// Judges only by whether the process could be started. The exit code is ignored, and a program
// that runs into the time limit still counts as installed.
bool OnPath(const std::string& program) {
  plx::ProcessRequest request;
  request.argv = {program, "--version"};
  request.timeLimit = std::chrono::seconds(60);
  const plx::ProcessResult r = plx::DefaultProcessRunner().Run(request);
  return r.status != plx::ProcessStatus::NotFound && r.status != plx::ProcessStatus::StartFailed;
}

struct Pixels {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

// A file that cannot be read gives a width and height of 0, which NormalisedRmse tests for.
Pixels ReadRgb(const std::string& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Pixels p;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return p;
  image.format = PNG_FORMAT_RGB;
  // Transparent pixels stand on the white of a page.
  png_color white{255, 255, 255};
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  // Returns a fresh value instead of p, whose rgb is already sized by now. The row stride of 0
  // asks libpng for tightly packed rows, which the index arithmetic in NormalisedRmse relies on.
  if (!png_image_finish_read(&image, &white, p.rgb.data(), 0, nullptr)) return {};
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  return p;
}

}  // namespace

bool OfficeAvailable(std::string* why) {
  for (const char* program : {"soffice", "pdftoppm"}) {
    if (OnPath(program)) continue;
    if (why)
      *why = std::string(program) +
             " is not installed (scripts/install-deps installs libreoffice-impress and "
             "poppler-utils): no LibreOffice pictures to compare with";
    return false;
  }
  return true;
}

OfficeRender RenderSlides(const std::vector<std::string>& decks, const std::string& outDir,
                          int width, int height) {
  OfficeRender result;
  // Sized up front so that slides[d] belongs to decks[d] even when a deck fails.
  result.slides.resize(decks.size());
  const fs::path out(outDir);
  std::error_code ec;
  fs::create_directories(out, ec);
  plx::ProcessRequest convert;
  convert.argv = {
      "soffice",      "--headless",
      "--norestore",  "-env:UserInstallation=file://" + (out / "office-profile").string(),
      "--convert-to", "pdf",
      "--outdir",     out.string()};
  convert.argv.insert(convert.argv.end(), decks.begin(), decks.end());
  convert.workingDir = out;
  // Waited for until it exits, however busy the machine: the test's deadline is ctest's.
  convert.mergeErrorIntoOutput = true;
  const plx::ProcessResult converted = plx::DefaultProcessRunner().Run(convert);
  if (!converted.Succeeded()) {
    result.error = std::string("soffice: ") + plx::ToString(converted.status) + " " +
                   std::to_string(converted.exitCode) + ": " + converted.out + converted.error;
    return result;
  }
  for (std::size_t d = 0; d < decks.size(); ++d) {
    const std::string stem = fs::path(decks[d]).stem().string();
    const fs::path pdf = out / (stem + ".pdf");
    // One failed deck adds to the error text and leaves its list empty, while the others still get
    // their pictures.
    if (!fs::exists(pdf)) {
      result.error += "soffice wrote no " + pdf.string() + "; ";
      continue;
    }
    plx::ProcessRequest raster;
    raster.argv = {"pdftoppm",    "-png",
                   "-scale-to-x", std::to_string(width),
                   "-scale-to-y", std::to_string(height),
                   pdf.string(),  (out / ("office-" + stem)).string()};
    const plx::ProcessResult r = plx::DefaultProcessRunner().Run(raster);
    if (!r.Succeeded()) {
      result.error += "pdftoppm " + pdf.string() + ": " + r.err + "; ";
      continue;
    }
    // pdftoppm numbers its pages with as many digits as the last one needs.
    for (int page = 1;; ++page) {
      fs::path png;
      // Page 7 is tried as 7, 07 and 007, which covers decks of up to 999 pages.
      for (int digits = 1; digits <= 3 && png.empty(); ++digits) {
        std::string number = std::to_string(page);
        if (number.size() < static_cast<std::size_t>(digits))
          number.insert(0, static_cast<std::size_t>(digits) - number.size(), '0');
        const fs::path candidate = out / ("office-" + stem + "-" + number + ".png");
        if (fs::exists(candidate)) png = candidate;
      }
      // Pages are numbered without gaps, so the first missing number marks the end of the deck.
      if (png.empty()) break;
      result.slides[d].push_back(png.string());
    }
  }
  return result;
}

double NormalisedRmse(const std::string& pngA, const std::string& pngB) {
  const Pixels a = ReadRgb(pngA), b = ReadRgb(pngB);
  const int w = std::min(a.width, b.width), h = std::min(a.height, b.height);
  // Also keeps the division below from dividing by zero.
  if (w == 0 || h == 0) return -1;
  double sum = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        // Each picture is indexed with its own width, since rows of different lengths start at
        // different offsets even when only the common part is compared.
        const double d = double(a.rgb[(static_cast<std::size_t>(y) * a.width + x) * 3 + c]) -
                         double(b.rgb[(static_cast<std::size_t>(y) * b.width + x) * 3 + c]);
        sum += d * d;
      }
  // There are 3 * w * h samples. For a single pixel that differs by 255 in one channel the result
  // is sqrt(65025 / 3) / 255, about 0.58.
  return std::sqrt(sum / (3.0 * w * h)) / 255.0;
}

}  // namespace e2e
