/*
 * Ties one control and its label to four parameters: three switches and a region. Create reads the
 * attributes and registers with the overlay, UpdateAfterChildrenLoading finds the control and
 * starts listening to the descendants, and InitAfterAllGUILoaded finds the label; the steps rely
 * on that order. From then on parameter changes enter through UpdateViewFromModel, which recolours
 * the background, border and label and reports a changed highlight state. Clicks on the edit
 * button go the other way and write the region parameter. Both directions share mMouseInside,
 * which decides with the switches and the region whether the edit button shows.
 */
#include "UISpecial/Highlight/HighlightContainer.h"

#include "UISpecial/Highlight/HighlightOverlay.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/AFont.h"
#include "Widgets/Button.h"
#include "UISliders/SliderFeatures.h"
#include "LookAndFeel/StyleAttributes.h"

#include "CException.h"
#include "CLog.h"
#include "xml_tools.h"

#include <cmath>

namespace Quarvin::JuceQuarvinLib::Special
{

namespace
{
namespace Utils = UIBuilderUtils;
constexpr const char* kContainerSource = "jucequarvinlib/src/widgets/HighlightContainer";
// Black at alpha 0x90, which is 144 of 255 or about 56 percent, so what lies behind the container
// still shows through.
constexpr uint32_t kTipBackground = 0x90000000u;
constexpr uint32_t kEditHover = 0xFFFFFFFFu;
// The pencil of the glyph font.
constexpr juce::juce_wchar kPencilGlyph = 0xE97D;
constexpr int kEditDefaultXY = 6, kEditDefaultW = 24, kEditDefaultH = 34;

// The -1 passed as the fallback is the mark that SetEditButtonBounds replaces with its own
// default, so a bound left out of the XML needs no special case here.
int ReadEditBound(const char* name, xml_tools::Node* node, const xml_tools::Node* style, SShared& shared)
{
    const double value = Utils::GetAttributeDouble(name, node, style, -1.0, shared.numericConstants, 2147483647.0);
    return Utils::ConvertEvaluated<int32_t>(value, name);
}

// Cuts " bg" wherever it stands, not just at the end, so "Tone bg" gives "Tone". The search starts
// again from the front after each cut because a cut can join a new match: "a  bgbg" first becomes
// "a bg" and then "a".
std::string WithoutBg(std::string name)
{
    for (std::size_t at = name.find(" bg"); at != std::string::npos; at = name.find(" bg"))
        name.erase(at, 3);
    return name;
}

// Tries two names in turn, and a name registered with a null component counts as absent. A
// component of another class under either name is an error too, so the returned reference is a
// real overlay. The caller stores its address and must watch its lifetime.
HighlightOverlay& FindOverlay(SShared& shared)
{
    auto found = shared.namedComponents.find(HighlightOverlay::kName);
    if (found == shared.namedComponents.end() || found->second == nullptr)
        found = shared.namedComponents.find(HighlightOverlay::kOtherName);
    if (found == shared.namedComponents.end() || found->second == nullptr)
        throw CException(std::string("highlightcontainer: can't find component \"") + HighlightOverlay::kName + "\"",
                         kContainerSource, __LINE__);
    auto* overlay = dynamic_cast<HighlightOverlay*>(found->second);
    if (overlay == nullptr)
        throw CException(std::string("highlightcontainer: component \"") + HighlightOverlay::kName +
                             "\" doesn't have the right type.",
                         kContainerSource, __LINE__);
    return *overlay;
}
}  // namespace

// The order must follow the Role enum, since a Role is used as the position of its name:
// "highlighted-region" is at 3, the value of kRegion. The list is a function-local static because
// the constructor hands it to a base class, before the members of this class exist.
const std::vector<std::string>& HighlightContainer::RoleNames()
{
    static const std::vector<std::string> names = {"highlight-on", "highlight-edit", "highlight-hover",
                                                   "highlighted-region"};
    return names;
}

HighlightContainer::HighlightContainer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                       const std::vector<uint32_t>& ids, const std::vector<std::string>& titles,
                                       Attributes attributes)
    : SmartComponent(name),
      IViewControlledWithParamList(generator, this, kRoleCount, RoleNames(), ids, titles),
      ISmartComponentListener(name),
      mAttributes(std::move(attributes)),
      mOwnedEditButton(std::make_unique<Button>(name + " Edit", true)),
      mEditButton(mOwnedEditButton.get())
{
    // Runs through the four roles, kRegion included, so a knob's container is checked for a region
    // parameter before UpdateAfterChildrenLoading swaps in the knob's own.
    for (std::size_t role = 0; role < kRoleCount; ++role)
        CheckRequiredParameter(name, role);
    // A glyph on a clear face: the whole box takes the click, or the
    // pencil would take none.
    mEditButton->SetIgnoreAlphaInHitTest(true);
    // Uses the colour passed in with the attributes; SetSpecificAttributes repeats the call once
    // "highlight-color" has been read.
    SetEditButtonColours();
}

// Unregistering is required because the callback given to the overlay captures this. The global
// listener is removed without asking mMouseInside, as JUCE ignores the removal of a listener that
// is not in its list.
HighlightContainer::~HighlightContainer()
{
    // The overlay may go first when the interface is torn down.
    if (mOverlayAlive != nullptr && mOverlay != nullptr)
        mOverlay->RemoveContainer(*this);
    // Listening to the descendants ends with the listener base.
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
}

// The idle pencil has half the opacity of the highlight colour, the full colour is the second
// state and opaque white the hover. Halving works on the colour's own alpha, so a highlight with
// alpha 100 gives an idle pencil with alpha 50.
void HighlightContainer::SetEditButtonColours()
{
    if (mEditButton == nullptr)
        return;
    const juce::Colour on = mAttributes.colour;
    const auto halfAlpha = static_cast<juce::uint8>(std::min(255, juce::roundToInt(on.getAlpha() * 0.5f)));
    mEditButton->SetTextColours(on.withAlpha(halfAlpha).getARGB(), on.getARGB(), kEditHover);
}

// Keeps the values as passed, -1 included, before it tests the size. A call on a container without
// a size therefore still counts: UpdateAfterChildrenLoading passes the stored values in again, and
// the defaults are worked out anew at that point.
void HighlightContainer::SetEditButtonBounds(int x, int y, int w, int h)
{
    mAttributes.editX = x;
    mAttributes.editY = y;
    mAttributes.editW = w;
    mAttributes.editH = h;
    const int width = getWidth(), height = getHeight();
    if (width < 1 || height < 1 || mEditButton == nullptr)
        return;
    x = x == -1 ? kEditDefaultXY : x;
    y = y == -1 ? kEditDefaultXY : y;
    w = w == -1 ? kEditDefaultW : w;
    h = h == -1 ? kEditDefaultH : h;
    Button& edit = *mEditButton;
    edit.setBounds(x, y, w, h);
    // The pencil of the glyph font, 1.2 times the button's height, in a box
    // twice the button's size centred on it (pixels until the button converts them).
    SButtonIconAttributes pencil;
    // With the default 24 by 34 button the box starts at -12, -17 and measures 48 by 68, so its
    // centre is at 12, 17, the centre of the button. The font size comes to 40.8, taller than the
    // button, which is why the box has to reach beyond it.
    pencil.isIcon = true;
    pencil.text = juce::String::charToString(kPencilGlyph).toStdString();
    pencil.fontName = FontNames::kGlyphFont;
    pencil.fontSize = 1.2f * static_cast<float>(h);
    pencil.automaticLayout = false;
    pencil.x = -0.5f * static_cast<float>(w);
    pencil.y = -0.5f * static_cast<float>(h);
    pencil.w = 2.0f * static_cast<float>(w);
    pencil.h = 2.0f * static_cast<float>(h);
    // A failing icon is logged and not passed on, so the colours and the relative bounds below are
    // still set and the button remains usable without its pencil.
    try
    {
        edit.SetButtonAttribute(pencil);
    }
    catch (const CException& error)
    {
        CLog::Log("gui", CLog::kError, error.what());
    }
    // No face of its own: only the pencil shows.
    edit.mBackgroundColour = juce::Colour(0x00000000u);
    edit.SetHoverColour(juce::Colour(0x00000000u));
    // The button keeps its place when the container is resized.
    SetRelativeChildBounds(&edit, x, y, w, h);
}

// With no attributes, a node named "Tone bg" looks for the control "Tone" and the label "Tone
// Text". The label default is built from the final comp, so a "comp" attribute changes it as well.
// The caller owns the returned container.
HighlightContainer* HighlightContainer::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    Attributes a;
    a.comp = Utils::GetAttributeString("comp", node, style, WithoutBg(name), shared);
    a.label = Utils::GetAttributeString("label", node, style, a.comp + " Text", shared);
    // A single parameter id is used just when the list of ids is empty; a list takes precedence
    // over it.
    std::vector<uint32_t> ids = record.paramIds;
    if (record.paramId != kNoParam && ids.empty())
        ids.push_back(record.paramId);
    auto container =
        std::make_unique<HighlightContainer>(name, shared.generator, ids, record.paramNames, std::move(a));
    // This registers the container with the overlay. If ReadAttributes then throws, the unique_ptr
    // deletes the container and its destructor takes it off the overlay again, so no dangling
    // entry stays behind.
    container->SetSpecificAttributes(node, style, name, shared);
    container->ReadAttributes(node, name, shared, record, false);
    return container.release();
}

void HighlightContainer::SetSpecificAttributes(xml_tools::Node* node, const xml_tools::Node* style,
                                               const std::string& name, SShared& shared)
{
    Attributes& a = mAttributes;
    if (const auto* colour = Utils::GetAttribute("highlight-color", node, style))
        a.colour = AColour::GetColourFromAttribute(colour, StyleAttributes::StyleContextOf(shared));
    SetEditButtonColours();
    // An empty value means the same as "knob", while an unknown word throws, so a typing error in
    // the XML stops the build instead of quietly choosing a default.
    const std::string method = Utils::GetAttributeString("highlight-method", node, style, "", shared);
    if (method == "border")
        a.method = Method::kBorder;
    else if (method == "none")
        a.method = Method::kNone;
    else if (method.empty() || method == "knob")
        a.method = Method::kKnob;
    else
        throw CException(name + ": highlight-method unknown: " + method, kContainerSource, __LINE__);
    const std::string labelMethod = Utils::GetAttributeString("label-highlight-method", node, style, "", shared);
    if (labelMethod == "toggle")
        a.labelMethod = LabelMethod::kToggle;
    else if (labelMethod == "open-close")
        a.labelMethod = LabelMethod::kOpenClose;
    else if (labelMethod.empty() || labelMethod == "text-colour")
        a.labelMethod = LabelMethod::kTextColour;
    else
        throw CException(name + ": highlight-method unknown: " + labelMethod, kContainerSource, __LINE__);
    if (const auto* hoverOnly = Utils::GetAttribute("hover-only", node, style))
        a.hoverOnly = xml_tools::GetBoolAttributeWithConstants(hoverOnly, Utils::NodeName(node), shared.numericConstants);
    SetEditButtonBounds(ReadEditBound("enable-x", node, style, shared), ReadEditBound("enable-y", node, style, shared),
                        ReadEditBound("enable-w", node, style, shared), ReadEditBound("enable-h", node, style, shared));
    HighlightOverlay& overlay = FindOverlay(shared);
    // A repeated call that finds a different overlay leaves the former one first, provided it
    // still exists; otherwise two overlays would hold a callback into this container.
    if (mOverlayAlive != nullptr && mOverlay != &overlay)
        mOverlay->RemoveContainer(*this);
    mOverlay = &overlay;
    mOverlayAlive = &overlay;
    // The overlay can ask through this callback at a later time whether a region is set. It
    // captures this, so the registration must end before the container does.
    overlay.AddContainer(*this, [this] { return GetRegion().IsSet(); });
}

// Needs the children in place, since the control is searched for below this container and a
// missing one throws. The edit button is handed over to the child list here, and the listening
// starts last.
void HighlightContainer::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    mComp = FindChild(mAttributes.comp, true);
    if (mComp == nullptr)
        throw CException("HighlightContainer: can't find component '" + mAttributes.comp + "'", kContainerSource,
                         __LINE__);
    if (mAttributes.method == Method::kKnob)
    {
        // The control is found as a SmartComponent, so this casts sideways to another base of the
        // same object. It yields null for a control that cannot draw a region, and that is an
        // error with this method.
        mHighlightable = dynamic_cast<Sliders::Highlightable*>(mComp.getComponent());
        if (mHighlightable == nullptr)
            throw CException("HighlightContainer: comp '" + mAttributes.comp + "' is not highlightable.",
                             kContainerSource, __LINE__);
        // The region is the knob's own: the container follows that parameter.
        const auto position = static_cast<int32_t>(GetControllerIdxByName(kRegion));
        // From here on GetRegion, WriteRegion and UpdateViewFromModel work on the knob's
        // parameter, because they look up the id of kRegion each time they run.
        SetParamIdForIndex(position, mHighlightable->GetHighlightParamId(), true);
    }
    if (mAttributes.method == Method::kBorder)
    {
        // An existing border keeps its look, and its colour is remembered for the time without a
        // tip. A control without a border gets one in fully transparent white, so it stays
        // invisible until UpdateHighlightState swaps the colour.
        if (mComp->mBorder)
        {
            mCompNormalBorder = mComp->mBorderColour;
        }
        else
        {
            mComp->mBorder = true;
            // Two pixels at the control's current size, scaled with it.
            if (mComp->mBorderThickness == 0.0f)
                mComp->SetBorderThickness(2.0f);
            mComp->mBorderColour = juce::Colour(0x00FFFFFFu);
            mCompNormalBorder = mComp->mBorderColour;
        }
    }
    if (mEditButton != nullptr)
    {
        Button& edit = *mEditButton;
        // The owning pointer is empty after the release, so a second pass does not add the button
        // again. mEditButton goes on pointing to it and becomes null if the child list deletes it.
        if (mOwnedEditButton != nullptr)
            AddRelativeChild(mOwnedEditButton.release());
        SetEditButtonBounds(mAttributes.editX, mAttributes.editY, mAttributes.editW, mAttributes.editH);
        edit.UpdateAfterChildrenLoading();
        SetEditButtonColours();
        edit.setVisible(false);
    }
    // Has to follow AddRelativeChild: the edit button is then among the descendants, and its
    // clicks reach onSmartComponentClicked.
    ListenToDescendants(*this);
}

// JUCE sends enter and exit to the component directly under the mouse, not to its parents, so
// nested children need a listener as well. The walk covers the children present at the time of the
// call; parent itself is not included.
void HighlightContainer::ListenToDescendants(DeclarativeUI::SmartComponent& parent)
{
    for (const auto& record : parent.GetRelativeChildren())
        if (record.child != nullptr)
        {
            record.child->AddListener(this);
            ListenToDescendants(*record.child);
        }
}

// The label is searched for from the root, so it may stand outside this container. An empty name
// or a null root leaves mLabel null, and the container then works without a label.
void HighlightContainer::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root)
{
    mLabel = (!mAttributes.label.empty() && root != nullptr) ? root->FindChild(mAttributes.label, true) : nullptr;
    if (mLabel != nullptr)
    {
        auto* button = dynamic_cast<Button*>(mLabel.getComponent());
        // The normal colour must be taken before the label is recoloured, because
        // LabelHighlightColour mixes it in and UpdateHighlightState puts it back when the tip
        // goes.
        mLabelNormalText = juce::Colour(button != nullptr ? button->GetOffTextColour() : mLabel->GetTextColour());
        // The label starts in the text colour of the tip, whatever its method.
        const juce::Colour colour = IsShown() ? LabelHighlightColour() : mLabelNormalText;
        if (button != nullptr)
            button->SetOffTextColour(colour.getARGB());
        else
            mLabel->SetTextColour(colour);
    }
    UpdateBackground();
    UpdateHighlightState();
}

// Four fifths highlight colour and one fifth normal text colour. Yellow 0xFFFFFF00 over white text
// keeps red and green at 255 and raises blue from 0 to about 51, a slightly paler yellow.
juce::Colour HighlightContainer::LabelHighlightColour() const
{
    return mAttributes.colour.interpolatedWith(mLabelNormalText, 0.2f);
}

// A missing controller or a value that is infinite or not a number reads as 0, so the switches
// handed to HighlightModel are finite.
float HighlightContainer::RoleValue(Role role)
{
    DeclarativeUI::IParameterController* controller = GetParameterController(GetParamIdByName(role));
    const float value = controller != nullptr ? controller->GetValue() : 0.0f;
    return std::isfinite(value) ? value : 0.0f;
}

// Reads and decodes the parameter at each call; nothing is cached here, so the answer follows the
// parameter even before UpdateViewFromModel has run.
HighlightModel::Region HighlightContainer::GetRegion()
{
    DeclarativeUI::IParameterController* controller = GetParameterController(GetParamIdByName(kRegion));
    return controller != nullptr ? HighlightModel::DecodeRegion(controller->GetValueData()) : HighlightModel::Region{};
}

HighlightModel::Switches HighlightContainer::GetSwitches()
{
    return {RoleValue(kOn), RoleValue(kEdit), RoleValue(kHover)};
}

bool HighlightContainer::IsShown()
{
    return HighlightModel::IsShown(GetSwitches(), GetRegion(), mAttributes.hoverOnly);
}

void HighlightContainer::UpdateBackground()
{
    const bool darkens = HighlightModel::DarkensBackground(GetSwitches(), GetRegion());
    mBackgroundColour = juce::Colour(darkens ? kTipBackground : 0x00000000u);
    mRoundedCorners = darkens ? kNoSide : kAllSides;
    repaint();
}

// The border is changed just for kBorder; with kKnob the control draws its region itself. The
// label is handled separately by its own method, so a container with method "none" can still mark
// its label.
void HighlightContainer::UpdateHighlightState()
{
    const bool shown = IsShown();
    if (mAttributes.method == Method::kBorder && mComp != nullptr)
    {
        mComp->mBorderColour = shown ? mAttributes.colour : mCompNormalBorder;
        mComp->repaint();
    }
    if (mLabel == nullptr)
        return;
    const juce::Colour colour = shown ? LabelHighlightColour() : mLabelNormalText;
    auto* button = dynamic_cast<Button*>(mLabel.getComponent());
    switch (mAttributes.labelMethod)
    {
        case LabelMethod::kOpenClose: mLabel->OpenOrClose(shown ? 1 : 0); break;
        // A label that is not a Button has no toggle state and is left as it is.
        case LabelMethod::kToggle:
            if (button != nullptr)
                button->SetToggleState(shown);
            break;
        case LabelMethod::kTextColour:
            if (button != nullptr)
                button->SetOffTextColour(colour.getARGB());
            else
                mLabel->SetTextColour(colour);
            break;
    }
    // The SafePointer empties itself if the component is deleted, so it is tested again after the
    // calls above, which run code outside this class.
    if (mLabel != nullptr)
        mLabel->repaint();
}

void HighlightContainer::UpdateEditButton()
{
    if (mEditButton != nullptr)
        mEditButton->setVisible(HighlightModel::ShowsEditButton(GetSwitches(), GetRegion(), mMouseInside));
    repaint();
}

// Ignores ids that belong to none of the four roles. The order matters: the mouse flag is cleared
// first, because UpdateEditButton reads it to decide whether the button shows.
void HighlightContainer::UpdateViewFromModel(uint32_t paramId)
{
    if (paramId == kNoParam)
        return;
    const bool region = paramId == GetParamIdByName(kRegion);
    const bool edit = paramId == GetParamIdByName(kEdit);
    const bool onOrHover = paramId == GetParamIdByName(kOn) || paramId == GetParamIdByName(kHover);
    if (!region && !edit && !onOrHover)
        return;
    // A switch hides the edit button until the mouse comes back; the global
    // listener goes too, or the next event anywhere would count as entering.
    if (!region && mMouseInside)
    {
        mMouseInside = false;
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
    }
    UpdateBackground();
    UpdateEditButton();
    // Keeps the button in step when the region is changed by something other than its click, such
    // as RemoveHighlight. onSmartComponentClicked reads this state to choose between adding and
    // removing.
    if (region && mEditButton != nullptr)
        mEditButton->SetToggleState(GetRegion().IsSet());
    // A change of the edit switch refreshes the border and label just in hover-only mode; changes
    // of the other three roles do so in both modes.
    if (!edit || mAttributes.hoverOnly)
        UpdateHighlightState();
    const bool has = HighlightModel::HasHighlight(GetSwitches(), GetRegion());
    // The signal fires on a change, not on each update: a region that moves from one set range to
    // another sends nothing. mReported starts as false, so the first report is a 1.
    if (has != mReported)
    {
        mReported = has;
        if (mHasHighlight)
            (*mHasHighlight)(has ? 1 : 0);
    }
}

// Writes the parameter and does not touch the button, border or label; their refresh belongs to
// UpdateViewFromModel. An empty region is the way to remove a highlight.
void HighlightContainer::WriteRegion(HighlightModel::Region region)
{
    const auto bytes = HighlightModel::EncodeRegion(region);
    SetValueData(GetParamIdByName(kRegion), bytes.data(), bytes.size(), true);
    repaint();
}

// The listener sits on the descendants too, so clicks on the control or its neighbours also arrive
// here and are dropped by the first test. For a knob the knob chooses the region to add; other
// methods write the fixed region 0 to 1.
void HighlightContainer::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    if (component == nullptr || component != mEditButton.getComponent())
        return;
    // The button has already flipped.
    if (!mEditButton->GetToggleState())
        WriteRegion({});
    else if (mAttributes.method == Method::kKnob && mHighlightable != nullptr)
    {
        mHighlightable->AddHighlight();
        repaint();
    }
    else
        WriteRegion({0.0f, 1.0f});
}

// ---- the mouse

juce::Point<int> HighlightContainer::PositionHere(const juce::MouseEvent& event) const
{
    return event.getEventRelativeTo(const_cast<HighlightContainer*>(this)).getPosition();
}

// The early return pairs the calls: the global listener is added once on the way in and removed
// once on the way out, however many enter or exit events arrive in between.
void HighlightContainer::SetMouseInside(bool inside)
{
    if (inside == mMouseInside)
        return;
    mMouseInside = inside;
    // Once inside, every mouse event tells whether the mouse is still there.
    if (inside)
        juce::Desktop::getInstance().addGlobalMouseListener(this);
    else
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
    UpdateEditButton();
}

void HighlightContainer::mouseEnter(const juce::MouseEvent& event)
{
    // While the flag is clear the global listener is off, so the event is the container's own and
    // proves the mouse is in. Once it is set, the event may concern a component elsewhere, and
    // just its position can tell.
    if (mMouseInside)
        SetMouseInside(getLocalBounds().contains(PositionHere(event)));
    else
        SetMouseInside(true);
    // The base handling is for events of this container; without the test, global events of other
    // components would hover or click it as well.
    if (OwnEvent(event))
        SmartComponent::mouseEnter(event);
}

void HighlightContainer::mouseExit(const juce::MouseEvent& event)
{
    // Leaving through the outer pixel counts as leaving before the flag is set.
    const juce::Rectangle<int> area = mMouseInside ? getLocalBounds() : getLocalBounds().reduced(1);
    SetMouseInside(area.contains(PositionHere(event)));
    if (OwnEvent(event))
        SmartComponent::mouseExit(event);
}

void HighlightContainer::mouseMove(const juce::MouseEvent& event)
{
    // Moves do not test the position; the flag changes on enter and exit events.
    if (OwnEvent(event))
        SmartComponent::mouseMove(event);
}

void HighlightContainer::mouseDown(const juce::MouseEvent& event)
{
    if (OwnEvent(event))
        SmartComponent::mouseDown(event);
}

void HighlightContainer::mouseDrag(const juce::MouseEvent& event)
{
    if (OwnEvent(event))
        SmartComponent::mouseDrag(event);
}

void HighlightContainer::mouseUp(const juce::MouseEvent& event)
{
    if (OwnEvent(event))
        SmartComponent::mouseUp(event);
}

void HighlightContainer::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (OwnEvent(event))
        SmartComponent::mouseDoubleClick(event);
}

void HighlightContainer::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // The container does not scroll: its own wheel goes to what holds it.
    if (!OwnEvent(event))
        return;
    // The event is converted to the parent's coordinates first, as the parent would otherwise read
    // the position relative to this container.
    if (auto* parent = getParentComponent())
        parent->mouseWheelMove(event.getEventRelativeTo(parent), wheel);
}

void HighlightContainer::onSmartComponentMouseEnter(DeclarativeUI::SmartComponent*, const juce::MouseEvent&)
{
    SetMouseInside(true);
}

void HighlightContainer::onSmartComponentMouseExit(DeclarativeUI::SmartComponent*, const juce::MouseEvent& event)
{
    // Another highlight container lying directly under the mouse takes over, even if the position
    // is still within these bounds, so nested containers do not both show their edit button.
    juce::Component* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    if (under != this && dynamic_cast<HighlightContainer*>(under) != nullptr)
    {
        SetMouseInside(false);
        return;
    }
    const juce::Point<int> at = PositionHere(event);
    // The outer pixel counts as outside: at a width of 100, x from 1 to 98 is inside. At a width
    // of 2 or less the upper limit is 1 and no position passes.
    SetMouseInside(at.x >= 1 && at.y >= 1 && at.x < std::max(1, getWidth() - 1) && at.y < std::max(1, getHeight() - 1));
}

// Works for a knob as well, since kRegion then stands for the knob's own parameter.
void HighlightContainer::RemoveHighlight()
{
    WriteRegion({});
}

bool HighlightContainer::RegisterSignalImpl(const std::string& name)
{
    // Only its own signal: the base component's are not offered.
    if (name != "HasHighlight")
        return false;
    // Created on first request, and later requests get true without registering again. The signal
    // must not be replaced afterwards, because its address has been handed out.
    if (!mHasHighlight)
    {
        mHasHighlight = std::make_unique<boost::signals2::signal<void(int)>>();
        RegisterSignal(name, DeclarativeUI::e_void_int, mHasHighlight.get());
    }
    return true;
}

bool HighlightContainer::RegisterSlotImpl(const std::string& name)
{
    if (name != "RemoveHighlight")
        return false;
    RegisterSlot<void()>(name, DeclarativeUI::e_void_void, [this] { RemoveHighlight(); });
    return true;
}

}  // namespace Quarvin::JuceQuarvinLib::Special
