#pragma once

#include "core/BaseViewController.h"
#include "core/PagedWindow.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

class ServiceCall;

// A company's list of one kind: 0 企业风采, 1 招聘职位, 2 企业攻略, 3 企业图集, 9 每日精彩 (the
// service's daily highlights, of no company). Pages by windows of 10 from the pull-up footer,
// starts again from the pull-down header; job rows open the posting, the others the article.
// A signed-in student's pages of a company are marked read after each page.
// REQUIRES: the type is set before the view loads. Main thread only.
class EntJobListViewController : public BaseViewController {
public:
    static constexpr int kPageSize = 10;
    static constexpr double kJobRowHeight = 75;
    static constexpr double kArticleRowHeight = 90;
    static constexpr const char* kJobCellIdentifier = "EntJobCell";
    static constexpr const char* kArticleCellIdentifier = "commentCell";
    static constexpr int kEyeTag = 801;
    static constexpr int kViewCountTag = 802;

    static std::shared_ptr<EntJobListViewController> create();
    EntJobListViewController();
    ~EntJobListViewController() override;

    // Any kind outside the five is titled "每日精彩".
    static std::string titleForType(int type);
    // The request of a kind for a window: its path and parameters.
    struct ListRequest {
        std::string path;
        fnd::Value parameters;
    };
    static ListRequest requestFor(int type, const std::string& entID, int beginIndex, int endIndex);

    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    const std::string& entID() const { return entID_; }
    void setEntID(std::string entID) { entID_ = std::move(entID); }
    const std::vector<fnd::Value>& list() const { return list_; }
    int beginIndex() const { return window_.next().begin; }
    int endIndex() const { return window_.next().end; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // Asks for the current window, unless a page is on its way.
    void BdhDtmIShZYWTJbd() override;
    // Starts again from the first window; the reply replaces the rows. Nothing while the first
    // window is already being asked for.
    void refresh();

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    bool listsJobs() const { return type_ == 1; }
    void markRead();

    int type_ = 0;
    std::string entID_;
    std::vector<fnd::Value> list_;
    PagedWindow window_{kPageSize, 1};
    std::unique_ptr<ServiceCall> calls_;
};
