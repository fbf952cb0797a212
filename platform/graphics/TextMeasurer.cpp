#include "platform/graphics/TextMeasurer.h"

#include "platform/graphics/PangoTextMeasurer.h"

#include <mutex>

namespace gfx {

namespace {

std::mutex installedMutex;
std::shared_ptr<const TextMeasurer> installed;

} // namespace

std::shared_ptr<const TextMeasurer> TextMeasurer::current()
{
    {
        std::lock_guard lock(installedMutex);
        if (installed)
            return installed;
    }
    return PangoTextMeasurer::shared();
}

void TextMeasurer::setCurrent(std::shared_ptr<const TextMeasurer> measurer)
{
    std::lock_guard lock(installedMutex);
    installed = std::move(measurer);
}

} // namespace gfx
