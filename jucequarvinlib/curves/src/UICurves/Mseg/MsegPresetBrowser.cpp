/*
 * Shows a scrolling window over a row of preset buttons and loads the preset behind a clicked one
 * into the envelope that the bound parameter selects. Child components are collected by name
 * first, then the buttons are paired with factory presets, and then the strip is laid out; the
 * later steps rely on the lists of the earlier ones. mScrollOffset is the first visible button,
 * and layout and scroll clicks both work from it. mButtonPresets runs parallel to mPresetButtons
 * and turns a clicked position into the manager's preset index. Loads are recorded as a
 * transaction when an undo system is present.
 */
#include "UICurves/Mseg/MsegPresetBrowser.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "Interfaces/IUndoSystem.h"
#include "Widgets/MessagePopup.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "CLog.h"
#include "xml_tools.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <charconv>
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

MsegPresetBrowser::MsegPresetBrowser(const std::string& name, uint32_t paramId, IParameterControllerGenerator* generator,
                                     int scrollStep, bool indexAtZero)
    : SmartComponent(name),
      IViewControlled(generator, paramId, this),
      ISmartComponentListener(name),
      mScrollStep(scrollStep),
      mIndexAtZero(indexAtZero)
{
    RegisterSignal("PresetLoaded", e_void_void, &mPresetLoaded);
}

MsegPresetBrowser::~MsegPresetBrowser()
{
    mPresetLoaded.disconnect_all_slots();
}

MsegPresetBrowser* MsegPresetBrowser::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    int scrollStep = 1;
    if (const auto* found = node->first_attribute("scroll-step"))
    {
        const std::string text = Utils::AttributeText(found);
        // The error code alone is checked, so leading digits suffice: "3px" gives 3, while " 3",
        // an empty text or a number too large for int throws.
        if (std::from_chars(text.data(), text.data() + text.size(), scrollStep).ec != std::errc())
            throw CException(name + ": scroll-step is not a number", "widgets/MsegPresetBrowser", __LINE__);
    }
    // A step below one would never move the window.
    scrollStep = std::max(scrollStep, 1);
    bool indexAtZero = false;
    if (const auto* found = node->first_attribute("index-at-zero"))
        indexAtZero = xml_tools::GetBoolAttribute(found, Utils::NodeName(node));
    // The first id of a list wins over the single id; the chosen parameter selects the target
    // envelope.
    const uint32_t id = !record.paramIds.empty() ? record.paramIds.front() : record.paramId;
    return new MsegPresetBrowser(name, id, shared.generator, scrollStep, indexAtZero);
}

void MsegPresetBrowser::UpdateAfterChildrenLoading()
{
    const std::string name = getName().toStdString();
    mScrollLeftButton = FindChild(name + "_ScrollLeft");
    if (!mScrollLeftButton)
        throw CException("Mseg Preset Browser : No left scroll button defined", "widgets/MsegPresetBrowser", __LINE__);
    mScrollLeftButton->AddListener(this);
    mScrollRightButton = FindChild(name + "_ScrollRight");
    if (!mScrollRightButton)
        throw CException("Mseg Preset Browser : No right scroll button defined", "widgets/MsegPresetBrowser", __LINE__);
    mScrollRightButton->AddListener(this);
    mSlots.clear();
    // Numbering starts at 1 and stops at the first missing name: with _Slot1, _Slot2 and _Slot4,
    // the last is not collected.
    for (int k = 1; auto* slot = FindChild(name + "_Slot" + std::to_string(k)); ++k)
        mSlots.push_back(slot);
    mPresetButtons.clear();
    for (int k = 1; auto* button = FindChild(name + "_Preset" + std::to_string(k)); ++k)
    {
        button->AddListener(this);
        mPresetButtons.push_back(button);
    }
}

void MsegPresetBrowser::InitAfterAllGUILoaded(SmartComponent* root)
{
    if (!mLocalPresetManager)
        throw CException("Mseg Preset Browser : no manager linked.", "widgets/MsegPresetBrowser", __LINE__);
    // Matching comes before the layout because it can shorten mPresetButtons.
    MatchButtonsToPresets();
    mMessagePopup = root ? dynamic_cast<MessagePopup*>(root->FindChild("MessagePopup", true)) : nullptr;
    if (!mMessagePopup)
        throw std::runtime_error(std::string("Mandatory component ") + "MessagePopup" + " not found");
    LayOutButtons();
}

namespace
{
bool SameNameIgnoringCase(const std::string& text, const std::string& preset)
{
    // The part after the last slash is compared, so a button "soft saw" matches "Bank/Soft Saw".
    // An empty text matches nothing.
    const auto slash = preset.rfind('/');
    const std::string_view name = slash == std::string::npos ? std::string_view(preset)
                                                             : std::string_view(preset).substr(slash + 1);
    // Equal sizes are checked first because this form of std::equal takes its length from text
    // alone and would read past the end of a shorter name. The casts to unsigned char keep tolower
    // defined for characters outside ASCII.
    return !text.empty() && text.size() == name.size() &&
           std::equal(text.begin(), text.end(), name.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}
}  // namespace

void MsegPresetBrowser::MatchButtonsToPresets()
{
    const std::vector<std::string>& presets = mLocalPresetManager->GetFactoryPresets();
    mButtonPresets.clear();
    // With equal counts the pairing is by position and the texts are not compared.
    if (presets.size() == mPresetButtons.size())
    {
        for (std::size_t i = 0; i < mPresetButtons.size(); ++i)
            mButtonPresets.push_back(i);
        return;
    }
    // An extra or a missing file moves the others: by their texts no button
    // loads another button's preset.
    std::vector<bool> taken(presets.size(), false);
    for (auto* button : mPresetButtons)
    {
        // Takes the first free preset that has the button's name; taken keeps two buttons with the
        // same text from sharing one. The first button without a match ends the search, which
        // leaves mButtonPresets short and leads to the fallback below.
        std::size_t found = 0;
        while (found < presets.size() && (taken[found] || !SameNameIgnoringCase(button->GetText(), presets[found])))
            ++found;
        if (found == presets.size())
            break;
        taken[found] = true;
        mButtonPresets.push_back(found);
    }
    const std::string counts = std::to_string(mPresetButtons.size()) + " buttons, " + std::to_string(presets.size()) +
                               " factory presets";
    if (mButtonPresets.size() == mPresetButtons.size())
    {
        CLog::Log("gui", CLog::kWarning, "Mseg Preset Browser : Number of buttons and presets don't match (", counts,
                  "): the buttons load the presets they name.");
        return;
    }
    // Fallback by position: with 12 buttons and 10 presets the last two buttons are hidden and
    // dropped; with 10 buttons and 12 presets the last two presets get no button.
    const std::size_t kept = std::min(presets.size(), mPresetButtons.size());
    mButtonPresets.clear();
    for (std::size_t i = 0; i < kept; ++i)
        mButtonPresets.push_back(i);
    for (std::size_t i = kept; i < mPresetButtons.size(); ++i)
    {
        mPresetButtons[i]->RemoveListener(this);
        mPresetButtons[i]->setVisible(false);
    }
    mPresetButtons.resize(kept);
    mScrollOffset = 0;
    CLog::Log("gui", CLog::kWarning, "Mseg Preset Browser : Number of buttons and presets don't match (", counts,
              "): the strip shows the first ", kept, ".");
}

void MsegPresetBrowser::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    // Leaves the strip alone while a part that the layout needs has not been collected.
    if (!mSlots.empty() && !mPresetButtons.empty() && mScrollLeftButton && mScrollRightButton)
        LayOutButtons();
}

void MsegPresetBrowser::LayOutButtons()
{
    const std::size_t slots = mSlots.size();
    for (std::size_t i = 0; i < mPresetButtons.size(); ++i)
    {
        auto* button = mPresetButtons[i];
        // With 4 slots and an offset of 2, buttons 2 to 5 take the bounds of slots 0 to 3 and the
        // rest are hidden. toFront(false) raises a button without giving it keyboard focus.
        if (i >= mScrollOffset && i < mScrollOffset + slots)
        {
            button->setVisible(true);
            button->toFront(false);
            button->setBounds(mSlots[i - mScrollOffset]->getBounds());
        }
        else
        {
            button->setVisible(false);
            button->toBack();
        }
    }
    if (mScrollLeftButton)
        mScrollLeftButton->setEnabled(mScrollOffset != 0);
    if (mScrollRightButton)
        mScrollRightButton->setEnabled(mScrollOffset + slots < mPresetButtons.size());
}

void MsegPresetBrowser::UpdateViewFromModel(uint32_t)
{
    // Reads the first binding whichever parameter id arrived. Without index-at-zero the parameter
    // counts from 1, so index 3 gives target 2 and index 0 gives -1; a missing controller reads as
    // index 0.
    auto* controller = mBindings.empty() ? nullptr : mBindings.front().controller.get();
    const int index = controller ? controller->GetDiscreteIndex() : 0;
    mCurrentTarget = mIndexAtZero ? index : index - 1;
}

void MsegPresetBrowser::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // Exceptions from a load are logged here rather than passed on into JUCE's mouse handling.
    try
    {
        const std::size_t slots = mSlots.size();
        const std::size_t presets = mPresetButtons.size();
        if (component == nullptr)
            return;
        if (component == mScrollLeftButton)
        {
            if (mScrollOffset == 0)
                return;
            // The offset is unsigned, so it is compared before subtracting: offset 2 with step 3
            // goes to 0 instead of wrapping.
            const auto step = static_cast<std::size_t>(mScrollStep);
            mScrollOffset = mScrollOffset < step ? 0 : mScrollOffset - step;
            LayOutButtons();
        }
        else if (component == mScrollRightButton)
        {
            if (mScrollOffset + slots >= presets)
                return;
            // The largest offset still fills the window: 10 buttons over 4 slots stop at 6, so
            // offset 5 with step 3 lands there.
            const std::size_t last = presets > slots ? presets - slots : 0;
            mScrollOffset = std::min(last, mScrollOffset + static_cast<std::size_t>(mScrollStep));
            LayOutButtons();
        }
        else if (const auto it = std::find(mPresetButtons.begin(), mPresetButtons.end(), component);
                 it != mPresetButtons.end())
            LoadPresetAt(static_cast<std::size_t>(it - mPresetButtons.begin()));
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "MsegPresetBrowser ", getName(), " click: ", e.what());
    }
}

void MsegPresetBrowser::LoadPresetAt(std::size_t index)
{
    if (!mLocalPresetManager || index >= mButtonPresets.size())
        return;
    IUndoSystem* undo = mUndoOverride ? mUndoOverride : GetUndoSystem();
    // A transaction that is already open is left to whoever began it: this load then neither
    // begins nor ends one, and adds no notification step.
    const bool opened = undo && !undo->IsGrouping();
    if (opened)
    {
        undo->BeginTransaction("MSEG Envelope : Preset Load", true);
        // The history outlives the editor: its step finds no browser once closed.
        const auto emit = [safe = juce::Component::SafePointer<MsegPresetBrowser>(this)] {
            if (auto* browser = safe.getComponent())
                browser->mPresetLoaded();
            return true;
        };
        undo->AddLambdaChange(emit, emit, "");
    }
    // A target below 0 wraps to one the manager refuses as out of range.
    const bool loaded =
        mLocalPresetManager->LoadPreset(mButtonPresets[index], static_cast<std::size_t>(mCurrentTarget));
    if (loaded)
        mPresetLoaded();
    else if (mMessagePopup)
    {
        mMessagePopup->Reset();
        mMessagePopup->SetTitle("Error");
        mMessagePopup->SetMessage(mLocalPresetManager->GetErrorMessage());
        mMessagePopup->SetButton(0, "Ok", [] { return true; }, true, true);
        mMessagePopup->OpenComponent("");
    }
    if (opened)
        undo->EndTransaction(true);
}

void MsegPresetBrowser::onSmartComponentBeingDeleted(SmartComponent*)
{
    mPresetButtons.clear();
    mScrollLeftButton = nullptr;
}

}  // namespace Quarvin::JuceQuarvinLib
