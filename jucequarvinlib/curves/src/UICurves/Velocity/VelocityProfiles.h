#pragma once
// Velocity curve profiles: ".vel" files of curve points, factory ones in the
// bundle's resources and the user's own in the user data folder.

#include <cstddef>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::VelocityProfiles
{

// x from the left, y from the bottom, both 0..1.
struct Point
{
    float x = 0.0f;
    float y = 0.0f;
};

struct Entry
{
    std::string name;
    bool isUser = false;
};

enum class LoadStatus
{
    Loaded,
    // A point without "x" or "y": the file is ignored without a word.
    MissingCoordinate,
    // Unreadable, no "rootnode", a value that is no number, too many points.
    Failed,
};

struct LoadResult
{
    LoadStatus status = LoadStatus::Failed;
    std::vector<Point> points;
    std::string error;
};

inline constexpr const char* kExtension = "vel";

// <resources folder>/vel_profiles/Factory.
std::string FactoryFolder();
// The shell sets <user data folder>/vel_profiles/User; without that, the XDG
// data home's "Quarvin/vel_profiles/User".
std::string UserFolder();
void SetUserFolder(const std::string& folder);

// Factory profiles then user ones, each in directory order; nothing at all
// when the factory folder is missing. Only regular files named exactly
// "<name>.vel" count.
std::vector<Entry> List(const std::string& factoryFolder, const std::string& userFolder);
// The last regular file of the folder whose name without extension is name.
std::string FindProfileFile(const std::string& folder, const std::string& name);

// Values are clamped to 0..1 (NaN to 0); more than maxPoints fails.
LoadResult Read(const std::string& path, std::size_t maxPoints);
// Creates the folder when needed. False with a reason in error.
bool Write(const std::string& path, const std::vector<Point>& points, std::string& error);

// A name becomes a file name in the user folder: no empty or blank name, no
// path separator, no "." or "..", no control character.
bool IsValidName(const std::string& name);

// "0.250000", whatever the locale.
std::string FormatCoordinate(float value);
// Leading blanks skipped, text after the number ignored, whatever the locale;
// false with a reason for text that is no number or beyond a float.
bool ParseCoordinate(const std::string& text, float& value, std::string& error);
float Clamp01(float value);

}  // namespace Quarvin::JuceQuarvinLib::VelocityProfiles
