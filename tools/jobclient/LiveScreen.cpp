#include "tools/jobclient/LiveScreen.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "tools/jobclient/ScreenReader.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

namespace {

constexpr const char* kLoopbackHost = "127.0.0.1";
// A page waits this long for a new frame before it asks again.
constexpr auto kLongestWait = std::chrono::seconds(20);

// The page: the screen as a picture the size of the screen in points, the buttons beside it and
// the last outcome under them. Plain script, nothing loaded from anywhere else.
constexpr const char* kLivePage = R"PAGE(<!doctype html>
<html lang="zh"><head><meta charset="utf-8"><title>jobclient</title>
<style>
body { margin: 0; padding: 16px; display: flex; gap: 20px; background: #e8e8e8; font: 14px sans-serif; }
#screen { width: @WIDTH@px; height: @HEIGHT@px; background: #fff; box-shadow: 0 0 0 1px #999;
          touch-action: none; user-select: none; cursor: pointer; display: block; }
#side { display: flex; flex-direction: column; gap: 8px; width: 260px; }
#side div { display: flex; gap: 4px; flex-wrap: wrap; align-items: center; }
button { padding: 4px 10px; }
#outcome { white-space: pre-wrap; background: #fff; border: 1px solid #bbb; min-height: 4em; padding: 6px; }
#keys { position: fixed; left: -200px; top: 0; width: 10px; height: 10px; opacity: 0; }
</style></head>
<body>
<img id="screen" alt="the screen" draggable="false">
<div id="side">
  <div>tab <button data-line="tab 0">0</button><button data-line="tab 1">1</button><button data-line="tab 2">2</button><button data-line="tab 3">3</button><button data-line="tab 4">4</button></div>
  <div><button data-line="back">back</button><button data-line="pull">pull</button><button data-line="pull down">pull down</button><button data-line="shot">shot</button></div>
  <div>network <button data-line="network wifi">wifi</button><button data-line="network cellular">cellular</button><button data-line="network none">none</button></div>
  <div>service <button data-line="service off">off</button><button data-line="service on">on</button></div>
  <div id="outcome"></div>
  <div>Click: tap · hold: long press · drag: swipe, scroll, turn a wheel · wheel: scroll · keys: typing</div>
  <textarea id="keys" autocomplete="off"></textarea>
</div>
<script>
"use strict";
const token = new URLSearchParams(location.search).get("token");
const ask = "token=" + encodeURIComponent(token);
const screen = document.getElementById("screen");
const outcome = document.getElementById("outcome");
const keys = document.getElementById("keys");
const size = { width: @WIDTH@, height: @HEIGHT@ };

// One input at a time, in order; of moves waiting, only the last is sent.
const queue = [];
let sending = false;
function send(input) {
  if (input.type === "move" && queue.length && queue[queue.length - 1].type === "move")
    queue[queue.length - 1] = input;
  else
    queue.push(input);
  pump();
}
async function pump() {
  if (sending) return;
  sending = true;
  while (queue.length) {
    const input = queue.shift();
    try {
      await fetch("/input?" + ask, { method: "POST", headers: { "Content-Type": "application/json" },
                                     body: JSON.stringify(input) });
    } catch (e) { outcome.textContent = "the program does not answer"; }
  }
  sending = false;
}
function point(event) {
  const box = screen.getBoundingClientRect();
  return { x: (event.clientX - box.left) * size.width / box.width, y: (event.clientY - box.top) * size.height / box.height };
}

let down = false;
screen.addEventListener("pointerdown", event => {
  event.preventDefault();
  screen.setPointerCapture(event.pointerId);
  down = true;
  send(Object.assign({ type: "down" }, point(event)));
});
screen.addEventListener("pointermove", event => { if (down) send(Object.assign({ type: "move" }, point(event))); });
function lift(event) {
  if (!down) return;
  down = false;
  send(Object.assign({ type: event.type === "pointercancel" ? "cancel" : "up" }, point(event)));
  keys.focus();
}
screen.addEventListener("pointerup", lift);
screen.addEventListener("pointercancel", lift);
screen.addEventListener("wheel", event => {
  event.preventDefault();
  send(Object.assign({ type: "wheel", dx: event.deltaX, dy: event.deltaY }, point(event)));
}, { passive: false });

keys.addEventListener("keydown", event => {
  if (event.isComposing) return;
  if (event.key === "Enter" || event.key === "Backspace") {
    event.preventDefault();
    send({ type: "key", key: event.key });
  }
});
keys.addEventListener("input", event => {
  if (event.isComposing || !keys.value) return;
  send({ type: "text", text: keys.value });
  keys.value = "";
});
keys.addEventListener("compositionend", () => {
  if (keys.value) send({ type: "text", text: keys.value });
  keys.value = "";
});

for (const button of document.querySelectorAll("button[data-line]"))
  button.addEventListener("click", () => send({ type: "command", line: button.dataset.line }));

screen.addEventListener("load", () => { document.body.dataset.shown = screen.dataset.frame; });
// Waits for the next frame or outcome; the program answers as soon as one is there.
async function follow() {
  let frame = 0, said = 0;
  for (;;) {
    try {
      const reply = await fetch("/next?" + ask + "&frame=" + frame + "&said=" + said);
      if (!reply.ok) throw new Error(reply.status);
      const state = await reply.json();
      if (state.frame !== frame) {
        frame = state.frame;
        screen.dataset.frame = frame;
        screen.src = "/frame.png?" + ask + "&n=" + frame;
      }
      said = state.said;
      outcome.textContent = state.outcome;
    } catch (e) {
      outcome.textContent = "the program has stopped";
      await new Promise(done => setTimeout(done, 1000));
    }
  }
}
follow();
</script>
</body></html>
)PAGE";

std::string freshToken()
{
    std::random_device source;
    std::string token;
    const char* digits = "0123456789abcdef";
    for (int i = 0; i < 32; ++i)
        token.push_back(digits[source() % 16]);
    return token;
}

std::string replacedAll(std::string text, const std::string& from, const std::string& to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::uint64_t numberParameter(const httplib::Request& request, const char* name)
{
    if (!request.has_param(name))
        return 0;
    const auto text = request.get_param_value(name);
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

// The page's buttons, and nothing else, may run commands.
bool isPageCommand(const std::string& line)
{
    static const char* const allowed[] = { "back", "pull", "pull down", "shot", "network wifi", "network cellular",
                                           "network none", "service off", "service on" };
    if (std::find(std::begin(allowed), std::end(allowed), line) != std::end(allowed))
        return true;
    return line.size() == 5 && line.starts_with("tab ") && line[4] >= '0' && line[4] <= '9';
}

} // namespace

struct LiveScreen::Shared {
    std::string token;
    int port = 0;
    httplib::Server server;
    std::thread thread;

    std::mutex mutex;
    std::condition_variable changed;
    std::shared_ptr<const std::string> frame;
    std::uint64_t frameNumber = 0;
    std::string outcome;
    std::uint64_t said = 0;
    bool stopping = false;

    void publishOutcome(std::string text)
    {
        {
            std::lock_guard lock(mutex);
            outcome = std::move(text);
            ++said;
        }
        changed.notify_all();
    }
};

struct LiveScreen::MainSide {
    CommandRunner runCommand;
    std::shared_ptr<Shared> shared;
    std::optional<ui::Driver::Finger> finger;
    std::optional<gfx::Image> lastFrame;
    std::uint64_t lastWork = ~std::uint64_t(0);
    bool dirty = true;
    int shots = 0;

    void handle(const fnd::Value& input)
    {
        const std::string type = fnd::stringValue(input.value("type", fnd::Value()));
        const gfx::Point at { fnd::doubleValue(input.value("x", fnd::Value())), fnd::doubleValue(input.value("y", fnd::Value())) };
        dirty = true;
        if (type == "down") {
            finger = ui::Driver::Finger::down(at);
        } else if (type == "move" && finger) {
            finger->moveTo(at);
        } else if ((type == "up" || type == "cancel") && finger) {
            finger->moveTo(at);
            if (type == "up")
                finger->up();
            else
                finger->cancel();
            finger.reset();
        } else if (type == "wheel") {
            const gfx::Point by { fnd::doubleValue(input.value("dx", fnd::Value())), fnd::doubleValue(input.value("dy", fnd::Value())) };
            if (auto scroll = ScreenReader::scrollViewAt(at, by)) {
                const auto low = scroll->minimumContentOffset();
                const auto high = scroll->maximumContentOffset();
                const auto now = scroll->contentOffset();
                scroll->setContentOffset({ std::clamp(now.x + by.x, low.x, std::max(low.x, high.x)),
                                           std::clamp(now.y + by.y, low.y, std::max(low.y, high.y)) });
            }
        } else if (type == "text") {
            if (!ui::Driver::typeText(fnd::stringValue(input.value("text", fnd::Value()))))
                shared->publishOutcome("typing: no text input has the keyboard");
        } else if (type == "key") {
            const std::string key = fnd::stringValue(input.value("key", fnd::Value()));
            bool pressed = key == "Enter" ? ui::Driver::pressReturn() : key == "Backspace" && ui::Driver::deleteBackward(1);
            if (!pressed)
                shared->publishOutcome(key + ": the keyboard is down");
        } else if (type == "command") {
            std::string line = fnd::stringValue(input.value("line", fnd::Value()));
            if (!isPageCommand(line))
                return;
            if (line == "shot")
                line = "shot live-shot-" + std::to_string(++shots) + ".png";
            auto printed = runCommand(line);
            shared->publishOutcome("> " + line + "\n" + (printed.empty() ? "done" : printed));
        }
    }
};

std::unique_ptr<LiveScreen> LiveScreen::start(int port, CommandRunner runCommand)
{
    std::unique_ptr<LiveScreen> live(new LiveScreen());
    auto shared = std::make_shared<Shared>();
    shared->token = freshToken();
    auto main = std::make_shared<MainSide>();
    main->runCommand = std::move(runCommand);
    main->shared = shared;

    auto& server = shared->server;
    server.set_keep_alive_timeout(1);
    Shared* state = shared.get();
    // Only this machine's loopback address, naming this server as its host (a page of another
    // site cannot rebind a name to it), with this run's token.
    server.set_pre_routing_handler([state](const httplib::Request& request, httplib::Response& response) {
        const std::string port = std::to_string(state->port);
        const std::string host = request.get_header_value("Host");
        const bool allowed = request.remote_addr == kLoopbackHost
            && (host == std::string(kLoopbackHost) + ":" + port || host == "localhost:" + port)
            && request.get_param_value("token") == state->token;
        if (allowed)
            return httplib::Server::HandlerResponse::Unhandled;
        response.status = 403;
        response.set_content("refused\n", "text/plain");
        return httplib::Server::HandlerResponse::Handled;
    });
    const auto bounds = ui::Screen::main().bounds();
    std::string page = replacedAll(kLivePage, "@WIDTH@", std::to_string(static_cast<int>(bounds.width())));
    page = replacedAll(std::move(page), "@HEIGHT@", std::to_string(static_cast<int>(bounds.height())));
    server.Get("/", [page](const httplib::Request&, httplib::Response& response) {
        response.set_header("Cache-Control", "no-store");
        response.set_content(page, "text/html; charset=utf-8");
    });
    server.Get("/next", [state](const httplib::Request& request, httplib::Response& response) {
        const auto seenFrame = numberParameter(request, "frame");
        const auto seenSaid = numberParameter(request, "said");
        std::unique_lock lock(state->mutex);
        state->changed.wait_for(lock, kLongestWait, [&] {
            return state->stopping || state->frameNumber != seenFrame || state->said != seenSaid;
        });
        fnd::Value reply = { { "frame", state->frameNumber }, { "said", state->said }, { "outcome", state->outcome } };
        lock.unlock();
        response.set_header("Cache-Control", "no-store");
        response.set_content(fnd::jsonText(reply), "application/json");
    });
    server.Get("/frame.png", [state](const httplib::Request&, httplib::Response& response) {
        std::shared_ptr<const std::string> frame;
        {
            std::lock_guard lock(state->mutex);
            frame = state->frame;
        }
        if (!frame) {
            response.status = 404;
            return;
        }
        response.set_header("Cache-Control", "no-store");
        response.set_content(*frame, "image/png");
    });
    std::weak_ptr<MainSide> weakMain = main;
    server.Post("/input", [weakMain](const httplib::Request& request, httplib::Response& response) {
        auto input = fnd::parseJson(request.body);
        if (!input || !input->is_object()) {
            response.status = 400;
            return;
        }
        // Touches and keys belong to the main thread; a page's input after the program's end
        // finds no one there.
        fnd::RunLoop::main().post([weakMain, input = std::move(*input)] {
            if (auto main = weakMain.lock())
                main->handle(input);
        });
        response.status = 204;
    });

    if (port == 0) {
        shared->port = server.bind_to_any_port(kLoopbackHost);
        if (shared->port <= 0)
            return nullptr;
    } else {
        if (!server.bind_to_port(kLoopbackHost, port))
            return nullptr;
        shared->port = port;
    }
    shared->thread = std::thread([state] { state->server.listen_after_bind(); });
    live->shared_ = std::move(shared);
    live->main_ = std::move(main);
    return live;
}

LiveScreen::~LiveScreen()
{
    if (!shared_)
        return;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->changed.notify_all();
    shared_->server.stop();
    if (shared_->thread.joinable())
        shared_->thread.join();
}

int LiveScreen::port() const
{
    return shared_->port;
}

const std::string& LiveScreen::token() const
{
    return shared_->token;
}

std::string LiveScreen::address() const
{
    return "http://" + std::string(kLoopbackHost) + ":" + std::to_string(shared_->port) + "/?token=" + shared_->token;
}

void LiveScreen::tick()
{
    const auto work = fnd::RunLoop::main().workDone();
    if (work == main_->lastWork && !main_->dirty)
        return;
    main_->lastWork = work;
    main_->dirty = false;
    publishFrame(true);
}

void LiveScreen::commandRan(const std::string& outcome)
{
    main_->dirty = true;
    shared_->publishOutcome(outcome);
}

std::size_t LiveScreen::publishFrame(bool onlyIfChanged)
{
    ui::Application::shared().layoutWindows();
    gfx::Image image = ui::Screen::main().snapshot();
    if (onlyIfChanged && main_->lastFrame && main_->lastFrame->pixelWidth() == image.pixelWidth()
        && main_->lastFrame->pixelHeight() == image.pixelHeight() && main_->lastFrame->pixels() == image.pixels())
        return 0;
    auto png = image.pngData();
    if (!png)
        return 0;
    main_->lastFrame = std::move(image);
    auto bytes = std::make_shared<const std::string>(png->begin(), png->end());
    {
        std::lock_guard lock(shared_->mutex);
        shared_->frame = std::move(bytes);
        ++shared_->frameNumber;
    }
    shared_->changed.notify_all();
    return png->size();
}

std::uint64_t LiveScreen::frameNumber() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->frameNumber;
}
