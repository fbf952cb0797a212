#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string_view>

namespace fnd {

// Keyed archives: binary property lists in the keyed-archive layout ($version 100000,
// $archiver "NSKeyedArchiver", $top, $objects beginning with "$null"). Objects become
// NSDictionary (NS.keys, NS.objects), arrays NSArray (NS.objects), dates NSDate (NS.time, seconds
// since 2001), null NSNull; texts, numbers, booleans and data stand inline in $objects. Equal
// texts and numbers are stored once, as the platform stores shared constants.
//
// Reading accepts the same classes and their mutable forms, NSSet and NSOrderedSet (as arrays),
// NSMutableString (NS.string) and NSMutableData (NS.data). Reading fails (nothing) for bytes
// that are no keyed archive, an absent or nil top key, an object of any other class, a
// dictionary key that is not a text, references that loop or lead outside $objects, or an
// archive that would expand to far more than its own size.
class KeyedArchiver {
public:
    // The archive of `root` under the top key "root".
    static Bytes archivedData(const Value& root);
    // The archive of `object` under the top key `key`, as one object encoded for a key.
    static Bytes archivedData(const Value& object, std::string_view key);

    static std::optional<Value> unarchive(const Bytes& data);
    static std::optional<Value> unarchive(const Bytes& data, std::string_view key);
};

} // namespace fnd
