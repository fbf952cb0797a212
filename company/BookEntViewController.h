#pragma once

#include "core/BaseViewController.h"
#include "core/PagedWindow.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

class CareViewCell;
class ServiceCall;

namespace ui {
class Button;
}

// "关注": what a student may follow, in three sections: the career-talk customisation entry,
// the columns that can be added and the famous companies (paged by 20). Each row opens what it
// stands for; its follow button follows or ends the follow at once. Every appearance loads
// both lists again. Main thread only.
class BookEntViewController : public BaseViewController {
public:
    static constexpr int kPageSize = 20;
    static constexpr const char* kCellIdentifier = "BookCell";
    static constexpr double kHeaderHeight = 34;

    static std::shared_ptr<BookEntViewController> create();
    BookEntViewController();
    ~BookEntViewController() override;

    // The column types listed in section 1, and the package picture of each ("" for others).
    static bool isListedColumn(long long type);
    static std::string columnPicture(long long type);
    // "<num><suffix>", or "100万+<suffix>" when `num` is over 1,000,000.
    static std::string countText(const fnd::Value& num, const std::string& suffix);
    // The count after a successful follow (+1) or end of follow (−1) from the label's text and
    // the record's `num`.
    static std::string countAfter(bool followed, const std::string& shown, long long num, const std::string& suffix);

    const std::vector<fnd::Value>& list() const { return list_; }
    const std::vector<fnd::Value>& functionList() const { return functionList_; }
    const std::vector<fnd::Value>& customList() const { return customList_; }
    int beginIndex() const { return window_.next().begin; }
    int endIndex() const { return window_.next().end; }
    int pageSize() const { return window_.step(); }
    const std::string& customizeState() const { return customizeState_; }
    const std::string& customizeUrl() const { return customizeUrl_; }
    int hasSub() const { return hasSub_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Empties the companies and asks for both lists again.
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // "/ent/famousList" for the next window, unless one is on its way or the list is complete.
    void BdhDtmIShZYWTJbd() override;
    // "/column/userCanAdd".
    void getUserChannel();
    // The follow button of the row showing `button`.
    void BookBtnClick(ui::Button& button);
    // The customisation entry: signed out the sign-in screen, else its status and then its screen.
    void CustomBtnClick();

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<CareViewCell> newCell(std::optional<std::string> identifier);
    void follow(const ui::IndexPath& path, const std::shared_ptr<ui::Button>& button);
    void openColumn(long long type);
    void pushSignIn();
    void push(std::shared_ptr<ui::ViewController> screen);

    std::vector<fnd::Value> list_;
    std::vector<fnd::Value> functionList_;
    std::vector<fnd::Value> customList_;
    std::string type_;
    PagedWindow window_{kPageSize, 1};
    std::string customizeState_;
    std::string customizeUrl_;
    int hasSub_ = 0;
    std::unique_ptr<ServiceCall> calls_;
};
