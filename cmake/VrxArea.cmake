# Helpers that turn the area folders into libraries and test programs.
#
# The firmware is built in floors, bottom up: each floor is one static library
# with its own public include folders, and it links only the floors below it.
# An include of a header from a higher floor then fails with "no such file".
# A reach up that is not yet replaced by an interface of the lower floor is
# declared with vrx_reach_up() and listed in the top CMakeLists.txt.

set(VRX_AREA_DIRS "" CACHE INTERNAL "")

# vrx_area(<target> <area folder>
#          INCLUDES <folders whose headers the floor publishes>
#          BELOW <floor targets it uses>
#          [EXCLUDE <sources of the folder another floor builds>]
#          [SOURCES <sources of other folders this floor builds>])
# The target builds <area folder>/src/**/*.cpp; folders are relative to the
# project.
function(vrx_area name dir)
  cmake_parse_arguments(A "" "" "INCLUDES;BELOW;EXCLUDE;SOURCES" ${ARGN})
  set(srcs "")
  if(dir)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${dir}/src/*.cpp)
  endif()
  list(FILTER srcs EXCLUDE REGEX "/apps/offline/src/main\\.cpp$")
  foreach(file ${A_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_SOURCE_DIR}/${file})
  endforeach()
  foreach(file ${A_SOURCES})
    list(APPEND srcs ${CMAKE_SOURCE_DIR}/${file})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  foreach(folder ${A_INCLUDES})
    target_include_directories(${name} ${scope} ${CMAKE_SOURCE_DIR}/${folder})
  endforeach()
  target_link_libraries(${name} ${scope} vrx_common ${A_BELOW})
  if(srcs)
    vrx_unity(${name})
  endif()
  if(dir)
    set(VRX_AREA_DIRS ${VRX_AREA_DIRS} ${name}=${dir}=${name} CACHE INTERNAL "")
  endif()
endfunction()

# vrx_floor_part(<test stem> <area folder> FLOOR <floor target>)
# An area folder built into the library of another area of the same floor:
# its src/**/*.cpp join that library, its test/*.cpp become the test program
# <test stem>_tests.
function(vrx_floor_part stem dir)
  cmake_parse_arguments(A "" "FLOOR" "" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/src/*.cpp)
  target_sources(${A_FLOOR} PRIVATE ${srcs})
  set(VRX_AREA_DIRS ${VRX_AREA_DIRS} ${stem}=${dir}=${A_FLOOR} CACHE INTERNAL "")
endfunction()

# TEMPORARY: sources of `name` still include headers of the higher floor
# `upper`, from the folders after FOLDERS (relative to the project; PUBLIC when
# a public header of `name` itself includes them). The floor then links
# `upper` for those calls without taking its include folders. Each call in the
# top CMakeLists.txt names the files that reach up; the interface of the lower
# floor that replaces the reach removes the call.
function(vrx_reach_up name upper)
  cmake_parse_arguments(A "PUBLIC" "" "FOLDERS" ${ARGN})
  target_link_libraries(${name} PRIVATE "$<LINK_ONLY:${upper}>")
  set(scope PRIVATE)
  if(A_PUBLIC)
    set(scope PUBLIC)
  endif()
  foreach(folder ${A_FOLDERS})
    target_include_directories(${name} ${scope} ${CMAKE_SOURCE_DIR}/${folder})
  endforeach()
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

# The link line of a program: the top floor, which links every floor below.
function(vrx_link_firmware target)
  target_link_libraries(${target} PRIVATE vrx_offline_host vrx_common)
endfunction()

# What a test file uses when it starts threads: the ThreadSanitizer build
# (VRX_TESTS_THREADED_ONLY) compiles only the files that match. In the
# AddressSanitizer build, testsupport/ThreadStartCheck.cpp fails a test that
# starts a thread from a file that does not match, so the pattern stays
# complete as tests are added.
set(VRX_THREADED_TEST_PATTERN
    "std::thread|std::jthread|std::async|vrx::CThread|CServiceThread|C500msThread|StartPeriodicThreads|CTelnet[^A-Za-z]|COffline[^A-Za-z]|Started(DriveCore|TelnetDrive|ProgramTest|SdProgramTest)|FreshProgramTest|DescribedTelnetDrive|HaltedModelDrive|OfflineProcess|OfflineKeywordSession|TelnetClient|StartOperational")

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
    list(GET parts 2 floor)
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
    # A test program uses its own floor and the shared fixtures (which start
    # the whole program, so they link the top floor).
    target_link_libraries(${name}_tests PRIVATE ${floor} vrx_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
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

# Each header compiles on its own: for every header of an area (src/**, include/
# and, with the tests, test/), a generated source that includes only that
# header, in a target with the include folders its area's sources get. A
# header that leans on what an earlier include of its includer brought in then
# fails here, not first in a build file by file or in a unity batch of another
# size. The targets are not part of the build: scripts/header-check compiles
# the sources syntax only, from their commands in compile_commands.json, and
# skips a header it has compiled before with the same inputs (the header, the
# files it reaches, the command and the compiler).
option(VRX_HEADER_CHECK "Generate one source per header for scripts/header-check" OFF)

# vrx_header_check_target(<target> <usage target>... HEADERS <headers>)
function(vrx_header_check_target target)
  cmake_parse_arguments(A "" "" "HEADERS" ${ARGN})
  set(generated "")
  foreach(header ${A_HEADERS})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${header})
    set(source ${CMAKE_BINARY_DIR}/header_check/${rel}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n")
    list(APPEND generated ${source})
  endforeach()
  if(generated)
    add_library(${target} OBJECT EXCLUDE_FROM_ALL ${generated})
    target_link_libraries(${target} PRIVATE ${A_UNPARSED_ARGUMENTS} vrx_test_code vrx_header_check_options)
  endif()
endfunction()

function(vrx_header_checks)
  if(NOT VRX_HEADER_CHECK)
    return()
  endif()
  # Whether a header compiles does not depend on instrumentation. Linked
  # last, so that its option comes after the build's sanitizer options.
  add_library(vrx_header_check_options INTERFACE)
  target_compile_options(vrx_header_check_options INTERFACE -fno-sanitize=all)
  foreach(entry ${VRX_AREA_DIRS})
    string(REPLACE "=" ";" parts ${entry})
    list(GET parts 0 name)
    list(GET parts 1 dir)
    list(GET parts 2 floor)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${dir}/src/*.h ${CMAKE_SOURCE_DIR}/${dir}/include/*.h)
    vrx_header_check_target(${name}_headers ${floor} HEADERS ${headers})
    if(VRX_TESTS)
      file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/test/*.h)
      vrx_header_check_target(${name}_test_headers ${floor} vrx_testsupport GTest::gtest GTest::gmock
                              HEADERS ${headers})
    endif()
  endforeach()
  if(VRX_TESTS)
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/testsupport/*.h)
    vrx_header_check_target(vrx_testsupport_headers vrx_testsupport GTest::gtest GTest::gmock
                            HEADERS ${headers})
  endif()
endfunction()
