#pragma once

#include "platform/foundation/Value.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/Size.h"
#include "platform/web/DrawingCosts.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace web {

struct PageLink {
    std::string text;
    std::string url;
    // Where the laid-out link shows: a link laid out as a block (or holding blocks) its whole
    // box, padding and border included; inline, one box per line it takes.
    std::vector<gfx::Rect> boxes;
};

// The laid-out page's text as a person reads it, each piece with where it shows.
struct PlacedText {
    std::string text;
    struct Piece {
        std::size_t begin = 0;
        std::size_t end = 0;
        gfx::Rect box;
    };
    std::vector<Piece> pieces;
};

// Where the first line of `placed` holding `text` shows; nothing when no line holds it.
std::optional<gfx::Rect> findTextBox(const PlacedText& placed, std::string_view text);

// What a page process tells the client of the page after each build and layout, so that what is
// read of the page (its text, links, where a text shows, what it still wants) costs no round trip.
struct PageSnapshot {
    // What a snapshot may hold, by bytes() (the page leaves out what passes it, the client takes
    // nothing that passes it), and how far from the page's origin anything in it may lie: as far
    // as the layout's whole pixels reach.
    static constexpr std::size_t kMaxBytes = std::size_t{12} << 20;
    static constexpr double kMaxExtent = 2147483647.0;

    // As laid out last; a negative width before the first layout.
    double width = -1;
    double height = 0;
    std::string text;
    std::vector<PageLink> links;
    PlacedText placed;
    std::map<std::string, gfx::Size> pictureBoxes;
    std::set<std::string> wantedPictures;
    std::set<std::string> wantedStyleSheets;
    DrawingCosts costs;

    // About what it holds in memory, its texts and addresses counted whole.
    std::size_t bytes() const;
    // Leaves out what passes `budget` bytes: links first, then placed text from its end, then
    // text, then pictures; the sizes and what the page still wants of sheets stay. True when it
    // left something out.
    bool cutTo(std::size_t budget);

    fnd::Value toValue() const;
    // From a page process: outside input, checked whole against the form the page sends (types,
    // finite numbers within kMaxExtent, pieces within the text, kMaxBytes in all); nothing when
    // any of it does not hold, which is the page process's fault.
    static std::optional<PageSnapshot> fromValue(const fnd::Value& value);
};

// A field of a message between the client and a page process, read as outside input: the text
// (a string, or data taken as text), the flag, the finite number; empty, false or 0 otherwise.
std::string messageText(const fnd::Value& message, std::string_view key);
bool messageFlag(const fnd::Value& message, std::string_view key);
double messageNumber(const fnd::Value& message, std::string_view key);
// A count: the number, whole, 0 when it is not positive.
std::size_t messageCount(const fnd::Value& message, std::string_view key);

// The page's costs as every reply tells them.
fnd::Value costsValue(const DrawingCosts& costs);
DrawingCosts costsFrom(const fnd::Value& value);

fnd::Value rectValue(const gfx::Rect& rect);
gfx::Rect rectFrom(const fnd::Value& value);

} // namespace web
