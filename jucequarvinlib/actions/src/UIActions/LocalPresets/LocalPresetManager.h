#pragma once
// Keeps small presets of groups of parameters ("targets", such as one of
// several envelopes) as XML files: factory ones shipped read-only with the
// instrument, user ones in the user's data folder. Browsers list, load,
// save and remove them through it; it stores the name of the preset last
// loaded or saved per target in a data parameter and tells the browsers.

#include "DeclarativeUI/ILocalPresetManager.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/SmartComponent.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class LocalPresetManager : public DeclarativeUI::IViewControlled,
                           public DeclarativeUI::ISmartComponentListener,
                           public DeclarativeUI::Slots,
                           public ILocalPresetManager
{
public:
    using GuiHandler = LocalPresetGuiHandler;

    // A parameter-bound view whose current bindings belong to the target,
    // or one parameter id (view null).
    struct Target
    {
        DeclarativeUI::IViewControlled* view = nullptr;
        int32_t paramId = -1;
    };

    enum Error : int32_t
    {
        kNoError = 0,
        kCannotLoadSave = 1,
        kFileNotFound = 2,
        kCannotOpen = 3,
        kCorrupted = 4,
        kCannotRead = 5,
        kAlreadyExisting = 6,
        kCannotCreate = 7,
        kInvalidName = 8,
        kCannotWrite = 9,
        kFactoryNotRemovable = 10,
    };

    LocalPresetManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       const std::vector<uint32_t>& paramIds);
    ~LocalPresetManager() override;

    static DeclarativeUI::ISmartComponentListener* Create(xml_tools::Node* node, const std::string& name,
                                                          SShared& shared);

    // Folders end with "/"; the user one is created when missing (a failure
    // is logged and leaves the list empty).
    void SetFolders(const std::string& factoryFolder, const std::string& userFolder);
    void SetBlocks(std::vector<std::vector<Target>> blocks, std::vector<int32_t> presetNameParamIds);
    void AddHandler(GuiHandler* handler);

    // ILocalPresetManager
    void RefreshPresetLists() override;
    const std::vector<std::string>& GetFactoryPresets() const override { return mFactoryPresets; }
    const std::vector<std::string>& GetUserPresets() const override { return mUserPresets; }
    std::string GetPresetNameFromIdx(std::size_t index) override;
    bool LoadPreset(std::size_t index, std::size_t target) override;
    bool SavePreset(const std::string& name, std::size_t target, bool mustBeNew) override;
    bool RemovePreset(std::size_t index) override;
    std::string GetErrorMessage() const override { return ErrorText(mLastError); }
    std::string GetPresetNameOfTarget(std::size_t target) override;
    void SetPresetNameOfTarget(std::size_t target, const std::string& name) override;
    void RemoveHandler(GuiHandler* handler) override;

    std::string GetPresetPathFromIdx(std::size_t index);
    static std::string ErrorText(int32_t code);

    void UpdateViewFromModel(uint32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    int32_t GetLastError() const { return mLastError; }
    std::size_t GetCurrentPreset() const { return mCurrentPreset; }
    std::size_t GetCurrentTarget() const { return mCurrentTarget; }
    const std::vector<int32_t>& GetPresetNameParamIds() const { return mPresetNameParamIds; }
    const std::vector<std::pair<uint32_t, bool>>& GetParamList() const { return mParamList; }
    const std::string& GetFactoryFolder() const { return mFactoryFolder; }
    const std::string& GetUserFolder() const { return mUserFolder; }

    std::string mExtension;
    std::string mHistoryDescription;
    std::string mSamplesFolder;
    bool mShowSubfolders = false;
    bool mSaveOnlyShownTargets = false;
    bool mSaveAllTargets = false;
    bool mReverseUndo = false;
    bool mVerboseSave = false;
    int32_t mPrioritaryParam = -1;

private:
    bool InitParamIdsFromTarget(std::size_t target);
    void AddTargetParamIds(const Target& target);
    bool IsOwnBinding(uint32_t paramId);
    void TellHandlers(uint32_t paramId);
    void LoadPrevious();
    void LoadNext();
    void LoadIdx(int index);

    std::vector<std::vector<Target>> mBlocks;
    std::vector<int32_t> mPresetNameParamIds;
    std::string mFactoryFolder;
    std::string mUserFolder;
    std::vector<std::pair<uint32_t, bool>> mParamList;
    std::vector<std::string> mFactoryPresets;
    std::vector<std::string> mUserPresets;
    std::vector<GuiHandler*> mHandlers;
    int32_t mLastError = kNoError;
    std::size_t mCurrentTarget = 0;
    std::size_t mCurrentPreset = 0;
};

}  // namespace Quarvin::JuceQuarvinLib
