/*
 * Edits a multi-point envelope whose points, segment curves and options are bound parameters.
 * SetSpecificAttributes first finds which binding plays which role and builds the index tables
 * that later reads and writes go through. User edits reach the Send and Write methods by way of
 * the base editor, and changes from outside enter through UpdateViewFromModel, which updates the
 * cached arrays, applies the end-point rules and moves the components. Both directions share
 * mPointX, mPointY, mSegmentCurve and mSelectedPoint. Between BeginModelEdit and EndModelEdit the
 * parameters written are collected in mGesture, so each gets one gesture.
 */
#include "UICurves/Mseg/BasicMultiPointEnvelopEditor.h"

#include "UICurves/Mseg/MsegMath.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "Interfaces/IUndoSystem.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "CLog.h"
#include "xml_tools.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

namespace
{

constexpr const char* kBasicSource = "widgets/BasicMultiPointEnvelopEditor";
constexpr int kMaxMsegGridLines = 16384;

// Slots and model callbacks run their work through here so that a std::exception is logged with
// the editor's name and does not travel into the code that raised the signal. The work stops at
// the throw; changes already made stay.
template <typename F>
void GuardedMseg(const std::string& name, const char* what, F&& body)
{
    try
    {
        body();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "BasicMultiPointEnvelopEditor ", name, " ", what, ": ", e.what());
    }
}

bool MsegStartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

bool MsegContains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

// Clicks pass through a segment that cannot bend and reach the component beneath it.
BasicMultiPointEnvelopEditor::NotBendableSegment::NotBendableSegment(const std::string& name,
                                                                     IMultiPointEnvelopeEditor* editor, int index)
    : BendableSegment(name, editor, index)
{
    setInterceptsMouseClicks(false, false);
}

BasicMultiPointEnvelopEditor::BasicMultiPointEnvelopEditor(const std::string& name,
                                                           IParameterControllerGenerator* generator,
                                                           const std::vector<uint32_t>& ids)
    : IMultiPointEnvelopeEditor(name), IViewControlled(generator, ids, this)
{
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
    RegisterSlot<void(int)>("ShowRandom", e_void_int, [this](int value) {
        GuardedMseg(getName().toStdString(), "ShowRandom", [&] {
            const bool show = value != 0;
            if (show == mShowRandomMarkers)
                return;
            mShowRandomMarkers = show;
            RebuildPoints(false);
        });
    });
    RegisterSignal("SendLastPtPosition", e_void_double, &mSendLastPtPosition);
    RegisterSlot<void()>("LastPtPositionAsked", e_void_void, [this] {
        GuardedMseg(getName().toStdString(), "LastPtPositionAsked", [&] { SendLastPointPosition(); });
    });
    // The signal counts editors from 0 while mIndex, read from the "index" attribute, defaults to
    // 1: the editor with index 1 answers to 0.
    RegisterSlot<void(int, int)>("Status", e_void_int_int, [this](int editor, int status) {
        GuardedMseg(getName().toStdString(), "Status", [&] {
            if (editor == mIndex - 1)
                SetStatus(status);
        });
    });
    // Only the column count follows this signal. The second argument is dropped and the rows keep
    // the value from the attributes.
    RegisterSlot<void(double, double)>("SetGridSize", e_void_double_double, [this](double x, double) {
        GuardedMseg(getName().toStdString(), "SetGridSize", [&] {
            mGridSizeX = MsegMath::GridColumnsFromSlot(x);
            repaint();
        });
    });
    RegisterSlot<void()>("ResetEditedPoint", e_void_void, [this] {
        GuardedMseg(getName().toStdString(), "ResetEditedPoint", [&] { SelectPoint(0, true); });
    });
    // While this flag is set, point changes arriving from the model are not copied to the Edited X
    // and Edited Y parameters.
    RegisterSlot<void(int)>("UpdatingParamBlock", e_void_int,
                            [this](int value) { mUpdatingParamBlock = value > 0; });
    SetStatus(kActive);
}

// Incoming slots go first, so no signal can call into an editor that is being torn down. Gestures
// still open are then ended while the bindings exist.
BasicMultiPointEnvelopEditor::~BasicMultiPointEnvelopEditor()
{
    DisconnectAllIncoming();
    EndModelEdit();
    mSendLastPtPosition.disconnect_all_slots();
}

BasicMultiPointEnvelopEditor* BasicMultiPointEnvelopEditor::Create(xml_tools::Node* node, const std::string& name,
                                                                   SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    auto editor = std::make_unique<BasicMultiPointEnvelopEditor>(name, shared.generator, record.paramIds);
    editor->SetSpecificAttributes(record.paramNames, node, shared);
    return editor.release();
}

// ---- Parameter access ----

uint32_t BasicMultiPointEnvelopEditor::IdAt(int position) const
{
    return position < 0 ? kNoParam : GetParamIdFromIdx(position);
}

// Returns the first binding with this id, or -1. kNoParam is rejected up front, otherwise it would
// match any entry that has no parameter.
int BasicMultiPointEnvelopEditor::PositionOf(uint32_t paramId) const
{
    if (paramId == kNoParam)
        return -1;
    for (std::size_t i = 0; i < mBindings.size(); ++i)
        if (mBindings[i].paramId == paramId)
            return static_cast<int>(i);
    return -1;
}

IParameterController* BasicMultiPointEnvelopEditor::ControllerOf(uint32_t paramId)
{
    const int position = PositionOf(paramId);
    return position < 0 ? nullptr : mBindings[static_cast<std::size_t>(position)].controller.get();
}

// A negative position becomes kNoParam and then a null controller. That is why reads and writes of
// an optional role at -1 need no check of their own: they give 0 or do nothing.
IParameterController* BasicMultiPointEnvelopEditor::ControllerAt(int position)
{
    return ControllerOf(IdAt(position));
}

float BasicMultiPointEnvelopEditor::ValueAt(int position)
{
    auto* controller = ControllerAt(position);
    return controller ? MsegMath::Unit(controller->GetValue()) : 0.0f;
}

int BasicMultiPointEnvelopEditor::DiscreteAt(int position)
{
    auto* controller = ControllerAt(position);
    return controller ? controller->GetDiscreteIndex() : 0;
}

// Outside an open model edit each write is a complete gesture of its own. Inside one, the first
// write to a parameter begins its gesture and records the id; later writes only set the value, and
// EndModelEdit ends the gesture once. A drag of many steps is thus a single edit per parameter.
void BasicMultiPointEnvelopEditor::WriteId(uint32_t paramId, float value)
{
    auto* controller = ControllerOf(paramId);
    if (!controller)
        return;
    if (!mEditOpen)
    {
        controller->BeginEdit();
        controller->SetValueFromGui(false, value);
        controller->EndEdit();
        return;
    }
    if (std::find(mGesture.begin(), mGesture.end(), paramId) == mGesture.end())
    {
        controller->BeginEdit();
        mGesture.push_back(paramId);
    }
    controller->SetValueFromGui(false, value);
}

void BasicMultiPointEnvelopEditor::WriteAt(int position, float value)
{
    WriteId(IdAt(position), value);
}

void BasicMultiPointEnvelopEditor::BeginModelEdit()
{
    mEditOpen = true;
}

// The list is taken over and the state reset before any EndEdit call, so a callback that writes
// again opens its own gesture and does not alter the list being walked. Edits are not counted: the
// first call closes them however often BeginModelEdit ran, and a second call finds nothing to do.
void BasicMultiPointEnvelopEditor::EndModelEdit()
{
    const std::vector<uint32_t> open = std::move(mGesture);
    mGesture.clear();
    mEditOpen = false;
    for (const uint32_t id : open)
        if (auto* controller = ControllerOf(id))
            controller->EndEdit();
}

// Times and levels alternate in the table: point 3 has its time at entry 6 and its level at entry
// 7. Points outside the table give -1, which the write and read methods treat as absent.
int BasicMultiPointEnvelopEditor::PositionOfPoint(int i, bool level) const
{
    const auto k = static_cast<std::size_t>(2 * i + (level ? 1 : 0));
    return i >= 0 && k < mPointParamIndices.size() ? mPointParamIndices[k] : -1;
}

float BasicMultiPointEnvelopEditor::PointIndexValue(int i) const
{
    return MsegMath::IndexToValue(i, mMaxPoints);
}

// Copies the selected point to the Edited X and Edited Y parameters; without a selected active
// point they keep their values.
void BasicMultiPointEnvelopEditor::WriteEditedXY()
{
    if (mSelectedPoint < 0 || mSelectedPoint >= mNumPoints)
        return;
    const auto k = static_cast<std::size_t>(mSelectedPoint);
    if (mEditedXParam >= 0)
        WriteAt(mEditedXParam, mPointX[k]);
    if (mEditedYParam >= 0)
        WriteAt(mEditedYParam, mPointY[k]);
}

// ---- Attributes ----

std::vector<std::string> BasicMultiPointEnvelopEditor::ResolveNames(const std::vector<std::string>& given) const
{
    // Names given in the file pair with the bindings; otherwise the parameters' own.
    std::vector<std::string> names(mBindings.size());
    // A list of another length cannot be paired by position, so it is ignored as a whole. A
    // binding that then has no controller keeps an empty name, which matches no role.
    for (std::size_t i = 0; i < mBindings.size(); ++i)
    {
        if (given.size() == mBindings.size())
            names[i] = given[i];
        else if (mBindings[i].controller)
            names[i] = mBindings[i].controller->GetName();
    }
    return names;
}

void BasicMultiPointEnvelopEditor::SetSpecificAttributes(const std::vector<std::string>& givenNames,
                                                         xml_tools::Node* node, SShared& shared)
{
    IMultiPointEnvelopeEditor::SetSpecificAttributes(node, shared);

    const std::vector<std::string> names = ResolveNames(givenNames);
    for (std::size_t position = 0; position < names.size(); ++position)
    {
        const std::string& name = names[position];
        const int p = static_cast<int>(position);
        // The first matching test decides, and most tests look for a part of the name, so their
        // order matters: "Feedback Current Phase Position" satisfies two of them and goes to
        // mFeedbackPhaseParam. If two parameters match one role, the later position replaces the
        // earlier.
        if (name == "EnvelopLastActivePointIndex")
            mLastActivePointParam = p;
        else if (MsegContains(name, "Edited Point"))
            mEditedPointParam = p;
        else if (MsegContains(name, "Edited X"))
            mEditedXParam = p;
        else if (MsegContains(name, "Edited Y"))
            mEditedYParam = p;
        else if (MsegContains(name, "Feedback Current Phase"))
            mFeedbackPhaseParam = p;
        else if (MsegContains(name, "Current Phase Position"))
            mPhasePositionParam = p;
        else if (MsegContains(name, "Bipolar"))
            mBipolarParam = p;
        else if (MsegContains(name, "Added Point"))
            mAddedPointParam = p;
        else if (MsegContains(name, "Removed Point"))
            mRemovedPointParam = p;
        else if (MsegContains(name, "LinkFirstAndLast"))
            mLinkParam = p;
        else if (MsegContains(name, "Scale"))
            mScaleParam = p;
        else if (MsegContains(name, "Snap To Grid"))
            mSnapParam = p;
        else if (MsegStartsWith(name, "RandX") || MsegStartsWith(name, "RandY"))
        {
            // Numbers in names start at 1, table entries at 0. "RandX3" goes to entry 2 * 3 - 2 =
            // 4 and "RandY3" to 5, the pair that GetModelPointRandX and GetModelPointRandY read
            // for point index 2. Numbers beyond mMaxPoints are skipped.
            const int k = std::stoi(name.substr(5));
            if (k < 1 || k > mMaxPoints)
                continue;
            // The table is allocated with the first random parameter, so an empty table means the
            // envelope has none; -1 marks a point without one.
            if (mRandomParamIndices.empty())
                mRandomParamIndices.assign(static_cast<std::size_t>(2 * mMaxPoints), -1);
            mRandomParamIndices[static_cast<std::size_t>(2 * k - (name[4] == 'X' ? 2 : 1))] = p;
        }
    }

    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const std::string nodeName = Utils::NodeName(node);
    const auto& constants = shared.numericConstants;
    const auto find = [&](const char* name) { return Utils::GetAttribute(name, node, style); };
    const auto readBool = [&](const char* name, bool& field) {
        if (const auto* found = find(name))
            field = xml_tools::GetBoolAttribute(found, nodeName);
    };
    const auto colourContext = StyleAttributes::StyleContextOf(shared);
    const auto readColour = [&](const char* name, juce::Colour& field) {
        if (const auto* found = find(name))
            field = AColour::GetColourFromAttribute(found, colourContext);
    };
    const auto readInt = [&](const char* name, int fallback) {
        const auto* found = find(name);
        return found ? Utils::ConvertEvaluated<int>(Utils::EvaluateAttribute(found, constants), name) : fallback;
    };

    mIndex = readInt("index", 1);
    readBool("has-tension", mBendable);
    readColour("display-color", mDisplayColour);
    readColour("hl-color", mHighlightColour);
    // SetStatus overwrites mSegmentColour for the other states, so the configured colour is kept
    // here for the return to kActive.
    mBaseSegmentColour = mSegmentColour;
    readBool("link-first-last", mLinkFirstLast);
    readBool("zero-first-last", mZeroFirstLast);
    readBool("zero-last-y", mZeroLastY);
    readBool("show-random", mShowRandomMarkers);
    readBool("display-grid", mDisplayGrid);
    if (const auto* found = find("magnetism"))
    {
        const double magnetism = Utils::EvaluateAttribute(found, constants);
        if (!std::isfinite(magnetism))
            throw CException("Attribute (magnetism) is not a number", kBasicSource, __LINE__);
        mMagnetism = static_cast<float>(magnetism);
    }
    readBool("display-feedback-line", mDisplayFeedbackLine);
    // A grid size of -1 means no grid in that direction. The attributes are read only when a snap
    // parameter is bound, and then the column count is required while the row count stays
    // optional.
    mGridSizeX = -1;
    mGridSizeY = -1;
    if (mSnapParam >= 0)
    {
        const auto* grid = find("grid-size");
        ThrowRequiredAttributeMissing(grid, kBasicSource, __LINE__, "grid-size");
        mGridSizeX = readInt("grid-size", -1);
        mGridSizeY = readInt("grid-size-y", -1);
    }
    if (const auto* found = find("invert-link-param"))
        mInvertLink = xml_tools::GetBoolAttributeWithConstants(found, nodeName, constants);

    // This has to come after "has-tension" is read, because mBendable decides whether the segment
    // table is filled.
    BuildParameterIndexTables();
}

// Points and curves are found by position, not by name, so the bound list must begin with a time
// and level pair for each possible point, followed by one curve per segment. With mMaxPoints at 8,
// positions 0 to 15 are points and 16 to 22 are segments. Inserting another parameter before them
// would shift every role.
void BasicMultiPointEnvelopEditor::BuildParameterIndexTables()
{
    mPointParamIndices.resize(static_cast<std::size_t>(2 * std::max(mMaxPoints, 0)));
    for (std::size_t i = 0; i < mPointParamIndices.size(); ++i)
        mPointParamIndices[i] = static_cast<int>(i);
    if (mPointParamIndices.size() < 4)
        throw std::logic_error("BasicMultiPointEnvelopEditor needs at least 2 points");
    mSegmentParamIndices.clear();
    if (mBendable)
    {
        for (int i = 0; i < mMaxPoints - 1; ++i)
            mSegmentParamIndices.push_back(2 * mMaxPoints + i);
        if (mSegmentParamIndices.empty())
            throw std::logic_error("BasicMultiPointEnvelopEditor needs at least 1 segment");
    }
}

// ---- Model ----

int BasicMultiPointEnvelopEditor::GetModelPointCount()
{
    // The parameter holds the index of the last active point, so a discrete value of 4 means 5
    // points. Without the parameter the count is 1.
    return DiscreteAt(mLastActivePointParam) + 1;
}

float BasicMultiPointEnvelopEditor::GetModelPointX(int i)
{
    return ValueAt(PositionOfPoint(i, false));
}

float BasicMultiPointEnvelopEditor::GetModelPointY(int i)
{
    return ValueAt(PositionOfPoint(i, true));
}

float BasicMultiPointEnvelopEditor::GetModelSegmentCurve(int i)
{
    // A segment without a curve parameter reports the middle of the 0..1 range.
    if (!mBendable || i < 0 || i >= static_cast<int>(mSegmentParamIndices.size()))
        return 0.5f;
    return ValueAt(mSegmentParamIndices[static_cast<std::size_t>(i)]);
}

float BasicMultiPointEnvelopEditor::GetModelPointRandX(int i)
{
    const auto k = static_cast<std::size_t>(2 * i);
    return i >= 0 && k < mRandomParamIndices.size() ? ValueAt(mRandomParamIndices[k]) : 0.0f;
}

float BasicMultiPointEnvelopEditor::GetModelPointRandY(int i)
{
    const auto k = static_cast<std::size_t>(2 * i + 1);
    return i >= 0 && k < mRandomParamIndices.size() ? ValueAt(mRandomParamIndices[k]) : 0.0f;
}

float BasicMultiPointEnvelopEditor::GetPointXParamValue(uint32_t paramId)
{
    auto* controller = ControllerOf(paramId);
    return controller ? MsegMath::Unit(controller->GetValue()) : 0.0f;
}

float BasicMultiPointEnvelopEditor::GetPointYParamValue(uint32_t paramId)
{
    auto* controller = ControllerOf(paramId);
    return controller ? MsegMath::Unit(controller->GetValue()) : 0.0f;
}

// The time line lies between two insets of this width. Pixel conversion, snapping, the grid and
// the last-point position all use it, so they have to keep the same inset to stay aligned. At a
// width of 40 it is at most 10.
int BasicMultiPointEnvelopEditor::EdgeInsetX()
{
    // The hovered point shows its selection ring; a narrow editor keeps most
    // of its width for the time line.
    return std::clamp(DraggablePoint::Reach(PointSize(), true), 0, std::max(0, getWidth() / 4));
}

// Turns a pixel into a time along the line between the insets. With a width of 220 and an inset of
// 10, pixel 60 gives 50 / 200 = 0.25. The result is not clamped, so a pixel inside the left inset
// is negative unless snapping changes it.
float BasicMultiPointEnvelopEditor::PixelToModelX(int x, int)
{
    const int inset = EdgeInsetX();
    const int width = getWidth() - 2 * inset;
    if (width <= 0)
        return 0.0f;
    x -= inset;
    if (SnapsColumns())
        return MsegMath::SnapCell(static_cast<float>(x), mGridSizeX, static_cast<float>(width), mMagnetism) /
               static_cast<float>(mGridSizeX);
    return static_cast<float>(x) / static_cast<float>(width);
}

// Half a point size is kept free above and below, so that the top and bottom levels show whole
// points. With a height of 110 and a point size of 10, y = 5 is level 1, y = 30 is 0.75 and y =
// 105 is 0.
float BasicMultiPointEnvelopEditor::PixelToModelY(int y)
{
    const int m = PointSize();
    const int range = getHeight() - m;
    if (range <= 0)
        return 0.0f;
    return 1.0f - static_cast<float>(y - m / 2) / static_cast<float>(range);
}

// Reverses PixelToModelX apart from snapping, and truncates to a whole pixel: 0.25 on a line of
// 200 with an inset of 10 gives 60. The limit is mMaxPoints, not mNumPoints, so points beyond the
// active ones can be placed too.
int BasicMultiPointEnvelopEditor::ModelToPixelX(int i)
{
    if (i < 0 || i >= mMaxPoints)
        return 0;
    const int inset = EdgeInsetX();
    return inset + static_cast<int>(static_cast<float>(getWidth() - 2 * inset) *
                                    MsegMath::Unit(mPointX[static_cast<std::size_t>(i)]));
}

int BasicMultiPointEnvelopEditor::ModelToPixelY(int i)
{
    if (i < 0 || i >= mMaxPoints)
        return 0;
    const int m = PointSize();
    const float level = MsegMath::Unit(mPointY[static_cast<std::size_t>(i)]);
    return static_cast<int>(static_cast<float>(m / 2) + static_cast<float>(getHeight() - m) * (1.0f - level));
}

void BasicMultiPointEnvelopEditor::SendPointToModel(int i)
{
    if (i < 0 || i >= mMaxPoints)
        return;
    const auto k = static_cast<std::size_t>(i);
    WriteAt(PositionOfPoint(i, false), mPointX[k]);
    WriteAt(PositionOfPoint(i, true), mPointY[k]);
    // The selected point is mirrored in the Edited X and Edited Y parameters, so they have to
    // follow each write of it.
    if (i == mSelectedPoint)
    {
        if (mEditedXParam >= 0)
            WriteAt(mEditedXParam, mPointX[k]);
        if (mEditedYParam >= 0)
            WriteAt(mEditedYParam, mPointY[k]);
    }
}

void BasicMultiPointEnvelopEditor::SendPointCountToModel()
{
    if (mLastActivePointParam >= 0)
        WriteAt(mLastActivePointParam, PointIndexValue(mNumPoints - 1));
}

void BasicMultiPointEnvelopEditor::SendSegmentCurveToModel(int i)
{
    auto* segment = GetSegment(i);
    if (!segment)
        return;
    const auto k = static_cast<std::size_t>(i);
    // The cached curve is updated even when segments cannot bend; only the parameter write depends
    // on mBendable.
    mSegmentCurve[k] = MsegMath::CurveFromBend(segment->mBend, mMaxTension);
    if (mBendable && k < mSegmentParamIndices.size())
        WriteAt(mSegmentParamIndices[k], mSegmentCurve[k]);
}

void BasicMultiPointEnvelopEditor::SendPointRandomToModel(int i)
{
    const auto k = static_cast<std::size_t>(2 * i);
    if (i < 0 || k + 1 >= mRandomParamIndices.size())
        return;
    if (mRandomParamIndices[k] >= 0)
        WriteAt(mRandomParamIndices[k], mPointRandX[static_cast<std::size_t>(i)]);
    if (mRandomParamIndices[k + 1] >= 0)
        WriteAt(mRandomParamIndices[k + 1], mPointRandY[static_cast<std::size_t>(i)]);
}

void BasicMultiPointEnvelopEditor::SendPointAddedToModel(int i)
{
    // The point is sent counted from 1, so index 2 goes out as 3, unlike the last active point,
    // which is sent as its index.
    if (mAddedPointParam >= 0)
        WriteAt(mAddedPointParam, PointIndexValue(i + 1));
}

void BasicMultiPointEnvelopEditor::SendPointRemovedToModel(int i)
{
    if (mRemovedPointParam >= 0)
        WriteAt(mRemovedPointParam, PointIndexValue(i + 1));
}

// Groups the writes made by the body into one undo step. Only a transaction opened here is ended
// here, and without an undo system the body still runs. An override set on the editor takes
// precedence over the shared system.
void BasicMultiPointEnvelopEditor::RunInTransaction(const std::string& suffix, const std::function<void()>& body)
{
    IUndoSystem* undo = mUndoOverride ? mUndoOverride : GetUndoSystem();
    // A transaction someone else holds open is joined, not closed here.
    const bool opened = undo && !undo->IsGrouping();
    if (opened)
        undo->BeginTransaction(getName().toStdString() + suffix, true);
    body();
    if (opened)
        undo->EndTransaction(false);
}

void BasicMultiPointEnvelopEditor::OnPointAdded(int i)
{
    RunInTransaction(" : Adding Point", [&] { IMultiPointEnvelopeEditor::OnPointAdded(i); });
}

void BasicMultiPointEnvelopEditor::OnPointRemoved(int i)
{
    RunInTransaction(" : Removing Point", [&] { IMultiPointEnvelopeEditor::OnPointRemoved(i); });
}

// Each of these options ties the last point to a fixed place or level, and removing it would hand
// that role to another point.
bool BasicMultiPointEnvelopEditor::CanRemoveLastPoint(int)
{
    return !mConstrainedLastPoint && !mLinkFirstLast && !mZeroFirstLast && !mZeroLastY;
}

// Resets the level only, to 0.5 in bipolar mode and to 0 otherwise; the time stays. Linked ends
// are reset together inside one model edit, so their gestures close at the same time.
void BasicMultiPointEnvelopEditor::OnPointDoubleClicked(DraggablePoint*, int index, const juce::MouseEvent&)
{
    if (index < 0 || index >= mNumPoints)
        return;
    BeginModelEdit();
    const float neutral = mBipolar ? 0.5f : 0.0f;
    const auto reset = [&](int i) {
        mPointY[static_cast<std::size_t>(i)] = neutral;
        SendPointToModel(i);
        UpdatePointPosition(i);
        EmitPointMoved(i);
    };
    reset(index);
    if (mLinkFirstLast && mNumPoints > 1 && (index == 0 || index == mNumPoints - 1))
        reset(index == 0 ? mNumPoints - 1 : 0);
    EndModelEdit();
}

// Applies the end-point rules around the base move. Zeroed ends refuse the move altogether, in
// time as well as in level. The other rules run afterwards because they correct the level the base
// has just stored: linking copies it to the opposite end, and the zero rule then sets the last
// level back to 0.
void BasicMultiPointEnvelopEditor::MovePoint(int x, int y, int i, bool notify, bool shift)
{
    const int last = mNumPoints - 1;
    if (mZeroFirstLast && (i == 0 || i == last))
        return;
    IMultiPointEnvelopeEditor::MovePoint(x, y, i, notify, shift);
    if (mLinkFirstLast && last > 0 && (i == 0 || i == last))
    {
        const int other = i == 0 ? last : 0;
        mPointY[static_cast<std::size_t>(other)] = mPointY[static_cast<std::size_t>(i)];
        WriteAt(PositionOfPoint(other, true), mPointY[static_cast<std::size_t>(other)]);
        UpdatePointPosition(other);
    }
    if (mZeroLastY && i == last)
    {
        mPointY[static_cast<std::size_t>(last)] = 0.0f;
        WriteAt(PositionOfPoint(last, true), 0.0f);
        UpdatePointPosition(last);
    }
}

void BasicMultiPointEnvelopEditor::SetBipolar(bool bipolar)
{
    IMultiPointEnvelopeEditor::SetBipolar(bipolar);
    // The neutral level shifts between 0 and 0.5 with the mode, so ends held at neutral have to be
    // moved and written again.
    if (!mZeroFirstLast || mNumPoints <= 0)
        return;
    for (const int i : {0, mNumPoints - 1})
    {
        mPointY[static_cast<std::size_t>(i)] = mBipolar ? 0.5f : 0.0f;
        SendPointToModel(i);
        UpdatePointPosition(i);
        EmitPointMoved(i);
    }
}

void BasicMultiPointEnvelopEditor::SelectPoint(int i, bool syncParam)
{
    IMultiPointEnvelopeEditor::SelectPoint(i, syncParam);
    if (syncParam)
        SyncEditedPointParam();
    // An editor that is not on screen does not push its selected point into the Edited X and
    // Edited Y parameters when its selection changes.
    if (isShowing())
        WriteEditedXY();
}

IMultiPointEnvelopeEditor::BendableSegment* BasicMultiPointEnvelopEditor::CreateSegment(const std::string& name, int i)
{
    if (mBendable)
        return new BendableSegment(name, this, i);
    return new NotBendableSegment(name, this, i);
}

// Snaps in pixels first and leaves the base limits for last, so snapping cannot carry a point past
// them. With an inset of 10, a line of 160 and 8 columns, cell 3 lands at 10 + 3 * 160 / 8 = 70.
int BasicMultiPointEnvelopEditor::ClampPointX(int i, int x, bool moveFollowing)
{
    const int inset = EdgeInsetX();
    const int width = getWidth() - 2 * inset;
    if (SnapsColumns() && width > 0)
    {
        const float c =
            MsegMath::SnapCell(static_cast<float>(x - inset), mGridSizeX, static_cast<float>(width), mMagnetism);
        const float snapped = static_cast<float>(inset) + c * static_cast<float>(width) / static_cast<float>(mGridSizeX);
        x = std::isfinite(snapped) ? static_cast<int>(std::clamp(snapped, -1.0e6f, 1.0e6f)) : x;
    }
    return IMultiPointEnvelopeEditor::ClampPointX(i, x, moveFollowing);
}

// Rows divide the full height, just as the painted row lines do: with 4 rows in 100 pixels, cell 1
// is at 25 for both.
int BasicMultiPointEnvelopEditor::ClampPointY(int, int y)
{
    const int height = getHeight();
    if (!SnapsRows() || height <= 0)
        return y;
    const float c = MsegMath::SnapCell(static_cast<float>(y), mGridSizeY, static_cast<float>(height), mMagnetism);
    const float snapped = c * static_cast<float>(height) / static_cast<float>(mGridSizeY);
    return std::isfinite(snapped) ? static_cast<int>(std::clamp(snapped, -1.0e6f, 1.0e6f)) : y;
}

// Takes the bend over into the cache and selects the point that starts the segment. The curve
// parameter is written separately, by SendSegmentCurveToModel.
void BasicMultiPointEnvelopEditor::UpdateSegmentCurveFromBend(int i)
{
    auto* segment = GetSegment(i);
    if (!segment)
        return;
    mSegmentCurve[static_cast<std::size_t>(i)] = MsegMath::CurveFromBend(segment->mBend, mMaxTension);
    mRestoreSelection = i;
    SelectPoint(i, true);
}

void BasicMultiPointEnvelopEditor::UpdatePointPosition(int i)
{
    const CurveBatch batch(*this);
    IMultiPointEnvelopeEditor::UpdatePointPosition(i);
    const int segments = mNumPoints - 1;
    if (i < 0 || i >= mNumPoints || segments < 1 || static_cast<int>(mSegments.size()) < segments)
        return;
    // Moving a point affects the segments on both sides, and the index wraps at the ends. With 5
    // points and 4 segments, point 0 updates segments 3 and 0, and so does point 4. Adding the
    // count before the second remainder is needed because C++ gives a negative remainder for -1.
    const auto mod = [segments](int v) { return ((v % segments) + segments) % segments; };
    PositionSegmentHandle(mod(i - 1));
    PositionSegmentHandle(mod(i));
}

void BasicMultiPointEnvelopEditor::EmitPointMoved(int i)
{
    if (i < mNumPoints)
        IMultiPointEnvelopeEditor::EmitPointMoved(i);
}

// ---- Model changes ----

void BasicMultiPointEnvelopEditor::UpdateViewFromModel(uint32_t paramId)
{
    // Finds the role of the changed parameter and applies the change. Single roles are tested
    // first, then segment curves, points and random amounts. The position is known to be 0 or more
    // by then, so a role left at -1 cannot match. A return in here leaves only the guarded body.
    GuardedMseg(getName().toStdString(), "UpdateViewFromModel", [&] {
        const CurveBatch batch(*this);
        const int position = PositionOf(paramId);
        if (position < 0)
            return;
        const int n = mNumPoints;
        const int sel = mSelectedPoint;
        if (position == mLastActivePointParam)
        {
            SyncPointsFromModel(GetModelPointCount());
            repaint();
        }
        else if (position == mEditedPointParam)
        {
            // Selecting without sync avoids echoing the value just received. Only a value out of
            // range is written back: with 5 points, 9 selects point 4 and corrects the parameter.
            const int k = DiscreteAt(mEditedPointParam);
            const int clamped = std::clamp(k, 0, std::max(n - 1, 0));
            SelectPoint(clamped, false);
            mRestoreSelection = clamped;
            if (clamped != k)
                SyncEditedPointParam();
        }
        else if (position == mEditedXParam)
        {
            if (!isShowing() || sel < 0 || sel >= n)
                return;
            float x = ValueAt(mEditedXParam);
            const auto k = static_cast<std::size_t>(sel);
            // The first point stays at time 0 and a constrained last point at 1; others are held
            // between their neighbours. The inner max keeps the upper limit from falling below the
            // lower one, which std::clamp requires, should the neighbours be out of order.
            if (sel == 0)
                x = 0.0f;
            else if (sel == n - 1 && mConstrainedLastPoint)
                x = 1.0f;
            else
                x = std::clamp(x, mPointX[k - 1], sel == n - 1 ? 1.0f : std::max(mPointX[k - 1], mPointX[k + 1]));
            mPointX[k] = x;
            UpdatePointPosition(sel);
            EmitPointMoved(sel);
            WriteAt(PositionOfPoint(sel, false), x);
        }
        else if (position == mEditedYParam)
        {
            if (!isShowing() || sel < 0 || sel >= n)
                return;
            float y = ValueAt(mEditedYParam);
            if (mZeroFirstLast && (sel == 0 || sel == n - 1))
                y = mBipolar ? 0.5f : 0.0f;
            mPointY[static_cast<std::size_t>(sel)] = y;
            UpdatePointPosition(sel);
            EmitPointMoved(sel);
            WriteAt(PositionOfPoint(sel, true), y);
        }
        else if (position == mFeedbackPhaseParam)
            RepaintFeedback([&] { mFeedbackPoint = DiscreteAt(mFeedbackPhaseParam); });
        else if (position == mPhasePositionParam)
            RepaintFeedback([&] { mFeedbackPosition = ValueAt(mPhasePositionParam); });
        else if (position == mBipolarParam)
            SetBipolar(ValueAt(mBipolarParam) > 0.0f);
        else if (position == mLinkParam)
        {
            // The comparison flips the meaning when mInvertLink is set, so a value of 1 then means
            // unlinked. Only the change from unlinked to linked copies the first point's level and
            // random level to the last.
            const bool linked = (ValueAt(mLinkParam) > 0.0f) != mInvertLink;
            const int last = n - 1;
            if (linked && !mLinkFirstLast && last > 0)
            {
                if (mPointRandY[static_cast<std::size_t>(last)] != mPointRandY[0])
                {
                    mPointRandY[static_cast<std::size_t>(last)] = mPointRandY[0];
                    SendPointRandomToModel(last);
                }
                if (mPointY[static_cast<std::size_t>(last)] != mPointY[0])
                {
                    mPointY[static_cast<std::size_t>(last)] = mPointY[0];
                    SendPointToModel(last);
                    UpdatePointPosition(last);
                    EmitPointMoved(last);
                }
            }
            mLinkFirstLast = linked;
        }
        else if (position == mSnapParam)
        {
            mSnapToGrid = ValueAt(mSnapParam) > 0.0f;
            repaint();
        }
        else if (position == mScaleParam)
        {
            // Maps 0..1 to -1..1: 0.75 becomes 0.5, and the middle gives 0. The points keep their
            // positions; only the segment handles and the drawn path change.
            const float scale = 2.0f * ValueAt(mScaleParam) - 1.0f;
            if (scale == mLevelScale)
                return;
            mLevelScale = scale;
            for (int i = 0; i + 1 < n; ++i)
                PositionSegmentHandle(i);
            UpdateCurvePath();
        }
        else if (const auto segment = std::find(mSegmentParamIndices.begin(), mSegmentParamIndices.end(), position);
                 segment != mSegmentParamIndices.end())
        {
            const auto i = static_cast<int>(segment - mSegmentParamIndices.begin());
            // Curves of segments beyond the active points are ignored, since they have no segment
            // to bend.
            if (i >= static_cast<int>(mSegments.size()) || i >= n - 1)
                return;
            const float v = ValueAt(position);
            mSegmentCurve[static_cast<std::size_t>(i)] = v;
            GetSegment(i)->mBend = std::clamp(MsegMath::BendFromCurve(v, mMaxTension), -mMaxTension, mMaxTension);
            PositionSegmentHandle(i);
            UpdateCurvePath();
        }
        else if (position < static_cast<int>(mPointParamIndices.size()))
        {
            // Even positions are times and odd ones levels, so position 7 is the level of point 3.
            // Both values are read again, whichever changed.
            const int i = position / 2;
            const bool level = position % 2 == 1;
            const auto k = static_cast<std::size_t>(i);
            mPointX[k] = GetPointXParamValue(IdAt(PositionOfPoint(i, false)));
            mPointY[k] = GetPointYParamValue(IdAt(PositionOfPoint(i, true)));
            // A time set from outside may fall before the previous point. It is raised to that
            // point's time and written back: 0.4 after a neighbour at 0.5 becomes 0.5.
            if (mConstrainedLastPoint && i >= 1 && i < n - 1 && mPointX[k] < mPointX[k - 1])
            {
                mPointX[k] = mPointX[k - 1];
                WriteAt(PositionOfPoint(i, false), mPointX[k]);
            }
            if (i == n - 1 && mZeroLastY && mPointY[k] != 0.0f)
            {
                mPointY[k] = 0.0f;
                WriteAt(PositionOfPoint(i, true), 0.0f);
            }
            if (mLinkFirstLast && level && n > 1 && (i == 0 || i == n - 1))
            {
                const int other = i == 0 ? n - 1 : 0;
                // Writing only on a difference stops the two ends from answering each other: if
                // this write comes back as a change, the levels already match.
                if (mPointY[static_cast<std::size_t>(other)] != mPointY[k])
                {
                    mPointY[static_cast<std::size_t>(other)] = mPointY[k];
                    SendPointToModel(other);
                    UpdatePointPosition(other);
                    EmitPointMoved(other);
                }
            }
            UpdatePointPosition(i);
            EmitPointMoved(i);
            // During a block update the mirror is left alone. Otherwise it is written only when it
            // differs, which avoids sending the value back and forth.
            if (!mUpdatingParamBlock && i == mSelectedPoint)
            {
                const int mirror = level ? mEditedYParam : mEditedXParam;
                const float value = level ? mPointY[k] : mPointX[k];
                if (mirror >= 0 && ValueAt(mirror) != value)
                    WriteAt(mirror, value);
            }
            repaint();
        }
        else if (const auto random = std::find(mRandomParamIndices.begin(), mRandomParamIndices.end(), position);
                 random != mRandomParamIndices.end())
        {
            // Random entries alternate like the points: even ones are time, odd ones level, so
            // entry 5 is the level of point 2.
            const auto r = static_cast<int>(random - mRandomParamIndices.begin());
            const int i = r / 2;
            const bool inTime = r % 2 == 0;
            const auto k = static_cast<std::size_t>(i);
            mPointRandX[k] = MsegMath::Unit(GetModelPointRandX(i));
            mPointRandY[k] = MsegMath::Unit(GetModelPointRandY(i));
            if (inTime && (i == 0 || (mConstrainedLastPoint && i == n - 1)))
            {
                // The ends never move in time.
                mPointRandX[k] = 0.0f;
                SendPointRandomToModel(i);
            }
            else if (!inTime && mLinkFirstLast && n > 1 && (i == 0 || i == n - 1))
            {
                const int other = i == 0 ? n - 1 : 0;
                if (mPointRandY[static_cast<std::size_t>(other)] != mPointRandY[k])
                {
                    mPointRandY[static_cast<std::size_t>(other)] = mPointRandY[k];
                    SendPointRandomToModel(other);
                    UpdatePointPosition(other);
                }
            }
            UpdatePointPosition(i);
        }
    });
}

// The index is scaled by the parameter's own number of steps, not by mMaxPoints. An equal value is
// not written again, but the discrete change is still announced.
void BasicMultiPointEnvelopEditor::SyncEditedPointParam()
{
    const uint32_t id = IdAt(mEditedPointParam);
    auto* controller = ControllerOf(id);
    if (!controller)
        return;
    const float value = MsegMath::IndexToValue(mSelectedPoint, controller->GetNbDiscreteValues());
    if (controller->GetValue() != value)
        WriteId(id, value);
    if (mDiscreteValueChanged)
        (*mDiscreteValueChanged)(mSelectedPoint);
}

// Sets stacking, colour, glow and input for the editor's state. Only kActive can be edited and
// takes clicks; in the other states clicks go to whatever lies beneath. A faded editor moves
// behind its siblings, the others to the front. On becoming active the editor also writes its
// selected point to the Edited X and Edited Y parameters, so they describe this envelope.
void BasicMultiPointEnvelopEditor::SetStatus(int status)
{
    mStatus = status;
    if (status != kFaded)
        toFront(false);
    else
        toBack();
    SetEditable(status == kActive);
    mDrawAlpha = status != kFaded;
    mDrawGlow = status == kActive;
    switch (status)
    {
    case kFaded:
        // 0x33 is 51 of 255, a fifth of full opacity.
        mSegmentColour = mHighlightColour.withAlpha(static_cast<juce::uint8>(0x33));
        break;
    case kDisplayed:
        mSegmentColour = mDisplayColour;
        mFillAlpha = 0.2f;
        break;
    case kHighlighted:
        mSegmentColour = mHighlightColour;
        mFillAlpha = 0.2f;
        break;
    case kActive:
        mSegmentColour = mBaseSegmentColour;
        mFillAlpha = 0.1f;
        WriteEditedXY();
        break;
    default:
        break;
    }
    setInterceptsMouseClicks(status == kActive, status == kActive);
    repaint();
}

void BasicMultiPointEnvelopEditor::SendLastPointPosition()
{
    if ((mStatus != kHighlighted && mStatus != kActive) || !isVisible() || getWidth() <= 0)
        return;
    const auto* last = GetPoint(mNumPoints - 1);
    if (!last)
        return;
    mSendLastPtPosition(static_cast<double>(GetLastPointPosition()));
}

// Measures the right edge of the last point, not its centre, so a point at the end of the line
// gives slightly more than 1. With a width of 220, an inset of 10 and a point 10 wide at x = 205,
// the result is 205 / 200 = 1.025. An editor that is faded, merely displayed or hidden reports 0.
float BasicMultiPointEnvelopEditor::GetLastPointPosition() const
{
    if ((mStatus != kHighlighted && mStatus != kActive) || !isVisible() || getWidth() <= 0 || mNumPoints <= 0)
        return 0.0f;
    const auto* last = GetPoint(mNumPoints - 1);
    if (!last)
        return 0.0f;
    // A share of the time line between the insets, as the ruler zooms it.
    const int inset = const_cast<BasicMultiPointEnvelopEditor*>(this)->EdgeInsetX();
    const int line = getWidth() - 2 * inset;
    if (line <= 0)
        return 0.0f;
    return static_cast<float>(last->getX() + last->getWidth() - inset) / static_cast<float>(line);
}

// ---- Drawing ----

juce::Rectangle<float> BasicMultiPointEnvelopEditor::ComputeFeedbackMarker()
{
    // The feedback point is the end of the segment being played, so index 2 marks a place between
    // points 1 and 2. Index 0 has no segment before it and gives an empty marker.
    if (mFeedbackPoint <= 0 || mFeedbackPoint >= mNumPoints)
        return {};
    const float h = static_cast<float>(getHeight());
    const auto a = GetPointCentre(mFeedbackPoint - 1).toFloat();
    const auto b = GetPointCentre(mFeedbackPoint).toFloat();
    const float ay = MsegMath::DisplayLevel(a.y, h, mLevelScale);
    const float by = MsegMath::DisplayLevel(b.y, h, mLevelScale);
    const float position = MsegMath::Unit(mFeedbackPosition);
    const float x = a.x + position * (b.x - a.x);
    float y = 0.0f;
    // A vertical segment, or a position at either end, takes the level of a point directly; only
    // places strictly between the two points are worked out from the bend.
    if (a.x == b.x || x == b.x)
        y = by;
    else if (x == a.x)
        y = ay;
    else
        y = MsegMath::SegmentLevel(x, a.x, ay, b.x, by,
                                   std::clamp(GetSegmentBend(mFeedbackPoint - 1), -mMaxTension, mMaxTension));
    // The dot is 0.4 of the point height and centred on the curve: a point 20 high gives a dot of
    // 8, offset by 4. The line variant is one pixel wide and runs down from the curve past the
    // bottom edge.
    const float s = static_cast<float>(GetPoint(0)->getHeight());
    if (mDisplayFeedbackLine)
        return {x - 0.2f * s, y, 1.0f, h};
    return {x - 0.2f * s, y - 0.2f * s, 0.4f * s, 0.4f * s};
}

// The marker is measured before and after the change and both areas are repainted, or the old
// marker would stay on screen. Rounding outwards covers partly filled edge pixels, and the
// intersection cuts off the part of a line below the editor.
void BasicMultiPointEnvelopEditor::RepaintFeedback(const std::function<void()>& change)
{
    const auto before = ComputeFeedbackMarker().getSmallestIntegerContainer().getIntersection(getLocalBounds());
    change();
    const auto after = ComputeFeedbackMarker().getSmallestIntegerContainer().getIntersection(getLocalBounds());
    repaint(before);
    repaint(after);
}

void BasicMultiPointEnvelopEditor::PaintSmartComponent(juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();
    if (mDisplayGrid && (mGridSizeX > 0 || mGridSizeY > 0))
    {
        const juce::Colour border(GetBorderColour());
        const double factor = mSnapToGrid ? 0.2 : 0.08;
        // For an opaque border the strongest grid line has alpha 51 with snapping on and 20 with
        // it off.
        const int base = static_cast<int>(std::min(255L, std::lround(border.getAlpha() * factor)));
        // More lines than pixels draw nothing new.
        // The columns span the points' time line, inside the edge insets.
        const int inset = EdgeInsetX();
        const int line = std::max(0, width - 2 * inset);
        for (int k = 1; k <= std::min(mGridSizeX, kMaxMsegGridLines); ++k)
        {
            g.setColour(border.withAlpha(static_cast<juce::uint8>(MsegMath::GridLineAlpha(base, k, mGridSizeX))));
            // The product is formed in 64 bits before the division, so many lines on a wide editor
            // cannot overflow. With 8 columns on a line of 200, column 4 is 100 pixels past the
            // inset.
            g.fillRect(inset + static_cast<int>(static_cast<int64_t>(k) * line / mGridSizeX), 0, 1, height);
        }
        for (int k = 1; k <= std::min(mGridSizeY, kMaxMsegGridLines); ++k)
        {
            g.setColour(border.withAlpha(static_cast<juce::uint8>(MsegMath::GridLineAlpha(base, k, mGridSizeY))));
            g.fillRect(0, static_cast<int>(static_cast<int64_t>(k) * height / mGridSizeY), width, 1);
        }
    }
    // The base draws the envelope over the grid, and the feedback marker comes last so that the
    // curve does not cover it.
    IMultiPointEnvelopeEditor::PaintSmartComponent(g);
    if (mFeedbackPoint > 0 && mFeedbackPoint < mNumPoints)
    {
        g.setColour(mDrawGlow ? mSegmentColour.withAlpha(static_cast<juce::uint8>(255))
                              : mSegmentColour.withAlpha(static_cast<juce::uint8>(0x66)));
        const auto marker = ComputeFeedbackMarker();
        if (mDisplayFeedbackLine)
            g.fillRect(marker);
        else
            g.fillEllipse(marker);
    }
}

}  // namespace Quarvin::JuceQuarvinLib
