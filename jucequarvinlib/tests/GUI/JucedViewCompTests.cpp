// The demo's editor root through the host's calls: a zoom reaches the window
// resizer buttons, and a view mode an NKS host sets draws the editor again.
#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"
#include "DemoEditorSupport.h"

#include "Browser/PresetToolbar.h"
#include "DeclarativeUI/OpenGLScreens.h"
#include "GUI/ControllerEditor.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedViewComp.h"
#include "Store/SoundStoreInstall.h"
#include "TestSupport.h"
#include "UISpecial/Buttons/WindowResizerButton.h"
#include "VST3/MessageThread.h"
#include "VST3/VST2/FstInclude.h"
#include "VST3/VST2/NKSHostNotifier.h"
#include "../Widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

namespace
{

// The editor the host's createView makes; the next tests get the editor
// factory they had.
struct HostEditor
{
    HostEditor() : previous(GetControllerEditorFactory())
    {
        CopyResourceFolders();
        c = MakeStoreController();
        InstallControllerEditor();
    }
    ~HostEditor()
    {
        if (view != nullptr)
            view->release();
        c->terminate();
        SetControllerEditorFactory(previous);
    }
    bool Open()
    {
        view = c->createView(Steinberg::Vst::ViewType::kEditor);
        return view != nullptr && Editor() != nullptr;
    }
    ControllerEditor* Editor() const { return dynamic_cast<ControllerEditor*>(c->GetEditor()); }

    const ControllerEditorFactory previous;
    ControllerPtr c;
    Steinberg::IPlugView* view = nullptr;
};

void Click(Quarvin::JuceQuarvinLib::Button& button)
{
    const auto centre = button.getLocalBounds().getCentre().toFloat();
    button.mouseDown(WidgetTests::MouseAt(button, centre));
    button.mouseUp(WidgetTests::MouseAt(button, centre));
}

// The root's own layer painter, counting what asks the root to be drawn again.
class RedrawCounter : public juce::CachedComponentImage
{
public:
    explicit RedrawCounter(SmartComponent& root) : mInner(OpenGLScreens::MakeLayerPainter(root)) {}
    void paint(juce::Graphics& g) override { mInner->paint(g); }
    bool invalidateAll() override
    {
        ++redraws;
        return mInner->invalidateAll();
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        ++redraws;
        return mInner->invalidate(area);
    }
    void releaseResources() override { mInner->releaseResources(); }

    int redraws = 0;

private:
    std::unique_ptr<juce::CachedComponentImage> mInner;
};

// An NKS host: it answers every capability query.
long ViewModeHostCallback(AEffect*, int opcode, int, long, void*, float)
{
    return opcode == audioMasterCanDo ? 1 : 0;
}

}  // namespace

// HIDE KEYS folds the editor; the settings menu's zoom then gives the new
// size, tells the button, which keeps the fold once (not twice, not undone),
// and unfolding at the new size gives the whole height back.
TEST(EditorResolutionListeners, TheMenusZoomTellsTheFoldedKeysButton)
{
    HostEditor host;
    ScopedMessageThreadAccess access;
    ASSERT_TRUE(host.Open());
    ControllerEditor& editor = *host.Editor();
    ResolutionBackAtEnd backAt100{editor};
    UIBuilder& builder = *editor.GetBuilder();
    JucedViewComp& root = *editor.GetRootView();
    auto* fold = dynamic_cast<Quarvin::JuceQuarvinLib::Special::WindowResizerButton*>(builder.FindWidget("Keys Fold"));
    auto* toolbar = dynamic_cast<Quarvin::JuceQuarvinLib::Browser::PresetToolbar*>(builder.FindWidget("Preset Toolbar"));
    ASSERT_NE(fold, nullptr);
    ASSERT_NE(toolbar, nullptr);
    ASSERT_EQ(builder.GetCurrentResolution(), "100%");
    const int unfolded = root.getHeight();

    Click(*fold);
    ASSERT_TRUE(fold->GetToggleState());
    ASSERT_EQ(root.getHeight(), unfolded - 84);
    ASSERT_FALSE(fold->IsPending());

    toolbar->OnSettingsMenuResult(Quarvin::JuceQuarvinLib::Browser::PresetToolbar::kMenuZoomIn);
    EXPECT_EQ(builder.GetCurrentResolution(), "125%");
    EXPECT_TRUE(fold->IsPending()) << "the button was not told of the new size";
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return !fold->IsPending(); }, 4000));
    EXPECT_EQ(root.getHeight(), unfolded - 84) << "the fold is kept once";
    EXPECT_EQ(root.GetScaledHeight(), static_cast<int>(std::lround((unfolded - 84) * 1.25)));

    Click(*fold);
    EXPECT_FALSE(fold->GetToggleState());
    EXPECT_EQ(root.getHeight(), unfolded);
    EXPECT_EQ(root.GetScaledHeight(), static_cast<int>(std::lround(unfolded * 1.25)));
}

// An NKS host switching the editor's view mode (big, compact, not embedded)
// through its vendor call: the next size check draws the root again; a size
// check without a switch draws nothing.
TEST(EditorNksViewMode, TheHostsViewModeSwitchDrawsTheEditorAgain)
{
    HostEditor host;
    AEffect effect{};
    effect.flags = effFlagsHasEditor;
    Quarvin::NKSHostNotifier notifier;
    notifier.Attach(&effect, ViewModeHostCallback);
    host.c->SetVst2HostLink(&notifier);
    struct Unlink
    {
        BaseController& c;
        ~Unlink() { c.SetVst2HostLink(nullptr); }
    } unlink{*host.c};
    ScopedMessageThreadAccess access;
    ASSERT_TRUE(host.Open());
    JucedViewComp& root = *host.Editor()->GetRootView();
    ASSERT_TRUE(host.Editor()->GetBuilder()->IsNksHost());
    // As once in the host's window: a hidden root is never drawn.
    root.setVisible(true);
    auto* counter = new RedrawCounter(root);
    root.setCachedComponentImage(counter);
    root.UpdateSize();
    // The size checks the opening asked for are run first.
    JuceTestSupport::PumpMessagesUntil([] { return false; }, 200);
    counter->redraws = 0;

    root.UpdateSize();
    EXPECT_EQ(counter->redraws, 0) << "nothing changed";

    const int32_t compact = 2;
    const int32_t setViewMode = static_cast<int32_t>((Quarvin::NKSHostNotifier::kFamilySet << 16) | 13u);
    ASSERT_EQ(notifier.HandleHostVendorSpecific(setViewMode, sizeof compact, const_cast<int32_t*>(&compact)), 1);
    // Taken at the switch itself, with no move or resize after it.
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return counter->redraws >= 1; }, 4000))
        << "the switched view mode was not drawn";
    EXPECT_FALSE(notifier.TakeViewModeChanged()) << "the switch was left for a later size check";
    counter->redraws = 0;
    root.UpdateSize();
    EXPECT_EQ(counter->redraws, 0) << "drawn again for one switch only";
}
