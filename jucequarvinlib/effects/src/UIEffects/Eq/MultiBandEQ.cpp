/*
 * Draws the combined response of shelf and peak filters as one curve and lets the mouse move each
 * filter by its point. Create builds the screen from XML, adding one MultiBandEQBand and one
 * DraggablePoint per band element; the two lists share their index. A changed frequency, gain, Q
 * or on state ends in the band's ComputeResponse(true), which refills that band's magnitudes and
 * calls the screen's OnBandChanged to rebuild the total, move the point and repaint. UpdateLayout
 * has to run before there is a curve, since it makes the column frequencies from the width.
 */
#include "UIEffects/Eq/MultiBandEQ.h"

#include "UIEffects/Eq/EqGuarded.h"
#include "UIEffects/Model/ColourFade.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "UIEffects/ParameterList.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include "CException.h"
#include "xml_tools.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Effects
{

namespace Utils = UIBuilderUtils;
using namespace MultiBand;

namespace
{
constexpr const char* kMultiBandFile = "jucequarvinlib/src/widgets/MultiBandEQ";
// Side of a point in pixels at a global scale of 1; a scale of 1.5 makes it 96.
constexpr int kPointSize = 64;
constexpr const char* kMultiBandScreen = "MultiBandEQ";

// NaN and both infinities become 0, so even plus infinity lands at the bottom and not at 1. The
// finite test is needed because std::clamp hands a NaN straight back.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
}  // namespace

MultiBandEQBand::MultiBandEQBand(Owner* owner, BandType type, std::size_t index,
                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<uint32_t>& ids, DeclarativeUI::SmartComponent* component)
    : IViewControlled(generator, ids, component), mOwner(owner), mType(type), mIndex(index)
{
}

float MultiBandEQBand::Position(const MappingTools::PotardMappingVariant& mapping, float value) const
{
    return Clamp01(mapping.ValueToPosition(value));
}

// Turns the controller's 0 .. 1 value into a real one through the mapping handed in. An unbound
// role, or one without a controller, gives plain 0 whatever the mapping's range is.
float MultiBandEQBand::RoleValue(Role role, const MappingTools::PotardMappingVariant& mapping)
{
    auto* controller = mRoleIds[role] != kNoParam ? GetParameterController(mRoleIds[role]) : nullptr;
    return controller ? mapping.PositionToValue(Clamp01(controller->GetValue())) : 0.0f;
}

// Needs the role ids set first, as Create does. A role without a parameter or controller keeps the
// class defaults: no Q leaves 0.7, no on parameter leaves the band active. The owner isn't
// notified, so the band need not be in the screen's list yet.
void MultiBandEQBand::TakeMappings()
{
    const auto mappingOf = [this](Role role) -> const MappingTools::PotardMappingVariant* {
        if (mRoleIds[role] == kNoParam)
            return nullptr;
        auto* controller = GetParameterController(mRoleIds[role]);
        return controller ? &controller->GetMapping() : nullptr;
    };
    if (const auto* m = mappingOf(kFreq))
    {
        mFreqMapping = *m;
        mFreqLow = m->mMin;
        mFreqHigh = m->mMax;
        // Has to follow the mapping's assignment, since RoleValue converts through the stored
        // copy.
        mFrequency = RoleValue(kFreq, mFreqMapping);
    }
    if (const auto* m = mappingOf(kGain))
    {
        mGainMapping = *m;
        mGainLow = m->mMin;
        mGainHigh = m->mMax;
        // Read at once: the band has a gain before its parameter first reports.
        mGain = RoleValue(kGain, mGainMapping);
    }
    if (const auto* m = mappingOf(kQ))
    {
        mQMapping = *m;
        mQ = RoleValue(kQ, mQMapping);
    }
    // Above one half counts as on; exactly 0.5 is off.
    if (mRoleIds[kActive] != kNoParam)
        if (auto* controller = GetParameterController(mRoleIds[kActive]))
            mActive = controller->GetValue() > 0.5f;
}

void MultiBandEQBand::UpdateViewFromModel(uint32_t paramId)
{
    Guarded(kMultiBandScreen, "UpdateViewFromModel", [&] {
        const uint32_t id = paramId;
        // Unbound roles hold kNoParam as their id, so without this return the value would match
        // the first of them.
        if (id == kNoParam)
            return;
        float* target = nullptr;
        const MappingTools::PotardMappingVariant* mapping = nullptr;
        if (id == mRoleIds[kFreq])
            target = &mFrequency, mapping = &mFreqMapping;
        else if (id == mRoleIds[kGain])
            target = &mGain, mapping = &mGainMapping;
        else if (id == mRoleIds[kQ])
            target = &mQ, mapping = &mQMapping;
        if (target)
        {
            const float value = RoleValue(id == mRoleIds[kFreq] ? kFreq : id == mRoleIds[kGain] ? kGain : kQ, *mapping);
            // A report of the value the band already holds stops here and costs no new response or
            // repaint.
            if (value != *target)
            {
                *target = value;
                ComputeResponse(true);
            }
            return;
        }
        if (id == mRoleIds[kActive])
        {
            auto* controller = GetParameterController(paramId);
            const bool active = controller && controller->GetValue() > 0.5f;
            if (active != mActive)
            {
                mActive = active;
                ComputeResponse(true);
            }
        }
    });
}

void MultiBandEQBand::SetColumns(const std::vector<float>& frequencies) { mColumns = frequencies; }

// Fills one gain factor per pixel column from the band's current values. Pass false when the
// caller sums the bands itself afterwards, true to have the owner do it at once.
void MultiBandEQBand::ComputeResponse(bool notify)
{
    mMagnitudes.resize(mColumns.size());
    for (std::size_t i = 0; i < mColumns.size(); ++i)
        mMagnitudes[i] = BandMagnitude(mType, mColumns[i], mFrequency, mGain, mQ);
    if (notify && mOwner)
        mOwner->OnBandChanged(*this, mIndex);
}

// The clamped values are stored and the response recomputed here, so the point follows the mouse
// without waiting for the model to report back. The parameters receive 0 .. 1 positions, not hertz
// or gain values.
void MultiBandEQBand::SetFreqAndGain(float frequency, float gain)
{
    // std::clamp needs its low end first; sorting the ends also covers a mapping that runs
    // downwards.
    mFrequency = std::clamp(frequency, std::min(mFreqLow, mFreqHigh), std::max(mFreqLow, mFreqHigh));
    mGain = std::clamp(gain, std::min(mGainLow, mGainHigh), std::max(mGainLow, mGainHigh));
    if (mRoleIds[kFreq] != kNoParam)
        SetValue(mRoleIds[kFreq], false, Position(mFreqMapping, mFrequency));
    SetValue(mRoleIds[kGain], false, Position(mGainMapping, mGain));
    ComputeResponse(true);
}

void MultiBandEQBand::NudgeQ(float delta)
{
    if (mRoleIds[kQ] == kNoParam)
        return;
    // A negative gain flips the direction: with a delta of 0.1, a band at gain 6 goes from
    // position 0.5 to 0.6, and one at gain -6 goes to 0.4.
    if (mGain < 0.0f)
        delta = -delta;
    const float at = Position(mQMapping, mQ);
    const float moved = std::clamp(at + delta, 0.0f, 1.0f);
    mQ = mQMapping.PositionToValue(moved);
    SetValue(mRoleIds[kQ], false, moved);
    ComputeResponse(true);
}

// Throws CException when the markup breaks one of the rules below. Until the release at the end
// the screen is held by a unique_ptr, so a throw frees it with the bands added so far; after that
// it belongs to the caller.
MultiBandEQ* MultiBandEQ::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    SParameterAttribute record = ReadParameterList(node, name, shared, false);
    // The same texts as every parameter-driven widget gives.
    if (record.paramIds.empty())
        throw CException("Init failed, no param id defined for component" + name, kMultiBandFile, __LINE__);
    uint32_t edited = kNoParam;
    for (std::size_t i = 0; i < record.paramNames.size(); ++i)
    {
        // The screen itself takes no other parameter; those that shape the sound belong to the
        // band elements.
        if (record.paramNames[i] != "EditedBand")
            throw CException(name + " : unsupported parameter " + record.paramNames[i], kMultiBandFile, __LINE__);
        edited = record.paramIds[i];
    }
    auto screen = std::make_unique<MultiBandEQ>(name, shared.generator, record.paramIds, edited);
    if (const auto* grid = Utils::GetAttribute("grid-color", node))
        screen->mGridColour = AColour::GetColourFromAttribute(grid, StyleAttributes::StyleContextOf(shared)).getARGB();
    screen->ReadPointStyle(node, shared);
    std::size_t index = 0;
    for (auto* child = node->first_node("band"); child; child = child->next_sibling("band"), ++index)
    {
        const SParameterAttribute bandRecord = ParametersAttributes::GetParameterAttribute(child, name, shared);
        std::vector<uint32_t> ids = bandRecord.paramIds;
        // A record may carry a lone parameter in paramId with an empty list; it is then treated as
        // a list of one.
        if (ids.empty() && bandRecord.paramId != kNoParam)
            ids.push_back(bandRecord.paramId);
        const std::string type = Utils::GetMandatoryAttributeString(name, "type", child, nullptr, shared);
        BandType kind = BandType::Peak;
        if (type == "LowShelf")
            kind = BandType::LowShelf;
        else if (type == "HiShelf")
            kind = BandType::HiShelf;
        else if (type != "Peak")
            throw CException("[MultiBandEQ] Unknown band type : " + type + ".", kMultiBandFile, __LINE__);
        if (ids.size() > MultiBandEQBand::kRoleCount)
            throw CException("[MultiBandEQ] Too many parameters for a band.", kMultiBandFile, __LINE__);
        if (ids.empty())
            throw CException("[MultiBandEQ] Unable to find mandatory parameter(s) : Freq.", kMultiBandFile, __LINE__);
        auto band = std::make_unique<MultiBandEQBand>(screen.get(), kind, index, shared.generator, ids, screen.get());
        // Must keep the order of the Role enum, because the position in this table is cast to a
        // Role below.
        static const char* const kRoles[] = {"Freq", "Gain", "Q", "Active"};
        // Ids and names pair up by position, and the shorter list ends the walk. A name outside
        // the table binds nothing; when a name comes twice, the later id stays.
        for (std::size_t i = 0; i < ids.size() && i < bandRecord.paramNames.size(); ++i)
            for (int role = 0; role < MultiBandEQBand::kRoleCount; ++role)
                if (bandRecord.paramNames[i] == kRoles[role])
                    band->SetRoleId(static_cast<MultiBandEQBand::Role>(role), ids[i]);
        if (band->RoleId(MultiBandEQBand::kFreq) == kNoParam)
            throw CException("[MultiBandEQ] Unable to find mandatory parameter(s) : Freq.", kMultiBandFile, __LINE__);
        if (band->RoleId(MultiBandEQBand::kGain) == kNoParam)
            throw CException("[MultiBandEQ] Unable to find mandatory parameter(s) : Gain.", kMultiBandFile, __LINE__);
        band->TakeMappings();
        screen->AddBand(std::move(band));
    }
    if (screen->mEditedBandId != kNoParam)
    {
        // The parameter's index picks a band, so three bands need exactly three values. This can
        // only be checked after the loop, when the bands are in, and the first ring below needs
        // their points too.
        const int32_t values = screen->GetParamNbDiscreteValues(screen->mEditedBandId);
        if (values != static_cast<int32_t>(screen->mBands.size()))
            throw CException("multibandeq " + name + ": the number of bands (" + std::to_string(screen->mBands.size()) +
                                 ") must match the number of values in the EditedBand param (" +
                                 std::to_string(values) + ").",
                             kMultiBandFile, __LINE__);
        screen->CircleEdited(screen->GetParameterController(screen->mEditedBandId)->GetDiscreteIndex());
    }
    return screen.release();
}

MultiBandEQ::MultiBandEQ(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                         const std::vector<uint32_t>& ids, uint32_t editedBand)
    : SmartComponent(name), IViewControlled(generator, ids, this), mEditedBandId(editedBand)
{
}

// The component's child list holds plain pointers while mPoints owns the points, so each is
// detached before it is destroyed.
MultiBandEQ::~MultiBandEQ()
{
    mBands.clear();
    for (auto& point : mPoints)
        removeChildComponent(point.get());
    mPoints.clear();
}

// The point gets the index its band has in mBands; the mouse callbacks and OnBandChanged find one
// from the other by it. The point is added hidden and shown by UpdatePointPosition if the band is
// active.
void MultiBandEQ::AddBand(std::unique_ptr<MultiBandEQBand> band)
{
    const std::size_t index = mBands.size();
    auto point = std::make_unique<DraggablePoint>(getName().toStdString() + std::to_string(index), this,
                                                  static_cast<int>(index), juce::Point<int>(0, 0));
    addChildComponent(point.get());
    mBands.push_back(std::move(band));
    mPoints.push_back(std::move(point));
}

bool MultiBandEQ::RegisterSlotImpl(const std::string& name)
{
    using S = const std::string&;
    // Other names go to the base class, whose answer is returned.
    if (name != "SetPointsColor")
        return SmartComponent::RegisterSlotImpl(name);
    RegisterSlot<void(S)>(name, DeclarativeUI::e_void_string, [this](S text) { SetPointsColour(text); });
    return true;
}

void MultiBandEQ::SetPointsColour(const std::string& text)
{
    const juce::Colour colour(ParseHexColour(text));
    mPointStyle.mColour = colour;
    for (auto& point : mPoints)
        if (point->GetStyle().mColour != colour)
            point->SetColour(colour);
}

// Leaves at most one ring: an index that fits no point, such as -1, clears them all. Points
// already in the right state are not touched.
void MultiBandEQ::CircleEdited(int index)
{
    for (std::size_t i = 0; i < mPoints.size(); ++i)
    {
        const bool circled = static_cast<int>(i) == index;
        if (mPoints[i]->GetStyle().mShowRing != circled)
            mPoints[i]->SetShowRing(circled);
    }
}

// Only the edited band's parameter matters here; the bands take their own parameters in
// MultiBandEQBand::UpdateViewFromModel.
void MultiBandEQ::UpdateViewFromModel(uint32_t paramId)
{
    Guarded(kMultiBandScreen, "UpdateViewFromModel", [&] {
        if (mEditedBandId == kNoParam || paramId != mEditedBandId)
            return;
        if (auto* controller = GetParameterController(paramId))
            CircleEdited(controller->GetDiscreteIndex());
    });
}

// The order counts: points are sized before they are placed, because placing centres them by their
// width, and the bands get the new columns before their responses are summed.
void MultiBandEQ::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    const int n = std::max(0, getWidth());
    mColumns = BuildColumns(n);
    mTotal.assign(static_cast<std::size_t>(n), 1.0f);
    const int side = static_cast<int>(static_cast<float>(kPointSize) * GetGlobalScale());
    for (auto& point : mPoints)
        point->setSize(side, side);
    for (auto& band : mBands)
    {
        band->SetColumns(mColumns.frequencies);
        // Without notification, as each one would sum all the bands again and repaint; the single
        // sum below replaces them.
        band->ComputeResponse(false);
    }
    ComputeTotalResponse();
    for (std::size_t i = 0; i < mPoints.size(); ++i)
        UpdatePointPosition(i);
}

// Gain factors multiply, so 2.0 from one band and 0.5 from another give 1.0 in that column. Bands
// that are off are left out, and with none on the total is 1.0 throughout.
void MultiBandEQ::ComputeTotalResponse()
{
    mTotal.assign(mColumns.frequencies.size(), 1.0f);
    for (const auto& band : mBands)
    {
        if (!band->Active())
            continue;
        const auto& m = band->Magnitudes();
        for (std::size_t i = 0; i < mTotal.size() && i < m.size(); ++i)
            mTotal[i] *= m[i];
    }
    // From here on mTotal holds vertical pixel positions, not factors. Painting uses them as they
    // are, so a new height needs a new sum.
    for (float& v : mTotal)
        v = MagnitudeToY(v, getHeight());
}

void MultiBandEQ::UpdatePointPosition(std::size_t index)
{
    if (index >= mBands.size() || index >= mPoints.size())
        return;
    const MultiBandEQBand& band = *mBands[index];
    DraggablePoint& point = *mPoints[index];
    point.setVisible(band.Active());
    const int x = PointX(band.Frequency(), getWidth());
    const int y = PointY(band.Gain(), getHeight());
    // Centres the point on its spot: one 64 pixels wide at x = 100 starts at 68.
    const int half = point.getWidth() / 2;
    point.setBounds(x - half, y - half, point.getWidth(), point.getHeight());
    // The relative position is a fraction of the screen; while a side is 0 the division is skipped
    // and the last one stays.
    if (getWidth() > 0 && getHeight() > 0)
        point.SetRelativePosition({static_cast<float>(x) / static_cast<float>(getWidth()),
                                   static_cast<float>(y) / static_cast<float>(getHeight())});
}

// The whole sum is redone, since mTotal holds pixels by now and one band's share can't be swapped
// out of it.
void MultiBandEQ::OnBandChanged(MultiBandEQBand&, std::size_t index)
{
    ComputeTotalResponse();
    UpdatePointPosition(index);
    repaint();
}

void MultiBandEQ::OnPointPressed(DraggablePoint*, int index, juce::Point<int>, const juce::MouseEvent& event)
{
    Guarded(kMultiBandScreen, "OnPointPressed", [&] {
        // The Q drag measures its first step from here; otherwise it would jump by the distance
        // from where the last one ended.
        if (event.mods.isPopupMenu())
            mLastDragY = event.position.y;
        if (mEditedBandId != kNoParam)
        {
            SetDiscreteValue(mEditedBandId, index, false);
            // The ring follows the index the parameter reports after the write, not the index
            // pressed.
            if (auto* controller = GetParameterController(mEditedBandId))
                CircleEdited(controller->GetDiscreteIndex());
        }
    });
}

void MultiBandEQ::OnPointDragged(DraggablePoint*, int index, juce::Point<int> position, const juce::MouseEvent& event)
{
    Guarded(kMultiBandScreen, "OnPointDragged", [&] {
        if (index < 0 || static_cast<std::size_t>(index) >= mBands.size() || mColumns.frequencies.empty())
            return;
        MultiBandEQBand& band = *mBands[static_cast<std::size_t>(index)];
        if (event.mods.isLeftButtonDown())
        {
            const int w = getWidth(), h = getHeight();
            // A drag can leave the screen; the clamp keeps x usable as a column index and y on the
            // plot.
            const int x = std::clamp(position.x, 0, w - 1);
            const int y = std::clamp(position.y, 0, h - 1);
            // A screen one pixel high has no span: its middle.
            const float t = h > 1 ? std::clamp(1.0f - static_cast<float>(y) / static_cast<float>(h - 1), 0.0f, 1.0f)
                                  : 0.5f;
            // Gain is linear in height: at height 101 and y = 25, t is 0.75, three quarters of the
            // way from kMinGain to kMaxGain. The band then holds both values to its parameters'
            // ranges.
            band.SetFreqAndGain(mColumns.frequencies[static_cast<std::size_t>(x)], kMinGain + (kMaxGain - kMinGain) * t);
        }
        else if (event.mods.isPopupMenu())
        {
            // A move of 600 pixels covers the whole Q range, so 60 pixels down give 0.1. The step
            // counts from the previous event, which is why mLastDragY is renewed.
            const float delta = (event.position.y - mLastDragY) / 600.0f;
            mLastDragY = event.position.y;
            band.NudgeQ(delta);
        }
    });
}

// The frequency is handed back as it was. If the gain range leaves out 0, the clamp in
// SetFreqAndGain stops at the nearer end.
void MultiBandEQ::OnPointDoubleClicked(DraggablePoint*, int index, const juce::MouseEvent&)
{
    if (index >= 0 && static_cast<std::size_t>(index) < mBands.size())
        mBands[static_cast<std::size_t>(index)]->SetFreqAndGain(mBands[static_cast<std::size_t>(index)]->Frequency(),
                                                               0.0f);
}

void MultiBandEQ::PaintSmartComponent(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    g.setColour(juce::Colour(GetBackgroundColour()));
    g.fillRect(getLocalBounds());
    const juce::Colour grid(mGridColour);
    g.setColour(grid);
    g.fillRect(0.0f, h / 2.0f - 1.0f, w, 2.0f);
    // Before the first layout or at width 0 only the background and the middle line are drawn.
    if (mTotal.empty())
        return;
    juce::Path path;
    path.startNewSubPath(0.0f, mTotal[0]);
    std::size_t major = 0, minor = 0;
    const auto& majors = mColumns.major;
    const auto& minors = mColumns.minor;
    // Half the grid's alpha, rounded up: 255 gives 128.
    const juce::Colour weak = grid.withAlpha(static_cast<juce::uint8>(std::min(255, (grid.getAlpha() + 1) / 2)));
    for (std::size_t j = 1; j < mTotal.size(); ++j)
    {
        // Both lists are walked along with the columns, which relies on ascending order. Marks
        // behind j are passed over, among them one at column 0, as the loop starts at 1.
        while (major < majors.size() && majors[major] < j)
            ++major;
        while (minor < minors.size() && minors[minor] < j)
            ++minor;
        // A column marked in both lists is drawn once, in the full grid colour.
        if (major < majors.size() && majors[major] == j)
        {
            g.setColour(grid);
            g.fillRect(static_cast<float>(j), 0.0f, 1.0f, h);
            ++major;
            ++minor;
        }
        else if (minor < minors.size() && minors[minor] == j)
        {
            g.setColour(weak);
            g.fillRect(static_cast<float>(j), 0.0f, 1.0f, h);
            ++minor;
        }
        path.lineTo(static_cast<float>(j), mTotal[j]);
    }
    const juce::Colour fg(GetForegroundColour());
    g.setColour(fg);
    // Stroked before the path is closed, so that the line follows the curve alone and not the
    // edges added for the fill.
    g.strokePath(path, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    // Closing along the middle puts the fill between the curve and that line, on whichever side
    // the curve runs.
    path.lineTo(w, h / 2.0f);
    path.lineTo(0.0f, h / 2.0f);
    path.closeSubPath();
    juce::ColourGradient gradient(fg.withAlpha(static_cast<juce::uint8>(0x66)), 0.0f, 0.0f,
                                  fg.withAlpha(static_cast<juce::uint8>(0x66)), 0.0f, h, false);
    // The fill has alpha 0x66, or 102, at the top and bottom edges and fades to nothing in the
    // middle, so a quarter of the way down it is about 51.
    gradient.addColour(0.5, fg.withAlpha(static_cast<juce::uint8>(0)));
    g.setGradientFill(gradient);
    g.fillPath(path);
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
