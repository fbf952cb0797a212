/*
 * Keeps registrations in one mutex-guarded list and delivers a post in two steps: it copies the
 * matching entries under the lock, then calls each handler with the lock released. A handler can
 * therefore add, remove or post without deadlocking on the mutex. Observers added during a post
 * are not in its copy and first hear the next one.
 */
#include "platform/foundation/NotificationCenter.h"

#include <mutex>
#include <vector>

namespace fnd {

namespace {

struct Registration {
    std::uint64_t id = 0;
    std::weak_ptr<const void> observer;
    // The bare address, compared but never dereferenced, so removal still finds the entry once the
    // weak pointer has expired, as in the observer's own destructor.
    const void* observerKey = nullptr;
    std::string name;
    const void* sender = nullptr;
    // Shared with the deliveries of a running post, so a handler that removes itself is not
    // destroyed while it runs.
    std::shared_ptr<NotificationCenter::Handler> handler;
};

} // namespace

struct NotificationCenter::State {
    std::mutex mutex;
    std::vector<Registration> registrations;
    std::uint64_t nextId = 1;
};

NotificationCenter::NotificationCenter()
    : state_(std::make_unique<State>())
{
}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter()
{
    // Never deleted, so it stays usable while other statics are destroyed at exit.
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

void NotificationCenter::addObserver(std::weak_ptr<const void> observer, std::string name, Handler handler,
                                     const void* sender)
{
    auto strong = observer.lock();
    if (!strong || !handler)
        return;
    std::lock_guard lock(state_->mutex);
    // Entries of vanished observers are skipped by post() and stay in the list until an add sweeps
    // them here.
    std::erase_if(state_->registrations, [](const Registration& r) { return r.observer.expired(); });
    Registration registration;
    registration.id = state_->nextId++;
    registration.observerKey = strong.get();
    registration.observer = std::move(observer);
    registration.name = std::move(name);
    registration.sender = sender;
    registration.handler = std::make_shared<Handler>(std::move(handler));
    state_->registrations.push_back(std::move(registration));
}

std::shared_ptr<void> NotificationCenter::addObserverForName(std::string name, Handler handler)
{
    // The number is unused; the token's address is the observer key, and releasing its last owner
    // ends delivery.
    auto token = std::make_shared<int>(0);
    addObserver(token, std::move(name), std::move(handler));
    return token;
}

void NotificationCenter::removeObserver(const void* observer)
{
    std::lock_guard lock(state_->mutex);
    std::erase_if(state_->registrations, [observer](const Registration& r) { return r.observerKey == observer; });
}

void NotificationCenter::removeObserver(const void* observer, std::string_view name)
{
    std::lock_guard lock(state_->mutex);
    std::erase_if(state_->registrations,
                  [observer, name](const Registration& r) { return r.observerKey == observer && r.name == name; });
}

void NotificationCenter::post(std::string name, std::shared_ptr<void> object, Value userInfo)
{
    post(Notification { std::move(name), std::move(object), std::move(userInfo) });
}

void NotificationCenter::post(const Notification& notification)
{
    struct Delivery {
        std::uint64_t id;
        std::weak_ptr<const void> observer;
        std::shared_ptr<Handler> handler;
    };
    std::vector<Delivery> deliveries;
    {
        std::lock_guard lock(state_->mutex);
        for (const auto& r : state_->registrations) {
            if (r.name != notification.name)
                continue;
            if (r.sender && r.sender != notification.object.get())
                continue;
            deliveries.push_back({ r.id, r.observer, r.handler });
        }
    }
    for (auto& delivery : deliveries) {
        // Held until the handler returns, so the observer cannot be destroyed during its own call.
        auto observer = delivery.observer.lock();
        if (!observer)
            continue;
        {
            // An earlier observer of this post may have removed this one.
            std::lock_guard lock(state_->mutex);
            // Matched by id, not by observer: if an earlier handler removes entry 2 and registers
            // the same observer again as 3, this post skips 2 and does not call 3.
            bool stillRegistered = false;
            for (const auto& r : state_->registrations) {
                if (r.id == delivery.id) {
                    stillRegistered = true;
                    break;
                }
            }
            if (!stillRegistered)
                continue;
        }
        (*delivery.handler)(notification);
    }
}

void NotificationCenter::removeAllObservers()
{
    // Declared before the lock, so it is destroyed after the unlock: destructors of captured
    // objects may then call back into the center.
    std::vector<Registration> dropped;
    std::lock_guard lock(state_->mutex);
    dropped.swap(state_->registrations);
}

} // namespace fnd
