#pragma once

#include <nlohmann/json.hpp>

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
// Nothing for bytes that are not the CBOR of one value, or that nest deeper than 512 levels.
std::optional<Value> parseCbor(std::span<const std::uint8_t> bytes);

} // namespace fnd
