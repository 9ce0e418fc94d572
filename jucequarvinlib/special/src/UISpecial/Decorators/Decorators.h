#pragma once
// Containers that decorate their one child: Shadower draws a drop shadow
// under it, Glower a soft glow around its outline. Sizes are kept relative
// to the container's height so the effect scales with the interface.

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

namespace Quarvin::JuceQuarvinLib::Special
{

namespace DecoratorModel
{

struct SShadowLook
{
    uint8_t alpha = 0;
    int radius = 1;
    juce::Point<int> offset;
};

// The shadow at height h from sizes stored as fractions of the height.
SShadowLook ShadowAt(float radius, float offsetX, float offsetY, float alpha, int height);
// Whether the shadow shows for the child's state (toggle mode 0: always while
// visible; 1: a button only while off; else only while on).
bool ShadowShown(bool childVisible, bool childIsButton, bool buttonOn, int toggleMode);
// Pixels at the loading height as a fraction of it; 0 for no height.
float Relative(float pixels, int height);

}  // namespace DecoratorModel

class Shadower : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    explicit Shadower(const std::string& name);
    ~Shadower() override;

    // Throws CException for bad attribute values.
    static Shadower* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // Throws CException unless there is exactly one child.
    void UpdateAfterChildrenLoading() override;
    void PaintSmartComponent(juce::Graphics& g) override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentChanged(DeclarativeUI::SmartComponent* child) override;
    void onSmartComponentShowingChanged(DeclarativeUI::SmartComponent* child, bool) override;
    void onSmartComponentMoved(DeclarativeUI::SmartComponent*) override { repaint(); }
    void onSmartComponentResized(DeclarativeUI::SmartComponent*) override { repaint(); }

    bool IsShadowShown() const { return mShown; }
    // A copy with the same shadow, its sizes in pixels of this one's height
    // until the copy loads its children.
    Shadower* CloneAs(const std::string& name) const;

private:
    void UpdateShown(DeclarativeUI::SmartComponent* child);

    bool mShown = true;
    float mOffsetX = 2.0f;
    float mOffsetY = 2.0f;
    float mRadius = 4.0f;
    float mAlpha = 0.4f;
    bool mClipShadow = false;
    int mToggleMode = 1;
};

class Glower : public DeclarativeUI::SmartComponent
{
public:
    Glower(const std::string& name, float thickness, juce::Colour colour);
    ~Glower() override;

    // Throws CException without "glow-thickness" or "glow-color".
    static Glower* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // Throws CException unless there is exactly one child.
    void UpdateAfterChildrenLoading() override;
    void PaintSmartComponent(juce::Graphics& g) override;

    // The child's outline in this component's coordinates, its corners
    // rounded as the child's are.
    juce::Path ChildOutline() const;

private:
    float mThickness;
    juce::Colour mColour;
};

}  // namespace Quarvin::JuceQuarvinLib::Special
