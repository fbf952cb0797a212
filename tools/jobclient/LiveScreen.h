#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The application's screen served to a browser on this machine: a page that shows the screen
// as it is now and turns a person's clicks, drags, wheel and keys into touches and key presses.
// It listens on 127.0.0.1 only and answers only requests that come from there, name that
// address as their host and carry the token of the page it served in this run. Frames are
// rendered on the main thread only after something may have changed, and encoded once per
// change; the server's own thread only hands out what the main thread published.
class LiveScreen {
public:
    // Runs a command line the page's buttons ask for (on the main thread); returns what it
    // printed, failures included.
    using CommandRunner = std::function<std::string(const std::string& line)>;

    // Listens on 127.0.0.1:port (0: a free port). Nothing when it cannot listen there.
    static std::unique_ptr<LiveScreen> start(int port, CommandRunner runCommand);
    // Stops serving: pages waiting for a frame are answered, the server's thread is joined.
    ~LiveScreen();
    LiveScreen(const LiveScreen&) = delete;
    LiveScreen& operator=(const LiveScreen&) = delete;

    int port() const;
    const std::string& token() const;
    // The page's address, token included.
    std::string address() const;

    // Main thread, often (each turn of the program's loop): publishes a frame when anything ran
    // on the main loop or came from the page since the last look and the pixels differ. An idle
    // screen costs a comparison of two counters.
    void tick();
    // A command from the terminal ran: its output shows on the page and the screen is looked at.
    void commandRan(const std::string& outcome);
    // Main thread: renders and encodes the screen and publishes it; with `onlyIfChanged`, only
    // when its pixels differ from the last frame's. The encoded size, 0 when nothing was published.
    std::size_t publishFrame(bool onlyIfChanged);
    std::uint64_t frameNumber() const;

private:
    struct Shared;
    struct MainSide;
    LiveScreen() = default;

    std::shared_ptr<Shared> shared_;
    std::shared_ptr<MainSide> main_;
};
