#include "VST3/BaseController.h"

#include "Preset/PresetInstruments.h"
#include "Preset/PresetSysEx.h"
#include "Preset/PresetTables.h"
#include "Samples/ControllerSamples.h"
#include "Samples/SampleExportHelper.h"
#include "Samples/SamplesManager.h"
#include "VST3/ActionsNodeBuilder.h"

#include "CLog.h"
#include "Resources.h"
#include "xml_tools.h"

namespace Quarvin::WrapperLib
{

std::unique_ptr<JuceQuarvinLib::ISysExConverter> BaseController::GetSysExConverter(const std::string& /*file*/)
{
    return nullptr;
}

bool BaseController::GetSampleExportSettings(int32_t instrumentId, SampleExportHelper& settings)
{
    std::optional<uint32_t> slot;
    if (instrumentId == JuceQuarvinLib::kOwnInstrumentId || instrumentId == mSlots[0].mInstrumentId)
        slot = 0;
    else if (instrumentId == mSlots[1].mInstrumentId)
        slot = 1;
    else if (instrumentId == mSlots[2].mInstrumentId)
        slot = 2;
    if (slot)
    {
        const SamplesManager* samples = FindSlotSamplesManager(*this, *slot);
        if (samples == nullptr)
            return false;
        settings = samples->GetExportSettings();
        return true;
    }

    std::string path;
    if (!Resources::GetInstance()->FindFile(JuceQuarvinLib::GetInstrumentNameFromId(instrumentId) + "_actions.xml",
                                            path, false))
        return false;
    try
    {
        std::unique_ptr<xml_tools::XmlFileDocument> document;
        if (!xml_tools::LoadXmlFile(path, document) || document == nullptr)
            return false;
        xml_tools::Node* rootnode = document->document.first_node("rootnode");
        xml_tools::Node* samplesNode = rootnode != nullptr ? rootnode->first_node("samplesmanager") : nullptr;
        if (samplesNode == nullptr)
            return false;
        const ActionsFileScope scope(path);
        settings = SampleExportHelper::GetSampleExportHelperFromXML(samplesNode, instrumentId);
        return true;
    }
    catch (const std::exception& e)
    {
        CLog::Log("description", CLog::kError, "[XML] Error on parse file ", path, " : ", e.what());
    }
    catch (...)
    {
        CLog::Log("description", CLog::kError, "[XML] Error on parse file ", path);
    }
    return false;
}

} // namespace Quarvin::WrapperLib
