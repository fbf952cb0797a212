#pragma once

// Internal to platform/ui.

#include "platform/ui/Flags.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace ui::internal {

// Actions registered for sets of events, each either tied to a target (and skipped once the
// target has gone away) or owned by the sender itself.
template <typename Sender, FlagSet Events>
class TargetActionList {
public:
    using Action = std::function<void(Sender&)>;

    void add(std::weak_ptr<const void> target, Action action, Events events)
    {
        const void* key = target.lock().get();
        entries_.push_back(Entry{std::move(target), key, true, std::move(action), events});
    }

    void addOwned(Action action, Events events)
    {
        entries_.push_back(Entry{{}, nullptr, false, std::move(action), events});
    }

    // A null target removes every action for the events, targeted or not.
    void remove(const void* target, Events events)
    {
        for (auto& entry : entries_) {
            if (!target || (entry.targeted && entry.key == target))
                entry.events = entry.events & ~events;
        }
        prune();
    }

    std::vector<const void*> targets() const
    {
        std::vector<const void*> result;
        for (const auto& entry : entries_) {
            if (entry.targeted && !entry.target.expired()
                && std::find(result.begin(), result.end(), entry.key) == result.end())
                result.push_back(entry.key);
        }
        return result;
    }

    // Calls, in the order they were added, every action registered for any of `events` whose
    // target still lives. Actions added or removed meanwhile take effect next time.
    void send(Sender& sender, Events events)
    {
        prune();
        const auto entries = entries_;
        for (const auto& entry : entries) {
            if (!hasAny(entry.events, events))
                continue;
            if (entry.targeted) {
                auto alive = entry.target.lock();
                if (!alive)
                    continue;
                entry.action(sender);
            } else {
                entry.action(sender);
            }
        }
    }

private:
    struct Entry {
        std::weak_ptr<const void> target;
        const void* key;
        bool targeted;
        Action action;
        Events events;
    };

    void prune()
    {
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& entry) {
            return static_cast<std::underlying_type_t<Events>>(entry.events) == 0
                || (entry.targeted && entry.target.expired());
        }), entries_.end());
    }

    std::vector<Entry> entries_;
};

} // namespace ui::internal
