#pragma once
// A "multi_sample_memory" element of the interface: the memory of decoded
// samples bound to its path parameters. Not a component; the builder keeps
// it and the sample views find it by its memory index.

#include "DeclarativeUI/IViewControlled.h"
#include "Samples/MultiSampleMemory.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
struct SShared;

class SampleMemoryBinding : public DeclarativeUI::IViewControlled
{
public:
    // Throws CException for a missing attribute, a path parameter that holds
    // no data, or an element without parameters.
    static std::unique_ptr<SampleMemoryBinding> Create(xml_tools::Node* node, const std::string& title,
                                                       SShared& shared, DeclarativeUI::SmartComponent* root);

    SampleMemoryBinding(DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids,
                        const std::vector<std::string>& names, const std::string& title, int64_t memoryIndex,
                        uint64_t maxDurationMs, DeclarativeUI::SmartComponent* root);
    ~SampleMemoryBinding() override;

    MultiSampleMemory& GetMemory() { return *mMemory; }
    void UpdateViewFromModel(uint32_t paramId) override;

private:
    void ShowError(const std::string& title, const std::string& message);

    DeclarativeUI::SmartComponent* mRoot;
    DeclarativeUI::SmartComponent* mPopup = nullptr;
    std::unique_ptr<MultiSampleMemory> mMemory;
};

}  // namespace Quarvin::JuceQuarvinLib
