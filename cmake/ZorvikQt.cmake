# The window toolkit: Qt 5 Widgets, Print Support, Test and Charts (the Mott
# calculator's chart), and the plotting library built for Qt 5. Debian's
# package of the plotting library also brings the Qt 6 build
# of the library along; no target may link Qt 6 (two Qt versions in one
# process fail at run time), so zorvik_forbid_qt6() stops the configuration
# when one would.
find_package(Qt5 5.15 REQUIRED COMPONENTS Widgets PrintSupport Test Charts)
find_package(QCustomPlot REQUIRED CONFIG)

# Include folders of imported targets (the Qt headers) are system includes,
# so that warnings as errors judge our code only.
set(CMAKE_NO_SYSTEM_FROM_IMPORTED OFF)

# The libraries a target links, with those of imported libraries followed.
function(_zorvik_linked_libraries target out)
  set(seen)
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(type ${t} TYPE)
    set(libs)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND libs ${direct})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND libs ${iface})
    endif()
    foreach(lib ${libs})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
      list(APPEND ${out} ${lib})
      list(APPEND todo ${lib})
    endforeach()
  endwhile()
  set(${out} ${${out}} PARENT_SCOPE)
endfunction()

function(_zorvik_targets_of dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _zorvik_targets_of(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(zorvik_forbid_qt6)
  _zorvik_targets_of(${PROJECT_SOURCE_DIR} targets)
  foreach(t ${targets})
    set(libs)
    _zorvik_linked_libraries(${t} libs)
    foreach(lib ${libs})
      if(lib MATCHES "Qt6|qt6")
        message(FATAL_ERROR "Target ${t} would link ${lib}: the program is built with Qt 5 only "
                            "(use QCustomPlot::QCustomPlot, not the Qt 6 build of the library).")
      endif()
    endforeach()
  endforeach()
endfunction()
