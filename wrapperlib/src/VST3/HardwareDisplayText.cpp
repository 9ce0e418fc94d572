/*
 * Builds the fixed-width text pair for a controller display by cutting each line, centring it and
 * joining the two with a line end.
 */
#include "VST3/HardwareDisplayText.h"

#include "Midi/MidiAssignmentConfig.h"

#include "StringUtils.h"

namespace Quarvin::WrapperLib
{

namespace
{
std::string Centred(const std::string& text, std::size_t width)
{
    return Quarvin::CenterText(JuceQuarvinLib::CutUtf8(text, width), width);
}
}  // namespace

std::string FormatTwoLineDisplayText(const JuceQuarvinLib::TwoLineDisplay& lines, bool brackets)
{
    constexpr std::size_t kBracketed = kDisplayLineWidth - 2;
    // The upper text is cut to 14 in both modes, so switching the brackets never changes how much
    // of it shows.
    const std::string upper = brackets ? "<" + Centred(lines.mUpper, kBracketed) + ">"
                                       : Centred(JuceQuarvinLib::CutUtf8(lines.mUpper, kBracketed), kDisplayLineWidth);
    const std::string lower = Centred((lines.mModified ? "*" : "") + lines.mLower, kDisplayLineWidth);
    return upper + "\n" + lower;
}

}  // namespace Quarvin::WrapperLib
