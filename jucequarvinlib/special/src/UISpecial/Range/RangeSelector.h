#pragma once
// Marks a range (a key zone, for example) over a keyboard drawn by its child
// "<name>_Child": the keys outside the range are shaded, a marker image
// stands at each end, and either end can be dragged along the top of the
// keyboard. Two optional split parameters are copied into the ends when
// they change.

#include "UISpecial/Range/RangeSelectorModel.h"

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Special
{

class RangeSelector : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // ids: start, stop, then the split-stop and split-start ids when given.
    // Throws CException when the values are not a normalized range.
    RangeSelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<uint32_t>& ids, uint32_t splitStop, uint32_t splitStart,
                  std::vector<juce::Image> markers);
    ~RangeSelector() override;

    static RangeSelector* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateViewFromModel(uint32_t paramId) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void PaintOverlay(juce::Graphics& g) override;
    void UpdateLayout() override;

    bool IsDragging() const { return mDragging; }
    uint32_t DraggedParam() const { return mDraggedParam; }
    float PickDistance() const { return mPickDistance; }

private:
    float ValueOf(uint32_t id);
    void Write(uint32_t id, float value);
    juce::Point<float> Local(const juce::MouseEvent& event) const;
    void SetKeyboardDrawing(bool allowed);

    uint32_t mStart = kNoParam;
    uint32_t mStop = kNoParam;
    uint32_t mSplitStop = kNoParam;
    uint32_t mSplitStart = kNoParam;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mKeyboard;
    bool mDragging = false;
    uint32_t mDraggedParam = 0;
    int mReferenceWidth = 1;
    float mPickDistance = 10.0f;
    std::vector<juce::Image> mMarkers;
};

}  // namespace Quarvin::JuceQuarvinLib::Special
