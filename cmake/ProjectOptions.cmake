# Settings for the project's own targets (never applied to JUCE or the SDK).
set(SOLVANE_SANITIZE_FLAGS "")
if(SOLVANE_SANITIZE)
  set(_san_list ${SOLVANE_SANITIZE})
  if("undefined" IN_LIST _san_list)
    # GCC leaves float-to-integer overflow out of "undefined".
    list(APPEND _san_list float-cast-overflow)
  endif()
  string(REPLACE ";" "," _san "${_san_list}")
  # -O1 keeps sanitizer builds quick to compile and their stack traces readable.
  set(SOLVANE_SANITIZE_FLAGS -fsanitize=${_san} -fno-omit-frame-pointer -fno-sanitize-recover=all -O1)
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

# A test program's precompiled header is 100-400 MB and the test programs
# have 7 GB of them: a build for a machine short of disk (CI) drops each one
# once its program is linked. The compile commands stay the same, so the
# compiler cache still serves every object.
option(SOLVANE_DROP_TEST_PCH "Remove each test program's precompiled header once it is linked" OFF)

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
function(solvane_pch target)
  if(NOT SOLVANE_PCH)
    return()
  endif()
  set(_headers "")
  foreach(kind ${ARGN})
    list(APPEND _headers ${SOLVANE_PCH_${kind}})
  endforeach()
  list(REMOVE_DUPLICATES _headers)
  target_precompile_headers(${target} PRIVATE ${_headers})
endfunction()

# The plain-build check: a unity build hides a source that leans on its
# neighbours' includes. Each source of a unity-built library is also compiled
# alone, syntax only (cmake/syntax-only.sh), with the library's flags and
# precompiled header: the guarantee of a build without unity at a fraction of
# the cost of a second build.
option(SOLVANE_PLAIN_CHECK "Check that each source of a unity-built library compiles alone" ON)
function(solvane_plain_check target)
  if(NOT SOLVANE_PLAIN_CHECK OR NOT CMAKE_UNITY_BUILD)
    return()
  endif()
  get_target_property(_sources ${target} SOURCES)
  list(FILTER _sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH _sources _count)
  if(_count LESS 2)
    return()
  endif()
  set(_check ${target}_plaincheck)
  add_library(${_check} OBJECT ${_sources})
  set_target_properties(${_check} PROPERTIES UNITY_BUILD OFF
    CXX_COMPILER_LAUNCHER ${PROJECT_SOURCE_DIR}/cmake/syntax-only.sh)
  target_compile_options(${_check} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS>)
  target_compile_definitions(${_check} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
  target_include_directories(${_check} PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  target_link_libraries(${_check} PRIVATE $<TARGET_PROPERTY:${target},LINK_LIBRARIES>)
  get_target_property(_pch ${target} PRECOMPILE_HEADERS)
  if(_pch)
    target_precompile_headers(${_check} REUSE_FROM ${target})
  endif()
endfunction()

# The kind of precompiled header that suits a target linking these libraries.
function(solvane_pch_kind_of out)
  set(_kind "")
  if(solvane_hosttools IN_LIST ARGN)
    set(_kind host)
  elseif(wrapperlib_gui IN_LIST ARGN OR jucequarvinlib IN_LIST ARGN)
    set(_kind gui)
  elseif(wrapperlib IN_LIST ARGN)
    set(_kind juce)
  endif()
  set(${out} ${_kind} PARENT_SCOPE)
endfunction()

# One GoogleTest executable per library, discovered by ctest.
# NO_MAIN: the executable brings its own main. Optional LABELS go on every discovered test (gui: needs an X display).
# PCH: kinds of precompiled headers besides "test" (see solvane_pch); by
# default the kind of the heaviest library it links.
function(solvane_test name)
  cmake_parse_arguments(T "NO_MAIN;SERIAL" "" "SOURCES;LIBS;LABELS;PCH" ${ARGN})
  if(NOT T_SOURCES)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  solvane_target(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  if(NOT T_NO_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  # Test code needs line tables, not speed: -O1 compiles it in two thirds of
  # the time of -O2 (the libraries under test keep their own flags).
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
  # A precompiled header pays from the third file on.
  list(LENGTH T_SOURCES _count)
  if(_count GREATER 2)
    if(NOT T_PCH)
      solvane_pch_kind_of(T_PCH ${T_LIBS})
    endif()
    solvane_pch(${name} test ${T_PCH})
    if(SOLVANE_PCH AND SOLVANE_DROP_TEST_PCH)
      # Nothing else reads a test program's header once it is linked; a
      # later build makes it again (from the compiler cache when there is one).
      add_custom_command(TARGET ${name} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E rm -f "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${name}.dir/cmake_pch.hxx.gch"
        VERBATIM)
    endif()
  endif()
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
  set(_props ENVIRONMENT "XDG_DATA_HOME=${CMAKE_CURRENT_BINARY_DIR}/test-data/${name}")
  if(T_LABELS)
    list(APPEND _props LABELS "${T_LABELS}")
  endif()
  if(T_SERIAL)
    list(APPEND _props RUN_SERIAL TRUE)
  endif()
  list(PREPEND _props PROPERTIES)
  # NO_PRETTY_VALUES: parameterised cases are named by their name generator,
  # not by a dump of the parameter's bytes.
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES ${_props})
endfunction()
