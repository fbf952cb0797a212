#pragma once

#include "platform/foundation/Value.h"

#include <memory>

namespace ui {
class TableView;
class TableViewCell;
}

// A row of the city picker's lists, dequeued from `table` or made: the entry's "cityName" in the
// 16-point system font at (12, 12) sized to its text within 220 × 60, black (white when
// highlighted), a line (235,235,235) along the bottom from x 6 and, with `arrow`, the picture
// "arrow_moreoff" ("arrow_moreon" when highlighted) 7.5 × 11 at (300, 14).
std::shared_ptr<ui::TableViewCell> cityRow(ui::TableView& table, const char* identifier, const fnd::Value& entry,
                                           bool arrow);
