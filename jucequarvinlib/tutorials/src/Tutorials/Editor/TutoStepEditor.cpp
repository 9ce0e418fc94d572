/*
 * Fills the panel from the controller's current step and carries the user's edits back to it.
 * OnTutoChanged is the path from model to view: it rebuilds the paragraph rows, then the title,
 * the preset label and the signal buttons. The button, combo box and text callbacks go the other
 * way inside EditorGuard, and several of them end by refreshing the view. Edit mode and signal
 * index live in the controller, so the callbacks have to keep the toggle buttons in step with them
 * by hand.
 */
#include "Tutorials/Editor/TutoStepEditor.h"

#include "Tutorials/Editor/EditorGuard.h"
#include "Tutorials/Editor/SubstepComponent.h"

#include "Preset/IPresetManager.h"

#include <cmath>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace Quarvin::JuceQuarvinLib::TutoEditor
{

// Splits on white space and strips at most one mark per word, so "wrld!!" is looked up as "wrld!".
// For "Turn teh, knob" with only "teh" unknown and the suggestions "the" and "ten", the result is
// the single line "teh -> the ten ". A word that occurs twice is reported twice.
std::vector<std::string> SpellWarningLines(const std::string& text,
                                           const std::function<bool(const std::string&)>& known,
                                           const std::function<std::vector<std::string>(const std::string&)>& suggest)
{
    static const std::string kTrailing = "?,;:!+&-;.";
    std::vector<std::string> lines;
    std::istringstream words(text);
    std::string word;
    while (words >> word)
    {
        // back() needs a non-empty word, which a successful >> guarantees.
        if (kTrailing.find(word.back()) != std::string::npos)
            word.pop_back();
        // A lone "?" is empty by now and must not reach the dictionary.
        if (word.empty() || known(word))
            continue;
        std::string line = word + " -> ";
        for (const auto& suggestion : suggest(word))
            line += suggestion + " ";
        lines.push_back(line);
    }
    return lines;
}

TutoStepEditor::TutoStepEditor(TutoEditorController* controller) : mController(controller)
{
    mTitleLabel.setText("Step Title ", juce::dontSendNotification);
    mTitleField.addListener(this);
    mPresetButton.setButtonText("Save current state as preloaded preset");
    mParagraphViewport.setScrollBarThickness(5);
    mAddButton.setButtonText("Add Text");
    mAddButton.setColour(juce::TextButton::buttonColourId, juce::Colours::green);
    mAddButton.setColour(juce::TextButton::buttonOnColourId, juce::Colours::green);
    mWarningViewport.setScrollBarThickness(4);
    mWarningViewport.setScrollBarsShown(true, false);
    mWarningsLabel.setText("Spell warnings:", juce::dontSendNotification);
    mComponentButton.setButtonText("Component Selection");
    mComponentButton.setClickingTogglesState(true);
    mComponentButton.setColour(juce::TextButton::buttonColourId, juce::Colours::darkblue);
    mZonesButton.setButtonText("Zones Editor");
    mZonesButton.setClickingTogglesState(true);
    mZonesButton.setColour(juce::TextButton::buttonColourId, juce::Colours::darkblue);
    mSpellButton.setButtonText("Check Spell");
    for (auto* button : {&mAddButton, &mComponentButton, &mZonesButton})
        button->setLookAndFeel(&mLookAndFeel);
    for (int i = 0; i < kSignalTargets; ++i)
    {
        auto button = std::make_unique<juce::TextButton>("Select Component");
        button->setColour(juce::TextButton::buttonColourId, juce::Colours::darkgreen);
        button->setClickingTogglesState(true);
        button->setLookAndFeel(&mLookAndFeel);
        button->addListener(this);
        mTargetButtons[i] = std::move(button);
        auto box = std::make_unique<juce::ComboBox>();
        box->addItem(juce::String::fromUTF8(SlotName(1).c_str()), 1);
        box->addItem(juce::String::fromUTF8(SlotName(2).c_str()), 2);
        // The change is delivered later, so comboBoxChanged hears it although the listener is
        // added on the next line; it returns there as long as this index has no signal component.
        box->setSelectedId(1, juce::sendNotificationAsync);
        box->addListener(this);
        mSlotBoxes[i] = std::move(box);
    }
    for (auto* button : {&mAddButton, &mPresetButton, &mComponentButton, &mZonesButton, &mSpellButton})
        button->addListener(this);
    for (juce::Component* child :
         std::initializer_list<juce::Component*>{&mPresetLabel, &mTitleLabel, &mTitleField, &mParagraphs,
                                                 &mParagraphViewport})
        addAndMakeVisible(child);
    // Moves mParagraphs out of the panel and into the viewport. The false leaves ownership with
    // the member, so the viewport does not delete it.
    mParagraphViewport.setViewedComponent(&mParagraphs, false);
    for (juce::Component* child : std::initializer_list<juce::Component*>{
             &mAddButton, &mPresetButton, &mComponentButton, &mWarningsLabel, &mWarningViewport, &mSpellButton,
             &mZonesButton})
        addAndMakeVisible(child);
    mWarningViewport.setViewedComponent(&mWarnings, false);
    for (auto& [i, button] : mTargetButtons)
        addAndMakeVisible(*button);
    // Added without being made visible: a slot box appears only once RefreshSignalTargets finds a
    // component for its index.
    for (auto& [i, box] : mSlotBoxes)
        addChildComponent(*box);
    // Registered last, so that a notification finds all the children in place.
    if (mController)
        mController->AddObserver(this);
}

TutoStepEditor::~TutoStepEditor()
{
    // Rows and warning labels are plain heap objects that no smart pointer holds, so they have to
    // be deleted here.
    ClearChildren(mParagraphs);
    ClearChildren(mWarnings);
    // These three buttons are declared before mLookAndFeel and therefore destroyed after it; they
    // must let go of it first.
    for (auto* button : {&mAddButton, &mComponentButton, &mZonesButton})
        button->setLookAndFeel(nullptr);
    for (auto& [i, button] : mTargetButtons)
        button->setLookAndFeel(nullptr);
}

// Deletes every child, so it may only be given a container whose children were made with new,
// never this panel, whose children are members. Each child is detached before it is deleted, and
// the loop ends when the count reaches zero.
void TutoStepEditor::ClearChildren(juce::Component& container)
{
    while (container.getNumChildComponents() > 0)
    {
        juce::Component* child = container.getChildComponent(container.getNumChildComponents() - 1);
        container.removeChildComponent(child);
        delete child;
    }
}

// One-based place of the current step, found by comparing addresses: the third step of the list
// gives 3. No current step, or one that is not in the list, gives 1 as well, so a result of 1 does
// not prove that a step exists.
int TutoStepEditor::CurrentPosition() const
{
    const TutoStep* current = mController ? mController->CurrentStep() : nullptr;
    int position = 1;
    if (current)
        for (const auto& step : mController->GetSteps())
        {
            if (step.get() == current)
                return position;
            ++position;
        }
    return 1;
}

// Deletes all rows and makes new ones, so no pointer to a row or its fields survives a call.
// Without a current step the list, the title and the preset label end up empty and the title label
// reads "Step 1 title ".
void TutoStepEditor::OnTutoChanged()
{
    ClearChildren(mParagraphs);
    TutoStep* step = mController ? mController->CurrentStep() : nullptr;
    if (step)
    {
        // A copy, so the loop stays valid should filling a row lead to a change of the step's own
        // vector.
        const std::vector<Paragraph> paragraphs = step->paragraphs;
        for (std::size_t i = 0; i < paragraphs.size(); ++i)
        {
            auto* row = new SubstepComponent(mController, static_cast<int>(i));
            row->GetTextField().setText(juce::String::fromUTF8(paragraphs[i].text.c_str()), true);
            row->GetStyleBox().setSelectedId(paragraphs[i].style, juce::sendNotificationAsync);
            row->setBounds(row->getX(), row->getY(), getWidth(), kParagraphRow);
            row->setName("Substep " + juce::String(static_cast<int>(i)));
            row->setVisible(true);
            mParagraphs.addAndMakeVisible(row);
        }
    }
    // The panel's size has not changed, so JUCE will not call this by itself, and the new rows
    // would keep their provisional bounds.
    resized();
    const juce::String title = step ? juce::String::fromUTF8(step->title.c_str()) : juce::String();
    // Line breaks are dropped for the field. The true announces the new text, so
    // textEditorTextChanged passes it to SetStepTitle even when it was set here and not typed.
    mTitleField.setText(title.removeCharacters("\r").removeCharacters("\n"), true);
    mTitleLabel.setText("Step " + juce::String(CurrentPosition()) + " title ", juce::dontSendNotification);
    mPresetLabel.setText(step && !step->preset.empty()
                             ? "Preload preset: " + juce::String::fromUTF8(step->preset.c_str())
                             : juce::String(),
                         juce::dontSendNotification);
    RefreshSignalTargets();
}

// Matches button, slot box and controller entry by the same index. An index with a component shows
// its name and slot; one without goes back to the prompt and hides its box.
void TutoStepEditor::RefreshSignalTargets()
{
    for (auto& [i, button] : mTargetButtons)
    {
        auto* component = mController ? mController->GetSignalComponent(i) : nullptr;
        juce::ComboBox& box = *mSlotBoxes.at(i);
        if (component)
        {
            button->setButtonText(component->getName());
            const auto found = mController->mSignalTargets.find(i);
            // A missing entry and an entry holding null both count as slot 1.
            const int slot = found != mController->mSignalTargets.end() && found->second ? found->second->slot : 1;
            box.setVisible(true);
            // If this changes the selection, comboBoxChanged runs later and sets the signal again
            // with the slot shown.
            box.setSelectedId(slot, juce::sendNotificationAsync);
        }
        else
        {
            button->setButtonText("Select Component");
            box.setVisible(false);
        }
    }
}

// Replaces the step's zones with those of the zone view, and leaves them alone if there is no step
// or no view. The zones button is released in either case, which is why the other edit modes call
// this when they take over.
void TutoStepEditor::StoreZones()
{
    if (TutoStep* step = mController ? mController->CurrentStep() : nullptr)
        if (ITutoZoneView* zones = mController->GetZoneView())
        {
            step->zones.clear();
            for (const auto& zone : zones->GetZones())
                step->zones.push_back(zone);
        }
    mZonesButton.setButtonText("Zones Selection");
    // Sent without notification: a click message would run the zones branch of buttonClicked a
    // second time.
    mZonesButton.setToggleState(false, juce::dontSendNotification);
}

void TutoStepEditor::buttonClicked(juce::Button* button)
{
    EditorGuard(mController, "Step editor", [&] {
        if (!mController)
            return;
        for (auto& [i, target] : mTargetButtons)
            if (target.get() == button)
            {
                // Mode 3 picks a signal target. From mode 0, pressing target 2 gives mode 3 with
                // index 2; pressing target 4 then keeps mode 3 and moves the index to 4; pressing
                // 4 again returns to mode 0. The old index has to be compared before it is
                // overwritten below.
                if (mController->mEditMode != 3)
                    mController->mEditMode = 3;
                else if (mController->mSignalIndex == i)
                    mController->mEditMode = 0;
                mController->mSignalIndex = i;
                mController->RefreshHighlights();
                mComponentButton.setToggleState(false, juce::dontSendNotification);
                StoreZones();
                RefreshSignalTargets();
                // The pressed button has already toggled itself, so only the others are released.
                for (auto& [j, other] : mTargetButtons)
                    if (j != i)
                        other->setToggleState(false, juce::dontSendNotification);
                return;
            }
        if (button == &mAddButton)
        {
            // Needs both a loaded tutorial and a current step; the new paragraph is empty and has
            // style 1. The rebuild below runs even if nothing was added.
            if (TutoStep* step = mController->CurrentStep(); mController->mTutoLoaded && step)
            {
                step->paragraphs.push_back({std::string(), 1});
                mController->NotifyObservers();
                mController->UpdateStepComponents();
            }
            OnTutoChanged();
        }
        else if (button == &mComponentButton)
        {
            // Mode 1 goes back to 0, while modes 0, 2 and 3 go to 1.
            mController->mEditMode = mController->mEditMode != 1 ? 1 : 0;
            mController->mSignalIndex = 0;
            mController->RefreshHighlights();
            for (auto& [i, target] : mTargetButtons)
                target->setToggleState(false, juce::dontSendNotification);
            RefreshSignalTargets();
            // Zones drawn so far are kept when the user leaves zone mode through this button.
            StoreZones();
        }
        else if (button == &mZonesButton)
        {
            // The button toggles before its listeners are called, so this is the new state: on
            // starts zone editing, off stores the zones. The mode itself is flipped from the
            // controller's value, which matches because the other two modes release this button
            // through StoreZones.
            const bool on = mZonesButton.getToggleState();
            mController->mEditMode = mController->mEditMode != 2 ? 2 : 0;
            mController->mSignalIndex = 0;
            mController->RefreshHighlights();
            if (on)
            {
                mZonesButton.setButtonText("Save Zones");
                mComponentButton.setToggleState(false, juce::dontSendNotification);
                for (auto& [i, target] : mTargetButtons)
                    target->setToggleState(false, juce::dontSendNotification);
                RefreshSignalTargets();
            }
            else
                StoreZones();
        }
        else if (button == &mSpellButton)
        {
            CheckSpelling();
            // The labels made by CheckSpelling have no bounds until the layout runs.
            resized();
            repaint();
        }
        else if (button == &mPresetButton)
        {
            SavePresetOfStep();
            OnTutoChanged();
        }
    });
}

// Needs a controller, which buttonClicked has checked. It reads the text in the rows' fields, not
// the step's paragraphs, and collects the lines of all rows before it rebuilds the labels. Without
// a spell checker the loop does not start, and old issues and labels are just cleared.
void TutoStepEditor::CheckSpelling()
{
    mController->mSpellIssues.clear();
    for (int i = 0; i < mParagraphs.getNumChildComponents() && mController->HasSpellChecker(); ++i)
        if (auto* row = dynamic_cast<SubstepComponent*>(mParagraphs.getChildComponent(i)))
            for (auto& line : SpellWarningLines(
                     row->GetTextField().getText().toStdString(),
                     [this](const std::string& word) { return mController->SpellCheck(word); },
                     [this](const std::string& word) { return mController->Suggest(word); }))
                mController->mSpellIssues.push_back(std::move(line));
    ClearChildren(mWarnings);
    for (const auto& line : mController->mSpellIssues)
    {
        auto* label = new juce::Label();
        label->setText(juce::String::fromUTF8(line.c_str()), juce::dontSendNotification);
        label->setFont(juce::Font(static_cast<float>(kWarningRow)));
        mWarnings.addAndMakeVisible(label);
    }
}

// Writes the current state to a temporary file and moves it into the preset folder under a name
// made of the tutorial file's stem and the step's position: "Intro.xml" at the second step gives
// "Intro_Step2". Saving again at the same position replaces that file. File errors leave this
// method as exceptions.
void TutoStepEditor::SavePresetOfStep()
{
    TutoStep* step = mController->CurrentStep();
    if (!step || !mController->mPresetManager)
        return;
    std::string temporary;
    // Checked before the folder is touched, so a failed write leaves an earlier preset in place.
    if (!mController->mPresetManager->WriteToTempFile(temporary) || temporary.empty())
        throw std::runtime_error("the current state could not be written");
    const std::string folder = mController->mTutoPresetFolder;
    if (!fs::exists(folder))
        fs::create_directory(folder);
    const std::string name =
        fs::path(mController->mFilePath).stem().string() + "_Step" + std::to_string(CurrentPosition());
    const std::string target = folder + "/" + name;
    // symlink_status looks at the link itself, so a link whose target is gone is found and removed
    // too.
    if (fs::exists(fs::symlink_status(target)))
        fs::remove(target);
    fs::rename(temporary, target);
    // The preset is in place by now. The error_code overloads keep a failed clean-up from throwing
    // before the step gets its preset below.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(temporary, ec)))
        fs::remove(temporary, ec);
    // Without a screen the file is still written, but the step does not refer to it. Field and
    // attribute get the same string.
    if (step->screen)
    {
        step->preset = mController->mTutoPresetRelFolder + "/" + name;
        mController->SetStepAttribute(*step, "preset", step->preset);
    }
}

// Finds the index by the address of the box, then addresses the signal by the component's name.
// Nothing happens if the index has no component or the box has no selection.
void TutoStepEditor::comboBoxChanged(juce::ComboBox* box)
{
    EditorGuard(mController, "Signal slot", [&] {
        for (auto& [i, slotBox] : mSlotBoxes)
        {
            if (slotBox.get() != box)
                continue;
            auto* component = mController ? mController->GetSignalComponent(i) : nullptr;
            if (!component)
                return;
            const std::string name = component->getName().toStdString();
            const std::string item = box->getText().toStdString();
            if (box->getSelectedId() == 0 || item.empty())
                return;
            // Removal comes first; after SetSignalSlot it could take out the signal just set.
            if (TutoStep* step = mController->CurrentStep(); mController->mTutoLoaded && step)
                step->RemoveSignal(name);
            // The item text came from SlotName, so SlotNumber must be able to read it back.
            mController->SetSignalSlot(name, SlotNumber(item));
            return;
        }
    });
}

void TutoStepEditor::textEditorTextChanged(juce::TextEditor& editor)
{
    if (&editor == &mTitleField && mController)
        EditorGuard(mController, "Step title", [&] { mController->SetStepTitle(mTitleField.getText()); });
}

// Stacks title row, signal targets, paragraphs, warnings and bottom bar. At 1200 by 800, top is 55
// and the paragraphs start at 115; their viewport is 666 - 55 - 20 - 30 - 60 = 501 high and ends
// at 616. The warnings then fill 646 to 760, and the bar starts at 770.
void TutoStepEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int m = kMargin;
    const int r = kRowHeight;
    mButtonWidth = w / 6;
    const int u = mButtonWidth;
    const int labelWidth =
        static_cast<int>(std::ceil(mTitleLabel.getFont().getStringWidthFloat(mTitleLabel.getText()))) + m;
    mTitleLabel.setBounds(m, 0, labelWidth, r);
    mTitleField.setBounds(2 * m + labelWidth, 0, kFieldWidth, r);
    mPresetLabel.setBounds((w - kFieldWidth) / 2, 0, kFieldWidth, r);
    mPresetButton.setBounds(w - kFieldWidth, 0, kFieldWidth, r);
    int x = 2 * m;
    for (int i = 0; i < kSignalTargets; ++i)
    {
        mTargetButtons.at(i)->setBounds(x, 2 * m + r, w / 8, 30);
        // The fixed 80 is the lower edge of the buttons above, 2 * 10 + 30 + 30, and has to follow
        // a change of kMargin or kRowHeight.
        mSlotBoxes.at(i)->setBounds(x, 80, w / 8, 30);
        x += w / 8 + m;
    }
    const int top = kGap + 2 * m + r;
    const int paragraphTop = top + kParagraphRow;
    const int rows = mParagraphs.getNumChildComponents();
    mParagraphViewport.setBounds(2 * m, paragraphTop, w - 3 * m,
                                 static_cast<int>(h * 0.8333333) - top - 2 * m - kBottomBar - kParagraphRow);
    // Each row takes 65 pixels with its gap, so three rows need 195; the content is one margin
    // narrower than its viewport, which leaves room for the scroll bar.
    mParagraphs.setBounds(2 * m, paragraphTop, w - 4 * m, (kGap + kParagraphRow) * rows);
    for (int i = 0; i < rows; ++i)
        mParagraphs.getChildComponent(i)->setBounds(0, (kGap + kParagraphRow) * i, w - 4 * m, kParagraphRow);
    const int bottom = paragraphTop + mParagraphViewport.getHeight();
    const int warningsWidth =
        static_cast<int>(std::ceil(mWarningsLabel.getFont().getStringWidthFloat(mWarningsLabel.getText())));
    mWarningsLabel.setBounds(0, bottom + m, warningsWidth, 20);
    mSpellButton.setBounds(warningsWidth + m, bottom + m, warningsWidth, 20);
    mWarningViewport.setBounds(0, bottom + m + 20, w - 2 * m, h - bottom - 2 * m - kBottomBar - 20);
    const int lines = mWarnings.getNumChildComponents();
    // Height follows the number of lines, and the viewport scrolls once it is exceeded.
    mWarnings.setBounds(0, bottom + m + 20, w, kWarningRow * lines);
    for (int i = 0; i < lines; ++i)
        mWarnings.getChildComponent(i)->setBounds(0, kWarningRow * i, w - 4 * m, kWarningRow);
    mAddButton.setBounds(0, h - kBottomBar, u, kBottomBar);
    mComponentButton.setBounds(w - 2 * u, h - kBottomBar, u, kBottomBar);
    mZonesButton.setBounds(w - u, h - kBottomBar, u, kBottomBar);
}

void TutoStepEditor::paint(juce::Graphics& g)
{
    g.fillAll(mBackground);
    g.setColour(juce::Colours::white);
}

}  // namespace Quarvin::JuceQuarvinLib::TutoEditor
