/*
 * Shows a sequencer as a grid of rows by steps and lets the mouse edit its notes, with the grid,
 * its per-step values, the track lengths and the playback position bound to parameters by role.
 * Create reads the XML attributes, builds the roll and then refreshes it. Parameter changes enter
 * mModel through UpdateViewFromModel; mouse handlers and registered slots change mModel and write
 * whole blocks back to the parameters. Signals report the cell being edited to other controls,
 * which answer through the slots. Painting reads mModel and the look, so a change shows after a
 * repaint.
 */
#include "UISpecial/PianoRoll/PianoRoll.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include "CException.h"
#include "CLog.h"
#include "xml_tools.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace Quarvin::JuceQuarvinLib::Special
{

namespace Utils = UIBuilderUtils;
using namespace DeclarativeUI;

namespace
{
constexpr const char* kRollSource = "jucequarvinlib/src/widgets/PianoRoll";

// Data parameters take raw bytes, so the floats are copied as they lie in memory: 4 rows of 32
// steps are 128 floats, or 512 bytes.
std::vector<uint8_t> RollBytesOf(const std::vector<float>& values)
{
    std::vector<uint8_t> bytes(values.size() * sizeof(float));
    // An empty vector may return a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty())
        std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// Far more than a sequencer shows; each grid holds rows x steps floats.
constexpr uint32_t kMaxRollRows = 1024;
constexpr uint32_t kMaxRollSteps = 4096;
// Tighter than the two limits together: 1024 rows leave room for 1024 steps, and 4096 steps for
// 256 rows.
constexpr uint64_t kMaxRollCells = uint64_t{1} << 20;

// Before anything is allocated for the grid.
void CheckRollSize(uint32_t rows, uint32_t steps)
{
    // Throws on every call, so the code after a failed check does not run.
    const auto tooBig = [](const std::string& what, uint64_t value, uint64_t max) {
        throw CException("Piano Roll : " + what + " too big: " + std::to_string(value) + " (max " +
                             std::to_string(max) + ")",
                         kRollSource, __LINE__);
    };
    if (rows > kMaxRollRows)
        tooBig("rows-count", rows, kMaxRollRows);
    if (steps > kMaxRollSteps)
        tooBig("steps-count", steps, kMaxRollSteps);
    // Both factors have passed their own limits here, so the product is at most 4194304.
    const uint64_t cells = static_cast<uint64_t>(rows) * steps;
    if (cells > kMaxRollCells)
        tooBig("rows-count x steps-count", cells, kMaxRollCells);
}

// Called from the constructor's initialiser list, so a size over the limits throws before mModel
// is built.
SPianoRollSettings RollInitialSettings(uint32_t rows, uint32_t steps, bool edit)
{
    CheckRollSize(rows, steps);
    SPianoRollSettings settings;
    settings.rows = rows;
    settings.steps = steps;
    settings.edit = edit;
    // The cap keeps the conversion from unsigned to int in range. Create replaces this default
    // with the attribute "max-steps-per-column".
    settings.maxStepsPerColumn = static_cast<int>(std::min<uint32_t>(rows, 2147483647u));
    return settings;
}

// Reads a parameter value as a switch: 0.5 and above is on, while 0.49, NaN and the infinities are
// off.
bool RollFlagOf(float v)
{
    return std::isfinite(v) && v >= 0.5f;
}
}  // namespace

// The position of a name is the number of its Role, since this list is indexed by Role for error
// and log texts. Reordering one without the other would bind parameters to the wrong role.
const std::vector<std::string>& PianoRoll::RoleNames()
{
    static const std::vector<std::string> names = {
        "IsRunning",          "PositionPointerCurrentStep", "PositionPointerInStep", "SequencerState",
        "SequencerParam1State", "SequencerParam2State",     "TrackLength",           "SequencerPolyrhythm",
        "OnOff"};
    return names;
}

// Checks the bound parameters before anything is registered, and throws if a mandatory one is
// absent or a block has the wrong size. The model starts from neutral values; parameter values
// arrive later, when Create refreshes them.
PianoRoll::PianoRoll(const std::string& name, IParameterControllerGenerator* generator,
                     const std::vector<uint32_t>& ids, const std::vector<std::string>& names, uint32_t rows,
                     uint32_t steps, bool edit)
    : SmartComponent(name),
      IViewControlledWithParamList(generator, this, kRoleCount, RoleNames(), ids, names),
      mModel(RollInitialSettings(rows, steps, edit))
{
    // Runs before the sizes are checked, so that an absent parameter is reported as such and not
    // as a size error.
    for (Role role : {kIsRunning, kCurrentStep, kInStep, kState})
        if (!IsBound(role))
            throw CException("Piano Roll : unable to find mandatory parameter(s) : IsRunning, "
                             "PositionPointerCurrentStep, PositionPointerInStep, SequencerState",
                             kRollSource, __LINE__);
    // The note grid is mandatory by now; the two value grids may be unbound and then stay empty.
    for (Role role : {kState, kParam1State, kParam2State})
        InitGridParameter(role);
    SPianoRollSettings& settings = mModel.EditableSettings();
    settings.hasParam1 = IsBound(kParam1State);
    settings.hasParam2 = IsBound(kParam2State);
    settings.hasTrackLength = IsBound(kTrackLength);
    if (IsBound(kPolyrhythm))
    {
        // With polyrhythm the rows can differ in length, so a track length parameter has to exist
        // to hold them.
        if (!IsBound(kTrackLength))
            throw CException("Piano Roll Polyrhythm : Parameter TrackLength mandatory", kRollSource, __LINE__);
        // One float of four bytes for each row: 4 rows need 16 bytes. The three parameters below
        // must be blocks of this size, as a single value could not hold a separate length or
        // position for each row.
        const std::size_t expected = static_cast<std::size_t>(rows) * 4u;
        const std::pair<Role, const char*> perRow[] = {{kTrackLength, "TrackLength"},
                                                       {kCurrentStep, "PositionPointerCurrentStep"},
                                                       {kInStep, "PositionPointerInStep"}};
        for (const auto& [role, roleName] : perRow)
        {
            IParameterController* controller = Controller(role);
            if (controller == nullptr || controller->GetDataSize() != expected)
                throw CException(std::string("Piano Roll : Parameter ") + roleName + " expected size is " +
                                     std::to_string(expected),
                                 kRollSource, __LINE__);
        }
    }
    // One entry per row, which PaintSmartComponent relies on when it indexes these by row. Until
    // values arrive each track has its full length and the playback position is one step left of
    // the grid.
    mModel.trackLengths.assign(rows, static_cast<float>(steps));
    mModel.currentStep.assign(rows, -1.0f);
    mModel.inStep.assign(rows, 0.0f);
    Initialize();
}

// Cuts the connections first, while the whole object still exists, so no slot stays attached while
// the members are destroyed.
PianoRoll::~PianoRoll()
{
    mNoteOn.disconnect_all_slots();
    mLength.disconnect_all_slots();
    mParam1.disconnect_all_slots();
    mParam2.disconnect_all_slots();
    mStepInfo.disconnect_all_slots();
    mStepChanged.disconnect_all_slots();
}

// Sizes the grid of a role and checks that its parameter's block matches exactly: 4 rows of 32
// steps need 512 bytes. The strict match lets whole blocks be copied in both directions later.
void PianoRoll::InitGridParameter(Role role)
{
    SequencerGrid& grid = role == kState ? mModel.notes : role == kParam1State ? mModel.param1 : mModel.param2;
    if (!IsBound(role))
    {
        // An empty grid marks the role as unused: copyGrid and SendGridToParameters both skip
        // grids that are empty.
        grid = SequencerGrid{};
        return;
    }
    const std::size_t expected = static_cast<std::size_t>(mModel.Rows()) * static_cast<std::size_t>(mModel.Steps()) * 4u;
    IParameterController* controller = Controller(role);
    if (controller == nullptr || controller->GetDataSize() != expected)
        throw CException("Piano Roll : Parameter " + RoleNames()[role] + " expected size is " +
                             std::to_string(expected),
                         kRollSource, __LINE__);
    grid.Reset(static_cast<uint32_t>(mModel.Rows()), static_cast<uint32_t>(mModel.Steps()));
}

// Runs the action of a mouse handler or slot and logs a std::exception in place of letting it
// reach the caller. Nothing is rolled back: model changes made before the throw remain, and the
// steps after it are skipped.
void PianoRoll::Guard(const char* what, const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "PianoRoll ", getName().toStdString(), " ", what, ": ", e.what());
    }
}

// Registers the signals that describe the edited cell and the slots through which other controls
// change it. The slots capture this, so they must not be called after the roll is gone.
void PianoRoll::Initialize()
{
    RegisterSignal("CurrentEditedNoteOn", e_void_int, &mNoteOn);
    RegisterSignal("CurrentEditedLength", e_void_double, &mLength);
    RegisterSignal("CurrentEditedParam1", e_void_double, &mParam1);
    RegisterSignal("CurrentEditedParam2", e_void_double, &mParam2);
    RegisterSignal("CurrentEditedStepInfo", e_void_string, &mStepInfo);
    RegisterSignal("CurrentStepChanged", e_void_int, &mStepChanged);
    RegisterSlot<void(int, float)>("CurrentEditedLengthChanged", e_void_int_float, [this](int, float v) {
        Guard("CurrentEditedLengthChanged", [&] {
            // When the model refuses the length, nothing is sent and nothing is redrawn.
            if (!mModel.SetTargetLength(v))
                return;
            if (IParameterController* controller = Controller(kState))
            {
                // The parameter holds the grid as one block, so a change to a single note sends
                // every cell.
                const auto bytes = RollBytesOf(mModel.notes.cells);
                controller->SetValueData(bytes.data(), bytes.size(), false);
            }
            repaint();
        });
    });
    // Both slots share one body. The lambda copies which, because the loop variable no longer
    // exists when the slot is called.
    for (int which = 1; which <= 2; ++which)
        RegisterSlot<void(int, float)>(
            which == 1 ? "CurrentEditedParam1Changed" : "CurrentEditedParam2Changed", e_void_int_float,
            [this, which](int, float v) {
                Guard("CurrentEditedParamChanged", [&] {
                    const Role role = which == 1 ? kParam1State : kParam2State;
                    // The binding is tested first, so SetTargetParam is not called for a role
                    // without a parameter.
                    if (IsBound(role) && mModel.SetTargetParam(which, v))
                        if (IParameterController* controller = Controller(role))
                        {
                            const auto bytes = RollBytesOf(which == 1 ? mModel.param1.cells : mModel.param2.cells);
                            controller->SetValueData(bytes.data(), bytes.size(), false);
                        }
                    repaint();
                });
            });
    // Here the value comes first and the row second, unlike the slots above, whose int comes
    // first. It sets param1 for a row, not for the edited cell.
    RegisterSlot<void(double, int)>("Param1TrackChanged", e_void_double_int, [this](double v, int row) {
        Guard("Param1TrackChanged", [&] {
            if (!IsBound(kParam1State) || !mModel.SetRowParam1(row, static_cast<float>(v)))
                return;
            if (IParameterController* controller = Controller(kParam1State))
            {
                const auto bytes = RollBytesOf(mModel.param1.cells);
                controller->SetValueData(bytes.data(), bytes.size(), false);
            }
        });
    });
    mHasSignals = true;
}

// Builds a roll from its XML node, taking attributes from the node or its predefined style. Throws
// on bad sizes or parameters, otherwise the caller receives the ownership of the new roll.
PianoRoll* PianoRoll::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const auto& constants = shared.numericConstants;
    const auto readInt = [&](const char* attribute, int32_t fallback, int32_t max = 2147483647) {
        return GetBoundedAttribute<int32_t>(attribute, node, style, fallback, constants, max);
    };
    const int32_t rows = readInt("rows-count", 4, static_cast<int32_t>(kMaxRollRows));
    const int32_t steps = readInt("steps-count", 32, static_cast<int32_t>(kMaxRollSteps));
    // Must come before the casts below, where -1 would turn into 4294967295.
    if (rows < 0 || steps < 0)
        throw CException("Piano Roll : rows-count and steps-count cannot be negative", kRollSource, __LINE__);
    // Adds the limit on the product: 1024 rows by 2048 steps pass one by one, but make 2097152
    // cells and are refused.
    CheckRollSize(static_cast<uint32_t>(rows), static_cast<uint32_t>(steps));
    bool edit = false;
    if (const auto* attribute = Utils::GetAttribute("edit", node, style))
        edit = xml_tools::ParseBool(Utils::AttributeText(attribute), Utils::NodeName(node), "edit");

    std::vector<uint32_t> ids = record.paramIds;
    // A node that names a single parameter gives no list, so its id becomes a list of one.
    if (record.paramId != kNoParam && ids.empty())
        ids.push_back(record.paramId);
    // The unique_ptr owns the roll until the end, so an exception from an attribute below destroys
    // it and leaks nothing.
    auto roll = std::make_unique<PianoRoll>(name, shared.generator, ids, record.paramNames,
                                            static_cast<uint32_t>(rows), static_cast<uint32_t>(steps), edit);

    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    // An absent attribute leaves the field untouched, so the default in the look struct stays in
    // force.
    const auto readColour = [&](const char* attribute, juce::Colour& field) {
        if (const auto* found = Utils::GetAttribute(attribute, node, style))
            field = AColour::GetColourFromAttribute(found, context);
    };
    const auto readFlag = [&](const char* attribute, bool fallback) {
        const auto* found = Utils::GetAttribute(attribute, node, style);
        return found ? xml_tools::GetBoolAttributeWithConstants(found, Utils::NodeName(node), constants) : fallback;
    };
    const auto readFloat = [&](const char* attribute, float fallback) {
        return GetBoundedAttribute<float>(attribute, node, style, fallback, constants,
                                          std::numeric_limits<float>::max());
    };
    SPianoRollLook& look = roll->mLook;
    // A reference into the roll's own model: the assignments below take effect at once, with no
    // step to apply them.
    SPianoRollSettings& settings = roll->mModel.EditableSettings();
    readColour("bg-dark", look.bgDark);
    readColour("bg-light", look.bgLight);
    readColour("col-inactive-color", look.inactive);
    readColour("lines-color", look.lines);
    readColour("steps-color", look.steps);
    readColour("edited-note-color", look.editedNote);
    readColour("track-length-color", look.trackLength);
    readColour("playback-line-color", look.playbackLine);
    settings.enableStepEdit = readFlag("enable-step-edit", true);
    look.showParamInStep = readFlag("show-param-in-step", false);
    settings.showSelectedStep = readFlag("show-selected-step", true);
    look.showParam1AsNote = readFlag("show-param1-as-note", false);
    look.showParam2AsVelocity = readFlag("show-param2-as-velocity", false);
    settings.param1Default = readFloat("param1-default-val", 0.0f);
    settings.param2Default = readFloat("param2-default-val", 0.0f);
    settings.param1Sensitivity = readFloat("param1-sensitivity", 0.004f);
    settings.param2Sensitivity = readFloat("param2-sensitivity", 0.004f);
    look.colourKeyRows = readFlag("color-key-rows", false);
    look.colourKeyRowsOffset = readInt("color-key-rows-offset", 0);
    settings.halfSteps = readFlag("length-in-half-steps", false);
    // Without the attribute the limit is the row count, the same default as in
    // RollInitialSettings.
    settings.maxStepsPerColumn = readInt("max-steps-per-column", rows);

    roll->ReadAttributes(node, name, shared, record, false);
    // Comes after the look and settings are filled, so parameter values meet a model that is
    // already configured.
    roll->RefreshAllParameters();
    return roll.release();
}

// Returns null for an unbound role, so callers test the result or check the binding first.
IParameterController* PianoRoll::Controller(Role role)
{
    const uint32_t id = GetParamIdByName(role);
    return id == kNoParam ? nullptr : GetParameterController(id);
}

bool PianoRoll::IsData(Role role)
{
    IParameterController* controller = Controller(role);
    return controller != nullptr && controller->IsDataParameter();
}

// Fills one value per row from either kind of parameter: a data block has a float for each row, a
// plain parameter has one value that is given to all rows. With signal set, which is used for the
// current step, a change is also announced. Unchanged input returns early, without signal or
// repaint.
void PianoRoll::ReadPerRow(Role role, std::vector<float>& target, bool signal)
{
    IParameterController* controller = Controller(role);
    if (controller == nullptr || target.empty())
        return;
    if (controller->IsDataParameter())
    {
        const std::vector<uint8_t> bytes = controller->GetValueData();
        // A block of another size is logged and dropped, and the rows keep their last values.
        if (bytes.size() != target.size() * sizeof(float))
        {
            CLog::Log("gui", CLog::kWarning, "PianoRoll ", getName().toStdString(), ": block of ",
                      RoleNames()[role], " has ", bytes.size(), " bytes, expected ", target.size() * sizeof(float));
            return;
        }
        // Comparing bytes lets an unchanged NaN count as equal; compared as floats it would differ
        // from itself and cause a repaint on each update.
        if (std::memcmp(bytes.data(), target.data(), bytes.size()) == 0)
            return;
        std::memcpy(target.data(), bytes.data(), bytes.size());
        // One signal speaks for all rows, and it carries the first row's step. The bound is the
        // largest float below 2 to the power 31, so the cast to int cannot overflow; NaN is
        // excluded first because clamp would let it through.
        if (signal && std::isfinite(target.front()))
            mStepChanged(static_cast<int>(std::clamp(target.front(), -2147483520.0f, 2147483520.0f)));
    }
    else
    {
        const float value = controller->GetValue();
        if (!std::isfinite(value))
            return;
        // The current step arrives as a position from 0 to 1 and is scaled to a step index: with
        // 32 steps, 1 gives 31 and 0.5 gives 15.5. The in-step position is kept as it is.
        const float wanted = signal ? static_cast<float>(mModel.Steps() - 1) * value : value;
        if (std::all_of(target.begin(), target.end(), [wanted](float v) { return v == wanted; }))
            return;
        std::fill(target.begin(), target.end(), wanted);
        if (signal)
            mStepChanged(static_cast<int>(std::clamp(wanted, -2147483520.0f, 2147483520.0f)));
    }
    repaint();
}

// Copies a changed parameter into the model. In the switch, break leads to the repaint at the end,
// while continue moves on to the next role without one. The search does not stop at the first
// match, because one parameter may serve several roles.
void PianoRoll::UpdateViewFromModel(uint32_t paramId)
{
    if (paramId == kNoParam)
        return;
    for (std::size_t k = 0; k < kRoleCount; ++k)
    {
        if (GetParamIdByName(k) != paramId)
            continue;
        const Role role = static_cast<Role>(k);
        IParameterController* controller = Controller(role);
        if (controller == nullptr)
            continue;
        // Returns true if the grid took the new block. An unused grid or a block of the wrong size
        // leaves the model as it was, and the caller then skips its repaint.
        const auto copyGrid = [&](SequencerGrid& grid) {
            if (grid.Empty())
                return false;
            if (!grid.CopyFrom(controller->GetValueData()))
            {
                CLog::Log("gui", CLog::kWarning, "PianoRoll ", getName().toStdString(), ": block of ",
                          RoleNames()[role], " ignored, expected ", grid.ByteSize(), " bytes");
                return false;
            }
            return true;
        };
        switch (role)
        {
            case kIsRunning: mModel.running = RollFlagOf(controller->GetValue()); break;
            // ReadPerRow asks for its own repaint when a value has changed, so the one at the end
            // is skipped.
            case kCurrentStep: ReadPerRow(role, mModel.currentStep, true); continue;
            case kInStep: ReadPerRow(role, mModel.inStep, false); continue;
            case kState:
                if (!copyGrid(mModel.notes))
                    continue;
                mModel.SanitiseNotes();
                // The notes have just been replaced, so an edit in progress may point at a note
                // that is no longer there.
                mModel.ClearEdit();
                break;
            case kParam1State:
                if (!copyGrid(mModel.param1))
                    continue;
                break;
            case kParam2State:
                if (!copyGrid(mModel.param2))
                    continue;
                break;
            case kTrackLength:
                if (controller->IsDataParameter())
                {
                    const auto bytes = controller->GetValueData();
                    if (bytes.size() != mModel.trackLengths.size() * sizeof(float))
                    {
                        CLog::Log("gui", CLog::kWarning, "PianoRoll ", getName().toStdString(), ": block of ",
                                  RoleNames()[role], " ignored, expected ",
                                  mModel.trackLengths.size() * sizeof(float), " bytes");
                        continue;
                    }
                    if (!bytes.empty())
                        std::memcpy(mModel.trackLengths.data(), bytes.data(), bytes.size());
                    // The notes are put in order again because the lengths of their tracks have
                    // changed.
                    mModel.SanitiseNotes();
                }
                else
                {
                    // The discrete index counts from 0 and the length from 1: index 15 means 16
                    // steps, applied to all rows.
                    const float length = static_cast<float>(controller->GetDiscreteIndex() + 1);
                    auto& lengths = mModel.trackLengths;
                    if (std::all_of(lengths.begin(), lengths.end(), [length](float v) { return v == length; }))
                        continue;
                    std::fill(lengths.begin(), lengths.end(), length);
                }
                break;
            case kPolyrhythm:
                mModel.polyrhythm = RollFlagOf(controller->GetValue());
                // Without polyrhythm the rows share one length, so separate lengths left from
                // before are made equal before the model is sent out.
                if (!mModel.polyrhythm)
                    mModel.EqualiseTrackLengths();
                SendGridToParameters();
                break;
            case kOnOff: mModel.on = RollFlagOf(controller->GetValue()); break;
            // The loop stops below kRoleCount, so this case is not reached; it completes the
            // switch over the enum.
            case kRoleCount: continue;
        }
        repaint();
    }
}

// Writes notes, per-step values and track lengths back to their parameters, the reverse of
// UpdateViewFromModel. It runs at the end of a mouse gesture and when the polyrhythm parameter
// changes.
void PianoRoll::SendGridToParameters()
{
    // Also protects the call of front() below, which needs at least one row.
    if (mModel.Rows() == 0 || mModel.Steps() == 0)
        return;
    const std::pair<Role, const SequencerGrid*> grids[] = {
        {kState, &mModel.notes}, {kParam1State, &mModel.param1}, {kParam2State, &mModel.param2}};
    for (const auto& [role, grid] : grids)
        if (IParameterController* controller = Controller(role); controller != nullptr && !grid->Empty())
        {
            const auto bytes = RollBytesOf(grid->cells);
            controller->SetValueData(bytes.data(), bytes.size(), false);
        }
    if (!IsBound(kTrackLength))
        return;
    if (IsData(kTrackLength))
    {
        const auto bytes = RollBytesOf(mModel.trackLengths);
        // The controller needs no null test, since IsData is true only when there is one.
        Controller(kTrackLength)->SetValueData(bytes.data(), bytes.size(), false);
    }
    else
    {
        const int steps = mModel.Steps();
        // Reverses the index plus one of UpdateViewFromModel: a length of 17 in 32 steps gives 16
        // / 31, about 0.516. A single step would divide by zero and is sent as 0. The first row
        // stands for all, as the parameter holds one value.
        const float value = steps == 1 ? 0.0f : (mModel.trackLengths.front() - 1.0f) / static_cast<float>(steps - 1);
        SetValue(GetParamIdByName(kTrackLength), false, std::clamp(value, 0.0f, 1.0f));
    }
}

// Tells other controls which cell is being edited and what it holds. The note-on signal comes
// before the length and values, and 0 means there is no note to edit, in which case those are not
// sent.
void PianoRoll::ReportEditedStep()
{
    int row = 0;
    int step = 0;
    mModel.ReportedCell(row, step);
    if (row < 0 || step < 0)
    {
        mNoteOn(0);
        return;
    }
    // Sent for an empty cell too, so the position is known even where there is no note.
    mStepInfo("[" + std::to_string(row) + "," + std::to_string(step) + "]");
    const float length = mModel.notes.At(row, step);
    // Written as a negated test so that a NaN length also counts as no note.
    if (!(length > 0.0f))
    {
        mNoteOn(0);
        return;
    }
    mNoteOn(1);
    // Sent as a fraction of the grid width: a note of 8 steps out of 32 gives 0.25.
    mLength(static_cast<double>(length) / static_cast<double>(mModel.Steps()));
    mParam1(static_cast<double>(mModel.param1.At(row, step)));
    mParam2(static_cast<double>(mModel.param2.At(row, step)));
}

// Reports once on opening, so connected controls do not have to wait for the first mouse event.
void PianoRoll::OpenComponent(const std::string& text)
{
    SmartComponent::OpenComponent(text);
    ReportEditedStep();
}

void PianoRoll::resized()
{
    SmartComponent::resized();
    // Mouse positions reach the model in pixels, so it needs the current size to relate them to
    // cells.
    mModel.SetSize(static_cast<float>(getWidth()), static_cast<float>(getHeight()));
}

juce::MouseCursor::StandardCursorType PianoRoll::CursorOf(HoverZone zone)
{
    switch (zone)
    {
        case HoverZone::kResizeStart: return juce::MouseCursor::LeftEdgeResizeCursor;
        case HoverZone::kResizeEnd: return juce::MouseCursor::RightEdgeResizeCursor;
        case HoverZone::kMove: return juce::MouseCursor::UpDownLeftRightResizeCursor;
        case HoverZone::kTrackLength: return juce::MouseCursor::LeftRightResizeCursor;
        case HoverZone::kEditParam1:
        case HoverZone::kEditParam2: return juce::MouseCursor::UpDownResizeCursor;
        case HoverZone::kNone: break;
    }
    return juce::MouseCursor::NormalCursor;
}

void PianoRoll::mouseMove(const juce::MouseEvent& event)
{
    SmartComponent::mouseMove(event);
    Guard("mouseMove", [&] {
        // The old cell is saved before UpdateHoverZone overwrites it, so that a report is sent
        // when the mouse enters another cell and not on each small move.
        const int row = mModel.edit.hoveredRow;
        const int step = mModel.edit.hoveredStep;
        mModel.UpdateHoverZone(event.position.x, event.position.y, event.mods.isShiftDown());
        setMouseCursor(CursorOf(mModel.edit.zone));
        if (mModel.edit.zone != HoverZone::kNone &&
            (row != mModel.edit.hoveredRow || step != mModel.edit.hoveredStep))
            ReportEditedStep();
    });
}

void PianoRoll::mouseDown(const juce::MouseEvent& event)
{
    // Drops what is left of the last gesture before the base class handles the event, so nothing
    // called from there meets an old edit.
    mModel.ClearEdit();
    SmartComponent::mouseDown(event);
    Guard("mouseDown", [&] {
        mModel.Press(event.position.x, event.position.y);
        repaint();
    });
}

// Passes the model the current position and the one where the button went down, then acts on the
// flags it returns. Parameters are not written here; that waits for mouseUp.
void PianoRoll::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    Guard("mouseDrag", [&] {
        const auto press = event.mouseDownPosition;
        const SDragResult result = mModel.Drag(event.position.x, event.position.y, press.x, press.y,
                                               event.mods.isLeftButtonDown(), event.mods.isPopupMenu());
        // A negative track length means that this drag is not moving one.
        if (result.trackLength >= 0)
            CLog::Log("gui", CLog::kWarning, "[PianoRoll Row ", mModel.edit.row, "]: Moving Track Length to ",
                      result.trackLength);
        if (result.repaint)
            repaint();
        if (result.report)
            ReportEditedStep();
        if (result.repaintAfter)
            repaint();
    });
}

// Ends the gesture: Release must come first, since it completes the edit in the model that is then
// sent to the parameters and reported.
void PianoRoll::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
    Guard("mouseUp", [&] {
        const bool changed =
            mModel.Release(event.mods.isLeftButtonDown(), event.mods.isPopupMenu(), event.mods.isAltDown());
        SendGridToParameters();
        ReportEditedStep();
        if (changed || !mModel.Settings().enableStepEdit)
            repaint();
        // Cleared last, after the report; the next mouseMove works out the zone afresh.
        mModel.edit.zone = HoverZone::kNone;
    });
}

// Turns a velocity into the alpha of the note colour: 0.5 gives 127.5, rounded to 128. Values of 1
// and above are opaque, and zero, negative values and NaN are fully transparent.
juce::Colour PianoRoll::GetNoteColourForVelocity(float velocity) const
{
    uint8_t alpha = 0;
    if (velocity >= 1.0f)
        alpha = 255;
    else if (velocity > 0.0f)
        alpha = static_cast<uint8_t>(std::nearbyint(velocity * 255.0f));
    return mLook.steps.withAlpha(alpha);
}

// Converts a stored param1 value to the whole number shown in the note. A mapping curve gets a
// position limited to 0 to 1; without one the range is linear, so 0.75 between -12 and 12 shows 6.
// With no controller the value is rounded as it is.
int PianoRoll::DisplayValue(float v)
{
    IParameterController* controller = Controller(kParam1State);
    float display = v;
    if (controller != nullptr)
    {
        const MappingTools::PotardMappingVariant& mapping = controller->GetMapping();
        display = mapping.mMappingPtr != nullptr ? mapping.PositionToValue(std::clamp(v, 0.0f, 1.0f))
                                                 : mapping.mMin + (mapping.mMax - mapping.mMin) * v;
    }
    // Must precede the cast, as clamp passes NaN through and converting that to int is undefined.
    if (!std::isfinite(display))
        return 0;
    return static_cast<int>(std::clamp(std::round(display), -2147483520.0f, 2147483520.0f));
}

// Draws one note with its optional text. Unless velocity sets the colour, it uses the one already
// in g, so the caller must select the steps colour before the first note.
void PianoRoll::DrawNote(juce::Graphics& g, const std::string& text, juce::Justification justification, float x,
                         float y, float length, float stepW, float rowH, float velocity)
{
    // Stops a twentieth of a step short to leave a gap before the next note: length 2 with steps
    // of 20 pixels is 39 pixels wide.
    const float w = (length - 0.05f) * stepW;
    if (mLook.showParam2AsVelocity)
        g.setColour(GetNoteColourForVelocity(velocity));
    g.fillRect(juce::Rectangle<float>(x, y + 0.025f * rowH, w, 0.95f * rowH));
    if (mLook.showParamInStep && IsBound(kParam1State))
    {
        const juce::Colour textColour(GetTextColour());
        // A fully transparent text colour is treated as not set and replaced by white.
        g.setColour(textColour.getAlpha() == 0 ? juce::Colours::white : textColour);
        // The font follows the row height within limits: a row of 20 pixels gives 12, and rows
        // above about 23 stay at 14.
        g.setFont(juce::Font(std::clamp(0.6f * rowH, 6.0f, 14.0f)));
        g.drawText(text,
                   juce::Rectangle<int>(static_cast<int>(x + 0.1f * stepW), static_cast<int>(y + 0.025f * rowH),
                                        static_cast<int>(0.8f * w), static_cast<int>(0.95f * rowH)),
                   justification, true);
    }
    // Velocity or text may have changed the colour, so it is restored for the next note.
    g.setColour(mLook.steps);
}

// Paints from back to front: bands, grid lines, notes, the outline of the edited note, then track
// ends and playback lines, and last the veil of a roll that is off. Moving a part would change
// what covers what.
void PianoRoll::PaintSmartComponent(juce::Graphics& g)
{
    SmartComponent::PaintSmartComponent(g);
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    const int R = mModel.Rows();
    const int S = mModel.Steps();
    // Leaves before the divisions by the row and step counts below.
    if (R <= 0 || S <= 0)
        return;
    const float rowH = H / static_cast<float>(R);
    const float stepW = W / static_cast<float>(S);

    if (S >= 4)
    {
        // One band for each four steps, in alternating colours: 32 steps make 8 bands, each an
        // eighth of the width.
        const int beats = S / 4;
        const float G = W / static_cast<float>(beats);
        for (int b = 0; b < beats; ++b)
            for (int r = 0; r < R; ++r)
            {
                juce::Colour colour = b % 2 == 0 ? mLook.bgDark : mLook.bgLight;
                // Rows that match black keys are darkened to five sixths, so a channel of 200
                // becomes 166; the alpha is kept.
                if (mLook.colourKeyRows && PianoRollModel::IsBlackKeyRow(r, mLook.colourKeyRowsOffset))
                    colour = juce::Colour(static_cast<uint8_t>(colour.getRed() * 0.8333333f),
                                          static_cast<uint8_t>(colour.getGreen() * 0.8333333f),
                                          static_cast<uint8_t>(colour.getBlue() * 0.8333333f), colour.getAlpha());
                g.setColour(colour);
                g.fillRect(juce::Rectangle<float>(static_cast<float>(b) * G, static_cast<float>(r) * rowH, G, rowH));
            }
    }
    g.setColour(mLook.lines);
    if (H > 0.0f)
        for (int s = 0; s < S; ++s)
            g.fillRect(juce::Rectangle<float>(std::trunc(static_cast<float>(s) * W / static_cast<float>(S) + 0.5f),
                                              0.0f, 1.0f, H));
    if (W > 0.0f)
        for (int r = 0; r < R; ++r)
            g.fillRect(juce::Rectangle<float>(0.0f, std::trunc(static_cast<float>(r) * H / static_cast<float>(R) + 0.5f),
                                              W, 1.0f));

    g.setColour(mLook.steps);
    const bool withText = mLook.showParamInStep && IsBound(kParam1State);
    for (int r = 0; r < R; ++r)
        for (int s = 0; s < S; ++s)
        {
            const float length = mModel.notes.At(r, s);
            if (!(length > 0.0f))
                continue;
            const float x = static_cast<float>(s) * W / static_cast<float>(S);
            const float y = static_cast<float>(r) * H / static_cast<float>(R);
            // The stored velocity is read only when text is shown; otherwise notes are drawn at
            // full strength.
            const float velocity = IsBound(kParam2State) && withText ? mModel.param2.At(r, s) : 1.0f;
            if (!withText)
            {
                DrawNote(g, {}, juce::Justification::centred, x, y, length, stepW, rowH, 1.0f);
                continue;
            }
            const float v = mModel.param1.At(r, s);
            if (mLook.showParam1AsNote)
            {
                const float scaled = v * 127.0f;
                // Adding a half away from zero makes the later truncation round to the nearest
                // note: 0.5 gives 63.5, then 64.
                const float rounded = scaled >= 0.0f ? scaled + 0.5f : scaled - 0.5f;
                // Limited before the cast so that a huge value cannot overflow; a value that is
                // not finite becomes -1, which the clamp below turns into note 0.
                const int index = std::isfinite(rounded) ? static_cast<int>(std::clamp(rounded, -1.0f, 128.0f)) : -1;
                DrawNote(g, PianoRollModel::NoteName(std::clamp(index, 0, GetMaxNoteIndex())),
                         juce::Justification::topLeft, x, y, length, stepW, rowH, velocity);
                continue;
            }
            const int display = DisplayValue(v);
            if (display == 0)
                continue;
            DrawNote(g, std::to_string(display), juce::Justification::centred, x, y, length, stepW, rowH, velocity);
        }

    const EditedNote& edit = mModel.edit;
    if (mModel.Settings().enableStepEdit && edit.length > 0.0f)
    {
        // The outline shows where the dragged note would land, held inside the grid: row 3 moved
        // down by 2 in a grid of 4 rows stays at row 3.
        const int row = std::clamp(edit.row + edit.rowOffset, 0, R - 1);
        const int step = std::clamp(edit.step + edit.stepOffset, 0, S - 1);
        g.setColour(mLook.editedNote);
        g.drawRect(juce::Rectangle<float>(W * static_cast<float>(step) / static_cast<float>(S),
                                          H * static_cast<float>(row) / static_cast<float>(R) + 0.025f * rowH,
                                          (edit.length - 0.05f) * stepW, 0.95f * rowH),
                   1.0f);
    }
    for (int r = 0; r < R; ++r)
    {
        const float y0 = static_cast<float>(r) * rowH;
        const float y1 = static_cast<float>(r + 1) * rowH;
        const float lengthPixels = mModel.trackLengths[static_cast<std::size_t>(r)] * stepW;
        // A length that is not finite is treated as the full width, which keeps the coordinates
        // usable.
        float e = std::isfinite(lengthPixels) ? std::trunc(std::clamp(lengthPixels, -1.0f, W)) : W;
        // Moves the mark of a full-length track one pixel in, or it would fall outside: at a width
        // of 320 it is drawn at 319.
        if (e == W)
            e -= 1.0f;
        if (y0 < y1)
        {
            g.setColour(mLook.trackLength);
            g.fillRect(juce::Rectangle<float>(e, y0, 1.0f, y1 - y0));
        }
        g.setColour(mLook.inactive);
        // Covers the steps past the track's end: with width 320 and the mark at 160 it starts at
        // 161 and is 159 wide. For a full-length track the width comes to 0.
        g.fillRect(juce::Rectangle<float>(e + 1.0f, y0, (W - 1.0f) - e, rowH));
        const float current = mModel.currentStep[static_cast<std::size_t>(r)];
        const float inStep = mModel.inStep[static_cast<std::size_t>(r)];
        if (mModel.running && y0 < y1 && std::isfinite(current) && std::isfinite(inStep))
        {
            // The step's start is rounded like the grid lines and the in-step part is added: step
            // 4 of 32 at width 320 with 0.5 gives 40 + 5 = 45.
            const float x = std::trunc(current * W / static_cast<float>(S) + 0.5f) + std::trunc(inStep * stepW);
            g.setColour(mLook.playbackLine);
            g.fillRect(juce::Rectangle<float>(x, y0, 1.0f, y1 - y0));
        }
    }
    // Drawn over everything else, so the whole roll looks inactive while its notes remain in the
    // model.
    if (!mModel.on)
    {
        g.setColour(mLook.inactive);
        g.fillRect(juce::Rectangle<float>(0.0f, 0.0f, W, H));
    }
}

}  // namespace Quarvin::JuceQuarvinLib::Special
