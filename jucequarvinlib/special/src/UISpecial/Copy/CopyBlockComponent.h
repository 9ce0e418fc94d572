#pragma once
// One of several numbered parameter blocks of a kind: a click opens a menu
// of the other blocks ("Copy to ..."), and the chosen one is asked for
// through a signal that the block-copy logic of the interface answers,
// inside one undo transaction named after the copy.

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <boost/signals2/signal.hpp>

#include <string>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class IPresetManager;
}

namespace Quarvin::JuceQuarvinLib::Special
{

namespace CopyBlockModel
{
// One character: a letter from A for 1 to Z for 26 ('0' beyond), else the
// first digit of the number.
std::string Label(int number, bool letters);
// (id, text) of each other block.
std::vector<std::pair<int, std::string>> MenuItems(const std::string& blockName, int index, int blocks, bool letters);
std::string TransactionName(const std::string& blockName, int index, int target, bool letters);
}  // namespace CopyBlockModel

class CopyBlockComponent : public DeclarativeUI::SmartComponent
{
public:
    CopyBlockComponent(const std::string& name, const std::string& blockName, int index, int blocks, bool letters,
                       IPresetManager* presets);
    ~CopyBlockComponent() override;

    static CopyBlockComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void mouseDown(const juce::MouseEvent& event) override;
    // What the menu's choice does; 0 is a dismissed menu.
    void OnChosen(int chosen);

    int GetIndex() const { return mIndex; }
    juce::PopupMenu BuildMenu() const;

private:
    std::string mBlockName;
    int mIndex = 1;
    int mBlocks = 0;
    bool mLetters = false;
    IPresetManager* mPresets = nullptr;
    boost::signals2::signal<void(int, int)> mPerformCopyPaste;
    boost::signals2::signal<void()> mCopyItemClicked;
};

}  // namespace Quarvin::JuceQuarvinLib::Special
