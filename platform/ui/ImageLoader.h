#pragma once

#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <unordered_map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class ImageView;

// Pictures at addresses, for image views: fetched asynchronously through the platform's
// HTTP client, kept in memory (the most recently used, up to a byte budget) and as files in
// Library/Caches, decoded and handed over on the main thread. Requests for an address that
// is being fetched wait for the same fetch. Main thread only, except the fetcher's work.
class ImageLoader {
public:
    using Completion = std::function<void(const std::optional<gfx::Image>& image)>;
    // Fetches the bytes at an address and calls `done` once, on any thread, with the bytes
    // of a successful reply or nothing.
    using Fetcher = std::function<void(const std::string& url, std::function<void(std::optional<fnd::Bytes>)> done)>;

    static constexpr std::size_t defaultMemoryBudget = 32 * 1024 * 1024;

    static ImageLoader& shared();

    // Shows `placeholder` (or nothing) at once, then the picture when it has come; a failed
    // load leaves the placeholder. A later call for the same view replaces the earlier one,
    // whose picture, if it still comes, is not shown. `completion` runs on the main thread
    // with the picture or nothing.
    static void setImageWithURL(const std::shared_ptr<ImageView>& imageView, const std::string& url,
        std::optional<gfx::Image> placeholder = std::nullopt, Completion completion = {});
    // Forgets the view's pending picture.
    static void cancelImageLoad(const ImageView& imageView);

    // The picture, from memory or the cache folder when it is there (the completion then runs
    // before this returns), else once fetched. Addresses other than http and https fail.
    void loadImage(const std::string& url, Completion completion);
    // From memory or the cache folder only.
    std::optional<gfx::Image> cachedImage(const std::string& url);

    // nullptr goes back to the HTTP client.
    void setFetcher(Fetcher fetcher);
    void setMemoryBudget(std::size_t bytes);
    void clearMemory();
    void clearDiskCache();
    // Forgets everything, the fetcher included (between tests).
    void reset();

private:
    struct Pending {
        std::vector<Completion> completions;
    };
    struct Binding {
        std::weak_ptr<ImageView> view;
        std::string url;
        std::uint64_t serial = 0;
    };

    ImageLoader() = default;
    void fetched(const std::string& url, std::optional<fnd::Bytes> bytes);
    void remember(const std::string& url, const gfx::Image& image);
    std::optional<gfx::Image> fromDisk(const std::string& url);
    void toDisk(const std::string& url, const fnd::Bytes& bytes);
    static void fetchOverHttp(const std::string& url, std::function<void(std::optional<fnd::Bytes>)> done);

    Fetcher fetcher_;
    std::size_t budget_ = defaultMemoryBudget;
    std::size_t used_ = 0;
    std::list<std::pair<std::string, gfx::Image>> memory_;
    std::map<std::string, std::list<std::pair<std::string, gfx::Image>>::iterator> index_;
    std::map<std::string, Pending> pending_;
    std::unordered_map<const ImageView*, Binding> bindings_;
    // Bindings of views that have gone are swept when the table has doubled since the last
    // sweep, so that binding a picture costs the same however many there are.
    std::size_t sweepAt_ = 0;
    std::uint64_t serial_ = 0;
    // Bumped by reset, so that a fetch of before is not delivered.
    std::uint64_t generation_ = 0;
};

} // namespace ui
