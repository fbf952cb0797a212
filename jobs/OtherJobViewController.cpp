#include "jobs/OtherJobViewController.h"

#include "core/Common.h"
#include "core/ServiceCall.h"
#include "jobs/ListPageReply.h"
#include "jobs/PartTimeViewController.h"
#include "jobs/PostingContent.h"
#include "platform/foundation/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/graphics/Font.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshView.h"
#include "platform/ui/TableView.h"
#include "search/EntJobViewCell.h"
#include "service/RequestCall.h"

namespace {

constexpr const char* kOtherJobMethod = "/ent/hotJobList";
constexpr double kTitleWidth = 200;

std::string postingMemberText(const fnd::Value& item, std::string_view key)
{
    const auto* value = fnd::member(item, key);
    return value ? PostingContent::text(*value) : std::string();
}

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
    , calls_(std::make_unique<ServiceCall>())
{
}

OtherJobViewController::~OtherJobViewController() = default;

void OtherJobViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle("其它职位（" + entName_ + "）");
    initTableView();
    const double top = fnd::Device::current().systemVersionNumber() >= 7 ? 64 : 0;
    const auto bounds = view()->bounds();
    table()->setFrame({ 0, top, bounds.width(), bounds.height() - top });
    table()->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
    addFooter();
    footer()->setHidden(true);
    initProgress();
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
    auto title = ui::Label::create({ 0, 0, kTitleWidth, ui::NavigationBar::barHeight });
    title->setText(this->title().value_or(""));
    title->setFont(attributes.font.value_or(gfx::Font::boldSystemFont(17)));
    title->setTextColor(attributes.color.value_or(gfx::Color::black()));
    title->setTextAlignment(gfx::TextAlignment::Center);
    title->setLineBreakMode(gfx::LineBreakMode::TruncateTail);
    navigationItem().setTitleView(title);
}

void OtherJobViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    if (isMovingFromParentViewController()) {
        calls_->cancelAll();
        window_.reset();
    }
}

void OtherJobViewController::BdhDtmIShZYWTJbd()
{
    const auto asked = window_.next();
    const auto ticket = window_.begin();
    if (!ticket)
        return;
    const fnd::Value parameters {
        { "entId", entId_ },
        { "outJobId", outJobId_ },
        { "beginIndex", std::to_string(asked.begin) },
        { "endIndex", std::to_string(asked.end) },
    };
    calls_->start(
        *this, "page", [parameters] { return RequestCall::send(kOtherJobMethod, parameters); },
        [ticket = *ticket](OtherJobViewController& screen, RequestCall::Outcome outcome) {
            ListPageReply::apply(screen, screen.window_, ticket, outcome, "jobs", screen.jobs_);
        });
}

int OtherJobViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(jobs_.size());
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
    const auto index = static_cast<std::size_t>(indexPath.row);
    if (index >= jobs_.size())
        return cell;
    cell->fillCompanyJob(jobs_[index]);
    return cell;
}

void OtherJobViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto index = static_cast<std::size_t>(indexPath.row);
    auto navigation = navigationController();
    if (index >= jobs_.size() || !navigation)
        return;
    auto posting = PartTimeViewController::create();
    posting->setJobID(postingMemberText(jobs_[index], "jobId"));
    posting->setTypeID(postingMemberInt(jobs_[index], "jobType"));
    posting->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(posting, true);
}
