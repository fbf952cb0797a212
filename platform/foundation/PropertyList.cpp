#include "platform/foundation/PropertyList.h"

#include "platform/foundation/Text.h"

#include <plist/plist.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace fnd {

namespace {

constexpr double kSecondsFrom1970To2001 = 978307200.0;
constexpr int kMaxDepth = 512;
constexpr std::uint64_t kNodesBeyondSize = 1 << 18;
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
        out.get_ref<Value::array_t&>().reserve(plist_array_get_size(node));
        // Walked with an iterator: finding an element by its index walks the list from its start.
        plist_array_iter iter = nullptr;
        plist_array_new_iter(node, &iter);
        if (!iter)
            return false;
        bool ok = true;
        for (;;) {
            plist_t item = nullptr;
            plist_array_next_item(node, iter, &item);
            if (!item)
                break;
            Value child;
            if (!toValue(item, child, depth + 1, source)) {
                ok = false;
                break;
            }
            out.push_back(std::move(child));
        }
        std::free(iter);
        return ok;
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

// The whole seconds (cut toward zero) and signed microseconds libplist makes a date of.
std::pair<int32_t, int32_t> dateParts(std::int64_t micro)
{
    auto seconds = micro >= 0 ? micro / 1000000 : -((-micro + 999999) / 1000000);
    return {static_cast<int32_t>(seconds), static_cast<int32_t>(micro - seconds * 1000000)};
}

plist_t newDateAt(std::int64_t micro)
{
    auto [seconds, microseconds] = dateParts(micro);
    return plist_new_date(seconds, microseconds);
}

// libplist's binary form of a date reads back up to a few microseconds nearer 2001, and some
// microseconds it never reads back: the microseconds of a date node that reads back as `micro`.
std::optional<std::int64_t> exactNodeMicroseconds(std::int64_t micro)
{
    const std::int64_t away = micro < 0 ? -1 : 1;
    for (std::int64_t nudge : {0, 1, 2, 3, -1, -2, -3}) {
        PlistPtr date(newDateAt(micro + nudge * away));
        if (binaryMicroseconds(date.get()) == micro)
            return micro + nudge * away;
    }
    return std::nullopt;
}

// A date read from a file, moved to the nearest microsecond that it is written back as, so that
// reading what is written gives the same date.
std::int64_t writableMicroseconds(std::int64_t micro)
{
    for (std::int64_t shift : {0, -1, 1, -2, 2}) {
        if (exactNodeMicroseconds(micro + shift))
            return micro + shift;
    }
    return micro;
}

// The microseconds since 2001 of the date node that a date is written as.
std::int64_t nodeMicroseconds(double secondsSince1970)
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
    return exactNodeMicroseconds(wanted).value_or(wanted);
}

plist_t newDate(double secondsSince1970)
{
    return newDateAt(nodeMicroseconds(secondsSince1970));
}

// The seconds since 2001 that libplist keeps for a date node, as it computes them.
double nodeSeconds(std::int64_t micro)
{
    auto [seconds, microseconds] = dateParts(micro);
    return static_cast<double>(seconds) + static_cast<double>(microseconds) / 1000000;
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

// The binary form written straight from values, byte for byte as libplist writes the tree that
// `toPlist` builds, so that a store holding long lists never has a second, far larger copy of
// them as nodes. What libplist does, and so this: objects in depth-first order (a dictionary's
// key before its value), equal texts, keys, numbers, booleans, dates and UIDs stored once (a
// key and a text apart), data never merged (libplist looks data up by the node's address, so
// equal data merge there only by a rare chance), sizes of 1, 2, 3, 4 or 8 bytes for references
// and offsets, but 4 for an integer that fits 3, a real as a float when the float holds it,
// texts cut at their first NUL, UTF-16 as libplist's own converter gives it, and a repeated key
// (once cut at a NUL) keeping the first one's place and the last one's value.
//
// Two walks over the value: the first counts the objects and their bytes and keeps what is
// merged; the second writes each object where the first placed it. Besides the bytes written,
// only the merged scalars and three numbers per container are kept.
class BinaryPlistWriter {
public:
    using Members = std::vector<std::pair<std::string, const Value*>>;

    Bytes write(const Value& root)
    {
        if (!count(root))
            return {};
        return encode([&](Output& out) { emit(root, out); });
    }

    Bytes writeDictionary(const Members& members)
    {
        countDictionary(members);
        return encode([&](Output& out) { emitDictionary(members, out); });
    }

private:
    enum class Kind : std::uint8_t { Boolean, Integer, Real, Date, Uid };
    static constexpr std::size_t kNumberKinds = 5;

    // Filled by the first walk, in the order containers are met.
    struct Container {
        std::uint64_t objects = 0;    // its own and those first met inside it
        std::uint64_t containers = 0; // itself and those inside it
        std::uint64_t count = 0;      // elements, or pairs
    };

    class Output {
    public:
        Output(Bytes& bytes, std::size_t table, unsigned offsetSize, unsigned refSize)
            : bytes_(bytes), table_(table), offsetSize_(offsetSize), refSize_(refSize)
        {
        }
        // Starts the next object: its offset goes into the table.
        void object()
        {
            put(table_ + objects_++ * offsetSize_, at_, offsetSize_);
        }
        void byte(std::uint8_t value) { bytes_[at_++] = value; }
        void bigEndian(std::uint64_t value, unsigned size)
        {
            put(at_, value, size);
            at_ += size;
        }
        void raw(const void* data, std::size_t size)
        {
            if (size)
                std::memcpy(bytes_.data() + at_, data, size);
            at_ += size;
        }
        void integer(std::uint64_t value)
        {
            const unsigned size = integerBytes(value);
            byte(static_cast<std::uint8_t>(0x10 | std::countr_zero(size)));
            bigEndian(value, size);
        }
        void marker(std::uint8_t type, std::uint64_t count)
        {
            byte(static_cast<std::uint8_t>(type | (count < 15 ? count : 0xF)));
            if (count >= 15)
                integer(count);
        }
        // Room for `count` references, filled by `reference`.
        std::size_t references(std::uint64_t count)
        {
            const std::size_t start = at_;
            at_ += count * refSize_;
            return start;
        }
        void reference(std::size_t start, std::uint64_t slot, std::uint64_t index) { put(start + slot * refSize_, index, refSize_); }

    private:
        void put(std::size_t at, std::uint64_t value, unsigned size)
        {
            for (unsigned i = size; i-- > 0;)
                bytes_[at++] = static_cast<std::uint8_t>(value >> (8 * i));
        }

        Bytes& bytes_;
        std::size_t table_;
        unsigned offsetSize_;
        unsigned refSize_;
        std::size_t at_ = 0;
        std::uint64_t objects_ = 0;
    };

    static std::string_view cutAtNul(std::string_view text) { return text.substr(0, text.find('\0')); }

    static unsigned neededBytes(std::uint64_t value)
    {
        if (value < (1ULL << 8))
            return 1;
        if (value < (1ULL << 16))
            return 2;
        if (value < (1ULL << 24))
            return 3;
        if (value < (1ULL << 32))
            return 4;
        return 8;
    }

    static unsigned integerBytes(std::uint64_t value)
    {
        unsigned size = neededBytes(value);
        return size == 3 ? 4 : size;
    }

    static std::uint64_t markedSize(std::uint64_t count) { return 1 + (count >= 15 ? 1 + integerBytes(count) : 0); }

    static std::uint64_t bitsOf(double value)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }

    static double doubleOf(std::uint64_t bits)
    {
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    static bool fitsFloat(double value) { return static_cast<double>(static_cast<float>(value)) == value; }

    static bool isAscii(std::string_view text)
    {
        return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    }

    // libplist's UTF-8 to UTF-16 converter: it stops at the first byte it cannot read.
    template <typename Emit>
    static std::uint64_t toUtf16(std::string_view text, Emit emit)
    {
        const auto size = static_cast<std::int64_t>(text.size());
        const auto at = [&](std::int64_t i) { return i < size ? static_cast<unsigned char>(text[std::size_t(i)]) : 0u; };
        std::uint64_t units = 0;
        for (std::int64_t i = 0; i < size;) {
            const unsigned c0 = at(i), c1 = at(i + 1), c2 = at(i + 2), c3 = at(i + 3);
            if (c0 >= 0xF0 && i < size - 3 && c1 >= 0x80 && c2 >= 0x80 && c3 >= 0x80) {
                std::uint32_t w = ((((c0 & 7) << 18) + ((c1 & 0x3F) << 12) + ((c2 & 0x3F) << 6) + (c3 & 0x3F)) & 0x1FFFFF) - 0x10000;
                emit(static_cast<std::uint16_t>(0xD800 + (w >> 10)));
                emit(static_cast<std::uint16_t>(0xDC00 + (w & 0x3FF)));
                units += 2;
                i += 4;
            } else if (c0 >= 0xE0 && i < size - 2 && c1 >= 0x80 && c2 >= 0x80) {
                emit(static_cast<std::uint16_t>(((c0 & 15) << 12) + ((c1 & 0x3F) << 6) + (c2 & 0x3F)));
                ++units;
                i += 3;
            } else if (c0 >= 0xC0 && i < size - 1 && c1 >= 0x80) {
                emit(static_cast<std::uint16_t>(((c0 & 0x1F) << 6) + (c1 & 0x3F)));
                ++units;
                i += 2;
            } else if (c0 < 0x80) {
                emit(static_cast<std::uint16_t>(c0));
                ++units;
                i += 1;
            } else {
                break;
            }
        }
        return units;
    }

    static std::uint64_t textSize(std::string_view text)
    {
        if (isAscii(text))
            return markedSize(text.size()) + text.size();
        const auto units = toUtf16(text, [](std::uint16_t) {});
        return markedSize(units) + 2 * units;
    }

    static std::uint64_t numberSize(Kind kind, std::uint64_t number)
    {
        switch (kind) {
        case Kind::Boolean:
            return 1;
        case Kind::Integer:
            return 1 + integerBytes(number);
        case Kind::Real:
            return fitsFloat(doubleOf(number)) ? 5 : 9;
        case Kind::Date:
            return 9;
        case Kind::Uid:
            return 1 + integerBytes(static_cast<std::uint32_t>(number));
        }
        return 0;
    }

    // A value that is written as one merged number, as its kind and number; else nothing.
    std::optional<std::pair<Kind, std::uint64_t>> numberOf(const Value& value)
    {
        switch (value.type()) {
        case Value::value_t::boolean:
            return std::pair(Kind::Boolean, std::uint64_t(value.get<bool>() ? 1 : 0));
        case Value::value_t::number_integer:
            return std::pair(Kind::Integer, static_cast<std::uint64_t>(value.get<std::int64_t>()));
        case Value::value_t::number_unsigned: {
            auto number = value.get<std::uint64_t>();
            if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return std::pair(Kind::Real, bitsOf(static_cast<double>(number)));
            return std::pair(Kind::Integer, number);
        }
        case Value::value_t::number_float:
            return std::pair(Kind::Real, bitsOf(value.get<double>()));
        case Value::value_t::object:
            if (isDate(value))
                return std::pair(Kind::Date, dateBits(dateSeconds(value)));
            if (isUid(value))
                return std::pair(Kind::Uid, value.find(kUidKey)->get<std::uint64_t>());
            return std::nullopt;
        default:
            return std::nullopt;
        }
    }

    // Finding a date's node takes several trips through libplist: once per date.
    std::uint64_t dateBits(double secondsSince1970)
    {
        auto [it, added] = dates_.try_emplace(bitsOf(secondsSince1970), 0);
        if (added)
            it->second = bitsOf(nodeSeconds(nodeMicroseconds(secondsSince1970)));
        return it->second;
    }

    // A null (or a value a failed parse left) has no form: it is left out.
    static bool hasForm(const Value& value) { return !value.is_null() && !value.is_discarded(); }

    // The members of a dictionary that are written, in order: nulls left out, keys cut at a NUL.
    template <typename Each>
    static void forEachPair(const Value& dictionary, Each each)
    {
        forEachPair(dictionary.items(), [](const auto& member) -> std::string_view { return member.key(); },
                    [](const auto& member) -> const Value& { return member.value(); }, each);
    }

    template <typename Each>
    static void forEachPair(const Members& members, Each each)
    {
        forEachPair(members, [](const auto& member) -> std::string_view { return member.first; },
                    [](const auto& member) -> const Value& { return *member.second; }, each);
    }

    template <typename Range, typename KeyOf, typename ValueOf, typename Each>
    static void forEachPair(const Range& members, KeyOf keyOf, ValueOf valueOf, Each each)
    {
        bool cut = false;
        for (const auto& member : members)
            cut = cut || keyOf(member).find('\0') != std::string_view::npos;
        if (!cut) {
            for (const auto& member : members) {
                if (hasForm(valueOf(member)))
                    each(keyOf(member), valueOf(member));
            }
            return;
        }
        // Keys that are equal once cut: the first one's place, the last one's value.
        std::vector<std::pair<std::string_view, const Value*>> pairs;
        for (const auto& member : members) {
            if (!hasForm(valueOf(member)))
                continue;
            std::string_view key = cutAtNul(keyOf(member));
            auto same = std::find_if(pairs.begin(), pairs.end(), [&](const auto& pair) { return pair.first == key; });
            if (same != pairs.end())
                same->second = &valueOf(member);
            else
                pairs.emplace_back(key, &valueOf(member));
        }
        for (const auto& [key, value] : pairs)
            each(key, *value);
    }

    // The first walk.

    std::uint64_t newObject(std::uint64_t bytes)
    {
        objectBytes_ += bytes;
        return objects_++;
    }

    void countText(std::string_view whole, bool key)
    {
        std::string_view text = cutAtNul(whole);
        if (texts_[key].try_emplace(text, objects_).second)
            newObject(textSize(text));
    }

    // False for a null, which has no form.
    bool count(const Value& value)
    {
        if (!hasForm(value))
            return false;
        if (auto number = numberOf(value)) {
            if (numbers_[std::size_t(number->first)].try_emplace(number->second, objects_).second)
                newObject(numberSize(number->first, number->second));
        } else if (value.is_string()) {
            countText(value.get_ref<const std::string&>(), false);
        } else if (value.is_binary()) {
            newObject(markedSize(value.get_binary().size()) + value.get_binary().size());
        } else if (value.is_array()) {
            countContainer([&] {
                std::uint64_t elements = 0;
                for (const Value& element : value)
                    elements += count(element) ? 1 : 0;
                return elements;
            }, 1);
        } else {
            countDictionary(value);
        }
        return true;
    }

    template <typename Dictionary>
    void countDictionary(const Dictionary& dictionary)
    {
        countContainer([&] {
            std::uint64_t pairs = 0;
            forEachPair(dictionary, [&](std::string_view key, const Value& value) {
                countText(key, true);
                count(value);
                ++pairs;
            });
            return pairs;
        }, 2);
    }

    template <typename CountChildren>
    void countContainer(CountChildren countChildren, unsigned refsPerChild)
    {
        const std::size_t ordinal = containers_.size();
        containers_.emplace_back();
        const std::uint64_t first = newObject(0);
        const std::uint64_t children = countChildren();
        Container& container = containers_[ordinal];
        container.objects = objects_ - first;
        container.containers = containers_.size() - ordinal;
        container.count = children;
        objectBytes_ += markedSize(children);
        references_ += refsPerChild * children;
    }

    // The second walk, in the order of the first.

    // The index of a child, given the index the next new object gets (moved past the child's).
    std::uint64_t childIndex(const Value& child, std::uint64_t& next, std::size_t& ordinal)
    {
        std::uint64_t index = next;
        if (auto number = numberOf(child)) {
            index = numbers_[std::size_t(number->first)].find(number->second)->second;
        } else if (child.is_string()) {
            index = texts_[0].find(cutAtNul(child.get_ref<const std::string&>()))->second;
        } else if (!child.is_binary()) {
            next += containers_[ordinal].objects;
            ordinal += containers_[ordinal].containers;
            return index;
        }
        if (index == next)
            ++next;
        return index;
    }

    std::uint64_t keyIndex(std::string_view key, std::uint64_t& next)
    {
        std::uint64_t index = texts_[1].find(cutAtNul(key))->second;
        if (index == next)
            ++next;
        return index;
    }

    void emitText(std::string_view whole, bool key, Output& out)
    {
        std::string_view text = cutAtNul(whole);
        if (texts_[key].find(text)->second != written_)
            return;
        ++written_;
        out.object();
        if (isAscii(text)) {
            out.marker(0x50, text.size());
            out.raw(text.data(), text.size());
        } else {
            out.marker(0x60, toUtf16(text, [](std::uint16_t) {}));
            toUtf16(text, [&](std::uint16_t unit) { out.bigEndian(unit, 2); });
        }
    }

    void emitNumber(Kind kind, std::uint64_t number, Output& out)
    {
        if (numbers_[std::size_t(kind)].find(number)->second != written_)
            return;
        ++written_;
        out.object();
        switch (kind) {
        case Kind::Boolean:
            out.byte(number ? 0x09 : 0x08);
            break;
        case Kind::Integer:
            out.integer(number);
            break;
        case Kind::Real:
            if (fitsFloat(doubleOf(number))) {
                float single = static_cast<float>(doubleOf(number));
                std::uint32_t bits = 0;
                std::memcpy(&bits, &single, sizeof bits);
                out.byte(0x22);
                out.bigEndian(bits, 4);
            } else {
                out.byte(0x23);
                out.bigEndian(number, 8);
            }
            break;
        case Kind::Date:
            out.byte(0x33);
            out.bigEndian(number, 8);
            break;
        case Kind::Uid: {
            const auto uid = static_cast<std::uint32_t>(number);
            const unsigned size = integerBytes(uid);
            out.byte(static_cast<std::uint8_t>(0x80 | (size - 1)));
            out.bigEndian(uid, size);
            break;
        }
        }
    }

    void emit(const Value& value, Output& out)
    {
        if (auto number = numberOf(value)) {
            emitNumber(number->first, number->second, out);
        } else if (value.is_string()) {
            emitText(value.get_ref<const std::string&>(), false, out);
        } else if (value.is_binary()) {
            const auto& bytes = value.get_binary();
            ++written_;
            out.object();
            out.marker(0x40, bytes.size());
            out.raw(bytes.data(), bytes.size());
        } else if (value.is_array()) {
            const Container& container = startContainer(0xA0, out);
            std::uint64_t next = written_;
            std::size_t ordinal = ordinal_;
            const std::size_t refs = out.references(container.count);
            std::uint64_t slot = 0;
            for (const Value& element : value) {
                if (hasForm(element))
                    out.reference(refs, slot++, childIndex(element, next, ordinal));
            }
            for (const Value& element : value) {
                if (hasForm(element))
                    emit(element, out);
            }
        } else if (hasForm(value)) {
            emitDictionary(value, out);
        }
    }

    template <typename Dictionary>
    void emitDictionary(const Dictionary& dictionary, Output& out)
    {
        const Container& container = startContainer(0xD0, out);
        const std::uint64_t pairs = container.count;
        std::uint64_t next = written_;
        std::size_t ordinal = ordinal_;
        const std::size_t refs = out.references(2 * pairs);
        std::uint64_t slot = 0;
        forEachPair(dictionary, [&](std::string_view key, const Value& value) {
            out.reference(refs, slot, keyIndex(key, next));
            out.reference(refs, pairs + slot, childIndex(value, next, ordinal));
            ++slot;
        });
        forEachPair(dictionary, [&](std::string_view key, const Value& value) {
            emitText(key, true, out);
            emit(value, out);
        });
    }

    const Container& startContainer(std::uint8_t type, Output& out)
    {
        const Container& container = containers_[ordinal_++];
        ++written_;
        out.object();
        out.marker(type, container.count);
        return container;
    }

    template <typename Emit>
    Bytes encode(Emit emitRoot)
    {
        constexpr std::size_t kHeader = 8;
        constexpr std::size_t kTrailer = 32;
        const unsigned refSize = neededBytes(objects_);
        const std::uint64_t table = kHeader + objectBytes_ + references_ * refSize;
        const unsigned offsetSize = neededBytes(table);
        Bytes bytes(table + objects_ * offsetSize + kTrailer);
        Output out(bytes, table, offsetSize, refSize);
        out.raw("bplist00", kHeader);
        emitRoot(out);
        // The trailer: six unused bytes, the two sizes, the count, the root (the first) and
        // where the offset table starts.
        std::size_t at = table + objects_ * offsetSize + 6;
        bytes[at++] = static_cast<std::uint8_t>(offsetSize);
        bytes[at++] = static_cast<std::uint8_t>(refSize);
        for (std::uint64_t field : {objects_, std::uint64_t(0), table}) {
            for (unsigned i = 8; i-- > 0;)
                bytes[at++] = static_cast<std::uint8_t>(field >> (8 * i));
        }
        return bytes;
    }

    std::uint64_t objects_ = 0;
    std::uint64_t objectBytes_ = 0; // of every object but the containers' references
    std::uint64_t references_ = 0;
    std::vector<Container> containers_;
    std::unordered_map<std::uint64_t, std::uint64_t> numbers_[kNumberKinds];
    std::unordered_map<std::string_view, std::uint64_t> texts_[2]; // texts, keys
    std::unordered_map<std::uint64_t, std::uint64_t> dates_;
    // The second walk's place: objects written, containers met.
    std::uint64_t written_ = 0;
    std::size_t ordinal_ = 0;
};

// What libplist's binary reader cannot be trusted with, found on the object table before it
// reads the list. It aborts the process on a dictionary key that holds a NUL (it asserts that the
// key's length is its C length). It recurses once per level of nesting, so a list nested deeply
// enough runs out of stack; and it makes a new node at every reference to an object, so a list
// whose containers hold the next one twice expands to 2^levels nodes from a few hundred bytes.
class BinaryObjectTable {
public:
    explicit BinaryObjectTable(const Bytes& bytes)
        : bytes_(bytes)
    {
    }

    bool keyHoldsNul() const
    {
        if (!readTrailer())
            return false;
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

    // Whether the tree read from the root nests at most `maxDepth` levels below it and counts at
    // most `maxNodes` nodes, a shared object counted at each reference. A table this walk cannot
    // follow (a reference or offset out of range, a cycle, sizes libplist reads otherwise) is
    // refused too. Iterative, and linear in the table: each object's depth and count are kept
    // once its walk ends.
    bool treeWithin(std::size_t maxDepth, std::uint64_t maxNodes) const
    {
        if (!readTrailer() || root_ >= objects_)
            return false;
        enum : std::uint8_t { Unseen, Open, Done };
        std::vector<std::uint8_t> state(objects_, Unseen);
        std::vector<std::uint32_t> depthBelow(objects_, 0);
        std::vector<std::uint64_t> nodes(objects_, 0);
        struct Frame {
            std::uint64_t index;
            std::size_t refs;        // where its references start
            std::uint64_t refCount;
            std::uint64_t next = 0;  // the next reference to follow
            std::uint32_t depthBelow = 0;
            std::uint64_t nodes = 1;
        };
        std::vector<Frame> path;
        auto enter = [&](std::uint64_t index) {
            auto object = objectAt(index);
            if (!object)
                return false;
            std::uint64_t refCount = 0;
            if (object->type == 0xA || object->type == 0xC)
                refCount = object->count;
            else if (object->type == 0xD)
                refCount = object->count * 2;
            if (object->count > bytes_.size() || (bytes_.size() - object->start) / refSize_ < refCount)
                return false;
            state[index] = Open;
            path.push_back({ index, object->start, refCount });
            return true;
        };
        // A child's depth and count added to its parent at the end of the path.
        auto addChild = [&](std::uint32_t childDepthBelow, std::uint64_t childNodes) {
            Frame& parent = path.back();
            parent.depthBelow = std::max(parent.depthBelow, childDepthBelow + 1);
            parent.nodes += childNodes;
            return path.size() - 1 + parent.depthBelow <= maxDepth && parent.nodes <= maxNodes;
        };
        if (!enter(root_))
            return false;
        while (!path.empty()) {
            Frame& frame = path.back();
            if (frame.next == frame.refCount) {
                const Frame done = frame;
                path.pop_back();
                state[done.index] = Done;
                depthBelow[done.index] = done.depthBelow;
                nodes[done.index] = done.nodes;
                if (!path.empty() && !addChild(done.depthBelow, done.nodes))
                    return false;
                continue;
            }
            auto child = number(frame.refs + frame.next * refSize_, refSize_);
            ++frame.next;
            if (!child || *child >= objects_ || state[*child] == Open)
                return false;
            if (state[*child] == Done) {
                if (!addChild(depthBelow[*child], nodes[*child]))
                    return false;
            } else if (path.size() > maxDepth || !enter(*child))
                return false;
        }
        return true;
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

    bool readTrailer() const
    {
        const std::size_t size = bytes_.size();
        if (size < 8 + 32)
            return false;
        const std::size_t trailer = size - 32;
        offsetSize_ = bytes_[trailer + 6];
        refSize_ = bytes_[trailer + 7];
        auto objects = number(trailer + 8, 8);
        auto root = number(trailer + 16, 8);
        auto table = number(trailer + 24, 8);
        if (!objects || !root || !table || offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8 ||
            *objects > size || *table > trailer || (trailer - *table) / offsetSize_ < *objects)
            return false;
        table_ = *table;
        objects_ = *objects;
        root_ = *root;
        return true;
    }

    const Bytes& bytes_;
    mutable std::size_t offsetSize_ = 0;
    mutable std::size_t refSize_ = 0;
    mutable std::uint64_t table_ = 0;
    mutable std::uint64_t objects_ = 0;
    mutable std::uint64_t root_ = 0;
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
        // A shared object counts at each reference: past about one node per byte of the list no
        // writer that shares only texts, numbers and dates could have made it.
        const BinaryObjectTable table(bytes);
        if (table.keyHoldsNul() || !table.treeWithin(kMaxDepth, bytes.size() + kNodesBeyondSize))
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
    if (format == PlistFormat::Binary)
        return BinaryPlistWriter().write(value);
    return encodeRoot(toPlist(value), format);
}

Bytes writePropertyListDictionary(const std::vector<std::pair<std::string, const Value*>>& members, PlistFormat format)
{
    if (format == PlistFormat::Binary)
        return BinaryPlistWriter().writeDictionary(members);
    plist_t dict = plist_new_dict();
    for (const auto& [key, member] : members) {
        if (plist_t item = toPlist(*member))
            plist_dict_set_item(dict, key.c_str(), item);
    }
    return encodeRoot(dict, format);
}

Bytes writeBinaryPropertyListThroughLibplist(const Value& value)
{
    return encodeRoot(toPlist(value), PlistFormat::Binary);
}

} // namespace fnd
