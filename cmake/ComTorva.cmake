# Shared build helpers of the COM-TORVA tree.

# Instrumented builds. Both apply to every target of the tree, so the libraries a test or a
# fuzz target links (model, link, jobs, platform, quillo's library, ...) are checked as well as
# the code that calls them.
#   COMTORVA_SANITIZE:       address and undefined-behaviour sanitizers; undefined behaviour
#                            stops the program, so a test that meets it fails.
#   COMTORVA_BUILD_FUZZERS:  the same plus libFuzzer's coverage feedback (clang only); the
#                            fuzz targets themselves link libFuzzer (tests/fuzz).
option(COMTORVA_SANITIZE "Build everything with AddressSanitizer and UBSan (clang or gcc)" OFF)
set(COMTORVA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
if(COMTORVA_BUILD_FUZZERS AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(WARNING "COMTORVA_BUILD_FUZZERS needs clang; the fuzz targets are not built")
endif()
if(COMTORVA_BUILD_FUZZERS AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link ${COMTORVA_SANITIZER_FLAGS})
  add_link_options(${COMTORVA_SANITIZER_FLAGS})
elseif(COMTORVA_SANITIZE)
  # Line tables are all a sanitizer report needs for its file:line frames; full debug
  # information would double the time to compile and link the instrumented tree.
  add_compile_options(${COMTORVA_SANITIZER_FLAGS}
                      $<IF:$<CXX_COMPILER_ID:Clang>,-gline-tables-only,-g1>)
  add_link_options(${COMTORVA_SANITIZER_FLAGS})
endif()

# Unity builds. Each library and test program compiles its files as one translation unit
# (or in batches of COMTORVA_UNITY_BATCH_SIZE files; 0 puts a target's files in one batch), so
# the Qt and GoogleTest headers are read once per target instead of once per file. A cold
# build on two cores measured 8.3 minutes with batches of 8 files, 7.2 with 16 and 6.0 with
# whole targets; a smaller batch recompiles less after an edit (-DCOMTORVA_UNITY_BATCH_SIZE=8
# suits working on one file). The files of a target share one translation unit, so names at
# file level (anonymous namespaces, static functions, macros, aliases) must differ between
# them: tests keep theirs in a namespace named after the file. A file that cannot share one
# is listed in cmake/UnitySkip.cmake. -DCOMTORVA_UNITY=OFF builds every file on its own,
# which also proves that each one includes what it uses.
option(COMTORVA_UNITY "Compile the files of each target in batches (unity build)" ON)
set(COMTORVA_UNITY_BATCH_SIZE 0 CACHE STRING "Files per translation unit of a unity build (0: all of a target)")
if(COMTORVA_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${COMTORVA_UNITY_BATCH_SIZE})
endif()

# Linking. lld links the large test programs in about half the time of the default linker,
# and with every compile in the cache a build is mostly linking; the code is the same.
option(COMTORVA_LLD "Link with lld when it is installed" ON)
if(COMTORVA_LLD)
  find_program(COMTORVA_LLD_PROGRAM NAMES ld.lld)
  if(COMTORVA_LLD_PROGRAM)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# __FILE__ names a file relative to the checkout (test failures, assertions), so no compile
# depends on where the checkout lies and ccache reuses it in another one; a unity batch
# includes its files by absolute path, which would otherwise end up in every test's name.
add_compile_options(-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)

# Precompiled headers. Most of a compile here is spent in the Qt and GoogleTest headers, which
# every file of a target reads again; each target compiles them once instead (a cold build of
# the tests' model library in less than half the time with clang, a sixth less with gcc).
# gcc's precompiled header is a memory image that every compile maps again: with full debug
# information it grows past 250 MB and costs more than it saves, so gcc uses it only with line
# tables (-g1, as the scripts build) or none. A unity build reads those headers once per
# batch already and gains little more from them, while gcc's precompiled headers keep ccache
# from reusing a compile in another checkout: with COMTORVA_UNITY they are off unless asked for.
if(COMTORVA_UNITY)
  set(_comtorva_pch_default OFF)
else()
  set(_comtorva_pch_default ON)
endif()
option(COMTORVA_PCH "Precompile the Qt, GoogleTest and standard headers of each target"
       ${_comtorva_pch_default})
string(TOUPPER "${CMAKE_BUILD_TYPE}" _comtorva_build_type)
set(_comtorva_flags " ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_comtorva_build_type}} ")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND (COMTORVA_SANITIZE OR _comtorva_flags MATCHES " -g[23]? "))
  set(COMTORVA_USE_PCH OFF)
else()
  set(COMTORVA_USE_PCH ${COMTORVA_PCH})
endif()
set(COMTORVA_PCH_STD <algorithm> <array> <atomic> <cstdint> <cstring> <functional> <map>
    <memory> <mutex> <optional> <span> <string> <vector>)
set(COMTORVA_PCH_QT <QObject> <QString> <QStringList> <QByteArray> <QList> <QDir> <QFile>
    <QFileInfo> <QPointer> <QTimer> <QWidget> <QDialog> <QLabel> <QLineEdit> <QComboBox>
    <QAbstractButton> <QApplication> <QPainter>)
set(COMTORVA_PCH_GTEST <gtest/gtest.h> <gmock/gmock.h>)

# comtorva_precompile(<target> [QT] [GTEST]): the standard headers, plus Qt's and GoogleTest's
# where the target uses them.
function(comtorva_precompile target)
  if(NOT COMTORVA_USE_PCH)
    return()
  endif()
  cmake_parse_arguments(ARG "QT;GTEST" "" "" ${ARGN})
  set(headers ${COMTORVA_PCH_STD})
  if(ARG_QT)
    list(APPEND headers ${COMTORVA_PCH_QT})
  endif()
  if(ARG_GTEST)
    list(APPEND headers ${COMTORVA_PCH_GTEST})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Without the time stamp in the precompiled header, ccache can reuse what uses it.
    target_compile_options(${target} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
endfunction()

function(comtorva_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(COMTORVA_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # gcc takes a .cpp included by a unity batch for a header and warns about every test
    # fixture in an anonymous namespace; in a source file that is what such a namespace is for.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  if(COMTORVA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# comtorva_library(<name> [DEPS <targets...>])
# One static library from every .cpp below the calling folder (subfolders included).
# The project root is the include root, so headers are included as "model/ParDoc.h".
# A folder without sources yields an interface library that carries the dependencies.
function(comtorva_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  if(srcs)
    file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${name} STATIC ${srcs} ${hdrs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    comtorva_warnings(${name})
    comtorva_precompile(${name} QT)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# comtorva_test_paths([<target>]): the checkout's folders, defined for tests/support/TestPaths.cpp
# only (see TestPaths.h), so no other compile depends on where the checkout lies; with a target,
# the file is compiled into that test program too (one that does without the support library).
function(comtorva_test_paths)
  set(paths ${PROJECT_SOURCE_DIR}/tests/support/TestPaths.cpp)
  if(ARGC GREATER 0)
    target_sources(${ARGV0} PRIVATE ${paths})
  endif()
  set_property(SOURCE ${paths} APPEND PROPERTY COMPILE_DEFINITIONS
    COMTORVA_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data" COMTORVA_BUILD_DIR="${PROJECT_BINARY_DIR}"
    COMTORVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

# comtorva_test(<name> [DEPS <targets...>] [DIR <folder>] [COST <n>])
# One GoogleTest executable from every .cpp in the folder (default: the calling folder),
# registered with CTest test by test. GUI tests run on the offscreen platform. COST: a first
# run (no timings recorded yet, as on a fresh clone) starts tests of a higher cost first, so
# long tests overlap the many short ones instead of running last on their own.
function(comtorva_test name)
  cmake_parse_arguments(ARG "" "DIR;COST" "DEPS" ${ARGN})
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  comtorva_warnings(${name})
  # Every test of the tree's own libraries uses Qt; a test that links only Qt's core library
  # (the install checks) does without the widget headers.
  if(ARG_DEPS MATCHES "(^|;)ct_")
    comtorva_precompile(${name} QT GTEST)
  else()
    comtorva_precompile(${name} GTEST)
  endif()
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" COST ${ARG_COST}
    DISCOVERY_TIMEOUT 60)
endfunction()

# comtorva_language_pack(<target> <code> <folder> [OUTPUT_DIR <dir>])
# Builds "COM-TORVA_<code>.rcc" beside the program (or in <dir>) from a folder that holds the
# same resource paths as the compiled-in German set (strings/..., dialogs/...).
function(comtorva_language_pack target code folder)
  cmake_parse_arguments(ARG "" "OUTPUT_DIR" "" ${ARGN})
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR ${PROJECT_BINARY_DIR}/bin)
  endif()
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${folder}/*)
  set(qrc ${CMAKE_CURRENT_BINARY_DIR}/${target}.qrc)
  set(content "<RCC><qresource prefix=\"/\">\n")
  foreach(f ${files})
    file(RELATIVE_PATH rel ${folder} ${f})
    string(APPEND content "<file alias=\"${rel}\">${f}</file>\n")
  endforeach()
  string(APPEND content "</qresource></RCC>\n")
  file(GENERATE OUTPUT ${qrc} CONTENT "${content}")
  set(out ${ARG_OUTPUT_DIR}/COM-TORVA_${code}.rcc)
  # Only Ninja makes the folders of a custom command's outputs by itself.
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ARG_OUTPUT_DIR}
    COMMAND Qt6::rcc --binary -o ${out} ${qrc}
    DEPENDS ${files} ${qrc}
    COMMENT "Language pack ${code}")
  add_custom_target(${target} ALL DEPENDS ${out})
endfunction()

# comtorva_test_environment()
# Every test run from this build folder gets folders of its own for what programs keep per
# user (runtime files, data, cache, settings), so two test runs from two build folders on one
# machine never share a file, and the user's own settings are never touched. Tests that need a
# clean folder still make their own. Sanitizer builds also get the sanitizers' run-time
# settings, with the leak suppressions of tests/lsan.supp, so plain `ctest` runs them right.
function(comtorva_test_environment)
  set(home ${PROJECT_BINARY_DIR}/test-home)
  set(content "# Written by comtorva_test_environment(); read by ctest before the tests run.\n")
  foreach(pair "XDG_RUNTIME_DIR=run" "XDG_DATA_HOME=data" "XDG_CACHE_HOME=cache" "XDG_CONFIG_HOME=config")
    string(REPLACE "=" ";" kv ${pair})
    list(GET kv 0 var)
    list(GET kv 1 sub)
    string(APPEND content "file(MAKE_DIRECTORY \"${home}/${sub}\")\nset(ENV{${var}} \"${home}/${sub}\")\n")
  endforeach()
  if(COMTORVA_SANITIZE OR COMTORVA_BUILD_FUZZERS)
    string(APPEND content
      "if(NOT DEFINED ENV{ASAN_OPTIONS})\n"
      "  set(ENV{ASAN_OPTIONS} \"detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=0\")\n"
      "endif()\n"
      "if(NOT DEFINED ENV{UBSAN_OPTIONS})\n"
      "  set(ENV{UBSAN_OPTIONS} \"print_stacktrace=1:halt_on_error=1\")\n"
      "endif()\n"
      "if(NOT DEFINED ENV{LSAN_OPTIONS})\n"
      "  set(ENV{LSAN_OPTIONS} \"suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0\")\n"
      "endif()\n")
  endif()
  file(WRITE ${PROJECT_BINARY_DIR}/test-environment.cmake "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${PROJECT_BINARY_DIR}/test-environment.cmake)
endfunction()
