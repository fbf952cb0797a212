#pragma once

#include "platform/ui/CellPool.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ui {

class SwipeGestureRecognizer;
class TableViewDelegate;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };

// Rows in sections, asked of a data source and shaped by a delegate. Only the rows in view
// have cells; a cell that scrolls away goes into a queue by its reuse identifier, from which
// the data source dequeues it for another row. Counts and heights are asked when the data
// is (re)loaded, cells when rows come into view. A person's tap selects a row and tells the
// delegate; a swipe to the left over an editable row shows its delete button, whose tap asks
// the data source to commit the deletion. Plain tables keep a section's header in view while
// its rows scroll under it. Main thread only.
class TableView : public ScrollView {
public:
    using CellFactory = CellPool<TableViewCell>::Factory;

    static constexpr double defaultRowHeight = 44;

    static std::shared_ptr<TableView> create(const gfx::Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    explicit TableView(const gfx::Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    TableViewStyle style() const { return style_; }

    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDelegate> delegate() const { return tableDelegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    // Points; used where the delegate gives no height.
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double height);
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double height);
    // The heights the delegate's defaults give.
    double automaticHeaderHeight(int section);
    double automaticFooterHeight(int section);

    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style);
    const gfx::Color& separatorColor() const { return separatorColor_; }
    void setSeparatorColor(gfx::Color color);
    // Left and right insets of the lines between rows.
    const gfx::EdgeInsets& separatorInset() const { return separatorInset_; }
    void setSeparatorInset(gfx::EdgeInsets insets);

    // Above the first section and below the last, as wide as the table. A plain table with no
    // footer view draws empty rows below its last row.
    const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> view);
    // Behind everything, fixed to the table's bounds.
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);

    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }
    // While editing, swipes do not offer to delete.
    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated = false);

    // Forgets every cell and asks the data source again: counts and heights now, cells as
    // they come into view. Clears the selection.
    void reloadData();
    void reloadSections(const std::set<int>& sections, TableViewRowAnimation animation = TableViewRowAnimation::None);
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation = TableViewRowAnimation::None);
    // The data source has already changed its rows; the cells of other rows are kept and move.
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation = TableViewRowAnimation::None);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation = TableViewRowAnimation::None);
    void insertSections(const std::set<int>& sections, TableViewRowAnimation animation = TableViewRowAnimation::None);
    void deleteSections(const std::set<int>& sections, TableViewRowAnimation animation = TableViewRowAnimation::None);
    // Changes between the two apply together at endUpdates.
    void beginUpdates();
    void endUpdates();

    // As last loaded from the data source.
    int numberOfSections();
    int numberOfRowsInSection(int section);

    // Cells in view only; nothing for a row out of view.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& path);
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    // Content coordinates.
    std::optional<IndexPath> indexPathForRowAtPoint(gfx::Point point);
    std::vector<IndexPath> indexPathsForVisibleRows();
    // Top to bottom.
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::shared_ptr<View> headerViewForSection(int section);
    gfx::Rect rectForRowAtIndexPath(const IndexPath& path);
    gfx::Rect rectForSection(int section);
    gfx::Rect rectForHeaderInSection(int section);
    gfx::Rect rectForFooterInSection(int section);

    // From code: the delegate is not told.
    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const;
    void selectRowAtIndexPath(const std::optional<IndexPath>& path, bool animated,
        TableViewScrollPosition position = TableViewScrollPosition::None);
    void deselectRowAtIndexPath(const IndexPath& path, bool animated);
    void scrollToRowAtIndexPath(const IndexPath& path, TableViewScrollPosition position, bool animated);

    // Cell reuse. A factory (or a cell class) registered under an identifier makes a cell
    // when the queue has none.
    void registerCellFactory(const std::string& identifier, CellFactory factory);
    template <typename Cell>
    void registerCellClass(const std::string& identifier)
    {
        registerCellFactory(identifier, [](const std::string& reuseIdentifier) {
            return std::make_shared<Cell>(TableViewCellStyle::Default, reuseIdentifier);
        });
    }
    // A queued cell, or nothing.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);
    // A queued cell, else a new one from the registered factory; nothing when neither exists.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier, const IndexPath& path);

    // The row whose delete button shows.
    const std::optional<IndexPath>& indexPathShowingDeleteConfirmation() const { return confirming_; }

    void layoutSubviews() override;
    void didMoveToSuperview() override;
    void drawRect(gfx::Painter& painter, const gfx::Rect& rect) override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;

protected:
    void contentOffsetDidChange() override;

private:
    friend class TableViewCell;

    struct Section {
        double top = 0;
        double headerHeight = 0;
        double footerHeight = 0;
        // Top of each row, from the section's first row; one more entry for the end.
        std::vector<double> rowTops;
        double rowsHeight() const { return rowTops.empty() ? 0 : rowTops.back(); }
        int rows() const { return rowTops.empty() ? 0 : static_cast<int>(rowTops.size()) - 1; }
    };

    void loadGeometry();
    void ensureLoaded();
    void tile();
    void placeHeadersAndFooters(const gfx::Rect& visible);
    void configure(TableViewCell& cell, const IndexPath& path);
    void enqueue(const std::shared_ptr<TableViewCell>& cell);
    bool isValid(const IndexPath& path) const;
    void remapRows(const std::function<std::optional<IndexPath>(const IndexPath&)>& map);
    void applyChanges();
    void cellTouchBegan(TableViewCell& cell);
    void cellTouchEnded(TableViewCell& cell, bool inside);
    void selectFromTap(const IndexPath& path);
    void handleSwipe(bool left);
    void commitDelete(const IndexPath& path);
    void closeDeleteConfirmation();

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> tableDelegate_;
    double rowHeight_ = defaultRowHeight;
    double sectionHeaderHeight_;
    double sectionFooterHeight_;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    gfx::Color separatorColor_ = gfx::Color::fromRgb255(200, 199, 204);
    gfx::EdgeInsets separatorInset_{0, 15, 0, 0};
    std::shared_ptr<View> tableHeaderView_;
    std::shared_ptr<View> tableFooterView_;
    std::shared_ptr<View> backgroundView_;
    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
    bool editing_ = false;

    bool needsReload_ = true;
    bool tiling_ = false;
    int updateDepth_ = 0;
    bool updatesPending_ = false;
    std::vector<Section> sections_;
    CellPool<TableViewCell> cells_;
    std::map<int, std::shared_ptr<View>> headers_;
    std::map<int, std::shared_ptr<View>> footers_;
    std::optional<IndexPath> confirming_;
    std::shared_ptr<SwipeGestureRecognizer> swipeLeft_;
    std::shared_ptr<SwipeGestureRecognizer> swipeRight_;
};

} // namespace ui
