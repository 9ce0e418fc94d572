#pragma once
// Lists the sample files the samples managers cannot find, one row per
// sample parameter with its path and a "Locate" (or "Reimport") button. It
// opens itself when a row appears and closes when the last one goes.
// Locating asks for a file with the interface's file window (asynchronously)
// and hands the new path to the samples manager. Message thread only: the
// managers must notify on it.

#include "Interfaces/ISamplesManager.h"
#include "Widgets/TopLevel.h"
#include "Widgets/FileDialog.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class Button;
class TextBox;

// The row whose file is to be located, handled after the click.
class LocateMessage : public juce::Message
{
public:
    LocateMessage(uint32_t id, std::string missingPath) : paramId(id), path(std::move(missingPath)) {}
    uint32_t paramId;
    std::string path;
};

class SampleMissingPopup : public ATopLevelComponent,
                           public ISamplesManager::IListener,
                           public juce::MessageListener
{
public:
    struct MissingSample
    {
        uint32_t paramId = 0;
        std::string path;
    };

    explicit SampleMissingPopup(const std::string& name);
    ~SampleMissingPopup() override;

    // The XML factory of "sample-missing-popup": title="SampleMissingPopup" is required.
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    // The popup of a built interface (its components by name), for the
    // controller to register its samples managers; null without one.
    static SampleMissingPopup* Find(const SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    // Registration by the controller; the popup listens to each manager
    // until it is removed. Adding a manager twice does nothing.
    void AddSamplesManager(ISamplesManager* manager);
    void RemoveSamplesManager(ISamplesManager* manager);

    void OnSampleStatusChanged(uint32_t sampleParamId, int32_t status, const std::string& path) override;
    void handleMessage(const juce::Message& message) override;

    // Opens the file chooser for a row; the choice goes to ApplyLocatedFile.
    void Locate(uint32_t paramId, const std::string& missingPath);
    // Re-points every row of the missing path at the chosen file (copied
    // first in reimport mode).
    void ApplyLocatedFile(uint32_t paramId, const std::string& missingPath, const juce::File& chosen);
    // Reimport: the chosen file next to the missing one. A file of that
    // name with the same content is kept; another one is not replaced, the
    // copy takes a free name. A failed copy gives the chosen file's path.
    static std::string ReimportFile(const juce::File& chosen, const std::string& missingPath);
    // "*.wav;*.aif" from the extensions.
    static std::string FilePatterns(const std::vector<std::string>& extensions);

    // The height the rows need at the current width.
    int RequiredHeight() const;
    bool IsReimport() const { return mCopyNoRelocate; }
    const std::vector<MissingSample>& GetRows() const { return mRows; }
    Button* GetRowButton(std::size_t index) const;
    TextBox* GetRowTextBox(std::size_t index) const;
    std::size_t GetManagerCount() const { return mManagers.size(); }
    Button* GetOkButton() const { return mOkButton; }

private:
    struct ManagerEntry
    {
        ISamplesManager* manager = nullptr;
        std::vector<uint32_t> paramIds;
    };
    ISamplesManager* FindManager(uint32_t paramId) const;
    void AddRow(uint32_t paramId, const std::string& path);
    void RemoveRow(uint32_t paramId);

    bool mCopyNoRelocate = false;
    std::vector<MissingSample> mRows;
    std::vector<std::unique_ptr<Button>> mRowButtons;
    std::vector<std::unique_ptr<TextBox>> mRowTextBoxes;
    std::vector<ManagerEntry> mManagers;
    float mTopRatio = 0.0f;
    float mBottomRatio = 0.0f;
    float mRowRatio = 0.0f;
    float mTextBoxFontRatio = 1.0f;
    float mButtonFontRatio = 1.0f;
    DeclarativeUI::SmartComponent* mTop = nullptr;
    DeclarativeUI::SmartComponent* mBottom = nullptr;
    Button* mOkButton = nullptr;
    bool mLayoutInProgress = false;
    juce::Colour mTextBoxTextColour{0u};
    juce::Colour mTextBoxBackgroundColour{0u};
    juce::Font mTextBoxFont;
    juce::Colour mButtonTextColour{0u};
    juce::Colour mButtonBackgroundColour{0u};
    juce::Colour mButtonHoverColour{0u};
    juce::Font mButtonFont;
    bool mNotified = false;
    std::unique_ptr<FileDialog> mChooser;
};

}  // namespace Quarvin::JuceQuarvinLib
