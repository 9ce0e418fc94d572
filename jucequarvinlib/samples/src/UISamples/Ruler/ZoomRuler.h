#pragma once
// The ruler above the sample views: a scale of the visible part of 0 to
// "max-value"; a horizontal drag scrolls the zoom window, a vertical drag
// zooms around the pressed point and a double click shows everything.

#include "UISamples/Ruler/RulerModel.h"

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <memory>
#include <string>

namespace Quarvin::JuceQuarvinLib::Samples
{

class ZoomRuler : public DeclarativeUI::SmartComponent
{
public:
    ZoomRuler(const std::string& name, float maxValue, double maxZoomFactor, bool displayMouse);
    ~ZoomRuler() override;

    static ZoomRuler* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void UpdateLayout() override;
    void PaintSmartComponent(juce::Graphics& g) override;

    // The mouse handlers by whole-pixel position.
    void Press(juce::Point<int> at);
    void DragTo(juce::Point<int> at);
    void ResetZoom();
    void SetZoom(double width, double start);

    const SZoomWindow& GetWindow() const { return mWindow; }
    float GetMaxValue() const { return mMaxValue; }
    double GetShortestWindow() const { return mShortest; }
    double LabelWidth() const;

private:
    void Emit();

    SZoomWindow mWindow;
    double mAnchor = 0.0;
    juce::Point<int> mLast;
    juce::Point<int> mPress;
    float mMaxValue = 10.0f;
    double mShortest = 1.0 / 512.0;
    bool mDisplayMouse = false;
    std::unique_ptr<boost::signals2::signal<void(double, double)>> mZoomChanged;
};

}  // namespace Quarvin::JuceQuarvinLib::Samples
