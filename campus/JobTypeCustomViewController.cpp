#include "campus/JobTypeCustomViewController.h"

#include "campus/SchoolViewCell.h"
#include "core/AppConfig.h"
#include "core/Common.h"
#include "core/ServiceCall.h"
#include "core/UserDataManager.h"
#include "home/OutsideAddress.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/URLRequest.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "service/CommonReques.h"
#include "service/JobTypeRequest.h"
#include "service/ProtocolBase.h"
#include "service/RequestCall.h"
#include "service/RequestEnvelope.h"

namespace {

constexpr const char* kJobTypeCustomListMethod = "/campusTalk/customizeList";
constexpr const char* kCommitMethod = "/campusTalk/delOrAddcustomize";
constexpr const char* kJobTypeCustomBackCommand = "objc://back";
constexpr const char* kCommitCommand = "objc://cuostomcampustalk";
// Gives a page an object whose two functions only navigate to a command address.
// webViewShouldStartLoadWithRequestNavigationType() catches that navigation, so the addresses in
// the script must stay equal to the two command constants above.
constexpr const char* kJobTypeCustomBridgeScript = "var jobclient = {"
                                      "finish: function () { document.location = 'objc://back'; },"
                                      "cuostomcampustalk: function () { document.location = 'objc://cuostomcampustalk'; }"
                                      "};";

const gfx::Color kCustomTeal = gfx::Color::fromRgb255(63, 191, 190);
const gfx::Color kButtonTeal = gfx::Color::fromRgb255(65, 191, 190);

double customScreenWidth() { return ui::Screen::main().bounds().width(); }
double customScreenHeight() { return ui::Screen::main().bounds().height(); }
// Tests for exactly 568 points; any other height takes the second value wherever this is used.
bool tallScreen() { return customScreenHeight() == 568; }

std::optional<gfx::Image> customPicture(std::string_view name)
{
    if (auto image = Common::fileLoadPNGWithName(name))
        return *image;
    return std::nullopt;
}

// Views added to the window lie over the navigation bar too, which is why the delete question and
// the web page go there. Null when the application has no window, and both callers then show
// nothing.
std::shared_ptr<ui::Window> customFirstWindow()
{
    auto windows = ui::Application::shared().windows();
    return windows.empty() ? nullptr : windows.front();
}

std::shared_ptr<ui::Label> whiteLabel(const gfx::Rect& frame, std::string text, gfx::Font font, int lines = 1)
{
    auto label = ui::Label::create(frame);
    label->setText(std::move(text));
    label->setFont(std::move(font));
    label->setTextColor(gfx::Color::white());
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setNumberOfLines(lines);
    label->setBackgroundColor(gfx::Color::clear());
    return label;
}

} // namespace

std::shared_ptr<JobTypeCustomViewController> JobTypeCustomViewController::create()
{
    return std::make_shared<JobTypeCustomViewController>();
}

JobTypeCustomViewController::JobTypeCustomViewController()
    : calls_(std::make_unique<ServiceCall>())
{
}

// A screen popped from its stack has already emptied pending_ in viewDidDisappear(); this covers
// one destroyed without that.
JobTypeCustomViewController::~JobTypeCustomViewController()
{
    for (auto& [tag, entry] : pending_)
        entry.first->cancel();
}

// Works only while a shared_ptr owns the screen, so not in the constructor or destructor.
std::shared_ptr<JobTypeCustomViewController> JobTypeCustomViewController::self()
{
    return std::static_pointer_cast<JobTypeCustomViewController>(shared_from_this());
}

void JobTypeCustomViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("定制"));
    const double width = customScreenWidth();
    tips_ = ui::Label::create({ 15, 64, width - 30, 60 });
    tips_->setFont(gfx::Font::helvetica(12));
    tips_->setTextColor(gfx::Color::fromRgb255(85, 85, 85));
    tips_->setNumberOfLines(0);
    tips_->setLineBreakMode(gfx::LineBreakMode::CharWrap);
    tips_->setBackgroundColor(gfx::Color::clear());
    tips_->setText(std::string(isCustom_ == 1 ? kCustomTips : kNotCustomTips));
    view()->addSubview(tips_);

    initTableView();
    const double tableTop = tips_->frame().maxY();
    // The height is chosen so that the table stops above the button. At 568 points the tips end at
    // 124, the table gets 568 - 100 - 124 = 344 and ends at 468, just where the button starts. At
    // 480 it ends at 340 and the button starts at 408.
    table()->setFrame({ 0, tableTop, width, customScreenHeight() - (tallScreen() ? 100 : 140) - tableTop });

    commitBtn_ = ui::Button::create(ui::ButtonType::Custom, { 20, 428 + (tallScreen() ? 40.0 : -20.0), 280, 40 });
    commitBtn_->setBackgroundColor(Common::getBtnColor());
    commitBtn_->setTitleColor(gfx::Color::white());
    commitBtn_->titleLabel()->setFont(gfx::Font::helveticaBold(18));
    commitBtn_->setCornerRadius(4);
    commitBtn_->setTitle(std::string(isCustom_ == 1 && isSub_ == 1 ? "修改定制" : "定制"));
    commitBtn_->setHidden(true);
    std::weak_ptr<JobTypeCustomViewController> weakSelf = self();
    commitBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->checkIsCustom();
    }, ui::ControlEvent::TouchUpInside);
    view()->addSubview(commitBtn_);
    initProgress();
    // Comes last because the reply writes to tips_, the table and the progress overlay, which have
    // to exist by then.
    BdhDtmIShZYWTJbd();
}

void JobTypeCustomViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    onStack_ = true;
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void JobTypeCustomViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    commitBtn_->setHidden(universityList_.empty());
}

void JobTypeCustomViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // Cleans up only when the screen leaves its parent. When the school picker merely covers it,
    // requests keep running and their replies still update the list.
    if (!isMovingFromParentViewController())
        return;
    onStack_ = false;
    for (auto& [tag, entry] : pending_)
        entry.first->cancel();
    pending_.clear();
    calls_->cancelAll();
    // The reply that would clear this flag is now ignored, as its entry has left pending_. The
    // overlay is hidden by hand for the same reason.
    committingNow_ = false;
    if (HUD())
        HUD()->hide(false);
}

// Requests.

void JobTypeCustomViewController::send(int tag, std::string_view method, const fnd::Value& parameters)
{
    // One request per tag: a newer one cancels and replaces the older, while a load and a commit
    // can run side by side.
    if (auto found = pending_.find(tag); found != pending_.end())
        found->second.first->cancel();
    const auto parameter = Common::desEncryptionParma(parameters);
    auto request = CommonReques::getAsiHttpRequestAndAndRequestTagAndMethod(
        std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), parameter, tag, method);
    // Filed before the start, because a reply that finds no entry under its tag is dropped. The
    // body is kept with the request so that requestFinished() can measure the upload.
    pending_[tag] = { request, RequestEnvelope::body(method, parameter) };
    startLoadingAnimation();
    request->startAsynchronous();
}

// Without a user id nothing is sent, and both lists stay as they are.
void JobTypeCustomViewController::BdhDtmIShZYWTJbd()
{
    const auto userId = UserDataManager::sharedUserDataManager()->getUserId();
    if (!userId || userId->empty())
        return;
    send(LoadTag, kJobTypeCustomListMethod, { { "userId", *userId } });
}

void JobTypeCustomViewController::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    const int tag = request->tag();
    const auto found = pending_.find(tag);
    // Comparing the request as well as the tag drops the late reply of one that send() has
    // replaced; by tag alone it would pass for its successor.
    if (found == pending_.end() || found->second.first != request)
        return;
    // Has to run before the erase, which destroys the stored body that found points to.
    ProtocolBase::requestBytesDownload(ProtocolBase::uploadMeasure(found->second.second), request->responseData().size());
    pending_.erase(found);
    if (pending_.empty())
        endLoadingAnimation();
    // Cleared before the reply is judged, so a commit the service turns down can be tried again.
    if (tag == CommitTag)
        committingNow_ = false;
    const auto judged = judgeReply(false, request->responseString(), RequestEnvelope::sentMethod(*request));
    if (judged.outcome == JudgedReply::Outcome::Failed) {
        Common::alerViewTip(RequestCall::kNetworkErrorText);
        return;
    }
    // A refused commit shows the service's own description; a refused load stays silent and leaves
    // the lists alone.
    if (!judged.succeeded()) {
        if (tag == CommitTag)
            Common::alerViewTip(judged.description);
        return;
    }
    if (tag == LoadTag) {
        const auto* list = fnd::member(judged.data, "universityList");
        if (list && list->is_array() && !list->empty()) {
            // originalList_ takes the service's list in either case, as the base for the next
            // difference. The shown list follows only when isFromCustom_ is 0; otherwise the
            // schools already on screen stay and are later compared with this base.
            originalList_.assign(list->begin(), list->end());
            if (isFromCustom_ == 0) {
                universityList_ = originalList_;
                table()->reloadData();
            }
        } else {
            const auto user = UserDataManager::sharedUserDataManager()->getUserData();
            const auto* vip = fnd::member(user, "vip");
            if (vip && !vip->is_null() && fnd::intValue(*vip) == 2)
                tips_->setText(std::string(kGoldTips));
        }
        return;
    }
    // The committed list is the service's list now: a second commit sends only what changed since.
    originalList_ = committing_;
    // With isCustom_ already 1, the reply may name a page to show next, and one without a url
    // string shows none. Otherwise this was the first commit, and setting isCustom_ makes
    // checkIsCustom() commit directly from now on.
    if (isCustom_ == 1) {
        const auto* address = fnd::member(judged.data, "url");
        if (address && address->is_string())
            showWeb(address->get<std::string>());
    } else {
        isCustom_ = 1;
    }
    isDelete_ = 0;
    table()->reloadData();
    commitBtn_->setHidden(true);
}

// Applies the same check as requestFinished(), so a replaced request raises no alert. The lists
// are untouched, and a new commit works out its difference again from what is shown then.
void JobTypeCustomViewController::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    const int tag = request->tag();
    const auto found = pending_.find(tag);
    if (found == pending_.end() || found->second.first != request)
        return;
    pending_.erase(found);
    if (pending_.empty())
        endLoadingAnimation();
    if (tag == CommitTag)
        committingNow_ = false;
    Common::alerViewTip(RequestCall::kNetworkErrorText);
}

// The list.

void JobTypeCustomViewController::updateSelectTitle()
{
    // The button exists only once the table has asked for its header, so earlier calls do nothing.
    // Three schools give "3个".
    if (selectBtn_)
        selectBtn_->setTitle(universityList_.empty() ? std::string("请选择学校")
                                                     : std::to_string(universityList_.size()) + "个");
}

// An empty list still has one row, for the placeholder picture, so a row index may be used on
// universityList_ only after checking that it is not empty.
int JobTypeCustomViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return universityList_.empty() ? 1 : static_cast<int>(universityList_.size());
}

double JobTypeCustomViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return SchoolViewCell::kRowHeight;
}

double JobTypeCustomViewController::tableViewHeightForHeaderInSection(ui::TableView&, int) { return 75; }

std::shared_ptr<ui::View> JobTypeCustomViewController::tableViewViewForHeaderInSection(ui::TableView&, int)
{
    const double width = customScreenWidth();
    auto header = ui::View::create({ 0, 0, width, 75 });
    header->setBackgroundColor(gfx::Color::clear());
    auto strip = ui::View::create({ 0, 0, width, 60 });
    strip->setBackgroundColor(gfx::Color::white());
    header->addSubview(strip);
    auto icon = ui::ImageView::create(gfx::Rect { 15, 10, 40, 40 });
    icon->setImage(customPicture("startshcool"));
    strip->addSubview(icon);
    auto label = ui::Label::create({ 60, 0, 120, 60 });
    label->setText(std::string("定制学校"));
    label->setFont(gfx::Font::helvetica(16));
    label->setTextColor(gfx::Color::black());
    strip->addSubview(label);
    // Each request for a header makes a new button and selectBtn_ moves on to it, so the title has
    // to be set again here.
    selectBtn_ = ui::Button::create(ui::ButtonType::Custom, { width - 120, 0, 120, 60 });
    selectBtn_->titleLabel()->setFont(gfx::Font::helvetica(12));
    selectBtn_->setTitleColor(kCustomTeal);
    selectBtn_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
    selectBtn_->setImage(customPicture("arrow_rightgrey"));
    selectBtn_->setTitleEdgeInsets({ 0, 0, 0, 20 });
    // Leaves the arrow a slot of 10 by 18 points in the 120 by 60 button: 120 - 100 - 10 across
    // and 60 - 21 - 21 down.
    selectBtn_->setImageEdgeInsets({ 21, 100, 21, 10 });
    updateSelectTitle();
    std::weak_ptr<JobTypeCustomViewController> weakSelf = self();
    selectBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->selectUniversityBtn();
    }, ui::ControlEvent::TouchUpInside);
    strip->addSubview(selectBtn_);
    return header;
}

std::shared_ptr<ui::TableViewCell> JobTypeCustomViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    if (universityList_.empty()) {
        auto cell = tableView.dequeueReusableCell("cellIdentifier");
        if (!cell) {
            cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, std::string("cellIdentifier"));
            cell->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
            auto selected = ui::View::create();
            selected->setBackgroundColor(gfx::Color::clear());
            cell->setSelectedBackgroundView(selected);
            auto image = ui::ImageView::create(gfx::Rect { 80, 10, 160, 155 });
            image->setImage(customPicture("noschool"));
            cell->contentView()->addSubview(image);
        }
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<SchoolViewCell>(tableView.dequeueReusableCell(SchoolViewCell::kReuseIdentifier));
    // The long press and the close action are attached only when a cell is made. Attaching them on
    // reuse would add another handler each time, and one tap would then delete several schools.
    if (!cell) {
        cell = SchoolViewCell::create();
        std::weak_ptr<JobTypeCustomViewController> weakSelf = self();
        auto press = ui::LongPressGestureRecognizer::create(weakSelf, [weakSelf](ui::GestureRecognizer& recognizer) {
            // A long press also reports its later states; acting on the first alone avoids
            // reloading the table again as the finger moves or lifts.
            if (recognizer.state() != ui::GestureRecognizerState::Began)
                return;
            if (auto screen = weakSelf.lock())
                screen->longPressedDelete();
        });
        press->setMinimumPressDuration(1.0);
        cell->lab_school()->addGestureRecognizer(press);
        cell->btn_close()->addTarget(weakSelf, [weakSelf](ui::Control& control) {
            if (auto screen = weakSelf.lock())
                screen->deleteSchool(static_cast<ui::Button&>(control));
        }, ui::ControlEvent::TouchUpInside);
    }
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The tag carries the row to deleteSchool(), which subtracts the base again. It has to be
    // renewed on each pass, as a reused cell still has the tag of its former row.
    cell->btn_close()->setTag(kCloseTagBase + indexPath.row);
    cell->lab_school()->setText("  " + UniversityLists::name(universityList_.at(row)));
    cell->lab_school()->setTextColor(gfx::Color::black());
    cell->btn_close()->setHidden(isDelete_ != 1);
    return cell;
}

void JobTypeCustomViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
}

// Deleting.

void JobTypeCustomViewController::longPressedDelete()
{
    isDelete_ = 1;
    table()->reloadData();
}

void JobTypeCustomViewController::deleteSchool(ui::Button& button)
{
    // The last school is not removed at once; the overlay asks first, and stillDelete() does it if
    // the user agrees.
    if (universityList_.size() == 1) {
        lastOneSchoolTips();
        return;
    }
    const int index = button.tag() - kCloseTagBase;
    if (index < 0 || static_cast<std::size_t>(index) >= universityList_.size())
        return;
    universityList_.erase(universityList_.begin() + index);
    updateSelectTitle();
    commitBtn_->setHidden(false);
    // Reloading also renumbers the close buttons. After A is removed from A, B, C, the button of B
    // would otherwise keep the tag for index 1 and delete C.
    table()->reloadData();
}

void JobTypeCustomViewController::lastOneSchoolTips()
{
    auto window = customFirstWindow();
    if (!window)
        return;
    const double width = customScreenWidth();
    // Each part is placed from the bottom of the one before: the title ends at 194, the line at
    // 205 and the message at 251, which puts the buttons at 301. The member keeps the view so that
    // quitDelte() can take it off the window.
    delLastBgView_ = ui::View::create(window->bounds());
    delLastBgView_->setBackgroundColor(gfx::Color::fromRgb255(0, 0, 0, 0.8));
    auto title = whiteLabel({ 0, 164, width, 30 }, "提示", gfx::Font::helvetica(24));
    delLastBgView_->addSubview(title);
    auto line = ui::View::create({ 20, title->frame().maxY() + 10, width - 40, 1 });
    line->setBackgroundColor(gfx::Color::white());
    delLastBgView_->addSubview(line);
    auto message = whiteLabel({ 30, line->frame().maxY() + 10, width - 60, 36 },
                              "如无定制学校将无法收到最新宣讲会短信通知，建议至少保留一个定制学校！",
                              gfx::Font::helvetica(12), 2);
    message->setLineBreakMode(gfx::LineBreakMode::CharWrap);
    delLastBgView_->addSubview(message);
    const double buttonY = message->frame().maxY() + 50;
    // The window owns the overlay, so its buttons can outlive this screen; the weak pointer makes
    // a tap do nothing then.
    std::weak_ptr<JobTypeCustomViewController> weakSelf = self();
    auto still = ui::Button::create(ui::ButtonType::Custom, { 20, buttonY, 130, 40 });
    still->setTitle(std::string("删除"));
    still->setTitleColor(gfx::Color::white());
    still->setBackgroundColor(kButtonTeal);
    still->titleLabel()->setFont(gfx::Font::helveticaBold(16));
    still->setCornerRadius(2);
    still->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->stillDelete();
    }, ui::ControlEvent::TouchUpInside);
    delLastBgView_->addSubview(still);
    auto quit = ui::Button::create(ui::ButtonType::Custom, { 170, buttonY, 130, 40 });
    quit->setTitle(std::string("返回，不删除"));
    quit->setTitleColor(kButtonTeal);
    quit->setBackgroundColor(gfx::Color::white());
    quit->titleLabel()->setFont(gfx::Font::helveticaBold(16));
    quit->setCornerRadius(2);
    quit->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->quitDelte();
    }, ui::ControlEvent::TouchUpInside);
    delLastBgView_->addSubview(quit);
    auto close = ui::Button::create(ui::ButtonType::Custom, { width - 54, 20, 40, 40 });
    close->setImage(customPicture("btn_closeg"));
    close->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->quitDelte();
    }, ui::ControlEvent::TouchUpInside);
    delLastBgView_->addSubview(close);
    window->addSubview(delLastBgView_);
}

void JobTypeCustomViewController::stillDelete()
{
    // Clears only the local list. The service learns of it when the user commits, so the commit
    // button has to be visible even though no school is left.
    universityList_.clear();
    commitBtn_->setHidden(false);
    updateSelectTitle();
    table()->reloadData();
    quitDelte();
}

// Closes the question without touching the list. It serves both ways of declining as well as the
// end of stillDelete(), and does nothing when no overlay is up.
void JobTypeCustomViewController::quitDelte()
{
    if (delLastBgView_)
        delLastBgView_->removeFromSuperview();
    delLastBgView_.reset();
}

// Adding.

void JobTypeCustomViewController::selectUniversityBtn()
{
    isDelete_ = 0;
    table()->reloadData();
    auto choice = SelectUniversityViewController::create();
    // The picker starts from the current schools because SelectedUniversity() replaces the whole
    // list with what comes back; a school the picker did not know of would be lost.
    choice->setSelectedUniversityList(universityList_);
    choice->setDelegate(std::static_pointer_cast<SelectUniversityDelegate>(self()));
    choice->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(choice, true);
}

void JobTypeCustomViewController::SelectedUniversity(const UniversityLists::List& universities)
{
    universityList_ = universities;
    table()->reloadData();
    updateSelectTitle();
    commitBtn_->setHidden(false);
}

// Committing and the ordering page.

void JobTypeCustomViewController::checkIsCustom()
{
    // Ignores taps while a commit or the fetch of the ticks is running, so neither is started
    // twice.
    if (committingNow_ || calls_->running("ticks"))
        return;
    isDelete_ = 0;
    if (isCustom_ == 1 || isSub_ == 1) {
        CuostomCampusTalk();
        return;
    }
    calls_->start(*this, "ticks", [] { return JobTypeRequest::getWebTicks(); },
                  [](JobTypeCustomViewController& screen, std::string ticks) {
                      // The web page goes on the window, not on this screen, so without this check
                      // a late answer would lay it over whatever screen follows.
                      if (!screen.onStack_)
                          return;
                      screen.ticks_ = std::move(ticks);
                      screen.showWeb(UniversityLists::orderingAddress(AppConfig::webRoot(), screen.url_, screen.ticks_));
                      // The next tap on the button commits directly instead of opening the
                      // ordering page again.
                      screen.isSub_ = 1;
                  });
}

// The ordering page calls this without passing through checkIsCustom(), hence its own check of the
// flag. If the service holds A and B and the table shows B and C, the difference adds C and
// deletes A.
void JobTypeCustomViewController::CuostomCampusTalk()
{
    if (committingNow_)
        return;
    const auto difference = UniversityLists::difference(universityList_, originalList_);
    CommitCustomUniversity(difference.add, difference.del);
}

void JobTypeCustomViewController::CommitCustomUniversity(const std::string& add, const std::string& del)
{
    const auto userId = UserDataManager::sharedUserDataManager()->getUserId();
    // Checked before the flag is set: with no request sent, no reply would come to clear it and
    // further commits would be blocked.
    if (!userId || userId->empty())
        return;
    committingNow_ = true;
    // A snapshot of what is being sent. If the user removes a school before the reply arrives,
    // originalList_ still becomes the list that was committed, and the removal shows up in the
    // next difference.
    committing_ = universityList_;
    send(CommitTag, kCommitMethod, { { "userId", *userId }, { "addUniversityIds", add }, { "delUniversityIds", del } });
}

void JobTypeCustomViewController::showWeb(const std::string& address)
{
    auto window = customFirstWindow();
    if (!window)
        return;
    // The web view is made once and reused. Adding it again each time is needed because back()
    // takes it off the window.
    if (!web_) {
        web_ = ui::WebView::create({ 0, 20, customScreenWidth(), customScreenHeight() - 20 });
        web_->setDelegate(std::static_pointer_cast<ui::WebViewDelegate>(self()));
    }
    web_->loadRequest(ui::URLRequest::withURL(address));
    window->addSubview(web_);
}

void JobTypeCustomViewController::back()
{
    if (web_)
        web_->removeFromSuperview();
}

bool JobTypeCustomViewController::onWebHost(const ui::WebView& webView) const
{
    const auto shown = webView.request();
    return shown && OutsideAddress::isOnWebHost(shown->url);
}

bool JobTypeCustomViewController::webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView,
                                                                                  const ui::URLRequest& request,
                                                                                  ui::WebViewNavigationType)
{
    const std::string& address = request.url;
    if (!fnd::hasPrefix(address, "objc://"))
        return true;
    // Commands are never loaded, and only our own pages may give them, as whole addresses.
    if (!onWebHost(webView))
        return false;
    if (address == kJobTypeCustomBackCommand)
        back();
    else if (address == kCommitCommand)
        CuostomCampusTalk();
    return false;
}

// Runs after each load, because a new page does not keep the script objects of the previous one.
// The page can therefore use jobclient only once it has finished loading, and pages on other hosts
// do not get it.
void JobTypeCustomViewController::webViewDidFinishLoad(ui::WebView& webView)
{
    if (onWebHost(webView))
        webView.runScript(kJobTypeCustomBridgeScript);
}
