/*
 * Shows either the user's own career talks or the reminder records as a table sectioned by day,
 * loaded one window of rows at a time. Each appearance cancels what is under way, then passes
 * through the sign-in and phone checks to a load from the first window. Replies return through
 * send, where a paging ticket marks a list load and its absence a deletion. Deleting a row opens
 * an overlay that offers one talk or all, and a successful deletion reloads the list. A deletion
 * cancels the load under way, and no load begins while one runs.
 */
#include "campus/CareerTalkListViewController.h"

#include "account/BindingViewController.h"
#include "account/UserLoginViewController.h"
#include "campus/CareerTalkCell.h"
#include "campus/CareerTalkDetailViewController.h"
#include "campus/CareerTalkSearch.h"
#include "campus/JobTypeCustomViewController.h"
#include "core/Common.h"
#include "core/Skin.h"
#include "core/UserDataManager.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "service/RequestCall.h"
#include "service/UserRequest.h"

namespace {

// These kinds name the calls in calls_. Both lists share one and both deletions share another, so
// cancelLoad and deleting() need not know which of the two is running.
constexpr const char* kTalkListKind = "list";
constexpr const char* kTalkDeleteKind = "delete";
constexpr const char* kTalkPhoneKind = "phone";
// How the service writes a talk's start.
constexpr const char* kTalkStartFormat = "yyyy-MM-dd HH:mm:ss";
constexpr double kTitleMeasureWidth = 280;
constexpr double kMarkerWidth = 19;
constexpr double kMarkerHeight = 18;

const gfx::Color kTalkListGrey = gfx::Color::fromRgb255(248, 248, 248);
const gfx::Color kTalkHeaderText = gfx::Color::fromRgb255(84, 102, 139);
const gfx::Color kDeleteTeal = gfx::Color::fromRgb255(63, 191, 190);

std::optional<std::string> talkListUser()
{
    return UserDataManager::sharedUserDataManager()->getUserId();
}

CareerTalk::Text recordTextOf(const fnd::Value& entry, std::string_view key)
{
    // An absent key and an explicit null both give no value, so the callers' value_or decides what
    // is shown.
    const fnd::Value* value = fnd::member(entry, key);
    if (!value || value->is_null())
        return std::nullopt;
    return fnd::stringValue(*value);
}

// The record of a list entry: the start time kept as the service wrote it, with the reminder state.
CareerTalk recordTalkFrom(const fnd::Value& entry)
{
    auto talk = CareerTalkSearch::talkFrom(entry);
    talk.setStartTime(recordTextOf(entry, "startTime"));
    talk.setState(recordTextOf(entry, "state"));
    return talk;
}

// The marker's colour for a reminded talk: the stored skin's, skin 1 for none or an unknown one.
gfx::Color remindedColour()
{
    // skinColor counts from zero while the stored skin counts from one: a stored 3 passes 2, and a
    // stored 9 falls outside 1 to 4 and passes 0.
    const long long skin = fnd::intValue(fnd::Value(Skin::storedSkin().value_or("")));
    return CareerTalkDetailViewController::skinColor(skin >= 1 && skin <= 4 ? static_cast<int>(skin - 1) : 0);
}

} // namespace

std::shared_ptr<CareerTalkListViewController> CareerTalkListViewController::create(std::string flag)
{
    return std::make_shared<CareerTalkListViewController>(std::move(flag));
}

std::shared_ptr<CareerTalkListViewController> CareerTalkListViewController::initWithFlag(std::string flag)
{
    return create(std::move(flag));
}

CareerTalkListViewController::CareerTalkListViewController(std::string flag) : flag_(std::move(flag)) { }

CareerTalkListViewController::~CareerTalkListViewController()
{
    // The overlay's views belong to the window, not to this screen's view, so they would stay
    // visible after the screen is gone unless taken out here.
    for (auto& [tag, request] : httpRequests_)
        request->cancel();
    removeDeleteView();
}

const char* CareerTalkListViewController::methodOf(Tag tag)
{
    switch (tag) {
    case kMyTalksTag: return "/campusTalk/recoList";
    case kRemindersTag: return "/campusTalk/remindList";
    case kDeleteOneTag: return "/campusTalk/recoDel";
    case kDeleteAllTag: return "/campusTalk/recoClear";
    }
    return "";
}

void CareerTalkListViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // An empty userId_ stands for nobody signed in, and loads refuse to start on it. viewDidAppear
    // sets it again, since the user may sign in after this point.
    userId_ = talkListUser().value_or("");
    initNavBar();
    setBackBtmTitle("返回");
    if (isMyTalks()) {
        setTitle(std::string("我的宣讲会"));
        initRightNavBtm();
        setRightNavBtmTitle("修改定制");
        initNoDataTips(view()->frame(), "暂无我的宣讲会~");
    } else {
        setTitle(std::string("提醒记录"));
        initNoDataTips(view()->frame(), "暂无提醒记录~");
    }
    view()->setBackgroundColor(kTalkListGrey);

    initTableView();
    // The height gives up what the top offset takes, so the list still ends at the bottom edge: in
    // a view 568 high an offset of 64 leaves 504.
    const double top = fnd::Device::current().systemVersionNumber() >= 7 ? 64 : 0;
    const auto bounds = view()->bounds();
    auto list = table();
    list->setFrame({0, top, bounds.width(), bounds.height() - top});
    list->setBackgroundColor(kTalkListGrey);
    list->registerCellClass<CareerTalkCell>(CareerTalkCell::kReuseIdentifier);
    list->setTableFooterView(ui::View::create());
    addFooter();
    initProgress();
}

void CareerTalkListViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void CareerTalkListViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // This runs on the first showing and again on every return from a pushed screen, so replies
    // still due from before are dropped ahead of the fresh checks below.
    cancelEverything();
    const auto user = talkListUser();
    if (!user) {
        careerTalkList_.clear();
        table()->reloadData();
        // Sign-in is pushed once. Coming back from it without a user triggers this method again,
        // and without the flag the sign-in screen would be pushed again at once, leaving no way
        // back past it.
        if (signInOffered_) {
            showEmpty(true);
            return;
        }
        signInOffered_ = true;
        auto signIn = UserLoginViewController::create();
        signIn->setDelegate(sharedBase());
        push(signIn);
        return;
    }
    // A sign-in on the way here counts from now on.
    userId_ = *user;
    checkPhoneAndLoad();
}

void CareerTalkListViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // Being covered by a pushed screen also ends up here; calls and overlay are dropped only when
    // the screen leaves its parent.
    if (!isMovingFromParentViewController())
        return;
    cancelEverything();
    removeDeleteView();
}

void CareerTalkListViewController::checkPhoneAndLoad()
{
    // The work gets its own copy of userId_ and so does not touch the controller. No result shows
    // the network alert and loads nothing, a negative one leads to the binding screen, and zero or
    // more loads the list. After binding, the next appearance repeats the check.
    calls_.start(
        *this, kTalkPhoneKind, [userId = userId_] { return UserRequest::checkIsPhoneUserOutcome(userId); },
        [](CareerTalkListViewController& self, std::optional<long long> phone) {
            if (!phone) {
                Common::alerViewTip(RequestCall::kNetworkErrorText);
                return;
            }
            if (*phone < 0) {
                self.push(BindingViewController::create());
                return;
            }
            self.reloadFromFirstWindow();
        });
}

void CareerTalkListViewController::reloadFromFirstWindow()
{
    // The load is cancelled first, so that its ticket goes back to window_ before the window
    // starts over. The rows are emptied and the table told at once, which keeps the table's counts
    // in step with careerTalkList_ while the new reply is awaited.
    cancelLoad();
    window_.reset();
    careerTalkList_.clear();
    table()->reloadData();
    BdhDtmIShZYWTJbd();
}

void CareerTalkListViewController::BdhDtmIShZYWTJbd()
{
    // Asks for the next window of rows. Nothing is sent without a table or a user, while a
    // deletion runs, or when window_ hands out no ticket.
    if (!table() || userId_.empty() || deleting())
        return;
    const auto ticket = window_.begin();
    if (!ticket)
        return;
    // Kept so that cancelLoad can hand the ticket back if the reply is never to arrive.
    loadTicket_ = ticket;
    const auto range = window_.next();
    send(isMyTalks() ? kMyTalksTag : kRemindersTag,
         {{"userId", userId_}, {"beginIndex", std::to_string(range.begin)}, {"endIndex", std::to_string(range.end)}},
         *ticket);
}

void CareerTalkListViewController::send(Tag tag, fnd::Value parameters, std::optional<PagedWindow::Ticket> ticket)
{
    // Common path of loads and deletions. The same body is used to build the request and to send
    // it, and a request still held under the same tag is cancelled before the new one takes its
    // slot.
    const auto body = CareerTalkSearch::body(parameters, methodOf(tag));
    auto request = CareerTalkSearch::request(body);
    if (auto earlier = httpRequests_.find(tag); earlier != httpRequests_.end())
        earlier->second->cancel();
    httpRequests_[tag] = request;
    const bool listing = tag == kMyTalksTag || tag == kRemindersTag;
    calls_.start(
        *this, listing ? kTalkListKind : kTalkDeleteKind,
        [request, body] { return CareerTalkSearch::send(*request, body); },
        [tag, ticket, request](CareerTalkListViewController& self, CareerTalkSearch::Reply reply) {
            // A later send with this tag may have put its own request in the slot. Erasing without
            // the comparison would drop that newer request from the map, and cancelLoad could no
            // longer cancel it.
            if (auto slot = self.httpRequests_.find(tag); slot != self.httpRequests_.end() && slot->second == request)
                self.httpRequests_.erase(slot);
            using Kind = CareerTalkSearch::Reply::Kind;
            const bool transportFailed = reply.kind == Kind::TransportFailed;
            const bool refused = reply.kind == Kind::Refused;
            // List loads are sent with a ticket and deletions without one. A deletion that got no
            // answer shows the network alert here; a refused one goes on to deletionReplied as not
            // succeeded.
            if (ticket)
                self.listReplied(*ticket, transportFailed, refused, reply.total, reply.campusTalkList);
            else if (transportFailed)
                Common::alerViewTip(RequestCall::kNetworkErrorText);
            else
                self.deletionReplied(tag, !refused);
        });
}

void CareerTalkListViewController::listReplied(PagedWindow::Ticket ticket, bool transportFailed, bool refused,
                                               long long total, const fnd::Value& campusTalkList)
{
    if (transportFailed || refused) {
        // When window_ does not accept the ticket, the reply belongs to a load that no longer
        // counts, so it must neither clear loadTicket_, which may be a newer load's, nor raise an
        // alert.
        if (!window_.fail(ticket))
            return;
        loadTicket_.reset();
        if (transportFailed)
            Common::alerViewTip(RequestCall::kNetworkErrorText);
        return;
    }
    // The window advances by the entries as received, before appendPage leaves out those that are
    // not objects. A total of zero counts as no rows, whatever the array holds, and a body that is
    // not an array counts as empty.
    const int rows = campusTalkList.is_array() ? static_cast<int>(campusTalkList.size()) : 0;
    if (!window_.finish(ticket, total == 0 ? 0 : rows))
        return;
    loadTicket_.reset();
    appendPage(campusTalkList, total);
}

void CareerTalkListViewController::appendPage(const fnd::Value& campusTalkList, long long total)
{
    if (total == 0) {
        // The talks loaded before stay; the empty text is only for a list that has none.
        showEmpty(careerTalkList_.empty());
    } else {
        std::vector<CareerTalk> page;
        if (campusTalkList.is_array()) {
            page.reserve(campusTalkList.size());
            for (const auto& entry : campusTalkList) {
                if (entry.is_object())
                    page.push_back(recordTalkFrom(entry));
            }
        }
        CareerTalkDays::merge(careerTalkList_, std::move(page));
        showEmpty(false);
    }
    // The end is reached once the rows held match the service's total: 20 of 45 leaves the footer
    // up for more, 45 of 45 hides it. A total of zero ends the list at once, even with no rows.
    if (static_cast<long long>(CareerTalkDays::countOf(careerTalkList_)) >= total)
        window_.markEnd();
    if (footer())
        footer()->setHidden(window_.atEnd());
    table()->reloadData();
}

void CareerTalkListViewController::deletionReplied(Tag, bool succeeded)
{
    // A refusal leaves the rows as they are; a deletion that went through shows the list as
    // the service now has it.
    if (succeeded)
        reloadFromFirstWindow();
}

void CareerTalkListViewController::showEmpty(bool empty)
{
    // The table and the empty text are switched together, so one hides as the other shows.
    table()->setHidden(empty);
    if (NoDataTips())
        NoDataTips()->setHidden(!empty);
}

bool CareerTalkListViewController::deleting() const
{
    return calls_.running(kTalkDeleteKind);
}

void CareerTalkListViewController::cancelLoad()
{
    // The call goes first, then the requests of both lists, since the tag in use depends on which
    // list this is. The ticket is failed last because the reply that would have settled it has
    // been cancelled.
    calls_.cancel(kTalkListKind);
    for (Tag tag : {kMyTalksTag, kRemindersTag}) {
        if (auto slot = httpRequests_.find(tag); slot != httpRequests_.end()) {
            slot->second->cancel();
            httpRequests_.erase(slot);
        }
    }
    if (loadTicket_) {
        window_.fail(*loadTicket_);
        loadTicket_.reset();
    }
}

void CareerTalkListViewController::cancelEverything()
{
    // cancelAll alone would stop the calls but leave the ticket outstanding in window_, so the
    // load is cancelled on its own first. Deletions under way are cancelled too.
    cancelLoad();
    calls_.cancelAll();
    for (auto& [tag, request] : httpRequests_)
        request->cancel();
    httpRequests_.clear();
}

void CareerTalkListViewController::PopViewController()
{
    // The overlay lies in the window and would otherwise remain over the screen that comes next.
    cancelEverything();
    removeDeleteView();
    BaseViewController::PopViewController();
}

void CareerTalkListViewController::rightNavItemClicked()
{
    auto custom = JobTypeCustomViewController::create();
    custom->setIsCustom(true);
    push(custom);
}

void CareerTalkListViewController::push(const std::shared_ptr<ui::ViewController>& screen)
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    // The flag is set before the push because the navigation controller reads it when the screen
    // goes on.
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
}

// Deleting

void CareerTalkListViewController::initDeleteView()
{
    // Puts the choice of deletion over the whole app by adding it to the first window. Without a
    // window, or with the overlay already up, nothing is built.
    const auto windows = ui::Application::shared().windows();
    if (windows.empty() || deleteView_)
        return;
    const auto& window = windows.front();
    const gfx::Rect screen = ui::Screen::main().bounds();
    // The controller owns the buttons and the buttons own their actions, so a strong pointer in
    // the actions would form a cycle and keep the controller alive. After the controller is gone a
    // tap does nothing.
    std::weak_ptr<CareerTalkListViewController> weakSelf
        = std::static_pointer_cast<CareerTalkListViewController>(sharedBase());
    auto onTap = [weakSelf](void (CareerTalkListViewController::*action)()) {
        return [weakSelf, action](ui::Control&) {
            if (auto self = weakSelf.lock())
                ((*self).*action)();
        };
    };

    deleteView_ = ui::View::create({0, 0, 320, screen.height()});
    deleteView_->setBackgroundColor(gfx::Color::black());
    deleteView_->setAlpha(0.9);
    auto prompt = ui::Label::create({0, 100, 320, 30});
    prompt->setText("请选择删除方式");
    prompt->setTextColor(gfx::Color::white());
    prompt->setFont(gfx::Font::helveticaBold(24));
    prompt->setTextAlignment(gfx::TextAlignment::Center);
    prompt->setBackgroundColor(gfx::Color::clear());
    deleteView_->addSubview(prompt);
    auto line = ui::View::create({20, 140, 280, 1});
    line->setBackgroundColor(gfx::Color::white());
    deleteView_->addSubview(line);
    auto close = ui::Button::create(ui::ButtonType::Custom, {screen.width() - 54, 20, 40, 40});
    close->setImage(Common::packagePicture("btn_closeg"), ui::ControlState::Normal);
    close->addAction(onTap(&CareerTalkListViewController::quitDelte), ui::ControlEvent::TouchUpInside);
    deleteView_->addSubview(close);
    // The backdrop goes in before the two delete buttons, which therefore lie above it. They are
    // added to the window and not to the backdrop, as its alpha of 0.9 would make them translucent
    // too; this is why removeDeleteView has to take out three views.
    window->addSubview(deleteView_);

    deleteOne_ = ui::Button::create(ui::ButtonType::Custom, {20, 180, 280, 35});
    deleteOne_->setTitle(std::string("删除本条宣讲会"), ui::ControlState::Normal);
    deleteOne_->setTitleColor(gfx::Color::white(), ui::ControlState::Normal);
    deleteOne_->setBackgroundColor(kDeleteTeal);
    deleteOne_->setCornerRadius(6);
    deleteOne_->addAction(onTap(&CareerTalkListViewController::deleteOneClick), ui::ControlEvent::TouchUpInside);
    window->addSubview(deleteOne_);

    deleteAll_ = ui::Button::create(ui::ButtonType::Custom, {20, 230, 280, 35});
    deleteAll_->setTitle(std::string("删除全部宣讲会"), ui::ControlState::Normal);
    deleteAll_->setTitleColor(kDeleteTeal, ui::ControlState::Normal);
    deleteAll_->setBackgroundColor(gfx::Color::white());
    deleteAll_->setBorderColor(kDeleteTeal);
    deleteAll_->setBorderWidth(0.5);
    deleteAll_->setCornerRadius(6);
    deleteAll_->addAction(onTap(&CareerTalkListViewController::deleteAllClick), ui::ControlEvent::TouchUpInside);
    window->addSubview(deleteAll_);
}

void CareerTalkListViewController::removeDeleteView()
{
    // May be called with no overlay up, as null entries are skipped. Clearing deleteView_ matters
    // beyond freeing it: initDeleteView builds nothing while it is set.
    for (ui::View* view : {deleteView_.get(), static_cast<ui::View*>(deleteOne_.get()), static_cast<ui::View*>(deleteAll_.get())}) {
        if (view)
            view->removeFromSuperview();
    }
    deleteView_.reset();
    deleteOne_.reset();
    deleteAll_.reset();
}

void CareerTalkListViewController::deleteOneClick()
{
    if (deleting())
        return;
    // The overlay comes down before the request is sent, so the outcome shows on the list itself.
    // deleteID_ was stored when the row's delete button was pressed.
    removeDeleteView();
    deleteOneMethod(deleteID_);
}

void CareerTalkListViewController::deleteAllClick()
{
    if (deleting())
        return;
    removeDeleteView();
    deleteAllMethod();
}

void CareerTalkListViewController::quitDelte()
{
    if (deleting())
        return;
    removeDeleteView();
}

void CareerTalkListViewController::deleteOneMethod(const std::string& careerTalkId)
{
    // The user is read afresh instead of taken from userId_, so a deletion is not sent in the name
    // of somebody who has signed out since the list appeared.
    const auto user = talkListUser();
    if (!user || deleting())
        return;
    // The load under way would bring rows of the list before the deletion.
    cancelLoad();
    send(kDeleteOneTag, {{"userId", *user}, {"campustalkids", careerTalkId}}, std::nullopt);
}

void CareerTalkListViewController::deleteAllMethod()
{
    const auto user = talkListUser();
    if (!user || deleting())
        return;
    cancelLoad();
    // No talk id is sent here: the method path chosen by the tag is what makes the service clear
    // the list.
    send(kDeleteAllTag, {{"userId", *user}}, std::nullopt);
}

// Table

const CareerTalk* CareerTalkListViewController::talkAt(const ui::IndexPath& indexPath) const
{
    // Gives null for a position outside the current sections and rows, which callers must check.
    // The pointer leads into careerTalkList_ and is good only until that list changes, so copy
    // what has to last longer.
    if (indexPath.section < 0 || static_cast<std::size_t>(indexPath.section) >= careerTalkList_.size())
        return nullptr;
    const auto& section = careerTalkList_[static_cast<std::size_t>(indexPath.section)];
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= section.size())
        return nullptr;
    return &section[static_cast<std::size_t>(indexPath.row)];
}

int CareerTalkListViewController::numberOfSectionsInTableView(ui::TableView&)
{
    return static_cast<int>(careerTalkList_.size());
}

int CareerTalkListViewController::tableViewNumberOfRowsInSection(ui::TableView&, int section)
{
    if (section < 0 || static_cast<std::size_t>(section) >= careerTalkList_.size())
        return 0;
    return static_cast<int>(careerTalkList_[static_cast<std::size_t>(section)].size());
}

std::shared_ptr<ui::TableViewCell> CareerTalkListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    // The cast yields null when nothing was dequeued or the cell is of another class, and a new
    // cell is made for both cases.
    auto cell = std::dynamic_pointer_cast<CareerTalkCell>(
        tableView.dequeueReusableCell(CareerTalkCell::kReuseIdentifier, indexPath));
    if (!cell)
        cell = CareerTalkCell::create();
    const CareerTalk* talk = talkAt(indexPath);
    // A position with no talk still has to return a cell, so it goes back unfilled.
    if (!talk)
        return cell;
    cell->fill(talk->careerTalkName().value_or(""),
               CareerTalkDays::timeText(talk->startTime().value_or(""), kTalkStartFormat, fnd::Locale::current()),
               talk->cityName().value_or(""), talk->universityName().value_or(""));
    // Shown in every list; only the reminder list gives it a size.
    cell->iconImgView()->setHidden(false);
    if (flag_ == "1")
        placeMarker(*cell, *talk);
    return cell;
}

void CareerTalkListViewController::placeMarker(CareerTalkCell& cell, const CareerTalk& talk) const
{
    // Fits the title to its text so that the marker sits right behind it. A name measuring 120, if
    // within the limit, gets a title 130 wide, and the marker starts at 10 + 130 + 4 = 144. A name
    // over the limit is held to the limit, which keeps the marker's position bounded.
    const double measured = gfx::TextMeasurer::current()
                                ->sizeOfText(talk.careerTalkName().value_or(""), gfx::Font::helvetica(17), kTitleMeasureWidth)
                                .width;
    const double width = measured > kMarkedTitleLimit ? kMarkedTitleLimit : measured + 10;
    cell.titleLabel()->setFrame({10, 5, width, 30});
    cell.iconImgView()->setFrame({10 + width + 4, 11, kMarkerWidth, kMarkerHeight});
    // Any state that reads as a number other than zero counts as reminded and takes the skin's
    // colour; zero gives grey.
    const bool reminded = fnd::intValue(fnd::Value(talk.state().value_or(""))) != 0;
    cell.iconImgView()->setBackgroundColor(reminded ? remindedColour() : gfx::Color::lightGray());
}

double CareerTalkListViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return kRowHeight;
}

double CareerTalkListViewController::tableViewHeightForHeaderInSection(ui::TableView&, int)
{
    return kHeaderHeight;
}

std::shared_ptr<ui::View> CareerTalkListViewController::tableViewViewForHeaderInSection(ui::TableView& tableView,
                                                                                       int section)
{
    const double width = tableView.bounds().width();
    auto header = ui::View::create({0, 0, width, kHeaderHeight});
    header->setBackgroundColor(kTalkListGrey);
    // The label is inset by 10 on both sides, so a table 320 wide gives it 300.
    auto label = ui::Label::create({10, 2, width - 20, 20});
    label->setTextAlignment(gfx::TextAlignment::Left);
    label->setFont(gfx::Font::helvetica(13));
    label->setTextColor(kTalkHeaderText);
    label->setBackgroundColor(gfx::Color::clear());
    if (section >= 0 && static_cast<std::size_t>(section) < careerTalkList_.size())
        label->setText(CareerTalkDays::headerText(careerTalkList_[static_cast<std::size_t>(section)], kTalkStartFormat));
    header->addSubview(label);
    return header;
}

void CareerTalkListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath)
{
    const CareerTalk* talk = talkAt(indexPath);
    if (!talk)
        return;
    // The talk is copied because the pointer would dangle once the list is reloaded, which happens
    // when this screen appears again.
    careerTalk_ = *talk;
    push(CareerTalkDetailViewController::initWithCaeerTalk(careerTalk_));
    tableView.deselectRowAtIndexPath(indexPath, false);
}

bool CareerTalkListViewController::tableViewCanEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return isMyTalks();
}

std::string CareerTalkListViewController::tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&)
{
    return "删除";
}

void CareerTalkListViewController::tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView&,
                                                                                ui::TableViewCellEditingStyle style,
                                                                                const ui::IndexPath& indexPath)
{
    // Pressing a row's delete button removes nothing yet: it notes the talk and opens the choice.
    // The row goes when the list is reloaded after the service has accepted the deletion.
    const CareerTalk* talk = talkAt(indexPath);
    if (!isMyTalks() || style != ui::TableViewCellEditingStyle::Delete || !talk)
        return;
    careerTalk_ = *talk;
    // Replacing the id is harmless to a deletion under way, whose request body was already built
    // from the earlier one.
    deleteID_ = talk->careerTalkId().value_or("");
    // One deletion at a time: its overlay would take no taps until it ends.
    if (!deleting())
        initDeleteView();
}
