#include "platform/web/PageSnapshot.h"

#include <cmath>
#include <limits>

namespace web {

namespace {

double numberIn(const fnd::Value& value)
{
    if (!value.is_number())
        return 0;
    const double number = value.get<double>();
    return std::isfinite(number) ? number : 0;
}

// A whole count of a number that is not negative: past the range of size_t, its largest.
std::size_t wholeCount(double number)
{
    constexpr double past = 18446744073709551616.0; // 2^64
    return number >= past ? std::numeric_limits<std::size_t>::max() : static_cast<std::size_t>(number);
}

const fnd::Value& arrayAt(const fnd::Value& object, std::string_view key)
{
    static const auto* none = new fnd::Value(fnd::Value::array());
    const auto* found = fnd::member(object, key);
    return found && found->is_array() ? *found : *none;
}

} // namespace

std::string messageText(const fnd::Value& message, std::string_view key)
{
    const auto* found = fnd::member(message, key);
    if (!found)
        return {};
    if (found->is_string())
        return found->get<std::string>();
    if (found->is_binary())
        return std::string(found->get_binary().begin(), found->get_binary().end());
    return {};
}

bool messageFlag(const fnd::Value& message, std::string_view key)
{
    const auto* found = fnd::member(message, key);
    return found && found->is_boolean() && found->get<bool>();
}

double messageNumber(const fnd::Value& message, std::string_view key)
{
    const auto* found = fnd::member(message, key);
    return found ? numberIn(*found) : 0;
}

std::size_t messageCount(const fnd::Value& message, std::string_view key)
{
    const double number = messageNumber(message, key);
    return number > 0 ? wholeCount(number) : 0;
}

fnd::Value costsValue(const DrawingCosts& costs)
{
    return {{"layouts", costs.layouts}, {"fonts", costs.fonts}, {"tiles", costs.tiles}, {"tileBytes", costs.tileBytes},
        {"paintedArea", costs.paintedArea}, {"styleSheetBytes", costs.styleSheetBytes},
        {"styleSheetRules", costs.styleSheetRules}};
}

DrawingCosts costsFrom(const fnd::Value& value)
{
    return {.layouts = messageCount(value, "layouts"), .fonts = messageCount(value, "fonts"),
        .tiles = messageCount(value, "tiles"), .paintedArea = messageNumber(value, "paintedArea"),
        .tileBytes = messageCount(value, "tileBytes"), .styleSheetBytes = messageCount(value, "styleSheetBytes"),
        .styleSheetRules = messageCount(value, "styleSheetRules")};
}

std::optional<gfx::Rect> findTextBox(const PlacedText& placed, std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    for (std::size_t at = placed.text.find(text); at != std::string::npos; at = placed.text.find(text, at + 1)) {
        // Within one line, as a person reads it.
        const std::size_t end = at + text.size();
        if (placed.text.find('\n', at) < end)
            continue;
        std::optional<gfx::Rect> box;
        for (const auto& piece : placed.pieces) {
            if (piece.end > at && piece.begin < end)
                box = box ? box->unionWith(piece.box) : piece.box;
        }
        if (box)
            return box;
    }
    return std::nullopt;
}

fnd::Value rectValue(const gfx::Rect& rect)
{
    return fnd::Value::array({rect.origin.x, rect.origin.y, rect.size.width, rect.size.height});
}

gfx::Rect rectFrom(const fnd::Value& value)
{
    if (!value.is_array() || value.size() != 4)
        return {};
    return {numberIn(value[0]), numberIn(value[1]), numberIn(value[2]), numberIn(value[3])};
}

fnd::Value PageSnapshot::toValue() const
{
    fnd::Value links = fnd::Value::array();
    for (const auto& link : this->links) {
        fnd::Value boxes = fnd::Value::array();
        for (const auto& box : link.boxes)
            boxes.push_back(rectValue(box));
        links.push_back({{"text", link.text}, {"url", link.url}, {"boxes", std::move(boxes)}});
    }
    fnd::Value pieces = fnd::Value::array();
    for (const auto& piece : placed.pieces)
        pieces.push_back({piece.begin, piece.end, rectValue(piece.box)});
    fnd::Value boxes = fnd::Value::object();
    for (const auto& [url, size] : pictureBoxes)
        boxes[url] = {size.width, size.height};
    fnd::Value pictures = fnd::Value::array();
    for (const auto& url : wantedPictures)
        pictures.push_back(url);
    fnd::Value sheets = fnd::Value::array();
    for (const auto& url : wantedStyleSheets)
        sheets.push_back(url);
    return {{"width", width}, {"height", height}, {"text", text}, {"links", std::move(links)},
        {"placedText", placed.text}, {"pieces", std::move(pieces)}, {"pictureBoxes", std::move(boxes)},
        {"wantedPictures", std::move(pictures)}, {"wantedStyleSheets", std::move(sheets)},
        {"costs", costsValue(costs)}};
}

PageSnapshot PageSnapshot::fromValue(const fnd::Value& value)
{
    PageSnapshot snapshot;
    if (!value.is_object())
        return snapshot;
    if (const auto* width = fnd::member(value, "width"); width && width->is_number())
        snapshot.width = numberIn(*width);
    snapshot.height = messageNumber(value, "height");
    snapshot.text = messageText(value, "text");
    for (const auto& link : arrayAt(value, "links")) {
        PageLink read{messageText(link, "text"), messageText(link, "url"), {}};
        for (const auto& box : arrayAt(link, "boxes"))
            read.boxes.push_back(rectFrom(box));
        snapshot.links.push_back(std::move(read));
    }
    snapshot.placed.text = messageText(value, "placedText");
    for (const auto& piece : arrayAt(value, "pieces")) {
        if (!piece.is_array() || piece.size() != 3)
            continue;
        const double begin = numberIn(piece[0]);
        const double end = numberIn(piece[1]);
        if (begin < 0 || end < begin)
            continue;
        snapshot.placed.pieces.push_back({wholeCount(begin), wholeCount(end), rectFrom(piece[2])});
    }
    if (const auto* boxes = fnd::member(value, "pictureBoxes"); boxes && boxes->is_object()) {
        for (const auto& [url, size] : boxes->items()) {
            if (size.is_array() && size.size() == 2)
                snapshot.pictureBoxes[url] = {numberIn(size[0]), numberIn(size[1])};
        }
    }
    for (const auto& url : arrayAt(value, "wantedPictures")) {
        if (url.is_string())
            snapshot.wantedPictures.insert(url.get<std::string>());
    }
    for (const auto& url : arrayAt(value, "wantedStyleSheets")) {
        if (url.is_string())
            snapshot.wantedStyleSheets.insert(url.get<std::string>());
    }
    if (const auto* costs = fnd::member(value, "costs"))
        snapshot.costs = costsFrom(*costs);
    return snapshot;
}

} // namespace web
