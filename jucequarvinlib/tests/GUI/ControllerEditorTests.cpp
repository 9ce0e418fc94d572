// A part's page inside the demo's main interface: built into its container
// with its toolbar in the part strip, and taken out again with everything
// that tied it to the main interface.
#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"

#include "DeclarativeUI/Signals.h"
#include "GUI/ControllerEditor.h"
#include "VST3/ControllerActions.h"
#include "actions/OutputHWDisplay.h"
#include "GUI/JucedBaseView.h"
#include "UIControls/Messages/MessageManager.h"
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
#include "LookAndFeel/ALookAndFeel.h"
#include "UICurves/Mseg/MsegPresetBrowser.h"
#include "Widgets/Button.h"
#include "Browser/PresetToolbar.h"
#include "StandaloneLink/StandaloneHostLink.h"
#include "Widgets/Slider.h"
#include "Widgets/FileNavigator.h"
#include "Widgets/OpenGLRendered.h"
#include "Widgets/SampleMissingPopup.h"
#include "xml_tools.h"
#include "../../../wrapperlib/tests/Support/ErrorLogCapture.h"
#include "../Widgets/WidgetTestSupport.h"
#include "Widgets/Slider.h"

#include <gtest/gtest.h>

#include <pluginterfaces/vst/ivstevents.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include "Preset/PresetTables.h"

#include <fstream>
#include <set>
#include <thread>

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using Quarvin::JuceQuarvinLib::Button;

namespace
{

// The main interface needs the demo's pictures, fonts and local presets beside its files.
void CopyResourceFolders()
{
    namespace fs = std::filesystem;
    for (const char* folder : {"images", "fonts", "gui_xml", "Samples", "LocalPresets"})
    {
        const fs::path from = fs::path(SOLVANE_RESOURCES_DIR) / folder;
        const fs::path to = TestRoot() / "resources" / folder;
        if (fs::exists(from) && !fs::exists(to))
            fs::copy(from, to, fs::copy_options::recursive);
    }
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

ControllerPtr MakeStoreController()
{
    Quarvin::JuceQuarvinLib::InstallSoundStore();
    TestRoot();
    ControllerPtr c(new StoreController());
    c->initialize(nullptr);
    return c;
}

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

    editor.UnloadSlotGui(1);
    auto* images = Quarvin::JuceQuarvinLib::QuarvinImageManager::GetInstance();
    EXPECT_FALSE(images->GetImage(pictured->GetImageName("bg-image")).isValid()) << "the caches are emptied";
    EXPECT_TRUE(pictured->GetImage("bg-image").isValid()) << "a widget left reads its picture again";
    EXPECT_TRUE(container->GetRelativeChildren().empty());
    EXPECT_EQ(strip->FindChild("Toolbar_Specific"), nullptr);
    EXPECT_EQ(editor.GetSlotBuilder(1), nullptr);
    EXPECT_FALSE(c->IsSlotGuiVisible(1));
    for (const auto& [key, connection] : root->GetConnections())
        EXPECT_NE(key.destination, accentSlots) << key.signalName;
    root->mSlotLoaded();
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
    // Holds its points itself and binds no parameter: a curve drawn in it
    // would reach neither the engine nor the sound. The velocity page's
    // editors draw their curves bound to the parts' parameters.
    "basiccurveeditor",
    // The velocity page's browsable editor makes this editor under the name
    // "velocitycurveeditor"; one more by its own name would edit the same curve.
    "deprecatedvelocitycurveeditor",
    // Its buttons and fields come from code; the demo's questions are the
    // okcanceldialog and the message popup, drawn in the product's look.
    "dialog",
    // The drawing editors are the multisegment and loopablemultisegment with
    // drawing and erasing added, one creator under two names each. The MSEG
    // window's one editor is the loopable shape its engine plays, the macro
    // rows' the macros' envelopes: drawn in either, the plain kinds would be
    // left unused, and a second editor beside one would edit the same shape.
    "drawableloopablemultisegment",
    "drawablemultisegment",
    "regen-drawing_loopablemultisegment",
    "regen-drawing_multisegment",
    // Hears only the drags over its own bare parts: the browser's drop
    // targets light themselves while a preset is over them, and a drag that
    // leaves a group through one of them, or drops on one, would leave the
    // group's report on.
    "dropcomponentmousegroup",
    // Binds no parameter: a label typed into it would be lost with the editor
    // (the macro names are data text boxes for that reason).
    "editablebutton",
    // Needs 128 note parameters that report their notes' activity and a
    // per-note table that the engine plays: the demo engine keeps neither.
    "notecurveeditor",
    // Only the banks have pictures, and their tiles are the smartfilledbank,
    // which draws the same pictures with the counts and the paging.
    "smartfilledwithimage",
    // No operation of the demo reports its progress as a parameter beyond
    // those the progressbar and circularstatusbar already show.
    "statusbar",
    // The one table the engine plays byte by byte, the arp pattern, cannot be
    // edited through it: a byte block forwards byte / 255 to its parameter
    // but writes back only a data parameter's own bytes, so a step switched
    // by a button would never reach the pattern. The demo's other data
    // parameters are streams, texts, bit sets and tables that their own
    // views edit whole.
    "action data_dispatcher",
    // Pages of envelopes chosen by a tab parameter: the parts' amp and filter
    // envelopes share a panel whose pages the sliding tabbed group slides in,
    // which this group would show without the slide (and leave that kind
    // unused); the MSEG has a window of its own.
    "action env_tabbed_group",
    // Choose the panel of the envelope that a selector parameter picks: the
    // parts' envelope panel is chosen by its tabs, and no envelope of the demo
    // has more than one kind of editor or an off panel of its own.
    "action envelopepanelmanager",
    "action msegpanelmanager",
    // The effect slots move an effect chosen twice: greying it out would hide that.
    "action exclusive_combobox",
    // Moves voices between groups: the demo's parts play one group of voices.
    "action groupvoicemanager",
    // A plain row or column: the demo's folding rows are the motion window's
    // animated layout, and every other page keeps its places.
    "action layout",
    // Makes members of a family of parameters follow a master: the macros'
    // link groups do that already (their linked view keeps the distances),
    // and the demo has no other family a musician moves together.
    "action linkedcompparamdispatcher",
    // Reports the first shown component of a list: the demo's lists of
    // panels are tab groups and folding cards, whose own buttons already
    // say which is shown.
    "action multicomponentlistener",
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

// The PLAY panel's multi-core switch: on, every block hands the second part
// to the mixer's worker, and the parts sound as they do on one core; off
// again, the audio thread renders both.
TEST(ControllerEditorInterface, TheMultiCoreSwitchHandsTheSecondPartToTheWorker)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    if (c->GetSlot(1).mInstrumentName.empty() || c->GetSlot(2).mInstrumentName.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    const std::vector<float> oneCore = RenderNote(*MakeStoreController());
    ASSERT_GT(*std::max_element(oneCore.begin(), oneCore.end()), 0.01f) << "the note sounds";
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
    click();
    EXPECT_TRUE(button->GetToggleState());
    EXPECT_EQ(RenderNote(*c), oneCore);
    EXPECT_TRUE(c->mSwitch.mUseWorker);
    click();
    EXPECT_FALSE(button->GetToggleState());
    RenderNote(*c);
    EXPECT_FALSE(c->mSwitch.mUseWorker);
}

// The motion window's paint row: pressing the first bar and dragging across
// the others sets each one passed over to the height under the mouse, and
// the release hands every bar back to its own drag.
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
    std::vector<Quarvin::JuceQuarvinLib::Slider*> bars;
    std::vector<uint32_t> ids;
    for (int i = 1; i <= 4; ++i)
    {
        bars.push_back(dynamic_cast<Quarvin::JuceQuarvinLib::Slider*>(builder.FindWidget("Paint " + std::to_string(i))));
        ASSERT_NE(bars.back(), nullptr) << i;
        ids.push_back(0);
        ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "Macro" + std::to_string(i + 4), ids.back()));
        ASSERT_EQ(c->setParamNormalized(ids.back(), 0.5), Steinberg::kResultOk);
    }
    auto& pressed = *bars[0];
    const auto start = row->getLocalPoint(&pressed, pressed.getLocalBounds().getCentre());
    const auto mouse = [&](juce::Point<int> at) {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(source, pressed.getLocalPoint(row, at).toFloat(),
                                juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &pressed,
                                &pressed, now, pressed.getLocalPoint(row, start).toFloat(), now, 1, false);
    };
    const auto over = [&](size_t bar, float level) {
        const auto& b = *bars[bar];
        return juce::Point<int>(b.getBounds().getCentreX(),
                                b.getY() + juce::roundToInt((1.0f - level) * static_cast<float>(b.getHeight())));
    };
    pressed.mouseDown(mouse(start));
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
        EXPECT_FALSE(bar->mDragDisabled) << bar->getName() << " follows its own drag again";

    // A bar pressed on its own is dragged as usual.
    auto& single = *bars[3];
    const auto centre = single.getLocalBounds().getCentre().toFloat();
    single.mouseDown(WidgetTests::MouseAt(single, centre));
    single.mouseUp(WidgetTests::MouseAt(single, centre));
    EXPECT_NEAR(c->getParamNormalized(ids[3]), 0.1, 0.02) << "a click alone sets nothing";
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

// The interface the host's view request built, as the controller gives it:
// the main builder, each slot's build context (a slot without an interface
// refused), and the message area where a hardware move shows its name and
// value.
TEST(ControllerEditorInterface, TheControllerGivesTheBuildersOfTheInterfaceItsViewBuilt)
{
    CopyResourceFolders();
    const ControllerEditorFactory previous = GetControllerEditorFactory();
    InstallControllerEditor();
    ControllerPtr c = MakeStoreController();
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

    // The parts the demo loads come into the opened interface, each page with
    // a build context of its own, and an unloaded part has none.
    const auto partShown = [&services](uint32_t slot) {
        try
        {
            return services.GetSlotBuildContext(slot).hosted;
        }
        catch (const std::runtime_error&)
        {
            return false;
        }
    };
    if (!c->GetSlot(1).mInstrumentName.empty() && !c->GetSlot(2).mInstrumentName.empty())
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
        while (!(partShown(1) && partShown(2)) && std::chrono::steady_clock::now() < deadline)
            if (!juce::dispatchNextMessageOnSystemQueue(true))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(partShown(1) && partShown(2));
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
    }

    auto* area = main->GetShared().messageManager;
    const uint32_t volume = c->GetFunParamNameToId(0)("master_volume");
    const uint32_t firstCc = c->GetParamDescProxy().GetFirstMIDICCHelperVstIndex(0);
    ASSERT_NE(area, nullptr);
    ASSERT_NE(volume, kInvalidParamId);
    ASSERT_NE(firstCc, kInvalidParamId);
    c->SetMIDICCAssigned(static_cast<int32_t>(volume), 21, 0, false, false);
    ASSERT_EQ(c->setParamNormalized(firstCc + 21, 100. / 127.), Steinberg::kResultOk);
    c->GetActions().GetHardwareDisplay()->timerCallback(OutputHWDisplay::kFirstShowTimer);
    const std::string name = c->GetParameter(volume).GetName();
    EXPECT_EQ(area->GetNotificationLine().GetText().rfind(name + " ", 0), 0u)
        << area->GetNotificationLine().GetText();
    EXPECT_TRUE(area->GetNotificationLine().isVisible());
    c->GetActions().GetHardwareDisplay()->timerCallback(OutputHWDisplay::kIdleTimer);
    EXPECT_FALSE(area->GetNotificationLine().isVisible()) << "the idle display clears it";
    c->SetMIDICCAssigned(static_cast<int32_t>(volume), -1, -1, false, false);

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

} // namespace
