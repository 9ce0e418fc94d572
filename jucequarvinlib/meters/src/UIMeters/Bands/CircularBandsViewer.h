#pragma once
// Band levels drawn around a circle as one smooth closed curve, the inside
// glowing with the bands' mean. Drawn through OpenGL, or with the component
// inside an editor; the curve is rebuilt only after a value or the size
// changed.

#include "UIMeters/Bands/CircularBandsGeometry.h"

#include "UIActions/IViewControlledWithParamList.h"

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Meters
{

class CircularBandsViewer : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlledWithParamList
{
public:
    // Throws CException below 4 bands.
    CircularBandsViewer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                        std::size_t bands, const std::vector<uint32_t>& ids, const std::vector<std::string>& names);

    static CircularBandsViewer* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void RenderOpenGLWithinParentContext() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void UpdateLayout() override;
    void UpdateViewFromModel(uint32_t paramId) override;

    // Render thread with the message thread held, or tests: rebuilds a dirty curve.
    void RebuildIfDirty();

    std::size_t GetBandCount() const { return mAngles.size(); }
    const std::vector<float>& GetAngles() const { return mAngles; }
    uint32_t GetCurveColour() const { return mCurveColour; }
    bool IsDirty() const { return mDirty; }
    float GetLevel() const { return mLevel; }
    const OpenGLGraphicalUtility::VertexList& GetCurveStrip() const { return mStrip; }
    std::vector<float> BandValues();

    uint32_t mCurveColour = 0xFFFF0000u;

private:
    std::vector<float> mAngles;
    bool mDirty = false;
    float mLevel = 0.0f;
    OpenGLGraphicalUtility::VertexList mStrip;
    OpenGLGraphicalUtility::Polyline mLine;
};

}  // namespace Quarvin::JuceQuarvinLib::Meters
