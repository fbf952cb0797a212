/*
 * Picks the stored answer to a request from the names of the files in the method's folder, and
 * cuts lists to the window a request asks for. bodyFor gets the folder and leaf from fileFor,
 * reads each file name into a Candidate, then tries variants, tables and the plain file in that
 * order; dataFor takes the "data" out of its result. page and expandPlaceholders are static and
 * work only on what they are given. bodyFor does not page, so a caller that wants a window applies
 * page to the data itself. The only state is the folder path, set at construction.
 */
#include "tools/sample-service/SampleData.h"

#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Text.h"
#include "tools/sample-service/DataFile.h"
#include "tools/sample-service/PlainSegment.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

namespace sample {

namespace {

// Takes digits only, as text or number. A missing, null, empty or signed value such as "-1" counts
// as no bound, and page then tries the other name or leaves the data whole.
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

// One data file of a method's folder, read from its name.
struct Candidate {
    // Plain needs nothing of the request, Variant needs all its conditions met, and Table picks an
    // entry by one parameter's text.
    enum class Kind { Plain, Variant, Table };
    std::string file;
    Kind kind = Kind::Plain;
    bool wholeBody = false;
    std::vector<std::pair<std::string, std::string>> conditions; // variants
    std::string tableParameter;                                  // tables
};

// Gives nothing for a file of another method or with a name that fits no form, so such files are
// passed over without an error.
std::optional<Candidate> candidateNamed(const std::string& file, std::string_view leaf)
{
    // The dot belongs to the prefix, so the leaf "indexList" does not take "indexListAll.json".
    std::string prefix = std::string(leaf) + ".";
    if (!fnd::hasPrefix(file, prefix) || !fnd::hasSuffix(file, ".json") || file.size() < prefix.size() + 4)
        return std::nullopt;
    Candidate candidate { file };
    // The prefix already holds the dot of ".json", so the plain name is just four characters
    // longer: 10 + 4 = 14 for "indexList.json".
    if (file.size() == prefix.size() + 4)
        return candidate; // "<leaf>.json"
    // Cuts off the prefix and the five characters of ".json". "indexList.type=1.json" has 21
    // characters, which leaves 21 - 10 - 5 = 6, "type=1".
    auto middle = std::string_view(file).substr(prefix.size(), file.size() - prefix.size() - 5);
    if (middle == "body") {
        candidate.wholeBody = true;
        return candidate;
    }
    // Taken off before the form is decided, so that ".body" does not become part of a parameter
    // name or of the last value.
    if (middle.ends_with(".body")) {
        candidate.wholeBody = true;
        middle.remove_suffix(5);
    }
    // A name that starts with "by-" but holds "=" is read as a variant on a parameter called
    // "by-...".
    if (middle.starts_with("by-") && middle.find('=') == std::string_view::npos) {
        auto name = fnd::percentDecode(middle.substr(3));
        if (!name || name->empty())
            return std::nullopt;
        candidate.kind = Candidate::Kind::Table;
        candidate.tableParameter = std::move(*name);
        return candidate;
    }
    if (middle.find('=') == std::string_view::npos)
        return std::nullopt;
    candidate.kind = Candidate::Kind::Variant;
    // Split before decoding, so a comma or equals sign inside a value can be written as %2C or
    // %3D.
    for (const auto& condition : fnd::split(middle, ",")) {
        // The name may not be empty but the value may: "type=" asks for a parameter that is
        // present with an empty text. One bad condition drops the whole file.
        auto equals = condition.find('=');
        if (equals == 0 || equals == std::string::npos)
            return std::nullopt;
        auto name = fnd::percentDecode(std::string_view(condition).substr(0, equals));
        auto value = fnd::percentDecode(std::string_view(condition).substr(equals + 1));
        if (!name || !value)
            return std::nullopt;
        candidate.conditions.emplace_back(std::move(*name), std::move(*value));
    }
    return candidate;
}

// The parameter's text; nothing when the request does not carry it.
std::optional<std::string> parameterText(const fnd::Value& parameter, const std::string& name)
{
    const fnd::Value* value = fnd::member(parameter, name);
    if (!value || value->is_null())
        return std::nullopt;
    return fnd::stringValue(*value);
}

bool matches(const Candidate& variant, const fnd::Value& parameter)
{
    // An absent parameter gives nothing, which is not equal to any text, not even an empty one.
    return std::all_of(variant.conditions.begin(), variant.conditions.end(), [&](const auto& condition) {
        return parameterText(parameter, condition.first) == condition.second;
    });
}

// Copies the elements from "from" up to but not including "to". The window is clamped to the
// array, so one past the end or turned around gives an empty page.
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

// Slashes at either end are dropped, so "/campusTalk/indexList/" and "campusTalk/indexList" name
// the same file.
std::optional<std::filesystem::path> SampleData::fileFor(std::string_view name) const
{
    while (name.starts_with('/'))
        name.remove_prefix(1);
    while (name.ends_with('/'))
        name.remove_suffix(1);
    if (name.empty())
        return std::nullopt;
    // Built one segment at a time, so that every segment is checked before it is added to the
    // path.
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
    // Appended, not set as an extension, so a dot in the last segment survives: "a.do" becomes
    // "a.do.json", and the stem taken in bodyFor is "a.do" again.
    path += ".json";
    return path;
}

std::optional<fnd::Value> SampleData::bodyFor(std::string_view name, const fnd::Value& parameter,
                                              std::string_view webRoot) const
{
    auto plainFile = fileFor(name);
    if (!plainFile)
        return std::nullopt;
    auto folder = plainFile->parent_path();
    auto leaf = plainFile->stem().string();
    auto read = [&](const std::string& file) -> std::optional<fnd::Value> {
        auto path = fnd::childPath(folder, file);
        return path ? DataFile::read(*path, webRoot) : std::nullopt;
    };
    // Gives both kinds of file the same shape: a data file is wrapped under "data", a whole-body
    // file is passed on and must be an object.
    auto asBody = [](const Candidate& from, fnd::Value value) -> std::optional<fnd::Value> {
        if (!from.wholeBody)
            return fnd::Value { { "data", std::move(value) } };
        if (!value.is_object())
            return std::nullopt;
        return value;
    };

    // Filled completely before use, since the pointers kept below point into this vector and would
    // not survive its growth.
    std::vector<Candidate> candidates;
    for (const auto& file : DataFile::list(folder)) {
        if (auto candidate = candidateNamed(file, leaf))
            candidates.push_back(std::move(*candidate));
    }
    using Kind = Candidate::Kind;

    // Sorted by name already, so the first of the most conditions wins a tie.
    const Candidate* variant = nullptr;
    for (const auto& candidate : candidates) {
        if (candidate.kind == Kind::Variant && matches(candidate, parameter)
            && (!variant || candidate.conditions.size() > variant->conditions.size()))
            variant = &candidate;
    }
    // Once a variant fits, its result is final. If it gives no usable body, the tables and the
    // plain file are not tried.
    if (variant) {
        auto value = read(variant->file);
        return value ? asBody(*variant, std::move(*value)) : std::nullopt;
    }

    // Remembers the first "*" entry while the remaining tables are still searched for the exact
    // text. The value is moved out because its table lives for one pass of the loop only.
    std::optional<std::pair<const Candidate*, fnd::Value>> anyOther;
    for (const auto& candidate : candidates) {
        if (candidate.kind != Kind::Table)
            continue;
        auto table = read(candidate.file);
        if (!table || !table->is_object())
            continue;
        // An absent parameter can only be served by "*", as there is no text to look up.
        auto text = parameterText(parameter, candidate.tableParameter);
        if (text && table->contains(*text))
            return asBody(candidate, std::move((*table)[*text]));
        if (!anyOther && table->contains("*"))
            anyOther.emplace(&candidate, std::move((*table)["*"]));
    }
    if (anyOther)
        return asBody(*anyOther->first, std::move(anyOther->second));

    // The first plain candidate decides. "indexList.body.json" sorts before "indexList.json",
    // which is how the whole body comes first.
    for (const auto& candidate : candidates) {
        if (candidate.kind == Kind::Plain) {
            auto value = read(candidate.file);
            return value ? asBody(candidate, std::move(*value)) : std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<fnd::Value> SampleData::dataFor(std::string_view name, const fnd::Value& parameter,
                                              std::string_view webRoot) const
{
    auto body = bodyFor(name, parameter, webRoot);
    if (!body)
        return std::nullopt;
    // A body without "data" gives a default value, while nothing is kept for a request that no
    // file answers.
    const fnd::Value* data = fnd::member(*body, "data");
    return data ? *data : fnd::Value();
}

// Goes through the text once from left to right. Inserted text is not scanned again, so a brace in
// webRoot is not expanded.
std::string SampleData::expandPlaceholders(std::string_view text, std::string_view webRoot)
{
    std::string expanded;
    expanded.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        auto open = text.find('{', at);
        if (open == std::string_view::npos) {
            expanded += text.substr(at);
            break;
        }
        expanded += text.substr(at, open - at);
        auto rest = text.substr(open);
        if (rest.starts_with("{webRoot}")) {
            expanded += webRoot;
            at = open + 9;
            continue;
        }
        // "{day+N}" or "{day-N}"
        auto close = rest.find('}');
        // In "{day+7}" the sign is at 4, the digit at 5 and the closing brace at 6. The limits on
        // close allow one to five digits, which keeps the number within an int, and they are
        // tested before rest[4] is read.
        if (rest.starts_with("{day") && close != std::string_view::npos && close > 5 && close <= 10
            && (rest[4] == '+' || rest[4] == '-')
            && std::all_of(rest.begin() + 5, rest.begin() + static_cast<std::ptrdiff_t>(close),
                           [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
            int days = std::stoi(std::string(rest.substr(5, close - 5)));
            if (rest[4] == '-')
                days = -days;
            auto day = fnd::Calendar::current().dateByAddingDays(fnd::Date::now(), days);
            expanded += fnd::DateFormatter("yyyy-MM-dd").stringFromDate(day);
            at = open + close + 1;
            continue;
        }
        // Any other brace is copied and the scan goes on right behind it. This keeps JSON's own
        // braces and still finds a placeholder nested inside them.
        expanded += '{';
        at = open + 1;
    }
    return expanded;
}

fnd::Value SampleData::page(const fnd::Value& data, const fnd::Value& parameter)
{
    // "startIndex" is looked at only when "beginIndex" gives no usable number.
    auto begin = bound(parameter, "beginIndex");
    if (!begin)
        begin = bound(parameter, "startIndex");
    auto end = bound(parameter, "endIndex");
    if (!begin || !end)
        return data;
    long long from = *begin;
    long long to = *end;
    // Brings both ways of counting to a start from 0 with the end left out. "21"-"40" spans 19, so
    // the start becomes 20 and elements 20 to 39 are taken; "20"-"40" spans 20 and takes the same
    // ones. A start that is lowered is at least 1, so it cannot go below 0.
    bool fromZero = from == 0 || (to - from) % 10 == 0;
    if (!fromZero)
        from -= 1;
    if (data.is_array())
        return slice(data, from, to);
    if (!data.is_object())
        return data;
    // Works on a copy. Every array directly in the object gets the same window, while other
    // members, such as a count beside the list, and deeper arrays stay whole.
    fnd::Value paged = data;
    for (auto& [key, member] : paged.items()) {
        if (member.is_array())
            member = slice(member, from, to);
    }
    return paged;
}

} // namespace sample
