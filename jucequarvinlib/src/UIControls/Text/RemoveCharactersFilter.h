#pragma once
// A text editor input filter that drops a set of characters (those a file
// name cannot hold, say) and keeps the text within a maximum length.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Quarvin::JuceQuarvinLib
{

class RemoveCharactersFilter : public juce::TextEditor::InputFilter
{
public:
    // The characters of a name that becomes a file name.
    static constexpr const char* kFileNameCharacters = "\\/:*?\"<>|";

    // An empty set removes nothing; a length of 0 or less is no limit.
    RemoveCharactersFilter(const juce::String& charactersToRemove, int maxLength);

    juce::String filterNewText(juce::TextEditor& editor, const juce::String& newInput) override;

    // What is inserted for input into a text of totalChars characters, of
    // which selectedChars are selected (and so replaced).
    juce::String Filter(const juce::String& input, int totalChars, int selectedChars) const;

private:
    juce::String mCharactersToRemove;
    int mMaxLength;
};

}  // namespace Quarvin::JuceQuarvinLib
