#pragma once

#include "core/BaseViewController.h"

#include <array>
#include <memory>

// The discover tab: a fixed menu of the activity zone, the assessment centre and the company
// review and salary pages.
class DiscoverViewController : public BaseViewController {
public:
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

    void viewDidLoad() override;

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
};
