/*
 * Exercises how a parameter tells its listeners of changes, and how GUI controllers bind to
 * parameters through a manager. Listeners register with an InternalParam directly or through
 * FakeParamManager. Values enter by SetValue or by the manager's performEdit, and come out as
 * recorded calls whose count, value and origin are compared. Registration is held on both sides,
 * so several tests remove or destroy one side and then look at what the other still holds.
 */
#include "ParamTestDoubles.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <memory>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace BaseParameterTestsLocal
{

using namespace ParamTests;
// Not the one a neighbour in the unity batch defines.
using ParamTests::RecordingListener;

namespace
{
// The default id has the top bit set, which marks an internal parameter. The value starts at 0,
// which the first test needs in order to set an equal value.
std::unique_ptr<InternalParam> MakeParam(uint32_t id = 0x80000001u)
{
    return std::make_unique<InternalParam>(id, "Param", false, nullptr, "", 0.f);
}
} // namespace

TEST(BaseParameter, NotifyModesAndPendingChanges)
{
    auto param = MakeParam();
    RecordingListener a, b;
    param->AddListener(&a);
    param->AddListener(&b);

    param->SetValue(ParamValue(0.f), kOriginInternal, kNotifyIfChanged);
    EXPECT_TRUE(a.calls.empty()); // same value, nothing pending
    param->SetValue(ParamValue(0.f), kOriginInternal, kNotifyAlways);
    EXPECT_EQ(a.calls.size(), 1u);
    EXPECT_EQ(b.calls.size(), 1u);

    // The silent set stores 0.5 and leaves the change pending. The ghost notification is call 2
    // and does not clear it, so setting the same 0.5 with kNotifyIfChanged still makes call 3.
    param->SetValue(ParamValue(0.5f), kOriginPreset, kNotifyNever);
    EXPECT_TRUE(param->HasPendingChange());
    param->NotifyListenersOfValue(ParamValue(0.9f), kOriginGhost);
    EXPECT_TRUE(param->HasPendingChange());
    EXPECT_EQ(a.calls.back().value, 0.9f);
    EXPECT_EQ(param->GetValue(), 0.5f); // a ghost value is not taken
    param->SetValue(ParamValue(0.5f), kOriginInternal, kNotifyIfChanged);
    EXPECT_EQ(a.calls.size(), 3u); // still pending from the silent change
    EXPECT_EQ(a.calls.back().origin, kOriginInternal);
    EXPECT_FALSE(param->HasPendingChange());

    const uint8_t bytes[3] = {1, 2, 3};
    // The count goes from 3 to 5 although the second set carries the same three bytes.
    param->SetValue(ParamValue(bytes, 3), kOriginInternal, kNotifyIfChanged);
    param->SetValue(ParamValue(bytes, 3), kOriginInternal, kNotifyIfChanged);
    EXPECT_EQ(a.calls.size(), 5u); // data always counts as a change
}

TEST(BaseParameter, ListenerRegistrationIsTwoWay)
{
    auto param = MakeParam();
    auto listener = std::make_unique<RecordingListener>();
    param->AddListener(listener.get());
    // A second registration of the same listener is dropped; otherwise one change would be told to
    // it twice.
    param->AddListener(listener.get());
    EXPECT_EQ(param->GetListenerCount(), 1u);
    param->SetValue(ParamValue(0.3f), kOriginInternal, kNotifyAlways);
    EXPECT_EQ(listener->calls.size(), 1u);

    EXPECT_TRUE(param->RemoveListener(listener.get()));
    EXPECT_TRUE(listener->GetRegisteredParams().empty());
    EXPECT_FALSE(param->RemoveListener(listener.get()));

    // Either side may go first.
    auto other = MakeParam(0x80000002u);
    param->AddListener(listener.get());
    other->AddListener(listener.get());
    // The listener dies while two parameters still hold it. Its destructor has to detach it from
    // both, or each would keep a dangling pointer.
    listener.reset();
    EXPECT_EQ(param->GetListenerCount(), 0u);
    EXPECT_EQ(other->GetListenerCount(), 0u);

    RecordingListener survivor;
    {
        // Here the parameter dies first and must take itself off the survivor's list.
        auto shortLived = MakeParam(0x80000003u);
        shortLived->AddListener(&survivor);
    }
    EXPECT_TRUE(survivor.GetRegisteredParams().empty());
}

TEST(BaseParameter, ListenerMayLeaveWhileBeingTold)
{
    auto param = MakeParam();
    // Changes the listener list from inside a notification: it takes itself off and destroys a
    // second listener that may not have been told yet.
    struct Leaver : IParamListener
    {
        BaseParameter* param = nullptr;
        std::unique_ptr<RecordingListener>* victim = nullptr;
        void OnParamChanged(uint32_t, const ParamValue&, ParamChangeOrigin) override
        {
            param->RemoveListener(this);
            victim->reset(); // destroys another listener of the same parameter
        }
    };
    auto victim = std::make_unique<RecordingListener>();
    Leaver leaver;
    leaver.param = param.get();
    leaver.victim = &victim;
    param->AddListener(&leaver);
    param->AddListener(victim.get());
    // The walk over the listeners must cope with entries vanishing under it and must not call the
    // destroyed one. Whichever is told first, none is left at the end.
    param->NotifyListeners(kOriginInternal);
    EXPECT_EQ(param->GetListenerCount(), 0u);
}

TEST(GuiParamController, IgnoresItsOwnEchoAndShowsGhosts)
{
    FakeParamManager manager;
    auto param = MakeParam();
    auto other = MakeParam(0x80000002u);
    manager.Add(param.get());
    manager.Add(other.get());
    RecordingGuiController first(&manager, param->GetId());
    RecordingGuiController second(&manager, param->GetId());
    EXPECT_NE(first.GetSourceNumber(), second.GetSourceNumber());
    EXPECT_GE(first.GetSourceNumber(), kFirstSourceId);

    // The edit carries the first controller's own source number as its origin, so that controller
    // skips the echo while the second shows 0.7.
    first.PerformEdit(ParamValue(0.7f));
    EXPECT_TRUE(first.shown.empty());
    ASSERT_EQ(second.shown.size(), 1u);
    EXPECT_EQ(second.shown[0], 0.7f);

    manager.performEdit(kOriginGhost, param->GetId(), ParamValue(0.2f));
    EXPECT_EQ(first.ghosts, std::vector<float>{0.2f});
    EXPECT_EQ(param->GetValue(), 0.7f);

    // The fake manager moves a listener only between two parameters it knows, which is why the
    // other one was added above.
    first.ChangeParamId(other->GetId());
    EXPECT_FALSE(param->HasListener(&first));
    EXPECT_TRUE(other->HasListener(&first));
}

TEST(GuiParamController, FailedUnregisteringDoesNotEscapeTheDestructor)
{
    struct ThrowingManager : FakeParamManager
    {
        void UnregisterParamListener(uint32_t, IParamListener*) override
        {
            throw std::out_of_range("ParamInterface 3 not found");
        }
    } manager;
    auto param = MakeParam();
    manager.Add(param.get());
    // The controller is built and destroyed inside the braces, so the throwing unregister call
    // runs in its destructor. An exception leaving a destructor would end the program.
    EXPECT_NO_THROW({ RecordingGuiController controller(&manager, param->GetId()); });
}

// A binding to no parameter asks the manager about no id: moving onto a
// parameter registers it, moving off leaves it.
TEST(GuiParamController, ABindingToNoParameterAsksAboutNoId)
{
    struct AskedManager : FakeParamManager
    {
        int32_t RegisterParamListener(uint32_t id, IParamListener* listener) override
        {
            asked.push_back(id);
            return FakeParamManager::RegisterParamListener(id, listener);
        }
        void UnregisterParamListener(uint32_t id, IParamListener* listener) override
        {
            asked.push_back(id);
            FakeParamManager::UnregisterParamListener(id, listener);
        }
        void ChangeRegisteredController(IParamListener* listener, uint32_t oldId, uint32_t newId) override
        {
            // Only the old id is logged; a move between two parameters would therefore add one
            // entry.
            asked.push_back(oldId);
            FakeParamManager::ChangeRegisteredController(listener, oldId, newId);
        }
        std::vector<uint32_t> asked;
    } manager;
    auto param = MakeParam();
    manager.Add(param.get());
    {
        RecordingGuiController none(&manager, kInvalidParamId);
        none.ChangeParamId(param->GetId());
        EXPECT_TRUE(param->HasListener(&none));
        EXPECT_GE(none.GetSourceNumber(), kFirstSourceId);
        manager.performEdit(kOriginInternal, param->GetId(), ParamValue(0.4f));
        EXPECT_EQ(none.shown, std::vector<float>{0.4f});
        none.ChangeParamId(kInvalidParamId);
        EXPECT_FALSE(param->HasListener(&none));
    }
    // The two entries are the registration on moving onto the parameter and the unregistration on
    // moving off. The controller is already destroyed here, so neither its construction nor its
    // destruction unbound has asked about an id.
    EXPECT_EQ(manager.asked, (std::vector<uint32_t>{param->GetId(), param->GetId()}));
}

TEST(SourceNumberCounter, SkipsTheFixedOrigins)
{
    SourceNumberCounter counter;
    EXPECT_EQ(counter.Next(), 10);
    // The second number is 12: the counter passes over 11.
    EXPECT_EQ(counter.Next(), 12);
    for (int i = 0; i < 5; ++i)
        EXPECT_GE(static_cast<uint32_t>(counter.Next()), 10u);
}

} // namespace BaseParameterTestsLocal
