#pragma once
// The local preset browser's menu and text rules, without a window: the
// entries of its drop-down, the name shortened to its width and the
// geometry of a preset entry.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::LocalPresetMenu
{

// No menu entry has this id.
inline constexpr int kNoId = 2147483647;

struct Entry
{
    enum class Kind
    {
        Header,
        Separator,
        Preset,
        Action,
    };
    Kind kind = Kind::Preset;
    int id = 0;
    std::string text;
    bool enabled = true;
    bool deletable = false;
    bool current = false;
};

struct Options
{
    std::string header;
    bool showSave = false;
    std::string customItem;
    // Index in the combined list (factory then user), -1 for none.
    int currentIndex = -1;
};

struct Menu
{
    std::vector<Entry> entries;
    int saveId = kNoId;
    int saveAsId = kNoId;
    int customId = kNoId;
    // Preset ids run from 1; id - 1 is the combined index.
    int presetCount = 0;
};

// Factory names, a separator, user names (both grouped under a header per
// first-level folder, "a/b" shown as "b"), then Save / Save As and the
// custom item. Save is enabled only while a user preset is current.
Menu Build(const std::vector<std::string>& factory, const std::vector<std::string>& user, const Options& options);

// The name cut to fit: while wider than limit and 5 or more characters
// long, the last 4 characters become "..." (one character fewer a round).
std::string Shorten(const std::string& name, float limit, const std::function<float(const std::string&)>& widthOf);

// Where a preset entry draws its name and delete glyph (integer pixels).
struct ItemLayout
{
    int textX = 0;
    int textWidth = 0;
    int glyphX = 0;
    int glyphWidth = 0;
    int height = 0;
};
ItemLayout LayoutItem(int width, int height, bool deletable);
// A press on the right 15 % of a deletable entry asks to delete it.
bool IsDeleteZone(float x, int width, bool deletable);
// The background of the current entry: the hover colour a sixth lighter.
uint32_t CurrentBackground(uint32_t hoverArgb);

}  // namespace Quarvin::JuceQuarvinLib::LocalPresetMenu
