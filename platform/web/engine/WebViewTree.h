#pragma once

// Internal to platform/web.

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

namespace litehtml {
class context;
class document;
class document_container;
}

namespace web {

// What one page may cost, whatever it holds: past a bound the rest is left out (or, past the
// depth, put beside the deepest element), never the client. Measured on the development machine
// (8 cores, busy with other builds): 10 MB of text is built and laid out in about 1 s, a table of
// 3,000 × 40 cells in 1.1 s, the worst case (every element nested to the depth bound) in about
// 2 s. Its memory follows the element and word counts (litehtml takes about 1 KB for each).
struct WebViewTreeLimits {
    // Bytes of the page read; what follows is left out (cut at a character's start).
    static constexpr std::size_t bytes = 1536 * 1024;
    // Elements kept, in document order (comments too, which litehtml keeps as elements).
    static constexpr std::size_t elements = 16000;
    // Elements deeper than this are put beside the deepest, as browsers' parsers do.
    static constexpr int depth = 160;
    // Tables inside this many others are laid out as blocks (litehtml's table layout costs
    // exponentially in the nesting).
    static constexpr int tableNesting = 6;
    // Words and spaces laid out, white space between words and elements collapsed to one (except
    // where it is kept as written, as in `pre`): the page is cut before the paragraph that would
    // go past them (only a first paragraph past them alone is kept in part). A word costs the
    // layout about a kilobyte.
    static constexpr std::size_t words = 50000;
    // Style sheets imported (each read once for a page, so that import cycles end), and the
    // levels of imports (each one more round of fetching and building).
    static constexpr std::size_t importedStyleSheets = 64;
    static constexpr int importDepth = 8;
};

// The page parsed once, by gumbo, its tree bounded as above, then built into litehtml's document
// (which litehtml then styles with the context's master sheet and the page's own sheets). With
// `logAs`, each bound that cut the page is told to standard error in a line naming the page.
// Main thread only (the tree is handed to litehtml on the calling thread).
std::shared_ptr<litehtml::document> buildBoundedDocument(std::string_view html, litehtml::document_container& container,
    litehtml::context& context, std::optional<std::string_view> logAs = std::nullopt);

} // namespace web
