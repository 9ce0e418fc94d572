/*
 * Draws several live sample streams as scrolling traces, audio streams as filled envelopes and
 * value streams as lines. Create checks the attributes and builds the tracer, and
 * UpdateViewFromModel binds a stream by reading the address of its buffer from the parameter
 * value. Once every stream has a source, the timer calls Pull, which drains the buffers and moves
 * equal numbers of samples into the histories. DrawTraces then turns new columns into geometry and
 * hands it to a painter, either for OpenGL or for the component's own paint. A stream's index in
 * mStreams is also its role in the parameter list, with audio streams first.
 */
#include "UIMeters/Traces/StreamFeedbackTracer.h"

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
#include "math/ExpressionEvaluator.h"
#include "xml_tools.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale>
#include <memory>
#include <sstream>
#include <utility>

namespace Quarvin::JuceQuarvinLib::Meters
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;
namespace GLU = OpenGLGraphicalUtility;

namespace
{
constexpr const char* kFile = "jucequarvinlib/src/widgets/StreamFeedbackTracer";
// More streams than any display could tell apart is a wrong file.
constexpr double kMaxStreams = 64.0;
// A minute of history is what a trace can show; more would only allocate.
constexpr double kMaxSeconds = 60.0;

std::vector<std::string> RolesOfBindings(const std::vector<std::string>& roles, std::size_t ids,
                                         const std::vector<std::string>& given)
{
    std::vector<std::string> names;
    // A given name counts when it is a known role; otherwise the binding takes the role at its own
    // position. With roles AudioStream0 and ValStream0 and given names x and ValStream0, the
    // result is AudioStream0 and ValStream0. Ids beyond the number of roles get no name.
    for (std::size_t i = 0; i < std::min(ids, roles.size()); ++i)
    {
        const bool named = i < given.size() && std::find(roles.begin(), roles.end(), given[i]) != roles.end();
        names.push_back(named ? given[i] : roles[i]);
    }
    return names;
}

// The constructor calls this inside its initialiser list, so a tracer without streams throws
// before the parameter list base is built with a count of zero.
std::size_t CheckedCount(const StreamFeedbackTracer::Settings& settings, const std::string& name)
{
    if (settings.audioStreams + settings.valueStreams == 0)
        throw CException(name + ": You must specify at least one stream", kFile, __LINE__);
    return settings.audioStreams + settings.valueStreams;
}
}  // namespace

// The order sets the indices used everywhere else: audio titles come first, so with 2 audio
// streams and 1 value stream, ValStream0 has index 2. Create also uses the titles as prefixes of
// the per-stream attributes.
std::vector<std::string> StreamFeedbackTracer::Titles(std::size_t audio, std::size_t value)
{
    std::vector<std::string> titles;
    for (std::size_t i = 0; i < audio; ++i)
        titles.push_back("AudioStream" + std::to_string(i));
    for (std::size_t j = 0; j < value; ++j)
        titles.push_back("ValStream" + std::to_string(j));
    return titles;
}

std::vector<float> StreamFeedbackTracer::ParseList(const std::string& text, const std::string& attribute)
{
    std::vector<float> values;
    std::size_t from = 0;
    // The bound includes text.size() so that an empty last part is still read and rejected: an
    // empty text, a trailing comma and a doubled comma all throw. After the last part, from is
    // size + 1 and the loop ends.
    while (from <= text.size())
    {
        const std::size_t comma = std::min(text.find(',', from), text.size());
        const std::string part = text.substr(from, comma - from);
        // Leading blanks allowed, trailing text ignored, whatever the locale.
        std::istringstream in(part);
        in.imbue(std::locale::classic());
        float value = 0.0f;
        in >> std::ws >> value;
        if (in.fail() || !std::isfinite(value))
            throw CException("Cannot convert " + part + " to float in attribute " + attribute, kFile, __LINE__);
        values.push_back(value);
        from = comma + 1;
    }
    return values;
}

StreamFeedbackTracer::StreamFeedbackTracer(const std::string& name, IParameterControllerGenerator* generator,
                                           const Settings& settings, const std::vector<uint32_t>& ids,
                                           const std::vector<std::string>& names)
    : SmartComponent(name),
      IViewControlledWithParamList(
          generator, this, static_cast<uint32_t>(CheckedCount(settings, name)),
          Titles(settings.audioStreams, settings.valueStreams),
          ids, RolesOfBindings(Titles(settings.audioStreams, settings.valueStreams), ids.size(), names)),
      mSettings(settings)
{
    SetOpenGLRendered(true);
    mStreams.resize(settings.audioStreams + settings.valueStreams);
    // Each bound id must belong to a data parameter, because UpdateViewFromModel later reads a
    // buffer address out of its bytes.
    for (const uint32_t id : ids)
    {
        auto* controller = GetParameterController(id);
        if (!controller || !controller->IsDataParameter())
            throw CException("StreamFeedbackTracer : " + GetParamName(id) + " param must be a stream data.", kFile,
                             __LINE__);
    }
}

StreamFeedbackTracer::~StreamFeedbackTracer() { stopTimer(); }

StreamFeedbackTracer* StreamFeedbackTracer::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const auto& constants = shared.numericConstants;
    const auto number = [&](const std::string& attribute, double fallback) {
        return Utils::GetAttributeDouble(attribute, node, style, fallback, constants);
    };
    const auto count = [&](const char* attribute) {
        const double value = number(attribute, 0.0);
        // The range check comes before the cast, since converting a negative, huge or non-finite
        // double to an unsigned integer is undefined. Fractions are cut, so 2.7 gives 2 streams.
        if (!std::isfinite(value) || value < 0.0 || value > kMaxStreams)
            throw CException(name + ": " + attribute + " out of range", kFile, __LINE__);
        return static_cast<std::size_t>(value);
    };
    Settings settings;
    const double seconds = number("nb-seconds-shown", 3.0);
    // Zero, negative and non-finite durations fall back to 3 seconds, and 90 is cut to 60. The
    // result is above zero, which PaintGrid relies on when it divides by it.
    settings.seconds =
        std::isfinite(seconds) && seconds > 0.0 ? static_cast<float>(std::min(seconds, kMaxSeconds)) : 3.0f;
    settings.audioStreams = count("nb-audio-streams");
    settings.valueStreams = count("nb-val-streams");
    CheckedCount(settings, name);

    std::vector<uint32_t> ids = record.paramIds;
    // A node that names a single parameter gives no list, so its one id becomes the list.
    if (ids.empty() && record.paramId != kNoParam)
        ids.push_back(record.paramId);
    // Checked before construction: the constructor takes the settings whole.
    settings.bipolar = Utils::GetAttribute("bipolar", node, style) != nullptr && number("bipolar", 0.0) != 0.0;
    const double padding = number("y-relative-padding", 0.05);
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too. Below
    // 0.5 the padding at top and bottom leaves some height to draw in.
    if (!(padding >= 0.0 && padding < 0.5))
    {
        char text[64];
        std::snprintf(text, sizeof(text), "%.6f", padding);
        std::string written(text);
        // A comma locale must not change the message.
        std::replace(written.begin(), written.end(), ',', '.');
        throw CException("StreamFeedbackTracer: y-relative-padding attribute's value must be 0 <= x < 0.5, but is " +
                             written,
                         kFile, __LINE__);
    }
    settings.padding = static_cast<float>(padding);
    auto tracer = std::make_unique<StreamFeedbackTracer>(name, shared.generator, settings, ids, record.paramNames);

    const auto context = StyleAttributes::StyleContextOf(shared);
    const auto colour = [&](const std::string& attribute, uint32_t fallback) {
        if (const auto* found = Utils::GetAttribute(attribute, node, style))
            return AColour::GetColourFromAttribute(found, context).getARGB();
        return fallback;
    };
    // Infinite, NaN and extremely large numbers give the fallback instead of an error, unlike the
    // stream counts.
    const auto finite = [&](const std::string& attribute, float fallback) {
        const double value = number(attribute, fallback);
        return std::isfinite(value) && std::fabs(value) < 1.0e9 ? static_cast<float>(value) : fallback;
    };
    const auto flag = [&](const std::string& attribute) {
        const auto* found = Utils::GetAttribute(attribute, node, style);
        return found && xml_tools::GetBoolAttributeWithConstants(found, Utils::NodeName(node), constants);
    };
    // The default values have to be in place before the first SetSampleRate, which fills the
    // histories with them.
    const auto titles = Titles(settings.audioStreams, settings.valueStreams);
    for (std::size_t i = 0; i < titles.size(); ++i)
    {
        Stream& stream = tracer->mStreams[i];
        const std::string& title = titles[i];
        if (i < settings.audioStreams)
        {
            stream.colour = colour(title + "-color", 0xFFFFE4C4u);
            stream.lineColour = colour(title + "-line-color", 0x00FFFFFFu);
            stream.thickness = finite(title + "-line-thickness", 2.0f);
            stream.defaultValue = finite(title + "-default", 0.0f);
            stream.invert = flag(title + "-invert");
        }
        else
        {
            stream.colour = colour(title + "-color", 0xFFFF0000u);
            stream.defaultValue = finite(title + "-default", 0.0f);
            stream.invert = flag(title + "-invert");
            stream.thickness = finite(title + "-line-thickness", 2.0f);
        }
    }
    tracer->mSettings.gridColour = colour("grid-lines-color", 0xFFFFE4C4u);
    tracer->mSettings.gridThickness = finite("grid-lines-thickness", 1.0f);
    // String constants are replaced before the text is split, so a constant may stand for a whole
    // list. Without the attribute the list is left as it was.
    for (const auto& [attribute, list] : {std::pair{"x-grid-lines", &tracer->mSettings.xGridLines},
                                          std::pair{"y-grid-lines", &tracer->mSettings.yGridLines}})
        if (const auto* found = Utils::GetAttribute(attribute, node, style))
            *list = ParseList(ReplaceConstants(Utils::AttributeText(found), shared.stringConstants), attribute);
    return tracer.release();
}

bool StreamFeedbackTracer::HasAllSources() const
{
    return std::all_of(mStreams.begin(), mStreams.end(), [](const Stream& s) { return s.source != nullptr; });
}

void StreamFeedbackTracer::UpdateAfterChildrenLoading()
{
    // In binding order.
    std::vector<std::pair<std::size_t, uint32_t>> bound;
    for (std::size_t role = 0; role < mStreams.size(); ++role)
        if (const uint32_t id = GetParamIdByName(role); id != kNoParam)
            bound.emplace_back(GetControllerIdxByName(role), id);
    // Pairs sort by their first member, the controller position, so streams bind in that order and
    // not in the order of the roles.
    std::sort(bound.begin(), bound.end());
    for (const auto& [position, id] : bound)
        UpdateViewFromModel(id);
    // Replaces the interval that a successful binding has just set. If a role is still without a
    // source, the first tick stops the timer again.
    startTimer(kFirstPullMs);
}

void StreamFeedbackTracer::UpdateViewFromModel(uint32_t paramId)
{
    try
    {
        std::size_t role = mStreams.size();
        for (std::size_t r = 0; r < mStreams.size(); ++r)
            if (GetParamIdByName(r) == paramId)
                role = r;
        if (role == mStreams.size())
            return;
        // The timer rests while a source is exchanged and starts again only after a non-zero
        // address was read. A value that is too short or holds zero leaves the stream's earlier
        // source in place.
        stopTimer();
        auto* controller = GetParameterController(paramId);
        if (!controller)
            return;
        const std::vector<uint8_t> data = controller->GetValueData();
        uint64_t address = 0;
        if (data.size() < sizeof(address))
            return;
        // The value's first eight bytes are the address itself; memcpy reads them without asking
        // for alignment.
        std::memcpy(&address, data.data(), sizeof(address));
        if (address == 0)
            return;
        // The shell binds this value only to a live stream holder of this process.
        auto* source = reinterpret_cast<WrapperLib::SpinLockedFloatBuffer*>(static_cast<uintptr_t>(address));
        mStreams[role].source = source;
        const float rate = source->mSampleRate;
        // An unchanged rate keeps the histories. A new one resets those of all streams, not just
        // this one, because they share one length. A rate of zero or NaN fails the first test and
        // is ignored.
        if (rate > 0.0f && rate != mSampleRate)
            SetSampleRate(rate);
        startTimer(kPullMs);
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "StreamFeedbackTracer [ UpdateViewFromModel ] ", e.what());
    }
}

// Each history starts again with its own default value but the same length, so a column stands for
// the same stretch of time in every stream.
void StreamFeedbackTracer::SetSampleRate(float rate)
{
    mSampleRate = rate;
    const std::size_t length = StreamTraceModel::HistoryLength(mSettings.seconds, rate);
    for (Stream& stream : mStreams)
        stream.history.Reset(length, stream.defaultValue);
}

void StreamFeedbackTracer::timerCallback()
{
    try
    {
        // Hidden, it leaves the rings to the other views of the same streams,
        // and its timer rests until it shows again (or a stream binds).
        if (!HasAllSources() || !DeclarativeUI::IsShownInWindow(*this))
        {
            stopTimer();
            return;
        }
        Pull();
        // A flat picture that is already shown does not change as it scrolls.
        const bool flat = std::all_of(mStreams.begin(), mStreams.end(),
                                      [](const Stream& stream) { return stream.history.IsFlat(); });
        // The first flat frame is still painted, and the following flat ones return here. Pull has
        // run by then, so the buffers keep being drained, and the first stream to move clears
        // mFlatShown and repaints.
        if (flat && mFlatShown)
            return;
        mFlatShown = flat;
        DeclarativeUI::RepaintAtNextFrame(*this);
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "StreamFeedbackTracer [ timerCallback ] ", e.what());
    }
}

void StreamFeedbackTracer::OnShowingChanged(bool showing)
{
    SmartComponent::OnShowingChanged(showing);
    // Shown before its sources are bound, the tracer leaves the timer alone; UpdateViewFromModel
    // starts it on binding.
    if (showing && HasAllSources())
        startTimer(kPullMs);
    else if (!showing)
        stopTimer();
}

// Moves samples in three steps: drain the sources into the pending queues, cut overlong queues,
// then append the same number of samples from each queue to its history. Returns the number of new
// columns, which is zero when too little has arrived.
std::size_t StreamFeedbackTracer::Pull()
{
    if (!HasAllSources())
        return 0;
    // The rings are drained into per-stream queues: what is left after the
    // whole columns waits there instead of in the ring.
    constexpr uint32_t kChunk = 4096;
    if (mScratch.size() < kChunk)
        mScratch.resize(kChunk);
    for (Stream& stream : mStreams)
        for (;;)
        {
            const uint32_t n = stream.source->Drain(mScratch.data(), kChunk);
            stream.pending.insert(stream.pending.end(), mScratch.begin(), mScratch.begin() + n);
            // A short chunk means the buffer ran empty: 10000 waiting samples arrive as 4096, 4096
            // and 1808, and the loop ends.
            if (n < kChunk)
                break;
        }
    const auto width = static_cast<std::size_t>(std::max(0, getWidth()));
    const std::size_t length = StreamTraceModel::HistoryLength(mSettings.seconds, mSampleRate);
    // A stream that stays silent holds the others back: beyond a history
    // and a screen their oldest samples could never be shown.
    const std::size_t cap = std::max<std::size_t>(length + width, 1 << 16);
    for (Stream& stream : mStreams)
        if (stream.pending.size() > cap)
            stream.pending.erase(stream.pending.begin(),
                                 stream.pending.end() - static_cast<std::ptrdiff_t>(cap));
    // The shortest queue decides, which keeps the streams in step: with 500 and 300 samples
    // pending, at most 300 are taken from both. There is at least one stream, so the initial
    // maximum does not survive the loop.
    std::size_t available = std::numeric_limits<std::size_t>::max();
    for (const Stream& stream : mStreams)
        available = std::min(available, stream.pending.size());
    const TracePull pull = StreamTraceModel::PlanPull(available, length, width);
    if (pull.take == 0)
        return 0;
    for (Stream& stream : mStreams)
    {
        const auto end = stream.pending.begin() + static_cast<std::ptrdiff_t>(pull.take);
        // Inverts just the samples that are taken and erased below. Inverting the whole queue
        // would flip the remainder a second time on the next pull.
        if (stream.invert)
            std::transform(stream.pending.begin(), end, stream.pending.begin(), [](float x) { return 1.0f - x; });
        stream.history.Append(stream.pending.data(), pull.take);
        stream.pending.erase(stream.pending.begin(), end);
    }
    // Columns add up over pulls until UpdateGeometry uses them, so two pulls of 3 and 4 columns
    // before one paint give 7. More than the width would mean redrawing everything anyway.
    mNewColumns = std::min(mNewColumns + pull.columns, width);
    return pull.columns;
}

void StreamFeedbackTracer::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    const auto width = static_cast<std::size_t>(std::max(0, getWidth()));
    const float height = static_cast<float>(getHeight());
    const float padding = mSettings.padding * height;
    mMapping.bipolar = mSettings.bipolar;
    mMapping.height = height;
    // The padding is taken off at top and bottom: 0.05 of a height of 200 is 10, which leaves 180.
    mMapping.drawHeight = height - 2.0f * padding;
    // A new size makes the stored points useless, so the next UpdateGeometry has to treat the full
    // width as new.
    mNewColumns = width;
    for (std::size_t i = 0; i < mStreams.size(); ++i)
    {
        Stream& stream = mStreams[i];
        // A point takes two floats and an audio column has two points, one per edge: a width of
        // 300 needs 1200 floats for audio and 600 for a value stream.
        stream.points.resize(2 * (IsAudio(i) ? 2 * width : width), 0.0f);
        if (IsAudio(i))
        {
            stream.geometry.reserve(2 * (2 * width + 1));
            stream.outline.reserve(8 * (2 * width + 1));
        }
    }
}

// Brings the vertex lists up to date with the histories before drawing. Only the columns counted
// in mNewColumns are reported as new, so the points must survive from one call to the next.
void StreamFeedbackTracer::UpdateGeometry()
{
    const auto width = static_cast<std::size_t>(std::max(0, getWidth()));
    const float s = GetGlobalScale();
    for (std::size_t i = 0; i < mStreams.size(); ++i)
    {
        Stream& stream = mStreams[i];
        const bool audio = IsAudio(i);
        const float thickness = s * stream.thickness;
        if (stream.history.Exists())
        {
            if (stream.history.Size() == 0)
                stream.geometry.clear();
            else
            {
                StreamTraceModel::UpdateColumns(stream.history, width, mNewColumns, audio, mMapping, thickness,
                                                stream.points);
                if (!audio)
                {
                    GLU::Polyline line;
                    line.reserve(width);
                    for (std::size_t j = 0; j + 1 < stream.points.size(); j += 2)
                        line.push_back({stream.points[j], stream.points[j + 1]});
                    stream.geometry.clear();
                    GLU::TriangulatePath(line, stream.geometry, thickness);
                    // Value streams have no outline. Their triangulated line already contains the
                    // thickness.
                    continue;
                }
                // The first point is added again at the end to close the envelope polygon, which
                // is why UpdateLayout reserves one point more than the columns need.
                stream.geometry.assign(stream.points.begin(), stream.points.end());
                if (stream.points.size() >= 2)
                    GLU::AddVertex(stream.geometry, {stream.points[0], stream.points[1]});
            }
        }
        if (audio && juce::Colour(stream.lineColour).getAlpha() != 0)
        {
            // Unipolar: the top edge; bipolar: both edges.
            const std::size_t pairs = mSettings.bipolar ? 2 * width : width;
            GLU::Polyline line;
            line.reserve(pairs);
            for (std::size_t p = 0; p < pairs && 2 * p + 1 < stream.points.size(); ++p)
                line.push_back({stream.points[2 * p], stream.points[2 * p + 1]});
            stream.outline.clear();
            GLU::TriangulatePath(line, stream.outline, thickness);
        }
    }
    // Cleared once all streams are updated; clearing it inside the loop would leave the later
    // streams with old columns.
    mNewColumns = 0;
}

namespace
{
// Alpha factor of the envelope fill at the corners (and the middle, bipolar).
juce::Colour Faded(uint32_t colour, float factor)
{
    const juce::Colour c(colour);
    // Rounds to the nearest whole alpha: 255 at factor 0.4 gives 102. The cap keeps the cast
    // within a byte.
    return c.withAlpha(static_cast<juce::uint8>(std::min(255.0f, std::nearbyint(c.getAlpha() * factor))));
}

// One of two interchangeable painters for DrawTraces, which needs Begin, Rect, Envelope and Strip
// with the same signatures from both. Coordinates have their origin at the bottom left.
struct OpenGLTracePainter
{
    float w, h;
    bool bipolar;
    void Begin() const
    {
        using namespace juce::gl;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0.0, double(w), 0.0, double(h), -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void Rect(juce::Colour colour, float x0, float y0, float x1, float y1) const
    {
        using namespace juce::gl;
        GLU::SetColour(colour);
        glRectf(x0, y0, x1, y1);
    }
    void Envelope(const StreamFeedbackTracer::Stream& stream) const
    {
        using namespace juce::gl;
        // The geometry acts as a mask for the polygon, and the quads drawn through it carry the
        // fade. OpenGL blends the alpha between the corners, so the right side is twice as opaque
        // as the left.
        GLU::FillPolygonStencil(stream.geometry, [&] {
            glBegin(GL_QUAD_STRIP);
            const auto vertex = [&](float x, float y, float factor) {
                GLU::SetColour(Faded(stream.colour, factor));
                glVertex2f(x, y);
            };
            if (bipolar)
            {
                // Vertices come in left and right pairs from the bottom up. The middle pair holds
                // the highest alpha, so both halves fade away from the zero line.
                vertex(0, 0, 0.4f), vertex(w, 0, 0.8f), vertex(0, h / 2, 0.5f), vertex(w, h / 2, 1.0f);
                vertex(0, h, 0.4f), vertex(w, h, 0.8f);
            }
            else
            {
                vertex(0, 0, 0.5f), vertex(w, 0, 1.0f), vertex(0, h, 0.4f), vertex(w, h, 0.8f);
            }
            glEnd();
        });
    }
    // Uses the triangulated strip, whose width is already built in, and ignores the points and the
    // thickness that the software painter needs instead.
    void Strip(const std::vector<float>& strip, const std::vector<float>&, uint32_t colour, float) const
    {
        GLU::SetColour(juce::Colour(colour));
        GLU::DrawTriangleStrip(strip);
    }
};

// The same in the component's paint, flipped to y-up.
struct SoftwareTracePainter
{
    juce::Graphics& g;
    float w, h;
    bool bipolar;
    // The flip stays on the graphics context, so the caller has to save and restore its state
    // around the drawing, as PaintSmartComponent does before it paints the grid.
    void Begin() const { g.addTransform(juce::AffineTransform::verticalFlip(h)); }
    void Rect(juce::Colour colour, float x0, float y0, float x1, float y1) const
    {
        g.setColour(colour);
        g.fillRect(juce::Rectangle<float>::leftTopRightBottom(x0, std::min(y0, y1), x1, std::max(y0, y1)));
    }
    static juce::Path Line(const std::vector<float>& points, std::size_t pairs, bool closed)
    {
        juce::Path path;
        for (std::size_t p = 0; p < pairs && 2 * p + 1 < points.size(); ++p)
        {
            if (p == 0)
                path.startNewSubPath(points[0], points[1]);
            else
                path.lineTo(points[2 * p], points[2 * p + 1]);
        }
        if (closed)
            path.closeSubPath();
        return path;
    }
    void Envelope(const StreamFeedbackTracer::Stream& stream) const
    {
        g.setFillType(juce::FillType(FadeImage(stream), juce::AffineTransform()));
        g.fillPath(Line(stream.geometry, stream.geometry.size() / 2, true));
    }
    // The pass's fade over the whole drawing: newest (right) twice as opaque
    // as oldest, and a fifth less towards the edges away from the zero line
    // (the bottom, or the middle when bipolar). Made again when the size,
    // the colour or the polarity changes.
    const juce::Image& FadeImage(const StreamFeedbackTracer::Stream& stream) const
    {
        const int width = std::max(1, static_cast<int>(w));
        const int height = std::max(1, static_cast<int>(h));
        auto& fade = stream.fade;
        // The image is kept in the stream even though the stream is passed as const. Every input
        // of the pixel loop has to be compared here, or a change to it would go on showing the old
        // fade.
        if (fade.image.isValid() && fade.image.getWidth() == width && fade.image.getHeight() == height &&
            fade.colour == stream.colour && fade.bipolar == bipolar)
            return fade.image;
        fade.image = juce::Image(juce::Image::ARGB, width, height, true);
        fade.colour = stream.colour;
        fade.bipolar = bipolar;
        juce::Image::BitmapData pixels(fade.image, juce::Image::BitmapData::writeOnly);
        for (int row = 0; row < height; ++row)
        {
            // Rows are y-up, as the painter draws.
            const float v = (static_cast<float>(row) + 0.5f) / static_cast<float>(height);
            // Unipolar, the bottom has an edge near 0 and the top near 1, so across runs from
            // about 1 to 0.8. At the oldest top corner that makes 0.5 * 0.8 = 0.4, the same factor
            // the OpenGL painter sets there.
            const float edge = bipolar ? std::abs(2.0f * v - 1.0f) : v;
            const float across = 1.0f - 0.2f * edge;
            for (int x = 0; x < width; ++x)
            {
                const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
                pixels.setPixelColour(x, row, Faded(stream.colour, (0.5f + 0.5f * u) * across));
            }
        }
        return fade.image;
    }
    void Strip(const std::vector<float>&, const std::vector<float>& points, uint32_t colour, float thickness) const
    {
        g.setColour(juce::Colour(colour));
        g.strokePath(Line(points, points.size() / 2, false), juce::PathStrokeType(thickness));
    }
};
}  // namespace

// UpdateGeometry has to run first because the painters read its vertex lists. Drawing order is
// stacking order: zero line, audio envelopes with their outlines, then value lines on top.
template <typename Painter>
void StreamFeedbackTracer::DrawTraces(const Painter& painter)
{
    UpdateGeometry();
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float s = GetGlobalScale();
    painter.Begin();
    // The zero line is 2 * s thick. At a scale of 1 and a height of 200 it covers 99 to 101 when
    // bipolar and 0 to 2 at the bottom otherwise.
    if (mSettings.bipolar)
        painter.Rect(mBorderColour, 0.0f, h / 2.0f - s, w, h / 2.0f + s);
    else
        painter.Rect(mBorderColour, 0.0f, 0.0f, w, 2.0f * s);
    for (std::size_t i = 0; i < mSettings.audioStreams; ++i)
    {
        const Stream& stream = mStreams[i];
        if (!stream.geometry.empty())
            painter.Envelope(stream);
        if (!stream.outline.empty())
        {
            // The outline runs along the top edge (unipolar) or both edges.
            const std::size_t width = static_cast<std::size_t>(std::max(0, getWidth()));
            // Copies the same part of the points that UpdateGeometry used for the outline, so both
            // painters follow the same edges. The minimum keeps the range inside the vector.
            const std::vector<float> edge(stream.points.begin(),
                                          stream.points.begin() +
                                              static_cast<std::ptrdiff_t>(std::min(
                                                  stream.points.size(), 2 * (mSettings.bipolar ? 2 * width : width))));
            painter.Strip(stream.outline, edge, stream.lineColour, s * stream.thickness);
        }
    }
    for (std::size_t i = mSettings.audioStreams; i < mStreams.size(); ++i)
    {
        const Stream& stream = mStreams[i];
        if (!stream.geometry.empty())
            painter.Strip(stream.geometry, stream.points, stream.colour, s * stream.thickness);
    }
}

void StreamFeedbackTracer::PaintGrid(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float thickness = mSettings.gridThickness * GetGlobalScale();
    g.setColour(juce::Colour(mSettings.gridColour));
    // Grid positions are seconds from the left edge: with 3 seconds over a width of 300, a line at
    // 1 is drawn at x = 100.
    for (const float x : mSettings.xGridLines)
        g.fillRect(juce::Rectangle<float>(x * w / mSettings.seconds, 0.0f, thickness, h));
    // Here y runs downwards. With a height of 200, unipolar 0.25 gives (0 - 0.25) * 200 + 200 =
    // 150, and bipolar 0 gives (-1 - 0) * 0.5 * 200 + 200 = 100, the middle.
    const float base = mSettings.bipolar ? -1.0f : 0.0f;
    const float factor = mSettings.bipolar ? 0.5f : 1.0f;
    for (const float y : mSettings.yGridLines)
        g.fillRect(juce::Rectangle<float>(0.0f, (base - y) * factor * h + h, w, thickness));
}

namespace
{
// A tree drawn on its own, without a root view: only the pass draws it.
bool DrawnByOpenGLAlone(DeclarativeUI::SmartComponent& component)
{
    // A component without a render context gives false, so its traces are left to the normal paint
    // unless the pass claims them.
    const DeclarativeUI::RenderContext* context = component.FindRenderContext();
    return context != nullptr && dynamic_cast<DeclarativeUI::ViewComp*>(context->GetRoot()) == nullptr;
}
}  // namespace

void StreamFeedbackTracer::PaintSmartComponent(juce::Graphics& g)
{
    // The pass draws the traces under the grid when it runs (the editor's
    // pass over a plain background, or a tree drawn by OpenGL alone);
    // painted here, they lie under it all the same.
    if (!DrawnByOpenGLAlone(*this) && !DeclarativeUI::OpenGLScreens::DrawnByPass(*this))
    {
        // Undoes the vertical flip of the software painter at the end of the block; without it the
        // grid below would be painted upside down.
        juce::Graphics::ScopedSaveState state(g);
        DrawTraces(SoftwareTracePainter{g, static_cast<float>(getWidth()), static_cast<float>(getHeight()),
                                        mSettings.bipolar});
    }
    PaintGrid(g);
}

void StreamFeedbackTracer::RenderOpenGLWithinParentContext()
{
    using namespace juce::gl;
    // In the editor the pass draws only over a plain background of a root
    // view, which it fills first; otherwise the paint draws the traces.
    if (FindRenderContext() != nullptr && !DrawnByOpenGLAlone(*this) &&
        !DeclarativeUI::OpenGLScreens::BeginDrawing(*this))
        return;
    // Blending makes the faded alphas of the envelopes and lines visible over what is already
    // drawn. The early return above comes before DrawTraces, so the new columns stay counted for
    // the component's own paint.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawTraces(OpenGLTracePainter{static_cast<float>(getWidth()), static_cast<float>(getHeight()),
                                  mSettings.bipolar});
}

}  // namespace Quarvin::JuceQuarvinLib::Meters
