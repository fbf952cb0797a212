#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Property lists as values:
//   dictionary <-> object (key order kept)    array <-> array       string <-> string
//   integer    <-> integer (signed 64-bit)    real  <-> float       boolean <-> boolean
//   data       <-> data (fnd::makeData)       date  <-> date (fnd::makeDate)
//   UID        <-> {"CF$UID": n}, the form XML property lists spell it in
// A JSON null has no property-list form: a null member of an object or element of an array
// is left out, and a null root writes nothing (empty bytes). An unsigned integer above the
// signed 64-bit range is written as a real. Dates keep microseconds in binary and whole
// seconds in XML, and must lie within 1933 to 2069 (they are clamped to it); a dictionary of
// the date form reads as the date its list's format keeps. Texts end at their first NUL character.
namespace fnd {

enum class PlistFormat { Xml, Binary };

// Detects binary ("bplist00") or XML; nothing for bytes that are neither, that nest deeper
// than 512 levels, that hold a dictionary key with a NUL character in it, or (binary) whose
// shared objects, counted at each reference, make more nodes than its bytes plus 2^18.
// Bounded in stack and time whatever the bytes: the binary form is measured before it is read.
std::optional<Value> readPropertyList(const Bytes& bytes);
Bytes writePropertyList(const Value& value, PlistFormat format);
// A dictionary of these members, written as `writePropertyList` writes an object holding them,
// without gathering them into one value first. REQUIRES: no member pointer is null.
Bytes writePropertyListDictionary(const std::vector<std::pair<std::string, const Value*>>& members, PlistFormat format);

// The binary form as libplist writes it from a tree of its own nodes (a copy of the whole value,
// several times its size): the reference that the binary writer above matches byte for byte.
Bytes writeBinaryPropertyListThroughLibplist(const Value& value);

} // namespace fnd
