// Loading an instrument into a part slot.
#include "VST3/BaseController.h"
#include "VST3/ControllerActions.h"

#include "CLog.h"
#include "CTiming.h"
#include "PathUtils.h"
#include "Resources.h"
#include "Params/Preferences.h"
#include "xml_tools.h"

#include "QuarvinProcessor/ContentLoader.h"
#include "QuarvinProcessor/PlugInsManager.h"
#include "QuarvinProcessor/ProcessDataManager.h"
#include "QuarvinProcessor/ProcessorDescriptors.h"

#include <cctype>

namespace Quarvin::WrapperLib
{

namespace
{
// The engine processor instance a description file names.
std::string ProcessorInstanceOf(const std::string& path)
{
    std::unique_ptr<xml_tools::XmlFileDocument> document;
    if (!xml_tools::LoadXmlFile(path, document) || document == nullptr)
        return {};
    const xml_tools::Node* root = document->document.first_node("rootnode");
    const xml_tools::Node* processor = root != nullptr ? root->first_node("processor") : nullptr;
    const xml_tools::Attribute* instance = processor != nullptr ? processor->first_attribute("instance") : nullptr;
    return instance != nullptr ? std::string(instance->value(), instance->value_size()) : std::string();
}
} // namespace

// The voice conversion instrument names its analysis switches "Voice" + i + a
// suffix of its own; voice 1's parameter with "Analysis" in it gives it.
std::string BaseController::FindAnalysisSuffix(uint32_t slot) const
{
    static const std::string kVoice = "Voice1";
    const uint32_t count = mParamDescProxy.GetNbVstParams(slot);
    for (uint32_t i = 0; i < count; ++i)
    {
        const std::string& name = mParamDescProxy.GetDescriptor(slot, i).mName;
        if (name.size() > kVoice.size() && name.compare(0, kVoice.size(), kVoice) == 0 &&
            !std::isdigit(static_cast<unsigned char>(name[kVoice.size()])) &&
            name.find("Analysis", kVoice.size()) != std::string::npos)
            return name.substr(kVoice.size());
    }
    return {};
}

bool BaseController::LoadSlotContent(uint32_t slot, int32_t instrumentId, const std::string& instrumentName)
{
    if (slot != 1 && slot != 2)
        return false;
    ControllerSlot& s = mSlots[slot];
    if (instrumentName == s.mInstrumentName && instrumentId == s.mInstrumentId)
    {
        SetSlotActiveParam(slot + 1, instrumentId);
        return true;
    }
    CTiming timing("Preload Engine " + instrumentName, CLog::kNotice, true);
    if (!s.mInstrumentName.empty())
        s.mPreferences->Save();
    if (mPlugInsManager)
        mPlugInsManager->PutProcessorInstanceInSlot(-1, slot, 0);
    s.mInstrumentName = instrumentName;
    mActions->ClearSlot(slot);

    std::string path;
    int32_t tableIndex = -1;
    int32_t processorId = -1;
    if (!instrumentName.empty() && Resources::GetInstance()->FindFile(instrumentName + ".xml", path, true))
    {
        ContentLoader loader(slot, {});
        std::string hostName = mHostName;
        if (loader.LoadOnce(path, &hostName) == 2)
        {
            CLog::Log("param", CLog::kError, "The parameter file '", path, "' has not been parsed correctly");
            return false;
        }
        tableIndex = static_cast<int32_t>(slot);
        processorId = ProcessorDescriptors::GetInstance()->FindByInstanceName(ProcessorInstanceOf(path)).mProcessorId;
    }
    s.mInstrumentId = instrumentId;
    if (!CreateAndAddAllParameters(slot, tableIndex))
        return false;
    s.mAnalysisSuffix = instrumentId == 26 ? FindAnalysisSuffix(slot) : std::string();
    bool bound = true;
    if (!instrumentName.empty())
    {
        try
        {
            CreateAndAddAllParamActions(slot, instrumentName);
        }
        catch (...)
        {
            // Logged with the file name; the part plays without the rest of its actions.
        }
        if (mPlugInsManager && instrumentId != 0)
        {
            if (mProcessDataManager)
                mProcessDataManager->ClearSlotQueues(slot, true);
            bound = mPlugInsManager->PutProcessorInstanceInSlot(processorId, slot, instrumentId);
            bound = SendSlotValuesToEngines(slot) && bound;
            mActions->SelectInstrument(slot);
        }
        s.mPreferences->SetFolder(GetParentFolder(path));
    }
    UpdatePartForwarding(slot);
    SetSlotActiveParam(slot + 1, instrumentId);
    return bound;
}

} // namespace Quarvin::WrapperLib
