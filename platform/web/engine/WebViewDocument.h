#pragma once

// Internal to platform/web.

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Point.h"
#include "platform/graphics/Rect.h"
#include "platform/web/DrawingCosts.h"
#include "platform/web/PageSnapshot.h"
#include "platform/web/engine/WebViewElement.h"
#include "platform/web/WebViewPage.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace gfx {
class Painter;
}

namespace web {

// A picture of the page as it came.
struct WebViewPicture {
    // Nothing when it failed, or when the page's pictures took all they may.
    std::optional<gfx::Image> image;
    // The size it states, in CSS pixels, which the layout gives it even when `image` was
    // decoded smaller or not at all; empty when it failed.
    gfx::Size size;
};

// What a page fetched besides itself, shared by the documents a web view builds for one page:
// its pictures, and each style sheet the text it came with.
struct WebViewResources {
    std::map<std::string, WebViewPicture> pictures;
    std::map<std::string, std::string> styleSheets;
};

// A page laid out and drawn as a browser does it (litehtml), over our own graphics layer:
// text measured and drawn through gfx (Pango), boxes, borders, backgrounds and list marks
// painted with gfx::Painter (Cairo), pictures from the resources. Units are points, origin at
// the page's top left. Main thread only.
class WebViewDocument {
public:
    using Link = PageLink;

    // What the built document holds, against the bounds every page is kept within.
    struct Extent {
        std::size_t elements = 0;
        // Of the deepest element, the root at 1.
        int depth = 0;
        // Style sheets handed to the layout through imports.
        std::size_t importedStyleSheets = 0;
        // The longest font-family text a font was asked for with, in bytes.
        std::size_t longestFontFamily = 0;
        // The layout engine's own work that the elements bound (since the document was built).
        WebViewElements::Counts layoutWork;
    };

    // Its fonts at most fontLimit.
    using Costs = DrawingCosts;

    // A page asking for more distinct fonts (face, size, weight, style, decoration) than this
    // gets the nearest of those made in the weight and style it asked for.
    static constexpr std::size_t fontLimit = 64;
    // Repeated pictures are drawn in tiles of several copies, and a picture drawn at a fraction
    // of its size is first drawn once at that size: the bytes of those kept at once. A tile is
    // at most 512 pixels a side and 512 squared in all; past the tiles 64-point ones would take
    // to cover what is drawn, the copies are drawn as one repeating pattern.
    static constexpr std::size_t tileByteLimit = std::size_t{16} << 20;
    // Linked and imported style sheets as the web view fetches them: one sheet's bytes (a longer
    // one is stopped and not used), and all of a page's together (the one that passes them cut
    // there).
    static constexpr std::size_t styleSheetByteLimit = std::size_t{4} << 20;
    static constexpr std::size_t pageStyleSheetByteLimit = std::size_t{8} << 20;
    // What the layout is handed of them, comments left out: a page's sheets together at most
    // these bytes and rules (blocks; matching costs rules times elements), each sheet, as
    // litehtml reads them, at most half of what is left of both. So a sheet is used up to
    // 1 MB and 10,000 rules, sheets that hold half the bounds together are used whole, and
    // those after a large one (the page's own, after a framework) still have the other half. A
    // sheet past its share is cut at the end of a rule, in one line of the log.
    static constexpr std::size_t pageStyleSheetUsedByteLimit = std::size_t{2} << 20;
    static constexpr std::size_t pageStyleSheetRuleLimit = 20000;

    // The page is parsed once (bounded in size and nesting, see WebViewTree.h); its title, frames
    // and scripts are read from the tree that is drawn. The style sheets and pictures the page
    // names are looked up in `resources` as it is read; what is missing is listed by
    // wantedPictures() and wantedStyleSheets().
    WebViewDocument(std::string_view html, std::string baseURL, std::shared_ptr<const WebViewResources> resources);
    ~WebViewDocument();
    WebViewDocument(const WebViewDocument&) = delete;
    WebViewDocument& operator=(const WebViewDocument&) = delete;

    // Lays the page out at that width (again only when the width changed or a picture came
    // that changes the layout). Returns the page's height.
    double layout(double width, double viewportHeight);
    double height() const;
    // The width (whole points) the page was last laid out at; -1 before the first layout.
    int laidOutWidth() const;
    // The height of the screen the page was last laid out for.
    double viewportHeight() const;
    // Draws what meets `clip` (page points) with the page's top left at the painter's origin.
    void draw(gfx::Painter& painter, const gfx::Rect& clip) const;

    // The title, frames and scripts, as read when the document was built.
    const WebViewPage& page() const;
    Extent extent() const;

    // The address of the link under the point, resolved against the page's base address.
    std::optional<std::string> linkAt(gfx::Point point) const;
    // In document order; found once per layout (the boxes are empty before the first).
    const std::vector<Link>& links() const;
    // The page's text in document order: blocks on lines of their own, white space collapsed,
    // what is not displayed left out.
    std::string text() const;

    // Where the first laid-out line holding `text` (as text() reads it) shows, in page points;
    // nothing before the first layout or when no line holds it.
    std::optional<gfx::Rect> textBox(std::string_view text) const;
    // The laid-out text with where each piece shows; empty before the first layout.
    PlacedText placedText() const;

    // Each font's characters drawn so far, each once and at most kDrawnCharacters of them, in
    // the order the fonts were first drawn in: what the next process for a page of the same site
    // draws before it is asked. `drawnCount` grows with them.
    static constexpr std::size_t kDrawnCharacters = 500;
    struct DrawnText {
        gfx::Font font;
        std::string characters;
    };
    std::vector<DrawnText> drawnText() const;
    std::size_t drawnCount() const;

    // Pictures (http and https only) and same-origin style sheets the page named that the
    // resources do not hold yet.
    const std::set<std::string>& wantedPictures() const;
    const std::set<std::string>& wantedStyleSheets() const;
    // Call when the resources gained the picture (or its size, or lost it). True when the
    // layout waits for it (its box was laid out without its size, or it failed): then call
    // layoutAgain() when it suits, several pictures at once.
    bool pictureArrived(const std::string& url);
    // The next layout() lays the page out again at the same width.
    void layoutAgain();
    // The largest box (content box, CSS pixels) each picture is drawn in by an <img>, found at
    // each layout.
    const std::map<std::string, gfx::Size>& pictureBoxes() const;
    Costs costs() const;
    // Call when the resources gained style sheets the page waited for: the document is built
    // again with them (litehtml 0.6 styles a document only while building it), page() kept.
    void styleSheetsArrived();

    // The address `reference` names on this page.
    std::string resolved(std::string_view reference) const;

    struct Container;

private:
    std::unique_ptr<Container> container_;
};

} // namespace web
