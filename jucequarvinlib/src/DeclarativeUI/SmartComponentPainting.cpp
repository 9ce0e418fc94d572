// Painting of a smart component: background states, named images, border,
// text, extra drawables, foreground, disabled veil and highlight; text
// colours, skin, drop shadow and the fitting of the size to the text.
#include "DeclarativeUI/SmartComponent.h"
#include "Midi/MidiAssignable.h"

#include "Images/QuarvinImageManager.h"
#include "LookAndFeel/AColour.h"

#include "PathUtils.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

namespace
{
const juce::Colour kNotSet{kColourNotSet};

bool IsSet(juce::Colour colour)
{
    return colour != kNotSet;
}

const juce::Image& NullImage()
{
    // Static, so that GetImage can return a reference even when there is no picture.
    static const juce::Image image;
    return image;
}

const std::string& EmptyText()
{
    static const std::string text;
    return text;
}
}  // namespace

// The region is kept in fractions of the component's size: x 0.25 and width 0.5 on a component 200
// pixels wide cut out 100 pixels from 50 on. A true result means that the graphics state was
// saved, and the caller has to restore it.
bool SmartComponent::ExcludeRegion(juce::Graphics& g) const
{
    // Written as a negated test so that a NaN size counts as no region too.
    if (!(mExcludedRegion.getWidth() > 0.0f && mExcludedRegion.getHeight() > 0.0f))
        return false;
    g.saveState();
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    g.excludeClipRegion({static_cast<int>(mExcludedRegion.getX() * w), static_cast<int>(mExcludedRegion.getY() * h),
                         static_cast<int>(mExcludedRegion.getWidth() * w),
                         static_cast<int>(mExcludedRegion.getHeight() * h)});
    return true;
}

// One of three things happens: an active snapshot is stretched over the component, a component
// with mInsideSnapshot set draws nothing, or the normal painting runs.
void SmartComponent::paint(juce::Graphics& g)
{
    const bool saved = ExcludeRegion(g);
    RefreshInsideSnapshot();
    if (mSnapshotActive)
    {
        if (mSnapshot.isValid())
            g.drawImage(mSnapshot, 0, 0, getWidth(), getHeight(), 0, 0, mSnapshot.getWidth(), mSnapshot.getHeight());
    }
    else if (!mInsideSnapshot)
    {
        // The picture is released at the first normal paint after the snapshot ended.
        mSnapshot = {};
        PaintSmartComponent(g);
    }
    if (saved)
        g.restoreState();
}

void SmartComponent::paintOverChildren(juce::Graphics& g)
{
    // The overlay and the learn label stay out while a snapshot stands for the component.
    if (mSnapshotActive)
        return;
    const bool saved = ExcludeRegion(g);
    PaintOverlay(g);
    if (mLearnLabel != nullptr)
        mLearnLabel->PaintLabel(g);
    if (saved)
        g.restoreState();
}

// Each layer covers those before it, so the order of the steps is part of the look. A valid
// replacement image takes the place of all of them.
void SmartComponent::PaintSmartComponent(juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();
    if (mReplacementImage.isValid())
    {
        g.drawImage(mReplacementImage, 0, 0, width, height, 0, 0, mReplacementImage.getWidth(),
                    mReplacementImage.getHeight());
        return;
    }

    const bool disabled = AnyAncestorDisabled();
    const bool hovered = IsHovered();
    bool pressedAllowed = !disabled;
    // A disabled component uses its own background colour if it has one, else the plain state; in
    // neither case does hovering or pressing show.
    if (disabled && IsSet(mBackgroundDisableColour))
        FillBackground(g, false, false, mBackgroundDisableColour, mBgGradient);
    else if (disabled || !hovered)
        FillBackground(g, false, false, kNotSet, mBgGradient);
    else
        FillBackground(g, isMouseButtonDown(false), hovered, GetHoverBackgroundColour(), mBgGradient);

    const std::string& background = GetImageName("bg-image");
    if (!background.empty() && QuarvinImageManager::IsSvgFile(background))
    {
        if (juce::Drawable* drawing = QuarvinImageManager::GetInstance()->GetDrawable(background))
        {
            // On a copy: the drawing is shared, and swapping its colours
            // there and back would blacken what already had the text colour.
            if (const std::unique_ptr<juce::Drawable> copy = drawing->createCopy())
            {
                // Black in the drawing stands for the text colour; other colours keep their own
                // value.
                copy->replaceColour(juce::Colour(0xFF000000u), mTextColour);
                copy->drawWithin(g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
            }
        }
    }
    else
    {
        const bool clipCorners = mBgImageCorners;
        if (clipCorners)
        {
            // Saved so that the rounded clip ends with the picture and does not cut the border and
            // text drawn later.
            g.saveState();
            juce::Path corners;
            const auto area = SnappedArea(1.0f);
            corners.addRoundedRectangle(area, GetRoundedCornersSize());
            g.reduceClipRegion(corners);
        }
        // Without a valid hover picture the normal one stays under the mouse.
        const juce::Image& hoverImage = hovered ? GetImage("bg-image-hover") : NullImage();
        const juce::Image& image = hoverImage.isValid() ? hoverImage : GetImage("bg-image");
        if (image.isValid())
            g.drawImage(image, 0, 0, width, height, 0, 0, image.getWidth(), image.getHeight());
        if (clipCorners)
            g.restoreState();
    }

    if (mBorder)
        DrawOutline(g, mBorderColour, GetEffectiveBorderThickness(), 0.0f, 0.0f, 0.0f, 0.0f);
    DrawText(g, mEllipsize);
    for (auto& drawable : mExtraDrawables)
        drawable->Draw(g);
    // Comes after the text and the extra drawables, so it tints them as well. A disabled component
    // does not show the pressed state here.
    if (IsSet(mForegroundColour))
        FillBackground(g, pressedAllowed && isMouseButtonDown(false), hovered, mForegroundColour, mFgGradient);
}

void SmartComponent::PaintDisabledState(juce::Graphics& g)
{
    if (AnyAncestorDisabled() && IsSet(mDisableColour))
        FillBackground(g, false, IsHovered(), mDisableColour, mFgGradient);
}

void SmartComponent::PaintOverlay(juce::Graphics& g)
{
    if (!mHighlighted)
        return;
    // A red veil at 20% alpha (0x33 of 0xFF). The outline is drawn after it and so keeps its full
    // colour.
    FillBackground(g, false, false, juce::Colour(0x33FF0000u), false);
    DrawOutline(g, juce::Colour(0xFFFF0000u), 3.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

bool SmartComponent::IsHovered() const
{
    return mForcedHover || IsMouseSourceOver();
}

bool SmartComponent::IsMouseSourceOver() const
{
    // isMouseOver asks the X server where the pointer is, a round trip at
    // every paint of the widget under the mouse; unless a drag runs, the
    // mouse source's own component under the mouse is the same answer.
    if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
        return isMouseOver(false);
    for (const juce::MouseInputSource& source : juce::Desktop::getInstance().getMouseSources())
    {
        // Compared with this very component: a child under the mouse does not count, just as with
        // isMouseOver(false).
        if (source.getComponentUnderMouse() != this)
            continue;
        // During a drag the source keeps the component where the drag began, so the real position
        // must be asked for. Touch and pen count only while dragging, as they do not hover.
        if (source.isDragging())
        {
            if (isMouseOver(false))
                return true;
        }
        else if (!source.isTouch() && !source.isPen())
            return true;
    }
    return false;
}

void SmartComponent::SetHoverColour(juce::Colour colour)
{
    mHoverColour = colour;
    // Mouse activity causes repaints only for a colour above kColourNotSet; without a hover colour
    // there would be nothing new to draw.
    setRepaintsOnMouseActivity(colour.getARGB() > kColourNotSet);
}

void SmartComponent::SetHighlighted(bool on)
{
    mHighlighted = on;
    repaint();
}

void SmartComponent::SetGradients(bool background, bool foreground)
{
    mBgGradient = background;
    mFgGradient = foreground;
}

// ---- text colours and skin

void SmartComponent::SetTextColour(juce::Colour colour)
{
    mEnabledTextColour = colour;
    // While no disabled text colour is set, the given colour serves both states.
    if (!IsSet(mTextDisableColour))
        mTextDisableColour = colour;
    mTextColour = AnyAncestorDisabled() ? mTextDisableColour : mEnabledTextColour;
}

void SmartComponent::enablementChanged()
{
    mTextColour = AnyAncestorDisabled() ? mTextDisableColour : mEnabledTextColour;
    repaint();
}

// Goes down through the relative children, so one call at the top refreshes the whole tree. A
// component without a colour name keeps the text colour it has.
void SmartComponent::UpdateColoursFromSkin()
{
    if (!mTextColourName.empty())
        SetTextColour(AColour::GetInstance()->GetColour(QuarvinImageManager::GetInstance()->GetSkin(), mTextColourName));
    const std::string skin = QuarvinImageManager::GetInstance()->GetSkin();
    for (auto& drawable : mExtraDrawables)
        drawable->ApplySkin(skin);
    for (auto& record : mRelativeChildren)
        record.child->UpdateColoursFromSkin();
    repaint();
}

std::string SmartComponent::GetSkinName() const
{
    return QuarvinImageManager::GetInstance()->GetSkin();
}

void SmartComponent::SetSkin(const std::string& skin)
{
    // The skin belongs to the shared image manager, but only this component and what is below it
    // read their colours again here.
    QuarvinImageManager::GetInstance()->SetSkin(skin);
    UpdateColoursFromSkin();
    repaint();
}

// ---- images

bool SmartComponent::LoadImage(const std::string& key, const std::string& name, bool search)
{
    if (name.empty())
        return false;
    auto* manager = QuarvinImageManager::GetInstance();
    std::string found;
    if (!manager->FindImageFile(name, found, false, search))
        return false;
    // An existing key gets the new name in place, which keeps each key in the list once.
    for (auto& entry : mImages)
        if (entry.first == key)
        {
            entry.second = found;
            return true;
        }
    // A new key is stored only if its file resolves to a path. A true result therefore says that
    // the picture was found, not that the key exists.
    if (!manager->ResolvePath(found).empty())
        mImages.emplace_back(key, found);
    return true;
}

// Differs from LoadImage in two ways: replacing a picture also reloads its strip, and a new key is
// stored without resolving the path first.
bool SmartComponent::SetImage(const std::string& key, const std::string& name)
{
    if (name.empty())
        return false;
    auto* manager = QuarvinImageManager::GetInstance();
    std::string found;
    if (!manager->FindImageFile(name, found, true, true))
        return false;
    for (auto& entry : mImages)
        if (entry.first == key)
        {
            manager->ReloadImageStrip(found);
            entry.second = found;
            return true;
        }
    mImages.emplace_back(key, found);
    return true;
}

// Does no lookup: the name is stored as given, and a wrong one shows only when the picture is
// read.
void SmartComponent::SetImageEntry(const std::string& key, const std::string& name)
{
    for (auto& entry : mImages)
        if (entry.first == key)
        {
            entry.second = name;
            return;
        }
    mImages.emplace_back(key, name);
}

// Stopping at the first match is enough, since the methods that add pictures here replace the
// entry of a known key instead of appending a second.
void SmartComponent::RemoveImage(const std::string& key)
{
    for (auto it = mImages.begin(); it != mImages.end(); ++it)
        if (it->first == key)
        {
            mImages.erase(it);
            return;
        }
}

bool SmartComponent::HasImage(const std::string& key) const
{
    for (const auto& entry : mImages)
        if (entry.first == key)
            return true;
    return false;
}

// The reference points into the list of pictures: copy the name before changing that list. A
// missing key gives an empty name.
const std::string& SmartComponent::GetImageName(const std::string& key) const
{
    for (const auto& entry : mImages)
        if (entry.first == key)
            return entry.second;
    return EmptyText();
}

// Loads on demand: when the manager holds no valid picture it is told to reload it, and then
// whatever it has is returned, which can still be an invalid image.
const juce::Image& SmartComponent::GetImage(const std::string& key) const
{
    if (!HasImage(key))
        return NullImage();
    const std::string& name = GetImageName(key);
    auto* manager = QuarvinImageManager::GetInstance();
    if (const juce::Image& cached = manager->GetImage(name); cached.isValid())
        return cached;
    manager->ReloadImage(name);
    return manager->GetImage(name);
}

// Width and height are written on success only, so the caller's values survive a false result.
bool SmartComponent::GetImageSize(const std::string& key, int& width, int& height) const
{
    if (!HasImage(key))
        return false;
    int32_t w = 0;
    int32_t h = 0;
    if (!QuarvinImageManager::ReadImageSize(QuarvinImageManager::GetInstance()->ResolvePath(GetImageName(key)), w, h))
        return false;
    width = w;
    height = h;
    return true;
}

// A dot counts only in the last part of the path: "skins/knob.png" gives "skins/knob", while
// "skins/v1.2/knob" comes back whole because its last dot lies before the last slash.
std::string SmartComponent::NameWithoutExtension(const std::string& name)
{
    const auto dot = name.rfind('.');
    const auto slash = name.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return name;
    return name.substr(0, dot);
}

bool SmartComponent::GetStripFrameSize(const std::string& key, uint32_t index, int& width, int& height) const
{
    if (!HasImage(key))
        return false;
    const std::string& name = GetImageName(key);
    // The frame number goes between name and extension: for "knob.png" and index 3 the file is
    // "knob3" followed by the extension.
    const std::string frame = NameWithoutExtension(name) + std::to_string(index) + GetFileExtension(name);
    int32_t w = 0;
    int32_t h = 0;
    if (!QuarvinImageManager::ReadImageSize(QuarvinImageManager::GetInstance()->ResolvePath(frame), w, h))
        return false;
    width = w;
    height = h;
    return true;
}

juce::Image SmartComponent::GetStripFrame(const std::string& key, uint32_t index) const
{
    if (!HasImage(key))
        return {};
    return QuarvinImageManager::GetInstance()->GetImageFromStrip(GetImageName(key), index);
}

void SmartComponent::AdjustSizeToImage(const std::string& key)
{
    int width = 0;
    int height = 0;
    if (!GetImageSize(key, width, height))
        return;
    // Only a side that is zero or less is taken from the picture: a component 50 wide and 0 high
    // with a picture of 64 by 32 becomes 50 by 32.
    setBounds(getX(), getY(), getWidth() <= 0 ? width : getWidth(), getHeight() <= 0 ? height : getHeight());
}

// ---- extra drawables

void SmartComponent::AddDrawable(IDrawable* drawable)
{
    // The list owns the drawable from here on; a null pointer is ignored.
    if (drawable)
        mExtraDrawables.emplace_back(drawable);
}

IDrawable* SmartComponent::GetDrawable(const std::string& name) const
{
    for (const auto& drawable : mExtraDrawables)
        if (drawable->GetTitle() == name)
            return drawable.get();
    return nullptr;
}

// ---- size from text

juce::Font SmartComponent::FittingFont() const
{
    return GetRelativeFontSize() > 0.0f ? GetCurrentFont() : GetStoredFont();
}

void SmartComponent::SetFitToText(bool height, bool width)
{
    mFitHeightToText = height;
    mFitWidthToText = width;
}

void SmartComponent::FitWidthToText()
{
    const juce::Font font = FittingFont();
    // One space on each side serves as margin, and rounding up keeps the last partial pixel: 41.2
    // becomes 42.
    const juce::String text = " " + juce::String::fromUTF8(GetText().c_str()) + " ";
    const int width = static_cast<int>(std::ceil(font.getStringWidthFloat(text)));
    SetWidth(width);
    UpdateScaledPosition();
}

void SmartComponent::FitSizeToText(const std::string& text, int extra)
{
    const juce::Font font = FittingFont();
    int height = extra;
    // An empty text adds no height, so the component is then as high as extra.
    if (!text.empty())
        height += static_cast<int>(std::ceil(GetTextBounds(text, mEllipsize).getHeight()));
    // The parent's record of this child takes the new height, at the parent's present scale,
    // before the component itself is resized.
    if (auto* parent = SmartParent())
        if (SRelativeChild* record = parent->FindRecord(this))
            parent->RecordBounds(*record, {getX(), getY(), getWidth(), height}, parent->GetGlobalScale());
    SetHeight(height);
    SetFont(font);
}

// ---- drop shadow

void SmartComponent::SetDropShadow(bool on)
{
    if (on)
    {
        auto shadow = std::make_unique<juce::DropShadowEffect>();
        shadow->setShadowProperties(juce::DropShadow(juce::Colour(0x90000000u), 4, {0, 0}));
        // JUCE keeps a bare pointer to the effect, so the old shadow is unlinked before the
        // assignment below destroys it.
        if (getComponentEffect() == mDropShadow.get())
            setComponentEffect(nullptr);
        mDropShadow = std::move(shadow);
        if (getComponentEffect() != mDropShadow.get())
        {
            setComponentEffect(mDropShadow.get());
            repaint();
        }
        return;
    }
    // An effect that somebody else has set since is left in place.
    if (mDropShadow && getComponentEffect() == mDropShadow.get())
    {
        setComponentEffect(nullptr);
        repaint();
    }
    mDropShadow.reset();
}

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
