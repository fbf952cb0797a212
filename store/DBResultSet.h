#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace SQLite {
class Database;
class Statement;
}

// The rows of one query, stepped one at a time. Keeps its connection's file open while it
// lives. Not thread-safe.
class DBResultSet {
public:
    DBResultSet(std::shared_ptr<SQLite::Database> database, std::unique_ptr<SQLite::Statement> statement);
    DBResultSet(DBResultSet&&) noexcept;
    ~DBResultSet();

    // Moves to the next row; false after the last row or on a failure.
    bool next();
    int columnCount() const;
    // The current row's column as text, the name compared without regard to case; nothing for
    // NULL or a column the result does not have.
    std::optional<std::string> stringForColumn(std::string_view name) const;
    std::optional<std::string> stringForColumnIndex(int index) const;

private:
    std::shared_ptr<SQLite::Database> database_;
    std::unique_ptr<SQLite::Statement> statement_;
    bool onRow_ = false;
    // The index of each name asked so far (-1: no such column): rows are read by the same
    // names over and over, so each is looked up once per statement.
    int columnIndex(std::string_view name) const;
    mutable std::vector<std::pair<std::string, int>> asked_;
};
