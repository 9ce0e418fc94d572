/*
 * Turns factory and user preset names into a flat list of menu entries with consecutive ids, and
 * supplies the text shortening, row geometry, delete hit test and highlight colour for showing
 * them. Build runs AddSection once per list with one shared id counter, then appends the optional
 * actions. The functions keep no state between calls.
 */
#include "UIControls/LocalPresets/LocalPresetMenuModel.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::LocalPresetMenu
{

namespace
{

// An id is the preset's index across both lists plus one, so currentIndex 3 ticks id 4, and -1
// ticks nothing.
void AddSection(Menu& menu, const std::vector<std::string>& names, bool deletable, int& nextId, int currentIndex)
{
    std::string lastFolder;
    for (const auto& name : names)
    {
        const int id = nextId++;
        std::string text = name;
        const auto slash = name.find('/');
        if (slash != std::string::npos)
        {
            const std::string folder = name.substr(0, slash);
            // Only the previous folder is remembered, so names must arrive grouped by folder or a
            // header repeats.
            if (folder != lastFolder)
            {
                menu.entries.push_back({Entry::Kind::Header, 0, folder, true, false, false});
                lastFolder = folder;
            }
            // Only the first slash splits: "A/B/c" gives header "A" and text "B/c".
            text = name.substr(slash + 1);
        }
        menu.entries.push_back({Entry::Kind::Preset, id, text, true, deletable, id == currentIndex + 1});
        ++menu.presetCount;
    }
}

}  // namespace

Menu Build(const std::vector<std::string>& factory, const std::vector<std::string>& user, const Options& options)
{
    Menu menu;
    if (!options.header.empty())
        menu.entries.push_back({Entry::Kind::Header, 0, options.header, true, false, false});
    // Zero stays free for headers, separators and a dismissed menu.
    int nextId = 1;
    AddSection(menu, factory, false, nextId, options.currentIndex);
    menu.entries.push_back({Entry::Kind::Separator, 0, {}, true, false, false});
    AddSection(menu, user, true, nextId, options.currentIndex);
    if (options.showSave)
    {
        menu.entries.push_back({Entry::Kind::Separator, 0, {}, true, false, false});
        menu.saveId = nextId++;
        // The cast keeps the comparison signed; unsigned, an index of -1 would enable Save.
        const bool userCurrent = options.currentIndex >= static_cast<int>(factory.size());
        menu.entries.push_back({Entry::Kind::Action, menu.saveId, "Save", userCurrent, false, false});
        menu.saveAsId = nextId++;
        menu.entries.push_back({Entry::Kind::Action, menu.saveAsId, "Save As", true, false, false});
    }
    if (!options.customItem.empty())
    {
        menu.entries.push_back({Entry::Kind::Separator, 0, {}, true, false, false});
        menu.customId = nextId++;
        menu.entries.push_back({Entry::Kind::Action, menu.customId, options.customItem, true, false, false});
    }
    return menu;
}

// Names under five characters come back whole whatever their width; longer ones keep at least one
// character before the dots, even if that still exceeds the limit.
std::string Shorten(const std::string& name, float limit, const std::function<float(const std::string&)>& widthOf)
{
    // Cut whole UTF-8 characters only, never inside one.
    juce::String kept = juce::String::fromUTF8(name.c_str(), static_cast<int>(name.size()));
    if (kept.length() < 5)
        return name;
    std::string candidate = name;
    while (kept.length() >= 2 && widthOf(candidate) > limit)
    {
        kept = kept.dropLastCharacters(1);
        candidate = kept.toStdString() + "...";
    }
    return candidate;
}

// Width 210, height 22, deletable: left 25, right 28, so text spans 26 to 181, where the glyph
// begins.
ItemLayout LayoutItem(int width, int height, bool deletable)
{
    ItemLayout layout;
    const int w = width > 2 ? width - 2 : 0;
    const int h = height > 2 ? height - 2 : 0;
    const int left = std::min(w, h * 5 / 4);
    const int free = w - left;
    const int right = std::min(free, deletable ? static_cast<int>(0.12 * width) + 3 : 3);
    layout.textX = left + 1;
    layout.textWidth = free - right;
    layout.glyphX = w - right + 1;
    layout.glyphWidth = right;
    layout.height = h;
    return layout;
}

bool IsDeleteZone(float x, int width, bool deletable)
{
    // lround has no defined result for NaN or infinity, hence the earlier check.
    return deletable && std::isfinite(x) && static_cast<double>(std::lround(x)) > 0.85 * width;
}

// Moves each colour channel a sixth of the way to white (0 becomes 42, 255 stays) and keeps alpha.
uint32_t CurrentBackground(uint32_t hoverArgb)
{
    const auto lighten = [](uint32_t c) { return static_cast<uint32_t>(255.0 - (255.0 - c) * 0.8333333); };
    const uint32_t a = hoverArgb >> 24;
    const uint32_t r = lighten((hoverArgb >> 16) & 0xFFu);
    const uint32_t g = lighten((hoverArgb >> 8) & 0xFFu);
    const uint32_t b = lighten(hoverArgb & 0xFFu);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace Quarvin::JuceQuarvinLib::LocalPresetMenu
