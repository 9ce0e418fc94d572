#pragma once
// The text view: the painted parameter's value as the component's text
// (value text with unit, item name, a text for an exact value, or the
// normalized value), with an arrow glyph, a span bar, a second value's text,
// and typed entry: a press arms the keyboard, a digit opens an editor over
// the text, return commits, escape or a press elsewhere cancels.

#include "UISliders/ISlider.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Sliders
{

// Characters of a typed number, and of an item text that counts as a number.
inline constexpr const char* kNumberCharacters = "-0.123456789";

// "value;text" of a "text-for-value" attribute; throws naming the slider.
std::pair<std::string, std::string> SplitTextForValue(const std::string& text, const std::string& sliderName);

// Whether every item is a number, and their order (0 none, 1 increasing, 2 decreasing).
struct SItemAnalysis
{
    bool numeric = false;
    int32_t order = 0;
};
SItemAnalysis AnalyseItems(const std::vector<std::string>& items);
// A typed text as a number: the leading number, 0 without one.
float TypedNumber(const std::string& text);
// The position of a number typed for a continuous parameter.
float TypedContinuousPosition(const MappingTools::PotardMappingVariant& mapping, float typed);
// The item a number chooses among numeric items; none when unordered items
// hold no equal number.
std::optional<int32_t> TypedItemIndex(const std::vector<std::string>& items, int32_t order, float typed);

class TextSlider : public ISlider, public juce::TextEditor::Listener
{
public:
    static constexpr const char* kXmlName = "textslider";

    TextSlider(const std::string& name, const ISliderAttribute& record,
               DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids);
    ~TextSlider() override;

    void SetSpecificAttributes(const xml_tools::Node* node, const SShared& shared) override;
    void UpdateAfterChildrenLoading() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void SetParamIdxToPaint(std::size_t index) override;
    void PaintValueSpan(juce::Graphics& g, juce::Colour a, juce::Colour b, bool mirrored, float start,
                        float length) override;
    void PaintValueMarker(juce::Graphics& g, juce::Colour a, juce::Colour b, uint32_t paramId, float value) override;
    bool HandleFeatureMouseEvent(int kind, const juce::MouseEvent& event, uint32_t& paramId) override;

    // The text rule of composed sliders: a press no feature took arms typing.
    void ArmKeyboardEntry(const juce::MouseEvent& event);
    void CloseEditor();
    // The text the slider shows for its painted parameter.
    std::string ValueText(uint32_t paramId);

    bool keyPressed(const juce::KeyPress& key) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void mouseMagnify(const juce::MouseEvent& event, float scale) override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void enablementChanged() override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;

    juce::TextEditor* GetTextEditor() const { return mTextEditor.get(); }
    bool IsKeyboardArmed() const { return mKeyboardArmed; }
    bool IsEditing() const { return mEditing; }
    const SItemAnalysis& GetItemAnalysis() const { return mItems; }

    bool mDisplayTooltip = false;
    bool mDisplayMapping = true;
    bool mDisplayUnit = false;
    bool mAdaptPrecision = false;
    int32_t mPrecisionDisplayed = 3;
    std::map<float, std::string> mTextForValue;
    float mSpanHeight = 0.2f;
    bool mValueMarker = false;
    bool mDisplayArrows = false;
    juce::Colour mArrowsColour{0u};
    juce::Font mArrowsFont;
    std::string mArrowIcon;
    float mArrowsSize = -1.0f;

private:
    void AnalyseItemList();
    void NarrowTextForArrows();
    float ArrowsBoxSize();
    bool FromSlider(const juce::MouseEvent& event) const { return event.eventComponent == this; }
    std::string ItemText(DeclarativeUI::IParameterController& controller);

    std::vector<DeclarativeUI::STooltipEntry> mTooltipEntries;
    std::unique_ptr<juce::TextEditor> mTextEditor;
    bool mEditing = false;
    bool mKeyboardArmed = false;
    SItemAnalysis mItems;
};

}  // namespace Quarvin::JuceQuarvinLib::Sliders
