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
