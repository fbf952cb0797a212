#include "store/DBResultSet.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cctype>

namespace {

std::string lowered(std::string_view text)
{
    std::string lower(text);
    for (auto& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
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
    if (lowerNames_.empty()) {
        for (int index = 0; index < columnCount(); ++index)
            lowerNames_.push_back(lowered(statement_->getColumnName(index)));
    }
    auto wanted = lowered(name);
    auto found = std::find(lowerNames_.begin(), lowerNames_.end(), wanted);
    if (found == lowerNames_.end())
        return std::nullopt;
    return stringForColumnIndex(static_cast<int>(found - lowerNames_.begin()));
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
