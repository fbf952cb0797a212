// Property lists from disk and the package: any bytes read, then written and read back equal in
// the binary format (which keeps everything) and in the input's own format; XML keeps whole
// seconds of a date, so a binary input written as XML need only read.
#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/PropertyList.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto value = fnd::readPropertyList(fnd::Bytes(data, data + size));
    if (!value)
        return 0;
    const bool binary = size >= 8 && std::memcmp(data, "bplist00", 8) == 0;
    for (auto format : {fnd::PlistFormat::Binary, fnd::PlistFormat::Xml}) {
        auto again = fnd::readPropertyList(fnd::writePropertyList(*value, format));
        fuzzing::require(again.has_value() || value->is_null(), "a written property list reads");
        if (format == fnd::PlistFormat::Binary || !binary)
            fuzzing::requireEqual(*again, *value, "a property list read and written reads back equal");
    }
    return 0;
}
