#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Quarvin
{

// Numbers in files and in texts for the host read and write the same way under
// any process locale: "0.5", never "0,5". A host may set a comma-decimal
// locale, which strtod, atof and printf("%f") would follow.

// The number at the start of text, after blanks, as strtod reads it ("+1.5e3",
// "-inf", "nan"; out of range gives +-inf or 0). No number gives 0. When used is
// given it receives the count of characters read (0 when there is no number).
double ReadDouble(std::string_view text, std::size_t* used = nullptr);
float ReadFloat(std::string_view text, std::size_t* used = nullptr);

// The decimal integer at the start of text, after blanks, with an optional
// sign; no number gives 0. Saturates at +-2^40, so callers clamp to their type.
int64_t ReadLeadingInteger(std::string_view text);

// printf("%.*f", decimals, value).
std::string FormatFixed(double value, int decimals);
// printf("%.*g", significant, value): what a default output stream writes.
std::string FormatGeneral(double value, int significant = 6);

} // namespace Quarvin
