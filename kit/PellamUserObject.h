#pragma once

#include "platform/foundation/Value.h"

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

// An object that archives its fields by name. Each subclass lists the fields it declares in
// archivedFields(); only the list of the object's own (most-derived) class is archived, so the
// fields of a base class between it and PellamUserObject are not, unless that class lists them
// again. A field is encoded under its name; on restoring, a name that is missing or holds a
// value of another kind gives the field its empty value, as assigning nil would.
class PellamUserObject {
public:
    struct ArchivedField {
        std::string name;
        std::function<fnd::Value()> get;
        std::function<void(const fnd::Value&)> set;
    };

    virtual ~PellamUserObject() = default;

    // The coded form: a dictionary of field name to value.
    fnd::Value encodeWithCoder() const;
    void initWithCoder(const fnd::Value& coder);

    // The keyed archive of encodeWithCoder().
    fnd::Bytes archivedData() const;
    // Restores from a keyed archive; false (the object unchanged) for bytes that are no
    // archive of a dictionary.
    bool unarchiveFrom(const fnd::Bytes& data);

    template <typename Object>
    static std::shared_ptr<Object> unarchivedObject(const fnd::Bytes& data)
    {
        static_assert(std::is_base_of_v<PellamUserObject, Object>);
        auto object = std::make_shared<Object>();
        if (!object->unarchiveFrom(data))
            return nullptr;
        return object;
    }

protected:
    virtual std::vector<ArchivedField> archivedFields() { return {}; }

    // A field of type std::string, bool, an arithmetic type, std::optional<std::string>,
    // fnd::Bytes or fnd::Value. REQUIRES: `member` lives in this object.
    template <typename T>
    static ArchivedField field(std::string name, T& member)
    {
        return {std::move(name), [&member] { return encode(member); }, [&member](const fnd::Value& value) { decode(value, member); }};
    }

private:
    static fnd::Value encode(const std::string& value) { return value; }
    static fnd::Value encode(const std::optional<std::string>& value);
    static fnd::Value encode(const fnd::Bytes& value) { return fnd::makeData(value); }
    static fnd::Value encode(const fnd::Value& value) { return value; }
    template <typename T>
    static std::enable_if_t<std::is_arithmetic_v<T>, fnd::Value> encode(T value) { return value; }

    static void decode(const fnd::Value& value, std::string& member);
    static void decode(const fnd::Value& value, std::optional<std::string>& member);
    static void decode(const fnd::Value& value, fnd::Bytes& member);
    static void decode(const fnd::Value& value, fnd::Value& member);
    static void decode(const fnd::Value& value, bool& member);
    // A number from an archive of any origin: one the field cannot hold, a real for an integer
    // field beyond its range or no number at all, gives the empty value, as another kind does.
    template <typename T>
    static std::enable_if_t<std::is_arithmetic_v<T>> decode(const fnd::Value& value, T& member)
    {
        if (value.is_boolean()) {
            member = static_cast<T>(value.get<bool>());
        } else if (value.is_number_float()) {
            double number = value.get<double>();
            bool fits = number >= static_cast<double>(std::numeric_limits<T>::lowest())
                && number <= static_cast<double>(std::numeric_limits<T>::max());
            member = fits ? static_cast<T>(number) : T{};
        } else if (value.is_number()) {
            member = value.get<T>();
        } else {
            member = T{};
        }
    }
};
