#include "PresetDB/Database.h"

#include "CLog.h"
#include "PresetDB/SearchFold.h"

#include <sys/stat.h>

#include <chrono>
#include <mutex>
#include <filesystem>
#include <system_error>
#include <thread>

namespace Quarvin::JuceQuarvinLib
{
namespace
{
constexpr int kOpenReadOnly = 0x00000001;
constexpr int kOpenReadWrite = 0x00000002;
constexpr int kOpenCreate = 0x00000004;
// Each connection is used by one thread at a time.
constexpr int kOpenNoMutex = 0x00008000;
constexpr int kOpenUri = 0x00000040;

// "file:" and the path with every byte outside the unreserved set and '/'
// percent-encoded ('?' and '#' would end the path).
std::string FileUri(const std::string& path)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char c : path)
    {
        const auto byte = static_cast<unsigned char>(c);
        const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alphanumeric || c == '/' || c == '-' || c == '.' || c == '_' || c == '~')
            uri += c;
        else
        {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 15];
        }
    }
    return uri;
}
constexpr int kBusyRetries = 3;
constexpr auto kBusyWait = std::chrono::milliseconds(50);
constexpr int kColumnNull = 5;
// The library copies the bound bytes.
const auto kTransient = reinterpret_cast<void (*)(void*)>(-1);
} // namespace

struct Database::Api
{
    int (*open_v2)(const char*, sqlite3**, int, const char*) = nullptr;
    int (*close_v2)(sqlite3*) = nullptr;
    int (*busy_timeout)(sqlite3*, int) = nullptr;
    const char* (*errmsg)(sqlite3*) = nullptr;
    int (*wal_checkpoint_v2)(sqlite3*, const char*, int, int*, int*) = nullptr;
    int (*prepare_v2)(sqlite3*, const char*, int, sqlite3_stmt**, const char**) = nullptr;
    int (*bind_text)(sqlite3_stmt*, int, const char*, int, void (*)(void*)) = nullptr;
    int (*bind_int64)(sqlite3_stmt*, int, int64_t) = nullptr;
    int (*bind_null)(sqlite3_stmt*, int) = nullptr;
    int (*step)(sqlite3_stmt*) = nullptr;
    int (*reset)(sqlite3_stmt*) = nullptr;
    int (*clear_bindings)(sqlite3_stmt*) = nullptr;
    int (*finalize)(sqlite3_stmt*) = nullptr;
    int (*column_count)(sqlite3_stmt*) = nullptr;
    int (*column_type)(sqlite3_stmt*, int) = nullptr;
    const unsigned char* (*column_text)(sqlite3_stmt*, int) = nullptr;
    int (*column_bytes)(sqlite3_stmt*, int) = nullptr;
    int64_t (*column_int64)(sqlite3_stmt*, int) = nullptr;
    int64_t (*last_insert_rowid)(sqlite3*) = nullptr;
    int (*get_autocommit)(sqlite3*) = nullptr;
    int (*changes)(sqlite3*) = nullptr;
    int (*create_function_v2)(sqlite3*, const char*, int, int, void*, void (*)(sqlite3_context*, int, sqlite3_value**),
                              void (*)(sqlite3_context*, int, sqlite3_value**), void (*)(sqlite3_context*),
                              void (*)(void*)) = nullptr;
    const unsigned char* (*value_text)(sqlite3_value*) = nullptr;
    int (*value_bytes)(sqlite3_value*) = nullptr;
    void (*result_text)(sqlite3_context*, const char*, int, void (*)(void*)) = nullptr;
    void (*result_null)(sqlite3_context*) = nullptr;
    void (*result_int)(sqlite3_context*, int) = nullptr;
    void* (*commit_hook)(sqlite3*, int (*)(void*), void*) = nullptr;
};

namespace
{
// The library's entry points as search_fold sees them: SQLite stays loaded
// for good, so a copy made once serves every connection.
const Database::Api* gFoldApi = nullptr;
std::once_flag gFoldApiOnce;
constexpr int kUtf8Deterministic = 1 | 0x000000800;

// search_fold(text): the text as the preset search compares it (SearchFold.h).
void SearchFoldFunction(sqlite3_context* context, int count, sqlite3_value** values)
{
    const Database::Api& api = *gFoldApi;
    const unsigned char* text = count == 1 ? api.value_text(values[0]) : nullptr;
    if (text == nullptr)
    {
        api.result_null(context);
        return;
    }
    const auto bytes = static_cast<size_t>(api.value_bytes(values[0]));
    thread_local std::string folded;
    // Nothing may be thrown through the library's frames.
    try
    {
        FoldForSearch(std::string_view(reinterpret_cast<const char*>(text), bytes), folded);
    }
    catch (...)
    {
        api.result_null(context);
        return;
    }
    api.result_text(context, folded.data(), static_cast<int>(folded.size()), kTransient);
}

// search_has(text, needle): 1 when the folded text holds the needle (folded
// already); NULL text holds nothing. Spares copying a folded text per row.
void SearchHasFunction(sqlite3_context* context, int count, sqlite3_value** values)
{
    const Database::Api& api = *gFoldApi;
    const unsigned char* text = count == 2 ? api.value_text(values[0]) : nullptr;
    const unsigned char* needle = count == 2 ? api.value_text(values[1]) : nullptr;
    if (text == nullptr || needle == nullptr)
    {
        api.result_int(context, 0);
        return;
    }
    const auto textBytes = static_cast<size_t>(api.value_bytes(values[0]));
    const auto needleBytes = static_cast<size_t>(api.value_bytes(values[1]));
    thread_local std::string folded;
    try
    {
        FoldForSearch(std::string_view(reinterpret_cast<const char*>(text), textBytes), folded);
    }
    catch (...)
    {
        api.result_int(context, 0);
        return;
    }
    const std::string_view wanted(reinterpret_cast<const char*>(needle), needleBytes);
    api.result_int(context, folded.find(wanted) != std::string::npos ? 1 : 0);
}
} // namespace

// ---- SqlRow

int SqlRow::ColumnCount() const { return mDb.mApi->column_count(mStatement); }

bool SqlRow::IsNull(int column) const { return mDb.mApi->column_type(mStatement, column) == kColumnNull; }

std::string_view SqlRow::Text(int column) const
{
    const unsigned char* text = mDb.mApi->column_text(mStatement, column);
    if (text == nullptr)
        return {};
    const int bytes = mDb.mApi->column_bytes(mStatement, column);
    return std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
}

int64_t SqlRow::Integer(int column) const { return mDb.mApi->column_int64(mStatement, column); }

// ---- Database

Database::Database(std::string path, const std::string& libraryPath, int newestWritableVersion, bool immutable)
    : mApi(std::make_unique<Api>()), mPath(std::move(path))
{
    LoadLibrary(libraryPath);
    if (!mLoaded)
        return;
    if (immutable)
    {
        OpenDatabase(true, true);
        return;
    }
    std::error_code error;
    if (newestWritableVersion != std::numeric_limits<int>::max() && std::filesystem::is_regular_file(mPath, error))
    {
        // The version is read without the write-ahead switch an ordinary open makes.
        try
        {
            OpenDatabase(true);
            if (QueryInteger("PRAGMA user_version") > newestWritableVersion)
            {
                CLog::Log(kDatabaseLogCategory, CLog::kWarning, "opened read-only, made by a newer version: ", mPath);
                return;
            }
        }
        catch (const DatabaseError&)
        {
            // The ordinary open below reports what is wrong.
        }
        CloseDatabase();
    }
    OpenDatabase();
    if (!CheckIntegrity())
        ReCreateDatabase();
}

Database::~Database()
{
    CloseDatabase();
}

void Database::LoadLibrary(const std::string& libraryPath)
{
    if (!mLibrary.LoadLib(libraryPath.c_str(), false))
    {
        CLog::Log(kDatabaseLogCategory, CLog::kError, "Failed to load sqlite dynamic library from ", libraryPath, " : ",
                  mLibrary.GetLastError());
        return;
    }
    // SQLite keeps process-wide state (mutexes, file systems) past each
    // connection: unloading it with the last one would orphan that state.
    mLibrary.KeepLoadedForGood();
    bool complete = true;
    auto resolve = [&](auto& holder, const char* name) {
        holder = reinterpret_cast<std::remove_reference_t<decltype(holder)>>(
            mLibrary.GetSharedLibraryFunction(name, false));
        complete = complete && holder != nullptr;
    };
    Api& api = *mApi;
    resolve(api.open_v2, "sqlite3_open_v2");
    resolve(api.close_v2, "sqlite3_close_v2");
    resolve(api.busy_timeout, "sqlite3_busy_timeout");
    resolve(api.errmsg, "sqlite3_errmsg");
    resolve(api.wal_checkpoint_v2, "sqlite3_wal_checkpoint_v2");
    resolve(api.prepare_v2, "sqlite3_prepare_v2");
    resolve(api.bind_text, "sqlite3_bind_text");
    resolve(api.bind_int64, "sqlite3_bind_int64");
    resolve(api.bind_null, "sqlite3_bind_null");
    resolve(api.step, "sqlite3_step");
    resolve(api.reset, "sqlite3_reset");
    resolve(api.clear_bindings, "sqlite3_clear_bindings");
    resolve(api.finalize, "sqlite3_finalize");
    resolve(api.column_count, "sqlite3_column_count");
    resolve(api.column_type, "sqlite3_column_type");
    resolve(api.column_text, "sqlite3_column_text");
    resolve(api.column_bytes, "sqlite3_column_bytes");
    resolve(api.column_int64, "sqlite3_column_int64");
    resolve(api.last_insert_rowid, "sqlite3_last_insert_rowid");
    resolve(api.get_autocommit, "sqlite3_get_autocommit");
    resolve(api.changes, "sqlite3_changes");
    resolve(api.create_function_v2, "sqlite3_create_function_v2");
    resolve(api.value_text, "sqlite3_value_text");
    resolve(api.value_bytes, "sqlite3_value_bytes");
    resolve(api.result_text, "sqlite3_result_text");
    resolve(api.result_null, "sqlite3_result_null");
    resolve(api.result_int, "sqlite3_result_int");
    resolve(api.commit_hook, "sqlite3_commit_hook");
    if (!complete)
    {
        CLog::Log(kDatabaseLogCategory, CLog::kError, "Failed to load sqlite functions");
        mLibrary.UnloadSharedLibrary();
        return;
    }
    // SQLite keeps process-wide state (its allocator, caches, a connection
    // that failed to close) that must not vanish with an unload.
    if (!mLibrary.KeepLoadedForGood())
        CLog::Log(kDatabaseLogCategory, CLog::kWarning, "sqlite library may be unloaded: ", mLibrary.GetLastError());
    mLoaded = true;
}

void Database::OpenDatabase(bool readOnly, bool immutable)
{
    CLog::Log(kDatabaseLogCategory, CLog::kNotice, "openDatabase");
    sqlite3* connection = nullptr;
    const int flags = (readOnly ? kOpenReadOnly : kOpenReadWrite | kOpenCreate) | kOpenNoMutex | (immutable ? kOpenUri : 0);
    const std::string name = immutable ? FileUri(mPath) + "?immutable=1" : mPath;
    const int code = mApi->open_v2(name.c_str(), &connection, flags, nullptr);
    if (code != kSqlOk)
    {
        const std::string message = connection ? mApi->errmsg(connection) : "out of memory";
        mApi->close_v2(connection);
        throw DatabaseError("Failed to open/create database : " + mPath + " : " + message, code);
    }
    mConnection = connection;
    mReadOnly = readOnly;
    mApi->busy_timeout(mConnection, mBusyTimeout);
    mApi->commit_hook(
        mConnection,
        [](void* self) {
            static_cast<Database*>(self)->mCommits.fetch_add(1, std::memory_order_relaxed);
            return 0;
        },
        this);
    RegisterFunctions();
    const auto mode = QueryString("PRAGMA journal_mode");
    if (!readOnly && mode && *mode != "wal" && *mode != "WAL")
        Execute("PRAGMA journal_mode=WAL");
    Execute("PRAGMA cache_size=-10000");
    // In WAL mode a commit without its own sync is still atomic and
    // consistent; the index is rebuilt from the files if a crash drops it.
    Execute("PRAGMA synchronous=NORMAL");
    // Statement journals and sorts stay in memory instead of temporary files.
    Execute("PRAGMA temp_store=MEMORY");
}

void Database::RegisterFunctions()
{
    std::call_once(gFoldApiOnce, [this] { gFoldApi = new Api(*mApi); });
    // Another library in the same process: its values are not ours to read.
    const bool sameLibrary = gFoldApi->value_text == mApi->value_text;
    const auto add = [&](const char* name, int arguments, void (*function)(sqlite3_context*, int, sqlite3_value**)) {
        if (!sameLibrary || mApi->create_function_v2(mConnection, name, arguments, kUtf8Deterministic, nullptr,
                                                      function, nullptr, nullptr, nullptr) != kSqlOk)
            CLog::Log(kDatabaseLogCategory, CLog::kError, name, " not registered: searches will fail : ", mPath);
    };
    add("search_fold", 1, SearchFoldFunction);
    add("search_has", 2, SearchHasFunction);
}

bool Database::CloseDatabase()
{
    if (!mLoaded)
        return true;
    for (auto& entry : mStatements)
        mApi->finalize(entry.second.statement);
    mStatements.clear();
    if (!mConnection)
        return true;
    const int code = mApi->close_v2(mConnection);
    if (code != kSqlOk)
    {
        // The connection stays open: keep its handle rather than lose it.
        CLog::Log(kDatabaseLogCategory, CLog::kError, "Failed to close database : ", mPath, " : error code ", code, " (",
                  LastMessage(), ")");
        return false;
    }
    mConnection = nullptr;
    return true;
}

bool Database::CheckIntegrity()
{
    std::string answer;
    const int code = Execute("PRAGMA integrity_check", {}, [&](const SqlRow& row) {
        if (row.ColumnCount() == 1)
            answer = row.String(0);
    });
    // A busy or locked file says nothing about its health.
    if (code == kSqlCorrupt || code == kSqlNotADatabase)
        return false;
    if (code != kSqlOk)
        return true;
    return answer == "ok";
}

bool Database::DropAllObjects()
{
    std::vector<std::pair<std::string, std::string>> objects;
    const int listed = Execute("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' AND type IN "
                               "('table', 'view')",
                               {}, [&](const SqlRow& row) { objects.emplace_back(row.String(0), row.String(1)); });
    if (listed != kSqlOk)
        return false;
    bool dropped = true;
    for (const auto& [type, name] : objects)
    {
        // Names come from the file: quoted as identifiers, never pasted raw.
        std::string quoted = "\"";
        for (const char c : name)
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        quoted += "\"";
        // Tables take their indexes and triggers with them.
        const std::string sql = (type == "view" ? "DROP VIEW IF EXISTS " : "DROP TABLE IF EXISTS ") + quoted;
        dropped = Execute(sql) == kSqlOk && dropped;
        if (auto cached = mStatements.find(sql); cached != mStatements.end())
        {
            mApi->finalize(cached->second.statement);
            mStatements.erase(cached);
        }
    }
    return dropped;
}

bool Database::ReCreateDatabase()
{
    if (!mLoaded)
        return false;
    CLog::Log(kDatabaseLogCategory, CLog::kNotice, "ReCreateDatabase");
    if (Execute("BEGIN EXCLUSIVE") == kSqlOk)
    {
        if (DropAllObjects() && Execute("PRAGMA user_version = 0") == kSqlOk && Execute("COMMIT") == kSqlOk)
        {
            mRecreated = true;
            return true;
        }
        Execute("ROLLBACK");
    }
    // Files are never removed under a connection that is still open.
    if (!CloseDatabase())
        return false;
    bool removed = true;
    for (const char* suffix : {"", "-wal", "-shm"})
    {
        std::error_code error;
        std::filesystem::remove(mPath + suffix, error);
        if (error)
        {
            CLog::Log(kDatabaseLogCategory, CLog::kError, "ReCreateDatabase: ", error.message());
            removed = false;
        }
    }
    OpenDatabase();
    mRecreated = true;
    return removed;
}

void Database::SetBusyTimeout(int milliseconds)
{
    if (!mLoaded)
        return;
    mBusyTimeout = milliseconds;
    if (mConnection)
        mApi->busy_timeout(mConnection, milliseconds);
}

void Database::Checkpoint(int mode)
{
    if (mLoaded && mConnection)
        mApi->wal_checkpoint_v2(mConnection, nullptr, mode, nullptr, nullptr);
}

bool Database::CopyInto(const std::string& target)
{
    if (!mLoaded || !mConnection)
        return false;
    const int code = Execute("VACUUM INTO ?", {target});
    if (code != kSqlOk)
        CLog::Log(kDatabaseLogCategory, CLog::kError, "could not copy ", mPath, " to ", target, ": ", LastMessage());
    return code == kSqlOk;
}

std::string Database::LastMessage() const
{
    const char* message = mConnection ? mApi->errmsg(mConnection) : nullptr;
    return message ? message : "Unknown sqlite error";
}

Database::StatementCache::iterator Database::PrepareCached(std::string_view sql, int& code)
{
    if (auto found = mStatements.find(sql); found != mStatements.end())
    {
        code = kSqlOk;
        found->second.lastUse = ++mStatementClock;
        return found;
    }
    sqlite3_stmt* statement = nullptr;
    code = mApi->prepare_v2(mConnection, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
    if (code != kSqlOk || statement == nullptr)
    {
        if (code == kSqlOk)
            code = kSqlError; // an empty text
        CLog::Log(kDatabaseLogCategory, CLog::kError, "[execute] query failed with error code ", code, " (", LastMessage(),
                  "): ", sql);
        return mStatements.end();
    }
    if (mStatements.size() >= kStatementCacheLimit)
        EvictLeastRecentStatement();
    return mStatements.emplace(std::string(sql), CachedStatement{statement, ++mStatementClock, 0}).first;
}

void Database::EvictLeastRecentStatement()
{
    auto oldest = mStatements.end();
    for (auto it = mStatements.begin(); it != mStatements.end(); ++it)
        if (it->second.running == 0 && (oldest == mStatements.end() || it->second.lastUse < oldest->second.lastUse))
            oldest = it;
    if (oldest == mStatements.end())
        return;
    mApi->finalize(oldest->second.statement);
    mStatements.erase(oldest);
}

int Database::RunCached(StatementCache::iterator entry, const SqlValue* values, size_t count,
                        const SqlRowCallback& onRow, std::string_view sql)
{
    struct Running
    {
        int& count;
        explicit Running(int& c) : count(c) { ++count; }
        ~Running() { --count; }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
    } running(entry->second.running);
    return Run(entry->second.statement, values, count, onRow, sql);
}

int Database::Run(sqlite3_stmt* statement, const SqlValue* values, size_t count, const SqlRowCallback& onRow,
                  std::string_view sql)
{
    const Api& api = *mApi;
    api.reset(statement);
    api.clear_bindings(statement);
    for (size_t i = 0; i < count; ++i)
    {
        const int index = static_cast<int>(i) + 1;
        const SqlValue& value = values[i];
        switch (value.GetKind())
        {
        case SqlValue::Kind::kNull:
            api.bind_null(statement, index);
            break;
        case SqlValue::Kind::kInteger:
            api.bind_int64(statement, index, value.GetInteger());
            break;
        case SqlValue::Kind::kText:
            api.bind_text(statement, index, value.GetText().data(), static_cast<int>(value.GetText().size()),
                          kTransient);
            break;
        }
    }
    int code = kSqlOk;
    bool gaveRow = false;
    int busyRetries = 0;
    for (;;)
    {
        code = api.step(statement);
        if (code == kSqlRow)
        {
            gaveRow = true;
            if (onRow)
            {
                try
                {
                    onRow(SqlRow(*this, statement));
                }
                catch (...)
                {
                    CLog::Log(kDatabaseLogCategory, CLog::kNotice, "[execute] PREVIOUS CMD THROW");
                    api.reset(statement);
                    throw;
                }
            }
            continue;
        }
        if (code == kSqlBusy && !gaveRow && busyRetries < kBusyRetries)
        {
            ++busyRetries;
            api.reset(statement);
            std::this_thread::sleep_for(kBusyWait);
            continue;
        }
        break;
    }
    if (code == kSqlDone)
        code = kSqlOk;
    if (code != kSqlOk)
        CLog::Log(kDatabaseLogCategory, CLog::kError, "[execute] query failed with error code ", code, " (", LastMessage(),
                  "): ", sql);
    // Releases the read snapshot and any locks the statement holds.
    api.reset(statement);
    return code;
}

int Database::Execute(std::string_view sql, std::initializer_list<SqlValue> values, const SqlRowCallback& onRow)
{
    if (!mLoaded || mConnection == nullptr)
        return kSqlNotLoaded;
    if (CLog::IsEnabled(kDatabaseLogCategory, CLog::kDebug))
        CLog::Log(kDatabaseLogCategory, CLog::kDebug, "[execute] ", sql);
    int code = kSqlOk;
    const auto entry = PrepareCached(sql, code);
    if (entry == mStatements.end())
        return code;
    return RunCached(entry, values.begin(), values.size(), onRow, sql);
}

int Database::Execute(std::string_view sql, const std::vector<SqlValue>& values, const SqlRowCallback& onRow)
{
    if (!mLoaded || mConnection == nullptr)
        return kSqlNotLoaded;
    if (CLog::IsEnabled(kDatabaseLogCategory, CLog::kDebug))
        CLog::Log(kDatabaseLogCategory, CLog::kDebug, "[execute] ", sql);
    int code = kSqlOk;
    const auto entry = PrepareCached(sql, code);
    if (entry == mStatements.end())
        return code;
    return RunCached(entry, values.data(), values.size(), onRow, sql);
}

std::optional<std::string> Database::QueryString(std::string_view sql, std::initializer_list<SqlValue> values)
{
    std::optional<std::string> result;
    const int code = Execute(sql, values, [&](const SqlRow& row) {
        if (row.ColumnCount() >= 1 && !row.IsNull(0))
            result = row.String(0);
    });
    if (code != kSqlOk)
        return std::nullopt;
    return result;
}

int64_t Database::QueryInteger(std::string_view sql, std::initializer_list<SqlValue> values)
{
    int64_t result = 0;
    Execute(sql, values, [&](const SqlRow& row) {
        if (row.ColumnCount() >= 1)
            result = row.Integer(0);
    });
    return result;
}

std::vector<std::string> Database::QueryStringList(std::string_view sql, std::initializer_list<SqlValue> values)
{
    std::vector<std::string> result;
    Execute(sql, values, [&](const SqlRow& row) {
        for (int c = 0; c < row.ColumnCount(); ++c)
            if (!row.IsNull(c))
                result.push_back(row.String(c));
    });
    return result;
}

int64_t Database::LastInsertRowId() const
{
    return mLoaded && mConnection ? mApi->last_insert_rowid(mConnection) : 0;
}

int Database::Changes() const { return mLoaded && mConnection ? mApi->changes(mConnection) : 0; }

bool Database::IsInTransaction() const { return mLoaded && mConnection && mApi->get_autocommit(mConnection) == 0; }

// ---- TransactionGuard

// A savepoint begins a transaction on its own, and nests inside one already
// open: a batch of changes can run in one transaction while each change
// still rolls back alone.
TransactionGuard::TransactionGuard(Database& db) : mDb(db), mOutermost(!db.IsInTransaction())
{
    mDb.Execute("SAVEPOINT guard");
}

TransactionGuard::~TransactionGuard()
{
    if (!mEnded)
        Undo();
}

void TransactionGuard::Undo()
{
    mEnded = true;
    // Only what this guard began is undone: its savepoint inside another
    // transaction, the whole transaction when it began it.
    if (mOutermost)
    {
        if (mDb.IsInTransaction())
            mDb.Execute("ROLLBACK");
        return;
    }
    mDb.Execute("ROLLBACK TO guard");
    mDb.Execute("RELEASE guard");
}

int TransactionGuard::Commit()
{
    if (mEnded)
        return kSqlError;
    const int code = mDb.Execute("RELEASE guard");
    if (code == kSqlOk)
        mEnded = true;
    else
        Undo();
    return code;
}

std::optional<uint64_t> FileModificationSeconds(const std::string& path)
{
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return static_cast<uint64_t>(status.st_mtim.tv_sec);
}

} // namespace Quarvin::JuceQuarvinLib
