#pragma once
// Widgets that the UI builder creates itself: the about box and the colour
// editing window of the developer tools.

#include "DeclarativeUI/SmartComponent.h"
#include "Widgets/TopLevel.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

// The about box: fills its empty version texts once its children exist; a
// popup over the whole page that a click anywhere or Escape closes.
class AboutPanel : public ATopLevelComponent
{
public:
    explicit AboutPanel(const std::string& title);
    ~AboutPanel() override;

    void UpdateAfterChildrenLoading() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    // "(Rosetta2)" under binary translation, else "(x64)".
    static std::string BuildArchitectureText();

private:
    DeclarativeUI::SmartComponent* mContent = nullptr;
    DeclarativeUI::SmartComponent* mScrollableContent = nullptr;
};

// A window that edits a list of named colours, steps through them with
// backspace and space, writes them to "color.txt" on the desktop and emits
// "ColorChanged" after each edit.
class ColorSelector : public juce::DocumentWindow,
                      public DeclarativeUI::Signals,
                      public juce::ChangeListener
{
public:
    struct SEntry
    {
        uint32_t colour;
        std::string name;
    };

    ColorSelector();
    ~ColorSelector() override;

    void SetEntries(std::vector<SEntry> entries, int32_t selected);
    const std::vector<SEntry>& GetEntries() const { return mEntries; }
    int32_t GetSelectedIndex() const { return mSelected; }
    juce::ColourSelector& GetColourSelector() { return mSelector; }

    // Shows the selected entry (throws std::out_of_range past the list).
    void SelectEntry();
    // Selects the entry delta places on, wrapping round (backspace -1, space +1).
    void StepEntry(int delta);
    void SaveColours() const;
    // The file SaveColours writes; empty without a desktop folder.
    static std::string ColoursFile();

    bool keyStateChanged(bool isKeyDown) override;
    void closeButtonPressed() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

private:
    juce::ColourSelector mSelector;
    std::vector<SEntry> mEntries;
    int32_t mSelected = -1;
    boost::signals2::signal<void()> mColorChanged;
};

}  // namespace Quarvin::JuceQuarvinLib
