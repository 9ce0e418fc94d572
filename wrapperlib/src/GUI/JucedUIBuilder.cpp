/*
 * Supplies what the generic interface builder lacks for this plug-in: its element families, a few
 * custom nodes, and the link between widgets and parameters. Names from the interface description
 * become ids through GetParamIdFromName, and an id leads back to its descriptor through
 * DescriptorOf when a controller is created or rebound. Both directions share one layout: slot
 * times 1000000 plus an index, with the top bit marking internal parameters. It also writes the
 * parameter list as text and sizes the root from the chosen resolution.
 */
#include "GUI/JucedUIBuilder.h"

#include "Browser/RegisterUIBrowser.h"
#include "Playlists/RegisterUIPlaylists.h"
#include "Projects/RegisterUIProjects.h"
#include "UIActions/RegisterUIActions.h"
#include "UIControls/RegisterUIControls.h"
#include "UIMeters/RegisterUIMeters.h"
#include "UISliders/RegisterUISliders.h"
#include "UISamples/RegisterUISamples.h"
#include "UISpecial/RegisterUISpecial.h"
#include "UIMidiViews/RegisterUIMidiViews.h"
#include "UIMidiViews/Macros/MacroContentPanel.h"
#include "UIMidiViews/Macros/ParamSelector.h"
#include "UICurves/RegisterUICurves.h"
#include "UIEffects/RegisterUIEffects.h"
#include "Tutorials/RegisterTutorials.h"
#include "Tutorials/TutorialAction.h"
#include "VST3/ControllerTables.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "SoundStore/RegisterUIStore.h"
#include "SoundDesign/RegisterUISoundDesign.h"
#include "UICurves/Velocity/VelocityProfiles.h"

#include "GUI/EditorZoom.h"
#include "GUI/JucedGuiParamController.h"
#include "GUI/JucedViewComp.h"
#include "Params/ParameterDescriptors.h"
#include "Preset/UserDataFolder.h"

#include "Interfaces/IParamManager.h"
#include "Params/BaseParameter.h"

#include "CException.h"
#include "CLog.h"
#include "PathUtils.h"

#include <algorithm>
#include <fstream>
#include <iomanip>
#include <locale>

namespace Quarvin::WrapperLib
{

namespace DUI = JuceQuarvinLib::DeclarativeUI;

JucedUIBuilder::JucedUIBuilder(JuceQuarvinLib::IPresetManager* presetManager,
                               JuceQuarvinLib::IMidiAssignmentManager* midiManager, DUI::SmartComponent* root,
                               int32_t slotIndex, IParamManager* paramManager,
                               const InstrumentParamDescProxy* descriptors)
    : UIBuilder(presetManager, midiManager, root, slotIndex), mParamManager(paramManager), mDescriptors(descriptors)
{
    // The registrations run for each builder constructed, so they have to bear being repeated.
    JuceQuarvinLib::Actions::RegisterUIActions();
    JuceQuarvinLib::Controls::RegisterUIControls();
    JuceQuarvinLib::Sliders::RegisterUISliders();
    JuceQuarvinLib::Samples::RegisterUISamples();
    JuceQuarvinLib::Special::RegisterUISpecial();
    JuceQuarvinLib::MidiViews::RegisterUIMidiViews();
    JuceQuarvinLib::Curves::RegisterUICurves();
    // User velocity profiles live beside the user's presets.
    if (const std::string data = JuceQuarvinLib::GetUserDataFolder(); !data.empty())
        JuceQuarvinLib::VelocityProfiles::SetUserFolder(data + "/vel_profiles/User");
    JuceQuarvinLib::Meters::RegisterUIMeters();
    JuceQuarvinLib::Browser::RegisterUIBrowser();
    JuceQuarvinLib::Playlists::RegisterUIPlaylists();
    JuceQuarvinLib::RegisterUIProjects();
    JuceQuarvinLib::Effects::RegisterUIEffects();
    JuceQuarvinLib::SoundStore::RegisterUIStore();
    JuceQuarvinLib::Tutorials::RegisterTutorials();
    JuceQuarvinLib::SoundDesignManager::RegisterUISoundDesign();
}

DUI::SmartComponent* JucedUIBuilder::BuildCustomComponent(xml_tools::Node* node, const std::string& title)
{
    // Only the node's name is tested. Null covers two cases, a name not handled here and a missing
    // mapping manager, and the caller cannot tell them apart.
    const std::string name = JuceQuarvinLib::UIBuilderUtils::NodeName(node);
    // Without the controller's mapping manager there is nothing to bind them to.
    ParamMappingMgr* manager = mShared.mappingManager;
    if (name == "param-selector")
        return manager ? ParamSelector::Create(node, title, *manager, mShared) : nullptr;
    // The panel is created with a plain new and no pointer to it is kept here, so the caller takes
    // charge of it.
    if (name == "macro-content-panel")
        return manager ? new MacroContentPanel(title, *manager) : nullptr;
    return nullptr;
}

DUI::ISmartComponentListener* JucedUIBuilder::BuildCustomAction(xml_tools::Node* node, const std::string& title)
{
    if (JuceQuarvinLib::UIBuilderUtils::NodeName(node) != "tuto_action")
        return nullptr;
    auto* action = JuceQuarvinLib::TutorialAction::Create(node, title, mShared, GetPresetManager(), kProductKind);
    // The builder is given the action as well as the caller, so that later code can reach it
    // through the builder.
    SetTutorialAction(action);
    return action;
}

const ParamDescriptor* JucedUIBuilder::DescriptorOf(uint32_t paramId) const
{
    // Without descriptors every id is unknown. Callers treat null as a parameter that simply has
    // no description.
    if (!mDescriptors)
        return nullptr;
    // The top bit is masked off before dividing, or an internal id would yield a slot in the
    // thousands. For 2000015 the slot is 2.
    const uint32_t slot = (paramId & 0x7FFFFFFFu) / 1000000u;
    // Subtracting from the unmasked id keeps the top bit in the index: 2000015 gives 15, and
    // internal parameter 5 of slot 1 gives 0x80000005, the form in which internal parameters are
    // looked up.
    const uint32_t index = paramId - slot * 1000000u;
    try
    {
        // An id outside the tables ends in an exception, which becomes null here, so an unknown id
        // does not stop the interface from being built.
        return &mDescriptors->GetDescriptor(slot, index);
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

DUI::IParameterController* JucedUIBuilder::CreateParameterController(uint32_t paramId, DUI::SmartComponent* component,
                                                                      DUI::IViewControlled* view)
{
    // The new controller belongs to the caller. Its descriptor may be null, which it accepts.
    return new JucedGuiParamController(mParamManager, paramId, component, view, DescriptorOf(paramId));
}

void JucedUIBuilder::SetParameterControllerId(DUI::IParameterController* controller, uint32_t paramId)
{
    // A controller of another type, or a null one, is passed over silently. The descriptor is
    // looked up anew because the old one describes the old id.
    if (auto* juced = dynamic_cast<JucedGuiParamController*>(controller))
        juced->Rebind(paramId, DescriptorOf(paramId));
}

uint32_t JucedUIBuilder::GetParamIdFromName(const std::string& context, const std::string& name, bool& internal)
{
    const bool internalOnEntry = internal;
    const auto slot = static_cast<uint32_t>(mShared.slotIndex);
    // The value returned for an unknown name when checking is off, unless the lookup changes it.
    uint32_t index = 0xFFFFFFFFu;
    if (mDescriptors && mDescriptors->FindParamIndex(slot, name, index))
    {
        // The index keeps its top bit through the sum: slot 1 with index 0x80000005 gives an id
        // that DescriptorOf splits back into the same pair. This holds as long as slot times
        // 1000000 plus the lower bits does not reach the top bit.
        const uint32_t id = slot * 1000000u + index;
        // The caller's flag is corrected only when checking is on; otherwise it keeps the value it
        // came with.
        if (mBuilderFlags & kCheckFlag)
            internal = (id & 0x80000000u) != 0;
        return id;
    }
    // An unknown name is tolerated without the check flag and stops the build with an exception
    // when it is set. Missing descriptors count as an unknown name.
    if (!(mBuilderFlags & kCheckFlag))
        return index;
    throw CException(std::string(internalOnEntry ? "Internal" : "Vst") + " Parameter (name:" + name +
                         ",idx:" + std::to_string(index) + ") not defined for component " + context,
                     __FILE__, __LINE__);
}

void JucedUIBuilder::WriteParameterInfos(int includeAll)
{
    std::string desktop;
    GetSpecialFolderPath(3, desktop);
    // A list from an earlier run is overwritten, not extended.
    std::ofstream out(desktop + "/param.txt", std::ios::trunc);
    WriteParameterInfos(out, includeAll != 0);
}

void JucedUIBuilder::WriteParameterInfos(std::ostream& out, bool includeAll)
{
    CLog::Log("gui", CLog::kNotice, "Parameters Infos");
    // The classic locale gives a decimal point and no digit grouping whatever the global locale
    // is: 1000000 is not written as 1,000,000. The stream keeps this locale after the call.
    out.imbue(std::locale::classic());
    const auto slot = static_cast<uint32_t>(mShared.slotIndex);
    const auto writeLine = [&](const ParamDescriptor& descriptor, uint32_t id) {
        // Stays 0 when there is no manager or the parameter does not exist, so the line is still
        // written.
        float value = 0.0f;
        if (BaseParameter* param = mParamManager ? mParamManager->GetParamInterface(id) : nullptr)
            value = param->GetValue().GetFloat();
        // The widths are minimums, so a longer name is not cut but pushes the rest to the right.
        // setw lasts for one field only, hence its repetition. The id is written as signed, so
        // internal ones appear negative.
        out << "Param: " << std::setw(20) << descriptor.mName << " - Id:" << std::setw(6)
            << static_cast<int32_t>(id) << " - Val: " << std::setw(6) << value << "\n";
        for (const auto& item : descriptor.GetItems())
            out << " ---- " << item << "\n";
    };
    if (mDescriptors)
    {
        // One handler covers both loops: the first descriptor that throws ends the list, and the
        // lines already written remain.
        try
        {
            for (uint32_t i = 0; i < mDescriptors->GetNbVstParams(slot); ++i)
            {
                const ParamDescriptor& descriptor = mDescriptors->GetDescriptor(slot, i);
                // The filter looks for the text anywhere in the name and applies to this loop
                // alone; internal parameters are listed whatever includeAll says.
                if (!includeAll && descriptor.mName.find("MIDI CC helper ") != std::string::npos)
                    continue;
                writeLine(descriptor, i);
            }
            // Internal parameters are counted from 0 but addressed with the top bit set: the
            // fourth is 0x80000003.
            for (uint32_t i = 0; i < mDescriptors->GetNbInternalParams(slot); ++i)
                writeLine(mDescriptors->GetDescriptor(slot, i | 0x80000000u), i | 0x80000000u);
        }
        catch (const std::exception& e)
        {
            CLog::Log("gui", CLog::kError, "Parameters Infos: ", e.what());
        }
    }
    CLog::Log("gui", CLog::kNotice, "Parameters Infos Done");
}

void JucedUIBuilder::UpdateRootCompSize()
{
    // Only slot 0 with a JucedViewComp as root is scaled here; any other combination keeps the
    // base class's sizing.
    auto* root = dynamic_cast<JucedViewComp*>(mRoot);
    if (mShared.slotIndex != 0 || root == nullptr)
    {
        UIBuilder::UpdateRootCompSize();
        return;
    }
    const auto& list = mShared.resolutions;
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const JuceQuarvinLib::Resolution& r) { return r.name == mShared.currentResolution; });
    // A current resolution that is not in the list leaves the root's size as it is, without a log
    // entry.
    if (it == list.end())
        return;
    // The scale comes from the resolution's name, not from its sizes. Zero and negative
    // percentages are refused because the scale is inverted below.
    int percent = 0;
    if (!ReadPercentage(it->name, percent) || percent <= 0)
    {
        CLog::Log("gui", CLog::kError, "JucedUIBuilder.cpp:", __LINE__, " [ UpdateRootCompSize ] ", "Resolution ",
                  mShared.currentResolution, " Invalid name, should be of type 90% ");
        return;
    }
    const float scale = static_cast<float>(percent) / 100.0f;
    // The listed width and height are those at this scale, so they are divided by it before the
    // root applies it. For a resolution named 50% the scale is 0.5 and both sizes are passed on
    // with a factor of 2.
    root->SetViewScale(scale, EditorZoom::Scaled(it->width, 1.0f / scale), EditorZoom::Scaled(it->height, 1.0f / scale));
}

}  // namespace Quarvin::WrapperLib
