#include "platform/foundation/PropertyList.h"

#include "platform/foundation/Text.h"

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

namespace fnd {

namespace {

constexpr double kSecondsFrom1970To2001 = 978307200.0;
constexpr int kMaxDepth = 512;
constexpr const char* kUidKey = "CF$UID";

struct PlistDeleter {
    void operator()(void* node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

bool toValue(plist_t node, Value& out, int depth, PlistFormat source);
plist_t newDate(double secondsSince1970);
plist_t readBack(plist_t node, PlistFormat format);
std::int64_t writableMicroseconds(std::int64_t micro);

// libplist keeps a date as one double and gives it back as its whole seconds cut toward zero
// and the fraction's size cut to microseconds: before 2001 the fraction counts backwards.
std::int64_t dateMicroseconds(plist_t node)
{
    int32_t seconds = 0;
    int32_t microseconds = 0;
    plist_get_date_val(node, &seconds, &microseconds);
    std::int64_t whole = std::int64_t(seconds) * 1000000;
    return seconds < 0 ? whole - microseconds : whole + microseconds;
}

bool dictToValue(plist_t node, Value& out, int depth, PlistFormat source)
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
        if (!isValidUtf8(name))
            name = fromUtf16(toUtf16(name));
        Value child;
        if (!toValue(item, child, depth + 1, source)) {
            ok = false;
            break;
        }
        out[name] = std::move(child);
    }
    std::free(iter);
    // A dictionary of that one number is how a date is held: it reads as the date it will be
    // written as in the list's own format (XML keeps whole seconds), so that reading what is
    // written gives the same value.
    if (ok && isDate(out)) {
        PlistPtr date(newDate(dateSeconds(out)));
        if (source == PlistFormat::Xml)
            date.reset(readBack(date.get(), PlistFormat::Xml));
        ok = date && toValue(date.get(), out, depth, source);
    }
    return ok;
}

bool toValue(plist_t node, Value& out, int depth, PlistFormat source)
{
    if (depth > kMaxDepth)
        return false;
    switch (plist_get_node_type(node)) {
    case PLIST_DICT:
        return dictToValue(node, out, depth, source);
    case PLIST_ARRAY: {
        out = Value::array();
        uint32_t count = plist_array_get_size(node);
        for (uint32_t i = 0; i < count; ++i) {
            Value child;
            if (!toValue(plist_array_get_item(node, i), child, depth + 1, source))
                return false;
            out.push_back(std::move(child));
        }
        return true;
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        std::string_view read = text ? std::string_view(text, length) : std::string_view();
        // Texts end at their first NUL, as they are written, and are Unicode: a bad byte reads
        // as U+FFFD, as everywhere else, instead of being mangled when written again.
        read = read.substr(0, read.find('\0'));
        out = isValidUtf8(read) ? std::string(read) : fromUtf16(toUtf16(read));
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
        // Dates hold 1933 to 2069 (whole seconds in 32 bits from 2001), as they are written.
        constexpr std::int64_t earliest = std::int64_t(std::numeric_limits<int32_t>::min()) * 1000000;
        constexpr std::int64_t latest = std::int64_t(std::numeric_limits<int32_t>::max()) * 1000000;
        auto micro = writableMicroseconds(std::clamp(dateMicroseconds(node), earliest, latest));
        out = makeDate(static_cast<double>(micro) / 1e6 + kSecondsFrom1970To2001);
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

// A copy of a date node as it reads back from `format`, else nullptr.
plist_t readBack(plist_t date, PlistFormat format)
{
    PlistPtr array(plist_new_array());
    plist_array_append_item(array.get(), plist_copy(date));
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_t read = nullptr;
    if (format == PlistFormat::Binary) {
        plist_to_bin(array.get(), &bytes, &length);
        if (bytes)
            plist_from_bin(bytes, length, &read);
        plist_to_bin_free(bytes);
    } else {
        plist_to_xml(array.get(), &bytes, &length);
        if (bytes)
            plist_from_xml(bytes, length, &read);
        plist_to_xml_free(bytes);
    }
    PlistPtr owner(read);
    if (!read || plist_get_node_type(read) != PLIST_ARRAY || plist_array_get_size(read) != 1 ||
        plist_get_node_type(plist_array_get_item(read, 0)) != PLIST_DATE)
        return nullptr;
    return plist_copy(plist_array_get_item(read, 0));
}

// What a date reads back as from the binary form.
std::optional<std::int64_t> binaryMicroseconds(plist_t date)
{
    PlistPtr read(readBack(date, PlistFormat::Binary));
    if (!read)
        return std::nullopt;
    return dateMicroseconds(read.get());
}

plist_t newDateAt(std::int64_t micro)
{
    auto seconds = micro >= 0 ? micro / 1000000 : -((-micro + 999999) / 1000000);
    return plist_new_date(static_cast<int32_t>(seconds), static_cast<int32_t>(micro - seconds * 1000000));
}

// libplist's binary form of a date reads back up to a few microseconds nearer 2001, and some
// microseconds it never reads back: a date node that reads back as `micro`, else nullptr.
plist_t exactDate(std::int64_t micro)
{
    const std::int64_t away = micro < 0 ? -1 : 1;
    for (std::int64_t nudge : {0, 1, 2, 3, -1, -2, -3}) {
        nudge *= away;
        plist_t date = newDateAt(micro + nudge);
        if (binaryMicroseconds(date) == micro)
            return date;
        plist_free(date);
    }
    return nullptr;
}

// A date read from a file, moved to the nearest microsecond that it is written back as, so that
// reading what is written gives the same date.
std::int64_t writableMicroseconds(std::int64_t micro)
{
    for (std::int64_t shift : {0, -1, 1, -2, 2}) {
        if (plist_t date = exactDate(micro + shift)) {
            plist_free(date);
            return micro + shift;
        }
    }
    return micro;
}

plist_t newDate(double secondsSince1970)
{
    double since2001 = secondsSince1970 - kSecondsFrom1970To2001;
    if (std::isnan(since2001))
        since2001 = 0;
    constexpr double lowest = std::numeric_limits<int32_t>::min();
    constexpr double highest = std::numeric_limits<int32_t>::max();
    since2001 = std::fmin(std::fmax(since2001, lowest), highest);
    // The second before 2001 has no fraction that reads back with its sign.
    if (since2001 > -1 && since2001 < 0)
        since2001 = std::round(since2001);
    auto wanted = std::min<std::int64_t>(std::llround(since2001 * 1e6), std::int64_t(highest) * 1000000);
    if (plist_t date = exactDate(wanted))
        return date;
    return newDateAt(wanted);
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

// libplist aborts the process on a dictionary key that holds a NUL (it asserts that the key's
// length is its C length), so a binary list with such a key is refused before libplist reads it.
class BinaryKeyScan {
public:
    explicit BinaryKeyScan(const Bytes& bytes)
        : bytes_(bytes)
    {
    }

    bool keyHoldsNul() const
    {
        const std::size_t size = bytes_.size();
        if (size < 8 + 32)
            return false;
        const std::size_t trailer = size - 32;
        offsetSize_ = bytes_[trailer + 6];
        refSize_ = bytes_[trailer + 7];
        auto objects = number(trailer + 8, 8);
        auto table = number(trailer + 24, 8);
        if (!objects || !table || offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8 ||
            *objects > size || *table > trailer || (trailer - *table) / offsetSize_ < *objects)
            return false;
        table_ = *table;
        objects_ = *objects;
        for (std::uint64_t i = 0; i < objects_; ++i) {
            auto object = objectAt(i);
            if (!object || object->type != 0xD)
                continue;
            for (std::uint64_t k = 0; k < object->count; ++k) {
                auto key = number(object->start + k * refSize_, refSize_);
                if (!key)
                    break;
                if (stringHoldsNul(*key))
                    return true;
            }
        }
        return false;
    }

private:
    struct Object {
        unsigned type = 0;
        std::uint64_t count = 0;
        std::size_t start = 0;
    };

    std::optional<std::uint64_t> number(std::size_t at, std::size_t width) const
    {
        if (at > bytes_.size() || bytes_.size() - at < width)
            return std::nullopt;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i)
            value = (value << 8) | bytes_[at + i];
        return value;
    }

    std::optional<Object> objectAt(std::uint64_t index) const
    {
        if (index >= objects_)
            return std::nullopt;
        auto at = number(table_ + index * offsetSize_, offsetSize_);
        if (!at || *at >= bytes_.size())
            return std::nullopt;
        Object object;
        std::uint8_t marker = bytes_[*at];
        object.type = marker >> 4;
        object.count = marker & 0xF;
        object.start = *at + 1;
        if (object.count == 0xF) {
            auto sizeMarker = number(*at + 1, 1);
            if (!sizeMarker || (*sizeMarker >> 4) != 1 || (*sizeMarker & 0xF) > 3)
                return std::nullopt;
            std::size_t width = std::size_t(1) << (*sizeMarker & 0xF);
            auto count = number(*at + 2, width);
            if (!count)
                return std::nullopt;
            object.count = *count;
            object.start = *at + 2 + width;
        }
        return object;
    }

    bool stringHoldsNul(std::uint64_t index) const
    {
        auto object = objectAt(index);
        if (!object || (object->type != 0x5 && object->type != 0x6))
            return false;
        const std::size_t unit = object->type == 0x5 ? 1 : 2;
        const std::size_t available = bytes_.size() - std::min(bytes_.size(), object->start);
        const std::size_t units = std::min<std::uint64_t>(object->count, available / unit);
        for (std::size_t i = 0; i < units; ++i) {
            std::size_t at = object->start + i * unit;
            if (bytes_[at] == 0 && (unit == 1 || bytes_[at + 1] == 0))
                return true;
        }
        return false;
    }

    const Bytes& bytes_;
    mutable std::size_t offsetSize_ = 0;
    mutable std::size_t refSize_ = 0;
    mutable std::uint64_t table_ = 0;
    mutable std::uint64_t objects_ = 0;
};

} // namespace

std::optional<Value> readPropertyList(const Bytes& bytes)
{
    if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    const auto* data = reinterpret_cast<const char*>(bytes.data());
    auto length = static_cast<uint32_t>(bytes.size());
    plist_t root = nullptr;
    static constexpr char kBinaryMagic[] = "bplist00";
    const bool binary = bytes.size() >= 8 && std::memcmp(data, kBinaryMagic, 8) == 0;
    if (binary) {
        if (BinaryKeyScan(bytes).keyHoldsNul())
            return std::nullopt;
        plist_from_bin(data, length, &root);
    }
    else
        plist_from_xml(data, length, &root);
    if (!root)
        return std::nullopt;
    PlistPtr owner(root);
    Value value;
    if (!toValue(root, value, 0, binary ? PlistFormat::Binary : PlistFormat::Xml))
        return std::nullopt;
    return value;
}

namespace {

Bytes encodeRoot(plist_t root, PlistFormat format)
{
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

} // namespace

Bytes writePropertyList(const Value& value, PlistFormat format)
{
    return encodeRoot(toPlist(value), format);
}

Bytes writePropertyListDictionary(const std::vector<std::pair<std::string, const Value*>>& members, PlistFormat format)
{
    plist_t dict = plist_new_dict();
    for (const auto& [key, member] : members) {
        if (plist_t item = toPlist(*member))
            plist_dict_set_item(dict, key.c_str(), item);
    }
    return encodeRoot(dict, format);
}

} // namespace fnd
