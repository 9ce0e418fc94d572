#pragma once
// The overlay of a running tutorial ("tuto_focus_component"): darkens the
// interface except the step's zones (its components, its free rectangles,
// open popups, the side panel tabs) and glows around them. Clicks inside a
// zone reach the components underneath. The shape is computed on the message
// thread; drawing reads a locked copy of it.

#include "Tutorials/Focus/TutoFocusGeometry.h"
#include "Tutorials/TutorialViews.h"

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace Quarvin::JuceQuarvinLib::Controls
{
class ZoomableComponent;
}

namespace Quarvin::JuceQuarvinLib::Tutorials
{

class TutoFocusComponent : public DeclarativeUI::SmartComponent,
                           public DeclarativeUI::ISmartComponentListener,
                           public ITutoFocusView
{
public:
    static constexpr uint32_t kOverlayColour = 0x7D000000u;
    static constexpr uint32_t kFocusColour = 0xFFFFFF00u;
    static constexpr float kGlowWidth = 5.0f;

    TutoFocusComponent(const std::string& name, SShared* shared);
    ~TutoFocusComponent() override;

    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // ---- ITutoFocusView
    void SetZoneRects(const std::vector<Zone>& zones) override;
    // The toolbar flag is kept for the editor; the shape does not depend on it.
    void SetFocusComponents(const std::vector<DeclarativeUI::SmartComponent*>& components, bool toolbarFree) override;
    void WatchTopLevelComponents() override;
    void CloseOpenTopLevelComponents() override;

    // Appends every popup or window below root (depth first with recursive).
    static void CollectTopLevelComponents(DeclarativeUI::SmartComponent* root,
                                          std::vector<DeclarativeUI::SmartComponent*>& out, bool recursive);
    void UpdateFocusZones();
    FocusGeometry::Shape GetShape() const;
    // Everything a frame needs, taken on the message thread: the GL thread
    // never reads the component itself.
    struct Frame
    {
        FocusGeometry::Shape shape;
        int width = 0;
        int height = 0;
        bool software = true;
    };
    Frame GetFrame() const;
    const juce::RectangleList<int>& GetZoneRects() const { return mZoneRects; }
    bool IsToolbarFree() const { return mToolbarFree; }
    juce::Colour GetFocusColour() const { return juce::Colour(mFocusColour); }

    // ---- Component
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void visibilityChanged() override;
    bool hitTest(int x, int y) override;
    void UpdateAfterChildrenLoading() override;
    void RenderOpenGLWithinParentContext() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void UpdateLayout() override;
    void parentHierarchyChanged() override;

    // ---- Listener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentMoved(DeclarativeUI::SmartComponent*) override { UpdateFocusZones(); }
    bool onSmartComponentVisibilityChanging(DeclarativeUI::SmartComponent*, bool) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

private:
    int ScrollOffset() const;
    DeclarativeUI::SmartComponent* AttachedComponent() const;

    uint32_t mOverlayColour = kOverlayColour;
    juce::Colour mSavedKeyboardColour;
    std::vector<DeclarativeUI::SmartComponent*> mFocusComponents;
    std::vector<DeclarativeUI::SmartComponent*> mTopLevelComponents;
    juce::RectangleList<int> mZoneRects;
    float mZoneScale = 1.0f;
    uint32_t mFocusColour = kFocusColour;
    DeclarativeUI::SmartComponent* mKeyboard = nullptr;
    DeclarativeUI::SmartComponent* mSidePanel = nullptr;
    Controls::ZoomableComponent* mViewport = nullptr;
    SShared* mShared;
    bool mToolbarFree = true;
    // What a frame draws, written on the message thread.
    mutable juce::SpinLock mShapeLock;
    Frame mFrame;
};

}  // namespace Quarvin::JuceQuarvinLib::Tutorials
