// The demo's editor put into a plain X window of a host's by the host's
// attach call.

#include "DemoEditorSupport.h"
#include "HostWindowTestX11.h"

#include "GUI/ControllerEditor.h"
#include "GUI/JucedBaseView.h"
#include "Store/SoundStoreInstall.h"
#include "TestSupport.h"
#include "VST3/MessageThread.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

namespace
{

constexpr uint32_t kAttachHostWhite = 0xFFFFFF;

// The editor made by the host's call and a white host window of its size;
// the test attaches it.
class HostWindowAttach : public ::testing::Test
{
protected:
    void Open()
    {
        CopyResourceFolders();
        mPrevious = GetControllerEditorFactory();
        InstallControllerEditor();
        Quarvin::JuceQuarvinLib::InstallSoundStore();
        TestRoot();
        mHost = std::make_unique<NamedHost>("Bitwig Studio");
        mController.reset(new StoreController());
        ASSERT_EQ(mController->initialize(mHost.get()), Steinberg::kResultOk);
        mInitialized = true;
        mView = mController->createView(Steinberg::Vst::ViewType::kEditor);
        ASSERT_NE(mView, nullptr);
        mEditor = dynamic_cast<JucedBaseView*>(mView);
        ASSERT_NE(mEditor, nullptr);
        Steinberg::ViewRect size;
        ASSERT_EQ(mView->getSize(&size), Steinberg::kResultTrue);
        mWidth = size.getWidth();
        mHeight = size.getHeight();
        if (mWidth > HostX11::ScreenWidth())
            GTEST_SKIP() << "the screen is too narrow for the host's window";
        mWindow = HostX11::CreateWindow(0, 0, mWidth, mHeight, kAttachHostWhite);
        ASSERT_NE(mWindow, 0u);
    }

    void Attach()
    {
        ASSERT_EQ(mView->attached(reinterpret_cast<void*>(mWindow), Steinberg::kPlatformTypeX11EmbedWindowID),
                  Steinberg::kResultTrue);
        mAttached = true;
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
        if (mPrevious)
            SetControllerEditorFactory(mPrevious);
    }

    ScopedMessageThreadAccess mAccess;
    ControllerEditorFactory mPrevious;
    std::unique_ptr<NamedHost> mHost;
    ControllerPtr mController;
    bool mInitialized = false;
    Steinberg::IPlugView* mView = nullptr;
    JucedBaseView* mEditor = nullptr;
    bool mAttached = false;
    int mWidth = 0;
    int mHeight = 0;
    unsigned long mWindow = 0;
};

// Points spread over the editor, away from its edges.
std::vector<juce::Point<int>> AttachProbePoints(int width, int height)
{
    std::vector<juce::Point<int>> points;
    for (int row = 1; row <= 3; ++row)
        for (int column = 1; column <= 3; ++column)
            points.emplace_back(width * column / 4, height * row / 4);
    return points;
}

bool AttachSameColour(uint32_t screen, juce::Colour painted)
{
    const int dr = static_cast<int>((screen >> 16) & 0xFF) - painted.getRed();
    const int dg = static_cast<int>((screen >> 8) & 0xFF) - painted.getGreen();
    const int db = static_cast<int>(screen & 0xFF) - painted.getBlue();
    return std::abs(dr) <= 8 && std::abs(dg) <= 8 && std::abs(db) <= 8;
}

// The host sees the editor's picture as soon as its attach call returns, with
// no event handled in between: the editor's window does not wait for the
// repaint timer to show it.
TEST_F(HostWindowAttach, TheFirstPictureIsOnTheScreenWhenAttachReturns)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    if (IsSkipped())
        return;
    ASSERT_NO_FATAL_FAILURE(Attach());
    std::vector<uint32_t> screen;
    for (const auto& point : AttachProbePoints(mWidth, mHeight))
        screen.push_back(HostX11::PixelAt(mWindow, point.x, point.y));

    // What the editor paints there, drawn apart.
    const juce::Image picture = mEditor->createComponentSnapshot(mEditor->getLocalBounds(), true, 1.0f);
    int shown = 0;
    int distinct = 0;
    const auto points = AttachProbePoints(mWidth, mHeight);
    for (size_t i = 0; i < points.size(); ++i)
    {
        const juce::Colour painted = picture.getPixelAt(points[i].x, points[i].y);
        if (!AttachSameColour(0x000000, painted) && !AttachSameColour(kAttachHostWhite, painted))
            ++distinct;
        if (AttachSameColour(screen[i], painted))
            ++shown;
        else
            ADD_FAILURE() << "at " << points[i].toString() << " the screen shows " << std::hex << screen[i]
                          << ", the editor paints " << painted.toDisplayString(false);
    }
    EXPECT_GT(distinct, 0) << "the probes must fall on the editor's own colours";
    EXPECT_EQ(shown, static_cast<int>(points.size()));
}

// The attached editor lies over the host's own child windows in that window,
// and the keys stay where the host had them.
TEST_F(HostWindowAttach, TheEditorComesToTheFrontWithoutTakingTheKeys)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    if (IsSkipped())
        return;
    const unsigned long hostChild = HostX11::CreateChildWindow(mWindow, 0, 0, mWidth, mHeight, 0x3366AA);
    ASSERT_NE(hostChild, 0u);
    HostX11::Focus(hostChild);
    ASSERT_EQ(HostX11::FocusedWindow(), hostChild);

    ASSERT_NO_FATAL_FAILURE(Attach());
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([this] { return mEditor->IsShowingInHost(); }, 4000));
    JuceTestSupport::PumpMessagesUntil([] { return false; }, 200);
    ASSERT_NE(mEditor->getPeer(), nullptr);
    EXPECT_EQ(HostX11::TopChild(mWindow), reinterpret_cast<unsigned long>(mEditor->getPeer()->getNativeHandle()));
    EXPECT_EQ(HostX11::FocusedWindow(), hostChild);
    EXPECT_FALSE(mEditor->hasKeyboardFocus(true));
}

} // namespace
