// Trace: one diagnostic line per call, sent to the trace viewer when one runs.
//
//   plx::Trace("Adding Location - ", folder);   // "PLX7: Adding Location - \t/x/y\t"
//
// The line is the program name, ": ", then every value followed by one TAB (the
// last too), converted to Windows-1252 (characters it lacks become "?"), no
// line end, no NUL. It goes as one datagram to the Unix socket named by
// $PLX_TRACE_SOCKET, else $XDG_RUNTIME_DIR/tessaly-trace.sock. Whether a
// viewer listens is decided once, at the first Trace call of the process: a
// viewer started later is not seen until the program restarts. Sending waits
// at most 5 seconds. Every failure is swallowed; Trace never throws and never
// changes what the caller does. With no viewer and no tap, Trace costs one test.
//
// Values: text (std::string, string_view, const char*, u16string, paths) as it
// stands; bool as "True"/"False"; whole numbers in decimal; floating point as
// NumberToText ("." decimal point); nullptr, std::nullopt, std::monostate and an
// empty optional as empty text. Ranges (vectors, arrays) and values of any
// other type cannot be turned into text and are skipped together with their TAB.
//
// Never pass secrets to Trace.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "platform/base/numbers.h"
#include "platform/base/text.h"

namespace plx {

// The name in front of every line ("PLX7", "tsyspconv", "TessalyAudio"...).
// Default: the running program's file name without extension.
void SetTraceProgramName(std::string name);
std::string TraceProgramName();

// A tap receives every traced line as UTF-8, whether or not a viewer listens:
// program is the program name, fields the values each followed by a TAB. The
// engine uses it to append its lines to Trace.log. A tap must not throw (what
// it throws is swallowed) and must not call Trace. Pass {} to remove it.
using TraceTap = std::function<void(std::string_view program, std::string_view fields)>;
void SetTraceTap(TraceTap tap);

// True when the one viewer lookup found a viewer.
bool IsTraceEnabled();

// Tests only: forget the lookup so that the next Trace looks for the viewer again.
void ResetTraceForTesting();

namespace trace_detail {

// True when a line must be built (viewer found or tap installed). Makes the
// viewer lookup on its first call.
bool Wanted();
// Sends fields (already "v1\tv2\t" in UTF-8) to the viewer and the tap under
// program, or under the process's trace program name when program is empty.
void Emit(std::string_view program, std::string_view fields) noexcept;

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
void Append(std::string& out, const T& value) {
  using V = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<V, bool>) {
    out += value ? "True" : "False";
    out += '\t';
  } else if constexpr (std::is_same_v<V, char>) {
    out += value;
    out += '\t';
  } else if constexpr (std::is_same_v<V, char16_t>) {
    out += Utf16ToUtf8(std::u16string_view(&value, 1));
    out += '\t';
  } else if constexpr (std::is_integral_v<V>) {
    out += std::to_string(value);
    out += '\t';
  } else if constexpr (std::is_floating_point_v<V>) {
    out += std::is_same_v<V, float> ? SingleToText(value)
                                    : NumberToText(static_cast<double>(value));
    out += '\t';
  } else if constexpr (std::is_enum_v<V>) {
    out += std::to_string(static_cast<std::underlying_type_t<V>>(value));
    out += '\t';
  } else if constexpr (std::is_same_v<V, std::nullptr_t> ||
                       std::is_same_v<V, std::nullopt_t> ||
                       std::is_same_v<V, std::monostate>) {
    out += '\t';
  } else if constexpr (IsOptional<V>::value) {
    if (value) {
      Append(out, *value);
    } else {
      out += '\t';
    }
  } else if constexpr (std::is_pointer_v<V> &&
                       std::is_same_v<std::remove_cv_t<std::remove_pointer_t<V>>, char>) {
    if (value != nullptr) out += value;
    out += '\t';
  } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
    out += std::string_view(value);
    out += '\t';
  } else if constexpr (std::is_convertible_v<const V&, std::u16string_view>) {
    out += Utf16ToUtf8(std::u16string_view(value));
    out += '\t';
  } else if constexpr (std::is_same_v<V, std::filesystem::path>) {
    out += value.string();
    out += '\t';
  } else {
    // Arrays, ranges and objects without a text form: skipped, no TAB.
  }
}

}  // namespace trace_detail

template <class... Args>
void Trace(const Args&... args) noexcept {
  if (!trace_detail::Wanted()) return;
  try {
    std::string fields;
    (trace_detail::Append(fields, args), ...);
    trace_detail::Emit({}, fields);
  } catch (...) {
    // Tracing never changes what the caller does.
  }
}

// As Trace, under another program name. A library that shares a process with
// its host traces under its own name (the engine as "tsyspconv" inside PLX7):
//   template <class... A> void Trace(const A&... a) { plx::TraceAs("tsyspconv", a...); }
template <class... Args>
void TraceAs(std::string_view program, const Args&... args) noexcept {
  if (!trace_detail::Wanted()) return;
  try {
    std::string fields;
    (trace_detail::Append(fields, args), ...);
    trace_detail::Emit(program.empty() ? std::string_view("?") : program, fields);
  } catch (...) {
  }
}

// Inside a catch block of a routine that must not throw (a destructor): traces
// "where<TAB>what<TAB>" with the caught exception's text ("unknown exception"
// when it is not a std::exception), so what was swallowed leaves a line.
//   ~Store() { try { CloseAll(); } catch (...) { plx::TraceCaught("~Store"); } }
void TraceCaught(std::string_view where) noexcept;

}  // namespace plx
