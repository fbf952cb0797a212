#include "store/DBResultSet.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cctype>

namespace {

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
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
        onRow_ = false;
    }
    return onRow_;
}

int DBResultSet::columnCount() const
{
    return statement_ ? statement_->getColumnCount() : 0;
}

std::optional<std::string> DBResultSet::stringForColumn(std::string_view name) const
{
    for (int index = 0; index < columnCount(); ++index) {
        if (sameName(statement_->getColumnName(index), name))
            return stringForColumnIndex(index);
    }
    return std::nullopt;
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
