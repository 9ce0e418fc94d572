#pragma once
// The eight-position keyboard's key pictures: a folder marked by "info.txt"
// holds one sub-folder per key ("key_<note>") of pictures named
// "<side>_pos_<N>_x_<X>" or "pos_<N>_x_<X>" (position N of 1..8 drawn at
// x offset X). The scan turns that folder into a map from note to the
// pictures of its eight positions.

#include <array>
#include <map>
#include <string>

namespace Quarvin::JuceQuarvinLib::Special
{

// What a key of the keyboard draws at each of its eight positions.
struct SKeyPictures
{
    std::array<std::string, 8> lower;
    std::array<std::string, 8> upper;
    std::array<int, 8> x{};
    std::array<int, 8> width{};
    std::array<int, 8> lowerHeight{};
    std::array<int, 8> upperHeight{};
};

using KeyMap = std::map<int, SKeyPictures>;

namespace KeyFolder
{
// The alias that stands for the current size folder in stored paths.
inline constexpr const char* kSizeAlias = "__SIZE__";

// The folder holding "info.txt" under that image path ("__SIZE__" replaced
// by the size folder), looked for among the resource folders. Throws
// CException when there is none.
std::string Locate(const std::string& imagePath, const std::string& sizeFolder);

// The pictures of the keys firstNote .. firstNote + keyCount - 1 found in
// folder; sub-folders and files are read in name order. Throws CException
// for a badly named picture, a position outside 1..8, a number that does
// not read, or keys missing from the folder.
KeyMap Scan(const std::string& folder, int firstNote, int keyCount, const std::string& sizeFolder);

// Both: the key map of a keyboard.
KeyMap FillMapKeysInfos(const std::string& imagePath, int firstNote, int keyCount, const std::string& sizeFolder);
}  // namespace KeyFolder

}  // namespace Quarvin::JuceQuarvinLib::Special
