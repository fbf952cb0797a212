/*
 * Formats an index path as text: section 1, row 4 gives "(1, 4)".
 */
#include "platform/ui/IndexPath.h"

namespace ui {

std::string IndexPath::description() const
{
    return "(" + std::to_string(section) + ", " + std::to_string(row) + ")";
}

} // namespace ui
