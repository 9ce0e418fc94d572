#pragma once
// A button that takes a sample file from a file browser's slot, checks that
// it opens and that its duration is within limits, and has the samples
// manager store it in the bound sample parameter. It follows the manager's
// status notes, so a missing file shows as an error.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeXml/SShared.h"
#include "Interfaces/ISamplesManager.h"
#include "Samples/SampleFile.h"
#include "Widgets/Button.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace Quarvin::JuceQuarvinLib
{
class MessagePopup;
}

namespace Quarvin::JuceQuarvinLib::Samples
{

// Helpers of the loader, free of any component.
namespace LoaderText
{
// The text logged for a samples manager status code ("" for 0, 9 and unknown codes).
std::string StatusText(int32_t status);
// The last path component, with its extension.
std::string FileName(const std::string& path);
// The file name without its extension; "." and ".." stay whole.
std::string FileNameNoExtension(const std::string& path);
// The short name written to the text parameter: trailing separators
// dropped, the last component, cut before its last ".".
std::string ShortName(const std::string& path);
// Unsigned decimal: leading blanks skipped, digits up to the first other
// character, 0 without digits, saturating.
uint64_t ParseDuration(const std::string& text);
// The duration in ms of a file, or none when frames x 1000 overflows.
bool DurationMs(int64_t frames, int64_t rate, uint64_t& ms);
// The refusals shown in the popup.
std::string TooLong(uint64_t maxMs);
std::string TooShort(uint64_t minMs);
// The parent folder of a path ("" when it has none).
std::string ParentFolder(const std::string& path);
}  // namespace LoaderText

class ISampleLoader : public Button, public ISamplesManager::IListener
{
public:
    ISampleLoader(const std::string& name, bool toggleMode, ISamplesManager* manager);
    ~ISampleLoader() override;

    virtual bool LoadSampleChecked(const std::string& path);
    virtual void LoadSample(const std::string& path) = 0;
    virtual void SetSampleStatus(int32_t status, const std::string& path);

    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void OnSamplesManagerDeleted() override { mManager = nullptr; }

    void SetLimits(uint64_t minMs, uint64_t maxMs, bool showPopup)
    {
        mMinDurationMs = minMs;
        mMaxDurationMs = maxMs;
        mShowPopup = showPopup;
    }
    const std::string& GetStatusText() const { return mStatusText; }
    const std::string& GetLastRefusal() const { return mLastRefusal; }

protected:
    void ShowRefusal(const std::string& message);

    WrapperLib::SampleFile mFile;
    uint64_t mMaxDurationMs = std::numeric_limits<uint64_t>::max();
    uint64_t mMinDurationMs = 0;
    MessagePopup* mPopup = nullptr;
    bool mShowPopup = true;
    ISamplesManager* mManager = nullptr;
    std::string mStatusText;
    std::string mLastRefusal;
    std::unique_ptr<boost::signals2::signal<void()>> mSampleLoaded;
};

class SampleLoader : public ISampleLoader, public DeclarativeUI::IViewControlled
{
public:
    // ids: "sample-object" first, then "sample-short-name" or kNoParam.
    SampleLoader(const std::string& name, bool toggleMode, ISamplesManager* manager,
                 DeclarativeUI::IParameterControllerGenerator* generator, uint32_t sampleId, uint32_t shortNameId);
    ~SampleLoader() override;

    // Throws CException without a samples manager.
    static SampleLoader* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void LoadSample(const std::string& path) override;
    void OnSampleStatusChanged(uint32_t sampleParamId, int32_t status, const std::string& path) override;
    void UpdateAfterChildrenLoading() override;
    // Changes reach the loader through the samples manager's notes.
    void UpdateViewFromModel(uint32_t) override {}

    // Clears the sample of that parameter when the gone path contains its
    // stored path (or its folder).
    void ClearIfMatch(const std::string& gonePath, bool folder, uint32_t paramId);

private:
    void LoadSampleFor(const std::string& path, uint32_t paramId);
    void WriteShortName(const std::string& path);

    uint32_t mSampleId;
    uint32_t mShortNameId;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mNameLoaded;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mNameLoadedNoExt;
};

}  // namespace Quarvin::JuceQuarvinLib::Samples
