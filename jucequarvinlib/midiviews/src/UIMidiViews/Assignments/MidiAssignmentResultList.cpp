/*
 * Shows the MIDI assignments as rows with live editors and keeps them in step with the assignment
 * manager. Edits, menus and keys go to the manager, and its notifications change mRows, after
 * which UpdateLayout places the editors again. A change to an existing row waits in mPending for a
 * timer, because the notification may come from an editor inside that row. Selection and clicks
 * work with row indexes, which shift when rows are erased, so delayed work looks its row up again
 * by parameter id. Columns() is shared with the header so that titles and cells line up.
 */
#include "UIMidiViews/Assignments/MidiAssignmentResultList.h"

#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/UIBuilder.h"
#include "DeclarativeXml/SShared.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/AFont.h"
#include "LookAndFeel/StyleAttributes.h"
#include "Preset/IPresetManager.h"
#include "Widgets/Button.h"

#include "CException.h"
#include "CLog.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib::MidiViews
{

using DeclarativeUI::IParameterController;
using DeclarativeUI::SmartComponent;

namespace
{
// White at an alpha of 0x16 out of 0xFF, about 9 %, so the row stays readable under the pointer.
constexpr uint32_t kEditorHover = 0x16FFFFFFu;

// Wraps work started by notifications, timers and menus: an exception is logged under the method's
// name instead of reaching the caller. What the body changed before the throw stays changed.
template <typename F>
void ListGuarded(const char* method, F&& body)
{
    try
    {
        body();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "[MidiAssignmentResultList::", method, "] ", e.what());
    }
}
}  // namespace

std::string MidiAssignmentRow::Label() const
{
    if (!controller)
        return {};
    // The name users read after its MIDI prefix; the plain name when there is
    // none. The description is hover text, not part of the name.
    const std::string& shown = controller->GetDisplayName();
    return controller->GetMidiPrefixName() + (shown.empty() ? controller->GetName() : shown);
}

// The lambdas hand over both the element and its predefined style, so a value may come from
// either.
MidiAssignmentListStyle ReadMidiAssignmentListStyle(const xml_tools::Node* node, const std::string& context,
                                                    const SShared& shared)
{
    const SStyleContext styleContext = StyleAttributes::StyleContextOf(shared);
    const xml_tools::Node* style = StyleAttributes::GetPredefinedStyle(node, styleContext);
    auto colour = [&](const char* name) {
        return AColour::GetMandatoryColourAttribute(name, node, style, styleContext, context);
    };
    auto number = [&](const char* name) {
        return UIBuilderUtils::GetMandatoryAttributeFloat(context, name, node, style, shared.numericConstants);
    };
    MidiAssignmentListStyle result;
    result.sliderMargin =
        UIBuilderUtils::GetMandatoryAttributeInt(context, "slider-margin", node, style, shared.numericConstants);
    result.sliderEmptyColour = colour("slider-empty-color");
    result.sliderFillColour = colour("slider-fill-color");
    result.sliderBorderColour = colour("slider-border-color");
    result.sliderBorderThickness = number("slider-border-thickness");
    result.sliderTextColour = colour("slider-text-color");
    result.sliderBackgroundTransparency = number("slider-background-transparency");
    return result;
}

// The ratios add up to 1.0. The order matters, since PlaceRow and GetCellText address the columns
// by number.
const std::vector<MidiAssignmentResultList::SColumn>& MidiAssignmentResultList::Columns()
{
    static const std::vector<SColumn> columns{
        {"Ch", 0.1f, juce::Justification::centred},
        {"CC", 0.1f, juce::Justification::centred},
        {"Control", 0.4f, juce::Justification::centredLeft},
        {"Min", 0.2f, juce::Justification::centred},
        {"Max", 0.2f, juce::Justification::centred},
    };
    return columns;
}

MidiAssignmentResultList::MidiAssignmentResultList(const std::string& name, const Controls::SResultListInfos& style,
                                                   IPresetManager* presets, IMidiAssignmentManager& manager,
                                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                                   const MidiAssignmentListStyle& listStyle)
    : ResultList(name, style, *this),
      IViewControlled(generator, static_cast<uint32_t>(manager.GetMidiAssignmentChangedParamId()), this),
      ISmartComponentListener(name + "_Listener"),
      mPresets(presets),
      mManager(manager),
      mGenerator(generator),
      mStyle(listStyle)
{
    // The list starts with one default row; the first OnMidiConfigChanged replaces the whole
    // vector.
    mRows.emplace_back();
    // Paired with RemoveListener in the destructor, since the manager is only referenced and may
    // outlive the list.
    mManager.AddListener(this);
    // Replaces the columns of the base list with the fixed ones. Each has a single choice, its own
    // title.
    mColumns.clear();
    for (const auto& column : Columns())
    {
        Controls::SResultListColumn c;
        c.choiceText = column.title;
        c.choices = {column.title};
        c.widthRatio = column.width;
        c.justification = column.justification;
        mColumns.push_back(c);
    }
    mDeleteKeyEnabled = true;
    mExtraRows = 0;
    mScrollOverflowingText = false;
}

// Detaches from the button and the manager first, so that no notification arrives while the
// pending update and the rows are being released. The button pointer is null when the button was
// destroyed earlier.
MidiAssignmentResultList::~MidiAssignmentResultList()
{
    if (mAssignButton != nullptr)
        mAssignButton->RemoveListener(this);
    mManager.RemoveListener(this);
    stopTimer(kPendingTimer);
    mPending.reset();
    mRows.clear();
}

// The assignment manager is mandatory, the preset manager is not: when the generator isn't a
// UIBuilder it stays null, and the parameter menu is then empty.
SmartComponent* MidiAssignmentResultList::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    if (shared.midiAssignmentManager == nullptr)
        throw CException("MidiAssignmentResultList needs a MIDI assignment manager", __FILE__, __LINE__);
    Controls::SResultListInfos style;
    Controls::ReadResultListStyle(style, node, name, shared);
    const MidiAssignmentListStyle listStyle = ReadMidiAssignmentListStyle(node, name, shared);
    auto* builder = dynamic_cast<DeclarativeUI::UIBuilder*>(shared.generator);
    IPresetManager* presets = builder != nullptr ? builder->GetPresetManager() : nullptr;
    return new MidiAssignmentResultList(name, style, presets, *shared.midiAssignmentManager, shared.generator,
                                        listStyle);
}

// Returns null without a generator, so callers must cope with a row that has no controller: its
// label is empty, and BuildRow gives it the parameter id -1.
std::unique_ptr<IParameterController> MidiAssignmentResultList::MakeController(int32_t paramId)
{
    if (mGenerator == nullptr)
        return nullptr;
    return std::unique_ptr<IParameterController>(
        mGenerator->CreateParameterController(static_cast<uint32_t>(paramId), this, this));
}

// ---------------------------------------------------------------------------
// Rows

MidiAssignmentRow MidiAssignmentResultList::BuildRow(std::unique_ptr<IParameterController> controller,
                                                     const MidiAssignmentConfig& config, int32_t channel, int32_t cc)
{
    // Assembles a complete row and makes its editors children of the list. They get their bounds
    // only from the next UpdateLayout, so callers have to run it afterwards.
    MidiAssignmentRow row;
    row.paramId = controller ? static_cast<int32_t>(controller->GetParamId()) : -1;
    const std::string id = std::to_string(row.paramId);
    row.minSlider = std::make_unique<MidiMinMaxSlider>("Param_" + id + "_Min_Slider", mManager, controller.get(),
                                                       cc, channel, MidiMinMaxSlider::kMin);
    row.maxSlider = std::make_unique<MidiMinMaxSlider>("Param_" + id + "_Max_Slider", mManager, controller.get(),
                                                       cc, channel, MidiMinMaxSlider::kMax);
    row.channelSelector = std::make_unique<MidiAssignementChannel>("Channel_Selector_" + id, mManager, cc, channel);
    row.ccBox = std::make_unique<MidiAssignementCC>("CC_Selector_" + id, mManager, cc, channel);
    // A pair without a rule gets the full range of 0 to 1, and the configuration is asked for a
    // range only when the rule exists.
    const bool found = config.FindController(cc, channel) != nullptr;
    row.min = found ? config.GetMin(cc, channel) : 0.0f;
    row.max = found ? config.GetMax(cc, channel) : 1.0f;
    // The sliders already hold the raw pointer. Moving the unique_ptr doesn't move the controller
    // itself, so that pointer stays valid as long as the row keeps its controller.
    row.controller = std::move(controller);
    row.channel = channel;
    row.cc = cc;
    // The list shows the editors but the row's unique_ptrs own them. A JUCE component leaves its
    // parent when destroyed, so erasing a row also removes its editors from the list.
    for (SmartComponent* editor : {static_cast<SmartComponent*>(row.minSlider.get()),
                                   static_cast<SmartComponent*>(row.maxSlider.get()),
                                   static_cast<SmartComponent*>(row.channelSelector.get()),
                                   static_cast<SmartComponent*>(row.ccBox.get())})
        addAndMakeVisible(editor);
    row.channelSelector->SetHoverColour(juce::Colour(kEditorHover));
    // Without this the hover colour would not appear, as nothing else asks for a repaint when the
    // pointer enters or leaves.
    row.channelSelector->setRepaintsOnMouseActivity(true);
    row.ccBox->SetHoverColour(juce::Colour(kEditorHover));
    row.ccBox->setRepaintsOnMouseActivity(true);
    row.ccBox->SetTextColour(mTextActiveColour);
    // The colour id only affects text inserted later; applyColourToAllText recolours the number
    // that the constructor already put in.
    row.ccBox->GetEditor().setColour(juce::TextEditor::textColourId, mTextActiveColour);
    row.ccBox->GetEditor().applyColourToAllText(mTextActiveColour);
    // Three digits are enough for 0 to 127. Larger entries such as 999 pass the filter and are
    // clamped to 127 by ParseController.
    row.ccBox->SetInputRestriction(3, "0123456789");
    row.ccBox->setMouseCursor(juce::MouseCursor::IBeamCursor);
    row.ccBox->GetEditor().setReadOnly(false);
    row.ccBox->setEnabled(true);
    for (MidiMinMaxSlider* slider : {row.minSlider.get(), row.maxSlider.get()})
    {
        slider->SetFillColour(juce::Colours::transparentWhite);
        slider->setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
        slider->SetLook(mStyle.sliderTextColour, mStyle.sliderBorderColour, mStyle.sliderBorderThickness);
    }
    return row;
}

void MidiAssignmentResultList::PlaceSlider(MidiMinMaxSlider& slider, int column, int y, int rowHeight)
{
    // The margin is taken off both sides: a column 100 wide with a margin of 4 gives a slider 92
    // wide, starting 4 pixels in. A margin wider than half the column gives a width of 0 instead
    // of a negative one. One pixel of height is left free between rows.
    const auto& c = mColumns[static_cast<std::size_t>(column)];
    slider.SetFontHeight(static_cast<float>(rowHeight / 2));
    slider.setBounds(c.x + mStyle.sliderMargin, y, std::max(0, c.width - 2 * mStyle.sliderMargin),
                     std::max(0, rowHeight - 1));
}

void MidiAssignmentResultList::PlaceRow(MidiAssignmentRow& row, int y, int rowHeight)
{
    // The columns are indexed up to 4 below, so nothing is placed until all of them exist.
    if (mColumns.size() < Columns().size())
        return;
    // Rows without an assignment have no editors, hence the null checks.
    if (row.minSlider)
        PlaceSlider(*row.minSlider, 3, y, rowHeight);
    if (row.maxSlider)
        PlaceSlider(*row.maxSlider, 4, y, rowHeight);
    if (row.channelSelector)
        row.channelSelector->setBounds(mColumns[0].x, y, mColumns[0].width, std::max(0, rowHeight - 1));
    if (row.ccBox)
    {
        row.ccBox->setBounds(mColumns[1].x, y, mColumns[1].width, rowHeight);
        row.ccBox->SetFont(RowFont());
    }
}

// The base lays out first, then row n is placed at n * rowHeight: with rows of 20 pixels, row 3
// starts at 60.
void MidiAssignmentResultList::UpdateLayout()
{
    ResultList::UpdateLayout();
    const int rowHeight = GetRowHeight();
    for (std::size_t n = 0; n < mRows.size(); ++n)
        PlaceRow(mRows[n], static_cast<int>(n) * rowHeight, rowHeight);
    repaint();
}

// Returns the first match or -1. A parameter assigned to several controllers has several rows, and
// only the first of them is found here.
int MidiAssignmentResultList::FindRow(int32_t paramId) const
{
    for (std::size_t i = 0; i < mRows.size(); ++i)
        if (mRows[i].paramId == paramId)
            return static_cast<int>(i);
    return -1;
}

// Finds the row by its pair. Emptied rows hold -1 for both, so this lookup is meant for a real
// controller and channel.
int MidiAssignmentResultList::FindRow(int32_t controller, int32_t channel) const
{
    for (std::size_t i = 0; i < mRows.size(); ++i)
        if (mRows[i].cc == controller && mRows[i].channel == channel)
            return static_cast<int>(i);
    return -1;
}

// Removes every row of the parameter, not just the first. The rows below move up, so stored
// indexes no longer match and the layout has to be run again.
void MidiAssignmentResultList::RemoveRowsOf(int32_t paramId)
{
    mRows.erase(std::remove_if(mRows.begin(), mRows.end(),
                               [paramId](const MidiAssignmentRow& row) { return row.paramId == paramId; }),
                mRows.end());
}

// A row without a controller number goes, unless keepFlagged spares those that OnAssignmentChanged
// emptied while they were on view.
void MidiAssignmentResultList::RemoveEmptiedRows(bool keepFlagged)
{
    mRows.erase(std::remove_if(mRows.begin(), mRows.end(),
                               [keepFlagged](const MidiAssignmentRow& row) {
                                   return row.cc == -1 && !(keepFlagged && row.keptEmpty);
                               }),
                mRows.end());
}

// Does nothing when no parent can scroll. A row index past the end scrolls to the top instead.
void MidiAssignmentResultList::BringRowIntoView(int row)
{
    if (GetZoomableParent() == nullptr && findParentComponentOfClass<juce::Viewport>() == nullptr)
        return;
    const int rowHeight = GetRowHeight();
    AutoScrollTowardsRow(row < GetNumRows() + mExtraRows ? row : 0, 3 * rowHeight, kUnlimitedSpeed);
}

// A column past the last one throws, while a row outside the list just gives an empty text.
std::string MidiAssignmentResultList::GetCellText(int row, int column) const
{
    if (column > 4)
        throw CException("Out of bound column index in MidiAssignmentResultList", __FILE__, __LINE__);
    if (row < 0 || row >= GetNumRows())
        return {};
    const MidiAssignmentRow& r = mRows[static_cast<std::size_t>(row)];
    switch (column)
    {
    case 0:
        // Channels are stored from 0 and shown from 1, so a stored 0 reads "1".
        return r.channel == -1 ? "-" : std::to_string(r.channel + 1);
    case 1:
        // An assigned number is left blank here because the row's ccBox draws it on top. The
        // minimum and maximum are blank for the same reason: their sliders show them.
        return r.cc == -1 ? "-" : std::string();
    case 2:
        return r.Label();
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------
// Life

void MidiAssignmentResultList::InitAfterAllGUILoaded(SmartComponent* root)
{
    // Runs once the whole interface exists, as the button may sit anywhere below the root. A
    // missing button is an error, since the list can't offer its parameter chooser without it.
    auto* button = root != nullptr ? dynamic_cast<Button*>(root->FindChild(kAssignButtonName, true)) : nullptr;
    if (button == nullptr)
        throw std::runtime_error("Mandatory component Midi Assign From List not found");
    // On a repeated call with another button, the earlier one must stop notifying the list.
    if (mAssignButton != nullptr && mAssignButton.getComponent() != button)
        mAssignButton->RemoveListener(this);
    mAssignButton = button;
    mAssignButton->AddListener(this);
    mHoveredRow = -1;
    mUpdating = true;
    UpdateLayout();
    mUpdating = false;
    repaint();
    mListChanged();
    // Drops an update noted before this point. If its timer still fires, ApplyPendingUpdate finds
    // nothing and returns.
    mPending.reset();
}

void MidiAssignmentResultList::timerCallback(int timerId)
{
    // The base list has timers of its own, so other ids are passed on.
    if (timerId != kPendingTimer)
    {
        ResultList::timerCallback(timerId);
        return;
    }
    ListGuarded("timerCallback", [this] { ApplyPendingUpdate(); });
}

void MidiAssignmentResultList::ApplyPendingUpdate()
{
    stopTimer(kPendingTimer);
    if (!mPending)
        return;
    // The update is taken out and the member cleared before the row is rebuilt, so an update that
    // arrives meanwhile isn't wiped.
    SPendingUpdate pending = std::move(*mPending);
    mPending.reset();
    // Rows may have moved since: find the target again, drop the update if it went.
    int index = FindRow(pending.targetParamId);
    if (index < 0)
        index = FindRow(pending.cc, pending.channel);
    if (index < 0)
        return;
    // Assigning the new row destroys the old one with its editors, which is why this waits for the
    // timer and doesn't happen inside the notification.
    mRows[static_cast<std::size_t>(index)] =
        BuildRow(std::move(pending.controller), mManager.GetCurrentMIDIConfig(false), pending.channel, pending.cc);
    if (mSelection.empty())
        AddRowToSelection(index);
    UpdateLayout();
}

// ---------------------------------------------------------------------------
// Manager notifications

void MidiAssignmentResultList::OnMidiConfigChanged()
{
    // Rebuilds all rows from the configuration. The loops run over channels first, so rows are
    // sorted by channel and then by controller number.
    ListGuarded("OnMidiConfigChanged", [this] {
        const MidiAssignmentConfig& config = mManager.GetCurrentMIDIConfig(false);
        std::vector<MidiAssignmentRow> rows;
        for (int32_t channel = 0; channel < MidiAssignmentConfig::kNbChannels; ++channel)
            for (int32_t cc = 0; cc < MidiAssignmentConfig::kNbControllersPerChannel; ++cc)
                if (const ControllerRule* rule = config.FindController(cc, channel))
                    rows.push_back(BuildRow(MakeController(rule->mParamId), config, channel, cc));
        // The old rows are replaced only after all new ones were built, so an exception on the way
        // leaves the current list as it was. The selection holds indexes into the old rows and has
        // to be cleared.
        mRows = std::move(rows);
        mSelection.clear();
        OnRowsChanged();
        UpdateLayout();
    });
}

// A parameter id of -1 reports that the pair was freed; otherwise the parameter now sits on the
// pair. The range arguments are unused because BuildRow reads the range from the configuration.
void MidiAssignmentResultList::OnAssignmentChanged(int32_t paramId, int32_t controller, int32_t channel, float,
                                                   float)
{
    ListGuarded("OnAssignmentChanged", [&] {
        const int rowHeight = GetRowHeight();
        if (paramId == -1)
        {
            const int index = FindRow(controller, channel);
            if (index >= 0)
            {
                MidiAssignmentRow& row = mRows[static_cast<std::size_t>(index)];
                if (IsRowSelected(index))
                    RemoveRowFromSelection(index);
                // The row keeps its parameter and loses only its pair and sliders, so it stays
                // visible and can be assigned again. The flag protects it in
                // RemoveEmptiedRows(true) until the list is hidden.
                row.channel = -1;
                row.cc = -1;
                row.minSlider.reset();
                row.maxSlider.reset();
                row.keptEmpty = true;
                if (row.channelSelector && row.ccBox &&
                    (row.channelSelector->IsBusy() || row.ccBox->IsBusy()))
                {
                    // The editor is inside its own change: keep it alive.
                    row.channelSelector->SetAssignment(-1, -1);
                    row.ccBox->SetAssignment(-1, -1);
                }
                else
                {
                    row.channelSelector.reset();
                    row.ccBox.reset();
                }
            }
            UpdateLayout();
            return;
        }
        // The parameter's own row is preferred. Failing that, the row that holds the pair is taken
        // over by the new parameter.
        int index = FindRow(paramId);
        if (index < 0)
            index = FindRow(controller, channel);
        auto controllerOfParam = MakeController(paramId);
        if (index < 0)
        {
            // A new row replaces no editor, so it can be built at once. An existing one is left to
            // the timer below.
            mRows.push_back(BuildRow(std::move(controllerOfParam), mManager.GetCurrentMIDIConfig(false), channel,
                                     controller));
            const int added = GetNumRows() - 1;
            AddRowToSelection(added);
            BringRowIntoView(added);
        }
        else
        {
            SPendingUpdate pending;
            // This is the parameter the row shows now, which differs from paramId when the row was
            // found by its pair. ApplyPendingUpdate uses it to find the row again.
            pending.targetParamId = mRows[static_cast<std::size_t>(index)].paramId;
            pending.controller = std::move(controllerOfParam);
            pending.paramId = paramId;
            pending.channel = channel;
            pending.cc = controller;
            // Only one update can wait: a later one replaces it and restarts the timer.
            mPending = std::move(pending);
            // The timer runs only while an update waits.
            startTimer(kPendingTimer, kPendingMs);
        }
        juce::ignoreUnused(rowHeight);
        UpdateLayout();
    });
}

// Makes the selected parameter visible even when nothing is assigned to it. Leftover emptied rows
// are removed before the lookup, so the index found below is still right when it is selected.
void MidiAssignmentResultList::OnSelectedParamChanged(int32_t paramId)
{
    ListGuarded("OnSelectedParamChanged", [&] {
        ClearSelection();
        mHighlightedRow = -1;
        repaint();
        RemoveEmptiedRows(true);
        if (paramId != -1)
        {
            const int index = FindRow(paramId);
            if (index < 0)
            {
                // An unassigned parameter gets a row without editors. OnAssignmentChanged later
                // finds it by its parameter id and has it rebuilt with them.
                MidiAssignmentRow row;
                row.controller = MakeController(paramId);
                row.paramId = paramId;
                row.min = -1.0f;
                row.max = -1.0f;
                mRows.push_back(std::move(row));
                AddRowToSelection(GetNumRows() - 1);
            }
            else
            {
                AddRowToSelection(index);
                // After a click in the list the row is already on view, and scrolling would pull
                // it away from the pointer.
                if (mClickedRow < 0)
                    BringRowIntoView(index);
            }
        }
        UpdateLayout();
    });
}

void MidiAssignmentResultList::OnMinMaxChanged(int32_t controller, int32_t channel, float min, float max)
{
    ListGuarded("OnMinMaxChanged", [&] {
        const int index = FindRow(controller, channel);
        if (index >= 0)
        {
            MidiAssignmentRow& row = mRows[static_cast<std::size_t>(index)];
            row.min = min;
            row.max = max;
            // The slider being dragged already holds the new value, so only a real difference is
            // refreshed: 0.500 against 0.505 is left alone, 0.500 against 0.520 is read again from
            // the manager.
            if (row.minSlider && std::abs(row.minSlider->GetValue() - min) > 0.01f)
                row.minSlider->Refresh();
            if (row.maxSlider && std::abs(row.maxSlider->GetValue() - max) > 0.01f)
                row.maxSlider->Refresh();
        }
        RepaintList();
    });
}

// ---------------------------------------------------------------------------
// Interaction

void MidiAssignmentResultList::ClickRow(int row, int kind)
{
    // Has to be set first, as HandleRowClick takes the row from this member.
    mClickedRow = row;
    HandleRowClick(kind);
}

void MidiAssignmentResultList::HandleRowClick(int kind)
{
    ResultList::HandleRowClick(kind);
    const int index = mClickedRow;
    // A click can miss the rows, giving a negative index or one past the end.
    if (index < 0 || index >= GetNumRows())
        return;
    MidiAssignmentRow& row = mRows[static_cast<std::size_t>(index)];
    if (kind == kPopupClick)
    {
        ShowRowMenu(index);
        return;
    }
    // A second click on an assigned row that is selected for learning switches the selection off.
    // A row still without a controller stays selected, so it can go on waiting for one.
    if (row.paramId == mManager.GetSelectedParamIdForMidiLearn() && row.cc != -1 && row.channel != -1)
    {
        RemoveRowFromSelection(index);
        repaint();
        mManager.SelectParameterForMidiLearn(-1);
        return;
    }
    AddRowToSelection(index);
    mManager.SelectParameterForMidiLearn(row.paramId);
}

// The ids 1 to 4 are the cases of ApplyRowMenuResult and must change together with them. The
// manager is asked about the relative mode only for an assigned row; others show "Absolute"
// ticked.
juce::PopupMenu MidiAssignmentResultList::BuildRowMenu(int row) const
{
    juce::PopupMenu menu;
    if (row < 0 || row >= GetNumRows())
        return menu;
    const MidiAssignmentRow& r = mRows[static_cast<std::size_t>(row)];
    const bool relative = r.cc != -1 && mManager.IsControllerRelative(r.cc, r.channel, false);
    menu.addItem(1, "Absolute", true, !relative);
    menu.addItem(2, "Relative", true, relative);
    menu.addItem(3, "Delete", true, false);
    menu.addItem(4, "Change Parameter", true, false);
    return menu;
}

void MidiAssignmentResultList::ShowRowMenu(int row)
{
    // The menu answers later, when rows may have moved, so the callback keeps the parameter id and
    // not the index.
    const int32_t paramId = mRows[static_cast<std::size_t>(row)].paramId;
    auto options = juce::PopupMenu::Options().withMinimumWidth(200);
    // An unassigned row has no slider to attach the menu to, so it opens at the pointer.
    if (auto* slider = mRows[static_cast<std::size_t>(row)].minSlider.get())
        options = options.withTargetComponent(slider);
    else
        options = options.withMousePosition();
    juce::Component::SafePointer<MidiAssignmentResultList> self(this);
    BuildRowMenu(row).showMenuAsync(options, [self, paramId](int result) {
        if (self == nullptr)
            return;
        ListGuarded("ShowRowMenu", [&] {
            // Changing the parameter needs a second asynchronous menu, and the list may be gone by
            // its answer too, hence the second check.
            if (result == 4)
                self->ShowParameterChooser([self, paramId](std::optional<int32_t> chosen) {
                    if (self != nullptr && chosen)
                        self->ApplyRowMenuResult(paramId, 4, chosen);
                });
            else
                self->ApplyRowMenuResult(paramId, result, std::nullopt);
        });
    });
}

// Looks the row up again, since it may have been removed while the menu was open. A result of 0
// means the menu was dismissed.
void MidiAssignmentResultList::ApplyRowMenuResult(int32_t paramId, int result, std::optional<int32_t> chosenParam)
{
    const int index = FindRow(paramId);
    if (index < 0 || result <= 0)
        return;
    MidiAssignmentRow& row = mRows[static_cast<std::size_t>(index)];
    // Copied because the manager calls below can notify the list, which sets the row's pair to -1.
    const int32_t cc = row.cc;
    const int32_t channel = row.channel;
    switch (result)
    {
    case 1:
    case 2:
        CLog::Log("gui", CLog::kInfo, "Right-Click - Set Absolute/Relative");
        mManager.SetControllerRelative(result == 2, cc, channel, false);
        break;
    case 3:
        // A controller of -1 unassigns the parameter. The notification for a freed pair only
        // empties the row, so it is removed explicitly afterwards.
        mManager.SetMIDICCAssigned(paramId, -1, channel, false, true);
        if (!mSelection.empty() && mSelection.front() == index)
            ClearSelection();
        RemoveRowsOf(paramId);
        UpdateLayout();
        break;
    case 4:
        if (!chosenParam)
            break;
        // The row takes the new id before the manager is called, so a notification for the chosen
        // parameter finds this row instead of adding another. If the row had no controller, only
        // its parameter changes.
        row.paramId = *chosenParam;
        mManager.SetMIDICCAssigned(paramId, -1, channel, false, true);
        if (cc != -1)
            mManager.SetMIDICCAssigned(*chosenParam, cc, channel, false, true);
        break;
    default:
        break;
    }
}

// Items are numbered from 1 without gaps, skipping parameters that can't be assigned, and ids maps
// them back. With parameters 10, 11 and 12, of which 11 is not assignable, item 1 is 10 and item 2
// is 12.
juce::PopupMenu MidiAssignmentResultList::BuildParameterMenu(std::map<int, int32_t>& ids)
{
    juce::PopupMenu menu;
    ids.clear();
    if (mPresets == nullptr)
        return menu;
    int item = 1;
    for (uint32_t id : mPresets->GetParameterIds(0))
    {
        auto controller = MakeController(static_cast<int32_t>(id));
        if (!controller || !controller->IsMidiAssignable())
            continue;
        // A temporary row is used just for its Label(), so the menu shows the same names as the
        // list.
        MidiAssignmentRow labelled;
        labelled.controller = std::move(controller);
        menu.addItem(item, labelled.Label(), true, false);
        ids[item++] = static_cast<int32_t>(id);
    }
    return menu;
}

// Calls then only for an item that was really chosen. With an empty menu or a dismissed one it is
// not called at all. The map is shared with the callback because this method returns before the
// menu answers.
void MidiAssignmentResultList::ShowParameterChooser(std::function<void(std::optional<int32_t>)> then)
{
    auto ids = std::make_shared<std::map<int, int32_t>>();
    juce::PopupMenu menu = BuildParameterMenu(*ids);
    if (ids->empty())
        return;
    // At the pointer, at the interface's zoom: the list is the menu's target.
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withMousePosition(),
                       [ids, then = std::move(then)](int result) {
                           ListGuarded("ChooseParameter", [&] {
                               const auto it = ids->find(result);
                               if (it != ids->end())
                                   then(it->second);
                           });
                       });
}

void MidiAssignmentResultList::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    ListGuarded("onSmartComponentClicked", [&] { OnAssignButtonClicked(component); });
}

void MidiAssignmentResultList::onSmartComponentBeingDeleted(SmartComponent* component)
{
    OnAssignButtonBeingDeleted(component);
}

void MidiAssignmentResultList::OnAssignButtonClicked(SmartComponent* component)
{
    // Other components are ignored, and so are clicks when no button is connected.
    if (component == nullptr || component != mAssignButton.getComponent())
        return;
    juce::Component::SafePointer<MidiAssignmentResultList> self(this);
    ShowParameterChooser([self](std::optional<int32_t> chosen) {
        // Choosing a parameter only selects it for learning; the row appears through
        // OnSelectedParamChanged.
        if (self != nullptr && chosen)
            self->mManager.SelectParameterForMidiLearn(*chosen);
    });
}

void MidiAssignmentResultList::OnAssignButtonBeingDeleted(SmartComponent* component)
{
    if (component != nullptr && component == mAssignButton.getComponent())
        mAssignButton = nullptr;
}

bool MidiAssignmentResultList::keyPressed(const juce::KeyPress& key)
{
    // Escape clears the selection and still goes to the base list, which may react to it as well.
    if (key == juce::KeyPress::escapeKey)
    {
        ClearSelection();
        repaint();
        return ResultList::keyPressed(key);
    }
    if (key == juce::KeyPress::deleteKey || key == juce::KeyPress::backspaceKey)
    {
        // With deletion switched off the key still counts as handled, so it doesn't travel on to a
        // parent.
        if (!mDeleteKeyEnabled)
            return true;
        if (mRows.empty())
            return false;
        // Parameters and channels are copied before anything is deleted, because each removal
        // shifts the indexes held in mSelection.
        std::vector<std::pair<int32_t, int32_t>> targets;
        for (int index : mSelection)
            if (index >= 0 && index < GetNumRows())  // stale indexes are skipped
                targets.emplace_back(mRows[static_cast<std::size_t>(index)].paramId,
                                     mRows[static_cast<std::size_t>(index)].channel);
        try
        {
            for (const auto& [param, channel] : targets)
            {
                mManager.SetMIDICCAssigned(param, -1, channel, false, true);
                RemoveRowsOf(param);
            }
        }
        catch (const std::exception& e)
        {
            CLog::Log("gui", CLog::kError, "[MidiAssignmentResultList::keyPressed] ", e.what());
        }
        // Runs after a failure too, as some of the rows may already be gone and the old indexes
        // would point at others.
        ClearSelection();
        UpdateLayout();
        return true;
    }
    return ResultList::keyPressed(key);
}

// Hiding the list ends MIDI learning, so that a controller moved later isn't assigned unseen.
// Emptied rows go here even when flagged, so they don't return when the list is shown again.
void MidiAssignmentResultList::OnShowingChanged(bool showing)
{
    SmartComponent::OnShowingChanged(showing);
    if (showing)
        return;
    ListGuarded("OnShowingChanged", [this] {
        mManager.SetMidiLearnActive(false);
        mManager.SelectParameterForMidiLearn(-1);
        ClearSelection();
        mHighlightedRow = -1;
        repaint();
        RemoveEmptiedRows(false);
        UpdateLayout();
    });
}

// ---------------------------------------------------------------------------
// Header

MidiAssignmentResultListHeader::MidiAssignmentResultListHeader(const std::string& name,
                                                               const Controls::SResultListInfos& style)
    : ResultListHeader(name, style)
{
    // Builds the titles from the same Columns() as the list, so the widths match. Titles are
    // centred throughout, even above the left-aligned "Control" cells.
    mDisplayTitle = false;
    mColumns.clear();
    for (const auto& column : MidiAssignmentResultList::Columns())
    {
        Controls::SResultListColumn c;
        c.choices = {column.title};
        c.choiceText = column.title;
        c.choiceIndex = 0;
        c.widthRatio = column.width;
        c.justification = juce::Justification::centred;
        mColumns.push_back(c);
    }
}

SmartComponent* MidiAssignmentResultListHeader::Create(xml_tools::Node* node, const std::string& name,
                                                       SShared& shared)
{
    Controls::SResultListInfos style;
    Controls::ReadResultListStyle(style, node, name, shared);
    return new MidiAssignmentResultListHeader(name, style);
}

}  // namespace Quarvin::JuceQuarvinLib::MidiViews
