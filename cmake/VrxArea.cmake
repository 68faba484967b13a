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
  vrx_unity(${name})
  set(VRX_AREA_LIBS ${VRX_AREA_LIBS} ${name} CACHE INTERNAL "")
  set(VRX_AREA_DIRS ${VRX_AREA_DIRS} ${name}=${dir} CACHE INTERNAL "")
endfunction()

# A unity build of `target` when VRX_UNITY is on. A test fixture in an
# anonymous namespace is then no longer in the main file, which gcc's
# subobject-linkage warning is about; it is harmless there.
function(vrx_unity target)
  if(VRX_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VRX_UNITY_BATCH})
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# The link line of a program: every area library in one rescanned group.
function(vrx_link_firmware target)
  string(JOIN "," group ${VRX_AREA_LIBS})
  if(group)
    target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${group}>")
  endif()
  target_link_libraries(${target} PRIVATE vrx_common)
endfunction()

# What a test file uses when it starts threads: the ThreadSanitizer build
# (VRX_TESTS_THREADED_ONLY) compiles only the files that match. In the
# AddressSanitizer build, testsupport/ThreadStartCheck.cpp fails a test that
# starts a thread from a file that does not match, so the pattern stays
# complete as tests are added.
set(VRX_THREADED_TEST_PATTERN
    "std::thread|std::jthread|std::async|vrx::CThread|CServiceThread|CTelnet[^A-Za-z]|COffline[^A-Za-z]|Started(DriveCore|TelnetDrive|ProgramTest)|DescribedTelnetDrive|OfflineProcess|OfflineKeywordSession|TelnetClient|StartOperational")

option(VRX_TESTS_THREADED_ONLY "Build and run only the tests that start threads" OFF)

# The test files of `files` that start threads, as paths relative to the
# project (the form gtest gives a test's file in).
function(vrx_threaded_test_files out)
  set(threaded "")
  foreach(file ${ARGN})
    # A changed test file may change the choice: configure again.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    file(READ ${file} content)
    if(content MATCHES "${VRX_THREADED_TEST_PATTERN}")
      list(APPEND threaded ${file})
    endif()
  endforeach()
  set(${out} ${threaded} PARENT_SCOPE)
endfunction()

# A test program runs as shards: each shard is one ctest, a process that
# runs every n-th test of the program (gtest's own sharding), bounded in time.
# A process per test would spend more time starting sanitizer programs than
# testing; a few dozen shards still keep every core busy. The tests of a
# program also pass when it runs whole, so sharing a process is safe.
function(vrx_add_test_shards program)
  list(LENGTH ARGN files)
  math(EXPR shards "(${files} + 1) / 2")
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    set(test ${program}.shard${index})
    add_test(NAME ${test} COMMAND ${program} --gtest_brief=1)
    set_tests_properties(${test} PROPERTIES
      TIMEOUT 900
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index};UBSAN_OPTIONS=print_stacktrace=1")
  endforeach()
endfunction()

function(vrx_area_tests)
  set(all_threaded "")
  set(programs "")
  foreach(entry ${VRX_AREA_DIRS})
    string(REPLACE "=" ";" parts ${entry})
    list(GET parts 0 name)
    list(GET parts 1 dir)
    file(GLOB tsrcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/test/*.cpp)
    vrx_threaded_test_files(threaded ${tsrcs})
    list(APPEND all_threaded ${threaded})
    if(VRX_TESTS_THREADED_ONLY)
      set(tsrcs ${threaded})
    endif()
    if(NOT tsrcs)
      continue()
    endif()
    add_executable(${name}_tests ${tsrcs})
    vrx_unity(${name}_tests)
    target_link_libraries(${name}_tests PRIVATE vrx_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
    vrx_link_firmware(${name}_tests)
    list(APPEND programs ${name}_tests)
    vrx_add_test_shards(${name}_tests ${tsrcs})
    if(TARGET vrx-offline)
      add_dependencies(${name}_tests vrx-offline)
    endif()
  endforeach()

  # The thread-start check (AddressSanitizer builds that build every test).
  if(VRX_SANITIZE AND NOT VRX_TESTS_THREADED_ONLY AND programs)
    set(list_text "namespace vrx_test\n{\nextern const char* const kThreadedTestFiles[] = {\n")
    foreach(file ${all_threaded})
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${file})
      string(APPEND list_text "    \"${rel}\",\n")
    endforeach()
    string(APPEND list_text "    nullptr};\n}\n")
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/ThreadedTestFiles.cpp CONTENT "${list_text}")
    add_library(vrx_thread_check OBJECT
      ${CMAKE_SOURCE_DIR}/testsupport/ThreadStartCheck.cpp ${CMAKE_BINARY_DIR}/ThreadedTestFiles.cpp)
    target_link_libraries(vrx_thread_check PRIVATE vrx_common vrx_test_code GTest::gtest)
    foreach(program ${programs})
      target_link_libraries(${program} PRIVATE vrx_thread_check ${CMAKE_DL_LIBS})
    endforeach()
  endif()
endfunction()
