#pragma once
// Magnet zones as a model without a component: each zone maps a stretch of
// a hidden drag position to a stretch of values (one value for a magnet),
// the wheel jumps between zones, and a zone's tooltip expression shows
// where in the zone the value lies.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Sliders
{

struct SMagnetZone
{
    float from = 0.0f;
    float to = 0.0f;
    float valFrom = 0.0f;
    float valTo = 0.0f;
    bool skipAtDragStart = false;
    std::string tooltip;

    bool IsPunctual() const { return from == to; }
    bool IsPoint() const { return valFrom == valTo; }
};

class MagnetZones
{
public:
    // Checks and sorts the zones; throws CException naming the slider.
    void Set(std::vector<SMagnetZone> zones, const std::string& sliderName);
    const std::vector<SMagnetZone>& Zones() const { return mZones; }

    // The zone holding a value, else the nearest one; -1 without zones.
    int ValueZone(float value) const;
    float PositionOf(float value, const SMagnetZone& zone) const;
    float ValueOf(float position) const;

    struct SDragResult
    {
        float value = 0.0f;
        bool reanchor = false;
    };
    // A drag from a value; leaving marks the first move off a skipped magnet.
    SDragResult Drag(float value, float delta, bool atDragStart, bool leftDragStart, bool wrap) const;
    // The value a wheel step reaches, when the zones take the step.
    std::optional<float> WheelTarget(float value, float delta, bool& consumed) const;

    // "{expr:precision}" placeholders over nval, zval and mval; none when an
    // expression does not evaluate.
    static std::optional<std::string> ExpandTooltip(const std::string& text,
                                                    const std::map<std::string, double>& variables);

private:
    std::vector<SMagnetZone> mZones;
};

}  // namespace Quarvin::JuceQuarvinLib::Sliders
