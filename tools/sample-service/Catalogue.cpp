#include "tools/sample-service/Catalogue.h"

#include "platform/foundation/FileManager.h"
#include "tools/sample-service/SampleData.h"

#include <algorithm>
#include <cctype>

namespace sample {

namespace {

std::optional<fnd::Value> readJson(const std::filesystem::path& path, std::string_view webRoot)
{
    auto text = fnd::FileManager::defaultManager().textContents(path);
    if (!text)
        return std::nullopt;
    return fnd::parseJson(SampleData::expandPlaceholders(*text, webRoot));
}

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
    auto list = readJson(dir_ / fileOf(kind), webRoot);
    if (list && list->is_object()) {
        // A table by id: its items, without the answer for any other id.
        fnd::Value items = fnd::Value::array();
        for (auto& [id, item] : list->items()) {
            if (id != "*")
                items.push_back(std::move(item));
        }
        return items;
    }
    return list && list->is_array() ? std::move(*list) : fnd::Value::array();
}

bool Catalogue::has(std::string_view kind) const
{
    auto& files = fnd::FileManager::defaultManager();
    return files.fileExists(dir_ / fileOf(kind)) || files.isDirectory(dir_ / kind);
}

fnd::Value Catalogue::find(std::string_view kind, std::string_view idKey, std::string_view id, std::string_view webRoot) const
{
    if (id.empty())
        return nullptr;
    for (auto& item : items(kind, webRoot)) {
        const fnd::Value* value = fnd::member(item, idKey);
        if (value && fnd::stringValue(*value) == id)
            return std::move(item);
    }
    return nullptr;
}

fnd::Value Catalogue::accountSeed(std::string_view userId, std::string_view webRoot) const
{
    if (userId.empty() || !std::all_of(userId.begin(), userId.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return fnd::Value::object();
    auto seed = readJson(dir_ / "accounts" / (std::string(userId) + ".json"), webRoot);
    return seed && seed->is_object() ? std::move(*seed) : fnd::Value::object();
}

} // namespace sample
