#pragma once
// One slot of a multi-sample memory drawn as a filled outline per channel,
// following the zoom window; its text shows while the slot is empty. OpenGL
// inside the root's context, software with the same outlines otherwise.

#include "UISamples/Viewer/OutlineModel.h"

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "Samples/MultiSampleMemory.h"

#include <array>
#include <memory>
#include <string>

namespace Quarvin::JuceQuarvinLib::Samples
{

class SampleViewer : public DeclarativeUI::SmartComponent, public MultiSampleMemory::Listener
{
public:
    SampleViewer(const std::string& name, MultiSampleMemory* memory, uint64_t slot, juce::Colour curve);
    ~SampleViewer() override;

    // Throws CException without "memory-index" or "listen-slot".
    static SampleViewer* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void OnSampleChanged(uint64_t slot) override;
    void OnMemoryDeleted() override {}

    void mouseDown(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override { mDirty = true; }
    void UpdateLayout() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void RenderOpenGLWithinParentContext() override;

    void SetZoom(double width, double start);
    void ListenSlot(int slot);
    // A hexadecimal ARGB text; anything else gives transparent white.
    void SetCurveColour(const std::string& text);
    juce::Colour GetCurveColour() const { return mCurveColour; }
    uint64_t GetListenedSlot() const { return mSlotIndex; }

    // Recomputes the outlines when something changed; y grows upwards.
    const std::array<Outline, 2>& GetOutlines();

    // The margins around the drawing: none at the sides, 5 % of the height
    // above and below.
    virtual void GetMargins(int& horizontal, float& vertical, float /*width*/, float height)
    {
        horizontal = 0;
        vertical = 0.05f * height;
    }
    float GetDrawingWidth() const { return mDrawingWidth; }
    float GetDrawingHeight() const { return mDrawingHeight; }

protected:
    // Hooks for derived viewers. The viewer itself never calls the first;
    // the others run around each drawing of the outlines.
    virtual void OnViewerHook() {}
    virtual void OnBeforeDrawing(float /*width*/, float /*height*/) {}
    virtual void OnAfterDrawing(float /*width*/, float /*height*/) {}

private:
    const MultiSampleMemory::Sample* CurrentSample() const;
    void ComputeOutlines();

    int mHorizontalMargin = 0;
    float mVerticalMargin = 0.0f;
    float mDrawingWidth = 0.0f;
    float mDrawingHeight = 0.0f;
    std::array<Outline, 2> mOutlines;
    juce::Colour mCurveColour{0xFFFFFFFFu};
    bool mDirty = false;
    double mZoomStart = 0.0;
    double mZoomEnd = 1.0;
    bool mZoomToReport = true;
    std::unique_ptr<boost::signals2::signal<void(double, double)>> mZoomChanged;
    std::unique_ptr<boost::signals2::signal<void(double)>> mLengthChanged;
    std::unique_ptr<boost::signals2::signal<void(int)>> mSampleLength;
    std::unique_ptr<boost::signals2::signal<void(double, double)>> mSampleLengthAndSR;
    std::unique_ptr<boost::signals2::signal<void()>> mClickOnEmpty;
};

}  // namespace Quarvin::JuceQuarvinLib::Samples
