# Helpers that turn the area folders into libraries and test programs.
#
# The firmware's areas call each other in both directions (the logger writes
# through the text buffers of the base library, the base library logs), so the
# area libraries are linked as one group that the linker rescans.

set(VRX_AREA_LIBS "" CACHE INTERNAL "")
set(VRX_AREA_DIRS "" CACHE INTERNAL "")

function(vrx_area name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/src/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/apps/offline/src/main\\.cpp$")
  if(NOT srcs)
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC vrx_common)
  set(VRX_AREA_LIBS ${VRX_AREA_LIBS} ${name} CACHE INTERNAL "")
  set(VRX_AREA_DIRS ${VRX_AREA_DIRS} ${name}=${dir} CACHE INTERNAL "")
endfunction()

# The link line of a program: every area library in one rescanned group.
function(vrx_link_firmware target)
  string(JOIN "," group ${VRX_AREA_LIBS})
  if(group)
    target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${group}>")
  endif()
  target_link_libraries(${target} PRIVATE vrx_common)
endfunction()

function(vrx_area_tests)
  include(GoogleTest)
  # One variable only: a list here would be split into separate properties.
  set(env "UBSAN_OPTIONS=print_stacktrace=1")
  foreach(entry ${VRX_AREA_DIRS})
    string(REPLACE "=" ";" parts ${entry})
    list(GET parts 0 name)
    list(GET parts 1 dir)
    file(GLOB tsrcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/test/*.cpp)
    if(NOT tsrcs)
      continue()
    endif()
    add_executable(${name}_tests ${tsrcs})
    target_link_libraries(${name}_tests PRIVATE vrx_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
    vrx_link_firmware(${name}_tests)
    gtest_discover_tests(${name}_tests
      DISCOVERY_TIMEOUT 120
      PROPERTIES TIMEOUT 120
      ENVIRONMENT "${env}")
    if(TARGET vrx-offline)
      add_dependencies(${name}_tests vrx-offline)
    endif()
  endforeach()
endfunction()
