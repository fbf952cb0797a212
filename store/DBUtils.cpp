#include "store/DBUtils.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "store/DBConnection.h"
#include "store/DBResultSet.h"
#include "store/JobRecommended.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kCreateRecommended =
    "create table tb_jobRecommended(userId text, jobId text, entName text, jobName text, location text, "
    "jobType text, readState text, publishTime text, percent text, istutor text, regionCode text, "
    "regionName text, insertDate text, minSalary text, maxSalary text)";
constexpr const char* kCreateFunctions = "create table functions(id text, parentId text, name text, level text)";

bool isBlank(std::string_view text)
{
    return text.find_first_not_of(" \t\r") == std::string_view::npos;
}

// Every non-empty line of `script` as one statement, in order; false at the first failure.
bool runScript(DBConnection& connection, std::string_view script)
{
    std::size_t start = 0;
    while (start <= script.size()) {
        auto end = script.find('\n', start);
        if (end == std::string_view::npos)
            end = script.size();
        auto line = script.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!isBlank(line) && !connection.executeUpdate(line))
            return false;
        start = end + 1;
    }
    return true;
}

// The home screen's mark of a changed profile: it makes the next appearance ask for the
// recommended jobs again, which a rebuilt database needs, as its stored rows are gone.
constexpr const char* kRecommendationsStaleKey = "userInfoIsUpdate";

// The columns the client's statements read of each table of the file. Traffic rows are read by
// position too, so theirs must come first and in this order. A table with a flag is checked once
// its flag says the client made it, and must then be there; the traffic table, which only the
// package makes, is checked when it is there.
struct ReadTable {
    const char* flag;
    const char* name;
    std::vector<std::string_view> columns;
    bool inOrder;
};

const std::vector<ReadTable>& readTables()
{
    // Read on the database's queue, which may still run at exit: never destroyed.
    static const auto& tables = *new std::vector<ReadTable> {
        { DBUtils::kRecommendedTableFlag, "tb_jobRecommended",
          { std::begin(JobRecommended::kPropertyNames), std::end(JobRecommended::kPropertyNames) }, false },
        { DBUtils::kFunctionsTableFlag, "functions", { "id", "parentId", "name", "level" }, false },
        { nullptr, "networkflow",
          { "recordTime", "netType", "upBytes", "downBytes", "carrier", "moduleCode", "ip", "sortTime" }, true },
    };
    return tables;
}

bool sameName(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

// Nothing when there is no such table.
std::optional<std::vector<std::string>> columnsOf(DBConnection& connection, const char* table)
{
    auto rows = connection.executeQuery("select name from pragma_table_info(?) order by cid", { std::string(table) });
    if (!rows)
        return std::nullopt;
    std::vector<std::string> columns;
    while (rows->next())
        columns.push_back(rows->stringForColumnIndex(0).value_or(""));
    if (columns.empty())
        return std::nullopt;
    return columns;
}

bool holdsColumns(const std::vector<std::string>& found, const ReadTable& table)
{
    if (table.inOrder)
        return found.size() >= table.columns.size() &&
               std::equal(table.columns.begin(), table.columns.end(), found.begin(), sameName);
    return std::all_of(table.columns.begin(), table.columns.end(), [&](std::string_view column) {
        return std::any_of(found.begin(), found.end(), [&](const std::string& name) { return sameName(name, column); });
    });
}

// Opens, passes SQLite's quick check, holds every table whose flag says it was created, and
// every table the client reads has the columns it reads.
bool isUsable(const std::filesystem::path& path)
{
    DBConnection connection(path);
    if (!connection.open())
        return false;
    auto check = connection.executeQuery("PRAGMA quick_check");
    if (!check || !check->next() || check->stringForColumnIndex(0) != "ok")
        return false;
    auto& defaults = fnd::UserDefaults::standard();
    for (const auto& table : readTables()) {
        const bool made = table.flag && defaults.boolForKey(table.flag);
        if (table.flag && !made)
            continue;
        auto columns = columnsOf(connection, table.name);
        if (columns ? !holdsColumns(*columns, table) : made)
            return false;
    }
    return true;
}

} // namespace

DBUtils& DBUtils::sharedDBUtils()
{
    // Queued work may still use the connection at exit, so the database is never closed by a
    // destructor running under it: never destroyed.
    static auto* const instance = new DBUtils;
    return *instance;
}

DBUtils::~DBUtils()
{
    closeDB();
}

std::optional<std::filesystem::path> DBUtils::dbFilePath(std::string_view name)
{
    return fnd::childPath(fnd::Sandbox::documents(), name);
}

void DBUtils::setupDB(const std::optional<std::string>& name)
{
    waitForTables();
    if (!name)
        return;
    auto path = dbFilePath(*name);
    if (!path)
        return;
    dbRealPath_ = *path;
    auto& files = fnd::FileManager::defaultManager();
    auto packaged = fnd::childPath(fnd::Bundle::main().path(), *name);
    if (!files.fileExists(dbRealPath_) && packaged)
        files.copyItem(*packaged, dbRealPath_);
    if (!files.fileExists(dbRealPath_) || isUsable(dbRealPath_))
        return;
    // A damaged file, or one that lost a table the flags say exists: keep it beside a new
    // copy and clear the flags, so that the tables are created again as on a first start.
    // The log files of the old one go with it: SQLite would replay them into the new file.
    fnd::setAsideDamaged(dbRealPath_, "database");
    for (const char* suffix : { "-wal", "-shm", "-journal" }) {
        auto companion = dbRealPath_;
        companion += suffix;
        if (files.fileExists(companion))
            fnd::setAsideDamaged(companion, "database log");
    }
    if (packaged)
        files.copyItem(*packaged, dbRealPath_);
    auto& defaults = fnd::UserDefaults::standard();
    defaults.removeObjectForKey(kRecommendedTableFlag);
    defaults.removeObjectForKey(kFunctionsTableFlag);
    defaults.setBool(kRecommendationsStaleKey, true);
    defaults.synchronize();
}

void DBUtils::createTable()
{
    waitForTables();
    createRecommendedTable();
}

void DBUtils::createTableFunctions()
{
    waitForTables();
    createFunctionsTable();
}

void DBUtils::createTablesInBackground()
{
    waitForTables();
    auto done = std::make_shared<std::promise<void>>();
    {
        std::lock_guard lock(tablesMutex_);
        tablesCreated_ = done->get_future().share();
    }
    fnd::DispatchQueue::global().async([this, done] {
        try {
            createRecommendedTable();
            createFunctionsTable();
        } catch (...) {
            // Waiters must not hang on a failure; the flags stay unset and the next start retries.
            done->set_exception(std::current_exception());
            return;
        }
        done->set_value();
    });
}

void DBUtils::waitForTables() const
{
    std::shared_future<void> pending;
    {
        std::lock_guard lock(tablesMutex_);
        pending = tablesCreated_;
    }
    if (pending.valid())
        pending.wait();
}

std::shared_ptr<DBConnection> DBUtils::dbo() const
{
    waitForTables();
    return dbo_;
}

void DBUtils::createRecommendedTable()
{
    auto& defaults = fnd::UserDefaults::standard();
    if (defaults.boolForKey(kRecommendedTableFlag))
        return;
    DBConnection connection(dbRealPath_);
    if (!connection.open())
        return;
    if (connection.executeUpdate(kCreateRecommended)) {
        defaults.setBool(kRecommendedTableFlag, true);
        defaults.synchronize();
    }
    connection.close();
}

void DBUtils::createFunctionsTable()
{
    auto& defaults = fnd::UserDefaults::standard();
    if (defaults.boolForKey(kFunctionsTableFlag))
        return;
    DBConnection connection(dbRealPath_);
    if (!connection.open())
        return;
    if (!connection.beginTransaction())
        return;
    auto scriptPath = fnd::Bundle::main().pathForResource("functions", "sql");
    auto script = scriptPath ? fnd::FileManager::defaultManager().textContents(*scriptPath) : std::nullopt;
    bool filled = script && connection.executeUpdate(kCreateFunctions) && runScript(connection, *script);
    if (!filled || !connection.commit()) {
        connection.rollback();
        return;
    }
    defaults.setBool(kFunctionsTableFlag, true);
    defaults.synchronize();
}

void DBUtils::openDB()
{
    if (dbo_)
        return;
    dbo_ = DBConnection::databaseWithPath(dbRealPath_);
    dbo_->open();
}

void DBUtils::closeDB()
{
    waitForTables();
    if (dbo_)
        dbo_->close();
    dbo_.reset();
}

void DBUtils::dropTable()
{
    waitForTables();
    DBConnection connection(dbRealPath_);
    if (connection.open())
        connection.executeUpdate("DROP TABLE tb_jobRecommended");
}
