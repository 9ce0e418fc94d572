/*
 * Validates each preset of the selected pack and gathers the findings in the controller's error
 * and warning containers. ValidatePack empties both, then for each preset finds and reads the file
 * and runs the header, rule, sample, spelling and guideline checks in that order. The helper
 * functions take no lock themselves; ValidatePack holds the mutex while they add results.
 * Cancelling is possible between presets, and the final status depends on both containers being
 * empty.
 */
#include "SoundDesign/PresetFileRules.h"
#include "SoundDesign/PresetGuidelines.h"
#include "SoundDesign/SoundDesignerModeController.h"

#include "Preset/PresetFiles.h"
#include "Preset/PresetInstruments.h"
#include "Preset/PresetTables.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

namespace
{
constexpr const char* kExpectedHeader = "22 serialization::archive 10 0 5";
// The signature is the first 31 characters of the expected header, up to and including its last
// space. The 32nd character is the version digit, which is why the 5 in the constant is never
// compared.
constexpr std::size_t kSignatureLength = 31;
constexpr std::size_t kHeaderLength = 32;
constexpr int kFirstUnreadableVersion = 8;

// The samples check reports through the preset manager's interface.
class SampleIssues : public IPresetCheckReport
{
public:
    // Keeps a reference, so the container must outlive this object.
    explicit SampleIssues(PresetCheckResultContainer& errors) : mErrors(errors) {}
    void AddIssue(int32_t code, const std::string& /*presetName*/, int32_t context, const PresetData& preset) override
    {
        // The preset's display path is used as the message, in place of the name that was passed
        // in.
        AddPresetCheckResult(mErrors, code, GetPresetDisplayPath(preset.mId), preset, context);
    }

private:
    PresetCheckResultContainer& mErrors;
};

bool IsMatchingPair(char first, char last)
{
    return (first == '"' && last == '"') || (first == '\'' && last == '\'') || (first == '(' && last == ')') ||
           (first == '[' && last == ']');
}
}  // namespace

// Returns the version digit, 0 to 9, or -1 if there is none. The version is read even when the
// signature does not match, and that mismatch is reported separately.
int CheckPresetFileHeader(PresetCheckResultContainer& errors, const std::string& path, int presetIndex)
{
    std::string line;
    // Closes the file on every way out; unique_ptr does not call its deleter for a null pointer.
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        AddFileCheckResult(errors, InvalidFile, path, presetIndex);
    else
    {
        int c = 0;
        // Stops at a line end or after 32 characters, so a large or binary file is not read any
        // further.
        while (line.size() < kHeaderLength && (c = std::fgetc(file.get())) != EOF && c != '\n')
            line += static_cast<char>(c);
    }
    // A file that could not be opened leaves the line empty and so gets this error in addition to
    // the one above.
    if (line.compare(0, kSignatureLength, kExpectedHeader, kSignatureLength) != 0)
        AddFileCheckResult(errors, InvalidArchiveHeader, path + " : " + line, presetIndex);
    // A short line or a non-digit carries no version.
    if (line.size() < kHeaderLength || line[kHeaderLength - 1] < '0' || line[kHeaderLength - 1] > '9')
        return -1;
    return line[kHeaderLength - 1] - '0';
}

// Collects the misspelled words of one comment into a single warning, each with its suggestions,
// such as "Pad:   wrold -> (world)". A comment with no misspelling adds nothing.
void CheckCommentSpelling(PresetCheckResultContainer& warnings, const SpellChecker& checker, const PresetData& preset,
                          int presetIndex)
{
    static const std::string kTrailing = "?,;:!+&-;.";
    std::string message = preset.mId.mName + ": ";
    int misspelled = 0;
    const auto check = [&](const std::string& word) {
        if (checker.Spell(word))
            return;
        message += misspelled == 0 ? "  " : ", ";
        message += word;
        const auto suggestions = checker.Suggest(word);
        if (!suggestions.empty())
        {
            message += " -> (";
            for (std::size_t i = 0; i < suggestions.size(); ++i)
                message += (i == 0 ? "" : ", ") + suggestions[i];
            message += ")";
        }
        ++misspelled;
    };
    std::istringstream in(preset.mId.mComment);
    std::string token;
    while (in >> token)
    {
        // One trailing mark is removed before the brackets or quotes are tested, so "(warm),"
        // becomes "(warm)" and then "warm". The stream never yields an empty token, so back() is
        // valid here.
        if (kTrailing.find(token.back()) != std::string::npos)
            token.pop_back();
        if (token.size() >= 2 && IsMatchingPair(token.front(), token.back()))
            token = token.substr(1, token.size() - 2);
        const std::size_t slash = token.find('/');
        // Splits at the first slash when text stands on both sides: "bass/lead" is checked as two
        // words, while "/lead" and "lead/" are checked whole.
        if (token.size() >= 2 && slash != std::string::npos && slash != 0 && slash != token.size() - 1)
        {
            check(token.substr(0, slash));
            check(token.substr(slash + 1));
        }
        else
            check(token);
    }
    if (misspelled > 0)
        AddPresetCheckResult(warnings, CommentSpelling, message, preset, presetIndex);
}

void SoundDesignerModeController::ValidatePack()
{
    SetStatus("Validating Pack " + mSelectedPack, StatusWarning);
    {
        // Old results are cleared in a scope of their own, so the lock is free again before the
        // presets are fetched.
        const std::lock_guard<std::mutex> lock(mMutex);
        mErrors.mResults.clear();
        mWarnings.mResults.clear();
    }
    const std::vector<PresetDataId> presets = GetSelectedPackPresets();
    // The pages show the validated pack's presets once the run is collected.
    mPackPresets = presets;
    if (presets.empty())
        return;
    // The loop accounts for up to three quarters of the bar and the end sets it to 1: three
    // presets add 0.25 each.
    const double step = 0.75 / static_cast<double>(presets.size());
    const std::vector<std::string> allowedPacks = {mSelectedPack};
    for (std::size_t i = 0; i < presets.size(); ++i)
    {
        const int index = static_cast<int>(i);
        // Starts false for each preset and is passed to both the file rules and the guidelines.
        bool modified = false;
        // Tested while no lock is held. Results of the presets already checked stay in the
        // containers.
        if (IsCancelRequested())
        {
            SetProgress(1.0);
            SetStatus("Validation cancelled", StatusWarning);
            return;
        }
        if (!Presets().HasBrowser())
            throw std::runtime_error(kNoBrowserMessage);
        // Looked up before the results are locked: the lookup waits for the
        // message thread, which takes that lock to show the status.
        const std::string path = Presets().GetPresetFilePath(presets[i], true);
        // Held until the end of this pass and released between presets, which lets other threads
        // read the results while a long validation runs.
        const std::lock_guard<std::mutex> lock(mMutex);
        PresetData preset;
        const bool read = !path.empty() && ReadPresetFile(path, preset, kReadConvert);
        if (!read)
        {
            // What a failed read left behind is not the preset.
            preset = PresetData();
            // The listing supplies the display path, since the preset has just been reset; only
            // the instrument id comes from the blank preset.
            PresetDataId shown = presets[i];
            shown.mInstrumentId = preset.mId.mInstrumentId;
            const std::string display = GetPresetDisplayPath(shown);
            AddPresetCheckResult(mErrors, InvalidPresetData, display, preset, index);
            // The status fields are written directly, under the lock already held here, and not
            // through SetStatus.
            mStatusText = "Can't read " + display;
            mStatusLevel = StatusError;
            continue;
        }
        const int version = CheckPresetFileHeader(mErrors, path, index);
        // A header without a version gives -1 and passes this test; versions 8 and 9 are reported.
        if (version >= kFirstUnreadableVersion)
            AddPresetCheckResult(mErrors, PresetDataVersionTooNew,
                                 GetPresetRelativePath(preset.mId) +
                                     ". This file will not be readbale into released QK6 TQ3 version. You should "
                                     "convert the bank by calling Export To QK6 Format from the menu and then "
                                     "revalidate your pack",
                                 preset, index);
        CheckPresetFileRules(mErrors, mWarnings, preset, allowedPacks, index, modified);
        const auto& sampled = kSampleCheckedInstruments;
        // The sample check is limited to the instruments in this list; others skip it without a
        // message.
        if (std::find(sampled.begin(), sampled.end(), preset.mId.mInstrumentId) != sampled.end())
        {
            SampleIssues issues(mErrors);
            Presets().CheckPresetSamples(issues, preset, index);
        }
        // Spelling is checked only if a checker is present, and presets of instruments 16 and 18
        // are left out.
        if (mSpellChecker && preset.mId.mInstrumentId != 16 && preset.mId.mInstrumentId != 18)
            CheckCommentSpelling(mWarnings, *mSpellChecker, preset, index);
        CheckPresetGuidelines(mErrors, mWarnings, preset, index, modified);
        AddProgress(step);
    }
    SetProgress(1.0);
    // A single warning is enough for the pack to be called not valid, even without errors.
    const bool valid = mErrors.Empty() && mWarnings.Empty();
    SetStatus(mSelectedPack + (valid ? " is valid !" : " is not valid"), valid ? StatusInfo : StatusWarning);
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
