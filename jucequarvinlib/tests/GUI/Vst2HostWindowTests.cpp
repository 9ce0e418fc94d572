// The window rules named after the host under the VST 2.4 entry: the host is
// known by the product it reports, not by the wrapper's own name.

#include "DemoEditorSupport.h"
#include "HostWindowTestX11.h"

#include "VST3/PluginFactory.h"
#include "VST3/VST2/FstInclude.h"
#include "VST3/VST2/Vst2Wrapper.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>

namespace Vst2HostWindowTestsLocal
{

using namespace Quarvin::WrapperLib;
namespace WrapperLib = Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

constexpr uint32_t kVst2HostWhite = 0xFFFFFF;
constexpr int kVst2HostMargin = 40;

// The product the host reports; the host callback reads it.
std::string gVst2HostProduct;

VstIntPtr Vst2ProductHostCallback(AEffect*, int opcode, int, VstIntPtr, void* ptr, float)
{
    switch (opcode)
    {
    case audioMasterVersion:
        return 2400;
    case audioMasterGetSampleRate:
        return 48000;
    case audioMasterGetBlockSize:
        return 512;
    case audioMasterGetProductString:
        std::strncpy(static_cast<char*>(ptr), gVst2HostProduct.c_str(), kVstMaxProductStrLen - 1);
        return 1;
    case audioMasterSizeWindow:
        return 1;
    default:
        return 0;
    }
}

struct Vst2HostWindowCase
{
    const char* product;
    uint32_t beside;
};

void PrintTo(const Vst2HostWindowCase& c, std::ostream* out) { *out << c.product; }

// The demo's editor opened through the VST 2.4 entry, as the bundle's
// VSTPluginMain makes it, in a plain white window of the host's wider than
// the editor.
class Vst2HostWindow : public ::testing::TestWithParam<Vst2HostWindowCase>
{
protected:
    void SetUp() override
    {
        CopyResourceFolders();
        Quarvin::JuceQuarvinLib::InstallSoundStore();
        TestRoot();
        mPreviousEditor = GetControllerEditorFactory();
        InstallControllerEditor();
        InstallControllerClass<StoreController>();
        gVst2HostProduct = GetParam().product;
        // The bundle's own factory, as its VSTPluginMain hands it over.
        mEffect = Vst2::CreateVst2Effect(
            &Vst2ProductHostCallback, +[]() -> Steinberg::IPluginFactory* { return WrapperLib::GetPluginFactory(); },
            kBaseControllerUID.toTUID(), kVst2UniqueId);
        ASSERT_NE(mEffect, nullptr);
        Call(effOpen);
        ERect* rect = nullptr;
        ASSERT_EQ(Call(effEditGetRect, 0, 0, &rect), 1);
        ASSERT_NE(rect, nullptr);
        mEditorWidth = rect->right - rect->left;
        const int height = rect->bottom - rect->top;
        if (mEditorWidth + kVst2HostMargin > HostX11::ScreenWidth())
            GTEST_SKIP() << "the screen is too narrow for the host's window";
        mWindow = HostX11::CreateWindow(0, 0, mEditorWidth + kVst2HostMargin, height, kVst2HostWhite);
        ASSERT_NE(mWindow, 0u);
        ASSERT_EQ(Call(effEditOpen, 0, 0, reinterpret_cast<void*>(mWindow)), 1);
        mOpen = true;
    }

    void TearDown() override
    {
        if (mEffect != nullptr)
        {
            if (mOpen)
                Call(effEditClose);
            Call(effClose);
        }
        HostX11::DestroyWindow(mWindow);
        InstallControllerClass<BaseController>();
        if (mPreviousEditor)
            SetControllerEditorFactory(mPreviousEditor);
    }

    VstIntPtr Call(int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr)
    {
        return mEffect->dispatcher(mEffect, opcode, index, value, ptr, 0.f);
    }

    ScopedMessageThreadAccess mAccess;
    ControllerEditorFactory mPreviousEditor;
    AEffect* mEffect = nullptr;
    bool mOpen = false;
    int mEditorWidth = 0;
    unsigned long mWindow = 0;
};

// Reason's window keeps its own colour beside the editor, whatever the
// wrapper calls itself; every other host's turns black there.
TEST_P(Vst2HostWindow, FollowsTheProductTheHostReports)
{
    const auto inside = [this] { return HostX11::PixelAt(mWindow, mEditorWidth / 2, 10); };
    const auto beside = [this] { return HostX11::PixelAt(mWindow, mEditorWidth + kVst2HostMargin / 2, 10); };
    // The editor has drawn itself over the host's white.
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return inside() != kVst2HostWhite; }, 4000))
        << std::hex << inside();
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return beside() == GetParam().beside; }, 4000))
        << std::hex << beside();
}

INSTANTIATE_TEST_SUITE_P(Products, Vst2HostWindow,
                         ::testing::Values(Vst2HostWindowCase{"Reason", kVst2HostWhite},
                                           Vst2HostWindowCase{"Reason Rack Plugin", kVst2HostWhite},
                                           Vst2HostWindowCase{"Bitwig Studio", 0x000000}),
                         [](const auto& info) {
                             std::string name;
                             for (const char ch : std::string(info.param.product))
                                 if (std::isalnum(static_cast<unsigned char>(ch)))
                                     name += ch;
                             return name;
                         });

} // namespace Vst2HostWindowTestsLocal
