# ccache keeps its default cache folder (outside the clone). JUCE's juce_core
# expands __DATE__/__TIME__, so time macros must not defeat the cache; paths
# are hashed relative to the source root and without the build folder, so the
# plain and sanitizer builds, and other clones, share one cache. Precompiled
# headers are cached too (pch_defines).
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(_ccache_env CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime,pch_defines
      CCACHE_NOHASHDIR=true CCACHE_BASEDIR=${CMAKE_SOURCE_DIR})
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${_ccache_env} ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${_ccache_env} ${CCACHE_PROGRAM})
endif()
