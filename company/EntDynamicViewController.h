#pragma once

#include "core/BaseViewController.h"
#include "core/PagedWindow.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <vector>

class ServiceCall;

// "名企动态": news of the companies the signed-in student follows, articles and new jobs,
// paged by 10 from the pull-up footer. A row opens its article or job, its logo or name the
// company, the right item "关注" the follow screen. Main thread only.
class EntDynamicViewController : public BaseViewController {
public:
    static constexpr int kPageSize = 10;

    static std::shared_ptr<EntDynamicViewController> create();
    EntDynamicViewController();
    ~EntDynamicViewController() override;

    // Article news is `messageType` 1; anything else is job news.
    static bool isArticle(const fnd::Value& item);
    static double heightForItem(const fnd::Value& item);

    const std::vector<fnd::Value>& list() const { return list_; }
    int beginIndex() const { return window_.next().begin; }
    int endIndex() const { return window_.next().end; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // Asks for the current window, unless a page is on its way.
    void BdhDtmIShZYWTJbd() override;
    void rightNavItemClicked() override;
    // The logo or the name of a row was tapped: opens the company of the row holding `tapped`.
    void EntBtnClick(ui::View& tapped);

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void push(std::shared_ptr<ui::ViewController> screen);

    std::vector<fnd::Value> list_;
    PagedWindow window_{kPageSize, 1};
    std::unique_ptr<ServiceCall> calls_;
};
