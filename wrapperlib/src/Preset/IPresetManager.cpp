#include "Preset/IPresetManager.h"

#include "CException.h"
#include "CLog.h"
#include "CTiming.h"

#include <juce_events/juce_events.h>

#include <stdexcept>

namespace Quarvin::JuceQuarvinLib
{

IPresetManager::IPresetManager() : mAlive(std::make_shared<IPresetManager*>(this)) {}

IPresetManager::~IPresetManager()
{
    // Posted notifications check this token before they touch the manager.
    mAlive.reset();
}

void IPresetManager::PostNotification(int32_t code)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager != nullptr && messageManager->isThisTheMessageThread())
    {
        Deliver(code);
        return;
    }
    std::weak_ptr<IPresetManager*> alive = mAlive;
    juce::MessageManager::callAsync([alive, code] {
        if (const auto self = alive.lock())
            (*self)->Deliver(code);
    });
}

void IPresetManager::Deliver(int32_t code)
{
    const std::set<IListener*> listeners = mListeners;
    for (IListener* listener : listeners)
    {
        if (mListeners.count(listener) == 0)
            continue;
        switch (code)
        {
            case kPresetModified:
                listener->OnPresetModified(mNotifiedId, mNotifiedSlot, mNotifiedPart);
                break;
            case kCurrentPresetChanged:
                listener->OnCurrentPresetChanged();
                break;
            case kPresetManagerChanged:
                listener->OnPresetManagerChanged();
                break;
            default:
                break;
        }
    }
}

void IPresetManager::NotifyPresetModified(const PresetDataId& id, int32_t slot, int32_t part)
{
    if (mListeners.empty())
        return;
    mNotifiedId = id;
    mNotifiedSlot = slot;
    mNotifiedPart = part;
    PostNotification(kPresetModified);
}

void IPresetManager::MarkCurrentPresetModified()
{
    mState.mModified = true;
    NotifyPresetModified(mState.mPresetData.mId, 0, -1);
}

void IPresetManager::SetPresetParamWrapper(std::unique_ptr<IPresetParamWrapper> wrapper)
{
    mPresetParamWrapper = std::move(wrapper);
}

IPresetParamWrapper& IPresetManager::CheckPresetParamWrapper()
{
    if (!mPresetParamWrapper)
        THROW_CEXCEPTION("No preset parameter wrapper");
    return *mPresetParamWrapper;
}

IPlaylistSelection& IPresetManager::GetPlaylistSelection()
{
    if (mPlaylist == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *mPlaylist;
}

void IPresetManager::SetLoadedPreset(const PresetData& preset, uint32_t slot)
{
    if (slot == 0)
    {
        mState.mPresetData = preset;
        mState.mModified = false;
    }
    else
    {
        auto& children = mState.mPresetData.mChildren;
        if (children.size() < slot)
            children.resize(slot);
        children[slot - 1] = preset.mId;
    }
    PostNotification(kCurrentPresetChanged);
}

bool IPresetManager::Load(const PresetData& preset, uint32_t slot)
{
    IPresetParamWrapper& wrapper = CheckPresetParamWrapper();
    if (IsApplyingState())
        wrapper.SelectStateFilter();
    else
        wrapper.SelectPresetLoadFilter();
    if (preset.mId.mName.empty() || preset.mId.mPackName.empty())
    {
        CLog::Log("preset", CLog::kError, " [ Load ] ",
                  "can not load a preset that has no bank nor preset name : ", preset.mId.mPackName, " - ",
                  preset.mId.mName);
        return false;
    }
    CTiming timing("IPresetManager: Load Preset " + preset.mId.mPackName + " - " + preset.mId.mName, CLog::kNotice,
                   true);
    PresetData applied = preset;
    mLoading = true;
    bool ok = false;
    try
    {
        ok = wrapper.ApplyPresetData(applied, slot);
    }
    catch (...)
    {
        mLoading = false;
        throw;
    }
    mLoading = false;
    if (ok)
        SetLoadedPreset(preset, slot);
    return ok;
}

PresetData IPresetManager::GetLivePresetData(uint32_t slot)
{
    IPresetParamWrapper& wrapper = CheckPresetParamWrapper();
    wrapper.SelectPresetSaveFilter();
    PresetData live = wrapper.GetPresetData(slot);
    live.mId = mState.mPresetData.mId;
    return live;
}

}  // namespace Quarvin::JuceQuarvinLib
