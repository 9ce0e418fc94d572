#pragma once
// The style and column records shared by every result list and its header.

#include "xml_tools.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
struct SShared;
class Button;
namespace DeclarativeUI
{
class SmartComponent;
}
}  // namespace Quarvin::JuceQuarvinLib

namespace Quarvin::JuceQuarvinLib::Controls
{

struct SResultListInfos
{
    juce::Colour titleColour;
    juce::Colour headerColour;
    juce::Colour barColour;
    std::string titleFont;
    std::string font;
    float titleFontSize = 0.0f;
    float fontSize = 0.0f;
    float scrollbarWidth = 0.0f;
    float rowHeight = 0.0f;
    float paddingX = 0.0f;
    juce::Colour bgHoverColour;
    juce::Colour bgActiveColour;
    juce::Colour textHoverColour;
    juce::Colour textActiveColour;
    juce::Colour textGreyColour;
    std::string nonClickableIcon;
    bool displayTitle = true;
};

struct SResultListColumn
{
    Button* sortButton = nullptr;
    Button* selectButton = nullptr;
    DeclarativeUI::SmartComponent* headerComponent = nullptr;
    uint8_t sortOrder = 0;
    uint64_t choiceIndex = 0;
    std::string choiceText;
    std::vector<std::string> choices;
    float widthRatio = 0.0f;
    float indentRatio = 0.0f;
    int justification = juce::Justification::centredLeft;
    int width = 0;
    int x = 0;
    int textX = 0;
    int textWidth = 0;
};

// Fills the record from the element, falling back on its predefined style
// (except "display-title"). Throws CException for missing or bad attributes.
void ReadResultListStyle(SResultListInfos& infos, const xml_tools::Node* node, const std::string& context,
                         const SShared& shared);

// Lays the columns out left to right inside the horizontal margin.
void LayoutResultListColumns(std::vector<SResultListColumn>& columns, int width, float paddingX);

// The slot colour text: a hexadecimal number (blanks and "0x" allowed), its
// low 32 bits as ARGB; anything else is fully transparent.
juce::Colour ParseListSlotColour(const std::string& text);

// The font of that name at that height; a font that cannot be loaded is
// logged and replaced by the default one (painting must not throw).
juce::Font ListFont(const std::string& name, float height);

// The sort button's glyph for an order: U+F0D8 for 1, U+F0D7 for 0.
const char* SortGlyph(uint8_t order);

}  // namespace Quarvin::JuceQuarvinLib::Controls
