/*
 * Runs a row of slider children as one step sequencer: strokes across the row become slider
 * values, and parameters drive how the steps look. Position 0 of the parameter list gives the
 * active length and position 1 the playing step; link and accent values start at LinkPosition()
 * and AccentPosition(). Refresh leads from model to view: ReadModel copies the parameters,
 * UpdateStepLooks recolours and resizes the children, then a repaint follows. The mouse handlers
 * set the drag step and call ApplyTool, which writes through SetStepValue, and CloseEdits ends the
 * gestures opened on the way. Until UpdateAfterChildrenLoading has run, the children are not
 * listened to.
 */
#include "UISpecial/Sequencer/StepSequencer.h"

#include "UISliders/ISlider.h"
#include "Widgets/Slider.h"

#include "DeclarativeUI/IParamTooltipRegistrar.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/ALookAndFeel.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include "CException.h"
#include "CLog.h"
#include "UISpecial/Support/Guarded.h"
#include "xml_tools.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <memory>
#include <sstream>

namespace Quarvin::JuceQuarvinLib::Special
{

namespace Utils = UIBuilderUtils;
using namespace DeclarativeUI;
namespace Model = StepSequencerModel;

namespace
{
bool ReadFlag(const xml_tools::Node* node, const xml_tools::Node* style, const char* name, const SShared& shared,
              bool fallback)
{
    // The fallback applies only when the attribute is not found; a flag that is present is
    // evaluated with the numeric constants.
    const auto* attribute = Utils::GetAttribute(name, node, style);
    return attribute ? xml_tools::GetBoolAttributeWithConstants(attribute, Utils::NodeName(node), shared.numericConstants)
                     : fallback;
}

// The longest leading decimal number of the text, 0 without one.
double LeadingNumber(const xml_tools::Node* node, const xml_tools::Node* style, const char* name, double fallback)
{
    const auto* attribute = Utils::GetAttribute(name, node, style);
    // A missing attribute gives the fallback, but one that is present and unreadable gives 0:
    // "abc" reads as 0 even where the fallback is 1.
    if (attribute == nullptr)
        return fallback;
    const std::string text = Utils::AttributeText(attribute);
    std::size_t end = 0;
    while (end < text.size() && (text[end] == ' ' || text[end] == '\t'))
        ++end;
    const std::size_t start = end;
    if (end < text.size() && (text[end] == '-' || text[end] == '+'))
        ++end;
    // Digits and points are collected without checking their order, as the stream below stops at a
    // second point: "12.5px" gives 12.5 and "1.2.3" gives 1.2. Exponents are not collected, so
    // "1e3" gives 1.
    while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.'))
        ++end;
    const std::string number = text.substr(start, end - start);
    double value = 0.0;
    std::istringstream stream(number);
    // The classic locale keeps the point as decimal separator whatever the program's global locale
    // is.
    stream.imbue(std::locale::classic());
    if (!(stream >> value) || !std::isfinite(value))
        return 0.0;
    return value;
}

int ClampedInt(double value)
{
    // Bounded first because casting a double outside int's range is undefined. The cast drops the
    // fraction, so 2.9 becomes 2.
    return static_cast<int>(std::clamp(value, -1.0e6, 1.0e6));
}

juce::Random& SharedRandom()
{
    // One generator serves all sequencers and is seeded on first use, so successive calls to
    // Randomize continue one sequence instead of repeating it.
    static juce::Random random = [] {
        juce::Random r;
        r.setSeedRandomly();
        return r;
    }();
    return random;
}
}  // namespace

StepSequencer::StepSequencer(const std::string& name, const SStepSequencerAttribute& attributes,
                             IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mAttributes(attributes)
{
    const int steps = mAttributes.maxStep;
    if (steps < 2)
        throw CException("Invalid number of steps, must be at least 2", "StepSequencer", __LINE__);
    const std::size_t count = paramIds.size();
    if (count < 2)
        throw CException("[StepSequencer] Not enough parameters given", "StepSequencer", __LINE__);
    // Link values are read at LinkPosition() + i for each step, so the list has to reach that far;
    // the accent test below does the same for its own block. With a feature switched off, its
    // parameters are not required.
    if (mAttributes.link && count < static_cast<std::size_t>(LinkPosition() + steps))
        throw CException("[StepSequencer] Not enough link parameters given", "StepSequencer", __LINE__);
    if (mAttributes.accent && count < static_cast<std::size_t>(AccentPosition() + steps))
        throw CException("[StepSequencer] Not enough accent parameters given", "StepSequencer", __LINE__);
    // The discrete indices further down are read without a null test, which relies on this loop
    // having refused missing controllers.
    for (const auto& binding : mBindings)
        if (!binding.controller)
            throw CException(name + ": no parameter controller for parameter " + std::to_string(binding.paramId),
                             "StepSequencer", __LINE__);
    mAttributes.minStep = std::clamp(mAttributes.minStep, 0, steps);
    // Sizes and fills the link and accent lists. The two step numbers it also sets are replaced
    // just below and worked out anew by the first Refresh.
    ReadModel();
    // Until the steps are loaded, the playing step and the length are read
    // as the indices of their parameters.
    mActiveSteps = GetParameterController(IdAt(0))->GetDiscreteIndex();
    mPlayingStep = GetParameterController(IdAt(1))->GetDiscreteIndex();
    // SelectCurrentTool checks the number itself, so a value out of range sent to this slot is
    // ignored.
    RegisterSlot<void(int)>("SelectCurrentTool", e_void_int, [this](int tool) { SelectCurrentTool(tool); });
    // One void slot per tool, for buttons that have no value to send.
    for (int tool = 0; tool <= static_cast<int>(StepTool::kErase); ++tool)
        RegisterSlot<void()>("SelectCurrentTool_" + std::to_string(tool), e_void_void,
                             [this, tool] { SelectCurrentTool(tool); });
    RegisterSlot<void()>("EraseAll", e_void_void,
                         [this] { Guarded("StepSequencer", getName().toStdString(), "EraseAll", [this] { EraseAll(); }); });
    RegisterSlot<void()>("Randomize", e_void_void, [this] {
        Guarded("StepSequencer", getName().toStdString(), "Randomize", [this] { Randomize(); });
    });
}

StepSequencer::~StepSequencer()
{
    // Undoes the AddListener calls of UpdateAfterChildrenLoading, so that children outliving this
    // destructor's body do not call back into a destroyed sequencer.
    for (std::size_t i = 0; i < GetRelativeChildren().size(); ++i)
        if (SmartComponent* child = GetRelativeChild(i))
            child->RemoveListener(this);
}

StepSequencer* StepSequencer::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    std::vector<uint32_t> ids = record.paramIds;
    // The single parameter id has to be first, since position 0 is read as the length. An id of 7
    // with the list 8, 9 gives 7, 8, 9, while a list already starting with 7 stays as it is.
    if (record.paramId != kNoParam && (ids.empty() || ids.front() != record.paramId))
        ids.insert(ids.begin(), record.paramId);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    SStepSequencerAttribute attributes;
    // Without max-step this reads 0, which the constructor refuses, so the attribute is in effect
    // required.
    attributes.maxStep = ClampedInt(LeadingNumber(node, style, "max-step", 0.0));
    attributes.minStep = ClampedInt(LeadingNumber(node, style, "min-step", 1.0));
    attributes.accentColour = AColour::GetOptionalColourAttribute("accent-color", node, style, juce::Colour(0u), context);
    attributes.currentColour =
        AColour::GetOptionalColourAttribute("current-color", node, style, juce::Colour(0u), context);
    // Falls back to the current colour, which therefore has to be read first.
    attributes.axisColour =
        AColour::GetOptionalColourAttribute("axis-color", node, style, attributes.currentColour, context);
    attributes.link = ReadFlag(node, style, "link", shared, true);
    attributes.accent = ReadFlag(node, style, "accent", shared, true);
    attributes.glowOnAxis = ReadFlag(node, style, "glow-on-axis", shared, false);
    attributes.drawGradient = ReadFlag(node, style, "draw-gradient", shared, true);
    // With the gradient off, gradient-alpha is not read and the attribute struct keeps its
    // default.
    if (attributes.drawGradient)
        attributes.gradientAlpha = static_cast<float>(LeadingNumber(node, style, "gradient-alpha", 0.3));
    attributes.uniformStepsColour = ReadFlag(node, style, "uniform-steps-color", shared, false);

    // Held by a unique_ptr until the end, so the sequencer is freed if one of the following set-up
    // calls throws.
    auto sequencer = std::make_unique<StepSequencer>(name, attributes, shared.generator, ids);
    sequencer->ReadAttributes(node, name, shared, record, false);
    sequencer->InitMidiAssignables(shared.midiAssignmentManager, sequencer.get());
    if (shared.paramTooltipRegistrar != nullptr && record.showTooltip)
        shared.paramTooltipRegistrar->RegisterParamTooltip(sequencer.get(), sequencer.get(), node, shared);
    // The value 2 leaves the popup setting untouched; 0 switches it off and other values switch it
    // on.
    if (record.tooltipPopup != 2)
        sequencer->SetTooltipPopup(record.tooltipPopup != 0);
    return sequencer.release();
}

// ---- model ------------------------------------------------------------------------

float StepSequencer::ValueAt(int position)
{
    IParameterController* controller = GetParameterController(IdAt(position));
    const float value = controller != nullptr ? controller->GetValue() : 0.0f;
    // A missing controller and a non-finite value both read as 0, so the model functions get
    // finite input.
    return std::isfinite(value) ? value : 0.0f;
}

SmartComponent* StepSequencer::Step(int step) const
{
    // Gives null for an index outside the steps and while the children are not yet there. Callers
    // depend on this and test the result.
    if (step < 0 || step >= mAttributes.maxStep || static_cast<std::size_t>(step) >= GetRelativeChildren().size())
        return nullptr;
    return GetRelativeChild(static_cast<std::size_t>(step));
}

void StepSequencer::ReadModel()
{
    const int steps = mAttributes.maxStep;
    // The lists stay empty when their feature is off, so they may be indexed only behind the
    // matching flag.
    mLinks.assign(mAttributes.link ? static_cast<std::size_t>(steps) : 0u, 0.0f);
    mAccents.assign(mAttributes.accent ? static_cast<std::size_t>(steps) : 0u, 0.0f);
    for (int i = 0; i < steps; ++i)
    {
        if (mAttributes.link)
            mLinks[static_cast<std::size_t>(i)] = ValueAt(LinkPosition() + i);
        if (mAttributes.accent)
            mAccents[static_cast<std::size_t>(i)] = ValueAt(AccentPosition() + i);
    }
    mActiveSteps = Model::ActiveSteps(ValueAt(0), mAttributes.minStep, steps);
    mPlayingStep = Model::PlayingStep(ValueAt(1), steps);
}

void StepSequencer::UpdateViewFromModel(uint32_t)
{
    // Which parameter changed does not matter: everything is read again.
    Refresh();
}

void StepSequencer::Refresh()
{
    // The order counts, as UpdateStepLooks works from the links, accents and playing step read
    // here.
    ReadModel();
    UpdateStepLooks();
    repaint();
}

void StepSequencer::UpdateStepLooks()
{
    const int steps = std::min(mAttributes.maxStep, static_cast<int>(GetRelativeChildren().size()));
    for (int i = 0; i < steps; ++i)
    {
        SmartComponent* child = Step(i);
        if (child == nullptr)
            continue;
        const auto index = static_cast<std::size_t>(i);
        juce::Colour colour = mStepColour;
        // The playing step's colour wins over the accent colour, and the accent colour over the
        // plain one.
        if (i == mPlayingStep)
            colour = mAttributes.currentColour;
        else if (mAttributes.accent && mAccents[index] > 0.0f)
            colour = mAttributes.accentColour;
        // Only a changed colour is set and repainted, so a refresh that changes nothing costs no
        // child repaints.
        if (child->GetForegroundColour() != colour.getARGB())
        {
            child->SetForegroundColour(colour);
            child->repaint();
        }
        // A linked step is stretched to the left edge of the next one: at x 20 with a base width
        // of 16 and a neighbour at 40, it becomes 20 wide and closes the gap. Once the link drops
        // to 0 it returns to 16. The last step has no neighbour and is left out, and the size test
        // covers refreshes before the widths are recorded.
        if (mAttributes.link && i < mAttributes.maxStep - 1 && index < mBaseWidths.size())
        {
            SmartComponent* next = Step(i + 1);
            const int width = mLinks[index] > 0.0f && next != nullptr ? next->getX() - child->getX()
                                                                       : mBaseWidths[index];
            if (width != child->getWidth())
                child->SetWidth(width);
        }
    }
}

int StepSequencer::StepAt(int x) const
{
    // Only left edges are collected, so steps widened by a link do not shift the result. The final
    // min keeps the index within the steps.
    std::vector<int> edges;
    edges.reserve(GetRelativeChildren().size());
    for (std::size_t i = 0; i < GetRelativeChildren().size(); ++i)
        if (SmartComponent* child = GetRelativeChild(i))
            edges.push_back(child->getX());
    return std::min(Model::StepAt(edges, x), mAttributes.maxStep - 1);
}

// ---- editing ----------------------------------------------------------------------

void StepSequencer::SetStepValue(int step, float value)
{
    SmartComponent* child = Step(step);
    if (child == nullptr)
        return;
    // Each step opens its edit gesture once per stroke, however often the mouse passes over it;
    // mEdited remembers which are open until CloseEdits.
    const bool first = std::find(mEdited.begin(), mEdited.end(), child) == mEdited.end();
    // A non-finite value is written as 0, since clamp would let a NaN through.
    const float v = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
    if (auto* slider = dynamic_cast<Slider*>(child))
    {
        if (first)
        {
            mEdited.push_back(child);
            slider->SetEditGesture(true);
        }
        slider->SetValueFromGui(v);
        return;
    }
    if (auto* slider = dynamic_cast<Sliders::ISlider*>(child))
    {
        const uint32_t id = slider->GetCurrentParamId();
        IParameterController* controller = slider->GetParameterController(id);
        // Tested before the step is noted as edited, so CloseEdits is not asked to end a gesture
        // that was not begun.
        if (controller == nullptr)
            return;
        if (first)
        {
            mEdited.push_back(child);
            controller->BeginEdit();
        }
        // Written as the slider's own view write: on its first parameter,
        // through its mapping, reversed and quantized as it would be.
        const uint32_t firstId = slider->GetParamIdFromIdx(0);
        if (slider->GetParameterController(firstId) != nullptr)
            slider->SetValueFromGui(firstId, slider->MappingOf(firstId), false, v);
    }
}

// Ends the gestures SetStepValue opened, apart from the excepted child's. That child leaves the
// list as well, so its gesture will not be ended from here later.
void StepSequencer::CloseEdits(SmartComponent* except)
{
    for (SmartComponent* child : mEdited)
    {
        if (child == except)
            continue;
        if (auto* slider = dynamic_cast<Slider*>(child))
            slider->SetEditGesture(false);
        else if (auto* composed = dynamic_cast<Sliders::ISlider*>(child))
            if (IParameterController* controller = composed->GetParameterController(composed->GetCurrentParamId()))
                controller->EndEdit();
    }
    mEdited.clear();
}

void StepSequencer::SelectCurrentTool(int tool)
{
    if (tool < static_cast<int>(StepTool::kDraw) || tool > static_cast<int>(StepTool::kErase))
        return;
    // mMode can be switched to pass-through for one press, so the chosen tool is kept apart in
    // mSelectedTool for the mouse-up to restore.
    mMode = static_cast<StepTool>(tool);
    mSelectedTool = mMode;
}

// Each slot is one edit of its own: its gestures open and close here.
void StepSequencer::EraseAll()
{
    // Goes through SetStepValue like a mouse stroke, so each step gets its own edit gesture. With
    // nullptr, CloseEdits then ends them all.
    for (int i = 0; i < mAttributes.maxStep; ++i)
        SetStepValue(i, Model::kErasedValue);
    CloseEdits(nullptr);
    Refresh();
}

void StepSequencer::Randomize()
{
    for (int i = 0; i < mAttributes.maxStep; ++i)
        SetStepValue(i, SharedRandom().nextFloat());
    CloseEdits(nullptr);
    Refresh();
}

void StepSequencer::ApplyTool(int x, int y)
{
    // The mouse handlers must have set mDragStep beforehand; only the value is worked out here,
    // from the height of y.
    if (x < 0)
        return;
    mDragValue = Model::ValueAt(y, getHeight());
    switch (mMode)
    {
    case StepTool::kDraw: SetStepValue(mDragStep, mDragValue); break;
    case StepTool::kLine:
        // The line runs from the point of the press to the current one and is written anew on each
        // drag event, so the steps between follow the mouse.
        for (const auto& [step, value] : Model::LineValues(mDragStartStep, mDragStartValue, mDragStep, mDragValue))
            SetStepValue(step, value);
        break;
    // Erasing writes a fixed value; the mouse height plays no part.
    case StepTool::kErase: SetStepValue(mDragStep, Model::kErasedValue); break;
    case StepTool::kPassThrough: break;
    }
}

// With true the sliders follow drags themselves, with false they leave them to the sequencer so
// that one stroke can cross several steps. Both slider kinds get the same treatment through their
// own switches.
void StepSequencer::SetStepDragHandling(bool own)
{
    for (std::size_t i = 0; i < GetRelativeChildren().size(); ++i)
    {
        SmartComponent* child = GetRelativeChild(i);
        if (auto* slider = dynamic_cast<Slider*>(child))
        {
            slider->mDragDisabled = !own;
            slider->mUnboundedMouse = own;
        }
        else if (auto* composed = dynamic_cast<Sliders::ISlider*>(child))
        {
            composed->SetHandedOverDrag(!own);
            composed->SetUnboundedDrag(own);
        }
    }
}

void StepSequencer::onSmartComponentMouseDown(SmartComponent* child, const juce::MouseEvent& event)
{
    try
    {
        // The event is in the pressed child's coordinates; adding the child's position turns it
        // into ours, which StepAt and ValueAt need.
        const int x = child->getX() + juce::roundToInt(event.mouseDownPosition.x);
        const int y = child->getY() + event.y;
        if (x < 0 || y < 0)
            return;
        // A popup-button press while drawing hands the stroke to the slider below. ApplyTool then
        // writes nothing, and the mouse-up puts the tool back.
        if (event.mods.isPopupMenu() && mMode == StepTool::kDraw)
        {
            mMode = StepTool::kPassThrough;
            SetStepDragHandling(true);
        }
        // The press fixes both ends of a line, so before the mouse moves the line tool starts and
        // ends on the same step.
        mDragStartStep = mDragStep = StepAt(x);
        mDragStartValue = Model::ValueAt(y, getHeight());
        ApplyTool(x, y);
        Refresh();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "StepSequencer ", getName().toStdString(), ": ", e.what());
    }
}

void StepSequencer::onSmartComponentMouseDrag(SmartComponent* child, const juce::MouseEvent& event)
{
    try
    {
        if (mMode == StepTool::kPassThrough)
            return;
        // The press position and the movement are rounded separately, so without movement x equals
        // the one from the press. A press at 10.4 dragged to 12.7 gives 10 + 2 = 12, where
        // rounding 12.7 directly would give 13.
        const int x = child->getX() + juce::roundToInt(event.mouseDownPosition.x) +
                      juce::roundToInt(event.position.x - event.mouseDownPosition.x);
        const int y = child->getY() + event.y;
        mDragStep = StepAt(x);
        // Once the stroke has left its first step, the pressed child is told the mouse is gone and
        // its tooltip is held back, as another step is now being edited. The mouse-up allows the
        // tooltip again.
        if (mDragStep != mDragStartStep)
            if (auto* bound = dynamic_cast<IViewControlled*>(child))
            {
                child->mouseExit(event);
                bound->SetShowParamTooltip(false);
            }
        ApplyTool(x, y);
        Refresh();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "StepSequencer ", getName().toStdString(), ": ", e.what());
    }
}

void StepSequencer::onSmartComponentMouseUp(SmartComponent* child, const juce::MouseEvent& event)
{
    try
    {
        // Ends the hand-over begun in the press, so that the next drag belongs to the sequencer
        // again.
        if (mMode == StepTool::kPassThrough)
        {
            mMode = mSelectedTool;
            SetStepDragHandling(false);
        }
        if (event.mods.isPopupMenu())
            mMode = mSelectedTool;
        if (auto* bound = dynamic_cast<IViewControlled*>(child))
            bound->SetShowParamTooltip(true);
        // The pressed child is excepted: its gesture is not ended here, only those of the other
        // steps the stroke touched.
        CloseEdits(child);
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "StepSequencer ", getName().toStdString(), ": ", e.what());
    }
}

// ---- layout and painting ------------------------------------------------------------

void StepSequencer::UpdateAfterChildrenLoading()
{
    const auto count = GetRelativeChildren().size();
    // One child per step is required, since the child's index is used as the step number
    // throughout.
    if (count != static_cast<std::size_t>(mAttributes.maxStep))
        throw CException("Incompatible number of steps and sliders in sequencer", "UpdateAfterChildrenLoading",
                         __LINE__);
    // The first child's colours stand for the whole row. They have to be taken before Refresh,
    // which overwrites the foreground of playing and accented steps.
    if (SmartComponent* first = GetRelativeChild(0))
    {
        mStepBackground = juce::Colour(first->GetBackgroundColour());
        mStepColour = juce::Colour(first->GetForegroundColour());
        mCoverColour = first->GetDisableColour();
    }
    mBaseWidths.clear();
    for (std::size_t i = 0; i < count; ++i)
    {
        SmartComponent* child = GetRelativeChild(i);
        child->AddListener(this);
        // Recorded before Refresh stretches linked steps; otherwise a stretched width would be
        // kept as the plain one.
        if (mAttributes.link)
            mBaseWidths.push_back(child->getWidth());
    }
    SetStepDragHandling(false);
    Refresh();
}

void StepSequencer::UpdateLayout()
{
    // The base layout comes first because the widths read below are taken as the plain ones.
    // UpdateStepLooks then stretches the linked steps again at the new size.
    SmartComponent::UpdateLayout();
    if (mAttributes.link)
    {
        mBaseWidths.clear();
        for (std::size_t i = 0; i < GetRelativeChildren().size(); ++i)
            if (SmartComponent* child = GetRelativeChild(i))
                mBaseWidths.push_back(child->getWidth());
    }
    UpdateStepLooks();
}

void StepSequencer::PaintSmartComponent(juce::Graphics& g)
{
    for (int i = 0; i < mAttributes.maxStep; ++i)
        if (SmartComponent* child = Step(i))
        {
            // The first step's background is painted behind every column, with only its alpha
            // depending on the step index. It fills the child's current bounds, so a linked step's
            // column is wider too.
            g.setColour(mStepBackground.withAlpha(
                Model::ColumnAlpha(mStepBackground.getAlpha(), i, mAttributes.uniformStepsColour)));
            g.fillRect(child->getBounds());
        }
}

void StepSequencer::PaintOverlay(juce::Graphics& g)
{
    SmartComponent* first = Step(0);
    SmartComponent* last = Step(mAttributes.maxStep - 1);
    if (first == nullptr || last == nullptr)
        return;
    // The clip stays until the function returns, so the base overlay and the disabled fill at the
    // end are also confined to the span from the first step to the last.
    juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(first->getX(), 0, last->getRight() - first->getX(), getHeight());
    const float middle = static_cast<float>(getHeight()) / 2.0f;
    const float width = static_cast<float>(getWidth());
    if (mAttributes.glowOnAxis)
    {
        juce::Path axis;
        axis.startNewSubPath(0.0f, middle);
        axis.lineTo(width, middle);
        ALookAndFeel::GetInstance()->StrokeGlowingPath(g, axis, mAttributes.axisColour, 2.0f, 16.0f);
    }
    else
    {
        g.setColour(mAttributes.axisColour);
        g.drawLine(0.0f, middle, width, middle, 2.0f);
    }
    if (mAttributes.drawGradient)
        if (SmartComponent* playing = Step(mPlayingStep))
        {
            const int right = playing->getRight();
            // The gradient always reaches kTrailSteps step widths back from the right edge of the
            // playing step, while the area filled starts at TrailStart, which also knows the step
            // index.
            const int start = Model::TrailStart(right, playing->getWidth(), mPlayingStep);
            const float alpha = mAttributes.gradientAlpha;
            // The alpha is turned into a byte with its limits guarded: 0.3 gives 77, values of 1
            // and above give 255, and zero, negative or NaN give 0.
            const juce::uint8 trailAlpha =
                !(alpha > 0.0f) ? 0 : (alpha >= 1.0f ? 255 : static_cast<juce::uint8>(std::lround(alpha * 255.0f)));
            juce::ColourGradient gradient(juce::Colours::transparentWhite,
                                          static_cast<float>(right - Model::kTrailSteps * playing->getWidth()), 0.0f,
                                          mAttributes.axisColour.withAlpha(trailAlpha), static_cast<float>(right), 0.0f,
                                          false);
            g.setGradientFill(gradient);
            g.fillRect(start, 0, right - start, getHeight());
        }
    // mActiveSteps is also the index of the first inactive step: with 12 of 16 active, the cover
    // runs from step index 12 to the lower right corner of the last one. At full length nothing is
    // covered.
    if (mActiveSteps < mAttributes.maxStep)
        if (SmartComponent* cover = Step(mActiveSteps))
        {
            g.setColour(mCoverColour);
            g.fillRect(juce::Rectangle<int>::leftTopRightBottom(cover->getX(), cover->getY(), last->getRight(),
                                                                 last->getBottom()));
        }
    SmartComponent::PaintOverlay(g);
    // Painted last, so that a disabled sequencer is tinted over its axis, trail and cover alike.
    if (!isEnabled())
        g.fillAll(GetDisableColour());
}

}  // namespace Quarvin::JuceQuarvinLib::Special
