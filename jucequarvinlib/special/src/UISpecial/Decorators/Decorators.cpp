/*
 * Paints a drop shadow or a glow for a single child, from sizes that follow the container's
 * height. Create stores the sizes in pixels, and UpdateAfterChildrenLoading turns them into
 * fractions of the loading height; painting multiplies them by the current height. That conversion
 * must run once for each object, since a second run would divide fractions again. Shadower also
 * listens to its child and keeps mShown in step with the child's visibility and toggle state,
 * while Glower works out the child's outline at each paint.
 */
#include "UISpecial/Decorators/Decorators.h"

#include "Widgets/Button.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/ALookAndFeel.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include "CException.h"
#include "CLog.h"
#include "xml_tools.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace Quarvin::JuceQuarvinLib::Special
{

namespace Utils = UIBuilderUtils;
using namespace DeclarativeUI;

namespace DecoratorModel
{

namespace
{
// Converting a float outside the int range is undefined, so the value is clamped first and a NaN
// or infinity becomes 0. Truncation goes toward zero: -2.7 gives -2.
int TruncatedPixels(float value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(value, -1.0e6f, 1.0e6f));
}
}  // namespace

SShadowLook ShadowAt(float radius, float offsetX, float offsetY, float alpha, int height)
{
    SShadowLook look;
    const float h = static_cast<float>(std::max(height, 0));
    // NaN fails the first test and counts as fully transparent. An alpha of 0.4 becomes 102.
    look.alpha = !(alpha > 0.0f) ? 0 : (alpha >= 1.0f ? 255 : static_cast<uint8_t>(std::lround(alpha * 255.0f)));
    // The radius never drops below one pixel. A stored 0.0625 gives 8 at height 128, but 0.625 at
    // height 10, which truncates to 0 and is raised to 1.
    look.radius = std::max(1, TruncatedPixels(radius * h));
    look.offset = {TruncatedPixels(offsetX * h), TruncatedPixels(offsetY * h)};
    return look;
}

bool ShadowShown(bool childVisible, bool childIsButton, bool buttonOn, int toggleMode)
{
    // Children that are not buttons follow their visibility whatever the toggle mode.
    if (!childIsButton || toggleMode == 0)
        return childVisible;
    return childVisible && (toggleMode == 1 ? !buttonOn : buttonOn);
}

float Relative(float pixels, int height)
{
    return height > 0 && std::isfinite(pixels) ? pixels / static_cast<float>(height) : 0.0f;
}

}  // namespace DecoratorModel

namespace
{
float ReadFloat(const xml_tools::Node* node, const xml_tools::Node* style, const char* name, float fallback,
                const SShared& shared)
{
    return static_cast<float>(Utils::GetAttributeDouble(name, node, style, fallback, shared.numericConstants,
                                                        std::numeric_limits<float>::max()));
}
}  // namespace

// ---- Shadower ----------------------------------------------------------------------

Shadower::Shadower(const std::string& name) : SmartComponent(name), ISmartComponentListener(name) {}

// The child must not keep a pointer to a listener that is gone. There may be no child if loading
// never got that far.
Shadower::~Shadower()
{
    if (SmartComponent* child = GetRelativeChild(0))
        child->RemoveListener(this);
}

Shadower* Shadower::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    // Held by a unique_ptr so that an attribute that throws below frees the half-filled object;
    // the caller gets a raw pointer to own.
    auto shadower = std::make_unique<Shadower>(name);
    shadower->mRadius = ReadFloat(node, style, "radius", 4.0f, shared);
    shadower->mOffsetX = ReadFloat(node, style, "off-x", 2.0f, shared);
    shadower->mOffsetY = ReadFloat(node, style, "off-y", 2.0f, shared);
    shadower->mAlpha = ReadFloat(node, style, "alpha", 0.4f, shared);
    if (const auto* clip = Utils::GetAttribute("clip-shadow", node, style))
        shadower->mClipShadow =
            xml_tools::GetBoolAttributeWithConstants(clip, Utils::NodeName(node), shared.numericConstants);
    shadower->mToggleMode = GetBoundedAttribute<int>("toggle-mode", node, style, 1, shared.numericConstants,
                                                     std::numeric_limits<int32_t>::max());
    return shadower.release();
}

// Multiplying by this height undoes the conversion done at loading, because the copy will divide
// by its own height when it loads. A radius of 0.0625 at height 64 is handed over as 4. Call it
// after this object has loaded, while its fields are fractions. The shown state is not copied, as
// the copy works it out from its own child.
Shadower* Shadower::CloneAs(const std::string& name) const
{
    auto copy = std::make_unique<Shadower>(name);
    const float h = static_cast<float>(getHeight());
    copy->mRadius = mRadius * h;
    copy->mOffsetX = mOffsetX * h;
    copy->mOffsetY = mOffsetY * h;
    copy->mAlpha = mAlpha;
    copy->mClipShadow = mClipShadow;
    copy->mToggleMode = mToggleMode;
    return copy.release();
}

void Shadower::UpdateAfterChildrenLoading()
{
    // Pixels at the loading height become fractions of it.
    const int h = getHeight();
    mRadius = DecoratorModel::Relative(mRadius, h);
    mOffsetX = DecoratorModel::Relative(mOffsetX, h);
    mOffsetY = DecoratorModel::Relative(mOffsetY, h);
    if (GetRelativeChildren().size() != 1)
        throw CException("Shadower component " + getName().toStdString() + " must have only one child.",
                         "UpdateAfterChildrenLoading", __LINE__);
    SmartComponent* child = GetRelativeChild(0);
    // Listen first, then read the state once, because a child that never changes would otherwise
    // leave mShown at its default.
    child->AddListener(this);
    UpdateShown(child);
}

void Shadower::UpdateShown(SmartComponent* child)
{
    const auto* button = dynamic_cast<const Button*>(child);
    // The toggle state is read only when the cast found a button; for other children the false
    // passed here has no effect.
    const bool shown = DecoratorModel::ShadowShown(child->isVisible(), button != nullptr,
                                                   button != nullptr && button->GetToggleState(), mToggleMode);
    mShown = shown;
    repaint();
}

void Shadower::onSmartComponentChanged(SmartComponent* child)
{
    if (child != nullptr)
        UpdateShown(child);
}

void Shadower::onSmartComponentShowingChanged(SmartComponent* child, bool)
{
    // The flag passed in is ignored, since UpdateShown reads visibility and toggle state together
    // from the child.
    if (child != nullptr)
        UpdateShown(child);
}

void Shadower::PaintSmartComponent(juce::Graphics& g)
{
    SmartComponent::PaintSmartComponent(g);
    SmartComponent* child = GetRelativeChild(0);
    if (!mShown || child == nullptr)
        return;
    const auto look = DecoratorModel::ShadowAt(mRadius, mOffsetX, mOffsetY, mAlpha, getHeight());
    const auto area = child->getBounds();
    // The saved state restores the clip on return, so the exclusion below affects the shadow
    // alone.
    juce::Graphics::ScopedSaveState saved(g);
    // JUCE paints children after their parent, so an opaque child hides the shadow under it
    // anyway. The exclusion matters for a translucent child, through which the shadow would show.
    if (mClipShadow)
        g.excludeClipRegion(area);
    // The alpha is a uint8_t, which selects the withAlpha overload for 0 to 255 rather than the
    // one for 0.0 to 1.0.
    juce::DropShadow(juce::Colours::black.withAlpha(look.alpha), look.radius, look.offset).drawForRectangle(g, area);
}

// ---- Glower ------------------------------------------------------------------------

Glower::Glower(const std::string& name, float thickness, juce::Colour colour)
    : SmartComponent(name), mThickness(thickness), mColour(colour)
{
}

Glower::~Glower() = default;

Glower* Glower::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const float thickness = Utils::GetMandatoryAttributeFloat(Utils::NodeName(node), "glow-thickness", node, style,
                                                              shared.numericConstants);
    const auto* colour = Utils::GetAttribute("glow-color", node, style);
    if (colour == nullptr)
        throw CException("Attribute (glow-color) required not defined", "Create", __LINE__);
    return std::make_unique<Glower>(name, thickness,
                                    AColour::GetColourFromAttribute(colour, StyleAttributes::StyleContextOf(shared)))
        .release();
}

void Glower::UpdateAfterChildrenLoading()
{
    // From here on the thickness is a fraction; PaintSmartComponent turns it back into pixels.
    mThickness = DecoratorModel::Relative(mThickness, getHeight());
    if (GetRelativeChildren().size() != 1)
        throw CException("Glower component " + getName().toStdString() + " must have only one child.",
                         "UpdateAfterChildrenLoading", __LINE__);
}

juce::Path Glower::ChildOutline() const
{
    juce::Path outline;
    const SmartComponent* child = GetRelativeChild(0);
    if (child == nullptr)
        return outline;
    const auto area = child->getBounds().toFloat();
    const int corners = child->mRoundedCorners;
    if (corners == ADrawable::kNoSide)
    {
        outline.addRectangle(area);
        return outline;
    }
    const bool top = (corners & ADrawable::kTop) != 0;
    const bool bottom = (corners & ADrawable::kBottom) != 0;
    const bool left = (corners & ADrawable::kLeft) != 0;
    const bool right = (corners & ADrawable::kRight) != 0;
    const float size = child->GetRoundedCornersSize();
    // A corner is rounded when either of the sides that meet there is flagged. With kTop alone
    // both top corners are curved and both bottom ones stay square.
    outline.addRoundedRectangle(area.getX(), area.getY(), area.getWidth(), area.getHeight(), size, size, top || left,
                                top || right, bottom || left, bottom || right);
    return outline;
}

void Glower::PaintSmartComponent(juce::Graphics& g)
{
    SmartComponent::PaintSmartComponent(g);
    if (GetRelativeChild(0) == nullptr)
        return;
    ALookAndFeel::GetInstance()->StrokeGlowingPath(g, ChildOutline(), mColour, 1.0f,
                                                   mThickness * static_cast<float>(getHeight()));
}

}  // namespace Quarvin::JuceQuarvinLib::Special
