# One static library per source folder. Sources are collected from the folder
# itself and from the sub-folders named, so new files need no edit here.
# Libraries compile with -Wshadow (an error in the CI build): a local or a
# parameter named like a global or a member hides it, and where such a local
# is forgotten the code silently reads the other one. SHADOWING_PENDING
# exempts a library whose sources are not yet clean of it.
#   zorvik_library(<name> [SUBFOLDERS <folders>...] [DEPS <libs>...] [SHADOWING_PENDING])
function(zorvik_library name)
  cmake_parse_arguments(ARG "SHADOWING_PENDING" "" "SUBFOLDERS;DEPS" ${ARGN})
  set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub IN LISTS ARG_SUBFOLDERS)
    if(NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${sub})
      message(FATAL_ERROR "zorvik_library(${name}): no sub-folder '${sub}'")
    endif()
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${globs})
  # Sources below the folder belong to a named sub-folder or to a library of
  # their own (a sub-folder with a CMakeLists.txt); any other would be built
  # by no library.
  file(GLOB_RECURSE nested RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp)
  foreach(source IN LISTS nested)
    get_filename_component(folder ${source} DIRECTORY)
    string(REGEX REPLACE "/.*" "" top ${folder})
    if(NOT folder IN_LIST ARG_SUBFOLDERS AND NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${top}/CMakeLists.txt)
      message(FATAL_ERROR "zorvik_library(${name}): ${source} is built by no library: name "
                          "'${folder}' in SUBFOLDERS or give '${top}' a CMakeLists.txt")
    endif()
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    if(NOT ARG_SHADOWING_PENDING)
      target_compile_options(${name} PRIVATE -Wshadow)
    endif()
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
