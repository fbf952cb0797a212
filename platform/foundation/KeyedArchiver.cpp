/*
 * Turns a Value tree into a keyed archive and back. Encoding flattens the tree into the "$objects"
 * array, where containers hold references to slot numbers in place of their contents, and "$top"
 * names the root's slot. Decoding starts at that slot and follows the references, rebuilding a
 * plain tree. Because an archive being read can hold wrong, shared or circular references, every
 * step of decoding is bounded by depth and by a budget, and one bad part makes the whole result
 * nothing.
 */
#include "platform/foundation/KeyedArchiver.h"

#include "platform/foundation/PropertyList.h"

#include <map>

namespace fnd {

namespace {

// Archived times count from the start of 2001 while Value dates count from 1970; encoding
// subtracts this and decoding adds it back.
constexpr double kArchiveSecondsFrom1970To2001 = 978307200.0;
constexpr const char* kArchiveUidKey = "CF$UID";
constexpr const char* kRootKey = "root";
// Applies to decoding, where it also ends a chain of references that leads back to itself.
constexpr int kArchiveMaxDepth = 512;

Value uidValue(std::uint64_t uid)
{
    Value value = Value::object();
    value[kArchiveUidKey] = uid;
    return value;
}

// Accepts exactly the shape uidValue makes: one member holding a non-negative integer. An unsigned
// number too large for int64_t turns negative in the conversion and is refused as well.
std::optional<std::uint64_t> uidOf(const Value& value)
{
    if (!value.is_object() || value.size() != 1)
        return std::nullopt;
    auto it = value.find(kArchiveUidKey);
    if (it == value.end() || !it->is_number_integer() || it->get<std::int64_t>() < 0)
        return std::nullopt;
    return it->get<std::uint64_t>();
}

// Builds "$objects" for one archive. Slot numbers are final once given out, so entries are only
// appended or filled in, never removed or reordered.
class Encoder {
public:
    // Slot 0 is reserved for the null marker, so real objects start at 1.
    Encoder() { objects_.push_back("$null"); }

    // Returns the slot that holds the value. Equal scalars share a slot, while data, dates, nulls
    // and containers get a new one each time.
    std::uint64_t encode(const Value& value)
    {
        switch (value.type()) {
        case Value::value_t::string:
            // The leading letter keeps types apart: the string "1" is "s1", the integer 1 is "i1"
            // and true is "b1".
            return scalar('s' + value.get<std::string>(), value);
        case Value::value_t::boolean:
            return scalar(value.get<bool>() ? "b1" : "b0", value);
        case Value::value_t::number_integer:
        case Value::value_t::number_unsigned:
            return scalar('i' + value.dump(), value);
        case Value::value_t::number_float:
            return scalar('f' + value.dump(), value);
        case Value::value_t::binary:
            return append(value);
        case Value::value_t::array:
            return encodeArray(value);
        case Value::value_t::object:
            return isDate(value) ? encodeDate(value) : encodeDictionary(value);
        default:
            return encodeNull();
        }
    }

    // Leaves the encoder without its objects, so it is called once, after encoding is done.
    Value takeObjects() { return std::move(objects_); }

private:
    std::uint64_t append(Value value)
    {
        objects_.push_back(std::move(value));
        return objects_.size() - 1;
    }

    std::uint64_t scalar(const std::string& identity, const Value& value)
    {
        // The 0 is a placeholder, replaced at once when the identity is new.
        auto [it, inserted] = scalars_.try_emplace(identity, 0);
        if (inserted)
            it->second = append(value);
        return it->second;
    }

    // Each class is described once per archive, and later instances refer to that slot. "$classes"
    // runs from the class itself up to its base, which is the list the decoder goes by.
    std::uint64_t classUid(const std::string& name)
    {
        auto [it, inserted] = classes_.try_emplace(name, 0);
        if (inserted) {
            Value description = Value::object();
            description["$classname"] = name;
            description["$classes"] = Value::array({name, "NSObject"});
            it->second = append(std::move(description));
        }
        return it->second;
    }

    // An object's own slot comes before its contents and its class after them, as the
    // platform's archiver numbers them.
    std::uint64_t encodeDictionary(const Value& value)
    {
        std::uint64_t slot = append(Value::object());
        Value keys = Value::array();
        Value members = Value::array();
        // All keys are encoded before any member. {"a": 1, "b": 1} fills slot 1 with the
        // dictionary, 2 and 3 with the keys, 4 with the shared number and 5 with the class.
        for (const auto& [key, member] : value.items())
            keys.push_back(uidValue(encode(Value(key))));
        for (const auto& [key, member] : value.items())
            members.push_back(uidValue(encode(member)));
        std::uint64_t classRef = classUid("NSDictionary");
        // Taken only now: encoding appends to objects_ and may move its elements.
        Value& entry = objects_[slot];
        entry["NS.keys"] = std::move(keys);
        entry["NS.objects"] = std::move(members);
        entry["$class"] = uidValue(classRef);
        return slot;
    }

    std::uint64_t encodeArray(const Value& value)
    {
        std::uint64_t slot = append(Value::object());
        Value elements = Value::array();
        for (const Value& element : value)
            elements.push_back(uidValue(encode(element)));
        std::uint64_t classRef = classUid("NSArray");
        Value& entry = objects_[slot];
        entry["NS.objects"] = std::move(elements);
        entry["$class"] = uidValue(classRef);
        return slot;
    }

    std::uint64_t encodeDate(const Value& value)
    {
        std::uint64_t slot = append(Value::object());
        // Fetched before the entry reference is taken, since describing a new class appends to
        // objects_.
        std::uint64_t classRef = classUid("NSDate");
        Value& entry = objects_[slot];
        entry["NS.time"] = dateSeconds(value) - kArchiveSecondsFrom1970To2001;
        entry["$class"] = uidValue(classRef);
        return slot;
    }

    std::uint64_t encodeNull()
    {
        std::uint64_t slot = append(Value::object());
        std::uint64_t classRef = classUid("NSNull");
        objects_[slot]["$class"] = uidValue(classRef);
        return slot;
    }

    Value objects_ = Value::array();
    std::map<std::string, std::uint64_t> scalars_;
    std::map<std::string, std::uint64_t> classes_;
};

// Rebuilds values from "$objects", which it only refers to, so the array must outlive the decoder.
class Decoder {
public:
    Decoder(const Value& objects, std::size_t budget)
        : objects_(objects)
        , budget_(budget)
    {
    }

    std::optional<Value> decode(std::uint64_t uid, int depth)
    {
        // The root has depth 0, so 512 is the deepest accepted. Each visit costs 16 even for a
        // tiny value, which bounds lists of many references to one slot.
        if (depth > kArchiveMaxDepth || uid >= objects_.size() || !spend(16))
            return std::nullopt;
        if (uid == 0)
            return Value(nullptr);
        const Value& object = objects_[uid];
        switch (object.type()) {
        case Value::value_t::string:
            // The length is charged on every visit, because each reference to a shared string
            // yields another copy.
            if (!spend(object.get_ref<const std::string&>().size()))
                return std::nullopt;
            return object;
        case Value::value_t::boolean:
        case Value::value_t::number_integer:
        case Value::value_t::number_unsigned:
        case Value::value_t::number_float:
            return object;
        case Value::value_t::binary:
            if (!spend(object.get_binary().size()))
                return std::nullopt;
            return object;
        case Value::value_t::object:
            return decodeInstance(object, depth);
        // A bare array or null in a slot is refused; containers have to be instances with a class.
        default:
            return std::nullopt;
        }
    }

private:
    enum class Kind { Dictionary, Array, String, Data, Date, Null, Unknown };

    Kind kindOf(const Value& instance) const
    {
        const Value* classRef = member(instance, "$class");
        auto classUid = classRef ? uidOf(*classRef) : std::nullopt;
        if (!classUid || *classUid >= objects_.size())
            return Kind::Unknown;
        const Value* classes = member(objects_[*classUid], "$classes");
        if (!classes || !classes->is_array())
            return Kind::Unknown;
        // Read by queued work too (a traffic row's measure), so never destroyed under it at exit.
        static const auto& known = *new std::map<std::string, Kind, std::less<>> {
            {"NSDictionary", Kind::Dictionary}, {"NSArray", Kind::Array},
            {"NSSet", Kind::Array},             {"NSOrderedSet", Kind::Array},
            {"NSString", Kind::String},         {"NSData", Kind::Data},
            {"NSDate", Kind::Date},             {"NSNull", Kind::Null},
        };
        // The first known name wins, so a subclass is read as its nearest known base:
        // "NSMutableArray", "NSArray", "NSObject" gives Array.
        for (const Value& name : *classes) {
            if (!name.is_string())
                continue;
            auto it = known.find(name.get_ref<const std::string&>());
            if (it != known.end())
                return it->second;
        }
        return Kind::Unknown;
    }

    std::optional<Value> decodeInstance(const Value& instance, int depth)
    {
        switch (kindOf(instance)) {
        case Kind::Dictionary:
            return decodeDictionary(instance, depth);
        // Sets come back as arrays in their stored order.
        case Kind::Array: {
            const Value* elements = member(instance, "NS.objects");
            if (!elements || !elements->is_array())
                return std::nullopt;
            Value result = Value::array();
            for (const Value& ref : *elements) {
                auto element = decodeReference(ref, depth);
                if (!element)
                    return std::nullopt;
                result.push_back(std::move(*element));
            }
            return result;
        }
        case Kind::String: {
            const Value* text = member(instance, "NS.string");
            if (!text || !text->is_string() || !spend(text->get_ref<const std::string&>().size()))
                return std::nullopt;
            return *text;
        }
        case Kind::Data: {
            const Value* data = member(instance, "NS.data");
            if (!data || !data->is_binary() || !spend(data->get_binary().size()))
                return std::nullopt;
            return *data;
        }
        case Kind::Date: {
            const Value* time = member(instance, "NS.time");
            // A whole number of seconds may be stored as an integer, so either kind of number is
            // taken.
            if (!time || !time->is_number())
                return std::nullopt;
            return makeDate(time->get<double>() + kArchiveSecondsFrom1970To2001);
        }
        case Kind::Null:
            return Value(nullptr);
        case Kind::Unknown:
            break;
        }
        return std::nullopt;
    }

    std::optional<Value> decodeDictionary(const Value& instance, int depth)
    {
        const Value* keys = member(instance, "NS.keys");
        const Value* values = member(instance, "NS.objects");
        // Keys and values are paired by position, so the lists must be equally long.
        if (!keys || !values || !keys->is_array() || !values->is_array() || keys->size() != values->size())
            return std::nullopt;
        Value result = Value::object();
        for (std::size_t i = 0; i < keys->size(); ++i) {
            auto key = decodeReference((*keys)[i], depth);
            if (!key || !key->is_string())
                return std::nullopt;
            auto value = decodeReference((*values)[i], depth);
            if (!value)
                return std::nullopt;
            // If a key occurs twice, the later value replaces the earlier one.
            result[key->get<std::string>()] = std::move(*value);
        }
        return result;
    }

    std::optional<Value> decodeReference(const Value& ref, int depth)
    {
        auto uid = uidOf(ref);
        if (!uid)
            return std::nullopt;
        // Every nested value passes through here, which makes this the one place where depth
        // grows.
        return decode(*uid, depth + 1);
    }

    // Shared references may expand an archive far beyond its size; refuse that.
    bool spend(std::size_t cost)
    {
        // Compared before subtracting, as the unsigned budget would otherwise wrap round to a huge
        // number.
        if (cost > budget_)
            return false;
        budget_ -= cost;
        return true;
    }

    const Value& objects_;
    // Shared by the whole decode and never refilled.
    std::size_t budget_;
};

} // namespace

Bytes KeyedArchiver::archivedData(const Value& root)
{
    return archivedData(root, kRootKey);
}

// The key is the name under "$top", and unarchive must be given the same one to find the root.
Bytes KeyedArchiver::archivedData(const Value& object, std::string_view key)
{
    Encoder encoder;
    std::uint64_t rootUid = encoder.encode(object);
    Value top = Value::object();
    top[std::string(key)] = uidValue(rootUid);
    Value archive = Value::object();
    archive["$version"] = 100000;
    archive["$archiver"] = "NSKeyedArchiver";
    archive["$top"] = std::move(top);
    archive["$objects"] = encoder.takeObjects();
    return writePropertyList(archive, PlistFormat::Binary);
}

std::optional<Value> KeyedArchiver::unarchive(const Bytes& data)
{
    return unarchive(data, kRootKey);
}

std::optional<Value> KeyedArchiver::unarchive(const Bytes& data, std::string_view key)
{
    auto archive = readPropertyList(data);
    if (!archive || !archive->is_object())
        return std::nullopt;
    const Value* archiver = member(*archive, "$archiver");
    const Value* top = member(*archive, "$top");
    const Value* objects = member(*archive, "$objects");
    if (!archiver || *archiver != "NSKeyedArchiver" || !top || !objects || !objects->is_array()
        || objects->empty())
        return std::nullopt;
    const Value* rootRef = member(*top, key);
    auto rootUid = rootRef ? uidOf(*rootRef) : std::nullopt;
    // A root pointing at slot 0 counts as no object. An archived null still reads back, because
    // the encoder gives it an NSNull instance in a slot of its own.
    if (!rootUid || *rootUid == 0)
        return std::nullopt;
    constexpr std::size_t kBudgetSlack = 1 << 20;
    // The allowance grows with the input: 1000 bytes give 64000 + 1048576 = 1112576, enough for at
    // most 69536 visits at 16 each.
    Decoder decoder(*objects, data.size() * 64 + kBudgetSlack);
    return decoder.decode(*rootUid, 0);
}

} // namespace fnd
