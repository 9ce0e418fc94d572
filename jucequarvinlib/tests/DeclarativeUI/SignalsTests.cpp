/*
 * Checks the named signals and slots that components are wired with: registration, lookup,
 * connecting by name and the ways a connection ends. The emitter's boost signals are fired
 * directly, and the receiver's slots write to a log, which then shows which slots ran, in what
 * order and with which value. SignalConnector makes and breaks connections by a pair of names. The
 * connections are recorded with the emitter and not with the connector, and the receiver counts
 * those that reach it.
 */
#include "DeclarativeUI/Signals.h"

#include "CException.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

namespace
{

// An emitter with one signal per kind used below, and a receiver whose slots
// record what they were called with.
class Emitter : public Signals
{
public:
    Emitter()
    {
        RegisterSignal<void(int)>("Int", e_void_int, &mInt);
        RegisterSignal<void(const std::string&)>("Text", e_void_string, &mText);
        // A bool signal is registered under the int kind, which lets it connect to int slots.
        RegisterSignal<void(bool)>("Flag", e_void_int, &mFlag);
    }
    // Called for a name that is not registered yet. It may register the signal and return true;
    // false leaves the name unknown. The count shows how often a lookup came this far.
    bool RegisterSignalImpl(const std::string& name) override
    {
        ++hookCalls;
        if (name != "OnDemand")
            return false;
        RegisterSignal<void()>(name, e_void_void, &mVoid);
        return true;
    }
    boost::signals2::signal<void(int)> mInt;
    boost::signals2::signal<void(const std::string&)> mText;
    boost::signals2::signal<void()> mVoid;
    boost::signals2::signal<void(bool)> mFlag;
    int hookCalls = 0;
};

class Receiver : public Slots
{
public:
    explicit Receiver(std::vector<std::string>& log) : mLog(log)
    {
        // The slots capture this, so none may be called once the receiver is destroyed.
        RegisterSlot<void(int)>("A", e_void_int, [this](int v) { mLog.push_back("A" + std::to_string(v)); });
        RegisterSlot<void(int)>("B", e_void_int, [this](int v) { mLog.push_back("B" + std::to_string(v)); });
        RegisterSlot<void(double)>("D", e_void_double, [this](double) { mLog.push_back("D"); });
    }
    std::vector<std::string>& mLog;
};

class SignalsTest : public ::testing::Test
{
protected:
    // Declared first and so destroyed last, because the receiver keeps a reference to it.
    std::vector<std::string> log;
    Emitter emitter;
    Receiver receiver{log};
};

TEST_F(SignalsTest, ConnectedSlotsRunInConnectionOrder)
{
    SignalConnector connector(&emitter, &receiver);
    // B is connected before A although A was registered first, so the log's order can come only
    // from the connecting.
    EXPECT_TRUE(connector.Connect("Int", "B"));
    EXPECT_TRUE(connector.Connect("Int", "A"));
    emitter.mInt(7);
    EXPECT_EQ(log, (std::vector<std::string>{"B7", "A7"}));
}

TEST_F(SignalsTest, SecondConnectionOfTheSamePairIsRefused)
{
    SignalConnector connector(&emitter, &receiver);
    EXPECT_TRUE(connector.Connect("Int", "A"));
    EXPECT_FALSE(connector.Connect("Int", "A"));
    emitter.mInt(1);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(SignalsTest, BoolSignalReachesIntSlotsAsOneOrZero)
{
    SignalConnector connector(&emitter, &receiver);
    EXPECT_TRUE(connector.Connect("Flag", "A"));
    EXPECT_FALSE(connector.Connect("Flag", "A"));
    // The int kind does not match a slot that takes a double, even though C++ would convert the
    // value.
    EXPECT_FALSE(connector.Connect("Flag", "D"));
    emitter.mFlag(true);
    emitter.mFlag(false);
    EXPECT_EQ(log, (std::vector<std::string>{"A1", "A0"}));
    EXPECT_TRUE(connector.Disconnect("Flag", "A"));
    emitter.mFlag(true);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(SignalsTest, KindsMustMatchAndNamesMustExist)
{
    SignalConnector connector(&emitter, &receiver);
    SSignalSlotEntry signal;
    SSignalSlotEntry slot;
    // Both entries are filled in although the check fails, so a caller can name the two kinds that
    // clash.
    EXPECT_FALSE(connector.CheckConnection("Int", "D", signal, slot));
    EXPECT_EQ(std::string(GetSignalSlotTypeName(signal.type)), "e_void_int");
    EXPECT_EQ(std::string(GetSignalSlotTypeName(slot.type)), "e_void_double");
    EXPECT_FALSE(connector.Connect("Missing", "A"));
    EXPECT_FALSE(connector.Connect("Int", "Missing"));
    // Asking for the type of an unknown name throws, while connecting with one only returns false.
    EXPECT_THROW(emitter.GetSignalType("Missing"), Quarvin::CException);
    EXPECT_THROW(receiver.GetSlotType("Missing"), Quarvin::CException);
}

TEST_F(SignalsTest, DisconnectEndsTheCallAndAllowsReconnecting)
{
    SignalConnector connector(&emitter, &receiver);
    ASSERT_TRUE(connector.Connect("Int", "A"));
    EXPECT_TRUE(connector.Disconnect("Int", "A"));
    emitter.mInt(1);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(connector.Disconnect("Int", "A"));
    // The emitter's record must go with the connection, or the same pair would be refused as a
    // duplicate below.
    EXPECT_TRUE(emitter.GetConnections().empty());
    EXPECT_TRUE(connector.Connect("Int", "A"));
    emitter.mInt(2);
    EXPECT_EQ(log, (std::vector<std::string>{"A2"}));
}

TEST_F(SignalsTest, DisconnectByKeyOnlyForItsOwnSource)
{
    // The connector is a temporary and is gone after this line; the connection stays and can still
    // be removed by its key.
    SignalConnector(&emitter, &receiver).Connect("Int", "A");
    Emitter other;
    EXPECT_FALSE(other.DisconnectByKey({&emitter, "Int", &receiver, "A"}));
    // The key must match in every part: a missing receiver does not stand for any receiver.
    EXPECT_FALSE(emitter.DisconnectByKey({&emitter, "Int", nullptr, "A"}));
    EXPECT_TRUE(emitter.DisconnectByKey({&emitter, "Int", &receiver, "A"}));
}

TEST_F(SignalsTest, OnDemandSignalIsRegisteredOnce)
{
    SSignalSlotEntry entry;
    EXPECT_TRUE(emitter.GetSignal("OnDemand", entry));
    EXPECT_TRUE(emitter.GetSignal("OnDemand", entry));
    // The second lookup found the signal already registered and did not call the hook again. The
    // count is read before the unknown name is asked for.
    EXPECT_EQ(emitter.hookCalls, 1);
    EXPECT_FALSE(emitter.GetSignal("Unknown", entry));
}

TEST_F(SignalsTest, FirstRegistrationWins)
{
    // The name is taken, so this registration is ignored and A keeps its int slot.
    receiver.RegisterSlot<void(double)>("A", e_void_double, [](double) {});
    EXPECT_EQ(receiver.GetSlotType("A"), e_void_int);
}

TEST_F(SignalsTest, DestroyedReceiverIsDisconnected)
{
    std::vector<std::string> otherLog;
    auto transient = std::make_unique<Receiver>(otherLog);
    ASSERT_TRUE(SignalConnector(&emitter, transient.get()).Connect("Int", "A"));
    // A second receiver on the same signal shows that the signal still works after the first one
    // is gone.
    ASSERT_TRUE(SignalConnector(&emitter, &receiver).Connect("Int", "B"));
    EXPECT_EQ(transient->GetIncomingConnectionCount(), 1u);
    transient.reset();
    // Firing after the receiver is gone must not reach its slot (it captured it).
    emitter.mInt(3);
    EXPECT_TRUE(otherLog.empty());
    EXPECT_EQ(log, (std::vector<std::string>{"B3"}));
}

}  // namespace
