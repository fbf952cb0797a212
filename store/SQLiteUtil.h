#pragma once

#include "store/NetWorkForFlow.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace fnd {
class DispatchQueue;
}

// The current row of a query run by SQLiteUtil; valid only inside the row decoder.
class SQLiteRow {
public:
    explicit SQLiteRow(sqlite3_stmt* statement)
        : statement_(statement)
    {
    }
    int columnCount() const;
    // Nothing for NULL or a column out of range.
    std::optional<std::string> text(int column) const;

private:
    sqlite3_stmt* statement_;
};

// Which traffic rows one upload covers: those recorded before `recordTimeBefore` (the start of
// the local hour in which the upload began, "yyyy-MM-dd HH:mm:ss") that were already stored
// when it began (row id up to `lastRowId`). The grouped read and the delete after a successful
// upload take the same cut-off, so the delete removes exactly the rows that were read.
struct FlowCutOff {
    std::string recordTimeBefore;
    std::int64_t lastRowId = 0;
};

// The connection to Documents "job.db" through which the traffic table networkflow is read and
// written. Every statement, and the open and close, run one at a time on the serial queue
// "SQLQUEUE"; the caller waits for the result. Every statement takes its values as bound
// arguments. Safe from any thread except the queue's own.
class SQLiteUtil {
public:
    using Argument = std::optional<std::string>; // nothing binds NULL
    using Arguments = std::vector<Argument>;
    using RowDecoder = std::function<void(const SQLiteRow&)>;

    static SQLiteUtil& sharedInstance();

    // Opens Documents "job.db", creating an empty file when there is none. An open connection
    // to the same file is kept, one to another file (another sandbox) closed first. True when
    // a connection is open afterwards.
    bool openDataBase();
    void closeDataBase();

    // The new row's id, or -1 on failure or without a connection.
    int insert(std::string_view sql, const Arguments& arguments = {});
    // 1 on success, -1 on failure or without a connection.
    int exec(std::string_view sql, const Arguments& arguments = {});
    // Calls `decode` for every row. False without a connection; true with no rows when the
    // statement cannot be prepared or stops with an error.
    bool forEachRow(std::string_view sql, const Arguments& arguments, const RowDecoder& decode);
    // The decoded rows, skipping those the decoder gives nothing for. Nothing without a
    // connection; an empty list when the statement fails.
    template <class T>
    std::optional<std::vector<T>> query(std::string_view sql, const Arguments& arguments,
                                        const std::function<std::optional<T>(const SQLiteRow&)>& decode)
    {
        std::vector<T> list;
        bool ran = forEachRow(sql, arguments, [&](const SQLiteRow& row) {
            if (auto value = decode(row))
                list.push_back(std::move(*value));
        });
        if (!ran)
            return std::nullopt;
        return list;
    }

    static std::string chr2Str(const std::optional<std::string>& text) { return text.value_or(std::string()); }

    // The new row's id, or -1.
    int insertToNetworkFlowTable(const NetWorkForFlow& flow);
    // Opens the current sandbox's "job.db" when needed and inserts the row, on the queue; the
    // caller does not wait. `complete`, when given, finishes the row on the queue first (work
    // the caller need not wait for either). Rows are gathered for a moment and written together:
    // every other use of the connection, and the end of the process's workers, writes them first.
    void insertToNetworkFlowTableLater(NetWorkForFlow flow, std::function<void(NetWorkForFlow&)> complete = {});
    // The cut-off of an upload beginning now.
    std::optional<FlowCutOff> currentCutOff();
    // One record per network type, hour and carrier of the rows the cut-off covers: the sums
    // (uploadTotal, downloadTotal), the earliest recordTime, netType and carrier (NULL read
    // as ""). Nothing when there are no such rows or no connection.
    std::optional<std::vector<NetWorkForFlow>> getNetworkFlowGroupBy(const FlowCutOff& cutOff);
    // 1 on success, -1 on failure.
    int deleteNetworkFlow(const FlowCutOff& cutOff);

    // Every row (all eight columns); nothing when there are none.
    std::optional<std::vector<NetWorkForFlow>> getNetworkFlow();
    // One row per hour bucket; nothing when there are none.
    std::optional<std::vector<NetWorkForFlow>> getNetworkFlowGroupByRecordTime();
    // The sums of one network type as uploadTotal and downloadTotal; nothing when there are
    // none.
    std::optional<std::vector<NetWorkForFlow>> getNetworkFlowWithType(const std::string& netType);

    ~SQLiteUtil();

private:
    SQLiteUtil();
    // REQUIRES: on the queue.
    void closeOnQueue();
    bool openOnQueue(const std::filesystem::path& path);
    int runOnQueue(std::string_view sql, const Arguments& arguments, bool wantsRowId);
    void insertFlowOnQueue(const NetWorkForFlow& flow);
    // Writes the gathered rows, once the moment has passed or someone needs the queue.
    void writeGatheredFlowsOnQueue();
    // Cuts the gathering short; called before every other use of the queue.
    void hurryGatheredFlows();
    // Documents "job.db" of the current sandbox, made anew only when the sandbox changes.
    std::shared_ptr<const std::filesystem::path> currentDatabasePath();

    std::shared_ptr<fnd::DispatchQueue> queue_;
    // Touched only on the queue.
    sqlite3* database_ = nullptr;
    std::filesystem::path openPath_;
    // The traffic row's insert, prepared once per connection: every exchange stores one.
    sqlite3_stmt* insertFlow_ = nullptr;

    struct GatheredFlow {
        std::shared_ptr<const std::filesystem::path> path;
        NetWorkForFlow flow;
        std::function<void(NetWorkForFlow&)> complete;
    };
    std::mutex gatheredMutex_;
    std::condition_variable gatheredHurry_;
    std::vector<GatheredFlow> gathered_;
    bool writeQueued_ = false;
    bool writeNow_ = false;

    std::mutex pathMutex_;
    std::uint64_t pathGeneration_ = 0;
    std::shared_ptr<const std::filesystem::path> databasePath_;
};
