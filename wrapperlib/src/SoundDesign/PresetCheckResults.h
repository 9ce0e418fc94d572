#pragma once
// What the sound-design checks find: one result per finding, filed by error
// type in one of the two containers the controller holds (errors, warnings).

#include "Preset/PresetData.h"

#include <map>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

enum PresetCheckErrorType : int
{
    CommentStartsLowercase = 0,
    CommentBadEnding = 1,
    PresetNameSpaceAfterParenthesis = 2,
    PresetNameSpaceBeforeParenthesis = 3,
    PresetNameUnderscore = 4,
    PresetNameWordCase = 5,
    PackNameUnderscore = 6,
    InvalidInstrumentVariation = 7,
    InvalidFactory = 8,
    InvalidFavorite = 9,
    Guideline = 10,
    PackNameWordCase = 11,
    CommentTooShort = 12,
    NoComment = 13,
    PackNameTooLong = 14,
    InvalidType = 15,
    InvalidSubtype = 16,
    InvalidSoundDesigner = 17,
    InvalidPack = 18,
    InvalidStyles = 19,
    InvalidPackNameForFile = 20,
    PresetNameFileMismatch = 21,
    SampleNotFound = 22,
    PresetNameContainsReservedWord = 23,
    InvalidFile = 24,
    InvalidTonehallMode = 25,
    InvalidPresetDataVersion = 26,
    PresetDataVersionTooNew = 27,
    InvalidArchiveHeader = 28,
    InvalidPlaylistPreset = 29,
    InvalidInstrumentId = 30,
    UnknownFxSlotValue = 31,
    AlgorithmError = 32,
    InvalidPresetData = 33,
    CommentSpelling = 34,
    NameSpelling = 35,
    InvalidInstrumentVersion = 36,
};

// Types 0 to 9 have a one-click fix.
inline bool IsFixableErrorType(int type)
{
    return type >= 0 && type <= 9;
}

// The group title and the "Error Type" cell of a type; every type has one
// (the table lacks 31: it gets a title of its own here).
std::string GetErrorTypeMessage(int type);

struct PresetCheckResult
{
    std::string mFilePath;
    std::string mOriginalFilePath;
    std::string mMessage;
    PresetData mPresetData;
    int mErrorType = 0;
    int mPresetIndex = 0;
};

struct PresetCheckResultContainer
{
    // Key: the error type; ascending keys are the display and export order.
    std::map<int, std::vector<PresetCheckResult>> mResults;
    std::string mRootFolder;

    bool Empty() const { return mResults.empty(); }
    std::size_t Count() const;
};

// Adds a result about a preset; its path is root / instrument / Factory|User / pack / name.
void AddPresetCheckResult(PresetCheckResultContainer& container, int type, const std::string& message,
                          const PresetData& preset, int presetIndex);
// Adds a result about a file without a readable preset (empty paths, default preset).
void AddFileCheckResult(PresetCheckResultContainer& container, int type, const std::string& message, int presetIndex);
// Removes the result of that type and preset index; the type's key goes
// with its last result. False when there was none.
bool RemovePresetCheckResult(PresetCheckResultContainer& container, int type, int presetIndex);

// The instrument's display name, "/", then Factory|User / pack / name.
std::string GetPresetDisplayPath(const PresetDataId& id);
// The same without the instrument.
std::string GetPresetRelativePath(const PresetDataId& id);

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
