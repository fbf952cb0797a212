/*
 * Turns a page snapshot into a message value and back, cuts one down to a byte budget, and finds
 * where a text stands among placed pieces. Two ways of reading live side by side: the message
 * readers, costsFrom and rectFrom replace what does not fit with an empty or zero value, while
 * fromValue refuses the whole snapshot over one bad field, its costs excepted. toValue writes the
 * members that fromValue looks up by the same names, so both change together. bytes, cutTo and
 * fromValue share one measure of size, with fixed weights for entries, boxes and pieces.
 */
#include "platform/web/PageSnapshot.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

namespace web {

namespace {

// Infinities and NaN read as 0 like a value of another kind, so callers can compare and convert
// the result without checking for them.
double numberIn(const fnd::Value& value)
{
    if (!value.is_number())
        return 0;
    const double number = value.get<double>();
    return std::isfinite(number) ? number : 0;
}

} // namespace

// A text may come as a string or as raw bytes, both taken byte for byte. Absent, empty and of
// another kind all read as empty: a caller cannot tell them apart here.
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
    // Only a boolean true counts: a number 1 or the string "true" reads as false.
    return found && found->is_boolean() && found->get<bool>();
}

double messageNumber(const fnd::Value& message, std::string_view key)
{
    const auto* found = fnd::member(message, key);
    return found ? numberIn(*found) : 0;
}

// Rounds toward zero: 2.9 gives 2, and 0.5 or -3 gives 0. An infinite number gives 0 too, not the
// largest count, since messageNumber has already made it 0.
std::size_t messageCount(const fnd::Value& message, std::string_view key)
{
    // Past the range of a count, its largest.
    constexpr double past = 18446744073709551616.0; // 2^64
    const double number = messageNumber(message, key);
    if (!(number > 0))
        return 0;
    // The bound is tested before the cast, because converting a double outside the target's range
    // is undefined. The largest 64-bit count has no exact double and would round up to 2^64, hence
    // the comparison with 2^64 itself and >=.
    return number >= past ? std::numeric_limits<std::size_t>::max() : static_cast<std::size_t>(number);
}

fnd::Value costsValue(const DrawingCosts& costs)
{
    return {{"layouts", costs.layouts}, {"fonts", costs.fonts}, {"tiles", costs.tiles}, {"tileBytes", costs.tileBytes},
        {"paintedArea", costs.paintedArea}, {"styleSheetBytes", costs.styleSheetBytes},
        {"styleSheetRules", costs.styleSheetRules}};
}

DrawingCosts costsFrom(const fnd::Value& value)
{
    // Designated initializers must follow the order in which the struct declares its fields;
    // costsValue is free to list them in another.
    return {.layouts = messageCount(value, "layouts"), .fonts = messageCount(value, "fonts"),
        .tiles = messageCount(value, "tiles"), .paintedArea = messageNumber(value, "paintedArea"),
        .tileBytes = messageCount(value, "tileBytes"), .styleSheetBytes = messageCount(value, "styleSheetBytes"),
        .styleSheetRules = messageCount(value, "styleSheetRules")};
}

// Gives the union of the boxes of every piece the first usable match touches, each box taken whole
// even when the match covers part of its piece. With pieces over bytes 0-4 and 4-8, a match over
// 3-5 gives both boxes joined. A match that no piece covers is passed over for the next one.
std::optional<gfx::Rect> findTextBox(const PlacedText& placed, std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    for (std::size_t at = placed.text.find(text); at != std::string::npos; at = placed.text.find(text, at + 1)) {
        // Within one line, as a person reads it.
        const std::size_t end = at + text.size();
        // Without a later line break find gives npos, which is never below end, so the match
        // stands. A searched text that itself holds a line break can never match.
        if (placed.text.find('\n', at) < end)
            continue;
        std::optional<gfx::Rect> box;
        for (const auto& piece : placed.pieces) {
            // Both ranges are half open: a piece that ends exactly where the match begins, or
            // begins where it ends, is not touched by it.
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

// The lenient counterpart of boxIn: a value of the wrong shape gives a default rectangle, a bad
// number becomes 0, and negative sizes pass through.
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
        // The boxes are moved in, so the array made for this link is not copied; the next turn of
        // the loop makes its own.
        links.push_back({{"text", link.text}, {"url", link.url}, {"boxes", std::move(boxes)}});
    }
    fnd::Value pieces = fnd::Value::array();
    for (const auto& piece : placed.pieces)
        pieces.push_back({piece.begin, piece.end, rectValue(piece.box)});
    // Each added at the end: the map's addresses are distinct, and a lookup each would cost a
    // page of thousands of pictures their square.
    fnd::Value boxes = fnd::Value::object();
    auto& entries = boxes.get_ref<fnd::Value::object_t&>();
    for (const auto& [url, size] : pictureBoxes)
        entries.emplace_back(url, fnd::Value::array({size.width, size.height}));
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

namespace {

// What each kind of entry costs in memory besides its texts.
constexpr std::size_t kEntryBytes = 32;
constexpr std::size_t kBoxBytes = 32;
constexpr std::size_t kPieceBytes = 48;

bool withinExtent(double number)
{
    return std::isfinite(number) && std::fabs(number) <= PageSnapshot::kMaxExtent;
}

// A field that must be a finite number within the extent, or a rectangle of four.
std::optional<double> extentIn(const fnd::Value& value)
{
    if (!value.is_number() || !withinExtent(value.get<double>()))
        return std::nullopt;
    return value.get<double>();
}

// The origin may be negative, but a negative width or height refuses the box, and so does a single
// number that extentIn refuses.
std::optional<gfx::Rect> boxIn(const fnd::Value& value)
{
    if (!value.is_array() || value.size() != 4)
        return std::nullopt;
    double numbers[4];
    for (std::size_t i = 0; i < 4; ++i) {
        const auto number = extentIn(value[i]);
        if (!number)
            return std::nullopt;
        numbers[i] = *number;
    }
    if (numbers[2] < 0 || numbers[3] < 0)
        return std::nullopt;
    return gfx::Rect{numbers[0], numbers[1], numbers[2], numbers[3]};
}

// A field that, when present, must be of the type asked; absent, it is empty.
const fnd::Value* optionalMember(const fnd::Value& object, std::string_view key, bool (fnd::Value::*is)() const noexcept,
    bool& wrong)
{
    const auto* found = fnd::member(object, key);
    if (found && !(found->*is)())
        wrong = true;
    // The flag is shared by all the calls of one reading and never cleared: after the first member
    // of a wrong type, later calls give nothing even for good members. The caller must therefore
    // test it before it trusts what it read.
    return found && !wrong ? found : nullptr;
}

// Cut at a character's start, never inside one.
void cutText(std::string& text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to a byte that
    // starts one. Cutting "aé" (61 C3 A9) to 2 bytes finds A9 at the cut, steps back to C3 and
    // leaves "a". The index is in range because the text is longer than the cut.
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
        --bytes;
    text.resize(bytes);
}

} // namespace

// An estimate by fixed weights, not what the allocator holds: a link with 4 bytes of text, a
// 20-byte address and two boxes counts 32 + 4 + 20 + 64 = 120. The subtractions in cutTo and the
// counting in fromValue repeat these sums, so a changed weight or a new field must be carried to
// all three.
std::size_t PageSnapshot::bytes() const
{
    std::size_t total = text.size() + placed.text.size() + placed.pieces.size() * kPieceBytes;
    for (const auto& link : links)
        total += kEntryBytes + link.text.size() + link.url.size() + link.boxes.size() * kBoxBytes;
    for (const auto& [url, size] : pictureBoxes)
        total += kEntryBytes + url.size();
    for (const auto& url : wantedPictures)
        total += kEntryBytes + url.size();
    for (const auto& url : wantedStyleSheets)
        total += kEntryBytes + url.size();
    return total;
}

// Gives up content in a fixed order, going on to the next kind only while still over the budget:
// links from the last, placed text with its pieces, the plain text, wanted pictures, picture
// boxes. True says that the snapshot was over the budget when called.
bool PageSnapshot::cutTo(std::size_t budget)
{
    std::size_t total = bytes();
    if (total <= budget)
        return false;
    while (total > budget && !links.empty()) {
        const auto& link = links.back();
        // Subtracted before the pop, which ends the life of the link referred to.
        total -= kEntryBytes + link.text.size() + link.url.size() + link.boxes.size() * kBoxBytes;
        links.pop_back();
    }
    if (total > budget) {
        // The placed text from its end: its pieces past the cut go with it.
        const std::size_t over = total - budget;
        const std::size_t keep = placed.text.size() > over ? placed.text.size() - over : 0;
        cutText(placed.text, keep);
        // A piece that straddles the cut goes whole, which keeps the rule fromValue checks: no
        // piece ends past the placed text.
        std::erase_if(placed.pieces, [&](const PlacedText::Piece& piece) { return piece.end > placed.text.size(); });
        // Measured afresh, because the cut may have moved back to a character's start and the
        // dropped pieces count as well.
        total = bytes();
    }
    // Still over the budget here means that the placed text was cut to nothing, so the pieces left
    // are those that end at 0.
    while (total > budget && !placed.pieces.empty()) {
        placed.pieces.pop_back();
        total -= kPieceBytes;
    }
    if (total > budget) {
        const std::size_t over = total - budget;
        cutText(text, text.size() > over ? text.size() - over : 0);
        total = bytes();
    }
    while (total > budget && !wantedPictures.empty()) {
        total -= kEntryBytes + wantedPictures.rbegin()->size();
        wantedPictures.erase(std::prev(wantedPictures.end()));
    }
    while (total > budget && !pictureBoxes.empty()) {
        total -= kEntryBytes + pictureBoxes.rbegin()->first.size();
        pictureBoxes.erase(std::prev(pictureBoxes.end()));
    }
    return true;
}

std::optional<PageSnapshot> PageSnapshot::fromValue(const fnd::Value& value)
{
    if (!value.is_object())
        return std::nullopt;
    PageSnapshot snapshot;
    bool wrong = false;
    // Counted as it is read, so that a snapshot past the bound is refused before it is all kept.
    std::size_t total = 0;
    // Adds first and compares after, so each caller must stop at the first false.
    auto count = [&total](std::size_t bytes) { return (total += bytes) <= kMaxBytes; };
    auto textIn = [&](const fnd::Value& field, std::string& into) {
        if (!field.is_string())
            return false;
        into = field.get<std::string>();
        return count(into.size());
    };
    if (const auto* width = fnd::member(value, "width")) {
        const auto number = extentIn(*width);
        // A width may go down to -1, where a height may not go below 0.
        if (!number || *number < -1)
            return std::nullopt;
        snapshot.width = *number;
    }
    if (const auto* height = fnd::member(value, "height")) {
        const auto number = extentIn(*height);
        if (!number || *number < 0)
            return std::nullopt;
        snapshot.height = *number;
    }
    if (const auto* text = optionalMember(value, "text", &fnd::Value::is_string, wrong); text && !textIn(*text, snapshot.text))
        return std::nullopt;
    if (const auto* links = optionalMember(value, "links", &fnd::Value::is_array, wrong)) {
        for (const auto& link : *links) {
            const auto* text = link.is_object() ? fnd::member(link, "text") : nullptr;
            const auto* url = link.is_object() ? fnd::member(link, "url") : nullptr;
            const auto* boxes = link.is_object() ? fnd::member(link, "boxes") : nullptr;
            PageLink read;
            if (!text || !url || !boxes || !boxes->is_array() || !textIn(*text, read.text) || !textIn(*url, read.url)
                || !count(kEntryBytes + boxes->size() * kBoxBytes))
                return std::nullopt;
            for (const auto& box : *boxes) {
                const auto rect = boxIn(box);
                if (!rect)
                    return std::nullopt;
                read.boxes.push_back(*rect);
            }
            snapshot.links.push_back(std::move(read));
        }
    }
    if (const auto* placed = optionalMember(value, "placedText", &fnd::Value::is_string, wrong);
        placed && !textIn(*placed, snapshot.placed.text))
        return std::nullopt;
    if (const auto* pieces = optionalMember(value, "pieces", &fnd::Value::is_array, wrong)) {
        // The whole array is counted before its first piece is read, so an overlong one is refused
        // without building any.
        if (!count(pieces->size() * kPieceBytes))
            return std::nullopt;
        for (const auto& piece : *pieces) {
            if (!piece.is_array() || piece.size() != 3 || !piece[0].is_number_unsigned() || !piece[1].is_number_unsigned())
                return std::nullopt;
            const auto begin = piece[0].get<std::uint64_t>();
            const auto end = piece[1].get<std::uint64_t>();
            const auto box = boxIn(piece[2]);
            // Needs the placed text read before the pieces. With 10 bytes of it, a piece 4-10
            // passes and 4-11 is refused; begin equal to end is allowed. Without placed text only
            // pieces at 0-0 pass.
            if (end < begin || end > snapshot.placed.text.size() || !box)
                return std::nullopt;
            snapshot.placed.pieces.push_back({static_cast<std::size_t>(begin), static_cast<std::size_t>(end), *box});
        }
    }
    if (const auto* boxes = optionalMember(value, "pictureBoxes", &fnd::Value::is_object, wrong)) {
        for (const auto& [url, size] : boxes->items()) {
            if (!count(kEntryBytes + url.size()) || !size.is_array() || size.size() != 2)
                return std::nullopt;
            const auto width = extentIn(size[0]);
            const auto height = extentIn(size[1]);
            if (!width || !height || *width < 0 || *height < 0)
                return std::nullopt;
            snapshot.pictureBoxes[url] = {*width, *height};
        }
    }
    for (const auto* key : {"wantedPictures", "wantedStyleSheets"}) {
        const auto* urls = optionalMember(value, key, &fnd::Value::is_array, wrong);
        if (!urls)
            continue;
        // The key is a plain character pointer; as a string_view its characters are compared
        // rather than its address.
        auto& into = std::string_view(key) == "wantedPictures" ? snapshot.wantedPictures : snapshot.wantedStyleSheets;
        for (const auto& url : *urls) {
            if (!url.is_string() || !count(kEntryBytes + url.get_ref<const std::string&>().size()))
                return std::nullopt;
            into.insert(url.get<std::string>());
        }
    }
    // Members of a wrong type were only noted so far; here they refuse the snapshot.
    if (wrong)
        return std::nullopt;
    // Costs are read leniently and not counted toward the size: a bad or absent figure becomes 0
    // and does not refuse the snapshot.
    if (const auto* costs = fnd::member(value, "costs"))
        snapshot.costs = costsFrom(*costs);
    return snapshot;
}

} // namespace web
