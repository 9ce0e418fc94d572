#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace Quarvin::JuceQuarvinLib
{

// Something a component paints with itself, sized to the component.
class IDrawable
{
public:
    explicit IDrawable(std::string title) : mTitle(std::move(title)) {}
    virtual ~IDrawable() = default;

    virtual void SetSize(int width, int height) { mBounds = {0, 0, width, height}; }
    virtual void Draw(juce::Graphics& g) = 0;
    virtual void ApplySkin(const std::string&) {}

    const std::string& GetTitle() const { return mTitle; }
    void SetTitle(const std::string& title) { mTitle = title; }
    const juce::Rectangle<int>& GetBounds() const { return mBounds; }
    // Throws when the owner has no width or height yet.
    void CheckParentBounds() const;

protected:
    std::string mTitle;
    juce::Rectangle<int> mBounds;
};

}  // namespace Quarvin::JuceQuarvinLib
