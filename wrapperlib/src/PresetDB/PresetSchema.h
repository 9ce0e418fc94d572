#pragma once
// Layout of the preset database "db.db3" and its opening rules.

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class Database;

inline constexpr int kPresetSchemaVersion = 35;
inline constexpr const char* kPresetDatabaseFileName = "db.db3";

// The 24 tables in creation order.
const std::vector<std::string>& GetPresetTableNames();

// Creates every table in one transaction and stamps the schema version.
void CreateTables(Database& db);

// Indexes and the search side table the browser's queries rely on for speed;
// safe to run on every open (a file made elsewhere may lack them).
void CreateSpeedStructures(Database& db);

// The opening rule: a file below the schema version is rebuilt in place
// under the write lock, a file without tables gets them, then the speed
// structures; a file of a newer version is left alone. Returns the user
// version read before anything was done.
int PrepareSchema(Database& db);

// Copies the database an older installation kept at oldPath (inside the
// bundle) to newPath when newPath has none, so that favourites, playlists
// and the other rows the preset files do not hold are kept. The old file is
// only read. False when nothing was copied.
bool CopyOldPresetDatabase(const std::string& oldPath, const std::string& newPath, const std::string& libraryPath);

// The first table or column this version reads that the file lacks, as
// "table" or "table.column"; empty when it has them all.
std::string FindMissingColumn(Database& db);

} // namespace Quarvin::JuceQuarvinLib
