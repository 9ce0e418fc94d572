#pragma once
// The feature mixins of composed sliders. A mixin holds its own settings,
// reaches its slider through GetSlider and has only the hooks it needs,
// plain members called by the composed slider in tag order:
//   Paint(g), OnParamChanged(id), FillTooltipEntries(entries),
//   HandleMouseEvent(kind, event, id&) (bool when it can consume),
//   HandleMouseWheel(event, wheel, id&), GetDragSensitivity(event, id)
//   (1000: no opinion), ApplyDragDelta(id, value, delta) (value -1: no
//   opinion), and WithFader's HitTest(x, y).
// Set-up: static AddAttributesToMap(map) and SetAttributes(node, name,
// shared, parameters), called once by the factory.

#include "UISliders/FeatureTags.h"
#include "UISliders/ISlider.h"
#include "UISliders/MagnetZones.h"
#include "DeclarativeUI/ModulationManagerDest.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>
#include <string>

namespace Quarvin::JuceQuarvinLib::Sliders
{

class SliderFeature
{
public:
    virtual ~SliderFeature() = default;
    virtual ISlider* GetSlider() = 0;
    virtual const ISlider* GetSlider() const = 0;
};

// The mixin of the tag without features: no data, no attributes, no hooks.
class WithNoFeature : public SliderFeature
{
public:
    static void AddAttributesToMap(DeclarativeUI::AttributesMap&) {}
    void SetAttributes(xml_tools::Node*, const std::string&, SShared&, SParameterAttribute&) {}
};

// A fader handle drawn at the value: an image or a shape with glow, inner
// shadow, border and text; a click beside it jumps the value to the pointer.
class WithFader : public SliderFeature
{
public:
    enum SShape : int32_t
    {
        kRectangle = 0,
        kCircle = 1,
        kMoustacheBox = 2,
    };
    static constexpr const char* kImageKey = "fader-image";

    // "rectangle", "circle", "moustache-box"; throws naming the slider otherwise.
    static SShape ParseShape(const std::string& text, const std::string& sliderName);
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    void SetAttributes(xml_tools::Node* node, const std::string& name, SShared& shared,
                       SParameterAttribute& parameters);

    void Paint(juce::Graphics& g);
    void HandleMouseEvent(int kind, const juce::MouseEvent& event, uint32_t& paramId);
    float GetDragSensitivity(const juce::MouseEvent& event, uint32_t paramId);
    bool HitTest(int x, int y) const;
    bool IsHitTestEnabled() const { return mEnableHitTest; }

    // The handle at the painted value, without the hover factor.
    juce::Rectangle<float> HandleBounds() const;
    bool HasImage() const;

    SShape mShape = kRectangle;
    float mSize = 0.0f;
    float mHoverSizeRatio = 1.0f;
    float mMoustacheBoxExternalSize = 0.0f;
    juce::Colour mColour{0x00000000u};
    juce::Colour mBorderColour{0x00000000u};
    bool mGlow = false;
    float mGlowSize = 17.0f;
    float mInnerShadowRadius = 0.0f;
    float mCornersSize = 0.0f;
    float mBorderThickness = 0.0f;
    bool mJumpToMouse = true;
    bool mWithText = false;
    bool mEnableHitTest = false;

private:
    float PaintedValue() const;
    juce::Path ShapePath(juce::Rectangle<float> handle, float scale) const;
};

// The step a discretised drag reaches: the display range cut into steps - 1
// equal parts anchored at display value 0; a range without width or fewer
// than two steps leaves value + delta.
SDragDelta DiscretizedDrag(const MappingTools::PotardMappingVariant& mapping, int32_t steps, float value, float delta);

// The drag sensitivity a value maps to; with bipolar, by its distance from
// the default on each side (a default at an end of the range counts as no
// distance there).
float MappedDragSensitivity(const MappingTools::PotardMappingVariant& mapping, bool bipolar, bool hasDefault,
                        float defaultValue, float value, bool fine);

// A drag in equal steps of the painted parameter's display range.
class WithDiscretization : public SliderFeature
{
public:
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    void SetAttributes(xml_tools::Node* node, const std::string& name, SShared& shared,
                       SParameterAttribute& parameters);
    SDragDelta ApplyDragDelta(uint32_t paramId, float value, float delta);

    int32_t mNbSteps = -1;
};

// A drag sensitivity that follows the value through a mapping.
class WithMappedSensitivity : public SliderFeature
{
public:
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    void SetAttributes(xml_tools::Node* node, const std::string& name, SShared& shared,
                       SParameterAttribute& parameters);
    float GetDragSensitivity(const juce::MouseEvent& event, uint32_t paramId);

    bool mBipolar = false;
    MappingTools::PotardMappingVariant mSensitivityMapping;
};

// A double-click sets a value given in the element instead of the default.
class WithCustomResetValue : public SliderFeature
{
public:
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    void SetAttributes(xml_tools::Node* node, const std::string& name, SShared& shared,
                       SParameterAttribute& parameters);
    bool HandleMouseEvent(int kind, const juce::MouseEvent& event, uint32_t& paramId);

    float mCustomResetValue = 0.5f;
    bool mUseCustomReset = true;
};

// The stretch from the value to the ghost value the parameter side reports.
class WithGhost : public SliderFeature
{
public:
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    void SetAttributes(xml_tools::Node* node, const std::string& name, SShared& shared,
                       SParameterAttribute& parameters);
    void Paint(juce::Graphics& g);

    juce::Colour mGhostColour{0x3FFFFFFFu};
};

// The position of a title among the multi-param titles; -1 when absent.
int32_t ParamTitleIndex(const SParameterAttribute& parameters, const std::string& title);

// When a drag ends, its value is copied to the "secondary" parameter: that
// parameter changes once per gesture.
class WithNotifyOnMouseUp : public SliderFeature
{
public:
    static void AddAttributesToMap(DeclarativeUI::AttributesMap&) {}
    void SetAttributes(xml_tools::Node* node, const std::string& name, SShared& shared,
                       SParameterAttribute& parameters);
    bool HandleMouseEvent(int kind, const juce::MouseEvent& event, uint32_t& paramId);

    int32_t mNotifyIndex = -1;
};

// The "mouse-down-param" parameter is 1 while the button is down on the slider.
class WithMouseDownParam : public SliderFeature
{
public:
    static void AddAttributesToMap(DeclarativeUI::AttributesMap&) {}
    void SetAttributes(xml_tools::Node* node, const std::string& name, SShared& shared,
                       SParameterAttribute& parameters);
    void HandleMouseEvent(int kind, const juce::MouseEvent& event, uint32_t& paramId);

    int32_t mMouseDownIndex = -1;
};

// A drag bounded by the "constrain-upper" and "constrain-lower" parameters,
// each kept at a margin.
class WithParamConstrainer : public SliderFeature
{
public:
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    void SetAttributes(xml_tools::Node* node, const std::string& name, SShared& shared,
                       SParameterAttribute& parameters);
    void OnParamChanged(uint32_t paramId);
    SDragDelta ApplyDragDelta(uint32_t paramId, float value, float delta);

    float mUpperMargin = 0.0f;
    float mLowerMargin = 0.0f;
    int32_t mUpperIndex = -1;
    int32_t mLowerIndex = -1;
    float mUpperBound = 1.0f;
    float mLowerBound = 0.0f;

private:
    uint32_t IdAt(int32_t index) const;
};

// Covers the slider with a colour while its value is the default.
class WithHideOnDefaultValue : public SliderFeature
{
public:
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    void SetAttributes(xml_tools::Node* node, const std::string& name, SShared& shared,
                       SParameterAttribute& parameters);
    void Paint(juce::Graphics& g);

    juce::Colour mHiddingColour{0xFF555555u};
};

// The background grows more opaque the further the value is from an origin.
class WithVaryingColor : public SliderFeature
{
public:
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    void SetAttributes(xml_tools::Node* node, const std::string& name, SShared& shared,
                       SParameterAttribute& parameters);
    void OnParamChanged(uint32_t paramId);

    float mAlphaOrigin = 0.5f;
    float mMinAlpha = 0.5f;
    float mMaxAlpha = 1.0f;
    float mAlphaRange = 1.0f;
};

// The background alpha of a value (0..1).
float VaryingAlpha(float value, float origin, float minAlpha, float maxAlpha, float range);

// A second parameter on the slider, edited with shift, ctrl or the right
// button held at the press, optionally shown beside the main one.
class WithSecondaryParam : public SliderFeature
{
public:
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    void SetAttributes(xml_tools::Node* node, const std::string& name, SShared& shared,
                       SParameterAttribute& parameters);
    void OnParamChanged(uint32_t paramId);
    void Paint(juce::Graphics& g);
    void HandleMouseEvent(int kind, const juce::MouseEvent& event, uint32_t& paramId);
    void FillTooltipEntries(std::vector<DeclarativeUI::STooltipEntry>& entries);
    float GetDragSensitivity(const juce::MouseEvent& event, uint32_t paramId);

    juce::Colour mSecondaryColour{0xFFFFFFFFu};
    bool mShowBothParams = false;
    bool mHideSecondaryTooltip = false;
    int32_t mSecondaryIndex = 0;
    bool mEditingSecondary = false;
    float mShownSecondaryValue = -1.0f;

private:
    uint32_t SecondaryId() const { return GetSlider()->GetParamIdFromIdx(mSecondaryIndex); }
};

// Magnet zones over the travel: the drag moves a hidden position that the
// zones map to values; the wheel jumps between zones; a zone's tooltip
// expression replaces the standard tooltip.
class WithMagnetism : public SliderFeature
{
public:
    static void AddAttributesToMap(DeclarativeUI::AttributesMap&) {}
    void SetAttributes(xml_tools::Node* node, const std::string& name, SShared& shared,
                       SParameterAttribute& parameters);
    bool HandleMouseEvent(int kind, const juce::MouseEvent& event, uint32_t& paramId);
    SDragDelta ApplyDragDelta(uint32_t paramId, float value, float delta);
    bool HandleMouseWheel(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel, uint32_t& paramId);
    void FillTooltipEntries(std::vector<DeclarativeUI::STooltipEntry>& entries);

    MagnetZones mZones;
    bool mAtDragStart = false;
    bool mLeftDragStart = false;
    float mMouseDownValue = -1.0f;
};

// A switch at one end of the travel: pushing beyond the end turns the
// "Switch" parameter on, pulling back turns it off.
class WithSwitch : public SliderFeature
{
public:
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    void SetAttributes(xml_tools::Node* node, const std::string& name, SShared& shared,
                       SParameterAttribute& parameters);
    bool HandleMouseEvent(int kind, const juce::MouseEvent& event, uint32_t& paramId);
    bool HandleMouseWheel(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel, uint32_t& paramId);
    void OnParamChanged(uint32_t paramId);
    void FillTooltipEntries(std::vector<DeclarativeUI::STooltipEntry>& entries);
    void Paint(juce::Graphics& g);

    bool mOn = false;
    bool mSwitchOnMin = true;
    float mOnState = 1.0f;
    float mOffState = 0.0f;
    std::string mTooltipOn;
    std::string mTooltipOff;
    float mSensitivity = 0.0f;
    int32_t mSwitchParamIndex = -1;
    float mAnchor = 0.0f;

private:
    uint32_t SwitchId() const { return GetSlider()->GetParamIdFromIdx(mSwitchParamIndex); }
    float End() const { return mSwitchOnMin ? 0.0f : 1.0f; }
    void Toggle(bool on, float anchor);
};

// The range of a feedback history: extremes with their positions in a window
// of historySize slots (newest at 1) and the mean of the newest smoothWindow
// samples (all when 0); mirrored values when reversed.
ISlider::SZone AnalyseFeedback(const std::vector<float>& history, std::size_t historySize, uint32_t smoothWindow,
                               bool reverse);

// A value reported by the "feedback" parameter: a marker, or for a data
// parameter a rolling history of samples drawn as a range.
class WithFeedback : public SliderFeature
{
public:
    enum FeedbackDataType : int32_t
    {
        kFloat = 0,
        kByte = 1,
    };
    static FeedbackDataType ParseDataType(const std::string& text, const std::string& sliderName);
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    void SetAttributes(xml_tools::Node* node, const std::string& name, SShared& shared,
                       SParameterAttribute& parameters);
    void OnParamChanged(uint32_t paramId);
    void Paint(juce::Graphics& g);
    void ShowHide(bool show);

    bool mReverse = false;
    bool mHideMainParam = false;
    uint32_t mSmoothWindow = 0;
    bool mOverModulation = false;
    int32_t mDataType = kFloat;
    uint64_t mDataOffset = 0;
    uint64_t mCurrentDataOffset = 0;
    uint64_t mDataSize = 0;
    uint64_t mHistorySize = 0;
    juce::Colour mColour{0xFFFF0000u};
    bool mVisible = true;
    int32_t mFeedbackIndex = -1;
    int32_t mAssignedIndex = -1;
    ISlider::SZone mStats;
    std::vector<float> mHistory;

private:
    std::vector<float> WindowSamples() const;
};

// The depth a bipolar amount value stands for: -1..1, 0 at 0.5.
float ModulationDepth(float amount, bool modReverse);
// One drag step of a modulation amount from anchor v by delta d, with the
// main value m: the amount sticks at the centre and where the span reaches
// 0 or 1 until the drag has gone deadZone beyond, and re-anchors on leaving.
SDragDelta ModulationDragStep(float v, float d, float deadZone, float m);
// An amount's value text with its sign flipped ("-0.3" <-> "0.3", "0" kept).
std::string FlipAmountSign(const std::string& text);

// A slider that shows and edits the amount of modulation from the selected
// source as a span starting at its value, while the modulation manager has
// it in assign mode; outside it, a feedback display.
class WithModulationDisplay : public WithFeedback, public ModulationManagerDest
{
public:
    static constexpr float kNeutralAmount = 0.5f;
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    void SetAttributes(xml_tools::Node* node, const std::string& name, SShared& shared,
                       SParameterAttribute& parameters);
    void OnParamChanged(uint32_t paramId);
    void Paint(juce::Graphics& g);
    void HandleMouseEvent(int kind, const juce::MouseEvent& event, uint32_t& paramId);
    void FillTooltipEntries(std::vector<DeclarativeUI::STooltipEntry>& entries);
    float GetDragSensitivity(const juce::MouseEvent& event, uint32_t paramId);
    SDragDelta ApplyDragDelta(uint32_t paramId, float value, float delta);

    int32_t GetAmountParamIdx() override { return mAmountIndex; }
    int32_t GetActivatedParamIdx() override { return mActivatedIndex; }
    int32_t GetAssignedParamIdx() override { return mAssignedIndex; }
    void SetDestIndex(std::size_t index) override;
    float GetNeutralAmount() override { return kNeutralAmount; }
    void SetAssignMode(bool on) override;

    bool IsAssignMode() const { return mAssignMode; }
    bool IsAmountBipolar() const { return mAmountBipolar; }
    // The depth of the amount parameter (mod-reverse applied).
    float Depth();
    bool IsAmountActive();

    juce::Colour mModColour{0xFFE88723u};
    juce::Colour mModInactiveColour{0xFFA0A0A0u};
    juce::Colour mModNoAmountColour{0xFFA0A0A0u};
    juce::Colour mModHoverColour{0x00FFFFFFu};
    uint32_t mAmountClickModifiers = 0;
    uint32_t mBaseClickModifiers = 1;
    bool mModReverse = false;
    bool mShowEmptyAmount = false;
    bool mUseDestIndexAsFeedbackOffset = false;
    float mRangeMultiplier = 1.0f;
    float mDeadZone = 0.075f;
    int32_t mAmountIndex = -1;
    int32_t mActivatedIndex = -1;
    bool mAssignMode = false;
    bool mAmountBipolar = false;
    bool mAssignAlwaysOn = false;

private:
    uint32_t AmountId() const
    {
        return mAmountIndex < 0 ? DeclarativeUI::IViewControlled::kNoParam : GetSlider()->GetParamIdFromIdx(mAmountIndex);
    }
    void UpdateDisplayState();
    void SendHasModulation(bool has);
    std::unique_ptr<boost::signals2::signal<void(int)>> mHasModulationSignal;
};

// The region stored in 8 bytes (minimum, maximum); (-1, -1) for none, and
// for data that is too short or not finite (it comes from presets and state).
std::pair<float, float> ReadRegion(const std::vector<uint8_t>& bytes);
// The region a new highlight gets at a value.
std::pair<float, float> DefaultRegion(float value);
// A double click on a region starts it at the value, or at the top when too close to it.
std::pair<float, float> DoubleClickRegion(float value);
// An edge dragged to t, the other edge kept at least 0.05 away.
std::pair<float, float> MoveRegionEdge(std::pair<float, float> region, bool minEdge, float t);

// The interface of a slider whose highlighted region other widgets reach.
class Highlightable
{
public:
    virtual ~Highlightable() = default;
    virtual uint32_t GetHighlightParamId() = 0;
    virtual void AddHighlight() = 0;
    virtual void RemoveHighlight() = 0;
};

// A highlighted range of values stored in an 8-byte data parameter, created,
// edited by its edges and removed with the mouse or from other widgets.
class WithHighlightedRegion : public SliderFeature, public Highlightable
{
public:
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    void SetAttributes(xml_tools::Node* node, const std::string& name, SShared& shared,
                       SParameterAttribute& parameters);
    void OnParamChanged(uint32_t paramId);
    void Paint(juce::Graphics& g);
    bool HandleMouseEvent(int kind, const juce::MouseEvent& event, uint32_t& paramId);

    uint32_t GetHighlightParamId() override;
    void AddHighlight() override;
    void RemoveHighlight() override;

    bool IsEditable();
    bool IsShown();
    bool IsHovered();

    juce::Colour mHighlightColour{0xFFFFFF00u};
    bool mEditRange = true;
    int32_t mRegionIndex = -1;
    int32_t mOnIndex = -1;
    int32_t mEditIndex = -1;
    int32_t mHoverIndex = -1;
    float mRegionMin = -1.0f;
    float mRegionMax = -1.0f;
    bool mDragMinEdge = false;
    bool mHasHighlight = false;

private:
    bool HasRegion() const { return !(mRegionMin == -1.0f && mRegionMax == -1.0f); }
    float ValueAt(int32_t index);
    void WriteRegion(std::pair<float, float> region);
    void SendHasHighlight(bool has);
    // A bool signal of the int kind: int slots get 1 or 0.
    std::unique_ptr<boost::signals2::signal<void(bool)>> mHasHighlightSignal;
};

template <>
inline constexpr bool kFeatureBuilt<WithHighlightedRegion> = true;
template <>
inline constexpr bool kFeatureBuilt<WithFeedback> = true;
template <>
inline constexpr bool kFeatureBuilt<WithModulationDisplay> = true;
template <>
inline constexpr bool kFeatureBuilt<WithSwitch> = true;
template <>
inline constexpr bool kFeatureBuilt<WithMagnetism> = true;
template <>
inline constexpr bool kFeatureBuilt<WithSecondaryParam> = true;
template <>
inline constexpr bool kFeatureBuilt<WithParamConstrainer> = true;
template <>
inline constexpr bool kFeatureBuilt<WithHideOnDefaultValue> = true;
template <>
inline constexpr bool kFeatureBuilt<WithVaryingColor> = true;
template <>
inline constexpr bool kFeatureBuilt<WithNotifyOnMouseUp> = true;
template <>
inline constexpr bool kFeatureBuilt<WithMouseDownParam> = true;
template <>
inline constexpr bool kFeatureBuilt<WithGhost> = true;
template <>
inline constexpr bool kFeatureBuilt<WithDiscretization> = true;
template <>
inline constexpr bool kFeatureBuilt<WithMappedSensitivity> = true;
template <>
inline constexpr bool kFeatureBuilt<WithCustomResetValue> = true;

}  // namespace Quarvin::JuceQuarvinLib::Sliders
