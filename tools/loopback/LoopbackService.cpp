/*
 * Runs an httplib server on the loopback address and funnels its requests into State::answer(),
 * which reads a request, picks a handler, records the request and sends the handler's reply.
 * Handlers are looked up and the record is written under one mutex, but reading the body and
 * running the handler happen outside it. The same mutex guards the stopping flag that cuts delayed
 * replies short. Handlers can be registered before or after start(); stop() ends the delays first
 * and then joins the listener thread.
 */
#include "tools/loopback/LoopbackService.h"

#include "tools/loopback/RequestReader.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace loopback {

namespace {

// A delayed reply holds its thread for the whole delay, so this also bounds how many can wait at
// once.
constexpr std::size_t kServiceThreads = 16;
// httplib reads a multipart body itself and keeps its parts by name only; the service records
// bodies byte for byte and in order, so it moves the content type aside before the body is read.
const char* const kHeldContentType = "X-Loopback-Held-Content-Type";

// HTTP header names are case-insensitive. Comparing sizes first keeps std::equal from reading past
// the end of `b`.
bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x))
                   == std::tolower(static_cast<unsigned char>(y));
           });
}

bool isServerDetail(std::string_view name)
{
    // httplib adds the socket's addresses to the request headers.
    for (std::string_view detail : {"REMOTE_ADDR", "REMOTE_PORT", "LOCAL_ADDR", "LOCAL_PORT"}) {
        if (name == detail)
            return true;
    }
    return false;
}

} // namespace

// The first match wins when a header was sent more than once.
std::optional<std::string> ReceivedRequest::header(std::string_view name) const
{
    for (const auto& [key, value] : headers) {
        if (sameName(key, name))
            return value;
    }
    return std::nullopt;
}

// The pointer leads into this request's own parts, so it is valid only while the request lives and
// its parts are unchanged.
const Part* ReceivedRequest::part(std::string_view name) const
{
    for (const auto& candidate : parts) {
        if (candidate.name == name)
            return &candidate;
    }
    return nullptr;
}

// The routes and the listener thread keep this object's plain address, so it must stay in place
// and outlive them; the service holds it on the heap for its whole life.
struct LoopbackService::State {
    explicit State(std::string key)
        : reader(std::move(key))
    {
    }

    RequestReader reader;
    httplib::Server server;
    std::thread listener;
    int port = 0;

    // Guards the stopping flag, the handlers, the record and its counters. The port and the
    // listener thread are used without it.
    mutable std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    std::map<std::string, Handler> methodHandlers;
    std::map<std::string, Handler> pathHandlers;
    Handler fallbackHandler;
    std::deque<ReceivedRequest> record;
    std::size_t keptLimit = kKeptRequests;
    std::size_t receivedCount = 0;

    ReceivedRequest read(const httplib::Request& request) const;
    void answer(const httplib::Request& request, httplib::Response& response);
    void send(const Reply& reply, httplib::Response& response);
};

ReceivedRequest LoopbackService::State::read(const httplib::Request& request) const
{
    ReceivedRequest received;
    received.httpMethod = request.method;
    received.path = request.path;
    // The query is cut from the raw target, so its escapes stay as sent: `/a?x=%20` gives `x=%20`.
    if (auto mark = request.target.find('?'); mark != std::string::npos)
        received.query = request.target.substr(mark + 1);
    std::string contentType;
    for (const auto& [name, value] : request.headers) {
        if (isServerDetail(name))
            continue;
        // Undoes the renaming done before routing, so the recorded request shows the content type
        // under its usual name.
        if (name == kHeldContentType) {
            received.headers.emplace_back("Content-Type", value);
            contentType = value;
        } else {
            received.headers.emplace_back(name, value);
            if (sameName(name, "Content-Type"))
                contentType = value;
        }
    }
    received.body = request.body;
    // Comes last because it needs the body and content type gathered above. The service method
    // that answer() looks up is not set before this call.
    reader.readBody(received, contentType);
    return received;
}

void LoopbackService::State::answer(const httplib::Request& request, httplib::Response& response)
{
    ReceivedRequest received = read(request);
    Handler handler;
    {
        std::lock_guard lock(mutex);
        // A method handler is tried only when the request has a service method, so one registered
        // under an empty name takes nothing. The handler is copied, which lets it be replaced or
        // removed while this request is still being answered.
        if (auto byPath = pathHandlers.find(received.path); byPath != pathHandlers.end())
            handler = byPath->second;
        else if (auto byMethod = methodHandlers.find(received.serviceMethod);
                 !received.serviceMethod.empty() && byMethod != methodHandlers.end())
            handler = byMethod->second;
        else
            handler = fallbackHandler;
        received.handled = static_cast<bool>(handler);
        // Recorded before the handler runs, so a handler that reads the record finds its own
        // request there, and so does a client that has its reply.
        record.push_back(received);
        while (record.size() > keptLimit)
            record.pop_front();
        ++receivedCount;
    }
    if (!handler) {
        const std::string& what = received.serviceMethod.empty() ? received.path : received.serviceMethod;
        send(Reply::envelope(kUnhandledCode, "no handler for " + what), response);
        return;
    }
    // Called without the lock: the mutex is not recursive, and a handler that registers another or
    // reads the record would otherwise deadlock.
    send(handler(received), response);
}

void LoopbackService::State::send(const Reply& reply, httplib::Response& response)
{
    if (reply.delaySeconds() > 0) {
        std::unique_lock lock(mutex);
        // The wait lets go of the mutex, so other requests go on meanwhile. When stop() ends it
        // early the reply is still sent.
        stopped.wait_for(lock, std::chrono::duration<double>(reply.delaySeconds()), [this] { return stopping; });
    }
    response.status = reply.status();
    for (const auto& [name, value] : reply.headers())
        response.set_header(name, value);
    // Tested before the body is looked at, so such a reply keeps its delay, status and headers but
    // not its content.
    if (reply.dropsConnection()) {
        // The body never comes: the client sees the connection close mid-reply.
        response.set_content_provider(
            1, "application/json", [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        return;
    }
    // The body is written from the reply's own bytes: a test's pictures of tens of megabytes,
    // served again and again, cost no copy here.
    if (reply.isChunked()) {
        // httplib asks for the body after this method has returned, so the lambda shares ownership
        // of the bytes instead of pointing into `reply`.
        response.set_chunked_content_provider(
            reply.contentType(), [body = reply.sharedBody()](std::size_t offset, httplib::DataSink& sink) {
                // Called again until done() ends the reply. A body of 150000 bytes goes out as
                // 65536, 65536 and 18928, and the fourth call finishes; an empty body finishes at
                // the first.
                if (offset >= body->size()) {
                    sink.done();
                    return true;
                }
                constexpr std::size_t kChunk = 64 * 1024;
                return sink.write(body->data() + offset, std::min(kChunk, body->size() - offset));
            });
        return;
    }
    if (reply.body().empty()) {
        response.set_content("", reply.contentType());
        return;
    }
    response.set_content_provider(reply.body().size(), reply.contentType(),
        [body = reply.sharedBody()](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            return sink.write(body->data() + offset, std::min(length, body->size() - offset));
        });
}

LoopbackService::LoopbackService(std::string cipherKey)
    : state_(std::make_unique<State>(std::move(cipherKey)))
{
    auto& server = state_->server;
    // httplib takes ownership of the pool and deletes it.
    server.new_task_queue = [] { return new httplib::ThreadPool(kServiceThreads); };
    // One request per connection, so that stopping never waits on an idle keep-alive.
    server.set_keep_alive_max_count(1);
    // 64 MiB. httplib refuses a larger body before answer() runs, so that request is neither
    // recorded nor counted.
    server.set_payload_max_length(64 * 1024 * 1024);
    server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
        if (request.is_multipart_form_data()) {
            // The request object is the server's own and not const; see kHeldContentType.
            auto& editable = const_cast<httplib::Request&>(request);
            // Copied before the loop erases the header it comes from.
            std::string contentType = editable.get_header_value("Content-Type");
            for (auto it = editable.headers.begin(); it != editable.headers.end();) {
                it = sameName(it->first, "Content-Type") ? editable.headers.erase(it) : std::next(it);
            }
            editable.headers.emplace(kHeldContentType, contentType);
        }
        // Tells httplib to go on with its normal routing, now with the content type out of its
        // sight.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    auto handle = [state = state_.get()](const httplib::Request& request, httplib::Response& response) {
        state->answer(request, response);
    };
    // The pattern matches every path; the choice between paths is made in answer(). A method
    // without a route here, such as PATCH, is not recorded.
    server.Post(".*", handle);
    server.Get(".*", handle);
    server.Put(".*", handle);
    server.Delete(".*", handle);
}

// Destroying a std::thread that is still joinable ends the program, so the listener is joined
// first.
LoopbackService::~LoopbackService()
{
    stop();
}

bool LoopbackService::start(int port)
{
    // A running service keeps its port, whatever `port` asks for.
    if (isRunning())
        return true;
    {
        std::lock_guard lock(state_->mutex);
        // An earlier stop() leaves the flag set, and every delay would then end at once.
        state_->stopping = false;
    }
    if (port == 0)
        port = state_->server.bind_to_any_port("127.0.0.1");
    else if (!state_->server.bind_to_port("127.0.0.1", port))
        port = 0;
    // Both ways of binding end here on failure, with a port of zero or below. Binding on the
    // caller's thread is what lets the result be returned.
    if (port <= 0)
        return false;
    state_->port = port;
    state_->listener = std::thread([state = state_.get()] { state->server.listen_after_bind(); });
    // stop() only reaches a server that is already listening.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!state_->server.is_running() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// Must not be called from a handler: the join waits for the handlers to end, and so for the caller
// itself. Does nothing when the service is not running.
void LoopbackService::stop()
{
    if (!state_->listener.joinable())
        return;
    {
        std::lock_guard lock(state_->mutex);
        // Set under the mutex so that a reply about to wait cannot miss both the flag and the
        // notification.
        state_->stopping = true;
    }
    state_->stopped.notify_all();
    state_->server.stop();
    state_->listener.join();
}

bool LoopbackService::isRunning() const
{
    // True from a successful start() until stop() has joined the thread.
    return state_->listener.joinable();
}

int LoopbackService::port() const
{
    // Zero before the first successful start(); after stop() it still gives the last port.
    return state_->port;
}

std::string LoopbackService::baseURL() const
{
    return "http://127.0.0.1:" + std::to_string(state_->port);
}

std::string LoopbackService::url(const std::string& path) const
{
    // `x` and `/x` give the same address, and an empty path gives the root.
    return baseURL() + (path.starts_with('/') ? path : "/" + path);
}

void LoopbackService::on(std::string serviceMethod, Handler handler)
{
    std::lock_guard lock(state_->mutex);
    // Replaces an earlier handler for the same method.
    state_->methodHandlers[std::move(serviceMethod)] = std::move(handler);
}

void LoopbackService::on(std::string serviceMethod, Reply reply)
{
    // Takes no lock itself, since the overload it calls does. Each request gets a copy of the
    // stored reply.
    on(std::move(serviceMethod), [reply](const ReceivedRequest&) { return reply; });
}

void LoopbackService::onPath(std::string urlPath, Handler handler)
{
    std::lock_guard lock(state_->mutex);
    // Matched exactly and without the query: `/upload` takes `/upload?id=1` but not `/upload/1`.
    state_->pathHandlers[std::move(urlPath)] = std::move(handler);
}

void LoopbackService::onPath(std::string urlPath, Reply reply)
{
    onPath(std::move(urlPath), [reply](const ReceivedRequest&) { return reply; });
}

void LoopbackService::removeAllHandlers()
{
    std::lock_guard lock(state_->mutex);
    state_->methodHandlers.clear();
    state_->pathHandlers.clear();
    state_->fallbackHandler = nullptr;
}

void LoopbackService::onAnyOther(Handler handler)
{
    std::lock_guard lock(state_->mutex);
    // An empty handler here brings back the unhandled reply.
    state_->fallbackHandler = std::move(handler);
}

void LoopbackService::keepLatestRequests(std::size_t count)
{
    std::lock_guard lock(state_->mutex);
    // Zero is raised to one, so the newest request stays readable.
    state_->keptLimit = std::max<std::size_t>(count, 1);
    while (state_->record.size() > state_->keptLimit)
        state_->record.pop_front();
}

std::vector<ReceivedRequest> LoopbackService::requests() const
{
    std::lock_guard lock(state_->mutex);
    // A copy, which stays valid while further requests come in.
    return {state_->record.begin(), state_->record.end()};
}

std::vector<ReceivedRequest> LoopbackService::requestsFor(const std::string& serviceMethod) const
{
    std::lock_guard lock(state_->mutex);
    std::vector<ReceivedRequest> matching;
    std::copy_if(state_->record.begin(), state_->record.end(), std::back_inserter(matching),
                 [&](const ReceivedRequest& request) { return request.serviceMethod == serviceMethod; });
    return matching;
}

std::optional<ReceivedRequest> LoopbackService::lastRequest() const
{
    std::lock_guard lock(state_->mutex);
    if (state_->record.empty())
        return std::nullopt;
    // The newest is the one recorded last, which with requests in parallel need not be the one
    // sent last.
    return state_->record.back();
}

std::size_t LoopbackService::requestCount() const
{
    std::lock_guard lock(state_->mutex);
    // After 1200 requests with the default limit this gives 1200, while requests() holds 1000.
    return state_->receivedCount;
}

void LoopbackService::clearRequests()
{
    std::lock_guard lock(state_->mutex);
    // The limit and the handlers stay as they are.
    state_->record.clear();
    state_->receivedCount = 0;
}

} // namespace loopback
