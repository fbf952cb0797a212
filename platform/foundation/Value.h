#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <span>
#include <string_view>
#include <vector>

namespace fnd {

// Every dynamic value of the client: a reply, a user-defaults value, a property list.
// Bytes are a binary value; a date is an object {"$date": seconds since 1970}.
using Value = nlohmann::ordered_json;
using Bytes = std::vector<std::uint8_t>;

// A number, a boolean, or the leading integer of a text (after leading blanks); else 0.
long long intValue(const Value& value);
double doubleValue(const Value& value);
// A text as it is; a number as its decimal text ("2000", "1.5"); a boolean as "1"/"0"; else "".
std::string stringValue(const Value& value);
// A boolean, a non-zero number, or a text whose leading integer is non-zero or that starts
// with Y, y, T or t; else false.
bool boolValue(const Value& value);

// The member `key` of an object, or nullptr when absent or when `value` is not an object.
const Value* member(const Value& value, std::string_view key);

Value makeData(Bytes bytes);
bool isData(const Value& value);
Bytes dataBytes(const Value& value);   // empty when not data

Value makeDate(double secondsSince1970);
bool isDate(const Value& value);
double dateSeconds(const Value& value); // 0 when not a date

// Parses JSON text; nothing for text that is not JSON or that nests deeper than 512 levels.
std::optional<Value> parseJson(std::string_view text);
// Compact or pretty (four-space) JSON text; non-ASCII stays UTF-8, invalid UTF-8 is replaced.
// JSON has no data type: data is written as {"bytes":[...],"subtype":null}, which reads back
// as an object, not as data.
std::string jsonText(const Value& value, bool pretty = false);

// CBOR, the binary form that keeps data as data: what one process of ours hands another.
Bytes cborBytes(const Value& value);

// What reading CBOR may build, for CBOR from outside: the data items read (a map's keys and
// values, and each part of a text or data sent in parts, count one each), an estimate of the
// memory the value takes once read (each value's slot in its array or map, the blocks of each
// container, text and data with their elements or bytes, as the library lays them out and glibc
// hands them out), and the containers' nesting. The reader's stack grows with the nesting: keep
// it to hundreds.
struct CborBounds {
    std::size_t items = std::size_t{1} << 20;
    std::size_t decodedBytes = std::size_t{64} << 20;
    int depth = 512;
};
// Nothing for bytes that are not the CBOR of one value, or whose value passes a bound. Tags,
// undefined and the other simple values, integers below -2^63, a text or data in parts with a
// part that is not a plain one of its kind, and a map with a key twice or a key that is not text
// do not read. A stated length or count is held to the bytes left and to the bounds before
// anything is made for it. Never throws.
std::optional<Value> parseCbor(std::span<const std::uint8_t> bytes, const CborBounds& bounds = {});

} // namespace fnd
