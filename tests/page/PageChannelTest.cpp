#include "platform/foundation/Value.h"
#include "platform/web/PageChannel.h"
#include "platform/web/PageSnapshot.h"
#include "platform/web/ScriptBusyWindow.h"
#include "platform/web/engine/WebViewTree.h"
#include "tests/foundation/HostileCbor.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace page_channel_test {

using Limits = web::PageChannel::Limits;

struct SocketPair {
    SocketPair()
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            ends[0] = ends[1] = -1;
    }
    int ends[2];
};

// The length and the bytes of one message, as either end frames it.
fnd::Bytes framed(const fnd::Bytes& payload)
{
    fnd::Bytes frame{static_cast<std::uint8_t>(payload.size()), static_cast<std::uint8_t>(payload.size() >> 8),
        static_cast<std::uint8_t>(payload.size() >> 16), static_cast<std::uint8_t>(payload.size() >> 24)};
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

// A page process that writes `bytes` into its end on a thread of its own and then closes it,
// however much of them the other end reads. Its end must be closed (its channel destroyed) before
// the writer is: declare the writer first.
class Writer {
public:
    Writer(int socket, fnd::Bytes bytes)
        : thread_([socket, bytes = std::move(bytes)] {
            std::size_t done = 0;
            while (done < bytes.size()) {
                const ssize_t wrote = ::send(socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
                if (wrote <= 0)
                    break;
                done += static_cast<std::size_t>(wrote);
            }
            ::close(socket);
        })
    {
    }
    ~Writer() { thread_.join(); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

private:
    std::thread thread_;
};

int memoryHolding(const std::string& text)
{
    const int fd = ::memfd_create("page-channel-test", MFD_CLOEXEC);
    if (fd >= 0 && ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string textIn(int fd)
{
    std::string text(64, '\0');
    const ssize_t read = ::pread(fd, text.data(), text.size(), 0);
    text.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
    return text;
}

// The descriptors of this process that are the test's memfds.
int testMemoryDescriptors()
{
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code unread;
        const auto target = std::filesystem::read_symlink(entry.path(), unread);
        if (!unread && target.string().find("memfd:page-channel-test") != std::string::npos)
            ++count;
    }
    return count;
}

// Runs `work` on a thread; once `seconds` pass without its end, `unblock` is run (to free the
// thread, which then joins) and false returned.
bool endsWithin(double seconds, const std::function<void()>& work, const std::function<void()>& unblock)
{
    std::promise<void> done;
    auto ending = done.get_future();
    std::thread thread([&] {
        work();
        done.set_value();
    });
    const bool ended = ending.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready;
    if (!ended)
        unblock();
    thread.join();
    return ended;
}

// How the client reads its channel (PageProcess's reader): waits, then receives, until the end
// or a message with "done"; what waits to be sent goes as it waits.
class ClientReader {
public:
    explicit ClientReader(web::PageChannel& channel)
        : channel_(channel)
        , thread_([this, &channel] {
            while (channel.waitReadable()) {
                auto message = channel.receive();
                if (!message)
                    break;
                if (message->fd >= 0)
                    ::close(message->fd);
                std::lock_guard lock(mutex_);
                received_.push_back(std::move(message->value));
                if (received_.back().contains("done"))
                    break;
            }
        })
    {
    }
    // A test that failed on the way: the reader is woken rather than waited for.
    ~ClientReader()
    {
        if (thread_.joinable()) {
            channel_.shutDown();
            thread_.join();
        }
    }
    std::vector<fnd::Value> join()
    {
        thread_.join();
        return received_;
    }

private:
    web::PageChannel& channel_;
    std::mutex mutex_;
    std::vector<fnd::Value> received_;
    std::thread thread_;
};

// A page at every bound of the page process at once: as much text as it reads, as many words as
// it lays out, as many elements as it keeps, all of them links of three lines, and 20,000
// pictures (wanted; their boxes are added to its value).
web::PageSnapshot largestSnapshot()
{
    using Tree = web::WebViewTreeLimits;
    web::PageSnapshot snapshot;
    snapshot.width = 414;
    snapshot.height = 1e6;
    snapshot.text = std::string(Tree::bytes, 'w');
    snapshot.placed.text = snapshot.text;
    for (std::size_t i = 0; i < Tree::words; ++i)
        snapshot.placed.pieces.push_back({i * 5, i * 5 + 4, gfx::Rect{i % 40 * 10.25, i / 40 * 17.5, 41.5, 17.5}});
    for (std::size_t i = 0; i < Tree::elements; ++i) {
        web::PageLink link{"link number " + std::to_string(i), "https://m.example.com/company/jobs/" + std::to_string(i) + ".html", {}};
        for (int box = 0; box < 3; ++box)
            link.boxes.push_back(gfx::Rect{box * 100.5, i * 17.5, 100.5, 17.5});
        snapshot.links.push_back(std::move(link));
    }
    for (int i = 0; i < 20000; ++i)
        snapshot.wantedPictures.insert("https://m.example.com/pictures/" + std::to_string(i) + ".png");
    for (std::size_t i = 0; i < Tree::importedStyleSheets; ++i)
        snapshot.wantedStyleSheets.insert("https://m.example.com/sheets/" + std::to_string(i) + ".css");
    return snapshot;
}

} // namespace page_channel_test

using namespace page_channel_test;

// What one end of the channel reads is outside input: a frame past the bound, or one that is not
// CBOR, ends the channel rather than being taken.
TEST(PageChannelTest, AFrameThatDoesNotReadEndsTheChannel)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"a length past the bound", {0xff, 0xff, 0xff, 0x7f}},
        {"a payload that is not CBOR", {2, 0, 0, 0, 0xff, 0xff}},
        {"a payload nested past the bound", [] {
             std::vector<std::uint8_t> nested(600, 0x81);
             nested.push_back(0x01);
             std::vector<std::uint8_t> frame{static_cast<std::uint8_t>(nested.size()), static_cast<std::uint8_t>(nested.size() >> 8), 0, 0};
             frame.insert(frame.end(), nested.begin(), nested.end());
             return frame;
         }()},
        {"a frame cut short", {10, 0, 0, 0, 0xa0}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        web::PageChannel reader(ends[0]);
        ASSERT_EQ(::write(ends[1], row.bytes.data(), row.bytes.size()), static_cast<ssize_t>(row.bytes.size()));
        ::close(ends[1]);
        EXPECT_FALSE(reader.receive().has_value());
    }

    // And a good one reads back as sent, data as data.
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    web::PageChannel a(ends[0]);
    web::PageChannel b(ends[1]);
    const fnd::Value sent{{"op", "页"}, {"bytes", fnd::makeData({0, 1, 255})}};
    ASSERT_TRUE(a.send(sent));
    const auto read = b.receive();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->value, sent);
    EXPECT_EQ(read->fd, -1);
}

// The client reads a page process within the client's limits, each of which ends the channel:
// every hostile CBOR of the foundation's table, framed as a page would send it, and a message
// longer than a page's bound that the page program would take from the client. The largest
// reply a page can make still reads.
TEST(PageChannelTest, TheClientHoldsAPageToItsLimits)
{
    const Limits fromPage = Limits::fromPage();
    const fnd::CborBounds bounds = foundation_testing::pageBounds();
    EXPECT_EQ(fromPage.value.items, bounds.items);
    EXPECT_EQ(fromPage.value.decodedBytes, bounds.decodedBytes);
    EXPECT_EQ(fromPage.value.depth, bounds.depth);
    EXPECT_EQ(fromPage.messageBytes, std::size_t{16} << 20);

    for (const auto& hostile : foundation_testing::hostileCbor()) {
        SCOPED_TRACE(hostile.name);
        ASSERT_LE(hostile.bytes.size(), fromPage.messageBytes);
        SocketPair pair;
        Writer page(pair.ends[1], framed(hostile.bytes));
        web::PageChannel client(pair.ends[0], fromPage);
        EXPECT_FALSE(client.receive().has_value());
    }

    // Past a page's bound of bytes; within the client's to the page program.
    const fnd::Bytes longText = fnd::cborBytes(fnd::Value(std::string((std::size_t{16} << 20) + 1, 't')));
    for (const bool toClient : {true, false}) {
        SocketPair pair;
        Writer sender(pair.ends[1], framed(longText));
        web::PageChannel reader(pair.ends[0], toClient ? fromPage : Limits::fromClient());
        const auto read = reader.receive();
        EXPECT_EQ(read.has_value(), !toClient) << (toClient ? "the client" : "the page program");
    }

    const auto snapshot = largestSnapshot();
    fnd::Value snapshotValue = snapshot.toValue();
    // Its pictures' boxes added here: toValue looks each up in the map so far.
    auto& boxes = snapshotValue["pictureBoxes"].get_ref<fnd::Value::object_t&>();
    for (const auto& url : snapshot.wantedPictures)
        boxes.emplace_back(url, fnd::Value::array({120, 90}));
    const fnd::Value reply{{"reply", "load"}, {"title", "页"}, {"snapshot", std::move(snapshotValue)}};
    const std::size_t size = fnd::cborBytes(reply).size();
    EXPECT_LT(size, fromPage.messageBytes) << "a page's largest reply is within the bound";
    SocketPair pair;
    web::PageChannel client(pair.ends[0], fromPage);
    web::PageChannel page(pair.ends[1], Limits::fromClient());
    std::thread sending([&] { EXPECT_TRUE(page.send(reply)); });
    const auto read = client.receive();
    sending.join();
    ASSERT_TRUE(read.has_value()) << size << " bytes";
    const auto* readSnapshot = fnd::member(read->value, "snapshot");
    ASSERT_NE(readSnapshot, nullptr);
    const auto back = web::PageSnapshot::fromValue(*readSnapshot);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text, snapshot.text);
    EXPECT_EQ(back->placed.pieces.size(), snapshot.placed.pieces.size());
    EXPECT_EQ(back->links.size(), snapshot.links.size());
    EXPECT_EQ(back->wantedPictures, snapshot.wantedPictures);
    EXPECT_EQ(back->pictureBoxes.size(), snapshot.wantedPictures.size());
}

// A page process that is stopped, or reads nothing, holds none of the client's threads: a send
// takes what the socket takes and queues the rest, sent as the client's reader waits on the
// channel; a later reader gets every message whole and in order, each with its own descriptor
// (lent to the send and closed by the caller as soon as it returns).
TEST(PageChannelTest, SendsToAPageThatReadsNothingNeverWait)
{
    SocketPair pair;
    web::PageChannel client(pair.ends[0], Limits::fromPage());
    constexpr int kMessages = 24;
    const std::size_t kText = std::size_t{1} << 20;
    auto message = [&](int index) {
        return fnd::Value{{"index", index}, {"text", std::string(kText, static_cast<char>('a' + index % 26))}};
    };
    const bool sent = endsWithin(
        60,
        [&] {
            for (int i = 0; i < kMessages; ++i) {
                const int fd = i % 3 == 0 ? memoryHolding("message " + std::to_string(i)) : -1;
                EXPECT_TRUE(client.send(message(i), fd));
                if (fd >= 0)
                    ::close(fd);
            }
        },
        [&] { client.shutDown(); });
    ASSERT_TRUE(sent) << "a send waited for the page to read";
    EXPECT_GT(client.queuedBytes(), std::size_t{20} << 20) << "what the socket did not take waits in the channel";
    EXPECT_LE(client.queuedBytes(), kMessages * (kText + 64));
    EXPECT_EQ(testMemoryDescriptors(), kMessages / 3 - 1) << "the channel's own copies of those not sent yet";

    // The client's reader waits on the channel, as PageProcess's does; the page sends a large
    // message of its own first (the client's receive sends on as it waits for the rest of it),
    // then reads.
    ClientReader reader(client);
    web::PageChannel page(pair.ends[1], Limits::fromClient());
    ASSERT_TRUE(page.send({{"event", "log"}, {"line", std::string(std::size_t{8} << 20, 'p')}}));
    for (int i = 0; i < kMessages; ++i) {
        SCOPED_TRACE(i);
        auto read = page.receive();
        ASSERT_TRUE(read.has_value());
        EXPECT_TRUE(read->value == message(i)) << "whole and in order";
        if (i % 3 == 0) {
            EXPECT_EQ(textIn(read->fd), "message " + std::to_string(i));
            ::close(read->fd);
        } else {
            EXPECT_EQ(read->fd, -1) << "no other message's descriptor";
        }
    }
    ASSERT_TRUE(page.send({{"done", true}}));
    const auto received = reader.join();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(web::messageText(received[0], "line").size(), std::size_t{8} << 20);
    EXPECT_EQ(client.queuedBytes(), 0u);
    EXPECT_EQ(testMemoryDescriptors(), 0);
}

// What waits for a page that reads nothing is counted against it: past the bound a send fails
// (the client then ends the process as a fault) and the channel sends nothing more; the page
// reads the end after what the socket held.
TEST(PageChannelTest, PastTheQueuedBoundASendFails)
{
    SocketPair pair;
    const Limits limits = Limits::fromPage();
    auto client = std::make_unique<web::PageChannel>(pair.ends[0], limits);
    const fnd::Value megabyte{{"text", std::string(std::size_t{1} << 20, 'q')}};
    int sent = 0;
    while (sent < 100 && client->send(megabyte)) {
        ++sent;
        ASSERT_LE(client->queuedBytes(), limits.queuedBytes);
    }
    EXPECT_GE(sent, 31) << "32 MB wait, and what the socket holds";
    EXPECT_LT(sent, 100);
    EXPECT_EQ(client->queuedBytes(), 0u) << "what waited is dropped";
    EXPECT_FALSE(client->send({{"op", "ping"}}));
    // Its end closed, so that the reads below end even where the bound did not hold.
    client.reset();

    web::PageChannel page(pair.ends[1], Limits::fromClient());
    int read = 0;
    while (const auto message = page.receive()) {
        EXPECT_EQ(message->value, megabyte);
        ++read;
    }
    EXPECT_LT(read, sent);
}

// A message carries one descriptor: a page that sends more with the rest of a message's bytes
// leaves the client none of them open, whichever part of the message they came with.
TEST(PageChannelTest, AMessageKeepsItsFirstDescriptorAndTheRestAreClosed)
{
    ASSERT_EQ(testMemoryDescriptors(), 0);
    // Each part with descriptors of its own: the socket hands each part over apart, with its own.
    const auto sendPart = [](int socket, const std::uint8_t* bytes, std::size_t length, const std::vector<int>& fds) {
        iovec part{const_cast<std::uint8_t*>(bytes), length};
        std::vector<char> control(CMSG_SPACE(fds.size() * sizeof(int)));
        msghdr header{};
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        header.msg_control = control.data();
        header.msg_controllen = control.size();
        cmsghdr* entry = CMSG_FIRSTHDR(&header);
        entry->cmsg_level = SOL_SOCKET;
        entry->cmsg_type = SCM_RIGHTS;
        entry->cmsg_len = CMSG_LEN(fds.size() * sizeof(int));
        std::memcpy(CMSG_DATA(entry), fds.data(), fds.size() * sizeof(int));
        return ::sendmsg(socket, &header, MSG_NOSIGNAL) == static_cast<ssize_t>(length);
    };
    SocketPair pair;
    const fnd::Bytes frame = framed(fnd::cborBytes(fnd::Value{{"reply", "ping"}}));
    const std::vector<int> sent{memoryHolding("first"), memoryHolding("second"), memoryHolding("third"), memoryHolding("fourth")};
    ASSERT_TRUE(sendPart(pair.ends[1], frame.data(), 4, {sent[0]}));
    ASSERT_TRUE(sendPart(pair.ends[1], frame.data() + 4, 2, {sent[1]}));
    ASSERT_TRUE(sendPart(pair.ends[1], frame.data() + 6, frame.size() - 6, {sent[2], sent[3]}));
    for (const int fd : sent)
        ::close(fd);

    web::PageChannel client(pair.ends[0], Limits::fromPage());
    const auto read = client.receive();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->value, (fnd::Value{{"reply", "ping"}}));
    EXPECT_EQ(textIn(read->fd), "first");
    EXPECT_EQ(testMemoryDescriptors(), 1) << "only the message's own is open";
    ::close(read->fd);
    EXPECT_EQ(testMemoryDescriptors(), 0);
    ::close(pair.ends[1]);
}

// The channel's copies of lent descriptors are closed once their message goes, or when it is
// destroyed with them still waiting; so is its memory given back (the sanitizer builds see to it).
TEST(PageChannelTest, NothingWaitingOutlivesTheChannel)
{
    ASSERT_EQ(testMemoryDescriptors(), 0);
    SocketPair pair;
    {
        web::PageChannel client(pair.ends[0], Limits::fromPage());
        for (int i = 0; i < 8; ++i) {
            const int fd = memoryHolding("waits " + std::to_string(i));
            ASSERT_TRUE(client.send({{"text", std::string(std::size_t{1} << 20, 'w')}}, fd));
            ::close(fd);
        }
        EXPECT_GT(client.queuedBytes(), 0u);
        EXPECT_GE(testMemoryDescriptors(), 7);
    }
    EXPECT_EQ(testMemoryDescriptors(), 0);
    ::close(pair.ends[1]);
}

// Sends from several threads while the client's reader waits: each message arrives whole, each
// thread's in its order, however slowly the page reads.
TEST(PageChannelTest, SendsFromManyThreadsArriveWhole)
{
    SocketPair pair;
    web::PageChannel client(pair.ends[0], Limits::fromPage());
    ClientReader reader(client);
    constexpr int kThreads = 3;
    constexpr int kEach = 150;
    auto message = [](int thread, int index) {
        const std::size_t length = static_cast<std::size_t>(index * 7919 % 70000);
        return fnd::Value{{"thread", thread}, {"index", index}, {"text", std::string(length, static_cast<char>('a' + thread))}};
    };
    std::atomic<int> failed{0};
    std::atomic<int> sendersDone{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                if (!client.send(message(t, i)))
                    ++failed;
            }
            ++sendersDone;
        });
    }
    web::PageChannel page(pair.ends[1], Limits::fromClient());
    int next[kThreads] = {};
    for (int n = 0; n < kThreads * kEach; ++n) {
        // The page reads only once the client has had to keep what the socket did not take (or
        // has nothing more to send), so that sends wait in the client as they do for a slow page.
        if (n % 50 == 0) {
            while (client.queuedBytes() == 0 && sendersDone < kThreads)
                std::this_thread::yield();
        }
        const auto read = page.receive();
        const int thread = read ? static_cast<int>(web::messageNumber(read->value, "thread")) : -1;
        if (thread < 0 || thread >= kThreads || next[thread] >= kEach) {
            ADD_FAILURE() << "message " << n << " did not read";
            break;
        }
        EXPECT_TRUE(read->value == message(thread, next[thread])) << "thread " << thread << ", message " << next[thread];
        ++next[thread];
    }
    for (auto& sender : senders)
        sender.join();
    EXPECT_EQ(failed, 0);
    ASSERT_TRUE(page.send({{"done", true}}));
    EXPECT_EQ(reader.join().size(), 1u);
    EXPECT_EQ(client.queuedBytes(), 0u);
}

// What fuzz_page_channel found. A count past the range of size_t is its largest (the
// conversion was undefined). A reply's busy window is the page's word, which the client keeps
// and hands on: runs longer than the window count as the window, no more (their total
// overflowed), runs of negative length and navigations at no finite time not at all.
TEST(PageChannelTest, APagesNumbersReadWithinRange)
{
    const auto costs = web::costsFrom({{"layouts", 4.6e24}, {"fonts", 1e300}, {"tiles", -1e300}, {"tileBytes", 7.9}});
    EXPECT_EQ(costs.layouts, std::numeric_limits<std::size_t>::max());
    EXPECT_EQ(costs.fonts, std::numeric_limits<std::size_t>::max());
    EXPECT_EQ(costs.tiles, 0u);
    EXPECT_EQ(costs.tileBytes, 7u);
    // Pieces past any text are the page's fault: nothing of such a snapshot is taken.
    EXPECT_FALSE(web::PageSnapshot::fromValue({{"placedText", "a"},
        {"pieces", fnd::Value::array({fnd::Value::array({1e19, 1e300, fnd::Value::array({0, 0, 1, 1})})})}}));

    constexpr auto longest = std::numeric_limits<std::int64_t>::max();
    const auto now = web::ScriptBusyWindow::Clock::now();
    const auto ended = now.time_since_epoch().count();
    web::ScriptBusyWindow window;
    window.restore({{"runs", fnd::Value::array({fnd::Value::array({ended, longest}), fnd::Value::array({ended, longest}),
                                 fnd::Value::array({ended, -7}), fnd::Value::array({ended, std::numeric_limits<std::uint64_t>::max()})})},
        {"navigations", fnd::Value::array({std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 1e308})},
        {"unresponsive", false}});
    window.ran(now - std::chrono::milliseconds(5), now);
    window.navigated(1000);
    EXPECT_TRUE(window.unresponsive()) << "two windows' worth of runs";
    const fnd::Value state = window.state();
    // The run just made joins the last, which ended in the same slice of the window.
    ASSERT_EQ(state["runs"].size(), 2u);
    EXPECT_EQ(state["runs"][0][1], std::chrono::duration_cast<web::ScriptBusyWindow::Clock::duration>(web::ScriptBusyWindow::kWindow).count());
    EXPECT_EQ(state["navigations"], fnd::Value::array({1e308, 1000}));
}
