#include "platform/graphics/TextMeasurer.h"

#include "platform/graphics/PangoTextMeasurer.h"

#include <mutex>

namespace gfx {

namespace {

// Text is measured on worker queues too (pictures drawn off the main thread), which may still
// run at exit: never destroyed.
struct Installed {
    std::mutex mutex;
    std::shared_ptr<const TextMeasurer> measurer;
};

Installed& installed()
{
    static auto* const value = new Installed;
    return *value;
}

} // namespace

std::shared_ptr<const TextMeasurer> TextMeasurer::current()
{
    {
        auto& chosen = installed();
        std::lock_guard lock(chosen.mutex);
        if (chosen.measurer)
            return chosen.measurer;
    }
    return PangoTextMeasurer::shared();
}

void TextMeasurer::setCurrent(std::shared_ptr<const TextMeasurer> measurer)
{
    auto& chosen = installed();
    std::lock_guard lock(chosen.mutex);
    chosen.measurer = std::move(measurer);
}

} // namespace gfx
