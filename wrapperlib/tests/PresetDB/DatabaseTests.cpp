/*
 * Checks the SQLite wrapper against real files, each test in a temporary folder of its own.
 * Statements go through Execute or the typed queries, which bind values, reuse prepared statements
 * and report failure by a code or an empty result. Transactions go through guards whose scope
 * decides between commit and rollback. The other tests cover the edges of a connection's life: a
 * library that cannot be loaded, a file that is damaged and one that is merely locked.
 */
#include "PresetDB/Database.h"

#include "PresetDbFixture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <string>
#include <vector>

using namespace Quarvin::JuceQuarvinLib;
using TestSupport::ScopedFolder;
namespace fs = std::filesystem;

TEST(DatabaseTests, MissingLibraryLeavesAnUnloadedDatabaseThatAnswersNotLoaded)
{
    ScopedFolder folder("nolib");
    Database db(folder.DatabasePath(), "libsqlite-none.so.0");
    EXPECT_FALSE(db.IsLoaded());
    EXPECT_EQ(db.Execute("SELECT 1"), kSqlNotLoaded);
    EXPECT_FALSE(db.QueryString("SELECT 1").has_value());
    EXPECT_FALSE(fs::exists(folder.DatabasePath()));
}

// SQLite's process-wide state (allocator, page cache) outlives any one
// connection: unloading it under a live one, or at all, loses that memory.
TEST(DatabaseTests, TheLibraryStaysLoadedAfterTheLastDatabaseGoes)
{
    ScopedFolder folder("unload");
    {
        Database db(folder.DatabasePath());
        ASSERT_TRUE(db.IsLoaded());
        ASSERT_EQ(db.Execute("CREATE TABLE t (a INTEGER)"), kSqlOk);
    }
    // RTLD_NOLOAD returns a handle only if the library is already in the process and never loads
    // it, so the check cannot bring about what it tests. A handle found this way adds a reference,
    // which dlclose gives back.
    void* handle = dlopen(kSqliteLibrary, RTLD_LAZY | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr);
    if (handle != nullptr)
        dlclose(handle);
}

TEST(DatabaseTests, OpensInWalModeAndRoundTripsBoundTexts)
{
    ScopedFolder folder("bind");
    Database db(folder.DatabasePath());
    ASSERT_TRUE(db.IsLoaded());
    EXPECT_EQ(db.QueryString("PRAGMA journal_mode").value_or(""), "wal");
    ASSERT_EQ(db.Execute("CREATE TABLE t (name TEXT)"), kSqlOk);
    // Texts that would end or change a statement spliced into SQL text.
    const std::string texts[] = {"O'Brien", "a'); DROP TABLE t; --", std::string("cut\0here", 8), "100%_\\", ""};
    // The explicit length 8 (3 + 1 + 4) keeps the text with a zero byte whole; a plain literal
    // would stop at "cut". Read back in rowid order, the texts must match byte for byte, the empty
    // one included.
    for (const std::string& text : texts)
        ASSERT_EQ(db.Execute("INSERT INTO t (name) VALUES (?)", {text}), kSqlOk);
    std::vector<std::string> stored;
    db.Execute("SELECT name FROM t ORDER BY rowid", {}, [&](const SqlRow& row) { stored.push_back(row.String(0)); });
    EXPECT_EQ(stored, std::vector<std::string>(std::begin(texts), std::end(texts)));
    // One prepared statement serves every run of the same text.
    EXPECT_EQ(db.QueryInteger("SELECT COUNT(*) FROM t WHERE name = ?", {texts[1]}), 1);
    // Counted after the first run has put this SQL text in the cache; the second run differs only
    // in its bound value and so must add nothing.
    const size_t cached = db.CachedStatementCount();
    EXPECT_EQ(db.QueryInteger("SELECT COUNT(*) FROM t WHERE name = ?", {texts[2]}), 1);
    EXPECT_EQ(db.CachedStatementCount(), cached);
}

// Texts built per call ("IN (?,?,...)" for n names) do not grow the cache
// without bound, and a statement whose rows are still being read is never
// the one that goes, however many others its row callback runs.
TEST(DatabaseTests, TheStatementCacheIsBoundedAndKeepsRunningStatements)
{
    ScopedFolder folder("cache");
    Database db(folder.DatabasePath());
    db.Execute("CREATE TABLE t (a INTEGER)");
    db.Execute("INSERT INTO t VALUES (1), (2), (3)");
    std::string placeholders = "?";
    std::vector<SqlValue> values{1};
    for (int n = 1; n <= 300; ++n)
    {
        // Each turn makes a new SQL text, one placeholder at n = 1 and two at n = 2, with the
        // values growing in step so that each placeholder is bound.
        ASSERT_EQ(db.Execute("SELECT COUNT(*) FROM t WHERE a IN (" + placeholders + ")", values), kSqlOk);
        placeholders += ",?";
        values.emplace_back(n + 1);
        ASSERT_LE(db.CachedStatementCount(), Database::kStatementCacheLimit);
    }

    std::vector<int64_t> outer;
    int64_t inner = 0;
    ASSERT_EQ(db.Execute("SELECT a FROM t ORDER BY a", {}, [&](const SqlRow& row) {
        outer.push_back(row.Integer(0));
        // k is part of the SQL text, so each outer row runs ten more distinct statements than the
        // cache may hold, enough to push out the outer one if it were not kept.
        for (size_t k = 0; k < Database::kStatementCacheLimit + 10; ++k)
            inner += db.QueryInteger("SELECT " + std::to_string(k) + " + ?", {row.Integer(0)});
    }), kSqlOk);
    EXPECT_EQ(outer, (std::vector<int64_t>{1, 2, 3}));
    // Each row adds the sum of k from 0 to N - 1, with N the limit plus 10, and its own value N
    // times; the row values 1 + 2 + 3 give the 6 below. With a limit of 10, N would be 20, perRow
    // 190 and the total 3 * 190 + 6 * 20 = 690.
    const int64_t perRow = static_cast<int64_t>((Database::kStatementCacheLimit + 10) *
                                                (Database::kStatementCacheLimit + 9) / 2);
    EXPECT_EQ(inner, 3 * perRow + 6 * static_cast<int64_t>(Database::kStatementCacheLimit + 10));
    EXPECT_LE(db.CachedStatementCount(), Database::kStatementCacheLimit);
}

TEST(DatabaseTests, FailedStatementsReturnTheirCodeAndTypedQueriesStayEmpty)
{
    ScopedFolder folder("fail");
    Database db(folder.DatabasePath());
    EXPECT_EQ(db.Execute("SELECT * FROM missing_table"), kSqlError);
    EXPECT_FALSE(db.QueryString("SELECT * FROM missing_table").has_value());
    EXPECT_EQ(db.QueryInteger("SELECT 1 WHERE 0"), 0);
    db.Execute("CREATE TABLE t (a TEXT, b TEXT)");
    db.Execute("INSERT INTO t VALUES ('x', NULL), ('y', 'z')");
    // The list runs through the columns of each row in turn and leaves NULL out: (x, NULL), (y, z)
    // becomes x, y, z.
    EXPECT_EQ(db.QueryStringList("SELECT a, b FROM t ORDER BY a"), (std::vector<std::string>{"x", "y", "z"}));
}

TEST(DatabaseTests, TransactionGuardRollsBackUnlessCommitted)
{
    ScopedFolder folder("tx");
    Database db(folder.DatabasePath());
    db.Execute("CREATE TABLE t (a INTEGER)");
    {
        TransactionGuard guard(db);
        db.Execute("INSERT INTO t VALUES (1)");
    }
    {
        TransactionGuard guard(db);
        db.Execute("INSERT INTO t VALUES (2)");
        guard.Commit();
    }
    EXPECT_EQ(db.QueryStringList("SELECT a FROM t"), std::vector<std::string>{"2"});
}

// A commit that fails ends the transaction its guard began (nothing stays
// open to be committed later by someone else); inside another transaction a
// guard undoes only its own part.
TEST(DatabaseTests, AGuardUndoesOnlyWhatItBegan)
{
    ScopedFolder folder("txfail");
    Database db(folder.DatabasePath());
    db.Execute("PRAGMA foreign_keys = ON");
    db.Execute("CREATE TABLE parent (id INTEGER PRIMARY KEY)");
    db.Execute("CREATE TABLE child (p INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)");
    db.Execute("CREATE TABLE t (a INTEGER)");
    {
        TransactionGuard guard(db);
        db.Execute("INSERT INTO t VALUES (1)");
        // No parent 42 exists, but the deferred constraint lets the insert pass and fails the
        // commit instead. SQLite leaves the transaction open after such a failure, so the guard
        // has to roll it back itself.
        db.Execute("INSERT INTO child VALUES (42)");
        EXPECT_NE(guard.Commit(), kSqlOk);
        EXPECT_FALSE(db.IsInTransaction());
    }
    EXPECT_EQ(db.QueryInteger("SELECT COUNT(*) FROM t"), 0);
    {
        TransactionGuard outer(db);
        db.Execute("INSERT INTO t VALUES (2)");
        {
            TransactionGuard inner(db);
            db.Execute("INSERT INTO t VALUES (3)");
        }
        EXPECT_TRUE(db.IsInTransaction());
        EXPECT_EQ(outer.Commit(), kSqlOk);
    }
    EXPECT_FALSE(db.IsInTransaction());
    EXPECT_EQ(db.QueryStringList("SELECT a FROM t"), std::vector<std::string>{"2"});
}

TEST(DatabaseTests, DamagedFileIsRecreatedWithItsWalFiles)
{
    ScopedFolder folder("damaged");
    const std::string path = folder.DatabasePath();
    {
        std::ofstream out(path, std::ios::binary);
        out << std::string(8192, 'x');
        std::ofstream(path + "-wal") << "stale";
        std::ofstream(path + "-shm") << "stale";
    }
    Database db(path);
    ASSERT_TRUE(db.IsLoaded());
    EXPECT_TRUE(db.WasRecreated());
    EXPECT_EQ(db.Execute("CREATE TABLE t (a INTEGER)"), kSqlOk);
    // The one entry is t: no table is carried over from the damaged file.
    EXPECT_EQ(db.QueryInteger("SELECT COUNT(*) FROM sqlite_master"), 1);
}

TEST(DatabaseTests, BusyFileIsNotMistakenForADamagedOne)
{
    ScopedFolder folder("busy");
    const std::string path = folder.DatabasePath();
    Database holder(path);
    holder.Execute("CREATE TABLE t (a INTEGER)");
    holder.Execute("INSERT INTO t VALUES (7)");
    holder.Execute("PRAGMA locking_mode = EXCLUSIVE");
    holder.Execute("BEGIN EXCLUSIVE");
    {
        // Opened while the holder has the lock. Recreating the file on a busy answer would destroy
        // the holder's data; the 7 read at the end shows that the row is still there.
        Database second(path);
        second.SetBusyTimeout(10);
        EXPECT_FALSE(second.WasRecreated());
    }
    holder.Execute("COMMIT");
    EXPECT_EQ(holder.QueryInteger("SELECT a FROM t"), 7);
}

