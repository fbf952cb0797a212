#pragma once

#include "platform/foundation/Value.h"
#include "resume/ResumeEntryRows.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class TableView;
}

// A section list of the resume: an add row, then one row per entry of its cache, two lines
// each, rebuilt with a table reload every time the screen has come into view. Subclasses give
// the add row, the lines of an entry and what a tap opens. Makes no service call. Main thread
// only.
class ResumeEntryListScreen : public ui::ViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "cellIdentifier";
    static constexpr int kFirstLineTag = 1;
    static constexpr int kSecondLineTag = 2;
    static constexpr int kLineTag = 3;
    static constexpr int kArrowTag = 4;
    static constexpr int kAddIconTag = 5;
    static constexpr double kAddRowHeight = 44;
    static constexpr double kEntryRowHeight = 60;

    // The two lines of an entry's row.
    struct Lines {
        std::string first;
        std::string second;
    };

    // The add record {"title"}, then the cached entries in order.
    const ResumeEntryRows& entryList() const { return entryList_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    // Rebuilds the rows from the cache and reloads the table.
    void reload();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
        const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    // `addTitle` heads the list; its text is `addTextWidth` wide.
    ResumeEntryListScreen(std::string addTitle, double addTextWidth);

    virtual std::shared_ptr<const fnd::Value> cachedEntries() const = 0;
    virtual Lines linesOf(const fnd::Value& entry) const = 0;
    // Row 0 adds; row n changes entryList()[n].
    virtual void didSelectRow(int row) = 0;
    // Takes the cached entries as the rows after the add row.
    void readCachedEntries();
    void pushHidingTabBar(std::shared_ptr<ui::ViewController> screen);
    static std::string member(const fnd::Value& record, const char* key);

private:
    std::string addTitle_;
    double addTextWidth_;
    ResumeEntryRows entryList_;
    std::shared_ptr<ui::TableView> tableView_;
};
