/*
 * Checks a collection view and its flow layout: where items are placed, which item a tap selects,
 * and how cells are reused while scrolling. The fixture puts a two-column collection of twelve
 * items in the window and lays it out, so each test starts with cells on the screen. CountedSource
 * supplies the cells and records the choices, and CountedCell counts how many cells were made and
 * how often one was handed out again. Expected positions follow from the sizes and insets set in
 * SetUp(), so a change there shifts the numbers in the tests.
 */
#include "UiTest.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/Driver.h"
#include "tests/support/TestSupport.h"

#include <set>

namespace {

// A cell that counts how often it was made and handed out again.
class CountedCell : public ui::CollectionViewCell {
public:
    explicit CountedCell(std::optional<std::string> identifier)
        : ui::CollectionViewCell(std::move(identifier))
    {
        ++made;
    }
    void prepareForReuse() override
    {
        ui::CollectionViewCell::prepareForReuse();
        ++reused;
    }
    // Shared by every cell in the process, so SetUp() sets both counters back before the first
    // layout makes any cells.
    static inline int made = 0;
    static inline int reused = 0;
};

class CountedSource : public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
public:
    int collectionViewNumberOfItemsInSection(ui::CollectionView&, int) override { return items; }
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                 const ui::IndexPath& path) override
    {
        auto cell = view.dequeueReusableCell("Cell", path);
        // Written at every hand-out, since one cell may serve several items in turn. The scrolling
        // test reads the tag to learn which item a cell shows.
        cell->setTag(path.row);
        return cell;
    }
    bool collectionViewShouldSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override
    {
        return selectable;
    }
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& path) override
    {
        chosen.push_back(path.row);
    }
    int items = 12;
    bool selectable = true;
    std::vector<int> chosen;
};

class CollectionViewTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        CountedCell::made = 0;
        CountedCell::reused = 0;
        layout = std::make_shared<ui::CollectionViewFlowLayout>();
        layout->setItemSize({145, 161});
        layout->setMinimumInteritemSpacing(0);
        layout->setMinimumLineSpacing(10);
        layout->setSectionInset({10, 10, 10, 10});
        collection = ui::CollectionView::create({0, 64, 320, 540}, layout);
        collection->registerCellClass<CountedCell>("Cell");
        collection->setDataSource(source);
        collection->setDelegate(source);
        window->addSubview(collection);
        // Cells are made during this layout, so the cell class and the data source have to be in
        // place by now.
        collection->layoutIfNeeded();
    }

    std::shared_ptr<CountedSource> source = std::make_shared<CountedSource>();
    std::shared_ptr<ui::CollectionViewFlowLayout> layout;
    std::shared_ptr<ui::CollectionView> collection;
};

TEST_F(CollectionViewTest, TwelveItemsOnThreeHundredTwentyPointsMakeTwoColumnsOfLinesTenApart)
{
    EXPECT_EQ(collection->numberOfItemsInSection(0), 12);
    EXPECT_EQ(collection->rectForItemAtIndexPath({0, 0}), gfx::Rect(10, 10, 145, 161));
    // The insets leave 300 points of width and two items take 290. The 10 left over become the
    // gap: 10 + 145 + 10 = 165.
    EXPECT_EQ(collection->rectForItemAtIndexPath({0, 1}), gfx::Rect(165, 10, 145, 161));
    EXPECT_EQ(collection->rectForItemAtIndexPath({0, 2}), gfx::Rect(10, 181, 145, 161));
    EXPECT_EQ(collection->rectForItemAtIndexPath({0, 11}), gfx::Rect(165, 865, 145, 161));
    // Six lines, five gaps and the insets above and below.
    EXPECT_EQ(collection->contentSize(), gfx::Size(320, 10 + 6 * 161 + 5 * 10 + 10));
    // Row 12 is one past the last item and gets an empty rectangle.
    EXPECT_EQ(collection->rectForItemAtIndexPath({0, 12}), gfx::Rect());
}

TEST_F(CollectionViewTest, FlowLayoutSpreadsLeftOverRoomAndCentresALoneItem)
{
    struct Case {
        double width;
        double itemWidth;
        std::vector<double> xs; // of the first line
    };
    // The insets leave 300 points in each case. Three items of 90 take 270, so each of the two
    // gaps gets 15, more than the minimum of 5: 10, 115, 220. A lone item of 200 has 50 on either
    // side and starts at 60.
    const Case cases[] = {
        {320, 90, {10, 115, 220}},  // three fit: the 30 left over goes between them
        {320, 200, {60}},           // one fits: centred
        {320, 300, {10}},           // exactly one
    };
    for (const Case& c : cases) {
        ui::CollectionViewFlowLayout flow;
        flow.setItemSize({c.itemWidth, 50});
        flow.setMinimumInteritemSpacing(5);
        flow.setSectionInset({0, 10, 0, 10});
        // One item more than the first line holds, so that the last one shows where the second
        // line starts.
        const auto geometry = flow.layout({static_cast<int>(c.xs.size()) + 1}, {c.width, 400});
        for (std::size_t i = 0; i < c.xs.size(); ++i)
            EXPECT_EQ(geometry.frames[0][i].x(), c.xs[i]) << c.itemWidth << " item " << i;
        EXPECT_EQ(geometry.frames[0][c.xs.size()].y(), 60) << "the next line, 10 below";
    }

    ui::CollectionViewFlowLayout sideways;
    sideways.setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    sideways.setItemSize({100, 100});
    sideways.setMinimumLineSpacing(20);
    const auto geometry = sideways.layout({5}, {320, 250});
    // Two items of 100 leave 50 of the 250 points of height, all of it placed between them, so the
    // second starts at 150. Five items need three columns, which makes the width 3 * 100 + 2 * 20
    // = 340.
    EXPECT_EQ(geometry.frames[0][1], gfx::Rect(0, 150, 100, 100)) << "two to a column, down the view";
    EXPECT_EQ(geometry.frames[0][2], gfx::Rect(120, 0, 100, 100));
    EXPECT_EQ(geometry.contentSize, gfx::Size(340, 250));
}

TEST_F(CollectionViewTest, ATapSelectsTheItemUnderItAndNothingBetweenItems)
{
    const gfx::Rect fourth = collection->rectForItemAtIndexPath({0, 3});
    // Taps are given in the window's coordinates and the collection starts 64 down, so 64 is added
    // to each height measured inside it.
    ui::Driver::tapAt({fourth.midX(), 64 + fourth.midY()});
    EXPECT_EQ(source->chosen, std::vector<int>{3});
    EXPECT_EQ(collection->indexPathsForSelectedItems(), (std::vector<ui::IndexPath>{ui::IndexPath{0, 3}}));
    EXPECT_TRUE(collection->cellForItemAtIndexPath({0, 3})->isSelected());

    // The gap between the columns and between the lines.
    ui::Driver::tapAt({160, 64 + 100});
    // Inside the collection this is y 176, between the first line's end at 171 and the second's
    // start at 181. The tap before it, at x 160, fell between the columns, which end at 155 and
    // start again at 165.
    ui::Driver::tapAt({80, 64 + 176});
    EXPECT_EQ(source->chosen, std::vector<int>{3});
    EXPECT_EQ(collection->indexPathForItemAtPoint({160, 100}), std::nullopt);
    EXPECT_EQ(collection->indexPathForItemAtPoint({80, 200}), (ui::IndexPath{0, 2}));

    // Another choice takes the selection; a refused one changes nothing.
    ui::Driver::tapAt({fourth.midX(), 64 + 20});
    EXPECT_EQ(collection->indexPathsForSelectedItems(), (std::vector<ui::IndexPath>{ui::IndexPath{0, 1}}));
    EXPECT_FALSE(collection->cellForItemAtIndexPath({0, 3})->isSelected());
    source->selectable = false;
    ui::Driver::tapAt({fourth.midX(), 64 + fourth.midY()});
    // The 1 came from the tap on the first line; the refused tap added no second 3.
    EXPECT_EQ(source->chosen, (std::vector<int>{3, 1}));
}

TEST_F(CollectionViewTest, OnlyItemsInViewHaveCellsAndCellsAreReusedAsItScrolls)
{
    // 540 points show the first three lines and the top of the fourth.
    std::set<int> shown;
    for (const auto& cell : collection->visibleCells())
        shown.insert(cell->tag());
    EXPECT_EQ(shown, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // The set above would hide two cells showing the same item; eight cells for eight items rule
    // that out.
    EXPECT_EQ(CountedCell::made, 8);

    collection->setContentOffset({0, collection->maximumContentOffset().y});
    collection->layoutIfNeeded();
    shown.clear();
    for (const auto& cell : collection->visibleCells())
        shown.insert(cell->tag());
    // The content is 1036 high, so the furthest offset is 1036 - 540 = 496. The third line ends at
    // 513 and still shows, which keeps items 4 and 5. Items 0 to 3 have left, and their four cells
    // now serve 8 to 11.
    EXPECT_EQ(shown, (std::set<int>{4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(CountedCell::made, 8) << "the cells that left were handed out again";
    EXPECT_EQ(CountedCell::reused, 4);
    EXPECT_EQ(collection->cellForItemAtIndexPath({0, 0}), nullptr);

    source->items = 3;
    collection->reloadData();
    EXPECT_EQ(collection->visibleCells().size(), 3u);
    // Three items make two lines, 352 points with the insets, which is less than the view's 540.
    // The old offset of 496 would show nothing, so it has to return to the top.
    EXPECT_LT(collection->contentOffset().y, 1.0) << "the content shrank";
}

} // namespace
