/*
 * Turns a path picked in a file browser into a stored sample, and the manager's status codes into
 * the button's error state. The base class owns the slots, the duration check and the popup; a
 * path that passes goes to the virtual LoadSample, which the derived class hands to the manager
 * under one parameter id. SetSampleStatus ends each load, and the text it leaves behind tells
 * LoadSampleChecked whether the load worked. The manager pointer is shared and becomes null when
 * the manager is deleted, so it is tested before use. SetLimits has to run before
 * InitAfterAllGUILoaded, which looks for the popup only if it is wanted.
 */
#include "UISamples/Loader/SampleLoader.h"

#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/StyleAttributes.h"
#include "Widgets/MessagePopup.h"

#include "CException.h"
#include "CLog.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib::Samples
{
using namespace DeclarativeUI;

namespace LoaderText
{

std::string StatusText(int32_t status)
{
    switch (status)
    {
    case 1: return "Internal error";
    case 2: return "Indexer not found";
    case 3: return "Path not found in indexer";
    case 4: return "Path doesn't exist on filesystem";
    case 5: return "Invalid folder path format";
    case 6: return "File not found on filesystem";
    case 7: return "Invalid filename format";
    case 8: return "Invalid node dependency";
    case 10: return "Path to sample file is too long";
    // SetSampleStatus doesn't ask for the text of 0 and 9, which it treats as no error; an unknown
    // code does get here and is logged with an empty reason.
    default: return {};
    }
}

std::string FileName(const std::string& path)
{
    // Both separators count on every platform, so "C:\kits/kick.wav" gives "kick.wav". A path that
    // ends in a separator gives an empty name.
    const auto at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string FileNameNoExtension(const std::string& path)
{
    const std::string name = FileName(path);
    // Without this test the cut below would turn ".." into "." and "." into nothing. Only the last
    // dot counts otherwise: "a.b.wav" gives "a.b".
    if (name == "." || name == "..")
        return name;
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string ShortName(const std::string& path)
{
    // Trailing separators go first so that a folder still yields a name: "kits/808/" gives "808",
    // where FileName alone would give nothing.
    std::string trimmed = path;
    while (!trimmed.empty() && (trimmed.back() == '/' || trimmed.back() == '\\'))
        trimmed.pop_back();
    const std::string name = FileName(trimmed);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

uint64_t ParseDuration(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        const uint64_t digit = uint64_t(text[i] - '0');
        // Tests for overflow before it happens, by solving value * 10 + digit <= UINT64_MAX for
        // value. With value 1844674407370955161 a digit 5 still fits and gives exactly UINT64_MAX,
        // while a digit 6 saturates.
        if (value > (UINT64_MAX - digit) / 10)
            return UINT64_MAX;
        value = value * 10 + digit;
    }
    return value;
}

bool DurationMs(int64_t frames, int64_t rate, uint64_t& ms)
{
    // On false, ms is left as the caller set it. The sign test also makes the casts to unsigned
    // below valid.
    if (frames <= 0 || rate <= 0)
        return false;
    if (uint64_t(frames) > UINT64_MAX / 1000)
        return false;
    // Integer division rounds down: 44099 frames at 44100 Hz give 999 ms, so such a file fails a
    // minimum of 1000.
    ms = uint64_t(frames) * 1000 / uint64_t(rate);
    return true;
}

std::string TooLong(uint64_t maxMs)
{
    return "Sample is longer than " + std::to_string(maxMs / 1000) + " seconds ";
}

std::string TooShort(uint64_t minMs)
{
    char buffer[64];
    // Fixed notation with six decimals hides the rounding error of the float product, and to_chars
    // ignores the locale, so the decimal sign is a point.
    const auto result =
        std::to_chars(buffer, buffer + sizeof(buffer), float(minMs) * 0.001f, std::chars_format::fixed, 6);
    std::string text(buffer, result.ec == std::errc() ? result.ptr : buffer);
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    // The loop above stops at the point, so zeros of the whole part survive: "10.000000" becomes
    // "10." and then "10", while "1.500000" becomes "1.5".
    while (!text.empty() && text.back() == '.')
        text.pop_back();
    return "Sample is shorter than " + text + " seconds ";
}

std::string ParentFolder(const std::string& path)
{
    // The separator itself is dropped, so a file directly under the root, such as "/kick.wav",
    // also has an empty parent.
    const auto at = path.find_last_of("/\\");
    return at == std::string::npos ? std::string() : path.substr(0, at);
}

}  // namespace LoaderText

ISampleLoader::ISampleLoader(const std::string& name, bool toggleMode, ISamplesManager* manager)
    : Button(name, toggleMode), mManager(manager),
      mSampleLoaded(std::make_unique<boost::signals2::signal<void()>>())
{
    // Thrown before the listener is added: the destructor doesn't run for a half-built object, so
    // nothing could remove it again.
    if (!mManager)
        throw CException("[SAMPLE LOADER] Unable to find samples manager", "ISampleLoader", __LINE__);
    mManager->AddListener(this);
    RegisterSignal("SampleLoaded", e_void_void, mSampleLoaded.get());
    RegisterSlot<void(const std::string&)>("FileSelected", e_void_string,
                                           [this](const std::string& path) { LoadSample(path); });
    RegisterSlot<void(const std::string&)>("FileSelectedChecked", e_void_string,
                                           [this](const std::string& path) { LoadSampleChecked(path); });
    // Deleting the file is a load of an empty path. It takes the unchecked way because
    // LoadSampleChecked refuses an empty path.
    RegisterSlot<void()>("FileDeleted", e_void_void, [this] { LoadSample(std::string()); });
}

ISampleLoader::~ISampleLoader()
{
    // The slots capture this, so they are cut off before the members they use are destroyed.
    DisconnectAllIncoming();
    if (mManager)
        mManager->RemoveListener(this);
    mPopup = nullptr;
    mFile.Close();
}

void ISampleLoader::InitAfterAllGUILoaded(SmartComponent* root)
{
    Button::InitAfterAllGUILoaded(root);
    // With the popup switched off a layout may lack a MessagePopup; otherwise a missing one, or a
    // component of another type under that name, throws below.
    if (!mShowPopup || root == nullptr)
        return;
    mPopup = dynamic_cast<MessagePopup*>(root->FindChild("MessagePopup", true));
    if (!mPopup)
        throw std::runtime_error("Mandatory component MessagePopup not found");
}

void ISampleLoader::ShowRefusal(const std::string& message)
{
    // Stored before the popup test, so GetLastRefusal gives the reason even when no popup is
    // shown.
    mLastRefusal = message;
    if (!mShowPopup || !mPopup)
        return;
    mPopup->Reset();
    mPopup->SetTitle("Error");
    mPopup->SetMessage(message);
    mPopup->OpenComponent(std::string());
}

bool ISampleLoader::LoadSampleChecked(const std::string& path)
{
    try
    {
        mLastRefusal.clear();
        bool opened = !path.empty() && mFile.Open(path) && mFile.IsOpen();
        const SF_INFO& info = mFile.GetInfo();
        uint64_t ms = 0;
        // Files without frames or without a rate are refused here as failed opens, which leaves
        // overflow as the only reason for DurationMs to return false below.
        if (!opened || info.frames <= 0 || info.samplerate <= 0)
        {
            ShowRefusal("An error happened while opening the sample. " + WrapperLib::SampleFile::LastErrorText());
            return false;
        }
        const bool fits = LoaderText::DurationMs(info.frames, info.samplerate, ms);
        // Both limits are inclusive: a file of exactly 1000 ms passes a minimum of 1000.
        if (fits && ms >= mMinDurationMs && ms <= mMaxDurationMs)
        {
            LoadSample(path);
            // LoadSample returns nothing, so its outcome is read from the status text that
            // SetSampleStatus set or cleared during the call.
            return mStatusText.empty();
        }
        // A duration that overflowed is longer than can be expressed, so it is reported as too
        // long; ms wasn't written in that case.
        if (!fits || ms > mMaxDurationMs)
            ShowRefusal(LoaderText::TooLong(mMaxDurationMs));
        else
            ShowRefusal(LoaderText::TooShort(mMinDurationMs));
    }
    catch (const std::exception& e)
    {
        // The exception stops here instead of passing through the signal that called the slot, and
        // the load counts as failed.
        CLog::Log("sample", CLog::kError, "[SAMPLE LOADER] ", e.what());
    }
    return false;
}

void ISampleLoader::SetSampleStatus(int32_t status, const std::string&)
{
    if (status == 0 || status == 9)
        mStatusText.clear();
    else
    {
        // This text is also the failure flag for LoadSampleChecked, so it has to be non-empty for
        // an error. The detailed reason goes only to the log.
        mStatusText = "Error";
        CLog::Log("internal", CLog::kError, "[SAMPLE LOADER] Error loading sample: ", LoaderText::StatusText(status));
    }
    repaint();
}

SampleLoader::SampleLoader(const std::string& name, bool toggleMode, ISamplesManager* manager,
                           IParameterControllerGenerator* generator, uint32_t sampleId, uint32_t shortNameId)
    : ISampleLoader(name, toggleMode, manager),
      IViewControlled(generator,
                      shortNameId == kNoParam ? std::vector<uint32_t>{sampleId}
                                              : std::vector<uint32_t>{sampleId, shortNameId},
                      this),
      mSampleId(sampleId), mShortNameId(shortNameId),
      mNameLoaded(std::make_unique<boost::signals2::signal<void(const std::string&)>>()),
      mNameLoadedNoExt(std::make_unique<boost::signals2::signal<void(const std::string&)>>())
{
    RegisterSignal("SampleNameLoaded", e_void_string, mNameLoaded.get());
    RegisterSignal("SampleNameLoadedNoExt", e_void_string, mNameLoadedNoExt.get());
    // Builds the four clear slots from two flags: folder compares the sample's folder instead of
    // its file, any covers each sample parameter of the manager instead of this loader's own.
    const auto clear = [this](bool folder, bool any) {
        return std::function<void(const std::string&)>([this, folder, any](const std::string& gone) {
            try
            {
                if (!mManager)
                    return;
                // The ids are copied before the loop because ClearIfMatch calls back into the
                // manager, and the iteration must not depend on what that does to its list.
                if (!any)
                    ClearIfMatch(gone, folder, mSampleId);
                else
                    for (uint32_t id : std::vector<uint32_t>(mManager->GetSampleParameters()))
                        ClearIfMatch(gone, folder, id);
            }
            catch (const std::exception& e)
            {
                CLog::Log("sample", CLog::kError, "[SAMPLE LOADER] ", e.what());
            }
        });
    };
    RegisterSlot<void(const std::string&)>("ClearIfMatchCurrent", e_void_string, clear(false, false));
    RegisterSlot<void(const std::string&)>("ClearIfMatchCurrentFolder", e_void_string, clear(true, false));
    RegisterSlot<void(const std::string&)>("ClearIfMatchAny", e_void_string, clear(false, true));
    RegisterSlot<void(const std::string&)>("ClearIfMatchAnyFolder", e_void_string, clear(true, true));
}

SampleLoader::~SampleLoader()
{
    // Repeated from the base destructor, which runs too late for this class: a slot called in
    // between would reach destroyed signals or the pure virtual LoadSample.
    DisconnectAllIncoming();
}

SampleLoader* SampleLoader::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    std::vector<uint32_t> ids = record.paramIds;
    std::vector<std::string> names = record.paramNames;
    // Puts the sample parameter first and keeps ids and names aligned by index. With paramId 7,
    // ids {9} and names {"sample-short-name"}, the lists become {7, 9} and {"sample-object",
    // "sample-short-name"}, and 9 is found as the short name.
    if (ids.empty() || ids.front() != record.paramId)
    {
        ids.insert(ids.begin(), record.paramId);
        names.insert(names.begin(), "sample-object");
    }
    uint32_t shortName = IViewControlled::kNoParam;
    // Index 0 is the sample itself. Both sizes bound the loop since the lists may differ in
    // length, and the last match wins.
    for (std::size_t i = 1; i < ids.size() && i < names.size(); ++i)
        if (names[i] == "sample-short-name")
            shortName = ids[i];
    if (!shared.samplesManager)
        throw CException("[SAMPLE LOADER] Unable to find samples manager", "ISampleLoader", __LINE__);
    // A binding by names must name the sample parameter first.
    if (ids.front() == IViewControlled::kNoParam || (!names.empty() && names.front() != "sample-object"))
        throw CException(name + ": Missing required parameter .", "IViewControlledWithParamList", __LINE__);
    const SToggleAttributes toggle = Button::GetToggleAttribute(node, shared);
    // Held by a unique_ptr until the end, so an exception while attributes are parsed frees the
    // loader; release then passes ownership to the caller.
    auto loader = std::make_unique<SampleLoader>(name, toggle.toggle, shared.samplesManager, shared.generator,
                                                 ids.front(), shortName);
    loader->SetToggleAttributes(toggle);
    if (Button::IsIconElement(node, shared))
        loader->SetButtonAttribute(Button::GetIconAttribute(node, shared));
    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    const xml_tools::Node* style = StyleAttributes::GetPredefinedStyle(node, context);
    bool showPopup = true;
    if (const auto* attribute = UIBuilderUtils::GetAttribute("show-message-popup", node, style))
        showPopup = xml_tools::ParseBool(UIBuilderUtils::AttributeText(attribute), UIBuilderUtils::NodeName(node),
                                         "show-message-popup");
    // These defaults mean no limit. An attribute that is present but has no digits parses as 0
    // instead.
    uint64_t maxMs = UINT64_MAX, minMs = 0;
    if (const auto* attribute = UIBuilderUtils::GetAttribute("max-duration", node, style))
        maxMs = LoaderText::ParseDuration(UIBuilderUtils::AttributeText(attribute));
    if (const auto* attribute = UIBuilderUtils::GetAttribute("min-duration", node, style))
        minMs = LoaderText::ParseDuration(UIBuilderUtils::AttributeText(attribute));
    loader->SetLimits(minMs, maxMs, showPopup);
    return loader.release();
}

void SampleLoader::LoadSample(const std::string& path)
{
    LoadSampleFor(path, mSampleId);
}

void SampleLoader::LoadSampleFor(const std::string& path, uint32_t paramId)
{
    // Starts as an error, so a missing manager or an exception is reported like a failed load. The
    // three signals fire whatever the status, before it is stored.
    int32_t status = 1;
    try
    {
        if (mManager)
            status = mManager->SetSampleFromPath(path, paramId, true);
    }
    catch (const std::exception& e)
    {
        CLog::Log("sample", CLog::kError, "[SAMPLE LOADER] ", e.what());
    }
    (*mNameLoaded)(LoaderText::FileName(path));
    (*mNameLoadedNoExt)(LoaderText::FileNameNoExtension(path));
    (*mSampleLoaded)();
    if (status == 0 && mShortNameId != kNoParam)
        WriteShortName(path);
    SetSampleStatus(status, path);
}

void SampleLoader::WriteShortName(const std::string& path)
{
    IParameterController* controller = GetParameterController(mShortNameId);
    if (!controller)
        return;
    std::string name = LoaderText::ShortName(path);
    // Data parameters keep their size: cut, or fill with zero bytes.
    name.resize(controller->GetValueData().size(), '\0');
    // For a parameter of 16 bytes, "kick" is written as 4 letters and 12 zero bytes. A name of 16
    // or more bytes fills it completely, with no closing zero.
    SetValueData(mShortNameId, reinterpret_cast<const uint8_t*>(name.data()), name.size(), true);
}

void SampleLoader::OnSampleStatusChanged(uint32_t sampleParamId, int32_t status, const std::string& path)
{
    // The note carries a parameter id because the manager holds several samples; those of other
    // parameters must not change this button.
    if (sampleParamId != mSampleId)
        return;
    SetSampleStatus(status, path);
    if (mShortNameId != kNoParam)
        WriteShortName(path);
}

void SampleLoader::UpdateAfterChildrenLoading()
{
    Button::UpdateAfterChildrenLoading();
    if (!mManager)
        return;
    try
    {
        const ISamplesManager::AudioSample sample = mManager->GetAudioSample(mSampleId);
        const std::string stored = sample.GetPath();
        // With nothing stored the status stays untouched, so an empty loader shows no error.
        if (stored.empty())
            return;
        std::string resolved;
        // Only the status of the lookup matters here: the resolved path is dropped, and nothing is
        // loaded or signalled.
        SetSampleStatus(mManager->ResolveSamplePath(sample, resolved), stored);
    }
    catch (const std::exception& e)
    {
        CLog::Log("sample", CLog::kError, "[SAMPLE LOADER] ", e.what());
    }
}

void SampleLoader::ClearIfMatch(const std::string& gonePath, bool folder, uint32_t paramId)
{
    if (!mManager)
        return;
    std::string stored = mManager->GetAudioSample(paramId).GetPath();
    // In folder mode a stored "/kits/a/kick.wav" is reduced to "/kits/a", which is then searched
    // for inside the gone path.
    if (folder)
        stored = LoaderText::ParentFolder(stored);
    if (stored.empty() || gonePath.find(stored) != std::string::npos)
        LoadSampleFor(std::string(), paramId);
}

}  // namespace Quarvin::JuceQuarvinLib::Samples
