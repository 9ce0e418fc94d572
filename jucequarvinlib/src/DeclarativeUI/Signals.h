#pragma once
// Named signals and slots of widgets and actions, and the connector that
// joins a signal to a slot of the same signature kind.

#include <boost/any.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

enum ESignalSlotType : int32_t
{
    e_void_void = 0,
    e_void_int = 1,
    e_void_int_int = 2,
    e_void_int_float = 3,
    e_void_string = 4,
    e_void_string_string = 5,
    e_void_string_int = 6,
    e_void_string_int_int = 7,
    e_void_double = 8,
    e_void_double_double = 9,
    e_void_double_int = 10,
};

// "e_void_int" ...; "unknown" outside the eleven kinds.
const char* GetSignalSlotTypeName(int32_t type);

struct SSignalSlotEntry
{
    std::string name;
    ESignalSlotType type = e_void_void;
    boost::any value;
};

class Signals;
class Slots;

struct SConnectionKey
{
    Signals* source = nullptr;
    std::string signalName;
    Slots* destination = nullptr;
    std::string slotName;

    bool operator<(const SConnectionKey& other) const
    {
        return std::tie(source, signalName, destination, slotName) <
               std::tie(other.source, other.signalName, other.destination, other.slotName);
    }
};

using ConnectionMap = std::map<SConnectionKey, boost::signals2::connection>;

class Signals
{
public:
    Signals() = default;
    Signals(const Signals&) = delete;
    Signals& operator=(const Signals&) = delete;
    virtual ~Signals();
    // Creates and registers a signal the first time its name is asked for.
    virtual bool RegisterSignalImpl(const std::string& name);

    template <typename Sig>
    void RegisterSignal(const std::string& name, ESignalSlotType type, boost::signals2::signal<Sig>* signal)
    {
        if (!EnterSignal(name, type, boost::any(signal)))
            return;
    }

    bool GetSignal(const std::string& name, SSignalSlotEntry& entry);
    ESignalSlotType GetSignalType(const std::string& name);
    // Whether the name is registered, without on-demand registration.
    bool HasRegisteredSignal(const std::string& name) const { return mRegistry.count(name) != 0; }
    ConnectionMap GetConnections() const { return mConnections; }
    bool DisconnectByKey(const SConnectionKey& key);

private:
    friend class SignalConnector;
    bool EnterSignal(const std::string& name, ESignalSlotType type, boost::any value);

    std::unordered_map<std::string, SSignalSlotEntry> mRegistry;
    ConnectionMap mConnections;
};

class Slots
{
public:
    Slots() = default;
    Slots(const Slots&) = delete;
    Slots& operator=(const Slots&) = delete;
    // Ends every connection into this object: its slot functions capture it.
    virtual ~Slots();
    virtual bool RegisterSlotImpl(const std::string& name);

    template <typename Sig>
    void RegisterSlot(const std::string& name, ESignalSlotType type, std::function<Sig> function)
    {
        EnterSlot(name, type, boost::any(std::move(function)));
    }

    bool GetSlot(const std::string& name, SSignalSlotEntry& entry);
    ESignalSlotType GetSlotType(const std::string& name);
    // Disconnects every signal connected to a slot of this object. Owners call
    // it first thing in their destructor, before their members go.
    void DisconnectAllIncoming();
    // Whether the name is registered, without on-demand registration.
    bool HasRegisteredSlot(const std::string& name) const { return mRegistry.count(name) != 0; }
    std::size_t GetIncomingConnectionCount() const;

private:
    friend class SignalConnector;
    void EnterSlot(const std::string& name, ESignalSlotType type, boost::any value);
    void AddIncoming(const boost::signals2::connection& connection);

    std::unordered_map<std::string, SSignalSlotEntry> mRegistry;
    std::vector<boost::signals2::connection> mIncoming;
};

class SignalConnector
{
public:
    SignalConnector(Signals* source, Slots* destination) : mSource(source), mDestination(destination) {}
    virtual ~SignalConnector() = default;

    bool CheckConnection(const std::string& signalName, const std::string& slotName, SSignalSlotEntry& signalEntry,
                         SSignalSlotEntry& slotEntry);
    bool Connect(const std::string& signalName, const std::string& slotName);
    bool Disconnect(const std::string& signalName, const std::string& slotName);

private:
    Signals* mSource;
    Slots* mDestination;
};

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
