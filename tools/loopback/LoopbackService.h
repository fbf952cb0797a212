#pragma once

#include "tools/loopback/ReceivedRequest.h"
#include "tools/loopback/Reply.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace loopback {

// A real HTTP service on 127.0.0.1 that speaks the client's envelopes. It deciphers each
// request's parameter with the key it was given, records the latest requests and counts them
// all, and answers from the handlers registered for a service method (the envelope's
// servReqInfo.method) or for a URL path (uploads). A URL-path handler wins over a method handler, and both over the fallback
// handler. A request that no handler takes gets the reply envelope kUnhandledCode and is
// recorded with handled == false.
//
// Handlers run on the service's own threads, several at a time; registering and reading the
// record are safe from any thread.
class LoopbackService {
public:
    using Handler = std::function<Reply(const ReceivedRequest&)>;

    static constexpr int kUnhandledCode = 9404;
    // How many of the latest requests the record keeps unless told otherwise: more than a test
    // reads, and a bound for a service that runs all day.
    static constexpr std::size_t kKeptRequests = 1000;

    // `cipherKey` is the key text the client enciphers with (a setting, never built in).
    explicit LoopbackService(std::string cipherKey);
    ~LoopbackService();
    LoopbackService(const LoopbackService&) = delete;
    LoopbackService& operator=(const LoopbackService&) = delete;

    // Listens on 127.0.0.1, on `port` or, for 0, on a free port; false when it could not be bound.
    bool start(int port = 0);
    // Stops listening and waits for the requests being answered (a delay is cut short).
    void stop();
    bool isRunning() const;
    int port() const;
    // "http://127.0.0.1:<port>"; `url("/x")` appends a path.
    std::string baseURL() const;
    std::string url(const std::string& path) const;

    void on(std::string serviceMethod, Handler handler);
    void on(std::string serviceMethod, Reply reply);
    void onPath(std::string urlPath, Handler handler);
    void onPath(std::string urlPath, Reply reply);
    // Answers every request that no method or path handler takes (a service that looks its
    // answers up by name).
    void onAnyOther(Handler handler);
    // Also removes the fallback handler.
    void removeAllHandlers();

    // The record keeps the latest `count` requests (at least one); older ones are let go first.
    void keepLatestRequests(std::size_t count);
    // The kept requests, oldest first.
    std::vector<ReceivedRequest> requests() const;
    std::vector<ReceivedRequest> requestsFor(const std::string& serviceMethod) const;
    std::optional<ReceivedRequest> lastRequest() const;
    // Every request received since the start or the last clearRequests, kept or not.
    std::size_t requestCount() const;
    void clearRequests();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace loopback
