/*
 * Implements two windows: a panel that fills in its build details and closes on a click, and a
 * colour editor that works through a list of named colours. In the editor, stepping or editing
 * ends in the selector's change callback, which stores the colour in the selected entry, writes
 * the list to a text file and then raises the signal.
 */
#include "DeclarativeUI/BuilderWidgets.h"

#include "CLog.h"
#include "PathUtils.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib
{

// ---- AboutPanel

AboutPanel::AboutPanel(const std::string& title)
    : ATopLevelComponent(title, static_cast<uint8_t>(kCloseOnClick | kCloseOnEscape))
{
}

// Either pointer may be null, when loading never ran or no such child was found. Removing the
// listener keeps the children from calling a destroyed panel.
AboutPanel::~AboutPanel()
{
    if (mContent)
        mContent->RemoveListener(this);
    if (mScrollableContent)
        mScrollableContent->RemoveListener(this);
}

std::string AboutPanel::BuildArchitectureText()
{
    // Linux runs no translated processes: the build is native.
    return "(x64)";
}

void AboutPanel::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    const std::string name = getName().toStdString();
    const std::pair<const char*, std::string> texts[] = {
        {"_Version", "3.9.1.1843"},
        {"_Name", "Solvane X3"},
        {"_BuildArch", BuildArchitectureText()},
        {"_BuildTime", std::string("Dec 20 2021-21:37:14") + "_" + "1843"},
    };
    // Children are found by the panel's own name plus the suffix: a panel named About looks for
    // About_Version. A text already set in the layout is kept.
    for (const auto& [suffix, text] : texts)
        if (SmartComponent* child = FindChild(name + suffix, true); child && child->GetText().empty())
            child->SetText(text);
    mContent = FindChild("AboutPanel_Content", false);
    mScrollableContent = FindChild("AboutPanel_ScrollableContent", true);
    if (mContent)
        mContent->AddListener(this);
    if (mScrollableContent)
        mScrollableContent->AddListener(this);
}

void AboutPanel::onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&)
{
    CloseComponent({});
}

// ---- ColorSelector

ColorSelector::ColorSelector()
    : juce::DocumentWindow("Color Selector", juce::Colour(0xFFFFFFFFu), juce::DocumentWindow::allButtons),
      mSelector(juce::ColourSelector::showAlphaChannel | juce::ColourSelector::showColourAtTop |
                    juce::ColourSelector::showSliders,
                4, 7)
{
    RegisterSignal<void()>("ColorChanged", DeclarativeUI::e_void_void, &mColorChanged);
    mSelector.addChangeListener(this);
}

// Members are destroyed before the window base, so the listener and the content are detached while
// mSelector still exists.
ColorSelector::~ColorSelector()
{
    mSelector.removeChangeListener(this);
    clearContentComponent();
}

// Only stores the list; SelectEntry shows the chosen colour. A negative index means no selection,
// and one past the end makes the later at() throw.
void ColorSelector::SetEntries(std::vector<SEntry> entries, int32_t selected)
{
    mEntries = std::move(entries);
    mSelected = selected;
}

void ColorSelector::SelectEntry()
{
    if (mSelected < 0)
        return;
    const SEntry& entry = mEntries.at(static_cast<std::size_t>(mSelected));
    setName("Color Selector : " + juce::String::fromUTF8(entry.name.c_str()));
    // A changed colour calls changeListenerCallback before this line returns, so mSelected must
    // already name the new entry, as StepEntry ensures.
    mSelector.setCurrentColour(juce::Colour(entry.colour), juce::sendNotificationSync);
}

void ColorSelector::StepEntry(int delta)
{
    // Without entries there is nothing to step through.
    if (mEntries.empty())
        return;
    const auto count = static_cast<int32_t>(mEntries.size());
    // Adding count before the second remainder keeps the index from going negative: with 5
    // entries, stepping back from 0 gives -1, then 4. The signed count matters, as an unsigned one
    // would spoil the negative remainder.
    mSelected = ((mSelected + delta) % count + count) % count;
    SelectEntry();
}

bool ColorSelector::keyStateChanged(bool)
{
    if (juce::KeyPress::isKeyCurrentlyDown(127) || juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::backspaceKey))
        StepEntry(-1);
    else if (juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::spaceKey))
        StepEntry(1);
    return true;
}

void ColorSelector::closeButtonPressed()
{
    // The window is only hidden, so its entries and selection remain for the next showing.
    setVisible(false);
}

void ColorSelector::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (dynamic_cast<juce::ColourSelector*>(source) && mSelected >= 0)
    {
        // The selector shows its alpha channel: the colour is taken as it is.
        mEntries.at(static_cast<std::size_t>(mSelected)).colour = mSelector.getCurrentColour().getARGB();
    }
    // The file is written before the signal, so listeners that read it find the new colour. Both
    // steps happen even with no entry selected.
    SaveColours();
    mColorChanged();
}

// An empty result means that no folder was found, and SaveColours then writes nothing.
std::string ColorSelector::ColoursFile()
{
    std::string desktop;
    if (!GetSpecialFolderPath(3, desktop) || desktop.empty())
        return {};
    return desktop + "/color.txt";
}

void ColorSelector::SaveColours() const
{
    const std::string path = ColoursFile();
    if (path.empty())
        return;
    // The whole list is rewritten on each change. If the file can't be opened, the colours live on
    // in memory only.
    std::ofstream file(path, std::ios::trunc);
    if (!file)
        return;
    for (const auto& entry : mEntries)
    {
        // Eight hex digits and the terminator fill the buffer exactly. Leading zeros are not
        // written, so 0x00FF0000 appears as ff0000.
        char digits[9] = {};
        std::snprintf(digits, sizeof(digits), "%x", static_cast<unsigned>(entry.colour));
        file << entry.name << " : " << digits << "\n";
    }
}

}  // namespace Quarvin::JuceQuarvinLib
