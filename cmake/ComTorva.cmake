# Shared build helpers of the COM-TORVA tree.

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

# comtorva_language_pack(<target> <code> <folder>)
# Builds "COM-TORVA_<code>.rcc" beside the program from a folder that holds the same
# resource paths as the compiled-in German set (strings/..., dialogs/...).
function(comtorva_language_pack target code folder)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${folder}/*)
  set(qrc ${CMAKE_CURRENT_BINARY_DIR}/${target}.qrc)
  set(content "<RCC><qresource prefix=\"/\">\n")
  foreach(f ${files})
    file(RELATIVE_PATH rel ${folder} ${f})
    string(APPEND content "<file alias=\"${rel}\">${f}</file>\n")
  endforeach()
  string(APPEND content "</qresource></RCC>\n")
  file(GENERATE OUTPUT ${qrc} CONTENT "${content}")
  set(out ${PROJECT_BINARY_DIR}/bin/COM-TORVA_${code}.rcc)
  add_custom_command(OUTPUT ${out}
    COMMAND Qt6::rcc --binary -o ${out} ${qrc}
    DEPENDS ${files} ${qrc}
    COMMENT "Language pack ${code}")
  add_custom_target(${target} ALL DEPENDS ${out})
endfunction()
