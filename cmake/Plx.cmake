# Build conventions shared by every module.

# Build types: Test (sanitizers, warnings as errors) and Release.
set(CMAKE_CONFIGURATION_TYPES Test Release)
set(PLX_SANITIZE "-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined")
# Line tables are what the sanitizers' stack traces need; full debug info
# (-g) takes a third longer to compile and makes every binary several times
# larger to link. A debugging session sets PLX_TEST_DEBUG_INFO=-g.
set(PLX_TEST_DEBUG_INFO "-g1" CACHE STRING "Debug information of the Test build")
set(CMAKE_C_FLAGS_TEST "-O0 ${PLX_TEST_DEBUG_INFO} ${PLX_SANITIZE}")
set(CMAKE_CXX_FLAGS_TEST "-O0 ${PLX_TEST_DEBUG_INFO} ${PLX_SANITIZE}")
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
# pool of PLX_BROWSER_SLOTS slots, three for every eight of the machine's
# cores (at least one): each such test takes one slot's RESOURCE_LOCK, so
# whatever `ctest -j` says, at most that many browsers play at once, and none
# waits for a slot while its clock runs (ctest starts a test only once its
# lock is free). A browser test mostly waits for slides to play in real time
# (about half a core on average, measured), so each counts as one of ctest's
# parallel jobs, and has a generous deadline: its own waits are for events,
# not for time.
#
# A slot plays its tests one after the other, so the pool ends when its
# busiest slot does. Each test's COST is an estimate of its seconds
# (PLX_BROWSER_COSTS, below): ctest starts the costly ones first, before the
# short unit tests, and the slots are dealt out by cost, longest first, each
# to the slot with the least work so far, so no slot ends long after the
# others. ctest's own timings (Testing/Temporary/CTestCostData.txt) take over
# its order once it has run; the slots stay as dealt here.
cmake_host_system_information(RESULT PLX_CORES QUERY NUMBER_OF_LOGICAL_CORES)
math(EXPR PLX_DEFAULT_BROWSER_SLOTS "${PLX_CORES} * 3 / 8")
if(PLX_DEFAULT_BROWSER_SLOTS LESS 1)
  set(PLX_DEFAULT_BROWSER_SLOTS 1)
endif()
set(PLX_BROWSER_SLOTS ${PLX_DEFAULT_BROWSER_SLOTS} CACHE STRING
    "How many browser and WebEngine tests ctest runs at once")
set(PLX_BROWSER_TIMEOUT 1500)

# Seconds each browser test (a binary, for one whose cases are tests of their
# own) takes alone on a quiet machine, from a `ctest -j 8` run. A test not
# listed counts as PLX_BROWSER_DEFAULT_COST; a new long one belongs here.
set(PLX_BROWSER_DEFAULT_COST 60)
set(PLX_BROWSER_COSTS
  tsy_publish_e2e=200 tsy_publish_office_slides_e2e=150 tsy_games_e2e=125 plexivo_view_e2e=115
  ascompiler_run_e2e=95 tsy_animation_e2e=95 tsy_player_nav_e2e=90 tsy_publish_office_e2e=90
  tsy_player_e2e=80 plx_flash_view_test=75 plx_webengine_first_start_test=70
  authoring_library_e2e=65 authoring_slidegrid_publish_test=60
  authoring_templateeditor_webengine_test=60 authoring_templatemodel_e2e=60
  plexivo_audio_editor_e2e=60 tsy_text_e2e=55 swfwriter_core_e2e=50 swfwriter_masks_e2e=50
  tsy_sprites_e2e=50 authoring_colorschemes_e2e=48 authoring_quiz_e2e=48 authoring_publish_e2e=46
  tsy_slidemovie_e2e=46 authoring_library_flash_test=45 swfwriter_media_e2e=40
  tsy_sprites_connectors_e2e=39 tsy_slidemovie_movies_e2e=37 authoring_attachments_publish_test=35
  tsy_publish_frames_e2e=34 authoring_wizards_e2e=32 authoring_playlists_e2e=31
  plexivo_desktop_flash_test=27 plx_e2e_host_movie=27 swfwriter_text_e2e=23 plx_e2e_harness=19
  tsy_support_web_object_e2e=16 tsy_export_e2e=14)

# The slot with the least work so far takes `cost` more.
function(plx_take_least_busy_slot out cost)
  get_property(loads GLOBAL PROPERTY PLX_BROWSER_SLOT_LOADS)
  set(best 0)
  list(GET loads 0 least)
  set(k 0)
  foreach(load ${loads})
    if(load LESS least)
      set(least ${load})
      set(best ${k})
    endif()
    math(EXPR k "${k} + 1")
  endforeach()
  math(EXPR least "${least} + ${cost}")
  list(REMOVE_AT loads ${best})
  list(INSERT loads ${best} ${least})
  set_property(GLOBAL PROPERTY PLX_BROWSER_SLOT_LOADS "${loads}")
  set(${out} ${best} PARENT_SCOPE)
endfunction()

# The listed tests dealt out now, longest first, each keeping its estimate;
# the others as they come.
function(plx_deal_browser_slots)
  set(loads "")
  foreach(k RANGE 1 ${PLX_BROWSER_SLOTS})
    list(APPEND loads 0)
  endforeach()
  set_property(GLOBAL PROPERTY PLX_BROWSER_SLOT_LOADS "${loads}")
  set(order "")
  foreach(entry ${PLX_BROWSER_COSTS})
    string(REGEX REPLACE "^(.*)=([0-9]+)$" "\\2:\\1" entry "${entry}")
    list(APPEND order ${entry})
  endforeach()
  list(SORT order COMPARE NATURAL ORDER DESCENDING)
  foreach(entry ${order})
    string(REGEX REPLACE "^([0-9]+):(.*)$" "\\1;\\2" entry "${entry}")
    list(GET entry 0 cost)
    list(GET entry 1 name)
    plx_take_least_busy_slot(slot ${cost})
    set_property(GLOBAL PROPERTY PLX_BROWSER_SLOT_OF_${name} ${slot})
    set_property(GLOBAL PROPERTY PLX_BROWSER_COST_OF_${name} ${cost})
  endforeach()
endfunction()
plx_deal_browser_slots()

# The pool's properties of a test (or every test of a binary) named `name`.
function(plx_browser_properties out name)
  get_property(cost GLOBAL PROPERTY PLX_BROWSER_COST_OF_${name})
  get_property(slot GLOBAL PROPERTY PLX_BROWSER_SLOT_OF_${name})
  if(slot STREQUAL "")
    set(cost ${PLX_BROWSER_DEFAULT_COST})
    plx_take_least_busy_slot(slot ${cost})
    set_property(GLOBAL PROPERTY PLX_BROWSER_SLOT_OF_${name} ${slot})
    set_property(GLOBAL PROPERTY PLX_BROWSER_COST_OF_${name} ${cost})
  endif()
  set(${out} RESOURCE_LOCK plx_browser_${slot} PROCESSORS 1 TIMEOUT ${PLX_BROWSER_TIMEOUT} COST ${cost}
      PARENT_SCOPE)
endfunction()

# plx_browser_test(TEST...): the tests (added with add_test) play in the
# browser pool; call after set_tests_properties, it sets the pool's four.
function(plx_browser_test)
  foreach(test ${ARGN})
    plx_browser_properties(props ${test})
    set_tests_properties(${test} PROPERTIES ${props})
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
  plx_pool_properties(pool ${name} "${T_LABELS}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "${PLX_TEST_ENV}" LABELS "unit;${T_LABELS}" ${pool})
endfunction()

# A gtest binary labelled e2e or webengine plays in a browser: every test of
# it takes the browser pool's properties (one slot for the binary, and the
# binary's cost each, so they start early).
function(plx_pool_properties out binary labels)
  set(props "")
  if("e2e" IN_LIST labels OR "webengine" IN_LIST labels)
    plx_browser_properties(props ${binary})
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
  plx_pool_properties(pool ${name} "${T_LABELS}")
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
