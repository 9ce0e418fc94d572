#pragma once
// A widget the user draws into; other widgets turn drawing off while they
// are dragged over it.

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

class IDrawableComponent
{
public:
    virtual ~IDrawableComponent() = default;
    bool IsDrawingAllowed() const { return mDrawingAllowed; }
    void SetDrawingAllowed(bool allowed) { mDrawingAllowed = allowed; }

private:
    bool mDrawingAllowed = true;
};

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
