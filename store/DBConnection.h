#pragma once

#include "store/DBResultSet.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace SQLite {
class Database;
}

// One connection to an SQLite file: statements with bound text arguments, results as values.
// A failed open leaves the connection closed; every statement on a closed connection fails.
// Not thread-safe: a connection is used by one thread at a time.
class DBConnection {
public:
    // Nothing binds NULL.
    using Argument = std::optional<std::string>;
    using Arguments = std::vector<Argument>;

    // Waits this long for another connection's write lock before a statement fails.
    static constexpr int kBusyTimeoutMilliseconds = 5000;

    static std::shared_ptr<DBConnection> databaseWithPath(std::filesystem::path path);
    explicit DBConnection(std::filesystem::path path);
    ~DBConnection();
    DBConnection(const DBConnection&) = delete;
    DBConnection& operator=(const DBConnection&) = delete;

    // Creates the file when it is missing. True when the connection is open afterwards.
    bool open();
    void close();
    bool isOpen() const;
    const std::filesystem::path& path() const { return path_; }

    // Runs the first statement of `sql`. False on any failure, also for a statement that
    // returns rows.
    bool executeUpdate(std::string_view sql, const Arguments& arguments = {});
    // Nothing when the connection is closed or the statement cannot be prepared or bound.
    std::optional<DBResultSet> executeQuery(std::string_view sql, const Arguments& arguments = {});

    bool beginTransaction();
    bool commit();
    bool rollback();

    // SQLite's message of the last failure on this connection; "" when none.
    const std::string& lastErrorMessage() const { return lastError_; }

private:
    std::filesystem::path path_;
    std::shared_ptr<SQLite::Database> database_;
    std::string lastError_;
};
