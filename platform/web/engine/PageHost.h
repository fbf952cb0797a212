#pragma once

#include "platform/foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace web {

class GlyphWarmUp;

// The pages of one site as the page program holds them: for each, its document, its script
// context and its pictures, answering the client's requests (see RemotePage.h for each). A
// request names its page ({"page": N}); a load makes the page, a drop ends it, and what its
// fonts and glyphs cost stays for the site's next page. Everything a request hands over is
// outside input. Main thread of the page program only.
class PageHost {
public:
    // `send` hands a message to the client between replies (a picture decoded).
    explicit PageHost(std::function<void(const fnd::Value&)> send);
    ~PageHost();
    PageHost(const PageHost&) = delete;
    PageHost& operator=(const PageHost&) = delete;

    // Handles one request and returns its reply; `fd` (the frame's shared memory, or -1) is
    // taken. The timers that fall due run before the reply is made, so that it tells what its
    // page's did.
    fnd::Value handle(const fnd::Value& request, int fd);
    // Writes once each page of the frame the client made with the process, while the process
    // starts rather than as the first screen is drawn; the page's first draw brings it again.
    void adoptFrame(int fd);
    // Draws, out of sight, the characters the client says a page of the site drew lately, in
    // the fonts it drew them in ({"scale", "fonts": [{"font", "size", "characters"}]}), so that
    // their glyphs are made before a page asks for them: a line at a time, whenever the
    // processor has nothing else to do (see GlyphWarmUp), until a request other than a ping
    // comes. A ping draws what is left first, and its reply tells how many characters were
    // drawn ahead ("warmed"). No reply: the client waits for none.
    void warm(const fnd::Value& request);
    std::size_t pageCount() const { return pages_.size(); }

private:
    struct Page;
    struct Mapping;
    // Drops the page, its frame kept mapped for the next.
    void dropPage(std::uint64_t id);
    fnd::Value load(Page& page, const fnd::Value& request);
    fnd::Value draw(Page& page, const fnd::Value& request, int fd);
    fnd::Value picture(Page& page, const fnd::Value& request, int fd);
    void decode(Page& page, const fnd::Value& request);
    fnd::Value snapshot(Page& page);

    std::function<void(const fnd::Value&)> send_;
    std::unique_ptr<GlyphWarmUp> warmUp_;
    // The frame no page draws into now, mapped: the one made with the process, or the last a
    // dropped page drew into, which the client hands to its next page.
    std::unique_ptr<Mapping> leftFrame_;
    std::map<std::uint64_t, std::unique_ptr<Page>> pages_;
};

} // namespace web
