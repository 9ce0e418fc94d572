/*
 * Owns the page's widgets as direct members and borrows the controller, which must outlive the
 * page because the destructor still calls it. Button and combo box events arrive through private
 * listener bases, while pack changes arrive through the public observer base. Whether the
 * variation row exists is settled once, by the constructor's second argument, and remembered in a
 * flag that layout and press handling consult.
 */
#pragma once
// The Utilities page: inputs for the bulk operations over the selected
// pack, each started as the controller's task or run at once.

#include "Preset/PresetTables.h"
#include "SoundDesign/SDLookAndFeel.h"
#include "SoundDesign/SoundDesignerModeController.h"
#include "SoundDesign/TypeaheadEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

class TabUtils : public juce::Component,
                 private juce::Button::Listener,
                 private juce::ComboBox::Listener,
                 public ObserverSoundDesigner
{
public:
    // The variation row is built only for an effect instrument whose
    // variations the browser does not list: the names of those variations.
    static std::optional<std::vector<std::string>> HiddenVariationsOf(int32_t instrumentId);

    // Without a second argument the row depends on the plug-in's own instrument. Passing nullopt
    // leaves the row out, and passing a vector, even an empty one, builds it.
    explicit TabUtils(SoundDesignerModeController& controller,
                      std::optional<std::vector<std::string>> ownVariations = HiddenVariationsOf(kOwnInstrumentId));
    ~TabUtils() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void OnPackChanged() override;
    // Nothing to do for the page itself; mParameterField observes the controller on its own
    // account.
    void OnStateChanged(int) override {}

    // These hand out the live members, valid as long as the page is.
    juce::TextEditor& AffixField() { return mAffixField; }
    juce::ComboBox& PositionBox() { return mPositionBox; }
    juce::ComboBox& ActionBox() { return mActionBox; }
    juce::TextButton& OkButton() { return mOkButton; }
    juce::TextButton& CheckButton() { return mCheckButton; }
    TypeaheadEditor& ParameterField() { return mParameterField; }
    juce::ComboBox& OperatorBox() { return mOperatorBox; }
    juce::TextEditor& ValueField() { return mValueField; }
    juce::TextButton& GetSetButton() { return mGetSetButton; }
    juce::ComboBox& InstrumentBox() { return mInstrumentBox; }
    // When false, the variation box and the convert button still exist as members, but are empty
    // and not shown.
    bool HasVariationRow() const { return mHasVariationRow; }
    juce::ComboBox& VariationBox() { return mVariationBox; }
    juce::TextButton& ConvertButton() { return mConvertButton; }
    // What a press of the button does (tests press through it as well).
    void Press(juce::Button& button) { buttonClicked(&button); }

private:
    void buttonClicked(juce::Button* button) override;
    // A selection made with dontSendNotification does not come through here, so the button's
    // caption and the value filter then stay as they were.
    void comboBoxChanged(juce::ComboBox* box) override;
    // Called from buttonClicked, whose catch block handles what this throws.
    void StartGetOrSet();

    SoundDesignerModeController& mController;
    // Declared before the buttons that use it, so it is destroyed after them.
    SDLookAndFeel mLookAndFeel;
    juce::Colour mBackgroundColour{0xFF27272D};
    // Besides the line's height in paint, it adds to the height of the parameter label's row in
    // resized.
    int mLineThickness = 2;
    juce::Label mAffixLabel{{}, "Add/Remove affix"};
    juce::TextEditor mAffixField;
    juce::ComboBox mPositionBox;
    juce::ComboBox mActionBox;
    juce::TextButton mOkButton{"OK"};
    juce::Label mFormatLabel{{}, "Format Name"};
    juce::TextButton mCapitaliseButton{"AAA -> Aaa"};
    juce::Label mInstrumentLabel{{}, "Set Instrument ID"};
    juce::ComboBox mInstrumentBox;
    juce::TextButton mInstrumentButton{"SET"};
    juce::Label mMacrosLabel{{}, "Reset Macros"};
    // The order matters: buttonClicked derives the macro from the position, with "All" at 0.
    juce::TextButton mMacroButtons[5] = {juce::TextButton("All"), juce::TextButton("1"), juce::TextButton("2"),
                                         juce::TextButton("3"), juce::TextButton("4")};
    juce::Label mParameterLabel{{}, "Get/Set Parameter"};
    juce::TextButton mCheckButton{"Check"};
    TypeaheadEditor mParameterField;
    juce::ComboBox mOperatorBox;
    juce::TextEditor mValueField;
    // Has to fit the operator selected at the start, a comparison.
    juce::TextButton mGetSetButton{"GET"};
    juce::TextButton mResetButton{"Reset RL"};
    // Set in the constructor alone; resized and buttonClicked skip the row while it is false.
    bool mHasVariationRow = false;
    juce::Label mVariationLabel{{}, "Target variation : "};
    juce::ComboBox mVariationBox;
    juce::TextButton mConvertButton{"Convert to variation"};
};

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
