// The client reading a page process: the input is what the page process writes into its end of
// the channel (messages of a four-byte little-endian length and CBOR, or anything else), which
// the client's end reads with the client's limits until the channel ends. Each message is read as
// the client reads it: a reply (whatever has "reply") as the web view's page takes one (its
// snapshot, its scripts' busy window, the page a load built, a script's result, the fonts a draw
// drew), anything else as an event (a log line, a decoded picture).
#include "fuzz/FuzzEnvironment.h"
#include "platform/web/PageChannel.h"
#include "platform/web/PageProcess.h"
#include "platform/web/PageSnapshot.h"
#include "platform/web/ScriptBusyWindow.h"

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

namespace {

using Limits = web::PageChannel::Limits;

bool finite(const gfx::Rect& box)
{
    return std::isfinite(box.x()) && std::isfinite(box.y()) && std::isfinite(box.width()) && std::isfinite(box.height());
}

// RemotePage::apply, load, evaluate, draw, pictureArrived and extent on a reply.
void readReply(const fnd::Value& reply)
{
    (void)web::messageText(reply, "title");
    (void)web::messageFlag(reply, "scripted");
    (void)web::messageFlag(reply, "stopped");
    if (const auto* busy = fnd::member(reply, "busy")) {
        // The window is then the web view's, for its next load and the next requests.
        web::ScriptBusyWindow window;
        window.restore(*busy);
        const auto now = web::ScriptBusyWindow::Clock::now();
        window.ran(now - std::chrono::milliseconds(5), now);
        window.navigated(1000);
        (void)window.unresponsive();
        (void)window.state();
    }
    if (const auto* snapshot = fnd::member(reply, "snapshot")) {
        // What the client takes of it holds to the page's form; the rest it takes as nothing.
        if (const auto read = web::PageSnapshot::fromValue(*snapshot)) {
            fuzzing::require(std::fabs(read->width) <= web::PageSnapshot::kMaxExtent && read->height >= 0
                    && read->height <= web::PageSnapshot::kMaxExtent,
                "a snapshot's size is within the page's extent");
            fuzzing::require(read->bytes() <= web::PageSnapshot::kMaxBytes, "a snapshot is within its bytes");
            for (const auto& link : read->links) {
                for (const auto& box : link.boxes)
                    fuzzing::require(finite(box), "a link's boxes are finite");
            }
            for (const auto& piece : read->placed.pieces)
                fuzzing::require(piece.begin <= piece.end && piece.end <= read->placed.text.size() && finite(piece.box),
                    "a placed piece lies within its text");
            (void)web::findTextBox(read->placed, "Apply");
            fuzzing::require(std::isfinite(read->costs.paintedArea), "the costs are finite");
        }
    } else if (const auto* costs = fnd::member(reply, "costs")) {
        fuzzing::require(std::isfinite(web::costsFrom(*costs).paintedArea), "the costs are finite");
    }
    if (const auto* next = fnd::member(reply, "nextTimer"); next && next->is_number())
        (void)next->get<double>();
    if (const auto* events = fnd::member(reply, "events"); events && events->is_array()) {
        for (const auto& event : *events) {
            if (const auto* url = fnd::member(event, "navigate"); url && url->is_string())
                (void)url->get<std::string>();
            else if (const auto* message = fnd::member(event, "alert"); message && message->is_string())
                (void)message->get<std::string>();
        }
    }
    if (const auto* page = fnd::member(reply, "page")) {
        (void)web::messageText(*page, "title");
        if (const auto* frames = fnd::member(*page, "frames"); frames && frames->is_array()) {
            for (const auto& frame : *frames) {
                if (frame.is_string())
                    (void)frame.get<std::string>();
            }
        }
        if (const auto* scripts = fnd::member(*page, "scripts"); scripts && scripts->is_array()) {
            for (const auto& script : *scripts) {
                (void)web::messageText(script, "text");
                (void)web::messageText(script, "src");
            }
        }
    }
    if (const auto* result = fnd::member(reply, "result"); result && result->is_string())
        (void)result->get<std::string>();
    const auto* width = fnd::member(reply, "pixelWidth");
    const auto* height = fnd::member(reply, "pixelHeight");
    if (width && height && width->is_number_integer() && height->is_number_integer()) {
        (void)width->get<long long>();
        (void)height->get<long long>();
    }
    (void)web::messageFlag(reply, "awaits");
    (void)fnd::member(reply, "extent");
}

// RemotePage's onEvent.
void readEvent(const fnd::Value& event)
{
    if (web::messageText(event, "event") == "log") {
        (void)web::messageText(event, "line").substr(0, 1000);
        return;
    }
    if (web::messageText(event, "event") != "decoded")
        return;
    if (const auto* size = fnd::member(event, "size"); size && size->is_array() && size->size() == 2 && (*size)[0].is_number()
        && (*size)[1].is_number()) {
        (void)(*size)[0].get<double>();
        (void)(*size)[1].get<double>();
    }
    (void)web::messageText(event, "url");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::prepareEnvironment();
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        fuzzing::fail("a socket pair for the channel");
    // The page's end takes what its buffer holds at once; the rest is written on a thread as the
    // client reads. Either way it is closed after its last byte, as a page process ends.
    const int page = ends[1];
    std::size_t written = 0;
    while (written < size) {
        const ssize_t wrote = ::send(page, data + written, size - written, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (wrote <= 0)
            break;
        written += static_cast<std::size_t>(wrote);
    }
    std::thread writer;
    if (written < size) {
        writer = std::thread([page, data, size, written]() mutable {
            while (written < size) {
                const ssize_t wrote = ::send(page, data + written, size - written, MSG_NOSIGNAL);
                if (wrote <= 0)
                    break;
                written += static_cast<std::size_t>(wrote);
            }
            ::close(page);
        });
    } else {
        ::close(page);
    }
    {
        const Limits limits = Limits::fromPage();
        web::PageChannel client(ends[0], limits);
        // What names no request first is an event, read no further past an event's bound.
        client.boundUnasked(web::PageProcess::kMaxEventBytes);
        // PageProcess's reader.
        while (client.waitReadable()) {
            auto message = client.receive();
            if (!message)
                break;
            if (message->fd >= 0)
                ::close(message->fd);
            // What reads is within the limits, and reads again as itself.
            const fnd::Bytes again = fnd::cborBytes(message->value);
            fuzzing::require(again.size() <= limits.messageBytes, "a message read is no longer than the bound once written");
            const auto reread = fnd::parseCbor(again, limits.value);
            fuzzing::require(reread && fnd::cborBytes(*reread) == again, "a message read reads again as itself");
            if (message->value.is_object() && message->value.contains("reply"))
                readReply(message->value);
            else
                readEvent(message->value);
        }
    }
    if (writer.joinable())
        writer.join();
    return 0;
}
