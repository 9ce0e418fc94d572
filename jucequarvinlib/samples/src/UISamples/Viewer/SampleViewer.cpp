/*
 * Follows a slot of the sample memory and draws its channels as filled outlines. OnSampleChanged
 * resets the zoom and sends the lengths, and it marks the outlines dirty, as SetZoom and
 * UpdateLayout do. GetOutlines rebuilds them on demand for painting, OpenGL rendering and mouse
 * presses. PaintSmartComponent draws the text of an empty view, and the outlines too when no
 * OpenGL context is live; otherwise RenderOpenGLWithinParentContext fills them. Whichever of the
 * two draws the outlines also reports a pending zoom once.
 */
#include "UISamples/Viewer/SampleViewer.h"


#include "DeclarativeUI/RootViews.h"
#include "DeclarativeUI/UIBuilder.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "OpenGL/OpenGLGraphicalUtility.h"

#include "CException.h"
#include "CLog.h"

#include <juce_opengl/juce_opengl.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace Quarvin::JuceQuarvinLib::Samples
{
using namespace DeclarativeUI;

SampleViewer::SampleViewer(const std::string& name, MultiSampleMemory* memory, uint64_t slot, juce::Colour curve)
    : SmartComponent(name), mCurveColour(curve),
      mZoomChanged(std::make_unique<boost::signals2::signal<void(double, double)>>()),
      mLengthChanged(std::make_unique<boost::signals2::signal<void(double)>>()),
      mSampleLength(std::make_unique<boost::signals2::signal<void(int)>>()),
      mSampleLengthAndSR(std::make_unique<boost::signals2::signal<void(double, double)>>()),
      mClickOnEmpty(std::make_unique<boost::signals2::signal<void()>>())
{
    SetOpenGLRendered(true);
    mMemory = memory;
    mSlotIndex = slot;
    // Without a memory the viewer still works as an empty view, so each use of mMemory is preceded
    // by a null check.
    if (mMemory)
        mMemory->AddListener(this, mSlotIndex);
    RegisterSignal("ZoomChanged", e_void_double_double, mZoomChanged.get());
    RegisterSignal("LengthChanged", e_void_double, mLengthChanged.get());
    RegisterSignal("SampleLength", e_void_int, mSampleLength.get());
    RegisterSignal("SampleLengthAndSR", e_void_double_double, mSampleLengthAndSR.get());
    RegisterSignal("ClickOnEmptyWaveform", e_void_void, mClickOnEmpty.get());
    RegisterSlot<void(double, double)>("NewZoom", e_void_double_double,
                                       [this](double width, double start) { SetZoom(width, start); });
    RegisterSlot<void(int)>("ListenSlot", e_void_int, [this](int slot) { ListenSlot(slot); });
    RegisterSlot<void(const std::string&)>("SetCurveColor", e_void_string,
                                           [this](const std::string& text) { SetCurveColour(text); });
}

SampleViewer::~SampleViewer()
{
    DisconnectAllIncoming();
    // The listener was added under the current slot, so it is removed with the same index.
    if (mMemory)
        mMemory->RemoveListener(this, mSlotIndex);
}

SampleViewer* SampleViewer::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    const xml_tools::Node* style = StyleAttributes::GetPredefinedStyle(node, context);
    const int32_t memoryIndex =
        UIBuilderUtils::GetMandatoryAttributeInt(name, "memory-index", node, nullptr, shared.numericConstants);
    // Read as text first because "all" is not a number; anything else is evaluated again below as
    // a numeric expression.
    const std::string listen = UIBuilderUtils::GetMandatoryAttributeString(name, "listen-slot", node, nullptr, shared);
    uint64_t slot = MultiSampleMemory::kAllSlots;
    if (listen != "all")
    {
        const double value = UIBuilderUtils::GetAttributeDouble("listen-slot", node, nullptr, 0.0,
                                                                shared.numericConstants);
        slot = UIBuilderUtils::ConvertEvaluated<uint64_t>(value, "listen-slot");
    }
    // Stays null when the generator is not a UIBuilder, and the viewer then shows its text.
    MultiSampleMemory* memory = nullptr;
    if (auto* builder = dynamic_cast<UIBuilder*>(shared.generator))
        memory = builder->FindSampleMemory(memoryIndex);
    const juce::Colour curve =
        AColour::GetOptionalColourAttribute("curve-color", node, style, juce::Colour(0xFFFFFFFFu), context);
    return new SampleViewer(name, memory, slot, curve);
}

// Null means there is nothing to draw: no memory, a viewer that listens to all slots, a slot
// number past the end, or a record with zero channels.
const MultiSampleMemory::Sample* SampleViewer::CurrentSample() const
{
    if (!mMemory || mSlotIndex == MultiSampleMemory::kAllSlots || mSlotIndex >= mMemory->GetSlotCount())
        return nullptr;
    const auto& sample = mMemory->GetSample(mSlotIndex);
    return sample.mChannels != 0 ? &sample : nullptr;
}

// The slot argument is not used; the state is read afresh through CurrentSample. 96000 frames at a
// rate of 48000 are reported as a length of 2 seconds.
void SampleViewer::OnSampleChanged(uint64_t)
{
    mZoomToReport = true;
    mZoomStart = 0.0;
    mZoomEnd = 1.0;
    mDirty = true;
    (*mZoomChanged)(1.0, 0.0);
    if (const auto* sample = CurrentSample())
    {
        // SampleLength carries an int, so a longer record is cut to the largest int before the
        // conversion.
        const int frames = int(std::min<uint64_t>(sample->mFrames, uint64_t(std::numeric_limits<int>::max())));
        const double rate = double(sample->mSampleRate);
        // A record without a usable rate has no length in seconds.
        (*mLengthChanged)(rate > 0.0 && std::isfinite(rate) ? double(frames) / rate : 0.0);
        (*mSampleLength)(frames);
        (*mSampleLengthAndSR)(double(frames), rate);
    }
    else
    {
        (*mSampleLength)(0);
        (*mSampleLengthAndSR)(0.0, 1.0);
    }
    repaint();
}

void SampleViewer::ListenSlot(int slot)
{
    if (!mMemory)
        return;
    // Has to run before mSlotIndex changes, since the listener is registered under the old index.
    mMemory->RemoveListener(this, mSlotIndex);
    // Widened with its sign: -1 is every slot, other negatives name no slot.
    mSlotIndex = static_cast<uint64_t>(static_cast<int64_t>(slot));
    mMemory->AddListener(this, mSlotIndex);
    // Called directly so that the zoom, the outlines and the listeners of the signals match the
    // new slot at once, without waiting for a change in the memory.
    OnSampleChanged(mSlotIndex);
}

void SampleViewer::SetCurveColour(const std::string& text)
{
    mCurveColour = juce::Colour(DeclarativeUI::ParseSlotColour(text));
    repaint();
}

// Takes a width and a start but stores two ends: width 0.25 from start 0.5 gives 0.5 to 0.75.
// ZoomChanged is not sent from here, as the value usually comes from another view's signal.
void SampleViewer::SetZoom(double width, double start)
{
    if (!std::isfinite(width) || !std::isfinite(start))
        return;
    mZoomStart = start;
    mZoomEnd = start + width;
    mDirty = true;
    repaint();
}

void SampleViewer::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    const float width = float(getWidth()), height = float(getHeight());
    // GetMargins is virtual, so a derived viewer can change the drawing area. With the default
    // margins a height of 200 leaves 10 above and below and 180 to draw in.
    GetMargins(mHorizontalMargin, mVerticalMargin, width, height);
    mDrawingWidth = width - 2.0f * float(mHorizontalMargin);
    mDrawingHeight = height - 2.0f * mVerticalMargin;
    mDirty = true;
}

void SampleViewer::ComputeOutlines()
{
    mOutlines[0].clear();
    mOutlines[1].clear();
    // Cleared before the early return, so an empty slot is not worked out again at each draw.
    mDirty = false;
    const auto* sample = CurrentSample();
    if (!sample)
        return;
    SOutlineArea area;
    area.drawingWidth = mDrawingWidth;
    area.drawingHeight = mDrawingHeight;
    area.height = float(getHeight());
    area.horizontalMargin = float(mHorizontalMargin);
    area.globalScale = GetGlobalScale();
    const std::size_t frames = std::size_t(sample->mFrames);
    // ComputeOutline may read up to the frame count, so a channel that holds fewer samples is left
    // out.
    if (sample->mFirst.size() >= frames)
        mOutlines[0] = ComputeOutline(sample->mFirst.data(), frames, mZoomStart, mZoomEnd, area);
    // The second outline stays empty for a mono record, and the drawing loops skip it.
    if (sample->mChannels == 2 && sample->mSecond.size() >= frames)
        mOutlines[1] = ComputeOutline(sample->mSecond.data(), frames, mZoomStart, mZoomEnd, area);
}

const std::array<Outline, 2>& SampleViewer::GetOutlines()
{
    if (mDirty)
        ComputeOutlines();
    return mOutlines;
}

void SampleViewer::mouseDown(const juce::MouseEvent&)
{
    // Tests the outline and not the slot, so a zoom window without width also counts as empty.
    if (GetOutlines()[0].empty())
        (*mClickOnEmpty)();
}

void SampleViewer::PaintSmartComponent(juce::Graphics& g)
{
    const auto& outlines = GetOutlines();
    if (outlines[0].empty())
    {
        // Only the text: a background belongs to the parent, so the view
        // looks the same loaded or empty.
        const auto& attributes = GetAttributesMap();
        const bool ellipsize =
            attributes.Contains("ellipsize") && attributes.At("ellipsize").getter(*this).To<bool>();
        DrawText(g, ellipsize);
        return;
    }
    // The text above is painted here in both modes; just the outlines are left to the render
    // callback.
    if (RenderContext* context = FindRenderContext(); context && context->GetContext() != nullptr)
        return;
    const float h = float(getHeight());
    OnBeforeDrawing(float(getWidth()), h);
    g.setColour(mCurveColour);
    for (const auto& outline : outlines)
    {
        if (outline.empty())
            continue;
        juce::Path path;
        // Outline y grows upwards and JUCE's downwards, so it is mirrored: with height 100, y 46
        // is drawn at 54.
        path.startNewSubPath(outline[0].first, h - outline[0].second);
        for (std::size_t i = 1; i < outline.size(); ++i)
            path.lineTo(outline[i].first, h - outline[i].second);
        path.closeSubPath();
        g.fillPath(path);
    }
    OnAfterDrawing(float(getWidth()), h);
    if (mZoomToReport)
    {
        // Cleared before the signal goes out, so a handler that causes another paint does not get
        // the report again.
        mZoomToReport = false;
        if (mZoomStart != mZoomEnd)
            (*mZoomChanged)(mZoomEnd - mZoomStart, mZoomStart);
    }
}

void SampleViewer::RenderOpenGLWithinParentContext()
{
    using namespace juce::gl;
    try
    {
        const auto& outlines = GetOutlines();
        const float w = float(getWidth());
        const float h = float(getHeight());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Puts y = 0 at the bottom, so the outline points are used without the mirroring that the
        // software path needs.
        glOrtho(0.0, double(w), 0.0, double(h), -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        OnBeforeDrawing(w, h);
        for (const auto& outline : outlines)
        {
            if (outline.empty())
                continue;
            // FillPath takes a flat list of x and y in turn, hence two entries per point.
            OpenGLGraphicalUtility::VertexList vertices;
            vertices.reserve(outline.size() * 2);
            for (const auto& [x, y] : outline)
            {
                vertices.push_back(x);
                vertices.push_back(y);
            }
            OpenGLGraphicalUtility::FillPath(vertices, {0.0f, 0.0f, w, h}, mCurveColour);
        }
        OnAfterDrawing(w, h);
        if (mZoomToReport)
        {
            mZoomToReport = false;
            if (mZoomStart != mZoomEnd)
            {
                const double width = mZoomEnd - mZoomStart, start = mZoomStart;
                // The call runs later on the message thread, when the viewer may be gone; the safe
                // pointer is null then. Width and start are copied, so a zoom change in between
                // does not alter the report.
                juce::Component::SafePointer<SampleViewer> self(this);
                juce::MessageManager::callAsync([self, width, start] {
                    if (self)
                        (*self->mZoomChanged)(width, start);
                });
            }
        }
    }
    catch (const std::exception& e)
    {
        // An exception must not leave the render callback, so it ends here and the rest of this
        // drawing is dropped.
        CLog::Log("internal", CLog::kError, "SampleViewer render: ", e.what());
    }
}

}  // namespace Quarvin::JuceQuarvinLib::Samples
