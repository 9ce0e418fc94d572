#pragma once
// The field editors of the debug window: a mover that shows and changes the
// bounds of the selected component, and a parameter editor that shows the
// parameter a bound widget controls. Message thread only.

#include "DeclarativeUI/SmartComponent.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Debug
{

// One labelled text field; its component name is the field name.
class ComponentAttributeEditor : public DeclarativeUI::SmartComponent
{
public:
    explicit ComponentAttributeEditor(const std::string& field);
    ~ComponentAttributeEditor() override;

    juce::TextEditor& GetEditor() { return mEditor; }
    DeclarativeUI::SmartComponent& GetLabel() { return mLabel; }
    std::string GetFieldText() const { return mEditor.getText().toStdString(); }
    // Sets the text with a change notification.
    void SetFieldText(const std::string& text);

private:
    DeclarativeUI::SmartComponent mLabel;
    juce::TextEditor mEditor;
};

class DebugComponentEditor : public DeclarativeUI::ISmartComponentListener,
                             public DeclarativeUI::SmartComponent,
                             public juce::TextEditor::Listener
{
public:
    DebugComponentEditor(const std::string& name, const std::vector<std::string>& fields);
    ~DebugComponentEditor() override;

    // Fills the fields from the edited component.
    virtual void Refresh() = 0;

    // Listens to the new component (none clears) and refreshes.
    void SetComponent(DeclarativeUI::SmartComponent* component);
    DeclarativeUI::SmartComponent* GetComponent() const { return mComponent; }
    // For a component going away: forgotten without touching its listeners,
    // which it is iterating.
    void ForgetComponent(DeclarativeUI::SmartComponent* component);

    ComponentAttributeEditor* FindField(const std::string& name) const;
    const std::vector<std::unique_ptr<ComponentAttributeEditor>>& GetFields() const { return mFields; }
    // The field's text as an arithmetic expression, truncated; 0 when the
    // field is missing or empty. Throws CException for unreadable text.
    int GetIntValue(const std::string& name) const;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

protected:
    void StackFields();

    DeclarativeUI::SmartComponent* mComponent = nullptr;
    std::vector<std::unique_ptr<ComponentAttributeEditor>> mFields;
};

// Fields "title", "x", "y", "w", "h". Return applies the bounds; Shift-drag
// and the arrow keys move the component within its parent.
class SmartComponentMover : public DebugComponentEditor
{
public:
    SmartComponentMover();
    ~SmartComponentMover() override;

    void Refresh() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void ApplyBounds();
    void LayoutFields();
    void UpdateLayout() override { LayoutFields(); }

    void onSmartComponentMouseDown(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void textEditorReturnKeyPressed(juce::TextEditor&) override { ApplyBounds(); }

    // Where a move leaves a component of this size inside a parent of that size.
    static int ClampedPosition(int position, int size, int parentSize);

private:
    void MoveTo(juce::Point<int> position);

    juce::Point<int> mDragStart;
};

// Fields "param", "val", "display_name": the parameter of a bound widget and
// a display name noted for it for the life of the window.
class SmartComponentParamEditor : public DebugComponentEditor
{
public:
    SmartComponentParamEditor();
    ~SmartComponentParamEditor() override;

    void Refresh() override;
    void LayoutFields();
    void UpdateLayout() override { LayoutFields(); }
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;

    // A later name replaces an earlier one.
    void SetDisplayName(const std::string& text);
    const std::string& GetCurrentParamName() const { return mParamName; }
    const std::map<std::string, std::string>& GetDisplayNames() const { return mDisplayNames; }

private:
    std::string mParamName;
    std::map<std::string, std::string> mDisplayNames;
};

}  // namespace Quarvin::JuceQuarvinLib::Debug
