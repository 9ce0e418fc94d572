#pragma once
// The link between the plug-in and a standalone application that hosts it.
// Both sides see only these binary interfaces (each side has its own JUCE
// and SDK copy): the application asks the plug-in object for
// IStandaloneHostListener and hands it an IStandaloneHost to be told of
// plug-in events.

#include <pluginterfaces/base/funknown.h>

#include <cstdint>

namespace Quarvin
{

enum : Steinberg::int32
{
    // Application to plug-in.
    kStandaloneEventControllerDevice = 0, // text: the MIDI controller device found
    kStandaloneEventStartConsole = 1,     // start the local command console; text: its name, null for the default
    // Plug-in to application.
    kStandaloneEventOpenAudioSettings = 0, // data: null; the menu entry "Audio Midi Settings" was chosen
    kStandaloneEventControllerName = 1, // data: const char*, the current hardware controller
    kStandaloneEventMidi = 2,           // data: const StandaloneMidiMessage*, valid during the call
    kStandaloneEventConsoleReady = 3,   // data: const char*, the name the console serves
    kStandaloneEventConsoleFailed = 4,  // data: const char*, why the console could not start
};

struct StandaloneMidiMessage
{
    uint64_t length;
    const uint8_t* bytes;
};

class IStandaloneHost : public Steinberg::FUnknown
{
public:
    virtual void PLUGIN_API onPluginEvent(Steinberg::int32 kind, const void* data) = 0;
};
DECLARE_CLASS_IID(IStandaloneHost, 0x5A1C7E30, 0x8B2F4D61, 0x9E03A7C4, 0x1D6B5F82)

class IStandaloneHostListener : public Steinberg::FUnknown
{
public:
    // text may be null.
    virtual Steinberg::tresult PLUGIN_API onStandaloneHostEvent(Steinberg::int32 event, const char* text) = 0;
    // host may be null (the application is going); the plug-in keeps a reference.
    virtual Steinberg::tresult PLUGIN_API setStandaloneHost(IStandaloneHost* host) = 0;
};
DECLARE_CLASS_IID(IStandaloneHostListener, 0x3F8E2B17, 0xC6A94D05, 0xB2710E9D, 0x84C3F6A1)

} // namespace Quarvin
