# The parts of Ruffle's self-hosted build that a browser loads. Its package
# holds two WebAssembly builds, each with its script: one for browsers with
# the WebAssembly extensions (SIMD, bulk memory, reference types: every
# browser since 2021), which ruffle.js picks, and a vanilla one it falls back
# to without them. A published folder carries the first only. ruffle.js names
# them by number: chunk N (a script "core.ruffle.<hash>.js") and module M (a
# "<hash>.wasm"), chosen with `extensions ? chunk : other`.
#
#   plx_ruffle_parts(<package folder> <out: core script> <out: wasm>)
#
# A Ruffle whose ruffle.js no longer reads so stops the configure: look at how
# it chooses its module and change the patterns below.
function(plx_ruffle_parts package core_var wasm_var)
  file(READ ${package}/ruffle.js js)
  set(why "")
  # {482:"f000…",655:"c801…"}: chunk number to script hash.
  if(NOT js MATCHES "\"core\\.ruffle\\.\"\\+\\{([0-9]+:\"[0-9a-f]+\"(,[0-9]+:\"[0-9a-f]+\")*)\\}")
    set(why "no table of core.ruffle scripts")
  endif()
  set(chunks "${CMAKE_MATCH_1}")
  # extensions ? a.e(655).then(() => a(655)) : a.e(482)
  if(NOT js MATCHES "\\?[a-z]+\\.e\\(([0-9]+)\\)\\.then\\(\\(\\)=>[a-z]+\\([0-9]+\\)\\):[a-z]+\\.e\\([0-9]+\\)")
    set(why "${why} no choice of script")
  endif()
  set(chunk "${CMAKE_MATCH_1}")
  # extensions ? new URL(a(797), a.b) : new URL(a(124), a.b)
  if(NOT js MATCHES "\\?new URL\\([a-z]+\\(([0-9]+)\\),[a-z]+\\.b\\):new URL\\([a-z]+\\([0-9]+\\),[a-z]+\\.b\\)")
    set(why "${why} no choice of WebAssembly module")
  endif()
  set(module "${CMAKE_MATCH_1}")
  # 797(e,n,a){e.exports=a.p+"826b….wasm"}
  if(NOT js MATCHES "[^0-9]${module}\\([a-z]+,[a-z]+,[a-z]+\\)\\{[a-z]+\\.exports=[a-z]+\\.p\\+\"([0-9a-f]+\\.wasm)\"")
    set(why "${why} no file of module ${module}")
  endif()
  set(wasm "${CMAKE_MATCH_1}")
  if(NOT chunks MATCHES "(^|,)${chunk}:\"([0-9a-f]+)\"")
    set(why "${why} no script of chunk ${chunk}")
  endif()
  set(core "core.ruffle.${CMAKE_MATCH_2}.js")
  if(NOT why STREQUAL "" OR NOT EXISTS ${package}/${core} OR NOT EXISTS ${package}/${wasm})
    message(FATAL_ERROR "Ruffle's ruffle.js in ${package} does not say which parts a browser "
                        "loads (${why} ${core} ${wasm}): see share/ruffle_parts.cmake")
  endif()
  set(${core_var} ${core} PARENT_SCOPE)
  set(${wasm_var} ${wasm} PARENT_SCOPE)
endfunction()
