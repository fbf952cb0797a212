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
class ScriptBusyWindow;
class ScriptContext;
class WebViewDocument;
struct WebViewResources;

// The page as the page program holds it: its document, its script context and its pictures,
// answering the client's requests (see RemotePage.h for each). Everything a request hands over
// is outside input. Main thread of the page program only.
class PageHost {
public:
    // `send` hands a message to the client between replies (a picture decoded).
    explicit PageHost(std::function<void(const fnd::Value&)> send);
    ~PageHost();
    PageHost(const PageHost&) = delete;
    PageHost& operator=(const PageHost&) = delete;

    // Handles one request and returns its reply; `fd` (the frame's shared memory, or -1) is
    // taken. The page's timers that fall due run before the reply is made, so that it tells
    // what they did.
    fnd::Value handle(const fnd::Value& request, int fd);
    // Takes the frame the client made with the process (its shared memory, mapped whole), so
    // that the first screen waits for no memory to be made.
    void adoptFrame(int fd);
    // Draws, out of sight, the characters the client says a page of the site drew lately, in
    // the fonts it drew them in ({"scale", "fonts": [{"font", "size", "characters"}]}), so that
    // their glyphs are made before a page asks for them: a line at a time, whenever the
    // processor has nothing else to do (see GlyphWarmUp), until a request other than a ping
    // comes. A ping draws what is left first, and its reply tells how many characters were
    // drawn ahead ("warmed"). No reply: the client waits for none.
    void warm(const fnd::Value& request);

private:
    bool mapFrame(int fd);
    fnd::Value load(const fnd::Value& request);
    fnd::Value draw(const fnd::Value& request, int fd);
    fnd::Value picture(const fnd::Value& request, int fd);
    void decode(const fnd::Value& request);
    fnd::Value snapshot();

    std::function<void(const fnd::Value&)> send_;
    std::unique_ptr<GlyphWarmUp> warmUp_;
    std::shared_ptr<WebViewResources> resources_;
    std::shared_ptr<WebViewDocument> document_;
    std::unique_ptr<ScriptContext> script_;
    std::shared_ptr<ScriptBusyWindow> busy_;
    std::string title_;
    // What the page's scripts asked of the client since the last reply, in order.
    fnd::Value events_ = fnd::Value::array();
    // The encoded bytes of pictures the client handed over, until decoded at their size.
    std::map<std::string, std::shared_ptr<const std::vector<std::uint8_t>>> held_;
    // The page's decodes end with it.
    std::shared_ptr<const int> pageWork_;
    // The frame the page draws into, shared with the client.
    void* frame_ = nullptr;
    std::size_t frameBytes_ = 0;
    // What the client was last told of the layout, to tell it again only when it changed.
    std::size_t toldLayouts_ = static_cast<std::size_t>(-1);
    bool toldBuild_ = false;
    bool toldSnapshotCut_ = false;
    // How many characters the page had drawn when the client was last told.
    std::size_t toldDrawn_ = 0;
};

} // namespace web
