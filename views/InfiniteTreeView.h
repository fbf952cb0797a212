#pragma once

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/View.h"

#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class InfiniteTreeTableView;
class InfiniteTreeView;

// Where the rows of every level of a tree come from.
class PushTreeViewDataSource {
public:
    virtual ~PushTreeViewDataSource() = default;
    virtual int numberOfSectionsInLevel(long level) = 0;
    virtual int numberOfRowsInLevelSection(long level, int section) = 0;
    // Usually dequeued through the tree; the tree sets its width and decorates it.
    virtual std::shared_ptr<ui::TableViewCell> pushTreeViewLevelIndexPath(InfiniteTreeView& tree, long level,
        const ui::IndexPath& indexPath) = 0;
};

// Hears the taps of a tree and shapes its levels. The defaults are what a delegate that does
// not answer gets: no next level, no header view, headers 20 and rows 55 points high.
class PushTreeViewDelegate {
public:
    static constexpr double kDefaultHeaderHeight = 20;
    static constexpr double kDefaultRowHeight = 55;

    virtual ~PushTreeViewDelegate() = default;
    // Before a table is (re)loaded for `level`: `currentLevel` is the tapped level (a push) or
    // the deepest level before a back; `indexPath` the tapped row, nothing for a back. The
    // receiver prepares that level's data.
    virtual void pushTreeViewWillReloadAtLevelCurrentLevelLevelIndexPath(InfiniteTreeView& tree, long currentLevel,
        long level, const std::optional<ui::IndexPath>& indexPath) = 0;
    // First thing on every tap.
    virtual void pushTreeViewDidSelectedLevelIndexPath(InfiniteTreeView&, long /*level*/, const ui::IndexPath&) { }
    // True pushes a next level for the row.
    virtual bool pushTreeViewHasNextLevelCurrentLevelIndexPath(InfiniteTreeView&, long /*level*/, const ui::IndexPath&)
    {
        return false;
    }
    virtual std::shared_ptr<ui::View> pushTreeViewLevelViewForHeaderInSection(InfiniteTreeView&, long /*level*/,
        int /*section*/)
    {
        return nullptr;
    }
    virtual double pushTreeViewLevelHeightForHeaderInSection(InfiniteTreeView&, long /*level*/, int /*section*/)
    {
        return kDefaultHeaderHeight;
    }
    virtual double pushTreeViewLevelHeightForRowAtIndexPath(InfiniteTreeView&, long /*level*/, const ui::IndexPath&)
    {
        return kDefaultRowHeight;
    }
};

// A drill-down list: level 0 fills the view; a row with a next level slides a 220-point table
// for that level in from the right to x = 100, the parent level staying on the left, with a
// 1-point divider between them. The tree shows only the tables it was made with (three from
// loadFromXib), reusing them as levels come and go. Data source and delegate are held
// weakly. Main thread only.
class InfiniteTreeView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr double kDividerX = 100;
    static constexpr double kChildTableWidth = 220;
    static constexpr double kOffscreenX = 320;
    static constexpr double kAnimationDuration = 0.3;
    static constexpr long kNoLevel = std::numeric_limits<long>::max();

    // The packaged tree: three level tables filling a 320 × 480 view, ready for two levels
    // at rest and a third during a push.
    static std::shared_ptr<InfiniteTreeView> loadFromXib();
    // A tree over the level tables already among its subviews; none are made.
    static std::shared_ptr<InfiniteTreeView> create(const gfx::Rect& frame);
    explicit InfiniteTreeView(const gfx::Rect& frame = {});
    ~InfiniteTreeView() override;

    std::shared_ptr<PushTreeViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<PushTreeViewDataSource> dataSource) { dataSource_ = std::move(dataSource); }
    std::shared_ptr<PushTreeViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PushTreeViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // The deepest level shown.
    long level() const { return level_; }
    void setLevel(long level) { level_ = level; }
    bool isAnimating() const { return animating_; }
    long currentReloadDataLevel() const { return currentReloadDataLevel_; }
    // The remembered selection of a level.
    std::optional<ui::IndexPath> selectedIndexPathAtLevel(long level) const;

    // Every live table back to its top, reloaded.
    void reloadData();
    // Pops one level; ignored while a level change animates and at level 0.
    void back();

    // Forwarded to the table that is asking for a cell, else to the table of
    // currentReloadDataLevel; nothing when there is none.
    std::shared_ptr<ui::TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    void deselectRowAtIndexPathAnimated(const ui::IndexPath& indexPath, bool animated);
    int numberOfRowsInSection(int section);
    template <typename Cell>
    void registerClassForCellReuseIdentifierLevel(const std::string& identifier, long level)
    {
        if (auto table = tableViewOfLevel(level))
            registerCell(*table, identifier, [](const std::string& reuseIdentifier) -> std::shared_ptr<ui::TableViewCell> {
                return std::make_shared<Cell>(ui::TableViewCellStyle::Default, reuseIdentifier);
            });
    }
    // A tap on the row of the table of currentReloadDataLevel, as a person's; `animated`
    // decides whether a push it causes slides.
    void selectedAtLevelIndexPathAnimated(long level, const ui::IndexPath& indexPath, bool animated);

    // For tools and tests: the live tables, the spares and the divider.
    std::vector<std::shared_ptr<InfiniteTreeTableView>> liveTables() const;
    std::shared_ptr<InfiniteTreeTableView> tableViewOfLevel(long level);
    std::size_t spareCount() const { return recyleTableViews_.size(); }
    const std::shared_ptr<ui::View>& lineView() const { return lineView_; }

    void layoutSubviews() override;
    std::string className() const override { return "InfiniteTreeView"; }

    // ui::TableViewDataSource and ui::TableViewDelegate, for the level tables.
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
        const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    static void registerCell(InfiniteTreeTableView& table, const std::string& identifier,
        ui::TableView::CellFactory factory);
    static std::string levelKey(long level);
    static long levelOf(const ui::TableView& tableView);

    // What the interface file's loading does: the divider and the tables.
    void awakeFromNib();
    void collectTables();
    void adopt(InfiniteTreeTableView& table);
    std::shared_ptr<InfiniteTreeTableView> takeSpare();
    void makeLive(const std::shared_ptr<InfiniteTreeTableView>& table);
    void makeSpare(const std::shared_ptr<InfiniteTreeTableView>& table);
    void tap(long level, const ui::IndexPath& indexPath);
    // False when no table could be found for the level.
    bool growTo(long level, bool addOnTop, bool resetFrame);
    void push(const std::shared_ptr<InfiniteTreeTableView>& table, long level);
    void recycleAfterPush();
    void recycleAfterPop();
    void updateDivider();

    std::weak_ptr<PushTreeViewDataSource> dataSource_;
    std::weak_ptr<PushTreeViewDelegate> delegate_;
    long level_ = 0;
    bool animating_ = false;
    bool animated_ = true;
    long selectedLevel_ = kNoLevel;
    std::optional<ui::IndexPath> selectedIndexPath_;
    long currentReloadDataLevel_ = 0;
    // In the order they became live or spare.
    std::vector<std::shared_ptr<InfiniteTreeTableView>> tableViews_;
    std::vector<std::shared_ptr<InfiniteTreeTableView>> recyleTableViews_;
    std::shared_ptr<ui::View> lineView_;
    std::map<std::string, ui::IndexPath> selectedLevelIndexDic_;
    // The table whose cell the data source is making now.
    InfiniteTreeTableView* askingTable_ = nullptr;
    ui::IndexPath askingPath_;
};
