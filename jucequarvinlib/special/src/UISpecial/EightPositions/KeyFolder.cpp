/*
 * Finds a keyboard's picture folder and turns its folder and file names into a map from note to
 * pictures, without opening a picture. Locate resolves the folder and Scan reads it. The size
 * folder is filled in to find the files and swapped back for its alias in the stored paths, so a
 * key can later resolve them for the size then in use. A misnamed picture or a missing key ends in
 * a CException rather than a partial map. Widths and heights in the records stay zero here.
 */
#include "UISpecial/EightPositions/KeyFolder.h"

#include "CException.h"
#include "CLog.h"
#include "Resources.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Special::KeyFolder
{

namespace
{
constexpr const char* kKeysSource = "jucequarvinlib/src/widgets/EightPositionsKeyboard";

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    // An empty search text matches at every position, so the loop below would never end.
    if (from.empty())
        return text;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::vector<std::string> Split(const std::string& text)
{
    // Empty pieces are kept and there is at least one part, so front() on the result is valid even
    // for an empty name. "lower_pos_3_x_120" gives lower, pos, 3, x and 120.
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = text.find('_'); at != std::string::npos; at = text.find('_', start))
    {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// A whole decimal integer, or a CException naming the path.
int Number(const std::string& text, const std::string& path)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end is compared too: "12a"
    // would otherwise read as 12.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        throw CException("EightPositionsKeyboard number not readable : " + text + " in " + path, kKeysSource,
                         __LINE__);
    return value;
}

// Entries in name order: the file system lists them in no fixed order.
std::vector<std::filesystem::path> Sorted(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error)
        throw CException("EightPositionsKeyboard folder cannot be read : " + folder.string(), kKeysSource, __LINE__);
    for (const auto& entry : it)
        entries.push_back(entry.path());
    // This compares text, not numbers: key_100 comes before key_21. Scan does not depend on it for
    // the notes, since its map orders them.
    std::sort(entries.begin(), entries.end());
    return entries;
}
}  // namespace

std::string Locate(const std::string& imagePath, const std::string& sizeFolder)
{
    const std::string path = ReplaceAll(imagePath, kSizeAlias, sizeFolder);
    std::string found;
    if (!Resources::GetInstance()->FindFile(path + "/info.txt", found, false) || found.empty())
        throw CException("EightPositionsKeyboard info.txt not found in " + path, kKeysSource, __LINE__);
    const std::size_t slash = found.find_last_of('/');
    return slash == std::string::npos ? std::string() : found.substr(0, slash);
}

KeyMap Scan(const std::string& folder, int firstNote, int keyCount, const std::string& sizeFolder)
{
    KeyMap keys;
    const auto store = [&](const std::string& path) {
        return sizeFolder.empty() ? path : ReplaceAll(path, sizeFolder, kSizeAlias);
    };
    for (const auto& sub : Sorted(folder))
    {
        std::error_code error;
        if (!std::filesystem::is_directory(sub, error))
            continue;
        const std::string name = sub.filename().string();
        const std::vector<std::string> parts = Split(name);
        if (parts.front() != "key" || parts.size() < 2)
        {
            CLog::Log("gui", CLog::kError, "Folder found in EightPositionsKeyboard path is not a key : ", name);
            // Ends the scan instead of skipping the folder: keys that sort after it stay unread,
            // and the count check below throws if that leaves some missing.
            break;
        }
        const int note = Number(parts[1], sub.string());
        // Keys outside the range are passed over, so a larger folder can serve a smaller keyboard:
        // 25 keys from 48 take 48 to 72.
        if (note < firstNote || note >= firstNote + keyCount)
            continue;
        // The record is created before its pictures are read, so the count check below counts key
        // folders, not pictures.
        SKeyPictures& key = keys[note];
        for (const auto& file : Sorted(sub))
        {
            const std::string full = file.string();
            std::string stem = file.filename().string();
            if (const std::size_t dot = stem.find_last_of('.'); dot != std::string::npos)
                stem = stem.substr(0, dot);
            const std::vector<std::string> p = Split(stem);
            int position = 0;
            int x = 0;
            bool lower = false;
            // In this form any side other than "lower" fills the upper pictures, as does the form
            // without a side.
            if (p.size() >= 5 && p[1] == "pos" && p[3] == "x")
            {
                position = Number(p[2], full);
                x = Number(p[4], full);
                lower = p[0] == "lower";
            }
            else if (p.size() >= 4 && p[0] == "pos" && p[2] == "x")
            {
                position = Number(p[1], full);
                x = Number(p[3], full);
            }
            else
            {
                keys.clear();
                throw CException("EightPositionsKeyboard bitmap name not well formed : "
                                 "key_up_MIDI_bounds_POSXSTART_POSXEND " + full,
                                 kKeysSource, __LINE__);
            }
            // Eight positions: any other number would write outside the record.
            if (position < 1 || position > 8)
            {
                keys.clear();
                throw CException("EightPositionsKeyboard position out of 1..8 : " + full, kKeysSource, __LINE__);
            }
            // File names count positions from 1, slots from 0 like EightPositions::Position: pos_6
            // goes to slot 5.
            const auto slot = static_cast<std::size_t>(position - 1);
            (lower ? key.lower : key.upper)[slot] = store(full);
            // The lower and upper pictures of a position share one x, so the file read last sets
            // it.
            key.x[slot] = x;
        }
    }
    // The stored notes are distinct and within the range, so a matching count means that none is
    // missing.
    if (static_cast<int>(keys.size()) != keyCount)
        throw CException("Nb keys in xml (" + std::to_string(keyCount) + ") is different of nb resources files (" +
                             std::to_string(keys.size()) + ")",
                         kKeysSource, __LINE__);
    if (!keys.empty() && keys.begin()->first != firstNote)
        throw CException("Midi Note found in xml (" + std::to_string(firstNote) + ") is not in the file (" +
                             std::to_string(keys.begin()->first) + ")",
                         kKeysSource, __LINE__);
    return keys;
}

KeyMap FillMapKeysInfos(const std::string& imagePath, int firstNote, int keyCount, const std::string& sizeFolder)
{
    return Scan(Locate(imagePath, sizeFolder), firstNote, keyCount, sizeFolder);
}

}  // namespace Quarvin::JuceQuarvinLib::Special::KeyFolder
