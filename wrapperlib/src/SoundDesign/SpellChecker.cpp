/*
 * Wraps one hunspell dictionary behind calls for single words. CreateFromResources chooses the
 * file paths and passes them to Create, which tests them, builds the hunspell object and feeds the
 * word list in through AddWord. Spell and Suggest then forward to that same object. A null pointer
 * means that spell checking is off, so the result must be tested before use.
 */
#include "SoundDesign/SpellChecker.h"

#include "CLog.h"
#include "Resources.h"

#include <hunspell/hunspell.hxx>

#include <filesystem>
#include <fstream>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

namespace
{
bool Readable(const std::string& path)
{
    // With the error_code overload a path that cannot be examined gives false instead of an
    // exception. Opening the file then tests the read permission, which the file type does not
    // show.
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error) && std::ifstream(path).good();
}
}  // namespace

SpellChecker::SpellChecker(std::unique_ptr<Hunspell> hunspell) : mHunspell(std::move(hunspell)) {}

// Defined here because the header only forward-declares Hunspell, and unique_ptr needs the
// complete type to delete it.
SpellChecker::~SpellChecker() = default;

std::unique_ptr<SpellChecker> SpellChecker::Create(const std::string& affPath, const std::string& dicPath,
                                                   const std::string& wordListPath)
{
    // hunspell itself accepts missing files and then rejects every word.
    if (!Readable(affPath) || !Readable(dicPath))
        return nullptr;
    // Plain new, since make_unique cannot reach the private constructor.
    std::unique_ptr<SpellChecker> checker(
        new SpellChecker(std::make_unique<Hunspell>(affPath.c_str(), dicPath.c_str())));
    if (Readable(wordListPath))
    {
        std::ifstream in(wordListPath);
        std::string line;
        bool first = true;
        while (std::getline(in, line))
        {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // A .dic file starts with its word count.
            const bool count = first && !line.empty() && line.find_first_not_of("0123456789") == std::string::npos;
            // Cleared before the skip below, so only line one can be a count: "808" on line two is
            // added as a word.
            first = false;
            if (line.empty() || count)
                continue;
            // Affix flags after '/' are not ours to interpret.
            checker->AddWord(line.substr(0, line.find('/')));
        }
    }
    return checker;
}

std::unique_ptr<SpellChecker> SpellChecker::CreateFromResources()
{
    std::string aff;
    std::string dic;
    std::string words;
    auto& resources = *Resources::GetInstance();
    // If either file is missing, both paths are replaced, so the affix rules and the dictionary
    // come from the same set.
    if (!resources.FindFile("dictionary/en_US.aff", aff, true) || !resources.FindFile("dictionary/en_US.dic", dic, true))
    {
        aff = "/usr/share/hunspell/en_US.aff";
        dic = "/usr/share/hunspell/en_US.dic";
    }
    resources.FindFile("dictionary/en_US_quarvin.dic", words, true);
    auto checker = Create(aff, dic, words);
    if (!checker)
        CLog::Log("common", CLog::kWarning, "Spell checking is off: no dictionary");
    return checker;
}

bool SpellChecker::Spell(const std::string& word) const
{
    return mHunspell->spell(word);
}

std::vector<std::string> SpellChecker::Suggest(const std::string& word) const
{
    return mHunspell->suggest(word);
}

void SpellChecker::AddWord(const std::string& word)
{
    if (!word.empty())
        mHunspell->add(word);
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
