/*
 * Shows the waveform of the sample file whose path is held by a data parameter.
 * UpdateViewFromModel notes the path and starts a timer; its callback loads the file, and a second
 * timer then fades the curve in. GetOutput rebuilds the column or point data when it is dirty or
 * empty, and MakeWaveformGeometry turns that into the strip both drawing paths share.
 * PaintWaveform draws it in software when no OpenGL context is live, and RenderGL does so
 * otherwise. The zoom window and its signals work as fractions of the sample, with 0 to 1 showing
 * all of it.
 */
#include "UISamples/Waveform/SampleWaveformViewer.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeUI/RootViews.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "Samples/SampleFile.h"

#include "CException.h"
#include "CLog.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

namespace Quarvin::JuceQuarvinLib::Samples
{
using namespace DeclarativeUI;

// The signals are registered by raw pointer while the viewer keeps owning them through its unique
// pointers.
SampleWaveformViewer::SampleWaveformViewer(const std::string& name, IParameterControllerGenerator* generator,
                                           uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, paramId, this),
      mZoomChanged(std::make_unique<boost::signals2::signal<void(double, double)>>()),
      mLengthChanged(std::make_unique<boost::signals2::signal<void(double)>>()),
      mSampleLength(std::make_unique<boost::signals2::signal<void(int)>>()),
      mSampleLengthAndSR(std::make_unique<boost::signals2::signal<void(double, double)>>()),
      mEmptySample(std::make_unique<boost::signals2::signal<void(int)>>()),
      mClickOnEmpty(std::make_unique<boost::signals2::signal<void()>>())
{
    SetOpenGLRendered(true);
    RegisterSignal("ZoomChanged", e_void_double_double, mZoomChanged.get());
    RegisterSignal("LengthChanged", e_void_double, mLengthChanged.get());
    RegisterSignal("SampleLength", e_void_int, mSampleLength.get());
    RegisterSignal("SampleLengthAndSR", e_void_double_double, mSampleLengthAndSR.get());
    RegisterSignal("EmptySample", e_void_int, mEmptySample.get());
    RegisterSignal("ClickOnEmptyWaveform", e_void_void, mClickOnEmpty.get());
    RegisterSlot<void(double, double)>("NewZoom", e_void_double_double,
                                       [this](double width, double start) { SetZoom(width, start); });
}

SampleWaveformViewer::~SampleWaveformViewer()
{
    // Connections and timers both lead back into this object, so they are stopped before its
    // members are destroyed.
    DisconnectAllIncoming();
    stopTimer(kLoadTimer);
    stopTimer(kFadeTimer);
}

SampleWaveformViewer* SampleWaveformViewer::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    // Held by a unique pointer because reading the colours below may throw; release hands the
    // finished viewer to the caller.
    auto viewer = std::make_unique<SampleWaveformViewer>(name, shared.generator, record.paramId);
    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    const xml_tools::Node* style = StyleAttributes::GetPredefinedStyle(node, context);
    viewer->SetColours(AColour::GetOptionalColourAttribute("curve-color", node, style, juce::Colour(0u), context),
                       AColour::GetOptionalColourAttribute("glow-color", node, style, juce::Colour(0u), context));
    return viewer.release();
}

// Loading is put off to the timer, so several updates in a row lead to one load, of the last path.
// EmptySample carries 1 for an empty path and 0 for any other, and is sent right away.
void SampleWaveformViewer::UpdateViewFromModel(uint32_t paramId)
{
    IParameterController* controller = GetParameterController(paramId);
    if (controller == nullptr)
        return;
    const std::vector<uint8_t> bytes = controller->GetValueData();
    // Data parameters are fixed-size: the path ends at the first zero byte.
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t(0));
    mRequestedPath.assign(bytes.begin(), end);
    (*mEmptySample)(mRequestedPath.empty() ? 1 : 0);
    if (!isTimerRunning(kLoadTimer))
        startTimer(kLoadTimer, 0);
}

void SampleWaveformViewer::timerCallback(int timerId)
{
    try
    {
        if (timerId == kLoadTimer)
        {
            // The load timer is meant to fire once per request, so it is stopped before any of the
            // returns below.
            stopTimer(kLoadTimer);
            // A parameter update that repeats the loaded path ends here, which spares the file
            // access and a new fade.
            if (std::filesystem::path(mRequestedPath) == std::filesystem::path(mLoadedPath))
                return;
            mDirty = true;
            // Set before the load is tried, so a file that fails is not opened again until a
            // different path is asked for.
            mLoadedPath = mRequestedPath;
            if (!LoadSample(mRequestedPath))
                return;
            mZoomToReport = true;
            // The alpha follows at the first fade step.
            mFadeProgress = -0.1f;
            // A fade that is already running just starts over from the new progress; 33 ms gives
            // about 30 steps a second.
            if (!isTimerRunning(kFadeTimer))
                startTimer(kFadeTimer, 33);
            repaint();
        }
        else if (timerId == kFadeTimer)
        {
            bool done = false;
            mFadeAlpha = FadeStep(mFadeProgress, done);
            if (done)
                stopTimer(kFadeTimer);
            repaint();
        }
    }
    catch (const std::exception& e)
    {
        CLog::Log("internal", CLog::kError, "SampleWaveformViewer timer: ", e.what());
    }
}

// Turns an exception from the file library into false, so that LoadSample has a single way to see
// a failure.
bool SampleWaveformViewer::OpenSampleFile(const std::string& path, WrapperLib::SampleFile& file)
{
    try
    {
        return file.Open(path) && file.IsOpen();
    }
    catch (const std::exception& e)
    {
        CLog::Log("internal", CLog::kError, "Failed to open file ", path, ": ", e.what());
        return false;
    }
}

// The length is counted from the samples that were read, not taken from the file's header; a
// failed read gives 0.
double SampleWaveformViewer::ReadSamples(const std::string&, WrapperLib::SampleFile& file,
                                         std::vector<float>& samples)
{
    return WrapperLib::ReadSampleFrames(file, samples, samples, 0) ? double(samples.size()) : 0.0;
}

// Returns true only when a file with fewer than three channels was opened and its frame count is
// not negative. The timer callback starts the fade on true alone. An empty path or a negative
// frame count also clears mRequestedPath, so that a later click counts as a click on an empty
// waveform.
bool SampleWaveformViewer::LoadSample(const std::string& path)
{
    mDirty = true;
    if (path.empty())
    {
        mSamples.clear();
        mRequestedPath.clear();
        return false;
    }
    const bool opened = !mRequestedPath.empty() && OpenSampleFile(path, mFile);
    if (opened && mFile.GetInfo().channels < 3)
    {
        if (mFile.GetInfo().frames < 0)
        {
            mFile.Close();
            mSamples.clear();
            mRequestedPath.clear();
            return false;
        }
        mSampleRate = double(mFile.GetInfo().samplerate);
        mLength = ReadSamples(path, mFile, mSamples);
        // The samples are in memory by now, so the file is not kept open while it is shown.
        mFile.Close();
        mZoomStart = 0.0;
        mZoomEnd = 1.0;
        mZoomToReport = true;
        (*mZoomChanged)(1.0, 0.0);
        EmitLengths();
        return true;
    }
    // The error text is fetched before Close, so that closing the file cannot affect it.
    std::string error = opened ? std::string("too many channels") : WrapperLib::SampleFile::LastErrorText();
    mFile.Close();
    if (!error.empty())
        CLog::Log("internal", CLog::kError, "Failed to read file ", path, " with error: ", error);
    // mRequestedPath is kept here: a file was chosen, even if it could not be read.
    mSamples.clear();
    return false;
}

// Puts samples in place without a file. It sends no signal and asks for no repaint; the next
// GetOutput works out the new waveform.
void SampleWaveformViewer::SetSamples(std::vector<float> samples, double sampleRate)
{
    mSamples = std::move(samples);
    // Read from the member, because the parameter has been moved from.
    mLength = double(mSamples.size());
    mSampleRate = sampleRate;
    mZoomStart = 0.0;
    mZoomEnd = 1.0;
    mDirty = true;
}

// A rate of zero or less gives 0 seconds instead of a division by zero. 96000 frames at 48000 give
// 2 seconds.
void SampleWaveformViewer::EmitLengths()
{
    const double seconds = mSampleRate > 0.0 ? mLength / mSampleRate : 0.0;
    (*mLengthChanged)(seconds);
    // SampleLength carries an int: 3000000000 frames are sent as 2147483647, while
    // SampleLengthAndSR keeps the full number.
    const double frames = std::clamp(mLength, 0.0, double(std::numeric_limits<int>::max()));
    (*mSampleLength)(int(frames));
    (*mSampleLengthAndSR)(mLength, mSampleRate);
}

void SampleWaveformViewer::SetZoom(double width, double start)
{
    // A value that is not finite would spread into all column positions, so the old window is
    // kept.
    if (!std::isfinite(width) || !std::isfinite(start))
        return;
    mZoomStart = start;
    mZoomEnd = start + width;
    mDirty = true;
    repaint();
}

void SampleWaveformViewer::mouseDown(const juce::MouseEvent&)
{
    // Goes by the path and not by the samples, so a click on a file that failed to load is not
    // reported as empty.
    if (mRequestedPath.empty())
        (*mClickOnEmpty)();
}

void SampleWaveformViewer::InitAfterAllGUILoaded(SmartComponent*)
{
    // Sends the lengths again once the whole GUI is loaded, for views that were not there at the
    // first report.
    EmitLengths();
}

// The data depends on the width in pixels, so a new layout makes it stale even if the samples and
// the zoom stay the same.
void SampleWaveformViewer::UpdateLayout()
{
    mDirty = true;
    ComputeWaveform();
}

void SampleWaveformViewer::ComputeWaveform()
{
    mDirty = false;
    // The Samples:: prefix picks the free function; without it the name would find this method,
    // which takes no arguments.
    Samples::ComputeWaveform(mSamples.data(), mSamples.size(), mLength, mZoomStart, mZoomEnd, getWidth(), mOutput);
}

const SWaveformOutput& SampleWaveformViewer::GetOutput()
{
    // An empty result is never kept as final: it is worked out again at each call until there is
    // something to show.
    if (mOutput.IsEmpty())
        mDirty = true;
    if (mDirty)
        ComputeWaveform();
    return mOutput;
}

void SampleWaveformViewer::PaintSmartComponent(juce::Graphics& g)
{
    SmartComponent::PaintSmartComponent(g);
    // With a live context the render thread draws the waveform.
    if (RenderContext* context = FindRenderContext(); context && context->GetContext() != nullptr)
        return;
    PaintWaveform(g);
    if (mZoomToReport)
    {
        mZoomToReport = false;
        // Sent directly, as painting runs on the message thread; RenderGL has to post the same
        // report.
        if (mZoomEnd != mZoomStart)
            (*mZoomChanged)(mZoomEnd - mZoomStart, mZoomStart);
    }
}

void SampleWaveformViewer::PaintWaveform(juce::Graphics& g)
{
    const SWaveformOutput& out = GetOutput();
    const int h = getHeight();
    const SWaveformGeometry geometry = MakeWaveformGeometry(out, h, mFadeAlpha);
    const float w = float(getWidth());
    const float lineWidth = 2.0f;
    // The centre line has half the curve's opacity: an alpha of 255 gives 127.5, rounded to 128.
    g.setColour(mCurveColour.withAlpha(uint8_t(std::min(255, int(std::lround(mCurveColour.getAlpha() * 0.5))))));
    g.fillRect(0.0f, geometry.mid - lineWidth / 4.0f, w, lineWidth / 2.0f);
    // Glow first so the curve stays on top.
    const juce::Colour glowPeak = mGlowColour.withAlpha(out.pointList ? 0.2f : 26.0f / 255.0f);
    const juce::Colour glowEnd = mGlowColour.withAlpha(0.0f);
    if (!out.pointList && geometry.glow > 0.0f)
    {
        // For column data the strip holds a top and a bottom point in turn, so 6 points are 3
        // columns. The i + 1 test keeps a lone last point from being read as a pair.
        for (std::size_t i = 0; i + 1 < geometry.strip.size(); i += 2)
        {
            const float x = geometry.strip[i].first;
            const float top = geometry.strip[i].second;
            const float bottom = geometry.strip[i + 1].second;
            // The glow is strongest at the edge of the curve and fades to nothing at the glow
            // distance, upwards from the top and downwards from the bottom.
            g.setGradientFill(juce::ColourGradient(glowPeak, x, top, glowEnd, x, top - geometry.glow, false));
            g.fillRect(x, top - geometry.glow, 1.0f, geometry.glow);
            g.setGradientFill(juce::ColourGradient(glowPeak, x, bottom, glowEnd, x, bottom + geometry.glow, false));
            g.fillRect(x, bottom, 1.0f, geometry.glow);
        }
    }
    g.setColour(mCurveColour);
    if (out.pointList && geometry.strip.size() >= 2)
    {
        juce::Path path;
        // A path stores three values per point, a marker and x and y, and three more are kept for
        // closing room.
        path.preallocateSpace(int(geometry.strip.size()) * 3 + 3);
        path.startNewSubPath(geometry.strip[0].first, geometry.strip[0].second);
        for (std::size_t i = 1; i < geometry.strip.size(); ++i)
            path.lineTo(geometry.strip[i].first, geometry.strip[i].second);
        g.strokePath(path, juce::PathStrokeType(lineWidth));
    }
    else
    {
        // Each column is a vertical bar from its top to its bottom; the strip
        // between neighbours is at most a pixel wide, so bars match it.
        for (std::size_t i = 0; i + 1 < geometry.strip.size(); i += 2)
        {
            const float x = geometry.strip[i].first;
            const float top = geometry.strip[i].second;
            const float bottom = geometry.strip[i + 1].second;
            // The bar is centred on x. At least one pixel of height keeps a column visible when
            // its top and bottom meet.
            g.fillRect(x - lineWidth / 2.0f, top, lineWidth, std::max(bottom - top, 1.0f));
        }
    }
}

void SampleWaveformViewer::RenderOpenGLWithinParentContext()
{
    try
    {
        RenderGL();
    }
    catch (const std::exception& e)
    {
        CLog::Log("internal", CLog::kError, "SampleWaveformViewer render: ", e.what());
    }
}

void SampleWaveformViewer::RenderGL()
{
    using namespace juce::gl;
    const SWaveformOutput& out = GetOutput();
    const int width = getWidth();
    const int height = getHeight();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Puts y = 0 at the top as JUCE does, so the strip needs no mirroring. The right edge is width
    // - 1, where the last of the width's pixel columns lies when counted from 0.
    glOrtho(0.0, double(width - 1), double(height), 0.0, -double(width - 1), 0.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const SWaveformGeometry geometry = MakeWaveformGeometry(out, height, mFadeAlpha);
    float scale = 1.0f;
    if (RenderContext* context = FindRenderContext())
        scale = context->renderScale.load();
    const float lineWidth = 2.0f * scale;
    const auto colour = [](juce::Colour c, float alpha) {
        glColor4f(c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), alpha);
    };
    // Without blending the alpha of the centre line and the glow would have no effect.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(lineWidth / 2.0f);
    colour(mCurveColour, float(std::min(255, int(std::lround(mCurveColour.getAlpha() * 0.5)))) / 255.0f);
    glBegin(GL_LINES);
    glVertex2f(0.0f, geometry.mid);
    glVertex2f(float(width), geometry.mid);
    glEnd();
    glLineWidth(lineWidth);
    colour(mCurveColour, mCurveColour.getFloatAlpha());
    // Both kinds of data go through the same line strip; for columns it runs top, bottom, next top
    // and so on, which fills the shape when zoomed out.
    if (geometry.strip.size() >= 2)
    {
        glBegin(GL_LINE_STRIP);
        for (const auto& [x, y] : geometry.strip)
            glVertex2f(x, y);
        glEnd();
    }
    glDisable(GL_LINE_SMOOTH);
    const float g = geometry.glow;
    if (out.pointList && geometry.strip.size() >= 2)
    {
        glBegin(GL_QUADS);
        for (std::size_t i = 0; i + 1 < geometry.strip.size(); ++i)
        {
            const auto [ax, ay] = geometry.strip[i];
            const auto [bx, by] = geometry.strip[i + 1];
            // Two quads per segment, one below the curve and one above it, as y grows downwards.
            // Each starts with alpha 0.2 on the curve and blends to 0 at the glow distance.
            for (const float side : {g, -g})
            {
                colour(mGlowColour, 0.2f);
                glVertex2f(ax, ay);
                glVertex2f(bx, by);
                colour(mGlowColour, 0.0f);
                glVertex2f(bx, by + side);
                glVertex2f(ax, ay + side);
            }
        }
        glEnd();
    }
    else if (!out.pointList)
    {
        glBegin(GL_LINES);
        for (std::size_t i = 0; i + 1 < geometry.strip.size(); i += 2)
        {
            const auto [x, top] = geometry.strip[i];
            const float bottom = geometry.strip[i + 1].second;
            colour(mGlowColour, 26.0f / 255.0f);
            glVertex2f(x, top);
            colour(mGlowColour, 0.0f);
            glVertex2f(x, top - g);
            // The lower line starts at its transparent end, because the colour set for the vertex
            // before still applies; the bottom point then gets the stronger alpha.
            glVertex2f(x, bottom + g);
            colour(mGlowColour, 26.0f / 255.0f);
            glVertex2f(x, bottom);
        }
        glEnd();
    }
    if (mZoomToReport)
    {
        mZoomToReport = false;
        if (mZoomEnd != mZoomStart)
        {
            // Signals belong to the message thread.
            const double width = mZoomEnd - mZoomStart, start = mZoomStart;
            // The viewer may be deleted before the posted call runs; the safe pointer is null in
            // that case and nothing is sent.
            juce::Component::SafePointer<SampleWaveformViewer> self(this);
            juce::MessageManager::callAsync([self, width, start] {
                if (self)
                    (*self->mZoomChanged)(width, start);
            });
        }
    }
}

}  // namespace Quarvin::JuceQuarvinLib::Samples
