#pragma once
// Writes the preset database from the preset files: population of a presets
// folder, the rows of one preset with its links, and the clean-up of rows
// whose files have gone. Works on one connection; the browser's set-up task
// gives it a connection of its own.

#include "Preset/PresetData.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class Database;

// Stored rows by file path: (time of last save text, key_id).
using ExistingPresetRows = std::unordered_map<std::string, std::pair<std::string, int64_t>>;

// Reads the identity part of a preset file; false when it is not a preset.
bool ReadPresetId(const std::string& path, PresetDataId& id);

// The canonical form of a path (resolved, must exist) or, with resolve
// clear, the weakly canonical form; the argument itself when that fails.
std::string GetCanonicalPath(const std::string& path, bool resolve);

class PresetIndexer
{
public:
    // Presets added or refreshed between two commits. The walk has a
    // connection of its own and readers never wait for a writer in WAL
    // mode: large batches spare writing the same index pages again and
    // again, and a writer elsewhere waits at most one batch (about 0.1 s).
    static constexpr int kPresetsPerCommit = 2000;

    explicit PresetIndexer(Database& db);

    // The flags of the browser: set while the message thread has not taken
    // in the last change (the walk waits), and at shutdown (the walk stops).
    void SetFlags(const std::atomic<bool>* databaseChanged, const std::atomic<bool>* stopRequested);

    // Everything in Preset_Id by path.
    ExistingPresetRows ReadExistingRows();

    // Walks root/<instrument>/<bank>/<file>; adds new files and refreshes
    // changed ones, skipping files that are not presets. Returns true when
    // a row was written.
    bool ProcessPresetsFiles(const std::string& root, bool doNotWait, ExistingPresetRows& existing,
                             const std::string& bankFilter, bool useTransactions, bool hidden);

    // Removes the rows of presets whose file has gone, the lookup rows
    // nothing uses, and raises the update counter.
    void RemoveMissingPresets(const std::string& instrumentCondition);
    void RemoveUnusedEntries(bool useTransaction);
    // One preset folder installed at several places (a bundle copied or
    // moved, two builds) indexes each file once per copy into the one
    // database of the user's data folder. Rows of a copy under a root
    // that ends like one of ownRoots (same last two folders) but is none
    // of them, whose file also lies under that own root with a row of its
    // own, hand their favourite and playlist links to the own row and go.
    // Returns the number of rows removed.
    int MergeOtherInstallCopies(const std::vector<std::string>& ownRoots);
    // Deletes presets with every row that hangs off them.
    void DeletePresetRows(const std::vector<int64_t>& keys);

    // Time 0 takes the file's modification time (now when it has none).
    // Returns the key, -1 on failure.
    int64_t AddPresetFromFile(const PresetDataId& id, const std::string& path, uint64_t time, bool ownTransaction,
                              bool hidden, bool pathIsCanonical = false);
    int64_t AddOrUpdatePreset(const PresetDataId& id, const std::string& path, uint64_t time, bool ownTransaction);
    void UpdatePresetFromFile(const PresetDataId& id, int64_t key, uint64_t time, bool hidden);

    void InsertInstruments(const std::vector<int32_t>& ids);
    void RegisterInstrument(int32_t id);
    int64_t GetVariationKeyId(int32_t index, int32_t instrumentId, bool create);
    void InsertCharacteristics(const std::map<std::string, std::vector<std::string>>& characteristics);
    void InsertTags(const std::vector<std::string>& tags);
    void LinkPresetToTags(const std::vector<std::string>& tags, int64_t key);
    void LinkPresetToCharacteristics(const std::map<std::string, std::vector<std::string>>& characteristics,
                                     int64_t key);
    void WritePresetMetadata(int64_t key, const std::map<std::string, std::string>& metadata);

    // Keeps the variation rows in step with the variation table and drops
    // those of unknown instruments. Returns the code of that DELETE.
    int CheckVariationsOnDB();
    // Presets still on the default variation row get the variation their
    // file's selector value picks.
    void RefreshDefaultVariations();
    void UpdatePresetVariation(const std::string& path);
    // Presets stored without a type or subtype are read again, with the
    // lookup rows they name, in transactions of kPresetsPerRepairCommit.
    void RepairPresetsWithoutType();
    static constexpr int kPresetsPerRepairCommit = 30;
    // The filter descriptions of descriptions.xml (nothing when the file is
    // missing or unreadable); the old type name "Synth Lead" becomes "Lead".
    void ReadDescriptions(const std::string& file);

    // Status rows shared by every instance on the file.
    int SetStatus(const std::string& name, const std::string& value);
    int GetStatus(const std::string& name, std::string& value, uint64_t& timestamp);
    void BumpUpdateCounter();

private:
    struct WorkItem
    {
        PresetDataId mId;
        std::string mPath;
        int64_t mKey = 0; // of a changed file
        uint64_t mTime = 0;
        bool mRead = false;
    };

    int64_t LookupKey(const char* sql, const std::string& name);
    int64_t PackKey(const std::string& name, bool factory);
    int64_t DesignerKey(const std::string& name, bool create);
    int64_t TypeKey(const std::string& name, bool create);
    int64_t LegacyTypeKey(const std::string& name);
    int64_t SubtypeKey(const std::string& subtype, int64_t typeKey, bool create);
    int64_t CharacteristicKey(const std::string& name, int64_t typeKey);
    int64_t UpsertPresetRow(const PresetDataId& id, const std::string& canonicalPath, uint64_t time, bool hidden,
                            int64_t typeKey, int64_t subtypeKey, int64_t designerKey, int64_t packKey,
                            int64_t legacyTypeKey);
    void WriteLinks(const PresetDataId& id, int64_t key);
    void ClearCaches();
    void InsertLookupRows(const std::vector<const PresetDataId*>& ids);

    Database& mDb;
    const std::atomic<bool>* mDatabaseChanged = nullptr;
    const std::atomic<bool>* mStopRequested = nullptr;
    bool mInWalk = false;
    // Keys read during one run; lookup rows are never renamed, only deleted
    // by the clean-up, which clears these.
    std::map<std::pair<std::string, int>, int64_t> mKeyCache;
    std::map<std::pair<int32_t, int32_t>, int64_t> mVariationCache;
};

} // namespace Quarvin::JuceQuarvinLib
