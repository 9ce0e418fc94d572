#pragma once
// The base of every composed slider: bound to its parameters, it reads the
// settings every slider shares, turns pointer and wheel events into edits
// (begin edit at press, end edit at release) and offers each event, its
// sensitivity and its drag values to the feature mixins first. The views
// paint; this class paints nothing. Message thread only.

#include "UISliders/SliderMaths.h"

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include "math/mapping/PotardMapping.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
struct SParameterAttribute;
}

namespace Quarvin::JuceQuarvinLib::Sliders
{

// The settings every slider shares, read from its element.
struct ISliderAttribute
{
    enum DragDirection : int32_t
    {
        kVertical = 0,
        kHorizontal = 1,
    };

    int32_t mDragDirection = kVertical;
    MappingTools::PotardMappingVariant mMapping;
    int32_t mMappingPrecision = -1;
    int32_t mMappingPrecisionFinetune = -1;
    int32_t mAutomaticResetMs = -1;
    int32_t mDiscreteValueOffset = 0;
    bool mHoverAnimation = false;
    bool mHasOwnMapping = false;
    bool mHasOwnPrecision = false;
    bool mFineTune = true;
    float mSensitivity = 0.004f;
    float mFineSensitivity = 0.00025f;
    bool mFollowMouse = false;
    bool mReverse = false;
    bool mValueWrap = false;
    bool mUseWheel = false;
    bool mDiscreteWheel = false;
    bool mUnboundedDrag = true;
    bool mMoveInParent = false;
    bool mSliderTooltip = true;
    std::string mTooltipText;
    int32_t mDragReleasePos = static_cast<int32_t>(DragReleasePos::kClick);
};

// Reads the shared slider attributes of an element (and its predefined
// style) into the record. Throws CException for malformed values.
void ReadISliderAttributes(const xml_tools::Node* node, const SShared& shared, ISliderAttribute& record);

// Transparent white stands for a colour that is not set.
inline bool IsColourSet(juce::Colour colour)
{
    return colour.getARGB() != DeclarativeUI::kColourNotSet;
}

// over drawn on base; a transparent over leaves base exactly (JUCE's
// overlaidWith shifts it by a step).
inline juce::Colour Overlaid(juce::Colour base, juce::Colour over)
{
    return over.getAlpha() == 0 ? base : base.overlaidWith(over);
}

// Kinds of mouse events offered to the features.
enum FeatureMouseKind : int
{
    kFeatureDown = 0,
    kFeatureUp = 1,
    kFeatureDrag = 2,
    kFeatureDoubleClick = 3,
    kFeatureWheelDrag = 4,
    kFeatureMove = 5,
};

// What a drag step reaches before clamping, and whether to take a new anchor.
struct SDragDelta
{
    float value = -1.0f;
    bool reanchor = false;
};

class ISlider : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public ISliderAttribute
{
public:
    static constexpr const char* kXmlName = "slider";

    ISlider(const std::string& name, const ISliderAttribute& record,
            DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds);
    ~ISlider() override;

    // Binding -----------------------------------------------------------------
    void UpdateViewFromModel(uint32_t paramId) override;
    void SetGhostValue(uint32_t paramId, float value) override;
    std::string GetParamValueText(uint32_t paramId) override;
    // The value as the slider shows it, for the controller to add the unit to.
    std::string GetValueString(uint32_t paramId) override { return ISlider::GetParamValueText(paramId); }
    void GetDisplayedParamInfo(std::vector<DeclarativeUI::STooltipEntry>& entries) override;
    void OnParamIdChanged(int32_t index, uint32_t paramId) override;
    // The parameter at an index of the binding changed: the painted one
    // brings its mapping.
    void OnParameterValueChanged(std::size_t index, uint32_t paramId) override;
    virtual void SetParamIdxToPaint(std::size_t index);

    // Views -------------------------------------------------------------------
    // The thumb of a value: across the slider, placed along the drag axis.
    virtual juce::Rectangle<float> GetThumbBounds(int thumbSize, float value) const;
    virtual void RepaintValue(float oldValue, float newValue);
    // Two value ranges (each a low and a high value) that changed: the base
    // repaints the whole slider, views only what covers both.
    virtual void RepaintValueRanges(const float* rangeA, const float* rangeB);
    // Features draw value spans, regions and markers through the view.
    virtual void PaintValueSpan(juce::Graphics&, juce::Colour, juce::Colour, bool /*bipolar*/, float /*start*/,
                                float /*length*/)
    {
    }
    virtual void PaintValueRegion(juce::Graphics&, juce::Colour, juce::Colour, const bool /*flags*/[2],
                                  float /*from*/, float /*to*/)
    {
    }
    virtual void PaintValueMarker(juce::Graphics&, juce::Colour, juce::Colour, uint32_t /*paramId*/,
                                  float /*value*/)
    {
    }
    // A value range with its mean (a feedback trace); the base marks the mean.
    struct SZone
    {
        float min = -1.0f;
        float max = -1.0f;
        float mean = -1.0f;
        float minPos = 0.0f;
        float maxPos = 0.0f;
        bool operator==(const SZone&) const = default;
    };
    virtual void PaintZone(juce::Graphics& g, const SZone& zone, juce::Colour a, juce::Colour b, uint32_t paramId)
    {
        PaintValueMarker(g, a, b, paramId, zone.mean);
    }
    // A view reads its own attributes after construction.
    virtual void SetSpecificAttributes(const xml_tools::Node* node, const SShared& shared);
    // The composed slider reads its features' attributes here.
    virtual void SetFeatureAttributes(xml_tools::Node* node, const std::string& name, SShared& shared,
                                      SParameterAttribute& parameters);
    virtual bool IsValueIndicatorShown() const { return true; }

    // Feature hooks (answered by the composed slider) ---------------------------
    virtual bool HandleFeatureMouseEvent(int kind, const juce::MouseEvent& event, uint32_t& paramId);
    virtual bool HandleFeatureMouseWheel(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel,
                                         uint32_t& paramId);
    // 1000: no opinion; -1000: the slider's own sensitivity reversed.
    virtual float GetDragSensitivity(const juce::MouseEvent& event, uint32_t paramId);
    virtual SDragDelta ApplyDragDelta(uint32_t paramId, float value, float delta);
    // The write path: rounds, sends and announces; values in slider orientation.
    virtual float SetValueFromGui(uint32_t paramId, const MappingTools::PotardMappingVariant& mapping,
                                  bool finePrecision, float value);
    virtual bool IsHoverHighlighted() const;
    // The MIDI-learn overlay of a parameter's entry (the first entry when
    // none has the id), and the tint it asks for: transparent when none.
    MidiAssignable* OverlayOf(uint32_t paramId);
    juce::Colour LearnTint(uint32_t paramId);

    // Small members -------------------------------------------------------------
    // The parameter's normalized value in slider orientation.
    float GetNormalizedValue(uint32_t paramId);
    void SetNormalizedValue(float value);
    void SetEditGesture(uint32_t paramId, bool begin);
    // Begins the press's edit on a parameter unless it is already open, so a
    // feature writing at the press (a fader's jump) and the drag after it
    // are one gesture.
    void BeginPressEdit(uint32_t paramId);
    int32_t GetDragDirection() const { return mDragDirection; }
    bool IsHorizontal() const { return mDragDirection == kHorizontal; }
    void SetUnboundedDrag(bool value) { mUnboundedDrag = value; }
    // While another control paints over a row, the pressed slider stops
    // following the mouse; its drags only reach the listeners.
    void SetHandedOverDrag(bool on) { mHandedOverDrag = on; }
    bool IsHandedOverDrag() const { return mHandedOverDrag; }
    uint32_t GetParamIdToPaint() const;
    std::size_t GetParamIdxToPaint() const { return mParamIdxToPaint; }
    // The mapping used for a parameter: the slider's own, else the controller's.
    const MappingTools::PotardMappingVariant& MappingOf(uint32_t paramId);
    // Design lengths scale by this (1 before the reference height is known).
    float GetLengthScale() const { return LengthScale(getHeight(), mReferenceHeight); }
    float GetGhostValue() const { return mGhostValue; }
    float GetHoverAmount() const { return mHoverAmount; }
    bool IsDragging() const { return mIsDragging; }
    int32_t GetValueDisplayState() const { return mValueDisplayState; }
    void SetValueDisplayState(int32_t state) { mValueDisplayState = state; }
    uint32_t GetCurrentParamId() const { return mCurrentParamId; }
    float GetDisplayedValue() const { return mDisplayedValue; }
    int GetReferenceHeight() const { return mReferenceHeight; }

    // One drag step (also used by features that move other values).
    float MouseDrag(const juce::MouseEvent& event, uint32_t paramId, bool apply, bool restart, float value,
                    float sensitivity);
    float ComputeDragSensitivity(const juce::MouseEvent& event, uint32_t paramId);
    // Pixels moved since the drag anchor, positive toward the maximum.
    float DragPixels(const juce::MouseEvent& event) const;
    // Begins the edit on a parameter and anchors a drag at a value.
    void StartDrag(const juce::MouseEvent& event, uint32_t paramId, float value);

    // JUCE and smart component ----------------------------------------------------
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void UpdateAfterChildrenLoading() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;

protected:
    // Timers: the automatic reset and the hover fade.
    class TimerReset : public juce::Timer
    {
    public:
        explicit TimerReset(ISlider& owner) : mOwner(owner) {}
        void Start();
        void timerCallback() override;
        int32_t mDurationMs = 0;

    private:
        ISlider& mOwner;
        int32_t mStepsLeft = 0;
        float mStartValue = 0.0f;
    };
    class TimerHover : public juce::Timer
    {
    public:
        explicit TimerHover(ISlider& owner) : mOwner(owner) {}
        void Fade(bool fadeIn);
        void timerCallback() override;

    private:
        ISlider& mOwner;
        bool mFadeIn = false;
    };

    void MoveInParent(float value);
    float AxisLocal(const juce::MouseEvent& event) const;
    float AxisScreen(const juce::MouseEvent& event) const;
    void ReleasePointer(const juce::MouseEvent& event);
    bool AssignModeBlocks(uint32_t paramId);

    bool mHandedOverDrag = false;
    float mGuiOldValueNormalized = 0.0f;
    uint32_t mDragParamId = kNoParam;
    float mAnchorSensitivity = 0.0f;
    float mAnchorScreenPos = 0.0f;
    float mAnchorLocalPos = 0.0f;
    bool mRelativeDrag = false;
    float mWheelOffset = 0.0f;
    int mFeatureDragKind = kFeatureDrag;
    float mGhostValue = -1.0f;
    float mFineRemainder = 0.0f;
    TimerReset mResetTimer{*this};
    TimerHover mHoverTimer{*this};
    float mHoverAmount = 0.0f;
    bool mIsDragging = false;
    int mReferenceHeight = 0;
    std::size_t mParamIdxToPaint = 0;
    float mDisplayedValue = -1.0f;
    int32_t mValueDisplayState = 0;
    uint32_t mCurrentParamId = kNoParam;
    uint32_t mPressEditId = kNoParam;
    std::unique_ptr<boost::signals2::signal<void(double, double)>> mValueScaledChanged;
    std::unique_ptr<boost::signals2::signal<void(int)>> mMouseWheelMove;
};

}  // namespace Quarvin::JuceQuarvinLib::Sliders
