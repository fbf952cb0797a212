#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace foundation_testing {

// A binary property list laid out by hand, as no writer would: `levels` containers, each holding
// the next one `width` times and the last holding nothing. Width 1 nests `levels` deep; width 2
// also shares every level, so that a reader that copies each reference makes 2^levels nodes.
// Dictionaries hold the next one under the key "k".
inline fnd::Bytes nestedBinaryContainers(int levels, int width = 1, bool dictionaries = false)
{
    auto bigEndian = [](fnd::Bytes& out, std::uint64_t value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    fnd::Bytes out = { 'b', 'p', 'l', 'i', 's', 't', '0', '0' };
    std::vector<std::uint64_t> offsets = { out.size() };
    out.push_back(0x51); // object 0: the text "k"
    out.push_back('k');
    for (int level = 1; level <= levels; ++level) {
        offsets.push_back(out.size());
        const int count = level == levels ? 0 : width;
        out.push_back(static_cast<std::uint8_t>((dictionaries ? 0xD0 : 0xA0) | count));
        if (dictionaries)
            for (int k = 0; k < count; ++k)
                bigEndian(out, 0, 4);
        for (int k = 0; k < count; ++k)
            bigEndian(out, static_cast<std::uint64_t>(level + 1), 4);
    }
    const auto table = out.size();
    for (auto offset : offsets)
        bigEndian(out, offset, 4);
    out.insert(out.end(), 6, 0);
    out.push_back(4); // offset size
    out.push_back(4); // reference size
    bigEndian(out, offsets.size(), 8);
    bigEndian(out, 1, 8); // the root: the outermost container
    bigEndian(out, table, 8);
    return out;
}

inline fnd::Bytes nestedXmlArrays(int levels)
{
    std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < levels; ++i)
        xml += "<array>";
    for (int i = 0; i < levels; ++i)
        xml += "</array>";
    xml += "</plist>";
    return fnd::Bytes(xml.begin(), xml.end());
}

} // namespace foundation_testing
