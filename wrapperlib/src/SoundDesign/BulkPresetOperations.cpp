/*
 * Batch edits over the presets of the selected pack. The name, instrument and parameter edits hand
 * a small callback to PresetWalk, which finds, reads and rewrites each preset and asks for one
 * browser refresh at the end. The variation conversion has its own loop, because it saves under
 * new identities and counts created and replaced files. The macro reset has its own as well, since
 * some presets must pass through the live plug-in before they are rewritten. Progress, status
 * texts and cancellation go through the controller.
 */
#include "SoundDesign/BulkPresetOperations.h"

#include "Preset/PresetFiles.h"
#include "CLog.h"
#include "Preset/PresetConversions.h"
#include "Preset/PresetInstruments.h"
#include "Preset/PresetParts.h"
#include "Preset/PresetTables.h"
#include "SoundDesign/PresetRewrite.h"
#include "SoundDesign/SoundDesignerModeController.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

namespace
{
enum class Step
{
    kNext,
    kStop,
};

// Reads each preset of the selection and hands it to change; a changed
// preset (change returns true) is rewritten. Returns false when cancelled.
struct PresetWalk
{
    SoundDesignerModeController& mController;
    // The flags are filled by position in the braced initialisers below, so their order matters.
    // Switching this one off only drops the check between presets; a rewrite that reports
    // kCancelled still ends the walk.
    bool mCancellable = true;
    bool mProgressPerPreset = true;
    bool mRewritten = false;
    // How many presets the selection listed, read or not.
    std::size_t mListed = 0;

    // Runs however the calling function is left, so a walk stopped halfway still asks for a
    // refresh, once for the whole walk and not once per preset.
    ~PresetWalk()
    {
        if (!mRewritten)
            return;
        // An exception leaving a destructor would end the program, so a failed refresh is only
        // logged.
        try
        {
            mController.RunWithMessageLock([this] { mController.Presets().RefreshBrowser(); });
        }
        catch (const std::exception& e)
        {
            CLog::Log("common", CLog::kError, "The browser was not refreshed: ", e.what());
        }
    }

    // The callback edits the loaded preset in place and also gets the identity it was listed
    // under; returning false leaves the file untouched. Presets that fail to load or save are
    // reported and the walk goes on. Only a cancel gives false, so true does not mean that each
    // preset was saved.
    bool Run(const std::function<bool(PresetData&, const PresetDataId&)>& change)
    {
        const std::vector<PresetDataId> presets = mController.GetSelectedPackPresets();
        mListed = presets.size();
        // Four presets give steps of 0.25, which add up to 1; an empty selection must not divide
        // by zero.
        const double step = presets.empty() ? 0.0 : 1.0 / static_cast<double>(presets.size());
        for (const PresetDataId& listed : presets)
        {
            if (mCancellable && mController.IsCancelRequested())
                return false;
            const std::string path = mController.Presets().GetPresetFilePath(listed, true);
            PresetData preset;
            // An empty path means that no stored file matched, so the read is not even tried.
            if (path.empty() || !ReadPresetFile(path, preset, kReadConvert))
                mController.SetStatus("Error when loading preset", StatusError);
            else if (change(preset, listed))
            {
                const RewriteOutcome outcome = RewritePreset(mController, path, preset);
                if (outcome == RewriteOutcome::kCancelled)
                    return false;
                if (outcome != RewriteOutcome::kSaved)
                    mController.SetStatus(RewriteFailureText(outcome, preset.mId), StatusError);
                // Reached after failed rewrites too; only the cancelled outcome returns before it.
                mRewritten = true;
            }
            if (mProgressPerPreset)
                mController.AddProgress(step);
        }
        return true;
    }
};
}  // namespace

// from_chars stops at the first character it cannot use and reports no error for the part before
// it, so the end is checked as well: "0.5x" reads as 0.5 but stops at the x and is not a number. A
// leading plus sign is refused too.
bool IsNumber(const std::string& text)
{
    if (text.empty())
        return false;
    float value = 0.f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Only A to Z are changed, and only they mark a word as begun; digits, lower case and other bytes
// are copied and leave the state alone. So "808KICK" becomes "808Kick" and "myBASS" becomes
// "myBass".
std::string CapitaliseName(const std::string& name)
{
    std::string out;
    bool inWord = false;
    for (const char c : name)
    {
        if (c == ' ' || c == '_')
        {
            out += c;
            inWord = false;
        }
        else if (c >= 'A' && c <= 'Z')
        {
            out += inWord ? static_cast<char>(c - 'A' + 'a') : c;
            inWord = true;
        }
        else
            out += c;
    }
    return out;
}

// The prefix flag counts only when adding. Removal takes the first match wherever it stands:
// "Soft_Pad_Pad" without "_Pad" becomes "Soft_Pad".
std::string ApplyNameAffix(const std::string& name, const std::string& affix, bool prefix, bool add)
{
    if (add)
        return prefix ? affix + name : name + affix;
    std::string out = name;
    // Searching for an empty text would match at position 0; it is treated as not found and the
    // name comes back unchanged.
    const std::size_t at = affix.empty() ? std::string::npos : out.find(affix);
    if (at != std::string::npos)
        out.erase(at, affix.size());
    return out;
}

// The last figure is what remains of the total, so presets that failed or were not reached count
// there: 3 created and 2 replaced out of 10 leave 5.
std::string FormatConversionCounts(int created, int replaced, int total)
{
    return "(Presets :" + std::to_string(created) + " created, " + std::to_string(replaced) + " replaced, " +
           std::to_string(total - created - replaced) + " left)";
}

void ChangeNameAffix(SoundDesignerModeController& controller, const std::string& affix, bool prefix, bool add)
{
    controller.SetStatus("Setting Affix", StatusWarning);
    PresetWalk walk{controller};
    if (!walk.Run([&](PresetData& preset, const PresetDataId&) {
            // Only the identity changes here. RewritePreset then gets both this new identity and
            // the path the preset was read from. The callback returns true even when the name came
            // out the same.
            preset.mId.mName = ApplyNameAffix(preset.mId.mName, affix, prefix, add);
            return true;
        }))
        return;
    controller.SetStatus("Affix Changed", StatusInfo);
}

void CapitaliseNames(SoundDesignerModeController& controller)
{
    controller.SetStatus("Setting AAA -> Aaa", StatusWarning);
    PresetWalk walk{controller};
    // As with the affix, names already in the wanted form are rewritten too, and a cancel skips
    // the closing status.
    if (!walk.Run([](PresetData& preset, const PresetDataId&) {
            preset.mId.mName = CapitaliseName(preset.mId.mName);
            return true;
        }))
        return;
    controller.SetStatus("Conversion Done", StatusInfo);
}

void SetInstrumentIdOfPresets(SoundDesignerModeController& controller, const std::string& instrumentName)
{
    const int32_t id = GetInstrumentIndexFromName(instrumentName);
    // No instrument of that name: every preset would lose its instrument.
    if (id == 0)
    {
        controller.SetStatus("Unknown instrument " + instrumentName, StatusError);
        return;
    }
    // The walk neither polls for a cancel between presets nor moves the progress bar.
    PresetWalk walk{controller, false, false};
    walk.Run([&](PresetData& preset, const PresetDataId&) {
        preset.mId.mInstrumentId = id;
        // Set before the rewrite, so an error status from the walk replaces it when saving fails.
        // The id doubles as the position in the catalogue.
        controller.SetStatus("Instrument ID changed to " + InstrumentCatalogue()[static_cast<std::size_t>(id)].mName +
                                 " - Please reload the bank",
                             StatusInfo);
        return true;
    });
}

// The text decides where the value goes: one that parses as a number is stored in mValues,
// anything else in mStringValues. The create flag applies to numbers only; a text parameter must
// already exist in the preset.
void SetParameterInAllPresets(SoundDesignerModeController& controller, const std::string& parameter,
                              const std::string& valueText, bool create)
{
    controller.SetStatus("Setting all the presets for the parameter " + parameter, StatusWarning);
    const bool number = IsNumber(valueText);
    float value = 0.f;
    if (number)
    {
        // IsNumber has already parsed this text, so the result needs no check. The range test
        // below is negated so that "nan", which from_chars accepts but which fails each
        // comparison, is turned away as well.
        std::from_chars(valueText.data(), valueText.data() + valueText.size(), value);
        // Checked once: a value out of range changes nothing at all.
        if (!(value >= 0.f && value <= 1.f))
        {
            controller.SetStatus("The value must be between 0 and 1", StatusError);
            return;
        }
    }
    const std::string cannot = "Can't set the value : " + valueText + " to parameter: " + parameter;
    PresetWalk walk{controller, false, false};
    walk.Run([&](PresetData& preset, const PresetDataId&) {
        if (number)
        {
            // Looked up first, because operator[] below adds a missing parameter, which is wanted
            // only with create.
            const auto found = preset.mValues.find(parameter);
            if (found == preset.mValues.end() && !create)
            {
                controller.SetStatus(cannot, StatusError);
                return false;
            }
            preset.mValues[parameter] = value;
            return true;
        }
        const auto found = preset.mStringValues.find(parameter);
        if (found == preset.mStringValues.end())
        {
            controller.SetStatus(cannot, StatusError);
            return false;
        }
        found->second = valueText;
        return true;
    });
    controller.SetStatus(parameter + "  changed to " + valueText + " for " + std::to_string(walk.mListed) + " presets",
                         StatusInfo);
}

// Guards for the plug-in's own instrument: it must be an effect and have variations that are not
// listed separately. The work itself is left to ConvertPresetsWithVariations, which checks the
// variation name.
void ConvertPresetsToVariation(SoundDesignerModeController& controller, const std::string& variation)
{
    if (variation.empty())
    {
        controller.SetStatus("Variation is empty.", StatusError);
        return;
    }
    if (!IsEffectInstrument(kOwnInstrumentId))
    {
        controller.SetStatus("This instrument is not an FX.", StatusError);
        return;
    }
    const auto& table = InstrumentVariationTable();
    const auto entry = table.find(kOwnInstrumentId);
    if (entry == table.end() || entry->second.mListedSeparately)
    {
        controller.SetStatus("This instrument doesn't have variations or they are visible in the browser.",
                             StatusError);
        return;
    }
    ConvertPresetsWithVariations(controller, entry->second, variation);
}

// Saves each source preset under the identity of the chosen variation; nothing here removes the
// source file. A preset that cannot be read ends the loop, whereas an unusable target path or a
// failed save only skips that preset.
void ConvertPresetsWithVariations(SoundDesignerModeController& controller, const InstrumentVariation& entry,
                                  const std::string& variation)
{
    const auto& names = entry.mNames;
    const auto found = std::find(names.begin(), names.end(), variation);
    if (found == names.end())
    {
        controller.SetStatus("Variation " + variation + " is not a valid variation.", StatusError);
        return;
    }
    const int index = static_cast<int>(found - names.begin());
    // Spreads the variations evenly over 0 to 1: of three names, the second has index 1 and gets 1
    // / 2 = 0.5, the third gets 1. A single name gets 0, which avoids dividing by zero.
    const float value = names.size() > 1 ? static_cast<float>(index) / static_cast<float>(names.size() - 1) : 0.f;
    controller.SetStatus("Converting to variation " + variation, StatusWarning);
    const std::vector<PresetDataId> presets = controller.GetSelectedPackPresets();
    const int total = static_cast<int>(presets.size());
    int created = 0;
    int replaced = 0;
    const double step = presets.empty() ? 0.0 : 1.0 / static_cast<double>(presets.size());
    // Holds the counters by reference, so the text shows how far the conversion had come at the
    // moment of the cancel.
    const auto cancelled = [&] {
        controller.SetStatus("Convertion cancelled " + FormatConversionCounts(created, replaced, total),
                             StatusWarning);
    };
    for (const PresetDataId& listed : presets)
    {
        if (controller.IsCancelRequested())
            return cancelled();
        const std::string path = controller.Presets().GetPresetFilePath(listed, true);
        PresetData preset;
        if (path.empty() || !ReadPresetFile(path, preset, kReadConvert))
        {
            controller.SetStatus("Error when loading preset " + path + ". " +
                                     FormatConversionCounts(created, replaced, total),
                                 StatusError);
            break;
        }
        // The identity must be complete before the target path is derived from it. The pack takes
        // the variation's name, and the parameter value is set to agree with the index.
        preset.mId.mVariationIndex = index;
        preset.mId.mPackName = variation;
        preset.mValues[entry.mParameterName] = value;
        const std::string target = GetPresetPathForIdentity(controller, preset.mId);
        if (target.empty())
        {
            controller.SetStatus(RewriteFailureText(RewriteOutcome::kUnsafeName, preset.mId), StatusError);
            continue;
        }
        std::error_code error;
        // Asked before saving, since afterwards the target exists in either case. With the
        // error_code overload a failed query does not throw and counts as not existing.
        const bool existed = std::filesystem::exists(target, error);
        bool saved = false;
        // An existing target is written over in place (file replaced whole, its
        // rows updated), so a failed save leaves the old target as it was.
        if (!controller.RunWithMessageLock([&] { saved = controller.Presets().SavePreset(target, preset); }))
            return cancelled();
        if (!saved)
        {
            controller.SetStatus(RewriteFailureText(RewriteOutcome::kSaveFailed, preset.mId), StatusError);
            continue;
        }
        ++(existed ? replaced : created);
        controller.AddProgress(step);
    }
    controller.RunWithMessageLock([&] { controller.Presets().RefreshBrowser(); });
    controller.SetStatus("Convert to Variation" + variation + ": OK " + FormatConversionCounts(created, replaced, total),
                         StatusInfo);
}

// Takes one of two routes per preset. Without oneMacro, a preset that is not a full multi only has
// macro parameters removed from its data; the others are also loaded into the plug-in, reset there
// and read back. RefreshBrowser is called directly, not through RunWithMessageLock, so this has to
// run on the message thread.
void SoundDesignerModeController::ResetPackMacros(int macroIndex, bool oneMacro)
{
    if (IsTaskActive())
    {
        SetStatus("A task is running. Wait or cancel it", StatusWarning);
        return;
    }
    // Checked before the cast, which would turn a negative index into a huge unsigned one.
    if (macroIndex < 0 || macroIndex > 3)
        return;
    const auto macro = static_cast<uint32_t>(macroIndex);
    SetStatus("Reseting Macros", StatusWarning);
    const std::vector<PresetDataId> presets = GetSelectedPackPresets();
    const double step = presets.empty() ? 0.0 : 1.0 / static_cast<double>(presets.size());
    // Both part ids must be set: with either at 0 the preset is not a full multi.
    const auto isFullMulti = [](const PresetDataId& id) {
        return id.mMode == 1 && (id.mInstrumentId == kHostInstrumentId || id.mInstrumentId == 1) &&
               id.mInstrumentPart1 != 0 && id.mInstrumentPart2 != 0;
    };
    for (const PresetDataId& listed : presets)
    {
        const std::string path = Presets().GetPresetFilePath(listed, true);
        PresetData preset;
        // An unreadable file ends the whole reset, whereas a preset the plug-in refuses further
        // down is only skipped.
        if (path.empty() || !ReadPresetFile(path, preset, kReadConvert))
        {
            SetStatus("Error when loading preset " + listed.mName, StatusError);
            return;
        }
        // Remembered so that the preset can be turned back from the slot form once the live data
        // has been read.
        const bool converted = oneMacro && preset.mId.mInstrumentId != kHostInstrumentId;
        if (converted)
            ConvertPresetToTonehallSlot(preset, 1, 0);
        // Evaluated after the conversion, on the identity the plug-in will be given.
        const bool fullMulti = isFullMulti(preset.mId);
        RemoveMacrosParameters(preset, 0, false, macro, oneMacro);
        // Parts 1 and 2 keep their parameters only for a full multi with oneMacro; the loaded
        // plug-in then gets a ResetMacros call for each of them.
        if (!(fullMulti && oneMacro))
        {
            RemoveMacrosParameters(preset, 1, false, macro, oneMacro);
            RemoveMacrosParameters(preset, 2, false, macro, oneMacro);
        }
        if (oneMacro || fullMulti)
        {
            // A preset the plug-in cannot take stays as it is on disk.
            std::optional<PresetData> live;
            try
            {
                if (mPresetManager.Load(preset, 0))
                {
                    if (fullMulti)
                    {
                        mPresetManager.ResetMacros(1, macro, oneMacro);
                        mPresetManager.ResetMacros(2, macro, oneMacro);
                    }
                    else
                        for (int32_t part = 0; part <= 2; ++part)
                            mPresetManager.ReloadPartMacros(part, macro, oneMacro);
                    live = mPresetManager.GetLivePresetData(0);
                }
            }
            catch (const std::exception& e)
            {
                CLog::Log("common", CLog::kError, "Macro reset could not load ", preset.mId.mName, ": ", e.what());
            }
            // Empty after a refused load as well as after a caught exception; both leave before
            // the rewrite.
            if (!live)
            {
                SetStatus("Error when loading preset " + preset.mId.mName, StatusError);
                AddProgress(step);
                continue;
            }
            // This data comes from the plug-in and can hold the parameters again, so the removal
            // made before loading is repeated.
            if (fullMulti && !oneMacro)
            {
                RemoveMacrosParameters(*live, 1, false, macro, false);
                RemoveMacrosParameters(*live, 2, false, macro, false);
            }
            // Mirrors the conversion made before loading, so that the slot form is not what gets
            // written.
            if (converted)
                ConvertTonehallSlotToPluginSingle(*live, 1);
            preset = std::move(*live);
        }
        const RewriteOutcome outcome = RewritePreset(*this, path, preset);
        if (outcome != RewriteOutcome::kSaved)
            SetStatus(RewriteFailureText(outcome, preset.mId), StatusError);
        AddProgress(step);
    }
    Presets().RefreshBrowser();
    SetStatus("Reset Macros Done", StatusInfo);
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
