// Painting of a smart component: background states, named images, border,
// text, extra drawables, foreground, disabled veil and highlight; text
// colours, skin, drop shadow and the fitting of the size to the text.
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/OpenGLScreens.h"
#include "DeclarativeUI/RootViews.h"
#include "Midi/MidiAssignable.h"

#include "Images/QuarvinImageManager.h"
#include "LookAndFeel/AColour.h"

#include "PathUtils.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cmath>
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
    static const juce::Image image;
    return image;
}

const std::string& EmptyText()
{
    static const std::string text;
    return text;
}
}  // namespace

// ---- screens drawn by the root view's OpenGL pass

namespace OpenGLScreens
{

namespace
{

struct DrawnScreen
{
    juce::Component::SafePointer<SmartComponent> screen;
    // The render context whose pass drew the screen in its current frame.
    const RenderContext* drawnIn = nullptr;
    // The part of the component layer left transparent, root coordinates.
    juce::RectangleList<int> area;
};

// Touched on the render thread while the message thread is locked, and on
// the message thread: never at the same time.
std::vector<DrawnScreen>& Screens()
{
    static std::vector<DrawnScreen> screens;
    return screens;
}

DrawnScreen* Find(const SmartComponent& screen)
{
    for (auto& entry : Screens())
        if (entry.screen.getComponent() == &screen)
            return &entry;
    return nullptr;
}

bool PassPaintsNow(const RenderContext& context)
{
    const juce::OpenGLContext* gl = context.GetContext();
    return gl != nullptr && juce::OpenGLContext::getCurrentContext() == gl;
}

// The screen's rectangle as far as its ancestors show it, in the root's
// coordinates (empty when a transform lies on the way).
juce::Rectangle<int> VisibleArea(const juce::Component& screen, const juce::Component& root)
{
    juce::Rectangle<int> area = screen.getLocalBounds();
    const juce::Component* child = &screen;
    for (const juce::Component* parent = screen.getParentComponent(); child != &root && parent != nullptr;
         child = parent, parent = parent->getParentComponent())
    {
        if (child->isTransformed())
            return {};
        area = (area + child->getPosition()).getIntersection(parent->getLocalBounds());
    }
    return child == &root ? area : juce::Rectangle<int>();
}

// The nearest ancestor that paints a background under the screen, when that
// background is one opaque plain colour.
const SmartComponent* Backdrop(const SmartComponent& screen)
{
    for (const juce::Component* c = screen.getParentComponent(); c != nullptr; c = c->getParentComponent())
    {
        const auto* smart = dynamic_cast<const SmartComponent*>(c);
        if (smart == nullptr)
            continue;
        const juce::Colour colour(smart->GetBackgroundColour());
        if (smart->GetBackgroundImage().isValid() || smart->GetBackgroundHoverImage().isValid())
            return nullptr;
        if (colour.getAlpha() == 0)
            continue;
        return colour.isOpaque() ? smart : nullptr;
    }
    return nullptr;
}

// Whether a is painted before b: an ancestor before its descendants, and
// otherwise in the child order where their branches part.
bool PaintedBefore(const juce::Component& a, const juce::Component& b)
{
    if (a.isParentOf(&b))
        return true;
    for (const juce::Component* branch = &a; branch->getParentComponent() != nullptr;
         branch = branch->getParentComponent())
    {
        const juce::Component* parent = branch->getParentComponent();
        if (!parent->isParentOf(&b))
            continue;
        const juce::Component* other = &b;
        while (other->getParentComponent() != parent)
            other = other->getParentComponent();
        return other != branch && parent->getIndexOfChildComponent(branch) < parent->getIndexOfChildComponent(other);
    }
    return false;
}

// Paints what lies at or above chain[0] (the screen) under parent, in paint
// order: parent's own paint lies below and is left out.
void PaintLevel(juce::Component& parent, const std::vector<juce::Component*>& chain, std::size_t depth,
                juce::Graphics& g)
{
    const auto enter = [&g](juce::Component& child) {
        if (child.isTransformed())
            g.addTransform(child.getTransform());
        if (!g.reduceClipRegion(child.getBounds()))
            return false;
        g.setOrigin(child.getPosition());
        return true;
    };
    juce::Component* next = chain[depth - 1];
    bool above = false;
    for (int i = 0; i < parent.getNumChildComponents(); ++i)
    {
        juce::Component* child = parent.getChildComponent(i);
        if (child == next)
            above = true;
        else if (!above)
            continue;
        if (!child->isVisible())
            continue;
        juce::Graphics::ScopedSaveState state(g);
        if (!enter(*child))
            continue;
        if (child != next)
        {
            if (auto* cached = child->getCachedComponentImage())
                cached->paint(g);
            else
                child->paintEntireComponent(g, false);
        }
        else if (depth == 1)
            child->paintEntireComponent(g, false);
        else
            PaintLevel(*child, chain, depth - 1, g);
    }
    juce::Graphics::ScopedSaveState state(g);
    parent.paintOverChildren(g);
}

class LayerPainter : public juce::CachedComponentImage
{
public:
    explicit LayerPainter(SmartComponent& root) : mRoot(root) {}

    void paint(juce::Graphics& g) override
    {
        const RenderContext* context = mRoot.GetOwnRenderContext();
        std::vector<std::pair<SmartComponent*, juce::RectangleList<int>>> holes;
        if (context != nullptr && PassPaintsNow(*context))
            for (auto& entry : Screens())
                if (entry.drawnIn == context && entry.screen != nullptr && !entry.area.isEmpty() &&
                    entry.screen->isShowing())
                    holes.emplace_back(entry.screen.getComponent(), entry.area);
        if (holes.empty())
        {
            mRoot.paintEntireComponent(g, false);
            return;
        }
        {
            juce::Graphics::ScopedSaveState state(g);
            for (const auto& hole : holes)
                for (const auto& rectangle : hole.second)
                    g.excludeClipRegion(rectangle);
            mRoot.paintEntireComponent(g, false);
        }
        for (const auto& [screen, area] : holes)
        {
            std::vector<juce::Component*> chain;
            for (juce::Component* c = screen; c != nullptr && c != &mRoot; c = c->getParentComponent())
                chain.push_back(c);
            if (chain.empty() || chain.back()->getParentComponent() != &mRoot)
                continue;
            juce::Graphics::ScopedSaveState state(g);
            if (!g.reduceClipRegion(area))
                continue;
            // A screen drawn later by the pass lies over this one: its area stays transparent.
            for (const auto& [other, otherArea] : holes)
                if (other != screen && PaintedBefore(*screen, *other))
                    for (const auto& rectangle : otherArea)
                        g.excludeClipRegion(rectangle);
            PaintLevel(mRoot, chain, chain.size(), g);
        }
    }
    // Repaints go on to the render target as they would without a painter.
    bool invalidateAll() override { return true; }
    bool invalidate(const juce::Rectangle<int>&) override { return true; }
    void releaseResources() override {}

private:
    SmartComponent& mRoot;
};

}  // namespace

bool BeginDrawing(SmartComponent& screen)
{
    RenderContext* context = screen.FindRenderContext();
    if (context == nullptr || dynamic_cast<ViewComp*>(context->GetRoot()) == nullptr || !PassPaintsNow(*context))
        return false;
    SmartComponent& root = *context->GetRoot();
    const SmartComponent* backdrop = Backdrop(screen);
    const juce::Rectangle<int> visible = VisibleArea(screen, root);
    if (backdrop == nullptr || visible.isEmpty())
        return false;
    DrawnScreen* entry = Find(screen);
    if (entry == nullptr)
    {
        auto& screens = Screens();
        // Screens that are gone leave their places.
        screens.erase(std::remove_if(screens.begin(), screens.end(),
                                     [](const DrawnScreen& e) { return e.screen == nullptr; }),
                      screens.end());
        screens.push_back({&screen, nullptr, {}});
        entry = &screens.back();
    }
    entry->drawnIn = context;
    entry->area = visible;
    // The backdrop's rounded corners stay in the component layer, over the window behind them.
    const int corner = static_cast<int>(std::ceil(std::clamp(backdrop->GetRoundedCornersSize(), 0.0f, 64.0f)));
    if (corner > 0)
    {
        const auto around = root.getLocalArea(backdrop, backdrop->getLocalBounds());
        entry->area.subtract(juce::Rectangle<int>(around.getX(), around.getY(), corner, corner));
        entry->area.subtract(juce::Rectangle<int>(around.getRight() - corner, around.getY(), corner, corner));
        entry->area.subtract(juce::Rectangle<int>(around.getX(), around.getBottom() - corner, corner, corner));
        entry->area.subtract(
            juce::Rectangle<int>(around.getRight() - corner, around.getBottom() - corner, corner, corner));
    }
    using namespace juce::gl;
    const juce::Colour colour(backdrop->GetBackgroundColour());
    // Within the scissor the pass set for the screen.
    glClearColor(colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

void FrameBegins(const RenderContext& context)
{
    for (auto& entry : Screens())
        if (entry.drawnIn == &context)
            entry.drawnIn = nullptr;
}

bool DrawnByPass(SmartComponent& screen)
{
    const DrawnScreen* entry = Find(screen);
    return entry != nullptr && entry->drawnIn != nullptr && PassPaintsNow(*entry->drawnIn);
}

juce::CachedComponentImage* MakeLayerPainter(SmartComponent& root)
{
    return new LayerPainter(root);
}

juce::RectangleList<int> TransparentArea(const RenderContext& context)
{
    juce::RectangleList<int> area;
    for (const auto& entry : Screens())
        if (entry.drawnIn == &context && entry.screen != nullptr)
            area.add(entry.area);
    return area;
}

}  // namespace OpenGLScreens

bool SmartComponent::ExcludeRegion(juce::Graphics& g) const
{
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
        mSnapshot = {};
        PaintSmartComponent(g);
    }
    if (saved)
        g.restoreState();
}

void SmartComponent::paintOverChildren(juce::Graphics& g)
{
    if (mSnapshotActive)
        return;
    const bool saved = ExcludeRegion(g);
    PaintOverlay(g);
    if (mLearnLabel != nullptr)
        mLearnLabel->PaintLabel(g);
    if (saved)
        g.restoreState();
}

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
            const juce::Colour black(0xFF000000u);
            drawing->replaceColour(black, mTextColour);
            drawing->drawWithin(g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
            drawing->replaceColour(mTextColour, black);
        }
    }
    else
    {
        const bool clipCorners = mBgImageCorners;
        if (clipCorners)
        {
            g.saveState();
            juce::Path corners;
            const auto area = SnappedArea(1.0f);
            corners.addRoundedRectangle(area, GetRoundedCornersSize());
            g.reduceClipRegion(corners);
        }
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
    FillBackground(g, false, false, juce::Colour(0x33FF0000u), false);
    DrawOutline(g, juce::Colour(0xFFFF0000u), 3.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

bool SmartComponent::IsHovered() const
{
    return mForcedHover || isMouseOver(false);
}

void SmartComponent::SetHoverColour(juce::Colour colour)
{
    mHoverColour = colour;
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
    if (!IsSet(mTextDisableColour))
        mTextDisableColour = colour;
    mTextColour = AnyAncestorDisabled() ? mTextDisableColour : mEnabledTextColour;
}

void SmartComponent::enablementChanged()
{
    mTextColour = AnyAncestorDisabled() ? mTextDisableColour : mEnabledTextColour;
    repaint();
}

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
    for (auto& entry : mImages)
        if (entry.first == key)
        {
            entry.second = found;
            return true;
        }
    if (!manager->ResolvePath(found).empty())
        mImages.emplace_back(key, found);
    return true;
}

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

const std::string& SmartComponent::GetImageName(const std::string& key) const
{
    for (const auto& entry : mImages)
        if (entry.first == key)
            return entry.second;
    return EmptyText();
}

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
    setBounds(getX(), getY(), getWidth() <= 0 ? width : getWidth(), getHeight() <= 0 ? height : getHeight());
}

// ---- extra drawables

void SmartComponent::AddDrawable(IDrawable* drawable)
{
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
    const juce::String text = " " + juce::String::fromUTF8(GetText().c_str()) + " ";
    const int width = static_cast<int>(std::ceil(font.getStringWidthFloat(text)));
    SetWidth(width);
    UpdateScaledPosition();
}

void SmartComponent::FitSizeToText(const std::string& text, int extra)
{
    const juce::Font font = FittingFont();
    int height = extra;
    if (!text.empty())
        height += static_cast<int>(std::ceil(GetTextBounds(text, mEllipsize).getHeight()));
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
    if (mDropShadow && getComponentEffect() == mDropShadow.get())
    {
        setComponentEffect(nullptr);
        repaint();
    }
    mDropShadow.reset();
}

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
