/*
 * Builds dialogs whose content, a component with buttons and text fields, outlives the native
 * window that shows it: every opening creates a new window around the dialog and closing destroys
 * it. A modal run ends when JUCE reports the end of the modal state to FinishModalRun; a non-modal
 * one ends when its hidden window is noticed and a message posted to the dialog removes it. Both
 * paths copy the field texts into mValues before the window goes and emit IsNotVisible after.
 * UpdateAfterChildrenLoading has to run before the first opening if the panel is to cover the
 * parent, because opening moves the dialog out of that parent.
 */
#include "Widgets/QuarvinDialog.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "Images/QuarvinImageManager.h"
#include "LookAndFeel/AColour.h"
#include "Names/TextTables.h"
#include "Names/WidgetNames.h"

#include "CException.h"
#include "CLog.h"
#include "xml_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;
namespace DialogNames = Names::QuarvinDialog;

namespace
{

// ARGB with full alpha, so the window is opaque. Only modal dialogs use it; the others take the
// skin's window colour in ShowWindow.
constexpr uint32_t kModalWindowBackground = 0xFF27272Du;

// Covers the parent while the window is open. Without a colour it paints nothing and the parent
// shows through unchanged.
class DialogPanel : public SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    void paint(juce::Graphics& g) override
    {
        const uint32_t fill = GetBackgroundColour();
        if (fill != kColourNotSet)
            g.fillAll(juce::Colour(fill));
    }
};

// The decimal integer at the start of a text ("20px" is 20); 0 without one.
int LeadingInteger(const std::string& text)
{
    // strtol skips leading blanks and accepts a sign, so "-5px" gives -5.
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

}  // namespace

// Checks length, then emptiness, then characters, and reports the first failure only. On success
// error keeps whatever it held before.
bool ValidateConfigName(const std::string& name, int maxLength, std::string& error)
{
    // size() counts bytes, so a character that takes two bytes in UTF-8 uses up two of maxLength.
    // The cast keeps the comparison signed.
    if (static_cast<long long>(name.size()) > maxLength)
    {
        error = "The name's length cannot exceed " + std::to_string(maxLength) + " characters";
        return false;
    }
    if (name.empty())
    {
        error = "Please enter a name for this config";
        return false;
    }
    // strchr also matches the terminating zero of its table, so a zero byte inside the name needs
    // its own test or it would pass as valid.
    for (const char c : name)
        if (c == '\0' || std::strchr(ValidNameCharacters, c) == nullptr)
        {
            error = "Please use alphanumeric characters or any of ' _-.&(){}[]'";
            return false;
        }
    return true;
}

// ---- Window -----------------------------------------------------------------------------

QuarvinDialog::TempDialog::TempDialog(QuarvinDialog* owner, juce::Colour background)
    : juce::DialogWindow({}, background, true, true, 1.0f), mOwner(owner)
{
    // Leaves a close button only, on the right. The base was told to treat Escape like that
    // button, so both arrive in closeButtonPressed.
    setTitleBarButtonsRequired(juce::DocumentWindow::closeButton, false);
}

// Bypasses DocumentWindow::paint to choose the title's space itself: it starts at 6 and is 12
// narrower than the window, so 588 in a window 600 wide. The lower bound of 1 keeps it positive in
// a tiny window.
void QuarvinDialog::TempDialog::paint(juce::Graphics& g)
{
    juce::ResizableWindow::paint(g);
    const auto bar = getTitleBarArea();
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(bar);
    g.setOrigin(bar.getPosition());
    getLookAndFeel().drawDocumentWindowTitleBar(*this, g, bar.getWidth(), bar.getHeight(), 6,
                                                std::max(1, getWidth() - 12), nullptr, true);
}

// Multiplies the zoom of the component the dialog is centred around by the desktop's global
// factor: 1.5 and 1.25 give 1.875. With no such component, or a zoom that is zero, negative or not
// finite, the global factor stands alone.
float QuarvinDialog::TempDialog::getDesktopScaleFactor() const
{
    const float global = juce::Desktop::getInstance().getGlobalScaleFactor();
    const juce::Component* over = mOwner != nullptr ? mOwner->mCentreAround : nullptr;
    if (over == nullptr)
        return global;
    const float zoom = juce::Component::getApproximateScaleFactorForComponent(over);
    return std::isfinite(zoom) && zoom > 0.0f ? zoom * global : global;
}

// The window does not hide or delete itself; the owner does that, in the way its modal or
// non-modal state calls for.
void QuarvinDialog::TempDialog::closeButtonPressed()
{
    if (mOwner != nullptr)
        mOwner->CloseComponent({});
}

// ---- Construction -----------------------------------------------------------------------

QuarvinDialog::QuarvinDialog(const std::string& name, int width, int height, juce::Component* centreAround,
                             bool keepOnTop)
    : SmartComponent(name),
      mTitle(name),
      mInitialWidth(width),
      mInitialHeight(height),
      mCentreAround(centreAround),
      mPanel(std::make_unique<DialogPanel>(name + "_TransparentPanel")),
      mKeepOnTop(keepOnTop)
{
    RegisterSignal(DialogNames::Signals::kButtonClosePressed, e_void_void, &mButtonClosePressed);
    setBounds(getX(), getY(), width, height);
    addAndMakeVisible(mDescription);
}

// Tears the window down while the dialog's members still exist, since the window holds the dialog
// as its content. Destroying an open dialog neither collects values nor emits IsNotVisible.
QuarvinDialog::~QuarvinDialog()
{
    DisconnectAllIncoming();
    TearDownWindow();
    for (auto& [button, callback] : mButtons)
        button->removeListener(this);
    for (auto& editor : mEditors)
        editor->removeListener(this);
    // The panel leaves the parent's children as it goes (a JUCE component's destructor).
}

// The unique_ptr frees the half-built dialog if reading an attribute throws; the caller receives
// ownership only at the end. Absent attributes leave the member defaults: modal, padding 100, edit
// length 128.
SmartComponent* QuarvinDialog::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const auto* title = Utils::GetAttribute(DialogNames::Attributes::kWindowTitle, node);
    ThrowRequiredAttributeMissing(title, "dialogs/QuarvinDialog", 480, DialogNames::Attributes::kWindowTitle);
    auto dialog = std::make_unique<QuarvinDialog>(name, 0, 0, shared.rootComponent, true);
    dialog->mTitle = Utils::AttributeText(title);
    if (const auto* padding = Utils::GetAttribute(DialogNames::Attributes::kPaddingW, node))
        dialog->mFieldPadding = LeadingInteger(Utils::AttributeText(padding));
    if (const auto* length = Utils::GetAttribute(DialogNames::Attributes::kEditLength, node))
        dialog->mEditLength = LeadingInteger(Utils::AttributeText(length));
    dialog->ReadWindowPlacement(node, shared, false);
    const std::string context = Utils::NodeName(node);
    if (const auto* modal = Utils::GetAttribute(DialogNames::Attributes::kModal, node))
        dialog->mModal = xml_tools::GetBoolAttributeWithConstants(modal, context, shared.numericConstants);
    return dialog.release();
}

void QuarvinDialog::ReadWindowPlacement(xml_tools::Node* node, SShared& shared, bool darkenByDefault)
{
    mCentreAround = shared.rootComponent;
    bool darken = darkenByDefault;
    if (const auto* attribute = Utils::GetAttribute(DialogNames::Attributes::kDarkeningParent, node))
        darken = xml_tools::GetBoolAttributeWithConstants(attribute, Utils::NodeName(node), shared.numericConstants);
    // Half-transparent black darkens the page; kColourNotSet makes DialogPanel::paint skip its
    // fill.
    mPanel->mBackgroundColour = juce::Colour(darken ? 0x80000000u : kColourNotSet);
}

// Both signals stay null until they are registered by name, which is why each emission tests the
// pointer first.
bool QuarvinDialog::RegisterSignalImpl(const std::string& name)
{
    // The dialog emits these itself, apart from the opening and closing of the base.
    if (name == "IsVisible" || name == "IsNotVisible")
        return CreateSignal(name == "IsVisible" ? mIsVisible : mIsNotVisible, name, e_void_void);
    return SmartComponent::RegisterSignalImpl(name);
}

// ---- Content ----------------------------------------------------------------------------

void QuarvinDialog::SetDescription(const std::string& text, int height)
{
    mDescription.setText(juce::String::fromUTF8(text.c_str()), juce::dontSendNotification);
    // At a height of 130 the default is 130 - 5 - 32 = 93; starting at 5, the label ends at 98,
    // where the button row begins.
    const int h = height == -1 ? getHeight() - mVerticalGap - mButtonRowHeight : height;
    if (text.empty())
        mDescription.setBounds(mLeftMargin, mVerticalGap, 0, 0);
    else
        mDescription.setBounds(mLeftMargin, mVerticalGap, getWidth() - 2 * mLeftMargin, h);
    UpdateLayout();
}

void QuarvinDialog::SetErrorMessage(const std::string& text, bool)
{
    // SetDescription is virtual, so a derived dialog may replace the height of 30 with its own.
    SetDescription(text, 30);
    mDescription.setFont(mDescription.getFont().boldened());
    mDescription.setColour(juce::Label::textColourId, juce::Colour(0xFFFF0000u));
    mDescription.setVisible(true);
}

// The order of adding fixes three things: the place from left to right, the index for GetButton
// and the result passed to ExitModal.
void QuarvinDialog::AddButton(const std::string& text, Callback callback)
{
    const juce::String label = juce::String::fromUTF8(text.c_str());
    auto button = std::make_unique<juce::TextButton>(label);
    button->setButtonText(label);
    button->addListener(this);
    addAndMakeVisible(*button);
    mButtons.emplace_back(std::move(button), std::move(callback));
    UpdateLayout();
}

// The name is the key under which the text is later stored, so of two fields with the same name
// the later one's text wins.
void QuarvinDialog::AddTextEditor(const std::string& name, const std::string& labelText, const std::string& text,
                                  int height, int maxLength, Callback callback)
{
    auto editor = std::make_unique<juce::TextEditor>(juce::String::fromUTF8(name.c_str()));
    addAndMakeVisible(*editor);
    editor->setWantsKeyboardFocus(true);
    mEditLength = maxLength;
    // The editor takes ownership of the filter. The empty character set restricts the length only.
    editor->setInputFilter(new juce::TextEditor::LengthAndCharacterRestriction(maxLength, {}), true);
    editor->addListener(this);
    // JUCE posts the change notification instead of calling listeners at once, so the field is
    // already in mTextFields when it arrives.
    editor->setText(juce::String::fromUTF8(text.c_str()), true);
    editor->setBounds(editor->getX(), editor->getY(), getWidth() - 2 * mFieldPadding, height);
    editor->setSelectAllWhenFocused(true);
    const juce::String labelString = juce::String::fromUTF8(labelText.c_str());
    auto label = std::make_unique<juce::Label>(labelString, labelString);
    // The label sits left of the editor, in the space mFieldPadding leaves, and follows it;
    // UpdateLayout therefore moves only the editors.
    label->attachToComponent(editor.get(), true);
    addAndMakeVisible(*label);
    // A plain pointer, owned through mEditors. It stays valid when that vector grows, because only
    // the unique_ptr moves, not the editor.
    mTextFields.emplace_back(editor.get(), std::move(callback));
    mLabels.push_back(std::move(label));
    mEditors.push_back(std::move(editor));
    UpdateLayout();
}

juce::TextButton* QuarvinDialog::GetButton(std::size_t index) const
{
    return index < mButtons.size() ? mButtons[index].first.get() : nullptr;
}

juce::TextEditor* QuarvinDialog::GetTextEditor(std::size_t index) const
{
    return index < mTextFields.size() ? mTextFields[index].first : nullptr;
}

// Reads the snapshot, not the live field: inside a button callback the current text has to come
// from GetTextEditor. A field that was left empty also gives an empty string, but without the log
// entry.
std::string QuarvinDialog::GetAttributeValue(const std::string& name) const
{
    const auto found = mValues.find(name);
    if (found != mValues.end())
        return found->second;
    CLog::Log("gui", CLog::kError, "QuarvinDialog [ GetAttributeValue ] ", "Attribute ", name, " not found for dialog ",
              getName().toStdString());
    return {};
}

void QuarvinDialog::CollectValues()
{
    for (const auto& [editor, callback] : mTextFields)
        mValues[editor->getName().toStdString()] = editor->getText().toStdString();
}

// ---- Layout -----------------------------------------------------------------------------

void QuarvinDialog::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    const int width = getWidth();
    const int n = static_cast<int>(mButtons.size());
    if (n > 0)
    {
        // Buttons shrink once the row would overflow. Three buttons need 300: at width 600 they
        // stay 80 wide and start at 300, 400 and 500; at width 240 they become 240 / 3 - 20 = 60
        // wide and start at 0, 80 and 160.
        const int buttonWidth = (mButtonGap + kButtonWidth) * n <= width ? kButtonWidth : width / n - mButtonGap;
        for (int i = 1; i <= n; ++i)
            mButtons[static_cast<std::size_t>(i - 1)].first->setBounds(
                width - (n - i + 1) * (mButtonGap + buttonWidth), getHeight() - mButtonRowHeight + mVerticalGap,
                buttonWidth, mButtonRowHeight - 2 * mVerticalGap);
    }
    // Fields stack below the description: a label at 5 with height 50 puts the first at 60, and
    // with a height of 25 the next at 90. Each keeps the height it was added with.
    int y = mVerticalGap + mDescription.getY() + mDescription.getHeight();
    for (const auto& [editor, callback] : mTextFields)
    {
        editor->setBounds(mFieldPadding, y, width - 2 * mFieldPadding, editor->getHeight());
        y += mVerticalGap + editor->getHeight();
    }
    // Inside its window the window places the dialog.
    if (getParentComponent() != nullptr && getParentComponent() != mWindow.get())
        setCentreRelative(0.5f, 0.5f);
}

void QuarvinDialog::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    repaint();
}

// Remembers the parent now, because ShowWindow later makes the window the dialog's parent.
void QuarvinDialog::UpdateAfterChildrenLoading()
{
    auto* parent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (parent == nullptr)
    {
        mParentComponent = nullptr;
        throw CException("The parent component of toplevel " + getName().toStdString() + " should be a smartcomponent",
                         "dialogs/QuarvinDialog", 149);
    }
    mParentComponent = parent;
    // Added in front of the existing children but not made visible; ShowWindow shows it.
    parent->addChildComponent(mPanel.get(), -1);
}

// ---- Opening and closing ----------------------------------------------------------------

void QuarvinDialog::ShowWindow()
{
    // A window still shown is replaced.
    TearDownWindow();
    // Null when the dialog was never loaded into a parent or that parent has been deleted; the
    // window then opens without a panel.
    if (mParentComponent != nullptr)
    {
        mPanel->setBounds(mPanel->getX(), mPanel->getY(), mParentComponent->getWidth(),
                          mParentComponent->getHeight());
        mPanel->setVisible(true);
        mPanel->toFront(false);
    }
    const juce::Colour background =
        mModal ? juce::Colour(kModalWindowBackground)
               : AColour::GetInstance()->GetSkinColour(QuarvinImageManager::GetInstance()->GetSkin(),
                                                       ColourNames::kWindowBg);
    mWindow = std::make_unique<TempDialog>(this, background);
    // Lets FinishModalRun tell a late callback of an earlier window from one of this window.
    ++mWindowGeneration;
    if (mKeepOnTop)
        mWindow->setAlwaysOnTop(true);
    mWindow->addComponentListener(this);
    // Takes the dialog from its parent, makes it visible again after an earlier close and sizes
    // the window to fit. The window does not own it, so destroying the window leaves the dialog
    // alive.
    mWindow->setContentNonOwned(this, true);
    mWindow->setName(juce::String::fromUTF8(mTitle.c_str()));
    // Has to follow the content, which gives the window the size used for centring.
    mWindow->centreAroundComponent(mCentreAround, mWindow->getWidth(), mWindow->getHeight());
    mWindow->addToDesktop();
}

void QuarvinDialog::OpenComponent(const std::string&)
{
    ShowWindow();
    if (!mModal)
    {
        mWindow->setVisible(true);
        mWindow->toFront(true);
        mWindow->setAlwaysOnTop(true);
    }
    else
    {
        // The modal callback arrives later than the exit. If the dialog was deleted by then, self
        // is null; if it was reopened, the generation captured here no longer matches.
        const unsigned generation = mWindowGeneration;
        juce::Component::SafePointer<QuarvinDialog> self(this);
        mWindow->setVisible(true);
        // Returns at once. The final false stops JUCE from deleting the window on dismissal, since
        // mWindow owns it.
        mWindow->enterModalState(true, juce::ModalCallbackFunction::create([self, generation](int) {
                                     if (self != nullptr)
                                         self->FinishModalRun(generation);
                                 }),
                                 false);
    }
    if (mIsVisible)
        (*mIsVisible)();
    if (!mTextFields.empty() && isShowing())
        grabKeyboardFocus();
}

// Emits the close signal before the values are collected, so its handlers still see the snapshot
// of the previous closing. The -1 sets this exit apart from button indexes. Hiding a non-modal
// window triggers componentVisibilityChanged, which does the rest.
void QuarvinDialog::CloseComponent(const std::string&)
{
    setVisible(false);
    mButtonClosePressed();
    if (mModal)
        ExitModal(-1);
    else if (mWindow != nullptr)
        mWindow->setVisible(false);
}

void QuarvinDialog::ExitModal(int result)
{
    // Passing false accepts a window anywhere in the modal stack, not just the foremost. For a
    // non-modal dialog nothing happens, so its buttons run their callbacks without closing it.
    if (mWindow != nullptr && getParentComponent() == mWindow.get() && mWindow->isCurrentlyModal(false))
        mWindow->exitModalState(result);
}

void QuarvinDialog::FinishModalRun(unsigned generation)
{
    // A callback of a window that has since been replaced changes nothing.
    if (generation != mWindowGeneration || mWindow == nullptr)
        return;
    CollectValues();
    // The signal comes last, so handlers find the values stored and no window left, and may open
    // the dialog again.
    TearDownWindow();
    if (mIsNotVisible)
        (*mIsNotVisible)();
}

void QuarvinDialog::TearDownWindow()
{
    if (mWindow == nullptr)
        return;
    // The listener goes first, otherwise hiding the window here could be taken for the user
    // closing it. The content is detached before the window is destroyed.
    mWindow->removeComponentListener(this);
    mWindow->removeFromDesktop();
    mWindow->clearContentComponent();
    mPanel->setVisible(false);
    setVisible(false);
    mWindow.reset();
}

void QuarvinDialog::componentVisibilityChanged(juce::Component& component)
{
    // Modal windows are left out because their end is handled by FinishModalRun.
    if (mModal || mWindow == nullptr || &component != mWindow.get() || mWindow->isVisible())
        return;
    CollectValues();
    postMessage(new CloseNonModalMessage());
}

void QuarvinDialog::handleMessage(const juce::Message& message)
{
    // The window may already be gone when the message arrives, for instance after a teardown by
    // another route.
    if (dynamic_cast<const CloseNonModalMessage*>(&message) == nullptr || mWindow == nullptr)
        return;
    TearDownWindow();
    if (mIsNotVisible)
        (*mIsNotVisible)();
}

// ---- Events -----------------------------------------------------------------------------

void QuarvinDialog::buttonClicked(juce::Button* button)
{
    for (std::size_t i = 0; i < mButtons.size(); ++i)
        if (mButtons[i].first.get() == button)
        {
            // A callback that returns false keeps the dialog open, for example to show an error.
            // True ends the modal state with the button's index.
            if (RunCallback(mButtons[i].second, *this))
                ExitModal(static_cast<int>(i));
            return;
        }
}

// Typing, Return and Escape all end here, and the callback is not told which it was. Its result is
// ignored, so a field cannot close the dialog by returning true.
void QuarvinDialog::OnTextEditorEvent(juce::TextEditor& editor)
{
    for (const auto& [field, callback] : mTextFields)
        if (field == &editor)
        {
            RunCallback(callback, *this);
            return;
        }
}

void QuarvinDialog::textEditorTextChanged(juce::TextEditor& editor)
{
    OnTextEditorEvent(editor);
}

void QuarvinDialog::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    OnTextEditorEvent(editor);
}

void QuarvinDialog::textEditorEscapeKeyPressed(juce::TextEditor& editor)
{
    OnTextEditorEvent(editor);
}

}  // namespace Quarvin::JuceQuarvinLib
