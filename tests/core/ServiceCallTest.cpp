/*
 * Checks how background work reaches a screen and how a paged list chooses its next range of rows.
 * ServiceCall runs work on another thread and applies its result on the main one, so the tests
 * must let that thread process deliveries through runUntil before looking at results. Promises
 * hold the work back, which fixes the order in which calls finish. PagedWindow needs no threads:
 * begin hands out a ticket, and finish or fail gives it back with the outcome.
 */
#include "core/BaseViewController.h"
#include "core/PagedWindow.h"
#include "core/ServiceCall.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct OverlayTally {
    int shows = 0;
    int hides = 0;
};

// Both callbacks share ownership of the tally, so it stays valid however long a call keeps its
// overlay.
ServiceCall::Overlay countingOverlay(const std::shared_ptr<OverlayTally>& tally)
{
    return ServiceCall::Overlay::custom(
        "counting", [tally](BaseViewController&) { ++tally->shows; },
        [tally](BaseViewController&) { ++tally->hides; });
}

class ServiceCallTest : public ::testing::Test {
protected:
    // Held by shared pointer so that a test can destroy the screen while calls are still pending.
    std::shared_ptr<BaseViewController> screen_ = BaseViewController::create();
    ServiceCall calls_;
    std::shared_ptr<OverlayTally> overlay_ = std::make_shared<OverlayTally>();
};

TEST_F(ServiceCallTest, WorkRunsOffTheMainThreadAndItsResultArrivesOnIt)
{
    const auto mainThread = std::this_thread::get_id();
    std::thread::id workThread;
    std::thread::id applyThread;
    std::string received;
    // The lambdas write to locals by reference, which holds only because the test waits for the
    // reply before reading them or returning.
    calls_.start(
        *screen_, "detail",
        [&] {
            workThread = std::this_thread::get_id();
            return std::string("reply");
        },
        [&](BaseViewController&, std::string reply) {
            applyThread = std::this_thread::get_id();
            received = reply;
        },
        countingOverlay(overlay_));

    // The result can be applied only on this thread, which has been busy since start, so the call
    // still counts as running even if its work is already done.
    EXPECT_TRUE(calls_.running("detail"));
    EXPECT_EQ(overlay_->shows, 1);
    ASSERT_TRUE(testing_support::runUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received, "reply");
    EXPECT_NE(workThread, mainThread);
    EXPECT_EQ(applyThread, mainThread);
    EXPECT_EQ(overlay_->hides, 1);
    EXPECT_FALSE(calls_.running("detail"));
}

TEST_F(ServiceCallTest, OnlyTheLatestCallOfAKindIsDeliveredAndTheOverlayWaitsForIt)
{
    // Kept in an optional so it can be dropped part way through the test, just before the final
    // wait, rather than at the end of the scope.
    std::optional<testing_support::WorkHold> holding(std::in_place);
    std::promise<void> releaseFirst;
    // A shared future can be copied into the work lambda, and the copy keeps the promise's state
    // alive for the waiting thread.
    auto firstGate = releaseFirst.get_future().share();
    std::vector<int> delivered;
    calls_.start(
        *screen_, "search",
        [firstGate] {
            firstGate.wait();
            return 1;
        },
        [&](BaseViewController&, int value) { delivered.push_back(value); }, countingOverlay(overlay_));
    std::promise<void> releaseSecond;
    auto secondGate = releaseSecond.get_future().share();
    // Same kind as the call above, so it replaces that call even though the first one's work is
    // still blocked.
    calls_.start(
        *screen_, "search",
        [secondGate] {
            secondGate.wait();
            return 2;
        },
        [&](BaseViewController&, int value) { delivered.push_back(value); }, countingOverlay(overlay_));
    int otherKind = 0;
    // A different kind leaves "search" alone. Its reply also proves that deliveries are flowing
    // while the second search is still held.
    calls_.start(*screen_, "count", [] { return 7; }, [&](BaseViewController&, int value) { otherKind = value; },
                 ServiceCall::Overlay::none());

    releaseFirst.set_value();
    ASSERT_TRUE(testing_support::runUntil([&] { return otherKind == 7; }));
    // Absence cannot be waited for directly, so the superseded result gets a further quiet spell
    // in which to turn up wrongly.
    testing_support::runUntilQuiet(0.2);
    EXPECT_TRUE(delivered.empty()) << "the superseded result was applied";
    EXPECT_EQ(overlay_->hides, 0) << "the superseded call hid its successor's overlay";

    releaseSecond.set_value();
    holding.reset();
    ASSERT_TRUE(testing_support::runUntil([&] { return !delivered.empty(); }));
    EXPECT_EQ(delivered, std::vector<int>{2});
    EXPECT_EQ(overlay_->hides, 1);
}

TEST_F(ServiceCallTest, NothingReachesAScreenThatHasGoneOrACancelledCall)
{
    std::promise<void> release;
    auto gate = release.get_future().share();
    // Counted on worker threads, hence atomic, and shared with the lambdas rather than referenced
    // from this scope.
    auto finished = std::make_shared<std::atomic<int>>(0);
    bool applied = false;
    calls_.start(
        *screen_, "detail",
        [gate, finished] {
            gate.wait();
            ++*finished;
        },
        [&](BaseViewController&) { applied = true; }, countingOverlay(overlay_));
    calls_.start(
        *screen_, "mark",
        [gate, finished] {
            gate.wait();
            ++*finished;
            return 1;
        },
        [&](BaseViewController&, int) { applied = true; }, ServiceCall::Overlay::none());
    // Cancelling ends the running state at once but does not stop the work, which still has to
    // pass the gate and be counted below.
    calls_.cancel("mark");
    EXPECT_FALSE(calls_.running("mark"));

    std::weak_ptr<BaseViewController> weak = screen_;
    // Drops the last owner before the gate opens. The expiry check proves that a pending call does
    // not keep its screen alive.
    screen_.reset();
    ASSERT_TRUE(weak.expired());
    release.set_value();
    ASSERT_TRUE(testing_support::runUntil([&] { return *finished == 2; }));
    // The counter rises inside the work, before any result could be applied, so reaching 2 does
    // not yet show that nothing was delivered.
    testing_support::runUntilQuiet(0.2);
    EXPECT_FALSE(applied);
    EXPECT_EQ(overlay_->hides, 0) << "an overlay was hidden on a screen that has gone";
}

TEST(PagedWindowTest, WindowsFollowTheBaseAndAdvanceOnlyPastRows)
{
    // One run of a list: the rows each reply brings and the range each request should ask for.
    // With base 1 the end is the last row wanted (1 to 20, then 21); with base 0 it is one past it
    // (0 to 20, then 20). firstBegin changes only where the first range starts.
    struct Case {
        int base;
        std::vector<int> rowsPerPage;
        std::vector<std::pair<int, int>> asked;
        std::optional<int> firstBegin = std::nullopt;
        PagedWindow::Advance advance = PagedWindow::Advance::ByStep;
    };
    const std::vector<Case> cases = {
        {0, {20, 20, 3}, {{0, 20}, {20, 40}, {40, 60}}},
        {1, {20, 20, 5}, {{1, 20}, {21, 40}, {41, 60}}},
        {0, {20, 0, 0, 4}, {{0, 20}, {20, 40}, {20, 40}, {20, 40}}},
        {1, {20, 20, 0, 5}, {{0, 20}, {21, 40}, {41, 60}, {41, 60}}, 0},
        // Advancing by the rows received: a short page is followed by the row after its last.
        {1, {3, 0, 20, 5}, {{1, 20}, {4, 23}, {4, 23}, {24, 43}}, std::nullopt, PagedWindow::Advance::ByRows},
        {0, {20, 7}, {{0, 20}, {20, 40}}, std::nullopt, PagedWindow::Advance::ByRows},
    };
    for (const auto& c : cases) {
        // The step is 20. An empty page leaves the range where it is in both modes. By rows, 3
        // rows after begin 1 lead to 4 to 23, and 20 more to 24 to 43.
        PagedWindow window(20, c.base, c.firstBegin, c.advance);
        std::vector<std::pair<int, int>> asked;
        for (int rows : c.rowsPerPage) {
            auto ticket = window.begin();
            ASSERT_TRUE(ticket);
            auto answered = window.finish(*ticket, rows);
            ASSERT_TRUE(answered);
            // Must come before the append below, as an empty list is what marks the first answer.
            EXPECT_EQ(answered->first, asked.empty());
            asked.emplace_back(answered->begin, answered->end);
        }
        EXPECT_EQ(asked, c.asked) << "base " << c.base;
        // No total was passed to finish, so neither short nor empty pages end the list.
        EXPECT_FALSE(window.atEnd());
    }
}

TEST(PagedWindowTest, OneRequestInFlightAndTheTotalEndsTheList)
{
    PagedWindow window(20, 1);
    std::vector<int> pages = {20, 20, 5};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        auto ticket = window.begin();
        ASSERT_TRUE(ticket);
        EXPECT_FALSE(window.begin()) << "a second request while one is in flight";
        // With a total of 45, ranges ending at 20 and 40 leave rows to fetch, while the third, 41
        // to 60, passes the total and ends the list.
        ASSERT_TRUE(window.finish(*ticket, pages[i], 45));
        EXPECT_EQ(window.atEnd(), i == 2);
    }
    // At the end begin refuses as well, until reset returns the window to its base.
    EXPECT_FALSE(window.begin());
    window.reset();
    EXPECT_FALSE(window.atEnd());
    EXPECT_EQ(window.next().begin, 1);

    auto empty = window.begin();
    ASSERT_TRUE(window.finish(*empty, 0, 0));
    EXPECT_TRUE(window.atEnd()) << "a total of 0 ends the list at its first page";
}

TEST(PagedWindowTest, AResetOrAFailureLeavesTheWindowAndDropsTheStaleReply)
{
    PagedWindow window;
    auto first = window.begin();
    ASSERT_TRUE(window.finish(*first, 20));
    auto failing = window.begin();
    // Failing frees the window for another request but keeps its place, so the same range from 20
    // is asked again.
    ASSERT_TRUE(window.fail(*failing));
    EXPECT_EQ(window.next().begin, 20) << "a failure moved the window";

    auto stale = window.begin();
    // Clears the request in flight too, otherwise the next begin would be refused.
    window.reset();
    auto fresh = window.begin();
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(window.finish(*stale, 20)) << "a reply from before the reset counted";
    EXPECT_FALSE(window.fail(*stale));
    // The old ticket must not end the newer request's loading state.
    EXPECT_TRUE(window.loading());
    auto answered = window.finish(*fresh, 20);
    ASSERT_TRUE(answered);
    EXPECT_TRUE(answered->first);
    EXPECT_EQ(window.next().begin, 20);
}

TEST(PagedWindowTest, AResetWithASizeAsksOneWindowCoveringWhatWasLoadedAndGoesOnByIt)
{
    PagedWindow window(20, 1);
    for (int page = 0; page < 2; ++page)
        ASSERT_TRUE(window.finish(*window.begin(), 20));
    EXPECT_EQ(window.next().end, 60);
    // Two pages cover 1 to 40 and the next range ends at 60, so this makes a single window of 1 to
    // 60 and raises the step to 60.
    window.reset(window.next().end);
    auto covering = window.begin();
    EXPECT_EQ(window.next().begin, 1);
    EXPECT_EQ(window.next().end, 60);
    // Only 50 of 60 rows came, yet stepping moves by the full step, to 61 to 120.
    ASSERT_TRUE(window.finish(*covering, 50, 200));
    EXPECT_EQ(window.next().begin, 61);
    EXPECT_EQ(window.next().end, 120);
    EXPECT_EQ(window.step(), 60);
}

} // namespace
