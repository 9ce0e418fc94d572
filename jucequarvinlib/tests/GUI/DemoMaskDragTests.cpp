// The demo's tremolo drawing is a mask over the phase knob: a mouse
// dispatcher hands the drawing's drags, press and release on to the knob.
// The drawing is a plain component, not a slider: its release must reach its
// listeners as a slider's does, or the knob's edit gesture stays open in the
// host.

#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"

#include "GUI/ControllerEditor.h"
#include "Store/SoundStoreInstall.h"
#include "TestSupport.h"
#include "UISliders/ISlider.h"
#include "VST3/MessageThread.h"
#include "../Widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// The file's own names: its unity batch holds other test files.
namespace DemoMaskDragTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

namespace
{

// The main interface needs the demo's pictures and fonts beside its files.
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
    const fs::path shared = fs::path(SOLVANE_RESOURCES_DIR).parent_path() / "Shared";
    if (fs::exists(shared))
        fs::copy(shared, TestRoot() / "Shared", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy(fs::path(SOLVANE_PACKAGED_FONTS_DIR) / "fonts", TestRoot() / "resources" / "fonts",
             fs::copy_options::recursive | fs::copy_options::skip_existing);
}

// The demo's main page builds only with the store as its browser.
struct StoreController : TestController
{
    bool IsSoundStoreEnabled() const override { return true; }
};

juce::MouseEvent At(juce::Component& on, juce::Point<float> where, juce::Point<float> down, bool dragged)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, where, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &on,
                            &on, now, down, now, 1, dragged);
}

} // namespace

TEST(DemoMaskDrag, ADragOnTheTremoloDrawingMovesThePhaseInOneClosedGesture)
{
    CopyResourceFolders();
    Quarvin::JuceQuarvinLib::InstallSoundStore();
    TestRoot();
    ControllerPtr c(new StoreController());
    c->initialize(nullptr);
    const std::string part = c->GetSlot(1).mInstrumentName;
    uint32_t phase = kInvalidParamId;
    if (part.empty() || !c->GetParamDescProxy().FindParamId(1, "trem_phase", phase))
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    RecordingComponentHandler host;
    c->setComponentHandler(&host);
    struct Detach
    {
        TestController& c;
        ~Detach() { c.setComponentHandler(nullptr); }
    } detach{*c};
    {
        ControllerEditor editor(*c);
        ASSERT_TRUE(editor.LoadGuiDescription(false)) << editor.GetBuilder()->GetLastError();
        ASSERT_TRUE(editor.BuildSlotGui(1, part, false))
            << (editor.GetSlotBuilder(1) ? editor.GetSlotBuilder(1)->GetLastError() : std::string());
        UIBuilder& builder = *editor.GetSlotBuilder(1);
        SmartComponent* mask = builder.FindWidget("Tremolo Shape Drag");
        auto* knob = dynamic_cast<Quarvin::JuceQuarvinLib::Sliders::ISlider*>(builder.FindWidget("Tremolo Phase"));
        ASSERT_TRUE(mask && knob);
        ASSERT_EQ(dynamic_cast<Quarvin::JuceQuarvinLib::Sliders::ISlider*>(mask), nullptr) << "a plain component";
        ASSERT_TRUE(c->PerformEdit(kOriginInternal, phase, ParamValue(0.5f)));
        host.gestures.clear();
        host.edits.clear();

        const juce::Point<float> down{mask->getWidth() / 2.0f, mask->getHeight() * 0.75f};
        const juce::Point<float> up{down.x, mask->getHeight() * 0.25f};
        mask->mouseDown(At(*mask, down, down, false));
        for (float y = down.y - 4.0f; y >= up.y; y -= 4.0f)
            mask->mouseDrag(At(*mask, {down.x, y}, down, true));
        mask->mouseUp(At(*mask, up, down, true));

        EXPECT_GT(c->getParamNormalized(phase), 0.5) << "the drag turned the phase";
        int open = 0;
        bool began = false;
        for (const auto& [kind, id] : host.gestures)
            if (id == phase)
            {
                open += kind == 'b' ? 1 : -1;
                began = began || kind == 'b';
                EXPECT_GE(open, 0) << "an end before its begin";
            }
        EXPECT_TRUE(began) << "the phase's edit is a gesture";
        EXPECT_EQ(open, 0) << "every begin of the phase's edit has its end";
    }
}

} // namespace DemoMaskDragTestsLocal
