/*
 * Gives tests a view controller that appends a line to a shared vector at load and at the appear
 * and disappear callbacks. Controllers handed the same log interleave their lines, so a test can
 * check the order of events across screens, then drain the log before the next step.
 */
#pragma once

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

// A screen that writes its life into a shared log: "A load", "A will-appear", ...
class LoggingController : public ui::ViewController {
public:
    using Log = std::vector<std::string>;

    // The log must not be null: the callbacks dereference it without a check.
    LoggingController(std::string name, std::shared_ptr<Log> log)
        : name_(std::move(name)), log_(std::move(log))
    {
    }

    static std::shared_ptr<LoggingController> create(std::string name, std::shared_ptr<Log> log)
    {
        return std::make_shared<LoggingController>(std::move(name), std::move(log));
    }

    void viewDidLoad() override
    {
        view()->setBackgroundColor(gfx::Color::white());
        log_->push_back(name_ + " load");
    }
    void viewWillAppear(bool) override { log_->push_back(name_ + " will-appear"); }
    void viewDidAppear(bool) override { log_->push_back(name_ + " did-appear"); }
    void viewWillDisappear(bool) override { log_->push_back(name_ + " will-disappear"); }
    void viewDidDisappear(bool) override { log_->push_back(name_ + " did-disappear"); }

    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::shared_ptr<Log> log_;
};

// Takes what the log holds, leaving it empty.
inline std::vector<std::string> drain(const std::shared_ptr<LoggingController::Log>& log)
{
    auto entries = std::move(*log);
    // A moved-from vector has unspecified contents, so only this call guarantees the emptiness.
    log->clear();
    return entries;
}
