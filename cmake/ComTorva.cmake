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
  add_compile_options(${COMTORVA_SANITIZER_FLAGS})
  add_link_options(${COMTORVA_SANITIZER_FLAGS})
endif()

function(comtorva_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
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
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# comtorva_test(<name> [DEPS <targets...>] [DIR <folder>])
# One GoogleTest executable from every .cpp in the folder (default: the calling folder),
# registered with CTest test by test. GUI tests run on the offscreen platform.
function(comtorva_test name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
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
  target_compile_definitions(${name} PRIVATE
    COMTORVA_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    COMTORVA_BUILD_DIR="${PROJECT_BINARY_DIR}")
  comtorva_warnings(${name})
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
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
  add_custom_command(OUTPUT ${out}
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
