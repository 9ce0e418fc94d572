/*
 * Edits a level curve over 128 notes and keeps the points on screen, their stored block and a
 * table of 128 levels in step. Edits go out through SendAllPointsToModel, which refills mGuiData
 * from the point arrays and hands block and table to WriteData; changes from outside come in
 * through UpdateViewFromModel, which reads the block and rebuilds the points. Bindings are told
 * apart by position: 0 to 127 are the notes, 128 the block and 129 the table, if it is sent. Note
 * activity fills a counter per note, which the timer runs down while the painter draws its glow.
 */
#include "UICurves/Mseg/NoteCurveEditor.h"

#include "UICurves/Mseg/MsegMath.h"

#include "DeclarativeUI/ParametersAttributes.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "CLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

namespace
{

constexpr const char* kNoteCurveSource = "widgets/NoteCurveEditor";

void PutLittleEndian(std::vector<uint8_t>& out, uint32_t bits)
{
    // Shifting gives the same byte order on every machine, so a stored block can be read anywhere:
    // 384 (0x180) becomes 80 01 00 00.
    for (int b = 0; b < 4; ++b)
        out.push_back(static_cast<uint8_t>(bits >> (8 * b)));
}

uint32_t GetLittleEndian(const std::vector<uint8_t>& in, std::size_t at)
{
    uint32_t bits = 0;
    for (int b = 0; b < 4; ++b)
        bits |= static_cast<uint32_t>(in[at + static_cast<std::size_t>(b)]) << (8 * b);
    return bits;
}

void PutFloat(std::vector<uint8_t>& out, float value)
{
    // The bit pattern is copied, not the number converted, so every value comes back exactly,
    // infinities and NaN included.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    PutLittleEndian(out, bits);
}

float GetFloat(const std::vector<uint8_t>& in, std::size_t at)
{
    const uint32_t bits = GetLittleEndian(in, at);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

}  // namespace

// The order of the writes is the storage format, and FromBytes has to read in the same order. The
// size adds up to 4 bytes of count, 2 * 32 * 4 of places and 31 * 4 of bends: 4 + 256 + 124 = 384.
// Unused slots are written too, so the size does not depend on the count.
std::vector<uint8_t> NoteCurveEditor::GuiData::ToBytes() const
{
    std::vector<uint8_t> out;
    out.reserve(kBlockSize);
    PutLittleEndian(out, static_cast<uint32_t>(count));
    for (const float v : x)
        PutFloat(out, v);
    for (const float v : y)
        PutFloat(out, v);
    for (const float v : bend)
        PutFloat(out, v);
    return out;
}

bool NoteCurveEditor::GuiData::FromBytes(const std::vector<uint8_t>& bytes)
{
    // The size test comes before any field is touched: a refused block leaves the old contents
    // whole, and the fixed offsets below cannot run past the end.
    if (bytes.size() != kBlockSize)
        return false;
    // The count is kept as read, even when negative or above 32; the callers in this file clamp it
    // before they use the points.
    count = static_cast<int32_t>(GetLittleEndian(bytes, 0));
    std::size_t at = 4;
    for (auto& v : x)
    {
        v = GetFloat(bytes, at);
        at += 4;
    }
    for (auto& v : y)
    {
        v = GetFloat(bytes, at);
        at += 4;
    }
    for (auto& v : bend)
    {
        v = GetFloat(bytes, at);
        at += 4;
    }
    return true;
}

NoteCurveEditor::NoteCurveEditor(const std::string& name, IParameterControllerGenerator* generator,
                                 const std::vector<uint32_t>& ids)
    : IMultiPointEnvelopeEditor(name), IViewControlled(generator, ids, this)
{
    mBipolar = true;
    mConstrainedLastPoint = true;
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
}

// A gesture may still be open when the editor goes away. It is closed here, while the bindings
// still exist, so that each BeginEdit gets its EndEdit.
NoteCurveEditor::~NoteCurveEditor()
{
    stopTimer();
    EndModelEdit();
}

NoteCurveEditor* NoteCurveEditor::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    // The unique_ptr owns the editor while its attributes are read, since a short parameter list
    // throws there; only a finished editor is released, and the caller then owns it.
    auto editor = std::make_unique<NoteCurveEditor>(name, shared.generator, record.paramIds);
    editor->SetSpecificAttributes(node, shared);
    return editor.release();
}

void NoteCurveEditor::SetSpecificAttributes(xml_tools::Node* node, SShared& shared)
{
    IMultiPointEnvelopeEditor::SetSpecificAttributes(node, shared);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    if (const auto* found = Utils::GetAttribute("send-to-processor", node, style))
        mSendToProcessor =
            Utils::ConvertEvaluated<int>(Utils::EvaluateAttribute(found, shared.numericConstants), "send-to-processor") > 0;
    // Without the table 129 bindings are enough, with it 130 are needed. Extra ones are accepted
    // and ignored.
    const std::size_t needed = mSendToProcessor ? kNotes + 2 : kNotes + 1;
    if (mBindings.size() < needed)
        throw CException("Note curve editor - Wrong number of parameters", kNoteCurveSource, __LINE__);
    mGuiDataParam = kNotes;
    // Position -1 matches no binding: ControllerAt answers null for it and UpdateViewFromModel
    // never compares equal.
    mCurveTableParam = mSendToProcessor ? kNotes + 1 : -1;
    if (auto* controller = ControllerAt(mGuiDataParam); controller && !mGuiData.FromBytes(controller->GetValueData()))
        mGuiData = GuiData();
    // A default block has a count of 0, so this also turns an unreadable block into a chain of two
    // points.
    mGuiData.count = std::clamp(mGuiData.count, 2, std::min(kMaxBlockPoints, mMaxPoints));
}

IParameterController* NoteCurveEditor::ControllerAt(int position)
{
    if (position < 0 || static_cast<std::size_t>(position) >= mBindings.size())
        return nullptr;
    return mBindings[static_cast<std::size_t>(position)].controller.get();
}

int NoteCurveEditor::PositionOf(uint32_t paramId) const
{
    for (std::size_t i = 0; i < mBindings.size(); ++i)
        if (mBindings[i].paramId == paramId)
            return static_cast<int>(i);
    return -1;
}

// Only a flag is set here. The BeginEdit of a parameter waits for its first write in WriteData, so
// a press that changes nothing opens no gesture.
void NoteCurveEditor::BeginModelEdit()
{
    mEditOpen = true;
}

void NoteCurveEditor::EndModelEdit()
{
    // The list is taken over and the flag cleared before the first EndEdit. Should a controller
    // call back into the editor, a second EndModelEdit finds nothing left to close.
    const std::vector<uint32_t> open = std::move(mGesture);
    mGesture.clear();
    mEditOpen = false;
    for (const uint32_t id : open)
        if (const int position = PositionOf(id); position >= 0)
            if (auto* controller = ControllerAt(position))
                controller->EndEdit();
}

void NoteCurveEditor::WriteData(int position, const std::vector<uint8_t>& bytes)
{
    auto* controller = ControllerAt(position);
    if (!controller)
        return;
    const uint32_t id = mBindings[static_cast<std::size_t>(position)].paramId;
    const bool single = !mEditOpen;
    // Inside an open edit a parameter gets BeginEdit once, at its first write, and is remembered
    // in mGesture for EndModelEdit. Ten drag steps thus make one gesture with ten values. Outside
    // an edit each write is a gesture of its own, opened and closed here.
    if (single || std::find(mGesture.begin(), mGesture.end(), id) == mGesture.end())
    {
        controller->BeginEdit();
        if (!single)
            mGesture.push_back(id);
    }
    controller->SetValueData(bytes.data(), bytes.size(), false);
    if (single)
        controller->EndEdit();
}

int NoteCurveEditor::GetModelPointCount()
{
    return mGuiData.count;
}

float NoteCurveEditor::GetModelPointX(int i)
{
    return i >= 0 && i < kMaxBlockPoints ? mGuiData.x[static_cast<std::size_t>(i)] : 0.0f;
}

float NoteCurveEditor::GetModelPointY(int i)
{
    return i >= 0 && i < kMaxBlockPoints ? mGuiData.y[static_cast<std::size_t>(i)] : 0.0f;
}

float NoteCurveEditor::GetModelSegmentCurve(int i)
{
    if (i < 0 || i >= kMaxBlockPoints - 1)
        return 0.5f;
    const float bend = mGuiData.bend[static_cast<std::size_t>(i)];
    // A stored bend can be NaN or infinite, as any four bytes are accepted as a float; such a
    // segment falls back to 0.5 like one outside the block.
    return std::isfinite(bend) ? MsegMath::CurveFromBend(bend, mMaxTension) : 0.5f;
}

int NoteCurveEditor::EdgeInsetX()
{
    // A hovered point shows its selection ring; a narrow editor keeps most
    // of its width for the notes.
    return std::clamp(DraggablePoint::Reach(PointSize(), true), 0, std::max(0, getWidth() / 4));
}

// Undoes ModelToPixelX: with a width of 226 and an inset of 13 the span is 200, so pixel 113 gives
// 0.5. Nothing is clamped here, and a pixel within the inset gives a value below 0 or above 1. A
// span of zero gives 0 instead of a division by zero.
float NoteCurveEditor::PixelToModelX(int x, int)
{
    const int inset = EdgeInsetX();
    const int span = getWidth() - 2 * inset;
    return span > 0 ? static_cast<float>(x - inset) / static_cast<float>(span) : 0.0f;
}

// Model y runs downwards like the pixels: 0 puts a point's centre half a point below the top edge.
// With a height of 220 and points of 20, pixel 110 gives (110 - 10) / 200 = 0.5, and ModelToPixelY
// leads back to 110.
float NoteCurveEditor::PixelToModelY(int y)
{
    const int p = PointSize();
    const int range = getHeight() - p;
    return range > 0 ? static_cast<float>(y - p / 2) / static_cast<float>(range) : 0.0f;
}

int NoteCurveEditor::ModelToPixelX(int i)
{
    if (i < 0 || i >= mNumPoints)
        return 0;
    const int inset = EdgeInsetX();
    return inset + static_cast<int>(static_cast<float>(getWidth() - 2 * inset) *
                                    MsegMath::Unit(mPointX[static_cast<std::size_t>(i)]));
}

int NoteCurveEditor::ModelToPixelY(int i)
{
    if (i < 0 || i >= mNumPoints)
        return 0;
    const int p = PointSize();
    return static_cast<int>(static_cast<float>(getHeight() - p) * MsegMath::Unit(mPointY[static_cast<std::size_t>(i)]) +
                            static_cast<float>(p / 2));
}

// The chain is one block in one parameter, so even a single moved point is sent by writing
// everything.
void NoteCurveEditor::SendPointToModel(int)
{
    SendAllPointsToModel(0);
}

void NoteCurveEditor::SendSegmentCurveToModel(int i)
{
    // The handle's bend becomes the stored curve first, as the envelope editors do.
    if (auto* segment = GetSegment(i))
        mSegmentCurve[static_cast<std::size_t>(i)] = MsegMath::CurveFromBend(segment->mBend, mMaxTension);
    SendAllPointsToModel(0);
}

void NoteCurveEditor::SendAllPointsToModel(int)
{
    GuiData block;
    block.count = mNumPoints;
    // The arrays hold 32 points and 31 bends. A bend belongs to the segment after its point, so
    // the last point stores none.
    const int stored = std::min(mNumPoints, kMaxBlockPoints);
    for (int i = 0; i < stored; ++i)
    {
        const auto k = static_cast<std::size_t>(i);
        block.x[k] = mPointX[k];
        block.y[k] = mPointY[k];
        if (i < mNumPoints - 1 && i < kMaxBlockPoints - 1)
            block.bend[k] = MsegMath::BendFromCurve(mSegmentCurve[k], mMaxTension);
    }
    // The editor's own copy is replaced before the write, so the GetModel functions already answer
    // with the new chain if the write causes a callback.
    mGuiData = block;
    WriteData(mGuiDataParam, block.ToBytes());
    if (mNumPoints < 2 || !mSendToProcessor)
        return;
    const auto table = ComputeCurveTable();
    std::vector<uint8_t> bytes;
    bytes.reserve(kTableSize);
    for (const float v : table)
        PutFloat(bytes, v);
    WriteData(mCurveTableParam, bytes);
}

std::array<float, NoteCurveEditor::kNotes> NoteCurveEditor::ComputeCurveTable()
{
    std::array<float, kNotes> table{};
    const int inset = EdgeInsetX();
    const int span = getWidth() - 2 * inset;
    const float h = static_cast<float>(getHeight());
    if (h <= 0.0f || mNumPoints < 1)
        return table;
    for (int k = 0; k < kNotes; ++k)
    {
        // Notes are spread over the same inset span as the points, in whole pixels: with an inset
        // of 10 and a span of 254, note 64 lies at 10 + 64 * 254 / 127 = 138.
        const float xk = static_cast<float>(inset + k * span / (kNotes - 1));
        int left = -1;
        // The search does not stop at the first match: where several points share a column, the
        // last of them starts the segment, so a vertical step takes its later level.
        for (int i = 0; i < mNumPoints; ++i)
            if (static_cast<float>(GetPointCentre(i).x) <= xk)
                left = i;
        float y = 0.0f;
        if (left >= 0 && left + 1 < mNumPoints)
        {
            const auto a = GetPointCentre(left).toFloat();
            const auto b = GetPointCentre(left + 1).toFloat();
            const float bend = GetSegmentBend(left);
            // The next point lies beyond the note, because left is the last one at or before it; u
            // therefore runs from 0 up to just below 1.
            const float u = b.x > a.x ? (xk - a.x) / (b.x - a.x) : 1.0f;
            // The exponential form passes through both end points for any bend. With a bend of 2,
            // half way along gives expm1(1) / expm1(2), about 0.27 of the height difference. A
            // bend of 0 would divide zero by zero, so the straight line has its own case.
            y = bend == 0.0f ? a.y + (b.y - a.y) * u : a.y + (b.y - a.y) * std::expm1(bend * u) / std::expm1(bend);
        }
        else if (left >= 0)
            // Right of the last point the curve keeps its level.
            y = static_cast<float>(GetPointCentre(left).y);
        // Levels run over the heights a point's centre can take, so the top
        // plays full level and the bottom silence.
        const float p = static_cast<float>(PointSize());
        // Pixels grow downwards and levels upwards, hence the 1 minus. With a height of 200 and
        // points of 20, y = 10 gives 1, y = 100 gives 0.5 and y = 190 gives 0.
        const float range = h - p;
        const float level = range > 0.0f ? 1.0f - (y - p / 2.0f) / range : 1.0f - y / h;
        table[static_cast<std::size_t>(k)] = std::clamp(level, 0.0f, 1.0f);
    }
    return table;
}

void NoteCurveEditor::OnPointDragged(DraggablePoint* point, int index, juce::Point<int> position,
                                     const juce::MouseEvent& event)
{
    // The base class handles the drag first, so that the block and the table are made from the
    // points as it leaves them.
    IMultiPointEnvelopeEditor::OnPointDragged(point, index, position, event);
    SendAllPointsToModel(0);
}

void NoteCurveEditor::OnPointDoubleClicked(DraggablePoint*, int index, const juce::MouseEvent&)
{
    // The table is drawn from the points' places: the point is placed before
    // the chain and the table are sent.
    ResetPointToRest(index, true);
}

void NoteCurveEditor::EmitPointMoved(int i)
{
    if (i >= mNumPoints)
        return;
    // Placing handles moves no point, so this does not come back here.
    for (int s = std::max(i - 1, 0); s + 1 < mNumPoints && s < static_cast<int>(mSegments.size()); ++s)
        PositionSegmentHandle(s);
    IMultiPointEnvelopeEditor::EmitPointMoved(i);
}

void NoteCurveEditor::UpdateViewFromModel(uint32_t paramId)
{
    try
    {
        const int position = PositionOf(paramId);
        if (position < 0)
            return;
        if (position == mGuiDataParam)
        {
            auto* controller = ControllerAt(position);
            GuiData block;
            if (!controller || !block.FromBytes(controller->GetValueData()) || block.count < 2 ||
                block.count > kMaxBlockPoints)
                CLog::Log("preset", CLog::kError, kNoteCurveSource, " [ ConsumeGuiData ] ",
                          "Note curve editor : corrupted preset data");
            // After the error is logged the block is still shown, with its count forced into
            // range. One of the wrong size has kept its zeroed fields and becomes two points.
            block.count = std::clamp(block.count, 2, std::min(kMaxBlockPoints, mMaxPoints));
            mGuiData = block;
            RebuildPoints(false);
        }
        else if (position == mCurveTableParam)
            return;
        else if (position < kNotes)
        {
            auto* controller = ControllerAt(position);
            const float v = controller ? controller->GetValue() : 0.0f;
            // A value of zero starts no marker and leaves a running one to fade by itself.
            if (v == 0.0f || !std::isfinite(v))
                return;
            const auto k = static_cast<std::size_t>(position);
            mNoteMarkerHeights[k] = static_cast<int>(std::clamp(v, -1.0f, 1.0f)) * getHeight();
            // A new report fills the counter again, so a note that stays active keeps its full
            // glow. The fade then takes 20 ticks of 60 ms, about 1.2 seconds.
            mNoteCounters[k] = kMarkerTicks;
            if (!isTimerRunning())
                startTimer(kMarkerTickMs);
            repaint();
        }
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "NoteCurveEditor ", getName(), " UpdateViewFromModel: ", e.what());
    }
}

void NoteCurveEditor::timerCallback()
{
    int sum = 0;
    for (auto& counter : mNoteCounters)
    {
        if (counter >= 1 && counter <= kMarkerTicks)
            --counter;
        sum += counter;
    }
    // The timer runs only while some note still glows. The repaint after it is needed on the last
    // tick as well, to wipe the markers that have just reached 0.
    if (sum == 0)
        stopTimer();
    repaint();
}

void NoteCurveEditor::PaintSmartComponent(juce::Graphics& g)
{
    const int width = getWidth();
    const int inset = EdgeInsetX();
    const int span = width - 2 * inset;
    const int height = getHeight();
    const float h = static_cast<float>(height);
    const juce::Colour grid = mSegmentColour.withAlpha(
        static_cast<juce::uint8>(std::min(255L, std::lround(mSegmentColour.getAlpha() / 2.0))));
    for (int k = 0; k <= 10; ++k)
    {
        // One dotted line per octave, at notes 0, 12, 24 and so on up to 120. For k = 5 that is
        // note 60, labelled C3; with a span of 254 it lies 120 pixels right of the inset. The line
        // for k = 0 is left out, but its label is drawn.
        const int x = inset + static_cast<int>(std::floor(static_cast<double>(span) * 12.0 * k / 127.0));
        g.setColour(grid);
        if (k > 0)
            for (int y = 0; y < height; y += 4)
                g.fillRect(x, y, 1, std::min(2, height - y));
        g.setColour(juce::Colour(GetTextColour()));
        g.setFont(juce::Font(std::max(1.0f, 0.05f * h)));
        const int box = static_cast<int>(0.083f * h);
        g.drawText("C" + juce::String(k - 2),
                   juce::Rectangle<int>(static_cast<int>(static_cast<float>(x) + 0.01f * static_cast<float>(width)),
                                        static_cast<int>(0.87f * h), box, box),
                   juce::Justification::bottomLeft, false);
    }
    const juce::Colour rgb = mSegmentColour.withAlpha(static_cast<juce::uint8>(255));
    for (int k = 0; k < kNotes; ++k)
    {
        const int c = mNoteCounters[static_cast<std::size_t>(k)];
        if (c <= 0)
            continue;
        const int xk = inset + span * k / (kNotes - 1);
        const float top = h - static_cast<float>(mNoteMarkerHeights[static_cast<std::size_t>(k)]) + 0.5f;
        for (int j = -4; j <= 4; ++j)
        {
            // Nine columns make up the glow, squared so that it falls off softly to the sides and
            // over time. A fresh marker (c = 20) is opaque in the middle and has 0.04 at the outer
            // columns; at c = 10 the middle is down to 0.25.
            const double base = c * 0.01 * (5 - std::abs(j));
            const double a = std::clamp(base * base, 0.0, 1.0);
            // The cast picks the overload that counts alpha from 0 to 255; a float would be read
            // as 0 to 1.
            const juce::Colour colour = rgb.withAlpha(static_cast<juce::uint8>(std::lround(a * 255.0)));
            const float x = static_cast<float>(xk + j);
            if (top < h)
            {
                g.setColour(colour);
                g.fillRect(juce::Rectangle<float>(x, top, 1.0f, h - top));
            }
            if (top > 0.0f)
            {
                // Above the marker's height the colour fades to nothing at the top edge, while
                // below it the column is filled evenly.
                g.setGradientFill(juce::ColourGradient(colour, 0.0f, top, rgb.withAlpha(static_cast<juce::uint8>(0)),
                                                       0.0f, 0.0f, false));
                g.fillRect(juce::Rectangle<float>(x, 0.0f, 1.0f, top));
            }
        }
    }
    // The base class paints last, so what it draws lies over the grid and the glow.
    IMultiPointEnvelopeEditor::PaintSmartComponent(g);
}

}  // namespace Quarvin::JuceQuarvinLib
