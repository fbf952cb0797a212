#pragma once

#include "core/BaseViewController.h"
#include "core/ServiceCall.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Label;
}

// Everything the signed-in user keeps as a favourite, of every kind. Each appearance fetches
// everything loaded so far again in one request and replaces the list; the footer appends the
// next twenty. A row opens the detail screen of its kind. Main thread only.
class CollectMessageViewController : public BaseViewController {
public:
    static constexpr const char* kEmptyText = "暂无收藏信息";

    // What a favourite is, which of its records the row shows and where a tap leads: a
    // favourite with a job record is a job; otherwise its `collectType` decides.
    struct Favourite {
        enum class Kind { Job, CareerTalk, JobFair, Article, Travel };
        Kind kind = Kind::Job;
        bool hasRecord = false; // without its record the row shows empty lines and opens nothing
        std::string firstLine;
        std::string secondLine;
        std::string id;
    };
    static Favourite favouriteOf(const fnd::Value& entry);
    // The detail screen of the favourite; nothing without its record.
    static std::shared_ptr<ui::ViewController> detailScreenOf(const Favourite& favourite);

    static std::shared_ptr<CollectMessageViewController> create();

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
    // Fetches from 0 to the current end again.
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // Lets the footer go: pulls load nothing more.
    void didReceiveMemoryWarning() override;

    // The footer's pull: the next twenty.
    void BdhDtmIShZYWTJbd() override;
    void doneWithView(ui::RefreshView& view) override;

    const std::vector<fnd::Value>& userCollectList() const { return userCollectList_; }
    const fnd::Value& searchParams() const { return searchParams_; }
    // The first index of the last page a pull brought; -1 once a pull brought nothing.
    int pageIndex() const { return pageIndex_; }
    const std::shared_ptr<ui::Label>& tips() const { return tips_; }

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void getServerData();
    void updateTable(std::vector<fnd::Value> list);
    void appendPage(int pageIndex, std::vector<fnd::Value> page);
    static void alertNetwork();

    fnd::Value searchParams_;
    int pageIndex_ = 0;
    fnd::Value collectData_;
    std::vector<fnd::Value> userCollectList_;
    std::shared_ptr<ui::Label> tips_;
    ServiceCall calls_;
};
