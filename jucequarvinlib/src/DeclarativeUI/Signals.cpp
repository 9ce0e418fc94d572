/*
 * Keeps named signals and slots in per-object registries and joins them at run time by name. A
 * name that is missing at lookup is offered to a virtual registration hook, so an object can
 * create its entries on first use. Each entry carries its boost signal or std::function in a
 * boost::any beside a type tag, and the connector compares the tags before it casts the values
 * back. A made connection is recorded twice: in the source under a key of both objects and both
 * names, which finds it for disconnecting, and in the destination, which cuts it when destroyed.
 */
#include "DeclarativeUI/Signals.h"

#include "CException.h"
#include "CLog.h"

#include <algorithm>
#include <array>

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{
namespace
{

// Indexed by the numeric value of the type, so the order here must follow the enumerators.
constexpr std::array<const char*, 11> kTypeNames = {
    "e_void_void",   "e_void_int",           "e_void_int_int",     "e_void_int_float",
    "e_void_string", "e_void_string_string", "e_void_string_int",  "e_void_string_int_int",
    "e_void_double", "e_void_double_double", "e_void_double_int",
};

// Pairs the two types that must agree for one kind: the signal a source registers and the function
// a slot registers.
template <typename Sig>
struct Signature
{
    using Signal = boost::signals2::signal<Sig>;
    using Function = std::function<Sig>;
};

// Calls f with a tag of the signature of kind; false for an unknown kind.
template <typename F>
bool DispatchKind(int32_t kind, F&& f)
{
    // f is instantiated for all the signatures although one call runs at most one of them, so a
    // generic lambda passed here must compile for each.
    switch (kind)
    {
        case e_void_void: f(Signature<void()>{}); return true;
        case e_void_int: f(Signature<void(int)>{}); return true;
        case e_void_int_int: f(Signature<void(int, int)>{}); return true;
        case e_void_int_float: f(Signature<void(int, float)>{}); return true;
        case e_void_string: f(Signature<void(const std::string&)>{}); return true;
        case e_void_string_string: f(Signature<void(const std::string&, const std::string&)>{}); return true;
        case e_void_string_int: f(Signature<void(const std::string&, int)>{}); return true;
        case e_void_string_int_int: f(Signature<void(const std::string&, int, int)>{}); return true;
        case e_void_double: f(Signature<void(double)>{}); return true;
        case e_void_double_double: f(Signature<void(double, double)>{}); return true;
        case e_void_double_int: f(Signature<void(double, int)>{}); return true;
        default: return false;
    }
}

// The caller passes its own method name and __LINE__; taken in here, the line would be the same
// for all messages.
void LogAt(const char* category, int level, const char* method, int line, const std::string& text)
{
    CLog::Log(category, level, "Signals.cpp:", line, " [ ", method, " ] ", text);
}

// Finds name in the registry, giving hook one chance to register it first. On success the entry is
// a copy of the registered one; on failure it is left untouched.
template <typename Registry, typename Hook>
bool Lookup(Registry& registry, const std::string& name, SSignalSlotEntry& entry, Hook&& hook, const char* what,
            const char* method)
{
    auto it = registry.find(name);
    if (it == registry.end())
    {
        if (!hook(name))
        {
            LogAt("internal", CLog::kWarning, method, __LINE__, std::string("this ") + what + " has not been created: " + name);
            return false;
        }
        // The hook reports success but hands back no entry, so the registry is searched again; a
        // hook that returns true without entering this exact name ends in the error below.
        it = registry.find(name);
        if (it == registry.end())
        {
            LogAt("internal", CLog::kError, method, __LINE__,
                  std::string("SHOULD NEVER HAPPEN - this ") + what + " is not registered: " + name);
            return false;
        }
    }
    entry.name = it->second.name;
    entry.type = it->second.type;
    entry.value = it->second.value;
    return true;
}

}  // namespace

const char* GetSignalSlotTypeName(int32_t type)
{
    // With eleven names, 10 gives "e_void_double_int", while -1 and 11 give "unknown".
    if (type < 0 || type >= static_cast<int32_t>(kTypeNames.size()))
        return "unknown";
    return kTypeNames[static_cast<std::size_t>(type)];
}

Signals::~Signals() = default;

// The default creates nothing, so unknown names fail. An override must enter the signal under the
// given name before it returns true.
bool Signals::RegisterSignalImpl(const std::string&)
{
    return false;
}

bool Signals::EnterSignal(const std::string& name, ESignalSlotType type, boost::any value)
{
    // The first registration wins: a second one under the same name leaves the stored value and
    // its type as they were.
    if (mRegistry.count(name))
    {
        CLog::Log("internal", CLog::kWarning, "[RegisterSignal] signal is registered for the second time : ", name);
        return false;
    }
    mRegistry.emplace(name, SSignalSlotEntry{name, type, std::move(value)});
    return true;
}

bool Signals::GetSignal(const std::string& name, SSignalSlotEntry& entry)
{
    return Lookup(mRegistry, name, entry, [this](const std::string& n) { return RegisterSignalImpl(n); }, "signal",
                  "GetSignal");
}

// Throws for an unknown name, since no type value stands for "none"; GetSignal reports the same
// case by returning false.
ESignalSlotType Signals::GetSignalType(const std::string& name)
{
    SSignalSlotEntry entry;
    if (!GetSignal(name, entry))
        throw CException("this signal is not registered: " + name, __FILE__, __LINE__);
    return entry.type;
}

bool Signals::DisconnectByKey(const SConnectionKey& key)
{
    // The key must belong to this source, because the connection is looked up in the source's own
    // map.
    if (key.source != this || key.destination == nullptr)
        return false;
    return SignalConnector(this, key.destination).Disconnect(key.signalName, key.slotName);
}

Slots::~Slots()
{
    // The stored functions may refer to this object, so the signals must stop calling them before
    // it is gone.
    DisconnectAllIncoming();
}

bool Slots::RegisterSlotImpl(const std::string&)
{
    return false;
}

void Slots::EnterSlot(const std::string& name, ESignalSlotType type, boost::any value)
{
    if (mRegistry.count(name))
    {
        CLog::Log("internal", CLog::kWarning, "[RegisterSlot] slot is registered for the second time : ", name);
        return;
    }
    mRegistry.emplace(name, SSignalSlotEntry{name, type, std::move(value)});
}

bool Slots::GetSlot(const std::string& name, SSignalSlotEntry& entry)
{
    return Lookup(mRegistry, name, entry, [this](const std::string& n) { return RegisterSlotImpl(n); }, "slot",
                  "GetSlot");
}

ESignalSlotType Slots::GetSlotType(const std::string& name)
{
    SSignalSlotEntry entry;
    if (!GetSlot(name, entry))
        throw CException("this slot is not registered: " + name, __FILE__, __LINE__);
    return entry.type;
}

// Drops dead handles before adding the new one. Disconnecting through the connector leaves its
// handle in this list, so without the sweep repeated connecting and disconnecting would make it
// grow.
void Slots::AddIncoming(const boost::signals2::connection& connection)
{
    mIncoming.erase(std::remove_if(mIncoming.begin(), mIncoming.end(),
                                   [](const boost::signals2::connection& c) { return !c.connected(); }),
                    mIncoming.end());
    mIncoming.push_back(connection);
}

void Slots::DisconnectAllIncoming()
{
    for (auto& connection : mIncoming)
        connection.disconnect();
    mIncoming.clear();
}

std::size_t Slots::GetIncomingConnectionCount() const
{
    // Counts live handles rather than taking the list's size, which can include ones disconnected
    // since the last AddIncoming.
    return static_cast<std::size_t>(std::count_if(mIncoming.begin(), mIncoming.end(),
                                                  [](const boost::signals2::connection& c) { return c.connected(); }));
}

// Fills both entries and requires equal type tags. The lookups may register the signal or slot on
// demand, so even a failed check can add to a registry.
bool SignalConnector::CheckConnection(const std::string& signalName, const std::string& slotName,
                                      SSignalSlotEntry& signalEntry, SSignalSlotEntry& slotEntry)
{
    if (!mSource || !mSource->GetSignal(signalName, signalEntry))
    {
        LogAt("description", CLog::kError, "CheckConnection", __LINE__,
              "The signal " + signalName + " does not exist in this component");
        return false;
    }
    if (!mDestination || !mDestination->GetSlot(slotName, slotEntry))
    {
        LogAt("description", CLog::kError, "CheckConnection", __LINE__,
              "The slot " + slotName + " does not exist in this component");
        return false;
    }
    if (signalEntry.type != slotEntry.type)
    {
        LogAt("description", CLog::kError, "CheckConnection", __LINE__,
              std::string("The signal type ") + GetSignalSlotTypeName(signalEntry.type) +
                  " is not compatible with the slot type " + GetSignalSlotTypeName(slotEntry.type));
        return false;
    }
    return true;
}

bool SignalConnector::Connect(const std::string& signalName, const std::string& slotName)
{
    SSignalSlotEntry signalEntry;
    SSignalSlotEntry slotEntry;
    if (!CheckConnection(signalName, slotName, signalEntry, slotEntry))
        return false;
    bool result = false;
    // Shared by the bool case and the general one; result turns true only here, once both sides
    // have recorded the connection.
    const auto join = [&](auto* signal, auto function) {
        SConnectionKey key{mSource, signalEntry.name, mDestination, slotEntry.name};
        // Tested before connecting, because boost would accept the same function again and the
        // slot would then run twice per emission.
        if (mSource->mConnections.count(key))
        {
            CLog::Log("internal", CLog::kError, "[SignalConnector::Connect] connection already exists ", signalName);
            return;
        }
        auto connection = signal->connect(function);
        mSource->mConnections.emplace(std::move(key), connection);
        // Both copies of the handle refer to one connection, so disconnecting through either side
        // ends it for both.
        mDestination->AddIncoming(connection);
        result = true;
    };
    // A signal of one bool is of the int kind: its slots get 1 or 0.
    using BoolSignal = boost::signals2::signal<void(bool)>;
    // The pointer form of any_cast yields null for another stored type, so an ordinary int signal
    // falls through to the dispatch below.
    if (auto* const* boolSignal = boost::any_cast<BoolSignal*>(&signalEntry.value);
        boolSignal && *boolSignal && signalEntry.type == e_void_int)
    {
        if (auto function = boost::any_cast<std::function<void(int)>>(slotEntry.value))
            join(*boolSignal, std::move(function));
        return result;
    }
    const bool known = DispatchKind(signalEntry.type, [&](auto kind) {
        using K = decltype(kind);
        // The value must hold exactly this pointer type: this form of any_cast throws on any
        // other, and the null test covers a stored null pointer.
        auto* signal = boost::any_cast<typename K::Signal*>(signalEntry.value);
        if (!signal)
        {
            CLog::Log("internal", CLog::kError, "[SignalConnector::Connect] any_cast<boost::signals2::signal<??? *> failed ");
            return;
        }
        auto function = boost::any_cast<typename K::Function>(slotEntry.value);
        if (!function)
        {
            CLog::Log("internal", CLog::kError, "[SignalConnector::Connect] any_cast<boost::signals2::slot<??? *> failed ");
            return;
        }
        join(signal, std::move(function));
    });
    if (!known)
        LogAt("description", CLog::kError, "Connect", __LINE__, "This signal type does not exist");
    return result;
}

// Goes through the same check as Connect, so both names must still resolve and their types agree
// before the connection is looked up.
bool SignalConnector::Disconnect(const std::string& signalName, const std::string& slotName)
{
    SSignalSlotEntry signalEntry;
    SSignalSlotEntry slotEntry;
    if (!CheckConnection(signalName, slotName, signalEntry, slotEntry))
        return false;
    // The range test relies on these two being the lowest and highest enumerators.
    if (signalEntry.type < e_void_void || signalEntry.type > e_void_double_int)
    {
        LogAt("description", CLog::kError, "Disconnect", __LINE__, "This signal type does not exist");
        return false;
    }
    const SConnectionKey key{mSource, signalEntry.name, mDestination, slotEntry.name};
    auto it = mSource->mConnections.find(key);
    if (it == mSource->mConnections.end())
    {
        CLog::Log("internal", CLog::kError, "[SignalConnector::Disconnect] connection does not exist ", signalName);
        return false;
    }
    // Erasing the map entry alone would leave the slot connected, as a plain boost connection does
    // not disconnect when destroyed. With the key gone, the same pair can be connected again.
    it->second.disconnect();
    mSource->mConnections.erase(it);
    return true;
}

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
