#pragma once
// ASCII character classes and word splitting shared by the name rules and
// their fixes (plain ranges, whatever the locale).

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager::NameText
{

inline bool IsUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}
inline bool IsLower(char c)
{
    return c >= 'a' && c <= 'z';
}
inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
inline char ToUpper(char c)
{
    return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}
inline char ToLower(char c)
{
    return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}
inline bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// Words between runs of blanks; no empty word.
inline std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : text + ' ')
    {
        if (c == ' ')
        {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        }
        else
            word += c;
    }
    return words;
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager::NameText
