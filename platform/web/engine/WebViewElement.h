#pragma once

// Internal to platform/web.

#include <cstddef>
#include <memory>

namespace litehtml {
class document;
class element;
}

namespace web {

// The elements of one built page, made for litehtml (through its container's create_element)
// as litehtml would make them, with the costs that only the elements themselves can bound held
// within bounds: table spans clamped as browsers clamp them, selector matching memoized so that
// it cannot backtrack without bound, tables nested by their computed display past
// WebViewTreeLimits::tableNesting or whose grid would pass gridCells (or the page's gridCellsPerPage) laid out as blocks, and the
// floats of one formatting context bounded.
// Main thread only.
class WebViewElements {
public:
    // Floats kept floating in one formatting context; those past it are laid out as blocks.
    // litehtml places each float against every earlier one of its context (quadratic): 1,000
    // floats mixing left and right lay out in about 0.1 s, and so a page of 16,000 elements,
    // however its floats are spread, in about a second.
    static constexpr std::size_t floatsPerContext = 1000;
    // Cells of one table's grid (rows × columns, the widest row's), past which the table is laid
    // out as blocks, and of all the tables of a page, past which the tables that follow are;
    // litehtml keeps and walks every one, some 75 bytes each. The worst left: a table of 500 cells
    // then 499 empty rows (1,000 elements) builds the largest grid, 250,000 cells, in 0.1 s and
    // 20 MB; a page of sixteen such (16,000 elements) would build 4 million in 0.8 s and 300 MB
    // without the page's bound, with it two such tables. Tall tables cost elements, not their
    // product: 16,000 rows of one cell lay out in 0.3 s.
    static constexpr std::size_t gridCells = 250000;
    static constexpr std::size_t gridCellsPerPage = 2 * gridCells;
    // litehtml tries every selector of a page's sheets on every element. Each try is first
    // rejected, where it can be, by the element's tag, id and classes (a few nanoseconds); the
    // rest go on to litehtml's own matching (half a microsecond or more for structural
    // pseudo-classes, attribute selectors and :not, twice where there are pseudo-classes). Past
    // either bound (each selector counted on every element, or on those its tag, id and classes
    // let through) selectors are left out, the same for every element: each sheet in the page's
    // order keeps its first ones within what is left, less what the sheets after it take (up to
    // half of what is left), so that the page's own rules after a framework are kept. 15,000
    // list items under nth-child rules keep some 30 of them, styled in two thirds of a second:
    // a third of the processor time a request may take, which a busy machine can double.
    static constexpr std::size_t selectorTries = std::size_t{4096} * 16000;
    static constexpr std::size_t selectorMatches = 1000000;
    // What matching may still cost past those bounds, whatever the selectors' combinators do:
    // past this many steps (compounds tried on an element, ancestors and siblings stepped over)
    // in one build of a page, every further match fails (about a second of work), and past this
    // many results kept for the combinators to reuse (some 64 bytes each), no more are kept.
    static constexpr std::size_t selectorSteps = 8000000;
    static constexpr std::size_t memoEntries = 500000;
    // litehtml keys each font by the family text as the page wrote it, again for every size: an
    // element's font-family past this many bytes is cut at the end of the last family that fits
    // (real lists are a few dozen families at most, and only the first we can show is used).
    static constexpr std::size_t fontFamilyBytes = 512;

    // The work the bounds limit, since the last document was built.
    struct Counts {
        // Selector compounds matched against an element, siblings and ancestors stepped over.
        std::size_t selectorSteps = 0;
        // Selectors of the sheets tried on an element, and of those the ones past the rejection
        // by tag, id and classes.
        std::size_t selectorsTried = 0;
        std::size_t selectorsMatched = 0;
        // The page's selectors left out at the bounds above.
        std::size_t selectorsLeftOut = 0;
        // Matches failed for the step bound, and the results the combinators kept, at most.
        std::size_t selectorsStopped = 0;
        std::size_t memoEntriesKept = 0;
        std::size_t floatsKept = 0;
        std::size_t floatsUnfloated = 0;
        // Tables (as their display makes them, anonymous ones included) laid out as blocks.
        std::size_t tablesDemoted = 0;
        // colspan and rowspan values read other than as the page wrote them.
        std::size_t spansClamped = 0;
        // Of those, the tables (or runs of table parts outside one) whose grid would pass gridCells
        // or the page's gridCellsPerPage.
        std::size_t gridsTooLarge = 0;
        // Cells of the grids litehtml built, all and the largest.
        std::size_t gridCellsBuilt = 0;
        std::size_t largestGrid = 0;
    };

    WebViewElements();
    ~WebViewElements();
    WebViewElements(const WebViewElements&) = delete;
    WebViewElements& operator=(const WebViewElements&) = delete;

    // The element litehtml would make for `tag`, or nothing where it is not one of ours. A new
    // document starts the counts again.
    std::shared_ptr<litehtml::element> create(const char* tag, const std::shared_ptr<litehtml::document>& document);

    const Counts& counts() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace web
