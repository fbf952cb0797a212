/*
 * Answers text measurements from a cache kept per thread and lays text out through Pango only when
 * the cache has no entry. measure builds a key from text, font and options, looks it up, and on a
 * miss takes the size and count of the layout's kept lines and stores them. The one state threads
 * share here is an atomic counter: forgetMeasurements raises it, and a cache that sees a new value
 * at its next look-up empties itself.
 */
#include "platform/graphics/PangoTextMeasurer.h"

#include "platform/graphics/internal/PangoText.h"

#include <atomic>
#include <functional>
#include <string>
#include <unordered_map>

namespace gfx {

namespace {

// Whatever measure hands to the layout is in the key; without one of the options, a measurement
// made under another value of it would be returned. The defaulted comparison takes in a new field
// by itself, the hash does not.
struct MeasureKey {
    std::string text;
    Font font;
    double maxWidth;
    LineBreakMode lineBreak;
    int maxLines;
    double maxHeight;

    friend bool operator==(const MeasureKey&, const MeasureKey&) = default;
};

struct MeasureKeyHash {
    std::size_t operator()(const MeasureKey& key) const
    {
        std::size_t hash = std::hash<std::string>{}(key.text);
        auto mix = [&hash](std::size_t value) { hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2); };
        mix(FontHash{}(key.font));
        mix(std::hash<double>{}(key.maxWidth));
        mix(static_cast<std::size_t>(key.lineBreak));
        mix(static_cast<std::size_t>(key.maxLines));
        mix(std::hash<double>{}(key.maxHeight));
        return hash;
    }
};

// Table reloads measure the same texts over and over. Each thread keeps its own measurements
// (as it keeps its own layout): two generations of at most kGeneration entries, the older one
// dropped when the newer fills, so that texts in use survive and memory stays bounded.
std::atomic<std::uint64_t> forgottenGeneration{0};

class MeasureCache {
public:
    static constexpr std::size_t kGeneration = 2048;

    // The pointer holds until the next insert or emptying, so measure copies from it at once.
    const MeasuredText* find(const MeasureKey& key)
    {
        // Relaxed order is enough: the counter guards no other data.
        if (const auto forgotten = forgottenGeneration.load(std::memory_order_relaxed); forgotten != forgotten_) {
            forgotten_ = forgotten;
            current_.clear();
            previous_.clear();
        }
        if (auto found = current_.find(key); found != current_.end())
            return &found->second;
        auto old = previous_.find(key);
        if (old == previous_.end())
            return nullptr;
        return &insert(key, old->second);
    }

    // The measurement comes by value because find passes one that sits in previous_, which the
    // swap and clear below destroy.
    const MeasuredText& insert(const MeasureKey& key, MeasuredText measured)
    {
        // The insert that finds 2048 entries turns them into previous_, so a thread holds at most
        // 4096.
        if (current_.size() >= kGeneration) {
            previous_.swap(current_);
            current_.clear();
        }
        return current_.insert_or_assign(key, measured).first->second;
    }

private:
    std::unordered_map<MeasureKey, MeasuredText, MeasureKeyHash> current_;
    std::unordered_map<MeasureKey, MeasuredText, MeasureKeyHash> previous_;
    std::uint64_t forgotten_ = 0;
};

} // namespace

std::shared_ptr<const PangoTextMeasurer> PangoTextMeasurer::shared()
{
    // Asked for on worker queues too, which may still run at exit: never destroyed.
    static const auto& instance = *new std::shared_ptr<const PangoTextMeasurer>(std::make_shared<const PangoTextMeasurer>());
    return instance;
}

MeasuredText PangoTextMeasurer::measure(std::string_view text, const Font& font, const TextLayoutOptions& options) const
{
    if (text.empty())
        return {};
    thread_local MeasureCache cache;
    MeasureKey key{std::string(text), font, options.maxWidth, options.lineBreak, options.maxLines, options.maxHeight};
    if (const MeasuredText* known = cache.find(key))
        return *known;
    PangoLayout* layout = internal::threadLayout(text, font, options);
    const internal::LayoutLines lines = internal::keptLines(layout, options);
    return cache.insert(key, {{lines.width, lines.height}, lines.count});
}

double PangoTextMeasurer::lineHeight(const Font& font) const
{
    return internal::threadLineHeight(font);
}

void PangoTextMeasurer::forgetMeasurements()
{
    forgottenGeneration.fetch_add(1, std::memory_order_relaxed);
}

} // namespace gfx
