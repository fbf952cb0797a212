#include "platform/web/engine/GlyphWarmUp.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Painter.h"
#include "platform/web/PageSnapshot.h"

#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace web {

namespace {

std::chrono::nanoseconds warmingThreadWork()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// A strip a few characters wide: the glyphs are what is kept, and the text is drawn there a line
// at a time, for what falls outside a drawing is never made.
constexpr gfx::Size kWarmStrip{320, 64};

} // namespace

struct GlyphWarmUp::Lines {
    struct Line {
        gfx::TextStyle style;
        std::string text;
        std::size_t characters = 0;
    };
    std::vector<Line> lines;
    double scale = 1;
    std::size_t next = 0;
    std::size_t drawn = 0;
    bool stopped = false;
    std::chrono::nanoseconds work{};
    std::chrono::nanoseconds budget = kWorkBudget;
    // Made for the first line and let go after the last.
    std::unique_ptr<gfx::ImageContext> scratch;

    bool left() const { return !stopped && next < lines.size() && work < budget; }

    void take(const fnd::Value& request);

    // Draws the next line; whether another is left.
    bool drawNext()
    {
        if (!left()) {
            scratch.reset();
            return false;
        }
        const auto before = warmingThreadWork();
        if (!scratch)
            scratch = std::make_unique<gfx::ImageContext>(kWarmStrip, false, scale);
        const Line& line = lines[next++];
        scratch->painter().drawText(line.text, {}, line.style);
        drawn += line.characters;
        work += warmingThreadWork() - before;
        if (left())
            return true;
        scratch.reset();
        return false;
    }
};

// The two threads that pace the lines. The low one takes no lock and allocates nothing: it waits
// for a line's end and says when it has had the processor, through eventfds alone. The relay, at
// the process's own priority, hands the next line to the main thread (its run loop takes a lock).
struct GlyphWarmUp::Pace {
    int lineDone = -1;
    int processorHad = -1;
    std::atomic<bool> quit{false};

    ~Pace()
    {
        for (const int fd : {lineDone, processorHad}) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    // False once the warm-up has gone.
    bool wait(int fd) const
    {
        std::uint64_t count = 0;
        while (::read(fd, &count, sizeof count) < 0 && errno == EINTR) {
        }
        return !quit.load();
    }

    static void tell(int fd)
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(fd, &one, sizeof one);
    }

    // Both threads end, each as it next runs.
    void end()
    {
        quit = true;
        for (const int fd : {lineDone, processorHad}) {
            if (fd >= 0)
                tell(fd);
        }
    }

    // Whether its descriptors could be made.
    bool open()
    {
        lineDone = ::eventfd(0, EFD_CLOEXEC);
        processorHad = ::eventfd(0, EFD_CLOEXEC);
        return lineDone >= 0 && processorHad >= 0;
    }

    // The low thread's part: after each line, once it has had the processor, it says so.
    void relayProcessor() const
    {
        while (wait(lineDone))
            tell(processorHad);
    }
};

void GlyphWarmUp::Lines::take(const fnd::Value& request)
{
    scale = std::clamp(messageNumber(request, "scale"), 1.0, 4.0);
    const auto* fonts = fnd::member(request, "fonts");
    if (!fonts || !fonts->is_array())
        return;
    for (const auto& font : *fonts) {
        gfx::TextStyle style;
        style.font = gfx::Font{messageText(font, "font"), messageNumber(font, "size")};
        if (!(style.font.pointSize >= 1 && style.font.pointSize <= kWarmStrip.height / 2))
            continue;
        const auto characters = fnd::wholeCharacters(messageText(font, "characters"));
        const auto perLine = static_cast<std::size_t>(kWarmStrip.width / style.font.pointSize) - 1;
        for (std::size_t start = 0; start < characters.size(); start += perLine) {
            Lines::Line line{style, {}, 0};
            for (std::size_t at = start; at < std::min(characters.size(), start + perLine); ++at, ++line.characters)
                line.text += characters[at];
            lines.push_back(std::move(line));
        }
    }
}

void lowerThisThreadForGood()
{
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
}

namespace {

// The lowered thread that relays the processor: `idle` at SCHED_IDLE, else at nice 19.
struct LoweredRelay {
    const GlyphWarmUp::Pace* pace;
    bool idle;
};

// Its whole life, its end included, takes no lock: a lowered thread kept from the processor while
// it held one (the allocator's, the thread library's) would hold the page's threads behind it for
// as long as the machine stays busy. So it allocates nothing (a thread that never did gives the
// allocator nothing back as it ends), is made with pthread_create (a std::thread frees its state on
// its own thread as it ends), and is joined, so that its stack is freed by the joiner.
void* relayLowered(void* argument)
{
    const auto& relay = *static_cast<const LoweredRelay*>(argument);
    if (relay.idle) {
        const sched_param none{};
        ::sched_setscheduler(0, SCHED_IDLE, &none);
        ::prctl(PR_SET_NAME, "page-warm");
    } else {
        lowerThisThreadForGood();
    }
    relay.pace->relayProcessor();
    return nullptr;
}

} // namespace

GlyphWarmUp::GlyphWarmUp(const fnd::Value& request)
    : lines_(std::make_shared<Lines>())
    , pace_(std::make_shared<Pace>())
{
    lines_->take(request);
    if (lines_->lines.empty())
        return;
    if (!pace_->open())
        return;
    std::thread([pace = pace_, weak = std::weak_ptr<Lines>(lines_)] {
        ::prctl(PR_SET_NAME, "page-warm-relay");
        // Lowered for good (a thread cannot raise itself again), and joined here once both end.
        LoweredRelay relay{pace.get(), true};
        pthread_t low{};
        if (::pthread_create(&low, nullptr, relayLowered, &relay) != 0)
            return;
        while (pace->wait(pace->processorHad)) {
            fnd::RunLoop::main().post([pace, weak] {
                auto lines = weak.lock();
                if (lines && lines->drawNext())
                    Pace::tell(pace->lineDone);
            });
        }
        ::pthread_join(low, nullptr);
    }).detach();
    Pace::tell(pace_->lineDone);
}

GlyphWarmUp::~GlyphWarmUp()
{
    pace_->end();
}

std::size_t GlyphWarmUp::drawAhead(const fnd::Value& request, std::chrono::nanoseconds budget)
{
    Lines lines;
    lines.take(request);
    lines.budget = budget;
    Pace pace;
    if (lines.lines.empty() || !pace.open())
        return 0;
    // Not SCHED_IDLE: the zygote forks nothing before this ends.
    LoweredRelay relay{&pace, false};
    pthread_t low{};
    if (::pthread_create(&low, nullptr, relayLowered, &relay) != 0)
        return 0;
    bool more = true;
    while (more) {
        Pace::tell(pace.lineDone);
        pace.wait(pace.processorHad);
        more = lines.drawNext();
    }
    pace.end();
    ::pthread_join(low, nullptr);
    return lines.drawn;
}

void GlyphWarmUp::stop()
{
    lines_->stopped = true;
    lines_->scratch.reset();
    // Its threads end with it: a process ends only once each of its threads has run again, and
    // one at the lowest priority may wait long for that on a busy machine.
    pace_->end();
}

void GlyphWarmUp::finish()
{
    while (lines_->drawNext()) {
    }
    stop();
}

std::size_t GlyphWarmUp::drawn() const
{
    return lines_->drawn;
}

std::chrono::nanoseconds GlyphWarmUp::work() const
{
    return lines_->work;
}

} // namespace web
