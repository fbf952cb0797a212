/*
 * Builds a search form from five records in moreCellArray_ and turns them, with the keyword, into
 * the request of a pushed result list. The constructor fills the records, the table draws them by
 * position, and a tap opens a picker with this screen as its delegate. The pick comes back through
 * setSelectCityWithNar for row 0 and setSelectDataUserInfo for the others, which change the record
 * and reload the table. searchParameters() reads the same records by fixed index, so their order
 * ties the constructor, the tap handling and the request together.
 */
#include "search/JobSearchViewController.h"

#include "core/Common.h"
#include "core/CommonBackBtn.h"
#include "core/UserDataManager.h"
#include "home/MainViewController.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "search/CityPageViewController.h"
#include "search/JobSearchResultViewController.h"
#include "views/CellLabel.h"

namespace {

constexpr const char* kFormCellIdentifier = "JobSearchFormCell";
// A reused cell is reached through its tags alone, so the row code finds the labels again by these
// numbers; they have to stay distinct within a cell.
constexpr int kFormTitleTag = 1;
constexpr int kFormValueTag = 2;
constexpr int kFormArrowTag = 3;
const gfx::Color kFormLineGrey = gfx::Color::fromRgb255(235, 235, 235);
const gfx::Color kFormSelectedBlue = gfx::Color::fromRgb255(0, 157, 246);

// A row starts unrestricted: "不限" is what the user reads and the empty code is what gets sent. The
// type is no display text; it is handed to SelectViewController when the row is tapped.
fnd::Value formRow(const char* title, const char* type, std::string value = "不限", std::string code = "")
{
    return { { "title", title }, { "type", type }, { "value", std::move(value) }, { "code", std::move(code) } };
}

// A missing key and a null both read as empty, so callers need one test for "no value".
std::string formText(const fnd::Value& record, std::string_view key)
{
    const auto* value = fnd::member(record, key);
    return value && !value->is_null() ? fnd::stringValue(*value) : std::string();
}

} // namespace

std::shared_ptr<JobSearchViewController> JobSearchViewController::create()
{
    return std::make_shared<JobSearchViewController>();
}

// The rows have to exist before viewDidLoad, which sizes the table from their count. Without a
// stored city code the first row reads "全国" with an empty code.
JobSearchViewController::JobSearchViewController()
{
    std::string cityName = "全国";
    std::string cityCode;
    const auto& city = UserDataManager::sharedUserDataManager()->selectCityData();
    if (city.is_object()) {
        if (auto code = formText(city, "cityCode"); !code.empty()) {
            // The name is looked up before the code is moved into cityCode; the other order would
            // look up a moved-from string.
            cityName = Common::getCityNameByCodeShowType(code, 2);
            cityCode = std::move(code);
        }
    }
    moreCellArray_.push_back(formRow("城市", "CityCode", std::move(cityName), std::move(cityCode)));
    moreCellArray_.push_back(formRow("行业", "IndustryCode"));
    moreCellArray_.push_back(formRow("企业性质", "EntTypeCode"));
    moreCellArray_.push_back(formRow("企业规模", "EntScale"));
    moreCellArray_.push_back(formRow("更新时间", "UpdateTime"));
}

JobSearchViewController::~JobSearchViewController() = default;

void JobSearchViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    setTitle(std::string("搜工作"));
    auto self = std::static_pointer_cast<JobSearchViewController>(sharedController());
    std::weak_ptr<JobSearchViewController> weakSelf = self;
    backBtn_ = CommonBackBtn::create();
    backBtn_->setTile("首页");
    // The handler holds the screen weakly because the screen owns the button: a strong capture
    // would close a cycle and neither would be freed.
    backBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->popToHome();
    }, ui::ControlEvent::TouchUpInside);
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::createWithCustomView(backBtn_));

    auto& root = *view();
    root.setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
    // Shifts the whole form down by 64 from system version 7 on. The table then starts at 64 + 60
    // = 124 and the search button at 124 + 220 + 24 = 368; on older systems these are 60 and 304.
    const double top = fnd::Device::current().systemVersionNumber() >= 7 ? 64 : 0;

    keyField_ = ui::TextField::create({ 10, top + 12, 300, 36 });
    keyField_->setPlaceholder("输入职位名称");
    keyField_->setFont(gfx::Font::helvetica(15));
    keyField_->setBackgroundColor(gfx::Color::white());
    keyField_->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    keyField_->setReturnKeyType(ui::ReturnKeyType::Done);
    keyField_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self));
    root.addSubview(keyField_);

    const double tableTop = top + 60;
    // The table is exactly as tall as its rows, 44 * 5 = 220, which is why scrolling can be off. A
    // further row makes it taller and moves the search button down with it.
    const double tableHeight = kFilterRowHeight * static_cast<double>(moreCellArray_.size());
    tableView_ = ui::TableView::create({ 0, tableTop, 320, tableHeight }, ui::TableViewStyle::Plain);
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    tableView_->setScrollEnabled(false);
    tableView_->setBackgroundColor(gfx::Color::white());
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    root.addSubview(tableView_);

    searchBtn_ = ui::Button::create(ui::ButtonType::Custom, { 10, tableTop + tableHeight + 24, 300, 40 });
    searchBtn_->setTitle(std::string("搜索"));
    searchBtn_->setTitleColor(gfx::Color::white());
    searchBtn_->titleLabel()->setFont(gfx::Font::helveticaBold(16));
    // The caps keep 10 points at each edge unstretched while the middle of the picture fills the
    // 300 by 40 button. A picture that cannot be loaded leaves that state without a background.
    const gfx::EdgeInsets caps { 10, 10, 10, 10 };
    if (auto picture = Common::packagePicture("btn_blue_loginOn"))
        searchBtn_->setBackgroundImage(picture->resizable(caps));
    if (auto picture = Common::packagePicture("btn_blue_on"))
        searchBtn_->setBackgroundImage(picture->resizable(caps), ui::ControlState::Highlighted);
    searchBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->searchJob();
    }, ui::ControlEvent::TouchUpInside);
    root.addSubview(searchBtn_);
}

void JobSearchViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // Done on each appearance, not once at load, so the bar comes back even if another screen of
    // the stack has hidden it.
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

fnd::Value JobSearchViewController::searchParameters() const
{
    // Rows are addressed by position, not by type, so a row inserted or moved in the constructor
    // must be matched in the calls below.
    auto code = [this](std::size_t row) { return formText(moreCellArray_[row], "code"); };
    std::string cityCode = code(0);
    // The row itself keeps the whole-country code and its name; just the request drops it, so
    // "9000000000" goes out as an empty cityCode.
    if (cityCode == kWholeCountryCode)
        cityCode.clear();
    return {
        { "keyWord", keyField_ ? keyField_->text() : std::string() },
        { "cityCode", cityCode },
        { "industryCode", code(1) },
        { "entTypeCode", code(2) },
        { "entScale", code(3) },
        { "updateTime", code(4) },
        { "beginIndex", "0" },
        { "endIndex", "20" },
    };
}

void JobSearchViewController::searchJob()
{
    auto results = JobSearchResultViewController::create();
    // The parameters must be set before the push, since the list wants them before its view loads.
    // They are a value built at this moment, so later edits of the form do not reach a list
    // already pushed.
    results->setSearchParams(searchParameters());
    push(results);
}

void JobSearchViewController::popToHome()
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    for (const auto& screen : navigation->viewControllers()) {
        // The search runs from the bottom of the stack and matches by class. The return right
        // after the pop also ends the loop before it goes on over a stack that has just changed.
        if (std::dynamic_pointer_cast<MainViewController>(screen)) {
            navigation->popToViewController(screen, true);
            return;
        }
    }
}

void JobSearchViewController::push(std::shared_ptr<ui::ViewController> screen)
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    // Set before the push, because the flag is read when the screen goes onto the stack.
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(std::move(screen), true);
}

void JobSearchViewController::setSelectCityWithNar(const fnd::Value& city)
{
    const auto code = formText(city, "cityCode");
    auto& row = moreCellArray_[0];
    // The same lookup as in the constructor, so a picked city and a stored one are named alike.
    row["value"] = Common::getCityNameByCodeShowType(code, 2);
    row["code"] = code;
    if (tableView_)
        tableView_->reloadData();
}

void JobSearchViewController::setSelectDataUserInfo(const fnd::Value& chosen, const fnd::Value& userInfo)
{
    const auto* index = fnd::member(userInfo, "index");
    const long long n = index ? fnd::intValue(*index) : 0;
    // A userInfo without an index counts as 0 and is dropped with the other values out of range.
    // Row 0 is refused on purpose: the city has its own picker and callback, so just 1 to 4 pass.
    if (n < 1 || n >= static_cast<long long>(moreCellArray_.size()))
        return;
    auto& row = moreCellArray_[static_cast<std::size_t>(n)];
    row["value"] = formText(chosen, "value");
    // "0" is the "any" entry of a list: no restriction.
    const auto code = formText(chosen, "code");
    row["code"] = code == "0" ? std::string() : code;
    if (tableView_)
        tableView_->reloadData();
}

bool JobSearchViewController::textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                                     const std::string& replacement)
{
    const std::size_t current = fnd::utf16Length(field.text());
    // Clamping to the current length keeps the unsigned subtraction below from wrapping round.
    // With 20 units in the field, replacing 3 by 3 gives 20 - 3 + 3 = 20 and is allowed; replacing
    // 3 by 4 gives 21 and is refused.
    const std::size_t replaced = std::min(range.length, current);
    return current - replaced + fnd::utf16Length(replacement) <= kKeyWordLimit;
}

bool JobSearchViewController::textFieldShouldReturn(ui::TextField& field)
{
    // The return key just closes the keyboard; a search starts from the button alone.
    field.resignFirstResponder();
    return false;
}

int JobSearchViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(moreCellArray_.size());
}

double JobSearchViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return kFilterRowHeight;
}

std::shared_ptr<ui::TableViewCell> JobSearchViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    auto cell = tableView.dequeueReusableCell(kFormCellIdentifier);
    // Everything that is the same for each row is built once here. What differs, the two texts, is
    // set further down on new and reused cells alike.
    if (!cell) {
        cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, std::string(kFormCellIdentifier));
        cell->setFrame({ 0, 0, 320, kFilterRowHeight });
        auto selected = ui::View::create(cell->bounds());
        selected->setBackgroundColor(kFormSelectedBlue);
        cell->setSelectedBackgroundView(selected);
        auto& content = *cell->contentView();
        content.setFrame(cell->bounds());
        auto title = addCellLabel(content, { 15, 12, 120, 20 }, 15, gfx::Color::black());
        title->setTag(kFormTitleTag);
        auto value = addCellLabel(content, { 130, 12, 160, 20 }, 15, gfx::Color::fromRgb255(102, 102, 102),
                                  gfx::TextAlignment::Right);
        value->setTag(kFormValueTag);
        auto arrow = ui::ImageView::create(gfx::Rect { 296, 15, 9, 14 });
        arrow->setContentMode(ui::ContentMode::ScaleAspectFit);
        arrow->setImage(Common::packagePicture("arrow_moreoff"));
        arrow->setHighlightedImage(Common::packagePicture("arrow_moreon"));
        arrow->setTag(kFormArrowTag);
        content.addSubview(arrow);
        // The table's own separators are off, so each cell draws its line in its last point, at y
        // = 43.
        auto line = ui::View::create({ 0, kFilterRowHeight - 1, 320, 1 });
        line->setBackgroundColor(kFormLineGrey);
        content.addSubview(line);
    }
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A negative row turns into a huge number in the unsigned cast, so this one comparison covers
    // both ends.
    if (row >= moreCellArray_.size())
        return cell;
    if (auto title = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(kFormTitleTag)))
        title->setText(formText(moreCellArray_[row], "title"));
    if (auto value = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(kFormValueTag)))
        value->setText(formText(moreCellArray_[row], "value"));
    return cell;
}

void JobSearchViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    if (keyField_)
        keyField_->resignFirstResponder();
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= moreCellArray_.size())
        return;
    auto self = std::static_pointer_cast<JobSearchViewController>(sharedController());
    // The city needs a different picker and delegate from the other filters, so it leaves before
    // the generic list is set up.
    if (row == 0) {
        auto picker = CityPageViewController::create();
        picker->setTouchdelegate(std::static_pointer_cast<selectCityDelegate>(self));
        picker->setIsSelectLevel(true);
        push(picker);
        return;
    }
    const auto& filter = moreCellArray_[row];
    auto list = SelectViewController::create();
    list->setTableViewDataWithPlistValue(formText(filter, "type"), formText(filter, "value"));
    list->initNavBarWithTitle(formText(filter, "title"));
    list->setTouchdelegate(std::static_pointer_cast<selectValueDelegate>(self));
    // The list carries the row number along, and setSelectDataUserInfo uses it to tell which
    // filter was chosen; without it the pick would be dropped.
    list->setUserInfo({ { "index", static_cast<int>(row) } });
    push(list);
}
