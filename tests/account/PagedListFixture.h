#pragma once

#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"
#include "tests/web/ServiceScreenFixture.h"

#include <memory>
#include <string>
#include <vector>

// A paged list screen over a root screen, against the loopback service, whose list comes from
// the service method `method`.
template <typename Screen>
class PagedListFixture : public ServiceScreenFixture {
protected:
    explicit PagedListFixture(std::string listMethod) : method(std::move(listMethod)) { }

    // Shows a new list and waits for its first page.
    void open()
    {
        showRoot(ui::ViewController::create());
        screen = push(Screen::create());
        settle(1);
    }

    // Until the list has been asked `count` times in all and the answer has been handled.
    void settle(std::size_t count)
    {
        ASSERT_TRUE(testing_support::runUntil(
            [&] { return service.requestsFor(method).size() >= count && !screen->HUD()->isShowing(); }, 5));
        testing_support::runUntilIdle();
    }

    // The footer's pull, answered.
    void pull()
    {
        const auto asked = service.requestsFor(method).size();
        screen->BdhDtmIShZYWTJbd();
        settle(asked + 1);
    }

    // The windows asked so far, as "begin-end".
    std::vector<std::string> windows() const
    {
        std::vector<std::string> asked;
        for (const auto& request : service.requestsFor(method))
            asked.push_back(request.parameter->value("beginIndex", "") + "-" + request.parameter->value("endIndex", ""));
        return asked;
    }

    int rows() const { return screen->table()->numberOfRowsInSection(0); }

    std::string method;
    std::shared_ptr<Screen> screen;
};
