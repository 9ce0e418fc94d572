/*
 * Builds the labelled text fields through which the selected component's bounds and its bound
 * parameter are shown and edited. The base editor keeps a non-owning pointer to the component and
 * listens to it; setting or forgetting the component ends in the derived Refresh, which copies its
 * state into the fields. The mover also works the other way: Return turns the fields into bounds,
 * while Shift-drag and the arrow keys move the component and then refresh the fields. The
 * parameter editor only reads the parameter; a display name typed there is kept in a map by
 * parameter name and wins at the next refresh.
 */
#include "DeclarativeUI/DebugEditors.h"

#include "CException.h"
#include "CLog.h"
#include "DeclarativeUI/IViewControlled.h"
#include "LookAndFeel/AColour.h"
#include "math/ExpressionEvaluator.h"

#include <algorithm>
#include <cmath>
#include <charconv>

namespace Quarvin::JuceQuarvinLib::Debug
{

using DeclarativeUI::SmartComponent;

namespace
{
constexpr int kFieldX = 50;
constexpr int kFieldMinWidth = 350;
constexpr int kFieldHeight = 40;
}  // namespace

// ---- ComponentAttributeEditor -------------------------------------------------------

ComponentAttributeEditor::ComponentAttributeEditor(const std::string& field)
    : SmartComponent(field), mLabel(field + "_label")
{
    mLabel.SetText(field);
    mLabel.mJustification = juce::Justification::centredLeft;
    mLabel.SetTextColour(AColour::FindNamedColour("popupmenu-text"));
    mLabel.setBounds(0, 0, 100, 40);
    // Label and editor together span 100 + 250 = 350, which is kFieldMinWidth, and the 20 high
    // editor at y 10 sits in the middle of a 40 high row. A change to one of these sizes needs the
    // others changed too.
    mEditor.setBounds(100, 10, 250, 20);
    addAndMakeVisible(mLabel);
    addAndMakeVisible(mEditor);
}

ComponentAttributeEditor::~ComponentAttributeEditor()
{
    // The two members are destroyed before the base class that lists them as children, so they are
    // detached first.
    removeChildComponent(&mEditor);
    removeChildComponent(&mLabel);
}

void ComponentAttributeEditor::SetFieldText(const std::string& text)
{
    // The notification does not come back as an edit: the editors here react to Return and, for
    // the display name, to loss of focus, but not to a text change.
    mEditor.setText(juce::String::fromUTF8(text.c_str()), juce::sendNotification);
}

// ---- DebugComponentEditor ------------------------------------------------------------

DebugComponentEditor::DebugComponentEditor(const std::string& name, const std::vector<std::string>& fields)
    : ISmartComponentListener(name), SmartComponent(name)
{
    // The order of the names is the order of the rows, since StackFields walks mFields from the
    // front.
    for (const std::string& field : fields)
    {
        auto editor = std::make_unique<ComponentAttributeEditor>(field);
        addAndMakeVisible(*editor);
        mFields.push_back(std::move(editor));
    }
}

DebugComponentEditor::~DebugComponentEditor()
{
    // The component can outlive this editor and would otherwise keep a listener that no longer
    // exists.
    if (mComponent != nullptr)
        mComponent->RemoveListener(this);
    mComponent = nullptr;
    for (auto& field : mFields)
        removeChildComponent(field.get());
    mFields.clear();
}

// The old component loses this listener before the pointer moves on. Refresh also runs for null,
// which is how the fields get emptied when a selection ends.
void DebugComponentEditor::SetComponent(SmartComponent* component)
{
    if (mComponent != nullptr && mComponent != component)
        mComponent->RemoveListener(this);
    mComponent = component;
    if (mComponent != nullptr)
        mComponent->AddListener(this);
    Refresh();
}

void DebugComponentEditor::ForgetComponent(SmartComponent* component)
{
    // A notice about a component other than the edited one must not clear the fields.
    if (component == nullptr || component != mComponent)
        return;
    mComponent = nullptr;
    Refresh();
}

void DebugComponentEditor::onSmartComponentBeingDeleted(SmartComponent* component)
{
    ForgetComponent(component);
}

// Matches the component name exactly and returns null for an unknown one. GetIntValue allows for
// that; the Refresh methods use the result unchecked, so the names they ask for must stay in their
// constructor's list.
ComponentAttributeEditor* DebugComponentEditor::FindField(const std::string& name) const
{
    for (const auto& field : mFields)
        if (field->getName().toStdString() == name)
            return field.get();
    return nullptr;
}

int DebugComponentEditor::GetIntValue(const std::string& name) const
{
    const ComponentAttributeEditor* field = FindField(name);
    if (field == nullptr)
        return 0;
    const std::string text = field->GetFieldText();
    if (text.empty())
        return 0;
    // The result is cut towards zero, so a value of 7.5 becomes 7 and -7.5 becomes -7. The range
    // test has to come before the cast, because converting a double that does not fit an int is
    // undefined.
    const double value = ExpressionEvaluator::evaluate(text, {});
    // Out of range or not a number: nothing sensible to place.
    if (!std::isfinite(value) || std::abs(value) > 1.0e9)
        throw CException("Unusable value " + text, __FILE__, __LINE__);
    return static_cast<int>(value);
}

void DebugComponentEditor::StackFields()
{
    int y = 0;
    for (auto& field : mFields)
    {
        // Rows are 40 high, so five fields start at y 0, 40, 80, 120 and 160. A field already
        // wider than 350 keeps its width.
        field->setBounds(kFieldX, y, std::max(field->getWidth(), kFieldMinWidth), kFieldHeight);
        y += field->getHeight();
    }
}

// ---- SmartComponentMover --------------------------------------------------------------

SmartComponentMover::SmartComponentMover() : DebugComponentEditor("Component Mover", {"title", "x", "y", "w", "h"})
{
    // Every field is listened to, so Return in any of them, the title included, applies all four
    // bounds.
    for (auto& field : mFields)
        field->GetEditor().addListener(this);
}

SmartComponentMover::~SmartComponentMover()
{
    // This runs before the base destructor clears mFields, so the editors still exist here.
    for (auto& field : mFields)
        field->GetEditor().removeListener(this);
}

void SmartComponentMover::Refresh()
{
    if (mComponent == nullptr)
    {
        for (auto& field : mFields)
            field->SetFieldText({});
        return;
    }
    const auto bounds = mComponent->getBounds();
    FindField("title")->SetFieldText(mComponent->getName().toStdString());
    FindField("x")->SetFieldText(std::to_string(bounds.getX()));
    FindField("y")->SetFieldText(std::to_string(bounds.getY()));
    FindField("w")->SetFieldText(std::to_string(bounds.getWidth()));
    FindField("h")->SetFieldText(std::to_string(bounds.getHeight()));
}

void SmartComponentMover::ApplyBounds()
{
    if (mComponent == nullptr)
        return;
    try
    {
        // All four fields are read before the component is touched, so one unreadable field means
        // that none of the values is applied. An empty field counts as 0. The title is shown but
        // not written back.
        const juce::Rectangle<int> bounds(GetIntValue("x"), GetIntValue("y"), GetIntValue("w"), GetIntValue("h"));
        mComponent->setBounds(bounds);
    }
    catch (const CException& error)
    {
        // A field the evaluator cannot read leaves the component where it is.
        CLog::Log("gui", CLog::kError, "[Debug] ", error.what());
        // Puts the component's real bounds back over the text that could not be used.
        Refresh();
    }
}

void SmartComponentMover::LayoutFields()
{
    StackFields();
}

int SmartComponentMover::ClampedPosition(int position, int size, int parentSize)
{
    // With size 100 in a parent of 300, position 250 becomes 200 and -20 becomes 0. If the
    // component is larger than its parent the upper limit is negative, and the outer max still
    // gives 0.
    return std::max(0, std::min(position, parentSize - size));
}

// Needs mComponent to be set; both callers make sure of that first.
void SmartComponentMover::MoveTo(juce::Point<int> position)
{
    mComponent->setTopLeftPosition(position);
    // The parent's layout would put it back from its record otherwise.
    if (auto* parent = dynamic_cast<SmartComponent*>(mComponent->getParentComponent()))
        parent->SetRelativeChildBounds(mComponent, mComponent->getBounds());
}

void SmartComponentMover::onSmartComponentMouseDown(SmartComponent* component, const juce::MouseEvent& event)
{
    // With Shift held, the mover takes the keyboard focus so that the arrow keys reach keyPressed,
    // and notes where the drag starts. A plain press gives the focus away again, even when one of
    // the mover's own text fields has it.
    if (event.mods.isShiftDown() && mComponent != nullptr)
    {
        setWantsKeyboardFocus(true);
        grabKeyboardFocus();
        mDragStart = component->getPosition();
    }
    else
    {
        setWantsKeyboardFocus(false);
        if (hasKeyboardFocus(true))
            giveAwayKeyboardFocus();
    }
    Refresh();
}

void SmartComponentMover::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& event)
{
    if (!event.mods.isShiftDown() || component != mComponent)
        return;
    // Only a SmartComponent parent keeps the layout record that MoveTo updates, so a drag under
    // any other parent is ignored.
    const auto* parent = dynamic_cast<SmartComponent*>(component->getParentComponent());
    if (parent == nullptr)
        return;
    const int x = ClampedPosition(juce::roundToInt(event.position.x - event.mouseDownPosition.x) + mDragStart.x,
                                  component->getWidth(), parent->getWidth());
    const int y = ClampedPosition(juce::roundToInt(event.position.y - event.mouseDownPosition.y) + mDragStart.y,
                                  component->getHeight(), parent->getHeight());
    MoveTo({x, y});
    Refresh();
}

bool SmartComponentMover::keyPressed(const juce::KeyPress& key)
{
    if (mComponent == nullptr)
        return false;
    const int code = key.getKeyCode();
    const bool up = code == juce::KeyPress::upKey;
    const bool down = code == juce::KeyPress::downKey;
    const bool left = code == juce::KeyPress::leftKey;
    const bool right = code == juce::KeyPress::rightKey;
    // False leaves other keys, and arrows without a selection, for JUCE to offer elsewhere.
    if (!up && !down && !left && !right)
        return false;
    juce::Rectangle<int> area;
    if (const auto* parent = mComponent->getParentComponent())
        area = parent->getLocalBounds();
    else if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        area = display->totalArea;
    // In a parent 300 wide, a component 100 wide has maxX 200. At 200 the right key changes
    // nothing; at 250 either the left or the right key brings it to 200.
    const int maxX = area.getWidth() - mComponent->getWidth();
    const int maxY = area.getHeight() - mComponent->getHeight();
    int x = mComponent->getX();
    int y = mComponent->getY();
    // A component beyond the edge steps back inside rather than by one.
    if (up)
        y = y > maxY ? maxY : y - 1;
    if (down)
        y = std::min(y + 1, maxY);
    if (left)
        x = x > maxX ? maxX : x - 1;
    if (right)
        x = std::min(x + 1, maxX);
    // Stops steps past the top and left edges, and covers a component larger than the area, whose
    // maxX or maxY is negative.
    MoveTo({std::max(0, x), std::max(0, y)});
    Refresh();
    return true;
}

// ---- SmartComponentParamEditor ----------------------------------------------------------

SmartComponentParamEditor::SmartComponentParamEditor()
    : DebugComponentEditor("Component Param Editor", {"param", "val", "display_name"})
{
    // Only the display name takes input; text typed into the other two fields is not read.
    FindField("display_name")->GetEditor().addListener(this);
}

SmartComponentParamEditor::~SmartComponentParamEditor()
{
    FindField("display_name")->GetEditor().removeListener(this);
}

void SmartComponentParamEditor::Refresh()
{
    // The cast yields null both for no component and for one that is not bound to a parameter, so
    // both cases end with three empty fields.
    auto* bound = dynamic_cast<DeclarativeUI::IViewControlled*>(mComponent);
    std::string name, value, displayName;
    if (bound != nullptr && bound->GetBindingCount() > 0)
    {
        try
        {
            using DeclarativeUI::IViewControlled;
            name = bound->GetParamName(IViewControlled::kNoParam);
            // A name noted earlier in this window takes precedence over the parameter's own.
            const auto recorded = mDisplayNames.find(name);
            displayName = recorded != mDisplayNames.end() ? recorded->second
                                                          : bound->GetParamDisplayName(IViewControlled::kNoParam);
            char text[64];
            const float current = bound->GetParameterController(IViewControlled::kNoParam)->GetValue();
            // Writes four decimals with a point whatever the locale, so 0.5 shows as "0.5000".
            const auto written = std::to_chars(text, text + sizeof(text), current, std::chars_format::fixed, 4);
            value = written.ec == std::errc() ? std::string(text, written.ptr) : std::string();
            mParamName = name;
        }
        catch (const CException& error)
        {
            CLog::Log("gui", CLog::kError, "[Debug] ", error.what());
            // The exception may come after some of the strings were filled, so all are cleared
            // rather than showing a mixed state.
            name.clear();
            value.clear();
            displayName.clear();
        }
    }
    FindField("param")->SetFieldText(name);
    FindField("val")->SetFieldText(value);
    FindField("display_name")->SetFieldText(displayName);
}

void SmartComponentParamEditor::LayoutFields()
{
    StackFields();
    for (auto& field : mFields)
        addAndMakeVisible(*field);
}

void SmartComponentParamEditor::SetDisplayName(const std::string& text)
{
    if (mComponent == nullptr || mParamName.empty())
        return;
    // The name is only noted in this map; the parameter itself is not changed.
    mDisplayNames[mParamName] = text;
}

void SmartComponentParamEditor::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    SetDisplayName(editor.getText().toStdString());
}

// Leaving the field keeps the text just as Return does.
void SmartComponentParamEditor::textEditorFocusLost(juce::TextEditor& editor)
{
    SetDisplayName(editor.getText().toStdString());
}

}  // namespace Quarvin::JuceQuarvinLib::Debug
