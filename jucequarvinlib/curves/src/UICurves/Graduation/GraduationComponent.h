#pragma once
// A scale of ticks and value labels beside a control, spaced by a value step
// and placed through a value mapping (a parameter's, or one built from
// attributes). It shows the mapping only; it does not follow the value.

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include "math/mapping/PotardMapping.h"

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class GraduationComponent : public DeclarativeUI::SmartComponent
{
public:
    enum Style : int
    {
        kBottomToTop = 0,
        kTopToBottom,
        kLeftToRight,
        kRightToLeft
    };

    struct Graduation
    {
        float mPixel;
        float mValue;
    };

    struct Settings
    {
        int padding = 0;
        float step = 0.1f;
        int style = kBottomToTop;
        float factor = 1.0f;
        int minDistance = 15;
        bool drawText = true;
        float lineWidth = 8.0f;
    };

    // Ticks along a scale of `length` pixels (padding removed at both ends).
    static std::vector<Graduation> Compute(const MappingTools::PotardMappingVariant& mapping, const Settings& settings,
                                           float length, float padding);

    GraduationComponent(const std::string& name, const MappingTools::PotardMappingVariant& mapping,
                        const Settings& settings);

    // Throws CException for conflicting mapping attributes, an unknown
    // style or a step that is not above 0.
    static GraduationComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void CalculateGraduations();
    const std::vector<Graduation>& GetGraduations() const { return mGraduations; }
    const MappingTools::PotardMappingVariant& GetMapping() const { return mMapping; }

    void UpdateAfterChildrenLoading() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void UpdateLayout() override;

private:
    float Scale() const;
    bool Vertical() const { return mSettings.style == kBottomToTop || mSettings.style == kTopToBottom; }

    MappingTools::PotardMappingVariant mMapping;
    Settings mSettings;
    int mReferenceHeight = 0;
    int mReferenceWidth = 0;
    std::vector<Graduation> mGraduations;
};

}  // namespace Quarvin::JuceQuarvinLib
