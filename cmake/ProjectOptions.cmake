# Settings for the project's own targets (never applied to JUCE or the SDK).
set(SOLVANE_SANITIZE_FLAGS "")
# Test code needs line tables, not speed: -O1 compiles it in two thirds of
# the time of -O2 (the libraries under test keep their own flags).
set(SOLVANE_TEST_OPTIMIZE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
if(SOLVANE_SANITIZE)
  set(_san_list ${SOLVANE_SANITIZE})
  if("undefined" IN_LIST _san_list)
    # GCC leaves float-to-integer overflow out of "undefined".
    list(APPEND _san_list float-cast-overflow)
  endif()
  string(REPLACE ";" "," _san "${_san_list}")
  # Unoptimised, with line tables only, a sanitizer build compiles in about a
  # third of the time of -O1 -g; its tests run a little slower, and their
  # stack traces keep file and line.
  set(SOLVANE_SANITIZE_FLAGS -fsanitize=${_san} -fno-omit-frame-pointer -fno-sanitize-recover=all -O0 -g1)
  set(SOLVANE_TEST_OPTIMIZE "")
endif()

# mold links the test binaries and the bundle several times faster than ld.bfd.
find_program(SOLVANE_MOLD mold)
if(SOLVANE_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# Our own code: strict warnings, sanitizers when configured.
function(solvane_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra ${SOLVANE_SANITIZE_FLAGS})
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "STATIC_LIBRARY" OR _type STREQUAL "SHARED_LIBRARY")
    # Once the folder has set the library up (flags, precompiled header).
    cmake_language(EVAL CODE "cmake_language(DEFER CALL solvane_plain_check [[${target}]])")
  endif()
  if(SOLVANE_SANITIZE)
    target_link_options(${target} PUBLIC ${SOLVANE_SANITIZE_FLAGS})
  endif()
endfunction()

# Precompiled third-party headers: a file that includes JUCE's GUI module or
# GoogleTest spends most of its compile time parsing them again. Only stable
# third-party headers go here, never our own (they change every day and a
# precompiled header is rebuilt with each change). Kinds: juce (core and
# events, with the VST3 interfaces), gui (the GUI modules and Boost.Signals2),
# host (JUCE's plug-in host), test (GoogleTest and GoogleMock).
set(SOLVANE_PCH_juce <juce_core/juce_core.h> <juce_events/juce_events.h>)
set(SOLVANE_PCH_gui ${SOLVANE_PCH_juce} <juce_graphics/juce_graphics.h> <juce_gui_basics/juce_gui_basics.h>
    <boost/any.hpp> <boost/signals2/signal.hpp>)
set(SOLVANE_PCH_host ${SOLVANE_PCH_gui} <juce_audio_processors/juce_audio_processors.h>)
set(SOLVANE_PCH_test <gtest/gtest.h> <gmock/gmock.h>)
# Targets of the same kinds share one precompiled header, made by a small
# target of its own (the widget families, the test programs of each kind), so
# each is compiled once per build folder and its users wait for nothing else.
# It has its users' flags (a library's, or with "test" a test program's) and
# the definitions their libraries bring (those of the kind's library, or of
# FROM); a definition of a user's own that the headers never read does not
# spoil it, and -Winvalid-pch (which CMake adds) tells when one does.
set(SOLVANE_PCH_LIBS_juce juce_core_libs juce_audio_libs)
set(SOLVANE_PCH_LIBS_gui juce_gui_libs)
set(SOLVANE_PCH_LIBS_host juce_host_libs)
set(SOLVANE_PCH_LIBS_test GTest::gtest GTest::gmock)
set(SOLVANE_PCH_FROM_juce wrapperlib)
set(SOLVANE_PCH_FROM_gui jucequarvinlib)
set(SOLVANE_PCH_FROM_host solvane_hosttools)
function(solvane_pch target)
  cmake_parse_arguments(P "" "FROM" "" ${ARGN})
  if(NOT SOLVANE_PCH)
    return()
  endif()
  set(_kinds ${P_UNPARSED_ARGUMENTS})
  list(SORT _kinds)
  set(_from "")
  foreach(kind ${_kinds})
    if(SOLVANE_PCH_FROM_${kind})
      set(_from ${SOLVANE_PCH_FROM_${kind}})
    endif()
  endforeach()
  if(NOT _from)
    set(_from ${P_FROM})
  endif()
  string(REPLACE ";" "_" _owner "solvane_pch_${_kinds}_${_from}")
  string(REPLACE ":" "_" _owner "${_owner}")
  if(NOT TARGET ${_owner})
    set(_headers "")
    set(_libs "")
    foreach(kind ${_kinds})
      list(APPEND _headers ${SOLVANE_PCH_${kind}})
      list(APPEND _libs ${SOLVANE_PCH_LIBS_${kind}})
    endforeach()
    list(REMOVE_DUPLICATES _headers)
    set(_source ${CMAKE_BINARY_DIR}/${_owner}.cpp)
    if(NOT EXISTS ${_source})
      file(WRITE ${_source} "// The precompiled header's own unit.\n")
    endif()
    add_library(${_owner} OBJECT ${_source})
    target_compile_options(${_owner} PRIVATE -Wall -Wextra ${SOLVANE_SANITIZE_FLAGS})
    target_link_libraries(${_owner} PRIVATE ${_libs})
    if(_from)
      target_compile_definitions(${_owner} PRIVATE $<TARGET_PROPERTY:${_from},INTERFACE_COMPILE_DEFINITIONS>)
    endif()
    if("test" IN_LIST _kinds)
      # As the test programs' objects: their optimisation, position-independent as an executable.
      target_compile_options(${_owner} PRIVATE ${SOLVANE_TEST_OPTIMIZE} -fPIE)
      set_target_properties(${_owner} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    endif()
    target_precompile_headers(${_owner} PRIVATE ${_headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${_owner})
endfunction()

# The plain-build check: a unity build hides a source that leans on its
# neighbours' includes. Each source of a unity-built library or test program
# is also compiled alone, syntax only (cmake/syntax-only.sh), with the
# target's flags and precompiled header: the guarantee of a build without
# unity at a fraction of the cost of a second build. Only the sources that
# differ from the last merge base, or include (at any depth) a file that does,
# are compiled; the others passed on the branch they came from. The scope
# (cmake/plain-check-scope.py) is worked out once per build; a source left out
# is looked at again whenever the scope changes.
option(SOLVANE_PLAIN_CHECK "Check that each source of a unity-built target compiles alone" ON)
set(SOLVANE_PLAIN_CHECK_BASE "" CACHE STRING
    "Sources the plain-build check compiles: empty for those changed since the merge base with main, all for every one, or a git revision")
function(solvane_plain_check target)
  if(NOT SOLVANE_PLAIN_CHECK OR NOT CMAKE_UNITY_BUILD)
    return()
  endif()
  get_target_property(_unity ${target} UNITY_BUILD)
  if(NOT _unity)
    return()
  endif()
  get_target_property(_sources ${target} SOURCES)
  list(FILTER _sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH _sources _count)
  if(_count LESS 2)
    return()
  endif()
  set(_scope ${CMAKE_BINARY_DIR}/plain-check-scope.txt)
  if(NOT TARGET solvane_plain_check_scope)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_custom_target(solvane_plain_check_scope
      COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/cmake/plain-check-scope.py
              ${PROJECT_SOURCE_DIR} ${_scope} "${SOLVANE_PLAIN_CHECK_BASE}"
      BYPRODUCTS ${_scope}
      COMMENT "Sources of the plain-build check"
      VERBATIM)
  endif()
  set(_check ${target}_plaincheck)
  add_library(${_check} OBJECT ${_sources})
  add_dependencies(${_check} solvane_plain_check_scope)
  set_target_properties(${_check} PROPERTIES UNITY_BUILD OFF
    CXX_COMPILER_LAUNCHER "${PROJECT_SOURCE_DIR}/cmake/syntax-only.sh;${_scope}")
  target_compile_options(${_check} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS>)
  target_compile_definitions(${_check} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
  target_include_directories(${_check} PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  target_link_libraries(${_check} PRIVATE $<TARGET_PROPERTY:${target},LINK_LIBRARIES>)
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "EXECUTABLE")
    # Compiled as the program's objects are, or its precompiled header is refused.
    set_target_properties(${_check} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${_check} PRIVATE -fPIE)
  endif()
  get_target_property(_reuse ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  if(_reuse)
    target_precompile_headers(${_check} REUSE_FROM ${_reuse})
  endif()
endfunction()

# The kind of precompiled header that suits a target linking these libraries.
function(solvane_pch_kind_of out)
  set(_kind "")
  if(solvane_hosttools IN_LIST ARGN)
    set(_kind host)
  elseif(wrapperlib_gui IN_LIST ARGN OR jucequarvinlib IN_LIST ARGN OR tutorialslib IN_LIST ARGN)
    set(_kind gui)
  elseif(wrapperlib IN_LIST ARGN OR storelib IN_LIST ARGN OR sounddesignlib IN_LIST ARGN)
    set(_kind juce)
  endif()
  set(${out} ${_kind} PARENT_SCOPE)
endfunction()

# One GoogleTest executable per library, its tests run by ctest in groups of
# whole suites (a process per group, not per test: a GUI test program sets up
# JUCE and its fonts once per process). NO_MAIN: the executable brings its own
# main. Optional LABELS go on every group (gui: needs an X display).
# GROUP: about how many tests a process runs (default 40; 1: a process per test).
# ALONE: gtest patterns of the tests that need a process of their own.
# OWN_DISPLAY: each process starts an X server of its own (the program's main
# reads SOLVANE_TEST_OWN_DISPLAY), for tests that move the pointer.
# ALONE_OWN_DISPLAY: gtest patterns of the tests that get a process and an X
# server of their own (they move the keyboard focus between windows).
# ALONE_LARGE_DISPLAY: gtest patterns of the tests that get a process and an X
# server of their own with a screen of 2560 x 1800 (the editor at 200 %).
# PCH: kinds of precompiled headers besides "test" (see solvane_pch); by
# default the kind of the heaviest library it links.
# The sources are compiled in unity batches of 12; a file that cannot share a
# batch gets SKIP_UNITY_BUILD_INCLUSION with the reason beside it.
function(solvane_test name)
  cmake_parse_arguments(T "NO_MAIN;OWN_DISPLAY" "GROUP" "SOURCES;LIBS;LABELS;PCH;ALONE;ALONE_OWN_DISPLAY;ALONE_LARGE_DISPLAY" ${ARGN})
  if(NOT T_SOURCES)
    return()
  endif()
  if(NOT T_GROUP)
    set(T_GROUP 40)
  endif()
  add_executable(${name} ${T_SOURCES})
  solvane_target(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  if(NOT T_NO_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE 12)
  # The widget tests' main includes Xlib, whose macros (None, Status, Bool)
  # would reach the files after it in a batch.
  foreach(_source ${T_SOURCES})
    if(_source MATCHES "/JuceTestMain\\.cpp$")
      set_source_files_properties(${_source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  # In a unity batch a test file is not the main file, so GCC would warn at
  # every fixture of an unnamed namespace.
  target_compile_options(${name} PRIVATE ${SOLVANE_TEST_OPTIMIZE} $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  if(NOT T_PCH)
    solvane_pch_kind_of(T_PCH ${T_LIBS})
  endif()
  list(GET T_LIBS 0 _first)
  solvane_pch(${name} test ${T_PCH} FROM ${_first})
  cmake_language(EVAL CODE "cmake_language(DEFER CALL solvane_plain_check [[${name}]])")
  # Tests find their fixtures through these folders, never through __FILE__
  # (ccache rewrites that relative to the build folder).
  target_compile_definitions(${name} PRIVATE
    SOLVANE_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests"
    SOLVANE_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/resources")
  if("threads" IN_LIST T_LABELS)
    if(NOT TARGET thread_tests)
      add_custom_target(thread_tests)
    endif()
    add_dependencies(thread_tests ${name})
  endif()
  # Nothing a test writes lands in the user's data folder: a folder per test
  # binary, unless the test sets one of its own.
  set(_env "XDG_DATA_HOME=${CMAKE_CURRENT_BINARY_DIR}/test-data/${name}")
  if(T_OWN_DISPLAY)
    # Joined below as a list would split it: the separator goes in after.
    string(APPEND _env "<sep>SOLVANE_TEST_OWN_DISPLAY=1")
  endif()
  set(_props "WORKING_DIRECTORY [==[${CMAKE_CURRENT_SOURCE_DIR}]==]"
             "ENVIRONMENT [==[${_env}]==]")
  set(_props_own "WORKING_DIRECTORY [==[${CMAKE_CURRENT_SOURCE_DIR}]==]"
                 "ENVIRONMENT [==[${_env}<sep>SOLVANE_TEST_OWN_DISPLAY=1]==]")
  set(_props_large "WORKING_DIRECTORY [==[${CMAKE_CURRENT_SOURCE_DIR}]==]"
                   "ENVIRONMENT [==[${_env}<sep>SOLVANE_TEST_OWN_DISPLAY=1<sep>SOLVANE_TEST_SCREEN=2560x1800x24]==]")
  if(T_LABELS)
    list(APPEND _props "LABELS [==[${T_LABELS}]==]")
    list(APPEND _props_own "LABELS [==[${T_LABELS}]==]")
    list(APPEND _props_large "LABELS [==[${T_LABELS}]==]")
  endif()
  list(JOIN _props " " _props)
  string(REPLACE "<sep>" ";" _props "${_props}")
  list(JOIN _props_own " " _props_own)
  string(REPLACE "<sep>" ";" _props_own "${_props_own}")
  list(JOIN _props_large " " _props_large)
  string(REPLACE "<sep>" ";" _props_large "${_props_large}")
  # The groups are listed once the program is built (cmake/gtest-groups.cmake)
  # and read by ctest through the include file, as gtest_discover_tests does.
  set(_groups ${CMAKE_CURRENT_BINARY_DIR}/${name}_groups.cmake)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}_props.cmake "set(group_properties [=[${_props}]=])\n"
                                                             "set(group_own_display_properties [=[${_props_own}]=])\n"
                                                             "set(group_alone [=[${T_ALONE}]=])\n"
                                                             "set(group_own_display [=[${T_ALONE_OWN_DISPLAY}]=])\n"
                                                             "set(group_large_display_properties [=[${_props_large}]=])\n"
                                                             "set(group_large_display [=[${T_ALONE_LARGE_DISPLAY}]=])\n")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D TEST_EXECUTABLE=$<TARGET_FILE:${name}> -D TEST_NAME=${name}
            -D GROUP_SIZE=${T_GROUP} -D PROPERTIES_FILE=${CMAKE_CURRENT_BINARY_DIR}/${name}_props.cmake
            -D OUTPUT=${_groups} -P ${PROJECT_SOURCE_DIR}/cmake/gtest-groups.cmake
    BYPRODUCTS ${_groups}
    VERBATIM)
  set(_include ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${_include} "if(EXISTS [==[${_groups}]==])\n  include([==[${_groups}]==])\nelse()\n"
                         "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
endfunction()
