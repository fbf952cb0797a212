#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

namespace sample {

// The web sign-in's tickets and their accounts, kept as a service keeps a session: a ticket
// lapses kIdleSeconds after its last use, and of those alive only the kKept used latest stay,
// the least recently used dropped first. A page left open keeps its ticket alive by using it.
// Time is fnd::Clock's monotonic time. Thread-safe.
class TicketBook {
public:
    static constexpr std::size_t kKept = 256;
    static constexpr double kIdleSeconds = 30 * 60;

    // A new ticket for the account.
    std::string issue(const std::string& userId);
    // The account of a live ticket, whose idle time starts again; empty for a ticket never
    // issued, lapsed or dropped.
    std::string owner(const std::string& ticket);
    // The tickets kept, lapsed ones not yet dropped included.
    std::size_t size() const;

private:
    struct Held {
        std::string ticket;
        std::string userId;
        double lastUse;
    };
    // REQUIRES: mutex_ held.
    void dropLapsed(double now);

    mutable std::mutex mutex_;
    // Least recently used first.
    std::list<Held> byUse_;
    std::unordered_map<std::string, std::list<Held>::iterator> byTicket_;
};

} // namespace sample
