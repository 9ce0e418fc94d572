#pragma once
// Paints values over a row or column of controls with one gesture: buttons
// passed over take the pressed button's state; a drag that starts on a
// slider is handed from slider to slider, each taking the value under the
// mouse. Message thread only.

#include "DeclarativeUI/SmartComponent.h"

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class Slider;
namespace Sliders
{
class ISlider;
}

class ClickAndDragSelector : public DeclarativeUI::ISmartComponentListener
{
public:
    static DeclarativeUI::ISmartComponentListener* Create(xml_tools::Node* node, const std::string& name,
                                                          SShared& shared);
    ClickAndDragSelector(const std::string& name, DeclarativeUI::SmartComponent* parent);
    ~ClickAndDragSelector() override;

    // Reads one "children" element: its "component" names a descendant of the parent.
    void AddChild(xml_tools::Node* node, SShared& shared);
    void AddChild(DeclarativeUI::SmartComponent* control);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentMouseDown(DeclarativeUI::SmartComponent* control, const juce::MouseEvent& event) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* control, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* control, const juce::MouseEvent& event) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

    float GetDragValue() const { return mDragValue; }
    bool IsHandedOver() const { return mHandedOver; }
    const std::vector<DeclarativeUI::SmartComponent*>& GetChildren() const { return mChildren; }
    std::size_t GetHandedCount() const { return mHandedSliders.size() + mHandedViewSliders.size(); }
    // The value at a point of a slider along its drag axis (0 bottom/left, 1 top/right).
    static float ValueAt(const juce::Component& slider, juce::Point<int> local, bool horizontal);

private:
    void Press(DeclarativeUI::SmartComponent* control);
    void HandOverTo(DeclarativeUI::SmartComponent* from, DeclarativeUI::SmartComponent* to,
                    const juce::MouseEvent& event);

    DeclarativeUI::SmartComponent* mParent;
    std::vector<DeclarativeUI::SmartComponent*> mChildren;
    bool mHandedOver = false;
    float mDragValue = -1.0f;
    bool mReleasing = false;
    Slider* mLastSlider = nullptr;
    std::vector<Slider*> mHandedSliders;
    Sliders::ISlider* mLastViewSlider = nullptr;
    std::vector<Sliders::ISlider*> mHandedViewSliders;
    DeclarativeUI::SmartComponent* mPressed = nullptr;
};

}  // namespace Quarvin::JuceQuarvinLib
