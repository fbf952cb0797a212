#include "tools/sample-service/SampleData.h"

#include "platform/foundation/FileManager.h"
#include "tools/sample-service/PlainSegment.h"

#include <algorithm>
#include <cctype>

namespace sample {

namespace {

std::optional<long long> bound(const fnd::Value& parameter, std::string_view key)
{
    const fnd::Value* value = fnd::member(parameter, key);
    if (!value || value->is_null())
        return std::nullopt;
    auto text = fnd::stringValue(*value);
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    return fnd::intValue(*value);
}

fnd::Value slice(const fnd::Value& array, long long from, long long to)
{
    fnd::Value page = fnd::Value::array();
    long long size = static_cast<long long>(array.size());
    for (long long i = std::max(0LL, from); i < std::min(size, to); ++i)
        page.push_back(array[static_cast<std::size_t>(i)]);
    return page;
}

} // namespace

SampleData::SampleData(std::filesystem::path dir)
    : dir_(std::move(dir))
{
}

std::optional<std::filesystem::path> SampleData::fileFor(std::string_view name) const
{
    while (name.starts_with('/'))
        name.remove_prefix(1);
    while (name.ends_with('/'))
        name.remove_suffix(1);
    if (name.empty())
        return std::nullopt;
    std::filesystem::path path = dir_;
    std::size_t start = 0;
    for (;;) {
        auto end = name.find('/', start);
        auto segment = name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!isPlainSegment(segment))
            return std::nullopt;
        path /= std::string(segment);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    path += ".json";
    return path;
}

std::optional<fnd::Value> SampleData::dataFor(std::string_view name) const
{
    auto path = fileFor(name);
    if (!path)
        return std::nullopt;
    auto text = fnd::FileManager::defaultManager().textContents(*path);
    if (!text)
        return std::nullopt;
    return fnd::parseJson(*text);
}

fnd::Value SampleData::page(const fnd::Value& data, const fnd::Value& parameter)
{
    auto begin = bound(parameter, "beginIndex");
    auto end = bound(parameter, "endIndex");
    if (!begin || !end)
        return data;
    long long from = *begin;
    long long to = *end;
    bool fromZero = from == 0 || (to - from) % 10 == 0;
    if (!fromZero)
        from -= 1;
    if (data.is_array())
        return slice(data, from, to);
    if (!data.is_object())
        return data;
    fnd::Value paged = data;
    for (auto& [key, member] : paged.items()) {
        if (member.is_array())
            member = slice(member, from, to);
    }
    return paged;
}

} // namespace sample
