#include "resume/MyPageViewController.h"

#include "account/EditViewController.h"
#include "account/UserLoginViewController.h"
#include "core/ButtonResponseArea.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "resume/PracticeViewController.h"
#include "resume/ResumeTipsViewController.h"
#include "resume/TeachViewController.h"
#include "resume/WorkViewController.h"
#include "service/ResumeRequest.h"

#include <algorithm>

namespace {

// Both phases of a check (the existence check, then the reload) are one kind: a newer check
// makes every phase of an older one count for nothing.
constexpr const char* kOverviewCheckKind = "resumeCheck";
constexpr const char* kOverviewCellIdentifier = "myPageCell";
constexpr int kOverviewContainerTag = 200;
constexpr const char* kOverviewPromptText = "你还没有创建简历!赶紧创建你的简历吧~";

std::string overviewText(const fnd::Value& record, const char* key)
{
    const fnd::Value* found = fnd::member(record, key);
    return found && !found->is_null() ? fnd::stringValue(*found) : std::string();
}

// An entry's date as the overview shows it; "" for a text the date reader cannot read.
std::string overviewDate(const fnd::Value& record, const char* key)
{
    return Common::readResumeDate(overviewText(record, key)).value_or("");
}

std::shared_ptr<ui::Label> overviewCellLabel(int tag)
{
    auto label = ui::Label::create();
    label->setTag(tag);
    label->setFont(gfx::Font::helvetica(15));
    label->setBackgroundColor(gfx::Color::clear());
    label->setTextAlignment(gfx::TextAlignment::Left);
    label->setHighlightedTextColor(gfx::Color::white());
    return label;
}

// Sized to its text within `limit`, at (x, y).
void placeOverviewLabel(ui::Label& label, double x, double y, gfx::Size limit)
{
    const gfx::Size fits = label.sizeThatFits(limit);
    label.setFrame({ x, y, std::min(fits.width, limit.width), std::min(fits.height, limit.height) });
}

} // namespace

std::shared_ptr<MyPageViewController> MyPageViewController::create()
{
    return std::make_shared<MyPageViewController>();
}

MyPageViewController::MyPageViewController()
{
    titleArray_ = fnd::Value::array({ { { "title", "基本资料" }, { "type", kBasicSection } },
                                      { { "title", "教育经历（必填）" }, { "type", kEducationSection } },
                                      { { "title", "在校实践" }, { "type", kPracticeSection } },
                                      { { "title", "工作经历" }, { "type", kWorkSection } } });
    getBasicInfo();
    getEduInfo();
    getExpInfo();
    getWorkInfo();
}

void MyPageViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setTitle(std::string(kTitle));

    const gfx::Rect screen = ui::Screen::main().bounds();
    const bool barBelowStatus = fnd::Device::current().systemVersionNumber() >= 7;
    auto table = ui::TableView::create(barBelowStatus ? gfx::Rect { 0, 64, screen.width(), screen.height() - 64 }
                                                      : gfx::Rect { 0, 0, screen.width(), screen.height() },
                                       ui::TableViewStyle::Grouped);
    auto self = sharedBase();
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    table->setHidden(true);
    view()->addSubview(table);
    setTable(table);

    const double height = view()->bounds().height();
    tipsLabel_ = ui::Label::create({ 110, height / 2 - 125, 100, 50 });
    tipsLabel_->setText("提示");
    tipsLabel_->setFont(gfx::Font::helveticaBold(17));
    tipsLabel_->setTextAlignment(gfx::TextAlignment::Center);
    tipsLabel_->setBackgroundColor(gfx::Color::clear());
    tipsLabel_->setHidden(true);
    view()->addSubview(tipsLabel_);

    contentLabel_ = ui::Label::create();
    contentLabel_->setText(kOverviewPromptText);
    contentLabel_->setFont(gfx::Font::helvetica(15));
    contentLabel_->setTextColor(gfx::Color::gray());
    contentLabel_->setTextAlignment(gfx::TextAlignment::Center);
    contentLabel_->setNumberOfLines(0);
    contentLabel_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    contentLabel_->setBackgroundColor(gfx::Color::clear());
    const gfx::Size fits = contentLabel_->sizeThatFits({ 145, 100 });
    const double width = std::min(fits.width, 145.0);
    contentLabel_->setFrame({ 160 - width / 2, height / 2 - 80, width, std::min(fits.height, 100.0) });
    contentLabel_->setHidden(true);
    view()->addSubview(contentLabel_);

    addBtn_ = ui::Button::create(ui::ButtonType::Custom, { screen.width() - 35, 11, 20, 20 });
    setResponseEdgeWithTopRightBottomLeft(*addBtn_, 7, 7, 10, 7);
    addBtn_->setBackgroundImage(
        Common::packagePicture(Common::boolFromUserDefaults("rightBarBtnColorIsWhite") ? "ico_addjl" : "ico_addjl2"));
    std::weak_ptr<MyPageViewController> weakSelf = std::static_pointer_cast<MyPageViewController>(self);
    addBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->addNewPageEvent();
    }, ui::ControlEvent::TouchUpInside);

    initProgress();
}

void MyPageViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (UserDataManager::sharedUserDataManager()->isLogin())
        checkResumeExisted();
}

void MyPageViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    if (UserDataManager::sharedUserDataManager()->isLogin())
        return;
    auto navigation = navigationController();
    if (!navigation)
        return;
    if (signInAsked_) {
        // Back from the sign-in screen without signing in: there is no resume to show.
        navigation->popViewController(true);
        return;
    }
    signInAsked_ = true;
    auto signIn = UserLoginViewController::create();
    signIn->setDelegate(sharedBase());
    pushHidingBottomBar(signIn);
}

void MyPageViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    removeAddButton();
    // A check still running belongs to a visit that has ended; the next appearance checks again.
    if (calls_.running(kOverviewCheckKind)) {
        calls_.cancel(kOverviewCheckKind);
        if (HUD())
            HUD()->hide(false);
    }
}

void MyPageViewController::checkResumeExisted()
{
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    startLoadingAnimation();
    const auto userId = UserDataManager::sharedUserDataManager()->getUserId().value_or("");
    const long long id = fnd::intValue(fnd::Value(userId));
    calls_.start(
        *this, kOverviewCheckKind, [id] { return ResumeRequest::checkResumeExist(id); },
        [](MyPageViewController& screen, long long exists) {
            if (exists < 0) {
                screen.gotoErrPage();
                return;
            }
            screen.showResume(exists == 1);
            screen.reloadFromServer();
        },
        ServiceCall::Overlay::none());
}

void MyPageViewController::reloadFromServer()
{
    calls_.start(
        *this, kOverviewCheckKind, [] { UserDataManager::sharedUserDataManager()->reloadDataFromServer(); },
        [](MyPageViewController& screen) {
            screen.rebuildRows();
            if (screen.table())
                screen.table()->reloadData();
            if (screen.HUD())
                screen.HUD()->hide(true);
        },
        ServiceCall::Overlay::none());
}

void MyPageViewController::showResume(bool exists)
{
    if (exists)
        removeAddButton();
    else
        placeAddButton();
    tipsLabel_->setHidden(exists);
    contentLabel_->setHidden(exists);
    table()->setHidden(!exists);
}

void MyPageViewController::gotoErrPage()
{
    auto page = ResumeTipsViewController::create();
    page->setViewWithTitle("网络异常", 1);
    pushHidingBottomBar(page);
    if (HUD())
        HUD()->hide(true);
}

void MyPageViewController::placeAddButton()
{
    auto navigation = navigationController();
    if (!navigation || !addBtn_)
        return;
    if (addBtn_->superview().get() != navigation->navigationBar().get())
        navigation->navigationBar()->addSubview(addBtn_);
}

void MyPageViewController::removeAddButton()
{
    if (addBtn_ && addBtn_->superview())
        addBtn_->removeFromSuperview();
}

void MyPageViewController::rebuildRows()
{
    getBasicInfo();
    getEduInfo();
    getExpInfo();
    getWorkInfo();
}

void MyPageViewController::getBasicInfo()
{
    const fnd::Value user = UserDataManager::sharedUserDataManager()->getUserData();
    if (!user.is_object() || user.empty())
        return;
    const auto text = [&](const char* key) { return overviewText(user, key); };
    basicArray_ = {
        { "姓名", text("realName") },
        { "性别", text("gender") == "1" ? "男" : "女" },
        { "邮箱", text("email") },
        { "手机", text("phoneNo") },
        { "城市", Common::getCityNameByCodeShowType(text("cityCode"), 1) },
        { "求职意向", text("jobIntent") },
        { "工作性质", Common::getItemByCodeWithType(text("jobType"), "WorkNature") },
    };
}

void MyPageViewController::getEduInfo()
{
    std::vector<EntryRow> rows;
    const auto stored = UserDataManager::sharedUserDataManager()->storedList(UserDataManager::kEduDataKey);
    const fnd::Value& list = *stored;
    if (list.is_array()) {
        for (const auto& entry : list) {
            rows.push_back({ overviewText(entry, "universityName") + "/" + overviewText(entry, "graduateName") + "/"
                                 + overviewText(entry, "majorName"),
                             overviewText(entry, "enrolDate") + "-" + overviewText(entry, "graduateDate") });
        }
    }
    educationArray_ = std::move(rows);
}

void MyPageViewController::getExpInfo()
{
    std::vector<EntryRow> rows;
    const auto stored = UserDataManager::sharedUserDataManager()->storedList(UserDataManager::kExpDataKey);
    const fnd::Value& list = *stored;
    if (list.is_array()) {
        for (const auto& entry : list) {
            const fnd::Value* kindValue = fnd::member(entry, "type");
            const long long kind = kindValue ? fnd::intValue(*kindValue) : 0;
            const bool nameAlone = kind == 3 || kind == 4 || kind == 5;
            const bool oneDate = kind == 4 || kind == 5;
            rows.push_back({ nameAlone ? overviewText(entry, "name")
                                       : overviewText(entry, "name") + "/" + overviewText(entry, "duty"),
                             oneDate ? overviewDate(entry, "startTime")
                                     : overviewDate(entry, "startTime") + "-" + overviewDate(entry, "endTime") });
        }
    }
    practiceArray_ = std::move(rows);
}

void MyPageViewController::getWorkInfo()
{
    std::vector<EntryRow> rows;
    const auto stored = UserDataManager::sharedUserDataManager()->storedList(UserDataManager::kWorkDataKey);
    const fnd::Value& list = *stored;
    if (list.is_array()) {
        const fnd::Value& industries = Common::getPlistData("IndustryCode");
        for (const auto& entry : list) {
            rows.push_back({ overviewText(entry, "entName") + "/" + overviewText(entry, "position") + "/"
                                 + Common::getItemByCodeInList(overviewText(entry, "industryCode"), industries),
                             overviewDate(entry, "startDate") + "-" + overviewDate(entry, "endDate") });
        }
    }
    workArray_ = std::move(rows);
}

void MyPageViewController::addNewPageEvent()
{
    removeAddButton();
    openProfileEditor();
}

void MyPageViewController::btnEvent(const ui::Button& button)
{
    switch (button.tag()) {
    case kBasicSection:
        openProfileEditor();
        break;
    case kEducationSection:
        pushHidingBottomBar(TeachViewController::create());
        break;
    case kPracticeSection:
        pushHidingBottomBar(PracticeViewController::create());
        break;
    case kWorkSection:
        pushHidingBottomBar(WorkViewController::create());
        break;
    default:
        break;
    }
}

void MyPageViewController::openProfileEditor()
{
    auto editor = EditViewController::create();
    editor->setNavTitle(kTitle);
    editor->setRightBtnType(1);
    editor->setIsModifyPassword(false);
    pushHidingBottomBar(editor);
}

void MyPageViewController::pushHidingBottomBar(std::shared_ptr<ui::ViewController> screen)
{
    screen->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(std::move(screen), true);
}

int MyPageViewController::numberOfSectionsInTableView(ui::TableView&)
{
    return static_cast<int>(titleArray_.size());
}

int MyPageViewController::tableViewNumberOfRowsInSection(ui::TableView&, int section)
{
    switch (section) {
    case kBasicSection:
        return static_cast<int>(basicArray_.size());
    case kEducationSection:
        return std::max<int>(1, static_cast<int>(educationArray_.size()));
    case kPracticeSection:
        return std::max<int>(1, static_cast<int>(practiceArray_.size()));
    case kWorkSection:
        return std::max<int>(1, static_cast<int>(workArray_.size()));
    default:
        return 0;
    }
}

double MyPageViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    return indexPath.section == kBasicSection ? 44 : 50;
}

double MyPageViewController::tableViewHeightForHeaderInSection(ui::TableView&, int section)
{
    return section == kBasicSection ? 40 : 25;
}

std::shared_ptr<ui::View> MyPageViewController::tableViewViewForHeaderInSection(ui::TableView& tableView, int section)
{
    if (section < 0 || static_cast<std::size_t>(section) >= titleArray_.size())
        return nullptr;
    const fnd::Value& record = titleArray_[static_cast<std::size_t>(section)];
    const bool first = section == kBasicSection;
    auto header = ui::View::create({ 0, 0, tableView.bounds().width(), first ? 40.0 : 25.0 });
    header->setBackgroundColor(gfx::Color::clear());

    auto title = ui::Label::create({ 18, first ? 18.0 : 2.0, 150, 21 });
    title->setFont(gfx::Font::helveticaBold(15));
    title->setBackgroundColor(gfx::Color::clear());
    title->setText(overviewText(record, "title"));
    header->addSubview(title);

    auto edit = ui::Button::create(ui::ButtonType::Custom, { 220, first ? 9.5 : -5.0, 100, 40 });
    edit->setTitle(std::string(kEditTitle));
    edit->titleLabel()->setFont(gfx::Font::helvetica(16));
    edit->setTitleColor(gfx::Color::fromRgb255(0, 153, 252), ui::ControlState::Normal);
    edit->setTitleColor(gfx::Color::white(), ui::ControlState::Highlighted);
    const fnd::Value* type = fnd::member(record, "type");
    edit->setTag(type ? static_cast<int>(fnd::intValue(*type)) : section);
    std::weak_ptr<MyPageViewController> weakSelf = std::static_pointer_cast<MyPageViewController>(sharedBase());
    edit->addTarget(weakSelf, [weakSelf](ui::Control& control) {
        if (auto screen = weakSelf.lock())
            screen->btnEvent(static_cast<const ui::Button&>(control));
    }, ui::ControlEvent::TouchUpInside);
    header->addSubview(edit);
    return header;
}

std::shared_ptr<ui::TableViewCell> MyPageViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                       const ui::IndexPath& indexPath)
{
    auto cell = tableView.dequeueReusableCell(kOverviewCellIdentifier);
    if (!cell) {
        cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, kOverviewCellIdentifier);
        auto container = ui::View::create({ 0, 0, tableView.bounds().width(), 50 });
        container->setTag(kOverviewContainerTag);
        container->setBackgroundColor(gfx::Color::clear());
        container->addSubview(overviewCellLabel(kFirstLabelTag));
        container->addSubview(overviewCellLabel(kSecondLabelTag));
        cell->contentView()->addSubview(container);
    }
    auto first = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(kFirstLabelTag));
    auto second = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(kSecondLabelTag));
    if (!first || !second)
        return cell;

    // Every fill sets both labels whole: a reused cell keeps nothing of another row.
    const auto row = static_cast<std::size_t>(std::max(0, indexPath.row));
    const std::vector<EntryRow>* entries = indexPath.section == kEducationSection ? &educationArray_
        : indexPath.section == kPracticeSection                                   ? &practiceArray_
        : indexPath.section == kWorkSection                                       ? &workArray_
                                                                                  : nullptr;
    if (!entries) {
        const BasicRow shown = row < basicArray_.size() ? basicArray_[row] : BasicRow {};
        first->setText(shown.title);
        first->setTextColor(gfx::Color::gray());
        placeOverviewLabel(*first, 20, 12, { 220, 30 });
        second->setText(shown.value);
        second->setTextColor(gfx::Color::black());
        placeOverviewLabel(*second, 100, 12, { 220, 30 });
    } else if (entries->empty()) {
        first->setText(kEmptySectionText);
        first->setTextColor(gfx::Color::black());
        placeOverviewLabel(*first, 20, 15, { 280, 20 });
        second->setText(std::string());
        second->setTextColor(gfx::Color::black());
        placeOverviewLabel(*second, 20, 24, { 280, 30 });
    } else {
        const EntryRow shown = row < entries->size() ? (*entries)[row] : EntryRow {};
        first->setText(shown.date);
        first->setTextColor(gfx::Color::gray());
        placeOverviewLabel(*first, 20, 6, { 280, 30 });
        second->setText(shown.value);
        second->setTextColor(gfx::Color::black());
        placeOverviewLabel(*second, 20, 24, { 280, 30 });
    }
    return cell;
}

void MyPageViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
}
