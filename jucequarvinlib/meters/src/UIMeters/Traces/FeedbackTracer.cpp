/*
 * Turns the byte value of a data parameter into a scrolling line over graduation lines. Create
 * reads colours, flags and the history size from the node or its style. UpdateViewFromModel
 * decodes a new value, appends it to mHistory and asks for a repaint when the history reports a
 * visible change. PaintSmartComponent derives the line thickness and the inner area that
 * PaintLines and PaintTrace share. The slots change colour, polarity and visibility at run time;
 * while hidden, incoming values are ignored and the lines are drawn fainter.
 */
#include "UIMeters/Traces/FeedbackTracer.h"


#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeUI/RootViews.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include "CException.h"
#include "CLog.h"
#include "xml_tools.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

namespace Quarvin::JuceQuarvinLib::Meters
{

namespace Utils = UIBuilderUtils;

FeedbackTracer::FeedbackTracer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                               uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, paramId, this)
{
}

FeedbackTracer::~FeedbackTracer() = default;

FeedbackTracer* FeedbackTracer::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    // Held by a unique_ptr until the end, so an exception from a later attribute frees the tracer;
    // the caller takes ownership of the released pointer.
    auto tracer = std::make_unique<FeedbackTracer>(name, shared.generator, record.paramId);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const auto context = StyleAttributes::StyleContextOf(shared);
    const auto colour = [&](const char* attribute, uint32_t& field) {
        if (const auto* found = Utils::GetAttribute(attribute, node, style))
            field = AColour::GetColourFromAttribute(found, context).getARGB();
    };
    const auto flag = [&](const char* attribute, bool& field) {
        if (const auto* found = Utils::GetAttribute(attribute, node, style))
            field = xml_tools::GetBoolAttributeWithConstants(found, Utils::NodeName(node), shared.numericConstants);
    };
    colour("feedback-color", tracer->mFeedbackColour);
    colour("center-color", tracer->mCentreColour);
    colour("graduation-color", tracer->mGraduationColour);
    tracer->mLineThickness = static_cast<float>(
        Utils::GetAttributeDouble("line-thickness", node, style, 1.0, shared.numericConstants));
    if (!std::isfinite(tracer->mLineThickness) || tracer->mLineThickness < 0.0f)
        tracer->mLineThickness = 1.0f;
    flag("pretty", tracer->mPretty);
    flag("bipolar", tracer->mBipolar);
    flag("with-alpha", tracer->mWithAlpha);
    flag("graduation-gradient", tracer->mGraduationGradient);
    const std::string type = Utils::GetAttributeString("feedback-data-type", node, style, "float", shared);
    if (type == "float")
        tracer->mDataType = DataType::kFloat;
    else if (type == "byte")
        tracer->mDataType = DataType::kByte;
    else
        throw CException(name + ": feedback-data-type unknown: " + type, "FeedbackTracer", __LINE__);
    // The history keeps up to this many samples before it trims: bounded,
    // so that a file cannot make it grow for good.
    constexpr uint64_t kMaxHistory = uint64_t{1} << 20;
    uint64_t capacity = DeclarativeUI::GetBoundedAttribute<uint64_t>("feedback-history-size", node, style, 0,
                                                                     shared.numericConstants, kMaxHistory);
    // A size of zero, also the default, falls back to the byte count of the parameter's current
    // value, under the same upper bound.
    if (capacity == 0)
        if (auto* controller = tracer->GetParameterController(kNoParam); controller && controller->IsDataParameter())
            capacity = std::min<uint64_t>(controller->GetValueData().size(), kMaxHistory);
    tracer->mHistory.SetCapacity(capacity);
    return tracer.release();
}

uint32_t FeedbackTracer::ParseHexColour(const std::string& text)
{
    return DeclarativeUI::ParseSlotColour(text);
}

// SetUnipolar is the inverse of SetBipolar on the same flag: a non-zero argument switches bipolar
// off, and zero switches it on. Names not handled here go to the base class.
bool FeedbackTracer::RegisterSlotImpl(const std::string& name)
{
    using S = const std::string&;
    if (name == "SetFeedbackColor")
        RegisterSlot<void(S)>(name, DeclarativeUI::e_void_string, [this](S text) { SetFeedbackColour(text); });
    else if (name == "SetBipolar")
        RegisterSlot<void(int)>(name, DeclarativeUI::e_void_int, [this](int v) { SetBipolar(v != 0); });
    else if (name == "SetUnipolar")
        RegisterSlot<void(int)>(name, DeclarativeUI::e_void_int, [this](int v) { SetBipolar(v == 0); });
    else if (name == "ShowFeedback")
        RegisterSlot<void(int)>(name, DeclarativeUI::e_void_int, [this](int v) { ShowFeedback(v); });
    else
        return SmartComponent::RegisterSlotImpl(name);
    return true;
}

void FeedbackTracer::SetFeedbackColour(const std::string& text)
{
    mFeedbackColour = ParseHexColour(text);
    repaint();
}

void FeedbackTracer::SetBipolar(bool on)
{
    mBipolar = on;
    repaint();
}

void FeedbackTracer::ShowFeedback(int value)
{
    if (mShown == (value != 0))
        return;
    mShown = value != 0;
    // Clearing keeps the capacity, so a tracer shown again starts from an empty trace that fills
    // from the right instead of joining old samples to new ones.
    if (!mShown)
        mHistory.Clear();
    repaint();
}

void FeedbackTracer::UpdateAfterChildrenLoading()
{
    // Held relative to the width from now on, so zooming scales the line; a
    // tracer without a width yet keeps pixels until it has one.
    if (getWidth() > 0 && !mThicknessRelative)
    {
        // A thickness of 2 at a width of 200 becomes 0.01, which paints as 4 at a width of 400.
        // The flag keeps a second call from dividing again.
        mLineThickness /= static_cast<float>(getWidth());
        mThicknessRelative = true;
    }
}

void FeedbackTracer::OnParameterValueChanged(std::size_t position, uint32_t)
{
    // A change at position 0 invalidates the samples gathered so far; an empty history has nothing
    // to erase, so it skips the repaint.
    if (position == 0 && mHistory.GetTotal() != 0)
    {
        mHistory.Clear();
        repaint();
    }
}

void FeedbackTracer::UpdateViewFromModel(uint32_t)
{
    // Exceptions end here in the log, so a failed read or decode leaves the caller running and the
    // update is given up.
    try
    {
        auto* controller = GetParameterController(kNoParam);
        if (!controller || !mShown)
            return;
        const std::vector<uint8_t> data = controller->GetValueData();
        const std::vector<float> samples = mDataType == DataType::kByte ? FeedbackHistory::DecodeBytes(data)
                                                                        : FeedbackHistory::DecodeFloats(data);
        if (mHistory.Append(samples.data(), samples.size()))
            DeclarativeUI::RepaintAtNextFrame(*this);
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "FeedbackTracer [ UpdateViewFromModel ] ", e.what());
    }
}

namespace
{
juce::Colour WithAlpha(uint32_t colour, float factor)
{
    const juce::Colour base(colour);
    // Halves round away from zero: an alpha of 255 at factor 0.5 is 127.5 and becomes 128. The cap
    // keeps a factor above 1 from wrapping in the cast to a byte.
    const long alpha = std::min(255L, std::lround(static_cast<float>(base.getAlpha()) * factor));
    return base.withAlpha(static_cast<uint8_t>(alpha));
}
}  // namespace

void FeedbackTracer::PaintLines(juce::Graphics& g, float t, float innerWidth, float innerHeight)
{
    // With t = 2 and an inner height of 96 the offset is 1.5 and the lines are 1 high; the line at
    // 0.75 lands on 73.5, which rounds to 74.
    const float offset = 0.75f * t;
    const float lineHeight = std::ceil(t / 2.0f);
    const auto brush = [&](juce::Colour colour) {
        if (mGraduationGradient)
        {
            // The colour is transparent at both ends and full in the middle, so the lines fade out
            // sideways.
            juce::ColourGradient gradient(colour.withAlpha(uint8_t(0)), t, 0.0f, colour.withAlpha(uint8_t(0)),
                                          t + innerWidth, 0.0f, false);
            gradient.addColour(0.5, colour);
            g.setGradientFill(gradient);
        }
        else
            g.setColour(colour);
    };
    const auto line = [&](float y) { g.fillRect(juce::Rectangle<float>(t, std::round(y), innerWidth, lineHeight)); };
    if (juce::Colour(mGraduationColour).getAlpha() != 0)
    {
        brush(WithAlpha(mGraduationColour, mShown ? 1.0f : 0.1f));
        // Each list leaves out the place of the centre line drawn below: 1.0 for unipolar, 0.5 for
        // bipolar. Otherwise two translucent lines would add up there.
        static constexpr float kUnipolar[] = {0.75f, 0.5f, 0.25f, 0.0f};
        static constexpr float kBipolar[] = {1.0f, 0.75f, 0.25f, 0.0f};
        for (const float f : mBipolar ? kBipolar : kUnipolar)
            line(f * innerHeight + offset);
    }
    // Without a colour of its own the centre line borrows the graduation colour. When hidden it
    // keeps half its alpha, against a tenth for the graduation lines.
    const uint32_t centre = mCentreColour == DeclarativeUI::kColourNotSet ? mGraduationColour : mCentreColour;
    brush(WithAlpha(centre, mShown ? 1.0f : 0.5f));
    line(offset + (mBipolar ? innerHeight / 2.0f : innerHeight));
}

void FeedbackTracer::PaintTrace(juce::Graphics& g, float t, float innerWidth, float innerHeight)
{
    const auto& segments = mHistory.GetSegments();
    const uint64_t capacity = mHistory.GetCapacity();
    // A single segment is just a start point and gives no line, and a capacity of zero would
    // divide by zero in the x computation below.
    if (!mShown || mHistory.GetTotal() == 0 || segments.size() < 2 || capacity == 0)
        return;
    const juce::Colour colour(mFeedbackColour);
    if (mPretty)
    {
        juce::ColourGradient gradient(colour.withAlpha(uint8_t(0x40)), t, 0.0f, juce::Colour(0xFFFFFFFFu),
                                      t + innerWidth, 0.0f, false);
        gradient.addColour(0.4, colour);
        // The plain colour lasts until six thicknesses before the right end, where it turns to
        // white: t = 2 and a width of 240 put this stop at 0.95. The clamp covers tracers narrower
        // than that.
        if (innerWidth > 0.0f)
            gradient.addColour(std::clamp(1.0 - 6.0 * t / innerWidth, 0.0, 1.0), colour);
        g.setGradientFill(gradient);
    }
    else
        g.setColour(colour);

    const float y0 = mBipolar ? innerHeight / 2.0f : innerHeight;
    // Bipolar maps 0 to the bottom and 1 to the top. Unipolar shows just the upper half of the
    // range: 0.5 and below lie on the bottom line, 0.75 at half height and 1 at the top.
    const auto yOf = [&](float value) {
        if (mBipolar)
            return (1.0f - value) * innerHeight;
        return value > 0.5f ? (2.0f - 2.0f * value) * innerHeight : innerHeight;
    };
    // A history that is not full yet leaves room on the left: 25 of 100 samples over a width of
    // 200 start at x = 150, and the newest sample ends near the right edge.
    const float start =
        std::floor(static_cast<float>(capacity - mHistory.GetTotal()) * innerWidth / static_cast<float>(capacity));
    // Each point's x, as the segments add up to it.
    const auto eachPoint = [&](juce::Path& path, float yOffset) {
        float x = start;
        bool started = false;
        for (const auto& segment : segments)
        {
            x += segment.length * innerWidth * (1.0f / static_cast<float>(capacity));
            const float y = yOf(segment.value) + yOffset;
            if (!started)
                path.startNewSubPath(x + t, y);
            else
                path.lineTo(x + t, y);
            started = true;
        }
        return x;
    };
    // Sized once: a point is three numbers in a path.
    juce::Path line;
    line.preallocateSpace(static_cast<int>(3 * segments.size() + 3));
    eachPoint(line, t);
    g.strokePath(line, juce::PathStrokeType(t, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    // The area under the line only when it is drawn.
    if (!mWithAlpha || g.getClipBounds().isEmpty())
        return;
    juce::Path area;
    area.preallocateSpace(static_cast<int>(3 * segments.size() + 12));
    const float x = eachPoint(area, 2.0f * t);
    area.lineTo(x + t, y0 + t);
    area.lineTo(t, y0 + t);
    area.closeSubPath();
    // Unipolar fades from the top to nothing at the bottom; bipolar is strongest at top and bottom
    // and gets a transparent stop in the middle, at its zero line.
    juce::ColourGradient fill(colour.withAlpha(uint8_t(0x4C)), 0.0f, t,
                              colour.withAlpha(uint8_t(mBipolar ? 0x4C : 0)), 0.0f, innerHeight + t, false);
    if (mBipolar)
        fill.addColour(0.5, colour.withAlpha(uint8_t(0)));
    g.setGradientFill(fill);
    g.fillPath(area);
}

void FeedbackTracer::PaintSmartComponent(juce::Graphics& g)
{
    SmartComponent::PaintSmartComponent(g);
    const float width = static_cast<float>(getWidth());
    // A relative thickness is turned back into pixels here. One thickness is left free on each
    // side, so a width of 200 with t = 2 gives an inner width of 196. The lines are painted first
    // to lie under the trace.
    const float t = mThicknessRelative ? mLineThickness * width : mLineThickness;
    const float innerWidth = width - 2.0f * t;
    const float innerHeight = static_cast<float>(getHeight()) - 2.0f * t;
    PaintLines(g, t, innerWidth, innerHeight);
    PaintTrace(g, t, innerWidth, innerHeight);
}

}  // namespace Quarvin::JuceQuarvinLib::Meters
