#pragma once
// The "signal_dispatcher" action: its own slots forward each call to the
// slots of a list of targets, picking one by index, adding an index,
// broadcasting, combining inputs with And/Or, re-indexing or dropping the
// arguments. The kind is fixed when the interface is built.

#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <boost/any.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class SignalDispatcher : public DeclarativeUI::ISmartComponentListener, public DeclarativeUI::Slots
{
public:
    enum class Family
    {
        Transfert,
        AddIdx,
        SignalAll,
        Logic,
        Reindex,
        Drop,
        DropStringInt,
    };

    struct SDispatchTarget
    {
        DeclarativeUI::Slots* slots = nullptr;  // null for a placeholder
        std::string component;
        std::string slot;
        DeclarativeUI::ESignalSlotType type = DeclarativeUI::e_void_void;
        boost::any function;
        // A component target may go before the dispatcher (a list that
        // shrinks): its copied function is then never called.
        bool isComponent = false;
        juce::Component::SafePointer<juce::Component> owner;
    };

    // The And/Or result before the first evaluation.
    static constexpr int32_t kNotEvaluated = std::numeric_limits<int32_t>::min();
    // More numbered slots than this is a typo, not an interface.
    static constexpr int32_t kMaxGeneratedSlots = 4096;

    static SignalDispatcher* Create(xml_tools::Node* element, const std::string& name, SShared& shared);

    SignalDispatcher(const std::string& name, const std::string& kind, int32_t generatedSlots,
                     std::vector<std::string> arguments);

    void RecordSlot(DeclarativeUI::Slots* target, const std::string& component, const std::string& slot);
    // Checks the kind's rules against the targets and registers its slots;
    // throws CException on the first rule broken.
    void CheckAndRecordSlots();

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    bool RegisterSlotImpl(const std::string&) override { return false; }

    const std::vector<SDispatchTarget>& GetTargets() const { return mTargets; }
    const std::string& GetKind() const { return mSlotTransfered; }

private:
    struct SKind;
    const std::string& Name() const { return GetListenerName(); }
    [[noreturn]] void Refuse(const std::string& text, int line) const;
    void CheckNoArguments(const SKind& kind) const;
    void CheckTargetSlots(DeclarativeUI::ESignalSlotType type, const std::string& typeText);
    void ParseArguments(const SKind& kind);
    void RegisterKindSlots(const SKind& kind);
    void RegisterLogicSlots(const SKind& kind);

    template <typename Sig, typename... Args>
    static void CallTarget(const SDispatchTarget& target, Args&&... args);
    template <typename Sig, typename... Args>
    void CallAll(Args&&... args) const;
    // The first target, or null (logged) when the dispatcher has none.
    const SDispatchTarget* FirstTarget(const std::string& slotName) const;
    const SDispatchTarget* TargetAt(int32_t index) const;
    // The table's entry for index; null (logged) when out of range.
    const std::optional<int32_t>* Reindexed(int32_t index, const char* mode) const;
    void UpdateLogicResult(std::size_t input, int32_t value);
    // Slot bodies run inside widgets' event handlers: nothing may escape.
    template <typename F>
    void Guarded(const char* slotName, F&& body) const;

    std::string mSlotTransfered;
    int32_t mNbGeneratedSlots = 0;
    std::vector<std::string> mArguments;
    // The argument table read as numbers; nullopt for "_".
    std::vector<std::optional<int32_t>> mIndexTable;
    std::vector<SDispatchTarget> mTargets;
    std::vector<int32_t> mLogicStates;
    bool mIsAnd = true;
    bool mLogicVoid = false;
    int32_t mLastInt = 0;
    std::string mLastString;
    double mLastDoubles[2] = {0.0, 0.0};
    double mLastDouble = 0.0;
    bool mHasLastValue = false;
};

}  // namespace Quarvin::JuceQuarvinLib
