// A part's page inside the demo's main interface: built into its container
// with its toolbar in the part strip, and taken out again with everything
// that tied it to the main interface.
#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"
#include "DemoEditorSupport.h"

#include "DeclarativeUI/DebugWindow.h"
#include "DeclarativeUI/Signals.h"
#include "GUI/ControllerEditor.h"
#include "QuarvinProcessor/ProcessDataManager.h"
#include "VST3/ControllerActions.h"
#include "VST3/MessageThread.h"
#include "VST3/ControllerTables.h"
#include "actions/OutputHWDisplay.h"
#include "GUI/JucedBaseView.h"
#include "UIControls/Messages/MessageManager.h"
#include "UIControls/Messages/TooltipManagers.h"
#include "Params/ParamValue.h"
#include "VST3/UndoSystem.h"
#include "TestSupport.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedViewComp.h"
#include "Samples/ControllerSamples.h"
#include "Samples/SamplesManager.h"
#include "Store/SoundStoreInstall.h"
#include "Images/QuarvinImageManager.h"
#include "UISliders/ISlider.h"
#include "UIControls/Layout/DynaList.h"
#include "UIControls/Lists/SCList.h"
#include "UISliders/FeatureTags.h"
#include "UISliders/SliderFeatures.h"
#include "UISliders/SoftKnob.h"
#include "LookAndFeel/ALookAndFeel.h"
#include "Drawables/ADrawable.h"
#include "UIActions/SlidingTabbedGroup.h"
#include "UIActions/SignalDispatcher.h"
#include "UIActions/Animation/ComponentFlasher.h"
#include "UISamples/Markers/SampleMarker.h"
#include "UISamples/Ruler/ZoomRuler.h"
#include "UISamples/Waveform/SampleWaveformViewer.h"
#include "UISpecial/Indicators/Spinner.h"
#include "UICurves/Mseg/MsegPresetBrowser.h"
#include "UICurves/Mseg/MsegRegenDrawingFeature.h"
#include "UICurves/Points/DraggablePoint.h"
#include "UICurves/Rulers/TimeRuler.h"
#include "UICurves/Mseg/BasicMultiPointEnvelopEditor.h"
#include "UISpecial/Histogram/Histogram.h"
#include "Widgets/Button.h"
#include "Widgets/Combobox.h"
#include "Widgets/MessagePopup.h"
#include "Interfaces/SpinLockedFloatBuffer.h"
#include "UIMeters/Scope/Oscilloscope.h"
#include "basictools/tests/ScopedEnv.h"
#include "Browser/PresetToolbar.h"
#include "PresetDB/PresetBrowserModel.h"
#include "StandaloneLink/StandaloneHostLink.h"
#include "Widgets/Slider.h"
#include "Widgets/FileNavigator.h"
#include "Projects/ProjectList.h"
#include "Playlists/PlaylistComponent.h"
#include "Widgets/OpenGLRendered.h"
#include "Widgets/TextBox.h"
#include "UIMidiViews/Macros/MacroContentPanel.h"
#include "UIMidiViews/Macros/ParamSelector.h"
#include "UIMidiViews/Toolbar/QuarvinToolbarMidiConfig.h"
#include "UIControls/Messages/LoggerOutputView.h"
#include "UIEffects/Filter/MultiModeBiquadScreen.h"
#include "UIEffects/Cables/CableManager.h"
#include "Widgets/SampleMissingPopup.h"
#include "xml_tools.h"
#include "VST3/VST2/FstInclude.h"
#include "VST3/VST2/NKSHostNotifier.h"
#include "../../../wrapperlib/tests/Support/ErrorLogCapture.h"
#include "../Widgets/WidgetTestSupport.h"
#include "HostWindowTestX11.h"
#include "Widgets/Slider.h"

#include <gtest/gtest.h>

#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivsthostapplication.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include "Preset/PresetTables.h"
#include "VST3/PresetManager.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using Quarvin::JuceQuarvinLib::Button;
using Quarvin::JuceQuarvinLib::Combobox;

namespace
{

TEST(ControllerEditorParts, PartPageComesAndGoesWithItsTiesToTheMainInterface)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    const std::string part = c->GetSlot(1).mInstrumentName;
    if (part.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    JucedViewComp* root = editor.GetRootView();
    SmartComponent* container = root->FindChild("Slot 1 View", true);
    SmartComponent* strip = editor.GetBuilder()->FindWidget("Slot 1 Toolbar_Specific");
    ASSERT_NE(container, nullptr);
    ASSERT_NE(strip, nullptr);

    // Built at the scale 1 with its images kept; the interface's scale comes
    // back afterwards and the part's builder takes it.
    root->GetRenderContext().sizeFactor = 0.75f;
    {
        // The part's instrument name gives a resources folder of its own.
        ErrorLogCapture log({"init"}, "notice");
        ASSERT_TRUE(editor.BuildSlotGui(1, part, true))
            << (editor.GetSlotBuilder(1) ? editor.GetSlotBuilder(1)->GetLastError() : std::string());
        EXPECT_TRUE(log.Logged("[BuildUI Slot] Tonehall : instrument_resources_path : ")) << log.Text();
        EXPECT_TRUE(log.Logged("/" + part + "/resources")) << log.Text();
    }
    EXPECT_FLOAT_EQ(root->GetRenderContext().sizeFactor.load(), 0.75f);
    EXPECT_FLOAT_EQ(editor.GetSlotBuilder(1)->GetGlobalScale(), 0.75f);
    EXPECT_TRUE(editor.GetSlotBuilder(1)->GetShared().hosted) << "built inside the main interface";
    EXPECT_EQ(editor.GetSlotBuilder(1)->GetShared().numericConstants.at("__HOSTED__"), 1.0);
    EXPECT_FALSE(Quarvin::JuceQuarvinLib::QuarvinImageManager::GetInstance()->IsKeepingLoadedImages());
    EXPECT_EQ(Quarvin::JuceQuarvinLib::QuarvinImageManager::GetInstance()->GetKeptImageCount(), 0u);
    EXPECT_NE(dynamic_cast<Quarvin::JuceQuarvinLib::BaseViewOpenGLAdapter*>(container->FindChild("Slot 1 View Comp")),
              nullptr);
    EXPECT_NE(strip->FindChild("Toolbar_Specific"), nullptr);
    EXPECT_TRUE(c->IsSlotGuiVisible(1));

    // Building again replaces the part's page.
    ASSERT_TRUE(editor.BuildSlotGui(1, part, false));
    EXPECT_EQ(container->GetRelativeChildren().size(), 1u);
    EXPECT_EQ(strip->GetRelativeChildren().size(), 1u);
    // A root signal that reaches into the part.
    SmartComponent* accent = editor.GetSlotBuilder(1)->FindWidget("Part Accent");
    ASSERT_NE(accent, nullptr);
    ASSERT_TRUE(SignalConnector(root, accent).Connect("SlotLoaded", "SetEnabledVoid"));
    const Slots* accentSlots = accent;

    // A picture of the main interface, which outlives the part's.
    SmartComponent* pictured = nullptr;
    for (const auto& [name, component] : editor.GetBuilder()->GetShared().namedComponents)
        if (component != nullptr && component->HasImage("bg-image") &&
            !Quarvin::JuceQuarvinLib::QuarvinImageManager::IsSvgFile(component->GetImageName("bg-image")) &&
            component->GetImage("bg-image").isValid())
        {
            pictured = component;
            break;
        }
    ASSERT_NE(pictured, nullptr);
    // A drawing of the interface's, changed on disk while it is cached.
    auto* images = Quarvin::JuceQuarvinLib::QuarvinImageManager::GetInstance();
    const auto drawingFile = TestRoot() / "resources" / "images" / "unload-probe.svg";
    struct RemovedAtEnd
    {
        std::filesystem::path path;
        ~RemovedAtEnd()
        {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    } removedAtEnd{drawingFile};
    const auto drawWidth = [&](int width) {
        std::ofstream(drawingFile) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width
                                   << "\" height=\"8\"><rect width=\"" << width << "\" height=\"8\"/></svg>";
    };
    const auto drawnWidth = [&] {
        juce::Drawable* drawing = images->GetDrawable("images/unload-probe.svg");
        return drawing != nullptr ? drawing->getDrawableBounds().getWidth() : -1.f;
    };
    drawWidth(10);
    ASSERT_FLOAT_EQ(drawnWidth(), 10.f);
    drawWidth(20);
    ASSERT_FLOAT_EQ(drawnWidth(), 10.f) << "read once";

    editor.UnloadSlotGui(1);
    EXPECT_FALSE(images->GetImage(pictured->GetImageName("bg-image")).isValid()) << "the caches are emptied";
    EXPECT_FLOAT_EQ(drawnWidth(), 20.f) << "the drawings too";
    EXPECT_TRUE(pictured->GetImage("bg-image").isValid()) << "a widget left reads its picture again";
    EXPECT_TRUE(container->GetRelativeChildren().empty());
    EXPECT_EQ(strip->FindChild("Toolbar_Specific"), nullptr);
    EXPECT_EQ(editor.GetSlotBuilder(1), nullptr);
    EXPECT_FALSE(c->IsSlotGuiVisible(1));
    for (const auto& [key, connection] : root->GetConnections())
        EXPECT_NE(key.destination, accentSlots) << key.signalName;
    root->mSlotLoaded();
}

// The name of the component's parent when it is deleted.
struct ParentAtDeletion : juce::ComponentListener
{
    explicit ParentAtDeletion(juce::Component& component) : watched(&component) { component.addComponentListener(this); }
    ~ParentAtDeletion() override
    {
        if (watched != nullptr)
            watched->removeComponentListener(this);
    }
    void componentBeingDeleted(juce::Component& component) override
    {
        if (const juce::Component* parent = component.getParentComponent())
            name = parent->getName().toStdString();
    }
    juce::Component::SafePointer<juce::Component> watched;
    std::string name;
};

// Each demo part colours the main page's close button of its page, which
// folds the page away until its tab opens it again; its settings panel shows
// in the PLAY panel while the page is built and leaves with it, back in its
// holder of the part's file.
TEST(ControllerEditorParts, ThePartsCloseButtonAndSettingsPanelOnTheMainPage)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    if (c->GetSlot(1).mInstrumentName.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    JucedUIBuilder& main = *editor.GetBuilder();
    const auto click = [](SmartComponent& widget) {
        const auto centre = widget.getLocalBounds().getCentre().toFloat();
        widget.mouseDown(WidgetTests::MouseAt(widget, centre));
        widget.mouseUp(WidgetTests::MouseAt(widget, centre));
    };
    for (const auto& [slot, accent] : {std::pair<uint32_t, uint32_t>{1u, 0xFFE8A33Du}, {2u, 0xFF2EC4B6u}})
    {
        SCOPED_TRACE(slot);
        const std::string n = std::to_string(slot);
        auto* close = dynamic_cast<Button*>(main.FindWidget("Close Instrument View " + n));
        SmartComponent* place = main.FindWidget("Settings Slot " + n + " Content");
        ASSERT_NE(close, nullptr);
        ASSERT_NE(place, nullptr);
        ASSERT_TRUE(editor.BuildSlotGui(slot, c->GetSlot(slot).mInstrumentName, false));
        EXPECT_TRUE(close->HasCustomColours());
        EXPECT_EQ(close->GetCurrentTextColour(), 0xFF15161Au);
        EXPECT_EQ(close->GetCurrentBackground(), accent);
        EXPECT_TRUE(close->isOpaque());

        juce::Component::SafePointer<juce::Component> panel(place->FindChild("settingsPanel"));
        ASSERT_NE(panel.getComponent(), nullptr) << "the part's settings are in the PLAY panel";
        ParentAtDeletion panelHome(*panel);
        EXPECT_EQ(panel->getPosition(), juce::Point<int>(0, 0));
        SmartComponent* transpose = editor.GetSlotBuilder(slot)->FindWidget("Part " + n + " Settings Transpose");
        ASSERT_NE(transpose, nullptr);
        EXPECT_TRUE(place->isParentOf(transpose));

        // The tab shows the page, the close button folds it away, the tab brings it back.
        SmartComponent* tab = main.FindWidget("Part " + n + " Tab");
        SmartComponent* view = editor.GetRootView()->FindChild("Slot " + n + " View", true);
        ASSERT_NE(tab, nullptr);
        ASSERT_NE(view, nullptr);
        click(*tab);
        ASSERT_TRUE(view->isVisible());
        click(*close);
        EXPECT_FALSE(view->isVisible());
        click(*tab);
        EXPECT_TRUE(view->isVisible());

        editor.UnloadSlotGui(slot);
        EXPECT_EQ(panel.getComponent(), nullptr) << "moved back and gone with the page";
        EXPECT_EQ(panelHome.name, "Settings_Content");
        EXPECT_EQ(place->getNumChildComponents(), 0);
        EXPECT_TRUE(place->GetRelativeChildren().empty());
    }
}

// Counts the edits of one parameter made through the interface's
// controllers (the refresh after a build and the host's changes are not).
struct FilterWriteCounter : IParamListener
{
    void OnParamChanged(uint32_t, const ParamValue&, ParamChangeOrigin origin) override
    {
        writes += origin >= kFirstSourceId ? 1 : 0;
    }
    int writes = 0;
};

// Takes the "IntChanged" of an action.
class FilterRowTaker : public ISmartComponentListener, public Slots
{
public:
    FilterRowTaker() : ISmartComponentListener("Taker")
    {
        RegisterSlot<void(int)>("int", e_void_int, [this](int v) { taken.push_back(v); });
    }
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    std::vector<int> taken;
};

// The catalogue's organ gets room below its tone hall on its part page; any
// other instrument's page, a name that only starts alike included, does not.
TEST(ControllerEditorParts, OnlyThePaddedOrgansPartPageGetsTheToneHallPadding)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    const std::string part = c->GetSlot(1).mInstrumentName;
    if (part.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    std::string page;
    {
        std::string path;
        ASSERT_TRUE(Quarvin::Resources::GetInstance()->FindFile(part + "_gui.xml", path, false));
        std::ifstream in(path);
        ASSERT_TRUE(in.good());
        page.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const JuceTestSupport::TempFolder folder;
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    struct Case
    {
        std::string instrument;
        uint32_t slot;
        bool padded;
    };
    for (const Case& test : {Case{kPaddedInstrumentName, 1, true}, Case{kPaddedInstrumentName, 2, true},
                             Case{std::string(kPaddedInstrumentName) + "2", 1, false}, Case{part, 1, false}})
    {
        SCOPED_TRACE(test.instrument + " in part " + std::to_string(test.slot));
        folder.Write(test.instrument + "_gui.xml", page);
        Quarvin::Resources::GetInstance()->AddNewResourcesPath(folder.Path());
        ASSERT_TRUE(editor.BuildSlotGui(test.slot, test.instrument, false))
            << editor.GetSlotBuilder(test.slot)->GetLastError();
        const auto& constants = editor.GetSlotBuilder(test.slot)->GetShared().numericConstants;
        const auto padding = constants.find("TONE_HALL_BOTTOM_PADDING");
        ASSERT_EQ(padding != constants.end(), test.padded);
        if (test.padded)
            EXPECT_EQ(padding->second, 30.0);
    }
}

// A part's bottom toolbar goes to its place in the main page's footer and the
// part's message area shows in that footer; unloaded, both go back to the part.
TEST(ControllerEditorParts, ThePartsBottomToolbarAndMessagesShowInTheMainFooter)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    std::ofstream(TestRoot() / "resources" / "Footer Test Part_gui.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rootnode>\n"
           "  <sharedcomponents>\n"
           "    <messagemanager parent=\"Part Panel\" x=\"400\" y=\"6\" w=\"200\" h=\"20\" text-color=\"FFBCC1CC\"\n"
           "                    fontsize=\"11\" text-justify=\"l\" popup-active=\"0\"/>\n"
           "  </sharedcomponents>\n"
           "  <components x=\"0\" y=\"0\" w=\"760\" h=\"340\">\n"
           "    <smartcomponent title=\"bottomtoolbarfile\" x=\"0\" y=\"0\" w=\"300\" h=\"30\" hide=\"1\">\n"
           "      <smartcomponent title=\"Toolbar_bottom_BG\" x=\"0\" y=\"0\" w=\"300\" h=\"30\">\n"
           "        <smartcomponent title=\"Toolbar_bottom_Specific\" x=\"12\" y=\"3\" w=\"121\" h=\"24\"/>\n"
           "      </smartcomponent>\n    </smartcomponent>\n"
           "    <smartcomponent title=\"Part Panel\" x=\"0\" y=\"40\" w=\"760\" h=\"300\"/>\n"
           "  </components>\n</rootnode>\n";
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    SmartComponent* placed = editor.GetBuilder()->FindWidget("Slot 1 Toolbar_bottom_Specific");
    SmartComponent* footed = editor.GetBuilder()->FindWidget("Toolbar_bottom_BG");
    ASSERT_NE(placed, nullptr);
    ASSERT_NE(footed, nullptr);
    SmartComponent& place = *placed;
    SmartComponent& footer = *footed;
    const int emptyFooter = footer.getNumChildComponents();

    editor.BuildSlotGui(1, "Footer Test Part", false);
    UIBuilder* part = editor.GetSlotBuilder(1);
    ASSERT_NE(part, nullptr);
    SmartComponent* bar = part->FindWidget("Toolbar_bottom_Specific");
    SmartComponent* messages = part->FindWidget("Message Manager");
    ASSERT_NE(bar, nullptr) << part->GetLastError();
    ASSERT_NE(messages, nullptr) << part->GetLastError();
    EXPECT_EQ(bar->getParentComponent(), &place);
    EXPECT_EQ(place.getWidth(), 120) << "one pixel narrower than the toolbar";
    EXPECT_EQ(bar->getX(), 0);
    EXPECT_EQ(messages->getParentComponent(), &footer);
    EXPECT_TRUE(messages->isVisible());
    EXPECT_EQ(messages->getBounds(), juce::Rectangle<int>(400, 6, 200, 20)) << "where the part placed it";

    editor.UnloadSlotGui(1);
    EXPECT_EQ(footer.getNumChildComponents(), emptyFooter);
    EXPECT_EQ(place.getNumChildComponents(), 0);
}

// A multi preset that names the catalogue's organ for part 1 puts it there:
// the editor opened over it shows the organ's page, which keeps its foot free
// for the main page's footer, where the organ's bottom toolbar and its
// messages show; a preset of the own parts takes them back.
TEST(ControllerEditorParts, AMultiPresetNamingTheOrganShowsItsPaddedPageAndFooter)
{
    namespace J = Quarvin::JuceQuarvinLib;
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    if (c->GetSlot(1).mInstrumentName.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    J::PresetData organPreset = TwoPartSound(J::kOrganInstrumentId, "Organ Layer");
    organPreset.mValues["_Slot1_osc1_wave"] = 0.f;
    organPreset.mValues["_Slot1_drawbar_2"] = 0.8f;
    ASSERT_TRUE(c->GetPluginPresetManager()->Load(organPreset, 0));
    EXPECT_EQ(c->GetSlot(1).mInstrumentName, kPaddedInstrumentName);
    uint32_t drawbar = kInvalidParamId;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(1, "drawbar_2", drawbar));
    EXPECT_FLOAT_EQ(c->GetParamValue(drawbar), 0.8f) << "the organ plays the preset's drawbars";

    const EditorViewOf opened(*c);
    ASSERT_NE(opened.view, nullptr);
    auto* editor = dynamic_cast<ControllerEditor*>(c->GetEditor());
    ASSERT_NE(editor, nullptr);
    SmartComponent* footer = editor->GetBuilder()->FindWidget("Toolbar_bottom_BG");
    SmartComponent* place = editor->GetBuilder()->FindWidget("Slot 1 Toolbar_bottom_Specific");
    ASSERT_NE(footer, nullptr);
    ASSERT_NE(place, nullptr);
    // Empty, the footer holds the parts' places only.
    const int emptyFooter = 2;
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil(
        [&] { return c->GetSlot(1).mInterfaceName == kPaddedInstrumentName && editor->GetSlotBuilder(1) != nullptr; },
        4000));
    UIBuilder* organ = editor->GetSlotBuilder(1);
    EXPECT_EQ(organ->GetLastError(), "");
    EXPECT_EQ(organ->GetUnreadAttributes(), std::vector<std::string>());
    const auto& constants = organ->GetShared().numericConstants;
    ASSERT_EQ(constants.count("TONE_HALL_BOTTOM_PADDING"), 1u);
    EXPECT_EQ(constants.at("TONE_HALL_BOTTOM_PADDING"), 30.0);
    SmartComponent* hall = organ->FindWidget("Tone Hall");
    SmartComponent* container = editor->GetRootView()->FindChild("Slot 1 View", true);
    ASSERT_NE(hall, nullptr);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(hall->getBottom(), 340 - 12 - 30);
    EXPECT_LE(container->getY() + hall->getBottom(), footer->getY()) << "the tone hall ends above the footer";

    SmartComponent* bar = organ->FindWidget("Toolbar_bottom_Specific");
    auto* messages = dynamic_cast<J::MessageManager*>(organ->FindWidget("Message Manager"));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(messages, nullptr);
    EXPECT_EQ(bar->getParentComponent(), place);
    EXPECT_EQ(messages->getParentComponent(), footer);
    EXPECT_TRUE(messages->isVisible());
    // The bottom toolbar's control names itself in the organ's line, in the footer.
    SmartComponent* vibrato = organ->FindWidget("Organ Vibrato");
    ASSERT_NE(vibrato, nullptr);
    const auto centre = WidgetTests::MouseAt(*vibrato, vibrato->getLocalBounds().getCentre().toFloat());
    vibrato->mouseEnter(centre);
    vibrato->mouseMove(centre);
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil(
        [&] { return !messages->GetNotificationLine().GetText().empty(); }, 4000));
    vibrato->mouseExit(WidgetTests::MouseAt(*vibrato, {0.0f, 0.0f}));

    // The own parts again: the organ's pieces go back to its page, which goes.
    ASSERT_TRUE(c->GetPluginPresetManager()->Load(TwoPartSound(J::kOwnInstrumentId, "Own Parts"), 0));
    EXPECT_EQ(c->GetSlot(1).mInstrumentName, "Solvane X3 Part1");
    EXPECT_EQ(editor->GetSlotBuilder(1), nullptr);
    EXPECT_EQ(footer->getNumChildComponents(), emptyFooter);
    EXPECT_EQ(place->getNumChildComponents(), 0);
}

// The part page's message popup (the sample and preset browsers' questions)
// reads as large as the main interface's: title, message and buttons.
TEST(ControllerEditorParts, ThePartsMessagePopupReadsAsLargeAsTheMainOne)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    const std::string part = c->GetSlot(1).mInstrumentName;
    if (part.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    ASSERT_TRUE(editor.BuildSlotGui(1, part, true));
    SmartComponent* main = editor.GetBuilder()->FindWidget("MessagePopup");
    SmartComponent* own = editor.GetSlotBuilder(1)->FindWidget("MessagePopup");
    ASSERT_NE(main, nullptr);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(main, own);
    for (const char* name :
         {"MessagePopup Title", "MessagePopup Message", "MessagePopup Buttons 1", "MessagePopup Buttons 2"})
    {
        SmartComponent* mainPart = main->FindChild(name, true);
        SmartComponent* ownPart = own->FindChild(name, true);
        ASSERT_NE(mainPart, nullptr) << name;
        ASSERT_NE(ownPart, nullptr) << name;
        EXPECT_GE(ownPart->GetFontSize(), mainPart->GetFontSize()) << name;
    }
    editor.UnloadSlotGui(1);
}

// The part's filter row: a converter bound to the filter type lights the
// button of the mode; a press sets the mode through the converter, which
// does not hear its own write, and then shows it on demand.
TEST(ControllerEditorParts, FilterRowLightsTheModeAndAPressSetsItOnce)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    const std::string part = c->GetSlot(1).mInstrumentName;
    uint32_t filter = kInvalidParamId;
    if (part.empty() || !c->GetParamDescProxy().FindParamId(1, "filter_type", filter))
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ASSERT_TRUE(c->PerformEdit(kOriginInternal, filter, ParamValue(0.5f)));
    FilterWriteCounter counter;
    c->FindParameterQuiet(filter)->AddListener(&counter);
    struct Unlisten
    {
        BaseParameter* p;
        FilterWriteCounter* l;
        ~Unlisten() { p->RemoveListener(l); }
    } unlisten{c->FindParameterQuiet(filter), &counter};
    ErrorLogCapture errors({"gui"});

    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    ASSERT_TRUE(editor.BuildSlotGui(1, part, false))
        << (editor.GetSlotBuilder(1) ? editor.GetSlotBuilder(1)->GetLastError() : std::string());
    auto* builder = editor.GetSlotBuilder(1);
    std::vector<Button*> row;
    for (const char* name : {"Filter Mode LP", "Filter Mode BP", "Filter Mode HP"})
    {
        row.push_back(dynamic_cast<Button*>(builder->FindWidget(name)));
        ASSERT_NE(row.back(), nullptr) << name;
    }
    const auto lit = [&] {
        std::string shown;
        for (Button* b : row)
            shown += b->GetToggleState() ? '1' : '0';
        return shown;
    };
    // Lighting the row at the build writes nothing back.
    EXPECT_EQ(lit(), "010");
    EXPECT_EQ(counter.writes, 0);

    auto* converter = dynamic_cast<Signals*>(builder->GetShared().namedActions.at("Filter Mode Row"));
    ASSERT_NE(converter, nullptr);
    FilterRowTaker taker;
    ASSERT_TRUE(SignalConnector(converter, &taker).Connect("IntChanged", "int"));

    struct Press
    {
        int index;
        float value;
        const char* shown;
    };
    // A new mode, the same mode pressed again (the button it turned off is lit again).
    for (const Press& press : {Press{2, 1.0f, "001"}, Press{2, 1.0f, "001"}, Press{0, 0.0f, "100"}})
    {
        taker.taken.clear();
        counter.writes = 0;
        Button& button = *row[static_cast<std::size_t>(press.index)];
        const auto centre = button.getLocalBounds().getCentre().toFloat();
        button.mouseDown(WidgetTests::MouseAt(button, centre));
        button.mouseUp(WidgetTests::MouseAt(button, centre));
        EXPECT_FLOAT_EQ(c->FindParameterQuiet(filter)->GetValue().GetFloat(), press.value) << press.index;
        EXPECT_EQ(counter.writes, 1) << press.index;
        EXPECT_EQ(taker.taken, std::vector<int>{press.index});
        EXPECT_EQ(lit(), press.shown);
    }

    // A mode the host sets is shown once and not written back.
    taker.taken.clear();
    counter.writes = 0;
    ASSERT_EQ(c->setParamNormalized(filter, 0.5), Steinberg::kResultOk);
    EXPECT_EQ(taker.taken, std::vector<int>{1});
    EXPECT_EQ(counter.writes, 0);
    EXPECT_EQ(lit(), "010");
    EXPECT_FALSE(errors.Logged("nested")) << errors.Text();
}

// The modulation matrix's depth knobs: a depth of none, which the engine
// does not apply, dims its knob; any depth shows it plain, its ring the
// stronger the further the depth reaches.
TEST(ControllerEditorParts, AModulationDepthOfNoneDimsItsKnob)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    const std::string part = c->GetSlot(1).mInstrumentName;
    uint32_t depth = kInvalidParamId;
    if (part.empty() || !c->GetParamDescProxy().FindParamId(1, "mod_pitch_lfo", depth))
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    ASSERT_TRUE(editor.BuildSlotGui(1, part, false))
        << (editor.GetSlotBuilder(1) ? editor.GetSlotBuilder(1)->GetLastError() : std::string());
    auto* knob = editor.GetSlotBuilder(1)->FindWidget("Mod Src LFO Amount");
    ASSERT_NE(knob, nullptr);
    // The ring low on its left, where no depth reaches, against the knob's middle.
    struct Look
    {
        float contrast;
        int ringAlpha;
    };
    const auto shown = [knob](float value, uint32_t id, BaseController& controller) {
        EXPECT_EQ(controller.setParamNormalized(id, value), Steinberg::kResultOk);
        const juce::Image image = knob->createComponentSnapshot(knob->getLocalBounds(), false, 1.0f);
        const int middle = knob->getWidth() / 2;
        const int offset = juce::roundToInt(0.59f * static_cast<float>(middle));
        const juce::Colour ring = image.getPixelAt(middle - offset, middle + offset);
        return Look{ring.getBrightness() - image.getPixelAt(middle, middle).getBrightness(), ring.getAlpha()};
    };
    const Look none = shown(0.5f, depth, *c);
    const Look some = shown(0.75f, depth, *c);
    const Look most = shown(1.0f, depth, *c);
    EXPECT_LT(none.contrast, some.contrast * 0.6f) << "dimmed at no depth";
    EXPECT_LT(some.ringAlpha, most.ringAlpha) << "the ring stronger further out";
}

// The MSEG window's LENGTH and TO AMP knobs show their value as the main
// page's knobs do: on the right of the knob's centre the value's arc is lit
// near the top of the travel and the track shows near its bottom, at 100 %
// and 200 %.
struct MsegKnobCase
{
    const char* widget;  // the knob the musician drags; its centre is the knob's
    const char* param;
    float radius;        // interface pixels from the centre to the arc
};

class MsegKnobShowsItsValue : public ::testing::TestWithParam<std::tuple<MsegKnobCase, float>>
{
};

TEST_P(MsegKnobShowsItsValue, OnItsArc)
{
    const MsegKnobCase knobCase = std::get<0>(GetParam());
    const float scale = std::get<1>(GetParam());
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    const std::string part = c->GetSlot(1).mInstrumentName;
    uint32_t id = kInvalidParamId;
    if (part.empty() || !c->GetParamDescProxy().FindParamId(1, knobCase.param, id))
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    ASSERT_TRUE(editor.BuildSlotGui(1, part, false))
        << (editor.GetSlotBuilder(1) ? editor.GetSlotBuilder(1)->GetLastError() : std::string());
    UIBuilder& builder = *editor.GetSlotBuilder(1);
    auto* opener = builder.FindWidget("Mseg Edit Button");
    auto* knob = builder.FindWidget(knobCase.widget);
    auto* card = builder.FindWidget("Mseg Card");
    ASSERT_NE(opener, nullptr);
    ASSERT_NE(knob, nullptr);
    ASSERT_NE(card, nullptr);
    const auto centre = opener->getLocalBounds().getCentre().toFloat();
    opener->mouseDown(WidgetTests::MouseAt(*opener, centre));
    opener->mouseUp(WidgetTests::MouseAt(*opener, centre));
    ASSERT_TRUE(builder.FindWidget("Mseg Window")->isVisible());
    const juce::Point<int> middle = card->getLocalPoint(knob, knob->getLocalBounds().getCentre());
    const int r = juce::roundToInt(knobCase.radius) + 4;
    const juce::Rectangle<int> area(middle.x - r, middle.y - r, 2 * r, 2 * r);
    // How vivid a pixel is: the arc's colour is, the track's greys are not.
    const auto vivid = [](juce::Colour colour) { return colour.getSaturation() * colour.getBrightness(); };
    // The most vivid pixel of the arc's ring on the right of the centre, a
    // few rows either side of it.
    const auto ringColour = [&] {
        const juce::Image image = card->createComponentSnapshot(area, false, scale);
        juce::Colour best;
        for (int y = juce::roundToInt((static_cast<float>(r) - 2.0f) * scale);
             y <= juce::roundToInt((static_cast<float>(r) + 2.0f) * scale); ++y)
            for (int x = juce::roundToInt((static_cast<float>(r) + knobCase.radius - 3.0f) * scale);
                 x <= juce::roundToInt((static_cast<float>(r) + knobCase.radius + 3.0f) * scale); ++x)
                if (vivid(image.getPixelAt(x, y)) > vivid(best) || best.isTransparent())
                    best = image.getPixelAt(x, y);
        return best;
    };
    const auto arcAt = [&](float value, bool lit) {
        EXPECT_EQ(c->setParamNormalized(id, value), Steinberg::kResultOk);
        juce::Colour seen;
        JuceTestSupport::PumpMessagesUntil(
            [&] {
                seen = ringColour();
                return (vivid(seen) > 0.3f) == lit;
            },
            4000);
        return seen;
    };
    const juce::Colour low = arcAt(0.1f, false);
    const juce::Colour high = arcAt(0.95f, true);
    EXPECT_GT(vivid(high), 0.3f) << high.toDisplayString(true) << ": no lit arc at the top of the travel";
    EXPECT_LT(vivid(low), 0.15f) << low.toDisplayString(true) << ": the track near the bottom";
}

INSTANTIATE_TEST_SUITE_P(ControllerEditorParts, MsegKnobShowsItsValue,
                         ::testing::Combine(::testing::Values(MsegKnobCase{"Mseg Length", "mseg_length", 16.5f},
                                                              MsegKnobCase{"Mseg Depth", "mseg_to_amp", 15.0f}),
                                            ::testing::Values(1.0f, 2.0f)));

// The curve editors keep every point whole inside them at 75 %, 100 % and
// 200 %: its handle is painted all round, its hover ring fits, and a click
// on the drawn end point takes it (a drag towards the middle moves it).
struct CurveEditorCase
{
    const char* name;
    const char* opener;
    const char* editor;
    bool ring;  // a hovered point shows its selection ring
};

class CurveEditorEndPoints : public ::testing::TestWithParam<std::tuple<CurveEditorCase, float>>
{
};

TEST_P(CurveEditorEndPoints, DrawWholeAndTakeTheClick)
{
    const CurveEditorCase editorCase = std::get<0>(GetParam());
    const float scale = std::get<1>(GetParam());
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    const std::string part = c->GetSlot(1).mInstrumentName;
    if (part.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    ASSERT_TRUE(editor.BuildSlotGui(1, part, false))
        << (editor.GetSlotBuilder(1) ? editor.GetSlotBuilder(1)->GetLastError() : std::string());
    // As the size menu picks it: the view scales what it shows.
    editor.GetBuilder()->SetResolution(std::to_string(juce::roundToInt(scale * 100.0f)) + "%");
    ASSERT_FLOAT_EQ(editor.GetRootView()->GetViewScale(), scale);
    UIBuilder& builder = *editor.GetSlotBuilder(1);
    auto* opener = builder.FindWidget(editorCase.opener);
    SmartComponent* curve = builder.FindWidget(editorCase.editor);
    ASSERT_NE(opener, nullptr);
    ASSERT_NE(curve, nullptr);
    const auto centre = opener->getLocalBounds().getCentre().toFloat();
    opener->mouseDown(WidgetTests::MouseAt(*opener, centre));
    opener->mouseUp(WidgetTests::MouseAt(*opener, centre));
    // What of the editor shows: its bounds cut by each parent's, all shown.
    juce::Rectangle<int> shown = curve->getLocalBounds();
    juce::Component* top = curve;
    ASSERT_TRUE(curve->isVisible());
    for (juce::Component* parent = curve->getParentComponent(); parent != nullptr;
         parent = parent->getParentComponent())
    {
        // The host's view is not on a desktop here: the page under it is the top.
        if (parent->getParentComponent() == nullptr)
            break;
        ASSERT_TRUE(parent->isVisible()) << parent->getName();
        shown = shown.getIntersection(curve->getLocalArea(parent, parent->getLocalBounds()));
        top = parent;
    }
    std::vector<Quarvin::JuceQuarvinLib::DraggablePoint*> points;
    for (juce::Component* child : curve->getChildren())
        if (auto* point = dynamic_cast<Quarvin::JuceQuarvinLib::DraggablePoint*>(child); point && point->isVisible())
            points.push_back(point);
    ASSERT_GE(points.size(), 2u);
    std::sort(points.begin(), points.end(),
              [](const auto* a, const auto* b) { return a->GetCentre().x < b->GetCentre().x; });

    // Painted as the view shows it, at its scale.
    const juce::Image painted = curve->createComponentSnapshot(curve->getLocalBounds(), true, scale);
    for (auto* point : points)
    {
        const juce::Point<int> at = point->GetCentre();
        const int reach = Quarvin::JuceQuarvinLib::DraggablePoint::Reach(point->getHeight(), editorCase.ring);
        EXPECT_TRUE(shown.contains(juce::Rectangle<int>(at.x - reach, at.y - reach, 2 * reach, 2 * reach)))
            << point->getName() << " at " << at.toString() << " reaches " << reach << " past " << shown.toString();
        // The handle's outline, all round.
        const float radius = point->GetDiameter() / 2.0f;
        int drawn = 0;
        constexpr int kSamples = 24;
        for (int k = 0; k < kSamples; ++k)
        {
            const float angle = juce::MathConstants<float>::twoPi * static_cast<float>(k) / kSamples;
            const int x = juce::roundToInt(static_cast<float>(at.x) + radius * std::cos(angle));
            const int y = juce::roundToInt(static_cast<float>(at.y) + radius * std::sin(angle));
            if (shown.contains(x, y) &&
                painted.getPixelAt(juce::roundToInt(static_cast<float>(x) * scale),
                                   juce::roundToInt(static_cast<float>(y) * scale))
                        .getBrightness() > 0.6f)
                ++drawn;
        }
        EXPECT_GE(drawn, kSamples * 3 / 4) << point->getName() << " at " << at.toString() << ": outline cut";
    }

    // The end points take a click where they are drawn.
    for (auto* point : {points.front(), points.back()})
    {
        const juce::Point<int> at = point->GetCentre();
        EXPECT_EQ(top->getComponentAt(top->getLocalPoint(curve, at)), point) << point->getName();
        const juce::Point<float> middle = curve->getLocalBounds().getCentre().toFloat();
        const juce::Point<float> inward(middle.x > at.x ? 12.0f : -12.0f, middle.y > at.y ? 12.0f : -12.0f);
        const float before = at.toFloat().getDistanceFrom(middle);
        const juce::Point<float> local = point->getLocalBounds().getCentre().toFloat();
        const auto dragged = [&](juce::Point<float> to) {
            const auto now = juce::Time::getCurrentTime();
            return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), to,
                                    juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, point, point,
                                    now, local, now, 1, false);
        };
        point->mouseDown(WidgetTests::MouseAt(*point, local));
        point->mouseDrag(dragged(local + inward));
        point->mouseUp(dragged(local + inward));
        EXPECT_LT(point->GetCentre().toFloat().getDistanceFrom(middle), before - 2.0f)
            << point->getName() << " was not taken by the drag";
    }
}

INSTANTIATE_TEST_SUITE_P(
    ControllerEditorParts, CurveEditorEndPoints,
    ::testing::Combine(::testing::Values(CurveEditorCase{"Mseg", "Mseg Edit Button", "Mseg Editor", true},
                                         CurveEditorCase{"Envelope", "Env Edit Button", "Env ADSR", false},
                                         CurveEditorCase{"VelocitySteps", "Vel Edit Button", "Velocity Steps Editor",
                                                         false},
                                         CurveEditorCase{"KeyLevel", "Key Level Button", "Key Level Editor", true}),
                       ::testing::Values(0.75f, 1.0f, 2.0f)),
    [](const auto& info) {
        const int percent = juce::roundToInt(std::get<1>(info.param) * 100.0f);
        return std::string(std::get<0>(info.param).name) + "At" + std::to_string(percent);
    });

// The MSEG ruler spans the editor's time line, inside the points' insets:
// zoomed and scrolled, each of its ticks stays on the editor's grid line for
// the same step.
TEST(ControllerEditorParts, MsegRulerTicksStayOnTheGridLinesWhenZoomed)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    const std::string part = c->GetSlot(1).mInstrumentName;
    if (part.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    ASSERT_TRUE(editor.BuildSlotGui(1, part, false))
        << (editor.GetSlotBuilder(1) ? editor.GetSlotBuilder(1)->GetLastError() : std::string());
    UIBuilder& builder = *editor.GetSlotBuilder(1);
    auto* opener = builder.FindWidget("Mseg Edit Button");
    auto* ruler = dynamic_cast<Quarvin::JuceQuarvinLib::TimeRuler*>(builder.FindWidget("Mseg Ruler"));
    auto* mseg = dynamic_cast<Quarvin::JuceQuarvinLib::BasicMultiPointEnvelopEditor*>(builder.FindWidget("Mseg Editor"));
    ASSERT_NE(opener, nullptr);
    ASSERT_NE(ruler, nullptr);
    ASSERT_NE(mseg, nullptr);
    const auto centre = opener->getLocalBounds().getCentre().toFloat();
    opener->mouseDown(WidgetTests::MouseAt(*opener, centre));
    opener->mouseUp(WidgetTests::MouseAt(*opener, centre));
    const int steps = mseg->GetGridSizeX();
    ASSERT_GT(steps, 0);
    ASSERT_FLOAT_EQ(ruler->GetMaxTime(), static_cast<float>(steps));
    auto* screen = builder.FindWidget("Mseg Screen");
    ASSERT_NE(screen, nullptr);
    struct Zoom
    {
        double fraction;
        double start;
        int scroll;
    };
    for (const Zoom zoom : {Zoom{1.0, 0.0, 0}, Zoom{0.5, 0.25, 0}, Zoom{0.5, 0.0, -37}, Zoom{0.125, 0.5, 0}})
    {
        SCOPED_TRACE(::testing::Message() << "fraction " << zoom.fraction << " from " << zoom.start);
        ruler->NewZoom(zoom.fraction, zoom.start);
        ruler->EmitZoom();
        if (zoom.scroll != 0)
            ruler->ScrollBy(zoom.scroll);
        ASSERT_NEAR(ruler->GetZoom(), 1.0 / zoom.fraction, 1e-3);
        const int inset = mseg->EdgeInsetX();
        const int line = mseg->getWidth() - 2 * inset;
        const auto* window = ruler->getParentComponent();
        int compared = 0;
        for (int k = 0; k <= steps; ++k)
        {
            // Where each draws its mark for step k, in the screen's pixels.
            const int tick = screen->getLocalPoint(ruler, juce::Point<int>(static_cast<int>(
                static_cast<float>(k) * static_cast<float>(ruler->getWidth()) / static_cast<float>(steps)), 0)).x;
            const int grid = screen->getLocalPoint(mseg, juce::Point<int>(
                inset + static_cast<int>(static_cast<int64_t>(k) * line / steps), 0)).x;
            const auto shown = screen->getLocalArea(window, window->getLocalBounds());
            if (tick < shown.getX() || tick >= shown.getRight())
                continue;
            ++compared;
            EXPECT_NEAR(tick, grid, 1) << "step " << k;
        }
        EXPECT_GE(compared, 2);
    }
}

// The modulation matrix's source rows: a row's clean button puts that
// source's depth back to none and leaves the other row and the selection.
TEST(ControllerEditorParts, ASourceRowsCleanButtonClearsItsDepthOnly)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    const std::string part = c->GetSlot(1).mInstrumentName;
    uint32_t lfo = kInvalidParamId;
    uint32_t vel = kInvalidParamId;
    if (part.empty() || !c->GetParamDescProxy().FindParamId(1, "mod_pitch_lfo", lfo) ||
        !c->GetParamDescProxy().FindParamId(1, "mod_pitch_vel", vel))
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    ASSERT_TRUE(editor.BuildSlotGui(1, part, false))
        << (editor.GetSlotBuilder(1) ? editor.GetSlotBuilder(1)->GetLastError() : std::string());
    auto* list = dynamic_cast<Quarvin::JuceQuarvinLib::Controls::SCList*>(editor.GetSlotBuilder(1)->FindWidget("Mod Sources"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 2u);
    const std::array<uint32_t, 2> depths{lfo, vel};
    for (std::size_t row = 0; row < depths.size(); ++row)
    {
        SCOPED_TRACE(row);
        for (const uint32_t id : depths)
            ASSERT_EQ(c->setParamNormalized(id, 0.8), Steinberg::kResultOk);
        // The other row picked by a click between its button and its knob.
        auto* other = list->GetItem(1 - row);
        const auto between = WidgetTests::MouseAt(*other, {88.0f, 12.0f});
        other->mouseDown(between);
        other->mouseUp(between);
        ASSERT_EQ(list->GetSelection(), std::vector<int>{static_cast<int>(1 - row)});
        auto* clean = list->GetItem(row)->FindChild("Mod Sources_Item_" + std::to_string(row + 1) + "_Clean");
        ASSERT_NE(clean, nullptr);
        const auto at = WidgetTests::MouseAt(*clean, {7.0f, 7.0f});
        clean->mouseDown(at);
        clean->mouseUp(at);
        EXPECT_FLOAT_EQ(static_cast<float>(c->getParamNormalized(depths[row])), 0.5f) << "no depth";
        EXPECT_FLOAT_EQ(static_cast<float>(c->getParamNormalized(depths[1 - row])), 0.8f) << "the other row kept";
        EXPECT_EQ(list->GetSelection(), std::vector<int>{static_cast<int>(1 - row)});
    }
}

// The demo's sliders that carry a feature, each played as a musician plays
// it through the part built from the demo's files: the feature shows in
// what the gesture does to the parameter.
// The slider's parameter as the host sees it, and the part's others.
struct FeatureProbe
{
    std::function<float()> value;
    std::function<void(float)> set;
    std::function<void(const char*, float)> setOther;
    std::function<float(const char*)> valueOf;
    // An edit of a part parameter as the controller makes it: a data value,
    // an engine report or a controller's ghost position.
    std::function<void(const char*, const ParamValue&, ParamChangeOrigin)> edit;
    std::function<std::vector<uint8_t>(const char*)> dataOf;
};

struct DemoSliderFeature
{
    const char* feature;
    const char* widget;
    const char* param;
    // Plays the slider from a value and tells what the feature should do.
    std::function<void(Quarvin::JuceQuarvinLib::Sliders::ISlider&, const FeatureProbe&)> check;
};

void PrintTo(const DemoSliderFeature& feature, std::ostream* out) { *out << feature.feature; }

class ControllerEditorSliderFeatures : public testing::TestWithParam<DemoSliderFeature>
{
};

// A vertical drag by the given pixels, upwards for positive ones.
void DragUp(juce::Component& slider, int pixels)
{
    slider.mouseDown(WidgetTests::MouseAt(slider, {20.0f, 60.0f}));
    slider.mouseDrag(WidgetTests::MouseAt(slider, {20.0f, 60.0f - static_cast<float>(pixels)}));
    slider.mouseUp(WidgetTests::MouseAt(slider, {20.0f, 60.0f - static_cast<float>(pixels)}));
}

using FeatureSlider = Quarvin::JuceQuarvinLib::Sliders::ISlider;

// A press at a height of the slider's middle column, a drag by the given
// pixels (upwards for positive ones) and the release, all with the modifiers.
void Gesture(juce::Component& slider, float y, int pixels, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
             const std::function<void()>& beforeRelease = {})
{
    const float x = static_cast<float>(slider.getWidth()) / 2.0f;
    const juce::Point<float> down{x, y};
    const juce::Point<float> to{x, y - static_cast<float>(pixels)};
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const auto at = [&](juce::Point<float> where, bool dragged) {
        return juce::MouseEvent(source, where, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &slider, &slider, now, down, now, 1,
                                dragged);
    };
    slider.mouseDown(at(down, false));
    slider.mouseDrag(at(to, true));
    if (beforeRelease)
        beforeRelease();
    slider.mouseUp(at(to, true));
}

// The height of a vertical fader's travel where a value sits (a press there
// lands on its handle, or jumps to where it is).
float FaderY(juce::Component& slider, float value)
{
    return (1.0f - value) * static_cast<float>(slider.getHeight());
}

const juce::ModifierKeys kShiftDrag{juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier};
const juce::ModifierKeys kAltDrag{juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier};

bool SameImage(const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

juce::Image Shown(juce::Component& slider)
{
    return slider.createComponentSnapshot(slider.getLocalBounds(), false, 1.0f);
}

// A tip's range as stored: two floats.
ParamValue TipRange(float low, float high)
{
    uint8_t bytes[8];
    std::memcpy(bytes, &low, 4);
    std::memcpy(bytes + 4, &high, 4);
    return ParamValue(bytes, sizeof(bytes));
}

std::pair<float, float> TipOf(const FeatureProbe& probe, const char* name)
{
    const auto bytes = probe.dataOf(name);
    std::pair<float, float> range{-2.0f, -2.0f};
    if (bytes.size() == 8)
    {
        std::memcpy(&range.first, bytes.data(), 4);
        std::memcpy(&range.second, bytes.data() + 4, 4);
    }
    return range;
}

// With EDIT TIPS on, a drag moves the tip's upper edge and leaves the value;
// with it off the drag moves the value again.
void ExpectTheTipsEdgeDrags(FeatureSlider& slider, const FeatureProbe& probe, const char* tip)
{
    probe.set(0.3f);
    probe.edit(tip, TipRange(0.2f, 0.4f), kOriginInternal);
    probe.edit("Tips Edit", ParamValue(1.0f), kOriginInternal);
    Gesture(slider, 20.0f, 20);
    const auto range = TipOf(probe, tip);
    EXPECT_FLOAT_EQ(range.first, 0.2f);
    EXPECT_GT(range.second, 0.45f);
    EXPECT_FLOAT_EQ(probe.value(), 0.3f);
    probe.edit("Tips Edit", ParamValue(0.0f), kOriginInternal);
}

// An alt drag moves the depth from its neutral middle and leaves the value.
void ExpectAltDragsTheDepth(FeatureSlider& slider, const FeatureProbe& probe, const char* depth, float y = 20.0f)
{
    probe.setOther(depth, 0.5f);
    const float before = probe.value();
    Gesture(slider, y, 80, kAltDrag);
    EXPECT_GT(probe.valueOf(depth), 0.52f) << depth;
    EXPECT_FLOAT_EQ(probe.value(), before);
}

TEST_P(ControllerEditorSliderFeatures, TheDemoSliderCarryingItBehavesSo)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    const std::string part = c->GetSlot(1).mInstrumentName;
    uint32_t id = kInvalidParamId;
    if (part.empty() || !c->GetParamDescProxy().FindParamId(1, GetParam().param, id))
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    ASSERT_TRUE(editor.BuildSlotGui(1, part, false))
        << (editor.GetSlotBuilder(1) ? editor.GetSlotBuilder(1)->GetLastError() : std::string());
    auto* slider =
        dynamic_cast<Quarvin::JuceQuarvinLib::Sliders::ISlider*>(editor.GetSlotBuilder(1)->FindWidget(GetParam().widget));
    ASSERT_NE(slider, nullptr) << GetParam().widget;
    auto& controller = *c;
    FeatureProbe probe;
    probe.value = [&controller, id] { return controller.FindParameterQuiet(id)->GetValue().GetFloat(); };
    probe.set = [&controller, id](float v) { ASSERT_EQ(controller.setParamNormalized(id, v), Steinberg::kResultOk); };
    probe.setOther = [&controller](const char* name, float v) {
        uint32_t other = kInvalidParamId;
        ASSERT_TRUE(controller.GetParamDescProxy().FindParamId(1, name, other)) << name;
        ASSERT_EQ(controller.setParamNormalized(other, v), Steinberg::kResultOk);
    };
    const auto idOf = [&controller](const char* name) {
        uint32_t other = kInvalidParamId;
        EXPECT_TRUE(controller.GetParamDescProxy().FindParamId(1, name, other)) << name;
        return other;
    };
    probe.valueOf = [&controller, idOf](const char* name) {
        return controller.FindParameterQuiet(idOf(name))->GetValue().GetFloat();
    };
    probe.edit = [&controller, idOf](const char* name, const ParamValue& value, ParamChangeOrigin origin) {
        controller.PerformEdit(origin, idOf(name), value);
    };
    probe.dataOf = [&controller, idOf](const char* name) {
        const ParamValue& value = controller.FindParameterQuiet(idOf(name))->GetValue();
        if (!value.IsData())
            return std::vector<uint8_t>();
        return std::vector<uint8_t>(value.GetData(), value.GetData() + value.GetSize());
    };
    GetParam().check(*slider, probe);
}

INSTANTIATE_TEST_SUITE_P(
    Demo, ControllerEditorSliderFeatures,
    testing::Values(
        // The tremolo's phase in eighths of the period: a short drag lands on
        // the next eighth, not where the pointer left it.
        DemoSliderFeature{"discretized", "Tremolo Phase", "trem_phase",
                          [](FeatureSlider& slider, const FeatureProbe& probe) {
                              probe.set(0.0f);
                              DragUp(slider, 25);  // 0.1 of the travel
                              EXPECT_FLOAT_EQ(probe.value(), 0.125f);
                              DragUp(slider, 10);  // not half a step: stays
                              EXPECT_FLOAT_EQ(probe.value(), 0.125f);
                          }},
        // The wheel turns the phase by eighths, a notch up and a notch down
        // (the first notch after pointing at it takes hold). Each notch tells
        // its direction, each value written tells the parameter and the value
        // in its units (the phase's run from 0 to 1).
        DemoSliderFeature{"use-wheel", "Tremolo Phase", "trem_phase",
                          [](FeatureSlider& slider, const FeatureProbe& probe) {
                              std::vector<int> turns;
                              std::vector<std::pair<double, double>> written;
                              SSignalSlotEntry wheelEntry, valueEntry;
                              ASSERT_TRUE(slider.GetSignal("MouseWheelMove", wheelEntry));
                              ASSERT_TRUE(slider.GetSignal("ValueScaledChanged", valueEntry));
                              auto* wheelSignal = boost::any_cast<boost::signals2::signal<void(int)>*>(wheelEntry.value);
                              auto* valueSignal =
                                  boost::any_cast<boost::signals2::signal<void(double, double)>*>(valueEntry.value);
                              ASSERT_TRUE(wheelSignal && valueSignal);
                              const boost::signals2::scoped_connection onTurn =
                                  wheelSignal->connect([&](int up) { turns.push_back(up); });
                              const boost::signals2::scoped_connection onValue = valueSignal->connect(
                                  [&](double param, double value) { written.emplace_back(param, value); });
                              probe.set(0.5f);
                              const auto at = WidgetTests::MouseAt(slider, {20.0f, 20.0f}, juce::ModifierKeys());
                              slider.mouseEnter(at);
                              juce::MouseWheelDetails wheel{0.0f, 1.0f, false, false, false};
                              slider.mouseWheelMove(at, wheel);
                              EXPECT_FLOAT_EQ(probe.value(), 0.5f);
                              slider.mouseWheelMove(at, wheel);
                              EXPECT_FLOAT_EQ(probe.value(), 0.625f);
                              wheel.deltaY = -1.0f;
                              slider.mouseWheelMove(at, wheel);
                              EXPECT_FLOAT_EQ(probe.value(), 0.5f);
                              slider.mouseExit(at);
                              EXPECT_EQ(turns, (std::vector<int>{1, 1, 0}));
                              ASSERT_GE(written.size(), 2u);
                              const auto* binding = slider.GetParameterController(IViewControlled::kNoParam);
                              ASSERT_NE(binding, nullptr);
                              EXPECT_DOUBLE_EQ(written[written.size() - 2].first, static_cast<double>(binding->GetParamId()));
                              EXPECT_NEAR(written[written.size() - 2].second, 0.625, 1e-6) << "an eighth of the period up";
                              EXPECT_NEAR(written.back().second, 0.5, 1e-6) << "and back";
                          }},
        // The tremolo's rate drags finer where the rates are slow.
        DemoSliderFeature{"mapped_sensitivity", "Tremolo Rate", "trem_rate",
                          [](FeatureSlider& slider, const FeatureProbe& probe) {
                              const auto moved = [&slider, &probe](float from) {
                                  probe.set(from);
                                  DragUp(slider, 20);
                                  return probe.value() - from;
                              };
                              const float slow = moved(0.0f);
                              const float fast = moved(0.7f);
                              EXPECT_GT(slow, 0.0f);
                              EXPECT_LT(slow, fast * 0.5f) << slow << " against " << fast;
                          }},
        // Pointing at the depth fades its ring wider, leaving fades it back:
        // once the fade in ends, the band between the ring's inner edge at
        // rest (0.16 of 0.92 of the half size) and hovered (0.26) shows the
        // ring; once the fade out ends, the knob looks as before.
        DemoSliderFeature{"hover-animation", "Tremolo Depth", "trem_depth",
                          [](FeatureSlider& slider, const FeatureProbe& probe) {
                              probe.set(0.0f);  // no value arc: the ring is its background at the top
                              const auto shown = [&slider] {
                                  return slider.createComponentSnapshot(slider.getLocalBounds(), false, 1.0f);
                              };
                              const auto same = [](const juce::Image& a, const juce::Image& b) {
                                  for (int y = 0; y < a.getHeight(); ++y)
                                      for (int x = 0; x < a.getWidth(); ++x)
                                          if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                                              return false;
                                  return true;
                              };
                              // The snapshot once the fade has ended and it differs (or not) from the rest look.
                              const auto settled = [&slider, &shown, &same](const juce::Image& rest, bool differs) {
                                  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
                                  juce::Image now = shown();
                                  while ((same(now, rest) == differs ||
                                          (slider.GetHoverAmount() != 0.0f && slider.GetHoverAmount() != 1.0f)) &&
                                         std::chrono::steady_clock::now() < deadline)
                                  {
                                      if (!juce::dispatchNextMessageOnSystemQueue(true))
                                          std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                      now = shown();
                                  }
                                  return now;
                              };
                              const float half = static_cast<float>(std::min(slider.getWidth(), slider.getHeight()) / 2);
                              const float between = half * 0.92f * (1.0f - (0.16f + 0.26f) / 2.0f);
                              const int x = slider.getWidth() / 2;
                              const int y = static_cast<int>(slider.getHeight() * 0.5f - between);
                              const int inRing = static_cast<int>(slider.getHeight() * 0.5f - half * 0.92f * 0.96f);
                              const juce::Image rest = shown();
                              ASSERT_NE(rest.getPixelAt(x, y), rest.getPixelAt(x, inRing)) << "the band is not ring at rest";
                              const auto at = WidgetTests::MouseAt(slider, {22.0f, 22.0f}, juce::ModifierKeys());
                              slider.mouseEnter(at);
                              const juce::Image hovered = settled(rest, true);
                              EXPECT_FLOAT_EQ(slider.GetHoverAmount(), 1.0f);
                              EXPECT_EQ(hovered.getPixelAt(x, y), hovered.getPixelAt(x, inRing))
                                  << hovered.getPixelAt(x, y).toDisplayString(true) << " against the ring's "
                                  << hovered.getPixelAt(x, inRing).toDisplayString(true);
                              slider.mouseExit(at);
                              EXPECT_TRUE(same(settled(rest, false), rest)) << "the knob looks hovered still";
                              EXPECT_FLOAT_EQ(slider.GetHoverAmount(), 0.0f);
                          }},
        // A double click on the depth gives half depth, a tremolo that is
        // heard, where the default would be none.
        DemoSliderFeature{"customreset", "Tremolo Depth", "trem_depth",
                          [](FeatureSlider& slider, const FeatureProbe& probe) {
                              probe.set(0.9f);
                              slider.mouseDoubleClick(WidgetTests::MouseAt(
                                  slider, {20.0f, 20.0f}, juce::ModifierKeys::leftButtonModifier, 2));
                              EXPECT_FLOAT_EQ(probe.value(), 0.5f);
                          }},
        // The modulation matrix's fine tune drags in whole cents.
        DemoSliderFeature{"modulationdiscretized", "Mod Dest Pitch", "osc1_fine",
                          [](FeatureSlider& slider, const FeatureProbe& probe) {
                              probe.set(0.5f);
                              DragUp(slider, 3);  // 2.4 cents
                              EXPECT_FLOAT_EQ(probe.value(), 0.51f);
                          }},
        // Its cutoff rests a moment at 1 kHz on the way up, then goes on.
        DemoSliderFeature{"magneticmodulation", "Mod Dest Cutoff", "filter_cutoff",
                          [](FeatureSlider& slider, const FeatureProbe& probe) {
                              probe.set(0.5f);
                              slider.mouseDown(WidgetTests::MouseAt(slider, {20.0f, 60.0f}));
                              slider.mouseDrag(WidgetTests::MouseAt(slider, {20.0f, 40.0f}));
                              EXPECT_NEAR(probe.value(), 0.5663f, 1e-4f) << "at 1 kHz";
                              slider.mouseDrag(WidgetTests::MouseAt(slider, {20.0f, 35.0f}));
                              EXPECT_NEAR(probe.value(), 0.5663f, 1e-4f) << "still";
                              slider.mouseDrag(WidgetTests::MouseAt(slider, {20.0f, 10.0f}));
                              slider.mouseUp(WidgetTests::MouseAt(slider, {20.0f, 10.0f}));
                              EXPECT_GT(probe.value(), 0.6f);
                          }},
        // The key zone's ends stop at each other, however far they are dragged.
        DemoSliderFeature{"constrained", "Key Range First", "key_first",
                          [](FeatureSlider& slider, const FeatureProbe& probe) {
                              probe.setOther("key_last", 64.0f / 127.0f);
                              probe.set(32.0f / 127.0f);
                              DragUp(slider, 40);  // 0.16 of the travel, short of the last key
                              EXPECT_FLOAT_EQ(probe.value(), 52.0f / 127.0f);
                              DragUp(slider, 100);
                              EXPECT_FLOAT_EQ(probe.value(), 64.0f / 127.0f);
                          }},
        DemoSliderFeature{"constrained", "Key Range Last", "key_last",
                          [](FeatureSlider& slider, const FeatureProbe& probe) {
                              probe.setOther("key_first", 64.0f / 127.0f);
                              probe.set(96.0f / 127.0f);
                              DragUp(slider, -100);
                              EXPECT_FLOAT_EQ(probe.value(), 64.0f / 127.0f);
                          }},
        // The TOUCH window. The key zone's fades: a shift drag moves the fade
        // out and leaves the fade in.
        DemoSliderFeature{"double", "Touch Key Fades", "key_fade_low",
                          [](FeatureSlider& slider, const FeatureProbe& probe) {
                              probe.set(0.1f);
                              probe.setOther("key_fade_high", 0.1f);
                              Gesture(slider, 20.0f, 30, kShiftDrag);
                              EXPECT_FLOAT_EQ(probe.value(), 0.1f);
                              EXPECT_GT(probe.valueOf("key_fade_high"), 0.15f);
                          }},
        // The attack rests at its shortest before it grows; shift moves the release.
        DemoSliderFeature{"doublemagnetic", "Touch Attack", "amp_attack",
                          [](FeatureSlider& slider, const FeatureProbe& probe) {
                              probe.set(0.0f);
                              Gesture(slider, 20.0f, 5);
                              EXPECT_FLOAT_EQ(probe.value(), 0.0f) << "rests at the shortest";
                              Gesture(slider, 20.0f, 60);
                              EXPECT_GT(probe.value(), 0.05f);
                              const float attack = probe.value();
                              probe.setOther("amp_release", 0.5f);
                              Gesture(slider, 20.0f, 30, kShiftDrag);
                              EXPECT_FLOAT_EQ(probe.value(), attack);
                              EXPECT_GT(probe.valueOf("amp_release"), 0.55f);
                          }},
        // The cutoff knob: shift moves the resonance, alt the velocity depth.
        DemoSliderFeature{"doubleandmod", "Touch Cutoff Knob", "filter_cutoff",
                          [](FeatureSlider& slider, const FeatureProbe& probe) {
                              probe.set(0.5f);
                              probe.setOther("filter_resonance", 0.2f);
                              Gesture(slider, 20.0f, 30, kShiftDrag);
                              EXPECT_FLOAT_EQ(probe.value(), 0.5f);
                              EXPECT_GT(probe.valueOf("filter_resonance"), 0.25f);
                              ExpectAltDragsTheDepth(slider, probe, "mod_cutoff_vel");
                          }},
        // A controller's position before it takes over the glide shows on
        // the knob, and the glide keeps its value.
        DemoSliderFeature{"ghost", "Touch Glide", "glide",
                          [](FeatureSlider& slider, const FeatureProbe& probe) {
                              probe.set(0.0f);
                              const juce::Image before = Shown(slider);
                              probe.edit("glide", ParamValue(0.8f), kOriginGhost);
                              EXPECT_FALSE(SameImage(Shown(slider), before)) << "no ghost shown";
                              EXPECT_FLOAT_EQ(probe.value(), 0.0f);
                          }},
        // The drawbar fader: a click beside the handle jumps to it, a drag
        // lands on the nearest of its eight stops, and a controller's
        // position shows as a ghost.
        DemoSliderFeature{"ghostfader", "Touch Drawbar", "drawbar_1",
                          [](FeatureSlider& slider, const FeatureProbe& probe) {
                              probe.set(0.0f);
                              Gesture(slider, FaderY(slider, 0.7f), 0);
                              EXPECT_NEAR(probe.value(), 0.7f, 0.01f) << "jumped";
                              Gesture(slider, FaderY(slider, 0.7f), 6);
                              EXPECT_FLOAT_EQ(probe.value(), 0.75f);
                              const juce::Image before = Shown(slider);
                              probe.edit("drawbar_1", ParamValue(0.25f), kOriginGhost);
                              EXPECT_FALSE(SameImage(Shown(slider), before)) << "no ghost shown";
                              EXPECT_FLOAT_EQ(probe.value(), 0.75f);
                          }},
        // The cutoff fader jumps to a click, and rests at 1 kHz on a drag.
        DemoSliderFeature{"magneticfader", "Touch Cutoff", "filter_cutoff",
                          [](FeatureSlider& slider, const FeatureProbe& probe) {
                              probe.set(0.9f);
                              Gesture(slider, FaderY(slider, 0.3f), 0);
                              EXPECT_LT(probe.value(), 0.45f) << "jumped";
                              probe.set(0.5f);
                              const float y = FaderY(slider, 0.5f);
                              Gesture(slider, y, 20);
                              EXPECT_NEAR(probe.value(), 0.5663f, 1e-4f) << "at 1 kHz";
                          }},
        // Oscillator 1's fine fader: a click jumps, alt moves its velocity depth.
        DemoSliderFeature{"modfader", "Touch Fine", "osc1_fine",
                          [](FeatureSlider& slider, const FeatureProbe& probe) {
                              probe.set(0.5f);
                              Gesture(slider, FaderY(slider, 0.8f), 0);
                              EXPECT_NEAR(probe.value(), 0.8f, 0.02f) << "jumped";
                              ExpectAltDragsTheDepth(slider, probe, "mod_pitch_vel", FaderY(slider, 0.8f));
                          }},
        // The volume fader: a click jumps, shift moves the pan, alt the LFO depth.
        DemoSliderFeature{"doublemodfader", "Touch Volume", "part_volume",
                          [](FeatureSlider& slider, const FeatureProbe& probe) {
                              probe.set(0.5f);
                              Gesture(slider, FaderY(slider, 0.8f), 0);
                              EXPECT_NEAR(probe.value(), 0.8f, 0.02f) << "jumped";
                              const float volume = probe.value();
                              probe.setOther("part_pan", 0.5f);
                              Gesture(slider, FaderY(slider, volume), 30, kShiftDrag);
                              EXPECT_FLOAT_EQ(probe.value(), volume);
                              EXPECT_GT(probe.valueOf("part_pan"), 0.55f);
                              ExpectAltDragsTheDepth(slider, probe, "mod_amp_lfo", FaderY(slider, volume));
                          }},
        // The LFO's depth fader: a click jumps, and the LFO's swing shows beside it.
        DemoSliderFeature{"faderfeedback", "Touch LFO Depth", "lfo_to_cutoff",
                          [](FeatureSlider& slider, const FeatureProbe& probe) {
                              probe.set(0.0f);
                              // Away from the swing's middle, which the handle would cover.
                              Gesture(slider, FaderY(slider, 0.15f), 0);
                              EXPECT_NEAR(probe.value(), 0.15f, 0.02f) << "jumped";
                              const juce::Image before = Shown(slider);
                              const float swing[8] = {0.1f, 0.3f, 0.6f, 0.9f, 0.9f, 0.6f, 0.3f, 0.1f};
                              probe.edit("LFO Trace", ParamValue(swing, sizeof(swing)), kOriginInternal);
                              EXPECT_FALSE(SameImage(Shown(slider), before)) << "no swing shown";
                          }},
        // The bend range drags in whole semitones, finer where it is small.
        DemoSliderFeature{"discretizedmappedsensitivity", "Touch Bend", "pitchbend_range",
                          [](FeatureSlider& slider, const FeatureProbe& probe) {
                              const auto moved = [&slider, &probe](float from) {
                                  probe.set(from);
                                  Gesture(slider, 20.0f, 40);
                                  const float semitones = probe.value() * 24.0f;
                                  EXPECT_NEAR(semitones, std::round(semitones), 1e-3f);
                                  return probe.value() - from;
                              };
                              const float small = moved(0.0f);
                              const float large = moved(12.0f / 24.0f);
                              EXPECT_GT(small, 0.0f);
                              EXPECT_LT(small, large * 0.6f) << small << " against " << large;
                          }},
        // The sample's end: the loop's end follows once the drag ends.
        DemoSliderFeature{"mouseupnotifier", "Touch End", "sample_end",
                          [](FeatureSlider& slider, const FeatureProbe& probe) {
                              probe.setOther("sample_loop_end", 0.5f);
                              probe.set(0.5f);
                              Gesture(slider, 40.0f, 30, juce::ModifierKeys::leftButtonModifier, [&probe] {
                                  EXPECT_GT(probe.value(), 0.55f);
                                  EXPECT_FLOAT_EQ(probe.valueOf("sample_loop_end"), 0.5f) << "follows only at the end";
                              });
                              EXPECT_FLOAT_EQ(probe.valueOf("sample_loop_end"), probe.value());
                          }},
        // Holding the roll's knob plays the roll; letting go stops it.
        DemoSliderFeature{"mousedownparam", "Touch Roll Hold", "roll_length",
                          [](FeatureSlider& slider, const FeatureProbe& probe) {
                              probe.setOther("roll_on", 0.0f);
                              slider.mouseDown(WidgetTests::MouseAt(slider, {20.0f, 20.0f}));
                              EXPECT_FLOAT_EQ(probe.valueOf("roll_on"), 1.0f);
                              slider.mouseUp(WidgetTests::MouseAt(slider, {20.0f, 20.0f}));
                              EXPECT_FLOAT_EQ(probe.valueOf("roll_on"), 0.0f);
                          }},
        // The roll's rate rests at 8 steps a second; pushed past the top it
        // turns the roll on.
        DemoSliderFeature{"magneticswitch", "Touch Roll Rate", "roll_rate",
                          [](FeatureSlider& slider, const FeatureProbe& probe) {
                              probe.setOther("roll_on", 0.0f);
                              probe.set(0.15f);
                              Gesture(slider, 20.0f, 25);
                              EXPECT_NEAR(probe.value(), 0.2258f, 1e-4f) << "at 8 steps a second";
                              probe.set(1.0f);
                              Gesture(slider, 40.0f, 40);
                              EXPECT_FLOAT_EQ(probe.valueOf("roll_on"), 1.0f);
                              EXPECT_FLOAT_EQ(probe.value(), 1.0f);
                          }},
        // The sequencer's rate fader: a click jumps, it rests at 8 steps a
        // second, and pushed past the top it starts the sequencer.
        DemoSliderFeature{"magneticfaderswitch", "Touch Seq Rate", "seq_rate",
                          [](FeatureSlider& slider, const FeatureProbe& probe) {
                              probe.setOther("seq_on", 0.0f);
                              probe.set(0.9f);
                              Gesture(slider, FaderY(slider, 0.1f), 0);
                              EXPECT_LT(probe.value(), 0.2f) << "jumped";
                              probe.set(0.15f);
                              Gesture(slider, FaderY(slider, 0.15f), 25);
                              EXPECT_NEAR(probe.value(), 0.2258f, 1e-4f) << "at 8 steps a second";
                              probe.set(1.0f);
                              Gesture(slider, FaderY(slider, 1.0f) + 6.0f, 40);
                              EXPECT_FLOAT_EQ(probe.valueOf("seq_on"), 1.0f);
                          }},
        // The tipped knobs: EDIT TIPS drags a tip's edge, alt the depth, and
        // each keeps its own drag.
        DemoSliderFeature{"modulationhighlight", "Tip Amp", "part_volume",
                          [](FeatureSlider& slider, const FeatureProbe& probe) {
                              ExpectTheTipsEdgeDrags(slider, probe, "Amp Tip");
                              ExpectAltDragsTheDepth(slider, probe, "mod_amp_vel", 10.0f);
                          }},
        DemoSliderFeature{"modulationhighlightdiscretized", "Tip Fine", "osc1_fine",
                          [](FeatureSlider& slider, const FeatureProbe& probe) {
                              ExpectTheTipsEdgeDrags(slider, probe, "Fine Tip");
                              ExpectAltDragsTheDepth(slider, probe, "mod_pitch_lfo", 10.0f);
                              probe.set(0.5f);
                              Gesture(slider, 10.0f, 3);
                              EXPECT_NEAR(probe.value() * 200.0f, std::round(probe.value() * 200.0f), 1e-3f)
                                  << "whole cents";
                              EXPECT_GT(probe.value(), 0.5f);
                          }},
        DemoSliderFeature{"magneticmodulationhighlightdiscretized", "Tip Coarse", "osc1_coarse",
                          [](FeatureSlider& slider, const FeatureProbe& probe) {
                              ExpectTheTipsEdgeDrags(slider, probe, "Coarse Tip");
                              ExpectAltDragsTheDepth(slider, probe, "mod_pitch_vel", 10.0f);
                              probe.set(0.5f);
                              Gesture(slider, 10.0f, 4);
                              EXPECT_FLOAT_EQ(probe.value(), 0.5f) << "rests at no transpose";
                              Gesture(slider, 10.0f, 40);
                              EXPECT_NEAR(probe.value() * 48.0f, std::round(probe.value() * 48.0f), 1e-3f)
                                  << "whole semitones";
                              EXPECT_GT(probe.value(), 0.5f);
                          }},
        DemoSliderFeature{"magneticmodulationhighlight", "Tip Cutoff", "filter_cutoff",
                          [](FeatureSlider& slider, const FeatureProbe& probe) {
                              ExpectTheTipsEdgeDrags(slider, probe, "Cutoff Tip");
                              ExpectAltDragsTheDepth(slider, probe, "mod_cutoff_lfo", 10.0f);
                              probe.set(0.5f);
                              Gesture(slider, 10.0f, 20);
                              EXPECT_NEAR(probe.value(), 0.5663f, 1e-4f) << "at 1 kHz";
                          }}),
    [](const testing::TestParamInfo<DemoSliderFeature>& info) {
        std::string name = std::string(info.param.feature) + "_" + info.param.widget;
        std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return name;
    });

// A root view in a plain desktop window standing in for the host's: attached
// as a host attaches it, and detached before either goes. The test's thread
// must be the message thread: it pumps the messages itself.
struct RootInHostWindow
{
    RootInHostWindow(JucedViewComp& rootView, int width, int height)
        : root(rootView), view(nullptr, &rootView, nullptr, true)
    {
        host.setBounds(40, 40, width, height);
        host.addToDesktop(0);
        host.setVisible(true);
        root.SetBaseView(&view);
    }
    ~RootInHostWindow()
    {
        view.removed();
        root.SetBaseView(nullptr);
    }
    RootInHostWindow(const RootInHostWindow&) = delete;
    RootInHostWindow& operator=(const RootInHostWindow&) = delete;
    bool Attach()
    {
        if (view.attached(host.getWindowHandle(), Steinberg::kPlatformTypeX11EmbedWindowID) != Steinberg::kResultTrue)
            return false;
        view.setSize(host.getWidth(), host.getHeight());
        return true;
    }

    JucedViewComp& root;
    juce::Component host;
    JucedBaseView view;
};

// The LFO's trace swings many times a second: in an open window each new
// swing waits for the next animation tick, which draws it, and a swing like
// the last one asks for nothing. The bar and the cutoff depth's knob show
// it, each tried alone: the other views of the trace are hidden meanwhile.
// The knob redraws only the arcs its swing left and took.
struct LfoTraceView
{
    const char* widget;
    const char* name;
    bool arcsOnly;
};

class LfoTraceViews : public testing::TestWithParam<LfoTraceView>
{
};

TEST_P(LfoTraceViews, DrawANewSwingAtTheNextTick)
{
    CopyResourceFolders();
    // Taken before the controller starts its own message thread, so that
    // this one stays the message thread: the OpenGL renderer's thread takes
    // the message manager lock, which a lock held from here would lose.
    ScopedMessageThreadAccess access;
    ControllerPtr c = MakeStoreController();
    const std::string part = c->GetSlot(1).mInstrumentName;
    uint32_t trace = kInvalidParamId;
    if (part.empty() || !c->GetParamDescProxy().FindParamId(1, "LFO Trace", trace))
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    ASSERT_TRUE(editor.BuildSlotGui(1, part, false))
        << (editor.GetSlotBuilder(1) ? editor.GetSlotBuilder(1)->GetLastError() : std::string());
    UIBuilder& builder = *editor.GetSlotBuilder(1);
    auto* shown = dynamic_cast<Quarvin::JuceQuarvinLib::Sliders::ISlider*>(builder.FindWidget(GetParam().widget));
    ASSERT_NE(shown, nullptr) << GetParam().widget;
    JucedViewComp* root = editor.GetRootView();
    ASSERT_NE(root, nullptr);
    // The editor opens at the interface's own size.
    const auto& constants = editor.GetBuilder()->GetShared().numericConstants;
    ASSERT_TRUE(constants.count("UI_W") && constants.count("UI_H"));
    const int width = static_cast<int>(constants.at("UI_W"));
    const int height = static_cast<int>(constants.at("UI_H"));
    for (const char* name : {"LFO Output", "lfo_to_cutoff", "LFO Plate Trace"})
    {
        auto* view = builder.FindWidget(name);
        ASSERT_NE(view, nullptr) << name;
        view->setVisible(view == shown);
    }
    for (juce::Component* up = shown; up != nullptr && up != root; up = up->getParentComponent())
        up->setVisible(true);
    RootInHostWindow inHost(*root, width, height);
    ASSERT_TRUE(inHost.Attach());
    JucedBaseView& view = inHost.view;
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return view.IsShowingInHost() && shown->isShowing(); }, 4000));
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return root->GetPendingRepaintCount() == 0; }, 4000));

    const auto feed = [&](float low, float high) {
        std::array<float, 8> window{};
        for (std::size_t i = 0; i < window.size(); ++i)
            window[i] = i % 2 == 0 ? low : high;
        return c->PerformEdit(kOriginInternal, trace, ParamValue(window.data(), sizeof(window)));
    };
    // Other widgets may ask for frames meanwhile: only the shown one counts.
    auto& widget = dynamic_cast<juce::Component&>(*shown);
    auto* feedback = dynamic_cast<Quarvin::JuceQuarvinLib::Sliders::WithFeedback*>(shown);
    ASSERT_NE(feedback, nullptr);
    const float was[2] = {feedback->mStats.min, feedback->mStats.max};
    ASSERT_TRUE(feed(0.2f, 0.7f));
    const float now[2] = {feedback->mStats.min, feedback->mStats.max};
    EXPECT_TRUE(root->IsRepaintPending(widget)) << "the new swing waits";
    if (GetParam().arcsOnly)
    {
        auto* knob = dynamic_cast<Quarvin::JuceQuarvinLib::Sliders::SoftKnob*>(shown);
        ASSERT_NE(knob, nullptr);
        const auto arcs = knob->GetArcRepaintBounds(was).getUnion(knob->GetArcRepaintBounds(now));
        const auto waiting = root->PendingRepaintArea(widget);
        EXPECT_FALSE(waiting.isEmpty());
        EXPECT_TRUE(arcs.contains(waiting)) << waiting.toString() << " outside " << arcs.toString();
        EXPECT_NE(waiting, widget.getLocalBounds()) << "not the whole knob";
    }
    EXPECT_TRUE(root->IsAnimationTickRunning());
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return !root->IsRepaintPending(widget); }, 4000))
        << "the tick draws it";
    // The same swing again asks for nothing. On a loaded machine another
    // frame may be asked for meanwhile, so one of two tries must stay clear.
    bool clear = false;
    for (int attempt = 0; attempt < 2 && !clear; ++attempt)
    {
        ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return !root->IsRepaintPending(widget); }, 4000));
        ASSERT_TRUE(feed(0.2f, 0.7f));
        clear = !root->IsRepaintPending(widget);
    }
    EXPECT_TRUE(clear) << "the same swing";
}

INSTANTIATE_TEST_SUITE_P(Demo, LfoTraceViews,
                         testing::Values(LfoTraceView{"LFO Output", "Bar", false},
                                         LfoTraceView{"lfo_to_cutoff", "CutoffDepthKnob", true}),
                         [](const testing::TestParamInfo<LfoTraceView>& info) { return std::string(info.param.name); });

// A panel's plate shades down from the accent to a deeper one of its hue,
// and its title still reads at the plate's bottom edge.
static void ExpectPlateShadesDown(UIBuilder& builder, const std::string& name, float drop, const std::string& where)
{
    auto* plate = builder.FindWidget(name + " Plate");
    auto* title = builder.FindWidget(name + " Title");
    ASSERT_NE(plate, nullptr) << where << ", " << name;
    ASSERT_NE(title, nullptr) << where << ", " << name;
    const juce::Image image = plate->createComponentSnapshot(plate->getLocalBounds(), false, 1.0f);
    const juce::Colour top = image.getPixelAt(plate->getWidth() / 2, 1);
    const juce::Colour bottom = image.getPixelAt(plate->getWidth() / 2, plate->getHeight() - 2);
    EXPECT_GT(top.getBrightness(), bottom.getBrightness() + drop) << where << ", " << name;
    EXPECT_NEAR(top.getHue(), bottom.getHue(), 0.03f) << where << ", " << name;
    // The title's glyphs as drawn over the plate: their core is the pixel
    // farthest from the plate.
    ASSERT_EQ(title->getParentComponent(), plate->getParentComponent()) << where << ", " << name;
    const juce::Image text = plate->getParentComponent()->createComponentSnapshot(title->getBounds(), false, 1.0f);
    double best = 1.0;
    for (int y = 0; y < text.getHeight(); ++y)
        for (int x = 0; x < text.getWidth(); ++x)
            best = std::max(best, WidgetTests::ReadingContrast(text.getPixelAt(x, y), bottom));
    EXPECT_GE(best, 4.5) << where << ", " << name << " on " << bottom.toDisplayString(false);
}

// The parts' panel plates shade down from their accent to a deeper one.
TEST(ControllerEditorParts, PanelPlatesShadeDownToADeeperAccent)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    if (c->GetSlot(1).mInstrumentName.empty() || c->GetSlot(2).mInstrumentName.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    for (uint32_t slot : {1u, 2u})
    {
        ASSERT_TRUE(editor.BuildSlotGui(slot, c->GetSlot(slot).mInstrumentName, false));
        for (const char* name : {"Osc", "Filter", "LFO", "Env", "Voice"})
            ExpectPlateShadesDown(*editor.GetSlotBuilder(slot), name, 0.1f, "part " + std::to_string(slot));
    }
    // The FM page's violet shades down less, for its dark title to read.
    ControllerPtr fm = MakeStoreController();
    ASSERT_TRUE(fm->LoadPartInstrument(1, Quarvin::JuceQuarvinLib::kFmInstrumentId));
    ControllerEditor fmEditor(*fm);
    ASSERT_TRUE(fmEditor.LoadGuiDescription(false));
    ASSERT_TRUE(fmEditor.BuildSlotGui(1, "Solvane FM", false));
    ExpectPlateShadesDown(*fmEditor.GetSlotBuilder(1), "FM", 0.02f, "FM page");
}

// Feature tags no slider of the demo carries yet, each to be given to a
// slider where it serves the instrument; none is left.
const std::set<std::string> kSliderTagsNotInTheDemo = {};

// The sliders of the main interface and both parts carry every feature tag
// but those listed, and none of those.
TEST(ControllerEditorInterface, DemoSlidersCarryEveryFeatureTag)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    if (c->GetSlot(1).mInstrumentName.empty() || c->GetSlot(2).mInstrumentName.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    std::set<std::string> carried;
    const auto collect = [&carried](UIBuilder& builder) {
        for (const auto& [name, component] : builder.GetShared().namedComponents)
            if (auto* slider = dynamic_cast<Quarvin::JuceQuarvinLib::Sliders::ISlider*>(component))
                carried.insert(slider->GetAttributesMap().At("type").getter(*slider).ToText());
    };
    collect(*editor.GetBuilder());
    for (uint32_t slot : {1u, 2u})
    {
        ASSERT_TRUE(editor.BuildSlotGui(slot, c->GetSlot(slot).mInstrumentName, false));
        collect(*editor.GetSlotBuilder(slot));
    }
    std::string missing;
    std::string carriedAfterAll;
#define SOLVANE_CHECK_TAG(Tag, type, ...)                                     \
    if (std::string(type).empty()) {}                                         \
    else if (!carried.count(type) && !kSliderTagsNotInTheDemo.count(type))    \
        missing += std::string("\n  ") + type;                                \
    else if (carried.count(type) && kSliderTagsNotInTheDemo.count(type))      \
        carriedAfterAll += std::string("\n  ") + type;
    SOLVANE_SLIDER_FEATURE_TAGS(SOLVANE_CHECK_TAG)
#undef SOLVANE_CHECK_TAG
    EXPECT_EQ(missing, "") << "tags no demo slider carries:";
    EXPECT_EQ(carriedAfterAll, "") << "carried now, take them off the list:";
}

// Drawable attributes no file of the demo gives, each with why it is not
// used; an entry stays only with its reason.
const std::set<std::string> kDrawableAttributesNotInTheDemo = {
};

// The attributes that the drawable readers take: the drawable table, the
// gradients of the background and the border, and the lines.
std::set<std::string> DrawableAttributeNames()
{
    std::set<std::string> names;
    for (const auto& [name, entry] : Quarvin::JuceQuarvinLib::ADrawable::DrawableAttributesMap().GetEntries())
        if (name != "title")
            names.insert(std::string(name));
    for (const char* prefix : {"", "border-"})
        for (const char* name : {"gradient-color", "gradient-size", "grad-invert-hover", "radial-gradient",
                                 "mirror-gradient", "gradient-direction"})
            names.insert(std::string(prefix) + name);
    for (const char* name : {"border-style", "border-gradient", "line-color", "line-thickness", "arrow-width",
                             "arrow-length", "straight-line", "bg-gradient", "fg-gradient", "dropshadow"})
        names.insert(name);
    return names;
}

// Every drawable attribute the readers know is given by some file of the
// demo (its interface, actions and styles), but those listed, and none of those.
TEST(ControllerEditorInterface, DemoArtUsesEveryDrawableAttribute)
{
    namespace fs = std::filesystem;
    std::string text;
    for (const auto& entry : fs::recursive_directory_iterator(SOLVANE_RESOURCES_DIR))
        if (entry.is_regular_file() && entry.path().extension() == ".xml")
        {
            std::ifstream in(entry.path(), std::ios::binary);
            text += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    const auto given = [&text](const std::string& name) {
        for (const char* before : {" ", "\n", "\t"})
            if (text.find(before + name + "=\"") != std::string::npos)
                return true;
        return false;
    };
    std::string missing;
    std::string givenAfterAll;
    for (const auto& name : DrawableAttributeNames())
        if (!given(name) && !kDrawableAttributesNotInTheDemo.count(name))
            missing += "\n  " + name;
        else if (given(name) && kDrawableAttributesNotInTheDemo.count(name))
            givenAfterAll += "\n  " + name;
    EXPECT_EQ(missing, "") << "drawable attributes no demo file gives:";
    EXPECT_EQ(givenAfterAll, "") << "given now, take them off the list:";
}

// Unison switched on over one voice a note steps the voices menu to two;
// over more voices, and switched off, the menu keeps its choice.
TEST(ControllerEditorParts, UnisonOverOneVoiceStepsTheVoicesToTwo)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    const std::string part = c->GetSlot(1).mInstrumentName;
    uint32_t unison = kInvalidParamId;
    uint32_t voices = kInvalidParamId;
    if (part.empty() || !c->GetParamDescProxy().FindParamId(1, "unison", unison) ||
        !c->GetParamDescProxy().FindParamId(1, "unison_voices", voices))
        GTEST_SKIP() << "the demo engine is not built: no parts";
    // A sound saved with unison on over one voice opens as it was saved.
    ASSERT_EQ(c->setParamNormalized(unison, 1.0), Steinberg::kResultOk);
    ASSERT_EQ(c->setParamNormalized(voices, 0.0), Steinberg::kResultOk);
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    ASSERT_TRUE(editor.BuildSlotGui(1, part, false))
        << (editor.GetSlotBuilder(1) ? editor.GetSlotBuilder(1)->GetLastError() : std::string());
    EXPECT_EQ(c->getParamNormalized(voices), 0.0) << "opening the editor changes no sound";
    auto* button = dynamic_cast<Button*>(editor.GetSlotBuilder(1)->FindWidget("Unison Switch"));
    ASSERT_NE(button, nullptr);
    const auto click = [button] {
        const auto centre = button->getLocalBounds().getCentre().toFloat();
        button->mouseDown(WidgetTests::MouseAt(*button, centre));
        button->mouseUp(WidgetTests::MouseAt(*button, centre));
    };
    // Items 1, 2, 4 and 8 voices: normalised 0, 1/3, 2/3, 1.
    const auto voicesItem = [&] { return juce::roundToInt(c->getParamNormalized(voices) * 3.0); };
    struct Case
    {
        int before;
        int afterOn;
    };
    for (const Case& step : {Case{0, 1}, Case{1, 1}, Case{3, 3}})
    {
        ASSERT_EQ(c->setParamNormalized(unison, 0.0), Steinberg::kResultOk);
        ASSERT_EQ(c->setParamNormalized(voices, step.before / 3.0), Steinberg::kResultOk);
        ASSERT_EQ(voicesItem(), step.before);
        click();
        EXPECT_EQ(c->getParamNormalized(unison), 1.0) << step.before;
        EXPECT_EQ(voicesItem(), step.afterOn) << "unison on over item " << step.before;
        click();
        EXPECT_EQ(c->getParamNormalized(unison), 0.0) << step.before;
        EXPECT_EQ(voicesItem(), step.afterOn) << "unison off keeps the voices";
    }
}

// The MSEG window's pen view edits the shape the editor shows: RANDOM moves
// the levels by AMOUNT and back (a level changed elsewhere becoming that
// point's start), a flat stroke draws a step at the pointer's height on the
// shape as it opens, and a right-button drag erases the points it spans.
TEST(ControllerEditorParts, TheMsegPenDrawsAndRandomisesTheShape)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    const std::string part = c->GetSlot(1).mInstrumentName;
    uint32_t lastPoint = kInvalidParamId;
    uint32_t amount = kInvalidParamId;
    uint32_t view = kInvalidParamId;
    const auto& proxy = c->GetParamDescProxy();
    if (part.empty() || !proxy.FindParamId(1, "mseg_last_point", lastPoint))
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ASSERT_TRUE(proxy.FindParamId(1, "MSEG Regen Amount", amount));
    ASSERT_TRUE(proxy.FindParamId(1, "MSEG View", view));
    std::vector<uint32_t> levels;
    for (int i = 1; i <= 8; ++i)
    {
        levels.push_back(kInvalidParamId);
        ASSERT_TRUE(proxy.FindParamId(1, "mseg_p" + std::to_string(i) + "_level", levels.back()));
    }
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    ASSERT_TRUE(editor.BuildSlotGui(1, part, false))
        << (editor.GetSlotBuilder(1) ? editor.GetSlotBuilder(1)->GetLastError() : std::string());
    UIBuilder& builder = *editor.GetSlotBuilder(1);
    const auto click = [&builder](const std::string& name) {
        auto* widget = builder.FindWidget(name);
        ASSERT_NE(widget, nullptr) << name;
        const auto centre = widget->getLocalBounds().getCentre().toFloat();
        widget->mouseDown(WidgetTests::MouseAt(*widget, centre));
        widget->mouseUp(WidgetTests::MouseAt(*widget, centre));
    };
    const auto shown = [&builder](const std::string& name) {
        auto* widget = builder.FindWidget(name);
        return widget != nullptr && widget->isVisible();
    };
    const auto value = [&c](uint32_t id) { return c->FindParameterQuiet(id)->GetValue().GetFloat(); };
    const auto pointCount = [&] { return juce::roundToInt(value(lastPoint) * 7.0) + 1; };
    const auto levelsNow = [&] {
        std::vector<float> values;
        for (int i = 0; i < pointCount(); ++i)
            values.push_back(value(levels[static_cast<size_t>(i)]));
        return values;
    };
    click("Mseg Edit Button");
    ASSERT_TRUE(shown("Mseg Window"));
    EXPECT_TRUE(shown("Mseg Zoom Window"));
    EXPECT_FALSE(shown("Mseg Draw Window"));
    click("Mseg Draw Tab");
    EXPECT_EQ(value(view), 1.0f);
    EXPECT_TRUE(shown("Mseg Draw Window"));
    EXPECT_TRUE(shown("Mseg Draw Tools"));
    EXPECT_FALSE(shown("Mseg Zoom Window"));

    const std::vector<float> before = levelsNow();
    ASSERT_GE(before.size(), 2u);
    click("Mseg Random");
    ASSERT_TRUE(c->PerformEdit(kOriginInternal, amount, ParamValue(1.0f)));
    const std::vector<float> random = levelsNow();
    ASSERT_EQ(random.size(), before.size());
    int moved = 0;
    for (size_t i = 0; i < before.size(); ++i)
        moved += std::abs(random[i] - before[i]) > 0.01f ? 1 : 0;
    EXPECT_GT(moved, 0) << "AMOUNT at its top moves the levels to their targets";
    ASSERT_TRUE(c->PerformEdit(kOriginInternal, amount, ParamValue(0.0f)));
    const std::vector<float> back = levelsNow();
    ASSERT_EQ(back.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR(back[i], before[i], 1e-3f) << "AMOUNT at none gives point " << i << " its level back";
    auto* pen = builder.FindWidget("Mseg Draw Editor");
    ASSERT_NE(pen, nullptr);
    // A level changed from elsewhere (automation, a load, the EDIT view) while
    // RANDOM is on: RANDOM stays on and is not written, and AMOUNT blends that
    // point from its new level; the other points keep their bases.
    using Pen = Quarvin::JuceQuarvinLib::MsegRegenDrawingFeature<Quarvin::JuceQuarvinLib::LoopableMultipointEnvelopEditor>;
    auto* regen = dynamic_cast<Pen*>(pen);
    ASSERT_NE(regen, nullptr);
    ASSERT_FALSE(regen->IsLinked());
    const std::vector<float> targets = regen->GetRegenTargets();
    ASSERT_EQ(targets.size(), before.size());
    uint32_t regenOn = kInvalidParamId;
    ASSERT_TRUE(proxy.FindParamId(1, "MSEG Regen On", regenOn));
    ASSERT_EQ(value(regenOn), 1.0f);
    FilterWriteCounter regenWrites;
    struct Unlisten
    {
        BaseParameter* p;
        FilterWriteCounter* l;
        ~Unlisten() { p->RemoveListener(l); }
    } unlisten{c->FindParameterQuiet(regenOn), &regenWrites};
    unlisten.p->AddListener(&regenWrites);
    ASSERT_TRUE(c->PerformEdit(kOriginInternal, levels[2], ParamValue(0.9f)));
    std::vector<float> bases = before;
    bases[2] = value(levels[2]);
    ASSERT_NEAR(bases[2], 0.9f, 1e-4f);
    for (const float a : {0.5f, 0.0f})
    {
        ASSERT_TRUE(c->PerformEdit(kOriginInternal, amount, ParamValue(a)));
        for (size_t i = 0; i < bases.size(); ++i)
            EXPECT_NEAR(value(levels[i]), std::clamp(bases[i] + (targets[i] - bases[i]) * a, 0.0f, 1.0f), 1e-3f)
                << "AMOUNT " << a << ", point " << i;
    }
    EXPECT_NEAR(value(levels[2]), 0.9f, 1e-4f) << "AMOUNT at none gives the new level";
    EXPECT_TRUE(regen->IsRegenOn());
    EXPECT_EQ(value(regenOn), 1.0f) << "RANDOM stays on";
    EXPECT_EQ(regenWrites.writes, 0) << "no edit of RANDOM the user did not make";

    const auto event = [pen](juce::Point<float> at, juce::Point<float> down, juce::ModifierKeys mods) {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(source, at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, pen, pen, now, down, now, 1, false);
    };
    const auto stroke = [&](juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods) {
        pen->mouseDown(event(from, from, mods));
        pen->mouseDrag(event((from + to) / 2.0f, from, mods));
        pen->mouseDrag(event(to, from, mods));
        pen->mouseUp(event(to, from, mods));
    };
    const float width = static_cast<float>(pen->getWidth());
    const float height = static_cast<float>(pen->getHeight());
    // The pen starts with its flat tool.
    uint32_t tool = kInvalidParamId;
    ASSERT_TRUE(proxy.FindParamId(1, "MSEG Drawing Tool", tool));
    EXPECT_NEAR(value(tool), 1.0f / 3.0f, 1e-6f);
    // On the shape as it opens, every point in use: a flat stroke over a half
    // draws a step there (two neighbours at one level), higher for a stroke
    // higher up.
    ASSERT_EQ(pointCount(), 8);
    const auto step = [&](float x, float y) {
        stroke({x - 4.0f, y}, {x + 4.0f, y}, juce::ModifierKeys::leftButtonModifier);
        const std::vector<float> shape = levelsNow();
        for (size_t i = 0; i + 1 < shape.size(); ++i)
            if (std::abs(shape[i] - shape[i + 1]) < 1e-4f)
                return shape[i];
        ADD_FAILURE() << "no flat step under a stroke at " << x;
        return -1.0f;
    };
    const float high = step(width * 0.75f, height / 4);
    const float low = step(width * 0.25f, height * 3 / 4);
    EXPECT_GT(high, low + 0.3f) << "the step follows the pointer's height";
    EXPECT_LE(pointCount(), 8);
    stroke({1.0f, height / 2}, {width - 1.0f, height / 2}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_LT(pointCount(), static_cast<int>(before.size())) << "the erased points are gone";
}

// The harmonics window's LINK row: a click picks the lead, a ctrl-click a
// follower, and the pen moving the lead moves the followers by its step
// (clamped), from the lead's level as it is when the press begins, even when
// something else moved it since; a second ctrl-click lets a follower go.
TEST(ControllerEditorParts, LinkedHarmonicsFollowTheLeadsPen)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    const std::string part = c->GetSlot(1).mInstrumentName;
    const auto& proxy = c->GetParamDescProxy();
    std::vector<uint32_t> harm;
    for (int i = 1; i <= 16; ++i)
    {
        harm.push_back(kInvalidParamId);
        if (part.empty() || !proxy.FindParamId(1, "harm_" + std::to_string(i), harm.back()))
            GTEST_SKIP() << "the demo engine is not built: no parts";
    }
    uint32_t lead = kInvalidParamId;
    ASSERT_TRUE(proxy.FindParamId(1, "Harmonics Link Lead", lead));
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    ASSERT_TRUE(editor.BuildSlotGui(1, part, false))
        << (editor.GetSlotBuilder(1) ? editor.GetSlotBuilder(1)->GetLastError() : std::string());
    UIBuilder& builder = *editor.GetSlotBuilder(1);
    const auto level = [&c, &harm](int n) { return static_cast<float>(c->getParamNormalized(harm[n - 1])); };
    const auto setLevel = [&c, &harm](int n, float v) {
        ASSERT_TRUE(c->PerformEdit(kOriginInternal, harm[n - 1], ParamValue(v)));
    };
    const auto pick = [&builder](int n, bool follow) {
        auto* item = builder.FindWidget("Harmonics Link_Item_" + std::to_string(n));
        ASSERT_NE(item, nullptr) << n;
        const auto centre = item->getLocalBounds().getCentre().toFloat();
        const juce::ModifierKeys mods(juce::ModifierKeys::leftButtonModifier |
                                      (follow ? juce::ModifierKeys::ctrlModifier : 0));
        item->mouseDown(WidgetTests::MouseAt(*item, centre, mods));
        item->mouseUp(WidgetTests::MouseAt(*item, centre, mods));
    };
    auto* bars = builder.FindWidget("Harmonics Bars");
    ASSERT_NE(bars, nullptr);
    // The pen on bar n at the height of a level; returns the level it drew.
    const auto pen = [&](int n, float v) {
        const float width = static_cast<float>(bars->getWidth());
        const float height = static_cast<float>(bars->getHeight());
        const juce::Point<float> at{width * (static_cast<float>(n) - 0.5f) / 16.0f, height * (1.0f - v)};
        bars->mouseDown(WidgetTests::MouseAt(*bars, at));
        bars->mouseUp(WidgetTests::MouseAt(*bars, at));
        return level(n);
    };
    setLevel(1, 0.5f);
    setLevel(3, 0.2f);
    setLevel(5, 0.9f);
    setLevel(7, 0.4f);
    pick(1, false);
    pick(3, true);
    pick(5, true);
    EXPECT_NEAR(c->FindParameterQuiet(lead)->GetValue().GetFloat(), 1.0f / 16.0f, 1e-6f) << "harmonic 1 leads";

    float drawn = pen(1, 0.7f);
    ASSERT_GT(drawn, 0.6f);
    EXPECT_NEAR(level(3), 0.2f + drawn - 0.5f, 1e-3f) << "a follower moves by the lead's step";
    EXPECT_EQ(level(5), 1.0f) << "and stops at the top";
    EXPECT_NEAR(level(7), 0.4f, 1e-6f) << "a harmonic not linked stays";
    // Moved from elsewhere, the lead's new level is the base of the next step.
    const float three = level(3);
    setLevel(1, 0.2f);
    drawn = pen(1, 0.3f);
    EXPECT_NEAR(level(3), three + drawn - 0.2f, 1e-3f);
    // Let harmonic 3 go: the lead's pen leaves it.
    pick(3, true);
    const float released = level(3);
    pen(1, 0.6f);
    EXPECT_NEAR(level(3), released, 1e-6f);
    EXPECT_EQ(level(5), 1.0f);
    // A follower drawn with the pen moves alone.
    const float leadLevel = level(1);
    EXPECT_LT(pen(5, 0.4f), 0.5f);
    EXPECT_EQ(level(1), leadLevel);
}

// ODD ONLY and EVEN ONLY exclude each other: switching from one to the other
// leaves the bars of the one switched on drawable and the others locked;
// switching it off again frees every bar.
TEST(ControllerEditorParts, TheOddAndEvenSwitchesHandTheRestrictionOver)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    const std::string part = c->GetSlot(1).mInstrumentName;
    if (part.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    ASSERT_TRUE(editor.BuildSlotGui(1, part, false))
        << (editor.GetSlotBuilder(1) ? editor.GetSlotBuilder(1)->GetLastError() : std::string());
    UIBuilder& builder = *editor.GetSlotBuilder(1);
    auto* bars = dynamic_cast<Quarvin::JuceQuarvinLib::Special::Histogram*>(builder.FindWidget("Harmonics Bars"));
    ASSERT_NE(bars, nullptr);
    const auto click = [&builder](const std::string& name) {
        auto* widget = builder.FindWidget(name);
        ASSERT_NE(widget, nullptr) << name;
        const auto centre = widget->getLocalBounds().getCentre().toFloat();
        widget->mouseDown(WidgetTests::MouseAt(*widget, centre));
        widget->mouseUp(WidgetTests::MouseAt(*widget, centre));
    };
    // Bar 0 is harmonic 1 (odd), bar 1 harmonic 2 (even).
    const auto locks = [bars] { return std::make_pair(bars->IsLocked(0), bars->IsLocked(1)); };
    click("Harmonics Even");
    EXPECT_EQ(locks(), std::make_pair(true, false)) << "even only";
    click("Harmonics Odd");
    EXPECT_EQ(locks(), std::make_pair(false, true)) << "odd only, after even";
    click("Harmonics Even");
    EXPECT_EQ(locks(), std::make_pair(true, false)) << "even only, after odd";
    click("Harmonics Even");
    EXPECT_EQ(locks(), std::make_pair(false, false)) << "neither";
}

// The part page's editor buttons are laid end to end by the row's layout:
// a cell left out closes the row up, and shown again it takes its place back.
TEST(ControllerEditorParts, TheEditorButtonRowClosesUpOverAHiddenCell)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    const std::string part = c->GetSlot(1).mInstrumentName;
    if (part.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    ASSERT_TRUE(editor.BuildSlotGui(1, part, false))
        << (editor.GetSlotBuilder(1) ? editor.GetSlotBuilder(1)->GetLastError() : std::string());
    UIBuilder& builder = *editor.GetSlotBuilder(1);
    auto* row = builder.FindWidget("Editor Buttons");
    ASSERT_NE(row, nullptr);
    const std::vector<std::string> cells = {"Macros", "Env", "Vel", "Mseg", "Vector", "Phrase", "Touch", "Key Level"};
    const auto places = [&] {
        std::vector<int> x;
        for (const auto& cell : cells)
        {
            auto* widget = builder.FindWidget(cell + " Edit Cell");
            x.push_back(widget != nullptr && widget->isVisible() ? widget->getX() : -1);
        }
        return x;
    };
    EXPECT_EQ(row->getBounds(), juce::Rectangle<int>(50, 161, 586, 14));
    EXPECT_EQ(places(), (std::vector<int>{0, 74, 148, 222, 296, 370, 444, 518}));
    auto* button = builder.FindWidget("Mseg Edit Button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getBounds(), juce::Rectangle<int>(0, 0, 68, 14)) << "the gap is the cell's own";

    builder.FindWidget("Mseg Edit Cell")->setVisible(false);
    EXPECT_EQ(places(), (std::vector<int>{0, 74, 148, -1, 222, 296, 370, 444}));
    EXPECT_EQ(row->getBounds(), juce::Rectangle<int>(50, 161, 512, 14));
    builder.FindWidget("Mseg Edit Cell")->setVisible(true);
    EXPECT_EQ(places(), (std::vector<int>{0, 74, 148, 222, 296, 370, 444, 518}));
    EXPECT_EQ(row->getBounds(), juce::Rectangle<int>(50, 161, 586, 14));
}

// A file added to the bundle's factory folder of the envelope presets sorts
// in among the others: the part still builds and each button loads the
// preset it names.
// The demo's looks that follow a state or a value, as the plug-in builds
// them: the lit filter mode glows and sits pressed in, the part volume's
// strip stretches its picture up to the level, the envelope faders show a
// controller's place, and the level link shows its vector pictures.
TEST(ControllerEditorParts, DemoLooksFollowTheirStates)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    const std::string part = c->GetSlot(1).mInstrumentName;
    uint32_t filter = kInvalidParamId;
    if (part.empty() || !c->GetParamDescProxy().FindParamId(1, "filter_type", filter))
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ASSERT_TRUE(c->PerformEdit(kOriginInternal, filter, ParamValue(0.0f)));
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    ASSERT_TRUE(editor.BuildSlotGui(1, part, false))
        << (editor.GetSlotBuilder(1) ? editor.GetSlotBuilder(1)->GetLastError() : std::string());
    auto* builder = editor.GetSlotBuilder(1);

    auto* lp = dynamic_cast<Button*>(builder->FindWidget("Filter Mode LP"));
    auto* bp = dynamic_cast<Button*>(builder->FindWidget("Filter Mode BP"));
    ASSERT_NE(lp, nullptr);
    ASSERT_NE(bp, nullptr);
    ASSERT_TRUE(lp->GetToggleState());
    const auto glows = [](Button& b) { return b.GetAttributesMap().At("text-glow").getter(b).ToBool(); };
    const auto shadow = [](Button& b) { return b.GetAttributesMap().At("inner-shadow").getter(b).ToInt(); };
    EXPECT_TRUE(glows(*lp));
    EXPECT_FALSE(glows(*bp));
    EXPECT_EQ(shadow(*lp), 0) << "downpos while lit";
    EXPECT_EQ(shadow(*bp), 2) << "linear-backlight while off";

    auto* strip = dynamic_cast<Quarvin::JuceQuarvinLib::Slider*>(builder->FindWidget("Part 1 Volume Strip"));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->GetStyle(), Quarvin::JuceQuarvinLib::Slider::kHorizontalBar);
    const juce::Image shown = strip->createComponentSnapshot(strip->getLocalBounds(), false, 1.0f);
    const int value = static_cast<int>(strip->getWidth() * strip->GetPosition());
    ASSERT_GT(value, 4);
    ASSERT_LT(value, strip->getWidth() - 4);
    EXPECT_GT(shown.getPixelAt(value - 2, 1).getBlue(), 150) << "the picture's bright end sits at the level";
    EXPECT_EQ(shown.getPixelAt(value + 2, 1), juce::Colour(0xFF2A2D35u)) << "past the level: the track";

    auto* attack = dynamic_cast<Quarvin::JuceQuarvinLib::Slider*>(builder->FindWidget("Env amp_attack"));
    ASSERT_NE(attack, nullptr);
    const auto faderShown = [attack] { return attack->createComponentSnapshot(attack->getLocalBounds(), false, 1.0f); };
    const auto same = [](const juce::Image& a, const juce::Image& b) {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return false;
        return true;
    };
    // A learned controller far from the attack, in hook mode: the parameter
    // waits and the fader shows where the controller is; once the controller
    // has caught the value, the ghost sits on it and draws nothing.
    const uint32_t attackId = attack->GetParamIdFromIdx(0);
    const uint32_t firstCc = c->GetParamDescProxy().GetFirstMIDICCHelperVstIndex(0);
    ASSERT_NE(firstCc, kInvalidParamId);
    const auto sendCc = [&](int value) { return c->setParamNormalized(firstCc + 3 * 130 + 74, value / 127.); };
    ASSERT_TRUE(c->PerformEdit(kOriginInternal, attackId, ParamValue(0.2f)));
    ASSERT_TRUE(c->SetMIDICCAssigned(static_cast<int32_t>(attackId), 74, 3, false, false));
    c->SetGlobalTakeoverMode(1);
    c->ResetTakeoverStates();
    const juce::Image before = faderShown();
    EXPECT_EQ(sendCc(120), Steinberg::kResultOk);
    EXPECT_FLOAT_EQ(c->GetParamValue(attackId), 0.2f) << "hook mode moved the parameter";
    EXPECT_FALSE(same(faderShown(), before)) << "no ghost cursor";
    EXPECT_EQ(sendCc(25), Steinberg::kResultOk);  // crosses the value: caught
    EXPECT_NEAR(c->GetParamValue(attackId), 25.f / 127.f, 1e-5f);
    const juce::Image caught = faderShown();
    attack->SetGhostValue(IViewControlled::kNoParam, -1.0f);
    EXPECT_TRUE(same(caught, faderShown())) << "a ghost on the value drew a second cursor";
    c->SetMIDICCAssigned(static_cast<int32_t>(attackId), -1, -1, false, false);
    c->SetGlobalTakeoverMode(0);

    auto* link = dynamic_cast<Button*>(editor.GetBuilder()->FindWidget("Link Levels"));
    ASSERT_NE(link, nullptr);
    EXPECT_NE(link->GetImageName("img-on").find("link_on.svg"), std::string::npos);
    const juce::Image linkShown = link->createComponentSnapshot(link->getLocalBounds(), false, 1.0f);
    // The links' top edge in the middle: drawn only while they are closed, in the text colour.
    const juce::Colour middle = linkShown.getPixelAt(17, 5);
    EXPECT_EQ(middle.getBrightness() > 0.6f, link->GetToggleState());

    // The mix buttons' pictures take the hover colour in their own shape.
    auto* both = dynamic_cast<Button*>(editor.GetBuilder()->FindWidget("Both Parts"));
    ASSERT_NE(both, nullptr);
    SSignalSlotEntry hoverSlot;
    ASSERT_TRUE(both->GetSlot("DisplayHoverImage", hoverSlot));
    const auto bothShown = [both] { return both->createComponentSnapshot(both->getLocalBounds(), false, 1.0f); };
    EXPECT_NE(bothShown().getPixelAt(12, 12).getARGB(), 0xFF3A3E4Au);
    // (1, 1) lies in the face's cut corner yet inside the button's rounded outline.
    ASSERT_EQ(bothShown().getPixelAt(1, 1).getAlpha(), 0);
    boost::any_cast<std::function<void(int)>>(hoverSlot.value)(1);
    const juce::Image hovered = bothShown();
    EXPECT_EQ(hovered.getPixelAt(12, 12).getARGB(), 0xFF3A3E4Au);
    EXPECT_EQ(hovered.getPixelAt(1, 1).getAlpha(), 0) << "the tint left the picture's cut corner";
}

TEST(ControllerEditorParts, AnExtraFactoryEnvelopePresetStillBuildsThePart)
{
    namespace fs = std::filesystem;
    CopyResourceFolders();
    const fs::path factory = TestRoot() / "resources" / "LocalPresets" / "MSEG" / "Factory";
    const fs::path extra = factory / "Arp.mseg";
    fs::copy_file(factory / "Default.mseg", extra, fs::copy_options::overwrite_existing);
    struct Removal
    {
        fs::path path;
        ~Removal() { fs::remove(path); }
    } removal{extra};
    ControllerPtr c = MakeStoreController();
    const std::string part = c->GetSlot(1).mInstrumentName;
    if (part.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    ASSERT_TRUE(editor.BuildSlotGui(1, part, true))
        << (editor.GetSlotBuilder(1) ? editor.GetSlotBuilder(1)->GetLastError() : std::string());
    auto* strip =
        dynamic_cast<Quarvin::JuceQuarvinLib::MsegPresetBrowser*>(editor.GetSlotBuilder(1)->FindWidget("Mseg Presets"));
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(strip->mLocalPresetManager, nullptr);
    const std::vector<std::string>& presets = strip->mLocalPresetManager->GetFactoryPresets();
    ASSERT_EQ(presets.size(), 6u);
    const auto& buttons = strip->GetPresetButtons();
    ASSERT_EQ(buttons.size(), 5u);
    ASSERT_EQ(strip->GetButtonPresets().size(), 5u);
    for (std::size_t i = 0; i < buttons.size(); ++i)
        EXPECT_EQ(juce::String(presets[strip->GetButtonPresets()[i]]).toUpperCase(), juce::String(buttons[i]->GetText()))
            << i;
}

TEST(ControllerEditorParts, FmPartShowsItsOwnPage)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    if (c->GetSlot(1).mInstrumentName.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ASSERT_TRUE(c->LoadPartInstrument(1, Quarvin::JuceQuarvinLib::kFmInstrumentId));
    ASSERT_EQ(c->GetSlot(1).mInstrumentName, "Solvane FM");
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    ASSERT_TRUE(editor.BuildSlotGui(1, "Solvane FM", false));
    for (const char* knob : {"FM Ratio", "FM Index", "FM Attack", "FM Release", "FM Level"})
        EXPECT_NE(editor.GetSlotBuilder(1)->FindWidget(knob), nullptr) << knob;
    EXPECT_NE(editor.GetBuilder()->FindWidget("Slot 1 Toolbar_Specific")->FindChild("Toolbar_Specific"), nullptr);
}

// A multi preset that names the FM instrument for part 1 puts it there: the
// editor opened over it builds the FM page without a fault, its knobs whole
// inside the part's view and playing the preset's values.
TEST(ControllerEditorParts, AMultiPresetNamingTheFmInstrumentShowsItsPage)
{
    namespace J = Quarvin::JuceQuarvinLib;
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    if (c->GetSlot(1).mInstrumentName.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    J::PresetData preset = TwoPartSound(J::kFmInstrumentId, "FM Layer");
    preset.mValues["_Slot1_fm_index"] = 0.7f;
    ASSERT_TRUE(c->GetPluginPresetManager()->Load(preset, 0));
    EXPECT_EQ(c->GetSlot(1).mInstrumentName, "Solvane FM");
    uint32_t index = kInvalidParamId;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(1, "fm_index", index));
    EXPECT_FLOAT_EQ(c->GetParamValue(index), 0.7f) << "the part plays the preset's index";

    const EditorViewOf opened(*c);
    ASSERT_NE(opened.view, nullptr);
    auto* editor = dynamic_cast<ControllerEditor*>(c->GetEditor());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil(
        [&] { return c->GetSlot(1).mInterfaceName == "Solvane FM" && editor->GetSlotBuilder(1) != nullptr; }, 4000));
    UIBuilder* fm = editor->GetSlotBuilder(1);
    EXPECT_EQ(fm->GetLastError(), "");
    EXPECT_EQ(fm->GetUnreadAttributes(), std::vector<std::string>());
    SmartComponent* container = editor->GetRootView()->FindChild("Slot 1 View", true);
    ASSERT_NE(container, nullptr);
    for (const char* name : {"FM Ratio", "FM Index", "FM Attack", "FM Release", "FM Level"})
        for (const std::string& widget : {std::string(name), std::string(name) + " Label"})
        {
            SmartComponent* shown = fm->FindWidget(widget);
            ASSERT_NE(shown, nullptr) << widget;
            EXPECT_TRUE(shown->isVisible()) << widget;
            EXPECT_TRUE(container->getLocalBounds().contains(container->getLocalArea(shown, shown->getLocalBounds())))
                << widget << " is cut off";
        }
}

TEST(ControllerEditorParts, MissingContainerOrFileBuildsNothing)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    // No main interface yet.
    EXPECT_FALSE(editor.BuildSlotGui(1, "Solvane X3 Part1", false));
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    EXPECT_FALSE(editor.BuildSlotGui(2, "No Such Instrument", false));
    EXPECT_EQ(editor.GetSlotBuilder(2), nullptr);
}

TEST(ControllerEditorInterface, DemoReadsEveryAttributeItIsGiven)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    EXPECT_EQ(editor.GetBuilder()->GetUnreadAttributes(), std::vector<std::string>());
    for (uint32_t slot : {1u, 2u})
        if (const auto* part = editor.GetSlotBuilder(slot))
            EXPECT_EQ(part->GetUnreadAttributes(), std::vector<std::string>()) << "part " << slot;
}

// Kinds the demo does not make yet, each to be used where it serves the
// instrument; an entry stays only with the reason it cannot be used here.
const std::set<std::string> kKindsNotInTheDemo = {
    // The velocity page's browsable editor makes this editor under the name
    // "velocitycurveeditor"; one more by its own name would edit the same curve.
    "deprecatedvelocitycurveeditor",
};

// The whole demo, both parts and the FM part, makes every element and action
// kind the builder knows at least once: a kind no page uses is reached by no
// musician.
TEST(ControllerEditorInterface, DemoMakesEveryElementAndActionKind)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    if (c->GetSlot(1).mInstrumentName.empty() || c->GetSlot(2).mInstrumentName.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    // The families register their kinds when the first builder is made.
    std::vector<std::string> elements;
    std::vector<std::string> actions;
    std::set<std::string> made;
    const auto collect = [&](const UIBuilder& builder) {
        EXPECT_EQ(builder.GetSkippedElements(), std::vector<std::string>());
        for (const auto& name : elements)
            if (builder.MadeComponentKind(name))
                made.insert(name);
        for (const auto& name : actions)
            if (builder.MadeActionKind(name))
                made.insert("action " + name);
    };
    {
        ControllerEditor editor(*c);
        ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
        elements = UIBuilder::KnownComponentKinds();
        actions = UIBuilder::KnownActionKinds();
        collect(*editor.GetBuilder());
        for (uint32_t slot : {1u, 2u})
        {
            ASSERT_TRUE(editor.BuildSlotGui(slot, c->GetSlot(slot).mInstrumentName, false))
                << editor.GetSlotBuilder(slot)->GetLastError();
            collect(*editor.GetSlotBuilder(slot));
        }
    }
    // The FM part, loaded as the host does it: with no editor open.
    ASSERT_TRUE(c->LoadPartInstrument(1, Quarvin::JuceQuarvinLib::kFmInstrumentId));
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    ASSERT_TRUE(editor.BuildSlotGui(1, c->GetSlot(1).mInstrumentName, false));
    collect(*editor.GetSlotBuilder(1));

    std::vector<std::string> missing;
    std::vector<std::string> madeAfterAll;
    for (const auto& name : elements)
        if (!made.count(name) && !kKindsNotInTheDemo.count(name))
            missing.push_back(name);
        else if (made.count(name) && kKindsNotInTheDemo.count(name))
            madeAfterAll.push_back(name);
    for (const auto& name : actions)
        if (!made.count("action " + name) && !kKindsNotInTheDemo.count("action " + name))
            missing.push_back("action " + name);
        else if (made.count("action " + name) && kKindsNotInTheDemo.count("action " + name))
            madeAfterAll.push_back("action " + name);
    const auto joined = [](const std::vector<std::string>& names) {
        std::string text;
        for (const auto& name : names)
            text += "\n  " + name;
        return text;
    };
    EXPECT_TRUE(missing.empty()) << "kinds the demo never makes:" << joined(missing);
    EXPECT_TRUE(madeAfterAll.empty()) << "made now, take them off the list:" << joined(madeAfterAll);
    EXPECT_GT(elements.size(), 150u);
    EXPECT_GT(actions.size(), 40u);
}

// The FM part's index envelope draws the points its parameters hold, as
// many as its last point says, where their times and levels put them.
TEST(ControllerEditorParts, TheFmIndexEnvelopeDrawsThePointsItsParametersHold)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    if (c->GetSlot(1).mInstrumentName.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ASSERT_TRUE(c->LoadPartInstrument(1, Quarvin::JuceQuarvinLib::kFmInstrumentId));
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    ASSERT_TRUE(editor.BuildSlotGui(1, c->GetSlot(1).mInstrumentName, false))
        << (editor.GetSlotBuilder(1) != nullptr ? editor.GetSlotBuilder(1)->GetLastError() : "no part builder");
    using Pen = Quarvin::JuceQuarvinLib::MsegRegenDrawingFeature<Quarvin::JuceQuarvinLib::BasicMultiPointEnvelopEditor>;
    auto* pen = dynamic_cast<Pen*>(editor.GetSlotBuilder(1)->FindWidget("FM Index Env Editor"));
    ASSERT_NE(pen, nullptr);
    const auto set = [&c](const char* name, float value) {
        uint32_t id = kInvalidParamId;
        ASSERT_TRUE(c->GetParamDescProxy().FindParamId(1, name, id)) << name;
        ASSERT_TRUE(c->PerformEdit(kOriginInternal, id, ParamValue(value))) << name;
    };
    // The sound's envelope: four points, falling from the top.
    ASSERT_EQ(pen->GetNumPoints(), 4);
    const std::vector<std::pair<float, float>> opened = {{0.0f, 1.0f}, {0.08f, 0.55f}, {0.35f, 0.3f}, {1.0f, 0.15f}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(pen->GetPointX(k), opened[static_cast<std::size_t>(k)].first, 1e-4f) << k;
        EXPECT_NEAR(pen->GetPointY(k), opened[static_cast<std::size_t>(k)].second, 1e-4f) << k;
    }
    // The last point's index sets how many are drawn.
    set("fm_ienv_last", 5.0f / 7.0f);
    EXPECT_EQ(pen->GetNumPoints(), 6);
    set("fm_ienv_last", 1.0f / 7.0f);
    EXPECT_EQ(pen->GetNumPoints(), 2);
    set("fm_ienv_last", 2.0f / 7.0f);
    ASSERT_EQ(pen->GetNumPoints(), 3);
    // A point follows its time and level, across and up the screen.
    set("fm_ienv_t2", 0.5f);
    set("fm_ienv_l2", 0.9f);
    EXPECT_NEAR(pen->GetPointX(1), 0.5f, 1e-4f);
    EXPECT_NEAR(pen->GetPointY(1), 0.9f, 1e-4f);
    const juce::Point<int> first = pen->GetPointCentre(0), middle = pen->GetPointCentre(1),
                           last = pen->GetPointCentre(2);
    EXPECT_NEAR(middle.x, pen->getWidth() / 2, 2) << "half-way across";
    EXPECT_LT(first.x, middle.x);
    EXPECT_LT(middle.x, last.x);
    EXPECT_LT(middle.y, last.y) << "0.9 above 0.3";
    EXPECT_LT(first.y, middle.y) << "the top above 0.9";
}

// A window the XML hides starts hidden with its button off; the button
// opens it, and the close switches the button off again.
TEST(ControllerEditorInterface, AWindowHiddenByItsXmlStartsHiddenAndItsButtonFollowsIt)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    SmartComponent* window = editor.GetBuilder()->FindWidget("History Window");
    auto* opener = dynamic_cast<Button*>(editor.GetBuilder()->FindWidget("ShowHistory"));
    ASSERT_NE(window, nullptr);
    ASSERT_NE(opener, nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(opener->GetToggleState());
    const auto centre = opener->getLocalBounds().getCentre().toFloat();
    opener->mouseDown(WidgetTests::MouseAt(*opener, centre));
    opener->mouseUp(WidgetTests::MouseAt(*opener, centre));
    ASSERT_TRUE(window->isVisible());
    ASSERT_TRUE(opener->GetToggleState());
    EXPECT_TRUE(window->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(opener->GetToggleState()) << "the close switched the button off";
}

// Where a button's face is clear, clicks go to what lies under it: the soft
// corners of the effects' gate pictures below the hit threshold, and the
// store's new-packs mark, a glyph on no background, over the store button.
TEST(ControllerEditorInterface, ClicksPassThroughTheClearPartsOfAButtonsFace)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    auto* gate = dynamic_cast<Button*>(editor.GetBuilder()->FindWidget("Effects Gate Drive"));
    ASSERT_NE(gate, nullptr);
    const juce::Image& picture = gate->GetImage(gate->GetToggleState() ? "img-on" : "img-off");
    ASSERT_TRUE(picture.isValid());
    ASSERT_EQ(picture.getBounds(), gate->getLocalBounds()) << "one pixel of the picture a point of the button";
    std::optional<juce::Point<int>> faint, solid;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            const int alpha = picture.getPixelAt(x, y).getAlpha();
            if (alpha > 0 && alpha < 64 && !faint)
                faint = juce::Point<int>(x, y);
            if (alpha == 255 && !solid)
                solid = juce::Point<int>(x, y);
        }
    ASSERT_TRUE(faint && solid) << "the picture has soft corners";
    // The interface shown, with the gates' window open as its buttons open it.
    SmartComponent* root = editor.GetBuilder()->GetRootComponent();
    ASSERT_NE(root, nullptr);
    root->setVisible(true);
    for (const char* window : {"Effects Window", "Effects Patch Window"})
    {
        SmartComponent* opened = editor.GetBuilder()->FindWidget(window);
        ASSERT_NE(opened, nullptr) << window;
        opened->OpenComponent({});
    }
    const auto at = [root, gate](juce::Point<int> point) {
        return root->getComponentAt(root->getLocalPoint(gate, point));
    };
    EXPECT_NE(at(*faint), gate) << "a faint corner";
    EXPECT_EQ(at(*solid), gate);
    for (const char* window : {"Effects Patch Window", "Effects Window"})
        editor.GetBuilder()->FindWidget(window)->CloseComponent({});

    SmartComponent* mark = editor.GetBuilder()->FindWidget("Left_Panel_SoundStore_New_Icon");
    SmartComponent* store = editor.GetBuilder()->FindWidget("Left_Panel_SoundStore");
    ASSERT_NE(mark, nullptr);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(mark->getParentComponent(), root);
    ASSERT_EQ(store->getParentComponent(), root);
    // The first start's message read and closed; the mark shown as the store
    // page shows it when new packs came.
    if (SmartComponent* welcome = editor.GetBuilder()->FindWidget("First Start MessagePopup"))
        welcome->CloseComponent({});
    mark->setVisible(true);
    const auto both = mark->getBounds().getIntersection(store->getBounds());
    ASSERT_FALSE(both.isEmpty());
    EXPECT_EQ(root->getComponentAt(both.getCentre()), store);
    // A text-only close declares its whole rectangle the button.
    auto* close = dynamic_cast<Button*>(editor.GetBuilder()->FindWidget("Store Close Button"));
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->hitTest(1, 1));
}

// A disabled gate (one a modulator shuts) takes its "disable-color" in its
// picture's shape: the face darkens by half, its clear corners stay clear.
// A face without picture takes it all over, its label and vector picture
// included; only an icon stays on top.
TEST(ControllerEditorInterface, ADisabledGateIsTintedInItsPicturesShape)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    auto* gate = dynamic_cast<Button*>(editor.GetBuilder()->FindWidget("Effects Gate Drive"));
    ASSERT_NE(gate, nullptr);
    const auto shown = [gate] { return gate->createComponentSnapshot(gate->getLocalBounds(), false); };
    const juce::Image enabled = shown();
    // Beside the label, inside the face; and the top left corner, outside it.
    const juce::Point<int> face(4, gate->getHeight() / 2), corner(0, 0);
    ASSERT_EQ(enabled.getPixelAt(face.x, face.y).getAlpha(), 255);
    ASSERT_EQ(enabled.getPixelAt(corner.x, corner.y).getAlpha(), 0);
    gate->setEnabled(false);
    const juce::Image disabled = shown();
    const juce::Colour before = enabled.getPixelAt(face.x, face.y), after = disabled.getPixelAt(face.x, face.y);
    EXPECT_NEAR(after.getRed(), before.getRed() / 2, 3) << after.toDisplayString(true);
    EXPECT_NEAR(after.getGreen(), before.getGreen() / 2, 3) << after.toDisplayString(true);
    EXPECT_NEAR(after.getBlue(), before.getBlue() / 2, 3) << after.toDisplayString(true);
    EXPECT_EQ(disabled.getPixelAt(corner.x, corner.y).getAlpha(), 0) << "no veil beyond the picture";
    gate->setEnabled(true);

    // Without a picture the face takes the colour: the undo button, with
    // nothing to undo yet.
    auto* undo = dynamic_cast<Button*>(editor.GetBuilder()->FindWidget("Undo"));
    ASSERT_NE(undo, nullptr);
    ASSERT_FALSE(undo->isEnabled());
    const juce::Colour undoFace = undo->createComponentSnapshot(undo->getLocalBounds(), false).getPixelAt(2, 2);
    const juce::Colour expected = juce::Colour(undo->GetBackgroundColour()).overlaidWith(undo->GetDisableColour());
    EXPECT_NEAR(undoFace.getRed(), expected.getRed(), 3) << undoFace.toDisplayString(true);
    EXPECT_NEAR(undoFace.getBlue(), expected.getBlue(), 3) << undoFace.toDisplayString(true);

    // The brightest point of the init button's label and of the level
    // link's vector picture: under the veil once disabled.
    auto* init = dynamic_cast<Button*>(editor.GetBuilder()->FindWidget("Init Button"));
    auto* link = dynamic_cast<Button*>(editor.GetBuilder()->FindWidget("Link Levels"));
    ASSERT_NE(init, nullptr);
    ASSERT_NE(link, nullptr);
    for (Button* button : {init, link})
    {
        SCOPED_TRACE(button->getName().toStdString());
        const auto snapshot = [button] { return button->createComponentSnapshot(button->getLocalBounds(), false); };
        const juce::Image lit = snapshot();
        juce::Point<int> brightest;
        float brightness = 0.0f;
        for (int y = 0; y < lit.getHeight(); ++y)
            for (int x = 0; x < lit.getWidth(); ++x)
                if (lit.getPixelAt(x, y).getAlpha() == 255 && lit.getPixelAt(x, y).getBrightness() > brightness)
                {
                    brightness = lit.getPixelAt(x, y).getBrightness();
                    brightest = {x, y};
                }
        ASSERT_GT(brightness, 0.8f);
        button->setEnabled(false);
        const juce::Colour veiled = snapshot().getPixelAt(brightest.x, brightest.y);
        const juce::Colour under = lit.getPixelAt(brightest.x, brightest.y).overlaidWith(button->GetDisableColour());
        EXPECT_NEAR(veiled.getRed(), under.getRed(), 6) << veiled.toDisplayString(true);
        EXPECT_NEAR(veiled.getGreen(), under.getGreen(), 6) << veiled.toDisplayString(true);
        EXPECT_NEAR(veiled.getBlue(), under.getBlue(), 6) << veiled.toDisplayString(true);
        button->setEnabled(true);
    }
}

// The builder the editor makes finds the "__SHARED__" pictures in the
// "Shared" folder beside the resources, and the build logs how long the
// pictures took.
TEST(ControllerEditorInterface, TheEditorsBuilderTakesTheSharedFolderAndLogsThePicturesTime)
{
    namespace fs = std::filesystem;
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    const fs::path shared =
        (fs::path(Quarvin::Resources::GetInstance()->GetResourcesFolder()) / ".." / "Shared").lexically_normal();
    const bool made = fs::create_directories(shared);
    struct Remove
    {
        fs::path folder;
        bool made;
        ~Remove()
        {
            std::error_code ignored;
            if (made)
                fs::remove_all(folder, ignored);
            else
                fs::remove(folder / "shared_mark.png", ignored);
        }
    } remove{shared, made};
    fs::copy_file(fs::path(SOLVANE_RESOURCES_DIR) / "images" / "button_on.png", shared / "shared_mark.png",
                  fs::copy_options::overwrite_existing);
    ScopedMessageThreadAccess access;
    // The timing lines printed; the demo's log window shows them.
    ErrorLogCapture log({"timing"}, "notice");
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    auto* images = Quarvin::JuceQuarvinLib::QuarvinImageManager::GetInstance();
    EXPECT_EQ(fs::path(images->GetSharedFolder()).lexically_normal(), shared);
    EXPECT_TRUE(images->LoadImageFromFile("__SHARED__/shared_mark.png").isValid());
    auto* lines = dynamic_cast<Quarvin::JuceQuarvinLib::LoggerOutputView*>(editor.GetBuilder()->FindWidget("Log Lines"));
    ASSERT_NE(lines, nullptr);
    const auto shown = [lines] { return lines->GetDocument().getAllContent().toStdString(); };
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil(
        [&] { return shown().find("[XML] Parse file OK. (") != std::string::npos; }, 4000))
        << shown();
    EXPECT_NE(shown().find("[IMAGES] BuildUI Loading time : "), std::string::npos) << shown();
}

// The harmonics tools are one switch: a tool switched on switches the
// others off and stays on, the group's connection leaving itself out by a
// constant.
TEST(ControllerEditorInterface, TheHarmonicsToolsSwitchEachOtherOffButNotThemselves)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    if (c->GetSlot(1).mInstrumentName.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    ASSERT_TRUE(editor.BuildSlotGui(1, c->GetSlot(1).mInstrumentName, false))
        << editor.GetSlotBuilder(1)->GetLastError();
    std::vector<Button*> tools;
    for (const char* name : {"Harmonics Pencil", "Harmonics Line", "Harmonics Erase", "Harmonics Scale"})
    {
        tools.push_back(dynamic_cast<Button*>(editor.GetSlotBuilder(1)->FindWidget(name)));
        ASSERT_NE(tools.back(), nullptr) << name;
    }
    for (std::size_t chosen : {1u, 3u, 0u})
    {
        Button& tool = *tools[chosen];
        const auto centre = tool.getLocalBounds().getCentre().toFloat();
        tool.mouseDown(WidgetTests::MouseAt(tool, centre));
        tool.mouseUp(WidgetTests::MouseAt(tool, centre));
        for (std::size_t i = 0; i < tools.size(); ++i)
            EXPECT_EQ(tools[i]->GetToggleState(), i == chosen) << tools[i]->getName() << " after " << chosen;
    }
}

// The demo spells the filter screens and the MIDI configuration toolbar by
// their other names: each is made as its kind.
TEST(ControllerEditorInterface, WidgetsSpelledByTheirOtherNamesAreMadeAsTheirKind)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    const UIBuilder& builder = *editor.GetBuilder();
    EXPECT_NE(dynamic_cast<Quarvin::JuceQuarvinLib::Effects::CombFilterScreen*>(builder.FindWidget("Effects Comb Screen")),
              nullptr);
    EXPECT_NE(dynamic_cast<Quarvin::JuceQuarvinLib::Effects::MultiModeBiquadScreen*>(
                  builder.FindWidget("Effects Filter Screen")),
              nullptr);
    EXPECT_NE(dynamic_cast<Quarvin::JuceQuarvinLib::MidiViews::QuarvinToolbarMidiConfig*>(builder.FindWidget("MIDI Config")),
              nullptr);
}


// Dispatcher kinds no page of the demo uses yet, each with why.
const std::set<std::string> kDispatcherKindsNotInTheDemo = {
};

const std::vector<std::string> kDispatcherKinds = {
    "TransfertVoidToChildren", "TransfertIntToChildren", "TransfertStringToChildren", "Void_AddIdx",
    "String_AddIdx", "Double_AddIdx", "SignalAllVoid", "SignalAllInt", "SignalAllString", "SignalAllDoubleDouble",
    "SignalAllDouble", "And", "AndVoid", "Or", "OrVoid", "ReindexVoid", "ReindexInt1", "ReindexInt2",
    "ReindexString", "DropInt", "DropIntInt", "DropString", "DropStringInt",
};

// The main interface and both parts hold a signal dispatcher of every kind
// but those listed, and none of those.
TEST(ControllerEditorInterface, DemoDispatchersUseEveryKind)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    if (c->GetSlot(1).mInstrumentName.empty() || c->GetSlot(2).mInstrumentName.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    std::set<std::string> used;
    const auto collect = [&used](UIBuilder& builder) {
        for (const auto& [name, action] : builder.GetShared().namedActions)
            if (auto* dispatcher = dynamic_cast<Quarvin::JuceQuarvinLib::SignalDispatcher*>(action))
                used.insert(dispatcher->GetKind());
    };
    collect(*editor.GetBuilder());
    for (uint32_t slot : {1u, 2u})
    {
        ASSERT_TRUE(editor.BuildSlotGui(slot, c->GetSlot(slot).mInstrumentName, false));
        collect(*editor.GetSlotBuilder(slot));
    }
    std::string missing;
    std::string usedAfterAll;
    for (const auto& kind : kDispatcherKinds)
        if (!used.count(kind) && !kDispatcherKindsNotInTheDemo.count(kind))
            missing += "\n  " + kind;
        else if (used.count(kind) && kDispatcherKindsNotInTheDemo.count(kind))
            usedAfterAll += "\n  " + kind;
    EXPECT_EQ(missing, "") << "dispatcher kinds no demo page uses:";
    EXPECT_EQ(usedAfterAll, "") << "used now, take them off the list:";
}

// Sends a widget's named signal, as the widget does.
template <typename Sig, typename... Args>
void EmitNamed(Signals& source, const std::string& name, Args... args)
{
    SSignalSlotEntry entry;
    ASSERT_TRUE(source.GetSignal(name, entry)) << name;
    auto* const* signal = boost::any_cast<boost::signals2::signal<Sig>*>(&entry.value);
    ASSERT_TRUE(signal != nullptr && *signal != nullptr) << name;
    (**signal)(args...);
}

// What a dispatcher row reaches: part 1's page, then the main interface.
struct DispatchProbe
{
    UIBuilder& builder;
    UIBuilder& main;
    TestController& controller;

    SmartComponent& Widget(const char* name) const
    {
        SmartComponent* widget = builder.FindWidget(name);
        if (widget == nullptr)
            widget = main.FindWidget(name);
        if (widget == nullptr)
            throw std::runtime_error(std::string("no widget ") + name);
        return *widget;
    }
    void Set(const char* param, float value, uint32_t slot = 1) const
    {
        uint32_t id = kInvalidParamId;
        ASSERT_TRUE(controller.GetParamDescProxy().FindParamId(slot, param, id)) << param;
        ASSERT_EQ(controller.setParamNormalized(id, value), Steinberg::kResultOk) << param;
    }
    float Value(uint32_t slot, const char* param) const
    {
        uint32_t id = kInvalidParamId;
        EXPECT_TRUE(controller.GetParamDescProxy().FindParamId(slot, param, id)) << param;
        return controller.FindParameterQuiet(id)->GetValue().GetFloat();
    }
    void Click(const char* name) const
    {
        SmartComponent& button = Widget(name);
        const auto centre = button.getLocalBounds().getCentre().toFloat();
        button.mouseDown(WidgetTests::MouseAt(button, centre));
        button.mouseUp(WidgetTests::MouseAt(button, centre));
    }
};

struct DemoDispatch
{
    const char* kind;
    // Plays the widget whose signal the dispatcher takes and checks its receivers.
    std::function<void(const DispatchProbe&)> check;
};

void PrintTo(const DemoDispatch& dispatch, std::ostream* out) { *out << dispatch.kind; }

class ControllerEditorDispatchers : public testing::TestWithParam<DemoDispatch>
{
};

TEST_P(ControllerEditorDispatchers, TheDemoWidgetsSignalReachesItsReceivers)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    const std::string part = c->GetSlot(1).mInstrumentName;
    if (part.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    ASSERT_TRUE(editor.BuildSlotGui(1, part, false))
        << (editor.GetSlotBuilder(1) ? editor.GetSlotBuilder(1)->GetLastError() : std::string());
    const DispatchProbe probe{*editor.GetSlotBuilder(1), *editor.GetBuilder(), *c};
    GetParam().check(probe);
}

// What the PERFORM window shows of the sequencer and the roll: greyed rate
// and length, the PLAYING tag, PERFORM underlined.
std::string PlayingShown(const DispatchProbe& probe)
{
    std::string shown;
    shown += probe.Widget("Perform Seq Rate").isEnabled() ? 'R' : '-';
    shown += probe.Widget("Perform Seq Length").isEnabled() ? 'L' : '-';
    shown += probe.Widget("Perform Clock Tag").isVisible() ? 'P' : '-';
    shown += probe.Widget("Perform Button").IsUnderlined() ? 'U' : '-';
    return shown;
}

// A sound saved with its sequencer on shows it playing from the build.
TEST(ControllerEditorParts, ASoundSavedPlayingShowsItPlayingAtTheBuild)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    const std::string part = c->GetSlot(1).mInstrumentName;
    uint32_t seq = kInvalidParamId;
    if (part.empty() || !c->GetParamDescProxy().FindParamId(1, "seq_on", seq))
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ASSERT_EQ(c->setParamNormalized(seq, 1.0), Steinberg::kResultOk);
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    ASSERT_TRUE(editor.BuildSlotGui(1, part, false));
    const DispatchProbe probe{*editor.GetSlotBuilder(1), *editor.GetBuilder(), *c};
    EXPECT_EQ(PlayingShown(probe), "RLPU");
    probe.Click("Perform Button");
    EXPECT_TRUE(dynamic_cast<Quarvin::JuceQuarvinLib::Special::Spinner&>(probe.Widget("Perform Seq Spinner")).IsSpinning());
}

INSTANTIATE_TEST_SUITE_P(
    Demo, ControllerEditorDispatchers,
    testing::Values(
        // The sequencer's switch enables its rate and length knobs.
        DemoDispatch{"SignalAllInt",
                     [](const DispatchProbe& probe) {
                         EXPECT_EQ(PlayingShown(probe).substr(0, 2), "--") << "at the build, the sequencer is off";
                         probe.Set("seq_on", 1.0f);
                         EXPECT_EQ(PlayingShown(probe).substr(0, 2), "RL");
                         probe.Set("seq_on", 0.0f);
                         EXPECT_EQ(PlayingShown(probe).substr(0, 2), "--");
                     }},
        // PERFORM is underlined while the sequencer or the roll plays.
        DemoDispatch{"Or",
                     [](const DispatchProbe& probe) {
                         EXPECT_EQ(PlayingShown(probe)[3], '-');
                         probe.Set("roll_on", 1.0f);
                         EXPECT_EQ(PlayingShown(probe)[3], 'U');
                         probe.Set("seq_on", 1.0f);
                         probe.Set("roll_on", 0.0f);
                         EXPECT_EQ(PlayingShown(probe)[3], 'U') << "the sequencer still plays";
                         probe.Set("seq_on", 0.0f);
                         EXPECT_EQ(PlayingShown(probe)[3], '-');
                     }},
        // The PLAYING tag shows when the first of them starts...
        DemoDispatch{"OrVoid",
                     [](const DispatchProbe& probe) {
                         EXPECT_EQ(PlayingShown(probe)[2], '-') << "nothing plays at the build";
                         probe.Set("seq_on", 1.0f);
                         EXPECT_EQ(PlayingShown(probe)[2], 'P');
                         probe.Set("roll_on", 1.0f);
                         EXPECT_EQ(PlayingShown(probe)[2], 'P');
                     }},
        // ...and goes when the last of them stops.
        DemoDispatch{"AndVoid",
                     [](const DispatchProbe& probe) {
                         probe.Set("seq_on", 1.0f);
                         probe.Set("roll_on", 1.0f);
                         probe.Set("seq_on", 0.0f);
                         EXPECT_EQ(PlayingShown(probe), "--PU") << "the roll still plays";
                         probe.Set("roll_on", 0.0f);
                         EXPECT_EQ(PlayingShown(probe), "----");
                     }},
        // The sequencer's spinner turns while it runs and the window is open.
        DemoDispatch{"And",
                     [](const DispatchProbe& probe) {
                         auto& spinner = dynamic_cast<Quarvin::JuceQuarvinLib::Special::Spinner&>(
                             probe.Widget("Perform Seq Spinner"));
                         probe.Set("seq_on", 1.0f);
                         EXPECT_FALSE(spinner.IsSpinning()) << "the window is closed";
                         probe.Click("Perform Button");
                         ASSERT_TRUE(probe.Widget("Perform Window").isVisible());
                         EXPECT_TRUE(spinner.IsSpinning());
                         probe.Set("seq_on", 0.0f);
                         EXPECT_FALSE(spinner.IsSpinning());
                         probe.Set("seq_on", 1.0f);
                         EXPECT_TRUE(spinner.IsSpinning());
                         probe.Click("Perform Button");
                         ASSERT_FALSE(probe.Widget("Perform Window").isVisible());
                         EXPECT_FALSE(spinner.IsSpinning());
                     }},
        // ALL on the sample page: the ruler's full window reaches the wave and the markers.
        DemoDispatch{"SignalAllDoubleDouble",
                     [](const DispatchProbe& probe) {
                         auto& wave = dynamic_cast<Quarvin::JuceQuarvinLib::Samples::SampleWaveformViewer&>(
                             probe.Widget("Sample Wave"));
                         auto& markers =
                             dynamic_cast<Quarvin::JuceQuarvinLib::Samples::SampleMarker&>(probe.Widget("Sample Markers"));
                         wave.SetZoom(0.25, 0.5);
                         markers.SetZoom(0.25, 0.5);
                         probe.Click("Sample All Button");
                         EXPECT_DOUBLE_EQ(wave.GetZoomStart(), 0.0);
                         EXPECT_DOUBLE_EQ(wave.GetZoomEnd(), 1.0);
                         EXPECT_FLOAT_EQ(markers.GetView().zoomStart, 0.0f);
                         EXPECT_FLOAT_EQ(markers.GetView().zoomWidth, 1.0f);
                     }},
        // The sample's length scales the ruler that zooms and the whole sample's seconds.
        DemoDispatch{"SignalAllDouble",
                     [](const DispatchProbe& probe) {
                         using Quarvin::JuceQuarvinLib::Samples::ZoomRuler;
                         auto& ruler = dynamic_cast<ZoomRuler&>(probe.Widget("Sample Ruler"));
                         auto& whole = dynamic_cast<ZoomRuler&>(probe.Widget("Sample Overview Seconds"));
                         EmitNamed<void(double)>(probe.Widget("Sample Wave"), "LengthChanged", 2.5);
                         EXPECT_FLOAT_EQ(ruler.GetMaxValue(), 2.5f);
                         EXPECT_FLOAT_EQ(whole.GetMaxValue(), 2.5f);
                         bool self = true, children = true;
                         whole.getInterceptsMouseClicks(self, children);
                         EXPECT_FALSE(self) << "the scale only reads";
                     }},
        // A piano roll row's bar gives every note of that row, and of no other, its velocity.
        DemoDispatch{"Double_AddIdx",
                     [](const DispatchProbe& probe) {
                         uint32_t id = kInvalidParamId;
                         ASSERT_TRUE(probe.controller.GetParamDescProxy().FindParamId(1, "Roll Velocities", id));
                         const auto cells = [&probe, id] {
                             const ParamValue& value = probe.controller.FindParameterQuiet(id)->GetValue();
                             std::vector<float> floats(static_cast<std::size_t>(value.GetSize()) / sizeof(float));
                             std::memcpy(floats.data(), value.GetData(), floats.size() * sizeof(float));
                             return floats;
                         };
                         ASSERT_EQ(cells().size(), 12u * 16u);
                         dynamic_cast<Quarvin::JuceQuarvinLib::Slider&>(probe.Widget("Roll Row 3 Velocity"))
                             .SetValueFromGui(0.25f);
                         dynamic_cast<Quarvin::JuceQuarvinLib::Slider&>(probe.Widget("Roll Row 12 Velocity"))
                             .SetValueFromGui(0.5f);
                         const std::vector<float> after = cells();
                         for (std::size_t step = 0; step < 16; ++step)
                         {
                             EXPECT_FLOAT_EQ(after[2 * 16 + step], 0.25f) << "A4, step " << step;
                             EXPECT_FLOAT_EQ(after[11 * 16 + step], 0.5f) << "C4, step " << step;
                             EXPECT_FLOAT_EQ(after[1 * 16 + step], 0.0f) << "A#4 keeps its own";
                         }
                     }},
        // The browser's chosen file names itself on the browser and on the loader.
        DemoDispatch{"SignalAllString",
                     [](const DispatchProbe& probe) {
                         EmitNamed<void(const std::string&)>(probe.Widget("Layer Browser"), "FileNameChanged",
                                                             std::string("triangle_c4"));
                         EXPECT_EQ(probe.Widget("Layer Browser Loaded").GetText(), "triangle_c4");
                         EXPECT_EQ(probe.Widget("Sample Loader").GetText(), "triangle_c4");
                     }},
        // A preset dropped on a part in the browser shows that part's page.
        DemoDispatch{"DropStringInt",
                     [](const DispatchProbe& probe) {
                         const auto shown = [&probe] {
                             return std::string(probe.Widget("Slot 1 View").isVisible() ? "1" : "-") +
                                    (probe.Widget("Slot 2 View").isVisible() ? "2" : "-");
                         };
                         EXPECT_EQ(shown(), "1-");
                         EmitNamed<void(const std::string&, int)>(probe.Widget("Drop Part 2"), "SlotToLoad",
                                                                  std::string(), 2);
                         EXPECT_EQ(shown(), "-2");
                         EXPECT_TRUE(dynamic_cast<Button&>(probe.Widget("Part 2 Tab")).GetToggleState());
                         EmitNamed<void(const std::string&, int)>(probe.Widget("Drop Part 1"), "SlotToLoad",
                                                                  std::string(), 1);
                         EXPECT_EQ(shown(), "1-");
                     }},
        // The link groups' tabs 1 to 4 choose groups 1 to 4: with EDIT on a
        // click on a macro's frame puts it in the chosen group.
        DemoDispatch{"ReindexVoid",
                     [](const DispatchProbe& probe) {
                         probe.Click("Macro Group 3");
                         probe.Click("Macro Links Edit");
                         probe.Click("Macro Frame 5");
                         EXPECT_FLOAT_EQ(probe.Value(0, "MacroGroup5"), 0.75f) << "group 3 of none and 1 to 4";
                         probe.Click("Macro Group 1");
                         probe.Click("Macro Frame 2");
                         EXPECT_FLOAT_EQ(probe.Value(0, "MacroGroup2"), 0.25f);
                         EXPECT_FLOAT_EQ(probe.Value(0, "MacroGroup5"), 0.75f);
                     }},
        // The envelope window's copy menu flashes once the copy is made.
        DemoDispatch{"DropIntInt",
                     [](const DispatchProbe& probe) {
                         auto* flasher = dynamic_cast<Quarvin::JuceQuarvinLib::ComponentFlasher*>(
                             probe.builder.GetShared().namedActions.at("Env Copied Flash"));
                         ASSERT_NE(flasher, nullptr);
                         const auto flashing = [flasher] {
                             return std::any_of(flasher->GetEntries().begin(), flasher->GetEntries().end(),
                                                [](const auto& entry) { return entry.second.active; });
                         };
                         EXPECT_FALSE(flashing());
                         probe.Set("filter_attack", 0.8f);
                         EmitNamed<void(int, int)>(probe.Widget("Env Copy To"), "PerformCopyPaste", 0, 1);
                         EXPECT_FLOAT_EQ(probe.Value(1, "amp_attack"), 0.8f) << "the copy is made";
                         EXPECT_TRUE(flashing());
                     }},
        // A sample dropped on the voice plate opens the sample page.
        DemoDispatch{"DropString", [](const DispatchProbe& probe) {
                         ASSERT_FALSE(probe.Widget("Sample Page").isVisible());
                         const std::filesystem::path sample =
                             TestRoot() / "resources" / "Samples" / "Solvane" / "Factory" / "sine_c4.wav";
                         EmitNamed<void(const std::string&)>(probe.Widget("Sample Drop"), "FileDropped",
                                                             sample.string());
                         EXPECT_TRUE(probe.Widget("Sample Page").isVisible());
                         EXPECT_TRUE(dynamic_cast<Button&>(probe.Widget("Wave Button")).GetToggleState());
                     }},
        // A source of the matrix is underlined while it reaches the picked
        // destination.
        DemoDispatch{"TransfertIntToChildren",
                     [](const DispatchProbe& probe) {
                         const auto reaching = [&probe] {
                             return std::string(probe.Widget("Mod Src LFO").IsUnderlined() ? "L" : "-") +
                                    (probe.Widget("Mod Src VEL").IsUnderlined() ? "V" : "-");
                         };
                         // A drag up on a source's depth knob, which edits the picked destination.
                         const auto raise = [&probe](const char* knob) {
                             SmartComponent& depth = probe.Widget(knob);
                             const juce::Point<float> centre = depth.getLocalBounds().getCentre().toFloat();
                             depth.mouseDown(WidgetTests::MouseAt(depth, centre));
                             depth.mouseDrag(WidgetTests::MouseAt(depth, centre - juce::Point<float>(0.0f, 30.0f)));
                             depth.mouseUp(WidgetTests::MouseAt(depth, centre - juce::Point<float>(0.0f, 30.0f)));
                         };
                         probe.Click("Mod Tab");
                         probe.Click("Mod Dest Cutoff Select");
                         EXPECT_EQ(reaching(), "--") << "nothing reaches the cutoff yet";
                         raise("Mod Src VEL Amount");
                         EXPECT_GT(probe.Value(1, "mod_cutoff_vel"), 0.5f);
                         EXPECT_EQ(reaching(), "-V");
                         probe.Click("Mod Dest Amp Select");
                         EXPECT_EQ(reaching(), "--") << "the amp has sources of its own";
                         raise("Mod Src LFO Amount");
                         EXPECT_EQ(reaching(), "L-");
                         probe.Click("Mod Dest Cutoff Select");
                         EXPECT_EQ(reaching(), "-V");
                         probe.Set("mod_cutoff_lfo", 0.2f);
                         probe.Click("Mod Dest Pitch Select");
                         probe.Click("Mod Dest Cutoff Select");
                         EXPECT_EQ(reaching(), "LV") << "a depth set by the host shows at the next pick";
                     }},
        // A modulator's menu offers the cutoff and the drive only while
        // their effect runs in one of the chain's slots.
        DemoDispatch{"ReindexInt1",
                     [](const DispatchProbe& probe) {
                         auto& patch =
                             dynamic_cast<Quarvin::JuceQuarvinLib::Effects::CableManager&>(probe.Widget("Effects Patch"));
                         const auto offered = [&patch] {
                             // The LFO socket's right-click menu: its one submenu of destinations.
                             std::string flags;
                             const juce::PopupMenu menu = patch.BuildOutputMenu(1);
                             for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
                                 if (const juce::PopupMenu* sub = it.getItem().subMenu.get())
                                     for (juce::PopupMenu::MenuItemIterator entry(*sub); entry.next();)
                                         flags += entry.getItem().isEnabled ? 'Y' : '-';
                             return flags;
                         };
                         EXPECT_EQ(offered(), "YY") << "the chain runs all four effects";
                         // Slot 2 holds the filter; None takes it out.
                         probe.Set("fx_slot_2", 0.0f, 0);
                         EXPECT_EQ(offered(), "-Y");
                         // The distortion of slot 3 gives way to the EQ, already in slot 1.
                         probe.Set("fx_slot_3", 0.25f, 0);
                         EXPECT_EQ(offered(), "--");
                         probe.Set("fx_slot_2", 0.75f, 0);
                         EXPECT_EQ(offered(), "-Y") << "the distortion back, in slot 2";
                         probe.Set("fx_slot_4", 0.5f, 0);
                         EXPECT_EQ(offered(), "YY") << "the filter in place of the reverb";
                     }},
        // The names typed under the macro knobs name the macros in the
        // macro editor's menu, and on its face once chosen; a cleared name
        // gives the macro's own name back.
        DemoDispatch{"String_AddIdx", [](const DispatchProbe& probe) {
                         auto& menu = dynamic_cast<Combobox&>(probe.Widget("Macro Edited Menu"));
                         const auto entry = [&menu](std::size_t macro) {
                             const auto entries = menu.GetMenuEntries();
                             return macro - 1 < entries.size() ? entries[macro - 1].text : std::string("?");
                         };
                         const auto type = [&probe](const char* label, const char* name) {
                             auto& box = dynamic_cast<Quarvin::JuceQuarvinLib::TextBox&>(probe.Widget(label));
                             box.GetEditor().setText(name, false);
                             box.textEditorReturnKeyPressed(box.GetEditor());
                         };
                         type("Macro 3 Label", "Wobble");
                         type("Macro 8 Label", "Air");
                         EXPECT_EQ(entry(3), "Wobble");
                         EXPECT_EQ(entry(8), "Air");
                         type("Macro 8 Label", "");
                         EXPECT_EQ(entry(8), "Macro 8") << "a cleared name is the macro's own";
                         type("Macro 1 Label", "");
                         EXPECT_EQ(entry(1), "Macro 1");
                         type("Macro 8 Label", "Air");
                         probe.Click("Macro 3 Selector");
                         EXPECT_EQ(menu.GetFaceText(), "Wobble") << "macro 3 is the edited one";
                         menu.OnMenuResult(8);
                         EXPECT_EQ(menu.GetFaceText(), "Air");
                         EXPECT_NEAR(probe.Value(0, "Macro Edited"), 1.0f, 1e-6f) << "the menu chose macro 8";
                     }},
        // The LFO panel's title is underlined while the LFO reaches the
        // matrix's picked destination, and the velocity's reach leaves it be.
        DemoDispatch{"ReindexInt2",
                     [](const DispatchProbe& probe) {
                         const auto shown = [&probe] {
                             return std::string(probe.Widget("LFO Title").IsUnderlined() ? "T" : "-") +
                                    (probe.Widget("Mod Src VEL").IsUnderlined() ? "V" : "-");
                         };
                         probe.Click("Mod Tab");
                         probe.Click("Mod Dest Cutoff Select");
                         EXPECT_EQ(shown(), "--");
                         probe.Set("mod_cutoff_vel", 0.8f);
                         probe.Click("Mod Dest Pitch Select");
                         probe.Click("Mod Dest Cutoff Select");
                         EXPECT_EQ(shown(), "-V") << "the velocity alone reaches the cutoff";
                         probe.Set("mod_cutoff_lfo", 0.2f);
                         probe.Click("Mod Dest Amp Select");
                         probe.Click("Mod Dest Cutoff Select");
                         EXPECT_EQ(shown(), "TV");
                         probe.Click("Mod Dest Pitch Select");
                         EXPECT_EQ(shown(), "--");
                     }},
        // LEARN MACRO names the macros as they are named under their knobs,
        // after its first item, and a pick waits for a controller on it.
        DemoDispatch{"ReindexString", [](const DispatchProbe& probe) {
                         auto& menu = dynamic_cast<Combobox&>(probe.Widget("Macro Learn Menu"));
                         const auto entry = [&menu](std::size_t item) {
                             const auto entries = menu.GetMenuEntries();
                             return item < entries.size() ? entries[item].text : std::string("?");
                         };
                         const auto type = [&probe](const char* label, const char* name) {
                             auto& box = dynamic_cast<Quarvin::JuceQuarvinLib::TextBox&>(probe.Widget(label));
                             box.GetEditor().setText(name, false);
                             box.textEditorReturnKeyPressed(box.GetEditor());
                         };
                         type("Macro 1 Label", "");
                         type("Macro 3 Label", "Wobble");
                         type("Macro 8 Label", "Air");
                         EXPECT_EQ(menu.GetMenuEntries().size(), 9u);
                         EXPECT_EQ(entry(0), "Choose a macro");
                         EXPECT_EQ(entry(1), "Macro 1") << "a cleared name is the macro's own";
                         EXPECT_EQ(entry(3), "Wobble");
                         EXPECT_EQ(entry(8), "Air");
                         uint32_t macro3 = kInvalidParamId;
                         ASSERT_TRUE(probe.controller.GetParamDescProxy().FindParamId(0, "Macro3", macro3));
                         menu.OnMenuResult(1);
                         EXPECT_FALSE(probe.controller.IsMidiLearnActive()) << "the first item only asks";
                         menu.OnMenuResult(4);
                         EXPECT_TRUE(probe.controller.IsMidiLearnActive());
                         EXPECT_EQ(probe.controller.GetSelectedParamIdForMidiLearn(), static_cast<int32_t>(macro3));
                         EXPECT_EQ(menu.GetFaceText(), "Wobble");
                         probe.controller.SetMidiLearnActive(false);
                     }}));

// A sound's macro names name the macro editor's menu as soon as the host
// opens the editor on it, the unnamed ones by their own names; a sound loaded
// with the editor open renames them, an empty name back to the macro's own.
TEST(ControllerEditorInterface, TheMacroMenuTakesTheSoundsMacroNamesAtTheBuild)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    const auto name = [&c](int macro, std::string text) {
        uint32_t id = kInvalidParamId;
        ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "MacroMap" + std::to_string(macro) + "Name", id));
        text.resize(32, '\0');
        c->PerformEdit(kOriginInternal, id, ParamValue(text.data(), text.size()));
    };
    name(2, "Sweep");
    name(5, "");
    ScopedMessageThreadAccess access;
    const EditorViewOf opened(*c);
    ASSERT_NE(opened.view, nullptr);
    auto* editor = dynamic_cast<ControllerEditor*>(c->GetEditor());
    ASSERT_NE(editor, nullptr);
    auto* menu = dynamic_cast<Combobox*>(editor->GetBuilder()->FindWidget("Macro Edited Menu"));
    ASSERT_NE(menu, nullptr);
    const auto entries = [menu] {
        std::string texts;
        for (const auto& entry : menu->GetMenuEntries())
            texts += entry.text + "|";
        return texts;
    };
    SmartComponent* thirdLabel = editor->GetBuilder()->FindWidget("Macro 3 Label");
    ASSERT_NE(thirdLabel, nullptr);
    const std::string third = thirdLabel->GetText();
    EXPECT_EQ(entries(), "Gate|Sweep|" + (third.empty() ? std::string("Macro 3") : third) +
                             "|Volume|Macro 5|Macro 6|Macro 7|Macro 8|");

    // A sound without names, loaded with the editor open.
    Quarvin::JuceQuarvinLib::PresetData sound;
    sound.mId.mInstrumentId = Quarvin::JuceQuarvinLib::kHostInstrumentId;
    sound.mId.mName = "Unnamed";
    sound.mId.mPackName = "Tests";
    ASSERT_TRUE(c->GetPluginPresetManager()->Load(sound, 0));
    const auto shownNames = [&editor] {
        std::string texts;
        for (int macro = 1; macro <= 8; ++macro)
        {
            SmartComponent* label = editor->GetBuilder()->FindWidget("Macro " + std::to_string(macro) + " Label");
            if (label == nullptr)
                ADD_FAILURE() << "no label of macro " << macro;
            const std::string typed = label != nullptr ? label->GetText() : std::string();
            texts += (typed.empty() ? "Macro " + std::to_string(macro) : typed) + "|";
        }
        return texts;
    };
    JuceTestSupport::PumpMessagesUntil([&] { return entries().rfind("Macro 1|", 0) == 0; }, 2000);
    EXPECT_EQ(entries().substr(0, 16), "Macro 1|Macro 2|");
    EXPECT_EQ(entries(), shownNames());
}

// The part strip's tab group is bound to the edited part: asking it for a page
// by number or by its tab's name shows that page and edits that part.
TEST(ControllerEditorInterface, ThePartPagesShowThePageAskedFor)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    if (c->GetSlot(1).mInstrumentName.empty() || c->GetSlot(2).mInstrumentName.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    UIBuilder& builder = *editor.GetBuilder();
    Slots* group = dynamic_cast<Slots*>(builder.GetShared().namedActions.at("Part Pages"));
    ASSERT_NE(group, nullptr);
    uint32_t editPart = kInvalidParamId;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "Edit Part", editPart));
    const auto shown = [&builder, &c, editPart] {
        std::string text;
        text += builder.FindWidget("Slot 1 View")->isVisible() ? '1' : '-';
        text += builder.FindWidget("Slot 2 View")->isVisible() ? '2' : '-';
        text += dynamic_cast<Button&>(*builder.FindWidget("Part 2 Tab")).GetToggleState() ? 'T' : '-';
        text += c->FindParameterQuiet(editPart)->GetValue().GetFloat() > 0.5f ? 'E' : '-';
        return text;
    };
    const auto ask = [group](const std::string& slot) {
        SSignalSlotEntry entry;
        ASSERT_TRUE(group->GetSlot(slot, entry)) << slot;
        boost::any_cast<std::function<void()>>(entry.value)();
    };
    EXPECT_EQ(shown(), "1---");
    ask("SetActivePage_1");
    EXPECT_EQ(shown(), "-2TE");
    ask("SetActivePage_Part 1 Tab");
    EXPECT_EQ(shown(), "1---");
    ask("SetActivePage_Part 2 Tab");
    EXPECT_EQ(shown(), "-2TE");
    ask("SetActivePage_0");
    EXPECT_EQ(shown(), "1---");
}

// The TOUCH window's lamp in EDIT TIPS: dark while the tips are not edited,
// lit while they are; a click on it reaches the button beneath, which
// switches the editing, and so the lamp, on and off again.
TEST(ControllerEditorParts, TheTouchLampLightsWhileTheTipsAreEdited)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    const std::string part = c->GetSlot(1).mInstrumentName;
    uint32_t edit = kInvalidParamId;
    if (part.empty() || !c->GetParamDescProxy().FindParamId(1, "Tips Edit", edit))
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    ASSERT_TRUE(editor.BuildSlotGui(1, part, false))
        << (editor.GetSlotBuilder(1) ? editor.GetSlotBuilder(1)->GetLastError() : std::string());
    SmartComponent* lamp = editor.GetSlotBuilder(1)->FindWidget("Touch Tips Lamp");
    auto* button = dynamic_cast<Button*>(editor.GetSlotBuilder(1)->FindWidget("Touch Tips Edit"));
    ASSERT_NE(lamp, nullptr);
    ASSERT_NE(button, nullptr);
    const auto middle = [lamp] {
        const juce::Image image = lamp->createComponentSnapshot(lamp->getLocalBounds(), false, 1.0f);
        return image.getPixelAt(image.getWidth() / 2, image.getHeight() / 2);
    };
    const auto editing = [&c, edit] { return c->FindParameterQuiet(edit)->GetValue().GetFloat() > 0.5f; };
    ASSERT_FALSE(editing());
    const juce::Colour dark = middle();
    EXPECT_LT(dark.getBrightness(), 0.2f) << dark.toDisplayString(true);

    // The pointer on the lamp is over the button.
    auto* card = button->getParentComponent();
    ASSERT_NE(card, nullptr);
    const juce::Point<int> onLamp = card->getLocalPoint(lamp, lamp->getLocalBounds().getCentre());
    EXPECT_EQ(card->getComponentAt(onLamp), button) << "the lamp takes no click";
    const auto click = [button, onLamp, card] {
        const auto at = button->getLocalPoint(card, onLamp).toFloat();
        button->mouseDown(WidgetTests::MouseAt(*button, at));
        button->mouseUp(WidgetTests::MouseAt(*button, at));
    };
    click();
    ASSERT_TRUE(editing());
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return middle().getBrightness() > 0.8f; }, 2000))
        << middle().toDisplayString(true);
    click();
    EXPECT_FALSE(editing());
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return middle() == dark; }, 2000))
        << middle().toDisplayString(true);
}

// The PLAY panel's multi-core switch: on, every block hands the second part
// to the mixer's worker, and the parts sound as they do on one core; off
// again, the audio thread renders both.
TEST(ControllerEditorInterface, TheMultiCoreSwitchHandsTheSecondPartToTheWorker)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    if (c->GetSlot(1).mInstrumentName.empty() || c->GetSlot(2).mInstrumentName.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    // Runs after an instance's first, whose output gains glide in from unity.
    const ControllerPtr reference = MakeStoreController();
    RenderNote(*reference);
    const std::vector<float> oneCore = RenderNote(*reference);
    ASSERT_GT(*std::max_element(oneCore.begin(), oneCore.end()), 0.01f) << "the note sounds";
    RenderNote(*c);
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    auto* button = dynamic_cast<Button*>(editor.GetBuilder()->FindWidget("Play Multi Core"));
    ASSERT_NE(button, nullptr);
    const auto click = [button] {
        const auto centre = button->getLocalBounds().getCentre().toFloat();
        button->mouseDown(WidgetTests::MouseAt(*button, centre));
        button->mouseUp(WidgetTests::MouseAt(*button, centre));
    };
    auto* mixer = c->GetPlugInsMixer();
    ASSERT_NE(mixer, nullptr);
    const uint64_t before = mixer->GetWorkerBlocks();
    click();
    EXPECT_TRUE(button->GetToggleState());
    EXPECT_EQ(RenderNote(*c), oneCore);
    EXPECT_TRUE(c->mSwitch.mUseWorker);
    // A block the worker does not begin in time goes back to the audio
    // thread: on a busy machine the worker may miss a whole note.
    for (int i = 0; i < 50 && mixer->GetWorkerBlocks() == before; ++i)
        EXPECT_EQ(RenderNote(*c), oneCore);
    EXPECT_GT(mixer->GetWorkerBlocks(), before) << "the worker rendered part 2";
    click();
    EXPECT_FALSE(button->GetToggleState());
    RenderNote(*c);
    EXPECT_FALSE(c->mSwitch.mUseWorker);
    const uint64_t oneCoreAgain = mixer->GetWorkerBlocks();
    RenderNote(*c);
    EXPECT_EQ(mixer->GetWorkerBlocks(), oneCoreAgain) << "off, the audio thread renders both parts";
}

// A key still held when the host stops processing ends with it: the next
// run plays the same note as a fresh instance does, no louder.
TEST(ControllerEditorInterface, ANoteHeldWhenProcessingStopsDoesNotSoundInTheNextRun)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    if (c->GetSlot(1).mInstrumentName.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    // An instance's first run also glides its output gains in from unity.
    RenderNote(*c);
    const std::vector<float> second = RenderNote(*c);
    ASSERT_GT(*std::max_element(second.begin(), second.end()), 0.01f) << "the note sounds";
    EXPECT_EQ(RenderNote(*c), second);
}

// Resting on the master knob: the engine's words for it ("Output level")
// come up in a bubble beside the knob, and the main line still shows them
// followed by the knob's name and value, which follows the value.
// The main page playing, with its message area and master knob at hand.
class ControllerEditorBubble : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CopyResourceFolders();
        c = MakeStoreController();
        if (c->GetSlot(1).mInstrumentName.empty())
            GTEST_SKIP() << "the demo engine is not built: no parts";
        access.emplace();
        editor.emplace(*c);
        ASSERT_TRUE(editor->LoadGuiDescription(false)) << editor->GetBuilder()->GetLastError();
        area = dynamic_cast<Quarvin::JuceQuarvinLib::MessageManagerControlled*>(
            editor->GetBuilder()->GetShared().messageManager);
        ASSERT_NE(area, nullptr);
        knob = editor->GetBuilder()->FindWidget("Master Volume");
        ASSERT_NE(knob, nullptr);
        Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 256, 48000.};
        ASSERT_EQ(c->setupProcessing(setup), Steinberg::kResultOk);
        ASSERT_EQ(c->setActive(true), Steinberg::kResultOk);
        c->setProcessing(true);
        playing = true;
    }

    void TearDown() override
    {
        if (playing)
        {
            c->setProcessing(false);
            c->setActive(false);
        }
    }

    // The engine answers from its blocks; the bubble comes up after its delay.
    bool Until(const std::function<bool()>& done)
    {
        for (int i = 0; i < 400; ++i)
        {
            c->process(block.data);
            c->GetProcessDataManager()->timerCallback();
            if (JuceTestSupport::PumpMessagesUntil(done, 10))
                return true;
        }
        return false;
    }

    ControllerPtr c;
    std::optional<ScopedMessageThreadAccess> access;
    std::optional<ControllerEditor> editor;
    Quarvin::JuceQuarvinLib::MessageManagerControlled* area = nullptr;
    SmartComponent* knob = nullptr;
    StereoOutputBlock block{256};
    bool playing = false;
};

TEST_F(ControllerEditorBubble, TheMasterKnobsBubbleSaysWhatTheEngineSaysAndTheLineKeepsTheValue)
{
    const auto until = [this](const std::function<bool()>& done) { return Until(done); };
    const auto line = [this] { return area->GetNotificationLine().GetText(); };
    const std::string prefix = "Output level, Master Volume: ";
    knob->mouseEnter(WidgetTests::MouseAt(*knob, knob->getLocalBounds().getCentre().toFloat()));
    EXPECT_TRUE(until([&] { return area->GetPopup().isOnDesktop() && area->GetPopup().GetText() == "Output level"; }))
        << "bubble: \"" << area->GetPopup().GetText() << "\"";
    ASSERT_TRUE(until([&] { return line().rfind(prefix, 0) == 0; })) << line();
    const std::string first = line();
    EXPECT_GT(first.size(), prefix.size()) << "the value stays on the line";

    uint32_t volume = kInvalidParamId;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "master_volume", volume));
    ASSERT_TRUE(c->PerformEdit(kOriginInternal, volume, ParamValue(0.2f)));
    EXPECT_TRUE(until([&] { return line().rfind(prefix, 0) == 0 && line() != first; })) << line();
    EXPECT_EQ(area->GetPopup().GetText(), "Output level");

    knob->mouseExit(WidgetTests::MouseAt(*knob, {0.0f, 0.0f}));
    EXPECT_FALSE(area->GetPopup().isOnDesktop());
    EXPECT_FALSE(area->GetNotificationLine().isVisible());

    // Only where the engine has words of the control's own do they come up,
    // in a bubble and in front of the line; other controls keep their own
    // line, with nothing in front that only names their section.
    struct Case
    {
        const char* widget;
        const char* engineWords;
        // The parameter moved under the resting pointer; none for no bubble.
        const char* param;
    };
    for (const Case& each : {Case{"Part 1 Level", "Part 1 in the mix", "part1_level"},
                             Case{"Part 2 Level", "Part 2 in the mix", "part2_level"},
                             Case{"Macro 1", nullptr, nullptr}, Case{"Macro 7", nullptr, nullptr},
                             Case{"Effects Filter Cutoff", nullptr, nullptr}})
    {
        SCOPED_TRACE(each.widget);
        SmartComponent* widget = editor->GetBuilder()->FindWidget(each.widget);
        ASSERT_NE(widget, nullptr);
        const auto centre = WidgetTests::MouseAt(*widget, widget->getLocalBounds().getCentre().toFloat());
        widget->mouseEnter(centre);
        widget->mouseMove(centre);
        if (each.engineWords == nullptr)
        {
            // Long enough for answers to come.
            for (int i = 0; i < 20; ++i)
            {
                c->process(block.data);
                c->GetProcessDataManager()->timerCallback();
                JuceTestSupport::PumpMessagesUntil([] { return false; }, 10);
            }
            EXPECT_FALSE(line().empty());
            EXPECT_NE(line().rfind("Master section", 0), 0u) << line();
            EXPECT_FALSE(area->GetPopup().isOnDesktop() || area->GetPopup().IsDelayRunning()) << "no bubble coming";
            widget->mouseExit(WidgetTests::MouseAt(*widget, {0.0f, 0.0f}));
            continue;
        }
        const std::string words = std::string(each.engineWords) + ", ";
        EXPECT_TRUE(until([&] { return line().rfind(words, 0) == 0; })) << line();
        if (each.param != nullptr)
        {
            EXPECT_TRUE(until([&] { return area->GetPopup().isOnDesktop(); }));
            EXPECT_EQ(area->GetPopup().GetText(), each.engineWords);
            // A fader marks its value as the current entry: the bubble
            // still keeps the engine's words when the value moves.
            uint32_t id = kInvalidParamId;
            ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, each.param, id));
            const std::string before = line();
            ASSERT_TRUE(c->PerformEdit(kOriginInternal, id, ParamValue(0.3f)));
            EXPECT_TRUE(until([&] { return line().rfind(words, 0) == 0 && line() != before; })) << line();
            EXPECT_EQ(area->GetPopup().GetText(), each.engineWords);
        }
        widget->mouseExit(WidgetTests::MouseAt(*widget, {0.0f, 0.0f}));
    }
}

// The host scales the editor to 200 %: the bubble, a desktop window outside
// the editor's transform, comes up twice as tall, its text twice as large,
// and still beside the knob as it is drawn on screen.
TEST_F(ControllerEditorBubble, TheBubbleGrowsWithTheHostsScale)
{
    const auto until = [this](const std::function<bool()>& done) { return Until(done); };
    auto& bubble = area->GetPopup();
    const auto hover = [&] {
        knob->mouseEnter(WidgetTests::MouseAt(*knob, knob->getLocalBounds().getCentre().toFloat()));
        return until([&] { return bubble.isOnDesktop() && bubble.GetText() == "Output level"; });
    };
    ASSERT_TRUE(hover()) << "bubble: \"" << bubble.GetText() << "\"";
    const juce::Rectangle<int> single = bubble.getBounds();
    const float singleFont = bubble.GetCurrentFont().getHeight();
    const juce::Point<int> singleGap{single.getX() - knob->getScreenBounds().getRight(),
                                     single.getCentreY() - knob->getScreenBounds().getCentreY()};
    ASSERT_GE(singleGap.x, 0) << "right of the knob";
    knob->mouseExit(WidgetTests::MouseAt(*knob, {0.0f, 0.0f}));
    ASSERT_FALSE(bubble.isOnDesktop());

    ASSERT_TRUE(editor->GetRootView()->SetHostScale(2.0f));
    ASSERT_TRUE(hover()) << "bubble: \"" << bubble.GetText() << "\"";
    EXPECT_NEAR(bubble.getHeight(), 2 * single.getHeight(), 1);
    EXPECT_NEAR(bubble.getWidth(), 2 * single.getWidth(), 3);
    EXPECT_NEAR(bubble.GetCurrentFont().getHeight(), 2.0f * singleFont, 0.5f);
    const juce::Rectangle<int> knobOnScreen = knob->getScreenBounds();
    EXPECT_EQ(knobOnScreen.getWidth(), 2 * knob->getWidth());
    EXPECT_NEAR(bubble.getY() + bubble.getHeight() / 2 - knobOnScreen.getCentreY(), 2 * singleGap.y, 2)
        << "beside the knob as drawn";
    EXPECT_GE(bubble.getX(), knobOnScreen.getRight()) << "right of the knob as drawn";
    knob->mouseExit(WidgetTests::MouseAt(*knob, {0.0f, 0.0f}));
}

// The PLAY panel's MIDI channel: the instrument plays from that channel
// alone, and choosing it lets go of what sounded before (the held on-screen
// keys too), since their note-offs may come on the old channel.
TEST(ControllerEditorInterface, TheMidiChannelChoicePlaysOneChannelAndLetsHeldNotesGo)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    if (c->GetSlot(1).mInstrumentName.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    RecordingComponentHandler host;
    c->setComponentHandler(&host);
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    auto* channel =
        dynamic_cast<Quarvin::JuceQuarvinLib::Combobox*>(editor.GetBuilder()->FindWidget("Play Midi Channel"));
    ASSERT_NE(channel, nullptr);
    const int32_t keyBase = c->mSpecialParamIds.mSpecial[0][kSpecialKeyboardNote1];
    ASSERT_NE(keyBase, -1);
    const auto heldKey = static_cast<uint32_t>(keyBase) + 60;
    ASSERT_TRUE(c->PerformEdit(kFirstSourceId, heldKey, ParamValue(1.f)));
    const auto allSoundsOff = c->GetParamDescProxy().GetParamIndex(0, "VST3_CtrlAllSoundsOff");
    ASSERT_TRUE(allSoundsOff);
    const auto channelId = c->GetParamDescProxy().GetParamIndex(0, "MIDI Channel");
    ASSERT_TRUE(channelId);
    // The channel is kept with the preferences: later instances must hear every channel again.
    struct AllChannelsAgain
    {
        TestController& c;
        uint32_t id;
        ~AllChannelsAgain() { c.PerformEdit(kOriginInternal, id, ParamValue(0.f)); }
    } allChannelsAgain{*c, *channelId};
    host.edits.clear();

    channel->OnMenuResult(3); // the third entry: channel 2
    EXPECT_EQ(c->GetParameter(heldKey).GetValue(), ParamValue(0.f)) << "the held key is let go";
    std::vector<double> pulse;
    for (const auto& [id, value] : host.edits)
        if (id == *allSoundsOff)
            pulse.push_back(value);
    EXPECT_EQ(pulse, (std::vector<double>{1., 0.})) << "all sounds off, pressed and released";

    const auto peak = [](const std::vector<float>& samples) {
        float m = 0.f;
        for (float v : samples)
            m = std::max(m, std::abs(v));
        return m;
    };
    EXPECT_LT(peak(RenderNote(*c, 0)), 1e-4f) << "a note on channel 1 is not heard";
    EXPECT_GT(peak(RenderNote(*c, 1)), 0.01f) << "a note on channel 2 is";
    c->setComponentHandler(nullptr);
}

// The PLAY panel's sustain switches: the main slot's pedal holds a part only
// while that part's switch is on.
TEST(ControllerEditorInterface, TheSustainSwitchesChooseThePartsThePedalHolds)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    if (c->GetSlot(1).mInstrumentName.empty() || c->GetSlot(2).mInstrumentName.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    auto* partTwo = dynamic_cast<Button*>(editor.GetBuilder()->FindWidget("Play Sustain Part 2"));
    ASSERT_NE(partTwo, nullptr);
    const auto click = [partTwo] {
        const auto centre = partTwo->getLocalBounds().getCentre().toFloat();
        partTwo->mouseDown(WidgetTests::MouseAt(*partTwo, centre));
        partTwo->mouseUp(WidgetTests::MouseAt(*partTwo, centre));
    };
    uint32_t pedal = 0;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "VST3_CtrlSustainOnOff", pedal));
    constexpr uint32_t kSustain = 2; // its place among the reserved controllers
    const auto held = [&c](uint32_t part) {
        const auto target = c->GetReservedControllerTarget(part, kSustain);
        return target ? c->GetParameter(*target).GetValue() : ParamValue(-1.f);
    };

    EXPECT_TRUE(partTwo->GetToggleState()) << "both parts are held at first";
    click();
    EXPECT_FALSE(partTwo->GetToggleState());
    ASSERT_EQ(c->setParamNormalized(pedal, 1.), Steinberg::kResultOk);
    EXPECT_EQ(held(1), ParamValue(1.f));
    EXPECT_EQ(held(2), ParamValue(0.f)) << "part 2 is left out";
    ASSERT_EQ(c->setParamNormalized(pedal, 0.), Steinberg::kResultOk);
    click();
    ASSERT_EQ(c->setParamNormalized(pedal, 1.), Steinberg::kResultOk);
    EXPECT_EQ(held(1), ParamValue(1.f));
    EXPECT_EQ(held(2), ParamValue(1.f)) << "switched on again, part 2 follows";
}

// The PLAY panel's octave choices: while a hardware controller's part select
// is held, its octave buttons step that part's octave, up to the last item;
// released, they step nothing.
TEST(ControllerEditorInterface, TheOctaveButtonsStepTheHeldPartsOctaveInThePlayPanel)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    if (c->GetSlot(1).mInstrumentName.empty() || c->GetSlot(2).mInstrumentName.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    const auto face = [&editor](const char* name) {
        auto* box = dynamic_cast<Quarvin::JuceQuarvinLib::Combobox*>(editor.GetBuilder()->FindWidget(name));
        return box != nullptr ? box->GetFaceText() : std::string("(none)");
    };
    uint32_t select = 0;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "ControllerTabSelect3", select));
    const int32_t minus = c->mSpecialParamIds.mReservedVst[0][kReservedVstOctMinus];
    const int32_t plus = c->mSpecialParamIds.mReservedVst[0][kReservedVstOctPlus];
    ASSERT_NE(minus, -1);
    ASSERT_NE(plus, -1);
    const auto click = [&c](int32_t id) {
        c->PerformEdit(kOriginMidiAssignment, static_cast<uint32_t>(id), ParamValue(1.f));
        c->PerformEdit(kOriginMidiAssignment, static_cast<uint32_t>(id), ParamValue(0.f));
    };
    struct BackToZero
    {
        TestController& c;
        ~BackToZero()
        {
            for (const char* name : {"Slot1_TransposeOctave", "Slot2_TransposeOctave"})
                if (const auto id = c.GetParamDescProxy().GetParamIndex(0, name))
                    c.PerformEdit(kOriginInternal, *id, ParamValue(0.5f));
        }
    } backToZero{*c};
    EXPECT_EQ(face("Play Octave Part 1"), "0");
    EXPECT_EQ(face("Play Octave Part 2"), "0");

    click(plus);
    EXPECT_EQ(face("Play Octave Part 2"), "0") << "no part is held";
    c->PerformEdit(kOriginMidiAssignment, select, ParamValue(1.f));
    for (int i = 0; i < 3; ++i)
        click(plus);
    EXPECT_EQ(face("Play Octave Part 2"), "+2") << "two octaves up at most";
    click(minus);
    EXPECT_EQ(face("Play Octave Part 2"), "+1");
    EXPECT_EQ(face("Play Octave Part 1"), "0") << "only the held part moves";
    c->PerformEdit(kOriginMidiAssignment, select, ParamValue(0.f));
    click(minus);
    EXPECT_EQ(face("Play Octave Part 2"), "+1");
}

// The PLAY panel's MPE switch: the host is told to ask again which parameter
// each controller drives, and a member channel's bend then drives that
// channel's own bend.
TEST(ControllerEditorInterface, TheMpeSwitchHandsMemberChannelsTheirOwnExpression)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    RecordingComponentHandler handler;
    c->setComponentHandler(&handler);
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    auto* button = dynamic_cast<Button*>(editor.GetBuilder()->FindWidget("Play Mpe Switch"));
    ASSERT_NE(button, nullptr);
    uint32_t enabled = 0, memberBend = 0;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "MPE_Enabled", enabled));
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "MPE_PitchBend_3", memberBend));
    const auto bendOfChannel3 = [&] {
        Steinberg::Vst::ParamID id = 0;
        EXPECT_EQ(c->getMidiControllerAssignment(0, 3, 129, id), Steinberg::kResultOk);
        return id;
    };
    const auto restarts = [&] {
        return std::count(handler.restarts.begin(), handler.restarts.end(), Steinberg::Vst::kMidiCCAssignmentChanged);
    };
    EXPECT_NE(bendOfChannel3(), memberBend);
    for (const bool on : {true, false})
    {
        const auto before = restarts();
        const auto centre = button->getLocalBounds().getCentre().toFloat();
        button->mouseDown(WidgetTests::MouseAt(*button, centre));
        button->mouseUp(WidgetTests::MouseAt(*button, centre));
        EXPECT_EQ(button->GetToggleState(), on);
        EXPECT_EQ(c->GetParameter(enabled).GetValue().GetFloat() > 0.5f, on);
        EXPECT_EQ(restarts(), before + 1) << "one request per click";
        EXPECT_EQ(bendOfChannel3() == memberBend, on);
    }
    c->setComponentHandler(nullptr);
}

// The spectrum window's wave drains a copy of the output of its own: the
// main page's scope stream is left to the main page's scope.
TEST(ControllerEditorInterface, TheSpectrumWindowsWaveDrainsAStreamOfItsOwn)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    if (c->GetSlot(1).mInstrumentName.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    const auto holder = [&c](const std::string& name) -> SpinLockedFloatBuffer* {
        uint32_t id = kInvalidParamId;
        if (!c->GetParamDescProxy().FindParamId(0, name, id))
            return nullptr;
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        c->FindParameterQuiet(id)->GetValue().GetDataAndSize(data, size);
        uint64_t address = 0;
        if (data == nullptr || size < sizeof(address))
            return nullptr;
        std::memcpy(&address, data, sizeof(address));
        return reinterpret_cast<SpinLockedFloatBuffer*>(static_cast<uintptr_t>(address));
    };
    RenderNote(*c);
    SpinLockedFloatBuffer* own = holder("Output Wave Stream");
    SpinLockedFloatBuffer* main = holder("Output Stream");
    ASSERT_NE(own, nullptr);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(own, main);
    auto* wave = dynamic_cast<Quarvin::JuceQuarvinLib::Meters::Oscilloscope*>(
        editor.GetBuilder()->FindWidget("Output Wave"));
    ASSERT_NE(wave, nullptr);
    ASSERT_TRUE(wave->HasStream()) << "bound to a live stream";
    EXPECT_FALSE(own->HasReader());
    EXPECT_FALSE(main->HasReader());
    wave->Refresh(Quarvin::JuceQuarvinLib::Meters::Oscilloscope::NowNs(), true);
    EXPECT_TRUE(own->HasReader()) << "the wave drains its own stream";
    EXPECT_FALSE(main->HasReader()) << "and leaves the main page's to its scope";
}

// Tab buttons bound to their group's own parameter write it each time the
// group switches them, and each write reselects: the selections stop, with
// the clicked tab's page shown and the parameter at that tab, plain or sliding.
class BoundTabs : public ::testing::TestWithParam<const char*>
{
};

TEST_P(BoundTabs, ButtonsBoundToTheirGroupsParameterStopReselecting)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    uint32_t editPart = kInvalidParamId;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "Edit Part", editPart));
    const std::string kind = GetParam();
    std::ostringstream xml;
    xml << "<rootnode><components x=\"0\" y=\"0\" w=\"200\" h=\"100\">";
    for (int i = 0; i < 2; ++i)
        xml << "<buttoncontrolled title=\"Tab " << i << "\" x=\"" << i * 50
            << "\" y=\"0\" w=\"40\" h=\"20\" param=\"Edit Part\" state-on-discrete-value=\"" << i << "\"/>"
            << "<smartcomponent title=\"Page " << i << "\" x=\"0\" y=\"30\" w=\"200\" h=\"70\"/>";
    xml << "</components><actions><" << kind << " title=\"Bound Tabs\">"
        << "<controller control=\"Tab 0\" component=\"Page 0\"/><controller control=\"Tab 1\" component=\"Page 1\"/>"
        << "<default param=\"Edit Part\"/></" << kind << "></actions></rootnode>";
    const JuceTestSupport::TempFolder folder;
    ScopedEnv authorFile("SOLVANE_GUI_FILE", folder.Write("bound_tabs_gui.xml", xml.str()).c_str());
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    UIBuilder& builder = *editor.GetBuilder();
    auto* sliding = dynamic_cast<Quarvin::JuceQuarvinLib::SlidingTabbedGroupControlled*>(
        builder.GetShared().namedActions["Bound Tabs"]);
    for (int tab : {1, 0, 1})
    {
        auto* button = builder.FindWidget("Tab " + std::to_string(tab));
        ASSERT_NE(button, nullptr);
        const auto centre = button->getLocalBounds().getCentre().toFloat();
        button->mouseDown(WidgetTests::MouseAt(*button, centre));
        button->mouseUp(WidgetTests::MouseAt(*button, centre));
        EXPECT_EQ(juce::roundToInt(c->FindParameterQuiet(editPart)->GetValue().GetFloat()), tab) << "the parameter at the tab";
        const auto shownAlone = [&] {
            return builder.FindWidget("Page " + std::to_string(tab))->isVisible() &&
                   !builder.FindWidget("Page " + std::to_string(1 - tab))->isVisible();
        };
        // The sliding group shows the page at the end of its slide.
        for (int s = 0; sliding && s < 100 && !shownAlone(); ++s)
            sliding->OnAnimationStep();
        EXPECT_TRUE(shownAlone()) << kind << ": page " << tab;
    }
}

INSTANTIATE_TEST_SUITE_P(ControllerEditorInterface, BoundTabs,
                         ::testing::Values("tabbed_group", "sliding_tabbed_group"));

// The motion window's paint row: the press sets the first bar to the height
// under the mouse, a drag across the others sets each one passed over the
// same way, and the release hands every bar back to its own drag.
TEST(ControllerEditorInterface, ADragAcrossThePaintBarsDrawsTheirMacros)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    UIBuilder& builder = *editor.GetBuilder();
    SmartComponent* row = builder.FindWidget("Paint Row");
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(builder.GetShared().namedActions.count("Paint Selector"), 1u);
    std::vector<Quarvin::JuceQuarvinLib::Sliders::ISlider*> bars;
    std::vector<uint32_t> ids;
    for (int i = 1; i <= 4; ++i)
    {
        bars.push_back(
            dynamic_cast<Quarvin::JuceQuarvinLib::Sliders::ISlider*>(builder.FindWidget("Paint " + std::to_string(i))));
        ASSERT_NE(bars.back(), nullptr) << i;
        ids.push_back(0);
        ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "Macro" + std::to_string(i + 4), ids.back()));
        ASSERT_EQ(c->setParamNormalized(ids.back(), 0.5), Steinberg::kResultOk);
    }
    auto& pressed = *bars[0];
    const auto over = [&](size_t bar, float level) {
        const auto& b = *bars[bar];
        return juce::Point<int>(b.getBounds().getCentreX(),
                                b.getY() + juce::roundToInt((1.0f - level) * static_cast<float>(b.getHeight())));
    };
    const auto start = over(0, 0.7f);
    const auto mouse = [&](juce::Point<int> at) {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(source, pressed.getLocalPoint(row, at).toFloat(),
                                juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &pressed,
                                &pressed, now, pressed.getLocalPoint(row, start).toFloat(), now, 1, false);
    };
    pressed.mouseDown(mouse(start));
    EXPECT_NEAR(c->getParamNormalized(ids[0]), 0.7, 0.02) << "the press sets the bar under the mouse";
    pressed.mouseDrag(mouse(over(1, 0.8f)));
    // Below the row the bar at the height of the press takes the drag, at its bottom.
    pressed.mouseDrag(mouse({over(2, 0.0f).x, row->getHeight() + 10}));
    EXPECT_NEAR(c->getParamNormalized(ids[2]), 0.0, 0.02);
    pressed.mouseDrag(mouse(over(2, 0.3f)));
    pressed.mouseDrag(mouse(over(3, 0.1f)));
    // Back over the pressed bar: the host hears one write a step, at the pointer.
    FilterWriteCounter writes;
    BaseParameter* first = c->FindParameterQuiet(ids[0]);
    ASSERT_NE(first, nullptr);
    first->AddListener(&writes);
    for (float level : {0.6f, 0.2f, 0.9f})
    {
        const int before = writes.writes;
        pressed.mouseDrag(mouse(over(0, level)));
        EXPECT_EQ(writes.writes - before, 1) << level;
        EXPECT_NEAR(c->getParamNormalized(ids[0]), level, 0.02) << level;
    }
    first->RemoveListener(&writes);
    pressed.mouseUp(mouse(over(3, 0.1f)));
    EXPECT_NEAR(c->getParamNormalized(ids[1]), 0.8, 0.02);
    EXPECT_NEAR(c->getParamNormalized(ids[2]), 0.3, 0.02);
    EXPECT_NEAR(c->getParamNormalized(ids[3]), 0.1, 0.02);
    for (auto* bar : bars)
        EXPECT_FALSE(bar->IsHandedOverDrag()) << bar->getName() << " follows its own drag again";

    // A bar pressed on its own follows its own drag.
    auto& single = *bars[3];
    const auto at = [&](float level) {
        return WidgetTests::MouseAt(single, {11.0f, (1.0f - level) * static_cast<float>(single.getHeight())});
    };
    single.mouseDown(at(0.4f));
    EXPECT_NEAR(c->getParamNormalized(ids[3]), 0.4, 0.02);
    single.mouseDrag(at(0.6f));
    EXPECT_GT(c->getParamNormalized(ids[3]), 0.45);
    single.mouseUp(at(0.6f));
}

// The arpeggiator's mode list: the picked mode's row opens its line, and
// the list stacks its rows again and takes their height.
TEST(ControllerEditorInterface, TheArpModeListFitsTheRowThatOpensItsLine)
{
    CopyResourceFolders();
    // This thread stays the message thread (see LfoTraceViews).
    ScopedMessageThreadAccess access;
    ControllerPtr c = MakeStoreController();
    uint32_t mode = kInvalidParamId;
    if (!c->GetParamDescProxy().FindParamId(0, "Arp Mode", mode))
        GTEST_SKIP() << "the demo engine is not built: no arpeggiator";
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    UIBuilder& builder = *editor.GetBuilder();
    SmartComponent* window = builder.FindWidget("Arpeggiator");
    auto* list = dynamic_cast<Quarvin::JuceQuarvinLib::Controls::SCList*>(builder.FindWidget("Arp Modes"));
    ASSERT_NE(window, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 5u);
    // In a host's window: a row grows when its line shows, which it does on screen.
    JucedViewComp* root = editor.GetRootView();
    ASSERT_NE(root, nullptr);
    RootInHostWindow inHost(*root, root->getWidth(), root->getHeight());
    ASSERT_TRUE(inHost.Attach());
    JucedBaseView& view = inHost.view;
    window->OpenComponent({});
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return view.IsShowingInHost() && list->isShowing(); }, 4000));
    const char* names[] = {"Off", "Up", "Down", "Up Down", "Random"};
    // Declared one row high, the panel under the rows takes its height from the list.
    SmartComponent* panel = builder.FindWidget("Arp Modes Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getBounds(), list->getBounds());
    // The window opens with the current mode's line shown.
    const int current = juce::roundToInt(c->getParamNormalized(mode) * 4.0);
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(builder.FindWidget(std::string("Arp Mode ") + names[row] + " Note")->isVisible(), row == current)
            << names[row];
    EXPECT_GT(list->GetItem(static_cast<std::size_t>(current))->getHeight(), list->GetItem(current == 0 ? 1 : 0)->getHeight());
    // Down first, then back up the list and down again past the first pick.
    for (const int picked : {2, 0, 4, 1})
    {
        SCOPED_TRACE(names[picked]);
        auto* button = builder.FindWidget(std::string("Arp Mode ") + names[picked]);
        ASSERT_NE(button, nullptr);
        const juce::Point<float> at(10.0f, 10.0f);
        button->mouseDown(WidgetTests::MouseAt(*button, at));
        button->mouseUp(WidgetTests::MouseAt(*button, at));
        auto* binding = dynamic_cast<IViewControlled*>(button)->GetParameterController(IViewControlled::kNoParam);
        ASSERT_EQ(binding->GetParamId(), mode);
        ASSERT_NEAR(binding->GetValue(), picked / 4.0, 1e-6) << "the click picks the mode";
        int bottom = 0;
        for (std::size_t row = 0; row < 5; ++row)
        {
            auto* item = list->GetItem(row);
            auto* note = builder.FindWidget(std::string("Arp Mode ") + names[row] + " Note");
            ASSERT_NE(note, nullptr);
            const bool open = static_cast<int>(row) == picked;
            EXPECT_EQ(note->isVisible(), open) << names[row];
            EXPECT_EQ(item->getY(), bottom) << names[row] << " sits under the row above";
            EXPECT_EQ(item->getWidth(), list->getWidth());
            EXPECT_GE(item->getHeight(), open ? 34 : 20) << names[row];
            EXPECT_LT(item->getHeight(), open ? 34 + 4 : 20 + 4) << names[row];
            if (open)
                EXPECT_LE(note->getBottom(), item->getHeight()) << "the line shows inside its row";
            bottom = item->getBottom();
        }
        EXPECT_EQ(list->getHeight(), bottom) << "the list is as high as its rows";
        EXPECT_EQ(panel->getBounds(), list->getBounds()) << "the panel under the rows follows the list's height";
    }
    // Everything under the list stays clear of its tallest form.
    SmartComponent* labels = builder.FindWidget("Arp Shape Labels");
    ASSERT_NE(labels, nullptr);
    EXPECT_LE(list->getBottom(), labels->getY());
}

// The arpeggiator's octave rungs: the octave menu sets how many rungs stand
// in the column, and each rung's bar rings its own rung only.
TEST(ControllerEditorInterface, TheArpOctaveRungsFollowTheOctavesAndRingOneByOne)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    uint32_t octaves = kInvalidParamId;
    if (!c->GetParamDescProxy().FindParamId(0, "Arp Octaves", octaves))
        GTEST_SKIP() << "the demo engine is not built: no arpeggiator";
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    UIBuilder& builder = *editor.GetBuilder();
    auto* choice = dynamic_cast<Quarvin::JuceQuarvinLib::Combobox*>(builder.FindWidget("Arp Octaves Choice"));
    auto* rungs = dynamic_cast<Quarvin::JuceQuarvinLib::Controls::DynaList*>(builder.FindWidget("Arp Octave Dots"));
    ASSERT_NE(choice, nullptr);
    ASSERT_NE(rungs, nullptr);
    struct OneOctaveAgain
    {
        Quarvin::JuceQuarvinLib::Combobox& choice;
        ~OneOctaveAgain() { choice.OnMenuResult(1); }
    } oneOctaveAgain{*choice};
    // Up to four octaves, down to two, and back to one: a rung per added octave.
    for (const int picked : {4, 2, 1, 3})
    {
        SCOPED_TRACE(picked);
        choice->OnMenuResult(picked);
        auto* binding = dynamic_cast<IViewControlled*>(choice)->GetParameterController(IViewControlled::kNoParam);
        ASSERT_EQ(binding->GetParamId(), octaves);
        ASSERT_NEAR(binding->GetValue(), (picked - 1) / 3.0, 1e-6) << "the menu sets the octaves";
        const auto& copies = rungs->GetCopies();
        ASSERT_EQ(copies.size(), static_cast<std::size_t>(picked - 1));
        int bottom = 0;
        for (std::size_t i = 0; i < copies.size(); ++i)
        {
            EXPECT_EQ(copies[i]->getName().toStdString(), std::to_string(i) + "Octave Dot");
            EXPECT_TRUE(copies[i]->isVisible());
            EXPECT_EQ(copies[i]->getWidth(), rungs->getWidth()) << "a rung spans the column";
            EXPECT_GT(copies[i]->getY(), bottom) << "rung " << i << " sits under the one above";
            bottom = copies[i]->getBottom();
        }
        EXPECT_EQ(rungs->getHeight(), 4 + 18 * (picked - 1)) << "the column is as high as its rungs";
    }
    // Three octaves, two rungs: each bar rings its own rung, the others stay plain.
    const auto& copies = rungs->GetCopies();
    ASSERT_EQ(copies.size(), 2u);
    const auto ring = [&](std::size_t i) { return copies[i]->FindChild(std::to_string(i) + "Octave Dot Ring", true); };
    for (std::size_t i = 0; i < copies.size(); ++i)
    {
        ASSERT_NE(ring(i), nullptr);
        EXPECT_FALSE(ring(i)->isVisible()) << "rung " << i << " opens plain";
    }
    for (std::size_t hovered = 0; hovered < copies.size(); ++hovered)
    {
        SCOPED_TRACE(hovered);
        SmartComponent* bar = copies[hovered]->FindChild(std::to_string(hovered) + "Octave Dot Bar", true);
        ASSERT_NE(bar, nullptr);
        const juce::Point<float> at(5.0f, 5.0f);
        bar->mouseEnter(WidgetTests::MouseAt(*bar, at));
        for (std::size_t i = 0; i < copies.size(); ++i)
            EXPECT_EQ(ring(i)->isVisible(), i == hovered) << "rung " << i;
        bar->mouseExit(WidgetTests::MouseAt(*bar, at));
        EXPECT_FALSE(ring(hovered)->isVisible());
    }
}

TEST(ControllerEditorInterface, ResolutionsZoomTheRootInItsOwnUnits)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    JucedViewComp* root = editor.GetRootView();
    ASSERT_EQ(editor.GetBuilder()->GetResolutions().size(), 5u);
    editor.SetGuiResolution("150%");
    EXPECT_FLOAT_EQ(root->GetViewScale(), 1.5f);
    EXPECT_EQ(root->getWidth(), 760);
    EXPECT_EQ(root->getHeight(), 792);
    EXPECT_EQ(root->GetScaledWidth(), 1140);
    EXPECT_EQ(root->GetScaledHeight(), 1188);
    // Laid out once, drawn larger: no child moved.
    EXPECT_EQ(root->FindChild("Part Strip", true)->getBounds(), juce::Rectangle<int>(0, 326, 760, 40));
    EXPECT_TRUE(root->getTransform() == juce::AffineTransform::scale(1.5f));
    editor.SetGuiResolution("100%");
    EXPECT_TRUE(root->getTransform().isIdentity());
}

// The size menu's tooltip names the size the editor opened at, chosen
// among the constant's values by the size parameter.
TEST(ControllerEditorInterface, TheSizeMenusTooltipNamesTheSizeItOpenedAt)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    ScopedMessageThreadAccess access;
    Steinberg::Vst::ParamID size = 0;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "GUI Size", size));
    ASSERT_TRUE(c->PerformEdit(kOriginInternal, size, ParamValue(0.75f)));
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    SmartComponent* menu = editor.GetBuilder()->FindWidget("Editor Size");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetTooltipText(), "Editor size (opened at 150%)");
}

// A demo menu opens in the look's text font at its own size; a build at
// another size leaves it so.
TEST(ControllerEditorInterface, ADemoMenuOpensInTheLooksTextFont)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    const ResolutionBackAtEnd back{editor};
    editor.SetGuiResolution("150%");
    auto* look = Quarvin::JuceQuarvinLib::ALookAndFeel::GetInstance();
    const juce::Font expected = look->GetDefaultPopupMenuFont();
    ASSERT_NE(expected.getTypefaceName(), juce::Font().getTypefaceName()) << "the two fonts are told apart";
    const int itemHeight = juce::roundToInt(expected.getHeight() * 1.3f);

    JucedViewComp* root = editor.GetRootView();
    root->addToDesktop(0);
    root->setVisible(true);
    auto* velocity = dynamic_cast<Quarvin::JuceQuarvinLib::Combobox*>(editor.GetBuilder()->FindWidget("Velocity"));
    ASSERT_NE(velocity, nullptr);
    ASSERT_EQ(&velocity->getLookAndFeel(), look);
    velocity->ShowPopupMenu();
    juce::Component* menu = nullptr;
    JuceTestSupport::PumpMessagesUntil([&] {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent(i); window != root && window->isShowing())
                menu = window;
        return menu != nullptr;
    }, 4000);
    ASSERT_NE(menu, nullptr) << "the menu is on the screen";
    EXPECT_EQ(look->getPopupMenuFont().getTypefaceName(), expected.getTypefaceName());
    EXPECT_FLOAT_EQ(look->getPopupMenuFont().getHeight(), expected.getHeight());
    int items = 0;
    for (auto* item : menu->getChildren())
        items += item->getHeight() == itemHeight;
    EXPECT_EQ(items, 3) << "Soft, Linear and Hard, each as high as the font asks";
    juce::PopupMenu::dismissAllActiveMenus();
    JuceTestSupport::PumpMessagesUntil([&] { return juce::Desktop::getInstance().getNumComponents() <= 1; }, 4000);
    root->removeFromDesktop();
}

// The demo's skin names the folder of its skinned pictures: the PLAY panel's
// part settings sit on the dark skin's plate.
TEST(ControllerEditorInterface, TheDemoSkinChoosesThePicturesUnderItsFolder)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    EXPECT_EQ(Quarvin::JuceQuarvinLib::QuarvinImageManager::GetInstance()->GetSkin(), "dark");
    SmartComponent* plate = editor.GetBuilder()->FindWidget("Settings Slot 1 Content");
    ASSERT_NE(plate, nullptr);
    const std::string name = plate->GetImageName("bg-image");
    EXPECT_EQ(name.substr(name.size() - std::min<std::size_t>(name.size(), 25)), "images/__SKIN__/panel.png")
        << "kept with its alias";
    ASSERT_TRUE(plate->GetImage("bg-image").isValid()) << "found under images/dark";
    const juce::Image shot = plate->createComponentSnapshot(plate->getLocalBounds(), false, 1.0f);
    EXPECT_EQ(shot.getPixelAt(plate->getWidth() / 2, plate->getHeight() / 2).getARGB(), 0xFF111015u);
}

// The preset information window shows the instrument's picture, found in the
// maker's shared folder at the interface's size.
TEST(ControllerEditorInterface, TheInfoWindowShowsTheInstrumentFromTheSharedFolder)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    SmartComponent* shot = editor.GetBuilder()->FindWidget("Info Beauty Shot");
    ASSERT_NE(shot, nullptr);
    auto* images = Quarvin::JuceQuarvinLib::QuarvinImageManager::GetInstance();
    EXPECT_EQ(images->ExpandAliases("__SHARED__"), (TestRoot() / "Shared").lexically_normal().string());
    const std::map<std::string, int> widths = {{"75%", 78}, {"100%", 104}, {"125%", 130}, {"150%", 156}, {"200%", 208}};
    const ResolutionBackAtEnd back{editor};
    for (const char* size : {"100%", "200%"})
    {
        editor.SetGuiResolution(size);
        const auto width = widths.find(images->GetSizeFolder());
        ASSERT_NE(width, widths.end()) << images->GetSizeFolder();
        const juce::Image& picture = shot->GetImage("bg-image");
        ASSERT_TRUE(picture.isValid()) << shot->GetImageName("bg-image");
        EXPECT_EQ(picture.getWidth(), width->second) << images->GetSizeFolder();
    }
}

// The editor opened through the host's createView, and its teardown.
struct OpenedEditor
{
    OpenedEditor() : previous(GetControllerEditorFactory())
    {
        CopyResourceFolders();
        InstallControllerEditor();
        c = MakeStoreController();
    }
    ~OpenedEditor()
    {
        if (view != nullptr)
            view->release();
        c->terminate();
        SetControllerEditorFactory(previous);
    }
    bool Open()
    {
        view = c->createView(Steinberg::Vst::ViewType::kEditor);
        return view != nullptr;
    }
    JucedBaseView* BaseView() const { return dynamic_cast<JucedBaseView*>(view); }
    JucedUIBuilder* Builder() const { return static_cast<IBaseController&>(*c).GetMainUIBuilder(); }

    const ControllerEditorFactory previous;
    ControllerPtr c;
    Steinberg::IPlugView* view = nullptr;
};

// The debug window's Rebuild builds the interface again through the editor
// view, and the window comes back over the new one.
TEST(ControllerEditorInterface, TheDebugWindowsRebuildBuildsTheInterfaceAgain)
{
    OpenedEditor opened;
    ScopedMessageThreadAccess access;
    ASSERT_TRUE(opened.Open());
    JucedUIBuilder* first = opened.Builder();
    ASSERT_NE(first, nullptr);
    first->OpenDebugWindow();
    ASSERT_NE(first->GetDebugWindow(), nullptr);
    auto& controller = first->GetDebugWindow()->GetController();
    EXPECT_EQ(controller.GetOwnerView(), opened.BaseView());
    Button& rebuild = controller.GetRebuildButton();
    const auto centre = rebuild.getLocalBounds().getCentre().toFloat();
    // The new builder may take the old one's address: the old build's
    // widgets going tell that it was built again.
    juce::Component::SafePointer<juce::Component> oldVolume(first->FindWidget("Master Volume"));
    ASSERT_NE(oldVolume, nullptr);
    rebuild.mouseDown(WidgetTests::MouseAt(rebuild, centre));
    rebuild.mouseUp(WidgetTests::MouseAt(rebuild, centre));
    // A whole interface is built again: give a loaded machine time.
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil(
        [&] { return oldVolume == nullptr && opened.Builder() != nullptr; }, 20000));
    JucedUIBuilder* next = opened.Builder();
    EXPECT_NE(next->FindWidget("Master Volume"), nullptr);
    EXPECT_NE(next->GetDebugWindow(), nullptr) << "the window comes back";
    EXPECT_EQ(opened.BaseView()->GetBuilder(), next);
}

// The macro editor's AUTO MAP maps the current part again through the root
// view's slot: the destinations the selectors show are worked out anew.
TEST(ControllerEditorInterface, TheMacroEditorsAutoMapMapsTheCurrentPartAgain)
{
    OpenedEditor opened;
    ScopedMessageThreadAccess access;
    ASSERT_TRUE(opened.Open());
    auto* automap = dynamic_cast<Button*>(opened.Builder()->FindWidget("Macro Editor Automap"));
    ASSERT_NE(automap, nullptr);
    auto* target = dynamic_cast<ParamSelector*>(opened.Builder()->FindWidget("Macro 1 Target Selector"));
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->IsRegistered());
    target->SetMappingText("stale");
    const auto centre = automap->getLocalBounds().getCentre().toFloat();
    automap->mouseDown(WidgetTests::MouseAt(*automap, centre));
    automap->mouseUp(WidgetTests::MouseAt(*automap, centre));
    EXPECT_NE(target->GetText(), "stale");
}

// The editor opened in a host's window, beside another top-level window.
// Once the editor is in a window the controller's own thread runs the
// messages: the test lets it run rather than dispatching them itself, which
// would take the edits they post away from that thread.
struct EditorInHostWindow
{
    EditorInHostWindow()
    {
        access.emplace();
        host.setBounds(0, 0, 1000, 700);
        other.setBounds(1010, 0, 100, 100);
        for (juce::Component* window : {&host, &other})
        {
            window->addToDesktop(0);
            window->setVisible(true);
        }
    }
    ~EditorInHostWindow()
    {
        if (attached)
            opened.view->removed();
    }
    bool Attach()
    {
        if (!opened.Open() || opened.BaseView() == nullptr ||
            opened.view->attached(host.getWindowHandle(), Steinberg::kPlatformTypeX11EmbedWindowID) !=
                Steinberg::kResultTrue)
            return false;
        attached = true;
        return true;
    }
    bool WaitFor(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            access.reset();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            access.emplace();
        }
        return true;
    }

    OpenedEditor opened;
    std::optional<ScopedMessageThreadAccess> access;
    juce::Component host;
    juce::Component other;
    bool attached = false;
};

// A change of the display's scale under the editor reaches it: the pictures
// come from the size folder of the sharper display, the root renders at its
// scale, and all goes back with the scale.
TEST(ControllerEditorInterface, AChangeOfTheDisplaysScaleReachesTheEditor)
{
    EditorInHostWindow editor;
    ASSERT_TRUE(editor.Attach());
    if (!MessageThreadAttachment::IsFallbackRunning())
        GTEST_SKIP() << "no thread of the controller's runs the messages";
    JucedBaseView* view = editor.opened.BaseView();
    JucedViewComp* root = view->GetJucedRoot();
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(editor.WaitFor([&] { return view->IsShowingInHost(); }));
    auto& displays = const_cast<juce::Displays&>(juce::Desktop::getInstance().getDisplays());
    ASSERT_FALSE(displays.displays.isEmpty());
    std::vector<double> scales;
    for (const auto& display : displays.displays)
        scales.push_back(display.scale);
    // As the desktop tells the windows of a changed display list.
    const auto setScales = [&](const std::function<double(int)>& scaleOf) {
        for (int i = 0; i < displays.displays.size(); ++i)
            displays.displays.getReference(i).scale = scaleOf(i);
        for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
            juce::ComponentPeer::getPeer(i)->handleScreenSizeChange();
    };
    const auto setScale = [&](double scale) { setScales([scale](int) { return scale; }); };
    struct Restore
    {
        std::function<void()> run;
        ~Restore() { run(); }
    } restore{[&] { setScales([&](int i) { return scales[static_cast<size_t>(i)]; }); }};
    auto* images = Quarvin::JuceQuarvinLib::QuarvinImageManager::GetInstance();
    setScale(1.0);
    const std::string first = "100%";
    ASSERT_TRUE(editor.WaitFor([&] { return images->GetSizeFolder() == first; })) << images->GetSizeFolder();

    setScale(2.0);
    EXPECT_TRUE(editor.WaitFor([&] { return images->GetSizeFolder() == "200%"; })) << images->GetSizeFolder();
    if (root->GetOpenGLContext() == nullptr)
        EXPECT_EQ(root->GetRenderContext().renderScale.load(), 2.0f);
    else
        EXPECT_TRUE(editor.WaitFor([&] { return root->GetRenderContext().displayScale.load() == 2.0f; }))
            << "the frames see the sharper display";

    setScale(1.0);
    EXPECT_TRUE(editor.WaitFor([&] { return images->GetSizeFolder() == first; })) << images->GetSizeFolder();
    if (root->GetOpenGLContext() != nullptr)
        EXPECT_TRUE(editor.WaitFor([&] { return root->GetRenderContext().displayScale.load() == 1.0f; }));
}


// Constants chosen by a parameter's value: one child per value, each with
// its "val", through the plug-in's own builder and parameters.
struct IndexedConstantCase
{
    const char* name;
    const char* constants;
    const char* error;  // empty: built
};

class ControllerEditorIndexedConstants : public ::testing::TestWithParam<IndexedConstantCase>
{
};

TEST_P(ControllerEditorIndexedConstants, TakeTheValueOfTheParametersIndex)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    ScopedMessageThreadAccess access;
    Steinberg::Vst::ParamID size = 0;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "GUI Size", size));
    ASSERT_TRUE(c->PerformEdit(kOriginInternal, size, ParamValue(0.5f)));
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    const std::filesystem::path file = TestRoot() / "indexed_constants_gui.xml";
    std::ofstream(file) << "<rootnode><constants>" << GetParam().constants
                        << "</constants><components x=\"0\" y=\"0\" w=\"100\" h=\"100\">"
                           "<smartcomponent title=\"Sized\" x=\"0\" y=\"0\" w=\"SIZED_W\" h=\"10\""
                           " tooltip=\"SIZED_TEXT\"/></components></rootnode>";
    JucedUIBuilder& builder = *editor.GetBuilder();
    const bool built = builder.BuildUI(file.string(), "", true);
    const std::string error = GetParam().error;
    if (error.empty())
    {
        ASSERT_TRUE(built) << builder.GetLastError();
        SmartComponent* sized = builder.FindWidget("Sized");
        ASSERT_NE(sized, nullptr);
        EXPECT_EQ(sized->getWidth(), 30);
        EXPECT_EQ(sized->GetTooltipText(), "third");
    }
    else
    {
        EXPECT_FALSE(built);
        EXPECT_NE(builder.GetLastError().find(error), std::string::npos) << builder.GetLastError();
    }
}

#define SIZED_TEXT(values) "<string name=\"SIZED_TEXT\" param=\"GUI Size\">" values "</string>"
#define SIZED_W "<double name=\"SIZED_W\" param=\"GUI Size\"><a val=\"10\"/><b val=\"20\"/><c val=\"10 * 3\"/>" \
                "<d val=\"40\"/><e val=\"50\"/></double>"
INSTANTIATE_TEST_SUITE_P(
    ByTheEditorSize, ControllerEditorIndexedConstants,
    ::testing::Values(
        IndexedConstantCase{"OneValuePerSize",
                            SIZED_W SIZED_TEXT("<v val=\"first\"/><v val=\"second\"/><v val=\"third\"/>"
                                               "<v val=\"fourth\"/><v val=\"fifth\"/>"),
                            ""},
        IndexedConstantCase{"TooFewValues", SIZED_W SIZED_TEXT("<v val=\"first\"/><v val=\"second\"/>"),
                            "Number of values node of constant SIZED_TEXT doesn't match with nb of discrete values of "
                            "param GUI Size : 2 vs 5 "},
        IndexedConstantCase{"AValueWithoutVal",
                            SIZED_W SIZED_TEXT("<v val=\"first\"/><v/><v val=\"third\"/><v val=\"4\"/><v val=\"5\"/>"),
                            "Attribute (val) required not defined"},
        IndexedConstantCase{"TheParameterWinsOverAValue",
                            "<double name=\"SIZED_W\" value=\"99\" param=\"GUI Size\"><a val=\"10\"/><b val=\"20\"/>"
                            "<c val=\"30\"/><d val=\"40\"/><e val=\"50\"/></double>"
                            "<string name=\"SIZED_TEXT\" value=\"plain\" param=\"GUI Size\"><v val=\"first\"/>"
                            "<v val=\"second\"/><v val=\"third\"/><v val=\"fourth\"/><v val=\"fifth\"/></string>",
                            ""},
        IndexedConstantCase{"ABadExpressionInAChildNotChosen",
                            "<double name=\"SIZED_W\" param=\"GUI Size\"><a val=\"10 +\"/><b val=\"20\"/>"
                            "<c val=\"30\"/><d val=\"40\"/><e val=\"50\"/></double>" SIZED_TEXT(
                                "<v val=\"first\"/><v val=\"second\"/><v val=\"third\"/><v val=\"4\"/><v val=\"5\"/>"),
                            "Unexpected end of expression"}),
    [](const auto& info) { return std::string(info.param.name); });
#undef SIZED_W
#undef SIZED_TEXT

// The demo's resources carry the plug-in's version: its editor opens
// without an error.
TEST(ControllerEditorInterface, DemoVersionsAgree)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    ScopedMessageThreadAccess access;
    EXPECT_EQ(c->GetResourcesVersion(), "3.9.1.1843");
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    EXPECT_EQ(editor.GetBuilder()->GetLastError(), "");
}

// The concerts' delete question darkens the concerts window under it, as
// the other questions darken what they ask over, and keeps its two buttons
// where the file puts them; a box with one button has it in the middle.
TEST(ControllerEditorInterface, TheConcertsDeleteQuestionDarkensTheWindowAndALoneOkSitsInTheMiddle)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(true)) << editor.GetBuilder()->GetLastError();
    UIBuilder& builder = *editor.GetBuilder();
    auto* opener = builder.FindWidget("Concerts Button");
    auto* window = builder.FindWidget("Concerts Window");
    auto* list = dynamic_cast<Quarvin::JuceQuarvinLib::ProjectList*>(builder.FindWidget("Project List"));
    auto* popup = dynamic_cast<Quarvin::JuceQuarvinLib::MessagePopup*>(builder.FindWidget("MessagePopup"));
    ASSERT_NE(opener, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(popup, nullptr);
    const auto centre = opener->getLocalBounds().getCentre().toFloat();
    opener->mouseDown(WidgetTests::MouseAt(*opener, centre));
    opener->mouseUp(WidgetTests::MouseAt(*opener, centre));
    ASSERT_TRUE(window->isVisible());
    SmartComponent* root = builder.GetRootComponent();
    ASSERT_NE(root, nullptr);
    // A point of the window's title bar, well away from the question.
    const juce::Point<int> probe = root->getLocalPoint(window, juce::Point<int>(window->getWidth() / 4, 12));
    const auto brightness = [&] {
        return root->createComponentSnapshot({probe.x, probe.y, 1, 1}, false, 1.0f).getPixelAt(0, 0).getBrightness();
    };
    const float open = brightness();
    list->DeleteProject("Set", false);
    ASSERT_TRUE(popup->isVisible());
    ASSERT_FALSE(root->getLocalArea(popup, popup->getLocalBounds()).contains(probe));
    EXPECT_LT(brightness(), open * 0.75f) << "the window under the question is darkened";
    auto* first = popup->GetButton(0);
    auto* second = popup->GetButton(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(first->isVisible() && second->isVisible());
    const int middle = popup->getWidth() / 2;
    EXPECT_LT(first->getBounds().getRight(), middle) << "two buttons: the first on the left";
    EXPECT_GT(second->getX(), middle) << "the second on the right";
    popup->CloseComponent({});
    EXPECT_FLOAT_EQ(brightness(), open) << "the window is bright again once answered";

    // The save popup's refusal, as it opens it: one Ok.
    popup->Reset();
    popup->SetTitle("Missing information");
    popup->SetMessage("Author's name is mandatory.");
    popup->OpenComponent({});
    ASSERT_TRUE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
    EXPECT_NEAR(first->getBounds().getCentreX(), middle, 1) << "the lone Ok in the middle";
    popup->CloseComponent({});
    popup->Reset();
    popup->SetButton(1, "Cancel", {}, true, true);
    popup->OpenComponent({});
    EXPECT_LT(first->getBounds().getRight(), middle) << "with two buttons again, each back in its place";
    popup->CloseComponent({});
}

// The playlists window's own messages darken it as the concerts' question
// darkens the concerts window, and it is bright again once they close.
enum class PlaylistsMessage
{
    DeleteQuestion,
    ImportEnd
};

class PlaylistsWindowMessage : public ::testing::TestWithParam<PlaylistsMessage>
{
};

TEST_P(PlaylistsWindowMessage, DarkensTheWindowUntilItCloses)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    ScopedMessageThreadAccess access;
    // The playlists live in the preset browser's database, made at its first use.
    ASSERT_NO_THROW(c->CheckPresetBrowser().WaitForSetup());
    c->GetPresetBrowser()->ProcessDatabaseChanges();
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(true)) << editor.GetBuilder()->GetLastError();
    UIBuilder& builder = *editor.GetBuilder();
    auto* opener = builder.FindWidget("Playlists Button");
    auto* window = builder.FindWidget("Playlists Window");
    auto* view = dynamic_cast<Quarvin::JuceQuarvinLib::Playlists::PlaylistComponent*>(builder.FindWidget("Playlist Editor"));
    auto* popup = dynamic_cast<Quarvin::JuceQuarvinLib::MessagePopup*>(builder.FindWidget("MessagePopup"));
    auto* newButton = builder.FindWidget("Playlists New");
    auto* deleteButton = builder.FindWidget("Playlists Delete");
    ASSERT_TRUE(opener && window && view && popup && newButton && deleteButton);
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return view->GetController() != nullptr; }, 4000));
    const auto click = [](juce::Component& button) {
        const auto centre = button.getLocalBounds().getCentre().toFloat();
        button.mouseDown(WidgetTests::MouseAt(button, centre));
        button.mouseUp(WidgetTests::MouseAt(button, centre));
    };
    click(*opener);
    ASSERT_TRUE(window->isVisible());
    const std::size_t before = view->GetController()->GetPlaylists().size();
    click(*newButton);
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil(
        [&] { return view->GetController()->GetPlaylists().size() == before + 1 && view->GetNumberOfRows() > 0; },
        4000));
    // The new playlist's name box may have opened: Escape leaves the name.
    juce::Component::unfocusAllComponents();
    SmartComponent* root = builder.GetRootComponent();
    ASSERT_NE(root, nullptr);
    // A point of the window's title bar, away from any box in the middle.
    const juce::Point<int> probe = root->getLocalPoint(window, juce::Point<int>(window->getWidth() / 8, 12));
    const auto brightness = [&] {
        return root->createComponentSnapshot({probe.x, probe.y, 1, 1}, false, 1.0f).getPixelAt(0, 0).getBrightness();
    };
    const float open = brightness();

    if (GetParam() == PlaylistsMessage::DeleteQuestion)
    {
        view->ClickRow(view->GetNumberOfRows() - 1, {}, false);
        click(*deleteButton);
        ASSERT_TRUE(popup->isVisible()) << view->GetLastMessage();
        EXPECT_EQ(view->GetLastMessage().rfind("Are you sure you want to delete", 0), 0u) << view->GetLastMessage();
    }
    else
    {
        const JuceTestSupport::TempFolder folder;
        const std::string archive = folder.Path() + "Set.tqplaylist";
        ASSERT_TRUE(view->GetController()->ExportPlaylists({}, archive));
        ASSERT_TRUE(view->ImportFileInPlaylists(archive)) << view->GetLastMessage();
        ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil(
            [&] {
                return view->GetLastMessage() == Quarvin::JuceQuarvinLib::Playlists::PlaylistComponent::kImportDoneText &&
                       popup->isVisible();
            },
            4000))
            << view->GetLastMessage();
    }
    ASSERT_FALSE(root->getLocalArea(popup, popup->getLocalBounds()).contains(probe));
    EXPECT_LT(brightness(), open * 0.75f) << "the playlists window under the message is darkened";
    popup->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_FALSE(popup->isVisible()) << "Escape closes the message";
    EXPECT_TRUE(window->isVisible()) << "and leaves the window under it";
    EXPECT_FLOAT_EQ(brightness(), open) << "the window is bright again once the message closed";
}

INSTANTIATE_TEST_SUITE_P(Messages, PlaylistsWindowMessage,
                         ::testing::Values(PlaylistsMessage::DeleteQuestion, PlaylistsMessage::ImportEnd),
                         [](const auto& info) {
                             return info.param == PlaylistsMessage::DeleteQuestion ? std::string("DeleteQuestion")
                                                                                   : std::string("ImportEnd");
                         });

// Resources of another version open the host's view with the error popup
// over the interface, which is still used; the controller goes afterwards
// with its view released and no terminate, as a host that drops it may.
TEST(ControllerEditorInterface, VersionMismatchOpensTheErrorPopupOverTheInterface)
{
    CopyResourceFolders();
    const ControllerEditorFactory previous = GetControllerEditorFactory();
    InstallControllerEditor();
    ControllerPtr c = MakeStoreController();
    ScopedMessageThreadAccess access;
    c->mResourcesVersion = "1.1.0";
    Steinberg::IPlugView* view = c->createView(Steinberg::Vst::ViewType::kEditor);
    SetControllerEditorFactory(previous);
    ASSERT_NE(view, nullptr);
    auto* editor = dynamic_cast<ControllerEditor*>(c->GetEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetBuilder()->GetLastError().rfind(
                  "The instrument version (3.9.1.1843) does not match its resources version (1.1.0).", 0),
              0u);
    SmartComponent* popup = editor->GetBuilder()->FindWidget("MessagePopup");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(editor->GetBuilder()->FindWidget("MessagePopup Title")->GetText(), "Error on GUI loading");
    EXPECT_NE(editor->GetBuilder()->FindWidget("Master Volume"), nullptr) << "the interface is still built";
    auto* base = dynamic_cast<JucedBaseView*>(view);
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(base->IsGuiValid()) << "the popup shows it: no overlay";
    ASSERT_NE(editor->GetRootView(), nullptr);
    EXPECT_EQ(static_cast<SmartComponent*>(editor->GetRootView()->GetErrorPopup()), popup);
    view->release();
}

// In the standalone application the undo keys tell what they undid in the
// interface's message line, which hides the text again after a while.
TEST(ControllerEditorInterface, UndoKeysShowTheChangeInTheMessageLine)
{
    CopyResourceFolders();
    const ControllerEditorFactory previous = GetControllerEditorFactory();
    InstallControllerEditor();
    ControllerPtr c = MakeStoreController();
    ScopedMessageThreadAccess access;
    c->mHostName = "Standalone Quarvin";
    Steinberg::IPlugView* plugView = c->createView(Steinberg::Vst::ViewType::kEditor);
    SetControllerEditorFactory(previous);
    ASSERT_NE(plugView, nullptr);
    auto* view = dynamic_cast<JucedBaseView*>(plugView);
    ASSERT_NE(view, nullptr);
    auto* line = view->GetBuilder()->GetShared().messageManager;
    ASSERT_NE(line, nullptr);

    const uint32_t id = FindPresetFloatParam(*c);
    ASSERT_NE(id, kInvalidParamId);
    const int32_t source = c->NewSourceId();
    c->BeginEdit(source, id);
    c->PerformEdit(source, id, Quarvin::WrapperLib::ParamValue(c->GetParamValue(id) > 0.5f ? 0.1f : 0.9f));
    c->EndEdit(source, id);
    ASSERT_TRUE(c->GetUndoSystem().CanUndo());
    const std::string name = c->GetUndoSystem().GetTransactionName(
        static_cast<uint32_t>(c->GetUndoSystem().GetCurrentTransactionNumber() - 1));

    EXPECT_TRUE(view->keyPressed(juce::KeyPress('z', juce::ModifierKeys::ctrlModifier, 'z')));
    EXPECT_EQ(line->GetNotificationLine().GetText(), JucedBaseView::UndoMessage(name, " Undone !"));
    EXPECT_TRUE(line->GetNotificationLine().isVisible());
    EXPECT_TRUE(line->IsHolding());
    EXPECT_TRUE(view->keyPressed(juce::KeyPress('y', juce::ModifierKeys::ctrlModifier, 'y')));
    EXPECT_EQ(line->GetNotificationLine().GetText(), JucedBaseView::UndoMessage(name, " Redone !"));
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return !line->GetNotificationLine().isVisible(); }, 5000))
        << "hidden again";
    plugView->release();
}

// A tour started from the tutorials list empties the history, and what is
// edited during it cannot be undone; closing it records edits again.
TEST(ControllerEditorInterface, ATourFromTheTutorialsListEmptiesTheHistoryAndTheUndoKeysRest)
{
    OpenedEditor editor;
    ScopedMessageThreadAccess access;
    editor.c->mHostName = "Standalone Quarvin";
    ASSERT_TRUE(editor.Open());
    JucedUIBuilder* builder = editor.Builder();
    ASSERT_NE(builder, nullptr);
    TestController& c = *editor.c;
    UndoSystem& undo = c.GetUndoSystem();
    // The history ignores edits for a moment after it is emptied: the clock
    // is moved past it, so only the switch decides.
    const auto now = std::make_shared<UndoSystem::TimePoint>(UndoSystem::Clock::now());
    undo.SetClock([now] { return *now; });
    const auto later = [now] { *now += std::chrono::seconds(4); };
    const uint32_t id = FindPresetFloatParam(c);
    ASSERT_NE(id, kInvalidParamId);
    const auto edit = [&](float value) {
        const int32_t source = c.NewSourceId();
        c.BeginEdit(source, id);
        c.PerformEdit(source, id, Quarvin::WrapperLib::ParamValue(value));
        c.EndEdit(source, id);
    };
    const auto click = [](juce::Component& target) {
        auto& widget = dynamic_cast<SmartComponent&>(target);
        const auto centre = widget.getLocalBounds().getCentre().toFloat();
        widget.mouseDown(WidgetTests::MouseAt(widget, centre));
        widget.mouseUp(WidgetTests::MouseAt(widget, centre));
    };
    edit(0.2f);
    ASSERT_TRUE(undo.CanUndo());

    SmartComponent* list = builder->FindWidget("Tuto_List");
    ASSERT_NE(list, nullptr);
    juce::Component* entry = nullptr;
    for (auto* child : list->getChildren())
        if (child->getName() == "01_Main Page Tour")
            entry = child;
    ASSERT_NE(entry, nullptr) << "the demo's first tour is listed";
    click(*entry);
    // The edit made the preset modified: the warning asks first.
    auto* popup = dynamic_cast<Quarvin::JuceQuarvinLib::MessagePopup*>(builder->FindWidget("MessagePopup"));
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->GetButton(0), nullptr);
    click(*popup->GetButton(0));
    SmartComponent* tour = builder->FindWidget("Tutorial_Main");
    ASSERT_NE(tour, nullptr);
    ASSERT_TRUE(tour->isVisible()) << "the tour runs";

    EXPECT_FALSE(undo.CanUndo());
    EXPECT_EQ(undo.GetTransactionCount(), 0u);
    later();
    edit(0.7f);
    EXPECT_FALSE(undo.CanUndo()) << "nothing recorded while the tour runs";
    auto* view = editor.BaseView();
    ASSERT_NE(view, nullptr);
    view->keyPressed(juce::KeyPress('z', juce::ModifierKeys::ctrlModifier, 'z'));
    view->keyPressed(juce::KeyPress('y', juce::ModifierKeys::ctrlModifier, 'y'));
    EXPECT_FLOAT_EQ(c.GetParamValue(id), 0.7f);

    SmartComponent* close = builder->FindWidget("tuto_TextBox_Close");
    ASSERT_NE(close, nullptr);
    click(*close);
    tour = builder->FindWidget("Tutorial_Main");
    ASSERT_NE(tour, nullptr);
    EXPECT_FALSE(tour->isVisible());
    later();
    edit(0.4f);
    EXPECT_TRUE(undo.CanUndo()) << "recorded again after the tour";
    undo.SetClock({});
}

// A build asked to record what it uses records the files it includes; the
// composed sliders come from the slider factory, which reads their children.
TEST(ControllerEditorInterface, ARecordingBuildRecordsTheFilesItIncludes)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(true)) << editor.GetBuilder()->GetLastError();
    auto* images = Quarvin::JuceQuarvinLib::QuarvinImageManager::GetInstance();
    EXPECT_FALSE(images->IsRecordingUsedFiles()) << "only while the build runs";
    const auto& used = images->GetUsedFiles();
    EXPECT_TRUE(std::any_of(used.begin(), used.end(), [](const std::string& path) {
        return path.ends_with("/SolvaneX3_history_gui.xml");
    })) << used.size() << " files";
    EXPECT_TRUE(std::all_of(used.begin(), used.end(),
                            [](const std::string& path) { return !path.empty() && path.front() == '/'; }));

    auto* level = editor.GetBuilder()->FindWidget("Part 1 Level");
    ASSERT_NE(level, nullptr);
    EXPECT_NE(dynamic_cast<Quarvin::JuceQuarvinLib::Sliders::ISlider*>(level), nullptr);
    SmartComponent* untouched = level;
    EXPECT_FALSE(editor.GetBuilder()->BuildSliderComponent(untouched, nullptr, "label", "L"));
    EXPECT_EQ(untouched, level);
}

// The editor the bundle installs, noting whether the letter case of files is
// checked while the build hands the parts' samples managers to its popup.
struct CaseNotingEditor : ControllerEditor
{
    using ControllerEditor::ControllerEditor;
    void AdoptSamplesManager(uint32_t slot) override
    {
        if (slot == 0)
            sChecking.push_back(Quarvin::JuceQuarvinLib::QuarvinImageManager::GetInstance()->IsCheckingPathCase());
        ControllerEditor::AdoptSamplesManager(slot);
    }
    bool BuildSlotGui(uint32_t slot, const std::string& instrumentName, bool check) override
    {
        sPartChecks.push_back(check);
        return ControllerEditor::BuildSlotGui(slot, instrumentName, check);
    }
    static std::unique_ptr<IControllerEditor> Make(BaseController& controller)
    {
        return std::make_unique<CaseNotingEditor>(controller);
    }
    static inline std::vector<bool> sChecking;
    static inline std::vector<bool> sPartChecks;
};

// An author's check build of the interface the host's view shows checks the
// letter case of the files it locates while it builds, and only then; a
// plain build checks nothing.
TEST(ControllerEditorInterface, ACheckBuildChecksTheCaseOfItsFilesWhileItRuns)
{
    using Quarvin::JuceQuarvinLib::QuarvinImageManager;
    CopyResourceFolders();
    const JuceTestSupport::TempFolder folder;
    ScopedEnv authorFile("SOLVANE_GUI_FILE", folder
                                                 .Write("probe_gui.xml", "<rootnode><components x=\"0\" y=\"0\" "
                                                                         "w=\"200\" h=\"100\"/></rootnode>")
                                                 .c_str());
    const ControllerEditorFactory previous = GetControllerEditorFactory();
    SetControllerEditorFactory(&CaseNotingEditor::Make);
    for (const bool check : {true, false})
    {
        ScopedEnv checkBuild("SOLVANE_GUI_CHECK", check ? "1" : "0");
        ControllerPtr c = MakeStoreController();
        ScopedMessageThreadAccess access;
        CaseNotingEditor::sChecking.clear();
        CaseNotingEditor::sPartChecks.clear();
        Steinberg::IPlugView* view = c->createView(Steinberg::Vst::ViewType::kEditor);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(CaseNotingEditor::sChecking, std::vector<bool>{check}) << "while the build runs";
        EXPECT_FALSE(QuarvinImageManager::GetInstance()->IsCheckingPathCase()) << "the build's end ends it";
        // A part's interface, built later by the instrument change, and a
        // rebuild check as the build they follow does.
        const std::size_t opened = CaseNotingEditor::sPartChecks.size();
        c->OnPartInstrumentChanged(1);
        EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil(
            [opened] { return CaseNotingEditor::sPartChecks.size() > opened; }, 4000));
        EXPECT_EQ(CaseNotingEditor::sPartChecks, std::vector<bool>(CaseNotingEditor::sPartChecks.size(), check))
            << "the parts' builds";
        EXPECT_TRUE(c->RebuildGui());
        EXPECT_EQ(CaseNotingEditor::sChecking, (std::vector<bool>{check, check})) << "the rebuild";
        view->release();
        c->terminate();
    }
    SetControllerEditorFactory(previous);
}

// The look and the image manager serve the interfaces of every instance:
// the last running instance's terminate frees them, and the next interface
// makes them again.
TEST(ControllerEditorInterface, TheLastInstanceToTerminateFreesTheSharedLookAndImages)
{
    using Quarvin::JuceQuarvinLib::ALookAndFeel;
    using Quarvin::JuceQuarvinLib::QuarvinImageManager;
    CopyResourceFolders();
    const SharedGuiRelease previous = GetSharedGuiRelease();
    SetSharedGuiRelease(&ReleaseSharedGui);
    ControllerPtr first = MakeStoreController();
    ControllerPtr second = MakeStoreController();
    ScopedMessageThreadAccess access;
    {
        ControllerEditor editor(*first);
        ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
    }
    ASSERT_TRUE(ALookAndFeel::IsCreated());
    ASSERT_TRUE(QuarvinImageManager::IsCreated());
    first->terminate();
    EXPECT_TRUE(ALookAndFeel::IsCreated()) << "another instance runs";
    EXPECT_TRUE(QuarvinImageManager::IsCreated());
    second->terminate();
    EXPECT_FALSE(ALookAndFeel::IsCreated());
    EXPECT_FALSE(QuarvinImageManager::IsCreated());

    ControllerPtr next = MakeStoreController();
    {
        ControllerEditor editor(*next);
        ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
        EXPECT_EQ(editor.GetBuilder()->GetLastError(), "");
        EXPECT_TRUE(ALookAndFeel::IsCreated());
        EXPECT_TRUE(QuarvinImageManager::IsCreated());
    }
    next->terminate();
    SetSharedGuiRelease(previous);
}

// A standalone application that links while the interface shows gets its
// audio settings entry in both preset menus, and loses it when it goes.
TEST(ControllerEditorInterface, AnApplicationLinkingLaterTurnsTheAudioSettingsEntryOn)
{
    struct Application : Quarvin::IStandaloneHost
    {
        Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
        {
            *obj = nullptr;
            return Steinberg::kNoInterface;
        }
        Steinberg::uint32 PLUGIN_API addRef() override { return ++refs; }
        Steinberg::uint32 PLUGIN_API release() override { return --refs; }
        void PLUGIN_API onPluginEvent(Steinberg::int32, const void*) override {}
        std::atomic<Steinberg::uint32> refs{1};
    } application;
    CopyResourceFolders();
    const ControllerEditorFactory previous = GetControllerEditorFactory();
    InstallControllerEditor();
    ControllerPtr c = MakeStoreController();
    ScopedMessageThreadAccess access;
    Steinberg::IPlugView* view = c->createView(Steinberg::Vst::ViewType::kEditor);
    ASSERT_NE(view, nullptr);
    JucedUIBuilder* main = static_cast<IBaseController&>(*c).GetMainUIBuilder();
    ASSERT_NE(main, nullptr);
    std::vector<Quarvin::JuceQuarvinLib::Browser::PresetToolbar*> toolbars;
    for (const char* title : {"ToolbarPreset", "Preset Toolbar"})
    {
        toolbars.push_back(dynamic_cast<Quarvin::JuceQuarvinLib::Browser::PresetToolbar*>(main->FindWidget(title)));
        ASSERT_NE(toolbars.back(), nullptr) << title;
    }
    const auto enabled = [&] {
        return std::vector<bool>{toolbars[0]->IsAudioSettingsEnabled(), toolbars[1]->IsAudioSettingsEnabled()};
    };
    EXPECT_EQ(enabled(), std::vector<bool>({false, false})) << "a plug-in host has no such settings";
    c->SetStandaloneHost(&application);
    EXPECT_EQ(enabled(), std::vector<bool>({true, true}));
    c->SetStandaloneHost(nullptr);
    EXPECT_EQ(enabled(), std::vector<bool>({false, false}));
    view->release();
    c->terminate();
    SetControllerEditorFactory(previous);
}

// In the standalone application the letter keys play through the opened
// editor; a note held while a click takes the keys to a field of the page
// is let go, as its key-up goes to the field.
TEST(ControllerEditorInterface, AFieldTakingTheKeysLetsTheHeldNoteGo)
{
    NamedHost application{"Standalone Quarvin"};
    CopyResourceFolders();
    const ControllerEditorFactory previous = GetControllerEditorFactory();
    InstallControllerEditor();
    Quarvin::JuceQuarvinLib::InstallSoundStore();
    TestRoot();
    ControllerPtr c(new StoreController());
    ScopedMessageThreadAccess access;
    juce::Component host;
    bool initialized = false;
    Steinberg::IPlugView* view = nullptr;
    bool attached = false;
    // Whatever stops the test, the view goes, the controller ends and the
    // next tests get the editor factory they had.
    struct Finish
    {
        std::function<void()> run;
        ~Finish() { run(); }
    } finish{[&] {
        if (view != nullptr)
        {
            if (attached)
                view->removed();
            view->release();
        }
        if (initialized)
            c->terminate();
        SetControllerEditorFactory(previous);
    }};
    ASSERT_EQ(c->initialize(&application), Steinberg::kResultOk);
    initialized = true;
    ASSERT_EQ(c->GetHostName(), "Standalone Quarvin");
    host.setBounds(0, 0, 1000, 700);
    host.addToDesktop(0);
    host.setVisible(true);
    view = c->createView(Steinberg::Vst::ViewType::kEditor);
    ASSERT_NE(view, nullptr);
    auto* editor = dynamic_cast<JucedBaseView*>(view);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(view->attached(host.getWindowHandle(), Steinberg::kPlatformTypeX11EmbedWindowID), Steinberg::kResultTrue);
    attached = true;
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return editor->IsShowingInHost(); }, 3000));
    const int32_t base = c->GetSpecialParamId(0, 0);
    ASSERT_NE(base, -1) << "the demo has its keyboard notes";
    BaseParameter* note = c->FindParameterQuiet(static_cast<uint32_t>(base) + 48);
    ASSERT_NE(note, nullptr);

    EXPECT_TRUE(editor->keyPressed(juce::KeyPress('a', 0, 'a')));
    EXPECT_NEAR(note->GetValue().GetFloat(), ComputerKeyboard::kNoteOnValue, 1e-6);
    auto* label = dynamic_cast<Quarvin::JuceQuarvinLib::TextBox*>(
        static_cast<IBaseController&>(*c).GetMainUIBuilder()->FindWidget("Macro 1 Label"));
    ASSERT_NE(label, nullptr);
    juce::ComponentPeer* peer = label->getPeer();
    ASSERT_NE(peer, nullptr);
    const auto at = peer->getComponent().getLocalPoint(label, label->getLocalBounds().getCentre()).toFloat();
    for (const juce::ModifierKeys mods : {juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys()})
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods, 1.0f, 0.0f,
                               juce::Time::currentTimeMillis());
    // The focus moves within the click; pumping here would run the posted
    // edits on a thread that is not the controller's message thread.
    if (!label->hasKeyboardFocus(true))
        GTEST_SKIP() << "the display gives no keyboard focus";
    EXPECT_EQ(note->GetValue().GetFloat(), 0.0f) << "the note is let go";
    EXPECT_FALSE(editor->GetComputerKeyboard().IsHeld(0));
}

// The macro page's selectors and panel are the plug-in builder's own: the
// demo's page gets them over the controller's mapping manager, and the
// generic builder, or the plug-in's without a manager, knows neither.
TEST(ControllerEditorInterface, OnlyThePlugInsBuilderMakesTheMacroWidgets)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    JucedUIBuilder& main = *editor.GetBuilder();
    for (const char* name : {"Macro 1 Selector", "Macro 8 Target Selector"})
        EXPECT_NE(dynamic_cast<ParamSelector*>(main.FindWidget(name)), nullptr) << name;
    EXPECT_NE(dynamic_cast<MacroContentPanel*>(main.FindWidget("Macro Content")), nullptr);

    struct Generic : UIBuilder
    {
        explicit Generic(SmartComponent* root) : UIBuilder(nullptr, nullptr, root, 0) {}
        IParameterController* CreateParameterController(uint32_t, SmartComponent*, IViewControlled*) override
        {
            return nullptr;
        }
        void SetParameterControllerId(IParameterController*, uint32_t) override {}
    };
    JuceTestSupport::TempFolder folder;
    for (const std::string element : {"param-selector", "macro-content-panel"})
    {
        const std::string file = folder.Write("macro_gui.xml", "<rootnode><components x=\"0\" y=\"0\" w=\"300\" h=\"200\"><" +
                                                                   element + " title=\"Macro Widget\" x=\"0\" y=\"0\" "
                                                                   "w=\"80\" h=\"20\" param=\"Macro1\"/></components></rootnode>");
        SmartComponent root{"View Component"};
        Generic generic(&root);
        generic.SetMappingManager(&c->GetParamMappingMgr());
        EXPECT_FALSE(generic.BuildUI(file, "", false)) << element;
        EXPECT_NE(generic.GetLastError().find("Node not existing " + element), std::string::npos)
            << generic.GetLastError();
        EXPECT_EQ(generic.FindWidget("Macro Widget"), nullptr) << element;

        JucedViewComp view;
        JucedUIBuilder unmapped(nullptr, nullptr, &view, 0, nullptr, nullptr);
        EXPECT_FALSE(unmapped.BuildUI(file, "", false)) << element;
        EXPECT_EQ(unmapped.FindWidget("Macro Widget"), nullptr) << element;
    }
}

// Counts what the interface asks the controller for its builders.
struct BuilderAskingController : StoreController
{
    JucedUIBuilder* GetMainUIBuilder() override
    {
        ++mainAsked;
        return StoreController::GetMainUIBuilder();
    }
    Quarvin::JuceQuarvinLib::SShared& GetSlotBuildContext(uint32_t slot) override
    {
        ++slotAsked[std::min<uint32_t>(slot, 3)];
        return StoreController::GetSlotBuildContext(slot);
    }
    void ResetAsked()
    {
        mainAsked = 0;
        slotAsked = {};
    }
    int mainAsked = 0;
    std::array<int, 4> slotAsked{};
};

// The interface the host's view request built, as the controller gives it:
// the main builder, each slot's build context (a slot without an interface
// refused), and the message area where a hardware move shows its name and
// value. The editor itself takes the builders of the parts' colours, the
// status line and the hover clearing from the controller.
TEST(ControllerEditorInterface, TheControllerGivesTheBuildersOfTheInterfaceItsViewBuilt)
{
    CopyResourceFolders();
    const ControllerEditorFactory previous = GetControllerEditorFactory();
    InstallControllerEditor();
    Quarvin::JuceQuarvinLib::InstallSoundStore();
    TestRoot();
    auto* asking = new BuilderAskingController();
    ControllerPtr c(asking);
    c->initialize(nullptr);
    ScopedMessageThreadAccess access;
    IBaseController& services = *c;
    EXPECT_EQ(services.GetMainUIBuilder(), nullptr);
    EXPECT_THROW(services.GetSlotBuildContext(0), std::runtime_error);

    Steinberg::IPlugView* view = c->createView(Steinberg::Vst::ViewType::kEditor);
    ASSERT_NE(view, nullptr);
    JucedUIBuilder* main = services.GetMainUIBuilder();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(&services.GetSlotBuildContext(0), &main->GetShared());
    try
    {
        services.GetSlotBuildContext(3);
        ADD_FAILURE() << "no slot 3";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "No UI builder available for this slot idx: 3");
    }

    // The parts the demo loads come into the opened interface.
    const auto partShown = [asking](uint32_t slot) {
        try
        {
            return asking->BaseController::GetSlotBuildContext(slot).hosted;
        }
        catch (const std::runtime_error&)
        {
            return false;
        }
    };
    if (c->GetSlot(1).mInstrumentName.empty() || c->GetSlot(2).mInstrumentName.empty())
    {
        view->release();
        c->terminate();
        SetControllerEditorFactory(previous);
        GTEST_SKIP() << "the demo engine is not built: no parts";
    }
    const auto partsShown = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    while (!(partShown(1) && partShown(2)) && std::chrono::steady_clock::now() < partsShown)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(partShown(1) && partShown(2));

    auto* area = main->GetShared().messageManager;
    const uint32_t volume = c->GetFunParamNameToId(0)("master_volume");
    const uint32_t firstCc = c->GetParamDescProxy().GetFirstMIDICCHelperVstIndex(0);
    ASSERT_NE(area, nullptr);
    ASSERT_NE(volume, kInvalidParamId);
    ASSERT_NE(firstCc, kInvalidParamId);
    c->SetMIDICCAssigned(static_cast<int32_t>(volume), 21, 0, false, false);
    asking->ResetAsked();
    ASSERT_EQ(c->setParamNormalized(firstCc + 21, 100. / 127.), Steinberg::kResultOk);
    // The move's feedback clears the hover line of every interface shown.
    const auto hoverCleared = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    while (asking->slotAsked[2] == 0 && std::chrono::steady_clock::now() < hoverCleared)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (uint32_t slot = 0; slot < 3; ++slot)
        EXPECT_GE(asking->slotAsked[slot], 1) << "the hover clearing asks for slot " << slot;
    asking->ResetAsked();
    c->GetActions().GetHardwareDisplay()->timerCallback(OutputHWDisplay::kFirstShowTimer);
    EXPECT_GE(asking->slotAsked[0], 1) << "the status line's builder";
    const std::string name = c->GetParameter(volume).GetName();
    const std::string status = area->GetNotificationLine().GetText();
    EXPECT_EQ(status.rfind(name + " ", 0), 0u) << status;
    EXPECT_GT(status.size(), name.size() + 1) << "the value follows the name";
    EXPECT_EQ(status, c->GetActions().GetHardwareDisplay()->GetStatusText());
    EXPECT_TRUE(area->GetNotificationLine().isVisible());
    c->GetActions().GetHardwareDisplay()->timerCallback(OutputHWDisplay::kIdleTimer);
    EXPECT_FALSE(area->GetNotificationLine().isVisible()) << "the idle display clears it";
    c->SetMIDICCAssigned(static_cast<int32_t>(volume), -1, -1, false, false);

    // Each part's page built again has a build context of its own and takes
    // its colours through the controller; an unloaded part has none.
    c->UnloadSlotGui(1);
    c->UnloadSlotGui(2);
    ASSERT_FALSE(partShown(1) || partShown(2));
    asking->ResetAsked();
    ASSERT_TRUE(c->BuildSlotGui(1, c->GetSlot(1).mInstrumentName, false));
    ASSERT_TRUE(c->BuildSlotGui(2, c->GetSlot(2).mInstrumentName, false));
    ASSERT_TRUE(partShown(1) && partShown(2));
    EXPECT_GE(asking->slotAsked[1], 1) << "part 1's colours";
    EXPECT_GE(asking->slotAsked[2], 1) << "part 2's colours";
    EXPECT_GE(asking->mainAsked, 2) << "the close buttons of both parts' views";
    EXPECT_FALSE(services.GetSlotBuildContext(0).hosted);
    EXPECT_NE(&services.GetSlotBuildContext(1), &services.GetSlotBuildContext(2));
    c->UnloadSlotGui(2);
    EXPECT_TRUE(partShown(1));
    try
    {
        services.GetSlotBuildContext(2);
        ADD_FAILURE() << "part 2 was unloaded";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "No UI builder available for this slot idx: 2");
    }

    view->release();
    c->terminate();
    SetControllerEditorFactory(previous);
}

// A part's accent colours: its toolbar buttons take the second, and the main
// interface's close button of its view takes both as custom colours.
class ControllerEditorColours : public ::testing::Test
{
protected:
    static void WritePart(const std::string& name, const std::string& constants)
    {
        std::ofstream(TestRoot() / "resources" / (name + "_gui.xml"))
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rootnode>\n  <constants>" << constants
            << "</constants>\n  <components x=\"0\" y=\"0\" w=\"760\" h=\"340\">\n"
               "    <smartcomponent title=\"toolbarfile\" x=\"0\" y=\"0\" w=\"200\" h=\"28\" hide=\"1\">\n"
               "      <smartcomponent title=\"Toolbar_Specific\" x=\"0\" y=\"0\" w=\"200\" h=\"28\">\n"
               "        <button title=\"Tint One\" x=\"0\" y=\"2\" w=\"60\" h=\"24\" text=\"A\"/>\n"
               "        <label title=\"Tint Label\" x=\"64\" y=\"2\" w=\"60\" h=\"24\" text=\"B\"/>\n"
               "        <icon-button title=\"Tint Two\" x=\"128\" y=\"2\" w=\"60\" h=\"24\" text=\"C\"/>\n"
               "      </smartcomponent>\n    </smartcomponent>\n  </components>\n</rootnode>\n";
    }

    void SetUp() override
    {
        CopyResourceFolders();
        mController = MakeStoreController();
        mEditor = std::make_unique<ControllerEditor>(*mController);
        ASSERT_TRUE(mEditor->LoadGuiDescription(false));
        mClose.setSize(40, 20);
        mEditor->GetBuilder()->GetShared().namedComponents["Close Instrument View 1"] = &mClose;
    }

    void TearDown() override
    {
        if (mEditor)
            mEditor->GetBuilder()->GetShared().namedComponents.erase("Close Instrument View 1");
    }

    Button* ToolbarButton(const char* name) const
    {
        return dynamic_cast<Button*>(mEditor->GetSlotBuilder(1)->FindWidget(name));
    }

    ScopedMessageThreadAccess mAccess;
    ControllerPtr mController;
    std::unique_ptr<ControllerEditor> mEditor;
    Button mClose{"Close Instrument View 1", false};
};

TEST_F(ControllerEditorColours, ToolbarButtonsAndTheCloseButtonTakeThePartColours)
{
    WritePart("Colour Test Part", R"(<color name="BROWSER_SPEC_COLOR_1" value="FF15161A"/>)"
                                  R"(<color name="BROWSER_SPEC_COLOR_2" value="FFE8A33D"/>)");
    ASSERT_TRUE(mEditor->BuildSlotGui(1, "Colour Test Part", false));
    for (const char* name : {"Tint One", "Tint Two"})
    {
        ASSERT_NE(ToolbarButton(name), nullptr) << name;
        EXPECT_EQ(ToolbarButton(name)->GetColour(), 0xFFE8A33Du) << name;
        EXPECT_FALSE(ToolbarButton(name)->HasCustomColours()) << name;
    }
    EXPECT_TRUE(mClose.HasCustomColours());
    EXPECT_EQ(mClose.GetColour(), 0xFF15161Au);
    EXPECT_EQ(mClose.GetSecondColour(), 0xFFE8A33Du);
    EXPECT_EQ(mClose.GetCurrentTextColour(), 0xFF15161Au);
    EXPECT_EQ(mClose.GetCurrentBackground(), 0xFFE8A33Du);
    EXPECT_TRUE(mClose.isOpaque());

    // The custom face covers the whole button.
    const juce::Image shot = mClose.createComponentSnapshot(mClose.getLocalBounds(), false, 1.0f);
    EXPECT_EQ(shot.getPixelAt(0, 0).getARGB(), 0xFFE8A33Du);
    EXPECT_EQ(shot.getPixelAt(39, 19).getARGB(), 0xFFE8A33Du);
}

TEST_F(ControllerEditorColours, MissingConstantsGiveZeroAndATransparentCloseButton)
{
    WritePart("Plain Test Part", "");
    ASSERT_TRUE(mEditor->BuildSlotGui(1, "Plain Test Part", false));
    ASSERT_NE(ToolbarButton("Tint One"), nullptr);
    EXPECT_EQ(ToolbarButton("Tint One")->GetColour(), 0u);
    EXPECT_TRUE(mClose.HasCustomColours());
    EXPECT_EQ(mClose.GetColour(), 0u);
    EXPECT_EQ(mClose.GetSecondColour(), 0u);
    EXPECT_FALSE(mClose.isOpaque());
}

// The missing-sample popup learns from every part's samples manager once the
// interface is built, and lets a manager go before its part is emptied.
TEST(ControllerEditorSamples, ThePopupListsWhatThePartsMissAndForgetsAGoneManager)
{
    namespace fs = std::filesystem;
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    SamplesManager* part1 = FindSlotSamplesManager(*c, 1);
    if (part1 == nullptr || part1->GetSampleParameters().empty())
        GTEST_SKIP() << "the demo's part has no sample parameter";
    ScopedMessageThreadAccess access;
    const fs::path sample = TestRoot() / "soon-gone.wav";
    std::ofstream(sample, std::ios::binary) << "RIFF";
    const uint32_t param = part1->GetSampleParameters().front();
    part1->SetSampleFromPath(sample.string(), param, false);
    fs::remove(sample);

    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    auto* popup = Quarvin::JuceQuarvinLib::SampleMissingPopup::Find(editor.GetBuilder()->GetShared());
    ASSERT_NE(popup, nullptr);
    std::size_t managers = 0;
    for (uint32_t slot = 0; slot < 3; ++slot)
        managers += FindSlotSamplesManager(*c, slot) != nullptr ? 1 : 0;
    EXPECT_EQ(popup->GetManagerCount(), managers);
    ASSERT_EQ(popup->GetRows().size(), 1u);
    EXPECT_EQ(popup->GetRows()[0].paramId, param);

    editor.ForgetSamplesManager(1);
    EXPECT_EQ(popup->GetManagerCount(), managers - 1);
    editor.AdoptSamplesManager(1);
    EXPECT_EQ(popup->GetManagerCount(), managers);
}

// A part whose actions hold a second samples manager, read while the host's
// view shows the interface: the popup lets the first one go before it is
// destroyed.
TEST(ControllerEditorSamples, AManagerReplacedWhileTheInterfaceIsBuiltLeavesThePopupFirst)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    if (FindSlotSamplesManager(*c, 1) == nullptr)
        GTEST_SKIP() << "the demo's part has no samples manager";
    ScopedMessageThreadAccess access;
    const ControllerEditorFactory previous = GetControllerEditorFactory();
    InstallControllerEditor();
    Steinberg::IPlugView* view = c->createView(Steinberg::Vst::ViewType::kEditor);
    SetControllerEditorFactory(previous);
    ASSERT_NE(view, nullptr);
    auto* editor = dynamic_cast<ControllerEditor*>(c->GetEditor());
    ASSERT_NE(editor, nullptr);
    auto* popup = Quarvin::JuceQuarvinLib::SampleMissingPopup::Find(editor->GetBuilder()->GetShared());
    ASSERT_NE(popup, nullptr);
    const std::size_t managers = popup->GetManagerCount();

    xml_tools::Document document;
    std::string text = R"(<rootnode><samplesmanager>
        <indexer param="Sample Folders" extension=".wav"/>
        <with src="LAYER" string="Layer">
          <sample param="LAYER Sample" processor_param="LAYER Sample Path" export-subfolder="LAYER"/>
        </with>
      </samplesmanager></rootnode>)";
    document.parse<0>(text.data());
    Quarvin::JuceQuarvinLib::SShared shared;
    shared.slotIndex = 1;
    c->BuildActionsNode(1, document.first_node("rootnode"), &shared);
    ASSERT_NE(FindSlotSamplesManager(*c, 1), nullptr);
    // One manager per part still: the destroyed one is no longer listed.
    EXPECT_EQ(popup->GetManagerCount(), managers);
    editor->ForgetSamplesManager(1);
    EXPECT_EQ(popup->GetManagerCount(), managers - 1);
    editor->AdoptSamplesManager(1);
    view->release();
}

namespace
{
// An NKS host: it answers every capability query.
long NksHostCallback(AEffect*, int opcode, int, long, void*, float)
{
    return opcode == audioMasterCanDo ? 1 : 0;
}
} // namespace

// An NKS host that switches the editor's view mode (big, compact, not
// embedded) has the editor's size check fit the editor again.
TEST(ControllerEditorNks, AViewModeTheHostSetsIsTakenByTheSizeCheck)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    AEffect effect{};
    effect.flags = effFlagsHasEditor;
    Quarvin::NKSHostNotifier notifier;
    notifier.Attach(&effect, NksHostCallback);
    c->SetVst2HostLink(&notifier);
    ASSERT_TRUE(c->IsNksHost());
    {
        ScopedMessageThreadAccess access;
        const ControllerEditorFactory previous = GetControllerEditorFactory();
        InstallControllerEditor();
        Steinberg::IPlugView* view = c->createView(Steinberg::Vst::ViewType::kEditor);
        SetControllerEditorFactory(previous);
        ASSERT_NE(view, nullptr);
        auto* editor = dynamic_cast<ControllerEditor*>(c->GetEditor());
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->GetBuilder()->IsNksHost());
        const int32_t compact = 2;
        EXPECT_EQ(notifier.HandleSetValue(13, &compact, sizeof compact), 1);
        editor->GetRootView()->UpdateSize();
        EXPECT_FALSE(notifier.TakeViewModeChanged()) << "the size check took it";
        view->release();
    }
    c->SetVst2HostLink(nullptr);
}

// A note's start or end for one process call.
struct NoteEvents final : Steinberg::Vst::IEventList
{
    NoteEvents(Steinberg::int16 pitch, bool on)
    {
        if (on)
        {
            event.type = Steinberg::Vst::Event::kNoteOnEvent;
            event.noteOn = {0, pitch, 0.f, 0.9f, 0, -1};
        }
        else
        {
            event.type = Steinberg::Vst::Event::kNoteOffEvent;
            event.noteOff = {0, pitch, 0.f, -1, 0.f};
        }
    }
    Steinberg::int32 PLUGIN_API getEventCount() override { return 1; }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) override
    {
        if (index != 0)
            return Steinberg::kResultFalse;
        e = event;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event&) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::Vst::Event event{};
};

// The loudest sample of a note held for a fifth of a second.
float PlayNote(BaseController& c)
{
    StereoOutputBlock block(256);
    NoteEvents on(60, true), off(60, false);
    float peak = 0.f;
    for (int i = 0; i < 40; ++i)
    {
        block.data.inputEvents = i == 0 ? &on : nullptr;
        c.process(block.data);
        for (const float v : block.left)
            peak = std::max(peak, std::abs(v));
    }
    // Released, and the release over before the next note.
    block.data.inputEvents = &off;
    for (int i = 0; i < 100; ++i)
    {
        c.process(block.data);
        block.data.inputEvents = nullptr;
    }
    return peak;
}

std::string DataText(BaseController& c, uint32_t slot, const char* name)
{
    uint32_t id = 0;
    if (!c.GetParamDescProxy().FindParamId(slot, name, id))
        return "(no parameter)";
    const ParamValue& value = c.GetParameter(id).GetValue();
    if (!value.IsData() || value.GetData() == nullptr)
        return {};
    const char* text = reinterpret_cast<const char*>(value.GetData());
    return std::string(text, strnlen(text, value.GetSize()));
}

// SAMPLE → n names the part whose page the tabs show, and a sample chosen
// with it goes to that part.
TEST(ControllerEditorSamples, TheSampleButtonNamesThePartItLoadsInto)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    if (!EngineBuilt() || FindSlotSamplesManager(*c, 2) == nullptr)
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    UIBuilder& builder = *editor.GetBuilder();
    SmartComponent* button = builder.FindWidget("Load Sample Button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetText(), "SAMPLE \u2192 1") << "part 1's page shows first";
    auto* navigator = dynamic_cast<Quarvin::JuceQuarvinLib::FileNavigator*>(builder.FindWidget("Sample Navigator"));
    ASSERT_NE(navigator, nullptr);
    const std::filesystem::path sample = TestRoot() / "resources" / "Samples" / "Solvane" / "Factory" / "saw_c4.wav";
    ASSERT_TRUE(std::filesystem::exists(sample));
    juce::Array<juce::File> chosen;
    chosen.add(juce::File(sample.string()));
    for (uint32_t part : {2u, 1u})
    {
        SmartComponent* tab = builder.FindWidget("Part " + std::to_string(part) + " Tab");
        ASSERT_NE(tab, nullptr);
        const auto centre = tab->getLocalBounds().getCentre().toFloat();
        tab->mouseDown(WidgetTests::MouseAt(*tab, centre));
        tab->mouseUp(WidgetTests::MouseAt(*tab, centre));
        EXPECT_EQ(button->GetText(), "SAMPLE \u2192 " + std::to_string(part));
        ASSERT_TRUE(navigator->ApplyChoice(Quarvin::JuceQuarvinLib::FileNavigator::Mode::kFile, chosen, true));
        EXPECT_EQ(std::filesystem::path(DataText(*c, part, "Layer Sample Path")).filename(), "saw_c4.wav")
            << "part " << part;
    }
    // Opened again on part 2's page, the button names part 2 from the start.
    uint32_t editPart = kInvalidParamId;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "Edit Part", editPart));
    ASSERT_TRUE(c->PerformEdit(kOriginInternal, editPart, ParamValue(1.0f)));
    ControllerEditor again(*c);
    ASSERT_TRUE(again.LoadGuiDescription(false));
    ASSERT_NE(again.GetBuilder()->FindWidget("Load Sample Button"), nullptr);
    EXPECT_EQ(again.GetBuilder()->FindWidget("Load Sample Button")->GetText(), "SAMPLE \u2192 2");
}

// SAMPLE... of the main page: the part on show takes the chosen file and
// plays it, and the page shows its name; the other part keeps what it had.
TEST(ControllerEditorSamples, AChosenSampleGoesToThePartOnShowWhichPlaysIt)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    if (!EngineBuilt() || FindSlotSamplesManager(*c, 2) == nullptr)
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kOffline, Steinberg::Vst::kSample32, 256, 48000.};
    ASSERT_EQ(c->setupProcessing(setup), Steinberg::kResultOk);
    ASSERT_EQ(c->setActive(true), Steinberg::kResultOk);
    // Only the sample sounds: every oscillator is off.
    for (uint32_t slot : {1u, 2u})
        for (const char* name : {"osc1_level", "osc2_level"})
        {
            uint32_t id = 0;
            ASSERT_TRUE(c->GetParamDescProxy().FindParamId(slot, name, id)) << name;
            c->performEdit(kOriginInternal, id, ParamValue(0.f));
        }
    const float before = PlayNote(*c);
    EXPECT_LT(before, 1e-4f);

    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    JucedViewComp* root = editor.GetRootView();
    ASSERT_NE(root->FindChild("Slot 1 View", true), nullptr);
    ASSERT_NE(root->FindChild("Slot 2 View", true), nullptr);
    root->FindChild("Slot 1 View", true)->setVisible(false);
    root->FindChild("Slot 2 View", true)->setVisible(true);
    auto* navigator =
        dynamic_cast<Quarvin::JuceQuarvinLib::FileNavigator*>(editor.GetBuilder()->FindWidget("Sample Navigator"));
    ASSERT_NE(navigator, nullptr);
    const std::filesystem::path sample = TestRoot() / "resources" / "Samples" / "Solvane" / "Factory" / "saw_c4.wav";
    ASSERT_TRUE(std::filesystem::exists(sample));
    juce::Array<juce::File> chosen;
    chosen.add(juce::File(sample.string()));
    ASSERT_TRUE(navigator->ApplyChoice(Quarvin::JuceQuarvinLib::FileNavigator::Mode::kFile, chosen, true));

    const std::string played = DataText(*c, 2, "Layer Sample Path");
    EXPECT_EQ(std::filesystem::path(played).filename(), "saw_c4.wav") << played;
    EXPECT_EQ(DataText(*c, 1, "Layer Sample Path"), "");
    // The engine reads the file on a thread of its own.
    float after = 0.f;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (after < 0.01f && std::chrono::steady_clock::now() < end)
        after = PlayNote(*c);
    EXPECT_GT(after, 0.01f);
    SmartComponent* shown = editor.GetBuilder()->FindWidget("Sample File");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetText(), "saw_c4.wav");

    // A file outside the samples folders is refused: the part keeps its
    // sample and the page says why.
    const std::filesystem::path outside = TestRoot() / "outside.wav";
    std::filesystem::copy_file(sample, outside, std::filesystem::copy_options::overwrite_existing);
    chosen.clearQuick();
    chosen.add(juce::File(outside.string()));
    navigator->ApplyChoice(Quarvin::JuceQuarvinLib::FileNavigator::Mode::kFile, chosen, true);
    EXPECT_EQ(shown->GetText(),
              "Not in the samples folders: outside.wav\nImport it with SAMPLE, BROWSE, IMPORT FILE");
    EXPECT_EQ(DataText(*c, 2, "Layer Sample Path"), played);
    EXPECT_GT(PlayNote(*c), 0.01f);
    c->setActive(false);
}


constexpr uint32_t kHostWhite = 0xFFFFFF;

// The demo's editor opened by a named host in a plain white window of the
// host's, wider than the editor.
class HostWindowEditor : public ::testing::Test
{
protected:
    void Open(const std::string& hostName)
    {
        CopyResourceFolders();
        mPrevious = GetControllerEditorFactory();
        InstallControllerEditor();
        Quarvin::JuceQuarvinLib::InstallSoundStore();
        TestRoot();
        mHost = std::make_unique<NamedHost>(hostName);
        mController.reset(new StoreController());
        ASSERT_EQ(mController->initialize(mHost.get()), Steinberg::kResultOk);
        mInitialized = true;
        ASSERT_EQ(mController->GetHostName(), hostName);
        mView = mController->createView(Steinberg::Vst::ViewType::kEditor);
        ASSERT_NE(mView, nullptr);
        mEditor = dynamic_cast<JucedBaseView*>(mView);
        ASSERT_NE(mEditor, nullptr);
        Steinberg::ViewRect size;
        ASSERT_EQ(mView->getSize(&size), Steinberg::kResultTrue);
        mEditorWidth = size.getWidth();
        if (mEditorWidth + kMargin > HostX11::ScreenWidth())
            GTEST_SKIP() << "the screen is too narrow for the host's window";
        mWindow = HostX11::CreateWindow(0, 0, mEditorWidth + kMargin, size.getHeight(), kHostWhite);
        ASSERT_NE(mWindow, 0u);
        ASSERT_EQ(mView->attached(reinterpret_cast<void*>(mWindow), Steinberg::kPlatformTypeX11EmbedWindowID),
                  Steinberg::kResultTrue);
        mAttached = true;
        ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([this] { return mEditor->IsShowingInHost(); }, 4000));
    }

    void TearDown() override
    {
        if (mView != nullptr)
        {
            if (mAttached)
                mView->removed();
            mView->release();
        }
        if (mInitialized)
            mController->terminate();
        mController.reset();
        HostX11::DestroyWindow(mWindow);
        for (const unsigned long other : mOthers)
            HostX11::DestroyWindow(other);
        if (mPrevious)
            SetControllerEditorFactory(mPrevious);
    }

    // A point of the host's window beside the editor.
    uint32_t BesideTheEditor() const { return HostX11::PixelAt(mWindow, mEditorWidth + kMargin / 2, 10); }

    static constexpr int kMargin = 40;
    ScopedMessageThreadAccess mAccess;
    ControllerEditorFactory mPrevious;
    std::unique_ptr<NamedHost> mHost;
    ControllerPtr mController;
    bool mInitialized = false;
    Steinberg::IPlugView* mView = nullptr;
    JucedBaseView* mEditor = nullptr;
    bool mAttached = false;
    int mEditorWidth = 0;
    unsigned long mWindow = 0;
    std::vector<unsigned long> mOthers;
};

struct HostBackgroundCase
{
    const char* host;
    uint32_t beside;
};

void PrintTo(const HostBackgroundCase& c, std::ostream* out) { *out << c.host; }

class HostWindowBackground : public HostWindowEditor, public ::testing::WithParamInterface<HostBackgroundCase>
{
};

// Reason's window keeps its own colour around the editor; every other
// host's turns black there.
TEST_P(HostWindowBackground, FollowsTheHostsName)
{
    Open(GetParam().host);
    if (HasFatalFailure() || IsSkipped())
        return;
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([this] { return BesideTheEditor() == GetParam().beside; }, 4000))
        << std::hex << BesideTheEditor();
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostWindowBackground,
                         ::testing::Values(HostBackgroundCase{"Reason 12", kHostWhite},
                                           HostBackgroundCase{"Reason Rack Plugin", kHostWhite},
                                           HostBackgroundCase{"Mixbus32C", 0x000000},
                                           HostBackgroundCase{"Bitwig Studio", 0x000000}),
                         [](const auto& info) {
                             std::string name;
                             for (const char ch : std::string(info.param.host))
                                 if (std::isalnum(static_cast<unsigned char>(ch)))
                                     name += ch;
                             return name;
                         });

// The parameter line of a hovered knob goes once the keys leave the host's
// window for another one.
TEST_F(HostWindowEditor, TheParameterTooltipGoesWhenTheHostWindowLosesTheKeys)
{
    Open("Bitwig Studio");
    if (HasFatalFailure() || IsSkipped())
        return;
    HostX11::Focus(mWindow);
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([this] { return mEditor->HasKeyFocusInHost(); }, 4000));

    // The first start's welcome lies over the page: Escape closes it.
    if (SmartComponent* welcome = mEditor->GetBuilder()->FindWidget("First Start MessagePopup");
        welcome != nullptr && welcome->isShowing())
        mEditor->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    auto& shared = mEditor->GetBuilder()->GetShared();
    ASSERT_NE(shared.paramTooltipManager, nullptr);
    juce::Component& window = mEditor->getPeer()->getComponent();
    SmartComponent* knob = nullptr;
    juce::Point<int> at;
    for (const auto& entry : shared.namedComponents)
    {
        SmartComponent* widget = entry.second;
        if (widget == nullptr || !widget->isShowing() || !shared.paramTooltipManager->IsRegistered(widget))
            continue;
        const auto centre = window.getLocalPoint(widget, widget->getLocalBounds().getCentre());
        if (window.getComponentAt(centre) == widget)
        {
            knob = widget;
            at = centre;
            break;
        }
    }
    ASSERT_NE(knob, nullptr) << "the demo shows a parameter's widget";
    // The host's window lies at the screen's top left.
    const auto onScreen = window.getPosition() + at;
    HostX11::MovePointer(onScreen.x, onScreen.y);
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil(
        [&] { return shared.paramTooltipManager->GetHovered() == knob; }, 4000));

    // Another window, away from the pointer, takes the keys.
    mOthers.push_back(HostX11::CreateWindow(mEditorWidth + kMargin, 0, 40, 40, kHostWhite));
    HostX11::Focus(mOthers.back());
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([this] { return !mEditor->HasKeyFocusInHost(); }, 4000));
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil(
        [&] { return shared.paramTooltipManager->GetHovered() == nullptr; }, 4000));
}

} // namespace
