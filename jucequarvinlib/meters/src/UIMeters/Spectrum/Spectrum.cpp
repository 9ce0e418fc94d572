/*
 * Draws the live spectra of one or more audio streams over a frequency and decibel grid. A timer
 * drives it: while stream addresses are missing it asks the parameters for them, afterwards Pull
 * drains each stream into mAnalysis and requests a repaint when the picture can have changed.
 * Painting turns the levels into geometry, and DrawLayers sends grid and curves to either an
 * OpenGL or a software painter, so both show the same layers. Streams share one index across
 * mStreamIds, mSources, the colours, mGeometry and mAnalysis. Hiding the component stops the
 * timer, and showing it discards old samples before pulling again.
 */
#include "UIMeters/Spectrum/Spectrum.h"

#include "DeclarativeUI/OpenGLScreens.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeUI/RootViews.h"
#include "DeclarativeUI/Showing.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Interfaces/SpinLockedFloatBuffer.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "OpenGL/OpenGLGraphicalUtility.h"

#include "CException.h"
#include "CLog.h"
#include "xml_tools.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Quarvin::JuceQuarvinLib::Meters
{

namespace Utils = UIBuilderUtils;
namespace GLU = OpenGLGraphicalUtility;

namespace
{
constexpr const char* kFile = "jucequarvinlib/src/widgets/Spectrum";
// An automatic range starts inverted, from these two extremes, so the first level measured
// replaces both ends.
constexpr float kHugeDb = std::numeric_limits<float>::max();
constexpr float kTinyDb = std::numeric_limits<float>::lowest();
// The ring holds 0.2 s; a tick drains at most this much at a time.
constexpr std::size_t kScratch = 4096;

// A number read from the element as a float: non-finite values keep the default.
float ReadFloat(const char* attribute, xml_tools::Node* node, const xml_tools::Node* style, float fallback,
                SShared& shared)
{
    const double value = Utils::GetAttributeDouble(attribute, node, style, fallback, shared.numericConstants);
    // A finite double such as 1e39 does not fit a float, so it falls back too instead of being
    // converted.
    return std::isfinite(value) && std::fabs(value) <= double(kHugeDb) ? float(value) : fallback;
}

void Rect(float x0, float y0, float x1, float y1)
{
    using namespace juce::gl;
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}
}  // namespace

// The analysis takes its stream count from ids, so mAnalysis has to be initialised before
// mStreamIds moves ids away. Construction throws unless every id has a controller for a data
// parameter.
Spectrum::Spectrum(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   std::vector<uint32_t>&& ids, float alphaMappingOrder)
    : SmartComponent(name),
      IViewControlled(generator, ids, this),
      mAnalysis(ids.size()),
      mStreamIds(std::move(ids)),
      mAlphaOrder(alphaMappingOrder),
      mScratch(kScratch, 0.0f)
{
    SetOpenGLRendered(true);
    const std::size_t streams = mStreamIds.size();
    mSources.assign(streams, nullptr);
    // Placeholder colours, so painting has one entry for each stream even before the attributes
    // are read.
    mColours.assign(streams, 0xFFFFE4C4u);
    mOutlineColours.assign(streams, 0xFFFFE4C4u);
    mGeometry.resize(streams);
    for (uint32_t id : mStreamIds)
    {
        auto* controller = GetParameterController(id);
        if (!controller || !controller->IsDataParameter())
            throw CException("Spectrum : " + GetParamName(id) + " param must be a stream data.", kFile, __LINE__);
    }
}

Spectrum::~Spectrum()
{
    // Ends the callbacks while the members that timerCallback uses still exist.
    stopTimer();
}

// Builds a spectrum from its XML element. A list of ids takes precedence over a single id, and an
// element with neither is refused. The caller owns the returned object.
Spectrum* Spectrum::InitStreamMapping(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    if (record.paramId == kNoParam && record.paramIds.empty())
        throw CException(name + ": Stream parameter ID is mandatory.", kFile, __LINE__);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const float order = ReadFloat("alpha-mapping-order", node, style, 4.0f, shared);
    // The exponential mapping divides by exp(order) - 1, which is 0 for order 0.
    if (order == 0.0f)
        throw CException(name + ": Exponential mapping can't have 0 order (not defined)", kFile, __LINE__);
    std::vector<uint32_t> ids = record.paramIds;
    if (ids.empty())
        ids.push_back(record.paramId);
    // Counted here because the next line moves ids away.
    const std::size_t streams = ids.size();
    // Held by a unique_ptr until the attributes are accepted, so a throw from them frees the
    // widget.
    auto spectrum = std::make_unique<Spectrum>(name, shared.generator, std::move(ids), order);
    spectrum->SetSpecificAttributes(node, name, shared, streams);
    return spectrum.release();
}

// Reads every attribute, from the element or its predefined style, into mDisplay and mSettings and
// throws on values that cannot be used. The analysis gets its settings once, at the end, after all
// checks have passed.
void Spectrum::SetSpecificAttributes(xml_tools::Node* node, const std::string& name, SShared& shared,
                                     std::size_t streams)
{
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const auto context = StyleAttributes::StyleContextOf(shared);
    const auto colour = [&](const std::string& attribute, uint32_t fallback) {
        if (const auto* found = Utils::GetAttribute(attribute, node, style))
            return AColour::GetColourFromAttribute(found, context).getARGB();
        return fallback;
    };
    const auto flag = [&](const char* attribute, bool fallback) {
        if (const auto* found = Utils::GetAttribute(attribute, node, style))
            return xml_tools::GetBoolAttributeWithConstants(found, Utils::NodeName(node), shared.numericConstants);
        return fallback;
    };
    const auto text = [&](const char* attribute, const char* fallback) {
        return Utils::GetAttributeString(attribute, node, style, fallback, shared);
    };
    const auto perStream = [&](const std::string& attribute, std::vector<uint32_t>& out) {
        out.assign(streams, 0xFFFFE4C4u);
        // Two or more streams read numbered attributes, such as spectrum-color-1 and
        // spectrum-color-2; a single stream reads the bare name.
        for (std::size_t i = 0; i < streams; ++i)
            out[i] = colour(streams >= 2 ? attribute + "-" + std::to_string(i + 1) : attribute, 0xFFFFE4C4u);
    };
    perStream("spectrum-color", mColours);
    perStream("spectrum-outline-color", mOutlineColours);
    mDisplay.gridColour = colour("grid-color", 0xFF4F4F4Fu);
    mDisplay.gridHighlightColour = colour("grid-highlight-color", 0xFF717171u);

    const double window =
        Utils::GetAttributeDouble("window-size-samples", node, style, 16384.0, shared.numericConstants);
    // The upper limit keeps the cast to an integer defined, and NaN or a fraction such as 1024.5
    // counts as not whole.
    const bool whole = std::isfinite(window) && window >= 0.0 && window <= 1e12 && std::floor(window) == window;
    const auto size = whole ? static_cast<std::size_t>(window) : std::size_t(0);
    // Sizes 0 and 1 pass this bit test and are caught by the range check below.
    if (!whole || (size & (size - 1)) != 0)
        throw CException(name + ": Parameter window-size-samples must be a power of two.", kFile, __LINE__);
    // The transform needs 2 .. 2^18 samples.
    if (!RealFft::IsValidSize(size))
        throw CException(name + ": Parameter window-size-samples must be between 2 and 262144.", kFile, __LINE__);
    mSettings.windowSize = size;

    mDisplay.autoDb = flag("db-auto-scale", false);
    if (mDisplay.autoDb)
    {
        // The inverted range makes the span negative, so nothing is scaled until
        // BuildCurveGeometry has seen levels.
        mDisplay.minDb = kHugeDb;
        mDisplay.maxDb = kTinyDb;
    }
    else
    {
        mDisplay.minDb = ReadFloat("min-db", node, style, -160.0f, shared);
        mDisplay.maxDb = ReadFloat("max-db", node, style, 0.0f, shared);
    }
    mDisplay.expAlpha = flag("want-exp-alpha-mapping", false);

    const std::string axis = text("frequency-axis", "log");
    if (axis != "log" && axis != "lin")
        throw CException(name + ": Parameter frequency-axis has unknown value: " + axis + ". Can only be log or lin",
                         kFile, __LINE__);
    mSettings.logAxis = axis == "log";

    mSettings.overlapFactor = ReadFloat("overlap-factor", node, style, -1.0f, shared);
    mSettings.hopMs = ReadFloat("hop-size-ms", node, style, -1.0f, shared);
    // The default of -1 marks a value as not given, so only two positive values conflict.
    if (mSettings.overlapFactor > 0.0f && mSettings.hopMs > 0.0f)
        throw CException(name + ": hop-size and overlap-factor are exclusive.", kFile, __LINE__);

    // The position in this table becomes the mode number that the painting code compares with
    // kCurve, kGradient and the others, so its order must match those constants.
    static const char* const kModes[] = {"curve", "gradient", "plain-curve", "curve-gradient",
                                         "plain-curve-outlined"};
    const std::string mode = text("display-mode", "curve");
    const auto found = std::find(std::begin(kModes), std::end(kModes), mode);
    if (found == std::end(kModes))
        throw CException(name + ": Parameter display-mode has unknown value: " + mode +
                             ". Can only be curve, curve-gradient or gradient",
                         kFile, __LINE__);
    mDisplay.mode = static_cast<int>(found - std::begin(kModes));

    mDisplay.frequencyLabels = flag("display-frequency-labels", true);
    mDisplay.amplitudeLabels = flag("display-amplitude-labels", true);
    mDisplay.labelsOnTop = flag("frequency-labels-on-top", true);
    mDisplay.flip = flag("flip-curve", false);
    mSettings.minFrequency = std::max(1.0f, ReadFloat("min-frequency", node, style, 1.0f, shared));
    const double interval = Utils::GetAttributeDouble("db-lines-interval", node, style, 12.0, shared.numericConstants);
    // Written as a negation so that NaN fails too. The upper limit protects the cast to int, which
    // cuts 12.9 to 12.
    if (!(interval >= 1.0) || interval > double(std::numeric_limits<int>::max()))
        throw CException(name + ": Parameter db-lines-interval has invalid value: " + Utils::NumberText(interval),
                         kFile, __LINE__);
    mDisplay.dbInterval = static_cast<int>(interval);
    mDisplay.clip = flag("clip-curve-in-bounds", true);
    mSettings.maxFrequency = std::min(22050.0f, ReadFloat("max-frequency", node, style, 22050.0f, shared));
    mSettings.timeAverageMs = ReadFloat("time-avg-ms", node, style, 70.0f, shared);
    const double pull = Utils::GetAttributeDouble("pull-period-ms", node, style, 10.0, shared.numericConstants);
    // The clamp keeps the cast in range and the timer at 1 ms or slower.
    mPullMs = std::isfinite(pull) ? static_cast<int>(std::clamp(pull, 1.0, 10000.0)) : 10;
    mDisplay.thickness = ReadFloat("spectrum-curve-thickness", node, style, 4.0f, shared);
    mSettings.windowFollowsRate = flag("window-size-follows-sample-rate", false);
    mSettings.tiltAmount = ReadFloat("tilt-amount", node, style, 0.0f, shared);
    mSettings.tiltCentre = ReadFloat("tilt-center-frequency", node, style, 1000.0f, shared);
    // Changes made to mSettings after this call would not reach the analysis by themselves.
    mAnalysis.SetSettings(mSettings);
}

// The slots capture this, so they must not be called once the widget is gone. Names not handled
// here go on to the base class.
bool Spectrum::RegisterSlotImpl(const std::string& name)
{
    using S = const std::string&;
    if (name == "SetSpectrumColor")
        RegisterSlot<void(S)>(name, DeclarativeUI::e_void_string, [this](S text) { SetSpectrumColour(text); });
    else if (name == "DisplaySpectrum")
        RegisterSlot<void(int, int)>(name, DeclarativeUI::e_void_int_int,
                                     [this](int index, int show) { DisplaySpectrum(index, show); });
    else if (name == "SetdBScale")
        RegisterSlot<void(int, int)>(name, DeclarativeUI::e_void_int_int,
                                     [this](int low, int high) { SetDbScale(low, high); });
    else
        return SmartComponent::RegisterSlotImpl(name);
    return true;
}

// One colour is given to every stream; the outline colours stay as they are.
void Spectrum::SetSpectrumColour(const std::string& text)
{
    std::fill(mColours.begin(), mColours.end(), DeclarativeUI::ParseSlotColour(text));
    repaint();
}

void Spectrum::DisplaySpectrum(int index, int show)
{
    // 1-based; other indices touch nothing.
    if (index < 1 || static_cast<std::size_t>(index) > mStreamIds.size())
        return;
    // A stream switched off is still drained and fed by AnalyseStreams, so its ring does not fill
    // up. DrawLayers and AtRest skip it.
    mAnalysis.SetVisible(static_cast<std::size_t>(index - 1), show > 0);
    repaint();
}

// Automatic scaling is not switched off by this: with it on, later levels go on widening the range
// set here. If maxDb is not above minDb, the curves lie on the bottom edge and no decibel lines
// are drawn.
void Spectrum::SetDbScale(int minDb, int maxDb)
{
    mDisplay.minDb = static_cast<float>(minDb);
    mDisplay.maxDb = static_cast<float>(maxDb);
    repaint();
}

// With automatic scaling a click forgets the range found so far, and the next paint measures it
// anew from the current levels.
void Spectrum::mouseDown(const juce::MouseEvent&)
{
    if (!mDisplay.autoDb)
        return;
    mDisplay.minDb = kHugeDb;
    mDisplay.maxDb = kTinyDb;
    repaint();
}

void Spectrum::UpdateAfterChildrenLoading()
{
    for (uint32_t id : mStreamIds)
        UpdateViewFromModel(id);
}

void Spectrum::InitAfterAllGUILoaded(SmartComponent*)
{
    // The engine may publish its streams after the interface is built: poll until then.
    if (HasSources())
        StartPulling();
    else
        startTimer(kIdlePollMs);
}

// True only when each stream has its address, which lets AnalyseStreams use the pointers without a
// check. An empty list counts as not ready.
bool Spectrum::HasSources() const
{
    return !mSources.empty() &&
           std::all_of(mSources.begin(), mSources.end(), [](const auto* source) { return source != nullptr; });
}

void Spectrum::StartPulling()
{
    startTimer(std::max(1, mPullMs));
}

// Binds one stream. The parameter's value holds the address of a stream buffer as raw bytes; a
// value that is too short or zero means there is none yet, and the call leaves everything
// unchanged. It is safe to repeat, and timerCallback does so for each stream still missing.
void Spectrum::UpdateViewFromModel(uint32_t paramId)
{
    try
    {
        const auto at = std::find(mStreamIds.begin(), mStreamIds.end(), paramId);
        if (at == mStreamIds.end())
            return;
        auto* controller = GetParameterController(paramId);
        if (!controller)
            return;
        const std::vector<uint8_t> data = controller->GetValueData();
        uint64_t address = 0;
        if (data.size() < sizeof(address))
            return;
        // Copied bytewise because the byte vector promises no alignment for a 64-bit integer.
        std::memcpy(&address, data.data(), sizeof(address));
        if (address == 0)
            return;
        // No pull should run while the source and the rate are being exchanged. StartPulling below
        // sets the timer going again, even if other streams are still missing; the callback then
        // looks for those.
        stopTimer();
        // The shell binds this value only to a live stream holder of this process.
        auto* source = reinterpret_cast<WrapperLib::SpinLockedFloatBuffer*>(static_cast<uintptr_t>(address));
        mSources[static_cast<std::size_t>(at - mStreamIds.begin())] = source;
        if (source->mSampleRate != mAnalysis.SampleRate())
            SetSampleRate(source->mSampleRate);
        StartPulling();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "Spectrum [ UpdateViewFromModel ] ", e.what());
    }
}

void Spectrum::SetSampleRate(float sampleRate)
{
    // The grid is rebuilt after the analysis has the new rate, since it takes its frequency limits
    // from there.
    mAnalysis.SetSampleRate(sampleRate);
    Rebuild();
}

void Spectrum::Rebuild()
{
    // Without a known rate the old grid stays.
    if (mAnalysis.SampleRate() > 0.0f)
        mGrid = SpectrumGrid::Build(mSettings.logAxis, mAnalysis.MinFrequency(), mAnalysis.MaxFrequency(),
                                    mAnalysis.ColumnCentres().size());
}

void Spectrum::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    // One column per pixel, and at least one so that the analysis always has something to fill
    // before the first real layout.
    const auto columns = static_cast<std::size_t>(std::max(1, getWidth()));
    for (Geometry& g : mGeometry)
    {
        g.points.assign(2 * columns, 0.0f);
        g.alphas.assign(columns, 0.0f);
        // Room for the curve's points plus the two corner points that BuildCurveGeometry appends,
        // so painting need not grow the vector.
        g.polygon.reserve(2 * columns + 4);
        g.strip.reserve(8 * columns);
    }
    // Rebuild reads the number of column centres, so the columns must be set first.
    mAnalysis.SetColumns(columns);
    Rebuild();
}

// Empties every stream into the analysis and tells whether any Feed returned true. All sources
// must be bound, which Pull checks beforehand.
bool Spectrum::AnalyseStreams()
{
    bool completed = false;
    for (std::size_t i = 0; i < mSources.size(); ++i)
    {
        WrapperLib::SpinLockedFloatBuffer* source = mSources[i];
        // The engine sizes its streams for its rate once it knows it.
        if (source->mSampleRate > 0.0f && source->mSampleRate != mAnalysis.SampleRate())
            SetSampleRate(source->mSampleRate);
        for (;;)
        {
            // Drain takes the holder's flag, so a ring replacement never overlaps the read.
            const uint32_t n = source->Drain(mScratch.data(), static_cast<uint32_t>(mScratch.size()));
            if (n == 0)
                break;
            // Feed stands on the left of the || on purpose: the other way round, one completed
            // result would short-circuit and the samples of later blocks would be lost.
            completed = mAnalysis.Feed(i, mScratch.data(), n) || completed;
            // A block that is not full means the ring is empty. With 5000 samples waiting, the
            // reads give 4096 and 904, then the loop ends.
            if (n < mScratch.size())
                break;
        }
    }
    return completed;
}

// Only a stream that has a signal and is switched on keeps the widget busy, so a loud but hidden
// stream does not.
bool Spectrum::AtRest() const
{
    for (std::size_t i = 0; i < mSources.size(); ++i)
        if (mAnalysis.HasSignal(i) && mAnalysis.IsVisible(i))
            return false;
    return true;
}

// Has three states: with sources missing it retries the binding, when shown it pulls, and when
// hidden it drops what waits and stops. Exceptions are logged here so that none escapes into the
// message loop.
void Spectrum::timerCallback()
{
    try
    {
        if (!HasSources())
        {
            for (std::size_t i = 0; i < mSources.size(); ++i)
                if (!mSources[i])
                    UpdateViewFromModel(mStreamIds[i]);
            return;
        }
        if (DeclarativeUI::IsShownInWindow(*this))
        {
            Pull();
            return;
        }
        // Hidden, nothing is shown: no timer runs until the spectrum shows again.
        DropWaitingSamples();
        stopTimer();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "Spectrum [ timerCallback ] ", e.what());
    }
}

void Spectrum::Pull()
{
    if (!HasSources())
        return;
    // Taken before the analysis changes the signal state. The step from moving to rest still
    // repaints, which removes the last curve from the screen.
    const bool wasMoving = !AtRest();
    const bool completed = AnalyseStreams();
    const bool moving = !AtRest();
    // Silent frames at rest change nothing on screen: no repaint.
    if (completed && (wasMoving || moving))
        DeclarativeUI::RepaintAtNextFrame(*this);
    // Once every curve has decayed only a slow poll listens for sound.
    const int period = moving ? std::max(1, mPullMs) : kIdlePollMs;
    // Starting a running timer again restarts its countdown, so it is touched only when the period
    // changes.
    if (getTimerInterval() != period)
        startTimer(period);
}

void Spectrum::DropWaitingSamples()
{
    for (auto* source : mSources)
        if (source != nullptr)
            while (source->Drain(mScratch.data(), static_cast<uint32_t>(mScratch.size())) == mScratch.size())
            {
            }
}

void Spectrum::OnShowingChanged(bool showing)
{
    SmartComponent::OnShowingChanged(showing);
    if (showing && HasSources())
    {
        // What arrived while hidden is old: the curve starts from the sound of now.
        DropWaitingSamples();
        StartPulling();
    }
    else if (!showing)
        stopTimer();
}

float Spectrum::FontHeight() const
{
    const float height = GetCurrentFont().getHeight();
    // Guards the divisions of space below against a font without a usable height.
    return std::isfinite(height) && height > 0.0f ? height : kFontHeight;
}

// The layers go first, so the labels lie on top of them. When the OpenGL pass draws the layers,
// only the labels are painted here.
void Spectrum::PaintSmartComponent(juce::Graphics& g)
{
    if (PaintsLayersInSoftware())
        PaintLayers(g);
    const float font = FontHeight();
    const int h = getHeight();
    g.setFont(GetCurrentFont().withHeight(font));
    g.setColour(juce::Colour(mDisplay.gridHighlightColour));
    if (mDisplay.frequencyLabels)
        for (const auto& line : mGrid.major)
        {
            // The label box is 100 pixels wide, so starting 50 to the left centres it on the grid
            // line.
            const int x = static_cast<int>(std::floor(line.x - 50.0f));
            if (mDisplay.labelsOnTop)
                g.drawText(line.label, x, 0, 100, int(font), juce::Justification::centred, false);
            else
                g.drawText(line.label, x, int(std::floor(float(h) - 0.8f * font)), 100, int(font),
                           juce::Justification::centredBottom, false);
        }
    // Gradient mode shows level as opacity instead of height, so it has no decibel axis.
    if (mDisplay.mode == kGradient || !mDisplay.amplitudeLabels)
        return;
    const SpectrumDbRange range = SpectrumDbRange::Displayed(mDisplay.minDb, mDisplay.maxDb);
    const float span = range.top - range.bottom;
    if (!(span > 0.0f))
        return;
    const int width = static_cast<int>(3.0f * font);
    for (int v : range.LineValues(mDisplay.dbInterval))
    {
        if (v == static_cast<int>(range.top))
            continue;
        // Distance from the top edge. With a range from -120 to 0 and a height of 600, the -12 dB
        // label belongs at 60.
        const float y = (range.top - float(v)) * float(h) / span;
        // Labels too close to the top edge are left out. DrawLayers uses the same limit, so lines
        // and labels disappear together.
        if (!(y > 1.1f * font))
            continue;
        // A flipped display mirrors the centre of the label to h - y, and half the font height
        // above that is the top of its box.
        const int top = mDisplay.flip ? int(std::floor(float(h) - (y + 0.5f * font)))
                                      : int(std::floor(y - 0.5f * font));
        g.drawText(juce::String(v) + "dB", 0, top, width, int(font), juce::Justification::centredRight, false);
    }
}

// Turns one stream's levels into what the current mode draws: points with y measured up from the
// bottom, an opacity per column, and a strip or polygon where needed. It may also widen the shared
// range in mDisplay, so it is more than a conversion.
void Spectrum::BuildCurveGeometry(std::size_t stream)
{
    Geometry& g = mGeometry.at(stream);
    const std::vector<float>& db = mAnalysis.LevelDb(stream);
    const std::size_t m = db.size();
    const float h = static_cast<float>(getHeight());
    if (mDisplay.autoDb)
        for (float v : db)
        {
            // The automatic range only grows, down to -280 dB and up to 36 dB at most. It shrinks
            // again only through a reset such as mouseDown.
            mDisplay.minDb = std::max(-280.0f, std::min(mDisplay.minDb, v));
            mDisplay.maxDb = std::min(36.0f, std::max(mDisplay.maxDb, v));
        }
    const float low = mDisplay.minDb;
    const float span = mDisplay.maxDb - mDisplay.minDb;
    // A range of no width (or not yet set) draws everything on the bottom edge.
    const bool usable = span > 0.0f && std::isfinite(span);
    g.points.resize(2 * m);
    g.alphas.resize(m);
    const float a = mAlphaOrder;
    // Scales the exponential so that t = 0 gives 0 and t = 1 gives 1. With an order of 4, t = 0.5
    // gives about 0.12, which dims the middle levels.
    const float expScale = 1.0f / (std::exp(a) - 1.0f);
    for (std::size_t j = 0; j < m; ++j)
    {
        const float v = db[j];
        const float clamped = usable ? std::clamp(v, low, mDisplay.maxDb) : low;
        // Without clipping, the curve may run past the component's edges, but the opacity below
        // uses the clamped level and so stays within 0 to 1.
        const float shown = mDisplay.clip ? clamped : v;
        g.points[2 * j] = static_cast<float>(j);
        // With a range from -160 to 0 and a height of 320, a level of -40 dB lies at y = 240 and
        // has t = 0.75.
        g.points[2 * j + 1] = usable ? (shown - low) * h / span : 0.0f;
        const float t = usable ? (clamped - low) / span : 0.0f;
        g.alphas[j] = mDisplay.expAlpha ? (std::exp(a * t) - 1.0f) * expScale : t;
    }
    if (mDisplay.mode == kCurve || mDisplay.mode == kPlainCurveOutlined)
    {
        GLU::Polyline line;
        line.reserve(m);
        for (std::size_t j = 0; j < m; ++j)
            line.push_back({g.points[2 * j], g.points[2 * j + 1]});
        g.strip.clear();
        // The line width is built into the triangles here, which is why OpenGLPainter ignores the
        // thickness passed to Strip.
        GLU::TriangulatePath(line, g.strip, GetGlobalScale() * mDisplay.thickness);
    }
    if (mDisplay.mode != kCurve && mDisplay.mode != kGradient)
    {
        g.polygon.assign(g.points.begin(), g.points.end());
        // Two corners on the bottom edge, right then left, turn the curve into a closed area that
        // can be filled.
        g.polygon.insert(g.polygon.end(), {static_cast<float>(m), 0.0f, 0.0f, 0.0f});
    }
}

namespace
{
// The layers drawn through OpenGL, in y-up component pixels.
struct OpenGLPainter
{
    float w, h;
    // With topDown, y = 0 lies on the top edge. The same geometry then hangs from the top without
    // being rebuilt.
    void Project(bool topDown) const
    {
        using namespace juce::gl;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0.0, double(w), topDown ? double(h) : 0.0, topDown ? 0.0 : double(h), -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void Colour(juce::Colour colour) const { GLU::SetColour(colour); }
    void Fill(float x0, float y0, float x1, float y1) const { Rect(x0, y0, x1, y1); }
    void Strip(const Spectrum::Geometry& g, float, juce::Colour colour) const
    {
        GLU::SetColour(colour);
        GLU::DrawTriangleStrip(g.strip);
    }
    void Polygon(const Spectrum::Geometry& g, juce::Colour colour) const
    {
        GLU::FillPath(g.polygon, {0.0f, 0.0f, w, h}, colour);
    }
    template <typename Bars>
    void Clipped(const Spectrum::Geometry& g, Bars&& bars) const
    {
        // The polygon is passed as the stencil for the bars, which limits them to the area under
        // the curve.
        GLU::FillPolygonStencil(g.polygon, bars);
    }
};

// The same layers painted with the component, flipped to y-up: in the
// editor the software-painted components lie over the OpenGL pass, so what
// only that pass drew would be hidden by the window behind the spectrum.
struct SoftwarePainter
{
    juce::Graphics& g;
    float w, h;
    void Project(bool topDown) const
    {
        // Returns to the untransformed state saved by PaintLayers and saves it again, so that a
        // second Project replaces the flip instead of adding to it. This relies on a saved state
        // already being on the stack.
        g.restoreState();
        g.saveState();
        if (!topDown)
            g.addTransform(juce::AffineTransform::verticalFlip(h));
    }
    void Colour(juce::Colour colour) const { g.setColour(colour); }
    void Fill(float x0, float y0, float x1, float y1) const
    {
        // Corners may arrive in reverse order, for example when a grid line is shortened by more
        // than the component's height. Sorting them avoids a negative size.
        g.fillRect(juce::Rectangle<float>::leftTopRightBottom(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1),
                                                              std::max(y0, y1)));
    }
    static juce::Path Line(const Spectrum::Geometry& geometry, bool closed)
    {
        juce::Path path;
        // Filled shapes use the polygon with its bottom corners, strokes only the curve's own
        // points. Both are flat x, y pairs, and an empty list gives an empty path.
        const auto& source = closed ? geometry.polygon : geometry.points;
        for (std::size_t k = 0; k + 1 < source.size(); k += 2)
        {
            if (k == 0)
                path.startNewSubPath(source[0], source[1]);
            else
                path.lineTo(source[k], source[k + 1]);
        }
        if (closed)
            path.closeSubPath();
        return path;
    }
    void Strip(const Spectrum::Geometry& geometry, float thickness, juce::Colour colour) const
    {
        g.setColour(colour);
        // Strokes the points themselves; the triangle strip is used by the OpenGL painter only.
        g.strokePath(Line(geometry, false), juce::PathStrokeType(thickness, juce::PathStrokeType::curved));
    }
    void Polygon(const Spectrum::Geometry& geometry, juce::Colour colour) const
    {
        g.setColour(colour);
        g.fillPath(Line(geometry, true));
    }
    template <typename Bars>
    void Clipped(const Spectrum::Geometry& geometry, Bars&& bars) const
    {
        // The saved state confines the clip region to these bars, so later streams are not cut to
        // this curve.
        g.saveState();
        g.reduceClipRegion(Line(geometry, true));
        bars();
        g.restoreState();
    }
};
}  // namespace

// Draws from back to front: decibel lines, minor and major frequency lines, then each stream in
// index order, so later streams cover earlier ones. A painter needs Project, Colour, Fill, Strip,
// Polygon and Clipped with the same meaning as the two above.
template <typename Painter>
void Spectrum::DrawLayers(const Painter& painter)
{
    const float h = static_cast<float>(getHeight());
    const float m = static_cast<float>(mAnalysis.LevelDb(0).size());
    const float lw = GetGlobalScale();
    const float font = FontHeight();
    const juce::Colour grid(mDisplay.gridColour);
    const juce::Colour highlight(mDisplay.gridHighlightColour);
    // Hides the free function Rect, which calls OpenGL directly, so that every rectangle below
    // goes through the painter.
    const auto Rect = [&](float x0, float y0, float x1, float y1) { painter.Fill(x0, y0, x1, y1); };
    painter.Project(false);

    painter.Colour(grid);
    const SpectrumDbRange range = SpectrumDbRange::Displayed(mDisplay.minDb, mDisplay.maxDb);
    const float span = range.top - range.bottom;
    if (mDisplay.mode != kGradient && span > 0.0f)
    {
        // Leaves the left margin free for the labels, which are 3 font heights wide.
        const float x0 = mDisplay.amplitudeLabels ? 3.2f * font : 0.0f;
        for (int v : range.LineValues(mDisplay.dbInterval))
        {
            const float y = (float(v) - range.bottom) * h / span;
            if (!(h - y > 1.1f * font))
                continue;
            // The grid stays in y-up coordinates when the curves are flipped, so its lines are
            // mirrored by hand. A line at y = 240 of 320 moves to 80.
            if (mDisplay.flip)
                Rect(x0, h - y - lw, m, h - y);
            else
                Rect(x0, y, m, y + lw);
        }
    }
    // Height of the row kept free for frequency labels. Minor lines give way by their own multiple
    // of it, major lines by one.
    const float band = mDisplay.frequencyLabels ? font : 0.0f;
    for (const auto& line : mGrid.minor)
    {
        if (mDisplay.labelsOnTop)
            Rect(line.x, 0.0f, line.x + lw, h - float(line.shorten) * band);
        else
            Rect(line.x, float(line.shorten) * band, line.x + lw, h);
    }
    painter.Colour(highlight);
    for (const auto& line : mGrid.major)
    {
        if (mDisplay.labelsOnTop)
            Rect(line.x, 0.0f, line.x + 2.0f * lw, h - band);
        else
            Rect(line.x, band, line.x + 2.0f * lw, h);
    }

    // Flipped curves hang from the top edge; the grid stays as drawn.
    if (mDisplay.flip)
        painter.Project(true);
    const float thickness = GetGlobalScale() * mDisplay.thickness;
    for (std::size_t i = 0; i < mGeometry.size(); ++i)
    {
        if (!mAnalysis.HasSignal(i) || !mAnalysis.IsVisible(i))
            continue;
        // Rebuilt at every paint, because levels, range and height may all have changed. The
        // reference g and the bars below read the result.
        BuildCurveGeometry(i);
        const Geometry& g = mGeometry[i];
        const juce::Colour colour(mColours[i]);
        const auto bars = [&] {
            for (std::size_t j = 0; j < g.alphas.size(); ++j)
            {
                const float alpha = g.alphas[j];
                // Opacity as a byte with both ends pinned: 0.2 becomes 51, and anything from 1
                // upwards 255.
                const auto level = alpha <= 0.0f ? 0 : alpha >= 1.0f ? 255 : int(std::nearbyint(alpha * 255.0f));
                painter.Colour(colour.withAlpha(static_cast<uint8_t>(level)));
                // Full-height bars one pixel wide. Gradient mode shows them whole, curve-gradient
                // only the part inside the polygon.
                Rect(float(j), 0.0f, float(j) + 1.0f, h);
            }
        };
        switch (mDisplay.mode)
        {
            case kCurve:
                painter.Strip(g, thickness, colour);
                break;
            case kGradient:
                bars();
                break;
            case kPlainCurve:
                painter.Polygon(g, colour);
                break;
            case kCurveGradient:
                painter.Clipped(g, bars);
                break;
            case kPlainCurveOutlined:
                painter.Polygon(g, colour);
                // The outline follows the fill, so it stays visible on top of it.
                painter.Strip(g, thickness, juce::Colour(mOutlineColours[i]));
                break;
            default:
                break;
        }
    }
}

// PaintSmartComponent and RenderOpenGLWithinParentContext both ask this, and exactly one of them
// draws the layers for a given answer. Changing only one of the two callers would draw them twice
// or not at all.
bool Spectrum::PaintsLayersInSoftware()
{
    // In a tree, unless a root view's pass draws the layers in this frame.
    return FindRenderContext() != nullptr && !DeclarativeUI::OpenGLScreens::DrawnByPass(*this);
}

void Spectrum::PaintLayers(juce::Graphics& g)
{
    g.saveState();
    // The second save is the one that Project pops and replaces; the first keeps the caller's
    // state intact underneath. The two restores below balance them.
    g.saveState();
    DrawLayers(SoftwarePainter{g, static_cast<float>(getWidth()), static_cast<float>(getHeight())});
    g.restoreState();
    g.restoreState();
}

void Spectrum::RenderOpenGLWithinParentContext()
{
    // The component's own paint already draws the layers in this case.
    if (PaintsLayersInSoftware())
        return;
    DrawLayers(OpenGLPainter{static_cast<float>(getWidth()), static_cast<float>(getHeight())});
}

}  // namespace Quarvin::JuceQuarvinLib::Meters
