#include "GUI/ControllerEditor.h"

#include "GUI/JucedBaseView.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedViewComp.h"
#include "VST3/BaseController.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ControllerTables.h"
#include "VST3/HostDetection.h"
#include "VST3/PluginFactory.h"
#include "Samples/ControllerSamples.h"
#include "Samples/SamplesManager.h"
#include "Params/Preferences.h"
#include "Preset/IPresetManager.h"

#include "CLog.h"
#include "CTiming.h"
#include "PathUtils.h"
#include "Resources.h"
#include "SafePath.h"
#include "SharedXmlFile.h"
#include "XmlLimits.h"

#include "DeclarativeUI/DebugWindow.h"
#include "DeclarativeUI/RootViews.h"
#include "Images/QuarvinImageManager.h"
#include "LookAndFeel/ALookAndFeel.h"
#include "Names/WidgetNames.h"
#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"
#include "Widgets/OpenGLRendered.h"
#include "Widgets/SampleMissingPopup.h"
#include "UIControls/Messages/MessageManager.h"
#include "UIControls/Messages/TooltipManagers.h"
#include "UISpecial/Blur/WindowBlur.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>
#include <vector>
#include <optional>

namespace Quarvin::WrapperLib
{

namespace
{
constexpr const char* kStandaloneHostName = "Standalone Quarvin";
// Interface authors preview a gui_xml of their own in place of the
// instrument's (solvane-demo --gui): the file, and where the build's result
// goes ("built", or "failed" and the builder's message on the next line).
constexpr const char* kAuthorGuiFileVariable = "SOLVANE_GUI_FILE";
constexpr const char* kAuthorGuiReportVariable = "SOLVANE_GUI_REPORT";
// "1": the author's file is built as a check build, which records the
// element names and the files it uses.
constexpr const char* kAuthorGuiCheckVariable = "SOLVANE_GUI_CHECK";

std::string AuthorGuiFile()
{
    const char* file = std::getenv(kAuthorGuiFileVariable);
    return file != nullptr ? file : "";
}

bool AuthorGuiCheck()
{
    const char* check = std::getenv(kAuthorGuiCheckVariable);
    return !AuthorGuiFile().empty() && check != nullptr && std::string(check) == "1";
}

// The first line says whether the file built; a check build adds one
// "used " line per file it included, by absolute path.
void ReportAuthorGuiBuild(bool built, const std::string& message, const std::set<std::string>* usedFiles)
{
    const char* report = std::getenv(kAuthorGuiReportVariable);
    if (report == nullptr || *report == '\0')
        return;
    std::ofstream out(report, std::ios::trunc);
    if (built)
        out << "built\n";
    else
        out << "failed\n" << (message.empty() ? std::string("the interface file did not build") : message) << "\n";
    if (usedFiles != nullptr)
        for (const std::string& file : *usedFiles)
            out << "used " << file << "\n";
    if (!out)
        CLog::Log("gui", CLog::kError, "cannot write the interface build report ", report);
}

namespace DUI = JuceQuarvinLib::DeclarativeUI;

namespace
{
// An interface that did not build says why in the editor instead of staying
// blank; the builder's error goes to the log as well.
void ShowBuildNotice(DUI::SmartComponent& page, const std::string& text, juce::Rectangle<int> bounds,
                     juce::Colour background)
{
    CLog::Log("gui", CLog::kError, text);
    auto notice = std::make_unique<DUI::SmartComponent>("Build Failure Notice");
    notice->SetText(text);
    notice->SetTextColour(juce::Colour(0xFFF2F2F2u));
    notice->SetMultiline(true);
    notice->mBackgroundColour = background;
    notice->setBounds(bounds);
    // What stands under it stays usable.
    notice->setInterceptsMouseClicks(false, false);
    auto* shown = notice.release();
    page.addAndMakeVisible(shown);
    page.AddRelativeChild(shown);
}

void ShowBuildFailure(DUI::SmartComponent& page, const std::string& what, const std::string& error)
{
    ShowBuildNotice(page, what + " could not be built: " + (error.empty() ? std::string("unknown error") : error),
                    page.getLocalBounds().reduced(16), juce::Colour(0x00FFFFFFu));
}

// A page that stands with elements left out keeps a readable strip at its top.
void ShowLeftOutNotice(DUI::SmartComponent& page, const std::string& text)
{
    ShowBuildNotice(page, text, page.getLocalBounds().reduced(8, 0).withTrimmedTop(6).withHeight(44),
                    juce::Colour(0xF0401C1Cu));
}
} // namespace

std::string PartName(const char* prefix, uint32_t slot, const char* suffix)
{
    return prefix + std::to_string(slot) + suffix;
}

// Moves a relative child of one component into another, keeping its bounds.
DUI::SmartComponent* MoveRelativeChild(DUI::SmartComponent& from, const std::string& name, DUI::SmartComponent& to)
{
    DUI::SmartComponent* child = from.ReleaseRelativeChild(name);
    if (child == nullptr)
        return nullptr;
    child->setVisible(true);
    to.addChildComponent(child, -1);
    to.AddRelativeChild(child);
    return child;
}

// Keeps the slot's interface-being-built flag set for a scope.
class BuildingGuiScope
{
public:
    explicit BuildingGuiScope(std::atomic<bool>& flag) : mFlag(flag) { mFlag.store(true); }
    ~BuildingGuiScope() { mFlag.store(false); }
    BuildingGuiScope(const BuildingGuiScope&) = delete;
    BuildingGuiScope& operator=(const BuildingGuiScope&) = delete;

private:
    std::atomic<bool>& mFlag;
};

// While an interface builds, the images it reads may be kept for a rebuild
// that follows; the kept table is emptied when the build ends.
class KeptImagesScope
{
public:
    explicit KeptImagesScope(bool keep)
    {
        auto* images = JuceQuarvinLib::QuarvinImageManager::GetInstance();
        images->SetKeepLoadedImages(keep);
        if (!keep)
            images->ClearKeptImages();
    }
    ~KeptImagesScope()
    {
        auto* images = JuceQuarvinLib::QuarvinImageManager::GetInstance();
        images->SetKeepLoadedImages(false);
        images->ClearKeptImages();
    }
    KeptImagesScope(const KeptImagesScope&) = delete;
    KeptImagesScope& operator=(const KeptImagesScope&) = delete;
};

// The letter case of every file a build locates is checked against the
// disk while a check build runs, so that a name that only works on a
// case-blind file system is found here; the check ends with the build.
class PathCaseCheckScope
{
public:
    explicit PathCaseCheckScope(bool check)
    {
        JuceQuarvinLib::QuarvinImageManager::GetInstance()->SetCheckPathCase(check);
    }
    ~PathCaseCheckScope() { JuceQuarvinLib::QuarvinImageManager::GetInstance()->SetCheckPathCase(false); }
    PathCaseCheckScope(const PathCaseCheckScope&) = delete;
    PathCaseCheckScope& operator=(const PathCaseCheckScope&) = delete;
};

// A part's interface is built at the scale 1: its sizes are those of its
// file, and the layout applies the interface's scale once it is in place.
class UnitScaleScope
{
public:
    explicit UnitScaleScope(DUI::RenderContext* context) : mContext(context)
    {
        if (mContext != nullptr)
        {
            mRemembered = mContext->sizeFactor.load();
            mContext->sizeFactor = 1.0f;
        }
    }
    ~UnitScaleScope() { Restore(); }
    void Restore()
    {
        if (mContext != nullptr)
            mContext->sizeFactor = mRemembered;
        mContext = nullptr;
    }
    float Remembered() const { return mRemembered; }
    UnitScaleScope(const UnitScaleScope&) = delete;
    UnitScaleScope& operator=(const UnitScaleScope&) = delete;

private:
    DUI::RenderContext* mContext;
    float mRemembered = 1.0f;
};
}  // namespace

// The first build's interface files are read and parsed on a worker while
// the look and its typefaces are made on the message thread: the build finds
// them in the process's shared cache, or waits there for the one being
// parsed. Includes are looked for beside the file that names them; one found
// elsewhere is parsed by the build itself. Joined at the end of its scope.
namespace
{
class InterfaceFilesPrefetch
{
public:
    explicit InterfaceFilesPrefetch(std::vector<std::string> files)
        : mThread([this, files = std::move(files)]() mutable { Run(std::move(files)); })
    {
    }
    ~InterfaceFilesPrefetch()
    {
        mStop = true;
        mThread.join();
    }
    InterfaceFilesPrefetch(const InterfaceFilesPrefetch&) = delete;
    InterfaceFilesPrefetch& operator=(const InterfaceFilesPrefetch&) = delete;

private:
    // Each file before the files it includes, in the order the build reads them.
    void Run(std::vector<std::string> pending)
    {
        // Nothing may leave the thread: the build reads what is missed again
        // and reports what is wrong with it.
        try
        {
            std::reverse(pending.begin(), pending.end());
            std::set<std::string> seen;
            while (!pending.empty() && !mStop)
            {
                const std::string path = std::move(pending.back());
                pending.pop_back();
                if (!seen.insert(path).second)
                    continue;
                try
                {
                    const auto document = xml_tools::LoadSharedXmlFile(path);
                    if (document == nullptr)
                        continue;
                    std::vector<std::string> included;
                    Collect(document->document.first_node(), std::filesystem::path(path).parent_path(), included, 0);
                    pending.insert(pending.end(), included.rbegin(), included.rend());
                }
                catch (...)
                {
                    // This file is read again by the build; the others still come.
                }
            }
        }
        catch (...)
        {
        }
    }
    static void Collect(const xml_tools::Node* node, const std::filesystem::path& folder,
                        std::vector<std::string>& included, std::size_t depth)
    {
        if (depth > xml_tools::kMaxXmlDepth)
            return;
        for (; node != nullptr; node = node->next_sibling())
        {
            if (node->type() != rapidxml::node_element)
                continue;
            if (const auto* name = node->first_attribute("filename"))
            {
                const std::string_view file(name->value(), name->value_size());
                std::error_code error;
                if (file.size() > 4 && file.substr(file.size() - 4) == ".xml")
                    if (const auto resolved = ResolveUnder(folder, std::filesystem::path(file));
                        resolved && std::filesystem::is_regular_file(*resolved, error))
                        included.push_back(resolved->string());
            }
            Collect(node->first_node(), folder, included, depth + 1);
        }
    }

    std::atomic<bool> mStop{false};
    std::thread mThread;
};
}  // namespace

// Editors of all instances share the one look installed for JUCE's windows;
// the last to go takes it away while JUCE still lives.
static std::atomic<int> sLiveEditors{0};

// Tells the editor of each sound loaded (the message thread delivers it).
class ControllerEditor::SoundLoadListener : public JuceQuarvinLib::IPresetManager::IListener
{
public:
    SoundLoadListener(ControllerEditor& editor, JuceQuarvinLib::IPresetManager& presets)
        : mEditor(editor), mPresets(presets)
    {
        mPresets.AddListener(this);
    }
    ~SoundLoadListener() override { mPresets.RemoveListener(this); }
    SoundLoadListener(const SoundLoadListener&) = delete;
    SoundLoadListener& operator=(const SoundLoadListener&) = delete;

    void OnPresetManagerChanged() override {}
    void OnCurrentPresetChanged() override
    {
        try
        {
            mEditor.OnSoundLoaded();
        }
        catch (const std::exception& error)
        {
            CLog::Log("gui", CLog::kError, "Following a loaded sound failed: ", error.what());
        }
        catch (...)
        {
            CLog::Log("gui", CLog::kError, "Following a loaded sound failed");
        }
    }

private:
    ControllerEditor& mEditor;
    JuceQuarvinLib::IPresetManager& mPresets;
};

// Tells the editor of each change of what a part's samples manager plays.
class ControllerEditor::SampleStatusListener : public JuceQuarvinLib::ISamplesManager::IListener
{
public:
    SampleStatusListener(ControllerEditor& editor, SamplesManager& manager) : mEditor(editor), mManager(&manager)
    {
        manager.AddListener(this);
    }
    ~SampleStatusListener() override
    {
        if (mManager != nullptr)
            mManager->RemoveListener(this);
    }
    SampleStatusListener(const SampleStatusListener&) = delete;
    SampleStatusListener& operator=(const SampleStatusListener&) = delete;

    void OnSampleStatusChanged(uint32_t sampleParamId, int32_t status, const std::string& path) override
    {
        try
        {
            if (mManager != nullptr)
                mEditor.OnPartSampleChanged(*mManager, sampleParamId, status, path);
        }
        catch (const std::exception& error)
        {
            CLog::Log("gui", CLog::kError, "Naming a part's sample failed: ", error.what());
        }
        catch (...)
        {
            CLog::Log("gui", CLog::kError, "Naming a part's sample failed");
        }
    }
    void OnSamplesManagerDeleted() override { mManager = nullptr; }
    SamplesManager* Manager() const { return mManager; }

private:
    ControllerEditor& mEditor;
    SamplesManager* mManager;
};

ControllerEditor::ControllerEditor(BaseController& controller) : mController(controller)
{
    ++sLiveEditors;
    if (auto* presets = mController.GetPresetManager())
        mSoundLoads = std::make_unique<SoundLoadListener>(*this, *presets);
}

ControllerEditor::~ControllerEditor()
{
    mAlive.reset();
    mSoundLoads.reset();
    for (auto& listener : mSampleStatus)
        listener.reset();
    const bool last = --sLiveEditors == 0;
    if (last)
        JuceQuarvinLib::ALookAndFeel::UninstallDefault();
    UnloadAllParts(true);
    // A host that keeps the view past terminate keeps an empty view.
    if (mView != nullptr && mRoot != nullptr)
    {
        mRoot->DetachOpenGLContext();
        mView->removeChildComponent(mRoot.get());
        mView->SetRootView(nullptr);
    }
    // The view may outlive the builder: it keeps no pointer to it.
    if (mView != nullptr)
        mView->SetBuilder(nullptr);
    mBuilder.reset();
    mRoot.reset();
    // JUCE may go down with the last editor's plug-in: a fade still running
    // (a tooltip bubble's, on a window of the animator's own) would be torn
    // down after the display's connection, and crash.
    if (last && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations(false);
}

void ControllerEditor::CreateRootViewComp()
{
    // The parts' components live in the root going now.
    UnloadAllParts(false);
    mBuilder.reset();
    mRoot = std::make_unique<JucedViewComp>();
    mRoot->RegisterSlot<void(const std::string&)>(
        "LoadSampleInShownPart", DUI::e_void_string, [this](const std::string& path) {
            try
            {
                const int32_t status = LoadSampleInShownPart(path);
                if (status != JuceQuarvinLib::ISamplesManager::kSampleOk)
                    CLog::Log("gui", CLog::kWarning, "The sample ", path, " was not loaded (status ", status, ")");
                ShowSampleLine(SampleShownText(path, status));
            }
            catch (const std::exception& error)
            {
                CLog::Log("gui", CLog::kError, "Loading the sample ", path, " failed: ", error.what());
            }
            catch (...)
            {
                CLog::Log("gui", CLog::kError, "Loading the sample ", path, " failed");
            }
        });
}

void ControllerEditor::ShowSampleLine(const std::string& text)
{
    if (mRoot != nullptr)
        mRoot->mSampleShown(text);
}

void ControllerEditor::OnSoundLoaded()
{
    // The parts' samples managers take up the sound from the same notice, in
    // no set order: the line asks what the part plays once they all have.
    std::weak_ptr<ControllerEditor*> alive = mAlive;
    juce::MessageManager::callAsync([alive] {
        const auto self = alive.lock();
        if (!self)
            return;
        try
        {
            (*self)->ShowSampleLine((*self)->PlayedSampleText());
        }
        catch (const std::exception& error)
        {
            CLog::Log("gui", CLog::kError, "Naming the loaded sound's sample failed: ", error.what());
        }
        catch (...)
        {
            CLog::Log("gui", CLog::kError, "Naming the loaded sound's sample failed");
        }
    });
}

std::string ControllerEditor::PlayedSampleText()
{
    using Samples = JuceQuarvinLib::ISamplesManager;
    SamplesManager* manager = FindSampledPart(true);
    if (manager == nullptr)
        return kNoSampleChosen;
    std::string path;
    const uint32_t sample = manager->GetSampleParameters().front();
    const int32_t status = manager->ResolveSamplePath(manager->GetAudioSample(sample), path);
    if (status == Samples::kNoSample || path.empty())
        return kNoSampleChosen;
    return SampleShownText(path, status);
}

void ControllerEditor::OnPartSampleChanged(SamplesManager& manager, uint32_t sampleParamId, int32_t status,
                                           const std::string& path)
{
    // Only what SAMPLE... names: the first sample of the part it loads into.
    if (FindSampledPart(true) != &manager || manager.GetSampleParameters().front() != sampleParamId)
        return;
    ShowSampleLine(status == JuceQuarvinLib::ISamplesManager::kNoSample || path.empty()
                       ? std::string(kNoSampleChosen)
                       : SampleShownText(path, status));
}

SamplesManager* ControllerEditor::FindSampledPart(bool firstWhenNoneShown) const
{
    SamplesManager* first = nullptr;
    for (uint32_t slot = 1; slot < mParts.size(); ++slot)
    {
        SamplesManager* manager = FindSlotSamplesManager(mController, slot);
        if (manager == nullptr || manager->GetSampleParameters().empty())
            continue;
        const DUI::SmartComponent* page =
            mRoot != nullptr ? mRoot->FindChild(PartName("Slot ", slot, " View"), true) : nullptr;
        if (page != nullptr && page->isVisible())
            return manager;
        if (first == nullptr)
            first = manager;
    }
    return firstWhenNoneShown ? first : nullptr;
}

std::string ControllerEditor::SampleShownText(const std::string& path, int32_t status)
{
    using Samples = JuceQuarvinLib::ISamplesManager;
    const std::string name = GetFileName(path);
    switch (status)
    {
        case Samples::kSampleOk: return name;
        // Says where a part's samples may come from.
        case Samples::kOutsideSamplesFolders:
            return "Not in the samples folders: " + name +
                   "\nImport it with SAMPLE, BROWSE, IMPORT FILE";
        case Samples::kExtensionRefused: return "Not a sample file: " + name;
        case Samples::kNoSample: return "No part to play " + name;
        default: return "Cannot play " + name;
    }
}

int32_t ControllerEditor::LoadSampleInShownPart(const std::string& path)
{
    using Samples = JuceQuarvinLib::ISamplesManager;
    SamplesManager* manager = FindSampledPart(false);
    if (manager == nullptr)
        return Samples::kNoSample;
    // A file the part may not play changes nothing: the part keeps its sample.
    if (const int32_t status = manager->CheckSampleFile(path); status != Samples::kSampleOk)
        return status;
    return manager->SetSampleFromPath(path, manager->GetSampleParameters().front(), true);
}

void ControllerEditor::CreateSlotUIBuilder()
{
    mBuilder = std::make_unique<JucedUIBuilder>(mController.GetPresetManager(), mController.GetMidiAssignmentManager(),
                                                mRoot.get(), 0, &mController, mController.GetDescriptorProxy());
    mBuilder->SetMappingManager(&mController.GetParamMappingMgr());
}

std::string ControllerEditor::VersionMismatchMessage(const std::string& pluginVersion,
                                                     const std::string& resourcesVersion)
{
    if (pluginVersion == resourcesVersion)
        return {};
    return "The instrument version (" + pluginVersion + ") does not match its resources version (" +
           resourcesVersion +
           ").\n\nTo resolve this issue:\n"
           "- Check that only one copy of the plug-in is installed in your plug-in folders.\n"
           "- Make sure the VST paths matches the plugin folder defined in your DAW.\n"
           "- Reinstall the instrument with the installer of this version.\n";
}

bool ControllerEditor::LoadGuiDescription(bool keepImages)
{
    // The parts built into it later and its rebuilds check as it does.
    mCheckBuild = keepImages;
    PathCaseCheckScope caseCheck(keepImages);
    // Menus, dialogs and file choosers take the default look when they are
    // made: it is in place before anything is built.
    JuceQuarvinLib::ALookAndFeel::GetInstance()->InstallAsDefault();
    CreateRootViewComp();
    CreateSlotUIBuilder();
    const std::string authorFile = AuthorGuiFile();
    std::string path = authorFile.empty() ? mController.GetGUIXML() : authorFile;
    if (!authorFile.empty())
        CLog::Log("gui", CLog::kNotice, "Interface file from ", kAuthorGuiFileVariable, ": ", authorFile);
    if (path.empty())
        CLog::Log("description", CLog::kError, "[XML] File not found ", "_gui.xml");
    mBuilder->SetBuilderFlags(2u + 4u * (keepImages ? 1u : 0u));
    mBuilder->SetStandalone(mController.GetHostName() == kStandaloneHostName);
    mBuilder->SetNksHost(mController.IsNksHost());
    mBuilder->SetHostKind(mController.GetHostFamily());
    bool built = false;
    {
        KeptImagesScope keptImages(keepImages);
        built = mBuilder->BuildUI(path, "", true);
    }
    // Pages blur behind the windows opened over them.
    if (mRoot)
        JuceQuarvinLib::Special::WindowBlur::AttachAll(*mRoot);
    if (!authorFile.empty())
        ReportAuthorGuiBuild(built, mBuilder->GetLastError(),
                             keepImages ? &JuceQuarvinLib::QuarvinImageManager::GetInstance()->GetUsedFiles() : nullptr);
    // An author's file reports its own failure in the banner.
    if (!built && mRoot && authorFile.empty())
    {
        if (mRoot->getWidth() <= 0 || mRoot->getHeight() <= 0)
            mRoot->setSize(760, 480);
        ShowBuildFailure(*mRoot, "The interface", mBuilder->GetLastError());
    }
    const std::string mismatch = VersionMismatchMessage(kPluginVersion, mController.GetResourcesVersion());
    if (!mismatch.empty())
    {
        CLog::Log("init", CLog::kError, mismatch);
        // The interface is still used: the root view shows the mismatch
        // in its message popup when the view is attached.
        const std::string& earlier = mBuilder->GetLastError();
        mBuilder->SetLastError(earlier.empty() ? mismatch : earlier + "\n\n" + mismatch);
    }
    if (mView != nullptr)
    {
        mView->SetBuilder(mBuilder.get());
        mBuilder->SetBaseView(mView);
        mView->SetRootView(mRoot.get());
        mRoot->SetBaseView(mView);
        // A rebuilt root starts at its own size: zoom it as before.
        mBuilder->FitResolutionToDisplay();
        if (auto* listener = mController.GetMessageListener())
            listener->ShowParameterValues(0);
        mView->setSize(mView->getWidth(), mView->getHeight());
    }
    mController.OnEditorOpened();
    mRoot->mGuiLoaded();
    // A new page names what the part plays: a host's state or a sound may
    // have loaded before it, and a refusal went with the page before.
    ShowSampleLine(PlayedSampleText());
    for (uint32_t slot = 0; slot < kNbProcessorSlots; ++slot)
        AdoptSamplesManager(slot);
    return built;
}

Steinberg::IPlugView* ControllerEditor::CreateView()
{
    BuildingGuiScope building(mController.GetSlot(0).mBuildingGui);
    CTiming timing("Create View", 2, true);
    CLog::Log("gui", CLog::kNotice, "In : createView");
    std::optional<InterfaceFilesPrefetch> prefetch;
    if (mRoot == nullptr || mBuilder == nullptr)
    {
        const std::string authorFile = AuthorGuiFile();
        std::vector<std::string> files{authorFile.empty() ? mController.GetGUIXML() : authorFile};
        for (uint32_t slot = 1; slot < kNbProcessorSlots && slot < mParts.size(); ++slot)
            if (const std::string& name = mController.GetSlot(slot).mInstrumentName; !name.empty())
                if (std::string path; Resources::GetInstance()->FindFile(name + "_gui.xml", path, false))
                    files.push_back(path);
        try
        {
            prefetch.emplace(std::move(files));
        }
        catch (const std::exception& error)
        {
            // No worker: the build reads the files itself.
            CLog::Log("gui", CLog::kWarning, "The interface files are read on the build's thread: ", error.what());
        }
    }
    const bool built = (mRoot != nullptr && mBuilder != nullptr) ? true : LoadGuiDescription(AuthorGuiCheck());
    auto* view = new JucedBaseView(&mController, mRoot.get(), mBuilder.get(), built);
    mView = view;
    mRoot->SetBaseView(view);
    // The size the user chose last time, else the one that fits the display.
    float storedSize = 0.f;
    const auto sizeId = mController.GetSpecialParamIdEntry(kSpecialGuiSize, 0);
    if (mController.GetSlot(0).mPreferences->GetFloatValue("GUI Size", storedSize))
    {
        if (sizeId)
            EditSpecial(static_cast<int32_t>(*sizeId), storedSize);
    }
    else
        mBuilder->FitResolutionToDisplay();
    if (auto* listener = mController.GetMessageListener())
        listener->ShowParameterValues(0);
    mRoot->SizeRenderTarget();
    mController.StartNksColourTimer();
    CLog::Log("gui", CLog::kNotice, "Out : createView");
    if (!mController.IsSampleRateInRange())
        mController.ShowSampleRateWarning();
    if (const auto id = mController.GetReservedInternalParamIdEntry(kReservedPluginHostType, 0))
        EditSpecial(static_cast<int32_t>(*id), static_cast<float>(GetHostApplicationType()) * 0.021276595f);
    // Once the view has its size: the first picture shows the part's page.
    mController.BuildShownPartPages();
    return view;
}

void ControllerEditor::EditSpecial(int32_t id, float value)
{
    if (id >= 0)
        mController.PerformEdit(kOriginInternal, static_cast<uint32_t>(id), ParamValue(value));
}

bool ControllerEditor::RebuildGui()
{
    if (mView == nullptr)
        return false;
    BuildingGuiScope building(mController.GetSlot(0).mBuildingGui);
    // The parts' pages go first, the way an instrument change takes them out.
    for (uint32_t slot = 1; slot < mParts.size(); ++slot)
        mController.UnloadSlotGui(slot);
    // An open debug window goes with the old builder and comes back where it was.
    std::optional<juce::Rectangle<int>> debugBounds;
    if (mBuilder != nullptr && mBuilder->GetDebugWindow() != nullptr)
        debugBounds = mBuilder->GetDebugWindow()->getBounds();
    mRoot->DetachOpenGLContext();
    mView->removeChildComponent(mRoot.get());
    mView->SetRootView(nullptr);
    mView->SetBuilder(nullptr);
    // The new root view's pairing with the view decides how an error shows.
    const bool built = LoadGuiDescription(mCheckBuild);
    mView->ResizeHostWindow(true);
    if (mView->isOnDesktop())
        mRoot->UpdateRootViewFromParent();
    if (debugBounds && mBuilder != nullptr)
    {
        mBuilder->OpenDebugWindow();
        if (auto* window = mBuilder->GetDebugWindow())
            window->setBounds(*debugBounds);
    }
    return built;
}

void ControllerEditor::OnViewDestroyed()
{
    mView = nullptr;
    if (mRoot != nullptr)
        mRoot->SetBaseView(nullptr);
}

// ---------------------------------------------------------------------------
// Part interfaces

JucedUIBuilder* ControllerEditor::GetSlotBuilder(uint32_t slot) const
{
    return slot < mParts.size() ? mParts[slot].mBuilder.get() : nullptr;
}

JucedUIBuilder* ControllerEditor::GetSlotUIBuilder(uint32_t slot) const
{
    return slot == 0 ? mBuilder.get() : GetSlotBuilder(slot);
}

JuceQuarvinLib::SShared* ControllerEditor::GetSlotBuildContext(uint32_t slot) const
{
    JucedUIBuilder* builder = GetSlotUIBuilder(slot);
    return builder != nullptr ? &builder->GetShared() : nullptr;
}

// A hardware move's name and value in the main interface's message area.
void ControllerEditor::ShowStatusText(const std::string& text)
{
    JuceQuarvinLib::SShared* shared = ControllerBuildContext(0);
    if (shared == nullptr || shared->messageManager == nullptr)
        return;
    // Not the hover line's own rules: this text stands until the next one,
    // and an undo message on hold keeps its time.
    JuceQuarvinLib::MessageManager& area = *shared->messageManager;
    if (text.empty())
        area.HideMessage();
    else if (!area.IsHolding())
        area.ShowNotification(text);
}

// Held like an undo's message: the hover line's next text waits for it.
void ControllerEditor::ShowStatusNotice(const std::string& text)
{
    JuceQuarvinLib::SShared* shared = ControllerBuildContext(0);
    if (shared == nullptr || shared->messageManager == nullptr || text.empty())
        return;
    shared->messageManager->ShowMessageFor(text, JucedBaseView::kUndoMessageMs);
}

// The build context of a slot as the controller gives it; null while the
// slot shows no interface.
JuceQuarvinLib::SShared* ControllerEditor::ControllerBuildContext(uint32_t slot) const
{
    // An editor made on its own, not the controller's, answers for itself.
    if (mController.GetEditor() != this)
        return GetSlotBuildContext(slot);
    try
    {
        return &mController.GetSlotBuildContext(slot);
    }
    catch (const std::runtime_error&)
    {
        return nullptr;
    }
}

JucedUIBuilder* ControllerEditor::ControllerMainBuilder() const
{
    return mController.GetEditor() == this ? mController.GetMainUIBuilder() : mBuilder.get();
}

void ControllerEditor::ClearHoverInfo()
{
    for (uint32_t slot = 0; slot < mParts.size(); ++slot)
    {
        JuceQuarvinLib::SShared* context = ControllerBuildContext(slot);
        if (context == nullptr)
            continue;
        JuceQuarvinLib::SShared& shared = *context;
        if (shared.paramTooltipManager != nullptr)
            shared.paramTooltipManager->HideTooltip(0);
        if (shared.textTooltipManager != nullptr)
            shared.textTooltipManager->HideTooltip(0);
        if (shared.messageManager != nullptr)
            shared.messageManager->SetHoveredParameter(nullptr);
    }
}

bool ControllerEditor::BuildSlotGui(uint32_t slot, const std::string& instrumentName, bool keepImages)
{
    if (slot == 0 || slot >= mParts.size())
        return false;
    PathCaseCheckScope caseCheck(keepImages);
    BuildingGuiScope building(mController.GetSlot(slot).mBuildingGui);
    std::string path;
    if (mRoot == nullptr || mBuilder == nullptr ||
        !Resources::GetInstance()->FindFile(instrumentName + "_gui.xml", path, false))
        return false;
    // The part's own files are found first while it builds.
    ScopedResourcesFront restoreResources;
    DUI::SmartComponent* container = mRoot->FindChild(PartName("Slot ", slot, " View"), true);
    if (container == nullptr)
    {
        CLog::Log("gui", CLog::kError, "The GUI file does not contain any instrument View");
        return false;
    }
    PartInterface& part = mParts[slot];
    if (part.mBuilder)
    {
        MovePartPiecesBack(slot);
        DisconnectPartFromRoot(slot);
    }
    part = PartInterface();
    container->ClearRelativeChildren();
    auto adapter = std::make_unique<JuceQuarvinLib::BaseViewOpenGLAdapter>(PartName("Slot ", slot, " View Comp"));
    adapter->setBounds(0, 0, container->getWidth(), container->getHeight());
    const std::string resolution = mBuilder->GetCurrentResolution();

    part.mBuilder = std::make_unique<JucedUIBuilder>(mController.GetPresetManager(),
                                                     mController.GetMidiAssignmentManager(), adapter.get(),
                                                     static_cast<int32_t>(slot), &mController,
                                                     mController.GetDescriptorProxy());
    JucedUIBuilder& builder = *part.mBuilder;
    builder.SetMappingManager(&mController.GetParamMappingMgr());
    // The part's actions connect to the main root's signals.
    builder.GetShared().namedComponents["View Component"] = mRoot.get();
    builder.SetStandalone(mController.GetHostName() == kStandaloneHostName);
    // "__HOSTED__" and the hide-if-hosted rules see the page inside the main interface.
    builder.SetHosted(true);
    builder.SetLegacyInstrumentNames(kFirstLegacyInstrumentName, kSecondLegacyInstrumentName);
    builder.SetPaddedInstrumentName(kPaddedInstrumentName);
    builder.SetResourcesFolder(GetParentFolder(path));
    builder.SetBuilderFlags(2u);
    // The part's sample widgets store their files through its samples manager.
    if (SamplesManager* manager = FindSlotSamplesManager(mController, slot))
        builder.SetSamplesManager(manager);
    UnitScaleScope unitScale(container->FindRenderContext());
    adapter->SetRenderContext(container->FindRenderContext());
    bool result = false;
    {
        KeptImagesScope keptImages(keepImages);
        result = builder.BuildUI(path, instrumentName, true);
    }
    JuceQuarvinLib::Special::WindowBlur::AttachAll(*adapter);
    // A page that only left faulty elements out stands, with the error shown over it.
    const bool leftOut = !result && builder.LeftElementsOut();
    result = result || leftOut;
    const bool built = result;
    unitScale.Restore();
    adapter->SetRenderContext(nullptr);
    if (result)
    {
        builder.SetGlobalScale(unitScale.Remembered());
        // A part file that lists no sizes follows the main page's zoom alone;
        // asking it for one would only log that it has none.
        if (!resolution.empty() && !builder.GetResolutions().empty())
            builder.SetResolution(resolution);
        container->setSize(adapter->getWidth(), adapter->getHeight());
        adapter->setBounds(0, 0, container->getWidth(), container->getHeight());
        result = PlaceSpecificToolbar(slot);

        // The bottom toolbar and the settings panel, when both ends exist.
        DUI::SmartComponent* bottomHolder = builder.FindWidget("bottomtoolbarfile");
        DUI::SmartComponent* bottomParent = builder.FindWidget("Toolbar_bottom_BG");
        DUI::SmartComponent* bottomPlace = mBuilder->FindWidget(PartName("Slot ", slot, " Toolbar_bottom_Specific"));
        if (bottomHolder && bottomParent && bottomPlace)
        {
            if (DUI::SmartComponent* bar = bottomParent->FindChild("Toolbar_bottom_Specific"))
            {
                bottomPlace->setSize(bar->getWidth() - 1, bottomPlace->getHeight());
                bar->setTopLeftPosition(0, bar->getY());
                MoveRelativeChild(*bottomParent, "Toolbar_bottom_Specific", *bottomPlace);
                part.mBottomToolbarHome = bottomParent;
            }
            bottomHolder->CloseComponent({});
            // The part's messages show in the main page's footer.
            DUI::SmartComponent* messages = builder.FindWidget("Message Manager");
            DUI::SmartComponent* footer = mBuilder->FindWidget("Toolbar_bottom_BG");
            if (messages != nullptr && footer != nullptr && messages->getParentComponent() != footer)
            {
                const juce::Rectangle<int> bounds = messages->getBounds();
                part.mMessagesHome = dynamic_cast<DUI::SmartComponent*>(messages->getParentComponent());
                part.mMessagesMoved = true;
                messages->setVisible(true);
                footer->addChildComponent(messages, -1);
                messages->setBounds(bounds);
            }
        }
        DUI::SmartComponent* settings = builder.FindWidget("Settings_Content");
        DUI::SmartComponent* fixed = settings ? settings->FindChild("Settings_Content_Fixed") : nullptr;
        DUI::SmartComponent* settingsPlace = mBuilder->FindWidget(PartName("Settings Slot ", slot, " Content"));
        if (fixed && settingsPlace && fixed->FindChild("settingsPanel"))
        {
            // The place is given its own height again (it does not take the
            // panel's); with bounds unchanged this moves nothing.
            settingsPlace->SetHeight(settingsPlace->getHeight());
            fixed->FindChild("settingsPanel")->setTopLeftPosition(0, 0);
            MoveRelativeChild(*fixed, "settingsPanel", *settingsPlace);
            part.mSettingsHome = fixed;
        }
    }
    // A failed build still leaves the empty adapter in the container.
    DUI::SmartComponent* shown = adapter.release();
    shown->setVisible(true);
    container->addChildComponent(shown, -1);
    container->AddRelativeChild(shown);
    if (!built)
        CLog::Log("gui", CLog::kError, "The interface of part ", slot, " could not be built: ", builder.GetLastError());
    else if (leftOut)
        ShowLeftOutNotice(*container, "Part " + std::to_string(slot) + " left out what did not build: " +
                                        builder.GetLastError());
    if (auto* listener = mController.GetMessageListener())
        listener->ShowParameterValues(slot);
    if (DUI::RenderContext* context = container->FindRenderContext())
        context->RefreshCachedFrame();
    container->OnScreenBoundsChanged();
    mController.SetSlotGuiVisible(slot, true);
    return result;
}

juce::Rectangle<int> ControllerEditor::SpecificToolbarBounds(int placeWidth, int placeHeight, int right,
                                                            int barHeight)
{
    return {placeWidth - right - barHeight / 4, std::max(0, (placeHeight - barHeight) / 2), right, barHeight};
}

bool ControllerEditor::PlaceSpecificToolbar(uint32_t slot)
{
    PartInterface& part = mParts[slot];
    JucedUIBuilder& builder = *part.mBuilder;
    DUI::SmartComponent* holder = builder.FindWidget("toolbarfile");
    DUI::SmartComponent* named = builder.FindWidget("Toolbar_Specific");
    if (named == nullptr)
    {
        CLog::Log("gui", CLog::kError, "Cannot find Toolbar_Specific component on slot ", slot);
        return false;
    }
    bool placed = true;
    auto* parent = dynamic_cast<DUI::SmartComponent*>(named->getParentComponent());
    DUI::SmartComponent* place = mBuilder->FindWidget(PartName("Slot ", slot, " Toolbar_Specific"));
    DUI::SmartComponent* bar = parent ? parent->FindChild("Toolbar_Specific") : nullptr;
    if (parent == nullptr || place == nullptr || bar == nullptr)
        return placed;
    if (bar->getWidth() > place->getWidth())
    {
        CLog::Log("gui", CLog::kError, "Error when loading specific toolbar - w:", bar->getWidth(), " must be < ",
                  place->getWidth());
        placed = false;
    }
    int right = 0;
    for (const auto& child : bar->GetRelativeChildren())
        if (child.child)
            right = std::max(right, child.child->getRight());
    bar->setBounds(SpecificToolbarBounds(place->getWidth(), place->getHeight(), right, bar->getHeight()));
    MoveRelativeChild(*parent, "Toolbar_Specific", *place);
    part.mToolbarHome = parent;
    ApplyPartColours(slot, *bar);
    if (holder != nullptr)
        holder->CloseComponent({});
    return placed;
}

// The part's accent colours tint its toolbar buttons and the close button of
// its view.
void ControllerEditor::ApplyPartColours(uint32_t slot, DUI::SmartComponent& bar)
{
    JuceQuarvinLib::SShared* context = ControllerBuildContext(slot);
    if (context == nullptr)
        return;
    const auto& constants = context->colourConstants;
    const auto constant = [&](const char* name) {
        const auto found = constants.find(name);
        return found != constants.end() ? found->second : 0u;
    };
    const uint32_t first = constant("BROWSER_SPEC_COLOR_1");
    const uint32_t second = constant("BROWSER_SPEC_COLOR_2");
    for (const auto& child : bar.GetRelativeChildren())
        if (auto* button = dynamic_cast<JuceQuarvinLib::Button*>(child.child.get()))
            button->SetColour(second);
    JucedUIBuilder* main = ControllerMainBuilder();
    auto* close = main != nullptr
                      ? dynamic_cast<JuceQuarvinLib::Button*>(main->FindWidget(PartName("Close Instrument View ", slot, "")))
                      : nullptr;
    if (close == nullptr)
        return;
    close->SetCustomColours(true);
    close->SetColour(first);
    close->SetSecondColour(second);
    if (juce::Colour(second).getAlpha() != 0)
        close->setOpaque(true);
    close->repaint();
}

void ControllerEditor::MovePartPiecesBack(uint32_t slot)
{
    PartInterface& part = mParts[slot];
    // Each piece goes into its holder in the part's file; without one, back
    // where it came from: nothing of the part may stay in the main page.
    const auto moveBack = [&](const std::string& placeName, const char* childName, const char* holderName,
                              DUI::SmartComponent*& home) {
        DUI::SmartComponent* place = mRoot ? mRoot->FindChild(placeName, true) : nullptr;
        if (place == nullptr && mBuilder)
            place = mBuilder->FindWidget(placeName);
        DUI::SmartComponent* holder = part.mBuilder ? part.mBuilder->FindWidget(holderName) : nullptr;
        if (place != nullptr && home != nullptr)
            MoveRelativeChild(*place, childName, holder != nullptr ? *holder : *home);
        home = nullptr;
    };
    moveBack(PartName("Slot ", slot, " Toolbar_Specific"), "Toolbar_Specific", "toolbarfile", part.mToolbarHome);
    moveBack(PartName("Slot ", slot, " Toolbar_bottom_Specific"), "Toolbar_bottom_Specific", "bottomtoolbarfile",
             part.mBottomToolbarHome);
    moveBack(PartName("Settings Slot ", slot, " Content"), "settingsPanel", "Settings_Content", part.mSettingsHome);
    DUI::SmartComponent* messages =
        part.mMessagesMoved && part.mBuilder ? part.mBuilder->FindWidget("Message Manager") : nullptr;
    if (messages != nullptr && part.mMessagesHome != nullptr)
    {
        const juce::Rectangle<int> bounds = messages->getBounds();
        part.mMessagesHome->addChildComponent(messages, -1);
        messages->setBounds(bounds);
    }
    else if (messages != nullptr && messages->getParentComponent() != nullptr)
        messages->getParentComponent()->removeChildComponent(messages);
    part.mMessagesHome = nullptr;
    part.mMessagesMoved = false;
}

void ControllerEditor::DisconnectPartFromRoot(uint32_t slot)
{
    JucedUIBuilder* builder = mParts[slot].mBuilder.get();
    if (builder == nullptr || mRoot == nullptr)
        return;
    std::set<const DUI::Slots*> partSlots;
    for (const auto& [name, component] : builder->GetShared().namedComponents)
        if (component != nullptr && component != mRoot.get())
            partSlots.insert(component);
    for (const auto& [name, action] : builder->GetShared().namedActions)
        if (const auto* slots = dynamic_cast<const DUI::Slots*>(action))
            partSlots.insert(slots);
    for (const auto& [key, connection] : mRoot->GetConnections())
        if (key.source == mRoot.get() && partSlots.count(key.destination) != 0)
            mRoot->DisconnectByKey(key);
}

// The popup lists what the slots' samples managers miss: each manager joins
// it once built, and leaves it before it goes.
void ControllerEditor::AdoptSamplesManager(uint32_t slot)
{
    if (mRoot == nullptr || mBuilder == nullptr)
        return;
    SamplesManager* manager = FindSlotSamplesManager(mController, slot);
    // The line follows what the part's own sample widgets take too.
    if (slot < mSampleStatus.size() && manager != nullptr &&
        (mSampleStatus[slot] == nullptr || mSampleStatus[slot]->Manager() != manager))
        mSampleStatus[slot] = std::make_unique<SampleStatusListener>(*this, *manager);
    auto* popup = JuceQuarvinLib::SampleMissingPopup::Find(mBuilder->GetShared());
    if (popup == nullptr || manager == nullptr)
        return;
    popup->AddSamplesManager(manager);
    manager->RefreshAllSamples();
}

void ControllerEditor::ForgetSamplesManager(uint32_t slot)
{
    if (slot < mSampleStatus.size())
        mSampleStatus[slot].reset();
    if (mRoot == nullptr || mBuilder == nullptr)
        return;
    auto* popup = JuceQuarvinLib::SampleMissingPopup::Find(mBuilder->GetShared());
    if (SamplesManager* manager = FindSlotSamplesManager(mController, slot); popup != nullptr && manager != nullptr)
        popup->RemoveSamplesManager(manager);
}

void ControllerEditor::UnloadSlotGui(uint32_t slot)
{
    if (slot == 0 || slot >= mParts.size() || mRoot == nullptr)
        return;
    TakeDownPart(slot);
    // The pictures go with the page, those of every interface of the
    // process too: the manager is one for all. The widgets left look theirs
    // up by name when they paint and read them again, and none keeps a
    // reference into the cache between paints.
    if (JuceQuarvinLib::QuarvinImageManager::IsCreated())
        JuceQuarvinLib::QuarvinImageManager::GetInstance()->ClearCache();
    mController.SetSlotGuiVisible(slot, false);
}

void ControllerEditor::TakeDownPart(uint32_t slot)
{
    PartInterface& part = mParts[slot];
    if (part.mBuilder)
    {
        MovePartPiecesBack(slot);
        DisconnectPartFromRoot(slot);
    }
    if (DUI::SmartComponent* container = mRoot->FindChild(PartName("Slot ", slot, " View"), true))
    {
        // Only a built part holds GL resources. A blocking call into the GL
        // thread can deadlock when several editors share JUCE's render thread
        // (it waits for the message thread on another context's frame), so a
        // slot that was never built in this editor skips it.
        juce::OpenGLContext* context = mRoot->GetOpenGLContext();
        if (part.mBuilder && context != nullptr && context->isAttached() && mRoot->isShowing())
            context->executeOnGLThread([container](juce::OpenGLContext&) { container->OpenGLContextClosing(); },
                                       true);
        part.mBuilder.reset();
        container->ClearRelativeChildren();
    }
}

void ControllerEditor::UnloadAllParts(bool unload)
{
    for (uint32_t slot = 1; slot < mParts.size(); ++slot)
        if (mParts[slot].mBuilder)
        {
            mController.GetSlot(slot).mInterfaceName.clear();
            if (unload)
                UnloadSlotGui(slot);
            else if (mRoot != nullptr)
            {
                TakeDownPart(slot);
                mController.SetSlotGuiVisible(slot, false);
            }
        }
}

bool ControllerEditor::IsPartPageShown(uint32_t slot) const
{
    if (mRoot == nullptr || slot == 0 || slot >= mParts.size())
        return false;
    const DUI::SmartComponent* container = mRoot->FindChild(PartName("Slot ", slot, " View"), true);
    return container != nullptr && container->isVisible();
}

void ControllerEditor::RaiseSlotEdited(int32_t part)
{
    if (mRoot)
        mRoot->mCurrentSlotEdited(part);
}

void ControllerEditor::ShowInstrumentSplash(const std::string& displayName)
{
    if (mRoot)
        mRoot->SetCurrentGuiVariation(displayName);
}

void ControllerEditor::RaiseSlotLoaded()
{
    if (mRoot)
        mRoot->mSlotLoaded();
}

void ControllerEditor::RaiseAudioSettingsEnabled(bool enabled)
{
    if (mRoot)
        mRoot->mSetAudioSettingsEnabled(enabled ? 1 : 0);
}

void ControllerEditor::RaiseGuiBuildInvalid()
{
    if (mRoot)
        mRoot->mCurrentGuiBuildInvalid();
}

void ControllerEditor::OpenAbout()
{
    if (mView != nullptr)
        mView->OpenAbout();
}

void ControllerEditor::SetGuiResolution(const std::string& name)
{
    // The builder tells its resolution listeners, the host window among them.
    if (mBuilder != nullptr)
        mBuilder->SetResolution(name);
}

void ControllerEditor::SetAntiAliasing(bool on)
{
    if (mRoot)
        mRoot->SetAntiAliasing(on);
}

void ControllerEditor::SetFrameLimit(int32_t framesPerSecond)
{
    if (mRoot)
        mRoot->SetFrameLimit(framesPerSecond);
}

bool ControllerEditor::ShowSampleRateWarning()
{
    if (mBuilder == nullptr)
        return false;
    auto* popup = dynamic_cast<JuceQuarvinLib::MessagePopup*>(mBuilder->FindWidget(JuceQuarvinLib::Names::Shared::kMessagePopup));
    if (popup == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + JuceQuarvinLib::Names::Shared::kMessagePopup + " not found");
    popup->Reset();
    popup->SetTitle("Warning");
    popup->SetMessage("This audio engine doesn't support sample rates higher than 96kHz. The sound can be degraded.");
    popup->SetButton(0, "Ok", [] { return true; }, true, true);
    popup->OpenComponent({});
    return true;
}

void InstallControllerEditor()
{
    SetControllerEditorFactory(
        [](BaseController& controller) -> std::unique_ptr<IControllerEditor>
        { return std::make_unique<ControllerEditor>(controller); });
    SetSharedGuiRelease(&ReleaseSharedGui);
}

void ReleaseSharedGui()
{
    // An editor kept by a controller that never terminated still paints with them.
    if (sLiveEditors.load() != 0)
        return;
    JuceQuarvinLib::ALookAndFeel::UninstallDefault();
    JuceQuarvinLib::ALookAndFeel::DestroyInstance();
    JuceQuarvinLib::QuarvinImageManager::DestroyInstance();
}

}  // namespace Quarvin::WrapperLib
