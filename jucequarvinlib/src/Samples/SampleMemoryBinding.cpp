/*
 * Turns an XML element into a MultiSampleMemory connected to parameter controllers. Create
 * collects the parameters, the memory index and the duration limit from the node and its
 * predefined style; the constructor then wraps controller access and error display in callbacks,
 * through which the memory reaches both. Parameter changes come in through UpdateViewFromModel,
 * and errors go out through ShowError to a popup searched for under the root component.
 */
#include "Samples/SampleMemoryBinding.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/SShared.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Names/WidgetNames.h"
#include "Widgets/MessagePopup.h"

#include "CException.h"

#include <limits>

namespace Quarvin::JuceQuarvinLib
{
using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

std::unique_ptr<SampleMemoryBinding> SampleMemoryBinding::Create(xml_tools::Node* node, const std::string& title,
                                                                 SShared& shared, SmartComponent* root)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParameterAttribute(node, title, shared);
    xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    ThrowRequiredAttributeMissing(Utils::GetAttribute("memory-index", node, style), __FILE__, __LINE__, "memory-index",
                                  title);
    const int32_t index = GetBoundedAttribute<int32_t>("memory-index", node, style, 0, shared.numericConstants,
                                                       std::numeric_limits<int32_t>::max());
    const auto maxDuration = GetBoundedAttribute<uint64_t>(
        "max-duration", node, style, MultiSampleMemory::kDefaultMaxDurationMs, shared.numericConstants,
        std::numeric_limits<uint64_t>::max());
    std::vector<uint32_t> ids = parameters.paramIds;
    std::vector<std::string> names = parameters.paramNames;
    // Without a parameter list the single parameter becomes a list of one, so the constructor has
    // only one form to handle.
    if (ids.empty())
    {
        ids.push_back(parameters.paramId);
        names.push_back(parameters.paramName);
    }
    return std::make_unique<SampleMemoryBinding>(shared.generator, ids, names, title, index, maxDuration, root);
}

SampleMemoryBinding::SampleMemoryBinding(IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids,
                                         const std::vector<std::string>& names, const std::string& title,
                                         int64_t memoryIndex, uint64_t maxDurationMs, SmartComponent* root)
    : IViewControlled(generator, ids, nullptr), mRoot(root)
{
    MultiSampleMemory::Binding binding;
    // Stops at the shorter list, so an id without a name gets no entry in the binding.
    for (std::size_t i = 0; i < ids.size() && i < names.size(); ++i)
        binding.mParameters.emplace_back(names[i], static_cast<int32_t>(ids[i]));
    // The callbacks capture this, so they may be called only while this object exists.
    binding.mIsData = [this](int32_t id) {
        return GetParameterController(static_cast<uint32_t>(id))->IsDataParameter();
    };
    binding.mValueText = [this](int32_t id) {
        return GetParameterController(static_cast<uint32_t>(id))->GetValueDataString();
    };
    binding.mShowMessage = [this](const std::string& heading, const std::string& message) {
        ShowError(heading, message);
    };
    mMemory = std::make_unique<MultiSampleMemory>(title, std::move(binding), memoryIndex, maxDurationMs);
}

SampleMemoryBinding::~SampleMemoryBinding() = default;

void SampleMemoryBinding::UpdateViewFromModel(uint32_t paramId)
{
    // mMemory stays null until the constructor's last statement has run; an update arriving before
    // that is dropped.
    if (mMemory)
        mMemory->UpdateViewFromModel(static_cast<int32_t>(paramId));
}

void SampleMemoryBinding::ShowError(const std::string& title, const std::string& message)
{
    // Searched for at the first error and then kept; a search that found nothing is repeated at
    // the next error.
    if (mPopup == nullptr && mRoot != nullptr)
        mPopup = mRoot->FindChild(Names::Shared::kMessagePopup, true);
    // The cast gives null for a missing popup as well as for a component of another class, and the
    // message is then dropped.
    auto* popup = dynamic_cast<MessagePopup*>(mPopup);
    if (popup == nullptr)
        return;
    popup->Reset();
    popup->SetTitle(title);
    popup->SetMessage(message);
    popup->OpenComponent({});
}

}  // namespace Quarvin::JuceQuarvinLib
