/*
 * Turns the current item of one or two discrete parameters into the typed output of a discrete
 * converter, and writes items back to those parameters through slots. Create builds the object,
 * then BindParameters fills and checks the entries and registers the slots, and only after that is
 * the element wired. A parameter change arrives in UpdateViewFromModel and leaves through
 * ConvertFromParameters; SetParamValue goes the other way. The two directions share
 * mWritingOwnValue, which keeps a write from being echoed on the output while it is still running.
 */
#include "UIActions/DiscreteParamConverter.h"
#include "UIActions/TabMaths.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "CLog.h"
#include "math/SaturatingCast.h"

#include <algorithm>
#include <utility>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;

DiscreteParamConverter* DiscreteParamConverter::Create(xml_tools::Node* element, const std::string& name,
                                                       SShared& shared)
{
    // The order of ids is the order of the bindings: "param" is binding 0 and "param2" binding 1,
    // which decides which int of a pair each one picks.
    std::vector<uint32_t> ids{
        ParametersAttributes::ReadParameter(element, name, element->first_attribute("param"), shared).paramId};
    if (auto* second = element->first_attribute("param2"))
        ids.push_back(ParametersAttributes::ReadParameter(element, name, second, shared).paramId);
    EType type = kString;
    std::vector<SChildInfo> children;
    GetTypeAndChildrenInfo(element, name, shared, type, children);
    auto converter = std::make_unique<DiscreteParamConverter>(name, type, std::move(children), shared.generator, ids);
    // Must come before Wire: the parameter slots and the entries filled in from the parameter do
    // not exist until this has run. The unique_ptr frees the converter if a step throws.
    converter->BindParameters();
    if (const auto* signal = element->first_attribute("signal_on_param_changed"))
        converter->mSignalOnParamChanged =
            xml_tools::GetBoolAttributeWithConstants(signal, "discrete_param_converter", shared.numericConstants);
    Wire(*converter, element, shared);
    return converter.release();
}

DiscreteParamConverter::DiscreteParamConverter(const std::string& name, EType type, std::vector<SChildInfo> children,
                                               IParameterControllerGenerator* generator,
                                               const std::vector<uint32_t>& ids)
    : IViewControlled(generator, ids, nullptr), DiscreteSignalConverter(name, type, std::move(children))
{
}

int32_t DiscreteParamConverter::ItemIndex(float value, int32_t items)
{
    return Tabs::IndexFromValue(value, items);
}

// Item 2 of 5 gives 2 / 4 = 0.5, and ItemIndex takes it back: 0.5 x 5 = 2.5, truncated to 2. A
// single item would divide by zero, hence its own case.
float DiscreteParamConverter::ItemValue(int32_t item, int32_t items)
{
    return items == 1 ? 0.0f : static_cast<float>(item) / static_cast<float>(items - 1);
}

// Zero without a controller, so the range tests in SetParamValue reject the item and nothing is
// written.
int32_t DiscreteParamConverter::ItemsOf(std::size_t binding)
{
    return mBindings[binding].controller ? mBindings[binding].controller->GetNbDiscreteValues() : 0;
}

int32_t DiscreteParamConverter::IndexOf(std::size_t binding)
{
    const auto& controller = mBindings[binding].controller;
    return controller ? ItemIndex(controller->GetValue(), controller->GetNbDiscreteValues()) : 0;
}

void DiscreteParamConverter::BindParameters()
{
    for (const auto& binding : mBindings)
    {
        const int32_t items = CheckDiscreteParameter(binding.paramId);
        // Entries are made up only if the element gave none. With two parameters the first one
        // fills them, so the second finds a non-empty list and is merely checked against it.
        if (GetChildren().empty() && (GetType() == kInt || GetType() == kString))
        {
            const auto& names = GetParameterController(binding.paramId)->GetItemList();
            std::vector<SChildInfo> entries(static_cast<std::size_t>(items));
            for (int32_t i = 0; i < items; ++i)
            {
                auto& entry = entries[static_cast<std::size_t>(i)];
                entry.int1 = i;
                // A list shorter than the item count names the rest by number.
                if (GetType() == kString)
                    entry.text = static_cast<std::size_t>(i) < names.size() ? names[static_cast<std::size_t>(i)]
                                                                            : std::to_string(i);
            }
            SetChildren(std::move(entries));
        }
        CheckDiscreteParameterCount(binding.paramId, static_cast<int32_t>(GetChildren().size()));
    }

    RegisterSlot<void(int)>("SetParamValue", e_void_int,
                            [this](int item) { Guarded("SetParamValue", [&] { SetParamValue(item); }); });
    const int32_t items = ItemsOf(0);
    for (int32_t k = 0; k < items; ++k)
        RegisterSlot<void()>("SetParamValue_" + std::to_string(k), e_void_void,
                             [this, k] { Guarded("SetParamValue", [&] { SetParamValue(k); }); });
    RegisterSlot<void()>("ConvertAndSignalParam", e_void_void,
                         [this] { Guarded("ConvertAndSignalParam", [&] { ConvertFromParameters(); }); });
}

// Logs a std::exception instead of letting it travel back into whoever emitted the signal.
template <typename F>
void DiscreteParamConverter::Guarded(const char* slotName, F&& body)
{
    try
    {
        body();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "DiscreteParamConverter:", __LINE__, " [ ", slotName, " ] ", GetListenerName(),
                  ": ", e.what());
    }
}

void DiscreteParamConverter::ConvertFromParameters()
{
    if (mBindings.size() == 1)
    {
        ConvertValue(IndexOf(0));
        return;
    }
    const int32_t first = IndexOf(0);
    const int32_t second = IndexOf(1);
    const auto& entries = GetChildren();
    if (GetType() != kIntInt || static_cast<std::size_t>(first) >= entries.size() ||
        static_cast<std::size_t>(second) >= entries.size())
        return;
    // With entries (10, 20) and (30, 40), items 0 and 1 emit (10, 40); an ignored entry on either
    // side drops the pair.
    const auto& a = entries[static_cast<std::size_t>(first)];
    const auto& b = entries[static_cast<std::size_t>(second)];
    if (!a.ignore && !b.ignore)
        EmitIntInt(a.int1, b.int2);
}

void DiscreteParamConverter::SetParamValue(int32_t item)
{
    // Puts the flag back on the way out, also after a throw. It restores the former value, not
    // false, so a nested call leaves the outer write still marked.
    struct Restore
    {
        bool& flag;
        bool was;
        ~Restore() { flag = was; }
    } restore{mWritingOwnValue, std::exchange(mWritingOwnValue, true)};
    if (mBindings.size() == 1)
    {
        const int32_t items = ItemsOf(0);
        if (item >= 0 && item < items)
            SetValueOnAll(true, ItemValue(item, items));
        return;
    }
    // Each parameter by its position in the binding, through the view's own
    // write, as the one-parameter kind writes through SetValueOnAll.
    for (std::size_t i = 0; i < mBindings.size(); ++i)
    {
        // The same item goes to both parameters, each tested against its own count, so one may be
        // written while the other is skipped.
        const int32_t items = ItemsOf(i);
        if (item >= 0 && item < items)
            SetValue(GetParamIdFromIdx(static_cast<int32_t>(i)), true, ItemValue(item, items));
    }
}

void DiscreteParamConverter::UpdateViewFromModel(uint32_t)
{
    // "ConvertAndSignalParam" shows an own write when the skin wants it.
    if (mSignalOnParamChanged && !mWritingOwnValue)
        ConvertFromParameters();
}

void DiscreteParamConverter::onAllGUILoaded()
{
    for (const auto& binding : mBindings)
        UpdateViewFromModel(binding.paramId);
}

}  // namespace Quarvin::JuceQuarvinLib
