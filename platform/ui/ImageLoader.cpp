/*
 * Turns an address into a picture by trying memory, then the cache folder, then the network, and
 * hands it to completions and bound image views. A fetch's bytes may arrive on any thread, so they
 * hop to the main queue, where they are decoded, cached and delivered to the waiting completions.
 * A list in order of use holds the pictures, and a map from address to list node finds them, so
 * the two must change together with the byte total. Serials and a generation count tell late
 * results from wanted ones.
 */
#include "platform/ui/ImageLoader.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Text.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/ImageView.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace ui {

namespace {

constexpr double fetchTimeOutSeconds = 30;
constexpr const char* cacheFolderName = "ImageCache";

// The cache file's name: a hash of the address, so that no part of it reaches the path.
std::string cacheFileName(const std::string& url)
{
    // Unsigned arithmetic wraps at 64 bits. Changing either constant renames the files, so
    // pictures already on disk would no longer be found.
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char byte : url) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    // 16 hex digits, ".img" and the terminator take 21 of the 32 bytes.
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.img", static_cast<unsigned long long>(hash));
    return name;
}

bool isWebAddress(const std::string& url)
{
    const std::string lower = fnd::toLower(url.substr(0, 8));
    return fnd::hasPrefix(lower, "http://") || fnd::hasPrefix(lower, "https://");
}

double scaleFor(const std::string& url)
{
    return fnd::contains(url, "@3x.") ? 3 : fnd::contains(url, "@2x.") ? 2 : 1;
}

std::size_t costOf(const gfx::Image& image)
{
    // Counts 4 bytes a pixel, so 1000 by 500 pixels cost 2,000,000. The casts come before the
    // product so that it isn't computed in int.
    return static_cast<std::size_t>(image.pixelWidth()) * static_cast<std::size_t>(image.pixelHeight()) * 4;
}

} // namespace

ImageLoader& ImageLoader::shared()
{
    static ImageLoader loader;
    return loader;
}

void ImageLoader::setImageWithURL(const std::shared_ptr<ImageView>& imageView, const std::string& url,
    std::optional<gfx::Image> placeholder, Completion completion)
{
    if (!imageView)
        return;
    ImageLoader& loader = shared();
    // The threshold starts at 0, so the first call sweeps an empty table and sets it to 64. If 100
    // live bindings remain after a sweep, the next comes at 200.
    if (loader.bindings_.size() >= loader.sweepAt_) {
        std::erase_if(loader.bindings_, [](const auto& entry) { return entry.second.view.expired(); });
        loader.sweepAt_ = std::max<std::size_t>(64, 2 * loader.bindings_.size());
    }
    const std::uint64_t serial = ++loader.serial_;
    // Binding and placeholder must be in place before loadImage, which on a cache hit runs the
    // completion before it returns.
    loader.bindings_[imageView.get()] = Binding{imageView, url, serial};
    imageView->setImage(std::move(placeholder));
    std::weak_ptr<ImageView> weak = imageView;
    loader.loadImage(url, [weak, serial, completion = std::move(completion)](const std::optional<gfx::Image>& image) {
        ImageLoader& owner = shared();
        if (auto view = weak.lock()) {
            auto found = owner.bindings_.find(view.get());
            // The serial rejects a load that a later call for this view replaced. Comparing the
            // locked view matters because the key is a bare address, which a new view can reuse
            // after the old one is destroyed.
            if (found != owner.bindings_.end() && found->second.serial == serial && found->second.view.lock() == view) {
                owner.bindings_.erase(found);
                if (image)
                    view->setImage(image);
            }
        }
        // Runs even when the view is gone, rebound or cancelled; only showing the picture depends
        // on the binding.
        if (completion)
            completion(image);
    });
}

void ImageLoader::cancelImageLoad(const ImageView& imageView)
{
    // The fetch itself goes on and can still fill the caches.
    shared().bindings_.erase(&imageView);
}

void ImageLoader::loadImage(const std::string& url, Completion completion)
{
    if (auto image = cachedImage(url)) {
        if (completion)
            completion(image);
        return;
    }
    if (!isWebAddress(url)) {
        if (completion)
            completion(std::nullopt);
        return;
    }
    // The first request for an address creates the entry and starts the fetch; later ones just add
    // their completion. An empty completion still starts a fetch, which serves to warm the caches.
    auto [entry, fresh] = pending_.try_emplace(url);
    if (completion)
        entry->second.completions.push_back(std::move(completion));
    if (!fresh)
        return;
    // Captured now and compared on delivery, so bytes requested before a reset are dropped on the
    // main queue.
    const std::uint64_t generation = generation_;
    auto done = [url, generation](std::optional<fnd::Bytes> bytes) {
        fnd::DispatchQueue::main().async([url, generation, bytes = std::move(bytes)]() mutable {
            ImageLoader& loader = shared();
            if (loader.generation_ == generation)
                loader.fetched(url, std::move(bytes));
        });
    };
    if (fetcher_)
        fetcher_(url, std::move(done));
    else
        fetchOverHttp(url, std::move(done));
}

void ImageLoader::fetched(const std::string& url, std::optional<fnd::Bytes> bytes)
{
    auto found = pending_.find(url);
    if (found == pending_.end())
        return;
    // The entry goes before the completions run, so one that asks for the same address again
    // starts afresh instead of growing the vector being walked.
    auto completions = std::move(found->second.completions);
    pending_.erase(found);
    std::optional<gfx::Image> image;
    if (bytes && !bytes->empty())
        image = gfx::Image::decode(*bytes, scaleFor(url));
    // Bytes that don't decode are not cached, so the next request fetches again.
    if (image) {
        remember(url, *image);
        toDisk(url, *bytes);
    }
    for (auto& completion : completions)
        completion(image);
}

std::optional<gfx::Image> ImageLoader::cachedImage(const std::string& url)
{
    if (auto found = index_.find(url); found != index_.end()) {
        // Moves the node to the front as most recently used. Splicing keeps iterators valid, so
        // the index needs no update.
        memory_.splice(memory_.begin(), memory_, found->second);
        return found->second->second;
    }
    auto image = fromDisk(url);
    if (image)
        remember(url, *image);
    return image;
}

void ImageLoader::remember(const std::string& url, const gfx::Image& image)
{
    if (auto found = index_.find(url); found != index_.end()) {
        used_ -= costOf(found->second->second);
        memory_.erase(found->second);
        index_.erase(found);
    }
    const std::size_t cost = costOf(image);
    // A picture larger than the whole budget is not kept, rather than pushing out all the others.
    // Any older entry for the address has already gone.
    if (cost > budget_)
        return;
    memory_.emplace_front(url, image);
    index_[url] = memory_.begin();
    used_ += cost;
    // Evicts from the least recently used end. The new picture fits the budget by itself, so it
    // survives at the front. The index entry goes first because its key is read from the node.
    while (used_ > budget_ && !memory_.empty()) {
        used_ -= costOf(memory_.back().second);
        index_.erase(memory_.back().first);
        memory_.pop_back();
    }
}

std::optional<gfx::Image> ImageLoader::fromDisk(const std::string& url)
{
    auto path = fnd::childPath(fnd::Sandbox::caches() / cacheFolderName, cacheFileName(url));
    if (!path)
        return std::nullopt;
    auto bytes = fnd::FileManager::defaultManager().contents(*path);
    if (!bytes)
        return std::nullopt;
    return gfx::Image::decode(*bytes, scaleFor(url));
}

void ImageLoader::toDisk(const std::string& url, const fnd::Bytes& bytes)
{
    // Stores the bytes as received, not the decoded pixels. A folder that can't be created just
    // leaves the picture uncached on disk.
    auto& files = fnd::FileManager::defaultManager();
    const auto folder = fnd::Sandbox::caches() / cacheFolderName;
    if (!files.createDirectory(folder, true))
        return;
    if (auto path = fnd::childPath(folder, cacheFileName(url)))
        files.writeAtomically(*path, bytes);
}

void ImageLoader::fetchOverHttp(const std::string& url, std::function<void(std::optional<fnd::Bytes>)> done)
{
    auto request = net::HttpRequest::create(url);
    request->addRequestHeader("User-Agent", net::HttpRequest::userAgent());
    request->setTimeOutSeconds(fetchTimeOutSeconds);
    request->onCompleted = [done = std::move(done)](net::HttpRequest& finished) {
        const int status = finished.responseStatusCode();
        // An empty body counts as a failure even with a 2xx status.
        if (!finished.error() && status >= 200 && status < 300 && !finished.responseData().empty())
            done(finished.responseData());
        else
            done(std::nullopt);
    };
    request->startAsynchronous();
}

void ImageLoader::setFetcher(Fetcher fetcher)
{
    fetcher_ = std::move(fetcher);
}

void ImageLoader::setMemoryBudget(std::size_t bytes)
{
    budget_ = bytes;
    while (used_ > budget_ && !memory_.empty()) {
        used_ -= costOf(memory_.back().second);
        index_.erase(memory_.back().first);
        memory_.pop_back();
    }
}

void ImageLoader::clearMemory()
{
    memory_.clear();
    index_.clear();
    used_ = 0;
}

void ImageLoader::clearDiskCache()
{
    fnd::FileManager::defaultManager().removeItem(fnd::Sandbox::caches() / cacheFolderName);
}

void ImageLoader::reset()
{
    // Fetches under way now carry an old generation, and their completions are discarded without
    // being called. The cache folder is left as it is.
    ++generation_;
    clearMemory();
    pending_.clear();
    bindings_.clear();
    sweepAt_ = 0;
    fetcher_ = nullptr;
    budget_ = defaultMemoryBudget;
}

} // namespace ui

