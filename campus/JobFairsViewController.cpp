/*
 * Runs a paged search over job fairs and fills a table with the hits, filtered by a keyword field
 * and a city button. The filters and the index range share searchParams_, and each load sends a
 * copy of it. getServerData() and BdhDtmIShZYWTJbd() take a ticket from window_ and pass it with
 * the reply to applyPage(), which changes the list only if the window accepts that ticket.
 * viewDidLoad() has to set the city before initControls(), because initControls() ends by starting
 * the first search.
 */
#include "campus/JobFairsViewController.h"

#include "campus/JobFairDetailViewController.h"
#include "core/Common.h"
#include "core/CommonBackBtn.h"
#include "core/UserDataManager.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Font.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "search/CityPageViewController.h"
#include "service/JobFairRequest.h"
#include "service/RequestCall.h"
#include "views/CommonSelectBtn.h"

namespace {

constexpr const char* kJobFairsSearchKind = "search";

// A missing member and a null one both give an empty string, so labels and search parameters can
// be filled without checking the record first.
std::string jobFairsText(const fnd::Value& record, std::string_view key)
{
    const fnd::Value* value = fnd::member(record, key);
    return value && !value->is_null() ? fnd::stringValue(*value) : std::string();
}

std::shared_ptr<ui::Label> jobFairsRowLabel(ui::View& parent, const gfx::Rect& frame, int tag, gfx::Font font,
                                            gfx::Color colour)
{
    auto label = ui::Label::create(frame);
    label->setTag(tag);
    label->setFont(std::move(font));
    label->setTextColor(colour);
    label->setBackgroundColor(gfx::Color::clear());
    parent.addSubview(label);
    return label;
}

// Builds a cell without texts; tableViewCellForRowAtIndexPath() finds the labels by tag and fills
// them. The height of 58 has to match tableViewHeightForRowAtIndexPath(), and the separator takes
// its last point, y 57, since initControls() makes the table's own separators clear.
std::shared_ptr<ui::TableViewCell> makeRecruitListCell(const std::string& reuseIdentifier)
{
    auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, reuseIdentifier);
    cell->setFrame({ 0, 0, 320, 58 });
    auto& content = *cell->contentView();
    content.setFrame(cell->bounds());
    const auto dark = gfx::Color::fromRgb255(85, 85, 85);
    jobFairsRowLabel(content, { 10, 12, 240, 16 }, JobFairsViewController::kNameTag, gfx::Font::helvetica(15), dark);
    jobFairsRowLabel(content, { 10, 35, 240, 16 }, JobFairsViewController::kTimeTag, gfx::Font::helvetica(10),
                     gfx::Color::gray());
    jobFairsRowLabel(content, { 250, 12, 240, 16 }, JobFairsViewController::kUniversityTag, gfx::Font::helvetica(10),
                     dark);
    auto line = ui::View::create({ 6, 57, cell->bounds().width(), 1 });
    line->setBackgroundColor(gfx::Color::fromRgb255(235, 235, 235));
    content.addSubview(line);
    auto selected = ui::View::create(cell->bounds());
    selected->setTag(JobFairsViewController::kSelectedTag);
    selected->setBackgroundColor(gfx::Color::fromRgb255(0, 157, 246));
    cell->setSelectedBackgroundView(selected);
    return cell;
}

} // namespace

std::shared_ptr<JobFairsViewController> JobFairsViewController::create()
{
    return std::make_shared<JobFairsViewController>();
}

// startDate is not written again in this class, so it goes out empty with each search; the other
// four keys are rewritten as the user searches and pages.
JobFairsViewController::JobFairsViewController()
    : searchParams_({ { "keyWord", "" }, { "cityCode", "" }, { "startDate", "" }, { "beginIndex", "1" }, { "endIndex", "20" } })
{
}

void JobFairsViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
    setTitle(std::string("招聘会"));
    initNavBar();
    setBackBtmTitle("首页");
    setCityButton(UserDataManager::sharedUserDataManager()->selectCityData());
    initControls();
}

// Sets the button and the city filter in one step, so the name shown and the code searched agree.
// It starts no search; the caller does. sharedBase() needs a screen already owned by a shared_ptr,
// which rules out a call from the constructor.
void JobFairsViewController::setCityButton(const fnd::Value& city)
{
    const std::string name = jobFairsText(city, "cityName");
    auto button = CommonSelectBtn::initWithFrame({ 0, 0, 40, 44 });
    button->setRightTitle(name);
    std::weak_ptr<JobFairsViewController> weakSelf = std::static_pointer_cast<JobFairsViewController>(sharedBase());
    button->addAction(
        [weakSelf](ui::Control&) {
            if (auto self = weakSelf.lock())
                self->selectCityButtonEvent();
        },
        ui::ControlEvent::TouchUpInside);
    setRightBtn(button);
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::createWithCustomView(button));
    // The whole-country entry is recognised by its name and searches with an empty code, whatever
    // code its record holds. Another city sends the code of its record, or an empty string if
    // there is none.
    searchParams_["cityCode"] = name == "全国" ? std::string() : jobFairsText(city, "cityCode");
}

void JobFairsViewController::initControls()
{
    const bool seven = fnd::Device::current().systemVersionNumber() >= 7;
    const double width = ui::Screen::main().bounds().width();
    const double height = ui::Screen::main().bounds().height();
    std::weak_ptr<JobFairsViewController> weakSelf = std::static_pointer_cast<JobFairsViewController>(sharedBase());

    // From system version 7 on, the y positions are 64 points larger: 68 instead of 4 for the
    // field, 76 instead of 12 for the button and 120 instead of 56 for the table.
    keyField_ = ui::TextField::create({ 5, seven ? 68.0 : 4.0, 310, 40 });
    keyField_->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    keyField_->setBackgroundColor(gfx::Color::white());
    keyField_->setFont(gfx::Font::helvetica(15));
    keyField_->setPlaceholder("输入学校名称");
    keyField_->setTextAlignment(gfx::TextAlignment::Left);
    keyField_->setReturnKeyType(ui::ReturnKeyType::Done);
    keyField_->setKeyboardType(ui::KeyboardType::Default);
    keyField_->setTag(kFieldTag);
    keyField_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(weakSelf.lock()));
    view()->addSubview(keyField_);

    auto search = ui::Button::create(ui::ButtonType::Custom,
                                     seven ? gfx::Rect { width - 30, 76, 25, 25 } : gfx::Rect { width - 30, 12, 24, 24 });
    search->setImage(Common::packagePicture("search_btnicon"), ui::ControlState::Normal);
    search->setImage(Common::packagePicture("search_btnicon"), ui::ControlState::Highlighted);
    search->addAction(
        [weakSelf](ui::Control&) {
            if (auto self = weakSelf.lock())
                self->searchBtnEvent();
        },
        ui::ControlEvent::TouchUpInside);
    view()->addSubview(search);

    initTableView();
    table()->setFrame(seven ? gfx::Rect { 0, 120, 320, height - 64 - 55 }
                            : gfx::Rect { 0, 56, 320, view()->bounds().height() - 100 });
    table()->setSeparatorColor(gfx::Color::clear());
    table()->setBackgroundColor(gfx::Color::white());
    table()->registerCellFactory(kReuseIdentifier, makeRecruitListCell);
    addFooter();
    view()->bringSubviewToFront(search.get());

    tips_ = ui::Label::create({ 0, 0, 145, 100 });
    tips_->setText("没有搜到招聘会~");
    tips_->setFont(gfx::Font::helvetica(15));
    tips_->setTextColor(gfx::Color::gray());
    tips_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    tips_->setNumberOfLines(0);
    tips_->setTextAlignment(gfx::TextAlignment::Center);
    tips_->setBackgroundColor(gfx::Color::clear());
    // Measured once text and font are set, as both decide the size. The x keeps the label centred
    // on 160, the middle of a 320-point width: a label 120 wide starts at 100.
    const auto size = tips_->sizeThatFits({ 145, 100 });
    tips_->setFrame({ 160 - size.width / 2, view()->bounds().height() / 2 - 80, size.width, size.height });
    tips_->setHidden(true);
    view()->addSubview(tips_);

    initProgress();
    getServerData();
}

void JobFairsViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void JobFairsViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    isSelecting_ = false;
}

// Starts over with the keyword and city now in searchParams_. The reset comes before begin(), so
// the ticket belongs to the new search and applyPage() can turn away the reply to an earlier one.
// The literal 1 and 20 have to agree with window_, built as {20, 1}.
void JobFairsViewController::getServerData()
{
    window_.reset();
    pageIndex_ = 1;
    const auto ticket = window_.begin();
    if (!ticket)
        return;
    searchParams_["beginIndex"] = "1";
    searchParams_["endIndex"] = "20";
    const auto pageTicket = *ticket;
    // The task gets its own copy of the parameters because it runs on a worker, while the main
    // thread may already be changing searchParams_ for the next search.
    calls_.start(
        *this, kJobFairsSearchKind, [params = searchParams_] { return JobFairRequest::searchJobFairsOutcome(params); },
        [pageTicket](JobFairsViewController& self, std::optional<fnd::Value> data) {
            self.applyPage(pageTicket, std::move(data), true);
        });
}

void JobFairsViewController::newSearch()
{
    searchParams_["keyWord"] = keyField_ ? keyField_->text() : std::string();
    getServerData();
}

void JobFairsViewController::searchBtnEvent()
{
    newSearch();
}

bool JobFairsViewController::textFieldShouldReturn(ui::TextField& field)
{
    newSearch();
    field.resignFirstResponder();
    return true;
}

// The range and pageIndex_ are written only after the window has given a ticket, so a pull at the
// end of the list, or one that is refused, leaves them as they were. The keyword stays that of the
// last new search, even if the field has been edited since.
void JobFairsViewController::BdhDtmIShZYWTJbd()
{
    if (window_.atEnd())
        return;
    const auto ticket = window_.begin();
    if (!ticket)
        return;
    const auto range = window_.next();
    pageIndex_ = range.begin;
    searchParams_["beginIndex"] = std::to_string(range.begin);
    searchParams_["endIndex"] = std::to_string(range.end);
    const auto pageTicket = *ticket;
    calls_.start(
        *this, kJobFairsSearchKind, [params = searchParams_] { return JobFairRequest::searchJobFairsOutcome(params); },
        [pageTicket](JobFairsViewController& self, std::optional<fnd::Value> data) {
            self.applyPage(pageTicket, std::move(data), false);
        });
}

void JobFairsViewController::applyPage(PagedWindow::Ticket ticket, std::optional<fnd::Value> data, bool first)
{
    if (!data) {
        // A failure keeps the rows on screen. The alert depends on the ticket, so a search that
        // has already been replaced fails silently.
        if (window_.fail(ticket))
            Common::alerViewTip(RequestCall::kNetworkErrorText);
        return;
    }
    // Entries are copied out before *data is moved away below. Those that are not objects are
    // skipped, since the cells read members from them, and do not count: 20 entries with one null
    // among them report 19 to the window.
    fnd::Value fairs = fnd::Value::array();
    if (const fnd::Value* found = fnd::member(*data, "recruitList"); found && found->is_array()) {
        for (const auto& fair : *found)
            if (fair.is_object())
                fairs.push_back(fair);
    }
    if (!window_.finish(ticket, static_cast<int>(fairs.size())))
        return;
    if (first) {
        jobFairsResultList_ = std::move(*data);
        list_ = std::move(fairs);
        table()->setContentOffset({ 0, 0 });
    } else {
        jobFairSearchResultData_ = std::move(*data);
        if (fairs.empty()) {
            window_.markEnd();
            pageIndex_ = -1;
        }
        for (auto& fair : fairs)
            list_.push_back(std::move(fair));
    }
    tips_->setHidden(!list_.empty());
    table()->reloadData();
}

void JobFairsViewController::selectCityButtonEvent()
{
    auto picker = CityPageViewController::create();
    picker->setIsUserCity(true);
    picker->setTouchdelegate(std::static_pointer_cast<JobFairsViewController>(sharedBase()));
    picker->setIsSelectLevel(false);
    picker->setCitytype(2);
    picker->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(picker, true);
}

void JobFairsViewController::setSelectCityWithNar(const fnd::Value& city)
{
    // Working on a copy keeps the city unchanged through all three steps, even if the caller's
    // reference points into data that setNewCity() replaces. The button comes before the search
    // because it writes the cityCode the search sends.
    const fnd::Value chosen = city;
    setCityButton(chosen);
    UserDataManager::sharedUserDataManager()->setNewCity(chosen);
    newSearch();
}

void JobFairsViewController::getJobFairDetail(const std::string& recruitId)
{
    pushJobDetail(recruitId);
}

void JobFairsViewController::pushJobDetail(const std::string& recruitId)
{
    auto detail = JobFairDetailViewController::create();
    detail->setRecruitId(recruitId);
    detail->setHidesBottomBarWhenPushed(true);
    // After a push, viewDidAppear() clears isSelecting_ when the user comes back. Without a
    // navigation controller there is no such return, so the flag is cleared here; otherwise rows
    // would go on ignoring taps.
    if (auto navigation = navigationController())
        navigation->pushViewController(detail, true);
    else
        isSelecting_ = false;
}

int JobFairsViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(list_.size());
}

std::shared_ptr<ui::TableViewCell> JobFairsViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                          const ui::IndexPath& indexPath)
{
    auto cell = tableView.dequeueReusableCell(kReuseIdentifier, indexPath);
    if (!cell)
        cell = makeRecruitListCell(kReuseIdentifier);
    const auto& fair = list_.at(static_cast<std::size_t>(indexPath.row));
    // All three labels are written on each pass, empty texts included, because a reused cell still
    // carries the texts of its former row.
    const std::pair<int, std::string> texts[] = {
        { kNameTag, jobFairsText(fair, "recuritName") },
        { kTimeTag, "举办时间：" + jobFairsText(fair, "startTime") },
        { kUniversityTag, jobFairsText(fair, "university") },
    };
    for (const auto& [tag, text] : texts)
        if (auto label = std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(tag)))
            label->setText(text);
    return cell;
}

void JobFairsViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    // Deselecting first removes the highlight even when the tap is then ignored. The flag keeps a
    // quick second tap from pushing a second detail, and the range check covers a row that is no
    // longer in the list.
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (isSelecting_ || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= list_.size())
        return;
    isSelecting_ = true;
    getJobFairDetail(jobFairsText(list_[static_cast<std::size_t>(indexPath.row)], "recruitId"));
}
