#pragma once
// The preset database connection. SQLite is opened at run time by its soname;
// every statement is prepared once, cached by its text and run with bound
// values, so no preset name, tag or downloaded text can change what a
// statement does.

#include "SharedLibrary.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_context;
struct sqlite3_value;

namespace Quarvin::JuceQuarvinLib
{

inline constexpr const char* kSqliteLibrary = "libsqlite3.so.0";

// Result codes of the library, and ours when the library is missing.
enum SqlResult : int
{
    kSqlOk = 0,
    kSqlError = 1,
    kSqlBusy = 5,
    kSqlCorrupt = 11,
    kSqlNotADatabase = 26,
    kSqlRow = 100,
    kSqlDone = 101,
    kSqlNotLoaded = 57005,
};

class DatabaseError : public std::runtime_error
{
public:
    DatabaseError(const std::string& message, int code) : std::runtime_error(message), mCode(code) {}
    int GetCode() const { return mCode; }

private:
    int mCode;
};

// One bound value: NULL, an integer or a text (bytes, NUL included). A text
// only points at its characters: they must outlive the call.
class SqlValue
{
public:
    enum class Kind
    {
        kNull,
        kInteger,
        kText
    };
    SqlValue(std::nullptr_t) {}
    SqlValue(int v) : mKind(Kind::kInteger), mInteger(v) {}
    SqlValue(int64_t v) : mKind(Kind::kInteger), mInteger(v) {}
    SqlValue(uint32_t v) : mKind(Kind::kInteger), mInteger(v) {}
    SqlValue(uint64_t v) : mKind(Kind::kInteger), mInteger(static_cast<int64_t>(v)) {}
    SqlValue(bool v) : mKind(Kind::kInteger), mInteger(v ? 1 : 0) {}
    SqlValue(std::string_view v) : mKind(Kind::kText), mText(v) {}
    SqlValue(const std::string& v) : mKind(Kind::kText), mText(v) {}
    SqlValue(const char* v) : mKind(Kind::kText), mText(v) {}

    Kind GetKind() const { return mKind; }
    int64_t GetInteger() const { return mInteger; }
    std::string_view GetText() const { return mText; }

private:
    Kind mKind = Kind::kNull;
    int64_t mInteger = 0;
    std::string_view mText;
};

class Database;

// A row while a statement steps; valid only inside the row callback.
class SqlRow
{
public:
    int ColumnCount() const;
    bool IsNull(int column) const;
    // Empty for NULL.
    std::string_view Text(int column) const;
    std::string String(int column) const { return std::string(Text(column)); }
    int64_t Integer(int column) const;

private:
    friend class Database;
    SqlRow(const Database& db, sqlite3_stmt* statement) : mDb(db), mStatement(statement) {}
    const Database& mDb;
    sqlite3_stmt* mStatement;
};

using SqlRowCallback = std::function<void(const SqlRow&)>;

class Database
{
public:
    // Loads the library, opens (creating) the file and checks it. Throws
    // DatabaseError when the file cannot be opened; a missing library leaves
    // the object unloaded and every statement answers kSqlNotLoaded. A file
    // whose user version is above newestWritableVersion is opened read-only
    // and left exactly as it is.
    // With immutable set the file is only read, as SQLite's "immutable"
    // URI parameter reads it: no journal switch, no side files, so a file in
    // a folder that cannot be written still opens.
    explicit Database(std::string path, const std::string& libraryPath = kSqliteLibrary,
                      int newestWritableVersion = std::numeric_limits<int>::max(), bool immutable = false);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool IsLoaded() const { return mLoaded; }
    bool IsReadOnly() const { return mReadOnly; }
    const std::string& GetPath() const { return mPath; }

    void SetBusyTimeout(int milliseconds);
    // Empties the file in place (another connection may hold it); deletes it
    // with its WAL side files and opens it again only when it is unreadable.
    bool ReCreateDatabase();
    // Drops every table, index, trigger and view, inside the caller's
    // transaction; false when one could not be dropped.
    bool DropAllObjects();
    // Mode 0 passive, 1 full.
    void Checkpoint(int mode);
    // Writes a consistent copy of the file to target, which must not exist.
    bool CopyInto(const std::string& target);
    // True when the open file passed its integrity check at construction
    // (or was recreated because it did not).
    bool WasRecreated() const { return mRecreated; }

    // Runs one statement to its end; each row goes to onRow (may be empty).
    // Busy is retried three times 50 ms apart while no row has been given.
    int Execute(std::string_view sql, std::initializer_list<SqlValue> values = {},
                const SqlRowCallback& onRow = {});
    int Execute(std::string_view sql, const std::vector<SqlValue>& values, const SqlRowCallback& onRow = {});

    // The first column of the last row; nullopt without a row or on failure.
    std::optional<std::string> QueryString(std::string_view sql, std::initializer_list<SqlValue> values = {});
    // 0 without a row; NULL counts as 0.
    int64_t QueryInteger(std::string_view sql, std::initializer_list<SqlValue> values = {});
    // Every non-NULL value of every row, in order.
    std::vector<std::string> QueryStringList(std::string_view sql, std::initializer_list<SqlValue> values = {});

    int64_t LastInsertRowId() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int Changes() const;
    // A transaction (or savepoint) is open on this connection.
    bool IsInTransaction() const;
    // Transactions committed on this connection, autocommitted statements included.
    uint64_t GetCommitCount() const { return mCommits.load(std::memory_order_relaxed); }
    // Number of prepared statements held in the cache.
    size_t CachedStatementCount() const { return mStatements.size(); }
    // The cache keeps at most this many texts; the least recently run goes
    // first (texts built per call, "IN (?,?,...)", would grow it for ever).
    static constexpr size_t kStatementCacheLimit = 128;

    static std::string NotLoadedMessage() { return "sqlite library not loaded"; }

    // The library's entry points (defined in Database.cpp).
    struct Api;

private:
    friend class SqlRow;

    void LoadLibrary(const std::string& libraryPath);
    void OpenDatabase(bool readOnly = false, bool immutable = false);
    // The statements' own functions (search_fold, search_has), on every
    // connection.
    void RegisterFunctions();
    // False when the connection stays open (logged).
    bool CloseDatabase();
    bool CheckIntegrity();
    int Run(sqlite3_stmt* statement, const SqlValue* values, size_t count, const SqlRowCallback& onRow,
            std::string_view sql);
    std::string LastMessage() const;

    std::unique_ptr<Api> mApi;
    SharedLibrary mLibrary;
    sqlite3* mConnection = nullptr;
    std::string mPath;
    int mBusyTimeout = 1000;
    bool mLoaded = false;
    bool mRecreated = false;
    bool mReadOnly = false;
    struct CachedStatement
    {
        sqlite3_stmt* statement = nullptr;
        uint64_t lastUse = 0;
        // Running (a row callback may run another statement): never evicted.
        int running = 0;
    };
    using StatementCache = std::map<std::string, CachedStatement, std::less<>>;
    StatementCache::iterator PrepareCached(std::string_view sql, int& code);
    void EvictLeastRecentStatement();
    int RunCached(StatementCache::iterator entry, const SqlValue* values, size_t count, const SqlRowCallback& onRow,
                  std::string_view sql);

    StatementCache mStatements;
    uint64_t mStatementClock = 0;
    std::atomic<uint64_t> mCommits{0};
};

// One open transaction, or a nested one inside a transaction already open:
// begun when made, kept on Commit, rolled back when released uncommitted.
// A Commit that fails rolls back what the guard began, and nothing of an
// enclosing transaction.
class TransactionGuard
{
public:
    explicit TransactionGuard(Database& db);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;
    int Commit();

private:
    void Undo();

    Database& mDb;
    const bool mOutermost;
    bool mEnded = false;
};

// Log category of the preset database.
inline constexpr const char* kDatabaseLogCategory = "database";
// The multi-part host's product name, as its variation rows carry it, and the
// variation filter that selects its multi presets.
inline constexpr const char* kHostProductName = "Tonehall";
inline constexpr const char* kMultiVariation = "Multi";

// A file's modification time in whole seconds; nullopt when it cannot be read.
std::optional<uint64_t> FileModificationSeconds(const std::string& path);

} // namespace Quarvin::JuceQuarvinLib
