#pragma once
// The handle of the point editors. A point never moves itself: it reports
// where a drag wants it (clamped to its owner) and the owner places it.

#include "UIActions/Panels/EnvelopeEditorInterfaces.h"

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include "xml_tools.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace Quarvin::JuceQuarvinLib
{

class DraggablePoint : public DeclarativeUI::SmartComponent, public juce::Timer, public IDraggablePoint
{
public:
    static constexpr int kBaseSize = 26;
    static constexpr float kIdleRatio = 10.4f / 26.0f;
    static constexpr float kHoverRatio = 15.6f / 26.0f;
    static constexpr int kHoverTickMs = 20;
    static constexpr juce::uint8 kFillAlpha = 0x4C;
    static constexpr juce::uint8 kFillAlphaHover = 0x99;

    struct Style
    {
        int mShape = 0;  // 0 circle, 1 square, anything else no shape
        bool mKeepFillAlpha = false;
        juce::Colour mColour{0xFFFFFFFFu};
        juce::Colour mFillColour{0x00FFFFFFu};  // transparent white: same as mColour
        bool mShowRing = false;
        std::string mImage;
        bool mClipImageToCircle = false;
        bool mOnlyWhenHovered = false;
        bool mShadow = true;
        bool mFullDiscFill = false;
    };

    class Owner
    {
    public:
        virtual ~Owner() = default;
        virtual void OnPointDragged(DraggablePoint* point, int index, juce::Point<int> position,
                                    const juce::MouseEvent& event) = 0;
        virtual void OnPointReleased(DraggablePoint*, int, juce::Point<int>, const juce::MouseEvent&) {}
        virtual void OnPointPressed(DraggablePoint*, int, juce::Point<int>, const juce::MouseEvent&) {}
        virtual void OnPointDoubleClicked(DraggablePoint*, int, const juce::MouseEvent&) {}
        virtual void OnPointMouseEnter(DraggablePoint*, int, const juce::MouseEvent&) {}
        virtual void OnPointMouseExit(DraggablePoint*, int, const juce::MouseEvent&) {}
        virtual float GetEndPositionRatio() { return 0.0f; }

        // Reads "pt-shape", "pt-color" and their companions from the owner's
        // element or its predefined style. Throws CException for an empty truth value.
        void ReadPointStyle(xml_tools::Node* node, SShared& shared);

        Style mPointStyle;
    };

    DraggablePoint(const std::string& name, Owner* owner, int index, juce::Point<int> centre);
    ~DraggablePoint() override;

    void SetStyle(const Style& style);
    const Style& GetStyle() const { return mStyle; }
    void SetCentre(juce::Point<int> centre);
    juce::Point<int> GetCentre() const { return {getX() + getWidth() / 2, getY() + getWidth() / 2}; }
    void SetIndex(int index) { mIndex = index; }
    int GetIndex() const { return mIndex; }
    void SetColour(juce::Colour colour);
    void SetShowRing(bool show);
    void SetClipImageToCircle(bool clip);
    // Where the owner last placed it, as fractions of the owner's width and height.
    void SetRelativePosition(juce::Point<float> position) { mRelativePosition = position; }
    juce::Point<float> GetRelativePosition() const { return mRelativePosition; }

    // The component or one of its parents is disabled.
    static bool IsDisabledInTree(const juce::Component& component);

    // How far from its centre a point of this side draws: its hover circle,
    // or with ring its selection ring; its shadow fades out there. Editors
    // keep that much inside their edges so an end point draws whole.
    static int Reach(int side, bool ring);

    float GetDiameter() const { return mDiameter; }
    bool IsGrowing() const { return mGrowing; }
    bool IsShrinking() const { return mShrinking; }
    // The fill colour for the current hover state.
    juce::Colour FillColour(bool hovered) const;
    // The label's font height for the current diameter.
    float LabelFontHeight() const;

    void PaintSmartComponent(juce::Graphics& g) override;
    void UpdateLayout() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    bool hitTest(int x, int y) override;
    void timerCallback() override;

    // Drag scrolling: the anchor follows the scrolled view, then the drag replays.
    float GetHalfSize() const override { return static_cast<float>(getWidth()) / 2.0f; }
    void OffsetAndDrag(int offset, const juce::MouseEvent& event) override;

private:
    juce::Point<int> Clamped(juce::Point<int> position) const;
    bool Hovered() const { return isMouseOverOrDragging(false); }

    Owner* mOwner;
    int mIndex;
    juce::Point<int> mDragOrigin;
    float mDiameter = kBaseSize * kIdleRatio;
    float mOutlineThickness = 2.0f;
    bool mGrowing = false;
    bool mShrinking = false;
    Style mStyle;
    juce::Point<float> mRelativePosition;
};

// Drawn around a multi-point envelope point to show its randomisation range.
class RandomnessMarker : public DeclarativeUI::SmartComponent
{
public:
    explicit RandomnessMarker(const std::string& name);

    void PaintSmartComponent(juce::Graphics& g) override;
    void UpdateLayout() override {}

    int mIndex = 0;
    bool mHighlighted = false;
    juce::Colour mColour{0xFFFFFFFFu};
    int mPointSize = 0;
    float mRandomX = 0.0f;
    float mRandomY = 0.0f;
};

}  // namespace Quarvin::JuceQuarvinLib
