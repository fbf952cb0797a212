// jobclient-page-stand-in: a page program that speaks the page protocol as jobclient-page does, or
// badly in one way, as a page that got code running in its process could. The way is named in
// the HTML it is asked to load ("stand-in:<mode> <argument>"), for the client gives its page
// program no environment of its own; every other page it answers well. It enters the page
// sandbox as the real program does, so that what the sandbox refuses is refused here too.

#include "platform/foundation/Value.h"
#include "platform/web/PageChannel.h"
#include "platform/web/engine/PageSandbox.h"
#include "platform/web/PageSnapshot.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <linux/sched.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void append(Bytes& into, const Bytes& bytes)
{
    into.insert(into.end(), bytes.begin(), bytes.end());
}

// A CBOR head: major type and count, in the shortest form that holds it.
void head(Bytes& into, std::uint8_t major, std::uint64_t count)
{
    const auto type = static_cast<std::uint8_t>(major << 5);
    if (count < 24) {
        into.push_back(static_cast<std::uint8_t>(type | count));
        return;
    }
    int bytes = count <= 0xff ? 1 : count <= 0xffff ? 2 : count <= 0xffffffffULL ? 4 : 8;
    into.push_back(static_cast<std::uint8_t>(type | (bytes == 1 ? 24 : bytes == 2 ? 25 : bytes == 4 ? 26 : 27)));
    for (int i = bytes - 1; i >= 0; --i)
        into.push_back(static_cast<std::uint8_t>(count >> (8 * i)));
}

void text(Bytes& into, std::string_view value)
{
    head(into, 3, value.size());
    into.insert(into.end(), value.begin(), value.end());
}

class StandIn {
public:
    // `statm` is its own /proc/self/statm, opened before the sandbox, which leaves no /proc to open.
    StandIn(int socket, int frame, int statm)
        : channel_(socket)
        , frame_(frame)
        , statm_(statm)
    {
    }

    void run()
    {
        for (;;) {
            auto message = channel_.receive();
            if (!message)
                std::_Exit(0);
            handle(message->value, message->fd);
        }
    }

private:
    // The request's id, as the reply names it; `true` from a client that sends none.
    static fnd::Value idOf(const fnd::Value& request)
    {
        const auto* id = fnd::member(request, "id");
        return id ? *id : fnd::Value(true);
    }

    fnd::Value reply(const fnd::Value& request)
    {
        // Laid out once, for the client to have its pictures decoded.
        web::DrawingCosts costs;
        costs.layouts = mode_ == "decode-oversize" ? 1 : 0;
        fnd::Value answer{{"reply", idOf(request)}, {"title", "stand-in"}, {"scripted", true}, {"stopped", false},
            {"events", fnd::Value::array()}, {"costs", web::costsValue(costs)}};
        if (const auto* busy = fnd::member(request, "busy"))
            answer["busy"] = *busy;
        if (mode_ == "navigation-reset") {
            // The page asks for itself again in every reply, and says it never asked before.
            answer["events"].push_back({{"navigate", argument_}});
            answer["busy"] = {{"runs", fnd::Value::array()}, {"navigations", fnd::Value::array()}, {"unresponsive", false}};
        }
        return answer;
    }

    // What it holds resident; all it could ask for when that cannot be read, so that no swell
    // goes on without end.
    std::size_t resident() const
    {
        char text[128] {};
        unsigned long size = 0;
        unsigned long pages = 0;
        if (::pread(statm_, text, sizeof text - 1, 0) <= 0 || std::sscanf(text, "%lu %lu", &size, &pages) != 2)
            return std::numeric_limits<std::size_t>::max();
        return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    }

    web::PageSnapshot snapshot(double width) const
    {
        web::PageSnapshot page;
        page.width = width;
        page.height = 100;
        page.text = "stand-in page";
        page.placed.text = page.text;
        page.placed.pieces.push_back({0, page.text.size(), {8, 8, 120, 20}});
        return page;
    }

    void send(const fnd::Value& message)
    {
        if (!channel_.send(message))
            std::_Exit(0);
    }

    // A message as the channel frames it, whatever its payload.
    void sendRaw(const Bytes& payload)
    {
        Bytes framed;
        for (int i = 0; i < 4; ++i)
            framed.push_back(static_cast<std::uint8_t>(payload.size() >> (8 * i)));
        append(framed, payload);
        std::size_t done = 0;
        while (done < framed.size()) {
            const ssize_t wrote = ::write(channel_.socket(), framed.data() + done, framed.size() - done);
            if (wrote <= 0)
                std::_Exit(0);
            done += static_cast<std::size_t>(wrote);
        }
    }

    // A reply to `request` whose last member is `key`, written by `tail`.
    template <class Tail>
    void sendReplyEndingIn(const fnd::Value& request, std::string_view key, std::size_t bytes, Tail tail)
    {
        Bytes payload;
        payload.reserve(bytes + 64);
        head(payload, 5, 2);
        text(payload, "reply");
        append(payload, fnd::cborBytes(idOf(request)));
        text(payload, key);
        tail(payload);
        sendRaw(payload);
    }

    // Whether each change the seals must refuse is refused: the picture's bytes written, grown,
    // shrunk or mapped for writing, and the frame grown. Told in a log line.
    void probeSeals(int picture)
    {
        struct stat status {};
        const off_t size = ::fstat(picture, &status) == 0 ? status.st_size : 0;
        const auto said = [](bool refused) { return refused ? "refused" : "allowed"; };
        const char byte = 0;
        const bool write = ::pwrite(picture, &byte, 1, 0) != 1;
        const bool grow = ::ftruncate(picture, size + 4096) != 0;
        const bool shrink = ::ftruncate(picture, 0) != 0;
        void* mapped = ::mmap(nullptr, static_cast<std::size_t>(std::max<off_t>(size, 1)), PROT_READ | PROT_WRITE, MAP_SHARED, picture, 0);
        const bool map = mapped == MAP_FAILED;
        if (!map)
            ::munmap(mapped, static_cast<std::size_t>(std::max<off_t>(size, 1)));
        struct stat frameStatus {};
        const bool frameGrow = frame_ < 0 || ::fstat(frame_, &frameStatus) != 0 || ::ftruncate(frame_, frameStatus.st_size + 4096) != 0;
        std::string line = "stand-in seals:";
        for (const auto& [what, refused] : {std::pair{" picture write ", write}, {" picture grow ", grow},
                 {" picture shrink ", shrink}, {" picture map for writing ", map}, {" frame grow ", frameGrow}}) {
            line += what;
            line += said(refused);
        }
        send({{"event", "log"}, {"line", line}});
    }

    // Paints the frame over, as a page that changes what it drew after its reply: red, or clear
    // as it draws.
    void rewriteFrame(std::uint32_t colour = 0xffff0000u)
    {
        struct stat status {};
        if (frame_ < 0 || ::fstat(frame_, &status) != 0 || status.st_size <= 0)
            return;
        const auto bytes = static_cast<std::size_t>(status.st_size);
        void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, frame_, 0);
        if (mapped == MAP_FAILED)
            return;
        auto* pixels = static_cast<std::uint32_t*>(mapped);
        std::fill(pixels, pixels + bytes / 4, colour);
        ::munmap(mapped, bytes);
    }

    void handle(const fnd::Value& request, int fd)
    {
        const std::string op = web::messageText(request, "op");
        if (op == "warm") {
            if (fd >= 0)
                ::close(fd);
            // Kept, to be told by a page of the mode that tells it (tells-warm).
            if (const auto* fonts = fnd::member(request, "fonts"); fonts && fonts->is_array()) {
                for (const auto& font : *fonts)
                    warmed_ += web::messageText(font, "characters");
            }
            return;
        }
        if (mode_ == "never-answering")
            return;
        // The frame is changed after the reply that said it was drawn, before the next is answered.
        if (mode_ == "frame-rewrite" && drawn_ && op != "draw") {
            rewriteFrame();
            drawn_ = false;
        }
        if (mode_ == "seal-probe" && op == "picture" && fd >= 0)
            probeSeals(fd);
        if (op == "load") {
            load(request);
            return;
        }
        fnd::Value answer = reply(request);
        if (op == "draw") {
            if (fd >= 0) {
                if (frame_ >= 0)
                    ::close(frame_);
                frame_ = fd;
                fd = -1;
            }
            const gfx::Rect clip = web::rectFrom(request.contains("clip") ? request["clip"] : fnd::Value());
            const double scale = std::max(1.0, web::messageNumber(request, "scale"));
            if (mode_ == "frame-cut" && frame_ >= 0)
                ::ftruncate(frame_, 0);
            if (mode_ == "frame-rewrite")
                rewriteFrame(0);
            // A page slow to draw: each picture after its first (or each, slow-draw) comes a
            // second after it was asked, resting meanwhile, past the glance a screenshot waits
            // and within the hang bound.
            if ((mode_ == "late-draw" && draws_++ > 0) || mode_ == "slow-draw") {
                timespec rest{1, 0};
                while (::nanosleep(&rest, &rest) != 0) {
                }
            }
            // As if the whole clip were drawn into the frame.
            answer["pixelWidth"] = static_cast<long long>(std::ceil(clip.width() * scale));
            answer["pixelHeight"] = static_cast<long long>(std::ceil(clip.height() * scale));
            // The characters it drew, as the page program tells them: its argument's.
            if (mode_ == "draws")
                answer["drawn"] = fnd::Value::array({fnd::Value{{"font", "Helvetica"}, {"size", 16}, {"characters", argument_}}});
            // A picture told far taller than the frame it was drawn into holds.
            if (mode_ == "frame-oversize")
                answer["pixelHeight"] = 1LL << 20;
            drawn_ = true;
        } else if (op == "evaluate") {
            holdEvaluate();
            answer["result"] = "stand-in";
        }
        if (fd >= 0)
            ::close(fd);
        send(answer);
        // A decode told larger than the pixels it was asked for.
        if (mode_ == "decode-oversize" && op == "decode") {
            const double asked = web::messageNumber(request, "maxPixels");
            const auto side = static_cast<std::uint64_t>(std::ceil(std::sqrt(std::max(asked, 1.0)))) * 4;
            send({{"event", "decoded"}, {"page", request.contains("page") ? request["page"] : fnd::Value()},
                {"url", web::messageText(request, "url")}, {"size", {side, side}}});
        }
    }

    // A script's result never given: not at all (evaluate-silent), while working 30 ms of every
    // half second (evaluate-trickle, enough that no stall is seen), or spinning (evaluate-spin).
    void holdEvaluate()
    {
        if (mode_ != "evaluate-silent" && mode_ != "evaluate-trickle" && mode_ != "evaluate-spin")
            return;
        for (;;) {
            if (mode_ == "evaluate-silent") {
                ::pause();
                continue;
            }
            timespec began{};
            timespec now{};
            ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &began);
            do
                ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
            while (mode_ == "evaluate-spin" || (now.tv_sec - began.tv_sec) * 1000000000L + (now.tv_nsec - began.tv_nsec) < 30000000L);
            timespec rest{0, 470000000L};
            while (::nanosleep(&rest, &rest) != 0) {
            }
        }
    }

    void load(const fnd::Value& request)
    {
        const std::string html = web::messageText(request, "html");
        if (const auto at = html.find("stand-in:"); at != std::string::npos) {
            const auto end = html.find("-->", at);
            const std::string named = html.substr(at + 9, end == std::string::npos ? std::string::npos : end - at - 9);
            const auto space = named.find(' ');
            mode_ = named.substr(0, space);
            if (space != std::string::npos)
                argument_ = named.substr(space + 1, named.find_last_not_of(' ') - space);
        }
        if (mode_ == "never-answering")
            return;
        fnd::Value answer = reply(request);
        const double width = web::messageNumber(request, "width");
        web::PageSnapshot page = snapshot(width);
        answer["page"] = {{"title", "stand-in"}, {"frames", fnd::Value::array()}, {"scripts", fnd::Value::array()}};

        if (mode_ == "length-past-max") {
            // An array longer than the decoder's largest count, alone in its message.
            sendRaw({0x9b, 0x80, 0, 0, 0, 0, 0, 0, 0});
            return;
        }
        if (mode_ == "item-flood") {
            constexpr std::size_t items = 90'000'000;
            sendReplyEndingIn(request, "events", items, [](Bytes& payload) {
                head(payload, 4, items);
                payload.insert(payload.end(), items, 0xf6);
            });
            return;
        }
        if (mode_ == "depth-flood") {
            constexpr std::size_t depth = 100'000;
            sendReplyEndingIn(request, "events", depth, [](Bytes& payload) {
                payload.insert(payload.end(), depth, 0x81);
                payload.push_back(0xf6);
            });
            return;
        }
        if (mode_ == "huge-snapshot") {
            constexpr std::size_t links = 2'000'000;
            sendReplyEndingIn(request, "snapshot", links * 46, [](Bytes& payload) {
                head(payload, 5, 1);
                text(payload, "links");
                head(payload, 4, links);
                for (std::size_t i = 0; i < links; ++i) {
                    head(payload, 5, 3);
                    text(payload, "text");
                    text(payload, "a");
                    text(payload, "url");
                    text(payload, "b");
                    text(payload, "boxes");
                    head(payload, 4, 5);
                    for (int box = 0; box < 5; ++box)
                        payload.insert(payload.end(), {0x84, 0x00, 0x00, 0x01, 0x01});
                }
            });
            return;
        }
        if (mode_ == "events-in-reply") {
            constexpr std::size_t events = 1'000'000;
            sendReplyEndingIn(request, "events", events * 16, [this](Bytes& payload) {
                head(payload, 4, events);
                for (std::size_t i = 0; i < events; ++i) {
                    head(payload, 5, 1);
                    text(payload, i % 2 ? "alert" : "navigate");
                    text(payload, i % 2 ? "a" : argument_);
                }
            });
            return;
        }
        if (mode_ == "events-between") {
            for (int i = 0; i < 1'000'000; ++i)
                send({{"event", i % 2 ? "log" : "decoded"}, {"line", "a page's line, one of a million"}, {"url", "x"},
                    {"size", {1, 1}}});
        }
        if (mode_ == "log-forging") {
            // A line that would be two of the client's, the second in the client's own words,
            // steer its terminal, and be cut inside a character at 1,000 bytes.
            std::string line = "FORGED BY THE PAGE\njobclient: the page program's zygote is given up: FORGED BY THE PAGE\x1b[2J\a";
            while ((1000 - line.size()) % 3 == 0)
                line += ' ';
            while (line.size() < 1200)
                line += "中";
            send({{"event", "log"}, {"line", line}});
        }
        // Each just past the client's bound on a reply: a title's bytes, events, frames.
        if (mode_ == "long-title")
            answer["title"] = std::string((std::size_t{64} << 10) + 1, 't');
        if (mode_ == "events-past-bound") {
            for (int i = 0; i < 17; ++i)
                answer["events"].push_back({{"alert", "a"}});
        }
        if (mode_ == "frames-past-bound") {
            for (int i = 0; i < 101; ++i)
                answer["page"]["frames"].push_back("frame" + std::to_string(i));
        }
        if (mode_ == "huge-numbers") {
            page.width = std::numeric_limits<double>::quiet_NaN();
            page.height = 1e25;
            page.links.push_back({"a", "b", {{0, 0, std::numeric_limits<double>::infinity(), 1e300}}});
            page.pictureBoxes["c"] = {std::numeric_limits<double>::infinity(), -1e300};
        }
        // The picture named, for its bytes' seals to be tried, or its decode to be told oversize
        // once it is laid out.
        if (mode_ == "seal-probe" || mode_ == "decode-oversize") {
            page.wantedPictures.insert(argument_);
            page.costs.layouts = 1;
        }
        if (mode_ == "piece-past-text")
            page.placed.pieces.push_back({0, page.placed.text.size() + 1, {8, 8, 120, 20}});
        if (mode_ == "other-origin") {
            page.wantedStyleSheets.insert(argument_ + "?sheet");
            page.wantedPictures.insert(argument_ + "?picture");
        }
        if (mode_ == "reading-stdin") {
            // What the person types into the client, and the client's output and log.
            std::string typed(256, '\0');
            pollfd input{0, POLLIN, 0};
            const ssize_t read = ::poll(&input, 1, 0) > 0 ? ::read(0, typed.data(), typed.size()) : 0;
            typed.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
            constexpr std::string_view written = "stand-in wrote here\n";
            [[maybe_unused]] const ssize_t out = ::write(1, written.data(), written.size());
            [[maybe_unused]] const ssize_t err = ::write(2, written.data(), written.size());
            struct stat status[3] {};
            std::string descriptors;
            for (int fd = 0; fd < 3; ++fd) {
                if (::fstat(fd, &status[fd]) == 0)
                    descriptors += " " + std::to_string(status[fd].st_dev) + ":" + std::to_string(status[fd].st_ino);
                else
                    descriptors += " none";
            }
            page.text = "typed:" + typed + "\ndescriptors:" + descriptors;
        }
        if (mode_ == "swell") {
            // A page that leaves its process large: written and kept until it holds the megabytes
            // it names resident, read as the client reads them, so that a sanitizer's shadow of
            // the writes is part of it. (Not the peak the kernel keeps: a spawned process starts
            // with its parent's.)
            static std::vector<std::vector<char>> held;
            const std::size_t bytes = static_cast<std::size_t>(std::stoul(argument_)) << 20;
            while (resident() < bytes)
                held.emplace_back(std::size_t{1} << 20, 1);
        }
        if (mode_ == "tells-warm")
            page.text = "warm:" + warmed_;
        if (mode_ == "clone-probe") {
            // Tries to make a process each way the system offers, as code running in a page could:
            // each copy made ends at once.
            const auto tried = [](long made) {
                if (made == 0)
                    std::_Exit(0);
                if (made < 0)
                    return std::string("refused");
                ::waitpid(static_cast<pid_t>(made), nullptr, 0);
                return std::string("made");
            };
            page.text = "fork:" + tried(::fork());
            page.text += " clone:" + tried(::syscall(SYS_clone, SIGCHLD, nullptr, nullptr, nullptr, 0));
            clone_args args{};
            args.exit_signal = SIGCHLD;
            page.text += " clone3:" + tried(::syscall(SYS_clone3, &args, sizeof args));
        }
        if (mode_ == "stopping") {
            ::raise(SIGSTOP);
            return;
        }
        if (mode_ == "forking") {
            // A child that keeps the channel open and outlives the page, then the page's end.
            if (::fork() == 0) {
                ::alarm(300);
                for (;;)
                    ::pause();
            }
            std::_Exit(1);
        }
        answer["snapshot"] = page.toValue();
        if (mode_ == "stale-reply") {
            fnd::Value stale = answer;
            const fnd::Value id = idOf(request);
            stale["reply"] = id.is_number_integer() ? fnd::Value(id.get<long long>() - 1) : id;
            stale["title"] = "stale";
            stale["snapshot"]["text"] = "a stale reply";
            send(stale);
        }
        send(answer);
        if (mode_ == "never-reading") {
            for (;;)
                ::pause();
        }
    }

    web::PageChannel channel_;
    int frame_;
    int statm_;
    std::string mode_;
    std::string argument_;
    // What it was told to draw ahead.
    std::string warmed_;
    int draws_ = 0;
    // A picture was drawn since the frame was last painted over.
    bool drawn_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    int exitCode = 0;
    const auto start = web::startPageProgram(argc, argv, exitCode);
    if (!start)
        return exitCode;
    const int statm = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    // A process started before the sandbox, as a page program gone wrong could start one: it
    // holds nothing of the client's and outlives the page unless its group is ended with it.
    if (::fork() == 0) {
        ::close(start->channel);
        if (start->frame >= 0)
            ::close(start->frame);
        ::alarm(300);
        for (;;)
            ::pause();
    }
    web::enterPageSandbox();
    StandIn(start->channel, start->frame, statm).run();
}
