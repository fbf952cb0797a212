/*
 * Converts an object to a keyed dictionary and back by walking the list from archivedFields, whose
 * entries pair a name with a getter and a setter. archivedData and unarchiveFrom add the step to
 * and from bytes. The typed decode overloads turn a value of the wrong kind into an empty one
 * instead of failing.
 */
#include "kit/PellamUserObject.h"

#include "platform/foundation/KeyedArchiver.h"

fnd::Value PellamUserObject::encodeWithCoder() const
{
    fnd::Value coder = fnd::Value::object();
    // Reading through the field list changes nothing; the list is built over the members.
    for (const auto& field : const_cast<PellamUserObject*>(this)->archivedFields())
        coder[field.name] = field.get();
    return coder;
}

void PellamUserObject::initWithCoder(const fnd::Value& coder)
{
    static const fnd::Value none = nullptr;
    for (const auto& field : archivedFields()) {
        const fnd::Value* value = fnd::member(coder, field.name);
        // A missing key passes null to the setter, so each field is set and an object that is
        // reused does not mix old and new data.
        field.set(value ? *value : none);
    }
}

fnd::Bytes PellamUserObject::archivedData() const
{
    return fnd::KeyedArchiver::archivedData(encodeWithCoder());
}

bool PellamUserObject::unarchiveFrom(const fnd::Bytes& data)
{
    auto coder = fnd::KeyedArchiver::unarchive(data);
    // Checked before any field is touched, so a false result leaves the object as it was.
    if (!coder || !coder->is_object() || fnd::isDate(*coder))
        return false;
    initWithCoder(*coder);
    return true;
}

fnd::Value PellamUserObject::encode(const std::optional<std::string>& value)
{
    // Null keeps an absent text apart from an empty one. Decoding into an optional restores that
    // difference, while decoding into a plain string makes both empty.
    return value ? fnd::Value(*value) : fnd::Value(nullptr);
}

void PellamUserObject::decode(const fnd::Value& value, std::string& member)
{
    member = value.is_string() ? value.get<std::string>() : std::string();
}

void PellamUserObject::decode(const fnd::Value& value, std::optional<std::string>& member)
{
    member = value.is_string() ? std::optional<std::string>(value.get<std::string>()) : std::nullopt;
}

void PellamUserObject::decode(const fnd::Value& value, fnd::Bytes& member)
{
    member = fnd::dataBytes(value);
}

void PellamUserObject::decode(const fnd::Value& value, fnd::Value& member)
{
    member = value;
}

void PellamUserObject::decode(const fnd::Value& value, bool& member)
{
    // A number is accepted as well as a boolean; any other kind gives false without reaching
    // boolValue.
    member = (value.is_boolean() || value.is_number()) && fnd::boolValue(value);
}
