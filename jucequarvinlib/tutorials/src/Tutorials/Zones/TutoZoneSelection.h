#pragma once
// The tutorial author's zone tool ("tuto_zones_selection"): darkens the
// interface outside the zones and outlines them in red; drag to draw a zone,
// drag its inside to move it or an edge to resize it, right-click to delete
// it. Zones are kept in the scrolled content's coordinates.

#include "Tutorials/TutoEditorController.h"
#include "Tutorials/Zones/TutoZoneEditing.h"

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <juce_core/juce_core.h>

namespace Quarvin::JuceQuarvinLib::Controls
{
class ZoomableComponent;
}

namespace Quarvin::JuceQuarvinLib::Tutorials
{

class TutoZoneSelection : public DeclarativeUI::SmartComponent, public TutoEditor::ITutoZoneView
{
public:
    explicit TutoZoneSelection(const std::string& name);
    ~TutoZoneSelection() override;

    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void SetZones(const juce::RectangleList<int>& zones) override;
    juce::RectangleList<int> GetZones() const override;
    float GetZoneScale() override { return GetGlobalScale(); }
    void SetZoneViewVisible(bool visible) override { setVisible(visible); }

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void RenderOpenGLWithinParentContext() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;

private:
    int ScrollOffset() const;
    DeclarativeUI::SmartComponent* AttachedComponent() const;
    // Size and drawing path for the GL thread, taken on the message thread.
    void TakeFrameState();
    // What a frame draws, in component coordinates.
    void Snapshot(juce::RectangleList<int>& dark, std::vector<juce::Rectangle<int>>& outlines) const;

    Controls::ZoomableComponent* mViewport = nullptr;
    juce::Point<int> mAnchor;
    bool mDrawing = false;
    int mDx = 0;
    int mDy = 0;
    mutable juce::SpinLock mZonesLock;
    juce::RectangleList<int> mZones;
    // The scroll offset as the message thread last saw it.
    std::atomic<int> mScroll{0};
    std::atomic<int> mWidth{0};
    std::atomic<int> mHeight{0};
    std::atomic<bool> mSoftware{true};
    int mEditedZone = -1;
    bool mEditing = false;
    ZoneEditing::Handle mHandle = ZoneEditing::kNone;
};

}  // namespace Quarvin::JuceQuarvinLib::Tutorials
