#pragma once
// The build context of one declarative interface: constant tables, styles,
// named objects and switches that every XML reader of the build shares.
// Free of GUI types so that readers outside the interface library (the
// parameter actions) can expand their XML with the same tables.

#include "ReadBudget.h"
#include "xml_tools.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Quarvin::WrapperLib
{
class ParamMappingMgr;
}

namespace Quarvin::JuceQuarvinLib
{
class IMidiAssignmentManager;
class ISamplesManager;
class MessageManagerControlled;
class ParamTooltipManager;
class TextTooltipManager;

namespace DeclarativeUI
{
class SmartComponent;
class ISmartComponentListener;
class IParameterControllerGenerator;
class IParamTooltipRegistrar;
}  // namespace DeclarativeUI

// One selectable size of the interface ("90%": image folder and root size).
struct Resolution
{
    std::string name;
    std::string path;
    int32_t width = 0;
    int32_t height = 0;
};

struct SShared
{
    using ParamIdLookup = std::function<uint32_t(const std::string& context, const std::string& name, bool& found)>;

    std::map<std::string, double> numericConstants;
    std::vector<Resolution> resolutions;
    std::string currentResolution;
    float globalScale = 1.0f;
    int32_t slotIndex = 0;
    std::string resourcesFolder;
    std::map<std::string, std::string> stringConstants;
    std::map<std::string, uint32_t> colourConstants;
    std::string skinName;
    std::string sizeName;
    uint32_t sizeParamId = 0xFFFFFFFFu;
    DeclarativeUI::SmartComponent* rootComponent = nullptr;
    MessageManagerControlled* messageManager = nullptr;
    ParamTooltipManager* paramTooltipManager = nullptr;
    // Set by the family that owns the tooltip managers; widget creators register through it.
    DeclarativeUI::IParamTooltipRegistrar* paramTooltipRegistrar = nullptr;
    TextTooltipManager* textTooltipManager = nullptr;
    ISamplesManager* samplesManager = nullptr;
    // The MIDI assignments that widgets' MIDI-learn overlays show.
    IMidiAssignmentManager* midiAssignmentManager = nullptr;
    // The macros and mappings that parameter selectors and the macro panel edit.
    WrapperLib::ParamMappingMgr* mappingManager = nullptr;
    // Plain components stand in for the live ones that need the plug-in.
    bool plainComponents = false;
    std::map<std::string, xml_tools::Node*> predefinedStyles;
    std::map<std::string, DeclarativeUI::SmartComponent*> namedComponents;
    std::map<std::string, DeclarativeUI::ISmartComponentListener*> namedActions;
    DeclarativeUI::IParameterControllerGenerator* generator = nullptr;
    bool recordUsedNames = false;
    std::set<std::string> usedNames;
    ParamIdLookup paramIdLookup;
    bool paramNamesRequired = false;
    // Given to the builder at its creation: an element without a parameter
    // binding then binds parameter 0 instead of none.
    bool missingParamIsZero = false;
    bool hosted = false;
    bool nksHost = false;
    bool standalone = false;
    int32_t hostKind = 0;
    // Geometry readers refuse children that leave their parent when set.
    bool checkBounds = true;
    // Loop passes, array records and includes of one load.
    ReadBudget budget;
};

namespace DeclarativeUI
{
using JuceQuarvinLib::Resolution;
using JuceQuarvinLib::SShared;
}  // namespace DeclarativeUI

}  // namespace Quarvin::JuceQuarvinLib
