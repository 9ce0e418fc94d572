/*
 * Lists the tutorials by category and connects the list and the step box's buttons to the Tutorial
 * action. InitAfterAllGUILoaded has to run first, since it finds the action and the step box;
 * without an action, filling, layout and clicks do nothing. The fill methods build groups of a
 * header and its buttons, and LayoutList then places them from top to bottom. Clicks from both the
 * entries and the step box buttons arrive in onSmartComponentClicked, and the setters at the end
 * adjust the step box as the steps change.
 */
#include "Tutorials/List/TutoListComponent.h"

#include "Tutorials/TutorialAction.h"

#include "Widgets/Button.h"

#include "CException.h"
#include "CLog.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Tutorials
{
namespace
{
using DeclarativeUI::SmartComponent;

void Style(SmartComponent& component, const TutoTextStyle& style, float scale)
{
    component.SetFont(style.font);
    component.SetFontSize(style.fontSize * scale);
    component.SetTextColour(juce::Colour(style.textColour));
    component.mJustification = juce::Justification::centredLeft;
}

// A tutorial's title in the list: its text in the body style, left-justified,
// over the list's own background.
class TutoListEntry : public Button
{
public:
    explicit TutoListEntry(const std::string& name) : Button(name, false) {}
    void SetStyle(const juce::Font& font) { mFont = font; }
    void paint(juce::Graphics& g) override
    {
        // The base class's paint is not called, so no button face is drawn and the text alone
        // appears.
        g.setColour(juce::Colour(GetCurrentTextColour()));
        g.setFont(mFont);
        // The text is UTF-8 and has to be decoded as such, or accented titles would come out
        // wrong. A long title may take up to two lines.
        g.drawFittedText(juce::String::fromUTF8(GetText().c_str()), getLocalBounds(),
                         juce::Justification::centredLeft, 2);
    }

private:
    juce::Font mFont;
};

// NaN and infinity give 0, because converting them to int is undefined; a division by a zero scale
// in LayoutList could produce them. Negative values round down, so -0.5 becomes -1.
int Floor(float value)
{
    return std::isfinite(value) ? static_cast<int>(std::floor(value)) : 0;
}

}  // namespace

TutoListComponent::TutoListComponent(const std::string& name, SShared* shared, const TutoTextStyles& styles)
    : SmartComponent(name), ISmartComponentListener(name), mShared(shared), mStyles(styles)
{
}

// The three boxes were found inside the step box and are not owned by this list, so they may live
// on and must forget this listener. A box deleted earlier is already null through
// onSmartComponentBeingDeleted.
TutoListComponent::~TutoListComponent()
{
    for (auto& group : mGroups)
        for (auto& item : group.items)
            item->RemoveListener(this);
    for (auto* box : {mCloseBox, mNextBox, mPrevBox})
        if (box)
            box->RemoveListener(this);
}

// The caller takes ownership of the returned pointer.
SmartComponent* TutoListComponent::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    return new TutoListComponent(name, &shared, ReadTextStyles(node, shared, true));
}

// Looks up the components this list works with, which is possible once the whole interface exists.
// A missing action is logged and leaves the list inert, while with an action present a missing
// step box or button is an error that throws.
void TutoListComponent::InitAfterAllGUILoaded(SmartComponent*)
{
    const auto action = mShared->namedActions.find("Tutorial");
    // An action registered under this name but of another type also ends up null and is treated as
    // missing.
    mAction = action == mShared->namedActions.end() ? nullptr : dynamic_cast<TutorialAction*>(action->second);
    if (!mAction)
    {
        CLog::Log("gui", CLog::kWarning, "Tutorial not found");
        return;
    }
    const auto box = mShared->namedComponents.find("tuto_TextBox");
    mStepBox = box == mShared->namedComponents.end() ? nullptr : box->second;
    if (!mStepBox)
        throw CException("tuto_TextBox in gui-tuto.xml not found .", __FILE__, __LINE__);
    const auto find = [this](const char* name, const char* error) {
        auto* found = mStepBox->FindChild(name, true);
        if (!found)
            throw CException(error, __FILE__, __LINE__);
        return found;
    };
    mStepsBox = find("tuto_TextBox_Steps", "tuto_TextBox_Steps in gui-tuto.xml not found .");
    mCloseBox = find("tuto_TextBox_Close", "mTuto_TextBox_Close in gui-tuto.xml not found .");
    mNextBox = find("tuto_TextBox_Next", "mTuto_TextBox_Next in gui-tuto.xml not found .");
    mPrevBox = find("tuto_TextBox_Prev", "mTuto_TextBox_Prev in gui-tuto.xml not found .");
    for (auto* listened : {mCloseBox, mNextBox, mPrevBox})
        listened->AddListener(this);
    // Keeps the caption the button was loaded with, so SetNextLabel can bring it back after
    // showing "Close".
    mNextLabel = mNextBox->GetText();
}

// Refilling replaces the buttons of groups that already exist, so calling this again does not list
// a tutorial twice. The layout runs once, after all groups are filled.
void TutoListComponent::FillAllCategories()
{
    if (!mAction)
        return;
    for (const auto& [category, names] : mAction->GetTutosByCategory())
        FillCategory(category, names, true);
    LayoutList();
}

// Rebuilds just the routing help group, whose content depends on the help tutorial the action
// currently names. The whole list is laid out again because that group may appear, vanish or
// change height.
void TutoListComponent::RefreshRoutingHelp()
{
    if (mAction)
        for (const auto& [category, names] : mAction->GetTutosByCategory())
            if (category == kRoutingHelp)
                FillCategory(category, names, true);
    LayoutList();
}

void TutoListComponent::RemoveGroup(std::size_t index)
{
    // The listener is removed while the items still exist; the erase destroys them. It also
    // invalidates references and iterators into mGroups, so a caller must not use its group
    // afterwards.
    for (auto& item : mGroups[index].items)
        item->RemoveListener(this);
    mGroups.erase(mGroups.begin() + static_cast<std::ptrdiff_t>(index));
}

// Finds or creates the category's group and adds its buttons. With refill the old buttons go
// first; without it the new ones are appended to those already there. The routing help category is
// special: it shows one tutorial at most.
void TutoListComponent::FillCategory(const std::string& category, const std::vector<std::string>& names, bool refill)
{
    // The header's component name is the group's key, which is why a header exists even when no
    // categories are displayed.
    auto found = std::find_if(mGroups.begin(), mGroups.end(),
                              [&](const Group& g) { return g.header->getName().toStdString() == category; });
    if (found == mGroups.end())
    {
        Group group;
        group.header = std::make_unique<SmartComponent>(category);
        mGroups.push_back(std::move(group));
        // Fetched again because push_back may move the vector's storage and leave the old iterator
        // dangling.
        found = std::prev(mGroups.end());
    }
    else if (refill)
    {
        for (auto& item : found->items)
            item->RemoveListener(this);
        found->items.clear();
    }
    Group& group = *found;
    // Without categories the header gets no text and is not added as a child, so it stays
    // invisible, and LayoutList reserves no row for it.
    if (mAction && mAction->HasCategories())
    {
        group.header->SetText(category);
        group.header->mJustification = juce::Justification::centredLeft;
        addAndMakeVisible(*group.header);
    }
    if (category == kRoutingHelp)
    {
        // The tutorial for the current host is preferred, then "Unknown Host". If the action names
        // a tutorial that is not in names, the fallback is used; if that is missing too, the whole
        // group is removed.
        const std::string host = mAction ? mAction->GetHelpTutorialName() : std::string();
        const auto has = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
        if (!host.empty() && has(host))
            AddTutorialButton(group, host);
        else if (has("Unknown Host"))
            AddTutorialButton(group, "Unknown Host");
        else
            RemoveGroup(static_cast<std::size_t>(found - mGroups.begin()));
        // Returns at once, since group and found may refer to the element just erased.
        return;
    }
    for (const auto& name : names)
        AddTutorialButton(group, name);
}

// The component keeps the tutorial's own name, which a click later passes to LaunchTutoByName,
// while the visible text is the display name. The group owns the button; its bounds and fonts are
// set by LayoutList.
void TutoListComponent::AddTutorialButton(Group& group, const std::string& name)
{
    auto button = std::make_unique<TutoListEntry>(name);
    button->SetText(mAction ? mAction->GetTutoDisplayName(name) : Tutorials::DisplayName(name));
    button->AddListener(this);
    button->SetIgnoreAlphaInHitTest(true);
    button->mBackgroundColour = mBackgroundColour;
    button->mJustification = juce::Justification::centredLeft;
    addAndMakeVisible(*button);
    group.items.push_back(std::move(button));
}

// Returns the names rather than the visible texts, in the order in which LayoutList places them. A
// group without items is included with an empty list.
std::vector<std::pair<std::string, std::vector<std::string>>> TutoListComponent::GetListed() const
{
    std::vector<std::pair<std::string, std::vector<std::string>>> listed;
    for (const auto& group : mGroups)
    {
        listed.emplace_back(group.header->getName().toStdString(), std::vector<std::string>{});
        for (const auto& item : group.items)
            listed.back().second.push_back(item->getName().toStdString());
    }
    return listed;
}

// Places the title, the headers and the entries from top to bottom. It must run after each change
// to the groups, the width or the scale, because the bounds are computed here and nowhere else in
// this class.
void TutoListComponent::LayoutList()
{
    if (!mAction)
        return;
    const float scale = GetGlobalScale();
    const int width = getWidth();
    const float unscaledWidth = static_cast<float>(width) / scale;
    const auto& main = mStyles[kStyleMainTitle];
    const auto& header = mStyles[kStyleHeader];
    const auto& body = mStyles[kStyleBody];
    const auto height = [&](const std::string& text, const TutoTextStyle& style) {
        // Text is measured at the unscaled font size and width, and the result is then scaled, so
        // lines break alike at every scale. At width 300 and scale 1.5 the text is measured for
        // 200; a height of 14.5 gives 21.75, floored to 21.
        return Floor(MeasureTextHeight(text, style.font.withHeight(style.fontSize), unscaledWidth) * scale);
    };
    const std::string titleText = mAction->GetTourTitle();
    // The title is created anew on each layout; the previous one is destroyed by the assignment
    // and thereby leaves its parent.
    mTitle = std::make_unique<SmartComponent>(titleText);
    mTitle->SetText(titleText);
    Style(*mTitle, main, scale);
    addAndMakeVisible(*mTitle);
    const int titleHeight = height(titleText, main);
    mTitle->setBounds(Floor(main.textX * scale), 0, width, titleHeight);
    // From here on y is the top of the next row: each row adds its own height and a gap.
    int y = titleHeight + Floor(main.textY);
    for (auto& group : mGroups)
    {
        if (mAction->HasCategories())
        {
            Style(*group.header, header, scale);
            const int h = height(group.header->GetText(), header);
            group.header->setBounds(Floor(header.textX * scale), y, width, h);
            y += h + Floor(body.textY);
        }
        for (auto& item : group.items)
        {
            // The body colour at alpha 0xCC, which is 80 percent opacity.
            const uint32_t dimmed = juce::Colour(body.textColour).withAlpha(static_cast<juce::uint8>(0xCC)).getARGB();
            item->SetTextColours(body.textColour, dimmed, dimmed);
            item->SetFont(body.font);
            item->SetFontSize(body.fontSize * scale);
            // The cast relies on AddTutorialButton being the one place that fills items, always
            // with TutoListEntry objects. Another button type in a group would make it invalid.
            static_cast<TutoListEntry*>(item.get())->SetStyle(body.font.withHeight(body.fontSize * scale));
            const int h = height(item->GetText(), body);
            item->setBounds(Floor(body.textX * scale), y, width, h);
            y += h + Floor(body.textY);
        }
        // Extra space after each group, also when the headers are not shown.
        y += Floor(2.0f * header.textY);
    }
}

// Entries are compared first, then the step box's buttons; a click from any other component is
// ignored. Everything runs inside the action's RunGuarded.
void TutoListComponent::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (!mAction)
        return;
    mAction->RunGuarded("Tutorial", [&] {
        for (auto& group : mGroups)
            for (auto& item : group.items)
                if (item.get() == component)
                {
                    // Leaves the loops right after the launch, so that a launch which refills the
                    // list cannot disturb the iteration.
                    mAction->LaunchTutoByName(item->getName().toStdString());
                    return;
                }
        if (component == mCloseBox)
            mAction->CloseTuto();
        else if (component == mNextBox)
            mAction->ShowStep(1);
        else if (component == mPrevBox)
            mAction->ShowStep(0);
    });
}

// Clears the pointer, so that the setters below and the destructor skip a button that no longer
// exists.
void TutoListComponent::onSmartComponentBeingDeleted(SmartComponent* component)
{
    for (auto** box : {&mCloseBox, &mNextBox, &mPrevBox})
        if (*box == component)
            *box = nullptr;
}

// Remembers whether this is the last step, because UpdateCloseBox needs it again when the
// visibility of Next changes on its own.
void TutoListComponent::SetNextLabel(bool last)
{
    mLastStep = last;
    if (mNextBox)
        mNextBox->SetText(last ? std::string("Close") : mNextLabel);
    UpdateCloseBox();
}

void TutoListComponent::SetNextVisible(bool visible)
{
    if (mNextBox)
        mNextBox->setVisible(visible);
    // Runs after setVisible, since it reads the button's new state.
    UpdateCloseBox();
}

void TutoListComponent::UpdateCloseBox()
{
    // On the last step Next reads "Close" and closes: a second close button beside it would say it twice.
    if (mCloseBox)
        mCloseBox->setVisible(!(mLastStep && mNextBox != nullptr && mNextBox->isVisible()));
}

void TutoListComponent::SetPrevVisible(bool visible)
{
    if (mPrevBox)
        mPrevBox->setVisible(visible);
}

void TutoListComponent::SetStepsText(const std::string& text)
{
    if (mStepsBox)
        mStepsBox->SetText(text);
}

void TutoListComponent::SetStepBoxVisible(bool visible)
{
    // The step box is null until InitAfterAllGUILoaded has found it, so calls before that have no
    // effect.
    if (mStepBox)
        mStepBox->setVisible(visible);
}

}  // namespace Quarvin::JuceQuarvinLib::Tutorials
