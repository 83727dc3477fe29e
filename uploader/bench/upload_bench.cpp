// The upload's speed and memory: a package sent to the fake hosting server on
// 127.0.0.1 (which counts the file part and stores nothing). The package is
// a sparse file, so the disk holds none of it; it is read through the same
// streaming path as any other. Counters: bytes per second of the package,
// and how far the process's peak resident memory rose during the upload
// (it stays flat however large the package is).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/base/paths.h"
#include "uploader/testing/fake_hosting_server.h"
#include "uploader/upload.h"

namespace {

namespace fs = std::filesystem;

// "VmHWM" or "VmRSS" of this process, in kibibytes.
long StatusKb(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with(key + ":")) return std::stol(line.substr(key.size() + 1));
  return 0;
}

// Resets the peak resident memory to the current one (Linux 4.0 and later).
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_UploadToLoopback(benchmark::State& state) {
  const auto size = static_cast<off_t>(state.range(0)) << 20;
  plx::TempDir root;
  uploader::testing::FakeHostingServer server(
      {false, root.path() / "server", /*keepFiles=*/false, uploader::Namespaces{}});
  if (server.Url().empty()) {
    state.SkipWithError(("the fake server did not start: " + server.Problem()).c_str());
    return;
  }
  const fs::path package = root.path() / "course.tsy5";
  {
    const int fd = ::open(package.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    if (fd < 0 || ::ftruncate(fd, size) != 0) {
      state.SkipWithError("the package could not be made");
      if (fd >= 0) ::close(fd);
      return;
    }
    ::close(fd);
  }
  uploader::UploadJob job;
  job.file = package;
  job.user = "alice";
  job.password = "s3cret";
  job.baseAddress = server.Url() + "/Portal";
  job.name = "course";
  job.folderId = "f-root";
  long growthKb = 0;
  for (auto _ : state) {
    ResetPeak();
    const long before = StatusKb("VmRSS");
    uploader::CancelFlag cancel;
    const uploader::UploadOutcome o = uploader::Upload(
        job, {}, [](const uploader::UploadProgress&) {}, cancel);
    if (o.end != uploader::UploadEnd::Done) {
      state.SkipWithError(("the upload failed: " + o.message).c_str());
      return;
    }
    growthKb = std::max(growthKb, StatusKb("VmHWM") - before);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
  state.counters["peak_rss_growth_MiB"] = static_cast<double>(growthKb) / 1024.0;
}
BENCHMARK(BM_UploadToLoopback)->Arg(64)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
