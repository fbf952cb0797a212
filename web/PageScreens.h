#pragma once

#include <memory>
#include <string>
#include <string_view>

class BaseViewController;
class BindingViewDelegate;

namespace ui {
class ViewController;
}

// The client's screens that our web pages ask for through their "objc://" commands, each pushed
// animated with the bottom bar hidden on the navigation stack of the page that asked. The in-app
// page and the job-talk page open them through this one piece, so both open them alike. The page
// is held weakly: a command reaching a page that has gone opens nothing. Main thread only.
class PageScreens {
public:
    explicit PageScreens(std::weak_ptr<ui::ViewController> page);

    // Runs `address` when it is one of the commands both pages answer alike, reading its values
    // the way the pages write them; a command missing the value it needs opens nothing. False
    // when `address` names none of them.
    bool runShared(const std::string& address) const;
    // `name` is the whole name of one of those commands.
    static bool isShared(std::string_view name);

    void push(const std::shared_ptr<ui::ViewController>& screen) const;

    // The sign-in, which comes back to `delegate`.
    void signIn(std::weak_ptr<BaseViewController> delegate) const;
    // The share panel with the page's text; `checksPhone` leaves its flag unset, so that the
    // panel checks the phone binding itself. `uploadsPicture` shares the page's screenshot too.
    void invite(const std::string& text, bool checksPhone, bool uploadsPicture = false) const;
    void checkinvite() const;
    // The resume overview.
    void toColumn() const;
    // The phone binding, coming back after its pop; it tells `delegate`, when there is one.
    void binding(std::weak_ptr<BindingViewDelegate> delegate) const;
    void hotJobList(const std::string& entId) const;
    void enterJobDetail(const std::string& jobId) const;
    // The introduction of the assessment of that type.
    void jobExam(const std::string& title, const std::string& type) const;
    // The assessment centre on the user's reports.
    void examresult() const;
    void jobsearchWithKeyWord(const std::string& keyword) const;
    void similarJob(const std::string& name) const;
    // The report screen of assessment 1 to 6; any other index opens nothing.
    void examresultForIndex(long long index) const;
    void whoseeme() const;
    void deliverlist() const;
    // The university choice of the career-talk customisation.
    void mycustomized() const;
    void upgradeMethod() const;

private:
    std::weak_ptr<ui::ViewController> page_;
};
