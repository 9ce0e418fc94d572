/*
 * Filters text on its way into a juce::TextEditor: filterNewText reads the lengths from the
 * editor, and Filter does the work without needing one.
 */
#include "UIControls/Text/RemoveCharactersFilter.h"

namespace Quarvin::JuceQuarvinLib
{

RemoveCharactersFilter::RemoveCharactersFilter(const juce::String& charactersToRemove, int maxLength)
    : mCharactersToRemove(charactersToRemove), mMaxLength(maxLength)
{
}

juce::String RemoveCharactersFilter::filterNewText(juce::TextEditor& editor, const juce::String& newInput)
{
    return Filter(newInput, editor.getTotalNumChars(), editor.getHighlightedRegion().getLength());
}

juce::String RemoveCharactersFilter::Filter(const juce::String& input, int totalChars, int selectedChars) const
{
    juce::String result = input;
    // Characters are removed before the limit is applied, so they take up no room.
    if (mCharactersToRemove.isNotEmpty())
        result = result.removeCharacters(mCharactersToRemove);
    if (mMaxLength > 0)
    {
        // Selected characters will be replaced: a limit of 10 with 8 characters, 3 of them
        // selected, leaves room for 5.
        const int room = mMaxLength - (totalChars - selectedChars);
        result = room <= 0 ? juce::String() : result.substring(0, room);
    }
    return result;
}

}  // namespace Quarvin::JuceQuarvinLib
