#pragma once
// Brings instances of the built bundle to their first processed block the
// way a host loading a project does (create, open, 48 kHz, 256 frames,
// resume, one block), through either entry, all in one process.

#include <memory>
#include <string>

namespace InstanceDriver
{

enum class Entry
{
    Vst3,
    Vst2
};
std::string EntryName(Entry entry);

constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 256;

// One running instance; closing it (suspend, close, release) is the destructor.
class Running
{
public:
    virtual ~Running() = default;
    // False when the instance did not reach its first block.
    virtual bool Ok() const = 0;
    // One more block, with a note on or off for every part when asked;
    // the peak of the output.
    virtual float Play(bool noteOn, bool noteOff) = 0;
};

// Creates an instance and runs its first block.
std::unique_ptr<Running> Start(Entry entry);
// The same through the VST 2.4 entry of another plug-in's library.
std::unique_ptr<Running> StartVst2Library(const std::string& binary);

// Resident memory of this process in bytes.
long ResidentBytes();

} // namespace InstanceDriver
