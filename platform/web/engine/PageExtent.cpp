/*
 * Turns a document's extent into a message value and back: one function writes it, the other reads
 * it by the same keys, so a key changed in one must change in the other too.
 */
#include "platform/web/engine/PageExtent.h"

#include "platform/web/PageSnapshot.h"

namespace web {

namespace {

// The layout's counts, each with its name, so that both directions read one table.
using Counts = WebViewElements::Counts;
// Each name is the key in the message; a count with no row here is neither written nor read back,
// and nothing reports it.
constexpr std::pair<const char*, std::size_t Counts::*> countFields[] = {
    {"selectorSteps", &Counts::selectorSteps},
    {"selectorsTried", &Counts::selectorsTried},
    {"selectorsMatched", &Counts::selectorsMatched},
    {"selectorsLeftOut", &Counts::selectorsLeftOut},
    {"selectorsStopped", &Counts::selectorsStopped},
    {"memoEntriesKept", &Counts::memoEntriesKept},
    {"floatsKept", &Counts::floatsKept},
    {"floatsUnfloated", &Counts::floatsUnfloated},
    {"tablesDemoted", &Counts::tablesDemoted},
    {"spansClamped", &Counts::spansClamped},
    {"gridsTooLarge", &Counts::gridsTooLarge},
    {"gridCellsBuilt", &Counts::gridCellsBuilt},
    {"largestGrid", &Counts::largestGrid},
};

} // namespace

fnd::Value extentValue(const WebViewDocument::Extent& extent)
{
    fnd::Value work = fnd::Value::object();
    // For the row "floatsKept", a layoutWork.floatsKept of 3 becomes 3 under the key "floatsKept".
    for (const auto& [name, field] : countFields)
        work[name] = extent.layoutWork.*field;
    return {{"elements", extent.elements}, {"depth", extent.depth}, {"importedStyleSheets", extent.importedStyleSheets},
        {"layoutWork", std::move(work)}};
}

WebViewDocument::Extent extentFrom(const fnd::Value& value)
{
    WebViewDocument::Extent extent;
    extent.elements = messageCount(value, "elements");
    extent.depth = static_cast<int>(messageCount(value, "depth"));
    extent.importedStyleSheets = messageCount(value, "importedStyleSheets");
    // Without "layoutWork" the layout's counts stay as a new Extent has them; the three fields
    // above are read either way.
    if (const auto* work = fnd::member(value, "layoutWork")) {
        for (const auto& [name, field] : countFields)
            extent.layoutWork.*field = messageCount(*work, name);
    }
    return extent;
}

} // namespace web
