// Through the bundle: what the editor tells the host as a component handler
// hears it. Opening the editor (again, or on part 2, or at another size)
// changes no value, so the host records no edit; a drag on a knob is one
// gesture of its own parameter.

#include "EditorFixture.h"
#include "EditorHost.h"

#include <gtest/gtest.h>

#include <pluginterfaces/base/ustring.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace HostEditsEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;
using namespace Steinberg;

const juce::Rectangle<int> kMasterKnob{40, 100, 56, 56};
const juce::Point<int> kPart1Tab{66, 346};
const juce::Point<int> kPart2Tab{156, 346};

// Each begin ('b'), perform ('p', with its value) and end ('e') edit by
// parameter, in the order they came (the plug-in may call from another thread).
class EditRecorder final : public Vst::IComponentHandler
{
public:
    tresult PLUGIN_API beginEdit(Vst::ParamID id) override { return Add('b', id); }
    tresult PLUGIN_API performEdit(Vst::ParamID id, Vst::ParamValue value) override
    {
        return Add('p', id, " " + std::to_string(value) + " ");
    }
    tresult PLUGIN_API endEdit(Vst::ParamID id) override { return Add('e', id); }
    tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    std::map<Vst::ParamID, std::string> Take()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto edits = std::move(mEdits);
        mEdits.clear();
        return edits;
    }

private:
    tresult Add(char kind, Vst::ParamID id, const std::string& value = {})
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mEdits[id] += kind + value;
        return kResultOk;
    }
    std::mutex mMutex;
    std::map<Vst::ParamID, std::string> mEdits;
};

class HostEdits : public DataHomeEditorTest
{
protected:
    void SetUp() override
    {
        DataHomeEditorTest::SetUp();
        ASSERT_TRUE(instance);
        auto* component = static_cast<Vst::IComponent*>(instance->getPlatformSpecificData());
        ASSERT_NE(component, nullptr);
        void* found = nullptr;
        ASSERT_EQ(component->queryInterface(Vst::IEditController::iid, &found), kResultOk);
        controller = static_cast<Vst::IEditController*>(found);
        // Edits of the set-up (the host's first values) are not the editor's.
        PumpMessages(300);
        ASSERT_EQ(controller->setComponentHandler(&recorder), kResultOk);
        recorder.Take();
    }
    void TearDown() override
    {
        window.reset();
        if (controller != nullptr)
        {
            controller->setComponentHandler(nullptr);
            controller->release();
        }
        DataHomeEditorTest::TearDown();
    }
    std::string Title(Vst::ParamID id)
    {
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info{};
            if (controller->getParameterInfo(i, info) == kResultOk && info.id == id)
            {
                char text[256] = {};
                UString(info.title, 128).toAscii(text, 256);
                return text;
            }
        }
        return "id " + std::to_string(id);
    }
    // The edits recorded since the last call, one line each.
    std::string Described(const std::map<Vst::ParamID, std::string>& edits)
    {
        std::string text;
        for (const auto& [id, kinds] : edits)
            text += Title(id) + ": " + kinds + "\n";
        return text;
    }
    void Drag(juce::Point<int> from, int dy)
    {
        const juce::String id = WindowIdText();
        ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(from.x), juce::String(from.y)}));
        PumpMessages(150);
        ASSERT_TRUE(Xdotool({"mousedown", "1"}));
        PumpMessages(150);
        for (int step = 1; step <= 5; ++step)
        {
            ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(from.x), juce::String(from.y + dy * step / 5)}));
            PumpMessages(60);
        }
        ASSERT_TRUE(Xdotool({"mouseup", "1"}));
        PumpMessages(400);
    }

    EditRecorder recorder;
    Vst::IEditController* controller = nullptr;
};

TEST_F(HostEdits, OpeningTheEditorSendsNoEditAndADragSendsItsOwn)
{
    OpenWindow(1500);
    EXPECT_EQ(Described(recorder.Take()), "") << "opening the editor";

    // Closed and opened again, as a host does when its window is shown again.
    window.reset();
    PumpMessages(500);
    OpenWindow(1500);
    EXPECT_EQ(Described(recorder.Take()), "") << "opening the editor again";

    Drag(kMasterKnob.getCentre(), -40);
    const auto edits = recorder.Take();
    const auto volume = std::find_if(edits.begin(), edits.end(),
                                     [this](const auto& edit) { return Title(edit.first) == "Master Volume"; });
    ASSERT_NE(volume, edits.end()) << Described(edits);
    EXPECT_EQ(edits.size(), 1u) << Described(edits);
    const std::string& kinds = volume->second;
    EXPECT_EQ(kinds.front(), 'b') << kinds;
    EXPECT_EQ(kinds.back(), 'e') << kinds;
    EXPECT_NE(kinds.find('p'), std::string::npos) << kinds;
}

// Showing the other part's page, and the editor at another size, shows
// values: it edits none.
TEST_F(HostEdits, ThePartSwitchAndTheSizeMenuSendNoEdit)
{
    OpenPersonsWindow();
    PumpMessages(1000);
    recorder.Take();
    ClickAt(kPart2Tab, 150, 800);
    ClickAt(kPart1Tab, 150, 800);
    // The part the user chose is the host's to record; what the page shows is not.
    auto edits = recorder.Take();
    const std::string switched = Described(edits);
    for (auto at = edits.begin(); at != edits.end();)
        at = Title(at->first) == "Edit Part" ? edits.erase(at) : std::next(at);
    EXPECT_EQ(Described(edits), "") << "the part switch";
    EXPECT_NE(switched, "") << "the part switch is the user's edit";
    // The size menu's own gesture is on the size setting, which the host
    // does not list; the interface built again at that size edits nothing.
    const auto listed = [this](std::map<Vst::ParamID, std::string> edits) {
        for (auto at = edits.begin(); at != edits.end();)
            at = Title(at->first).rfind("id ", 0) == 0 ? edits.erase(at) : std::next(at);
        return Described(edits);
    };
    ChooseSize(1.0f, 2);
    PumpMessages(1000);
    EXPECT_EQ(listed(recorder.Take()), "") << "the editor at 125 %";
    ChooseSize(1.25f, 1);
    PumpMessages(1000);
    EXPECT_EQ(listed(recorder.Take()), "") << "the editor back at 100 %";
}

} // namespace

} // namespace HostEditsEditorTestsLocal
