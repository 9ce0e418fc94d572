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

# Our own code: strict warnings, sanitizers when configured.
function(solvane_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra ${SOLVANE_SANITIZE_FLAGS})
  if(SOLVANE_SANITIZE)
    target_link_options(${target} PUBLIC ${SOLVANE_SANITIZE_FLAGS})
  endif()
endfunction()

# One GoogleTest executable per library, discovered by ctest.
# NO_MAIN: the executable brings its own main. Optional LABELS go on every discovered test (gui: needs an X display).
function(solvane_test name)
  cmake_parse_arguments(T "NO_MAIN;SERIAL" "" "SOURCES;LIBS;LABELS" ${ARGN})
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
  set(_props "")
  if(T_LABELS)
    list(APPEND _props LABELS "${T_LABELS}")
  endif()
  if(T_SERIAL)
    list(APPEND _props RUN_SERIAL TRUE)
  endif()
  if(_props)
    list(PREPEND _props PROPERTIES)
  endif()
  # NO_PRETTY_VALUES: parameterised cases are named by their name generator,
  # not by a dump of the parameter's bytes.
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES ${_props})
endfunction()
