/*
 * Runs SQL on one connection from a serial queue and batches traffic rows into shared
 * transactions. Blocking calls reach SQLite through runOnQueue or forEachRow, while
 * insertToNetworkFlowTableLater puts rows in a mutex-guarded list that writeGatheredFlowsOnQueue
 * empties. Blocking calls first hurry that list, so a write queued ahead of them stops waiting and
 * lands before their own statement. A connection must already be open for blocking statements;
 * only the gathered write opens one for itself. An upload takes one cut-off, reads the grouped
 * rows with it and later deletes with the same one.
 */
#include "store/SQLiteUtil.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Sandbox.h"
#include "store/NetworkFlow.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>

namespace {

constexpr int kBusyTimeoutMilliseconds = 5000;
// How long traffic rows are gathered before they are written together, and how many at most.
constexpr auto kGatheringTime = std::chrono::milliseconds(5);
// Reaching this count only ends the wait early; rows arriving before the queue takes the list
// still join the batch.
constexpr std::size_t kMostGatheredFlows = 256;

constexpr const char* kInsertFlow =
    "INSERT INTO networkflow (recordTime, netType, upBytes,downBytes,carrier,moduleCode,ip,sortTime) "
    "VALUES(?,?,?,?,?,?,?,?)";
// Times compare as text, which follows time order because the fixed-width fields run from year to
// second. getNetworkFlowGroupBy reads these columns by position.
constexpr const char* kGroupedFlow =
    "select count(*),sum(upbytes),sum(downbytes),min(recordtime),nettype,sorttime,carrier from networkflow "
    "where recordtime < ? and rowid <= ? group by nettype,sorttime,carrier";
// The condition must stay identical to the one in kGroupedFlow, or rows would be deleted that were
// never summed.
constexpr const char* kDeleteFlow = "DELETE FROM networkflow where recordtime < ? and rowid <= ?";

// Binds `arguments` to the statement's placeholders; false when their counts differ.
bool bindAll(sqlite3_stmt* statement, const SQLiteUtil::Arguments& arguments)
{
    // SQLite treats an unbound placeholder as NULL, so a missing argument would otherwise pass
    // silently.
    if (sqlite3_bind_parameter_count(statement) != static_cast<int>(arguments.size()))
        return false;
    int index = 1;
    for (const auto& argument : arguments) {
        // SQLITE_TRANSIENT makes SQLite copy the text; insertFlowOnQueue needs this, as its
        // temporary arguments are gone before the statement is stepped.
        int result = argument ? sqlite3_bind_text(statement, index, argument->data(),
                                                  static_cast<int>(argument->size()), SQLITE_TRANSIENT)
                              : sqlite3_bind_null(statement, index);
        if (result != SQLITE_OK)
            return false;
        ++index;
    }
    return true;
}

sqlite3_stmt* prepareStatement(sqlite3* database, std::string_view sql)
{
    sqlite3_stmt* statement = nullptr;
    // The length is passed because a string_view need not end in a zero byte.
    if (sqlite3_prepare_v2(database, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

// Folds an empty list into nothing, so callers of the getters cannot tell "no rows" from "no
// connection".
std::optional<std::vector<NetWorkForFlow>> nothingWhenEmpty(std::optional<std::vector<NetWorkForFlow>> rows)
{
    if (!rows || rows->empty())
        return std::nullopt;
    return rows;
}

// A whole row of networkflow, read by position.
std::optional<NetWorkForFlow> decodeRow(const SQLiteRow& row)
{
    NetWorkForFlow flow;
    flow.setRecordTime(row.text(0));
    flow.setNetType(row.text(1));
    flow.setUpBytes(row.text(2));
    flow.setDownBytes(row.text(3));
    flow.setCarrier(row.text(4));
    flow.setModuleCode(row.text(5));
    flow.setIp(row.text(6));
    flow.setSortTime(row.text(7));
    return flow;
}

} // namespace

int SQLiteRow::columnCount() const
{
    return sqlite3_column_count(statement_);
}

std::optional<std::string> SQLiteRow::text(int column) const
{
    if (column < 0 || column >= columnCount() || sqlite3_column_type(statement_, column) == SQLITE_NULL)
        return std::nullopt;
    // The text is fetched before its size, since the fetch may convert the value and the size must
    // describe the converted bytes.
    const auto* bytes = sqlite3_column_text(statement_, column);
    int size = sqlite3_column_bytes(statement_, column);
    if (!bytes)
        return std::string();
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

SQLiteUtil& SQLiteUtil::sharedInstance()
{
    // Never destroyed: workers the process does not wait for (the traffic upload) may still use
    // it while the process exits.
    static SQLiteUtil* const instance = new SQLiteUtil;
    return *instance;
}

SQLiteUtil::SQLiteUtil()
    : queue_(fnd::DispatchQueue::createSerial("SQLQUEUE"))
{
}

SQLiteUtil::~SQLiteUtil()
{
    hurryGatheredFlows();
    // Besides closing, this waits for a gathered write already queued, which uses this object's
    // members.
    queue_->sync([this] { closeOnQueue(); });
}

bool SQLiteUtil::openDataBase()
{
    bool open = false;
    hurryGatheredFlows();
    queue_->sync([&] { open = openOnQueue(fnd::Sandbox::documents() / "job.db"); });
    return open;
}

bool SQLiteUtil::openOnQueue(const std::filesystem::path& path)
{
    if (database_ && openPath_ == path)
        return true;
    // The old connection goes before the new one is tried, so a failed open leaves none at all.
    closeOnQueue();
    sqlite3* database = nullptr;
    int result = sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it must still be closed.
        sqlite3_close(database);
        return false;
    }
    sqlite3_busy_timeout(database, kBusyTimeoutMilliseconds);
    // A traffic row is worth less than the wait for the disk on every exchange: with a
    // write-ahead log a commit is not flushed at once (a crash may lose the last rows, never
    // corrupt the file), and readers and the other connection's writer do not block it.
    sqlite3_exec(database, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    database_ = database;
    openPath_ = path;
    return true;
}

void SQLiteUtil::closeDataBase()
{
    hurryGatheredFlows();
    queue_->sync([this] { closeOnQueue(); });
}

void SQLiteUtil::closeOnQueue()
{
    // The kept insert belongs to this connection and has to be finalized first: sqlite3_close
    // refuses to close while a statement is outstanding.
    sqlite3_finalize(insertFlow_);
    insertFlow_ = nullptr;
    if (database_)
        sqlite3_close(database_);
    database_ = nullptr;
    openPath_.clear();
}

int SQLiteUtil::runOnQueue(std::string_view sql, const Arguments& arguments, bool wantsRowId)
{
    if (!database_)
        return -1;
    sqlite3_stmt* statement = prepareStatement(database_, sql);
    if (!statement)
        return -1;
    int result = -1;
    // Only SQLITE_DONE counts as success, so a statement that returns a row yields -1. The row id
    // is read in the same queue block, before another insert on this connection can change it.
    if (bindAll(statement, arguments) && sqlite3_step(statement) == SQLITE_DONE)
        result = wantsRowId ? static_cast<int>(sqlite3_last_insert_rowid(database_)) : 1;
    sqlite3_finalize(statement);
    return result;
}

int SQLiteUtil::insert(std::string_view sql, const Arguments& arguments)
{
    int result = -1;
    hurryGatheredFlows();
    queue_->sync([&] { result = runOnQueue(sql, arguments, true); });
    return result;
}

int SQLiteUtil::exec(std::string_view sql, const Arguments& arguments)
{
    int result = -1;
    hurryGatheredFlows();
    queue_->sync([&] { result = runOnQueue(sql, arguments, false); });
    return result;
}

bool SQLiteUtil::forEachRow(std::string_view sql, const Arguments& arguments, const RowDecoder& decode)
{
    bool connected = false;
    hurryGatheredFlows();
    queue_->sync([&] {
        if (!database_)
            return;
        // Set before preparing, so a bad statement still reports a connection, just without rows.
        connected = true;
        sqlite3_stmt* statement = prepareStatement(database_, sql);
        if (!statement)
            return;
        if (bindAll(statement, arguments)) {
            SQLiteRow row(statement);
            // The decoder runs on the queue while the caller is blocked, so it may fill the
            // caller's locals by reference. It must not call back into this class's blocking
            // methods, which would wait for the queue they occupy.
            while (sqlite3_step(statement) == SQLITE_ROW)
                decode(row);
        }
        sqlite3_finalize(statement);
    });
    return connected;
}

namespace {

SQLiteUtil::Arguments flowArguments(const NetWorkForFlow& flow)
{
    // The order must match the column list in kInsertFlow, because values are bound by position.
    return { flow.recordTime(), flow.netType(), flow.upBytes(), flow.downBytes(), flow.carrier(),
             flow.moduleCode(), flow.ip(), flow.sortTime() };
}

} // namespace

int SQLiteUtil::insertToNetworkFlowTable(const NetWorkForFlow& flow)
{
    return insert(kInsertFlow, flowArguments(flow));
}

std::shared_ptr<const std::filesystem::path> SQLiteUtil::currentDatabasePath()
{
    // The generation first: a path read across a change is filed under the generation before
    // it, and so made again at the next call.
    const auto generation = fnd::Sandbox::generation();
    std::lock_guard lock(pathMutex_);
    // While the generation holds, calls share one path object, which lets the gathered write
    // recognise the same file by comparing pointers.
    if (!databasePath_ || pathGeneration_ != generation) {
        databasePath_ = std::make_shared<const std::filesystem::path>(fnd::Sandbox::documents() / "job.db");
        pathGeneration_ = generation;
    }
    return databasePath_;
}

void SQLiteUtil::insertFlowOnQueue(const NetWorkForFlow& flow)
{
    // Needs an open connection. A failed prepare leaves the pointer null, so the next row tries
    // again.
    if (!insertFlow_)
        sqlite3_prepare_v3(database_, kInsertFlow, -1, SQLITE_PREPARE_PERSISTENT, &insertFlow_, nullptr);
    if (!insertFlow_)
        return;
    if (bindAll(insertFlow_, flowArguments(flow)))
        sqlite3_step(insertFlow_);
    // A stepped statement refuses new bindings until it is reset; the reset keeps the old ones, so
    // they are cleared separately to release the copied text.
    sqlite3_reset(insertFlow_);
    sqlite3_clear_bindings(insertFlow_);
}

void SQLiteUtil::insertToNetworkFlowTableLater(NetWorkForFlow flow, std::function<void(NetWorkForFlow&)> complete)
{
    // The file is named now: by the time the queue runs, the sandbox may be another one.
    GatheredFlow gathered { currentDatabasePath(), std::move(flow), std::move(complete) };
    bool queueWrite = false;
    {
        std::lock_guard lock(gatheredMutex_);
        gathered_.push_back(std::move(gathered));
        // Only the first row after a drain queues a write. Of three rows arriving within the
        // gathering time, the first queues it and the other two just join the list.
        queueWrite = !writeQueued_;
        writeQueued_ = true;
        if (gathered_.size() >= kMostGatheredFlows) {
            writeNow_ = true;
            gatheredHurry_.notify_all();
        }
    }
    // One write for every row gathered meanwhile: an exchange neither wakes the queue nor
    // commits a transaction of its own.
    if (queueWrite)
        queue_->async([this] { writeGatheredFlowsOnQueue(); });
}

void SQLiteUtil::hurryGatheredFlows()
{
    std::lock_guard lock(gatheredMutex_);
    // Without a queued write the flag must stay down, or it would linger and cut short the
    // gathering of the next batch.
    if (writeQueued_) {
        writeNow_ = true;
        gatheredHurry_.notify_all();
    }
}

void SQLiteUtil::writeGatheredFlowsOnQueue()
{
    std::vector<GatheredFlow> flows;
    {
        std::unique_lock lock(gatheredMutex_);
        // The lock is released while waiting, so more rows can be added; if the flag is already
        // up, the wait ends at once.
        gatheredHurry_.wait_for(lock, kGatheringTime, [this] { return writeNow_; });
        flows.swap(gathered_);
        // Cleared under the same lock as the swap: a row added afterwards sees no queued write and
        // queues its own, so none is stranded.
        writeQueued_ = false;
        writeNow_ = false;
    }
    // Points into a path owned by the batch, and is null whenever this function has no transaction
    // open.
    const std::filesystem::path* inTransaction = nullptr;
    auto commit = [&] {
        // SQLite may already have rolled back by itself after a serious error, which the
        // autocommit check detects. A failed COMMIT is rolled back so that a later BEGIN can
        // succeed.
        if (inTransaction && database_ && !sqlite3_get_autocommit(database_)
            && sqlite3_exec(database_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(database_, "ROLLBACK", nullptr, nullptr, nullptr);
        inTransaction = nullptr;
    };
    for (auto& gathered : flows) {
        if (gathered.complete)
            gathered.complete(gathered.flow);
        // For rows bound for files A, A, B this opens A and begins once, inserts two rows,
        // commits, then opens B and begins again; the last commit is after the loop.
        if (inTransaction != gathered.path.get() && (!inTransaction || *inTransaction != *gathered.path)) {
            // The commit has to precede openOnQueue, which may close the connection holding the
            // transaction.
            commit();
            if (!openOnQueue(*gathered.path))
                continue;
            // If BEGIN fails, the pointer stays null: this row is still inserted, and the next row
            // tries BEGIN again.
            if (sqlite3_exec(database_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK)
                inTransaction = gathered.path.get();
        }
        insertFlowOnQueue(gathered.flow);
    }
    commit();
}

std::optional<FlowCutOff> SQLiteUtil::currentCutOff()
{
    FlowCutOff cutOff;
    // At 14:37 the cut-off is 14:00:00, so a row from 13:59:59 is covered and one from 14:00:00
    // waits for a later upload.
    cutOff.recordTimeBefore = NetworkFlow::dateConvertNSStringWithSort(fnd::Date::now()) + ":00:00";
    bool read = false;
    bool ran = forEachRow("select max(rowid) from networkflow", {}, [&](const SQLiteRow& row) {
        read = true;
        // An empty table still gives one row holding NULL, which becomes 0. A failed statement
        // gives no row, and so no cut-off.
        cutOff.lastRowId = std::strtoll(row.text(0).value_or("0").c_str(), nullptr, 10);
    });
    if (!ran || !read)
        return std::nullopt;
    return cutOff;
}

std::optional<std::vector<NetWorkForFlow>> SQLiteUtil::getNetworkFlowGroupBy(const FlowCutOff& cutOff)
{
    std::function<std::optional<NetWorkForFlow>(const SQLiteRow&)> decode = [](const SQLiteRow& row) {
        NetWorkForFlow flow;
        flow.setRecordTime(chr2Str(row.text(3)));
        flow.setNetType(chr2Str(row.text(4)));
        flow.setUploadTotal(chr2Str(row.text(1)));
        flow.setDownloadTotal(chr2Str(row.text(2)));
        flow.setCarrier(chr2Str(row.text(6)));
        return std::optional<NetWorkForFlow>(std::move(flow));
    };
    return nothingWhenEmpty(
        query(kGroupedFlow, { cutOff.recordTimeBefore, std::to_string(cutOff.lastRowId) }, decode));
}

int SQLiteUtil::deleteNetworkFlow(const FlowCutOff& cutOff)
{
    // Success means the statement ran, even if no row matched.
    return exec(kDeleteFlow, { cutOff.recordTimeBefore, std::to_string(cutOff.lastRowId) });
}

std::optional<std::vector<NetWorkForFlow>> SQLiteUtil::getNetworkFlow()
{
    return nothingWhenEmpty(query<NetWorkForFlow>("SELECT * FROM networkflow", {}, decodeRow));
}

std::optional<std::vector<NetWorkForFlow>> SQLiteUtil::getNetworkFlowGroupByRecordTime()
{
    // Columns outside the grouping come from one row of each group, not from a sum.
    return nothingWhenEmpty(query<NetWorkForFlow>("select * from networkflow group by sortTime", {}, decodeRow));
}

std::optional<std::vector<NetWorkForFlow>> SQLiteUtil::getNetworkFlowWithType(const std::string& netType)
{
    std::function<std::optional<NetWorkForFlow>(const SQLiteRow&)> decode = [](const SQLiteRow& row) {
        NetWorkForFlow flow;
        flow.setUploadTotal(row.text(0));
        flow.setDownloadTotal(row.text(1));
        return std::optional<NetWorkForFlow>(std::move(flow));
    };
    // Without GROUP BY there is one result row even when nothing matches; both sums are then NULL.
    return nothingWhenEmpty(query(
        "select sum(upBytes) as 'uploadTotal', sum(downBytes) as 'downloadTotal' from networkflow where netType = ?",
        { netType }, decode));
}
