#pragma once
// Keeps the engine's full modulation matrix in step with the smaller user
// matrix: an engine amount is the sum of the user cells routing its
// (source, destination) pair, 0.5 when none does.

#include "actions/IActionHost.h"
#include "actions/IParamAction.h"
#include "DeclarativeXml/SShared.h"
#include "xml_tools.h"

#include <memory>
#include <string>
#include <vector>

namespace Quarvin::WrapperLib
{

class ModMatrixManager : public IParamAction
{
public:
    static std::unique_ptr<ModMatrixManager> Create(const xml_tools::Node* element, const std::string& elementName,
                                                    const NameToIdFunction& nameToId, IActionHost* host,
                                                    const JuceQuarvinLib::SShared& shared);

    void OnParamChanged(uint32_t paramId, const ParamValue& value, ParamChangeOrigin origin) override;
    uint32_t GetAmountParamId(int32_t source, int32_t destination) const;

private:
    ModMatrixManager() = default;
    void OnSourceChanged(int32_t row, float value);
    void OnDestChanged(int32_t column, float value);
    void UpdateEngineAmount(uint32_t cellId);
    int32_t Selection(uint32_t selectorId, int32_t count) const;
    float CellDisplayValue(uint32_t id) const;

    IActionHost* mHost = nullptr;
    int32_t mCols = 0;
    int32_t mRows = 0;
    int32_t mEngineSrc = 0;
    int32_t mEngineDest = 0;
    uint32_t mFirstAmount = 0;
    uint32_t mFirstSrc = 0;
    uint32_t mFirstDest = 0;
    uint32_t mFirstCell = 0;
    std::vector<int32_t> mRowSources;
    std::vector<int32_t> mColDests;
    bool mInitialised = false;
};

} // namespace Quarvin::WrapperLib
