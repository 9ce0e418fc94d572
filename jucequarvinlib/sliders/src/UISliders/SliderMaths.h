#pragma once
// The slider's arithmetic without a component: parsers of its attribute
// texts, drag sensitivity, value rounding, the reset and hover steps. Kept
// apart so that the rules are tested headless.

#include "math/mapping/PotardMapping.h"

#include <cstdint>
#include <string>

namespace Quarvin::JuceQuarvinLib::Sliders
{

// Where the pointer goes after an unbounded drag.
enum class DragReleasePos : int32_t
{
    kClick = 0,
    kMiddle = 1,
    kValue = 2,
    kClipToBounds = 3,
};

// "click", "middle", "value", "clip-to-bounds" (exact); throws CException
// "<element>: unknown drag-release-pos : '<text>'" otherwise.
DragReleasePos ParseDragReleasePos(const std::string& text, const std::string& elementName);

// "ctrl+left" style lists as JUCE ModifierKeys flags; "any" clears what
// came before; throws CException for an unknown item.
uint32_t ParseMouseModifiers(const std::string& text);

// A colour slot's text: hexadecimal ARGB after leading blanks, "0x" allowed,
// read up to the first non-digit; text that does not parse gives transparent
// white (0x00FFFFFF, "not set") instead of throwing into the slot's caller.
uint32_t ParseHexColour(const std::string& text);

// Normalized value to display value, and back (clamped to [0, 1]; a
// degenerate range gives 0).
float DisplayValue(const MappingTools::PotardMappingVariant& mapping, float position);
float PositionOfDisplay(const MappingTools::PotardMappingVariant& mapping, float display);

// A number printed with the builder's precision rule and read back.
float RoundedToPrecision(int precision, float value);

// Display value at the fine precision minus display value at the display precision.
float FineTuneRemainder(const MappingTools::PotardMappingVariant& mapping, float display);

// The position a write sends to the parameter for a continuous value: rounded
// to the display precision (or the fine one), plus the kept fine remainder.
float RoundedPosition(const MappingTools::PotardMappingVariant& mapping, float position, bool finePrecision,
                      float fineRemainder);

// The index of a normalized value among count discrete values; NaN gives 0.
int32_t DiscreteIndex(float position, int32_t count);

// A drag result brought into [0, 1]: wrapped (fmod) or clamped; NaN gives 0.
float WrapOrClamp(float value, bool wrap);

struct SSensitivityInput
{
    bool followMouse = false;
    bool horizontal = false;
    int width = 0;
    int height = 0;
    bool fineTune = true;
    bool fineHeld = false;  // control key or right button
    float sensitivity = 0.004f;
    float fineSensitivity = 0.00025f;
    int32_t discreteCount = 0;
};

// The "no opinion" answer of a feature's sensitivity hook.
constexpr float kNoSensitivity = 1000.0f;

// Normalized change per pixel: a feature's answer unless it is +-1000, else
// the slider's own, signed like the feature's answer.
float DragSensitivity(float featureAnswer, const SSensitivityInput& input);

// Design lengths scale by height / reference height; a reference height
// not yet stored (0) counts as scale 1.
float LengthScale(int height, int referenceHeight);

// Automatic reset: the number of steps, the value of a step and the delay
// before the next one.
int32_t ResetStepCount(int32_t durationMs);
float ResetStepValue(float defaultValue, float startValue, int32_t stepsLeft, int32_t durationMs);
int32_t ResetNextDelay(int32_t durationMs, int32_t stepsLeft);

// One hover tick of 20 ms: the new amount, and whether the fade is over.
float HoverStep(float amount, bool fadeIn, bool& finished);

}  // namespace Quarvin::JuceQuarvinLib::Sliders
