/*
 * Shows the application's screen in a browser on the same machine and turns what is done there
 * into touches, typing and commands. Two threads' worlds meet here: the main thread draws frames,
 * runs commands and handles input in `MainSide`, while server threads answer requests from
 * `Shared`, whose mutex guards the published frame, tabs and outcome. `publishFrame` and
 * `publishOutcome` raise a number and wake the page's waiting /next request, which then fetches
 * the picture. Input travels the other way: /input posts it to the main run loop, where `handle`
 * acts on it. `tick` must be called regularly from the main thread, or new frames stay unseen.
 */
#include "tools/jobclient/LiveScreen.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "tools/jobclient/ScreenReader.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Used for binding, for the checks on the peer and the Host header, and in `address()`, so the
// four agree. It is an IPv4 address, which is why `SocketStream` reads addresses as `sockaddr_in`.
constexpr const char* kLoopbackHost = "127.0.0.1";
// A page waits this long for a new frame before it asks again.
constexpr auto kLongestWait = std::chrono::seconds(20);

// The page: the screen as a picture the size of the screen in points (turned with the screens),
// the buttons beside it (one for each tab of the tab bar, by its name) and the last outcome under
// them. Plain script, nothing loaded from anywhere else.
constexpr const char* kLivePage = R"PAGE(<!doctype html>
<html lang="zh"><head><meta charset="utf-8"><title>jobclient</title>
<style>
body { margin: 0; padding: 16px; display: flex; gap: 20px; background: #e8e8e8; font: 14px sans-serif; }
#screen { width: @WIDTH@px; height: @HEIGHT@px; background: #fff; box-shadow: 0 0 0 1px #999;
          touch-action: none; user-select: none; cursor: pointer; display: block; flex: none; }
#side { display: flex; flex-direction: column; gap: 8px; width: 260px; flex: none; }
#side div { display: flex; gap: 4px; flex-wrap: wrap; align-items: center; }
button { padding: 4px 10px; }
#outcome { white-space: pre-wrap; background: #fff; border: 1px solid #bbb; min-height: 4em; padding: 6px; }
#keys { position: fixed; left: -200px; top: 0; width: 10px; height: 10px; opacity: 0; }
</style></head>
<body>
<img id="screen" alt="the screen" draggable="false">
<div id="side">
  <div id="tabs"></div>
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
// The screen in points as the picture shown shows it; a turned screen's picture brings its own.
const size = { width: @WIDTH@, height: @HEIGHT@ };
const sizes = new Map();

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

function commandButton(button) {
  button.addEventListener("click", () => send({ type: "command", line: button.dataset.line }));
}
for (const button of document.querySelectorAll("button[data-line]"))
  commandButton(button);

// The tab bar's own tabs, by their names.
const tabs = document.getElementById("tabs");
let tabNames = "";
function showTabs(names, shown) {
  // A hidden or covered bar takes no taps, so neither do its buttons here.
  for (const button of tabs.querySelectorAll("button"))
    button.disabled = !shown;
  if (JSON.stringify(names) === tabNames) return;
  tabNames = JSON.stringify(names);
  tabs.replaceChildren(names.length ? "tab" : "");
  names.forEach((name, index) => {
    const button = document.createElement("button");
    button.textContent = name;
    button.dataset.line = "tab " + index;
    button.disabled = !shown;
    commandButton(button);
    tabs.append(button);
  });
}

screen.addEventListener("load", () => {
  const shown = sizes.get(screen.dataset.frame);
  if (shown) {
    size.width = shown.width;
    size.height = shown.height;
    screen.style.width = shown.width + "px";
    screen.style.height = shown.height + "px";
  }
  for (const frame of sizes.keys())
    if (Number(frame) <= Number(screen.dataset.frame)) sizes.delete(frame);
  document.body.dataset.shown = screen.dataset.frame;
  document.body.dataset.size = size.width + "x" + size.height;
});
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
        sizes.set(String(frame), { width: state.width, height: state.height });
        screen.dataset.frame = frame;
        screen.src = "/frame.png?" + ask + "&n=" + frame;
      }
      showTabs(state.tabs, state.tabsShown);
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

// 32 hex digits of 4 random bits each, 128 bits in all. Hex needs no escaping in a URL, so the
// token stands as it is in `address()` and `tokenOf` can compare it without decoding.
std::string freshToken()
{
    std::random_device source;
    std::string token;
    const char* digits = "0123456789abcdef";
    for (int i = 0; i < 32; ++i)
        token.push_back(digits[source() % 16]);
    return token;
}

// The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty: it would match at each position and the loop would not end.
std::string replacedAll(std::string text, const std::string& from, const std::string& to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A missing or empty parameter, or one with anything but digits, reads as 0, the number a page
// starts from before it has seen anything: "12" gives 12, "12a" gives 0 and not 12. A number too
// large for 64 bits wraps around, which does no harm as it is compared for equality and nothing
// else.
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
    // Must match the `data-line` values of the buttons in `kLivePage`: `handle` drops a line that
    // is not accepted here without any outcome, so a new button left out of this list would seem
    // dead.
    static const char* const allowed[] = { "back", "pull", "pull down", "shot", "network wifi", "network cellular",
                                           "network none", "service off", "service on" };
    if (std::find(std::begin(allowed), std::end(allowed), line) != std::end(allowed))
        return true;
    // "tab " takes four characters, which leaves one or two digits for the index: "tab 7" (5) and
    // "tab 12" (6) pass, "tab " (4) and "tab 123" (7) do not.
    if (!line.starts_with("tab ") || line.size() < 5 || line.size() > 6)
        return false;
    return std::all_of(line.begin() + 4, line.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A connection has this long to send its request head, and carries the token in its first
// line; one that does not is closed before the server's handlers ever see it.
constexpr auto kHeadDeadline = std::chrono::seconds(3);
// Size of the buffer `awaitHead` peeks into. A head that fills it without having ended is dropped,
// since peeking could not show the rest.
constexpr std::size_t kHeadLimit = 16 * 1024;
// Connections still sending their head, at most: a newer one pushes the oldest out, so that a
// pile of idle or slow ones cannot keep the page's own requests waiting.
constexpr std::size_t kMostWaitingHeads = 24;
// Threads serving connections: room for every waiting head and the page's own requests.
constexpr std::size_t kServingThreads = kMostWaitingHeads + 16;

// The token named in a request line's query ("GET /next?token=...&frame=2 HTTP/1.1").
std::string_view tokenOf(std::string_view requestLine)
{
    // For "GET /next?token=ab&frame=2 HTTP/1.1" the query starts at 9 and ends at the space at 26,
    // which leaves "token=ab&frame=2"; the first pair gives "ab". The result is a view into the
    // caller's buffer and is not percent-decoded. Without a query or a token it is empty.
    const auto query = requestLine.find('?');
    if (query == std::string_view::npos)
        return {};
    const auto end = requestLine.find_first_of(" #", query);
    std::string_view rest = requestLine.substr(query + 1, end == std::string_view::npos ? std::string_view::npos : end - query - 1);
    while (!rest.empty()) {
        const auto amp = rest.find('&');
        const auto pair = rest.substr(0, amp);
        if (pair.starts_with("token="))
            return pair.substr(6);
        // Without a further '&' the rest becomes empty and ends the loop; `substr(amp + 1)` alone
        // would wrap `npos` to 0 and look at the same pair for ever.
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    }
    return {};
}

// A connection's socket as the server reads and writes it, each wait bounded.
class SocketStream : public httplib::Stream {
public:
    // Borrows the socket: `process_and_close_socket` closes it once the stream is done with.
    SocketStream(socket_t sock, std::chrono::milliseconds timeout)
        : sock_(sock)
        , timeout_(timeout)
    {
    }

    bool readableWithin(std::chrono::milliseconds wait) const { return ready(POLLIN, wait); }

    bool is_readable() const override { return readableWithin(timeout_); }
    bool is_writable() const override { return ready(POLLOUT, timeout_); }
    // Returns -1 when nothing arrives within the timeout, as for a failed `recv`; 0 means that the
    // other side has closed.
    ssize_t read(char* ptr, size_t size) override
    {
        if (!is_readable())
            return -1;
        return ::recv(sock_, ptr, size, 0);
    }
    ssize_t write(const char* ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        // Without MSG_NOSIGNAL, writing to a connection the browser has closed would raise
        // SIGPIPE, which by default ends the whole program; so it is just a failed write.
        return ::send(sock_, ptr, size, MSG_NOSIGNAL);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { address(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address(::getsockname, ip, port); }
    socket_t socket() const override { return sock_; }

private:
    // A signal restarts the poll with the full wait, so interruptions can lengthen it. A hang-up
    // or an error counts as ready too: the `recv` or `send` that follows then reports it at once
    // instead of after the timeout.
    bool ready(short events, std::chrono::milliseconds wait) const
    {
        pollfd one { sock_, events, 0 };
        int count = 0;
        do {
            count = ::poll(&one, 1, static_cast<int>(wait.count()));
        } while (count < 0 && errno == EINTR);
        return count > 0 && (one.revents & (events | POLLHUP | POLLERR)) != 0;
    }

    // `look` is `getpeername` or `getsockname`, which share one signature. When it fails or the
    // address is not IPv4, `ip` and `port` keep what the caller put there.
    template <typename Look>
    void address(Look look, std::string& ip, int& port) const
    {
        sockaddr_in where {};
        socklen_t length = sizeof where;
        if (look(sock_, reinterpret_cast<sockaddr*>(&where), &length) != 0 || where.sin_family != AF_INET)
            return;
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &where.sin_addr, text, sizeof text);
        ip = text;
        port = ntohs(where.sin_port);
    }

    socket_t sock_;
    std::chrono::milliseconds timeout_;
};

// The HTTP server with a gate before it: each connection's request head must arrive within
// the deadline and name the token, else the connection is refused or just closed.
class GuardedServer : public httplib::Server {
public:
    explicit GuardedServer(const std::string& token)
        : token_(token)
    {
        // The server makes its pool from this when it starts to listen. A connection keeps its
        // thread while it is served, a /next request for up to `kLongestWait`, hence 24 + 16 = 40
        // threads: with all the waiting heads taken, 16 are left for admitted requests.
        new_task_queue = [] { return new httplib::ThreadPool(kServingThreads); };
        // Without SO_REUSEPORT: a port another program listens on is refused, not shared.
        set_socket_options([](socket_t sock) {
            int yes = 1;
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
    }

    // The server's own backlog is a handful: a burst of connections would see their handshakes
    // dropped and retried for seconds, the page's among them.
    void widenBacklog() { ::listen(svr_sock_, SOMAXCONN); }

private:
    // What the server's own connection loop does, behind the gate: requests one after another
    // while the browser keeps the connection and sends the next in time.
    bool process_and_close_socket(socket_t sock) override
    {
        // The gate judges a connection once, by its first request. Later requests on a kept
        // connection meet the token check in the pre-routing handler that `start` installs.
        const Head head = awaitHead(sock);
        bool served = false;
        if (head == Head::Admitted) {
            SocketStream stream(sock, std::chrono::seconds(read_timeout_sec_));
            // `left` counts down the requests this connection may still make; at 1
            // `process_request` is told to close after the answer. A server that has been stopped
            // has an invalid `svr_sock_`, which ends the loop between requests.
            for (std::size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
                // The first round skips this wait, because `awaitHead` has already seen a whole
                // head on the socket. Later rounds give the browser the keep-alive time to begin
                // its next request, then free the thread.
                if (left != keep_alive_max_count_ && !stream.readableWithin(std::chrono::seconds(keep_alive_timeout_sec_)))
                    break;
                bool closed = false;
                served = process_request(stream, left == 1, closed, nullptr);
                if (!served || closed)
                    break;
            }
        } else if (head == Head::Refused) {
            // Written by hand because the server has not read the request and makes no response
            // for it. Content-Length 8 is "refused" and its newline; both must change together.
            static constexpr std::string_view refusal
                = "HTTP/1.1 403 Forbidden\r\nContent-Type: text/plain\r\nContent-Length: 8\r\nConnection: close\r\n\r\nrefused\n";
            (void)::send(sock, refusal.data(), refusal.size(), MSG_NOSIGNAL);
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return served;
    }

    // Admitted: the whole head is there and names the token. Refused: the request line is there
    // with another token or none, and gets the 403. Dropped: too late, too long, pushed out or
    // closed by the other side, and is closed without an answer.
    enum class Head { Admitted, Refused, Dropped };

    // Looks at the head without taking it from the socket, so that the server reads it as sent.
    Head awaitHead(socket_t sock)
    {
        // From here until `leave` another connection's `enter` may shut this socket down. `leave`
        // must come before the socket is closed: its number may then be given to a new connection,
        // which a stale entry would cut off.
        enter(sock);
        // One deadline for the whole head, not one for each wait: a sender that trickles a byte at
        // a time gains no time by it.
        const auto deadline = std::chrono::steady_clock::now() + kHeadDeadline;
        std::string seen(kHeadLimit, '\0');
        Head verdict = Head::Dropped;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd ready { sock, POLLIN, 0 };
            const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
            // A child's end interrupts the wait as any signal may: the head is waited for still.
            if (polled < 0 && errno == EINTR)
                continue;
            // Eviction is asked of the list rather than of the socket, as bytes that came before
            // the shutdown could still be peeked and look like a living connection.
            if (polled <= 0 || isEvicted(sock))
                break;
            // MSG_PEEK leaves the bytes in place, so each round sees the head from its beginning
            // and `process_request` still finds all of it. MSG_DONTWAIT keeps the call from
            // blocking past the deadline. A count of 0 means that the other side has closed.
            const auto count = ::recv(sock, seen.data(), seen.size(), MSG_PEEK | MSG_DONTWAIT);
            if (count <= 0)
                break;
            const std::string_view head(seen.data(), static_cast<std::size_t>(count));
            // The token is judged as soon as the request line is complete, so a wrong one is
            // refused without waiting for the headers. With the right one the loop goes on until
            // the blank line that ends the head.
            if (const auto lineEnd = head.find("\r\n"); lineEnd != std::string_view::npos) {
                const auto line = head.substr(0, lineEnd);
                if (tokenOf(line) != token_) {
                    verdict = Head::Refused;
                    break;
                }
                if (head.find("\r\n\r\n") != std::string_view::npos) {
                    verdict = Head::Admitted;
                    break;
                }
            }
            // The buffer is full and the head has not ended: further rounds would show the same
            // bytes until the deadline.
            if (static_cast<std::size_t>(count) == seen.size())
                break;
            // Peeking again at once would see the same bytes: give the sender a moment.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The loop is left by `break` alone, so each way out passes here and no entry stays
        // behind.
        leave(sock);
        return verdict;
    }

    // New sockets join at the back, so the front is the one that has waited longest. With 24
    // waiting, the 25th pushes that one out and the list stays at 24.
    void enter(socket_t sock)
    {
        std::lock_guard lock(mutex_);
        if (waiting_.size() >= kMostWaitingHeads) {
            // Pushed out: its own poll wakes and finds it gone from the waiting list.
            ::shutdown(waiting_.front(), SHUT_RDWR);
            waiting_.pop_front();
        }
        waiting_.push_back(sock);
    }

    // Finds nothing to erase when the socket has been pushed out already, which is fine.
    void leave(socket_t sock)
    {
        std::lock_guard lock(mutex_);
        std::erase(waiting_, sock);
    }

    // Pushed out means no longer listed, so this holds just between a connection's own `enter` and
    // `leave`.
    bool isEvicted(socket_t sock)
    {
        std::lock_guard lock(mutex_);
        return std::find(waiting_.begin(), waiting_.end(), sock) == waiting_.end();
    }

    const std::string token_;
    std::mutex mutex_;
    std::deque<socket_t> waiting_;
};

} // namespace

// What the main thread and the server's threads share. `token` and `port` are settled before the
// server's thread starts and are read without a lock; `mutex` guards everything from `frame` down
// to `stopping`.
struct LiveScreen::Shared {
    explicit Shared(std::string fresh)
        : token(std::move(fresh))
        , server(token)
    {
    }
    // Must stay declared before `server`, whose constructor is given this member: members are
    // built in the order of their declaration.
    std::string token;
    int port = 0;
    GuardedServer server;
    std::thread thread;
    // Set once the server's thread has left its listening, started or not.
    std::atomic<bool> listenEnded{false};

    std::mutex mutex;
    // Notified after a new frame, a new outcome or the stop; the /next requests wait on it.
    std::condition_variable changed;
    // The bytes are not changed once published: a new frame replaces the pointer. A request can
    // therefore copy the pointer under the lock and send the picture after releasing it, while the
    // next frame is already coming in.
    std::shared_ptr<const std::string> frame;
    // 0 until the first frame is published. A page also starts from 0, so its first /next waits
    // for that frame unless an outcome comes sooner.
    std::uint64_t frameNumber = 0;
    // The frame's size in points and the tab bar's tabs when it was rendered, and whether the
    // bar showed where a finger reaches it.
    gfx::Size frameSize;
    std::vector<std::string> tabs;
    bool tabsShown = false;
    std::string outcome;
    // Counts the outcomes, so that the same text said twice still wakes the page.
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

// Belongs to the main thread and has no lock. `LiveScreen` owns it, while inputs posted to the run
// loop hold it weakly, so those still queued when it goes find nothing and do nothing.
struct LiveScreen::MainSide {
    CommandRunner runCommand;
    std::shared_ptr<Shared> shared;
    // Set from "down" until "up" or "cancel". Moves and lifts without it match no branch of
    // `handle` and are ignored.
    std::optional<ui::Driver::Finger> finger;
    // The last picture published, for `publishFrame` to compare the next one with.
    std::optional<gfx::Image> lastFrame;
    std::uint64_t lastWork = ~std::uint64_t(0);
    // Asks the next `tick` for a frame even when the run loop has done no work since. It starts
    // true, so the first tick draws.
    bool dirty = true;
    int shots = 0;
    // The last tab bar's tabs: kept while no tab bar shows (before the first screen).
    std::vector<std::string> tabs;

    // Marks the screen dirty before looking at the input, so even one that is ignored costs a
    // snapshot at the next `tick`; a picture that did not change is held back there.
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
            // The finger goes to where it was lifted first, since the last move the page sent may
            // lie short of that point.
            finger->moveTo(at);
            if (type == "up")
                finger->up();
            else
                finger->cancel();
            finger.reset();
        } else if (type == "wheel") {
            const gfx::Point by { fnd::doubleValue(input.value("dx", fnd::Value())), fnd::doubleValue(input.value("dy", fnd::Value())) };
            if (auto scroll = ScreenReader::scrollViewAt(at, by)) {
                // The wheel's way is added to the offset and kept within the scroll view's range:
                // at 480 of 0 to 500, a turn of 100 ends at 500 and not 580. `std::clamp` needs
                // its upper bound not below the lower one, hence the `max` with `low`, for a range
                // that comes out reversed.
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
            // The page asks for just "shot"; the file name is made here, counting from
            // live-shot-1.png in this run. It has to follow the check above, which would not
            // accept the line with a name.
            if (line == "shot")
                line = "shot live-shot-" + std::to_string(++shots) + ".png";
            auto printed = runCommand(line);
            // The page shows the line as it was run, then what it printed; "done" stands in for a
            // command that prints nothing, as in "> tab 1" with "done" below it.
            shared->publishOutcome("> " + line + "\n" + (printed.empty() ? "done" : printed));
        }
    }
};

// Returns null when the port cannot be had; port 0 takes any free one. Handlers are set and the
// port is bound and stored before the server's thread starts, so requests find all of it in place.
std::unique_ptr<LiveScreen> LiveScreen::start(int port, CommandRunner runCommand)
{
    std::unique_ptr<LiveScreen> live(new LiveScreen());
    auto shared = std::make_shared<Shared>(freshToken());
    auto main = std::make_shared<MainSide>();
    main->runCommand = std::move(runCommand);
    main->shared = shared;

    auto& server = shared->server;
    // An idle kept connection holds one of the pool's threads, so it gets a second for its next
    // request and no more.
    server.set_keep_alive_timeout(1);
    // The handlers get a plain pointer: they are stored in the server inside `Shared`, and a
    // shared pointer there would keep the struct alive for ever. It stays valid because the
    // destructor joins the server's thread before letting `Shared` go.
    Shared* state = shared.get();
    // Only this machine's loopback address, naming this server as its host (a page of another
    // site cannot rebind a name to it), with this run's token.
    server.set_pre_routing_handler([state](const httplib::Request& request, httplib::Response& response) {
        // Read at each request and not captured, as the port is not known yet when this handler is
        // set.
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
    // Gives a page opened before the first frame its size. No lock is needed, as the server's
    // thread does not run yet.
    shared->frameSize = ui::Screen::main().orientedBounds().size;
    // At the size of the last frame: a page opened on a turned screen starts turned.
    server.Get("/", [state](const httplib::Request&, httplib::Response& response) {
        gfx::Size size;
        {
            std::lock_guard lock(state->mutex);
            size = state->frameSize;
        }
        std::string page = replacedAll(kLivePage, "@WIDTH@", std::to_string(static_cast<int>(size.width)));
        page = replacedAll(std::move(page), "@HEIGHT@", std::to_string(static_cast<int>(size.height)));
        response.set_header("Cache-Control", "no-store");
        response.set_content(page, "text/html; charset=utf-8");
    });
    server.Get("/next", [state](const httplib::Request& request, httplib::Response& response) {
        const auto seenFrame = numberParameter(request, "frame");
        const auto seenSaid = numberParameter(request, "said");
        std::unique_lock lock(state->mutex);
        // Any difference from what the page has seen ends the wait, so several frames published
        // meanwhile come as one answer with the latest number. After the longest wait the answer
        // repeats the known numbers and the page asks again.
        state->changed.wait_for(lock, kLongestWait, [&] {
            return state->stopping || state->frameNumber != seenFrame || state->said != seenSaid;
        });
        // Built under the lock, so that the frame's number, size and tabs belong together; turning
        // it into text and sending it happen after the unlock and do not hold up the main thread.
        fnd::Value reply = { { "frame", state->frameNumber }, { "said", state->said }, { "outcome", state->outcome },
                             { "width", state->frameSize.width }, { "height", state->frameSize.height },
                             { "tabs", state->tabs }, { "tabsShown", state->tabsShown } };
        lock.unlock();
        response.set_header("Cache-Control", "no-store");
        response.set_content(fnd::jsonText(reply), "application/json");
    });
    // Sends the latest frame, whatever number the page asked for: the `n` in its request just
    // makes the address new, so that the browser loads the picture again. Before the first frame
    // the answer is 404.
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
        // Says that the input is queued, not that it has been handled; what comes of it reaches
        // the page through /next.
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
    shared->server.widenBacklog();
    shared->thread = std::thread([state] {
        state->server.listen_after_bind();
        state->listenEnded = true;
    });
    // Handed over last: when a bind fails above, `live` still has no `shared_` and its destructor
    // has nothing to stop.
    live->shared_ = std::move(shared);
    live->main_ = std::move(main);
    return live;
}

// The order matters: first the waiting /next requests are released, as one could otherwise hold
// its thread for up to 20 seconds, then the server is stopped, then its thread is joined. The flag
// is set under the lock so that a request about to wait cannot miss the notification.
LiveScreen::~LiveScreen()
{
    if (!shared_)
        return;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->changed.notify_all();
    // The server stops only a listening it has begun: stopped before its thread got that far (a
    // run that ends at once on a busy machine), it would listen for ever after.
    while (!shared_->server.is_running() && !shared_->listenEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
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

// Meant to be called often: it takes no snapshot unless the run loop has worked or something
// marked the screen dirty. The count is read before drawing, so work that drawing itself causes is
// noticed at the next tick.
void LiveScreen::tick()
{
    const auto work = fnd::RunLoop::main().workDone();
    if (work == main_->lastWork && !main_->dirty)
        return;
    main_->lastWork = work;
    main_->dirty = false;
    publishFrame(true);
}

// Shows the page the outcome at once; the changed screen follows with the next `tick`.
void LiveScreen::commandRan(const std::string& outcome)
{
    main_->dirty = true;
    shared_->publishOutcome(outcome);
}

// Returns the size of the published PNG in bytes, or 0 when nothing was published: the picture is
// unchanged and `onlyIfChanged` is set, or it could not be encoded. Main thread, as it lays out
// and draws the windows.
std::size_t LiveScreen::publishFrame(bool onlyIfChanged)
{
    ui::Application::shared().layoutWindows();
    gfx::Image image = ui::Screen::main().snapshot();
    // Width and height are compared besides the pixels, because a blank screen turned on its side
    // has the same pixels in another shape.
    if (onlyIfChanged && main_->lastFrame && main_->lastFrame->pixelWidth() == image.pixelWidth()
        && main_->lastFrame->pixelHeight() == image.pixelHeight() && main_->lastFrame->pixels() == image.pixels())
        return 0;
    auto png = image.pngData();
    // `lastFrame` is still the old picture here, so after a failed encoding the next call does not
    // take this one for already published.
    if (!png)
        return 0;
    main_->lastFrame = std::move(image);
    auto bytes = std::make_shared<const std::string>(png->begin(), png->end());
    const gfx::Size size = ui::Screen::main().orientedBounds().size;
    bool tabsShown = false;
    // Without a tab bar controller the former tabs stay and `tabsShown` is false, so the page
    // keeps its buttons but disables them.
    if (auto tabs = ScreenReader::tabBarController()) {
        main_->tabs.clear();
        // A tab without a title is named by its index, the count of names so far: the second one
        // becomes "1", which is also the number its button sends in "tab 1".
        for (const auto& item : tabs->tabBar()->items())
            main_->tabs.push_back(item->title().value_or(std::to_string(main_->tabs.size())));
        tabsShown = !main_->tabs.empty() && ui::ControllerDriver::tabShows(*tabs, 0);
    }
    {
        // The encoding and the look at the tabs are done by now, so the lock is held just for the
        // exchange, and a request sees either the old frame with its details or the new one with
        // its own.
        std::lock_guard lock(shared_->mutex);
        shared_->frame = std::move(bytes);
        shared_->frameSize = size;
        shared_->tabs = main_->tabs;
        shared_->tabsShown = tabsShown;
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
