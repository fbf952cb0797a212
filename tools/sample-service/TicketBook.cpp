/*
 * Hands out random tickets and finds the account behind one. byUse_ holds the entries in order of
 * use and byTicket_ points into it, so both must gain and lose entries together under mutex_.
 * issue and owner first sweep out lapsed entries, then leave the ticket they handled at the back.
 */
#include "tools/sample-service/TicketBook.h"

#include "platform/foundation/Clock.h"

#include <random>

namespace sample {

std::string TicketBook::issue(const std::string& userId)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device random;
    std::string ticket = "TK";
    for (int i = 0; i < 24; ++i)
        ticket += kHex[random() % 16];
    const double now = fnd::Clock::current().monotonic();
    std::lock_guard lock(mutex_);
    dropLapsed(now);
    if (auto same = byTicket_.find(ticket); same != byTicket_.end()) {
        byUse_.erase(same->second);
        byTicket_.erase(same);
    }
    byUse_.push_back({ ticket, userId, now });
    byTicket_[ticket] = std::prev(byUse_.end());
    while (byUse_.size() > kKept) {
        // The map entry goes first, because its key is read from the list node that pop_front
        // destroys.
        byTicket_.erase(byUse_.front().ticket);
        byUse_.pop_front();
    }
    return ticket;
}

std::string TicketBook::owner(const std::string& ticket)
{
    const double now = fnd::Clock::current().monotonic();
    std::lock_guard lock(mutex_);
    dropLapsed(now);
    auto found = byTicket_.find(ticket);
    if (found == byTicket_.end())
        return {};
    found->second->lastUse = now;
    // splice moves the node without copying it, so the iterator kept in byTicket_ stays valid.
    byUse_.splice(byUse_.end(), byUse_, found->second);
    return found->second->userId;
}

std::size_t TicketBook::size() const
{
    std::lock_guard lock(mutex_);
    return byUse_.size();
}

void TicketBook::dropLapsed(double now)
{
    // The longest unused is in front, so the sweep ends at the first live entry. A ticket last
    // used at 100 lapses at 1900.
    while (!byUse_.empty() && now - byUse_.front().lastUse >= kIdleSeconds) {
        byTicket_.erase(byUse_.front().ticket);
        byUse_.pop_front();
    }
}

} // namespace sample
