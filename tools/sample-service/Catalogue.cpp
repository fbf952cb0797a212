/*
 * Reads the sample data from JSON files and hands it out as plain lists, single items or account
 * seeds. A kind is first turned into a file path, then read with its placeholders filled in, and
 * both accepted file forms, an array or a table by id, come out as the same array. Nothing is
 * cached here, so a single lookup reads the whole file of its kind.
 */
#include "tools/sample-service/Catalogue.h"

#include "platform/foundation/FileManager.h"
#include "tools/sample-service/DataFile.h"

#include <algorithm>
#include <cctype>

namespace sample {

namespace {

// The dictionaries the client also asks for keep their own files.
std::string fileOf(std::string_view kind)
{
    if (kind == "universities")
        return "../dict/university/list.json";
    if (kind == "majors")
        return "../dict/major/list.json";
    // The articles are the table of their details, one per id.
    if (kind == "articles")
        return "../ent/articleDetail.by-articleId.json";
    return std::string(kind) + ".json";
}

} // namespace

Catalogue::Catalogue(std::filesystem::path dir)
    : dir_(std::move(dir))
{
}

fnd::Value Catalogue::items(std::string_view kind, std::string_view webRoot) const
{
    const auto path = dir_ / fileOf(kind);
    auto list = DataFile::read(path, webRoot);
    if (!list)
        return fnd::Value::array();
    if (list->is_object()) {
        // A table by id: its items, without the answer for any other id.
        fnd::Value items = fnd::Value::array();
        for (auto& [id, item] : list->items()) {
            if (id != "*")
                items.push_back(std::move(item));
        }
        return items;
    }
    if (!list->is_array())
        throw DataFile::Broken { path, "is neither a list of items nor a table of them by id" };
    return std::move(*list);
}

bool Catalogue::has(std::string_view kind) const
{
    auto& files = fnd::FileManager::defaultManager();
    // The folder check is for kinds kept as one file per entry, such as "accounts".
    return files.fileExists(dir_ / fileOf(kind)) || files.isDirectory(dir_ / kind);
}

fnd::Value Catalogue::find(std::string_view kind, std::string_view idKey, std::string_view id, std::string_view webRoot) const
{
    if (id.empty())
        return nullptr;
    for (auto& item : items(kind, webRoot)) {
        // Ids are compared as text, so a numeric 17 in the file matches "17".
        const fnd::Value* value = fnd::member(item, idKey);
        if (value && fnd::stringValue(*value) == id)
            return std::move(item);
    }
    return nullptr;
}

fnd::Value Catalogue::accountSeed(std::string_view userId, std::string_view webRoot) const
{
    // The id becomes part of a path, so only digits are let through: "../jobs" gives an empty seed
    // and no file is touched. The cast is needed because std::isdigit is undefined for negative
    // char values.
    if (userId.empty() || !std::all_of(userId.begin(), userId.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return fnd::Value::object();
    auto seed = DataFile::read(dir_ / "accounts" / (std::string(userId) + ".json"), webRoot);
    return seed && seed->is_object() ? std::move(*seed) : fnd::Value::object();
}

} // namespace sample
