/*
 * Stateless helpers that turn stored project values into the text and toggle values to show; the
 * date and added-name functions answer unusable input with an empty string.
 */
#include "Projects/ProjectPanelModel.h"

#include <cerrno>
#include <cstdlib>
#include <cmath>
#include <ctime>

namespace Quarvin::JuceQuarvinLib::ProjectPanelModel
{

std::string DisplayName(const std::string& name, bool modified)
{
    // The star goes on after the cut, so shortening cannot drop it: a modified 30-byte name
    // becomes 19 bytes, three dots and the star.
    std::string text = name.size() >= 23 ? name.substr(0, 19) + "..." : name;
    if (modified)
        text += "*";
    return text;
}

std::string LastUpdatedText(const std::string& secondsSinceEpoch)
{
    // strtoull alone would accept a sign and wrap "-1" to a huge value, so only digits get past
    // here.
    if (secondsSinceEpoch.empty() || secondsSinceEpoch.find_first_not_of("0123456789") != std::string::npos)
        return {};
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(secondsSinceEpoch.c_str(), &end, 10);
    if (errno == ERANGE || end == nullptr || *end != '\0')
        return {};
    const auto seconds = static_cast<std::time_t>(value);
    // Catches a number that does not fit time_t.
    if (static_cast<unsigned long long>(seconds) != value || seconds < 0)
        return {};
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr)
        return {};
    char text[32];
    if (std::strftime(text, sizeof text, "%d/%m/%Y", &local) == 0)
        return {};
    return std::string("Last updated on ") + text;
}

bool IsRevertToggleOn(std::optional<float> preference)
{
    // NaN equals nothing, so it needs its own test; 0.5 counts as off.
    return !preference || std::isnan(*preference) || *preference == 1.f;
}

float NextRevertToggleValue(std::optional<float> preference)
{
    // Whatever shows as on turns off, so a NaN value flips on the first use too.
    return IsRevertToggleOn(preference) ? 0.f : 1.f;
}

std::string AddedName(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    if (after.size() != before.size() + 1)
        return {};
    // With {A, C} before and {A, B, C} after, the walk stops at 1 and gives B; a name added last
    // is reached when before runs out.
    std::size_t i = 0;
    while (i < before.size() && before[i] == after[i])
        ++i;
    return after[i];
}

std::string DeleteQuestion(const std::string& label, const std::string& name)
{
    return "Are you sure you want to delete " + label + " \"" + name
        + "\" ? This will delete any presets it contains. This process cannot be undone.";
}

} // namespace Quarvin::JuceQuarvinLib::ProjectPanelModel
