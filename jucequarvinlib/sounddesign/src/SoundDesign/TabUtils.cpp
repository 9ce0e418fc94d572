/*
 * Turns the page's inputs into calls on the controller. A press lands in buttonClicked, which
 * copies what the widgets hold and either hands StartTask a lambda built from those copies or, for
 * check, reset and macros, calls the controller directly. The text of the operator box steers the
 * get/set row: comboBoxChanged switches the caption and the input filter by it, StartGetOrSet
 * picks the operation by it, so both must agree on which operators set. The page observes the
 * controller from the end of its constructor until its destructor starts.
 */
#include "SoundDesign/TabUtils.h"

#include "CLog.h"
#include "Preset/PresetTables.h"
#include "SoundDesign/BulkPresetOperations.h"
#include "SoundDesign/InfoBarModel.h"

#include <charconv>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

namespace
{
// No sign and no exponent: a value to compare with is a plain decimal such as 0.75.
constexpr const char* kValueCharacters = "0123456789.";

// The button does not own the look it is given, so the destructor has to take it off again.
void Green(juce::TextButton& button, juce::LookAndFeel& look)
{
    button.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF008000));
    button.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    button.setLookAndFeel(&look);
}

// Matches the texts the constructor puts in the operator box. What is not listed falls through to
// NotEqual, which is how "!=" gets there; "=" and "New" do not arrive, because StartGetOrSet
// returns for them earlier.
int ComparisonOf(const juce::String& text)
{
    if (text == "==")
        return Equal;
    if (text == ">=")
        return GreaterOrEqual;
    if (text == "<=")
        return LessOrEqual;
    if (text == ">")
        return Greater;
    if (text == "<")
        return Less;
    return NotEqual;
}
}  // namespace

// Gives nothing for an instrument that is no effect, has no table entry or has its variations
// listed separately. An entry without names still gives an empty vector, which counts as a value,
// so the row would be built with an empty box.
std::optional<std::vector<std::string>> TabUtils::HiddenVariationsOf(int32_t instrumentId)
{
    if (!IsEffectInstrument(instrumentId))
        return std::nullopt;
    const auto& table = InstrumentVariationTable();
    const auto entry = table.find(instrumentId);
    if (entry == table.end() || entry->second.mListedSeparately)
        return std::nullopt;
    return entry->second.mNames;
}

TabUtils::TabUtils(SoundDesignerModeController& controller, std::optional<std::vector<std::string>> ownVariations)
    : mController(controller), mParameterField(controller)
{
    // Ids start at 1 because a ComboBox uses 0 for "nothing selected". buttonClicked tests these
    // two boxes against id 2.
    mPositionBox.addItem("Prefix", 1);
    mPositionBox.addItem("Suffix", 2);
    mActionBox.addItem("Add", 1);
    mActionBox.addItem("Remove", 2);
    mInstrumentBox.setTextWhenNothingSelected("Instrument");
    // The id is the catalogue index plus one, so a nameless entry leaves a gap: with entry 1
    // nameless, the ids run 1, 3, 4. If entry 0 is nameless, selecting id 1 below finds no item
    // and the box shows its prompt.
    const auto& catalogue = InstrumentCatalogue();
    for (std::size_t i = 0; i < catalogue.size(); ++i)
        if (!catalogue[i].mName.empty())
            mInstrumentBox.addItem(juce::String::fromUTF8(catalogue[i].mName.c_str()), static_cast<int>(i) + 1);
    // The six comparisons get ids 1 to 6 from the loop, and the two set operators 7 and 8. Later
    // code goes by the item texts, so a changed text has to be changed in ComparisonOf,
    // comboBoxChanged and StartGetOrSet too.
    mOperatorBox.addSectionHeading("Get");
    int id = 1;
    for (const char* op : {"==", ">=", "<=", ">", "<", "!="})
        mOperatorBox.addItem(op, id++);
    mOperatorBox.addSeparator();
    mOperatorBox.addSectionHeading("Set");
    mOperatorBox.addItem("=", 7);
    mOperatorBox.addItem("New", 8);
    for (juce::ComboBox* box : {&mPositionBox, &mActionBox, &mInstrumentBox, &mOperatorBox})
        box->setJustificationType(juce::Justification::centred);
    // Selected silently, so comboBoxChanged does not run for the starting "==". The caption "GET"
    // in the header and the restriction set below have to match that choice by hand.
    mPositionBox.setSelectedId(1, juce::dontSendNotification);
    mActionBox.setSelectedId(1, juce::dontSendNotification);
    mInstrumentBox.setSelectedId(1, juce::dontSendNotification);
    mOperatorBox.setSelectedId(1, juce::dontSendNotification);
    mOperatorBox.addListener(this);
    mValueField.setInputRestrictions(10, kValueCharacters);

    for (juce::TextButton* button : {&mOkButton, &mCapitaliseButton, &mInstrumentButton, &mGetSetButton})
        Green(*button, mLookAndFeel);
    for (juce::TextButton& button : mMacroButtons)
        Green(button, mLookAndFeel);
    mCheckButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF47464D));
    mCheckButton.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    mResetButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFFFFA500));
    // Dark text: white on this orange does not read.
    mResetButton.setColour(juce::TextButton::textColourOffId,
                           juce::Colour(InfoBarModel::ReadableTextColour(0xFFFFA500)));
    for (juce::TextButton* button : {&mCheckButton, &mResetButton})
        button->setLookAndFeel(&mLookAndFeel);

    for (juce::Label* label : {&mAffixLabel, &mFormatLabel, &mInstrumentLabel, &mMacrosLabel, &mParameterLabel})
    {
        label->setColour(juce::Label::textColourId, juce::Colours::white);
        addAndMakeVisible(label);
    }
    for (juce::Component* child : std::initializer_list<juce::Component*>{
             &mAffixField, &mPositionBox, &mActionBox, &mInstrumentBox, &mParameterField, &mOperatorBox, &mValueField})
        addAndMakeVisible(child);
    for (juce::TextButton* button : {&mOkButton, &mCapitaliseButton, &mInstrumentButton, &mCheckButton,
                                     &mGetSetButton, &mResetButton})
    {
        button->addListener(this);
        addAndMakeVisible(button);
    }
    for (juce::TextButton& button : mMacroButtons)
    {
        button.addListener(this);
        addAndMakeVisible(button);
    }
    // Tests for a value, not for names in it. No variation is preselected, so the box's text stays
    // empty until one is picked.
    if (ownVariations)
    {
        mHasVariationRow = true;
        int variation = 1;
        for (const std::string& name : *ownVariations)
            mVariationBox.addItem(juce::String::fromUTF8(name.c_str()), variation++);
        mVariationBox.setJustificationType(juce::Justification::centred);
        mVariationLabel.setColour(juce::Label::textColourId, juce::Colours::white);
        mConvertButton.addListener(this);
        for (juce::Component* child : std::initializer_list<juce::Component*>{&mVariationLabel, &mVariationBox,
                                                                               &mConvertButton})
            addAndMakeVisible(child);
    }
    // Comes after the widgets are set up, so a notification finds a complete page.
    mController.AddObserver(this);
    // Every processor slot in use.
    mParameterField.mProcessorSlot = 0;
}

TabUtils::~TabUtils()
{
    // First, so that no notification reaches a page that is being taken apart.
    mController.RemoveObserver(this);
    // The same buttons that got the look in the constructor; mConvertButton keeps the default one
    // and is not among them.
    for (juce::TextButton* button : {&mOkButton, &mCapitaliseButton, &mInstrumentButton, &mCheckButton,
                                     &mGetSetButton, &mResetButton})
        button->setLookAndFeel(nullptr);
    for (juce::TextButton& button : mMacroButtons)
        button.setLookAndFeel(nullptr);
}

void TabUtils::paint(juce::Graphics& g)
{
    g.fillAll(mBackgroundColour);
    g.setColour(juce::Colours::white);
    // Falls between the name rows and the instrument row: at a height of 640 a unit is 20, the
    // Format row spans 60 to 80, the line is at 80 and the instrument row starts at 100.
    g.fillRect(0, getHeight() / 8, getWidth(), mLineThickness);
}

void TabUtils::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    // One unit is a row's height, and the two column widths fill the page: with W = 1000, c = 200
    // and t = 100, the first row is label 0 to 200, field to 500, position to 700, action to 900
    // and OK to 1000.
    const int u = H / 32;
    const int c = W / 5;
    const int t = W / 10;
    // Each bound is clamped to what remains of the page.
    const auto place = [W, H](juce::Component& component, int x, int y, int w, int h) {
        component.setBounds(x, y, std::max(0, std::min(w, W - x)), std::max(0, std::min(h, H - y)));
    };
    int y = u;
    place(mAffixLabel, 0, y, c, u);
    place(mAffixField, c, y, c + t, u);
    place(mPositionBox, 2 * c + t, y, c, u);
    place(mActionBox, 3 * c + t, y, c, u);
    place(mOkButton, 4 * c + t, y, t, u);
    y += 2 * u;
    place(mFormatLabel, 0, y, c, u);
    place(mCapitaliseButton, 2 * c + t, y, t, u);
    y += 2 * u;
    place(mInstrumentLabel, 0, y, c, u);
    place(mInstrumentBox, 2 * c + t, y, 2 * c, u);
    place(mInstrumentButton, 4 * c + t, y, t, u);
    y += 2 * u;
    place(mMacrosLabel, W / 2, y, c, u);
    // Five buttons of a twentieth each: at W = 1000 they start at 700 and end at 950.
    for (int i = 0; i < 5; ++i)
        place(mMacroButtons[i], W / 2 + c + i * (W / 20), y, W / 20, u);
    y += 2 * u;
    place(mParameterLabel, 0, y, W, u + 2 * mLineThickness);
    y += u + 2 * mLineThickness;
    place(mCheckButton, 0, y, t, u);
    place(mParameterField, t, y, c, u);
    place(mOperatorBox, t + c, y, c, u);
    place(mValueField, t + 2 * c, y, c, u);
    place(mGetSetButton, t + 3 * c, y, t, u);
    place(mResetButton, 2 * t + 3 * c, y, t, u);
    if (!mHasVariationRow)
        return;
    y += 4 * u;
    place(mVariationLabel, 0, y, c, u);
    place(mVariationBox, c, y, c + t, u);
    place(mConvertButton, 2 * c + t, y, c, u);
}

// The list is asked for and dropped. A failure is logged here, so it does not travel on into the
// notification that called this.
void TabUtils::OnPackChanged()
{
    try
    {
        mController.GetSelectedPackPresets();
    }
    catch (const std::exception& e)
    {
        CLog::Log("common", CLog::kError, "Utilities: ", e.what());
    }
}

void TabUtils::comboBoxChanged(juce::ComboBox* box)
{
    if (box != &mOperatorBox)
        return;
    const juce::String op = mOperatorBox.getText();
    if (op == "=" || op == "New")
    {
        mGetSetButton.setButtonText("SET");
        // Length 0 and no character set lift the restriction, since a value to set is passed on as
        // text.
        mValueField.setInputRestrictions(0, {});
    }
    else
    {
        mGetSetButton.setButtonText("GET");
        // The filter acts on new input and leaves text already in the field. "abc" typed under "="
        // is still there after a switch to ">=", which is why StartGetOrSet checks the value
        // again.
        mValueField.setInputRestrictions(10, kValueCharacters);
    }
}

// Starts from a refreshed browser, with the same call that the reset button makes, then runs a set
// or a filter by the operator's text.
void TabUtils::StartGetOrSet()
{
    mController.Presets().RefreshBrowser();
    // Copied now, so that the task reads no widget; the lambdas capture the controller through a
    // local reference and not this page.
    const std::string parameter = mParameterField.TextBox().getText().toStdString();
    const std::string value = mValueField.getText().toStdString();
    const juce::String op = mOperatorBox.getText();
    SoundDesignerModeController& controller = mController;
    if (op == "=" || op == "New")
    {
        // "=" and "New" run the same operation and differ in this flag.
        const bool create = op == "New";
        mController.StartTask(
            [&controller, parameter, value, create] { SetParameterInAllPresets(controller, parameter, value, create); });
        return;
    }
    // Has to come before from_chars, which alone would take "1.2.3" as 1.2 and leave an empty
    // field at 0.
    if (!IsNumber(value))
    {
        mController.SetStatus("Wrong value", StatusError);
        mController.NotifyStateChanged();
        return;
    }
    float number = 0.f;
    std::from_chars(value.data(), value.data() + value.size(), number);
    const int comparison = ComparisonOf(op);
    mController.StartTask([&controller, parameter, comparison, number] {
        controller.FilterPresetsByParameterValue(parameter, comparison, number);
    });
}

// Whatever is thrown inside this call ends in the log and the status line. The macro buttons are
// found by index in the last branch: "All" calls ResetPackMacros(0, false), while the button
// labelled "3" has index 3 and calls ResetPackMacros(2, true).
void TabUtils::buttonClicked(juce::Button* button)
{
    SoundDesignerModeController& controller = mController;
    try
    {
        if (button == &mOkButton)
        {
            const std::string affix = mAffixField.getText().toStdString();
            // Compared with the second entry, so a box without a selection would count as
            // "Prefix", and the next one as "Add".
            const bool prefix = mPositionBox.getSelectedId() != 2;
            const bool add = mActionBox.getSelectedId() != 2;
            mController.StartTask([&controller, affix, prefix, add] { ChangeNameAffix(controller, affix, prefix, add); });
        }
        else if (button == &mCapitaliseButton)
            mController.StartTask([&controller] { CapitaliseNames(controller); });
        else if (button == &mInstrumentButton)
        {
            // The instrument is passed on by its name; the box's id plays no part.
            const std::string name = mInstrumentBox.getText().toStdString();
            mController.StartTask([&controller, name] { SetInstrumentIdOfPresets(controller, name); });
        }
        else if (button == &mCheckButton)
            mController.CheckSameInstrument();
        else if (button == &mResetButton)
            mController.Presets().RefreshBrowser();
        else if (button == &mGetSetButton)
            StartGetOrSet();
        else if (button == &mConvertButton && mHasVariationRow)
        {
            const std::string variation = mVariationBox.getText().toStdString();
            mController.StartTask([&controller, variation] { ConvertPresetsToVariation(controller, variation); });
        }
        else
            for (int i = 0; i < 5; ++i)
                if (button == &mMacroButtons[i])
                    mController.ResetPackMacros(i == 0 ? 0 : i - 1, i != 0);
    }
    catch (const std::exception& e)
    {
        CLog::Log("common", CLog::kError, "Utilities: ", e.what());
        mController.SetStatus(e.what(), StatusError);
        mController.NotifyStateChanged();
    }
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
