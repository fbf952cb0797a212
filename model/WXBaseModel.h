#pragma once

#include "platform/foundation/Value.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The base of the reply records. Every property is named exactly like a reply member and keeps
// the member's value as the reply gives it: a text, a number, null, an object or a list. A
// property never set is nil, which differs from a JSON null.
//
// Record classes derive through WXRecord<T>, which lists their properties once and makes every
// record owned by a std::shared_ptr.
//
// Threads: a record is used by one thread at a time. setAttributes() writes on the main thread
// only: called on another thread it queues the writes to the main run loop and returns.
class WXBaseModel : public std::enable_shared_from_this<WXBaseModel> {
public:
    virtual ~WXBaseModel() = default;
    WXBaseModel(const WXBaseModel&) = delete;
    WXBaseModel& operator=(const WXBaseModel&) = delete;

    // A new record of type T filled from `dataDic` (the reply-dictionary initialiser).
    template <class T>
    static std::shared_ptr<T> make(const fnd::Value& dataDic)
    {
        auto record = T::create();
        record->setAttributes(dataDic);
        return record;
    }

    virtual std::string_view className() const = 0;
    // The property names in declaration order.
    virtual std::span<const std::string_view> propertyNames() const = 0;

    // Sets every property whose setter a member of `dataDic` names (see the setter rule below);
    // other members are ignored, and so is a `dataDic` that is not an object. On the main thread
    // the values are set at once; on another thread one task queued to the main run loop sets
    // them, keeping the record alive until it has run, and the caller does not wait.
    // REQUIRES: off the main thread the record is owned by a std::shared_ptr.
    void setAttributes(const fnd::Value& dataDic);
    // setAttributes(), then the properties `again` set once more from their members at once on
    // the calling thread. Those are left out of the writes queued to the main thread, so that
    // no property is written from two threads; on return they hold the reply's values on the
    // calling thread.
    void setAttributesSettingAgain(const fnd::Value& dataDic, std::initializer_list<std::string_view> again);

    // "set", the name's first character upper-cased (ASCII letters), the rest unchanged, then ":".
    static std::string getSetterSelWithAttibuteName(std::string_view attributeName);
    // Property name to reply member name, as an object of texts; none, so that the members are
    // the property names. A subclass may supply one; filling and coding then follow it.
    virtual std::optional<fnd::Value> attributeMapDictionary() const;
    virtual std::optional<std::string> customDescription() const;
    // The class name, a colon and the custom description in braces: "SearchJob:{}".
    std::string description() const;
    // `text` without any "\n" or "\r"; "" for nil.
    static std::string cleanString(const std::optional<std::string>& text);

    // Keyed coding: the properties named in the attribute map, by property name, into and out of
    // a dictionary. With no map a record writes nothing and reads nothing.
    void encodeWithCoder(fnd::Value& coder) const;
    void decodeWithCoder(const fnd::Value& coder);
    // The record as a keyed archive (a dictionary of its encoded properties under "root").
    fnd::Bytes getArchivedData() const;

    // The value of property `key`; nullptr when it is nil or the record has no such property.
    const fnd::Value* valueForKey(std::string_view key) const;
    // Sets property `key` (nil with nothing); false when the record has no such property.
    bool setValueForKey(std::string_view key, std::optional<fnd::Value> value);
    // Property `key` as display text (fnd::stringValue): "" when nil or absent.
    std::string textForKey(std::string_view key) const;
    bool respondsToSetter(std::string_view setterName) const;

protected:
    explicit WXBaseModel(std::size_t propertyCount);

    // A nil property reads as null.
    const fnd::Value& valueAt(std::size_t index) const;
    void setValueAt(std::size_t index, fnd::Value value);

private:
    using Update = std::pair<std::size_t, std::optional<fnd::Value>>;

    std::optional<std::size_t> indexOfProperty(std::string_view name) const;
    std::optional<std::size_t> indexOfSetter(std::string_view setterName) const;
    void apply(std::vector<Update>& updates);
    void fill(const fnd::Value& dataDic, std::initializer_list<std::string_view> leaveOut);
    // The reply member that fills `property`: the attribute map's, else the property's name.
    std::optional<std::string> memberOf(std::string_view property) const;

    std::vector<std::optional<fnd::Value>> values_;
};
