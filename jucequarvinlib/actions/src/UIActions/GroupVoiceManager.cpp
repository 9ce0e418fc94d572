/*
 * Tracks which voice group is being edited and moves voices between groups, a voice being a
 * combobox and button pair. An edit button, the EditGroup1 slot or the bound parameter changes
 * mCurrentGroup, then ShowEditedGroup updates the buttons and emits the signal. A combobox click
 * instead opens a menu, whose later answer reaches OnGroupMenuResult; a new group first receives
 * the edited group's settings, then AssignVoice writes the combobox. Group numbers are zero-based
 * in the code and one-based in the menu text.
 */
#include "UIActions/GroupVoiceManager.h"

#include "UIActions/ActionLookup.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Preset/IPresetManager.h"
#include "Widgets/Button.h"
#include "Widgets/Combobox.h"

#include "CException.h"
#include "CLog.h"

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;

GroupVoiceManager* GroupVoiceManager::Create(xml_tools::Node* element, const std::string& name, IPresetManager* presets,
                                             SShared& shared)
{
    using namespace UIBuilderUtils;
    const auto* voicesAttribute = GetAttribute("nb-voices", element);
    ThrowRequiredAttributeMissing(voicesAttribute, __FILE__, __LINE__, "nb-voices");
    const auto nbVoices =
        ConvertEvaluated<int32_t>(EvaluateAttribute(voicesAttribute, shared.numericConstants), "nb-voices");
    // Without a param attribute the id stays kNoParam, the value UpdateViewFromModel turns away,
    // so the edited group then follows the buttons, the menu and the slot alone.
    uint32_t paramId = IViewControlled::kNoParam;
    if (element->first_attribute("param"))
        paramId = ParametersAttributes::GetParameterAttribute(element, name, shared).paramId;
    // The unique_ptr owns the manager while the children are read, so a throw for a bad child
    // deletes it; release at the end hands ownership to the caller.
    auto manager = std::make_unique<GroupVoiceManager>(name, nbVoices, presets, shared.generator, paramId);
    manager->SetPagePart(shared.slotIndex);
    if (element->first_attribute("group-prefix"))
        manager->SetGroupPrefix(GetAttributeString("group-prefix", element, nullptr, "G", shared));

    ForEachChildNode(element, shared, [&](xml_tools::Node* child) {
        if (NodeName(child) != "children")
            return;
        const auto find = [&](const char* attribute) -> SmartComponent* {
            const std::string componentName = GetMandatoryAttributeString("", attribute, child, nullptr, shared);
            SmartComponent* component = Actions::FindComponent(shared, componentName);
            if (!component)
                throw CException("Child component " + componentName + " not found for GroupVoiceManager " + name,
                                 "operator()", __LINE__);
            return component;
        };
        SmartComponent* groupComponent = find("group_component");
        auto* combobox = dynamic_cast<Combobox*>(groupComponent);
        if (!combobox)
            throw CException("Child component " + groupComponent->getName().toStdString() +
                                 " should be a combobox for GroupVoiceManager " + name,
                             "operator()", __LINE__);
        SmartComponent* editComponent = find("edit_component");
        auto* button = dynamic_cast<Button*>(editComponent);
        if (!button)
            throw CException("Child component " + editComponent->getName().toStdString() +
                                 " should be a button for GroupVoiceManager " + name,
                             "operator()", __LINE__);
        manager->AddVoice(button, combobox);
        // Checked after the voice is added: with nb-voices 4, the fifth child makes the size 5 and
        // throws. Fewer children than nb-voices are accepted.
        if (static_cast<int64_t>(manager->mVoices.size()) > nbVoices)
            throw CException("Too many children [" + std::to_string(manager->mVoices.size()) + "] for component " +
                                 manager->GetListenerName() + "[Max=" + std::to_string(nbVoices) + "]",
                             "GroupVoiceManager", __LINE__);
    });
    return manager.release();
}

GroupVoiceManager::GroupVoiceManager(const std::string& name, int32_t nbVoices, IPresetManager* presets,
                                     IParameterControllerGenerator* generator, uint32_t paramId)
    : ISmartComponentListener(name + "_Listener"),
      IViewControlled(generator, paramId, nullptr),
      mPresetManager(presets),
      mNbVoices(nbVoices)
{
    RegisterSignal("CurrentEditedGroupChanged", e_void_int, &mCurrentEditedGroupChanged);
    RegisterSlot<void()>("EditGroup1", e_void_void, [this] { EditGroup1(); });
}

void GroupVoiceManager::AddVoice(Button* editButton, Combobox* groupCombobox)
{
    editButton->AddListener(this);
    groupCombobox->AddListener(this);
    // The index is the size before the push, so the first voice gets 0. It stays equal to the
    // position because the vector is appended to or cleared whole.
    mVoices.push_back({static_cast<int32_t>(mVoices.size()), editButton, groupCombobox});
}

int32_t GroupVoiceManager::GetVoiceGroupIdx(int32_t voiceIndex)
{
    if (voiceIndex < 0 || voiceIndex >= mNbVoices || static_cast<std::size_t>(voiceIndex) >= mVoices.size() ||
        !mVoices[static_cast<std::size_t>(voiceIndex)].groupCombobox)
    {
        CLog::Log("parameters", CLog::kError, "GroupVoiceManager:", __LINE__,
                  " [ GetVoiceGroupIdx ] GroupVoiceManager : Invalid Voice Idx : ", voiceIndex);
        return 0;
    }
    auto* combobox = mVoices[static_cast<std::size_t>(voiceIndex)].groupCombobox.getComponent();
    const int32_t value = combobox->GetParamIdxDisplayed();
    // There are as many possible groups as voices: with mNbVoices 4, the accepted values are 0 to
    // 3. The fallback 0 is a real group, so callers treat a bad voice as a member of the first
    // one.
    if (value < 0 || value >= mNbVoices)
    {
        CLog::Log("parameters", CLog::kError, "GroupVoiceManager:", __LINE__,
                  " [ GetVoiceGroupIdx ] GroupVoiceManager : Invalid Value for GroupID recorded for combobox ",
                  combobox->getName().toStdString(), " : ", value);
        return 0;
    }
    return value;
}

void GroupVoiceManager::ShowEditedGroup()
{
    CLog::Log("gui", CLog::kNotice, "GroupVoiceManager : GroupChanged ");
    for (const auto& voice : mVoices)
        if (voice.editButton && voice.groupCombobox)
            voice.editButton->SetToggleState(voice.groupCombobox->GetParamIdxDisplayed() == mCurrentGroup);
    // Emitted even when the number is unchanged, and with -1 if no group has been chosen yet.
    mCurrentEditedGroupChanged(mCurrentGroup);
}

void GroupVoiceManager::EditGroup1()
{
    // Takes the group that the first voice shows, whatever its number. With no voices,
    // mCurrentGroup keeps its value.
    if (!mVoices.empty())
        mCurrentGroup = GetVoiceGroupIdx(0);
    ShowEditedGroup();
}

void GroupVoiceManager::UpdateViewFromModel(uint32_t)
{
    if (mBindings.empty() || !mBindings.front().controller || mBindings.front().paramId == kNoParam)
        return;
    const int32_t group = mBindings.front().controller->GetDiscreteIndex();
    // An unchanged number stops here, so a listener that writes the same group back to the
    // parameter causes no second signal.
    if (group == mCurrentGroup)
        return;
    mCurrentGroup = group;
    ShowEditedGroup();
}

std::set<int32_t> GroupVoiceManager::GroupsInUse()
{
    std::set<int32_t> groups;
    // The set merges and sorts: voices in groups 2, 0 and 2 give {0, 2}. An unreadable combobox
    // counts as group 0.
    for (const auto& voice : mVoices)
        groups.insert(GetVoiceGroupIdx(voice.index));
    return groups;
}

int32_t GroupVoiceManager::LowestFreeGroup()
{
    const auto used = GroupsInUse();
    // With four voices and groups {0, 2} in use this returns 1; -1 means that no group is free.
    for (int32_t group = 0; group < mNbVoices; ++group)
        if (!used.count(group))
            return group;
    return -1;
}

juce::PopupMenu GroupVoiceManager::BuildGroupMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader("Assign To");
    const auto used = GroupsInUse();
    // JUCE reports a dismissed menu as 0, so ids start at 1. With four voices and groups {0, 2} in
    // use, the items are 1 "G1", 3 "G3" and 5 for a new group.
    for (int32_t group : used)
        menu.addItem(group + 1, mGroupPrefix + std::to_string(group + 1));
    if (static_cast<int32_t>(used.size()) != mNbVoices)
    {
        menu.addSeparator();
        menu.addItem(mNbVoices + 1, "Create New group");
    }
    return menu;
}

void GroupVoiceManager::CopyEditedGroupInto(int32_t group)
{
    // Without presets there are no settings to copy: the new group would
    // start from whatever it held, so the voice stays where it is.
    if (!mPresetManager)
        throw CException("GroupVoiceManager " + GetListenerName() + ": no preset manager to copy group " +
                             std::to_string(mCurrentGroup) + " into group " + std::to_string(group),
                         __FILE__, __LINE__);
    // The voices of a part's page are that part's, whichever part the preset
    // manager last addressed.
    const auto part = static_cast<uint32_t>(std::max(0, mPagePart > 0 ? mPagePart : mPresetManager->GetEditedPart()));
    // From here the loading state must be ended on both ways out, with the same part number.
    mPresetManager->SetPresetLoading(true, part);
    try
    {
        auto& wrapper = mPresetManager->CheckPresetParamWrapper();
        wrapper.PrepareGroupCopy();
        // A false result is logged but not thrown, so the caller still assigns the voice to the
        // new group.
        if (!wrapper.GetPresetDataForSlot(mCurrentGroup, group, part))
            CLog::Log("gui", CLog::kWarning, "GroupVoiceManager : the settings of group ", mCurrentGroup,
                      " are not copied into group ", group, ": the instrument has no voice groups");
    }
    catch (...)
    {
        // Ends the loading state before passing the exception on; OnGroupMenuResult catches it,
        // and the voice keeps its old group.
        mPresetManager->SetPresetLoading(false, part);
        throw;
    }
    mPresetManager->SetPresetLoading(false, part);
}

void GroupVoiceManager::AssignVoice(int32_t voiceIndex, int32_t group)
{
    auto* combobox = mVoices[static_cast<std::size_t>(voiceIndex)].groupCombobox.getComponent();
    if (!combobox)
        return;
    const int32_t values = combobox->GetParamNbDiscreteValues(kNoParam);
    // Turns the group into a value from 0 to 1: group 1 of 5 values gives 1 / 4 = 0.25. One value
    // or none gives 0 and avoids dividing by zero.
    const float value = values <= 1 ? 0.0f : static_cast<float>(group) / static_cast<float>(values - 1);
    combobox->SetValueOnAll(true, value);
    combobox->EmitValueSignals(combobox->GetParamIdFromIdx(0), value, group);
    // The voice's new group becomes the edited one. The combobox is written first because
    // ShowEditedGroup compares what it displays.
    mCurrentGroup = group;
    ShowEditedGroup();
}

void GroupVoiceManager::OnGroupMenuResult(int32_t voiceIndex, int result)
{
    // The menu answers later, when the voices may already have been cleared.
    if (voiceIndex < 0 || static_cast<std::size_t>(voiceIndex) >= mVoices.size())
        return;
    try
    {
        // A dismissed menu gives 0 - 1 = -1, which reaches the return below without touching the
        // voice.
        int32_t group = result - 1;
        if (result == mNbVoices + 1)
        {
            // The free group is looked up when the answer comes, not when the menu was built. The
            // copy must precede AssignVoice, which overwrites mCurrentGroup, the copy's source.
            group = LowestFreeGroup();
            CLog::Log("gui", CLog::kNotice, "Assign Voice ", voiceIndex, " to NEW group ", group);
            if (group >= 0)
                CopyEditedGroupInto(group);
        }
        else if (group >= 0)
            CLog::Log("gui", CLog::kNotice, "Assign Voice ", voiceIndex, " to group ", group);
        if (group < 0)
            return;
        AssignVoice(voiceIndex, group);
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "GroupVoiceManager:", __LINE__, " [ OnGroupMenuResult ] ", e.what());
    }
}

void GroupVoiceManager::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    for (const auto& voice : mVoices)
    {
        if (component == voice.editButton.getComponent())
        {
            mCurrentGroup = GetVoiceGroupIdx(voice.index);
            ShowEditedGroup();
            return;
        }
        if (component == voice.groupCombobox.getComponent())
        {
            // Asynchronous: no modal loop inside a plug-in.
            std::weak_ptr<bool> alive = mAlive;
            // The index is copied because voice refers to an element that may be gone when the
            // menu answers.
            const int32_t voiceIndex = voice.index;
            BuildGroupMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(component),
                                           [this, alive, voiceIndex](int result) {
                                               if (!alive.expired())
                                                   OnGroupMenuResult(voiceIndex, result);
                                           });
            return;
        }
    }
}

void GroupVoiceManager::onSmartComponentBeingDeleted(SmartComponent*)
{
    // Losing a single component drops the whole table. Later clicks then match nothing, and a menu
    // still open fails the index check in OnGroupMenuResult.
    mVoices.clear();
}

}  // namespace Quarvin::JuceQuarvinLib
