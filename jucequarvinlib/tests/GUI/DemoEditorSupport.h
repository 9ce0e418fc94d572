#pragma once

// What the tests that build the demo's whole interface over the product's
// controller share.

#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"

#include "GUI/ControllerEditor.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedViewComp.h"
#include "Preset/PresetData.h"
#include "Preset/PresetTables.h"
#include "PresetDB/PresetBrowserModel.h"
#include "Store/SoundStoreInstall.h"
#include "TestSupport.h"
#include "VST3/MessageThread.h"
#include "VST3/PresetManager.h"

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace Quarvin::WrapperLib::Testing
{

// The main interface needs the demo's pictures, fonts and local presets beside its files.
inline void CopyResourceFolders()
{
    namespace fs = std::filesystem;
    for (const char* folder : {"images", "fonts", "gui_xml", "Samples", "LocalPresets"})
    {
        const fs::path from = fs::path(SOLVANE_RESOURCES_DIR) / folder;
        const fs::path to = TestRoot() / "resources" / folder;
        if (fs::exists(from) && !fs::exists(to))
            fs::copy(from, to, fs::copy_options::recursive);
    }
    // The maker's shared pictures lie beside the resources, as in the bundle;
    // copied over any earlier copy, so a changed picture is the one tested.
    const fs::path shared = fs::path(SOLVANE_RESOURCES_DIR).parent_path() / "Shared";
    if (fs::exists(shared))
        fs::copy(shared, TestRoot() / "Shared", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The icon and text fonts come from Debian packages, as in the bundle.
    fs::copy(fs::path(SOLVANE_PACKAGED_FONTS_DIR) / "fonts", TestRoot() / "resources" / "fonts",
             fs::copy_options::recursive | fs::copy_options::skip_existing);
}

// The product's controller asks for the store as its preset browser, and the
// demo's store page refuses to be built without one.
struct StoreController : TestController
{
    bool IsSoundStoreEnabled() const override { return true; }
};

inline ControllerPtr MakeStoreController()
{
    Quarvin::JuceQuarvinLib::InstallSoundStore();
    // The copied resources lead again: a test before may have pointed the
    // resources folder at the source tree.
    Quarvin::Resources::GetInstance()->AddNewResourcesPath((TestRoot() / "resources").string() + "/");
    ControllerPtr c(new StoreController());
    c->initialize(nullptr);
    return c;
}

// A two-part sound of the host instrument: part 1 plays that instrument,
// part 2 the demo's own.
inline Quarvin::JuceQuarvinLib::PresetData TwoPartSound(int32_t first, const std::string& name)
{
    namespace J = Quarvin::JuceQuarvinLib;
    J::PresetData preset;
    preset.mId.mInstrumentId = J::kHostInstrumentId;
    preset.mId.mMode = 1;
    preset.mId.mName = name;
    preset.mId.mPackName = "Tests";
    for (const int32_t instrument : {first, J::kOwnInstrumentId})
    {
        J::PresetDataId part;
        part.mInstrumentId = instrument;
        part.mName = name;
        preset.mChildren.push_back(part);
    }
    return preset;
}

// The product's editor made by the host's call, released at the end; the
// next tests get the editor factory they had.
struct EditorViewOf
{
    explicit EditorViewOf(BaseController& controller)
    {
        const ControllerEditorFactory previous = GetControllerEditorFactory();
        InstallControllerEditor();
        view = controller.createView(Steinberg::Vst::ViewType::kEditor);
        SetControllerEditorFactory(previous);
    }
    ~EditorViewOf()
    {
        if (view != nullptr)
            view->release();
    }
    EditorViewOf(const EditorViewOf&) = delete;
    EditorViewOf& operator=(const EditorViewOf&) = delete;
    Steinberg::IPlugView* view = nullptr;
};

// Puts the interface back at 100 % however a test ends: the image manager's
// size is the whole process's.
struct ResolutionBackAtEnd
{
    ControllerEditor& editor;
    ~ResolutionBackAtEnd()
    {
        try
        {
            editor.SetGuiResolution("100%");
        }
        catch (const std::exception& error)
        {
            ADD_FAILURE() << "back at 100 %: " << error.what();
        }
    }
};

// The demo's main interface over the store controller, built as the editor
// builds it and shown in a window of its own, the first start's welcome
// answered. Steps apart, so a fixture can prepare between them; each step
// asserts, so call it under ASSERT_NO_FATAL_FAILURE.
class DemoMainEditorFixture : public ::testing::Test
{
protected:
    void TearDown() override
    {
        StopPlaying();
        opened.reset();
        if (root != nullptr)
            root->removeFromDesktop();
        root = nullptr;
        editor.reset();
        access.reset();
    }

    // The controller processes blocks of 256 frames at 48 kHz, as a host
    // that plays, until StopPlaying or the end of the test.
    void StartPlaying()
    {
        Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 256, 48000.};
        ASSERT_EQ(c->setupProcessing(setup), Steinberg::kResultOk);
        ASSERT_EQ(c->setActive(true), Steinberg::kResultOk);
        c->setProcessing(true);
        playing = true;
    }
    void StopPlaying()
    {
        if (playing && c)
        {
            c->setProcessing(false);
            c->setActive(false);
        }
        playing = false;
    }

    void MakeDemoController()
    {
        CopyResourceFolders();
        c = MakeStoreController();
    }
    void HoldMessageThread()
    {
        if (!access)
            access = std::make_unique<ScopedMessageThreadAccess>();
    }
    // The preset browser has listed the sounds written before, the message
    // thread held after: the browser's set-up may ask that thread for work.
    void SettlePresetBrowser()
    {
        ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([this] { return c->CheckPresetBrowser().IsSetupSettled(); }, 10000));
        HoldMessageThread();
        ASSERT_NO_THROW(c->CheckPresetBrowser().WaitForSetup());
        c->GetPresetBrowser()->ProcessDatabaseChanges();
    }
    // Every element of the description is built: none is left out unknown.
    void BuildMainEditor(BaseController& controller)
    {
        HoldMessageThread();
        editor = std::make_unique<ControllerEditor>(controller);
        const bool built = editor->LoadGuiDescription(false);
        for (const auto& skipped : editor->GetBuilder()->GetSkippedElements())
            ADD_FAILURE() << "left out: " << skipped;
        ASSERT_TRUE(built) << editor->GetBuilder()->GetLastError();
    }
    void BuildMainEditor() { BuildMainEditor(*c); }
    void BuildPartPage(const std::string& part)
    {
        ASSERT_TRUE(editor->BuildSlotGui(1, part, false))
            << (editor->GetSlotBuilder(1) ? editor->GetSlotBuilder(1)->GetLastError() : std::string());
    }
    void ShowMainEditor()
    {
        root = editor->GetRootView();
        root->addToDesktop(0);
        root->setVisible(true);
        ASSERT_NE(root->getPeer(), nullptr);
        // The welcome of a first start stands over the page until it is answered.
        if (auto& welcome = Widget("First Start MessagePopup"); welcome.isVisible())
            welcome.CloseComponent({});
    }
    void OpenMainEditor()
    {
        MakeDemoController();
        ASSERT_NO_FATAL_FAILURE(BuildMainEditor());
        ASSERT_NO_FATAL_FAILURE(ShowMainEditor());
    }
    // The editor the host opens instead, on a sound whose part 1 plays the FM
    // instrument; with waitForPartPage, once that part's page is built.
    void OpenHostEditorOnFmSound(const Quarvin::JuceQuarvinLib::PresetData& preset, bool waitForPartPage)
    {
        ASSERT_TRUE(c->GetPluginPresetManager()->Load(preset, 0));
        ASSERT_EQ(c->GetSlot(1).mInstrumentName, "Solvane FM");
        opened = std::make_unique<EditorViewOf>(*c);
        ASSERT_NE(opened->view, nullptr);
        hostEditor = dynamic_cast<ControllerEditor*>(c->GetEditor());
        ASSERT_NE(hostEditor, nullptr);
        if (!waitForPartPage)
            return;
        ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil(
            [this] { return c->GetSlot(1).mInterfaceName == "Solvane FM" && hostEditor->GetSlotBuilder(1) != nullptr; },
            4000));
        // Part 1's page comes with the open itself; the hidden part 2's page
        // follows after its splash: the editor stands whole, as a user finds it.
        ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil(
            [this] { return c->GetSlot(2).mInterfaceName == c->GetSlot(2).mInstrumentName; }, 4000));
    }

    Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent& Widget(const char* name)
    {
        Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent* widget = editor->GetBuilder()->FindWidget(name);
        if (widget == nullptr)
            throw std::runtime_error(std::string("no widget ") + name);
        return *widget;
    }
    // A pointer event at a point of the editor's window, as the window system sends it.
    void Send(juce::Point<float> at, bool held)
    {
        SendTo(*root->getPeer(), at, held);
    }
    void SendTo(juce::ComponentPeer& peer, juce::Point<float> at, bool held)
    {
        time += 20;
        peer.handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at,
                              held ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                              juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                              time);
    }
    // A press and release at the widget's centre, sent to the window that shows it.
    void Click(juce::Component& widget)
    {
        juce::ComponentPeer* peer = widget.getPeer();
        ASSERT_NE(peer, nullptr) << widget.getName();
        const auto at = peer->getComponent().getLocalPoint(&widget, widget.getLocalBounds().getCentre()).toFloat();
        SendTo(*peer, at, false);
        SendTo(*peer, at, true);
        SendTo(*peer, at, false);
    }

    ControllerPtr c;
    bool playing = false;
    std::unique_ptr<ScopedMessageThreadAccess> access;
    std::unique_ptr<ControllerEditor> editor;
    JucedViewComp* root = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
    std::unique_ptr<EditorViewOf> opened;
    ControllerEditor* hostEditor = nullptr;
};

// Handles every message posted so far: a marker posted last runs after them.
inline void HandleWhatIsPosted()
{
    auto handled = std::make_shared<bool>(false);
    juce::MessageManager::callAsync([handled] { *handled = true; });
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([handled] { return *handled; }, 4000));
}

} // namespace Quarvin::WrapperLib::Testing
