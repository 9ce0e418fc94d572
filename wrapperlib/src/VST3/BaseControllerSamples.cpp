/*
 * Finds the sample export settings of an instrument given by id. An instrument held in one of the
 * three slots answers from its live samples manager; another one is looked up by name and its
 * samples node parsed from file. Both ways end in the same bool, and a parse that throws is logged
 * and becomes false.
 */
#include "VST3/BaseController.h"

#include "Preset/PresetInstruments.h"
#include "Preset/PresetSysEx.h"
#include "Preset/PresetTables.h"
#include "Samples/ControllerSamples.h"
#include "Samples/SampleExportHelper.h"
#include "Samples/SamplesManager.h"
#include "VST3/ActionsNodeBuilder.h"

#include "CLog.h"

namespace Quarvin::WrapperLib
{

// The base class converts no file: callers get null whatever the name and must check for it.
std::unique_ptr<JuceQuarvinLib::ISysExConverter> BaseController::GetSysExConverter(const std::string& /*file*/)
{
    return nullptr;
}

bool BaseController::GetSampleExportSettings(int32_t instrumentId, SampleExportHelper& settings)
{
    std::optional<uint32_t> slot;
    // The first match wins: with the same instrument in slots 1 and 2, slot 1 answers.
    if (instrumentId == JuceQuarvinLib::kOwnInstrumentId || instrumentId == mSlots[0].mInstrumentId)
        slot = 0;
    else if (instrumentId == mSlots[1].mInstrumentId)
        slot = 1;
    else if (instrumentId == mSlots[2].mInstrumentId)
        slot = 2;
    if (slot)
    {
        const SamplesManager* samples = FindSlotSamplesManager(*this, *slot);
        // A matched slot without a samples manager ends the search here; the file is not tried
        // instead.
        if (samples == nullptr)
            return false;
        settings = samples->GetExportSettings();
        return true;
    }

    const InstrumentSamplesNode found =
        ReadInstrumentSamplesNode(JuceQuarvinLib::GetInstrumentNameFromId(instrumentId));
    // Only an unreadable file with an error text is logged; any other missing node gives false
    // silently.
    if (found.fault == InstrumentSamplesNode::Fault::kUnreadable && !found.error.empty())
        CLog::Log("description", CLog::kError, "[XML] Error on parse file ", found.path, " : ", found.error);
    if (found.node == nullptr)
        return false;
    try
    {
        const ActionsFileScope scope(found.path);
        settings = SampleExportHelper::GetSampleExportHelperFromXML(found.node, instrumentId);
        return true;
    }
    catch (const std::exception& e)
    {
        CLog::Log("description", CLog::kError, "[XML] Error on parse file ", found.path, " : ", e.what());
    }
    catch (...)
    {
        CLog::Log("description", CLog::kError, "[XML] Error on parse file ", found.path);
    }
    return false;
}

} // namespace Quarvin::WrapperLib
