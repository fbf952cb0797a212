#include "platform/foundation/PropertyList.h"

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace fnd {

namespace {

constexpr double kSecondsFrom1970To2001 = 978307200.0;
constexpr int kMaxDepth = 512;
constexpr const char* kUidKey = "CF$UID";

struct PlistDeleter {
    void operator()(void* node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

bool toValue(plist_t node, Value& out, int depth);

bool dictToValue(plist_t node, Value& out, int depth)
{
    out = Value::object();
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(node, &iter);
    if (!iter)
        return false;
    bool ok = true;
    for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iter, &key, &item);
        if (!item) {
            std::free(key);
            break;
        }
        std::string name = key ? key : "";
        std::free(key);
        Value child;
        if (!toValue(item, child, depth + 1)) {
            ok = false;
            break;
        }
        out[name] = std::move(child);
    }
    std::free(iter);
    return ok;
}

bool toValue(plist_t node, Value& out, int depth)
{
    if (depth > kMaxDepth)
        return false;
    switch (plist_get_node_type(node)) {
    case PLIST_DICT:
        return dictToValue(node, out, depth);
    case PLIST_ARRAY: {
        out = Value::array();
        uint32_t count = plist_array_get_size(node);
        for (uint32_t i = 0; i < count; ++i) {
            Value child;
            if (!toValue(plist_array_get_item(node, i), child, depth + 1))
                return false;
            out.push_back(std::move(child));
        }
        return true;
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        out = text ? std::string(text, length) : std::string();
        return true;
    }
    case PLIST_BOOLEAN: {
        uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        out = flag != 0;
        return true;
    }
    case PLIST_UINT: {
        // This libplist keeps every integer in 64 bits; negative ones are two's complement.
        uint64_t number = 0;
        plist_get_uint_val(node, &number);
        out = static_cast<std::int64_t>(number);
        return true;
    }
    case PLIST_REAL: {
        double number = 0;
        plist_get_real_val(node, &number);
        out = number;
        return true;
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* data = plist_get_data_ptr(node, &length);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
        out = makeData(data ? Bytes(bytes, bytes + length) : Bytes());
        return true;
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        out = makeDate(seconds + microseconds / 1e6 + kSecondsFrom1970To2001);
        return true;
    }
    case PLIST_UID: {
        uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        out = Value::object();
        out[kUidKey] = uid;
        return true;
    }
    default:
        return false;
    }
}

bool isUid(const Value& value)
{
    if (!value.is_object() || value.size() != 1)
        return false;
    auto it = value.find(kUidKey);
    return it != value.end() && (it->is_number_unsigned() || (it->is_number_integer() && it->get<std::int64_t>() >= 0));
}

plist_t newDate(double secondsSince1970)
{
    double since2001 = secondsSince1970 - kSecondsFrom1970To2001;
    if (std::isnan(since2001))
        since2001 = 0;
    constexpr double lowest = std::numeric_limits<int32_t>::min();
    constexpr double highest = std::numeric_limits<int32_t>::max();
    since2001 = std::fmin(std::fmax(since2001, lowest), highest);
    double whole = std::floor(since2001);
    auto seconds = static_cast<int64_t>(whole);
    auto microseconds = static_cast<int64_t>(std::llround((since2001 - whole) * 1e6));
    if (microseconds >= 1000000 && seconds < static_cast<int64_t>(highest)) {
        seconds += 1;
        microseconds = 0;
    }
    microseconds = std::min<int64_t>(microseconds, 999999);
    return plist_new_date(static_cast<int32_t>(seconds), static_cast<int32_t>(microseconds));
}

// nullptr for a value that has no property-list form (null).
plist_t toPlist(const Value& value)
{
    switch (value.type()) {
    case Value::value_t::boolean:
        return plist_new_bool(value.get<bool>() ? 1 : 0);
    case Value::value_t::number_integer:
        return plist_new_uint(static_cast<uint64_t>(value.get<std::int64_t>()));
    case Value::value_t::number_unsigned: {
        auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return plist_new_real(static_cast<double>(number));
        return plist_new_uint(number);
    }
    case Value::value_t::number_float:
        return plist_new_real(value.get<double>());
    case Value::value_t::string:
        return plist_new_string(value.get_ref<const std::string&>().c_str());
    case Value::value_t::binary: {
        const auto& bytes = value.get_binary();
        return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    case Value::value_t::array: {
        plist_t array = plist_new_array();
        for (const Value& element : value) {
            if (plist_t item = toPlist(element))
                plist_array_append_item(array, item);
        }
        return array;
    }
    case Value::value_t::object: {
        if (isDate(value))
            return newDate(dateSeconds(value));
        if (isUid(value))
            return plist_new_uid(value.find(kUidKey)->get<std::uint64_t>());
        plist_t dict = plist_new_dict();
        for (const auto& [key, element] : value.items()) {
            if (plist_t item = toPlist(element))
                plist_dict_set_item(dict, key.c_str(), item);
        }
        return dict;
    }
    default:
        return nullptr;
    }
}

} // namespace

std::optional<Value> readPropertyList(const Bytes& bytes)
{
    if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    const auto* data = reinterpret_cast<const char*>(bytes.data());
    auto length = static_cast<uint32_t>(bytes.size());
    plist_t root = nullptr;
    static constexpr char kBinaryMagic[] = "bplist00";
    if (bytes.size() >= 8 && std::memcmp(data, kBinaryMagic, 8) == 0)
        plist_from_bin(data, length, &root);
    else
        plist_from_xml(data, length, &root);
    if (!root)
        return std::nullopt;
    PlistPtr owner(root);
    Value value;
    if (!toValue(root, value, 0))
        return std::nullopt;
    return value;
}

Bytes writePropertyList(const Value& value, PlistFormat format)
{
    plist_t root = toPlist(value);
    if (!root)
        return {};
    PlistPtr owner(root);
    char* text = nullptr;
    uint32_t length = 0;
    Bytes bytes;
    if (format == PlistFormat::Binary) {
        plist_to_bin(root, &text, &length);
        if (text)
            bytes.assign(text, text + length);
        plist_to_bin_free(text);
    } else {
        plist_to_xml(root, &text, &length);
        if (text)
            bytes.assign(text, text + length);
        plist_to_xml_free(text);
    }
    return bytes;
}

} // namespace fnd
