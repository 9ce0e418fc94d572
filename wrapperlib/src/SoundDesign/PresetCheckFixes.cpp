/*
 * Corrects one finding of the preset checks in memory, rewrites the preset's file and brings the
 * remaining findings into line. FixOne and FixAll first let FixPresetCheckResult change the
 * identity and derive the new path, then ApplyPresetCheckFix saves. The controller's warnings and
 * errors are updated only after a save succeeds. Until then mOriginalFilePath must keep naming the
 * file on disk, because the rewrite starts from it.
 */
#include "SoundDesign/PresetCheckFixes.h"

#include "CLog.h"
#include "Preset/PresetFiles.h"
#include "Preset/PresetInstruments.h"
#include "Preset/PresetTables.h"
#include "SoundDesign/PresetFileRules.h"
#include "SoundDesign/PresetRewrite.h"
#include "SoundDesign/SoundDesignerModeController.h"

#include "SoundDesign/NameText.h"

#include <boost/algorithm/string/trim.hpp>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

using namespace NameText;

namespace
{

// Every occurrence, left to right, resuming after each replacement.
void ReplaceAll(std::string& text, const std::string& find, const std::string& replacement)
{
    // An empty search text matches at every position, so the loop below would never end.
    if (find.empty())
        return;
    for (std::size_t at = text.find(find); at != std::string::npos; at = text.find(find, at + replacement.size()))
        text.replace(at, find.size(), replacement);
}

// Tells whether the word-case correction is complete. Small words and words that start with a
// digit are passed over, so "2 of Hearts" passes and "Warm pad" does not.
bool WordsStartCapitalised(const std::string& name)
{
    for (const std::string& word : Words(name))
        if (SmallWords().count(word) == 0 && !IsDigit(word[0]) && !IsUpper(word[0]))
            return false;
    return true;
}


// Gives the slot's instrument a variation value of 0, which VariationIndexFromValue maps to index
// 0. Instruments outside the variation table are left alone.
void AddFirstVariationValue(PresetData& preset, uint32_t slot)
{
    const auto& table = InstrumentVariationTable();
    const int32_t instrument = slot == 1   ? preset.mId.mInstrumentPart1
                               : slot == 2 ? preset.mId.mInstrumentPart2
                                           : preset.mId.mInstrumentId;
    const auto row = table.find(instrument);
    if (row == table.end())
        return;
    // The key must match the one CheckInstrumentVariation looks up, such as "_Slot1_" plus the
    // parameter name; the preset's own instrument has no prefix.
    const std::string prefix = slot == 1 || slot == 2 ? "_Slot" + std::to_string(slot) + "_" : std::string();
    // emplace leaves a value that is already there untouched.
    preset.mValues.emplace(prefix + row->second.mParameterName, 0.f);
}
} // namespace

bool FixPresetCheckResult(PresetCheckResult& result, const std::string& rootFolder)
{
    PresetData& preset = result.mPresetData;
    PresetDataId& id = preset.mId;
    // Tested before anything changes, so a result refused here is still as it was found.
    if (id.mName.empty() || id.mPackName.empty())
        return false;
    bool complete = true;
    switch (result.mErrorType)
    {
    case CommentStartsLowercase:
        if (!id.mComment.empty())
            id.mComment[0] = ToUpper(id.mComment[0]);
        // A first character without a capital form stays as it is, so "warm pad" is completed but
        // "*soft" is not. Instrument 26 may also open with ".IN", the mark CheckPresetFileRules
        // accepts.
        complete = (!id.mComment.empty() && (IsUpper(id.mComment[0]) || IsDigit(id.mComment[0]))) ||
                   (id.mInstrumentId == 26 && id.mComment.compare(0, 3, ".IN") == 0);
        break;
    case CommentBadEnding:
        // Trailing spaces go first, or "Warm pad " would end in "pad ." instead of "pad.".
        boost::algorithm::trim_right(id.mComment);
        id.mComment += ".";
        break;
    case PresetNameSpaceAfterParenthesis:
        ReplaceAll(id.mName, "( ", "(");
        // A single pass takes one space after the parenthesis: "(  A" becomes "( A", which still
        // holds the pattern and counts as incomplete.
        complete = !Contains(id.mName, "( ");
        break;
    case PresetNameSpaceBeforeParenthesis:
        ReplaceAll(id.mName, " )", ")");
        complete = !Contains(id.mName, " )");
        break;
    case PresetNameUnderscore:
        ReplaceAll(id.mName, "_", " ");
        complete = !Contains(id.mName, "_");
        break;
    case PresetNameWordCase:
    {
        std::vector<std::string> words = Words(id.mName);
        bool changed = false;
        for (std::string& word : words)
        {
            if (SmallWords().count(word) != 0 || IsDigit(word[0]))
                continue;
            // A leading parenthesis is stepped over, so "(soft" becomes "(Soft"; a lone "(" has no
            // second character and is skipped by the size test.
            const std::size_t at = word[0] == '(' ? 1 : 0;
            if (at < word.size())
                word[at] = ToUpper(word[at]);
            changed = true;
        }
        if (changed)
        {
            std::string joined;
            for (const std::string& word : words)
                joined += (joined.empty() ? "" : " ") + word;
            id.mName = joined;
        }
        complete = WordsStartCapitalised(id.mName);
        break;
    }
    case PackNameUnderscore:
        ReplaceAll(id.mPackName, "_", " ");
        // Underscores at the ends have just become spaces: "_Keys_" gives "Keys", while a name of
        // nothing but underscores ends up empty and incomplete.
        boost::algorithm::trim(id.mPackName);
        complete = !Contains(id.mPackName, "_") && !id.mPackName.empty();
        break;
    case InvalidInstrumentVariation:
        // This is the same test that files the error, so the first slot that fails it is the one
        // corrected.
        for (uint32_t slot = 0; slot <= 2; ++slot)
            if (!CheckInstrumentVariation(preset, static_cast<int>(slot)))
            {
                if (!UpdateVariationIndexForPart(preset, slot))
                {
                    // Saved before the instrument had its selector: it loads on
                    // the first variation, so that value is written and named.
                    AddFirstVariationValue(preset, slot);
                    complete = UpdateVariationIndexForPart(preset, slot);
                }
                break;
            }
        break;
    case InvalidFactory:
        id.mIsFactory = true;
        break;
    case InvalidFavorite:
        id.mIsFavorite = false;
        break;
    default:
        // Leaves before the path is derived, so a type without a correction keeps its mFilePath.
        return false;
    }
    // The new place follows from the identity, whatever the old path held.
    result.mFilePath = GetPresetFilePath(rootFolder + "/" + GetInstrumentNameFromId(id.mInstrumentId), id);
    return complete && !result.mFilePath.empty();
}

// The fixed result must be a separate object, not an element of the container: the first step
// erases that element, and fixed is still read afterwards.
void RemovePresetCheckResult(PresetCheckResultContainer& container, const PresetCheckResult& fixed)
{
    RemovePresetCheckResult(container, fixed.mErrorType, fixed.mPresetIndex);
    for (auto& [type, results] : container.mResults)
        for (PresetCheckResult& other : results)
        {
            if (other.mPresetIndex != fixed.mPresetIndex)
                continue;
            const std::string message = other.mMessage;
            const int ownType = other.mErrorType;
            other = fixed;
            other.mErrorType = ownType;
            // The save may have moved the file, so a later fix of these results must start from
            // the new path.
            other.mOriginalFilePath = fixed.mFilePath;
            if (ownType == Guideline)
                other.mMessage = message;
        }
}

bool ApplyPresetCheckFix(SoundDesignerModeController& controller, const PresetCheckResult& result, bool notify)
{
    const std::string& name = result.mPresetData.mId.mName;
    std::string failure;
    if (controller.IsTaskActive())
        failure = "A task is running. Wait or cancel it";
    else
    {
        try
        {
            // Caught by the handler below, so a missing browser is logged and reported like an
            // exception from the rewrite.
            if (!controller.Presets().HasBrowser())
                throw std::runtime_error(kNoBrowserMessage);
            PresetData preset = result.mPresetData;
            const RewriteOutcome outcome = RewritePreset(controller, result.mOriginalFilePath, preset);
            if (outcome != RewriteOutcome::kSaved)
                failure = RewriteFailureText(outcome, preset.mId);
        }
        catch (const std::exception& e)
        {
            CLog::Log("common", CLog::kError, "Fix of ", name, " failed: ", e.what());
            failure = std::string("Error when trying to fix ") + name + ": " + e.what();
        }
    }
    if (failure.empty())
    {
        PresetCheckResult saved = result;
        saved.mOriginalFilePath = saved.mFilePath;
        // A preset can have findings in both containers, such as a comment warning next to a name
        // error, so both are updated.
        RemovePresetCheckResult(controller.mWarnings, saved);
        RemovePresetCheckResult(controller.mErrors, saved);
    }
    // Without notify a failure still sets the status, but the observers are not told; FixAll tells
    // them once at its end.
    if (notify)
    {
        if (failure.empty())
            controller.SetStatus("Fixed " + name, StatusInfo);
        else
            controller.SetStatus(failure, StatusError);
        controller.NotifyStateChanged();
    }
    else if (!failure.empty())
        controller.SetStatus(failure, StatusError);
    return failure.empty();
}

// Taken by value, because a save removes results from the controller's containers and a reference
// into them would not survive.
bool FixOne(SoundDesignerModeController& controller, PresetCheckResult result)
{
    if (!IsFixableErrorType(result.mErrorType))
        return false;
    FixPresetCheckResult(result, controller.mErrors.mRootFolder);
    const bool fixed = ApplyPresetCheckFix(controller, result, true);
    if (fixed)
        controller.Presets().RefreshBrowser();
    return fixed;
}

int FixAll(SoundDesignerModeController& controller, std::vector<PresetCheckResult> results)
{
    int fixed = 0;
    for (PresetCheckResult& result : results)
        if (FixPresetCheckResult(result, controller.mErrors.mRootFolder) &&
            ApplyPresetCheckFix(controller, result, false))
            ++fixed;
    // One reload of the browser for the whole list.
    if (fixed > 0)
        controller.Presets().RefreshBrowser();
    const std::string summary = "Fixed " + std::to_string(fixed) + " Presets";
    // With 3 of 5 saved the status is the warning "Fixed 3 Presets of 5". An empty list compares 0
    // with 0 and is reported as plain information.
    if (fixed == static_cast<int>(results.size()))
        controller.SetStatus(summary, StatusInfo);
    else
        controller.SetStatus(summary + " of " + std::to_string(results.size()), StatusWarning);
    controller.NotifyStateChanged();
    return fixed;
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
