// MIDI learn as a widget's parameter controller sees it: the press that
// selects the parameter for assignment, and the plug-in's learn state pushed
// into the binding's overlay.
#include "GUI/JucedGuiParamController.h"

#include "DeclarativeUI/IViewControlled.h"

#include "Macros/ParamMappingMgr.h"
#include "Midi/MidiAssignable.h"
#include "VST3/BaseController.h"
#include "VST3/ControllerTables.h"
#include "math/SaturatingCast.h"
#include "CLog.h"

#include <cstring>

namespace Quarvin::WrapperLib
{

// Listens to the plug-in's learn and mapping parameters and turns each change into a state of one
// overlay. It reads the id from its owner at each event instead of keeping a copy, so after a
// rebinding it compares with the new id. Controller, owner and overlay are held by reference and
// must outlive it.
class JucedGuiParamController::MidiLearnFeed : public IParamListener
{
public:
    MidiLearnFeed(BaseController& controller, JucedGuiParamController& owner, JuceQuarvinLib::MidiAssignable& overlay)
        : mController(controller), mOwner(owner), mOverlay(overlay)
    {
        // The ids are looked up once. One that the plug-in does not have stays at -1 and is left
        // out of the registration below.
        mLearnId = controller.GetMidiAssignParamId();
        mAssignmentId = controller.GetMidiAssignmentChangedParamId();
        if (const auto selected = controller.GetReservedInternalParamIdEntry(kReservedCurrentParamIdSelected, 0))
            mSelectedId = static_cast<int32_t>(*selected);
        mMapModeId = controller.GetSpecialParamId(0, kRoleMapAssignModeOn);
        mMapTargetId = controller.GetSpecialParamId(0, kRoleCurrentMapAssignTarget);
        mMacroAssignedId = controller.GetSpecialParamId(0, kRoleMacroAssignedParamIdChanged);
        for (const int32_t id : {mLearnId, mSelectedId, mAssignmentId, mMapModeId, mMapTargetId, mMacroAssignedId})
            if (id != -1)
                controller.RegisterParamListener(static_cast<uint32_t>(id), this);
        // Listening reports changes only, so the overlay is first brought to the present state;
        // otherwise an overlay attached during learn would look idle until the next change.
        mOverlay.SetMidiLearnActive(controller.IsMidiLearnActive());
        UpdateSelection();
        if (mMapModeId != -1)
            if (BaseParameter* mode = controller.FindParameter(static_cast<uint32_t>(mMapModeId)))
                SetMapMode(mode->GetValue().IsFloat() && mode->GetValue().GetFloat() > 0.0f);
    }

    // The macro assign mode: sources and destinations show it; a mapped
    // control with one destination only when that is no macro.
    void SetMapMode(bool on)
    {
        // Take a control whose one destination is a macro: with the mode on, it shows the
        // destination state but not the mapping state. A control with no single destination, or
        // one that is no macro, shows both.
        ParamMappingMgr& mappings = mController.GetParamMappingMgr();
        int32_t destination = -1;
        bool mapping = on;
        if (mappings.GetUniqueMappedDestination(mOwner.mParamId, destination))
            mapping = on && !mappings.IsMappedToMacro(mOwner.mParamId);
        mOverlay.SetMappingModeActive(mapping);
        mOverlay.SetDestinationModeActive(on);
    }

    // In the macro assign mode the selected id is a destination: a mapped
    // control is framed when it stands for that destination alone.
    void UpdateSelection()
    {
        // Outside the map mode the selected id is compared with the owner's own id, inside it with
        // the owner's destination. The mode is read afresh, so the order in which the two changes
        // arrive does not matter for the branch taken.
        const int32_t selected = mController.GetSelectedParamIdForMidiLearn();
        if (!IsMapModeOn())
        {
            mOverlay.SetSelected(selected == static_cast<int32_t>(mOwner.mParamId));
            return;
        }
        ParamMappingMgr& mappings = mController.GetParamMappingMgr();
        int32_t destination = -1;
        const bool unique = mappings.GetUniqueMappedDestination(mOwner.mParamId, destination);
        // Say the owner's only destination is 40 and 40 is selected: the owner is framed. If it is
        // mapped to a continuous destination, it must also be the current mapped parameter, so
        // that other controls sharing destination 40 are not framed with it.
        mOverlay.SetSelected(unique && selected != -1 && destination == selected &&
                             (!mappings.IsMappedToContinuous(mOwner.mParamId) ||
                              mappings.GetCurrentMappedParam() == static_cast<int32_t>(mOwner.mParamId)));
    }

    bool IsMapModeOn()
    {
        if (mMapModeId == -1)
            return false;
        // A missing parameter or a data value counts as the mode being off.
        BaseParameter* mode = mController.FindParameter(static_cast<uint32_t>(mMapModeId));
        return mode != nullptr && mode->GetValue().IsFloat() && mode->GetValue().GetFloat() > 0.0f;
    }

    // One callback serves all the registered ids, and the first match ends the chain. The map
    // target is compared in 64 bits against the unsigned id, so a negative target matches no
    // parameter. Records of the wrong type or too short are ignored and leave the overlay as it
    // was.
    void OnParamChanged(uint32_t paramId, const ParamValue& value, ParamChangeOrigin) override
    {
        // Ids with the top bit set turn negative here: 0x80000005 becomes -2147483643. The owner's
        // id goes through the same cast before most comparisons, so equal ids stay equal.
        const auto id = static_cast<int32_t>(paramId);
        if (id == mLearnId)
            mOverlay.SetMidiLearnActive(value.IsFloat() && value.GetFloat() > 0.0f);
        else if (id == mSelectedId)
            UpdateSelection();
        else if (id == mMapModeId)
            SetMapMode(value.IsFloat() && value.GetFloat() > 0.0f);
        else if (id == mMapTargetId && value.IsFloat())
            mOverlay.SetMappingTarget(SaturatingCast<int64_t>(value.GetFloat(), -1) ==
                                      static_cast<int64_t>(mOwner.mParamId));
        else if (int32_t record[2]; id == mMacroAssignedId && ReadRecord(value, record, "MacroAssignedParamIdChanged", 8))
        {
            // -1 clears the mark on every overlay, whatever the second integer says. A record for
            // another parameter changes nothing here.
            if (record[0] == -1)
                mOverlay.SetAssignedToSource(false);
            else if (record[0] == static_cast<int32_t>(mOwner.mParamId))
                mOverlay.SetAssignedToSource(record[1] != 0);
        }
        else if (int32_t assignment[3];
                 id == mAssignmentId && ReadRecord(value, assignment, "ParamIdMidiAssignmentChanged", 24))
        {
            // -1 speaks for every parameter; the widget's macro and a mapped
            // control's sole destination stand for it too.
            const uint32_t macroId = mOwner.mView != nullptr ? mOwner.mView->GetMacroParamId()
                                                             : JuceQuarvinLib::DeclarativeUI::IViewControlled::kNoParam;
            // Filled by the lookup below. With an owner of id 12, a macro 300 and a sole
            // destination 40, records starting with -1, 12, 300 or 40 are taken and one starting
            // with 13 is not.
            int32_t destination = -1;
            if (assignment[0] == -1 || assignment[0] == static_cast<int32_t>(mOwner.mParamId) ||
                (macroId != JuceQuarvinLib::DeclarativeUI::IViewControlled::kNoParam &&
                 assignment[0] == static_cast<int32_t>(macroId)) ||
                (mController.GetParamMappingMgr().GetUniqueMappedDestination(mOwner.mParamId, destination) &&
                 destination != -1 && assignment[0] == destination))
            {
                mOverlay.SetAssignedController(assignment[1], assignment[2]);
                // The controller's raw position shown so far belongs to the old assignment.
                if (mOwner.mView != nullptr)
                    mOwner.mView->SetGhostValue(mOwner.mParamId, -1.0f);
            }
        }
    }

private:
    // A data value's first N integers. A record of another size than the
    // expected one is logged, and read when it holds the integers needed.
    template <std::size_t N>
    bool ReadRecord(const ParamValue& value, int32_t (&record)[N], const char* name, uint32_t expected) const
    {
        // The reader fills the array only on success, so callers may use it only after a true
        // result.
        if (!value.IsData())
            return false;
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        value.GetDataAndSize(data, size);
        if (size != expected)
            CLog::Log("gui", CLog::kError, name, " data value size is wrong for param :", mOwner.mParamId, ", is ",
                      size, " should be :", expected);
        // The size check on the log is a warning; this one decides. An assignment needs 12 bytes:
        // a record of 24 is read for its first three integers, one of 16 is logged and read, one
        // of 8 is logged and refused. The array is taken by reference, so sizeof covers all N
        // integers and not a pointer.
        if (data == nullptr || size < sizeof(record))
            return false;
        // Copying asks nothing of the data's alignment, which a cast to int32_t would.
        std::memcpy(record, data, sizeof(record));
        return true;
    }

    BaseController& mController;
    JucedGuiParamController& mOwner;
    JuceQuarvinLib::MidiAssignable& mOverlay;
    // -1 marks a parameter the plug-in does not have.
    int32_t mLearnId = -1;
    int32_t mSelectedId = -1;
    int32_t mAssignmentId = -1;
    int32_t mMapModeId = -1;
    int32_t mMapTargetId = -1;
    int32_t mMacroAssignedId = -1;
};

// Placed here because MidiLearnFeed is complete in this file.
JucedGuiParamController::~JucedGuiParamController() = default;

bool JucedGuiParamController::HandleMouseDown(bool popupClick, bool learnMode)
{
    // The cast also gives null for a null manager, so this one test covers a missing manager and
    // one of another kind. The functions below rely on the same test.
    auto* controller = dynamic_cast<BaseController*>(mManager);
    if (controller == nullptr)
        return false;
    // Both modes are read before the selection call, so the result describes the state at the
    // moment of the press even if selecting changes it.
    const bool learning = controller->IsMidiLearnActive();
    const bool mapping = controller->GetParamMappingMgr().IsMappingInProgress();
    // Every press is recorded, with neither mode needed.
    controller->SetLastSelectedParameterId(static_cast<int32_t>(mParamId), popupClick, learnMode);
    // The learn switch itself still switches learn off.
    if (learning && IsMidiAssignable() && static_cast<int32_t>(mParamId) != controller->GetMidiAssignParamId())
        return true;
    return mapping && IsMappingSource();
}

bool JucedGuiParamController::SelectForAssignment(bool removeAssignment, bool switchLearn)
{
    auto* controller = dynamic_cast<BaseController*>(mManager);
    if (controller == nullptr)
        return false;
    const uint32_t macroId = mView ? mView->GetMacroParamId() : JuceQuarvinLib::DeclarativeUI::IViewControlled::kNoParam;
    const bool hasMacro = macroId != JuceQuarvinLib::DeclarativeUI::IViewControlled::kNoParam;
    // Stays false when the plug-in has no map mode parameter or its value is not a float.
    bool mapMode = false;
    if (const int32_t modeId = controller->GetSpecialParamId(0, kRoleMapAssignModeOn); modeId != -1)
        if (BaseParameter* mode = controller->FindParameter(static_cast<uint32_t>(modeId)))
            mapMode = mode->GetValue().IsFloat() && mode->GetValue().GetFloat() > 0.0f;
    // A widget with a macro of its own is not a mapping destination itself.
    if (mapMode && hasMacro)
        return false;
    // A widget with a macro is assigned through it: with own id 12 and macro 300, 300 is selected.
    // The refusal above comes first, so a refused press leaves the last selection alone.
    const uint32_t target = hasMacro ? macroId : mParamId;
    controller->SetLastSelectedParameterId(static_cast<int32_t>(target), removeAssignment, switchLearn);
    // Learn is read after the selection here, unlike in HandleMouseDown, so a switch made by that
    // call counts in the answer. The learn switch itself is never claimed.
    if (controller->IsMidiLearnActive())
        return static_cast<int32_t>(mParamId) != controller->GetMidiAssignParamId();
    return mapMode && CanBeMappingDestination();
}

bool JucedGuiParamController::IsSelectedForMidiAssignment() const
{
    auto* controller = dynamic_cast<BaseController*>(mManager);
    return controller != nullptr && controller->IsMidiLearnActive() &&
           controller->GetSelectedParamIdForMidiLearn() == static_cast<int32_t>(mParamId);
}

void JucedGuiParamController::ClearMidiAssignmentSelection()
{
    // Clears the controller's selection whichever parameter holds it, not just this one.
    if (auto* controller = dynamic_cast<BaseController*>(mManager))
        controller->ClearMidiLearnSelection();
}

bool JucedGuiParamController::IsControllerBusy() const
{
    auto* controller = dynamic_cast<BaseController*>(mManager);
    return controller != nullptr && controller->IsBuildingGui();
}

bool JucedGuiParamController::IsMidiAssignable() const
{
    return mDescriptor != nullptr && mDescriptor->HasFlag(kMidiAssignable);
}

bool JucedGuiParamController::IsMappable() const
{
    // Narrower than IsMappingSource, which accepts kMappingParam as well.
    return mDescriptor != nullptr && (mDescriptor->mMappingFlags & kMappable) != 0;
}

bool JucedGuiParamController::StartMidiLearn()
{
    auto* controller = dynamic_cast<BaseController*>(mManager);
    if (controller == nullptr || !IsMidiAssignable())
        return false;
    // Both steps are needed: IsSelectedForMidiAssignment answers true only while learn is active
    // and this parameter is the selected one. A parameter that cannot be assigned leaves learn
    // untouched.
    controller->SetMidiLearnActive(true);
    controller->SelectParameterForMidiLearn(static_cast<int32_t>(mParamId));
    return true;
}

bool JucedGuiParamController::IsMappingSource() const
{
    return mDescriptor != nullptr && (mDescriptor->mMappingFlags & (kMappable | kMappingParam)) != 0;
}

bool JucedGuiParamController::CanBeMappingDestination() const
{
    // The parameter must be automatable and have fewer than two mappings: with mNbMapping at 1 it
    // still qualifies, at 2 it does not.
    return mDescriptor != nullptr && (mDescriptor->mVstFlags & kVstCanAutomate) != 0 && mDescriptor->mNbMapping < 2;
}

bool JucedGuiParamController::IsResetable() const
{
    return mDescriptor != nullptr && mDescriptor->mResetable;
}

void JucedGuiParamController::SetMidiOverlay(JuceQuarvinLib::MidiAssignable* overlay)
{
    // The old feed goes before the new one is made, so two feeds of this binding never listen side
    // by side. A null overlay, or a manager that is no BaseController, leaves it without a feed.
    mMidiLearnFeed.reset();
    auto* controller = dynamic_cast<BaseController*>(mManager);
    if (overlay != nullptr && controller != nullptr)
        mMidiLearnFeed = std::make_shared<MidiLearnFeed>(*controller, *this, *overlay);
}

}  // namespace Quarvin::WrapperLib
