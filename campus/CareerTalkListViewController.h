#pragma once

#include "campus/CareerTalkDays.h"
#include "core/BaseViewController.h"
#include "core/PagedWindow.h"
#include "core/ServiceCall.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace net {
class HttpRequest;
}

namespace ui {
class Button;
class View;
}

class CareerTalkCell;

// The student's own career talks (flag "0": those gathered for the career-talk customisation,
// which can be deleted one or all at once) or reminder records (any other flag), in day sections
// and loaded 20 at a time; a row opens the talk. Every appearance first checks that the account
// has a phone number and then loads the list afresh. Service calls run on a worker with the
// overlay up; only the latest load counts, and leaving cancels every call. Main thread only.
class CareerTalkListViewController : public BaseViewController {
public:
    // The screen's exchanges, by the tag their replies are told apart by.
    enum Tag { kMyTalksTag = 0, kRemindersTag = 1, kDeleteOneTag = 2, kDeleteAllTag = 3 };
    static constexpr int kPageStep = 20;
    static constexpr double kRowHeight = 54;
    static constexpr double kHeaderHeight = 25;
    // The widest the reminder list's title grows before the marker.
    static constexpr double kMarkedTitleLimit = 240;

    static std::shared_ptr<CareerTalkListViewController> create(std::string flag);
    static std::shared_ptr<CareerTalkListViewController> initWithFlag(std::string flag);
    explicit CareerTalkListViewController(std::string flag);
    ~CareerTalkListViewController() override;

    const std::string& flag() const { return flag_; }
    bool isMyTalks() const { return flag_ == "0"; }
    // The service method of a tag.
    static const char* methodOf(Tag tag);

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
    // Signed in: the phone check, then the binding screen or the list from its first window.
    // Signed out: the sign-in screen, once per opening.
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Loads the current window; nothing while a load runs or once every talk is shown.
    void BdhDtmIShZYWTJbd() override;
    // Cancels every call, then leaves.
    void PopViewController() override;
    // "修改定制": the customisation by university.
    void rightNavItemClicked() override;

    // Deleting: the overlay after a confirmed swipe, its choices, and the two requests.
    void initDeleteView();
    void deleteOneClick();
    void deleteAllClick();
    void quitDelte();
    void deleteOneMethod(const std::string& careerTalkId);
    void deleteAllMethod();

    // A page of either list: its talks join the day sections, the footer shows while fewer
    // than `total` talks are loaded, and the table reloads. REQUIRES: the view is loaded.
    void appendPage(const fnd::Value& campusTalkList, long long total);

    // For tests and tools.
    const std::vector<CareerTalkDays::Section>& careerTalkList() const { return careerTalkList_; }
    const PagedWindow& window() const { return window_; }
    const std::string& deleteID() const { return deleteID_; }
    const std::shared_ptr<ui::View>& deleteView() const { return deleteView_; }
    const std::shared_ptr<ui::Button>& deleteOne() const { return deleteOne_; }
    const std::shared_ptr<ui::Button>& deleteAll() const { return deleteAll_; }
    bool deleting() const;

    // Table.
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView& tableView,
                                                                           const ui::IndexPath& indexPath) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                                                      const ui::IndexPath& indexPath) override;

private:
    void checkPhoneAndLoad();
    // Empties the list at once, forgets the pending load and loads the first window.
    void reloadFromFirstWindow();
    void send(Tag tag, fnd::Value parameters, std::optional<PagedWindow::Ticket> ticket);
    void listReplied(PagedWindow::Ticket ticket, bool transportFailed, bool refused, long long total,
                     const fnd::Value& campusTalkList);
    void deletionReplied(Tag tag, bool succeeded);
    void showEmpty(bool empty);
    void removeDeleteView();
    void cancelLoad();
    void cancelEverything();
    void placeMarker(CareerTalkCell& cell, const CareerTalk& talk) const;
    const CareerTalk* talkAt(const ui::IndexPath& indexPath) const;
    void push(const std::shared_ptr<ui::ViewController>& screen);

    std::string flag_;
    std::string userId_;
    std::vector<CareerTalkDays::Section> careerTalkList_;
    CareerTalk careerTalk_;
    std::string deleteID_;
    PagedWindow window_{kPageStep, 1};
    std::optional<PagedWindow::Ticket> loadTicket_;
    ServiceCall calls_;
    // The requests under way, by tag, so that leaving can cancel them.
    std::map<int, std::shared_ptr<net::HttpRequest>> httpRequests_;
    bool signInOffered_ = false;

    std::shared_ptr<ui::View> deleteView_;
    std::shared_ptr<ui::Button> deleteOne_;
    std::shared_ptr<ui::Button> deleteAll_;
};
