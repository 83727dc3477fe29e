// What the helpers called on every path cost: Trace with no viewer, UTF-16
// counting and the escaping of a typical title.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/base/escape.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"

namespace {

void BM_TraceWithoutViewer(benchmark::State& state) {
  ::setenv("PLX_TRACE_SOCKET", "/nonexistent/tessaly-trace.sock", 1);
  plx::ResetTraceForTesting();
  const std::string path = "/srv/library/templates/";
  for (auto _ : state) plx::Trace("Adding Location - ", path, 42, 1.5);
}
BENCHMARK(BM_TraceWithoutViewer);

const std::string kTitle =
    "Quarterly R\xC3\xA9sum\xC3\xA9 \xE2\x80\x94 \"Sales & Marketing\" [draft] 100% \xF0\x9F\x98\x80";

void BM_LenU16(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(plx::LenU16(kTitle));
}
BENCHMARK(BM_LenU16);

void BM_CompressionSelective(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(plx::Compression(kTitle, false));
}
BENCHMARK(BM_CompressionSelective);

void BM_ToAnsi(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(plx::ToAnsi(kTitle));
}
BENCHMARK(BM_ToAnsi);

}  // namespace
