/*
 * Builds, toggles and paints a two-state button described by XML attributes. Create reads the node
 * and its predefined style into an SToggleAttributes record, constructs the button and applies the
 * record; UpdateAfterChildrenLoading later takes the drawable's own colours for the off state and
 * fills the on colours that were not given. Mouse handlers and slots change the state through
 * SetToggleState, which swaps texts, glow and inner shadow and then emits the signals. Painting
 * and hit testing read mState afresh to choose picture, background, border and text colour.
 * Throughout, kColourNotSet marks a colour nobody gave, and an invalid juce::Image marks a picture
 * that is absent or a vector drawing.
 */
#include "Widgets/Button.h"

#include "LookAndFeel/StyleAttributes.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "Images/QuarvinImageManager.h"
#include "LookAndFeel/AColour.h"

#include "CException.h"
#include "math/ExpressionEvaluator.h"
#include "xml_tools.h"

#include <memory>
#include <utility>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

namespace
{

// The fallback applies when GetAttribute finds nothing. The text goes to ParseBool without
// ReplaceConstants, so unlike "monostable" these flags do not have string constants replaced here.
bool ReadButtonFlag(xml_tools::Node* node, xml_tools::Node* style, const char* name, bool fallback)
{
    const auto* attribute = Utils::GetAttribute(name, node, style);
    return attribute ? xml_tools::ParseBool(Utils::AttributeText(attribute), Utils::NodeName(node), name) : fallback;
}

// Colour constants of the interface (a page's accent) are allowed, as for "bg-color".
uint32_t ReadButtonColour(xml_tools::Node* node, xml_tools::Node* style, const char* name,
                          const SStyleContext& context)
{
    const auto* attribute = Utils::GetAttribute(name, node, style);
    // Not an error: later steps see kColourNotSet and fall back to another colour or skip the
    // effect.
    if (!attribute)
        return kColourNotSet;
    const uint32_t colour =
        AColour::GetColourFromAttribute(attribute, context).getARGB();
    // The marker for "not given" is itself a colour value. Written out in the XML it could not be
    // told from a missing attribute, so it is refused.
    if (colour == kColourNotSet)
        throw CException("Cannot use transparentwhite colour for attribute " + std::string(name) + " on component " +
                             Utils::NodeName(node) + "as it is the default value",
                         "GetToggleAttribute", __LINE__);
    return colour;
}

// Loads one state's picture and throws if a named file cannot be found, so a wrong name fails
// while the button is being set up and not at paint time.
juce::Image LoadButtonImage(const std::string& path, const std::string& name)
{
    // No name means the button has no such picture; the invalid image returned makes GetStateImage
    // and the painting fall back.
    if (path.empty())
        return {};
    auto* images = QuarvinImageManager::GetInstance();
    // A vector picture stays a drawing: it is painted in the text colour at paint time.
    if (QuarvinImageManager::IsSvgFile(path))
    {
        // The drawing is fetched just to prove that it exists. Returning an invalid image is what
        // sends PaintButton to PaintVectorImage, which finds the drawing again by its name.
        if (images->GetDrawable(path) == nullptr)
            throw CException("Can't find image for button " + name, "SetToggleAttributes", __LINE__);
        return {};
    }
    juce::Image image = images->LoadImageFromFile(path);
    if (!image.isValid())
        throw CException("Can't find image for button " + name, "SetToggleAttributes", __LINE__);
    return image;
}

}  // namespace

// Two element names are icons by themselves. Any other element needs "is-icon", which is looked up
// in the node and its predefined style and may use the numeric constants.
bool Button::IsIconElement(xml_tools::Node* node, SShared& shared)
{
    const std::string element = Utils::NodeName(node);
    if (element == "icon-button" || element == "icon-buttoncontrolled")
        return true;
    const auto* isIcon = Utils::GetAttribute("is-icon", node, Utils::GetPredefinedStyle(node, shared));
    return isIcon && xml_tools::GetBoolAttributeWithConstants(isIcon, element, shared.numericConstants);
}

// The left flag is tested first, so with both flags set a left click is accepted and a popup click
// refused. With neither set, both kinds of click pass.
bool Button::AcceptsClick(bool popupClick, bool leftClickOnly, bool rightClickOnly)
{
    if (leftClickOnly)
        return !popupClick;
    if (rightClickOnly)
        return popupClick;
    return true;
}

// Collects the attributes into a record without touching a button. The order runs from general to
// specific: "img-path" names four pictures at once, then the single attributes replace what they
// name. Throws CException on contradictory click flags and on a colour equal to kColourNotSet.
SToggleAttributes Button::GetToggleAttribute(xml_tools::Node* node, SShared& shared)
{
    SToggleAttributes record;
    xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    // A missing attribute and an empty one both read as an empty string, so neither replaces a
    // value set by an earlier step.
    const auto text = [&](const char* name) {
        const auto* attribute = Utils::GetAttribute(name, node, style);
        return attribute ? ReplaceConstants(Utils::AttributeText(attribute), shared.stringConstants) : std::string();
    };
    // For example "Play" gives PlayOn.png, PlayOff.png, PlayHoverOn.png and PlayHoverOff.png. With
    // "no-hover-img" the hover names become PlayOn.png and PlayOff.png, so hovering changes
    // nothing.
    if (const std::string prefix = text("img-path"); !prefix.empty())
    {
        record.imageOn = prefix + "On.png";
        record.imageOff = prefix + "Off.png";
        const bool noHover = ReadButtonFlag(node, style, "no-hover-img", false);
        record.imageHoverOn = prefix + (noHover ? "" : "Hover") + "On.png";
        record.imageHoverOff = prefix + (noHover ? "" : "Hover") + "Off.png";
    }
    // This also overwrites the hover picture, so it has to come before "img-hover-on" is read; the
    // other way round the more specific name would be lost.
    if (const std::string on = text("img-on"); !on.empty())
        record.imageOn = record.imageHoverOn = on;
    if (const std::string off = text("img-off"); !off.empty())
        record.imageOff = record.imageHoverOff = off;
    if (const std::string disable = text("img-disable"); !disable.empty())
        record.imageDisable = disable;
    if (const std::string hoverOff = text("img-hover-off"); !hoverOff.empty())
        record.imageHoverOff = hoverOff;
    if (const std::string hoverOn = text("img-hover-on"); !hoverOn.empty())
        record.imageHoverOn = hoverOn;
    // A monostable button does not latch: it goes on at the press and mouseUp puts it back. So
    // true gives toggle false and triggerOnMouseDown true. Without the attribute the record keeps
    // its defaults.
    if (const auto* monostable = Utils::GetAttribute("monostable", node, style))
    {
        const bool value = xml_tools::ParseBool(ReplaceConstants(Utils::AttributeText(monostable), shared.stringConstants),
                                                Utils::NodeName(node), "monostable");
        record.toggle = !value;
        record.triggerOnMouseDown = value;
    }
    record.rightClickOnly = ReadButtonFlag(node, style, "right-click-only", false);
    record.leftClickOnly = ReadButtonFlag(node, style, "left-click-only", false);
    // AcceptsClick would silently let the left flag win, so the pair is refused here.
    if (record.rightClickOnly && record.leftClickOnly)
        throw CException("Does not support both left-click-only and right-click-only used together.",
                         "GetToggleAttribute", __LINE__);
    // Must follow the "monostable" step: the value set there is the fallback, and an explicit
    // "istrigonmousedown" overrides it.
    record.triggerOnMouseDown = ReadButtonFlag(node, style, "istrigonmousedown", record.triggerOnMouseDown);
    // Just the presence is noted. LabelFont then keeps the XML's size instead of deriving one from
    // the button's height.
    record.fontSizeGiven = Utils::GetAttribute("fontsize", node, style) != nullptr;
    record.textActive = text("text-active");
    record.iconTextActive = text("icon-text-active");
    record.textGlowActive = ReadButtonFlag(node, style, "text-glow-active", false);
    const std::string shadow = text("inner-shadow-active");
    // The number is later cast to EInnerShadowType, so these values must stay in step with that
    // enum. Any other text, or none, gives 0.
    record.innerShadowActive = shadow == "backlight" ? 1 : shadow == "linear-backlight" ? 2 : 0;
    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    record.textColourActive = ReadButtonColour(node, style, "text-color-active", context);
    record.textColourHover = ReadButtonColour(node, style, "text-color-hover", context);
    record.backgroundActive = ReadButtonColour(node, style, "bg-active-color", context);
    record.borderActive = ReadButtonColour(node, style, "border-active-color", context);
    record.borderHover = ReadButtonColour(node, style, "border-hover-color", context);
    record.hoverActive = ReadButtonColour(node, style, "hover-active-color", context);
    return record;
}

// The unique_ptr frees the button if a picture is missing and SetToggleAttributes throws; on
// success release() hands the ownership to the caller.
SmartComponent* Button::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SToggleAttributes record = GetToggleAttribute(node, shared);
    auto button = std::make_unique<Button>(name, record.toggle);
    button->SetToggleAttributes(record);
    if (IsIconElement(node, shared))
        button->SetButtonAttribute(GetIconAttribute(node, shared));
    return button.release();
}

Button::Button(const std::string& name, bool toggleMode) : SmartComponent(name), mToggleMode(toggleMode) {}

Button::~Button()
{
    // The slots' lambdas capture this and use the button's members. The destructor body runs while
    // those members still exist, so the connections are cut before anything they use is gone.
    DisconnectAllIncoming();
}

// Applies a whole record. The pictures are loaded first, so a missing file throws before names,
// colours or flags are changed, though pictures loaded before the failing one are already in
// place.
void Button::SetToggleAttributes(const SToggleAttributes& record)
{
    const std::string name = getName().toStdString();
    mImageOn = LoadButtonImage(record.imageOn, name);
    mImageOff = LoadButtonImage(record.imageOff, name);
    mImageHoverOn = LoadButtonImage(record.imageHoverOn, name);
    mImageHoverOff = LoadButtonImage(record.imageHoverOff, name);
    mImageDisable = LoadButtonImage(record.imageDisable, name);
    // The names stay with the button: its attribute map reads and copies them.
    const std::pair<const char*, const std::string*> names[] = {{"img-on", &record.imageOn},
                                                                {"img-off", &record.imageOff},
                                                                {"img-hover-on", &record.imageHoverOn},
                                                                {"img-hover-off", &record.imageHoverOff},
                                                                {"img-disable", &record.imageDisable}};
    for (const auto& [key, path] : names)
        LoadImage(key, *path, true);
    // A button without a size takes that of its on picture. A vector picture leaves mImageOn
    // invalid and so gives no size here.
    if (mImageOn.isValid() && (getWidth() <= 0 || getHeight() <= 0))
        setSize(mImageOn.getWidth(), mImageOn.getHeight());
    mTriggerOnMouseDown = record.triggerOnMouseDown;
    // From now on the on state keeps its own text colour under the pointer; see
    // GetCurrentTextColour.
    mTextColoursGiven = true;
    mTextColourOn = record.textColourActive;
    mTextColourHover = record.textColourHover;
    // Managed means that the background follows mState through mBackgroundOn and mBackgroundOff
    // instead of the drawable's single colour. The border flag works the same way.
    mBackgroundManaged = true;
    mBackgroundOn = record.backgroundActive;
    mBorderManaged = true;
    mBorderOn = record.borderActive;
    mBorderHover = record.borderHover;
    mOnText = record.textActive;
    // SetToggleState swaps the label just on a change of state, so a button that is already on has
    // to get its text here.
    if (mState && !mOnText.empty())
        SetText(mOnText);
    mOnIconText = record.iconTextActive;
    mRightClickOnly = record.rightClickOnly;
    mLeftClickOnly = record.leftClickOnly;
    mHoverActive = record.hoverActive;
    mTextGlowFollowsState = record.textGlowActive;
    // Without the attribute mGlow is left as it was set elsewhere.
    if (mTextGlowFollowsState)
        mGlow = mState;
    mInnerShadowOn = record.innerShadowActive;
    mLabelSizeGiven = record.fontSizeGiven;
}

// Both a border and a positive depth are needed. The same test guards the swap of the shadow type
// and the choice of outline in PaintButton, so the two stay in agreement.
bool Button::DrawsInnerShadow() const
{
    return mBorder && GetInnerShadowDepth() > 0.0f;
}

// The off and on colours are taken as given, but an unset hover colour leaves the earlier one in
// force.
void Button::SetTextColours(uint32_t off, uint32_t on, uint32_t hover)
{
    mTextColourOff = off;
    mTextColourOn = on;
    mTextColoursGiven = true;
    if (hover != DeclarativeUI::kColourNotSet)
        mTextColourHover = hover;
    // The drawable holds a single text colour, so the one for the present state has to be handed
    // to it again.
    SetTextColour(GetCurrentTextColour());
    repaint();
}

// Takes the drawable's text, background and border colours as the off state, so it must run after
// those have been read from the XML. An on colour still unset copies the off one: a red background
// without "bg-active-color" stays red in both states.
void Button::UpdateAfterChildrenLoading()
{
    mTextColourOff = GetTextColour();
    if (mTextColourOn == kColourNotSet)
        mTextColourOn = mTextColourOff;
    mBackgroundOff = GetBackgroundColour();
    if (mBackgroundOn == kColourNotSet)
        mBackgroundOn = mBackgroundOff;
    mBorderOff = GetBorderColour();
    if (mBorderOn == kColourNotSet)
        mBorderOn = mBorderOff;
    if (mIcon.isIcon)
        ConvertIconGeometry();
    if (DrawsInnerShadow())
    {
        // The drawable's type is kept as the off type before it may be overwritten; otherwise
        // switching off could not bring it back.
        mInnerShadowOff = mInnerShadowType;
        if (mState)
            mInnerShadowType = static_cast<EInnerShadowType>(mInnerShadowOn);
    }
    UpdateText();
}

void Button::UpdateLayout()
{
    // The base goes first, so that UpdateText works from the finished layout.
    SmartComponent::UpdateLayout();
    UpdateText();
}

// Sends the starting state once the interface is loaded, so listeners of the status signals learn
// it without any toggle. ToggleStateChanged is not sent here.
void Button::InitAfterAllGUILoaded(SmartComponent* root)
{
    SmartComponent::InitAfterAllGUILoaded(root);
    EmitStatus();
}

// The signals exist just after RegisterSignalImpl has created them on request, hence the null
// checks. The inverted one sends 1 while the button is off.
void Button::EmitStatus()
{
    if (mToggleStatus)
        (*mToggleStatus)(mState ? 1 : 0);
    if (mToggleStatusInverted)
        (*mToggleStatusInverted)(mState ? 0 : 1);
}

// A colour set from code wins over everything. Otherwise the state's colour is used, replaced by
// the hover colour under the pointer, except while the button is on and has text colours of its
// own.
uint32_t Button::GetCurrentTextColour() const
{
    if (HasLabelColourFromCode())
        return mColour;
    uint32_t colour = mState ? mTextColourOn : mTextColourOff;
    if (mTextColourHover == kColourNotSet || (mTextColoursGiven && mState))
        return colour;
    // While the button is being held the hover colour is dropped, so a press shows the plain state
    // colour.
    const bool buttonHeld = juce::Desktop::getInstance().getMainMouseSource().isDragging() && isMouseButtonDown();
    if (!buttonHeld && IsMouseSourceOver())
        colour = mTextColourHover;
    return colour;
}

// A custom face ignores the state, and an unmanaged background is the drawable's in both states.
// The result may be kColourNotSet, which callers have to handle.
uint32_t Button::GetCurrentBackground() const
{
    if (mCustomColours)
        return mSecondColour;
    if (!mBackgroundManaged)
        return GetBackgroundColour();
    return mState ? mBackgroundOn : mBackgroundOff;
}

// The label is saved at the moment of switching on, so a text set while off is restored later.
// Call it on a real change of state alone: a second call with true would save the active text as
// the off text.
void Button::SwitchLabelText(bool on)
{
    if (on)
    {
        mOffText = GetText();
        SetText(mOnText);
    }
    else
        SetText(mOffText);
}

// Texts are swapped while mState still holds the old state, because comparing the two tells
// whether anything changes. The signals follow once the new state is stored.
void Button::SetToggleState(bool on)
{
    // With an active icon text, icon and label switch separately. With just an active text, an
    // icon button changes its icon and a plain button its label.
    if (on != mState && !mOnIconText.empty())
    {
        if (!mOnText.empty())
            SwitchLabelText(on);
        if (mIcon.isIcon)
        {
            // For icon "A" and active icon text "B", switching on saves "A" and shows "B";
            // switching off puts "A" back.
            if (on)
                mSavedIconText = std::exchange(mIcon.text, mOnIconText);
            else
                mIcon.text = mSavedIconText;
            mIcon.isIcon = !mIcon.text.empty();
            UpdateText();
        }
    }
    else if (on != mState && !mOnText.empty())
    {
        if (mIcon.isIcon)
        {
            // The active text replaces the icon rather than the label.
            if (on)
                mOffText = std::exchange(mIcon.text, mOnText);
            else
                mIcon.text = mOffText;
            mIcon.isIcon = !mIcon.text.empty();
            UpdateText();
        }
        else
            SwitchLabelText(on);
    }
    // Glow and shadow are set outside the change test, so a call with the present state also
    // brings them back in line with it.
    if (mTextGlowFollowsState)
        mGlow = on;
    if (DrawsInnerShadow())
        mInnerShadowType = static_cast<EInnerShadowType>(on ? mInnerShadowOn : mInnerShadowOff);
    if (on != mState)
    {
        // Stored before the signals go out: a listener asking the button sees the new state, and
        // one calling back with the same value starts no second change.
        mState = on;
        if (mToggleStateChanged)
            (*mToggleStateChanged)(mState ? 1 : 0);
        if (mToggleStateChangedInverted)
            (*mToggleStateChangedInverted)(mState ? 0 : 1);
        if (mState && mToggleOn)
            (*mToggleOn)();
        if (!mState && mToggleOff)
            (*mToggleOff)();
        NotifyChanged();
        repaint();
    }
    // The status goes out on each call, even when nothing changed, whereas the ToggleStateChanged
    // signals report real changes.
    EmitStatus();
}

// A missing disabled or hover picture falls back to the plain picture of the state. The result may
// be invalid, so callers test isValid. It refers to a member and follows later changes to it.
const juce::Image& Button::GetStateImage() const
{
    if (!isEnabled() && mImageDisable.isValid())
        return mImageDisable;
    if (mState)
        return mImageHoverOn.isValid() && IsMouseSourceOver() ? mImageHoverOn : mImageOn;
    return mImageHoverOff.isValid() && IsMouseSourceOver() ? mImageHoverOff : mImageOff;
}

// Makes the same choice as GetStateImage, but by name, since a vector picture leaves its image
// member invalid. The static empty string lets the function return a reference when nothing is
// named.
const std::string& Button::GetStateImageName() const
{
    static const std::string none;
    const auto named = [this](const char* key) -> const std::string* {
        const std::string& name = GetImageName(key);
        return name.empty() ? nullptr : &name;
    };
    if (!isEnabled())
        if (const std::string* disable = named("img-disable"))
            return *disable;
    // The hover name counts just under the pointer; otherwise, or if there is none, the plain name
    // of the state is taken.
    const std::string* shown = named(mState ? "img-hover-on" : "img-hover-off");
    if (shown != nullptr && !IsMouseSourceOver())
        shown = nullptr;
    if (shown == nullptr)
        shown = named(mState ? "img-on" : "img-off");
    return shown ? *shown : none;
}

// Does nothing when the state's picture is not a vector file.
void Button::PaintVectorImage(juce::Graphics& g)
{
    const std::string& name = GetStateImageName();
    if (name.empty() || !QuarvinImageManager::IsSvgFile(name))
        return;
    juce::Drawable* drawing = QuarvinImageManager::GetInstance()->GetDrawable(name);
    if (drawing == nullptr)
        return;
    // Black in the drawing is the label's colour, so one file serves every state and skin.
    const juce::Colour black(0xFF000000u);
    uint32_t text = GetCurrentTextColour();
    // A disabled colour, where given, replaces the state's text colour, as it does for the label.
    if (!isEnabled() && GetTextDisableColour().getARGB() != kColourNotSet)
        text = GetTextDisableColour().getARGB();
    // The marker is a transparent colour and would make the black parts vanish, so white stands in
    // for it.
    const juce::Colour colour = text == kColourNotSet ? juce::Colours::white : juce::Colour(text);
    // The drawing is shared by every button showing the file: swapping its
    // colours there and back would also blacken parts already in that colour.
    const std::unique_ptr<juce::Drawable> copy = drawing->createCopy();
    if (copy == nullptr)
        return;
    // Parts in other colours keep them. The drawing is centred with its proportions kept, whereas
    // a bitmap picture is stretched over the whole button.
    copy->replaceColour(black, colour);
    copy->drawWithin(g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
}

// Hover pictures, tints and colours are chosen at paint time, so entering and leaving each need a
// repaint.
void Button::mouseEnter(const juce::MouseEvent& event)
{
    repaint();
    SmartComponent::mouseEnter(event);
}

void Button::mouseExit(const juce::MouseEvent& event)
{
    repaint();
    SmartComponent::mouseExit(event);
}

void Button::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    // Ctrl with a click counts as a right click, the usual macOS convention.
    const bool popup = event.mods.isRightButtonDown() || event.mods.isCtrlDown();
    // Buttons that act on the press change here; mouseUp leaves latching ones alone and switches
    // monostable ones off.
    if (mTriggerOnMouseDown && !InspectionClick(event) && AcceptsClick(popup, mLeftClickOnly, mRightClickOnly))
        SetToggleState(!mState);
    // A picture's hover tint goes while the button is held.
    repaint();
    SmartComponent::mouseDown(event);
}

void Button::mouseUp(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    repaint();
    if (InspectionClick(event))
    {
        // An Alt-click under the debug window selects the button; it does not press it.
        SmartComponent::mouseUp(event);
        return;
    }
    // Placed before the test of the pointer's position, so a monostable button goes off even when
    // the pointer is released elsewhere.
    if (!mToggleMode)
        SetToggleState(false);
    // A mouse released outside cancels the click, and the base class does not get the event
    // either. A touch still counts when the finger has slid off.
    const bool inside = getLocalBounds().contains(event.getPosition());
    if (!inside && !event.source.isTouch())
        return;
    const bool popup = event.mods.isRightButtonDown() || event.mods.isCtrlDown();
    // A Shift-drag under the debug window moves the button; its release does not press it.
    const bool inspectionDrag = GetDebugInspection() && event.mods.isShiftDown();
    // A button that acts on the press has already changed in mouseDown; inverting it again here
    // would undo that.
    if (!mTriggerOnMouseDown && mToggleMode && !inspectionDrag && AcceptsClick(popup, mLeftClickOnly, mRightClickOnly))
        SetToggleState(!mState);
    SmartComponent::mouseUp(event);
}

// Without the debug inspection an Alt-click is an ordinary click.
bool Button::InspectionClick(const juce::MouseEvent& event) const
{
    return GetDebugInspection() && event.mods.isAltDown();
}

// A point refused by the base class stays refused. After that the decision rests on the picture's
// alpha at that point or, without a picture, on whether the face is visible.
bool Button::hitTest(int x, int y)
{
    if (!SmartComponent::hitTest(x, y))
        return false;
    // "alpha-hit-test"="0": the whole rectangle is the button.
    if (IsAlphaIgnoredInHitTest())
        return true;
    // The plain picture of the state is used, not the hover or disabled one, so the clickable
    // shape stays the same when the pointer enters.
    const juce::Image& image = mState ? mImageOn : mImageOff;
    // Without a picture the face is the button: where its background is
    // clear, clicks go to what lies under it. An unset background still
    // paints the state's default face.
    if (!image.isValid())
    {
        // With a vector picture PaintButton draws no default face, so an unset background takes no
        // click in that case.
        const uint32_t background = GetCurrentBackground();
        return background == kColourNotSet ? !QuarvinImageManager::IsSvgFile(GetStateImageName())
                                           : juce::Colour(background).getAlpha() != 0;
    }
    // Both sizes are divisors below.
    if (getWidth() <= 0 || getHeight() <= 0)
        return false;
    // Maps the point to the stretched picture: with a picture 100 pixels wide on a button 50 wide,
    // x = 20 reads column 40. The limits keep the result inside the picture.
    const int px = juce::jlimit(0, image.getWidth() - 1,
                                static_cast<int>(static_cast<double>(x) * image.getWidth() / getWidth()));
    const int py = juce::jlimit(0, image.getHeight() - 1,
                                static_cast<int>(static_cast<double>(y) * image.getHeight() / getHeight()));
    // Alpha is scaled to 0..1 before the comparison: a pixel with alpha 51 gives 0.2, which passes
    // a threshold of 0.1 but not one of 0.5. A threshold of 0 accepts clear pixels too.
    return static_cast<float>(image.getPixelAt(px, py).getAlpha()) / 255.0f >= GetAlphaHitTestThreshold();
}

namespace
{
juce::Font LabelFont(const Button& button)
{
    // A size the XML gives ("fontsize") is the label's own.
    if (button.IsLabelSizeGiven())
        return button.GetCurrentFont();
    // The height is 55% of the button's, held between 9 and 14: a button 20 high gives 11, one 10
    // high gives 9 and one 40 high gives 14.
    const float height = std::max(9.0f, std::min(14.0f, static_cast<float>(button.getHeight()) * 0.55f));
    // A face named by the XML ("font") is kept, e.g. a glyph font for a
    // label that is a symbol; the height stays the button's own.
    const juce::Font current = button.GetCurrentFont();
    // A typeface name other than the default one is the sign of a named face. For the default a
    // new plain font is made, so the style of the current font is not carried over.
    if (current.getTypefaceName() != juce::Font::getDefaultSansSerifFontName())
        return current.withHeight(height);
    return juce::Font(height);
}
} // namespace

void Button::paint(juce::Graphics& g)
{
    PaintButton(g);
}

// Fills the picture's shape with the colour the caller has set on the graphics context. An invalid
// or wholly clear picture has no shape, so the whole rectangle is filled instead.
void Button::FillOverlayShape(juce::Graphics& g, const juce::Image& image)
{
    bool opaque = false;
    if (image.isValid())
    {
        // Column by column; the first visible pixel ends the scan.
        for (int x = 0; x < image.getWidth() && !opaque; ++x)
            for (int y = 0; y < image.getHeight() && !opaque; ++y)
                opaque = image.getPixelAt(x, y).getAlpha() > 0;
    }
    // With the last argument true the picture serves as a mask: its alpha decides where the
    // current colour goes and its own colours are not drawn.
    if (opaque)
        g.drawImage(image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, true);
    else
        g.fillRect(getLocalBounds());
}

// Paints in layers, each over the one before: custom face, bitmap picture and its tint,
// background, vector picture, border, label, disabled veil and icon. Moving a step changes what
// covers what.
void Button::PaintButton(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const juce::Image& image = GetStateImage();
    // A custom face fills every pixel, so the button may be opaque.
    if (mCustomColours)
        g.fillAll(juce::Colour(mSecondColour));
    if (image.isValid())
    {
        // Over the whole button, as the hit test, the learn overlay and the
        // hover tint read it.
        g.setOpacity(1.0f);
        g.drawImage(image, bounds, juce::RectanglePlacement::stretchToFit);
    }
    // A valid bitmap wins, so at most one of the two kinds of picture is drawn.
    const bool vectorImage = !image.isValid() && QuarvinImageManager::IsSvgFile(GetStateImageName());
    uint32_t background = GetCurrentBackground();
    // Under the pointer: "hover-active-color" while on (else the on
    // background), the drawable's "hover-color" while off. A button whose
    // background nobody manages keeps the drawable's colour in both states.
    if (!mCustomColours && isEnabled() && IsHovered())
    {
        const uint32_t hover = (!mState || !mBackgroundManaged) ? GetHoverBackgroundColour().getARGB()
                               : mHoverActive != kColourNotSet   ? mHoverActive
                                                                 : mBackgroundOn;
        // An unset or fully clear hover colour leaves the face as it is.
        if (hover != kColourNotSet && juce::Colour(hover).getAlpha() > 0)
        {
            // A picture takes the colour in its own shape, and not while pressed.
            if (image.isValid())
            {
                if (!isMouseButtonDown())
                {
                    g.setColour(juce::Colour(hover));
                    FillOverlayShape(g, image);
                }
            }
            else
                background = hover;
        }
    }
    // Disabled, a picture takes "disable-color" in its own shape.
    else if (image.isValid() && !isEnabled())
    {
        g.setColour(GetDisableColour());
        // The first call draws the picture itself, the second lays the disabled colour over it
        // using the picture's alpha as a mask.
        g.drawImage(image, bounds, juce::RectanglePlacement::stretchToFit, false);
        g.drawImage(image, bounds, juce::RectanglePlacement::stretchToFit, true);
    }
    // Without colours or images from the XML the button still shows its state.
    if (background == kColourNotSet && !image.isValid() && !vectorImage)
        background = mState ? 0xFF2E9BFFu : 0xFF2A2D35u;
    // A clear face draws nothing: a click area over an animated view would
    // fill its shape at each of the view's frames.
    if (background != kColourNotSet && !mCustomColours && juce::Colour(background).getAlpha() != 0)
    {
        g.setColour(juce::Colour(background));
        g.fillRoundedRectangle(bounds.reduced(0.5f), 3.0f);
    }
    const bool disabled = !isEnabled();
    // A button drawn as text alone (no picture or icon, a clear background)
    // shows that it is disabled in its label alone.
    const bool faceless = !image.isValid() && !vectorImage && !mCustomColours && !mIcon.isIcon &&
                          background != kColourNotSet && juce::Colour(background).getAlpha() == 0;
    if (vectorImage)
        PaintVectorImage(g);
    const uint32_t border = mBorderManaged ? (mState ? mBorderOn : mBorderOff) : GetBorderColour();
    // A managed border is drawn even if the drawable's border is not switched on. The state's
    // colour must be set, however: a hover colour alone brings no border.
    if ((IsBorderShown() || mBorderManaged) && border != kColourNotSet)
    {
        const juce::Colour colour(mBorderHover != kColourNotSet && IsMouseSourceOver() ? mBorderHover : border);
        // An outline with an inner shadow is the drawable's: its style follows the state.
        if (DrawsInnerShadow())
            DrawOutline(g, colour, GetEffectiveBorderThickness(), 0.0f, 0.0f, 0.0f, 0.0f);
        else
        {
            g.setColour(colour);
            // The inset of half a pixel puts the line, one pixel wide, on whole pixels at the
            // button's edge.
            g.drawRoundedRectangle(bounds.reduced(0.5f), 3.0f, 1.0f);
        }
    }
    if (!GetText().empty())
    {
        uint32_t text = GetCurrentTextColour();
        // A disabled label takes "text-disable-color" when the XML gives one.
        const bool ownDisabledColour = GetTextDisableColour().getARGB() != kColourNotSet;
        if (disabled && ownDisabledColour)
            text = GetTextDisableColour().getARGB();
        // An unset colour becomes white so that the label can be seen; with custom colours the
        // value is used as it stands.
        juce::Colour colour = text == kColourNotSet && !mCustomColours ? juce::Colours::white : juce::Colour(text);
        // Without a disabled colour of its own (the text colour stands in
        // for it), the label dims.
        if (disabled && faceless && (!ownDisabledColour || text == GetCurrentTextColour()))
            colour = colour.withMultipliedAlpha(0.5f);
        g.setColour(colour);
        const juce::Font font = LabelFont(*this);
        g.setFont(font);
        // Beside an icon the label keeps to the area the icon layout left it;
        // a text box the XML places ("text-x" and the others) is the label's.
        const bool placed = mTextX != 0.0f || mTextY != 0.0f || mTextW > 0.0f || mTextH > 0.0f;
        // A plain label keeps 2 pixels clear on each side: an 80 by 24 button leaves it 76 by 20.
        const auto area = mIcon.isIcon || placed ? GetTextArea() : getLocalBounds().reduced(2);
        // Beside an icon the label starts at the left of its area, with a vertical icon it is
        // centred, and without an icon the drawable's own justification holds.
        const juce::Justification justification =
            mIcon.isIcon ? (mIcon.vertical ? juce::Justification::centred : juce::Justification::centredLeft)
                         : juce::Justification(mJustification);
        // "uppercase" holds for a button's label as for any drawable text.
        const juce::String written = juce::String::fromUTF8(GetText().c_str());
        // Just the painted copy is changed; GetText keeps the original spelling, which
        // SwitchLabelText saves and restores.
        const juce::String label = mUppercase == 1 ? written.toUpperCase() : written;
        // A fully clear label gets no glow, which would otherwise betray it. Without glow the text
        // is kept on one line and squeezed or shortened to fit.
        if (mGlow && colour.getAlpha() > 0)
            DrawGlowingText(g, font, label, area, justification, colour);
        else
            g.drawFittedText(label, area, justification, 1);
    }
    // Without a picture "disable-color" veils all the button shows but its
    // icon: the face, its vector picture, the border and the label.
    if (disabled && !image.isValid() && !faceless)
        PaintDisabledState(g);
    // Drawn last, so that the veil above does not cover it.
    PaintIcon(g);
}


// Creates a signal when it is first asked for, so unused ones stay null and the emitting code
// skips them. Asking again returns true without registering a second time; names not known here go
// to the base class.
bool Button::RegisterSignalImpl(const std::string& name)
{
    const auto make = [&](auto& member, ESignalSlotType type) {
        if (!member)
        {
            // The signal's type is taken from the member itself, so one lambda serves signals with
            // and without an argument. The type passed beside it must match the member.
            member = std::make_unique<typename std::decay_t<decltype(member)>::element_type>();
            RegisterSignal(name, type, member.get());
        }
        return true;
    };
    if (name == "ToggleStateChanged")
        return make(mToggleStateChanged, e_void_int);
    if (name == "ToggleStateChangedInverted")
        return make(mToggleStateChangedInverted, e_void_int);
    if (name == "ToggleOn")
        return make(mToggleOn, e_void_void);
    if (name == "ToggleOff")
        return make(mToggleOff, e_void_void);
    if (name == "ToggleStatus")
        return make(mToggleStatus, e_void_int);
    if (name == "ToggleStatusInverted")
        return make(mToggleStatusInverted, e_void_int);
    return SmartComponent::RegisterSignalImpl(name);
}

// Ties each slot name to a lambda on this button and leaves unknown names to the base class.
// ChangeToggleStateBasedOnMiddle switches on above 0.5, so 0.5 itself means off.
bool Button::RegisterSlotImpl(const std::string& name)
{
    using S = const std::string&;
    // Captured by copy in the slots that use it, because this local is gone by the time a slot is
    // called.
    const auto textColour = [this] { SetTextColour(GetCurrentTextColour()); repaint(); };
    if (name == "SwitchOn")
        RegisterSlot<void()>(name, e_void_void, [this] { SetToggleState(true); });
    else if (name == "SwitchOff")
        RegisterSlot<void()>(name, e_void_void, [this] { SetToggleState(false); });
    else if (name == "InverseToggleState")
        RegisterSlot<void()>(name, e_void_void, [this] { SetToggleState(!mState); });
    else if (name == "ChangeToggleState")
        RegisterSlot<void(int)>(name, e_void_int, [this](int v) { SetToggleState(v != 0); });
    else if (name == "ChangeToggleStateReversed")
        RegisterSlot<void(int)>(name, e_void_int, [this](int v) { SetToggleState(v == 0); });
    else if (name == "ChangeToggleStateBasedOnMiddle")
        RegisterSlot<void(double)>(name, e_void_double, [this](double v) { SetToggleState(!(v <= 0.5)); });
    else if (name == "DisplayHoverImage")
        RegisterSlot<void(int)>(name, e_void_int, [this](int v) {
            // Zero and negative values end the forced hover.
            SetForcedHover(v > 0);
            repaint();
        });
    else if (name == "SetTextActive")
        RegisterSlot<void(S)>(name, e_void_string, [this](S s) {
            // Stored in either state but shown at once just while on; otherwise the next switch to
            // on brings it up.
            mOnText = s;
            if (mState)
                SetText(s);
            repaint();
        });
    else if (name == "SetTextInactive")
        RegisterSlot<void(S)>(name, e_void_string, [this](S s) {
            // While the button is on, the text waits in mOffText until the switch to off. While
            // off it becomes the label, and a plain button saves it from there at the next switch
            // to on.
            mOffText = s;
            if (!mState)
                SetText(s);
            repaint();
        });
    else if (name == "SetIconText")
        RegisterSlot<void(S)>(name, e_void_string, [this](S s) { SetIconText(s); });
    else if (name == "SetTextColorActive")
        RegisterSlot<void(S)>(name, e_void_string, [this, textColour](S s) {
            mTextColourOn = ParseSlotColour(s);
            // Marks the colours as given, which also stops the hover colour from replacing the on
            // colour.
            mTextColoursGiven = true;
            textColour();
        });
    else if (name == "SetTextColorInactive")
        RegisterSlot<void(S)>(name, e_void_string, [this, textColour](S s) {
            mTextColourOff = ParseSlotColour(s);
            mTextColoursGiven = true;
            textColour();
        });
    else if (name == "SetBackgroundColorActive")
        RegisterSlot<void(S)>(name, e_void_string, [this](S s) {
            // Without this flag GetCurrentBackground would go on returning the drawable's colour
            // and the new one would not show.
            mBackgroundManaged = true;
            mBackgroundOn = ParseSlotColour(s);
            repaint();
        });
    else if (name == "SetBackgroundColorInactive")
        RegisterSlot<void(S)>(name, e_void_string, [this](S s) {
            mBackgroundManaged = true;
            mBackgroundOff = ParseSlotColour(s);
            repaint();
        });
    else if (name == "SetBorderColorActive")
        RegisterSlot<void(S)>(name, e_void_string, [this](S s) {
            // As with the background, the flag makes PaintButton choose between the on and off
            // border colours.
            mBorderManaged = true;
            mBorderOn = ParseSlotColour(s);
            repaint();
        });
    else if (name == "SetBorderColorInactive")
        RegisterSlot<void(S)>(name, e_void_string, [this](S s) {
            mBorderManaged = true;
            mBorderOff = ParseSlotColour(s);
            repaint();
        });
    else
        return SmartComponent::RegisterSlotImpl(name);
    return true;
}

// Built once, on the first call, and shared by all buttons; this works because the accessors get
// their button as an argument and do not capture one.
const AttributesMap& Button::GetAttributesMap() const
{
    using C = Button;
    // The base map is static: any object reaches it.
    static const AttributesMap map = [this] {
        AttributesMap m("button", SmartComponent::GetAttributesMap());
        // One helper for the five pictures. The getter returns the file name; the setter has to
        // renew both the name and the loaded picture, since painting uses the two of them.
        const auto image = [&m](const char* key, juce::Image C::*member) {
            m.DefAccessors<C>(
                key, [key](const C& c) -> const std::string& { return c.GetImageName(key); },
                [key, member](C& c, const std::string& v) {
                    // A name the images do not have keeps the picture shown.
                    if (!c.LoadImage(key, v, true))
                        return;
                    // The name is read back from the button after LoadImage has accepted it. If no
                    // valid image comes of it, the member keeps its earlier picture.
                    const juce::Image loaded = QuarvinImageManager::GetInstance()->LoadImageFromFile(c.GetImageName(key));
                    if (loaded.isValid())
                        c.*member = loaded;
                    c.repaint();
                },
                std::string(), Image);
        };
        image("img-on", &C::mImageOn);
        image("img-off", &C::mImageOff);
        image("img-disable", &C::mImageDisable);
        image("img-hover-on", &C::mImageHoverOn);
        image("img-hover-off", &C::mImageHoverOff);
        // The member holds the opposite sense: monostable true is toggle mode false.
        m.DefAccessors<C>("monostable", [](const C& c) { return !c.mToggleMode; },
                          [](C& c, bool v) { c.SetToggleMode(!v); }, false);
        m.DefReadWrite<C>("istrigonmousedown", &C::mTriggerOnMouseDown, false);
        m.DefReadWrite<C>("right-click-only", &C::mRightClickOnly, false);
        m.DefReadWrite<C>("left-click-only", &C::mLeftClickOnly, false);
        // As the default of the colour attributes, this equals what their getters return when no
        // colour was given.
        const juce::Colour unset(kColourNotSet);
        m.DefAccessors<C>("text-color-active", [](const C& c) { return juce::Colour(c.mTextColourOn); },
                          [](C& c, juce::Colour v) {
                              c.mTextColourOn = v.getARGB();
                              c.mTextColoursGiven = true;
                              // The drawable keeps its own copy of the text colour, so it needs
                              // the new value before the repaint.
                              c.SetTextColour(c.GetCurrentTextColour());
                              c.repaint();
                          },
                          unset);
        m.DefAccessors<C>("text-active", [](const C& c) -> const std::string& { return c.mOnText; },
                          [](C& c, const std::string& v) {
                              // An empty text is stored, but the label already shown stays.
                              c.mOnText = v;
                              if (c.mState && !v.empty())
                                  c.SetText(v);
                          },
                          std::string());
        m.DefAccessors<C>("text-color-hover", [](const C& c) { return juce::Colour(c.mTextColourHover); },
                          [](C& c, juce::Colour v) { c.mTextColourHover = v.getARGB(); }, unset);
        m.DefAccessors<C>("bg-active-color", [](const C& c) { return juce::Colour(c.mBackgroundOn); },
                          [](C& c, juce::Colour v) {
                              // Needed as in the SetBackgroundColorActive slot: an unmanaged
                              // background ignores mBackgroundOn.
                              c.mBackgroundManaged = true;
                              c.mBackgroundOn = v.getARGB();
                              c.repaint();
                          },
                          unset);
        m.DefAccessors<C>("border-hover-color", [](const C& c) { return juce::Colour(c.mBorderHover); },
                          [](C& c, juce::Colour v) { c.mBorderHover = v.getARGB(); }, unset);
        m.DefAccessors<C>("border-active-color", [](const C& c) { return juce::Colour(c.mBorderOn); },
                          [](C& c, juce::Colour v) {
                              c.mBorderManaged = true;
                              c.mBorderOn = v.getARGB();
                              c.repaint();
                          },
                          unset);
        m.DefAccessors<C>("hover-active-color", [](const C& c) { return juce::Colour(c.mHoverActive); },
                          [](C& c, juce::Colour v) { c.mHoverActive = v.getARGB(); }, unset);
        m.DefAccessors<C>("is-icon", [](const C& c) { return c.mIcon.isIcon; }, [](C& c, bool v) { c.mIcon.isIcon = v; },
                          false);
        m.DefAccessors<C>("icon-text", [](const C& c) -> const std::string& { return c.mIcon.text; },
                          [](C& c, const std::string& v) { c.SetIconText(v); }, std::string());
        m.DefAccessors<C>("icon-text-active", [](const C& c) -> const std::string& { return c.mOnIconText; },
                          [](C& c, const std::string& v) { c.mOnIconText = v; }, std::string());
        m.DefAccessors<C>("icon-font", [](const C& c) -> const std::string& { return c.mIcon.fontName; },
                          [](C& c, const std::string& v) { c.SetIconFont(v); }, std::string());
        m.DefAccessors<C>(
            "icon-fontsize",
            [](const C& c) {
                // The size is held as a fraction of the button's width and given back in pixels;
                // at width 0 the stored number is returned unchanged.
                const float w = static_cast<float>(c.getWidth());
                return w > 0.0f ? c.mIcon.fontSize * w : c.mIcon.fontSize;
            },
            [](C& c, float v) {
                const float w = static_cast<float>(c.getWidth());
                // For example 14 on a button 140 wide is stored as 0.1, and reads as 28 once the
                // button is 280 wide. Without a width the value is stored undivided.
                c.mIcon.fontSize = w > 0.0f ? v / w : v;
                c.UpdateText();
            },
            14.0f);
        // Takes a pointer to the field, so both margins share one pair of accessors.
        const auto margin = [&m](const char* name, float SButtonIconAttributes::*field) {
            m.DefAccessors<C>(
                name,
                [field](const C& c) {
                    // A relative margin is stored as a fraction of the width: 0.05 on a button 200
                    // wide reads as 10.
                    const float w = static_cast<float>(c.getWidth());
                    return c.mIcon.marginsRelative && w > 0.0f ? c.mIcon.*field * w : c.mIcon.*field;
                },
                [field](C& c, float v) {
                    const float w = static_cast<float>(c.getWidth());
                    if (c.mIcon.marginsRelative)
                    {
                        // Without a width no fraction can be formed, so the value is kept as given
                        // and the flag is cleared to make the getter read it that way.
                        if (w > 0.0f)
                            v /= w;
                        else
                            c.mIcon.marginsRelative = false;
                    }
                    c.mIcon.*field = v;
                    c.UpdateText();
                },
                -1.0f);
        };
        margin("icon-margin-before", &SButtonIconAttributes::marginBefore);
        margin("icon-margin-after", &SButtonIconAttributes::marginAfter);
        m.DefAccessors<C>("vertical-icon", [](const C& c) { return c.mIcon.vertical; },
                          [](C& c, bool v) {
                              c.mIcon.vertical = v;
                              c.UpdateText();
                          },
                          false);
        m.DefAccessors<C>("text-before-icon", [](const C& c) { return c.mIcon.textBeforeIcon; },
                          [](C& c, bool v) {
                              c.mIcon.textBeforeIcon = v;
                              c.UpdateText();
                          },
                          false);
        return m;
    }();
    return map;
}

}  // namespace Quarvin::JuceQuarvinLib
