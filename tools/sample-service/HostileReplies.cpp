/*
 * Reshapes a JSON reply so that a client meets odd but deliberate data. bend() checks the mode and
 * the method filter, parses the reply, and rebuilds the body with one of the recursive helpers,
 * which return new values and leave their input alone. The result goes back out under the code and
 * description of the original header. Bad bytes take another path: the finished text is edited,
 * because a JSON value could not be written with them. The mode is atomic, while the filter beside
 * it is guarded by a mutex.
 */
#include "tools/sample-service/HostileReplies.h"

#include <array>
#include <utility>

namespace sample {

namespace {

// The size is written out, so a new mode needs a new count here as well as its name in names().
constexpr std::array<std::pair<std::string_view, HostileReplies::Mode>, 7> kModes { {
    { "none", HostileReplies::Mode::None },
    { "wrong-types", HostileReplies::Mode::WrongTypes },
    { "nulls", HostileReplies::Mode::Nulls },
    { "empty-lists", HostileReplies::Mode::EmptyLists },
    { "long-lists", HostileReplies::Mode::LongLists },
    { "long-texts", HostileReplies::Mode::LongTexts },
    { "bad-bytes", HostileReplies::Mode::BadBytes },
} };

// A lead byte without its continuation, an overlong form and a lone continuation byte.
constexpr std::string_view kBrokenBytes = "\xC3(\xC0\xAF\x80";

// The object with each member bent.
template<typename Bend>
fnd::Value eachMember(const fnd::Value& object, const Bend& bend)
{
    fnd::Value bent = fnd::Value::object();
    for (const auto& [key, member] : object.items())
        bent[key] = bend(member);
    return bent;
}

// Objects become text only inside a list; elsewhere they stay objects so that their members are
// reached. For example {"a":"xy","b":[{"c":1}]} becomes {"a":2.5,"b":{"0":"[object]"}}.
fnd::Value wrongTypes(const fnd::Value& value, bool insideList)
{
    if (value.is_object()) {
        if (insideList)
            return "[object]";
        return eachMember(value, [](const fnd::Value& member) { return wrongTypes(member, false); });
    }
    if (value.is_array()) {
        fnd::Value bent = fnd::Value::object();
        std::size_t index = 0;
        for (const auto& element : value)
            bent[std::to_string(index++)] = wrongTypes(element, true);
        return bent;
    }
    // The byte count plus a half is never a whole number, so a reader expecting an integer is
    // tested too; "" gives 0.5.
    if (value.is_string())
        return static_cast<double>(value.get_ref<const std::string&>().size()) + 0.5;
    if (value.is_number())
        return "not a number";
    if (value.is_boolean())
        return fnd::Value::array({ value });
    // Null ends up here and becomes an empty object.
    return fnd::Value::object();
}

// Applies `leaf` to every text, number, truth and null, keeping lists and objects.
template<typename Leaf>
fnd::Value eachLeaf(const fnd::Value& value, const Leaf& leaf)
{
    if (value.is_object())
        return eachMember(value, [&](const fnd::Value& member) { return eachLeaf(member, leaf); });
    if (value.is_array()) {
        fnd::Value bent = fnd::Value::array();
        for (const auto& element : value)
            bent.push_back(eachLeaf(element, leaf));
        return bent;
    }
    return leaf(value);
}

// Lists are dropped whole, so nothing inside them is visited; numbers, truths and nulls pass
// unchanged.
fnd::Value emptyLists(const fnd::Value& value)
{
    if (value.is_array())
        return fnd::Value::array();
    if (value.is_object())
        return eachMember(value, emptyLists);
    return value.is_string() ? fnd::Value("") : value;
}

// Only the outermost lists grow: a list of 10,000 rows each holding 10,000 would be no reply.
fnd::Value longLists(const fnd::Value& value)
{
    if (value.is_array()) {
        // An empty list has no row to repeat, and its size would be a zero divisor below.
        if (value.empty())
            return value;
        fnd::Value bent = fnd::Value::array();
        // The rows repeat in turn: with three rows, row 3 is a copy of row 0 again. Lists inside a
        // row are copied at their own length.
        for (std::size_t row = 0; row < HostileReplies::kLongListRows; ++row)
            bent.push_back(value[row % value.size()]);
        return bent;
    }
    if (value.is_object())
        return eachMember(value, longLists);
    return value;
}

std::string longText(const std::string& text)
{
    // Wide characters, characters outside the basic plane and plain letters, so that
    // measuring, cutting and counting in UTF-16 all meet their hard cases.
    static const std::string kFill = "长文本😀a";
    // The fill is added even to a long text, so the seed always holds characters and the loop
    // below ends.
    std::string seed = text.empty() ? kFill : text + kFill;
    std::string bent;
    std::size_t characters = 0;
    // The limit is tested between whole copies of the seed, so the result may run over: a
    // 4-character text makes a 9-character seed, and 1,112 copies give 10,008.
    while (characters < HostileReplies::kLongTextCharacters) {
        for (std::size_t i = 0; i < seed.size(); ++i) {
            // Bytes of the form 10xxxxxx continue a character and are not counted, so "长" is three
            // bytes but one character.
            if ((static_cast<unsigned char>(seed[i]) & 0xC0) != 0x80)
                ++characters;
            bent += seed[i];
        }
    }
    return bent;
}

} // namespace

// The match is exact. An unknown name gives no value, which differs from "none", a valid mode.
std::optional<HostileReplies::Mode> HostileReplies::modeNamed(std::string_view name)
{
    for (const auto& [modeName, mode] : kModes) {
        if (modeName == name)
            return mode;
    }
    return std::nullopt;
}

const char* HostileReplies::names()
{
    return "none, wrong-types, nulls, empty-lists, long-lists, long-texts or bad-bytes";
}

void HostileReplies::setMode(Mode mode, std::string onlyMethod)
{
    std::lock_guard lock(mutex_);
    // The filter is set before the mode, so a bend() that sees the new mode does not meet the
    // older filter.
    onlyMethod_ = std::move(onlyMethod);
    mode_.store(mode);
}

std::optional<loopback::Reply> HostileReplies::bend(const loopback::Reply& reply, std::string_view method) const
{
    // Read once, so that the test here and the switch below act on the same mode even if another
    // thread changes it.
    const Mode mode = mode_.load();
    if (mode == Mode::None)
        return std::nullopt;
    {
        std::lock_guard lock(mutex_);
        if (!onlyMethod_.empty() && method != onlyMethod_)
            return std::nullopt;
    }
    auto envelope = fnd::parseJson(reply.body());
    if (!envelope || !envelope->is_object() || !envelope->contains("mobileRespBody"))
        return std::nullopt;
    const fnd::Value& header = (*envelope)["mobileRespHeader"];
    // A header that is not an object gives code 0 and an empty description.
    const int code = header.is_object() ? fnd::intValue(header.value("respCode", fnd::Value(0))) : 0;
    const std::string description = header.is_object() ? fnd::stringValue(header.value("respDesc", fnd::Value(""))) : "";
    const fnd::Value& body = (*envelope)["mobileRespBody"];

    fnd::Value bent;
    switch (mode) {
    case Mode::None:
        return std::nullopt;
    case Mode::WrongTypes:
        bent = wrongTypes(body, false);
        break;
    case Mode::Nulls:
        bent = eachLeaf(body, [](const fnd::Value&) { return fnd::Value(); });
        break;
    case Mode::EmptyLists:
        bent = emptyLists(body);
        break;
    case Mode::LongLists:
        bent = longLists(body);
        break;
    case Mode::LongTexts:
        bent = eachLeaf(body, [](const fnd::Value& leaf) {
            return leaf.is_string() ? fnd::Value(longText(leaf.get_ref<const std::string&>())) : leaf;
        });
        break;
    case Mode::BadBytes: {
        // Written by hand: the JSON writer refuses bytes that are not UTF-8, which is the point.
        const std::string marker = "\x01hostile\x01";
        // Each text value first gets a marker that JSON can carry; member names are left alone.
        fnd::Value marked = eachLeaf(body, [&](const fnd::Value& leaf) {
            return leaf.is_string() ? fnd::Value(leaf.get_ref<const std::string&>() + marker) : leaf;
        });
        std::string text = fnd::jsonText(fnd::Value { { "mobileRespHeader", header }, { "mobileRespBody", marked } });
        // The writer escapes the control characters in the marker, so the marker is written once
        // by itself to learn its form in the text. The substr then drops the two quotes.
        const std::string written = fnd::jsonText(fnd::Value(marker));
        const std::string escaped = written.substr(1, written.size() - 2);
        // The search resumes after the inserted bytes, so each marker is replaced once.
        for (auto at = text.find(escaped); at != std::string::npos; at = text.find(escaped, at + kBrokenBytes.size()))
            text.replace(at, escaped.size(), kBrokenBytes);
        return loopback::Reply::raw(std::move(text), reply.contentType(), reply.status());
    }
    }
    return loopback::Reply::withBody(code, description, std::move(bent));
}

} // namespace sample
