#pragma once
// The Utilities page's parameter-name field: while the author types, the
// names of the plug-in's parameters that contain the text show in a popup
// below the field; picking one writes it into the field.

#include "SoundDesign/SoundDesignerModeController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

class TypeaheadPopupMenu : public juce::Component, public juce::ListBoxModel
{
public:
    TypeaheadPopupMenu();
    ~TypeaheadPopupMenu() override;
    void resized() override;
    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent& event) override;
    void returnKeyPressed(int row) override;
    // A click on the row (the hint row does nothing).
    void ClickRow(int row);

    std::function<void(const std::string&)> mOnSelect;
    juce::ListBox mListBox;
    std::vector<std::string> mItems;
    std::string mIgnoredItem;
};

class TypeaheadEditor : public juce::Component,
                        private juce::TextEditor::Listener,
                        private juce::KeyListener,
                        private juce::Timer,
                        public ObserverSoundDesigner
{
public:
    static constexpr int kMaxVisibleRows = 15;

    explicit TypeaheadEditor(SoundDesignerModeController& controller);
    ~TypeaheadEditor() override;

    // The names that contain the text, whatever the case, in their order.
    static std::vector<std::string> MatchingNames(const std::vector<std::string>& names, const std::string& text);

    void mouseDown(const juce::MouseEvent& event) override;
    void focusLost(FocusChangeType cause) override;
    void resized() override;
    void OnStateChanged(int currentTab) override;
    void OnPackChanged() override {}

    // Fetches the candidates again (a press in the field does it).
    void Refetch();
    void ShowMenu();
    void ClosePopup();
    juce::TextEditor& TextBox() { return mTextBox; }
    TypeaheadPopupMenu* Popup() { return mPopup.get(); }
    const std::vector<std::string>& Matches() const { return mMatches; }

    int mProcessorSlot = 1;

private:
    void textEditorTextChanged(juce::TextEditor& editor) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    void timerCallback() override;
    void DiscardPopup();

    std::vector<std::string> mMatches;
    std::unique_ptr<TypeaheadPopupMenu> mPopup;
    std::vector<std::string> mParameterNames;
    juce::TextEditor mTextBox;
    SoundDesignerModeController& mController;
    std::string mCheckHint = "Press Check ! The instrument must be the same for all presets";
};

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
