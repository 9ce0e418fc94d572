/*
 * Stateless arithmetic and text parsing for a slider: each result depends on the arguments alone.
 * A position in 0..1 is rounded by mapping it to a display value, printing that as text, reading
 * the text back and mapping the number to a position again, so what is stored agrees with what is
 * printed. The reset functions share one countdown of steps, nominally 10 ms apart, and must be
 * given the same duration throughout a run. Parsers of attributes throw on unknown words, while
 * the colour parser returns a fallback.
 */
#include "UISliders/SliderMaths.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "math/SaturatingCast.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace Quarvin::JuceQuarvinLib::Sliders
{

namespace
{

// JUCE's ModifierKeys flags, spelled here so this unit needs no GUI header.
constexpr uint32_t kShift = 0x01;
constexpr uint32_t kCtrl = 0x02;
constexpr uint32_t kAlt = 0x04;
constexpr uint32_t kCommand = 0x08;  // JUCE maps it to Ctrl on Linux
constexpr uint32_t kLeft = 0x10;
constexpr uint32_t kRight = 0x20;
constexpr uint32_t kMiddle = 0x40;

float Clamp01(float value)
{
    return value >= 0.0f ? std::min(value, 1.0f) : 0.0f;  // NaN gives 0
}

}  // namespace

DragReleasePos ParseDragReleasePos(const std::string& text, const std::string& elementName)
{
    if (text == "click")
        return DragReleasePos::kClick;
    if (text == "middle")
        return DragReleasePos::kMiddle;
    if (text == "value")
        return DragReleasePos::kValue;
    if (text == "clip-to-bounds")
        return DragReleasePos::kClipToBounds;
    throw CException(elementName + ": unknown drag-release-pos : '" + text + "'", __FILE__, __LINE__);
}

// Items are compared exactly, without trimming or case folding, so "Ctrl" and "ctrl + left" both
// throw. As "any" clears the flags, order matters: "ctrl+any+left" gives 0x10.
uint32_t ParseMouseModifiers(const std::string& text)
{
    uint32_t flags = 0;
    std::size_t begin = 0;
    // The test is <= so that an empty last item is still examined: "ctrl+" and an empty text both
    // throw.
    while (begin <= text.size())
    {
        // Without a further '+', find returns npos and min turns it into the text's size; begin
        // then becomes size + 1 and ends the loop.
        const std::size_t end = std::min(text.find('+', begin), text.size());
        const std::string item = text.substr(begin, end - begin);
        if (item == "left")
            flags |= kLeft;
        else if (item == "right")
            flags |= kRight;
        else if (item == "middle")
            flags |= kMiddle;
        else if (item == "ctrl")
            flags |= kCtrl;
        else if (item == "cmd")
            flags |= kCommand;
        else if (item == "shift")
            flags |= kShift;
        else if (item == "alt")
            flags |= kAlt;
        else if (item == "any")
            flags = 0;
        else
            throw CException("unknown mouse modifier '" + item + "'", __FILE__, __LINE__);
        begin = end + 1;
    }
    return flags;
}

uint32_t ParseHexColour(const std::string& text)
{
    // std::from_chars skips no blanks and accepts no "0x", so both are removed by hand first.
    std::string_view digits = text;
    while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t'))
        digits.remove_prefix(1);
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.remove_prefix(2);
    // With 64 bits, up to 16 digits parse and the low 32 bits are kept: "1FF000000" gives
    // 0xFF000000. A number too large even for that gives the fallback.
    uint64_t value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (digits.empty() || result.ec != std::errc())
        return 0x00FFFFFFu;
    return static_cast<uint32_t>(value & 0xFFFFFFFFu);
}

float DisplayValue(const MappingTools::PotardMappingVariant& mapping, float position)
{
    return mapping.PositionToValue(position);
}

float PositionOfDisplay(const MappingTools::PotardMappingVariant& mapping, float display)
{
    if (!std::isfinite(display))
        return 0.0f;
    return Clamp01(mapping.ValueToPosition(display));
}

// Text that does not start with a number leaves the value unrounded; characters after the number
// are ignored.
float RoundedToPrecision(int precision, float value)
{
    const std::string text = UIBuilderUtils::FloatToString(precision, value);
    float parsed = 0.0f;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
    return result.ec == std::errc() ? parsed : value;
}

// If 0.46 prints as "0.5" and "0.46", the remainder is -0.04: it is negative whenever the coarse
// rounding went up.
float FineTuneRemainder(const MappingTools::PotardMappingVariant& mapping, float display)
{
    return RoundedToPrecision(mapping.mPrecisionFinetune, display) - RoundedToPrecision(mapping.mPrecision, display);
}

float RoundedPosition(const MappingTools::PotardMappingVariant& mapping, float position, bool finePrecision,
                      float fineRemainder)
{
    // A display precision of -1 turns off all rounding, the fine one and the remainder included.
    if (mapping.mPrecision == -1)
        return Clamp01(position);
    const float display = DisplayValue(mapping, position);
    float rounded = 0.0f;
    if (finePrecision)
        rounded = RoundedToPrecision(mapping.mPrecisionFinetune, display);
    else
    {
        rounded = RoundedToPrecision(mapping.mPrecision, display);
        if (fineRemainder != 0.0f && std::isfinite(fineRemainder))
            rounded += fineRemainder;
    }
    return PositionOfDisplay(mapping, rounded);
}

int32_t DiscreteIndex(float position, int32_t count)
{
    // This must come before the clamp, whose upper bound count - 1 would otherwise lie below 0.
    if (count <= 0)
        return 0;
    // Each index owns an equal band: with count 4, 0.5 gives 2, and 1.0 gives 4, which the clamp
    // lowers to 3.
    const auto index = SaturatingCast<int32_t>(static_cast<double>(position) * count);
    return std::clamp(index, 0, count - 1);
}

float WrapOrClamp(float value, bool wrap)
{
    if (!std::isfinite(value))
        return 0.0f;
    if (!wrap)
        return Clamp01(value);
    // fmod keeps the sign, so -0.25 stays -0.25 and needs the added 1 to become 0.75. Exactly 1
    // wraps to 0.
    float wrapped = std::fmod(value, 1.0f);
    if (wrapped < 0.0f)
        wrapped += 1.0f;
    // fmod of a tiny negative number plus 1 rounds to 1.
    return wrapped >= 1.0f ? 0.0f : wrapped;
}

float DragSensitivity(float featureAnswer, const SSensitivityInput& input)
{
    if (std::fabs(featureAnswer) != kNoSensitivity)
        return featureAnswer;
    float magnitude = 0.0f;
    const int32_t n = input.discreteCount;
    if (input.followMouse)
    {
        // One pixel of pointer travel is one pixel of slider length: 200 pixels give 0.005 per
        // pixel.
        const int length = input.horizontal ? input.width : input.height;
        magnitude = length > 0 ? 1.0f / static_cast<float>(length) : 0.0f;
    }
    else if (input.fineTune && input.fineHeld)
    {
        magnitude = input.fineSensitivity;
        if (n >= 2)
            magnitude = std::max(magnitude, 0.005f / static_cast<float>(n - 1));
    }
    else
    {
        magnitude = input.sensitivity;
        // Above 26 values the configured sensitivity is ignored and a change of 1/(n-1) takes 15
        // pixels. Below that it takes 50 pixels at most: n = 3 gives at least 0.01 per pixel, so
        // 0.5 needs no more than 50.
        if (n > 26)
            magnitude = (1.0f / 15.0f) / static_cast<float>(n - 1);
        else if (n >= 2)
            magnitude = std::max(magnitude, 0.02f / static_cast<float>(n - 1));
    }
    return featureAnswer < 0.0f ? -magnitude : magnitude;
}

float LengthScale(int height, int referenceHeight)
{
    if (referenceHeight <= 0)
        return 1.0f;
    return static_cast<float>(height) / static_cast<float>(referenceHeight);
}

int32_t ResetStepCount(int32_t durationMs)
{
    // Rounded up, so 95 ms makes 10 steps.
    return durationMs > 0 ? static_cast<int32_t>(std::ceil(durationMs * 0.1)) : 0;
}

float ResetStepValue(float defaultValue, float startValue, int32_t stepsLeft, int32_t durationMs)
{
    const int32_t steps = ResetStepCount(durationMs);
    if (steps <= 0)
        return defaultValue;
    // stepsLeft counts down to 1, where the value is exactly the default. With 10 steps from 1 to
    // 0, the values run 0.9, 0.8 and so on to 0.
    return defaultValue +
           static_cast<float>(stepsLeft - 1) * (startValue - defaultValue) / static_cast<float>(steps);
}

// The odd milliseconds are spent on the early steps: for 95 ms, stepsLeft of 10, 9 and 8 gives
// delays of 1, 5 and 10.
int32_t ResetNextDelay(int32_t durationMs, int32_t stepsLeft)
{
    // JUCE raises intervals below 1 ms to 1 ms.
    return std::max(1, std::min(durationMs - 10 * stepsLeft, 10));
}

float HoverStep(float amount, bool fadeIn, bool& finished)
{
    const float next = amount + (fadeIn ? 0.16f : -0.16f);
    // The fade ends on the tick that passes the limit: from 0, six ticks reach 0.96 and the
    // seventh finishes at 1.
    finished = next < 0.0f || next > 1.0f;
    return std::clamp(next, 0.0f, 1.0f);
}

}  // namespace Quarvin::JuceQuarvinLib::Sliders
