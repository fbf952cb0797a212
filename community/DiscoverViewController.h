#pragma once

#include "core/BaseViewController.h"
#include "platform/ui/TextFieldDelegate.h"

#include <array>
#include <memory>
#include <string>

class TaggedRequests;

// The discover tab: a fixed menu of the activity zone, the assessment centre and the company
// review and salary pages. At view load it asks the service for its active address, which
// nothing uses; a failure there shows nothing and the menu works without it.
class DiscoverViewController : public BaseViewController, public ui::TextFieldDelegate {
public:
    static constexpr const char* kActiveUrlMethod = "/msg/activeUrl";
    static constexpr double kSeparatorInsetLeft = 52;

    struct Entry {
        const char* title;
        const char* info;
        const char* image;
    };
    // In reading order: section 0 holds the first, section 1 the other three.
    static constexpr std::array<Entry, 4> kEntries{{
        {"活动专区", "精彩活动，就在这里", "icon_s_activities"},
        {"职业测评", "了解你的求职取向", "icon_s_exam"},
        {"企业点评", "倾听员工真实评价", "company_commit"},
        {"企业薪资", "汇集企业实际薪资", "company_salary"},
    }};

    static std::shared_ptr<DiscoverViewController> create();
    DiscoverViewController();
    ~DiscoverViewController() override;

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    // Sends the active-address request.
    void BdhDtmIShZYWTJbd() override;
    // The share-text request of key "IOS_NONE_SUBPAGE_VERSION"; its reply is only counted.
    void getStatusData();
    const std::string& activeUrl() const { return activeUrl_; }
    // A request of the screen is still on its way.
    bool waiting() const;

    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;
    // A field of this screen opens the job search instead of taking the keyboard.
    bool textFieldShouldBeginEditing(ui::TextField& textField) override;

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void pushScreen(std::shared_ptr<ui::ViewController> screen);
    void pushWebPage(const char* path);

    std::unique_ptr<TaggedRequests> requests_;
    std::string activeUrl_;
};
