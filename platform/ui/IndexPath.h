#pragma once

#include <compare>
#include <string>

namespace ui {

// A row of a section of a table, both counted from 0. Ordered by section, then row.
struct IndexPath {
    int section = 0;
    int row = 0;

    static IndexPath forRow(int row, int section) { return {section, row}; }

    friend bool operator==(const IndexPath&, const IndexPath&) = default;
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;

    // "(section, row)", for messages.
    std::string description() const;
};

} // namespace ui
