#pragma once
// The search field: it waits until the user stops typing, then announces
// the text. The browser's own field also opens the chips of matching
// filter names under itself and walks them with the arrow keys.

#include "Browser/SearchResultDialog.h"
#include "Widgets/TextBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <boost/signals2/signal.hpp>

namespace Quarvin::JuceQuarvinLib
{
class PresetBrowserModel;
class IPresetManager;
}

namespace Quarvin::JuceQuarvinLib::Browser
{

class PresetBrowser;

class SmartSearchBar : public TextBox, public juce::Timer, public juce::KeyListener
{
public:
    static constexpr int kDefaultRefreshDelayMs = 400;
    static constexpr int kMaxLength = 32;

    SmartSearchBar(const std::string& name, const STextBoxAttribute& attributes);
    ~SmartSearchBar() override;

    // "smartsearchbar": a text box (always editable) with "refresh-delay".
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    // The element's own "refresh-delay": leading blanks, sign and digits; 0 without digits.
    static int ParseDelay(const std::string& text);

    void SetRefreshDelay(int ms) { mRefreshDelay = ms; }
    int GetRefreshDelay() const { return mRefreshDelay; }
    // Called once the delay after the last change has elapsed.
    virtual void ApplySearch() {}
    void ClearSearchBar();
    void timerCallback() override;
    using juce::Component::keyPressed;
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    bool keyPressed(const juce::KeyPress&) override { return false; }
    // A committed change of the text: restart the delay, tell whether it is empty.
    void EncodeText() override;

protected:
    // The clear of ClearSearchBar without its timer start.
    void ClearText();
    void EmitIsEmpty(bool empty);

    int mRefreshDelay = kDefaultRefreshDelayMs;
    boost::signals2::signal<void()> mSearchChanged;
    boost::signals2::signal<void(const std::string&)> mSearchChangedString;
    boost::signals2::signal<void(int)> mIsEmpty;
};

class SmartSearchBarPresetBrowser : public SmartSearchBar
{
public:
    SmartSearchBarPresetBrowser(const std::string& name, const STextBoxAttribute& attributes,
                                IPresetManager* presetManager);
    ~SmartSearchBarPresetBrowser() override;

    // "smartsearchbarpresetbrowser".
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void ApplySearch() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void mouseDown(const juce::MouseEvent& event) override;
    // Throws when the interface has no "SearchResultDialog".
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;
    // A chosen chip: its filter is applied and the text cleared.
    void ValidateResult(SearchResultComponent& chip);

    SearchResultDialog* GetDialog() const { return mDialog; }
    // The model and its panel, once the browser has one (tests give the model).
    void SetModel(PresetBrowserModel* model) { mModel = model; }
    PresetBrowserModel* GetModel() const;
    PresetBrowser* GetPanel() const;

private:
    void OpenResults();
    void EmitValidated();
    void KeepFocusAtEnd();

    boost::signals2::signal<void()> mFilterValidatedVoid;
    boost::signals2::signal<void(int)> mFilterValidated;
    juce::Component::SafePointer<SearchResultDialog> mDialog;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mRoot;
    IPresetManager* mPresetManager;
    PresetBrowserModel* mModel = nullptr;
};

} // namespace Quarvin::JuceQuarvinLib::Browser
