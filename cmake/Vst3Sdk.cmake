# The VST3 SDK pieces that JUCE bundles, as one static library. The pieces it
# lacks (single-component effect, factory, module entry, common iids) are ours,
# in wrapperlib/src/VST3/sdk.
set(VST3_SDK_DIR ${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK)
set(_s ${VST3_SDK_DIR})
add_library(vst3sdk STATIC
  ${_s}/pluginterfaces/base/conststringtable.cpp
  ${_s}/pluginterfaces/base/coreiids.cpp
  ${_s}/pluginterfaces/base/funknown.cpp
  ${_s}/pluginterfaces/base/ustring.cpp
  ${_s}/base/source/baseiids.cpp
  ${_s}/base/source/fbuffer.cpp
  ${_s}/base/source/fdebug.cpp
  ${_s}/base/source/fobject.cpp
  ${_s}/base/source/fstreamer.cpp
  ${_s}/base/source/fstring.cpp
  ${_s}/base/source/updatehandler.cpp
  ${_s}/base/thread/source/flock.cpp
  ${_s}/public.sdk/source/common/memorystream.cpp
  ${_s}/public.sdk/source/common/pluginview.cpp
  ${_s}/public.sdk/source/vst/vstbus.cpp
  ${_s}/public.sdk/source/vst/vstcomponentbase.cpp
  ${_s}/public.sdk/source/vst/vstcomponent.cpp
  ${_s}/public.sdk/source/vst/vsteditcontroller.cpp
  ${_s}/public.sdk/source/vst/vstparameters.cpp
  ${_s}/public.sdk/source/vst/vstinitiids.cpp
)
set_target_properties(vst3sdk PROPERTIES UNITY_BUILD OFF)
target_compile_options(vst3sdk PRIVATE -w)
target_include_directories(vst3sdk SYSTEM PUBLIC ${VST3_SDK_DIR})
target_compile_definitions(vst3sdk PUBLIC $<IF:$<CONFIG:Debug>,DEVELOPMENT=1,RELEASE=1>)
target_link_libraries(vst3sdk PUBLIC Threads::Threads)
