/*
 * Draws an envelope as a curve through five points and turns drags of those points into parameter
 * edits. Parameter values go through UpdateCachedValue, which converts them to pixels in
 * mCachedValues, then PositionPoints, which moves the points from that cache; painting reads the
 * point centres. Drags go the other way, from pixels to normalised values, between a press that
 * opens edit gestures and a release that closes them. UpdateLayout has to set the point size and
 * sustain length before these conversions make sense. A block update ends an open gesture and
 * delays point moves caused by parameter changes.
 */
#include "UICurves/Adsr/ADSREnvelope.h"

#include "UICurves/Adsr/AdsrMath.h"

#include "DeclarativeUI/AttributesMap.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/ALookAndFeel.h"
#include "LookAndFeel/StyleAttributes.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "CLog.h"
#include "math/ExpressionEvaluator.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

namespace
{

// Fills the cache before the first read, so that the first real value differs from it and
// UpdateCachedValue reports a change. It is a finite number, so isfinite does not filter it out;
// the readers rely on their range checks instead.
constexpr float kUnset = std::numeric_limits<float>::max();

// Runs a slot body and logs a std::exception instead of letting it travel back into whoever
// emitted the signal. Exceptions of other types still pass through.
template <typename F>
void Guarded(const std::string& name, const char* what, F&& body)
{
    try
    {
        body();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "ADSREnvelope ", name, " ", what, ": ", e.what());
    }
}

}  // namespace

const std::vector<std::string>& ADSREnvelope::RoleNames()
{
    static const std::vector<std::string> names = {
        "attack",       "decay",        "sustain",   "release",     "delay",
        "att_curve",    "dec_curve",    "rel_curve", "peak",        "initialPeak",
        "releaseLevel", "feedback_current_phase", "feedback_phase_position", "edited_point"};
    return names;
}

ADSREnvelope::ADSREnvelope(const std::string& name, IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& ids, const std::vector<std::string>& names,
                           const Settings& settings)
    : SmartComponent(name),
      IViewControlledWithParamList(generator, this, kRoleCount, RoleNames(), ids, names),
      mSettings(settings)
{
    // Walks the role numbers from kAttack to kRelease, so a role inserted between them becomes
    // required too.
    for (int role = kAttack; role <= kRelease; ++role)
        CheckRequiredParameter(name, static_cast<std::size_t>(role));

    // The index setting counts from one and the signal from zero: an editor with index 2 reacts to
    // envelope 1 and ignores the rest.
    RegisterSlot<void(int, int)>("adsrenvelope_status", e_void_int_int, [this](int envelope, int status) {
        Guarded(getName().toStdString(), "adsrenvelope_status", [&] {
            if (envelope == mSettings.envelopeIndex - 1)
                SetStatus(status);
        });
    });
    RegisterSlot<void(int)>("UpdatingParamBlock", e_void_int, [this](int updating) {
        Guarded(getName().toStdString(), "UpdatingParamBlock", [&] { SetBlockUpdating(updating > 0); });
    });
    RegisterSignal("SendLastPtPosition", e_void_double, &mSendLastPtPosition);
    // Answers only while the editor is visible and highlighted or active; in other states the
    // request gets no reply at all.
    RegisterSlot<void()>("LastPtPositionAsked", e_void_void, [this] {
        Guarded(getName().toStdString(), "LastPtPositionAsked", [&] {
            if ((mStatus == kHighlighted || mStatus == kActive) && isVisible())
                mSendLastPtPosition(static_cast<double>(LastPointRatio(0.3f)));
        });
    });

    // Fixed here for the editor's lifetime. SetStatus, the phase numbering and shift-dragging of
    // point 1 all depend on it.
    mHasDelay = IsBound(kDelay);
    mCachedValues.fill(kUnset);
    mPointStyle.mShadow = true;
    for (int i = 0; i < 5; ++i)
    {
        mPoints[static_cast<std::size_t>(i)] =
            std::make_unique<DraggablePoint>("Point " + std::to_string(i), this, i, juce::Point<int>());
        auto* point = GetPoint(i);
        addChildComponent(point);
        point->setVisible(i >= 2 || (i == 1 && (mHasDelay || IsBound(kInitialPeak))));
    }
    // Point 0 is only the anchor where the curve starts. It stays hidden and disabled, yet its
    // height is still read as the common point size.
    GetPoint(0)->setVisible(false);
    GetPoint(0)->setEnabled(false);
}

ADSREnvelope::~ADSREnvelope()
{
    // Incoming slots capture this, so they are cut off before anything is torn down. Gestures are
    // closed next, while the points and members are still whole, so that no parameter is left in
    // an open edit.
    DisconnectAllIncoming();
    EndGesture();
    mSendLastPtPosition.disconnect_all_slots();
    for (int i = 4; i >= 0; --i)
        mPoints[static_cast<std::size_t>(i)].reset();
}

// Builds an editor from its XML node, looking attributes up in the node and its predefined style.
// Numbers are checked for finiteness and range before use. The caller receives a raw pointer and
// owns the result.
ADSREnvelope* ADSREnvelope::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const auto& constants = shared.numericConstants;
    const auto nodeName = Utils::NodeName(node);
    const auto readBool = [&](const char* attribute, bool fallback) {
        const auto* found = Utils::GetAttribute(attribute, node, style);
        return found ? xml_tools::GetBoolAttributeWithConstants(found, nodeName, constants) : fallback;
    };
    const auto readNumber = [&](const char* attribute, double fallback) {
        return Utils::GetAttributeDouble(attribute, node, style, fallback, constants,
                                         std::numeric_limits<double>::max());
    };
    const auto readText = [&](const char* attribute, const std::string& fallback) {
        const auto* found = Utils::GetAttribute(attribute, node, style);
        return found ? ReplaceConstants(Utils::AttributeText(found), shared.stringConstants) : fallback;
    };

    Settings settings;
    const double index = readNumber("index", -1.0);
    // Converting a NaN or an oversized double to int is undefined, so such an index is refused
    // before the cast below.
    if (!std::isfinite(index) || std::abs(index) > 1.0e9)
        throw CException(name + ": index out of range", "Create", __LINE__);
    settings.envelopeIndex = static_cast<int>(index);
    const std::string sustain = readText("sustain-style", "none");
    settings.sustainStyle = sustain == "img"    ? SustainStyle::Image
                            : sustain == "line" ? SustainStyle::Line
                                                : SustainStyle::None;
    if (settings.sustainStyle == SustainStyle::Line)
    {
        const double size = readNumber("sustain-size", 1.0);
        // A negative or huge sustain would push every point out of view.
        settings.sustainSize = std::isfinite(size) ? static_cast<float>(std::clamp(size, 0.0, 16.0)) : 1.0f;
    }
    settings.usingRates = readBool("using-rates", false);
    settings.linearTime = readBool("linear-time", true);
    settings.shiftDragEnabled = readBool("shift-drag-enable", false);
    settings.drawGlow = readBool("draw-glow", true);
    settings.fillBelow = readBool("fill-below", true);
    settings.prettyAlpha = readBool("pretty-alpha", false);
    settings.bipolar = readBool("bipolar", false);

    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    // Held by a unique_ptr until the return, so an exception while reading the point style or the
    // colours does not leak the editor.
    auto editor = std::make_unique<ADSREnvelope>(name, shared.generator, record.paramIds, record.paramNames, settings);
    editor->ReadPointStyle(node, shared);
    const auto readColour = [&](const char* attribute, juce::Colour& field) {
        if (const auto* found = Utils::GetAttribute(attribute, node, style))
            field = AColour::GetColourFromAttribute(found, StyleAttributes::StyleContextOf(shared));
    };
    readColour("default-color", editor->mDefaultColour);
    readColour("hl-color", editor->mHighlightColour);
    // Bends the decay and release segments when no curve parameter is bound to them; see
    // SegmentCurve. It affects the drawing only and is not written to a parameter.
    const double fake = readNumber("fake-decay-release-curve", 0.0);
    editor->mFakeCurve = std::isfinite(fake) ? static_cast<float>(std::clamp(fake, -50.0, 50.0)) : 0.0f;
    return editor.release();
}

const AttributesMap& ADSREnvelope::GetAttributesMap() const
{
    using C = ADSREnvelope;
    // Built once, by whichever instance asks first, and then shared. The captured this serves only
    // to fetch the base map; the accessors receive their object as an argument, so the map does
    // not depend on the first instance staying alive.
    static const AttributesMap map = [this] {
        AttributesMap m("adsrenvelope", SmartComponent::GetAttributesMap());
        m.DefAccessors<C>("index", [](const C& c) { return c.GetEnvelopeIndex(); },
                          [](C& c, int v) { c.SetEnvelopeIndex(v); }, -1);
        m.DefAccessors<C>("sustain-style", [](const C& c) { return static_cast<int>(c.mSettings.sustainStyle); },
                          [](C& c, int v) {
                              if (v >= 0 && v <= 2)
                                  c.mSettings.sustainStyle = static_cast<SustainStyle>(v);
                          },
                          0);
        // The setter only stores the factor. The pixel length mSustainLength is derived from it in
        // UpdateLayout, so the drawing changes at the next layout.
        m.DefAccessors<C>("sustain-size", [](const C& c) { return c.mSettings.sustainSize; },
                          [](C& c, float v) {
                              if (std::isfinite(v))
                                  c.mSettings.sustainSize = std::clamp(v, 0.0f, 16.0f);
                          },
                          0.0f);
        m.DefAccessors<C>("using-rates", [](const C& c) { return c.mSettings.usingRates; },
                          [](C& c, bool v) { c.mSettings.usingRates = v; }, false);
        m.DefAccessors<C>("linear-time", [](const C& c) { return c.mSettings.linearTime; },
                          [](C& c, bool v) { c.mSettings.linearTime = v; }, true);
        m.DefReadWrite<C>("default-color", &C::mDefaultColour, juce::Colour(kDefaultColour));
        m.DefReadWrite<C>("hl-color", &C::mHighlightColour, juce::Colour(kHighlightColour));
        m.DefAccessors<C>("draw-glow", [](const C& c) { return c.mSettings.drawGlow; },
                          [](C& c, bool v) { c.mSettings.drawGlow = v; }, true);
        m.DefAccessors<C>("shift-drag-enable", [](const C& c) { return c.mSettings.shiftDragEnabled; },
                          [](C& c, bool v) { c.mSettings.shiftDragEnabled = v; }, false);
        return m;
    }();
    return map;
}

void ADSREnvelope::UpdateAfterChildrenLoading()
{
    for (auto& point : mPoints)
        point->SetStyle(mPointStyle);
    if (mSettings.sustainStyle == SustainStyle::Image)
        GetPoint(3)->SetClipImageToCircle(true);
    // The height at this moment becomes the unit for line and marker thickness in
    // PaintSmartComponent, which divides by it; hence the minimum of 1.
    mReferenceHeight = std::max(1, getHeight());
    SetStatus(kActive);
    UpdateLayout();
}

// Gives the margin in pixels between the editor's border and the outermost point centres. Point 0
// stands for all points, since UpdateLayout gives them one size. The cap at a quarter of the
// shorter side leaves at least half of it for the curve: a 400 by 100 editor has an inset of at
// most 25.
int ADSREnvelope::EdgeInset() const
{
    // Points keep their hover circle inside the editor: the first level's
    // and the release end's at the bottom, the end's at the right.
    const auto* point = GetPoint(0);
    const int reach = DraggablePoint::Reach(point != nullptr ? point->getHeight() : 0, mPointStyle.mShowRing);
    return std::clamp(reach, 0, std::max(0, std::min(getWidth(), getHeight()) / 4));
}

// Width left for the time segments once the sustain stretch and both insets are taken off. With a
// width of 400, a sustain length of 100 and an inset of 20, 260 pixels remain. Drawing and
// dragging both use this figure, which keeps a dragged point under the mouse.
float ADSREnvelope::TimeWidth(float width) const
{
    return width - mSustainLength - 2.0f * static_cast<float>(EdgeInset());
}

void ADSREnvelope::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // Has to be set before the loop below, because TimeWidth subtracts it when the time roles are
    // converted.
    mSustainLength = w * mSettings.sustainSize / static_cast<float>(GetSegmentCount());
    // Points grow with the interface's zoom as the rest of it does.
    const float zoomed = 64.0f * GetGlobalScale();
    const float s = std::isfinite(zoomed) ? std::clamp(zoomed, 1.0f, 4096.0f) : 64.0f;
    const int size = static_cast<int>(s);
    // Sizes come before positions: EdgeInset reads the height of point 0, and PositionPoints
    // centres a point by subtracting half its width.
    for (auto& point : mPoints)
        point->setBounds(point->getX(), point->getY(), size, size);
    const float inset = static_cast<float>(EdgeInset());
    for (int index = 0; index < kRoleCount; ++index)
    {
        if (IsBound(index))
            UpdateCachedValue(index);
        else
        {
            const bool level = index == kSustain || index == kInitialPeak || index == kReleaseLevel;
            mCachedValues[static_cast<std::size_t>(index)] =
                index == kPeak ? (mSettings.bipolar ? h - s / 2.0f : h - inset)
                               : (mSettings.bipolar ? h / 2.0f : level ? inset : 0.0f);
        }
        // Moving a time role also moves the points to its right, so the result does not depend on
        // the order in which the roles are visited.
        PositionPoints(index, false);
    }
    // No time role belongs to point 0, and PositionPoints sets only its height, so its horizontal
    // place at the left inset is set here.
    auto* first = GetPoint(0);
    first->setTopLeftPosition(EdgeInset() - first->getWidth() / 2, first->getY());
    repaint();
}

// Reads a role's parameter and converts it to the unit the drawing needs: pixels for times and
// levels, a display value for curves, a stage number for the phase. Returns true only if the
// cached value changed, which lets UpdateViewFromModel skip needless moves and repaints. An
// unbound role or a missing controller gives false and leaves the cache alone.
bool ADSREnvelope::UpdateCachedValue(int index)
{
    if (index < 0 || index >= kRoleCount || !IsBound(index))
        return false;
    auto* controller = GetParameterController(RoleId(index));
    if (!controller)
        return false;
    const float raw = controller->GetValue();
    const float v = std::isfinite(raw) ? std::clamp(raw, 0.0f, 1.0f) : 0.0f;
    const auto& mapping = controller->GetMapping();
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    float value = 0.0f;
    switch (index)
    {
    case kAttack:
    case kDecay:
    case kRelease:
    case kDelay:
        value = AdsrMath::TimeToPixels(mapping, v, {mSettings.usingRates, mSettings.linearTime}, TimeWidth(w),
                                       GetSegmentCount());
        break;
    case kSustain:
    case kPeak:
    case kInitialPeak:
    case kReleaseLevel:
    {
        const float p = static_cast<float>(GetPoint(0)->getHeight());
        const float inset = static_cast<float>(EdgeInset());
        // Height of the point's centre above the bottom edge. In a unipolar editor of height 200
        // with an inset of 20, a value of 0.25 gives 20 + 0.25 * 160 = 60. OnPointDragged computes
        // the inverse, so the two formulas have to change together.
        value = mSettings.bipolar ? v * (h - p) + p / 2.0f : inset + v * (h - 2.0f * inset);
        break;
    }
    case kAttackCurve:
    case kDecayCurve:
    case kReleaseCurve:
        // A reversed mapping is undone before the display value is taken. Results that are not
        // finite or are close to zero become exactly 0, the same value SegmentCurve returns for a
        // segment without a curve.
        value = AdsrMath::DisplayValue(mapping, AdsrMath::IsReversed(mapping) ? 1.0f - v : v);
        if (!std::isfinite(value) || std::abs(value) < AdsrMath::kFlatCurve)
            value = 0.0f;
        break;
    case kCurrentPhase:
    {
        // Without a delay parameter the stages are numbered one lower, so they are shifted to
        // match the point indices: stage 1 becomes 2, the segment from point 1 to point 2. Stage 0
        // stays 0 and draws no marker.
        const int n = controller->GetDiscreteIndex();
        value = static_cast<float>(n != 0 && !mHasDelay ? n + 1 : n);
        break;
    }
    case kPhasePosition:
        value = v;
        break;
    default:
        value = 0.0f;
        break;
    }
    auto& cached = mCachedValues[static_cast<std::size_t>(index)];
    if (cached == value)
        return false;
    cached = value;
    return true;
}

// Moves the points that depend on one role, using cached values only. A time role sets its own
// point and then passes on to the next role, since each point is placed relative to its left
// neighbour; onlyThis stops after the first. Level roles change heights only. Curve and phase
// roles move nothing, but still reach the repaint at the end, which is how their changes become
// visible.
void ADSREnvelope::PositionPoints(int index, bool onlyThis)
{
    if (index >= kRoleCount)
        return;
    const int h = getHeight();
    const auto cached = [this](int role) {
        const float value = mCachedValues[static_cast<std::size_t>(role)];
        // Cached values stay below the editor's size; the guard keeps the int conversion defined.
        return std::isfinite(value) ? static_cast<int>(std::clamp(value, -1.0e6f, 1.0e6f)) : 0;
    };
    const auto centreX = [this](int i) { return GetPoint(i)->GetCentre().x; };
    const auto placeX = [this](int i, int x) {
        auto* point = GetPoint(i);
        point->setTopLeftPosition(x - point->getWidth() / 2, point->getY());
    };
    // Levels are measured up from the bottom while y runs down from the top. Half the width serves
    // as half the height because the points are square.
    const auto placeLevel = [this, h](int i, int level) {
        auto* point = GetPoint(i);
        point->setTopLeftPosition(point->getX(), h - level - point->getWidth() / 2);
    };
    int role = index;
    while (true)
    {
        switch (role)
        {
        case kDelay:
            // With an inset of 20, a delay of 30 and an attack of 50 pixels, point 1 is centred at
            // 50 and point 2 then at 100.
            placeX(1, EdgeInset() + cached(kDelay));
            role = onlyThis ? -1 : kAttack;
            continue;
        case kAttack:
            placeX(2, centreX(1) + cached(kAttack));
            role = onlyThis ? -1 : kDecay;
            continue;
        case kDecay:
            placeX(3, centreX(2) + cached(kDecay));
            role = onlyThis ? -1 : kRelease;
            continue;
        case kRelease:
        {
            // The sustain length is added here, so the sustain stretch lies between points 3 and 4
            // without a parameter of its own.
            const float release = mCachedValues[kRelease] + mSustainLength;
            placeX(4, centreX(3) + (std::isfinite(release) ? static_cast<int>(std::clamp(release, -1.0e6f, 1.0e6f)) : 0));
            break;
        }
        case kSustain:
            placeLevel(3, cached(kSustain));
            break;
        case kPeak:
            placeLevel(2, cached(kPeak));
            break;
        case kInitialPeak:
            placeLevel(1, cached(kInitialPeak));
            break;
        case kReleaseLevel:
            // One parameter sets both ends: the curve starts at the level on which the release
            // finishes.
            placeLevel(0, cached(kReleaseLevel));
            placeLevel(4, cached(kReleaseLevel));
            break;
        default:
            break;
        }
        break;
    }
    repaint();
}

// Changes how prominent this envelope is. Only the active one shows draggable points. The range
// tests here and in PaintSmartComponent need the states from kDimmed to kActive to stay
// consecutive, with kActive last.
void ADSREnvelope::SetStatus(int status)
{
    mStatus = status;
    // Passing false raises the editor without taking keyboard focus.
    if (status >= kDimmed && status <= kActive)
        toFront(false);
    else if (status == kBackground)
        toBack();
    if (status == kActive && isVisible())
        mSendLastPtPosition(static_cast<double>(LastPointRatio(0.3f)));
    for (auto& point : mPoints)
    {
        point->setVisible(status == kActive);
        point->setEnabled(status == kActive);
    }
    GetPoint(0)->setVisible(false);
    if (!mHasDelay)
        GetPoint(1)->setVisible(false);
    repaint();
}

// Brackets a change of many parameters at once. While it lasts, UpdateViewFromModel refreshes the
// cache but leaves the points alone; when it ends, everything is read again and placed in one go.
void ADSREnvelope::SetBlockUpdating(bool updating)
{
    if (updating == mBlockUpdating)
        return;
    mBlockUpdating = updating;
    if (updating)
    {
        // The gesture's ids are those of the block being left; after the
        // change they would name other parameters.
        if (!mGesture.empty())
            mDragDropped = true;
        EndGesture();
        return;
    }
    for (int index = 0; index < kRoleCount; ++index)
        UpdateCachedValue(index);
    // The results of UpdateCachedValue are ignored on purpose: a value cached during the update
    // would count as unchanged although its point has not moved yet. Starting at kDelay covers the
    // whole chain of time roles, so only the levels need calls of their own.
    for (const int role : {kDelay, kSustain, kPeak, kInitialPeak, kReleaseLevel})
        PositionPoints(role, false);
}

// Right edge of the end point as a share of the parent's width: a point at x 300 and 64 wide in a
// parent of 728 gives 0.5. The fallback is returned when there is no usable parent or the point's
// left edge is not beyond x 0, as before it has been placed.
float ADSREnvelope::LastPointRatio(float fallback) const
{
    const auto* last = GetPoint(4);
    const auto* parent = getParentComponent();
    if (last->getX() <= 0 || !parent || parent->getWidth() <= 0)
        return fallback;
    return static_cast<float>(last->getX() + last->getWidth()) / static_cast<float>(parent->getWidth());
}

float ADSREnvelope::GetEndPositionRatio()
{
    if ((mStatus == kHighlighted || mStatus == kActive) && isVisible())
        return LastPointRatio(0.0f);
    return 0.0f;
}

float ADSREnvelope::GetLastPointPosition() const
{
    return (mStatus == kHighlighted || mStatus == kActive) && isVisible() ? LastPointRatio(0.0f) : 0.0f;
}

// Accepts 1 to 4; the hidden anchor, point 0, is refused like any index out of range. The editor
// keeps ownership of the returned point.
juce::Component* ADSREnvelope::GetScrollComponent(int index)
{
    return index >= 1 && index <= 4 ? GetPoint(index) : nullptr;
}

IDraggablePoint* ADSREnvelope::GetDraggablePoint(int32_t index)
{
    return index >= 1 && index <= 4 ? GetPoint(index) : nullptr;
}

// Claims the mouse only over the points' rectangles in the active state. Clicks elsewhere fall
// through to whatever lies behind, which matters when several envelopes are stacked.
bool ADSREnvelope::hitTest(int x, int y)
{
    if (mStatus != kActive)
        return false;
    for (const auto& point : mPoints)
        if (point->getBounds().contains(x, y))
            return true;
    return false;
}

// Takes the index of the point where a segment ends. Segment 1, the delay, is straight, and an
// unbound attack curve is straight too, whereas unbound decay and release curves use mFakeCurve.
float ADSREnvelope::SegmentCurve(int b) const
{
    const auto curve = [this](int role, float fallback) {
        return IsBound(role) ? mCachedValues[static_cast<std::size_t>(role)] : fallback;
    };
    switch (b)
    {
    case 2:
        return curve(kAttackCurve, 0.0f);
    case 3:
        return curve(kDecayCurve, mFakeCurve);
    case 4:
        return curve(kReleaseCurve, mFakeCurve);
    default:
        return 0.0f;
    }
}

juce::Path ADSREnvelope::BuildCurve() const
{
    juce::Path path;
    const auto c = [this](int i) { return GetPoint(i)->GetCentre().toFloat(); };
    path.startNewSubPath(c(0));
    for (int i = 1; i <= 4; ++i)
    {
        // Draws the flat sustain before the release segment, so that the release bends from the
        // end of the line and not from point 3. Point 4 already sits further right by the same
        // length.
        if (i == 4 && mSettings.sustainStyle == SustainStyle::Line)
            path.lineTo(c(3).x + mSustainLength, c(3).y);
        AdsrMath::AddCurvedSegment(path, c(i), SegmentCurve(i));
    }
    return path;
}

juce::Colour ADSREnvelope::CurveColour() const
{
    const juce::Colour fg(GetForegroundColour());
    // The disabled look wins over every status, but only if a disable colour with some opacity is
    // set; a fully transparent one means the normal colours stay.
    if (DraggablePoint::IsDisabledInTree(*this) && GetDisableColour().getAlpha() > 0)
        return GetDisableColour();
    switch (mStatus)
    {
    case kActive:
        return fg;
    case kHighlighted:
        return mHighlightColour.withAlpha(static_cast<juce::uint8>(0x99));
    case kDimmed:
        return fg.withAlpha(static_cast<juce::uint8>(0x4C));
    default:
        return mDefaultColour;
    }
}

void ADSREnvelope::PaintSmartComponent(juce::Graphics& g)
{
    const float h = static_cast<float>(getHeight());
    if (mBackgroundColour.getAlpha() > 0)
    {
        g.setColour(mBackgroundColour);
        g.fillRect(getLocalBounds());
    }
    const juce::Colour colour = CurveColour();
    const juce::Path path = BuildCurve();
    if (mSettings.fillBelow && mStatus >= kDimmed && mStatus <= kActive)
    {
        // Works on a copy because the outline must stay open: closing it would make the stroke
        // below run along the bottom edge as well.
        juce::Path fill(path);
        fill.lineTo(GetPoint(4)->GetCentre().toFloat().x, h);
        fill.lineTo(0.0f, h);
        fill.closeSubPath();
        const juce::Colour base =
            (mStatus == kHighlighted ? mHighlightColour : juce::Colour(GetForegroundColour())).withAlpha(1.0f);
        if (mSettings.prettyAlpha)
            g.setGradientFill(juce::ColourGradient(base.withAlpha(static_cast<juce::uint8>(0x4C)), 0.0f, 0.0f,
                                                   base.withAlpha(static_cast<juce::uint8>(0)), 0.0f, 0.9f * h, false));
        else
            g.setColour(base.withAlpha(static_cast<juce::uint8>(mStatus == kActive ? 0x1A : 0x33)));
        g.fillPath(fill);
    }
    // Scales strokes and marker with the height. An editor recorded at 200 and now 300 high has a
    // factor of 1.5, so the 4 pixel line becomes 6.
    const float q = h / static_cast<float>(mReferenceHeight);
    auto* lookAndFeel = dynamic_cast<ALookAndFeel*>(&getLookAndFeel());
    if (mStatus == kActive && mSettings.drawGlow && lookAndFeel)
        lookAndFeel->StrokeGlowingPath(g, path, colour, 4.0f * q, 32.0f * q);
    else
    {
        g.setColour(colour);
        g.strokePath(path, juce::PathStrokeType(4.0f * q, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    // The magnitude check rejects the kUnset filler as well as wild values, which then count as
    // stage 0 and leave the marker out.
    const float phase = mCachedValues[kCurrentPhase];
    const int p = std::isfinite(phase) && std::abs(phase) < 1000.0f ? static_cast<int>(phase) : 0;
    if (p < 1 || p > 5)
        return;
    // Picks the points between which the marker travels. Stages 1 to 3 run from point p - 1 to
    // point p, and stage 5 runs from 3 to 4. Stage 4 has point 3 at both ends, as the level is
    // held there.
    const int a = p <= 3 ? p - 1 : 3;
    const int b = p == 4 ? 3 : p == 5 ? 4 : p;
    const float u = std::isfinite(mCachedValues[kPhasePosition]) ? mCachedValues[kPhasePosition] : 0.0f;
    const float l = b == 4 && mSettings.sustainStyle == SustainStyle::Line ? mSustainLength : 0.0f;
    const auto marker = AdsrMath::PhaseMarker(GetPoint(a)->GetCentre().toFloat(), GetPoint(b)->GetCentre().toFloat(),
                                              u, SegmentCurve(b), l);
    juce::Colour markerColour = mStatus == kHighlighted ? mHighlightColour : juce::Colour(GetForegroundColour());
    if (mStatus != kActive)
        markerColour = markerColour.withAlpha(
            static_cast<juce::uint8>(std::min(255L, std::lround(markerColour.getAlpha() * 0.4))));
    const float d = 25.6f * q;
    g.setColour(markerColour);
    g.fillEllipse(marker.x - d / 2.0f, marker.y - d / 2.0f, d, d);
}

void ADSREnvelope::WriteValue(int role, bool refresh, float value)
{
    const uint32_t id = RoleId(role);
    SetValue(id, refresh, value);
    if (mValueChangedWithId)
        (*mValueChangedWithId)(static_cast<int>(id), value);
}

// Closes each edit opened by OnPointPressed and forgets the ids, so a repeated call does nothing.
// Release, block update, a new press and destruction can therefore all call it freely.
void ADSREnvelope::EndGesture()
{
    for (const uint32_t id : mGesture)
        if (auto* controller = GetParameterController(id))
            controller->EndEdit();
    mGesture.clear();
}

void ADSREnvelope::OnPointPressed(DraggablePoint*, int index, juce::Point<int>, const juce::MouseEvent&)
{
    if (index <= 0 || index > 4)
        return;
    if (IsBound(kEditedPoint))
    {
        auto* controller = GetParameterController(RoleId(kEditedPoint));
        controller->BeginEdit();
        // Spreads the four draggable points over the range 0 to 1: point 1 gives 0, point 3 gives
        // 2/3 and point 4 gives 1. The edit is opened and closed on the spot, apart from the
        // drag's own gesture.
        SetValue(RoleId(kEditedPoint), false, static_cast<float>(index - 1) / 3.0f);
        controller->EndEdit();
        if (mDiscreteValueChanged)
            (*mDiscreteValueChanged)(index - 1);
    }
    // The left neighbour's position is frozen for the whole drag, and OnPointDragged measures the
    // point's own time from it.
    mPressedPrevX = static_cast<float>(GetPoint(index - 1)->GetCentre().x);
    mDragDropped = false;

    // Every parameter the drag may write opens its gesture now, so the host
    // records the whole drag as one edit.
    EndGesture();
    // Indexed by point number, with -1 where there is no role; entry 0 is filler for the anchor.
    // OnPointDragged holds the same tables, and they must agree, or a drag would write a parameter
    // whose edit was not opened.
    static constexpr int kOwnTime[] = {-1, kDelay, kAttack, kDecay, kRelease};
    static constexpr int kNextTime[] = {-1, kAttack, kDecay, kRelease, -1};
    static constexpr int kLevel[] = {-1, kInitialPeak, kPeak, kSustain, kReleaseLevel};
    std::vector<int> roles = {kOwnTime[index], kLevel[index]};
    // Depends on the setting and not on the shift key, because the key may go down in the middle
    // of the drag, when the neighbour's time suddenly needs an open edit too.
    if (mSettings.shiftDragEnabled && kNextTime[index] >= 0 && (index != 1 || mHasDelay))
        roles.push_back(kNextTime[index]);
    for (const int role : roles)
        if (IsBound(role) && std::find(mGesture.begin(), mGesture.end(), RoleId(role)) == mGesture.end())
            if (auto* controller = GetParameterController(RoleId(role)))
            {
                controller->BeginEdit();
                mGesture.push_back(RoleId(role));
            }
}

void ADSREnvelope::OnPointReleased(DraggablePoint*, int index, juce::Point<int>, const juce::MouseEvent& event)
{
    EndGesture();
    if (index < 1 || index > 4)
        return;
    // Iterates over a copy, so a listener may add or remove listeners during the call.
    for (auto* listener : std::vector<ISmartComponentListener*>(GetListeners().begin(), GetListeners().end()))
        listener->onSmartComponentMouseUp(this, event);
}

// Turns a mouse position into parameter values. It limits x, converts the distance from the left
// neighbour into a time and the height into a level, then writes both. With shift held, the
// following time absorbs the change, so that the later points stay put.
void ADSREnvelope::OnPointDragged(DraggablePoint* point, int i, juce::Point<int> position,
                                  const juce::MouseEvent& event)
{
    if (i <= 0 || i > 4 || mDragDropped || mBlockUpdating)
        return;
    const bool shift = mSettings.shiftDragEnabled && event.mods.isShiftDown();
    const int w = getWidth();
    const float h = static_cast<float>(getHeight());
    const auto c = [this](int j) { return GetPoint(j)->GetCentre(); };

    const int inset = EdgeInset();
    const int upper = shift && i <= 3 ? c(i + 1).x : w - inset;
    // The upper limit is tested first, so it wins if the neighbours are so placed that the lower
    // limit exceeds it; std::clamp would be undefined in that case.
    int x = position.x >= upper ? upper : std::max(position.x, c(i - 1).x);
    const int k = GetSegmentCount();
    const float drawWidth = TimeWidth(static_cast<float>(w));
    if (shift)
    {
        const int segment = static_cast<int>(drawWidth / static_cast<float>(k));
        int lo = 0;
        int hi = 0;
        switch (i)
        {
        case 1:
            lo = c(2).x - segment;
            hi = inset + segment;
            break;
        case 2:
            lo = c(3).x - segment;
            hi = c(1).x + segment;
            break;
        case 3:
            lo = c(4).x - segment;
            hi = c(2).x + segment;
            break;
        default:
            lo = c(3).x;
            hi = c(3).x + segment;
            break;
        }
        // The limits keep both adjoining times within one segment. With segments of 65 pixels,
        // point 1 at 50 and point 3 at 170, point 2 may move between 105 and 115.
        lo = std::clamp(lo, inset, std::max(inset, w - inset));
        hi = std::clamp(hi, inset, std::max(inset, w - inset));
        x = x >= hi ? hi : std::max(x, lo);
    }
    const float l = i == 4 && mSettings.sustainStyle == SustainStyle::Line ? mSustainLength : 0.0f;
    const auto fraction = [&](float length) {
        // Expresses a distance as a share of one segment: 13 pixels of a 260 pixel drawing width
        // with four segments give 0.2. A drawing width of zero or less gives 0 and avoids the
        // division.
        const float f = drawWidth > 0.0f ? length * static_cast<float>(k) / drawWidth : 0.0f;
        return std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
    };
    float own = fraction(static_cast<float>(x) - l - mPressedPrevX);
    float next = shift && i <= 3 ? fraction(static_cast<float>(c(i + 1).x - x) - l) : 0.0f;

    // A rate runs opposite to a time, so a short segment of 0.2 becomes a rate of 0.8.
    if (mSettings.usingRates)
    {
        own = 1.0f - own;
        next = 1.0f - next;
    }
    const float ph = static_cast<float>(point ? point->getHeight() : GetPoint(i)->getHeight());
    const float edge = static_cast<float>(inset);
    // Inverse of the level formula in UpdateCachedValue: at y 140 in an editor of height 200 with
    // an inset of 20, the level is (200 - 140 - 20) / 160 = 0.25.
    float level = mSettings.bipolar ? (h - static_cast<float>(position.y) - ph / 2.0f) / (h - ph)
                                    : (h - static_cast<float>(position.y) - edge) / (h - 2.0f * edge);
    level = std::isfinite(level) ? std::clamp(level, 0.0f, 1.0f) : 0.0f;

    static constexpr int kOwnTime[] = {-1, kDelay, kAttack, kDecay, kRelease};
    static constexpr int kNextTime[] = {-1, kAttack, kDecay, kRelease, -1};
    static constexpr int kLevel[] = {-1, kInitialPeak, kPeak, kSustain, kReleaseLevel};
    const int ownRole = kOwnTime[i];
    const int nextRole = kNextTime[i];
    // With linear time the share of the segment is still a position in time, so the parameter's
    // own mapping turns it into a normalised value. Otherwise the share is written as it is.
    if (mSettings.linearTime)
    {
        if (IsBound(ownRole))
            own = AdsrMath::FractionToNormalised(GetParameterController(RoleId(ownRole))->GetMapping(), own);
        if (shift && nextRole >= 0 && IsBound(nextRole))
            next = AdsrMath::FractionToNormalised(GetParameterController(RoleId(nextRole))->GetMapping(), next);
    }

    const bool writeNext = shift && nextRole >= 0 && (i != 1 || mHasDelay) && IsBound(nextRole);
    if (writeNext)
    {
        // Only the cache is refreshed here, without moving a point: the neighbour's new time
        // exactly makes up for this point's move.
        SetValue(RoleId(nextRole), false, next);
        UpdateCachedValue(nextRole);
    }
    if (i == 3)
        SetValue(RoleId(kSustain), true, level);
    if (IsBound(ownRole))
    {
        SetValue(RoleId(ownRole), i == 4 ? true : !shift, own);
        if (mValueChangedWithId)
            (*mValueChangedWithId)(static_cast<int>(RoleId(ownRole)), own);
    }
    if (shift && (i != 1 || mHasDelay) && IsBound(ownRole))
    {
        UpdateCachedValue(ownRole);
        // Passing true moves the dragged point alone. Following the chain would place the later
        // points again, which shift-dragging is meant to leave where they are.
        PositionPoints(ownRole, true);
    }
    if (writeNext && mValueChangedWithId)
        (*mValueChangedWithId)(static_cast<int>(RoleId(nextRole)), next);
    // Sustain was already written above, so point 3 is left out here; its change is still
    // announced below.
    if (i != 3 && IsBound(kLevel[i]))
        SetValue(RoleId(kLevel[i]), true, level);
    if (IsBound(kLevel[i]) && mValueChangedWithId)
        (*mValueChangedWithId)(static_cast<int>(RoleId(kLevel[i])), level);

    // Where the point now is: the drag scrolling keeps it in view. (A quarter
    // of the width per unit of time missed the sustain line and a three-stage
    // envelope's wider stages, so a release point could stay out of view.)
    SetDragState(GetPoint(i)->GetCentre().x, i, event);
    for (auto* listener : std::vector<ISmartComponentListener*>(GetListeners().begin(), GetListeners().end()))
        listener->onSmartComponentMouseDrag(this, event);
}

void ADSREnvelope::UpdateViewFromModel(uint32_t paramId)
{
    // An id that matches no bound role leaves index at kRoleCount, which UpdateCachedValue
    // rejects, so foreign parameters have no effect.
    int index = kRoleCount;
    for (int role = 0; role < kRoleCount; ++role)
        if (IsBound(role) && RoleId(role) == paramId)
        {
            index = role;
            break;
        }
    if (UpdateCachedValue(index) && !mBlockUpdating)
        PositionPoints(index, false);
}

}  // namespace Quarvin::JuceQuarvinLib
