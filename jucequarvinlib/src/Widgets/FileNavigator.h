#pragma once
// Chooses a file, several files or a folder with the interface's file window,
// announces the choice through signals and remembers the folder of the last
// choice in a data parameter, where the next dialog starts. The dialog runs
// asynchronously (no nested message loop inside a plug-in): the Browse
// operations launch it and ApplyChoice handles what it returns. Message
// thread only.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Widgets/FileDialog.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class FileNavigator : public DeclarativeUI::SmartComponent,
                      public DeclarativeUI::IViewControlled,
                      public DeclarativeUI::ISmartComponentListener
{
public:
    enum class Mode
    {
        kFile,
        kMultipleFiles,
        kFolder,
    };
    // The bytes the folder of the last choice takes in the bound parameter.
    static constexpr std::size_t kFolderBlockSize = 256;
    static constexpr const char* kProgramDataConstant = "__PROGRAM_DATA__";
    // The instrument's own resources folder (its bundled samples are there).
    static constexpr const char* kResourcesConstant = "__RESOURCES__";

    FileNavigator(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId,
                  const std::string& wildcard);
    ~FileNavigator() override;

    // The XML factory of "file_navigator"; also defines "__PROGRAM_DATA__" for the rest of the build.
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    // Each opens its dialog and returns at once (true when the dialog was
    // launched); the choice is applied when the dialog closes.
    virtual bool BrowseForFile(bool emit);
    virtual bool BrowseForMultipleFiles(bool emit);
    virtual bool BrowseForFolder(bool emit);
    // What a closed dialog does: nothing for a cancelled one (no files);
    // otherwise stores the chosen folder's parent and announces a valid
    // choice. True for a valid choice.
    bool ApplyChoice(Mode mode, const juce::Array<juce::File>& chosen, bool emit);

    // The folder's UTF-8 text in a zero-padded block, cut to the block on a
    // character boundary.
    static std::vector<uint8_t> FolderBlock(const std::string& folder);
    // The text of a stored block: up to its first zero byte.
    static std::string BlockText(const std::vector<uint8_t>& block);

    // Where the next dialog starts: the default folder until a folder of a
    // last choice is known (the home folder says nothing of what to choose),
    // and again once that folder is gone (a moved bundle, another machine).
    juce::File GetStartFolder() const
    {
        return mUseDefaultPath || !mCurrentFolderKnown || !mCurrentFolder.isDirectory() ? mDefaultFolder
                                                                                         : mCurrentFolder;
    }
    const juce::File& GetDefaultFolder() const { return mDefaultFolder; }
    const juce::File& GetCurrentFolder() const { return mCurrentFolder; }
    const std::string& GetLastChosenPath() const { return mLastChosenPath; }
    const std::string& GetWildcard() const { return mWildcard; }
    const std::string& GetTitle(Mode mode) const;
    DeclarativeUI::SmartComponent* GetSelector() const { return mSelector; }
    void SetUseDefaultPath(bool on) { mUseDefaultPath = on; }

protected:
    std::string mSelectorName;

private:
    // The first binding's controller; null when the generator made none.
    DeclarativeUI::IParameterController* BoundController() const;
    bool Launch(Mode mode, bool emit);
    void StoreFolder(const std::string& chosenPath);

    DeclarativeUI::SmartComponent* mSelector = nullptr;
    std::string mFileTitle = "Please select a file to load...";
    std::string mMultipleFilesTitle = "Please select one or multiple files to load...";
    std::string mFolderTitle = "Please select a folder to load...";
    juce::File mDefaultFolder;
    juce::File mCurrentFolder;
    std::string mWildcard;
    std::string mLastChosenPath;
    boost::signals2::signal<void(const std::string&)> mFileChanged;
    boost::signals2::signal<void(const std::string&)> mFileNameChanged;
    boost::signals2::signal<void(const std::string&)> mMultiFileChanged;
    boost::signals2::signal<void(const std::string&)> mFolderChanged;
    boost::signals2::signal<void()> mFileChangedVoid;
    bool mUseDefaultPath = false;
    bool mCurrentFolderKnown = false;
    std::unique_ptr<FileDialog> mChooser;
};

}  // namespace Quarvin::JuceQuarvinLib
