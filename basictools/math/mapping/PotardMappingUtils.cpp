/*
 * Turns a textual mapping tag into a ready PotardMappingVariant. ParseMappingTag takes the word
 * before the last opening parenthesis, reads the numbers behind it through ParseMappingArguments
 * where the curve needs them, and emplaces the matching class. The range, precision and flip state
 * are filled in last. Number reading is kept apart from the process locale, so a tag means the
 * same under a host that uses decimal commas.
 */
#include "math/mapping/PotardMappingUtils.h"

#include "CException.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace Quarvin::MappingTools {

namespace {

constexpr const char* kMappingUtilsFile = "basictools/math/mapping/PotardMappingUtils";

// The line comes from the caller's __LINE__, so the exception points at the check that failed and
// not at this helper.
[[noreturn]] void ThrowMalformedTag(const std::string& tag, int line)
{
    throw CException("Not well formed mapping tag " + tag +
                         " - Expected: Type(Order,Center), where order is a float and type can be " +
                         "X,InvX,Exp,BipolarExp,BipolarX",
                     kMappingUtilsFile, line);
}

// Text to float like the standard conversion, independent of the process locale.
bool ReadTagFloat(const std::string& text, float& out)
{
    // Created once on first use and kept for the life of the process; if creation fails, strtof
    // under the current locale takes over.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtof sets errno on a range error but does not reset it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    const float value = cLocale ? strtof_l(begin, &end, cLocale) : std::strtof(begin, &end);
    // An unmoved end pointer means no number was found, as with empty text. out keeps its old
    // value on failure.
    if (end == begin || errno == ERANGE)
        return false;
    out = value;
    return true;
}

float ExpCurveScale(float order)
{
    // Brings e^order - 1 to 1. For order 1 that is 1 / 1.71828, about 0.582.
    return 1.0f / (std::exp(order) - 1.0f);
}

} // namespace

void ParseMappingArguments(const std::string& tag, float& order, float& center)
{
    const size_t open = tag.rfind('(');
    if (open == std::string::npos)
    {
        order = 1.0f;
        center = 0.5f;
        return;
    }
    // The last character is taken as the closing parenthesis, unchecked.
    const std::string args = open + 1 < tag.size() ? tag.substr(open + 1, tag.size() - open - 2) : std::string();
    // For "X(2)" args is "2", which has no comma, so the order becomes 2 and the centre stays 0.5.
    // For "X()" args is empty and the number check throws.
    const size_t comma = args.rfind(',');
    float o = 0.0f;
    float c = 0.5f;
    if (comma != std::string::npos)
    {
        if (!ReadTagFloat(args.substr(0, comma), o) || !ReadTagFloat(args.substr(comma + 1), c))
            ThrowMalformedTag(tag, __LINE__);
    }
    else if (!ReadTagFloat(args, o))
        ThrowMalformedTag(tag, __LINE__);
    // The outputs are written after the checks, so a throw leaves the caller's variables
    // unchanged.
    order = o;
    center = c;
}

PotardMappingVariant ParseMappingTag(const std::string& tag, int precision, float min, float max)
{
    const size_t open = tag.rfind('(');
    const std::string word = open == std::string::npos ? tag : tag.substr(0, open);

    PotardMappingVariant variant;
    // The fixed pair agrees with ExpCurveScale: e^4.42949 - 1 is about 82.89, and its reciprocal
    // about 0.012064. This word and the next three ignore text in parentheses.
    if (word == "PotA")
        variant.Emplace(ExponentialPotardMapping(4.4294891357421875f, 0.012064393f));
    else if (word == "EnveloppeTime")
        variant.Emplace(EnveloppeTimeMapping());
    else if (word == "MixerTime")
        variant.Emplace(MixerTimeMapping());
    else if (word == "VuMeter")
        variant.Emplace(VuMeterMapping());
    else
    {
        // Arguments are read before the word is looked up, so malformed numbers are reported
        // first, even for "linear" or an unknown word. A bare "Inverse" gets 1 and 0.5 as its
        // limits and is refused by the constructor because max is below min.
        float o = 1.0f;
        float c = 0.5f;
        ParseMappingArguments(tag, o, c);
        if (word == "linear")
            variant.Emplace(LinearPotardMapping());
        else if (word == "reverse")
            variant.Emplace(ReversePotardMapping());
        else if (word == "X")
            variant.Emplace(PolynomialPotardMapping(o));
        else if (word == "InvX")
            variant.Emplace(InvPolynomialPotardMapping(o));
        else if (word == "Exp")
            variant.Emplace(ExponentialPotardMapping(o, ExpCurveScale(o)));
        else if (word == "BipolarExp")
            variant.Emplace(BipolarExpPotardMapping(o, ExpCurveScale(o)));
        else if (word == "BipolarX")
            variant.Emplace(BipolarPolynomialPotardMapping(o));
        else if (word == "BipolarVariableCenterInvPow")
            variant.Emplace(BipolarVariableCenterInvPowPotardMapping(o, c));
        else if (word == "Harmonic")
            variant.Emplace(HarmonicMapping(o));
        else if (word == "PiecewiseLinear")
            variant.Emplace(PiecewiseLinearPotardMapping(o));
        else if (word == "Inverse")
            variant.Emplace(InversePotardMapping(o, c));
        else if (word == "StToFreq")
            variant.Emplace(SemiToneToFreqMapping(o, c - 1.0f));
        else
            throw CException("Potard Mapping not found " + tag, kMappingUtilsFile, __LINE__);
    }
    variant.mMin = min;
    variant.mMax = max;
    variant.mPrecision = precision;
    variant.mPrecisionFinetune = precision;
    variant.mFlipped = false;
    return variant;
}

} // namespace Quarvin::MappingTools
