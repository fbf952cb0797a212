#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class JobRecommended;
class JxSelectDeleteView;

namespace ui {
class BarButtonItem;
} // namespace ui

namespace net {
class HttpRequest;
}

// "职位推荐": the signed-in user's recommended jobs as kept in tb_jobRecommended. Each
// appearance lists the table; after a profile change ("userInfoIsUpdate") it asks the service
// for a new batch first. A tap opens the job and marks it read; jobs are deleted (locally only)
// by a swipe or in the edit mode with check boxes, "全选" and "删除". Main thread only.
class JobRecommendedViewController : public BaseViewController {
public:
    static constexpr double kRowHeight = 80;

    static std::shared_ptr<JobRecommendedViewController> create(std::string userId);
    static std::shared_ptr<JobRecommendedViewController> initUserId(std::string userId);
    explicit JobRecommendedViewController(std::string userId);

    const std::string& userId() const { return userId_; }
    const std::vector<std::shared_ptr<JobRecommended>>& jobRecomList() const { return jobRecomList_; }
    const std::vector<bool>& selectCells() const { return selectCells_; }
    // Row numbers (decimal texts) of the selected rows, in the order they were selected.
    const std::vector<std::string>& selectIndexs() const { return selectIndexs_; }
    bool isEditing() const { return isEditing_; }
    bool isSelectAll() const { return isSelectAll_; }
    int deleteIndex() const { return deleteIndex_; }
    // The open confirmation; null when none.
    const std::shared_ptr<JxSelectDeleteView>& deleteView() const { return deleteView_; }
    const std::shared_ptr<ui::BarButtonItem>& editBtnItem() const { return editBtnItem_; }
    const std::shared_ptr<ui::BarButtonItem>& deleteBtnItem() const { return deleteBtnItem_; }
    const std::shared_ptr<ui::BarButtonItem>& selectAllBtnItem() const { return selectAllBtnItem_; }
    const std::shared_ptr<ui::View>& noDataView() const { return noDataView_; }

    void viewDidLoad() override;
    // Shows the navigation bar, lists the table and refreshes it when the profile changed.
    void viewWillAppear(bool animated) override;

    // The bar items: "编辑" / "取消" / "完成", "全选", "删除".
    void editBtnClick();
    void selectAllClick();
    void deleteBtnClick();
    // The empty view's "编辑资料": the profile editor.
    void editDataBtnClick();
    // The confirmation's answer: true deletes the selected rows (edit mode) or the swiped one.
    void deleteConfirmed(bool sure);

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                                                      const ui::IndexPath& indexPath) override;
    std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView& tableView,
                                                                           const ui::IndexPath& indexPath) override;
    void tableViewWillBeginEditingRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidEndEditingRowAtIndexPath(ui::TableView& tableView,
                                              const std::optional<ui::IndexPath>& indexPath) override;

private:
    void loadList();
    void showList();
    void refresh();
    void enterEditMode();
    void leaveEditMode();
    void updateDeleteItem();
    void openConfirmation();
    void setSwipeBackEnabled(bool enabled);
    std::weak_ptr<JobRecommendedViewController> weakSelf();

    std::string userId_;
    std::vector<std::shared_ptr<JobRecommended>> jobRecomList_;
    std::vector<bool> selectCells_;
    std::vector<std::string> selectIndexs_;
    bool isEditing_ = false;
    bool isSelectAll_ = false;
    int deleteIndex_ = -1;
    std::shared_ptr<JxSelectDeleteView> deleteView_;
    std::shared_ptr<ui::BarButtonItem> editBtnItem_;
    std::shared_ptr<ui::BarButtonItem> deleteBtnItem_;
    std::shared_ptr<ui::BarButtonItem> selectAllBtnItem_;
    std::shared_ptr<ui::BarButtonItem> backItem_;
    std::shared_ptr<ui::View> noDataView_;
    std::shared_ptr<net::HttpRequest> refreshRequest_;
};
