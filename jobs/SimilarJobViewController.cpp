/*
 * Asks the server for groups of similar jobs and draws each as a table row with a name and an
 * approximate result count. viewDidLoad prepares the bar and the list, then requests the first
 * page; the row methods read the inherited rows_. A tap looks up the same entry by row index and
 * pushes a search screen filled from it. jobDetail_ is read both when a request is built and on a
 * tap, so it must be set before the view loads to count in the first request.
 */
#include "jobs/SimilarJobViewController.h"

#include "jobs/PostingContent.h"
#include "model/JobDetails.h"
#include "platform/graphics/Font.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "search/EntPicSearchViewController.h"
#include "views/CellLabel.h"

namespace {

constexpr const char* kSimilarJobMethod = "/job/similar";
constexpr const char* kSimilarCellIdentifier = "SimilarJobGroupCell";
constexpr int kNameTag = 7301;
constexpr int kCountTag = 7302;

} // namespace

std::shared_ptr<SimilarJobViewController> SimilarJobViewController::initWithKey(std::string key)
{
    return std::make_shared<SimilarJobViewController>(std::move(key));
}

SimilarJobViewController::SimilarJobViewController(std::string key)
    : jobKey_(std::move(key))
{
}

SimilarJobViewController::~SimilarJobViewController() = default;

void SimilarJobViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("相似职位"));
    auto back = ui::BarButtonItem::create(std::string(), ui::BarButtonItemStyle::Plain);
    back->setTitleTextAttributes({ gfx::Color::black(), gfx::Font::helvetica(16) }, ui::ControlState::Normal);
    navigationItem().setBackBarButtonItem(back);
    initList();
    table()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    BdhDtmIShZYWTJbd();
}

void SimilarJobViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void SimilarJobViewController::BdhDtmIShZYWTJbd()
{
    // Built anew for each request. Without a posting the id goes out as empty text and jobKey_
    // alone says what to match. The filters below the key are fixed: workMode is 5 and the others
    // are sent empty rather than left out.
    const fnd::Value parameters {
        { "outJobId", jobDetail_ ? PostingContent::text(jobDetail_->jobId()) : "" },
        { "key", jobKey_ },
        { "workMode", "5" },
        { "cityCode", "" },
        { "industryCode", "" },
        { "entTypeCode", "" },
        { "updateTime", "" },
    };
    askNextPage(kSimilarJobMethod, parameters, "jobgroups");
}

double SimilarJobViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> SimilarJobViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    auto cell = tableView.dequeueReusableCell(kSimilarCellIdentifier);
    // The labels are added only to a new cell, because a reused one already carries its pair and
    // would otherwise gain another at each reuse.
    if (!cell) {
        cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, std::string(kSimilarCellIdentifier));
        const double width = tableView.bounds().width();
        // The widths come from the table at creation. For a table 375 wide the name spans 15 to
        // 260 and the count 265 to 365, which leaves a gap of 5 between them and 10 at the right
        // edge.
        addCellLabel(*cell->contentView(), { 15, 0, width - 130, kRowHeight }, 14, gfx::Color::black())->setTag(kNameTag);
        addCellLabel(*cell->contentView(), { width - 110, 0, 100, kRowHeight }, 14, gfx::Color::lightGray(),
                     gfx::TextAlignment::Right)
            ->setTag(kCountTag);
    }
    const auto index = static_cast<std::size_t>(indexPath.row);
    // A row past the end gives an empty object, so the cell is still returned, with no name and no
    // number. A negative row becomes a huge index in the cast and ends up here too.
    const fnd::Value group = index < rows_.size() ? rows_[index] : fnd::Value::object();
    const auto* name = fnd::member(group, "name");
    const auto* count = fnd::member(group, "count");
    // Both texts are written on each call, even when the member is absent, since a reused cell
    // still shows its former row.
    if (auto label = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(kNameTag)))
        label->setText(name ? PostingContent::text(*name) : "");
    if (auto label = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(kCountTag)))
        label->setText("约" + (count ? PostingContent::text(*count) : std::string()) + "结果");
    return cell;
}

void SimilarJobViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                const ui::IndexPath& indexPath)
{
    // Done before the checks below, so the highlight clears even when no screen opens.
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto index = static_cast<std::size_t>(indexPath.row);
    auto navigation = navigationController();
    if (index >= rows_.size() || !navigation)
        return;
    const auto* name = fnd::member(rows_[index], "name");
    auto search = EntPicSearchViewController::initWithKeyWord("");
    // The group's name travels as the job name condition, while the keyword stays empty.
    search->setJobNames(name ? PostingContent::text(*name) : "");
    search->setIsRestCondition(true);
    // This may be null, as the list can be opened with a name alone.
    search->setJobDetail(jobDetail_);
    search->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(search, true);
}
