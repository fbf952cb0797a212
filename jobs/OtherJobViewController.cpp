/*
 * Lists a company's other jobs page by page and opens the one that is tapped. Loading the view
 * builds the title from the company name, prepares the inherited list and asks for the first page;
 * the inherited paging adds to rows_, which the table callbacks read by row index. A tap takes the
 * id and type out of the stored row and hands them to a new posting screen. The company name has
 * to be set before the view loads, since the title is composed just once.
 */
#include "jobs/OtherJobViewController.h"

#include "jobs/PartTimeViewController.h"
#include "jobs/PostingContent.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/graphics/Font.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "search/EntJobViewCell.h"

namespace {

constexpr const char* kOtherJobMethod = "/ent/hotJobList";
constexpr double kTitleWidth = 200;

std::string postingMemberText(const fnd::Value& item, std::string_view key)
{
    const auto* value = fnd::member(item, key);
    return value ? PostingContent::text(*value) : std::string();
}

// A missing or null member gives 0, so a row without the number still opens its posting. The
// service's number is narrowed to int for setTypeID().
int postingMemberInt(const fnd::Value& item, std::string_view key)
{
    const auto* value = fnd::member(item, key);
    return value && !value->is_null() ? static_cast<int>(fnd::intValue(*value)) : 0;
}

} // namespace

std::shared_ptr<OtherJobViewController> OtherJobViewController::initEntIdWithOutJobId(std::string entId,
                                                                                      std::string outJobId)
{
    return std::make_shared<OtherJobViewController>(std::move(entId), std::move(outJobId));
}

OtherJobViewController::OtherJobViewController(std::string entId, std::string outJobId)
    : entId_(std::move(entId))
    , outJobId_(std::move(outJobId))
{
}

OtherJobViewController::~OtherJobViewController() = default;

void OtherJobViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle("其它职位（" + entName_ + "）");
    initList();
    // Comes after initList(), so the list is set up by the time the first reply can arrive.
    BdhDtmIShZYWTJbd();
}

void OtherJobViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    auto navigation = navigationController();
    if (!navigation)
        return;
    navigation->setNavigationBarHidden(false, animated);
    // A company's name is often long: the title stays between the bar's buttons and is cut at
    // its end rather than drawn over the back button.
    const auto& attributes = navigation->navigationBar()->titleTextAttributes();
    // A fresh label is made on each appearance. It takes the bar's own font and colour where the
    // bar has them, and bold 17 points in black where it does not.
    auto title = ui::Label::create({ 0, 0, kTitleWidth, ui::NavigationBar::barHeight });
    title->setText(this->title().value_or(""));
    title->setFont(attributes.font.value_or(gfx::Font::boldSystemFont(17)));
    title->setTextColor(attributes.color.value_or(gfx::Color::black()));
    title->setTextAlignment(gfx::TextAlignment::Center);
    title->setLineBreakMode(gfx::LineBreakMode::TruncateTail);
    navigationItem().setTitleView(title);
}

void OtherJobViewController::BdhDtmIShZYWTJbd()
{
    askNextPage(kOtherJobMethod, { { "entId", entId_ }, { "outJobId", outJobId_ } }, "jobs");
}

double OtherJobViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return EntJobViewCell::kRowHeight;
}

std::shared_ptr<ui::TableViewCell> OtherJobViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<EntJobViewCell>(tableView.dequeueReusableCell(kCellIdentifier));
    if (!cell)
        cell = EntJobViewCell::create(std::string(kCellIdentifier));
    // A negative row turns into a huge unsigned number here, so the one comparison below drops
    // rows outside the list at both ends.
    const auto index = static_cast<std::size_t>(indexPath.row);
    if (index >= rows_.size())
        return cell;
    cell->fillCompanyJob(rows_[index]);
    return cell;
}

void OtherJobViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto index = static_cast<std::size_t>(indexPath.row);
    auto navigation = navigationController();
    if (index >= rows_.size() || !navigation)
        return;
    auto posting = PartTimeViewController::create();
    // Both values are set before the push, because the posting screen asks for its job by this id
    // as it appears.
    posting->setJobID(postingMemberText(rows_[index], "jobId"));
    posting->setTypeID(postingMemberInt(rows_[index], "jobType"));
    posting->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(posting, true);
}
