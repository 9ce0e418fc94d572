#pragma once
// "discrete_signal_converter" and "discrete_constant_converter": an index in,
// the typed value of the entry at that index out (a text, a colour text, an
// int, a text and an int, or two ints), on one of five signals.

#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class DiscreteSignalConverter : public DeclarativeUI::Signals,
                                public DeclarativeUI::Slots,
                                public DeclarativeUI::ISmartComponentListener
{
public:
    enum EType : int32_t
    {
        kString = 0,
        kColor = 1,
        kInt = 2,
        kStringInt = 3,
        kIntInt = 4,
    };

    struct SChildInfo
    {
        std::string text;
        std::string colour;  // ARGB, 8 upper-case hex digits
        int32_t int1 = 0;
        int32_t int2 = 0;
        bool ignore = false;
    };

    // Reads the element and wires "src"/"signal" and "dest"/"slot".
    static DiscreteSignalConverter* Create(xml_tools::Node* element, const std::string& name, SShared& shared);
    // Reads "type" and the "child" entries; kind names the element in messages.
    static void GetTypeAndChildrenInfo(xml_tools::Node* element, const std::string& name, SShared& shared, EType& type,
                                       std::vector<SChildInfo>& children);
    static const char* GetSignalName(int32_t type);
    // The "src"/"signal" and "dest"/"slot" attributes of a converter element.
    static void Wire(DiscreteSignalConverter& converter, xml_tools::Node* element, SShared& shared);

    DiscreteSignalConverter(const std::string& name, EType type, std::vector<SChildInfo> children);
    ~DiscreteSignalConverter() override;

    void ConvertValue(int32_t value);
    virtual bool ConnectInput(DeclarativeUI::Signals* source, const std::string& signalName);
    virtual bool ConnectOutput(DeclarativeUI::Slots* target, const std::string& slotName);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    bool RegisterSignalImpl(const std::string&) override { return false; }
    bool RegisterSlotImpl(const std::string&) override { return false; }

    EType GetType() const { return mType; }
    const std::vector<SChildInfo>& GetChildren() const { return mChildren; }

protected:
    // Emits the entry's value on the type's signal (the entry must exist).
    void Emit(const SChildInfo& entry);
    void EmitIntInt(int32_t a, int32_t b) { mIntIntChanged(a, b); }
    void SetChildren(std::vector<SChildInfo> children) { mChildren = std::move(children); }

private:
    void ChangeChild(int32_t index, const char* what, const std::function<void(SChildInfo&)>& change);

    static constexpr int32_t kMaxDepth = 32;
    EType mType;
    std::vector<SChildInfo> mChildren;
    int32_t mDepth = 0;
    boost::signals2::signal<void(int, int)> mIntIntChanged;
    boost::signals2::signal<void(const std::string&, int)> mStringIntChanged;
    boost::signals2::signal<void(const std::string&)> mStringChanged;
    boost::signals2::signal<void(const std::string&)> mColorChanged;
    boost::signals2::signal<void(int)> mIntChanged;
};

// Emits the entry "constant" to its target as soon as it is wired.
class DiscreteConstantConverter : public DiscreteSignalConverter
{
public:
    static DiscreteConstantConverter* Create(xml_tools::Node* element, const std::string& name, SShared& shared);

    DiscreteConstantConverter(const std::string& name, EType type, std::vector<SChildInfo> children, int32_t constant)
        : DiscreteSignalConverter(name, type, std::move(children)), mConstant(constant)
    {
    }
    bool ConnectOutput(DeclarativeUI::Slots* target, const std::string& slotName) override;

private:
    int32_t mConstant;
};

}  // namespace Quarvin::JuceQuarvinLib
