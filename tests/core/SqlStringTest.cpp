/*
 * Checks the quoting of text for SQL from both ends: by comparing literals with their expected
 * spelling, and by letting SQLite parse them in an in-memory database.
 */
#include "core/SqlString.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(SqlStringTest, QuotesAreDoubledAndTheWholeIsQuoted)
{
    // Two quotes become four, and the enclosing pair makes six. Empty text still yields a pair, so
    // the literal is a valid value.
    const std::pair<const char*, const char*> cases[] = {
        {"", "''"},
        {"O'Brien", "'O''Brien'"},
        {"''", "''''''"},
        {"上海", "'上海'"},
    };
    for (const auto& [text, literal] : cases)
        EXPECT_EQ(sqlString(text), literal) << text;
}

// The literal reads back as the same text, so a quote cannot end it early.
TEST(SqlStringTest, SQLiteReadsTheLiteralBackAsTheText)
{
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    for (const std::string text : {"x'); DROP TABLE t; --", "a''b'", "'"}) {
        const std::string sql = "SELECT " + sqlString(text);
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
        EXPECT_EQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), text);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
        // sqlite3_close refuses to close while a statement is open, so each one is finalized
        // before db goes.
        sqlite3_finalize(statement);
    }
}

} // namespace
