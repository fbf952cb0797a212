/*
 * Explains why a text is refused by reading it a second time. parseJson decides whether there is a
 * problem at all; only then does a SAX pass run, whose callbacks ignore the values, track nesting
 * and keep the first fault.
 */
#include "platform/foundation/JsonProblem.h"

#include "platform/foundation/Value.h"

namespace fnd {

namespace {

// parseJson's own bound on nesting.
constexpr int kDeepestJson = 512;

// Reads without building a value: only the first fault and the depth.
class JsonFaultFinder final : public nlohmann::json_sax<Value> {
public:
    std::optional<std::string> fault;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return deeper(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return shallower(); }
    bool start_array(std::size_t) override { return deeper(); }
    bool end_array() override { return shallower(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override
    {
        // "[json.exception.parse_error.101] parse error at ...": the words after the tag.
        std::string_view words = error.what();
        // Without a leading tag the message is kept whole.
        if (auto tagEnd = words.find("] "); words.starts_with('[') && tagEnd != std::string_view::npos)
            words.remove_prefix(tagEnd + 2);
        // Copied, because the view points into the exception's own text.
        fault = std::string(words);
        return false;
    }

private:
    bool deeper()
    {
        // Level 512 is accepted and level 513 stops the parse, since returning false from a
        // callback ends it.
        if (++depth_ <= kDeepestJson)
            return true;
        fault = "it nests deeper than " + std::to_string(kDeepestJson) + " levels";
        return false;
    }
    bool shallower()
    {
        --depth_;
        return true;
    }

    int depth_ = 0;
};

} // namespace

std::optional<std::string> jsonProblem(std::string_view text)
{
    if (parseJson(text))
        return std::nullopt;
    JsonFaultFinder finder;
    Value::sax_parse(text.begin(), text.end(), &finder);
    // The fallback covers a text that parseJson refuses but this pass reads without a fault.
    return finder.fault.value_or("it is not JSON");
}

} // namespace fnd
