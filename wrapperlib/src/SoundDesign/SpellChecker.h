#pragma once
// Spelling of single words through hunspell, with the maker's own word list
// added to the dictionary.

#include <memory>
#include <string>
#include <vector>

class Hunspell;

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

class SpellChecker
{
public:
    // Null when the affix or dictionary file cannot be read. The word list
    // (one word a line, optionally led by a count line) may be missing.
    static std::unique_ptr<SpellChecker> Create(const std::string& affPath, const std::string& dicPath,
                                                const std::string& wordListPath = {});
    // Finds "dictionary/en_US.aff", ".dic" and "en_US_quarvin.dic" among the
    // resource folders, then Debian's system dictionary.
    static std::unique_ptr<SpellChecker> CreateFromResources();
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    bool Spell(const std::string& word) const;
    std::vector<std::string> Suggest(const std::string& word) const;
    void AddWord(const std::string& word);

private:
    explicit SpellChecker(std::unique_ptr<Hunspell> hunspell);
    std::unique_ptr<Hunspell> mHunspell;
};

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
