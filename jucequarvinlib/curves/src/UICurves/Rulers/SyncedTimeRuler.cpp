/*
 * Draws a time ruler divided into bars, beats and finer steps instead of plain time. Create reads
 * the element and builds a fixed ruler, one whose resolution follows a parameter, or one that a
 * parameter switches between the musical and the plain look. The step count and the width decide
 * which levels of labels and ticks have room, and these decisions are kept in two tables. Painting
 * then walks the steps, sorts each into a level and looks that level up in the tables. The tables
 * must be rebuilt when the width, the resolution or the step count changes, as painting only reads
 * them.
 */
#include "UICurves/Rulers/SyncedTimeRuler.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

namespace
{

// Steps per bar, in the order of the parameter's discrete index: index 0 gives 32 and index 6
// gives 4. ResolutionOfIndex clamps to 0..6, so its limit must change together with the size of
// this table.
constexpr int kResolutions[] = {32, 24, 16, 12, 8, 6, 4};
// Grid line opacity by step level, strongest for bars. It needs one entry for each level StepLevel
// can return, 0 to 4.
constexpr float kGridAlpha[] = {0.5f, 0.4f, 0.3f, 0.25f, 0.2f};

int TextWidth(const juce::Font& font, const char* text)
{
    return static_cast<int>(std::ceil(font.getStringWidthFloat(text)));
}

// The leading integer of a text: white space, a sign, then digits.
int LeadingInt(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    // Stops taking digits once the value reaches 1000000, so the result never exceeds 9999999 and
    // fits an int. " 12px" gives 12, and a text without leading digits gives 0.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && value < 1000000; ++i)
        value = value * 10 + (text[i] - '0');
    return static_cast<int>(negative ? -value : value);
}

}  // namespace

SyncedTimeRuler::SyncedTimeRuler(const std::string& name, int rulerHeight, float defaultZoom, int resolution,
                                 int length)
    : TimeRuler(name, static_cast<float>(length), rulerHeight, defaultZoom), mResolution(resolution), mLength(length)
{
    // Keeps the zoom limit at 1 or more even for a length of 0.
    mMaxZoom = std::max(1, length);
}

int SyncedTimeRuler::ResolutionOfIndex(int index)
{
    return kResolutions[std::clamp(index, 0, 6)];
}

// Sorts step i into a level from 0 to 4, which painting uses directly as an array index. Level 0
// is a bar start and 1 a quarter of the bar; finer steps get higher levels. With r = 32 a quarter
// is 8 steps: step 32 is level 0, step 8 level 1, step 2 level 3 and step 1 level 4. With r = 8,
// step 1 is level 2.
int SyncedTimeRuler::StepLevel(int r, int i)
{
    if (r <= 0 || i % r == 0)
        return 0;
    const int q = r / 4;
    // Below four steps per bar the quarter is 0, and the modulo that follows would divide by zero.
    if (q <= 0)
        return 1;
    const int n = (i % r) % q;
    if (n == 0)
        return 1;
    if (r == 6 || r == 8)
        return 2;
    const int s = r % 3 == 0 ? q / 3 : q / 4;
    if (s <= 0)
        return 3;
    return n % s != 0 ? 4 : 3;
}

// Numbers bars, beats and parts of a beat from 1. With r = 16, step 21 lies in bar 2 with 5 steps
// left over, which is beat 2 and its second step: "2.2.2". An empty text means the step carries no
// label.
std::string SyncedTimeRuler::FormatStepLabel(int r, int i)
{
    if (r <= 0 || i < 0)
        return {};
    const std::string bar = std::to_string(i / r + 1);
    const int rest = i % r;
    switch (r)
    {
    case 4:
        return rest != 0 ? bar + "." + std::to_string(rest + 1) : bar;
    case 6:
        return rest == 0 ? bar : std::string();
    case 8:
        if (rest == 0)
            return bar;
        return rest % 2 != 0 ? std::string() : bar + "." + std::to_string(rest / 2 + 1);
    case 12:
    case 16:
    {
        const int q = r / 4;
        if (rest == 0)
            return bar;
        std::string label = bar + "." + std::to_string(rest / q + 1);
        if (rest % q != 0)
            label += "." + std::to_string(rest % q + 1);
        return label;
    }
    case 24:
    case 32:
    {
        const int q = r / 4;
        if (rest == 0)
            return bar;
        std::string label = bar + "." + std::to_string(rest / q + 1);
        // Two steps share one number here. With r = 32, step 36 has h = 4 and reads "2.1.3", while
        // step 33 has h = 1 and stays empty.
        const int h = rest % q;
        if (h % 2 != 0)
            return {};
        if (h != 0)
            label += "." + std::to_string(h / 2 + 1);
        return label;
    }
    default:
        return {};
    }
}

// Opens levels from coarse to fine and stops at the first whose labels would take too much of the
// width, so fine labels never appear without the coarser ones. Here a is the width of a bar and
// beat label and b that of a three part label. With width 1000, 32 steps, r = 16, a = 30 and b =
// 35, 2 bars need 60 of 850 and 8 beats 240 of 300, but 32 steps need 1120, so only levels 0 and 1
// open.
SyncedTimeRuler::Levels SyncedTimeRuler::LabelLevels(int width, int steps, int r, int a, int b)
{
    Levels levels{};
    if (r <= 0)
        return levels;
    const double w = width;
    const int bars = steps / r;
    const int rest = steps % r;
    // Whole bars count four beats each, plus the full beats of an unfinished last bar: 40 steps at
    // r = 16 make 8 + 2 = 10.
    const int beats = static_cast<int>(std::floor(rest / (r * 0.25))) + 4 * bars;
    if (!(static_cast<double>(bars) * a <= 0.85 * w))
        return levels;
    levels[0] = true;
    if (!(static_cast<double>(beats) * a <= 0.3 * w))
        return levels;
    levels[1] = true;
    if ((r == 8 || r == 6) && static_cast<double>(steps) * a <= 0.3 * w)
    {
        levels[2] = true;
        return levels;
    }
    // For 24 and 32 the odd steps belong to level 4, so only half the steps count here. For other
    // resolutions n is 0 and the test passes; StepLevel gives no level 3 for 4, 6 or 8.
    const int n = r == 12 || r == 16 ? steps : r == 24 || r == 32 ? steps / 2 : 0;
    if (!(static_cast<double>(n) * b <= 0.3 * w))
        return levels;
    levels[3] = true;
    levels[4] = (r == 24 || r == 32) && static_cast<double>(steps) * b <= 0.3 * w;
    return levels;
}

// Follows the same ladder as LabelLevels, but allows 30 pixels per tick within 70 percent of the
// width, and bar ticks are always on. A width of 1000 leaves room for 23 beats (690 of 700), not
// for 24.
SyncedTimeRuler::Levels SyncedTimeRuler::TickLevels(int width, int steps, int r)
{
    Levels levels{true, false, false, false, false};
    if (r <= 0)
        return levels;
    const double w = width;
    const int bars = steps / r;
    const int rest = steps % r;
    const int beats = static_cast<int>(std::floor(rest / (r * 0.25))) + 4 * bars;
    if (!(beats * 30.0 <= 0.7 * w))
        return levels;
    levels[1] = true;
    if ((r == 8 || r == 6) && steps * 30.0 <= 0.7 * w)
    {
        levels[2] = true;
        return levels;
    }
    const int n = r == 12 || r == 16 ? steps : r == 24 || r == 32 ? steps / 2 : 0;
    if (!(n * 30.0 <= 0.7 * w))
        return levels;
    levels[3] = true;
    levels[4] = (r == 24 || r == 32) && steps * 30.0 <= 0.7 * w;
    return levels;
}

void SyncedTimeRuler::ComputeLabelLevels()
{
    const juce::Font font = GetCurrentFont();
    mLabelLevels = LabelLevels(getWidth(), static_cast<int>(mMaxTime), mResolution, TextWidth(font, "XX.X"),
                               TextWidth(font, "X.X.X"));
}

void SyncedTimeRuler::ComputeTickLevels()
{
    mTickLevels = TickLevels(getWidth(), static_cast<int>(mMaxTime), mResolution);
}

void SyncedTimeRuler::SetResolution(int resolution)
{
    mResolution = resolution;
    // Overwrites the zoom limit, so Create applies "max-synced-zoom" only after its own call to
    // this method.
    mMaxZoom = 32;
    // Here the length counts steps of 32 to a bar: a length of 64 at resolution 16 gives 32 steps.
    // Multiplying first keeps short lengths from being lost in the integer division, which drops a
    // partial step. Both tables read the result, so they are rebuilt afterwards.
    mMaxTime = static_cast<float>((mResolution * mLength) / 32);
    ComputeLabelLevels();
    ComputeTickLevels();
    repaint();
}

void SyncedTimeRuler::UpdateLayout()
{
    TimeRuler::UpdateLayout();
    ComputeLabelLevels();
    ComputeTickLevels();
}

void SyncedTimeRuler::PaintSmartComponent(juce::Graphics& g)
{
    PaintSynced(g);
}

void SyncedTimeRuler::PaintSynced(juce::Graphics& g)
{
    PaintStrip(g);
    // The strip is already painted, so an empty ruler still shows its background. The test also
    // keeps the division by the step count below from running with zero.
    if (!(mMaxTime > 0.0f))
        return;
    const int w = getWidth();
    const int h = getHeight();
    const int hb = GetStripHeight();
    const int q4 = hb / 4;
    const juce::Font font = GetCurrentFont();
    g.setFont(font);
    const int boxWidth = std::max(TextWidth(font, "XX.X"), TextWidth(font, "X.X.X"));
    const int boxHeight = std::min(hb - q4, static_cast<int>(1.5f * font.getHeight()));
    const juce::Colour colour(GetForegroundColour());
    // The cap bounds both the conversion to int and the number of passes through the loop.
    const int steps = static_cast<int>(std::ceil(std::min(mMaxTime, 100000.0f)));
    for (int i = 0; i < steps; ++i)
    {
        const int x = static_cast<int>(static_cast<float>(i) * static_cast<float>(w) / mMaxTime);
        const int level = StepLevel(mResolution, i);
        // Keeps some orientation when bar labels are too dense: with r = 16, steps 0, 64 and 128
        // still show bars 1, 5 and 9.
        const bool everyFourthBar = level == 0 && mResolution > 0 && i % (4 * mResolution) == 0;
        if (mLabelLevels[static_cast<std::size_t>(level)] || everyFourthBar)
        {
            g.setColour(colour);
            g.drawFittedText(FormatStepLabel(mResolution, i), x, q4, boxWidth, boxHeight,
                             juce::Justification::centredLeft, 1);
        }
        if (mTickLevels[static_cast<std::size_t>(level)])
        {
            g.setColour(colour);
            if (hb >= 4)
                g.fillRect(x, 0, 1, q4);
            // When the component is taller than its strip, the tick continues below as a fainter
            // grid line.
            if (hb < h)
            {
                const auto alpha = static_cast<juce::uint8>(std::lround(255.0f * kGridAlpha[level]));
                g.setColour(colour.withAlpha(alpha));
                g.fillRect(x, hb, 1, h - hb);
            }
        }
    }
}

TimeRuler* SyncedTimeRuler::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const auto& constants = shared.numericConstants;
    const auto nodeName = Utils::NodeName(node);
    const auto readNumber = [&](const char* attribute, double fallback) {
        // The clamp keeps the later casts to int within range.
        return std::clamp(Utils::GetAttributeDouble(attribute, node, style, fallback, constants, 1.0e9), -1.0e6, 1.0e6);
    };
    if (!Utils::GetAttribute("ruler_height", node, style))
        throw CException("Time Ruler - undefined ruler height", "widgets/SyncedTimeRuler", __LINE__);
    const int rulerHeight = static_cast<int>(readNumber("ruler_height", 0.0));
    if (!Utils::GetAttribute("length", node, style))
        throw CException("Synced Time Ruler - undefined length", "widgets/SyncedTimeRuler", __LINE__);
    const int length = std::max(0, static_cast<int>(readNumber("length", 0.0)));
    // A parameter may be named by the attribute or by a child element. Either one makes the
    // "resolution" attribute optional at the check below.
    bool bound = node->first_attribute("param") != nullptr;
    for (auto* child = node->first_node(); child && !bound; child = child->next_sibling())
        bound = Utils::NodeName(child) == "multiple_params" || Utils::NodeName(child) == "params";
    const float defaultZoom = static_cast<float>(readNumber("default_zoom", 1.0));
    if (!bound && !Utils::GetAttribute("resolution", node, style))
        throw CException("Synced Time Ruler - undefined resolution", "widgets/SyncedTimeRuler", __LINE__);
    const int resolution = static_cast<int>(readNumber("resolution", 0.0));

    std::unique_ptr<SyncedTimeRuler> ruler;
    if (!bound)
        ruler = std::make_unique<SyncedTimeRuler>(name, rulerHeight, defaultZoom, resolution, length);
    else
    {
        const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
        // Several ids, or a single one given by a child element, make the switchable ruler. A
        // single "param" attribute makes the ruler whose resolution follows the parameter.
        if (record.paramIds.size() > 1 || (record.paramIds.size() == 1 && !node->first_attribute("param")))
        {
            if (resolution <= 0)
                throw CException(name + ": a switchable synced ruler needs a resolution", "widgets/SyncedTimeRuler",
                                 __LINE__);
            ruler = std::make_unique<SyncableTimeRuler>(name, shared.generator, record.paramIds, rulerHeight,
                                                        defaultZoom, resolution, length);
        }
        else
        {
            auto controlled = std::make_unique<SyncedTimeRulerControlled>(name, shared.generator, record.paramId,
                                                                          rulerHeight, defaultZoom, length);
            // Without a controller (no such parameter) the ruler keeps its first resolution.
            if (auto* controller = controlled->GetParameterController(record.paramId))
                controlled->SetResolution(ResolutionOfIndex(controller->GetDiscreteIndex()));
            ruler = std::move(controlled);
        }
    }
    const auto readBool = [&](const char* attribute) {
        const auto* found = Utils::GetAttribute(attribute, node, style);
        return found ? xml_tools::ParseBool(Utils::AttributeText(found), nodeName, attribute) : false;
    };
    ruler->mZoomReset = readBool("zoom_reset");
    // The automatic reset is read only when "zoom_reset" is present, whatever its value.
    if (Utils::GetAttribute("zoom_reset", node, style))
        ruler->mAutoZoomReset = readBool("auto_zoom_reset");
    if (const auto* maxZoom = Utils::GetAttribute("max-synced-zoom", node, style))
        ruler->mMaxZoom = std::max(1, LeadingInt(Utils::AttributeText(maxZoom)));
    // The caller takes ownership. Until this point an exception would still destroy the ruler.
    return ruler.release();
}

SyncableTimeRuler::SyncableTimeRuler(const std::string& name, IParameterControllerGenerator* generator,
                                     const std::vector<uint32_t>& ids, int rulerHeight, float defaultZoom,
                                     int resolution, int length)
    : SyncedTimeRuler(name, rulerHeight, defaultZoom, resolution, length),
      IViewControlled(generator, ids, this),
      mSyncParamIds(ids)
{
}

void SyncableTimeRuler::UpdateViewFromModel(uint32_t paramId)
{
    // Only the first id switches the look, and updates for the others are ignored. Index 0 selects
    // the plain ruler, other values the musical one.
    if (mSyncParamIds.empty() || paramId != mSyncParamIds.front())
        return;
    if (auto* controller = GetParameterController(paramId))
        mSyncEnabled = controller->GetDiscreteIndex() != 0;
    repaint();
}

void SyncableTimeRuler::PaintSmartComponent(juce::Graphics& g)
{
    if (mSyncEnabled)
        PaintSynced(g);
    else
        PaintPlain(g);
}

SyncedTimeRulerControlled::SyncedTimeRulerControlled(const std::string& name, IParameterControllerGenerator* generator,
                                                     uint32_t paramId, int rulerHeight, float defaultZoom, int length)
    : SyncedTimeRuler(name, rulerHeight, defaultZoom, 16, length), IViewControlled(generator, paramId, this)
{
}

void SyncedTimeRulerControlled::UpdateViewFromModel(uint32_t paramId)
{
    // Without a controller the current resolution stays. SetResolution rebuilds the tables and
    // repaints, so nothing more is needed here.
    if (auto* controller = GetParameterController(paramId))
        SetResolution(ResolutionOfIndex(controller->GetDiscreteIndex()));
}

}  // namespace Quarvin::JuceQuarvinLib
