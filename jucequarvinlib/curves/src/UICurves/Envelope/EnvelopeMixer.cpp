/*
 * Shows five draggable points, joined by line segments, in a unit square drawn as a diamond, and
 * writes a dragged point back to its two parameters. The bindings have a fixed order: X then Y for
 * each point, then the four corner weights at 10 to 13. Parameter values are copied into mPointX
 * and mPointY, and painting and hit tests work from those copies. A press picks a point and opens
 * an edit on its pair, a drag writes relative to the values held at the press, and the release
 * closes the edit. mSelectedPoint, counted from 1, carries the choice between these calls.
 */
#include "UICurves/Envelope/EnvelopeMixer.h"

#include "UICurves/Points/DraggablePoint.h"

#include "DeclarativeUI/IParamTooltipRegistrar.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "math/ExpressionEvaluator.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "xml_tools.h"

#include "NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

namespace
{

// atoi-like: leading blanks and a sign, then digits; 0 without any.
int MixerLeadingInt(const std::string& text)
{
    // The value is held to the int range before the cast, so a number too large for an int gives
    // the nearest limit.
    return static_cast<int>(std::clamp<int64_t>(ReadLeadingInteger(text), std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

}  // namespace

// The two turns undo each other: opposite angles of about 45 degrees and scales of about 0.707 and
// 1.414. The smaller scale makes the turned square's diagonal fit a side of length 1. Changing one
// alone would part the drawn points from where the mouse finds them.
const EnvelopeMixer::Rotation EnvelopeMixer::kToDiamond{-0.785379f, 0.7071068f};
const EnvelopeMixer::Rotation EnvelopeMixer::kFromDiamond{0.785379f, 1.4142135f};

// Turns and scales about (0.5, 0.5), which stays in place. With kToDiamond, (0, 0) has offsets of
// -0.5 each; they turn to about (-0.707, 0) and shrink to (-0.5, 0), so the point lands at (0,
// 0.5), the left corner.
juce::Point<float> EnvelopeMixer::Rotation::Apply(juce::Point<float> p) const
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float dx = p.x - 0.5f;
    const float dy = p.y - 0.5f;
    return {0.5f + scale * (c * dx - s * dy), 0.5f + scale * (s * dx + c * dy)};
}

EnvelopeMixer::EnvelopeMixer(const std::string& name, const SEnvelopeMixerAttribute& attributes,
                             IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids)
    : SmartComponent(name),
      IViewControlled(generator, ids, this),
      mImagePaths(attributes.mImagePaths),
      mCurrentPrecision(attributes.mMousePrecision),
      mMousePrecision(attributes.mMousePrecision),
      mFineTunePrecision(attributes.mFineTunePrecision),
      mLineColour(attributes.mLineColour),
      mHighlightLineColour(attributes.mHighlightLineColour),
      mComputeCoefficients(attributes.mComputeCoefficients)
{
    SetClickOnMouseDown(true);
    static const char* const kNames[] = {"X0", "Y0", "X1", "Y1", "X2", "Y2", "X3", "Y3", "X4", "Y4"};
    // All ten coordinates must be bound, because ValueAt and the mouse methods index mBindings
    // without a bounds check.
    for (std::size_t i = 0; i < 2 * kPoints; ++i)
        if (i >= mBindings.size() || mBindings[i].paramId == kNoParam)
            throw CException(std::string("EnvelopeMixer::Create : unable to find parameter attached to ") + kNames[i],
                             "widgets/EnvelopeMixer", __LINE__);
    // The weights have fixed places after the points: a short list would write elsewhere.
    if (mComputeCoefficients && mBindings.size() < 2 * kPoints + 4)
        throw CException("EnvelopeMixer::Create : compute-coeff needs the four corner weights", "widgets/EnvelopeMixer",
                         __LINE__);
    for (int s = 1; s <= kSegments; ++s)
    {
        const auto k = static_cast<std::size_t>(s - 1);
        // Slot names count from 1 and the flags from 0, so segment-1-hl sets element 0. k is
        // captured by value because it is gone by the time a slot runs.
        RegisterSlot<void()>("segment-" + std::to_string(s) + "-hl", e_void_void, [this, k] {
            mSegmentHighlighted[k] = true;
            repaint();
        });
        RegisterSlot<void()>("segment-" + std::to_string(s) + "-no-hl", e_void_void, [this, k] {
            mSegmentHighlighted[k] = false;
            repaint();
        });
    }
    UpdateViewFromModel(kNoParam);
}

// When the widget goes away in mid-drag, the edits that mouseDown opened are ended here. The slots
// hold this, so incoming connections are cut first.
EnvelopeMixer::~EnvelopeMixer()
{
    DisconnectAllIncoming();
    if (mSelectedPoint > 0)
        for (const int index : {2 * (mSelectedPoint - 1), 2 * (mSelectedPoint - 1) + 1})
            if (auto* controller = mBindings[static_cast<std::size_t>(index)].controller.get())
                controller->EndEdit();
}

// Reads the attributes, constructs the mixer, which checks the parameters, and then loads the
// images. The unique_ptr frees the mixer if a later step throws; the caller owns the returned
// pointer.
EnvelopeMixer* EnvelopeMixer::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const auto find = [&](const char* attribute) { return Utils::GetAttribute(attribute, node, style); };
    SEnvelopeMixerAttribute attributes;
    if (const auto* found = find("img-path"))
    {
        const std::string prefix = ReplaceConstants(Utils::AttributeText(found), shared.stringConstants);
        // The paths run 0Off, 0On, 1Off and so on, so point i has entries 2*i and 2*i+1. That
        // index also ends the image key, which DrawPointImage works out again, so both must keep
        // the same order.
        for (int i = 0; i < kPoints; ++i)
            for (const char* state : {"Off", "On"})
                attributes.mImagePaths.push_back(prefix + std::to_string(i) + state + ".png");
    }
    if (const auto* found = find("mouse-precision"))
        attributes.mMousePrecision = MixerLeadingInt(Utils::AttributeText(found));
    if (const auto* found = find("mouse-precision-finetune"))
        attributes.mFineTunePrecision = MixerLeadingInt(Utils::AttributeText(found));
    // The precision divides the mouse movement.
    if (attributes.mMousePrecision == 0 || attributes.mFineTunePrecision == 0)
        throw CException(name + ": a mouse precision of 0", "widgets/EnvelopeMixer", __LINE__);
    if (const auto* found = find("compute-coeff"))
        attributes.mComputeCoefficients = xml_tools::GetBoolAttribute(found, Utils::NodeName(node));
    const auto context = StyleAttributes::StyleContextOf(shared);
    if (const auto* found = find("line-color"))
        attributes.mLineColour = AColour::GetColourFromAttribute(found, context);
    if (const auto* found = find("hl-line-color"))
        attributes.mHighlightLineColour = AColour::GetColourFromAttribute(found, context);

    auto mixer = std::make_unique<EnvelopeMixer>(name, attributes, shared.generator, record.paramIds);
    for (std::size_t i = 0; i < attributes.mImagePaths.size(); ++i)
        if (!mixer->SetImage("img-path" + std::to_string(i), attributes.mImagePaths[i]))
            throw CException("Can't find image " + attributes.mImagePaths[i] + " for envelopemixer " + name, "Create",
                             __LINE__);
    if (shared.paramTooltipRegistrar != nullptr && record.showTooltip)
    {
        // A value of 2 leaves the popup setting untouched; 0 switches it off and other values
        // switch it on.
        if (record.tooltipPopup != 2)
            mixer->SetTooltipPopup(record.tooltipPopup != 0);
        shared.paramTooltipRegistrar->RegisterParamTooltip(mixer.get(), mixer.get(), node, shared);
    }
    return mixer.release();
}

// A binding without a controller, or a value that is not finite, reads as 0, so the stored points
// stay within 0..1. The index must be in range.
float EnvelopeMixer::ValueAt(int index)
{
    auto* controller = mBindings[static_cast<std::size_t>(index)].controller.get();
    const float value = controller ? controller->GetValue() : 0.0f;
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
}

// Unlike ValueAt, this accepts an index past the bindings and does nothing, as it does for a
// binding without a controller.
void EnvelopeMixer::Write(int index, float value)
{
    if (static_cast<std::size_t>(index) < mBindings.size())
        if (auto* controller = mBindings[static_cast<std::size_t>(index)].controller.get())
            controller->SetValueFromGui(false, value);
}

// The id is ignored: a change to one parameter reloads all the points.
void EnvelopeMixer::UpdateViewFromModel(uint32_t)
{
    for (int i = 0; i < kPoints; ++i)
    {
        mPointX[static_cast<std::size_t>(i)] = ValueAt(2 * i);
        mPointY[static_cast<std::size_t>(i)] = ValueAt(2 * i + 1);
    }
    repaint();
}

// Keeps the image size as a share of the widget size at loading, so that the images grow with the
// widget. An image 20 wide in a widget of 200 gives 0.1 and is drawn 40 wide at 400. Without an
// image or a size the ratios are 0.
void EnvelopeMixer::UpdateAfterChildrenLoading()
{
    int width = 0;
    int height = 0;
    if (GetImageSize("img-path0", width, height) && getWidth() > 0 && getHeight() > 0)
    {
        mImageWidthRatio = static_cast<float>(width) / static_cast<float>(getWidth());
        mImageHeightRatio = static_cast<float>(height) / static_cast<float>(getHeight());
    }
    else
        mImageWidthRatio = mImageHeightRatio = 0.0f;
}

// Turns the point first, then maps -0.08..1.08 onto the widget, which leaves a margin around the
// diamond for images at its corners. The 0.5 rounds to the nearest pixel. Converting a NaN or a
// huge float to int is undefined, hence the check and the clamp.
juce::Point<int> EnvelopeMixer::ToPixels(float x, float y) const
{
    const auto d = kToDiamond.Apply({x, y});
    const float px = (d.x - mMinX) * static_cast<float>(getWidth() - 1) / mRangeX + 0.5f;
    const float py = (d.y - mMinY) * static_cast<float>(getHeight() - 1) / mRangeY + 0.5f;
    const auto toInt = [](float v) { return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f)) : 0; };
    return {toInt(px), toInt(py)};
}

// Goes the other way from ToPixels: margin first, then the turn back. A size of at least 1 avoids
// dividing by zero. The result may lie outside 0..1, so mouseDrag clamps before it writes.
juce::Point<float> EnvelopeMixer::ToModel(juce::Point<int> mouse) const
{
    const float w = static_cast<float>(std::max(getWidth(), 1));
    const float h = static_cast<float>(std::max(getHeight(), 1));
    return kFromDiamond.Apply(
        {mMinX + static_cast<float>(mouse.x) * mRangeX / w, mMinY + static_cast<float>(mouse.y) * mRangeY / h});
}

// Returns the nearest point, counted from 0; the lower index wins a tie because the comparison is
// strict. kReach is a squared distance, so 0.013 means about 0.114 units.
int EnvelopeMixer::PointAt(juce::Point<float> model) const
{
    int best = 0;
    float nearest = model.getDistanceSquaredFrom(GetPoint(0));
    for (int i = 1; i < kPoints; ++i)
        if (const float d = model.getDistanceSquaredFrom(GetPoint(i)); d < nearest)
        {
            best = i;
            nearest = d;
        }
    return nearest > kReach ? -1 : best;
}

// Several flags can be set at once; the lowest segment then wins, and the next one shows once that
// flag is cleared.
int EnvelopeMixer::HighlightedSegment() const
{
    for (int s = 0; s < kSegments; ++s)
        if (mSegmentHighlighted[static_cast<std::size_t>(s)])
            return s + 1;
    return 0;
}

// Centres the image on the point. A missing or invalid image leaves the point undrawn.
void EnvelopeMixer::DrawPointImage(juce::Graphics& g, int point, bool selected, float x, float y)
{
    const std::string key = "img-path" + std::to_string(2 * point + (selected ? 0 : 1));
    if (!HasImage(key))
        return;
    const juce::Image& image = GetImage(key);
    if (!image.isValid())
        return;
    const auto c = ToPixels(x, y);
    const int iw = static_cast<int>(static_cast<float>(getWidth()) * mImageWidthRatio);
    const int ih = static_cast<int>(static_cast<float>(getHeight()) * mImageHeightRatio);
    g.drawImage(image, c.x - iw / 2, c.y - ih / 2, iw, ih, 0, 0, image.getWidth(), image.getHeight(), false);
}

void EnvelopeMixer::PaintSmartComponent(juce::Graphics& g)
{
    const float t = 0.007f * static_cast<float>(getHeight());
    const int highlighted = HighlightedSegment();
    // Segment s joins points s-1 and s. The lines come first so that the point images cover their
    // ends.
    for (int s = 1; s <= kSegments; ++s)
    {
        g.setColour(s == highlighted ? mHighlightLineColour : mLineColour);
        const auto a = ToPixels(mPointX[static_cast<std::size_t>(s - 1)], mPointY[static_cast<std::size_t>(s - 1)]);
        const auto b = ToPixels(mPointX[static_cast<std::size_t>(s)], mPointY[static_cast<std::size_t>(s)]);
        g.drawLine(juce::Line<float>(a.toFloat(), b.toFloat()), t);
    }
    for (int i = 0; i < kPoints; ++i)
        DrawPointImage(g, i, mSelectedPoint == i + 1, mPointX[static_cast<std::size_t>(i)],
                       mPointY[static_cast<std::size_t>(i)]);
}

void EnvelopeMixer::mouseDown(const juce::MouseEvent& e)
{
    if (DraggablePoint::IsDisabledInTree(*this))
        return;
    const auto p = ToModel(e.getPosition());
    const int point = PointAt(p);
    if (point < 0)
    {
        mSelectedPoint = -1;
        SmartComponent::mouseDown(e);
        return;
    }
    // PointAt counts from 0 and the selection from 1. Each BeginEdit on the pair is matched by an
    // EndEdit in mouseUp or the destructor.
    mSelectedPoint = point + 1;
    for (const int index : {2 * point, 2 * point + 1})
        if (auto* controller = mBindings[static_cast<std::size_t>(index)].controller.get())
            controller->BeginEdit();
    mDragStartValueX = mPointX[static_cast<std::size_t>(point)];
    mDragStartValueY = mPointY[static_cast<std::size_t>(point)];
    // The precision is fixed at the press, so pressing or letting go of Ctrl during the drag does
    // not make the point jump.
    mCurrentPrecision = e.mods.isRightButtonDown() || e.mods.isCtrlDown() ? mFineTunePrecision : mMousePrecision;
    mDragStartX = p.x;
    mDragStartY = p.y;
    repaint();
    SmartComponent::mouseDown(e);
}

void EnvelopeMixer::mouseDrag(const juce::MouseEvent& e)
{
    if (DraggablePoint::IsDisabledInTree(*this))
        return;
    if (mSelectedPoint <= 0)
    {
        SmartComponent::mouseDrag(e);
        return;
    }
    const int i = mSelectedPoint - 1;
    const auto p = ToModel(e.getPosition());
    // The start minus the mouse is negative for a forward move, so a negative precision makes the
    // point follow the mouse. From value 0.5, a move from 0.4 to 0.6 gives -0.2 * -1 + 0.5 = 0.7;
    // with -5 it gives 0.54.
    const float q = 1.0f / static_cast<float>(mCurrentPrecision);
    const float x = std::clamp((mDragStartX - p.x) * q + mDragStartValueX, 0.0f, 1.0f);
    const float y = std::clamp((mDragStartY - p.y) * q + mDragStartValueY, 0.0f, 1.0f);
    Write(2 * i, x);
    Write(2 * i + 1, y);
    // The weights are bilinear and add up to 1: x = 0.25 and y = 0.5 give 0.375, 0.125, 0.125 and
    // 0.375. They use the clamped x and y, so none leaves 0..1.
    if (mComputeCoefficients)
    {
        Write(10, (1.0f - x) * (1.0f - y));
        Write(11, x * (1.0f - y));
        Write(12, x * y);
        Write(13, (1.0f - x) * y);
    }
    // Reads back from the controllers, so the drawn point shows the value they hold and not the
    // one asked for.
    mPointX[static_cast<std::size_t>(i)] = ValueAt(2 * i);
    mPointY[static_cast<std::size_t>(i)] = ValueAt(2 * i + 1);
    repaint();
    SmartComponent::mouseDrag(e);
}

void EnvelopeMixer::mouseUp(const juce::MouseEvent& e)
{
    if (DraggablePoint::IsDisabledInTree(*this))
        return;
    mDragStartX = 0.0f;
    mDragStartY = 0.0f;
    if (mSelectedPoint > 0)
    {
        const int i = mSelectedPoint - 1;
        for (const int index : {2 * i, 2 * i + 1})
            if (auto* controller = mBindings[static_cast<std::size_t>(index)].controller.get())
                controller->EndEdit();
        mSelectedPoint = -1;
        repaint();
    }
    SmartComponent::mouseUp(e);
}

}  // namespace Quarvin::JuceQuarvinLib
