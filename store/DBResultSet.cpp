/*
 * Steps a prepared statement and reads its current row as text. A successful next must come before
 * any column is read; the row flag it sets guards the reads. Lookup by name resolves to an index,
 * remembered across rows, and then takes the same path as lookup by index.
 */
#include "store/DBResultSet.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cctype>

namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        // The casts matter because tolower is undefined for negative values, which a plain char of
        // a non-ASCII byte may have.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

DBResultSet::DBResultSet(std::shared_ptr<SQLite::Database> database, std::unique_ptr<SQLite::Statement> statement)
    : database_(std::move(database))
    , statement_(std::move(statement))
{
}

DBResultSet::DBResultSet(DBResultSet&&) noexcept = default;

DBResultSet::~DBResultSet()
{
    // The statement goes before the connection it was prepared on.
    statement_.reset();
}

bool DBResultSet::next()
{
    if (!statement_)
        return false;
    try {
        onRow_ = statement_->executeStep();
    } catch (const SQLite::Exception&) {
        // A failed step ends the rows like the last one does, and further column reads yield
        // nothing.
        onRow_ = false;
    }
    return onRow_;
}

int DBResultSet::columnCount() const
{
    return statement_ ? statement_->getColumnCount() : 0;
}

int DBResultSet::columnIndex(std::string_view name) const
{
    for (const auto& [text, index] : asked_) {
        // This match is exact, so "jobId" and "JOBID" get an entry each, both with the same index.
        if (text == name)
            return index;
    }
    int found = -1;
    for (int index = 0; index < columnCount() && found < 0; ++index) {
        if (equalIgnoringCase(statement_->getColumnName(index), name))
            found = index;
    }
    // A miss is remembered as -1 too, which spares later rows the scan.
    asked_.emplace_back(std::string(name), found);
    return found;
}

std::optional<std::string> DBResultSet::stringForColumn(std::string_view name) const
{
    const int index = columnIndex(name);
    if (index < 0)
        return std::nullopt;
    return stringForColumnIndex(index);
}

std::optional<std::string> DBResultSet::stringForColumnIndex(int index) const
{
    if (!onRow_ || index < 0 || index >= columnCount())
        return std::nullopt;
    auto column = statement_->getColumn(index);
    if (column.isNull())
        return std::nullopt;
    return column.getString();
}
