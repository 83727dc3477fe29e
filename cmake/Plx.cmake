# Build conventions shared by every module.

# Build types: Test (sanitizers, warnings as errors) and Release.
set(CMAKE_CONFIGURATION_TYPES Test Release)
set(PLX_SANITIZE "-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined")
set(CMAKE_C_FLAGS_TEST "-O0 -g ${PLX_SANITIZE}")
set(CMAKE_CXX_FLAGS_TEST "-O0 -g ${PLX_SANITIZE}")
set(CMAKE_EXE_LINKER_FLAGS_TEST "${PLX_SANITIZE}")
set(CMAKE_SHARED_LINKER_FLAGS_TEST "${PLX_SANITIZE}")
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Test)
endif()

add_compile_options(-Wall -Wextra)
if(CMAKE_BUILD_TYPE STREQUAL "Test")
  add_compile_options(-Werror)
endif()

if(PLX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "PLX_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -g -O1)
  add_link_options(-fsanitize=address,undefined)
endif()

# Every header is included from the project root: #include "platform/base/text.h".
include_directories(${PROJECT_SOURCE_DIR})

set(PLX_TEST_ENV
  "PLX_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
  "PLX_BUILD_DIR=${PROJECT_BINARY_DIR}"
  "QT_QPA_PLATFORM=offscreen"
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

add_custom_target(fuzzers)
add_custom_target(benchmarks)

# Browser and WebEngine tests (a Chromium each, drawing in software) play in a
# pool of PLX_BROWSER_SLOTS slots, a quarter of the machine's cores (at least
# one): each such test takes one slot's RESOURCE_LOCK, handed out in turn, so
# whatever `ctest -j` says, at most that many browsers play at once, and none
# waits for a slot while its clock runs (ctest starts a test only once its
# lock is free). Each counts as two of ctest's parallel jobs and has a
# generous deadline: its own waits are for events, not for time.
cmake_host_system_information(RESULT PLX_CORES QUERY NUMBER_OF_LOGICAL_CORES)
math(EXPR PLX_DEFAULT_BROWSER_SLOTS "${PLX_CORES} / 4")
if(PLX_DEFAULT_BROWSER_SLOTS LESS 1)
  set(PLX_DEFAULT_BROWSER_SLOTS 1)
endif()
set(PLX_BROWSER_SLOTS ${PLX_DEFAULT_BROWSER_SLOTS} CACHE STRING
    "How many browser and WebEngine tests ctest runs at once")
set(PLX_BROWSER_TIMEOUT 1500)
set_property(GLOBAL PROPERTY PLX_BROWSER_TESTS 0)

# The next slot's lock, in turn.
function(plx_next_browser_slot out)
  get_property(n GLOBAL PROPERTY PLX_BROWSER_TESTS)
  math(EXPR slot "${n} % ${PLX_BROWSER_SLOTS}")
  math(EXPR n "${n} + 1")
  set_property(GLOBAL PROPERTY PLX_BROWSER_TESTS ${n})
  set(${out} plx_browser_${slot} PARENT_SCOPE)
endfunction()

# plx_browser_test(TEST...): the tests (added with add_test) play in the
# browser pool; call after set_tests_properties, it sets the pool's three.
function(plx_browser_test)
  foreach(test ${ARGN})
    plx_next_browser_slot(lock)
    set_tests_properties(${test} PROPERTIES
      RESOURCE_LOCK ${lock} PROCESSORS 2 TIMEOUT ${PLX_BROWSER_TIMEOUT})
  endforeach()
endfunction()

# plx_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l1])
# One gtest binary; each TEST becomes one ctest test.
function(plx_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(PLX_FUZZ)
    # The fuzz build only builds fuzzers; the target still exists so a module
    # may add properties to it.
    add_executable(${name} EXCLUDE_FROM_ALL ${T_SOURCES})
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  plx_pool_properties(pool "${T_LABELS}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "${PLX_TEST_ENV}" LABELS "unit;${T_LABELS}" ${pool})
endfunction()

# A gtest binary labelled e2e or webengine plays in a browser: every test of
# it takes the browser pool's properties (one slot for the binary).
function(plx_pool_properties out labels)
  set(props "")
  if("e2e" IN_LIST labels OR "webengine" IN_LIST labels)
    plx_next_browser_slot(lock)
    set(props RESOURCE_LOCK ${lock} PROCESSORS 2 TIMEOUT ${PLX_BROWSER_TIMEOUT})
  endif()
  set(${out} ${props} PARENT_SCOPE)
endfunction()

# plx_add_qt_test(NAME SOURCES a.cpp LIBS lib1 [LABELS l1])
# A widget test: GoogleTest with one QApplication (platform/ui/qt/testing), run
# offscreen; screenshots go to <build>/test-screens. Leaks that Qt, fontconfig
# and GLib keep for the process's life are suppressed by the kit; never our
# own code's.
function(plx_add_qt_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(PLX_FUZZ)
    add_executable(${name} EXCLUDE_FROM_ALL ${T_SOURCES})
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${T_LIBS} plx_qt_test_kit)
  plx_pool_properties(pool "${T_LABELS}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "${PLX_TEST_ENV}" LABELS "unit;widgets;${T_LABELS}" ${pool})
endfunction()

# plx_add_e2e_test(NAME SOURCES ... LIBS ...)
# A gtest binary that drives the browser harness. It runs as one ctest test, so
# one browser serves every movie of the binary. Each browser has its own port and
# profile, so browser tests run beside each other, as many as the pool holds.
function(plx_add_e2e_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  if(PLX_FUZZ)
    add_executable(${name} EXCLUDE_FROM_ALL ${T_SOURCES})
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} plx_e2e GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${PLX_TEST_ENV}" LABELS "e2e")
  plx_browser_test(${name})
endfunction()

# plx_add_fuzzer(NAME SOURCES ... LIBS ... [CORPUS dir])
# With PLX_FUZZ (clang): a libFuzzer binary that ctest runs for PLX_FUZZ_SECONDS.
# Otherwise: the same entry point linked to a replay driver that feeds it every
# file of the seed corpus, so the target builds and its seeds pass the sanitizers.
function(plx_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(PLX_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
    add_dependencies(fuzzers ${name})
    set(work ${PROJECT_BINARY_DIR}/fuzz/${name}.corpus)
    set(args -max_total_time=${PLX_FUZZ_SECONDS} -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 ${work})
    if(F_CORPUS)
      list(APPEND args ${F_CORPUS})
    endif()
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E make_directory ${work})
    add_test(NAME ${name}.run COMMAND ${name} ${args})
    set_tests_properties(${name}.run PROPERTIES DEPENDS ${name} LABELS "fuzz" TIMEOUT 300)
    set_tests_properties(${name} PROPERTIES LABELS "fuzz")
  else()
    add_executable(${name}_replay ${F_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/fuzz_replay.cpp)
    target_link_libraries(${name}_replay PRIVATE ${F_LIBS})
    if(F_CORPUS)
      add_test(NAME ${name}_replay COMMAND ${name}_replay ${F_CORPUS})
    else()
      add_test(NAME ${name}_replay COMMAND ${name}_replay)
    endif()
    set_tests_properties(${name}_replay PROPERTIES ENVIRONMENT "${PLX_TEST_ENV}" LABELS "unit;fuzz-replay")
  endif()
endfunction()

# plx_add_bench(NAME SOURCES ... LIBS ...): a Google Benchmark binary for `make bench`.
function(plx_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(PLX_FUZZ OR NOT benchmark_FOUND)
    add_executable(${name} EXCLUDE_FROM_ALL ${B_SOURCES})
    return()
  endif()
  # Measured with the allocator setting the publishing programs use.
  add_executable(${name} ${B_SOURCES} ${PROJECT_SOURCE_DIR}/platform/base/keep_memory_at_start.cpp)
  target_link_libraries(${name} PRIVATE ${B_LIBS} plx_base benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
  add_dependencies(benchmarks ${name})
endfunction()
