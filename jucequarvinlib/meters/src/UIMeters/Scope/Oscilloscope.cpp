/*
 * Shows a live sample stream as a trace and picks up that stream by polling. After loading, a slow
 * timer keeps calling UpdateViewFromModel for the stream parameter until BindStream finds a
 * non-zero address. From then on the frame timer runs Refresh, which lets the model pull samples
 * through mSource and requests a repaint when the model reports a change; painting only reads the
 * model's columns. The frame timer stops once the model is at rest, and a frequencies update
 * starts it again.
 */
#include "UIMeters/Scope/Oscilloscope.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeUI/RootViews.h"
#include "DeclarativeUI/Showing.h"
#include "DeclarativeXml/AttributeReads.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Interfaces/SpinLockedFloatBuffer.h"

#include "CException.h"
#include "CLog.h"
#include "xml_tools.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Quarvin::JuceQuarvinLib::Meters
{

namespace
{
constexpr int kRefreshMs = DeclarativeUI::kFrameIntervalMs;
// Interval between attempts to bind while no stream address has arrived.
constexpr int kPollMs = 100;
}  // namespace

// Adapts the stream buffer to the interface the model reads from. It holds a plain reference, so
// the buffer must outlive it.
class Oscilloscope::StreamSource : public IScopeSource
{
public:
    explicit StreamSource(WrapperLib::SpinLockedFloatBuffer& stream) : mStream(stream) {}
    std::size_t Pop(float* out, std::size_t max) override
    {
        // Drain takes a 32-bit count. Without the cap a 64-bit max of 0x100000000 would be cut to
        // 0.
        return mStream.Drain(out, uint32_t(std::min<std::size_t>(max, 0xFFFFFFFFu)));
    }
    // The ring holds 0.2 s.
    std::size_t Capacity() const override
    {
        // At 48000 Hz this gives 9600 entries. The range test keeps the cast to an integer
        // defined; a zero, negative, NaN or huge rate yields 0.
        const float entries = mStream.mSampleRate * 0.2f;
        return entries > 0.0f && entries < 1e9f ? std::size_t(entries) : 0;
    }

private:
    WrapperLib::SpinLockedFloatBuffer& mStream;
};

Oscilloscope::Oscilloscope(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this)
{
    SetTextColour(0xFFAAAAAAu);
    auto* frequencies = GetParameterController(FrequenciesId());
    if (!frequencies || !frequencies->IsDataParameter())
        throw CException("[Oscilloscope] Paremeter used for frequencies data is not a data.", "Oscilloscope",
                         __LINE__);
    // The value's size in bytes at construction fixes the count: 64 bytes give 16 floats.
    mModel = ScopeModel(frequencies->GetValueData().size() / sizeof(float));
}

Oscilloscope::~Oscilloscope()
{
    // Both timers stop before any member goes, since their callbacks use the model, the source and
    // this object.
    stopTimer();
    mInitTimer.stopTimer();
}

Oscilloscope* Oscilloscope::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    return CreateAs<Oscilloscope>(node, name, shared);
}

// A list of ids wins over the single id. A lone id is still one short and throws. Ids beyond the
// second are accepted, but this class uses only the first two.
std::vector<uint32_t> Oscilloscope::ReadBinding(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    std::vector<uint32_t> ids = record.paramIds;
    if (ids.empty() && record.paramId != kNoParam)
        ids.push_back(record.paramId);
    if (ids.size() < 2)
        throw CException(name + ": an oscilloscope binds a stream and a frequencies parameter", "Oscilloscope",
                         __LINE__);
    return ids;
}

float Oscilloscope::ReadZoom(xml_tools::Node* node)
{
    const auto* zoom = node->first_attribute("zoom");
    if (!zoom)
        return 1.0f;
    UIBuilderUtils::NoteAttributeRead(zoom);
    // Decimal from the start of the text, locale-free; no number is 0.
    const juce::String number(UIBuilderUtils::AttributeText(zoom));
    // A missing attribute means 1, but text without a digit means 0, which flattens the trace. The
    // digit test also keeps words such as "inf" from being parsed as numbers. "1.5x" reads as 1.5,
    // and a negative value flips the trace.
    const double value = number.containsAnyOf("0123456789") ? number.trimStart().getDoubleValue() : 0.0;
    return std::isfinite(value) ? float(value) : 0.0f;
}

int64_t Oscilloscope::NowNs()
{
    // The steady clock never jumps when the system time is changed. Its origin is arbitrary, so
    // only differences between two readings mean anything.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Oscilloscope::UpdateAfterChildrenLoading()
{
    mInitTimer.startTimer(kPollMs);
    mModel.SetSampleRate(mModel.SampleRate());
}

void Oscilloscope::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    mModel.SetWidth(getWidth());
}

void Oscilloscope::OnShowingChanged(bool showing)
{
    if (showing)
        mModel.RequestRedraw();
    SmartComponent::OnShowingChanged(showing);
}

void Oscilloscope::BindStream()
{
    // Each early return below leaves the refresh timer stopped. If no stream was bound before, the
    // poll timer simply tries again.
    stopTimer();
    auto* controller = GetParameterController(StreamId());
    if (!controller)
        return;
    const std::vector<uint8_t> data = controller->GetValueData();
    uint64_t address = 0;
    if (data.size() < sizeof(address))
        return;
    // Copied byte by byte, because a byte vector promises no alignment for a 64-bit read.
    std::memcpy(&address, data.data(), sizeof(address));
    if (address == 0)
        return;
    // The shell binds this value only to a live stream holder of this process.
    mStream = reinterpret_cast<WrapperLib::SpinLockedFloatBuffer*>(static_cast<uintptr_t>(address));
    mSource = std::make_unique<StreamSource>(*mStream);
    if (mStream->mSampleRate > 0.0f)
        mModel.SetSampleRate(mStream->mSampleRate);
    mModel.StartReading(NowNs());
    startTimer(kRefreshMs);
}

// Entered both by parameter updates and by the poll timer. Standard exceptions end in the log
// here, so they don't escape into a timer callback.
void Oscilloscope::UpdateViewFromModel(uint32_t paramId)
{
    try
    {
        if (paramId == StreamId())
            BindStream();
        else if (paramId == FrequenciesId())
        {
            if (auto* controller = GetParameterController(FrequenciesId()))
            {
                const std::vector<uint8_t> data = controller->GetValueData();
                // The division drops a trailing partial float: 10 bytes give 2 values. An empty
                // value still reaches the model, with a count of 0.
                std::vector<float> values(data.size() / sizeof(float));
                if (!values.empty())
                    std::memcpy(values.data(), data.data(), values.size() * sizeof(float));
                mModel.SetFrequencies(values.data(), values.size());
            }
            // A note after a quiet spell: refresh again from what it plays.
            if (mSource && !isTimerRunning())
            {
                mModel.Resume(NowNs(), mSource.get());
                startTimer(kRefreshMs);
            }
        }
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "Oscilloscope [ UpdateViewFromModel ] ", e.what());
    }
}

void Oscilloscope::Refresh(int64_t nowNs, bool showing)
{
    // The source may still be null here, as Refresh can be called before a stream is bound.
    if (mModel.Tick(nowNs, showing, mSource.get()))
        DeclarativeUI::RepaintAtNextFrame(*this);
    // The flat trace stays as drawn; a change of the played notes restarts.
    if (mModel.AtRest())
        stopTimer();
}

void Oscilloscope::timerCallback()
{
    try
    {
        Refresh(NowNs(), DeclarativeUI::IsShownInWindow(*this));
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "Oscilloscope [ timerCallback ] ", e.what());
    }
}

void Oscilloscope::InitTimer::timerCallback()
{
    // Tested before trying, so polling ends one tick after the attempt that succeeded.
    if (mOwner.HasStream())
    {
        stopTimer();
        return;
    }
    mOwner.UpdateViewFromModel(mOwner.StreamId());
}

void Oscilloscope::PaintSmartComponent(juce::Graphics& g)
{
    SmartComponent::PaintSmartComponent(g);
    g.setColour(juce::Colour(GetTextColour()));
    g.drawText("Sample rate : " + juce::String(mModel.SampleRate(), 6) + " Hz", juce::Rectangle<int>(10, 10, 300, 30),
               juce::Justification::topLeft, true);
    g.drawText("Period : " + juce::String(mModel.Period(), 6) + " s", juce::Rectangle<int>(10, 40, 300, 30),
               juce::Justification::topLeft, true);
    const auto& columns = mModel.Columns();
    const int width = getWidth();
    if (width <= 0 || columns.empty())
        return;
    const int mid = getHeight() / 2;
    juce::Path path;
    path.startNewSubPath(0.0f, float(mid));
    // Stops at width - 2, or earlier if there are fewer columns. The path starts on the middle
    // line, so column 0 adds a vertical stroke at x = 0.
    for (int x = 0; x + 1 < width && std::size_t(x) < columns.size(); ++x)
    {
        // Clamped before the cut to an integer so a wild sample stays defined.
        const double offset = std::clamp(-double(columns[std::size_t(x)]) * mid * mZoom, -1e6, 1e6);
        // The sign is negated because y grows downwards: with height 200 and zoom 1, a sample of
        // 0.5 gives offset -50 and y = 50. NaN passes through the clamp, so the finite test puts
        // it on the middle line.
        path.lineTo(float(x), float(mid + std::trunc(std::isfinite(offset) ? offset : 0.0)));
    }
    g.setColour(juce::Colour(kTraceColour));
    g.strokePath(path, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

}  // namespace Quarvin::JuceQuarvinLib::Meters
