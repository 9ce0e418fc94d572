#pragma once
// Quoting for the text exports: CSV fields (RFC 4180) and YAML scalars.

#include <string>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

// The field as is, or between double quotes (inner quotes doubled) when it
// holds a comma, a double quote or a line break.
std::string CsvField(const std::string& text);
// The value as is, or double-quoted (backslash and quote escaped) when YAML
// would read it otherwise: ": ", "#", a leading "-", quotes, line breaks,
// blanks at either end.
std::string YamlValue(const std::string& text);

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
