# JUCE from Debian's juce-modules-source, compiled once into static libraries.
# Every target that includes a JUCE header links juce_core_libs (directly or
# through juce_gui_libs / juce_host_libs) and so sees the same definitions.
set(JUCE_MODULES_DIR /usr/share/juce/modules CACHE PATH "JUCE module sources")
if(NOT EXISTS ${JUCE_MODULES_DIR}/juce_core/juce_core.h)
  message(FATAL_ERROR "JUCE modules not found in ${JUCE_MODULES_DIR}: run scripts/install-deps.sh")
endif()

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)

set(SOLVANE_JUCE_DEFINITIONS
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_STANDALONE_APPLICATION=0
  JUCE_USE_CURL=0
  JUCE_WEB_BROWSER=0
  JUCE_ALSA=1
  JUCE_JACK=0
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  JUCE_REPORT_APP_USAGE=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_MODAL_LOOPS_PERMITTED=0
  JUCE_INCLUDE_ZLIB_CODE=0
  JUCE_INCLUDE_PNGLIB_CODE=0
  JUCE_INCLUDE_JPEGLIB_CODE=0
  JUCE_USE_XRANDR=1
  JUCE_USE_XINERAMA=1
  JUCE_USE_XSHM=1
  JUCE_USE_XRENDER=0
  JUCE_USE_XCURSOR=1
  JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
  $<IF:$<CONFIG:Debug>,DEBUG=1;_DEBUG=1,NDEBUG=1>
)

function(solvane_juce_library name)
  cmake_parse_arguments(J "" "" "MODULES;DEFINITIONS;INCLUDES;LINK" ${ARGN})
  set(_sources "")
  set(_avail "")
  foreach(m ${J_MODULES})
    list(APPEND _sources ${JUCE_MODULES_DIR}/${m}/${m}.cpp)
    list(APPEND _avail JUCE_MODULE_AVAILABLE_${m}=1)
  endforeach()
  add_library(${name} STATIC ${_sources})
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_compile_options(${name} PRIVATE -w)
  target_include_directories(${name} SYSTEM PUBLIC ${JUCE_MODULES_DIR})
  target_include_directories(${name} SYSTEM PRIVATE ${J_INCLUDES})
  target_compile_definitions(${name} PUBLIC ${_avail} ${J_DEFINITIONS})
  target_link_libraries(${name} PUBLIC ${J_LINK})
endfunction()

# core, events and data structures: enough for code without windows.
solvane_juce_library(juce_core_libs
  MODULES juce_core juce_events juce_data_structures
  DEFINITIONS ${SOLVANE_JUCE_DEFINITIONS}
  LINK Threads::Threads ${CMAKE_DL_LIBS} rt ZLIB::ZLIB)

# audio basics and devices: MIDI output ports (ALSA sequencer), no windows.
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
solvane_juce_library(juce_audio_libs
  MODULES juce_audio_basics juce_audio_devices
  LINK juce_core_libs PkgConfig::ALSA)

if(SOLVANE_GUI_TARGETS)
  find_package(OpenGL REQUIRED)
  solvane_juce_library(juce_gui_libs
    MODULES juce_graphics juce_gui_basics juce_gui_extra juce_opengl
    INCLUDES ${FREETYPE_INCLUDE_DIRS}
    LINK juce_audio_libs PkgConfig::FREETYPE PNG::PNG JPEG::JPEG OpenGL::GL)

  # The web view: only JUCE's gui_extra unit and the widget that embeds it
  # are compiled with it, so switching it costs two units, not a rebuild.
  # Everything else keeps JUCE_WEB_BROWSER=0 and never sees the class.
  if(SOLVANE_WEB_BROWSER)
    pkg_check_modules(WEBKIT REQUIRED webkit2gtk-4.0 gtk+-x11-3.0)
    set(SOLVANE_WEB_BROWSER_OPTIONS -UJUCE_WEB_BROWSER -DJUCE_WEB_BROWSER=1)
    set_source_files_properties(${JUCE_MODULES_DIR}/juce_gui_extra/juce_gui_extra.cpp
      TARGET_DIRECTORY juce_gui_libs
      PROPERTIES COMPILE_OPTIONS "${SOLVANE_WEB_BROWSER_OPTIONS}" INCLUDE_DIRECTORIES "${WEBKIT_INCLUDE_DIRS}")
  endif()

  # Host side, for the project's own test host only.
  solvane_juce_library(juce_host_libs
    MODULES juce_audio_processors juce_audio_formats juce_audio_utils
    DEFINITIONS JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_VST=0 JUCE_PLUGINHOST_AU=0
                JUCE_PLUGINHOST_LADSPA=0 JUCE_PLUGINHOST_LV2=0 JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0
                JUCE_USE_MP3AUDIOFORMAT=0 JUCE_USE_LAME_AUDIO_FORMAT=0 JUCE_USE_WINDOWS_MEDIA_FORMAT=0
                JUCE_USE_CDREADER=0 JUCE_USE_CDBURNER=0
    INCLUDES ${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK
    LINK juce_gui_libs)
endif()
