#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace fnd {

struct Notification {
    std::string name;
    std::shared_ptr<void> object;
    Value userInfo;
};

// Delivers notifications synchronously on the posting thread, to observers in the order they
// registered. Safe from any thread; an observer may add or remove observers while it runs.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // `observer` is held weakly: once it has gone away it is never called. With a `sender`,
    // only notifications whose object is that sender are delivered.
    void addObserver(std::weak_ptr<const void> observer, std::string name, Handler handler,
                     const void* sender = nullptr);
    // Registers a handler without an observer object; it lives as long as the returned token.
    [[nodiscard]] std::shared_ptr<void> addObserverForName(std::string name, Handler handler);

    // `observer` is the same object pointer that was registered.
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, std::string_view name);

    void post(std::string name, std::shared_ptr<void> object = nullptr, Value userInfo = nullptr);
    void post(const Notification& notification);

    // Drops every observer (between tests).
    void removeAllObservers();

    NotificationCenter();
    ~NotificationCenter();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace fnd
