#pragma once
// One row of the sample browser's lists: a bank or sample name, a remove
// button on the right shown while the mouse is over the row, and a logo on
// the left for protected banks.

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/SmartComponentMouseGroup.h"

#include <memory>
#include <string>

namespace Quarvin::JuceQuarvinLib
{
class Button;
}

namespace Quarvin::JuceQuarvinLib::Samples
{

// The text style a list hands to its rows.
struct SampleBrowserItemStyle
{
    juce::Font font;
    juce::Colour textColour{0xFFFFFFFFu};
    juce::Colour selectedTextColour{0xFFFFFFFFu};
    int justification = juce::Justification::left;
    int textInset = 0;
    juce::Colour hoverColour{0x00FFFFFFu};
    float borderThickness = 0.0f;
    juce::Colour borderColour{0x00FFFFFFu};
    juce::Colour selectedBorderColour{0x00FFFFFFu};
    float cornerRadius = 0.0f;
    bool showExtension = true;
};

class SampleBrowserItem : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public MouseEnterGroup
{
public:
    // Receives the removal request of a row's remove button.
    class Container
    {
    public:
        virtual void onItemRemoved(SampleBrowserItem* item) = 0;

    protected:
        ~Container() = default;
    };

    // name: the full name (a path or a bank folder name); the row shows its file name.
    // soundDesignFlags: GetSoundDesignModeFlags of the build; with factory
    // editing on, protected rows offer removal too.
    SampleBrowserItem(const std::string& name, bool isProtected, bool showLogo, const SampleBrowserItemStyle& style,
                      bool ownerFlag, int32_t soundDesignFlags = 0);
    ~SampleBrowserItem() override;

    void ApplyStyle(const SampleBrowserItemStyle& style);
    // Selected or normal colours; no repaint.
    void SetColours(juce::Colour text, juce::Colour border);
    void SetContainer(Container* container) { mContainer = container; }

    bool IsProtected() const { return mProtected; }
    bool GetOwnerFlag() const { return mOwnerFlag; }
    Button* GetRemoveButton() const { return mRemove.get(); }
    DeclarativeUI::SmartComponent* GetLogo() const { return mLogo.get(); }

    void UpdateLayout() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    void OnMouseEnterGroup() override;
    void OnMouseExitGroup() override;

private:
    void LayoutParts();

    bool mProtected;
    bool mOwnerFlag;
    std::unique_ptr<Button> mRemove;
    std::unique_ptr<DeclarativeUI::SmartComponent> mLogo;
    Container* mContainer = nullptr;
    int mTextInset = 0;
};

}  // namespace Quarvin::JuceQuarvinLib::Samples
