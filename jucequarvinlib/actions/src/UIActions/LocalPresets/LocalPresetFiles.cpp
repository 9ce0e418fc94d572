/*
 * Lists the preset files of a folder and converts preset data between text and memory: numbers,
 * base64 blocks, zero-ended text and sample paths. The functions share no state and can be called
 * in any order. Bad input is mostly answered with a fallback instead of an error: an unreadable
 * folder gives an empty list and an unreadable number gives 0. DecodeBase64 is the exception, as
 * it reports failure through a flag that its caller has to test.
 */
#include "UIActions/LocalPresets/LocalPresetFiles.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

namespace Quarvin::JuceQuarvinLib::LocalPresets
{

namespace fs = std::filesystem;

namespace
{

// Stems of the matching regular files of one folder, unsorted.
std::vector<std::string> Stems(const fs::path& folder, const std::string& dotExtension)
{
    std::vector<std::string> stems;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        return stems;
    for (; it != fs::directory_iterator(); it.increment(error))
    {
        // A failed step ends the walk; the stems found so far are still returned.
        if (error)
            break;
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || typeError)
            continue;
        const fs::path& path = it->path();
        // The match is case-sensitive and sees only the last extension: for ".xyz", "a.b.xyz"
        // gives "a.b" and "a.XYZ" is skipped.
        if (path.extension().string() == dotExtension)
            stems.push_back(path.stem().string());
    }
    return stems;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view SkipBlanks(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return text.substr(i);
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kAlphabet: 'A' gives 0, 'a' 26 and '0' 52. Any other character, the padding '='
// included, gives -1.
int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

}  // namespace

// The extension comes without its dot. Top-level stems are listed first, then those one folder
// down as "sub/stem"; deeper folders are not searched.
std::vector<std::string> ListPresets(const std::string& folder, const std::string& extension, bool subfolders,
                                     bool defaultFirst)
{
    const std::string dotExtension = "." + extension;
    std::error_code error;
    if (!fs::is_directory(folder, error) || error)
        return {};
    std::vector<std::string> list = Stems(folder, dotExtension);
    std::sort(list.begin(), list.end());
    if (defaultFirst)
    {
        const auto it = std::find(list.begin(), list.end(), "Default");
        // Moves the one entry to the front and keeps the others in order: Alpha, Default, Zed
        // becomes Default, Alpha, Zed.
        if (it != list.end())
            std::rotate(list.begin(), it, it + 1);
    }
    if (!subfolders)
        return list;
    // Marks where the subfolder entries begin, so that the last sort orders only those and leaves
    // "Default" in front.
    const std::size_t topLevel = list.size();
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error))
    {
        std::error_code typeError;
        if (!it->is_directory(typeError) || typeError)
            continue;
        const std::string sub = it->path().filename().string();
        for (const auto& stem : Stems(it->path(), dotExtension))
            list.push_back(sub + "/" + stem);
    }
    std::sort(list.begin() + static_cast<std::ptrdiff_t>(topLevel), list.end());
    return list;
}

bool IsValidPresetName(std::string_view name)
{
    // The leading dot test also rules out "." and "..".
    if (name.empty() || name.front() == '.')
        return false;
    // The length 3 is needed because the set contains a zero character, at which a plain string
    // literal would be cut. Since '/' is refused, the "sub/stem" entries of ListPresets do not
    // pass as names.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// Writes six decimals whatever the locale: 0.5 gives "0.500000", and 0.0000001 gives "0.000000".
std::string FormatFloat(float value)
{
    if (!std::isfinite(value))
        value = 0.0f;
    // Large enough for any float: the greatest has 39 digits before the point, which with sign,
    // point and decimals makes 47 characters.
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), static_cast<double>(value),
                                      std::chars_format::fixed, 6);
    return std::string(buffer.data(), result.ptr);
}

float ParseFloat(std::string_view text)
{
    text = SkipBlanks(text);
    bool negative = false;
    // std::from_chars does not accept a leading '+', so the sign is taken off here and put back at
    // the end.
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
    {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    double value = 0.0;
    // Reading stops at the first character that does not fit, so "0.5abc" gives 0.5 and "1e3"
    // gives 1000.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0.0f;
    // A double beyond the float range is limited before the cast: "1e300" gives the greatest
    // float.
    const auto narrowed = static_cast<float>(std::clamp(value, -static_cast<double>(std::numeric_limits<float>::max()),
                                                        static_cast<double>(std::numeric_limits<float>::max())));
    return negative ? -narrowed : narrowed;
}

// Reads the leading digits only: "12ab" gives 12, and text without digits gives 0.
int64_t ParseInteger(std::string_view text)
{
    text = SkipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
    {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int64_t value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            break;
        // Tested before the digit is added: up to this bound value * 10 + 9 still fits. Above it,
        // the result becomes the largest or smallest integer, depending on the sign.
        if (value > (std::numeric_limits<int64_t>::max() - 9) / 10)
            return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

std::string EncodeBase64(const std::vector<uint8_t>& bytes)
{
    std::string text;
    // Rounds up to whole groups of three bytes: 4 bytes need 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3)
    {
        const std::size_t left = bytes.size() - i;
        // Three bytes fill 24 bits, read back as four groups of six; missing bytes count as zero
        // bits and show as '='. The single byte 0x4D gives "TQ==".
        uint32_t chunk = static_cast<uint32_t>(bytes[i]) << 16;
        if (left > 1)
            chunk |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (left > 2)
            chunk |= bytes[i + 2];
        text += kAlphabet[(chunk >> 18) & 63];
        text += kAlphabet[(chunk >> 12) & 63];
        text += left > 1 ? kAlphabet[(chunk >> 6) & 63] : '=';
        text += left > 2 ? kAlphabet[chunk & 63] : '=';
    }
    return text;
}

std::vector<uint8_t> DecodeBase64(std::string_view text, bool& ok)
{
    std::vector<uint8_t> bytes;
    uint32_t bits = 0;
    int count = 0;
    ok = true;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != '='; ++i)
    {
        const int value = Base64Value(text[i]);
        if (value < 0)
        {
            // Blanks and line breaks fail here too. The bytes decoded so far are returned, so a
            // filled result does not mean success.
            ok = false;
            return bytes;
        }
        // Older bits shifted out at the top have already been used, as fewer than 8 are ever left
        // waiting. For "TQ==", 19 and 16 make 12 bits; the upper 8 give 0x4D and the last 4 are
        // dropped.
        bits = (bits << 6) | static_cast<uint32_t>(value);
        count += 6;
        if (count >= 8)
        {
            count -= 8;
            bytes.push_back(static_cast<uint8_t>((bits >> count) & 0xFFu));
        }
    }
    // Only padding may follow, and a complete text is a multiple of 4.
    for (; i < text.size(); ++i)
        if (text[i] != '=')
            ok = false;
    if (text.size() % 4 != 0)
        ok = false;
    return bytes;
}

std::string DataText(const std::vector<uint8_t>& bytes)
{
    // Without a zero byte the whole block is the text.
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    return std::string(bytes.begin(), end);
}

std::string SamplePathToStored(const std::string& path, const std::string& samplesFolder)
{
    // A path outside the folder, or an empty folder name, gives an empty text. The prefix is
    // compared as plain text: "/s/kick.wav" with folder "/s/" is stored as "kick.wav", but with
    // "/s" as "/kick.wav".
    if (samplesFolder.empty() || path.compare(0, samplesFolder.size(), samplesFolder) != 0)
        return {};
    return path.substr(samplesFolder.size());
}

std::string StoredToSamplePath(const std::string& stored, const std::string& samplesFolder)
{
    std::string path = stored;
    std::replace(path.begin(), path.end(), '\\', '/');
    // An empty stored text stays empty instead of turning into the bare folder.
    if (!path.empty())
        path = samplesFolder + path;
    // The limit counts the folder as well and cuts from the end.
    if (path.size() > 256)
        path.resize(256);
    return path;
}

}  // namespace Quarvin::JuceQuarvinLib::LocalPresets
