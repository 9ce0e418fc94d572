/*
 * Lets state and undo tests run without a host: parameters live in a map, streams in a string, and
 * preset loads in a list of names. FakeController stores edits and logs them for later checks.
 * TestStream moves bytes through one read and write position, and can refuse to seek or report a
 * false size. FakePresetManager either just remembers a loaded preset or passes the load to the
 * real base class, depending on mApplyThrough.
 */
#pragma once
// Small stand-ins for the controller and the host's streams.

#include "Interfaces/IParamManager.h"
#include "Params/BaseParameter.h"
#include "Preset/IPresetManager.h"

#include <pluginterfaces/base/ibstream.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace StateTest
{

using namespace Quarvin::WrapperLib;

// Parameters by id; every edit is recorded and stored.
class FakeController : public IParamManager
{
public:
    struct Edit
    {
        int32_t origin;
        uint32_t id;
        ParamValue value;
    };

    // The returned reference stays valid while other parameters are added, since the map holds
    // pointers. Adding the same id again destroys the earlier parameter.
    InternalParam& Add(uint32_t id, const std::string& name, const ParamValue& value,
                       const std::vector<std::string>* items = nullptr, const std::string& units = "")
    {
        auto parameter =
            std::make_unique<InternalParam>(id, name, items != nullptr, items, units, value.IsFloat() ? value.GetFloat() : 0.f);
        // The constructor takes only a float default, which is 0 for a string parameter. The real
        // value, string or float, is set here without notifying listeners.
        parameter->SetValue(value, kOriginInternal, kNotifyNever);
        auto& result = *parameter;
        mParams[id] = std::move(parameter);
        return result;
    }

    void performEdit(ParamChangeOrigin origin, uint32_t id, const ParamValue& value) override
    {
        // Logged before the lookup, so an edit of an unknown id still shows up in mEdits although
        // no value changes.
        mEdits.push_back({origin, id, value});
        if (auto it = mParams.find(id); it != mParams.end())
            it->second->SetValue(value, origin, kNotifyNever);
    }
    void BeginEdit(int32_t, uint32_t id) override { mGestures.push_back(id); }
    void EndEdit(int32_t, uint32_t) override {}
    // Registration reports a fixed result and keeps nothing, so listeners are not called by this
    // fake.
    int32_t RegisterParamListener(uint32_t, IParamListener*) override { return 10; }
    void UnregisterParamListener(uint32_t, IParamListener*) override {}
    void ChangeRegisteredController(IParamListener*, uint32_t, uint32_t) override {}
    BaseParameter* GetParamInterface(uint32_t id) override
    {
        auto it = mParams.find(id);
        return it == mParams.end() ? nullptr : it->second.get();
    }

    // For float parameters that were added before: an unknown id gives a null pointer, which is
    // not checked here.
    float Value(uint32_t id) { return GetParamInterface(id)->GetValue().GetFloat(); }

    std::map<uint32_t, std::unique_ptr<InternalParam>> mParams;
    std::vector<Edit> mEdits;
    std::vector<uint32_t> mGestures;
};

// A host stream over a string; optionally without seeking, or claiming a
// size it does not hold.
class TestStream : public Steinberg::IBStream
{
public:
    explicit TestStream(std::string bytes = {}, bool seekable = true) : mBytes(std::move(bytes)), mSeekable(seekable) {}

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // Constant counts, because tests own the stream, often on the stack, and a release must not
    // delete it.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        const auto available = static_cast<Steinberg::int64>(mBytes.size()) - mPos;
        // Clamps to what is left: with 10 bytes, position 8 and a request for 4, it copies 2. A
        // position past the end gives a negative remainder and so 0 bytes. The result is kResultOk
        // in either case, so a reader has to look at the count.
        const auto count = std::max<Steinberg::int64>(0, std::min<Steinberg::int64>(numBytes, available));
        if (count > 0)
            std::memcpy(buffer, mBytes.data() + mPos, static_cast<size_t>(count));
        mPos += count;
        if (numBytesRead)
            *numBytesRead = static_cast<Steinberg::int32>(count);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override
    {
        // Appends at the end whatever the position is, then moves the position there.
        mBytes.append(static_cast<const char*>(buffer), static_cast<size_t>(numBytes));
        mPos = static_cast<Steinberg::int64>(mBytes.size());
        if (numBytesWritten)
            *numBytesWritten = numBytes;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        if (!mSeekable)
            return Steinberg::kResultFalse;
        // The claimed size counts only for seeks from the end. Reads still go by the real bytes,
        // and the position is not clamped.
        const Steinberg::int64 size = mClaimedSize ? mClaimedSize : static_cast<Steinberg::int64>(mBytes.size());
        mPos = mode == kIBSeekSet ? pos : mode == kIBSeekCur ? mPos + pos : size + pos;
        if (result)
            *result = mPos;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override
    {
        if (!mSeekable)
            return Steinberg::kResultFalse;
        *pos = mPos;
        return Steinberg::kResultOk;
    }
    // Works on a stream that cannot seek too, as it sets the position directly.
    void Rewind() { mPos = 0; }

    std::string mBytes;
    bool mSeekable;
    Steinberg::int64 mPos = 0;
    // 0 means that the real size is reported.
    Steinberg::int64 mClaimedSize = 0;
};

// Records loads; optionally has a playlist.
class FakePresetManager : public Quarvin::JuceQuarvinLib::IPresetManager,
                          public Quarvin::JuceQuarvinLib::IPlaylistSelection
{
public:
    bool Load(const Quarvin::JuceQuarvinLib::PresetData& preset, uint32_t slot) override
    {
        mLoads.push_back(preset.mId.mName);
        // Passing the load on needs a wrapper that writes values to a controller. Otherwise the
        // preset is just set as the loaded one and the load counts as successful.
        if (mApplyThrough)
            return IPresetManager::Load(preset, slot);
        SetLoadedPreset(preset, slot);
        return true;
    }
    Quarvin::JuceQuarvinLib::PresetData GetLivePresetData(uint32_t slot) override
    {
        // With a wrapper the base class collects the live values; without one the last loaded
        // preset stands in for them.
        if (GetPresetParamWrapper() != nullptr)
            return IPresetManager::GetLivePresetData(slot);
        return GetState().mPresetData;
    }
    std::string GetCurrentPresetName() override { return mSelection; }
    void SelectPresetByName(const std::string& name) override { mSelection = name; }

    std::vector<std::string> mLoads;
    std::string mSelection;
    bool mApplyThrough = false;
};

}  // namespace StateTest
