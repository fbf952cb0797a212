/*
 * Stores a record's properties as optional values in one vector, whose slots follow the order of
 * propertyNames(), and reaches them by name, by setter name or by index. Filling from a reply
 * first turns its members into pairs of slot and value, then writes them on the main thread,
 * directly or through a queued task. Key access and decoding write at once on the calling thread.
 * An attribute map, where a subclass supplies one, steers both filling and coding.
 */
#include "model/WXBaseModel.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>

namespace {

char upperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether `setterName` is the setter of `property`, without building the setter's name.
bool isSetterOf(std::string_view setterName, std::string_view property)
{
    // The four extra characters are "set" and the colon: "setJobId:" has 9 against the 5 of
    // "jobId". This check also keeps the indexing and the substr calls below in range.
    if (property.empty() || setterName.size() != property.size() + 4)
        return false;
    return setterName.starts_with("set") && setterName.back() == ':'
        && setterName[3] == upperAscii(property[0])
        && setterName.substr(4, property.size() - 1) == property.substr(1);
}

} // namespace

WXBaseModel::WXBaseModel(std::size_t propertyCount)
    : values_(propertyCount)
{
}

void WXBaseModel::setAttributes(const fnd::Value& dataDic)
{
    fill(dataDic, {});
}

void WXBaseModel::setAttributesSettingAgain(const fnd::Value& dataDic, std::initializer_list<std::string_view> again)
{
    // The loop below must not run for such a reply, since a member not found clears its property.
    if (!dataDic.is_object())
        return;
    fill(dataDic, again);
    for (auto property : again) {
        auto member = memberOf(property);
        const fnd::Value* value = member ? fnd::member(dataDic, *member) : nullptr;
        setValueForKey(property, value ? std::optional<fnd::Value>(*value) : std::nullopt);
    }
}

std::optional<std::string> WXBaseModel::memberOf(std::string_view property) const
{
    auto map = attributeMapDictionary();
    if (!map)
        return std::string(property);
    const fnd::Value* member = fnd::member(*map, property);
    // A property the map leaves out, or maps to something other than text, has no member; its own
    // name is not tried instead.
    if (!member || !member->is_string())
        return std::nullopt;
    return member->get<std::string>();
}

void WXBaseModel::fill(const fnd::Value& dataDic, std::initializer_list<std::string_view> leaveOut)
{
    if (!dataDic.is_object())
        return;

    std::vector<Update> updates;
    auto collect = [&](std::string_view property, const fnd::Value* value) {
        if (std::find(leaveOut.begin(), leaveOut.end(), property) != leaveOut.end())
            return;
        // Only the first letter's case is forgiven: members "jobId" and "JobId" both give
        // "setJobId:" and fill jobId. The value is copied, as a queued task may outlive `dataDic`.
        if (auto index = indexOfSetter(getSetterSelWithAttibuteName(property)))
            updates.emplace_back(*index, value ? std::optional<fnd::Value>(*value) : std::nullopt);
    };
    // With a map, a mapped property whose member is missing from the reply becomes nil. Without
    // one, only members present are visited, so the other properties keep their values.
    if (auto map = attributeMapDictionary()) {
        for (const auto& [property, member] : map->items())
            collect(property, member.is_string() ? fnd::member(dataDic, member.get_ref<const std::string&>()) : nullptr);
    } else {
        for (const auto& [member, value] : dataDic.items())
            collect(member, &value);
    }
    if (updates.empty())
        return;

    if (fnd::isMainThread()) {
        apply(updates);
        return;
    }
    // Yields nothing for a record that no std::shared_ptr owns, and the collected values are then
    // dropped.
    auto self = weak_from_this().lock();
    if (!self)
        return;
    // A strong capture on purpose: makers hand a record filled here to the main thread by a task
    // queued after this one, and may drop their own reference meanwhile.
    fnd::DispatchQueue::main().async([self = std::move(self), updates = std::move(updates)]() mutable {
        self->apply(updates);
    });
}

std::string WXBaseModel::getSetterSelWithAttibuteName(std::string_view attributeName)
{
    std::string setter = "set";
    setter.reserve(attributeName.size() + 4);
    if (!attributeName.empty()) {
        setter += upperAscii(attributeName.front());
        setter += attributeName.substr(1);
    }
    setter += ':';
    return setter;
}

std::optional<fnd::Value> WXBaseModel::attributeMapDictionary() const
{
    return std::nullopt;
}

std::optional<std::string> WXBaseModel::customDescription() const
{
    return std::nullopt;
}

std::string WXBaseModel::description() const
{
    return std::string(className()) + ":{" + customDescription().value_or("") + "}";
}

std::string WXBaseModel::cleanString(const std::optional<std::string>& text)
{
    if (!text)
        return {};
    std::string cleaned = *text;
    // Breaks are removed without a space in their place: "a\r\nb" becomes "ab".
    std::erase_if(cleaned, [](char c) { return c == '\n' || c == '\r'; });
    return cleaned;
}

void WXBaseModel::encodeWithCoder(fnd::Value& coder) const
{
    // An object passed in keeps its other entries; anything else is replaced by an empty one.
    if (!coder.is_object())
        coder = fnd::Value::object();
    auto map = attributeMapDictionary();
    if (!map)
        return;
    for (const auto& [property, member] : map->items()) {
        // A nil property leaves no entry while a JSON null is written as one, so decoding can tell
        // them apart.
        if (const fnd::Value* value = valueForKey(property))
            coder[property] = *value;
    }
}

void WXBaseModel::decodeWithCoder(const fnd::Value& coder)
{
    auto map = attributeMapDictionary();
    if (!map)
        return;
    for (const auto& [property, member] : map->items()) {
        const fnd::Value* value = fnd::member(coder, property);
        // A property with no entry is set to nil, even if it held a value before.
        setValueForKey(property, value ? std::optional<fnd::Value>(*value) : std::nullopt);
    }
}

fnd::Bytes WXBaseModel::getArchivedData() const
{
    fnd::Value coder = fnd::Value::object();
    encodeWithCoder(coder);
    return fnd::KeyedArchiver::archivedData(coder);
}

const fnd::Value* WXBaseModel::valueForKey(std::string_view key) const
{
    auto index = indexOfProperty(key);
    if (!index || !values_[*index])
        return nullptr;
    // Points into values_, so it must not be kept across a later write to this property.
    return &*values_[*index];
}

bool WXBaseModel::setValueForKey(std::string_view key, std::optional<fnd::Value> value)
{
    auto index = indexOfProperty(key);
    if (!index)
        return false;
    values_[*index] = std::move(value);
    return true;
}

std::string WXBaseModel::textForKey(std::string_view key) const
{
    const fnd::Value* value = valueForKey(key);
    return value ? fnd::stringValue(*value) : std::string();
}

bool WXBaseModel::respondsToSetter(std::string_view setterName) const
{
    return indexOfSetter(setterName).has_value();
}

const fnd::Value& WXBaseModel::valueAt(std::size_t index) const
{
    // One shared null gives nil properties something to return by reference.
    static const fnd::Value nil;
    return values_[index] ? *values_[index] : nil;
}

void WXBaseModel::setValueAt(std::size_t index, fnd::Value value)
{
    // The index is not checked here: it must be below the property count given to the constructor,
    // as the Property enumerators are.
    values_[index] = std::move(value);
}

std::optional<std::size_t> WXBaseModel::indexOfProperty(std::string_view name) const
{
    auto names = propertyNames();
    auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end())
        return std::nullopt;
    // The position in the name list is also the slot in values_, so both must keep the same order
    // and length.
    return static_cast<std::size_t>(found - names.begin());
}

std::optional<std::size_t> WXBaseModel::indexOfSetter(std::string_view setterName) const
{
    auto names = propertyNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (isSetterOf(setterName, names[i]))
            return i;
    }
    return std::nullopt;
}

void WXBaseModel::apply(std::vector<Update>& updates)
{
    // Values are moved out, so `updates` is spent afterwards. If two entries share a slot, the
    // later one wins.
    for (auto& [index, value] : updates)
        values_[index] = std::move(value);
}
