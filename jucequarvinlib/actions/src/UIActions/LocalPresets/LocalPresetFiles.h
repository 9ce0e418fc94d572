#pragma once
// What a local preset is on disk: the listing of a Factory or User folder,
// the value encodings of its XML file and the file-name rule. No GUI types,
// so the rules are tested without a window.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Quarvin::JuceQuarvinLib::LocalPresets
{

// Stems of the folder's files with extension "." + extension (exact case),
// sorted byte-wise; with subfolders, "<sub>/<stem>" of the first level follow,
// sorted among themselves. "Default" goes first when defaultFirst. A missing
// or unreadable folder gives an empty list (never throws).
std::vector<std::string> ListPresets(const std::string& folder, const std::string& extension, bool subfolders,
                                     bool defaultFirst);

// A name the user may save under: not empty, no "/", "\\" or NUL, no
// leading dot (so neither "." nor ".."), so the file stays in its folder.
bool IsValidPresetName(std::string_view name);

// Printed with six decimals, whatever the locale ("0.250000").
std::string FormatFloat(float value);
// Read like atof in the C locale: leading blanks, trailing text ignored,
// no number (or not finite) gives 0.
float ParseFloat(std::string_view text);
// Read like atoi: leading blanks and sign, trailing text ignored; clamped.
int64_t ParseInteger(std::string_view text);

std::string EncodeBase64(const std::vector<uint8_t>& bytes);
// The bytes decoded before the first fault; ok tells whether all decoded.
std::vector<uint8_t> DecodeBase64(std::string_view text, bool& ok);

// Bytes up to the first NUL as text.
std::string DataText(const std::vector<uint8_t>& bytes);

// Sample paths are stored relative to the samples folder: the rest after
// that prefix, or "" when the path is elsewhere or there is no folder.
std::string SamplePathToStored(const std::string& path, const std::string& samplesFolder);
// Backslashes become "/", a non-empty text gets the folder prefix, at most 256 bytes.
std::string StoredToSamplePath(const std::string& stored, const std::string& samplesFolder);

}  // namespace Quarvin::JuceQuarvinLib::LocalPresets
