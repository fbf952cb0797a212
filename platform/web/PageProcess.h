#pragma once

#include "platform/foundation/Value.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <sys/types.h>

namespace web {

class PageChannel;

// A page process as the client keeps it: the page program (jobclient-page) started with one end
// of a socket pair, an environment without the client's settings and secrets, and no other
// descriptor of the client's. The client limits it and kills it past a limit; it dies with the
// client. Whatever it sends is outside input. Main thread only, but for what says otherwise.
class PageProcess : public std::enable_shared_from_this<PageProcess> {
public:
#if defined(__SANITIZE_THREAD__)
    // A sanitizer's shadow memory and checks make every page several times heavier and slower.
    static constexpr int kSanitizerMemory = 4;
    static constexpr int kSanitizerTime = 20;
    static constexpr bool kLimitsAddressSpace = false;
    // Its runtime runs a thread of its own in every process, and a process of two threads is not
    // forked: every page process is started.
    static constexpr bool kForksFromZygote = false;
#elif defined(__SANITIZE_ADDRESS__)
    // A page's allocation-heavy work (styling under costly selectors, up to the bounds on them)
    // takes AddressSanitizer some eight times a plain build's processor time.
    static constexpr int kSanitizerMemory = 4;
    static constexpr int kSanitizerTime = 8;
    static constexpr bool kLimitsAddressSpace = false;
    static constexpr bool kForksFromZygote = true;
#else
    static constexpr int kSanitizerMemory = 1;
    static constexpr int kSanitizerTime = 1;
    static constexpr bool kLimitsAddressSpace = true;
    static constexpr bool kForksFromZygote = true;
#endif
    // What the process may hold resident, read by a watchdog every kWatchInterval while a
    // process starts or works on a request or a decode, every kRestInterval while all rest (a
    // page that waits for nothing costs the client no wake-ups a second).
    static constexpr std::size_t kResidentLimit = (std::size_t{512} << 20) * kSanitizerMemory;
    static constexpr std::chrono::milliseconds kWatchInterval{50};
    static constexpr std::chrono::milliseconds kRestInterval{1000};
    // The kernel's bound on its address space, where the build allows one.
    static constexpr std::size_t kAddressSpaceLimit = std::size_t{2} << 30;
    // Each request is answered within a page script's budget and a second more of the page's
    // work: the processor time of all its threads (its decoders' too), which a loaded machine
    // does not stretch as it stretches the clock's. A process whose serving thread (its first)
    // neither runs nor waits for a processor for kHangTimeout while a request waits (stopped,
    // waiting on nothing), whatever its other threads do, is hung, and so is one that leaves a
    // request unanswered kRequestGuard by the clock, whatever it works.
    static constexpr std::chrono::milliseconds kRequestDeadline{2000 * kSanitizerTime};
    static constexpr std::chrono::milliseconds kHangTimeout{2000 * kSanitizerMemory};
    // What the process may work before it says it is ready (its fonts found, its sandbox
    // entered), counted against no request.
    static constexpr std::chrono::milliseconds kStartWork{1500 * kSanitizerTime};
    // What it may take by the clock to say it is ready, whatever it works; past it, it is ended as
    // never started. Until then no other bound by the clock holds it: a start is not a hang.
    static constexpr std::chrono::milliseconds kStartBound{10000 * kSanitizerTime};
    // As many times longer in sanitizer builds as the work allowed: ThreadSanitizer's deadline
    // (40 s of work) could not be reached within 30 s, nor 120 s, on two cores shared with other
    // work, and a page within its work was ended as hung.
    static constexpr std::chrono::milliseconds kRequestGuard{30000 * kSanitizerTime};
    // What the main thread waits at most for the reply to a request it must wait on (request()),
    // by the clock: a process it does not control holds the client no longer, whatever it works.
    // A script's budget (a second) and half a second more, so that a script stopped at its budget
    // still gives its page back.
    static constexpr std::chrono::milliseconds kSyncWait{1500 * kSanitizerMemory};
    // A spare that could not be had (the zygote gave none, it could not be started, it never
    // started) is asked again after a pause by the run loop's clock, doubling from
    // kSpareRetryPause with each such failure in a row, kSpareRetries times at most: past them
    // none is asked before the next take(), so that a page program that cannot start costs a
    // client at rest nothing. A spare taken having started ends the count.
    static constexpr std::chrono::milliseconds kSpareRetryPause{500};
    static constexpr int kSpareRetries = 6;
    // What the page sends between replies: log lines waiting for the main thread at once, in
    // count and in bytes, and a second; past any of those the rest are dropped, told once in the
    // log. The ends of decodes are as many as were asked ({"op": "decode"}): one more is a fault.
    static constexpr std::size_t kQueuedEventLimit = 256;
    static constexpr std::size_t kQueuedEventBytes = std::size_t{512} << 10;
    static constexpr int kLogLinesPerSecond = 100;
    // What no page needs, which ends the process as misbehaving: more log lines between two
    // replies (the page program writes a line for each bound a page meets, one a style sheet: some
    // seventy at most), a line longer than the page program writes, or an event longer than its
    // kind needs (a decode's end names the address asked, whose length is added) or of another
    // form (a member its kind has not, a value of another kind).
    static constexpr std::size_t kLogLinesBetweenReplies = 1000;
    static constexpr std::size_t kMaxLogLineBytes = 4096;
    static constexpr std::size_t kMaxEventBytes = std::size_t{8} << 10;

    // A process of `program` started now, apart from the spare; nothing when it cannot be.
    static std::shared_ptr<PageProcess> start(const std::string& program);
    // A started process: the spare once it has said it is ready, kept started so that a page
    // waits for no start, and a new spare started in its place as soon as the caller's turn of
    // the main loop ends (after the page's first request is sent); a spare not yet ready is
    // passed over (and kept), and a process started for the page. Nothing when the page program
    // cannot be started. Until it is taken, a spare's start and what it says are no work under
    // way (workUnderWay).
    static std::shared_ptr<PageProcess> take();
    // The next take() starts a process for its page, whatever spare there is: a page whose
    // process never started is built once more on one of its own.
    static void startNextTake();
    // Starts the spare if none runs, and waits until it answers, what it draws ahead drawn: a
    // page opened next waits for nothing. False when it could not be started.
    static bool warmSpare();
    // The page program is started once as a zygote, which prepares what every page process needs
    // and forks one for each; until it is prepared, and for a program named by
    // $JOBCLIENT_PAGE_PROGRAM, each is started. This starts the zygote if none serves the page
    // program, and waits until it is prepared. False when it cannot be, or the build forks none
    // (kForksFromZygote).
    static bool prepareZygote();
    // For a program that shows pages: the zygote prepares at the lowest priority, and the spare
    // is forked from it once it is prepared, so that the first page waits for neither. A page
    // asked for meanwhile is started, and the zygote then prepares at the usual priority.
    static void prepareAhead();
    // The zygote is started from `program` (a test's stand-in) rather than the page program;
    // empty: the page program. The zygote running is ended.
    static void setZygoteProgram(const std::string& program);
    // Whether the zygote was asked for the spare and its answer is not yet taken.
    static bool spareAsked();
    // Whether the spare is started and has said its start is done.
    static bool spareReady();
    // Ends the spare; none starts again before the next take() or warmSpare().
    static void letSpareGo();
    // Whether processes started from now on are sent warmRequest() (on unless turned off).
    // Tests turn it off but where the warm-up is what they show.
    static void setWarmsUp(bool on);
    static bool warmsUp();
    // The work each request is held to: kRequestDeadline, unless a test whose page is to be
    // stopped there (its stop is what it shows) holds the pages to a shorter one. Any thread.
    static std::chrono::milliseconds requestDeadline();
    static void setRequestDeadline(std::chrono::milliseconds deadline);
    // The clock's guard on a request: kRequestGuard, unless a test whose process only the guard
    // ends holds it to a shorter one. Any thread.
    static std::chrono::milliseconds requestGuard();
    static void setRequestGuard(std::chrono::milliseconds guard);
    // The clock's bound on a start: kStartBound, unless a test whose process never starts holds
    // it to a shorter one. Any thread.
    static std::chrono::milliseconds startBound();
    static void setStartBound(std::chrono::milliseconds bound);
    // What request() waits: kSyncWait, as many times longer as a test lengthened the deadline.
    static std::chrono::milliseconds syncWait();
    // The page program: $JOBCLIENT_PAGE_PROGRAM, else jobclient-page beside the running program,
    // else the one the build made.
    static std::string programPath();
    // Every process started and not yet reaped (the spare included); for tests that show none is
    // left behind. The client waits for the end of every one as it exits.
    static std::size_t liveCount();
    // Whether a page process has a request unanswered, has said something the client has not
    // yet taken in, or is ending and its end not yet told: work under way that a wait for the client to rest must see.
    // Looked at in the order work moves (the socket, the reader, the main loop's tasks). Any
    // thread.
    static bool workUnderWay();

    // Shared memory the page draws its screen into, made with the process and mapped by the
    // client to read it only: each picture is copied out of it as it is drawn.
    struct Frame {
        int fd = -1;
        const void* memory = nullptr;
        std::size_t bytes = 0;

        // A new one of `bytes`, sealed at that size; nothing when the system has none to give.
        static std::optional<Frame> make(std::size_t bytes);
        // Copies its first `count` bytes into `into`; false when it holds fewer.
        bool read(void* into, std::size_t count) const;
        // Gives its memory back, in every process that maps it, its size kept: it reads blank
        // until drawn into again.
        void empty() const;
        // Unmaps and closes it: the memory goes with the last process that maps it.
        void drop() const;
    };
    // The frame made with the process, handed over once; none when no page has drawn yet.
    std::optional<Frame> takeFrame();
    // The frame the page last drew into, given back as the page goes, for the site's next page.
    void giveBackFrame(Frame frame);
    // The frame given back and not taken since gives its memory back.
    void emptyFrameLeft() const;
    // The frame a page last needed: the size of the one made with each process from then on.
    static void noteFrameBytes(std::size_t bytes);
    // What each process started from then on draws ahead, before its first page and out of
    // sight, so that a page finds its glyphs made: a fixed set the client ships (its own words
    // and the commonest characters, in the faces and sizes pages use most), never what a page
    // drew or said, for the next process may serve any site. At the screen's scale, the last
    // noted (pixels a point, 1 to 4).
    static void noteDrawScale(double scale);
    // The scale last noted.
    static double drawScaleNoted();
    // The most characters of one font a page tells it drew, and a warm request holds.
    static constexpr std::size_t kWarmCharacters = 500;
    // What the next process is to draw first ({"op": "warm", ...}).
    static fnd::Value warmRequest();

    ~PageProcess();
    PageProcess(const PageProcess&) = delete;
    PageProcess& operator=(const PageProcess&) = delete;

    // Sends a request and waits for its reply, syncWait() at most; the client's clock goes along,
    // the page's only clock. Nothing when the process has ended, or did not answer by then (it is
    // then killed as hung, and its pages fail as a failed load does). `fd` is lent for the send. Replies to requests sent before it reach their
    // callbacks before it returns.
    std::optional<fnd::Value> request(fnd::Value message, int fd = -1);
    // Sends a request and returns at once. `onReply` is called once, on the main thread, with
    // the reply, or with nothing once the process has ended or was ended (past a bound above, or
    // for a fault). Replies come in the order requests were sent. Not called once the client
    // let the process go. `fd` is lent for the send.
    void requestAsync(fnd::Value message, int fd, std::function<void(std::optional<fnd::Value>)> onReply);
    // Waits at most `bound` for the replies to the requests sent, and hands those that came to
    // their callbacks now. True when none is left unanswered. For what a person is shown at
    // once (a screenshot), never for longer than a glance.
    bool awaitReplies(std::chrono::milliseconds bound);
    // What the process sends between replies (a picture decoded, a log line), on the main
    // thread; only those two kinds: any other message, or a decode's end not asked for, is a
    // fault that ends the process.
    std::function<void(const fnd::Value&)> onEvent;
    // Once, on the main thread, after the process ended for any reason but the client's own
    // end of it: why, in a few words.
    std::function<void(const std::string& cause)> onEnded;

    // For tests that show that what the page waits on the client for is no hang of the page's:
    // the client's end keeps what it has yet to send (what the socket takes at once still goes),
    // or leaves what the page sent unread, until let go, as a client kept from a processor does.
    void holdSending(bool held);
    void holdReading(bool held);
    // Or holds the rest of a reply once its first member is read, as a client kept from a
    // processor as it reads one.
    void holdReplies(bool held);

    // Ends it now; `cause` is what onEnded and the log hear.
    void kill(const std::string& cause);
    bool ended() const;
    // It said its start is done: its fonts found, its sandbox entered.
    bool ready() const;
    // It said it is ready, or answered a request: it has started.
    bool started() const;
    // It ended never having said it was ready nor answered (at its start's bound, or as it
    // started), and not because the client let it go: its page may be started once more, on a
    // process started for it.
    bool neverStarted() const;
    int pid() const { return pid_; }
    // Forked from the zygote, rather than started.
    bool forked() const { return forked_; }
    // What it holds resident now; 0 once ended.
    std::size_t residentBytes() const;

    struct State;

private:
    PageProcess() = default;
    // Started and not yet taken: a spare.
    static std::shared_ptr<PageProcess> launch(const std::string& program);
    // Kept from here on: the process `pidfd` holds, speaking over `channel`.
    static std::shared_ptr<PageProcess> adopt(pid_t pid, int pidfd, int channel, std::optional<Frame> frame, bool forked);
    // Starts the next spare unless one runs or is asked of the zygote: forked when the zygote
    // serves, else started.
    static void startSpare();
    // Asks for the spare again after its pause (kSpareRetryPause), unless past its retries.
    static void retrySpare();
    // The id the request went with; 0 when it could not be sent (the process is then ended).
    std::uint64_t send(fnd::Value message, int fd, std::function<void(std::optional<fnd::Value>)> onReply);
    static void readReplies(const std::shared_ptr<State>& state);

    int pid_ = -1;
    bool forked_ = false;
    std::shared_ptr<State> state_;
    std::optional<Frame> frame_;
};

} // namespace web
