// Web pages: any page, with the text its style sheets receive, built into the web view's document
// (one parse, bounded), laid out at two widths, drawn into a picture, its text, links and the
// parts the web view runs read, and built again as when its sheets arrive. The input is split at
// NUL bytes: the page, then the sheets s0.css, s1.css, … of the page's own site.
#include "fuzz/FuzzEnvironment.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Painter.h"
#include "platform/web/engine/WebViewDocument.h"
#include "platform/web/engine/WebViewTree.h"

#include <memory>
#include <string>

namespace {

const std::string site = "https://m.fuzz.example/";

void layOutAndDraw(web::WebViewDocument& document, double width)
{
    const double height = document.layout(width, 568);
    fuzzing::require(height >= 0, "a page is never of negative height");
    gfx::ImageContext screen({width, 568}, true, 1);
    document.draw(screen.painter(), {0, 0, width, 568});
    for (const auto& link : document.links()) {
        for (const auto& box : link.boxes)
            fuzzing::require(document.linkAt(box.center()).has_value(), "a link answers a tap in its own box");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::prepareEnvironment();
    std::string_view input = fuzzing::text(data, size);
    const auto end = input.find('\0');
    const std::string_view html = input.substr(0, end);
    auto resources = std::make_shared<web::WebViewResources>();
    // A picture that came and one that failed (a picture's other fields as they default).
    auto& picture = resources->pictures[site + "p.png"];
    picture.image = gfx::Image::filled(gfx::Color{1, 0, 0, 1}, {8, 6});
    picture.size = {8, 6};
    resources->pictures[site + "broken.png"];
    int sheet = 0;
    for (std::size_t at = end; at != std::string_view::npos;) {
        const auto next = input.find('\0', at + 1);
        resources->styleSheets[site + "s" + std::to_string(sheet++) + ".css"] =
            std::string(input.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1));
        at = next;
    }

    web::WebViewDocument document(html, site + "page/index.html", resources);
    layOutAndDraw(document, 320);
    (void)document.text();
    const auto& page = document.page();
    fuzzing::require(page.source.size() == html.size(), "the page's source is kept as it came");
    layOutAndDraw(document, 414);
    document.styleSheetsArrived();
    fuzzing::require(document.page().scripts.size() == page.scripts.size(), "building again keeps what was read");
    layOutAndDraw(document, 320);

    using Limits = web::WebViewTreeLimits;
    const auto extent = document.extent();
    // Past the tree's bound litehtml may add a text's level and, for a table that is not whole
    // (by its display, any tag), the row group, row and cell it lacks: three for each of the
    // tables nested within their bound.
    fuzzing::require(extent.depth <= Limits::depth + 4 + 3 * Limits::tableNesting, "the document's nesting is bounded");
    fuzzing::require(extent.elements <= Limits::elements + Limits::words + 4, "the document's size is bounded");
    fuzzing::require(extent.importedStyleSheets <= Limits::importedStyleSheets, "imports are bounded");
    return 0;
}
