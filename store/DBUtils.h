#pragma once

#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

class DBConnection;

// The client's own database file in Documents ("job.db"): places it, creates the tables
// tb_jobRecommended and functions once per installation, and holds the one shared connection
// through which those tables are read and written.
//
// Threads: the main thread, as the shared connection has no lock of its own; the one-time table
// creation may run on a worker (createTablesInBackground), which every other call waits for.
class DBUtils {
public:
    static constexpr const char* kRecommendedTableFlag = "table_jobRecommended_created";
    static constexpr const char* kFunctionsTableFlag = "table_functions_created";

    static DBUtils& sharedDBUtils();
    // Documents joined with `name`; nothing for a name that is no plain file name.
    static std::optional<std::filesystem::path> dbFilePath(std::string_view name);

    // Sets dbRealPath and, when no file is there yet, copies the package's file of that name
    // (a failed copy is ignored). Nothing for no name or one that is no plain file name.
    // A file that SQLite cannot read, that lacks a table whose flag is set, or one of whose
    // tables (a flagged one, the package's traffic table) lacks a column the client reads, is
    // renamed "<name>.damaged" (never deleted) and copied again from the package; both flags are
    // then cleared so that createTable and createTableFunctions run as on a first start.
    void setupDB(const std::optional<std::string>& name);
    // Creates tb_jobRecommended unless the flag says it was created; the flag is set only when
    // the CREATE succeeded, so a table that already exists keeps it unset.
    void createTable();
    // Creates and fills functions from the package script "functions.sql" in one transaction,
    // unless the flag says it was done. The flag is set only once the filled table committed;
    // any failure rolls everything back, so that the next start tries again. Empty lines of the
    // script are skipped.
    void createTableFunctions();
    // Both creations above, in that order, on a worker: a first start's write-ahead log and its
    // flushes then stay off the main thread. The calls of this class wait until they are done,
    // so that no statement meets a table still being made.
    void createTablesInBackground();
    // Opens the shared connection on dbRealPath unless it is open already; a failed open is not
    // reported (every statement on it then fails).
    void openDB();
    // Nothing before openDB.
    std::shared_ptr<DBConnection> dbo() const;
    void closeDB();
    // Drops tb_jobRecommended through a connection of its own.
    void dropTable();

    const std::filesystem::path& dbRealPath() const { return dbRealPath_; }

    ~DBUtils();

private:
    DBUtils() = default;
    void waitForTables() const;
    void createRecommendedTable();
    void createFunctionsTable();

    std::filesystem::path dbRealPath_;
    std::shared_ptr<DBConnection> dbo_;
    mutable std::mutex tablesMutex_;
    std::shared_future<void> tablesCreated_;
};
