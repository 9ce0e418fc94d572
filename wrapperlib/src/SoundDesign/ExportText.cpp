/*
 * Quotes text for CSV and YAML exports, returning it unchanged where the checks allow.
 */
#include "SoundDesign/ExportText.h"

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (const char c : text)
    {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

std::string YamlValue(const std::string& text)
{
    // The empty test comes first because front() and back() need a character. The last test looks
    // at position 0 only: "[a]" is quoted, "a[1]" is not. A backslash alone does not force quotes,
    // as it is literal in a plain scalar; it is escaped once quotes are used.
    const bool plain = !text.empty() && text.find(": ") == std::string::npos && text.find('#') == std::string::npos &&
                       text.find_first_of("\"'\r\n\t") == std::string::npos && text.front() != '-' &&
                       text.front() != ' ' && text.back() != ' ' && text.back() != ':' &&
                       text.find_first_of("[]{}&*!|>%@`,?") != 0;
    if (plain)
        return text;
    std::string out = "\"";
    for (const char c : text)
    {
        switch (c)
        {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
