# One static library per source folder. Sources are collected from the folder
# itself, so new files need no edit here.
#   zorvik_library(<name> [DEPS <libs>...])
function(zorvik_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  add_library(zorvik::${name} ALIAS ${name})
endfunction()

# One test executable per source folder: tests/<folder>/*.cpp.
#   zorvik_tests(<name> DEPS <libs>...)
function(zorvik_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    ZORVIK_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
    ZORVIK_PROGRAM_DIR="${ZORVIK_PROGRAM_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ZORVIK_SETTINGS_DIR=${CMAKE_BINARY_DIR}/test-settings")
endfunction()

# Tests of this folder that run far longer than the rest: ctest starts them
# first, so that on a machine of few cores they do not end the run alone.
# Called after the folder's zorvik_tests(), whose test list ctest reads first.
#   zorvik_long_tests(<test name>...)
function(zorvik_long_tests)
  set(file "${CMAKE_CURRENT_BINARY_DIR}/long-tests.cmake")
  file(WRITE "${file}" "set_tests_properties(${ARGN} PROPERTIES COST 100000)\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${file}")
endfunction()
