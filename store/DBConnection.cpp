/*
 * Wraps one SQLite handle so that callers see return values and a stored message instead of
 * exceptions. Updates and queries both go through prepare, which binds the arguments; an update
 * runs at once, while a query hands its statement to a DBResultSet that steps it later. The handle
 * is shared with those result sets, and its presence is what marks the connection as open.
 */
#include "store/DBConnection.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

namespace {

// A statement whose placeholders take `arguments` in order; throws SQLite::Exception.
std::unique_ptr<SQLite::Statement> prepare(const SQLite::Database& database, std::string_view sql,
                                           const DBConnection::Arguments& arguments)
{
    auto statement = std::make_unique<SQLite::Statement>(database, std::string(sql));
    // SQLite treats an unbound placeholder as NULL, so without this check a short argument list
    // would run and quietly store or compare NULL.
    if (static_cast<std::size_t>(statement->getBindParameterCount()) != arguments.size())
        throw SQLite::Exception("the statement takes another number of arguments");
    // SQLite numbers placeholders from 1: the first argument goes to index 1, the second to 2.
    int index = 1;
    for (const auto& argument : arguments) {
        // An empty optional takes the bind overload without a value, which sets NULL; an empty
        // string stays an empty text.
        if (argument)
            statement->bind(index, *argument);
        else
            statement->bind(index);
        ++index;
    }
    return statement;
}

} // namespace

std::shared_ptr<DBConnection> DBConnection::databaseWithPath(std::filesystem::path path)
{
    return std::make_shared<DBConnection>(std::move(path));
}

DBConnection::DBConnection(std::filesystem::path path)
    : path_(std::move(path))
{
}

DBConnection::~DBConnection() = default;

bool DBConnection::open()
{
    if (database_)
        return true;
    try {
        database_ = std::make_shared<SQLite::Database>(path_, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                                                       kBusyTimeoutMilliseconds);
        // The packaged file keeps a write-ahead log, where this setting leaves a commit
        // unflushed: a crash may lose the last one, never corrupt the file, and a table lost so
        // is found missing and made again at the next start.
        database_->exec("PRAGMA synchronous=NORMAL");
        lastError_.clear();
        return true;
    } catch (const SQLite::Exception& error) {
        lastError_ = error.what();
        return false;
    }
}

void DBConnection::close()
{
    // Gives up this object's share of the handle. A DBResultSet still alive holds another, so the
    // file closes when the last of them is gone.
    database_.reset();
}

bool DBConnection::isOpen() const
{
    return database_ != nullptr;
}

bool DBConnection::executeUpdate(std::string_view sql, const Arguments& arguments)
{
    if (!database_) {
        lastError_ = "the database is not open";
        return false;
    }
    try {
        prepare(*database_, sql, arguments)->exec();
        lastError_.clear();
        return true;
    } catch (const SQLite::Exception& error) {
        lastError_ = error.what();
        return false;
    }
}

std::optional<DBResultSet> DBConnection::executeQuery(std::string_view sql, const Arguments& arguments)
{
    if (!database_) {
        lastError_ = "the database is not open";
        return std::nullopt;
    }
    try {
        auto statement = prepare(*database_, sql, arguments);
        lastError_.clear();
        // No row has been read yet: the first step happens in DBResultSet::next, outside this try
        // block.
        return DBResultSet(database_, std::move(statement));
    } catch (const SQLite::Exception& error) {
        lastError_ = error.what();
        return std::nullopt;
    }
}

bool DBConnection::beginTransaction()
{
    // Runs as an ordinary update, so a closed connection gives false with a message. SQLite does
    // not nest BEGIN: a second one before commit or rollback fails.
    return executeUpdate("BEGIN TRANSACTION");
}

bool DBConnection::commit()
{
    return executeUpdate("COMMIT TRANSACTION");
}

bool DBConnection::rollback()
{
    return executeUpdate("ROLLBACK TRANSACTION");
}
