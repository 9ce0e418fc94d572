/*
 * Draws filter curves, the fills between them and draggable handles over the spectrum of its base
 * class. Create reads the mode from the XML: in feedback mode the curve values arrive as parameter
 * data, while the two forced modes compute a single curve here from band parameters. A band change
 * only sets mCurvesDirty; timerCallback then recomputes the curve and repaints. The OpenGL pass
 * and the software paint share CurvePoints, GetHandlePosition and the colour fades, and both draw
 * a curve only when it holds exactly one value per pixel column.
 */
#include "UIEffects/Spectrum/EQSpectrum.h"

#include "UIEffects/Eq/EqGuarded.h"
#include "UIEffects/Model/EqCurves.h"

#include "DeclarativeUI/OpenGLScreens.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "UIEffects/ParameterList.h"
#include "UIEffects/Screens/SmoothEdge.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "OpenGL/OpenGLGraphicalUtility.h"

#include "CException.h"
#include "CLog.h"
#include "xml_tools.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

namespace Quarvin::JuceQuarvinLib::Effects
{

namespace Utils = UIBuilderUtils;

namespace
{
constexpr const char* kSpectrumFile = "jucequarvinlib/src/widgets/EQSpectrum";
constexpr const char* kScreen = "EQSpectrum";
constexpr uint32_t kDefaultColour = 0xFFFFE4C4u;
// A stroked curve's triangle strip: ten floats per segment.
constexpr std::size_t kStripFloatsPerColumn = 10;

// Decimal, leading blanks skipped, reading stops at the first other character.
std::optional<int> ParseLeadingInt(std::string_view text)
{
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over by
    // hand. " +12px" gives 12; text without a number at this point, or a number too large for int,
    // gives nullopt.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    int value = 0;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (result.ec != std::errc())
        return std::nullopt;
    return value;
}

// "a,b" as two 1-based curve numbers.
std::optional<std::pair<int, int>> ParsePair(std::string_view text)
{
    // A second comma ends the second number, so "1, 3,9" gives (1, 3). The numbers are not
    // compared with the curve count here; the callers refuse values outside 1 to that count before
    // turning them into indices.
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    const std::string_view rest = text.substr(comma + 1);
    const auto a = ParseLeadingInt(text.substr(0, comma));
    const auto b = ParseLeadingInt(rest.substr(0, rest.find(',')));
    if (!a || !b)
        return std::nullopt;
    return std::make_pair(*a, *b);
}

// The attribute is read as a signed number so that a negative one can be refused before the cast;
// -1 would otherwise wrap to 4294967295 and be taken as a count.
uint32_t MandatoryUInt(const char* attribute, xml_tools::Node* node, const xml_tools::Node* style,
                       const std::string& name, SShared& shared)
{
    const int32_t value = Utils::GetMandatoryAttributeInt(name, attribute, node, style, shared.numericConstants);
    if (value < 0)
        throw CException(name + ": " + attribute + " must not be negative.", kSpectrumFile, __LINE__);
    return static_cast<uint32_t>(value);
}

// An attribute that evaluates to infinity or NaN is treated like an absent one and gives the
// fallback, because the results go into scales, thicknesses and fade times.
float ReadFloat(const char* attribute, xml_tools::Node* node, const xml_tools::Node* style, float fallback,
                SShared& shared)
{
    const double value = Utils::GetAttributeDouble(attribute, node, style, fallback, shared.numericConstants,
                                                   std::numeric_limits<float>::max());
    return std::isfinite(value) ? static_cast<float>(value) : fallback;
}

// Sorts named parameters into fixed slots, whatever their order in the list. A name equal to
// labels[i] puts its id in slot i; any other name must be a stream name, whose id goes into
// streams. The caller passes streams filled with kNone and makes sure there is a name for each id,
// since paramNames is indexed without a check. If a name occurs twice, the later id replaces the
// earlier one.
template <std::size_t N>
std::array<uint32_t, N> PlaceByName(const std::array<const char*, N>& labels, const SParameterAttribute& record,
                                    std::vector<uint32_t>& streams, const std::string& name, const char* modeText)
{
    std::array<uint32_t, N> ids;
    ids.fill(EQSpectrum::kNone);
    const std::string unknown = name + ": unknown parameter for " + modeText + " mode.";
    for (std::size_t i = 0; i < record.paramIds.size(); ++i)
    {
        const std::string& label = record.paramNames[i];
        const auto found = std::find_if(labels.begin(), labels.end(), [&](const char* l) { return label == l; });
        if (found != labels.end())
        {
            ids[static_cast<std::size_t>(found - labels.begin())] = record.paramIds[i];
            continue;
        }
        // The prefix is 15 characters long and is followed by one separator and the number, so a
        // stream name has at least 17. "Spectrum Stream 2" is parsed from position 16 and fills
        // streams[1].
        if (label.compare(0, 15, "Spectrum Stream") != 0 || label.size() < 17)
            throw CException(unknown, kSpectrumFile, __LINE__);
        const auto number = ParseLeadingInt(std::string_view(label).substr(16));
        // A stream number outside the streams has no place: refused like an unknown name.
        if (!number || *number < 1 || static_cast<std::size_t>(*number) > streams.size())
            throw CException(unknown, kSpectrumFile, __LINE__);
        streams[static_cast<std::size_t>(*number - 1)] = record.paramIds[i];
    }
    // A slot still holding kNone was not named. The caller compares only the total count, which a
    // repeated name can satisfy while another is absent, so labels and streams are both checked
    // here.
    for (std::size_t k = 0; k < N; ++k)
        if (ids[k] == EQSpectrum::kNone)
            throw CException(name + ": missing parameter " + labels[k] + " for " + modeText + " mode.", kSpectrumFile,
                             __LINE__);
    for (uint32_t id : streams)
        if (id == EQSpectrum::kNone)
            throw CException(unknown, kSpectrumFile, __LINE__);
    return ids;
}

void Ring(juce::Graphics& g, juce::Point<float> centre, float diameter, float thickness)
{
    g.drawEllipse(centre.x - diameter / 2.0f, centre.y - diameter / 2.0f, diameter, diameter, thickness);
}
}  // namespace

// The order of the labels matters: PlaceByName stores the ids in it, and HandleFreqId,
// HandleVerticalId and HandleThirdId compute their index from it. Each band must keep its three
// entries together, frequency first.
const std::array<const char*, EQSpectrum::kForceEqCount>& EQSpectrum::ForceEqLabels()
{
    static const std::array<const char*, kForceEqCount> labels{
        "Low Shelf Frequency", "Low Shelf Gain",       "Low Shelf Curve",  "Bell Frequency",  "Bell Gain",
        "Bell Q",              "High Shelf Frequency", "High Shelf Gain", "High Shelf Curve"};
    return labels;
}

// Pairs of frequency and resonance, the low pass first. IsFilterOn relies on that order when it
// takes handle 0 for the low pass.
const std::array<const char*, EQSpectrum::kForceFilterCount>& EQSpectrum::ForceFilterLabels()
{
    static const std::array<const char*, kForceFilterCount> labels{"Low Pass Frequency", "Low Pass Resonance",
                                                                   "High Pass Frequency", "High Pass Resonance"};
    return labels;
}

// The unique_ptr holds the widget until its attributes have been read, so an exception from
// SetSpecificAttributes still destroys it. After release the caller owns the returned pointer,
// which may be null.
EQSpectrum* EQSpectrum::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    SParameterAttribute record = ReadParameterList(node, name, shared, false);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const uint32_t streamCount = MandatoryUInt("nb-spectrum-streams", node, style, name, shared);
    const std::string mode = Utils::GetMandatoryAttributeString(name, "filter-curve-type", node, style, shared);
    const std::size_t ids = record.paramIds.size();
    std::unique_ptr<EQSpectrum> widget;
    if (mode == "feedback")
    {
        const uint32_t curves = MandatoryUInt("nb-filter-feedbacks", node, style, name, shared);
        // The list is split by position: streams, then curves, with the width parameter last. Two
        // streams and three curves need at least six ids: 0 and 1, 2 to 4, and the final one.
        // Further ids between the curves and the final one are ignored.
        if (ids < std::size_t(streamCount) + curves + 1)
            throw CException(name + ": not enough stream/feedback parameters provided. nb-spectrum-streams = " +
                                 std::to_string(streamCount) + " . nb-filter-feedbacks = " + std::to_string(curves),
                             kSpectrumFile, __LINE__);
        std::vector<uint32_t> streams(record.paramIds.begin(), record.paramIds.begin() + streamCount);
        const std::vector<uint32_t> curveIds(record.paramIds.begin() + streamCount,
                                             record.paramIds.begin() + streamCount + curves);
        widget = std::make_unique<EQSpectrum>(name, shared.generator, std::move(streams), CurveMode::FromFeedback,
                                              curveIds, record.paramIds.back());
        widget->SetSpecificAttributes(node, name, shared, ids);
    }
    else if (mode == "force-eq" || mode == "force-filter")
    {
        const bool eq = mode == "force-eq";
        const std::size_t needed = eq ? kForceEqCount : kForceFilterCount;
        if (ids < std::size_t(streamCount) + needed)
            throw CException(name + (eq ? ": not enough spectrum stream + force EQ parameters provided."
                                        : ": not enough spectrum stream + force Filter parameters provided."),
                             kSpectrumFile, __LINE__);
        // PlaceByName reads a name at the index of each id, so the two lists must have the same
        // length before it runs.
        if (record.paramNames.size() != ids)
            throw CException(name + ": Each parameter must be named.", kSpectrumFile, __LINE__);
        std::vector<uint32_t> streams(streamCount, kNone);
        std::vector<uint32_t> bandIds;
        if (eq)
        {
            const auto placed = PlaceByName(ForceEqLabels(), record, streams, name, "force-eq");
            bandIds.assign(placed.begin(), placed.end());
        }
        else
        {
            const auto placed = PlaceByName(ForceFilterLabels(), record, streams, name, "force-filter");
            bandIds.assign(placed.begin(), placed.end());
        }
        widget = std::make_unique<EQSpectrum>(name, shared.generator, std::move(streams),
                                              eq ? CurveMode::ForceEq : CurveMode::ForceFilter, bandIds, kNone);
        widget->SetSpecificAttributes(node, name, shared, streamCount);
    }
    else
    {
        // Any other type builds nothing, quietly.
        return nullptr;
    }
    return widget.release();
}

// curveIds means curves in feedback mode and band parameters in label order in the forced modes,
// where a wrong count throws. The streams go to the base class.
EQSpectrum::EQSpectrum(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       std::vector<uint32_t>&& streams, CurveMode mode, const std::vector<uint32_t>& curveIds,
                       uint32_t widthId)
    : Spectrum(name, generator, std::move(streams), 4.0f), mCurveMode(mode)
{
    // Both arrays start as kNone, so the one that the chosen mode does not use holds no real id.
    mForceEqParamIds.fill(kNone);
    mForceFilterParamIds.fill(kNone);
    mFillFade.steps = 1;
    mFillFade.step = -1;
    // Feedback mode has one curve for each id and binds the width parameter along with them. The
    // forced modes bind their band ids instead and own a single computed curve, for which
    // mFeedbackParamIds keeps one kNone entry.
    if (mode == CurveMode::FromFeedback)
    {
        mFeedbackParamIds = curveIds;
        mWidthParamId = widthId;
        std::vector<uint32_t> bound = curveIds;
        bound.push_back(widthId);
        Init(bound);
        SizeCurves(curveIds.size());
        return;
    }
    if (mode == CurveMode::ForceEq && curveIds.size() == kForceEqCount)
        std::copy(curveIds.begin(), curveIds.end(), mForceEqParamIds.begin());
    else if (mode == CurveMode::ForceFilter && curveIds.size() == kForceFilterCount)
        std::copy(curveIds.begin(), curveIds.end(), mForceFilterParamIds.begin());
    else
        throw CException(name + ": wrong number of band parameters.", kSpectrumFile, __LINE__);
    mFeedbackParamIds.assign(1, kNone);
    Init(curveIds);
    SizeCurves(1);
}

// Stops the timer while this class's members still exist, since timerCallback reads its curve and
// fade vectors.
EQSpectrum::~EQSpectrum() { stopTimer(); }

// The vectors are parallel: index k means the same curve in each of them, and code that checks k
// against one goes on to index the others. They must therefore be resized together. Curves start
// shown and active but without values.
void EQSpectrum::SizeCurves(std::size_t count)
{
    mCurveValues.assign(count, {});
    mCurveColours.assign(count, kDefaultColour);
    mDisplayedCurves.assign(count, true);
    mActiveCurves.assign(count, true);
    mCurveThickness.assign(count, 4.0f);
    mCurveFades.assign(count, ColourFade{0, 0, 0, 1, -1, 0});
    mCurvePoints.assign(count, {});
    mCurveStrips.assign(count, {});
    mDrawable.assign(count, 0);
}

// Needs the constructor to have sized the curves, because their number decides which attribute
// names are read.
void EQSpectrum::SetSpecificAttributes(xml_tools::Node* node, const std::string& name, SShared& shared,
                                       std::size_t streams)
{
    Spectrum::SetSpecificAttributes(node, name, shared, streams);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const auto context = StyleAttributes::StyleContextOf(shared);
    const auto colour = [&](const std::string& attribute, uint32_t fallback) {
        if (const auto* found = Utils::GetAttribute(attribute, node, style))
            return AColour::GetColourFromAttribute(found, context).getARGB();
        return fallback;
    };
    const std::size_t n = mCurveValues.size();
    const float thickness = ReadFloat("filter-curve-thickness", node, style, 4.0f, shared);
    for (std::size_t k = 0; k < n; ++k)
    {
        // A single curve reads the plain names, such as filter-color. With several, the names
        // carry a number counted from 1, so index 0 reads filter-color-1.
        const std::string suffix = n > 1 ? "-" + std::to_string(k + 1) : std::string();
        mCurveColours[k] = colour("filter-color" + suffix, kDefaultColour);
        mCurveThickness[k] = thickness;
        // A curve's own thickness is taken from the node alone, not from its style, and parsed as
        // a plain number. Text that does not begin with a number leaves the shared
        // filter-curve-thickness in place.
        if (n > 1)
            if (const auto* own = Utils::GetAttribute("filter-curve-thickness" + suffix, node))
            {
                const std::string text = Utils::AttributeText(own);
                float value = 0.0f;
                const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
                if (result.ec == std::errc() && std::isfinite(value))
                    mCurveThickness[k] = value;
            }
    }
    if (const auto* found = Utils::GetAttribute("enable-right-click-control", node, style))
        mRightClickControl = xml_tools::GetBoolAttributeWithConstants(found, Utils::NodeName(node),
                                                                      shared.numericConstants);
    mFilterMinDb = ReadFloat("filter-min-db", node, style, -30.0f, shared);
    mFilterMaxDb = ReadFloat("filter-max-db", node, style, 20.0f, shared);
    // Equal bounds leave the curve scale without a span.
    if (mFilterMinDb == mFilterMaxDb)
        throw CException(name + ": filter-min-db and filter-max-db must differ.", kSpectrumFile, __LINE__);
    mLegendColour = colour("filter-legend-color", kDefaultColour);
    mFillColour = colour("fill-between-filters-color", kDefaultColour);
    const float fadeIn = ReadFloat("fill-between-filters-fadein", node, style, 0.0f, shared);
    // One fade-in attribute gives the step count for the curve fades as well as for the fill.
    const int32_t steps = FadeSteps(fadeIn, mPullMs);
    for (std::size_t k = 0; k < n; ++k)
    {
        ColourFade& fade = mCurveFades[k];
        fade.steps = steps;
        fade.target = mCurveColours[k];
        // With start, current and target equal, the curve has its configured colour from the
        // beginning instead of fading towards it.
        fade.start = fade.current = fade.target;
        fade.step = -1;
        fade.easing = 1;
    }
    mFillFade.steps = steps;
    mFillFade.target = mFillColour;
    mFillFade.start = mFillFade.current = mFillColour;
    mFillFade.step = -1;
    mFillFade.easing = 1;
    if (const auto* pairText = Utils::GetAttribute("fill-between-filters", node))
    {
        // One pair at most comes from the XML. It is numbered from 1 and stored from 0, so "1,2"
        // becomes (0, 1). The numbers are checked against n because later code uses the stored
        // values as indices into the curve vectors.
        const auto pair = ParsePair(Utils::AttributeText(pairText));
        if (!pair || pair->first < 1 || pair->second < 1 || static_cast<std::size_t>(pair->first) > n ||
            static_cast<std::size_t>(pair->second) > n)
            throw CException(name + ": fill-between-filters must name two curves as a,b.", kSpectrumFile, __LINE__);
        mFillPairs.emplace_back(static_cast<std::size_t>(pair->first - 1),
                                static_cast<std::size_t>(pair->second - 1));
    }
}

// DisplayFilter can be registered in each mode. The slots that change the scale, the fills and the
// colours exist only in feedback mode; in the forced modes their names go to the base class like
// an unknown one.
bool EQSpectrum::RegisterSlotImpl(const std::string& name)
{
    using S = const std::string&;
    using DeclarativeUI::SmartComponent;
    if (name == "DisplayFilter")
    {
        RegisterSlot<void(int, int)>(name, DeclarativeUI::e_void_int_int,
                                     [this](int curve, int show) { DisplayFilter(curve, show); });
        return true;
    }
    if (mCurveMode != CurveMode::FromFeedback)
        return Spectrum::RegisterSlotImpl(name);
    if (name == "SetFilterMindB")
        RegisterSlot<void(int)>(name, DeclarativeUI::e_void_int, [this](int db) { SetFilterMinDb(db); });
    else if (name == "SetFilterMaxdB")
        RegisterSlot<void(int)>(name, DeclarativeUI::e_void_int, [this](int db) { SetFilterMaxDb(db); });
    else if (name == "FillBetweenFilters")
        RegisterSlot<void(S, int)>(name, DeclarativeUI::e_void_string_int,
                                   [this](S pair, int enable) { FillBetweenFilters(pair, enable); });
    else if (name == "SetFillBetweenFiltersColor")
        RegisterSlot<void(S)>(name, DeclarativeUI::e_void_string, [this](S text) { SetFillBetweenFiltersColour(text); });
    else if (name == "SetFilterColor")
        RegisterSlot<void(S, int)>(name, DeclarativeUI::e_void_string_int,
                                   [this](S text, int curve) { SetFilterColour(text, curve); });
    else
        return Spectrum::RegisterSlotImpl(name);
    return true;
}

// Curves are numbered from 1 here. In feedback mode showing a curve starts a fade, while hiding it
// resets the fade to the transparent colour at once. In the forced modes only the flag changes, so
// the curve comes and goes without a fade.
void EQSpectrum::DisplayFilter(int curve, int show)
{
    if (curve < 1 || static_cast<std::size_t>(curve) > mCurveValues.size())
    {
        CLog::Log("gui", CLog::kWarning, getName().toStdString(), ": DisplayFilter: no curve ", curve);
        return;
    }
    const auto k = static_cast<std::size_t>(curve - 1);
    mDisplayedCurves[k] = show > 0;
    if (mCurveMode == CurveMode::FromFeedback)
    {
        if (show > 0)
            mCurveFades[k].StartTowards(mCurveColours[k]);
        else
            mCurveFades[k].Reset(WithAlpha(mCurveColours[k], 0));
    }
    repaint();
}

// The new bound is not compared with the other one, so the code that divides by the span between
// them has to handle zero, as CurvePoints and PaintDbLabels do.
void EQSpectrum::SetFilterMinDb(int db)
{
    mFilterMinDb = static_cast<float>(db);
    repaint();
}

void EQSpectrum::SetFilterMaxDb(int db)
{
    mFilterMaxDb = static_cast<float>(db);
    repaint();
}

void EQSpectrum::FillBetweenFilters(const std::string& text, int enable)
{
    const auto pair = ParsePair(text);
    const auto curves = mCurveValues.size();
    if (!pair || pair->first < 1 || pair->second < 1 || static_cast<std::size_t>(pair->first) > curves ||
        static_cast<std::size_t>(pair->second) > curves)
    {
        CLog::Log("gui", CLog::kWarning, getName().toStdString(), ": FillBetweenFilters: bad pair ", text);
        return;
    }
    const std::size_t a = static_cast<std::size_t>(pair->first - 1), b = static_cast<std::size_t>(pair->second - 1);
    // The order within a pair does not matter: with "1,2" present, enabling "2,1" adds nothing and
    // disabling "2,1" removes it.
    const auto same = [&](const std::pair<std::size_t, std::size_t>& p) {
        return (p.first == a && p.second == b) || (p.first == b && p.second == a);
    };
    const auto found = std::find_if(mFillPairs.begin(), mFillPairs.end(), same);
    if (enable != 0)
    {
        // Only a newly added pair starts the fade, so enabling a pair that is already filled does
        // not restart it.
        if (found == mFillPairs.end())
        {
            mFillPairs.emplace_back(a, b);
            mFillFade.StartTowards(mFillColour);
        }
    }
    else if (found != mFillPairs.end())
    {
        mFillPairs.erase(found);
        mFillFade.Reset(WithAlpha(mFillColour, 0));
    }
    repaint();
}

void EQSpectrum::SetFillBetweenFiltersColour(const std::string& text)
{
    mFillColour = ParseHexColour(text);
    mFillFade.StartTowards(mFillColour);
    repaint();
}

// The colour is stored as well as handed to the fade, because UpdateLayout and DisplayFilter set
// the fade again from mCurveColours.
void EQSpectrum::SetFilterColour(const std::string& text, int curve)
{
    if (curve < 1 || static_cast<std::size_t>(curve) > mCurveValues.size())
    {
        CLog::Log("gui", CLog::kWarning, getName().toStdString(), ": SetFilterColor: no curve ", curve);
        return;
    }
    const auto k = static_cast<std::size_t>(curve - 1);
    mCurveColours[k] = ParseHexColour(text);
    mCurveFades[k].StartTowards(mCurveColours[k]);
    repaint();
}

// Routes a change by its parameter. A feedback curve's data is copied at once, while a band
// parameter only marks the curve dirty, so several band changes between two timer ticks cost one
// computation. Other ids belong to the spectrum; in the forced modes the sample rate is compared
// afterwards, in case that update changed it.
void EQSpectrum::UpdateViewFromModel(uint32_t paramId)
{
    Guarded(kScreen, "UpdateViewFromModel", [&] {
        if (mCurveMode == CurveMode::FromFeedback)
        {
            const auto at = std::find(mFeedbackParamIds.begin(), mFeedbackParamIds.end(), paramId);
            if (at == mFeedbackParamIds.end())
            {
                Spectrum::UpdateViewFromModel(paramId);
                return;
            }
            const auto k = static_cast<std::size_t>(at - mFeedbackParamIds.begin());
            auto* controller = GetParameterController(paramId);
            if (!controller)
                return;
            const std::vector<uint8_t> data = controller->GetValueData();
            std::vector<float>& values = mCurveValues[k];
            // Bytes after the last whole float are dropped: 10 bytes give 2 values. With no values
            // the copy is skipped, since memcpy must not be given a null pointer even for zero
            // bytes.
            values.resize(data.size() / sizeof(float));
            if (!values.empty())
                std::memcpy(values.data(), data.data(), values.size() * sizeof(float));
            float sum = 0.0f;
            for (float v : values)
                sum += v;
            // A curve is active only while its average is below 60: with 500 values the sum must
            // stay under 30000. Empty data is inactive, and so is data containing NaN, because the
            // comparison is then false. An inactive curve is neither drawn nor used for a fill.
            mActiveCurves[k] = !values.empty() && sum < 60.0f * static_cast<float>(values.size());
            if (mDisplayedCurves[k])
                repaint();
            return;
        }
        const bool band = mCurveMode == CurveMode::ForceEq
                              ? std::find(mForceEqParamIds.begin(), mForceEqParamIds.end(), paramId) !=
                                    mForceEqParamIds.end()
                              : std::find(mForceFilterParamIds.begin(), mForceFilterParamIds.end(), paramId) !=
                                    mForceFilterParamIds.end();
        if (band)
            mCurvesDirty = true;
        else
        {
            Spectrum::UpdateViewFromModel(paramId);
            NoteSampleRate();
        }
    });
}

void EQSpectrum::NoteSampleRate()
{
    // A forced curve worked out before the rate was known sits on provisional columns.
    if (mCurveMode != CurveMode::FromFeedback && mAnalysis.SampleRate() != mCurveSampleRate)
        mCurvesDirty = true;
}

void EQSpectrum::UpdateLayout()
{
    Spectrum::UpdateLayout();
    const int w = std::max(0, getWidth());
    // Passes the widget's width on as a position in the width parameter's range. The width matters
    // because a feedback curve is drawn only if its number of values equals getWidth(); after a
    // resize it stays out of sight until data of the new length arrives.
    if (mCurveMode == CurveMode::FromFeedback && mWidthParamId != kNone)
        if (auto* controller = GetParameterController(mWidthParamId))
        {
            const float position = controller->GetMapping().ValueToPosition(static_cast<float>(w));
            SetValue(mWidthParamId, false, std::isfinite(position) ? std::clamp(position, 0.0f, 1.0f) : 0.0f);
        }
    // The drawing pass fills these in place, so it never allocates for them.
    for (std::size_t k = 0; k < mCurvePoints.size(); ++k)
    {
        // A width of 400 makes room for 400 points and 4000 strip floats. Clearing a vector while
        // drawing keeps its capacity, and CurvePoints adds one point per value, which for a drawn
        // curve means one per column.
        mCurvePoints[k].assign(static_cast<std::size_t>(w), {0.0f, 0.0f});
        mCurveStrips[k].reserve(kStripFloatsPerColumn * static_cast<std::size_t>(w));
    }
    // The forced curve has one value per column, so a new width makes the old one unusable.
    if (mCurveMode != CurveMode::FromFeedback)
        mCurvesDirty = true;
    // A layout ends the fades that are running and puts each curve at its stored colour.
    for (std::size_t k = 0; k < mCurveFades.size(); ++k)
        mCurveFades[k].Reset(mCurveColours[k]);
    // With no pair to fill, the resting colour gets alpha 0. Otherwise it keeps its own alpha, the
    // top byte of the ARGB value: 0xFF for 0xFFFFE4C4.
    mFillFade.Reset(WithAlpha(mFillColour, mFillPairs.empty() ? 0 : mFillColour >> 24));
}

// The base callback runs first, so that a sample rate it may bring in is noticed in the same tick.
// While the component is not showing, mCurvesDirty stays set, and the computation waits for a tick
// that finds it visible.
void EQSpectrum::timerCallback()
{
    Spectrum::timerCallback();
    Guarded(kScreen, "timerCallback", [&] {
        NoteSampleRate();
        if (mCurvesDirty && isShowing())
        {
            if (mCurveMode != CurveMode::FromFeedback)
                ComputeForcedCurve();
            mCurvesDirty = false;
            // The base rests while the output is silent: the new curve still shows.
            repaint();
        }
        // The drawing methods advance the fades, so a running fade has to keep asking for repaints
        // or it would stop halfway.
        const bool fading = mFillFade.Running() || std::any_of(mCurveFades.begin(), mCurveFades.end(),
                                                               [](const ColourFade& f) { return f.Running(); });
        if (fading && isShowing())
            repaint();
    });
}

// Gives frequencies at the column boundaries, not the centres, so the list built here has one
// entry more than the width.
std::vector<float> EQSpectrum::ColumnEdges() const
{
    if (mAnalysis.SampleRate() > 0.0f)
        return mAnalysis.ColumnEdges();
    // Before the first rate the spectrum has no columns yet: the settings' axis stands in.
    const int n = std::max(0, getWidth());
    const float fmin = mSettings.minFrequency;
    const float fmax = mSettings.maxFrequency;
    std::vector<float> edges(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i)
    {
        const float t = n > 0 ? static_cast<float>(i) / static_cast<float>(n) : 0.0f;
        // On the log axis equal steps multiply the frequency: from 20 to 20000 Hz over 300
        // columns, edge 100 lies at 20 * 1000^(1/3) = 200 Hz, against 6680 Hz on the linear axis.
        // A minimum of zero takes the linear form too, since the ratio would divide by it.
        const float f = mSettings.logAxis && fmin > 0.0f ? fmin * std::pow(fmax / fmin, t) : fmin + (fmax - fmin) * t;
        edges[static_cast<std::size_t>(i)] = std::max(0.0f, f);
    }
    return edges;
}

// Returns the controller's value without clamping or mapping it, so code that needs the 0 to 1
// range clamps the result itself. A missing controller reads as 0.
float EQSpectrum::Normalized(uint32_t id)
{
    auto* controller = GetParameterController(id);
    return controller ? controller->GetValue() : 0.0f;
}

// Maps the position to the parameter's own units. NaN is replaced before the mapping because
// std::clamp would let it through. Without a controller the result is a plain 0, which need not
// lie within the parameter's range.
float EQSpectrum::BandValue(uint32_t id)
{
    auto* controller = GetParameterController(id);
    if (!controller)
        return 0.0f;
    const float v = controller->GetValue();
    return controller->GetMapping().PositionToValue(std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f);
}

void EQSpectrum::ComputeForcedCurve()
{
    // NoteSampleRate compares against this value. If it were not updated here, a changed rate
    // would mark the curve dirty again on each tick.
    mCurveSampleRate = mAnalysis.SampleRate();
    // One frequency per display column: its lower edge, 0 past the end of the list. (The
    // drawing pass empties the points of a curve it cannot draw yet, so they do not count.)
    const std::size_t columns = static_cast<std::size_t>(std::max(0, getWidth()));
    std::vector<float> edges = ColumnEdges();
    // For 300 columns the list can hold 301 edges. The resize drops the last one, so that the
    // curve gets exactly the length the drawing methods test for.
    edges.resize(columns, 0.0f);
    std::vector<float>& out = mCurveValues[0];
    if (edges.empty())
    {
        out.clear();
        return;
    }
    if (mCurveMode == CurveMode::ForceEq)
    {
        const auto& id = mForceEqParamIds;
        EqBands bands;
        // Frequencies and gains go through the parameters' mappings. The shelf curves stay as
        // unmapped positions, and the bell's Q has a conversion of its own that starts from the
        // position.
        bands.lowFreq = BandValue(id[kLowShelfFreq]);
        bands.lowGain = BandValue(id[kLowShelfGain]);
        bands.lowCurve = Normalized(id[kLowShelfCurve]);
        bands.bellFreq = BandValue(id[kBellFreq]);
        bands.bellGain = BandValue(id[kBellGain]);
        bands.bellQ = BellQFromNormalized(Normalized(id[kBellQ]));
        bands.highFreq = BandValue(id[kHighShelfFreq]);
        bands.highGain = BandValue(id[kHighShelfGain]);
        bands.highCurve = Normalized(id[kHighShelfCurve]);
        ComputeEqResponse(bands, edges, out);
    }
    else
    {
        const auto& id = mForceFilterParamIds;
        FilterBands bands;
        bands.lowPassFreq = BandValue(id[kLowPassFreq]);
        bands.lowPassRes = ResonanceFromNormalized(Normalized(id[kLowPassRes]));
        bands.highPassFreq = BandValue(id[kHighPassFreq]);
        bands.highPassRes = ResonanceFromNormalized(Normalized(id[kHighPassRes]));
        bands.lowPassOn = IsFilterOn(0);
        bands.highPassOn = IsFilterOn(1);
        ComputeFilterResponse(bands, edges, out);
    }
}

bool EQSpectrum::IsFilterOn(int handle)
{
    auto* controller = GetParameterController(HandleFreqId(handle));
    if (!controller)
        return false;
    // At the end of its range by position: a mapping's plain value there may
    // miss the range's end by its rounding and leave a filter on.
    const float n = Normalized(HandleFreqId(handle));
    // The low pass is off at the top of its range, the high pass at the bottom. NaN fails both
    // comparisons and so counts as off too.
    return handle == 0 ? n < 1.0f : n > 0.0f;
}

// The 0 for feedback mode is what turns off hovering, dragging and the drawing of handles there,
// so the id lookups below are reached only in the forced modes.
int EQSpectrum::HandleCount() const
{
    switch (mCurveMode)
    {
    case CurveMode::ForceEq: return 3;
    case CurveMode::ForceFilter: return 2;
    default: return 0;
    }
}

// Ids lie in groups of three for the EQ and of two for the filter. EQ handle 2 reads entry 6, the
// high shelf's frequency; filter handle 1 reads entry 2, the high pass frequency. The handle must
// lie between 0 and HandleCount() - 1, as it is not checked here.
uint32_t EQSpectrum::HandleFreqId(int handle) const
{
    if (mCurveMode == CurveMode::ForceEq)
        return mForceEqParamIds[static_cast<std::size_t>(3 * handle)];
    return mForceFilterParamIds[static_cast<std::size_t>(2 * handle)];
}

uint32_t EQSpectrum::HandleVerticalId(int handle) const
{
    if (mCurveMode == CurveMode::ForceEq)
        return mForceEqParamIds[static_cast<std::size_t>(3 * handle + 1)];
    return mForceFilterParamIds[static_cast<std::size_t>(2 * handle + 1)];
}

// The third value is a shelf's curve or the bell's Q. Filter handles have none, so callers ask for
// it only in EQ mode.
uint32_t EQSpectrum::HandleThirdId(int handle) const
{
    return mCurveMode == CurveMode::ForceEq ? mForceEqParamIds[static_cast<std::size_t>(3 * handle + 2)] : kNone;
}

juce::Point<float> EQSpectrum::GetHandlePosition(int handle)
{
    const float f = BandValue(HandleFreqId(handle));
    const int columns = std::max(1, getWidth());
    // Switches between the settings and the analysis on the same condition as ColumnEdges, so that
    // handles and curve change their frequency range together.
    const float fmin = mAnalysis.SampleRate() > 0.0f ? mAnalysis.MinFrequency() : mSettings.minFrequency;
    const float fmax = mAnalysis.SampleRate() > 0.0f ? mAnalysis.MaxFrequency() : mSettings.maxFrequency;
    const float x = FrequencyToColumn(f, fmin, fmax, columns, mSettings.logAxis);
    // Normalized values are shown within the widget even when a host sends more.
    const float n = std::clamp(Normalized(HandleVerticalId(handle)), 0.0f, 1.0f);
    const float h = static_cast<float>(getHeight());
    // Measured upwards from the bottom edge. An EQ handle uses the whole height, a filter handle
    // only the upper half: at height 200, n = 0.5 puts the first at 100 and the second at 150.
    // mouseDrag applies the inverse, so the two must be changed together.
    const float y = mCurveMode == CurveMode::ForceEq ? h * n : h * (0.5f * n + 0.5f);
    return {std::isfinite(x) ? x : 0.0f, y};
}

// Where handles overlap, the one with the lowest index is taken; -1 means that none was hit.
int EQSpectrum::HandleAt(juce::Point<int> mouse)
{
    const float h = static_cast<float>(getHeight());
    for (int k = 0; k < HandleCount(); ++k)
    {
        const auto p = GetHandlePosition(k);
        if (HandleHit(p.x, p.y, h, static_cast<float>(mouse.x), static_cast<float>(mouse.y), GetGlobalScale()))
            return k;
    }
    return -1;
}

bool EQSpectrum::EditsDisabled() const
{
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (!c->isEnabled())
            return true;
    return false;
}

// Whether a handle looks hovered is worked out from mMousePosition at drawing time, so a move only
// has to store the position and repaint.
void EQSpectrum::mouseMove(const juce::MouseEvent& event)
{
    mMousePosition = event.getPosition();
    if (HandleCount() > 0)
        repaint();
}

// Picks the handle for the whole gesture: mouseDrag keeps moving this one even when the pointer
// crosses another, until mouseUp clears the choice.
void EQSpectrum::mouseDown(const juce::MouseEvent& event)
{
    mMousePosition = event.getMouseDownPosition();
    mSelectedHandle = HandleCount() > 0 ? HandleAt(mMousePosition) : -1;
    repaint();
}

void EQSpectrum::mouseUp(const juce::MouseEvent& event)
{
    // The position of the press is kept here because mouseDoubleClick looks for its handle at
    // mMousePosition, not at the position in its own event.
    mMousePosition = event.getMouseDownPosition();
    mSelectedHandle = -1;
    repaint();
}

// The position is clamped, so a frequency beyond the parameter's range sets the nearest end. A
// result that is not finite sets 0.
void EQSpectrum::SetFrequency(uint32_t id, float hz)
{
    auto* controller = GetParameterController(id);
    if (!controller)
        return;
    const float position = controller->GetMapping().ValueToPosition(hz);
    SetValue(id, true, std::isfinite(position) ? std::clamp(position, 0.0f, 1.0f) : 0.0f);
}

void EQSpectrum::mouseDrag(const juce::MouseEvent& event)
{
    Guarded(kScreen, "mouseDrag", [&] {
        if (EditsDisabled() || mSelectedHandle < 0 || mSelectedHandle >= HandleCount())
            return;
        const juce::Point<int> at = event.getPosition();
        // dy is the movement since the previous event, so mMousePosition has to be brought up to
        // date on each drag, including those that set their values from the absolute position.
        const int dy = at.y - mMousePosition.y;
        mMousePosition = at;
        const int w = getWidth(), h = getHeight();
        if (w <= 0 || h <= 0)
            return;
        const std::vector<float> edges = ColumnEdges();
        // The pointer may leave the widget during a drag; it then counts as being on the first or
        // last column. The size check above has to come first, because std::clamp needs its lower
        // bound not to exceed w - 1.
        const auto column = static_cast<std::size_t>(std::clamp(at.x, 0, w - 1));
        const float f = column < edges.size() ? edges[column] : 0.0f;
        const int k = mSelectedHandle;
        if (mCurveMode == CurveMode::ForceFilter)
        {
            // Resonance uses the upper half only: at height 200, y = 50 gives 1 - 50 / 100 = 0.5,
            // and a pointer below the middle gives 0. With a height of 1, half is 0 and only the
            // frequency is set.
            const int half = h / 2;
            SetFrequency(HandleFreqId(k), f);
            if (half > 0)
                SetValue(HandleVerticalId(k), true,
                         std::clamp(1.0f - static_cast<float>(at.y) / static_cast<float>(half), 0.0f, 1.0f));
        }
        else if (event.mods.isPopupMenu() && mRightClickControl)
        {
            const uint32_t third = HandleThirdId(k);
            // Changes the value relative to what it was, and moving down raises it: 20 pixels down
            // at height 200 add 0.1. The frequency and gain stay as they are.
            SetValue(third, true,
                     std::clamp(Normalized(third) + static_cast<float>(dy) / static_cast<float>(h), 0.0f, 1.0f));
        }
        else
        {
            SetFrequency(HandleFreqId(k), f);
            // At height 200, y = 50 gives 0.75, which GetHandlePosition places 150 above the
            // bottom, level with the pointer.
            SetValue(HandleVerticalId(k), true,
                     std::clamp(1.0f - static_cast<float>(at.y) / static_cast<float>(h), 0.0f, 1.0f));
        }
        repaint();
    });
}

// A parameter that does not report itself as resetable keeps its value.
void EQSpectrum::ResetParam(uint32_t id)
{
    auto* controller = GetParameterController(id);
    if (controller && controller->IsResetable())
        SetValue(id, true, controller->GetDefaultValue());
}

void EQSpectrum::mouseDoubleClick(const juce::MouseEvent& event)
{
    Guarded(kScreen, "mouseDoubleClick", [&] {
        const int k = HandleCount() > 0 ? HandleAt(mMousePosition) : -1;
        if (k < 0)
            return;
        // With the right button, and right click control turned on, only the shelf curve or Q is
        // reset. Other double clicks on a handle reset its frequency and its vertical value
        // together.
        if (mCurveMode == CurveMode::ForceEq && event.mods.isPopupMenu() && mRightClickControl)
            ResetParam(HandleThirdId(k));
        else
        {
            ResetParam(HandleFreqId(k));
            ResetParam(HandleVerticalId(k));
        }
        repaint();
    });
}

// Turns values into points with x as the column and y counted upwards from the bottom, replacing
// what points held before.
void EQSpectrum::CurvePoints(std::size_t curve, std::vector<juce::Point<float>>& points) const
{
    points.clear();
    const std::vector<float>& values = mCurveValues.at(curve);
    const float h = static_cast<float>(getHeight());
    const float span = mFilterMaxDb - mFilterMinDb;
    // Equal bounds are refused when read; a slot may still set them.
    const float scale = span != 0.0f ? h / span : 1.0f;
    points.reserve(values.size());
    for (std::size_t j = 0; j < values.size(); ++j)
    {
        // With bounds of -30 and 20 dB and a height of 200 the scale is 4 pixels per dB, so 0 dB
        // lies 120 above the bottom.
        const float y = (values[j] - mFilterMinDb) * scale;
        // Points may leave the widget by up to four heights, which keeps steep slopes looking
        // right while bounding the coordinates. Positive infinity goes to the upper limit;
        // negative infinity and NaN go to the lower one.
        points.push_back({static_cast<float>(j), std::isfinite(y) ? std::clamp(y, -4.0f * h, 5.0f * h)
                                                                  : (y > 0.0f ? 5.0f * h : -4.0f * h)});
    }
}

// Steps the fades without drawing anything. The test for a curve repeats the one that both drawing
// methods apply before they advance a fade, so a change to one belongs in all three.
void EQSpectrum::AdvanceFades()
{
    const auto width = static_cast<std::size_t>(std::max(0, getWidth()));
    for (std::size_t k = 0; k < mCurveValues.size(); ++k)
        if (mCurveValues[k].size() == width && mActiveCurves[k] && (mDisplayedCurves[k] || mCurveFades[k].Running()))
            mCurveFades[k].Advance();
    for (const auto& [a, b] : mFillPairs)
        if (a < mActiveCurves.size() && b < mActiveCurves.size() && mActiveCurves[a] && mActiveCurves[b] &&
            mFillFade.Running())
            mFillFade.Advance();
}

void EQSpectrum::RenderOpenGLWithinParentContext()
{
    using namespace juce::gl;
    namespace GLU = OpenGLGraphicalUtility;
    // In a tree the pass draws the screen only over a root view's background.
    if (FindRenderContext() != nullptr && !DeclarativeUI::OpenGLScreens::BeginDrawing(*this))
        return;
    // The spectrum is drawn first, so that the curves, fills and handles lie on top of it.
    Spectrum::RenderOpenGLWithinParentContext();
    Guarded(kScreen, "RenderOpenGLWithinParentContext", [&] {
        const int width = std::max(0, getWidth());
        const float h = static_cast<float>(getHeight());
        const float s = GetGlobalScale();
        // Makes one unit one pixel with y pointing up, the space CurvePoints and GetHandlePosition
        // work in, whatever matrices were set before.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0.0, double(width), 0.0, double(h), -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        const auto colour = [](uint32_t argb) { GLU::SetColour(juce::Colour(argb)); };
        // Every drawable curve's points first: a fill may join a hidden curve.
        std::vector<uint8_t>& drawable = mDrawable;
        // Marks the curves whose points are valid in this pass. The marks are cleared each time
        // because a curve may have become inactive or no longer fit the width; the vector is a
        // member, so clearing it allocates nothing.
        std::fill(drawable.begin(), drawable.end(), uint8_t{0});
        for (std::size_t k = 0; k < mCurveValues.size() && k < mCurvePoints.size() && k < drawable.size(); ++k)
        {
            mCurvePoints[k].clear();
            if (mCurveValues[k].size() != static_cast<std::size_t>(width) || !mActiveCurves[k])
                continue;
            drawable[k] = 1;
            CurvePoints(k, mCurvePoints[k]);
            if (!mDisplayedCurves[k] && !mCurveFades[k].Running())
                continue;
            // The fade moves before its colour is read. The smooth line and the strip over it then
            // share that colour and the same thickness, so their edges match.
            mCurveFades[k].Advance();
            GLU::TriangulatePath(mCurvePoints[k], mCurveStrips[k], s * mCurveThickness[k]);
            DrawSmoothEdge(mCurvePoints[k], juce::Colour(mCurveFades[k].current), s * mCurveThickness[k]);
            colour(mCurveFades[k].current);
            GLU::DrawTriangleStrip(mCurveStrips[k]);
        }
        for (const auto& [a, b] : mFillPairs)
        {
            if (a >= drawable.size() || b >= drawable.size() || !drawable[a] || !drawable[b])
                continue;
            // A fill normally needs both of its curves shown, but while its fade is running it is
            // drawn even if one of them is hidden.
            if (!(mDisplayedCurves[a] && mDisplayedCurves[b]) && !mFillFade.Running())
                continue;
            if (mFillFade.Running())
                mFillFade.Advance();
            colour(mFillFade.current);
            const auto& top = mCurvePoints[a];
            const auto& bottom = mCurvePoints[b];
            glBegin(GL_QUADS);
            // Each quad spans two neighbouring columns, so n points give n - 1 quads. Comparing i
            // + 1 with the size also copes with an empty list, where size - 1 would wrap around.
            for (std::size_t i = 0; i + 1 < top.size() && i + 1 < bottom.size(); ++i)
            {
                glVertex2f(top[i].x, top[i].y);
                glVertex2f(top[i + 1].x, top[i + 1].y);
                glVertex2f(bottom[i + 1].x, bottom[i + 1].y);
                glVertex2f(bottom[i].x, bottom[i].y);
            }
            glEnd();
        }
        if (HandleCount() > 0)
        {
            const juce::Colour handle(mCurveColours.empty() ? kDefaultColour : mCurveColours[0]);
            for (int k = 0; k < HandleCount(); ++k)
            {
                const auto centre = GetHandlePosition(k);
                // A handle being dragged keeps its highlighted look even when the pointer is no
                // longer over it.
                const bool hot = k == mSelectedHandle ||
                                 HandleHit(centre.x, centre.y, h, static_cast<float>(mMousePosition.x),
                                           static_cast<float>(mMousePosition.y), s);
                if (hot)
                {
                    GLU::DrawEllipse(handle, centre, 10.0f * s, 10.0f * s, 2.0f * s);
                    GLU::FillEllipse(handle, centre, 4.0f * s, 4.0f * s);
                }
                else
                {
                    GLU::DrawEllipse(handle, centre, 7.0f * s, 7.0f * s, 2.0f * s);
                    GLU::DrawEllipse(handle, centre, 4.0f * s, 4.0f * s, 2.0f * s);
                }
            }
        }
    });
}

// Paints the same layers as the OpenGL pass when software has to show them, and otherwise only the
// dB labels. The labels come last in both cases, so the curves painted here do not cover them.
void EQSpectrum::PaintSmartComponent(juce::Graphics& g)
{
    Spectrum::PaintSmartComponent(g);
    const int width = getWidth();
    const float h = static_cast<float>(getHeight());
    const float s = GetGlobalScale();
    // Alone, the OpenGL pass draws the curves, fills and handles.
    if (!PaintsLayersInSoftware())
    {
        PaintDbLabels(g);
        return;
    }
    const auto flip = [h](juce::Point<float> p) { return juce::Point<float>(p.x, h - p.y); };
    // Curves, bottom-up values turned to the painter's rows.
    std::vector<std::vector<juce::Point<float>>> drawn(mCurveValues.size());
    for (std::size_t k = 0; k < mCurveValues.size(); ++k)
    {
        if (mCurveValues[k].size() != static_cast<std::size_t>(std::max(0, width)) || !mActiveCurves[k])
            continue;
        CurvePoints(k, drawn[k]);
        if (!mDisplayedCurves[k] && !mCurveFades[k].Running())
            continue;
        mCurveFades[k].Advance();
        juce::Path path;
        for (std::size_t j = 0; j < drawn[k].size(); ++j)
        {
            const auto p = flip(drawn[k][j]);
            if (j == 0)
                path.startNewSubPath(p);
            else
                path.lineTo(p);
        }
        g.setColour(juce::Colour(mCurveFades[k].current));
        g.strokePath(path, juce::PathStrokeType(s * mCurveThickness[k], juce::PathStrokeType::curved));
    }
    for (const auto& [a, b] : mFillPairs)
    {
        // Curves skipped above left an empty entry in drawn, so these tests also drop a fill whose
        // curve is inactive or does not fit the width.
        if (a >= drawn.size() || b >= drawn.size() || drawn[a].size() < 2 || drawn[b].empty())
            continue;
        const bool shown = mDisplayedCurves[a] && mDisplayedCurves[b];
        if (!shown && !mFillFade.Running())
            continue;
        mFillFade.Advance();
        juce::Path area;
        area.startNewSubPath(flip(drawn[a][0]));
        for (std::size_t i = 1; i < drawn[a].size(); ++i)
            area.lineTo(flip(drawn[a][i]));
        // The outline runs forwards along a and backwards along b: with three points each, a0, a1,
        // a2, b2, b1, b0. The condition tests i before lowering it, so the unsigned index reaches
        // 0 and the loop then ends.
        for (std::size_t i = std::min(drawn[b].size(), drawn[a].size()); i-- > 0;)
            area.lineTo(flip(drawn[b][i]));
        area.closeSubPath();
        g.setColour(juce::Colour(mFillFade.current));
        g.fillPath(area);
    }
    if (HandleCount() > 0)
    {
        g.setColour(juce::Colour(mCurveColours.empty() ? kDefaultColour : mCurveColours[0]));
        for (int k = 0; k < HandleCount(); ++k)
        {
            const auto centre = flip(GetHandlePosition(k));
            // centre has already been flipped for painting, so h - centre.y turns it back into the
            // height above the bottom that HandleHit is given elsewhere.
            const bool hot = k == mSelectedHandle ||
                             HandleHit(centre.x, h - centre.y, h, static_cast<float>(mMousePosition.x),
                                       static_cast<float>(mMousePosition.y), s);
            if (hot)
            {
                // Ring takes a diameter, so the sizes here are twice the ones passed in the OpenGL
                // pass.
                Ring(g, centre, 20.0f * s, 2.0f * s);
                g.fillEllipse(centre.x - 4.0f * s, centre.y - 4.0f * s, 8.0f * s, 8.0f * s);
            }
            else
            {
                Ring(g, centre, 14.0f * s, 2.0f * s);
                Ring(g, centre, 8.0f * s, 2.0f * s);
            }
        }
    }
    PaintDbLabels(g);
}

void EQSpectrum::PaintDbLabels(juce::Graphics& g)
{
    const int width = getWidth();
    const float h = static_cast<float>(getHeight());
    // The curve scale's labels at the right edge.
    const float font = GetCurrentFont().getHeight() > 0.0f ? GetCurrentFont().getHeight() : kFontHeight;
    const float span = mFilterMaxDb - mFilterMinDb;
    // Without a span there is no scale to label, and the division below would be by zero.
    if (span == 0.0f)
        return;
    const juce::Font labelFont = GetCurrentFont().withHeight(font);
    g.setFont(labelFont);
    for (int v : DbLabelValues(mFilterMaxDb, mFilterMinDb, mDisplay.dbInterval))
    {
        // Counted down from the top, the mirror image of CurvePoints: with bounds of -30 and 20 dB
        // at height 200, 0 dB comes out at 80, the same line as 120 above the bottom.
        const float y = (mFilterMaxDb - static_cast<float>(v)) * h / span;
        // The label's box begins 1.1 font heights above its line, so a label that would reach past
        // the top edge is left out. With a font height of 10, y must be more than 11.
        if (!(y > 1.1f * font))
            continue;
        // Just above its line, on a dark backing, wide enough for a sign: a
        // label centred on the line sat under a flat curve, and "-12dB" lost
        // its minus in a box of three font heights.
        // Left of the room a handle dragged to the right edge takes (its
        // hovered ring, 10 pixels across from its centre), so none hides it.
        const juce::String text = juce::String(v) + "dB";
        const float textWidth = std::ceil(labelFont.getStringWidthFloat(text)) + 4.0f;
        const float handleRoom = HandleCount() > 0 ? 12.0f * GetGlobalScale() : 0.0f;
        // With a width of 300, a text width of 34, a scale of 1 and handles present, the box
        // starts at 300 - 34 - 2 - 12 = 252.
        const juce::Rectangle<float> box(float(width) - textWidth - 2.0f - handleRoom, y - 1.1f * font, textWidth,
                                         font);
        g.setColour(juce::Colour(0xB0000000u));
        g.fillRoundedRectangle(box.expanded(1.0f, 0.0f), 2.0f);
        g.setColour(juce::Colour(mLegendColour));
        g.drawText(text, box, juce::Justification::centredRight, false);
    }
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
