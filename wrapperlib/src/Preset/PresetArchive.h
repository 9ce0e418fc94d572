#pragma once

#include "Preset/PresetData.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

// Preset files, ".info" files, bundle file lists and the plug-in state are
// one-line text archives: "22 serialization::archive 10", then the records.
// Writers always produce library version 10 and record version 7; readers
// accept every older form and refuse newer ones.
inline constexpr uint32_t kArchiveLibraryVersion = 10;
inline constexpr uint32_t kPresetRecordVersion = 7;
inline constexpr uint32_t kHighestReadableRecordVersion = 9;

// Nothing we write comes near this; a larger input is refused unread.
inline constexpr std::size_t kMaxArchiveSize = std::size_t(16) << 20;
// A bundle's list of additional files carries whole sample files.
inline constexpr std::size_t kMaxFileListSize = std::size_t(1) << 30;
// No preset plays more samples than this; a list naming more is refused
// before any entry is read.
inline constexpr uint64_t kMaxFileListEntries = 4096;

// The archive layer's own failures: "invalid signature", "unsupported
// version", "input stream error", "output stream error".
class ArchiveError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Writing changes the record: non-finite values become 0 and the metadata
// maps are brought in line with the fields they mirror.
std::string WritePresetDataToString(PresetData& data);
void WritePresetDataToStream(std::ostream& out, PresetData& data);

// Reads one archive into data. On any failure (ArchiveError, the version
// error, a conversion error from the metadata) data is left unchanged.
void ReadPresetDataFromString(std::string_view archive, PresetData& data);
void ReadPresetDataFromStream(std::istream& in, PresetData& data);

// Reads the archive at the start of the text (more may follow) and returns
// how many characters it took.
std::size_t ReadPresetDataPrefix(std::string_view archive, PresetData& data);

// Reads only the identity; what follows it is not looked at.
void ReadPresetDataParseHelper(std::string_view archive, PresetDataParseHelper& data);

std::string WriteFactoryModifiedToString(const PresetDataFactoryModified& data);
void ReadFactoryModifiedFromString(std::string_view archive, PresetDataFactoryModified& data);

std::string WriteFileListToString(const std::vector<FileToImport>& files);
void ReadFileListFromString(std::string_view archive, std::vector<FileToImport>& files);
// The same list read from a stream of size bytes (at most kMaxFileListSize)
// through one buffer of kFileListPieceSize: for each file the sink is called
// once with its path, no bytes, start true and the file's length, then with
// its bytes, a buffer at most at a time. Throws ArchiveError on a damaged list
// and on one naming more than kMaxFileListEntries files.
inline constexpr std::size_t kFileListPieceSize = 64 * 1024;
using FileListSink = std::function<void(const std::string& path, std::string_view piece, bool start, uint64_t length)>;
void ReadFileListFromStream(std::istream& in, uint64_t size, const FileListSink& sink);

// The fields that travel in mMetadata, in both directions.
void SyncMetadataFromFields(PresetDataId& id);
void SetFieldsFromMetadata(PresetDataId& id);

// Reads a whole stream, refusing more than maxSize bytes.
std::string ReadWholeStream(std::istream& in, std::size_t maxSize = kMaxArchiveSize);

}  // namespace Quarvin::JuceQuarvinLib
