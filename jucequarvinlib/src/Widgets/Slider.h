#pragma once
// The classic slider: knobs from image strips, faders, bars, a draggable
// value text and a draggable icon, bound to one parameter (or a list of them)
// through its parameter controllers. Message thread only.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "math/mapping/PotardMapping.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

struct SSliderAttribute
{
    std::string image;
    int imageCount = 0;
    int style = 0;
    bool mappingGiven = false;
    // "mapping": the curve between the bounds, as a mapping tag.
    std::string mappingName = "linear";
    float mappingMin = 0.0f;
    float mappingMax = 1.0f;
    int mappingPrecision = -1;
    int mappingFinePrecision = -1;
    int automaticResetMs = -1;
    int faderCursorSize = 0;
    bool reverse = false;
    int discreteValueOffset = 0;
    float origin = 0.0f;
    bool fineTune = true;
    bool followMouse = false;
    bool unboundedDrag = true;
    bool circular = false;
    bool showGhost = false;
    float innerWidth = 1.0f;
    int shift = 0;
    int croppingMin = 0;
    int croppingMax = 0;
};

// The inline editor's colours and whether double click types a value.
struct SSliderEditorAttribute
{
    uint32_t focusedBackground = DeclarativeUI::kColourNotSet;
    uint32_t focusedBorder = DeclarativeUI::kColourNotSet;
    bool typeValue = false;
};

// The steps of the glide back to the reset value after a release.
namespace SliderGlide
{
// Steps of about 10 ms in a glide of that length.
int StepCount(int durationMs);
// The value of the step with stepsLeft steps to go (stepsLeft 1 gives reset).
float StepValue(int stepsLeft, int stepCount, float from, float reset);
// Milliseconds to the first step, and to the step after the one with stepsLeft to go.
int FirstInterval(int durationMs);
int NextInterval(int durationMs, int stepsLeft);
}  // namespace SliderGlide

class Slider : public DeclarativeUI::SmartComponent,
               public DeclarativeUI::IViewControlled,
               public juce::TextEditor::Listener
{
public:
    enum Style : int
    {
        kRotaryKnob = 0,
        kVerticalFader = 1,
        kVerticalBar = 2,
        kVerticalFaderAndBar = 3,
        kHorizontalFader = 4,
        kHorizontalBar = 5,
        kHorizontalFaderAndBar = 6,
        kDraggableText = 7,
        kDraggableIcon = 8,
    };
    static constexpr float kFineSensitivity = 4000.0f;
    static constexpr float kSensitivity = 250.0f;

    Slider(const std::string& name, const SSliderAttribute& record, DeclarativeUI::IParameterControllerGenerator* generator,
           uint32_t paramId);
    Slider(const std::string& name, const SSliderAttribute& record, DeclarativeUI::IParameterControllerGenerator* generator,
           const std::vector<uint32_t>& paramIds);
    ~Slider() override;

    // The XML factory of "knob" and "fader".
    static SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    static SSliderAttribute GetSliderAttribute(xml_tools::Node* node, SShared& shared);

    // Pure rules, shared with the double slider and the tests.
    // The style of a "style" text; unknown texts (and "kRotaryKnob") give 0.
    static int ParseStyle(const std::string& text, bool& known);
    // The frame count ending an image name ("dial_64.png" -> 64), or -1.
    static int ImageCountFromName(const std::string& name);
    // The 1-based frame of a position in a strip of count frames.
    static int FrameForPosition(int count, float position);
    // A normalized value seen through the discrete steps (n values) and reverse.
    static float PositionOf(float value, int discreteSteps, bool reverse);
    // The position a drag reaches, before clamping; steps of -1 mean none.
    static float DragTarget(float dragPosition, float delta, int discretizationSteps, bool circular, bool& moved);
    // The position one wheel notch reaches: a value of a discrete
    // parameter, else 2 % (0.2 % when fine), clamped; a still wheel moves nothing.
    static float WheelTarget(float position, float wheelDeltaY, bool reversedWheel, bool fine, int discreteSteps);
    static constexpr float kWheelStep = 0.02f;
    static constexpr float kFineWheelStep = 0.002f;
    static bool IsHorizontal(int style) { return style >= kHorizontalFader && style <= kHorizontalFaderAndBar; }

    void UpdateViewFromModel(uint32_t paramId) override;
    void SetGhostValue(uint32_t paramId, float value) override;
    virtual void SetValueFromGui(float position);
    virtual float GetDragSensitivity(const juce::MouseEvent& event);
    // The value as the slider writes it in its text style and its editor, unit included.
    std::string GetValueText(int32_t index);
    // The value as this slider displays it: its mapping and precisions, or
    // the step number of a discrete slider; no unit.
    std::string GetValueString(uint32_t paramId) override;
    void SetEditGesture(bool open);
    // The bound parameter is one the engine writes: the mouse edits nothing.
    bool IsReadOnly();
    // The value typed in the inline editor: a normalized position, or
    // nothing when the text is no number.
    bool PositionFromText(const std::string& text, float& position);
    // The inline editor of the draggable text (null for other styles).
    juce::TextEditor* GetTextEditor() { return mTextEditor.get(); }
    void SetEditorAttributes(const SSliderEditorAttribute& attributes);
    void OpenTextEditor();
    void CloseTextEditor();

    // The right-click menu: what the parameter allows of MIDI learn, reset
    // and typing a value.
    enum ContextMenuItem
    {
        kMenuMidiLearn = 1,
        kMenuReset = 2,
        kMenuTypeValue = 3,
    };
    juce::PopupMenu CreateContextMenu();
    void RunContextMenuItem(int item);

    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;
    void inputAttemptWhenModal() override;
    void UpdateLayout() override;

    float GetPosition();
    int GetCurrentFrame() const { return mCurrentFrame; }
    int GetStyle() const { return mStyle; }
    int GetImageCount() const { return mImageCount; }
    // The knob's image or strip, for copies that draw it at another value.
    const std::string& GetStripImageName() const { return mImageName; }
    int GetDiscreteSteps() const { return mDiscreteSteps; }
    bool IsEditOpen() const { return mEditOpen; }
    bool IsFineMode() const { return mFineMode; }
    // The fader cursor's rectangle for an image of that size at a position.
    juce::Rectangle<int> GetFaderCursorBounds(int imageWidth, int imageHeight, float position) const;
    // Loads the image or strip of the "image" key; false when it is missing.
    bool LoadImages();
    // One frame of the strip (1 to the frame count) from the image manager,
    // or a null image when it is not on disk.
    const juce::Image& FrameImage(int frame);

    bool mDragDisabled = false;
    bool mUnboundedMouse = true;
    int mDiscretizationSteps = -1;
    bool mDragged = false;
    // The press chose this control in an assignment (a macro's destination,
    // MIDI learn): it edits nothing until the release.
    bool mPressTaken = false;

    // JUCE
    void paint(juce::Graphics& g) override;
    bool hitTest(int x, int y) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void UpdateAfterChildrenLoading() override;

    bool RegisterSignalImpl(const std::string& name) override;

protected:
    void Init(const SSliderAttribute& record);
    void RefreshDiscreteSteps();
    // True when a frame of the strip was drawn: the veils then take its shape.
    bool PaintFrameOrBar(juce::Graphics& g, float position);
    bool PaintFader(juce::Graphics& g, float position);
    // A ghost value to show besides the value at that position (faders and bars).
    bool HasGhost(float position) const;
    // Where the pointer goes back to after an unbounded drag: on the value.
    juce::Point<int> GetCursorRestorePoint(float position) const;
    static juce::Colour GhostColour(juce::Colour foreground);
    // "hover-color" over the shape of an image, while the pointer is on the slider.
    void PaintHoverShape(juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area);
    juce::Colour ColourOr(uint32_t colour, juce::Colour fallback) const;
    float DisplayValue(float position) const;
    float PositionOfDisplayValue(float value) const;
    // The displayed value at the fine precision less the value at the coarse one.
    float PrecisionRemainder(float position) const;
    // The position of what the display shows for p: drags land on shown values.
    float RoundToPrecision(float position) const;
    // The same for a slider position, reversed or not.
    float RoundedDragPosition(float position) const;
    float ParamValue();
    // Fills the shape just drawn with the MIDI-learn colour.
    void PaintMidiOverlay(juce::Graphics& g, float position);

    int mStyle = kRotaryKnob;
    int mImageCount = 0;
    int mDiscreteSteps = -1;
    float mDragPosition = 0.0f;
    float mLastMouseX = 0.0f;
    float mLastMouseY = 0.0f;
    bool mReverse = false;
    bool mCircular = false;
    int mFaderCursorSize = 0;
    bool mFineMode = false;
    bool mFineTune = true;
    bool mFollowMouse = false;
    int mDiscreteValueOffset = 0;
    float mOrigin = 0.0f;
    int mCurrentFrame = 1;
    int mCroppingMin = 0;
    int mCroppingMax = 0;
    bool mShowGhost = false;
    float mGhostValue = -1.0f;
    int mGhostFrame = 1;
    float mInnerWidth = 1.0f;
    int mShift = 0;
    int mReferenceHeight = 0;
    bool mEditOpen = false;
    // The parameter's curve, range and display precisions, or the XML's.
    MappingTools::PotardMappingVariant mMapping;
    bool mMappingGiven = false;
    bool mPrecisionGiven = false;
    // The fine digits a value had when the drag began, kept by coarse moves.
    float mPrecisionRemainder = 0.0f;
    std::string mImageName;
    juce::Image mSingleImage;
    int mStripFrames = 0;  // the frame count when the image loaded as a strip
    std::vector<int> mMissingFrames;
    uint32_t mMissingReload = 0;
    std::unique_ptr<boost::signals2::signal<void(double, double)>> mValueScaledChanged;
    std::unique_ptr<juce::TextEditor> mTextEditor;
    SSliderEditorAttribute mEditorAttributes;

private:
    // Glides back to the reset value after a release.
    class TimerReset : public juce::Timer
    {
    public:
        explicit TimerReset(Slider& owner) : mOwner(owner) {}
        void Start(int resetMs, float from);
        void timerCallback() override;
        int mResetMs = 0;

    private:
        Slider& mOwner;
        int mRemaining = 0;
        int mTicks = 0;
        float mFrom = 0.0f;
    };
    TimerReset mResetTimer{*this};
};

}  // namespace Quarvin::JuceQuarvinLib
