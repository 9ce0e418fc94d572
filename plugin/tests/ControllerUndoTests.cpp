// The object the factory creates, driven as the editor drives it: an edit
// from a widget is undone and redone.

#include "TestHost.h"

#include "VST3/BaseController.h"
#include "VST3/PluginFactory.h"
#include "VST3/UndoSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <pluginterfaces/base/ustring.h>
#include <string>
#include <thread>

using namespace Quarvin::WrapperLib;

namespace
{

// The condition is tested again after each 5 ms sleep until it holds or about 3 s have passed. The
// undo checks need this because their results may arrive after the call returns.
template <typename Predicate>
bool WaitFor(Predicate predicate)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!predicate())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace

TEST(Controller, WidgetEditIsUndoneAndRedone)
{
    Steinberg::FUnknown* created = CreateBaseControllerInstance(nullptr);
    ASSERT_NE(created, nullptr);
    // the create function hands out the IEditController part
    auto* controller = dynamic_cast<BaseController*>(static_cast<Steinberg::Vst::IEditController*>(created));
    ASSERT_NE(controller, nullptr);
    // Lives on the stack and is handed to the controller, so terminate must run before this scope
    // ends.
    TestHost::HostApplication host;
    ASSERT_EQ(controller->initialize(&host), Steinberg::kResultOk);

    Steinberg::Vst::ParamID volume = Steinberg::Vst::kNoParamId;
    for (Steinberg::int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Steinberg::Vst::ParameterInfo info{};
        controller->getParameterInfo(i, info);
        char title[128] = {};
        Steinberg::UString(info.title, 128).toAscii(title, 128);
        if (std::string(title) == "Master Volume")
            volume = info.id;
    }
    ASSERT_NE(volume, Steinberg::Vst::kNoParamId);
    // Kept as the value that undo has to bring back.
    const double before = controller->getParamNormalized(volume);

    constexpr ParamChangeOrigin kWidget = 10;
    // Begin, perform and end enclose one gesture under the same origin, and a single Undo must
    // take all of it back. 0.25 is exact as a float, so the conversion adds no error.
    controller->BeginEdit(kWidget, volume);
    controller->performEdit(kWidget, volume, ParamValue(0.25f));
    controller->EndEdit(kWidget, volume);
    // Read without waiting: the edit itself must show at once, while the undo entry may follow
    // later.
    EXPECT_NEAR(controller->getParamNormalized(volume), 0.25, 1e-6);

    UndoSystem& undo = controller->GetUndoSystem();
    ASSERT_TRUE(WaitFor([&] { return undo.CanUndo(); }));
    undo.Undo();
    EXPECT_TRUE(WaitFor([&] { return std::abs(controller->getParamNormalized(volume) - before) < 1e-6; }));
    EXPECT_TRUE(undo.CanRedo());
    // Comes only after the undone value has been seen; otherwise the wait below could be met by
    // the 0.25 still in place from the edit.
    undo.Redo();
    EXPECT_TRUE(WaitFor([&] { return std::abs(controller->getParamNormalized(volume) - 0.25) < 1e-6; }));

    // terminate undoes initialize and must come before release, which gives up the reference from
    // the create function.
    controller->terminate();
    created->release();
}
