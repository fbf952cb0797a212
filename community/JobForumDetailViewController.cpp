/*
 * Loads a lecture with its first page of comments on each appearance, builds the widgets from the
 * first reply that holds a lecture and refreshes them from later ones. The first page travels
 * through requests_ and returns in requestFinished or requestFailed, while further pages and
 * praise go through calls_ as a pair of work and result handler. window_ gives out the range and a
 * ticket for a page, and finish or fail takes the ticket back. The widgets are built in a chain:
 * bottom bar, description, then table and footer once there are comments. The table does not
 * scroll, so its frame and the scroll view's content size must follow the comment list.
 */
#include "community/JobForumDetailViewController.h"

#include "community/LectureForum.h"
#include "core/Common.h"
#include "core/ServiceCall.h"
#include "core/TaggedRequests.h"
#include "model/JobComment.h"
#include "model/JobDetail.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Font.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "service/JobForumRequest.h"
#include "service/RequestCall.h"
#include "service/RequestEnvelope.h"
#include "views/JobCommentCell.h"

#include <algorithm>

namespace {

constexpr int kDetailRequestTag = 0;
// The kinds name the calls in calls_, so that a page load can be cancelled by itself while a
// praise goes on.
constexpr const char* kDetailPageKind = "page";
constexpr const char* kDetailPraiseKind = "praise";
constexpr const char* kDetailCommentCell = "commentCell";

const gfx::Color kDetailBarGrey = gfx::Color::fromRgb255(85, 85, 85);

// Chooses between two layouts. From 7 on the description starts at 64 and the bottom bar 44 above
// the screen's end; before that the values are 5 and 108, and the scroll view gets a shorter
// frame.
bool detailSystemSevenOrLater()
{
    return fnd::Device::current().systemVersionNumber() >= 7;
}

// A count as the service sent it, "" when it is missing or counts nothing.
std::string detailShownCount(const fnd::Value& count)
{
    // The number only decides whether something is shown; the text is the value as sent. A count
    // of 12 gives "12", while 0 and null give an empty string, which the callers take as a title
    // without a number.
    return !count.is_null() && fnd::intValue(count) != 0 ? fnd::stringValue(count) : std::string();
}

// The icon is handed out through the last parameter so that the caller can change it later, as the
// praise button needs. A null icon name leaves the picture unset, for showPraise to deal with.
std::shared_ptr<ui::Button> detailBarButton(double x, const char* iconName, gfx::Rect iconFrame,
                                      std::shared_ptr<ui::ImageView>& icon)
{
    auto button = ui::Button::create(ui::ButtonType::Custom, { x, 7, 130, 30 });
    button->titleLabel()->setFont(gfx::Font::helveticaBold(16));
    button->setTitleColor(kDetailBarGrey);
    button->setBackgroundImage(LectureForum::buttonBackground(false));
    button->setBackgroundImage(LectureForum::buttonBackground(true), ui::ControlState::Highlighted);
    button->setImageEdgeInsets({ 0, 4, 0, 10 });
    button->setTitleEdgeInsets({ 0, 14, 0, 0 });
    icon = ui::ImageView::create(iconFrame);
    if (iconName)
        icon->setImage(LectureForum::icon(iconName));
    // The icon lies over the button, and a tap on it has to reach the button below.
    icon->setUserInteractionEnabled(false);
    button->addSubview(icon);
    return button;
}

} // namespace

std::shared_ptr<JobForumDetailViewController> JobForumDetailViewController::create()
{
    return std::make_shared<JobForumDetailViewController>();
}

JobForumDetailViewController::JobForumDetailViewController()
    : requests_(std::make_unique<TaggedRequests>())
    , calls_(std::make_unique<ServiceCall>())
{
}

JobForumDetailViewController::~JobForumDetailViewController() = default;

std::shared_ptr<JobForumDetailViewController> JobForumDetailViewController::self()
{
    return std::static_pointer_cast<JobForumDetailViewController>(sharedBase());
}

// Both the row height and the cell take their text from here. A change made in only one of them
// would give rows that do not fit their label.
std::string JobForumDetailViewController::commentText(const JobComment& comment)
{
    return comment.textForKey("userName") + "：" + comment.textForKey("commContent");
}

double JobForumDetailViewController::commentRowHeight(const JobComment& comment)
{
    // The font size and width must stay those of the cell. Text measured at 36 gives a row of 77:
    // the label runs from 12 to 48 and the time starts at 50. Text of 18 or less gives 60.
    const double measured = heightForStringFontSizeAndWidth(commentText(comment), 15, 250);
    return measured > 18 ? measured + 41 : 60;
}

void JobForumDetailViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // The title is read once, so it has to be set before the view loads. jobID_ is read again for
    // each request.
    setTitle(jobTitle_);
    initScrollView();
    // Before system 7 the frame ends where the bottom bar begins: on a screen 480 high both are at
    // 372. This must come after initScrollView, which provides the scroll view.
    if (!detailSystemSevenOrLater())
        scroll()->setFrame({ 0, 0, 320, ui::Screen::main().bounds().height() - 108 });
    initProgress();
    view()->setBackgroundColor(gfx::Color::white());
}

void JobForumDetailViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    heightForTable_ = 0;
    jobCommentList_.clear();
    // The rows that were shown are gone: the table must not ask for them while the reload runs,
    // and the lecture shows from its top again, where the newest comments come.
    if (commentTable_)
        commentTable_->reloadData();
    if (scroll())
        scroll()->setContentOffset(scroll()->minimumContentOffset());
    // A footer page still on its way belongs to the list that was just emptied and must not be
    // added to the new one. Its handler would have ended the footer's refreshing, so that is done
    // here instead.
    calls_->cancel(kDetailPageKind);
    if (commentFooter_ && commentFooter_->isRefreshing())
        commentFooter_->endRefreshing();
    BdhDtmIShZYWTJbd();
}

void JobForumDetailViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // The comment input and the sign-in also cover this screen. Requests and calls go on in that
    // case and are cancelled only when the screen leaves its parent.
    if (!isMovingFromParentViewController())
        return;
    requests_->cancelAll();
    calls_->cancelAll();
}

void JobForumDetailViewController::BdhDtmIShZYWTJbd()
{
    // Old requests are cancelled before the window is reset, so that no earlier first page can
    // settle against the new ticket. The ticket is kept in firstPage_ until the reply or the
    // failure hands it back.
    requests_->cancelAll();
    window_.reset();
    firstPage_ = window_.begin();
    const auto range = window_.next();
    startLoadingAnimation();
    const fnd::Value parameters { { "jobId", jobID_ },
                                  { "userId", LectureForum::userId().value_or("") },
                                  { "beginIndex", std::to_string(range.begin) },
                                  { "endIndex", std::to_string(range.end) },
                                  { "lectureType", JobForumRequest::kLectureCommentType } };
    requests_->send(std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), kDetailRequestTag, kDetailMethod,
                    parameters);
}

void JobForumDetailViewController::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    // Nothing below may run for a request that requests_ does not settle: the overlay and
    // firstPage_ could already belong to a newer load.
    if (!request || !requests_->settle(*request, false))
        return;
    endLoadingAnimation();
    // The ticket is handed back as failed, and firstPage_ is emptied so that it cannot be handed
    // back twice.
    if (firstPage_)
        window_.fail(*firstPage_);
    firstPage_.reset();
    Common::alerViewTip(RequestCall::kNetworkErrorText);
}

void JobForumDetailViewController::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    if (!request || !requests_->settle(*request, true))
        return;
    endLoadingAnimation();
    // The ticket is copied out first, so firstPage_ is empty on each of the ways out below.
    const auto ticket = firstPage_;
    firstPage_.reset();
    const auto judged = judgeReply(false, request->responseString(), kDetailMethod);
    if (!judged.succeeded()) {
        if (ticket)
            window_.fail(*ticket);
        // Only the Failed outcome shows the network tip here. Other unsuccessful outcomes hand
        // back the ticket and end without one.
        if (judged.outcome == JudgedReply::Outcome::Failed)
            Common::alerViewTip(RequestCall::kNetworkErrorText);
        return;
    }
    // On a later load, data that is not an object keeps the lecture already shown. Before the
    // widgets exist it clears the details instead, which leads to the label for no lecture.
    if (judged.data.is_object())
        jobDetails_ = WXBaseModel::make<JobDetail>(judged.data);
    else if (isFirstCome_)
        jobDetails_.reset();
    // The comments come from the body of the whole reply, not from the judged data. A missing or
    // mistyped list gives an empty page, and entries that are not objects are skipped and not
    // counted for window_.
    std::vector<std::shared_ptr<JobComment>> page;
    if (const fnd::Value* body = fnd::member(judged.reply, "mobileRespBody")) {
        if (const fnd::Value* comments = fnd::member(*body, "commentList"); comments && comments->is_array()) {
            for (const auto& entry : *comments) {
                if (entry.is_object())
                    page.push_back(WXBaseModel::make<JobComment>(entry));
            }
        }
    }
    // When window_ refuses the ticket, the list stays as it is. If no ticket was given for this
    // load, the page is taken without asking.
    if (ticket && !window_.finish(*ticket, static_cast<int>(page.size())))
        return;
    jobCommentList_ = std::move(page);
    if (!jobDetails_) {
        showNoLecture();
        return;
    }
    // The flag falls only here, once a lecture is there. So the bar and the description are built
    // exactly once, and chargeData can rely on them.
    if (isFirstCome_) {
        isFirstCome_ = false;
        initBottomView();
    } else {
        chargeData();
    }
}

// Gives an empty string while there is no lecture, so callers need no null check of their own.
std::string JobForumDetailViewController::lectureText(const char* key) const
{
    return jobDetails_ ? jobDetails_->textForKey(key) : std::string();
}

void JobForumDetailViewController::showNoLecture()
{
    // Each appearance loads again and may end here again; the label is added only the first time.
    if (noLectureLabel_)
        return;
    noLectureLabel_ = ui::Label::create(view()->frame());
    noLectureLabel_->setText(kNoLectureText);
    noLectureLabel_->setFont(gfx::Font::helvetica(15));
    noLectureLabel_->setTextAlignment(gfx::TextAlignment::Center);
    noLectureLabel_->setTextColor(gfx::Color::gray());
    noLectureLabel_->setBackgroundColor(gfx::Color::white());
    view()->addSubview(noLectureLabel_);
}

void JobForumDetailViewController::initBottomView()
{
    const auto screen = ui::Screen::main().bounds();
    // On a screen 568 high the bar starts at 524 from system 7 on. Before that it is placed 108
    // above the end, at 372 on a screen 480 high.
    const double barY = detailSystemSevenOrLater() ? screen.height() - 44 : screen.height() - 108;
    bottomView_ = ui::ImageView::create(gfx::Rect { 0, barY, screen.width(), 44 });
    bottomView_->setUserInteractionEnabled(true);
    bottomView_->setBackgroundColor(gfx::Color::white());

    // The screen owns the buttons and the buttons keep their handlers. A strong pointer in a
    // handler would close a circle and the screen would never be freed.
    std::weak_ptr<JobForumDetailViewController> weakSelf = self();
    std::shared_ptr<ui::ImageView> commentIcon;
    commentBtm_ = detailBarButton(20, LectureForum::kCommentIcon, { 8, 5, 18, 18 }, commentIcon);
    const std::string comments = detailShownCount(jobDetails_->commentNum());
    // A count of 12 shows as "评论 12"; a missing or zero count leaves the word alone, without a
    // trailing space.
    commentBtm_->setTitle(comments.empty() ? std::string("评论") : "评论 " + comments);
    commentBtm_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->postCommentBtmClick();
    }, ui::ControlEvent::TouchUpInside);

    // The button gets no icon name because its picture depends on the praise state. praseImage_ is
    // kept so that chargeData and the praise result can change it.
    praiseBtm_ = detailBarButton(170, nullptr, { 10, 5, 18, 18 }, praseImage_);
    const std::string praises = detailShownCount(jobDetails_->praiseNum());
    praiseBtm_->setTitle(praises.empty() ? std::string("赞") : "赞 " + praises);
    LectureForum::showPraise(*praiseBtm_, *praseImage_, LectureForum::isPraised(lectureText("isPraise")));
    praiseBtm_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->praiseBtmClick();
    }, ui::ControlEvent::TouchUpInside);

    bottomView_->addSubview(commentBtm_);
    bottomView_->addSubview(praiseBtm_);
    view()->addSubview(bottomView_);
    // The overlay stays in front of the bar.
    if (HUD())
        view()->bringSubviewToFront(HUD().get());
    initJobDescribe();
}

void JobForumDetailViewController::initJobDescribe()
{
    const std::string describe = lectureText("jobDesc");
    heightForDescribe_ = heightForStringFontSizeAndWidth(describe, 13, 230);
    // The label is at least 100 high: text measured at 60 gives 100, text at 240 keeps 240. The
    // table and the content size start from this frame's lower edge, so the label has to exist
    // before initCommentTable runs.
    jobDescribe_ = ui::Label::create({ 10, detailSystemSevenOrLater() ? 64.0 : 5.0, 300, std::max(heightForDescribe_, 100.0) });
    jobDescribe_->setBackgroundColor(gfx::Color::clear());
    jobDescribe_->setText(describe);
    jobDescribe_->setFont(gfx::Font::helvetica(13));
    jobDescribe_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    jobDescribe_->setNumberOfLines(0);
    scroll()->addSubview(jobDescribe_);
    initCommentTable();
}

void JobForumDetailViewController::initCommentTable()
{
    // Without comments neither table nor footer is made, and the content ends with the
    // description. commentTable_ stays null, so a later load that brings comments comes back here
    // through chargeData.
    if (jobCommentList_.empty()) {
        scroll()->setContentSize({ 320, jobDescribe_->frame().maxY() });
        return;
    }
    // The height starts at 0 because layoutCommentTable, called at the end, sets the real one from
    // the rows.
    commentTable_ = ui::TableView::create({ 0, jobDescribe_->frame().maxY(), 320, 0 }, ui::TableViewStyle::Plain);
    auto screen = sharedBase();
    commentTable_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(screen));
    commentTable_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(screen));
    commentTable_->setBackgroundColor(gfx::Color::white());
    commentTable_->setSeparatorColor(gfx::Color::fromRgb255(248, 248, 248));
    // The table is as tall as all its rows together and moves with the outer scroll view.
    // Scrolling of its own would compete with that for the same drag.
    commentTable_->setScrollEnabled(false);
    commentTable_->registerCellFactory(kDetailCommentCell,
                                       [](const std::string& identifier) { return JobCommentCell::create(identifier); });
    scroll()->addSubview(commentTable_);
    addFooter();
    layoutCommentTable();
}

void JobForumDetailViewController::layoutCommentTable()
{
    // The sum starts over because the loop covers the whole list, not just the new page. Rows of
    // 60 and 77 give 137 and a frame of 160; with the description ending at 164 the content is 324
    // high. Call it after each change of the list once the table exists.
    heightForTable_ = 0;
    for (const auto& comment : jobCommentList_)
        heightForTable_ += commentRowHeight(*comment);
    commentTable_->setFrame({ 0, jobDescribe_->frame().maxY(), 320, heightForTable_ + 23 });
    commentTable_->reloadData();
    scroll()->setContentSize({ 320, commentTable_->frame().maxY() });
}

void JobForumDetailViewController::chargeData()
{
    LectureForum::showPraise(*praiseBtm_, *praseImage_, LectureForum::isPraised(lectureText("isPraise")));
    // A reply without a count keeps the title the button had.
    if (const fnd::Value* count = jobDetails_->valueForKey("commentNum"); count && !count->is_null())
        commentBtm_->setTitle("评论 " + fnd::stringValue(*count));
    // The table is still missing when no earlier load brought comments. Otherwise it is only laid
    // out again, so that the table and its footer are not added twice.
    if (!commentTable_)
        initCommentTable();
    else
        layoutCommentTable();
}

void JobForumDetailViewController::addFooter()
{
    commentFooter_ = ui::RefreshFooter::create();
    commentFooter_->attachToScrollView(scroll());
    // The footer belongs to the screen and keeps this handler, so the handler holds the screen
    // weakly.
    std::weak_ptr<JobForumDetailViewController> weakSelf = self();
    commentFooter_->onBeginRefreshing = [weakSelf](ui::RefreshView&) {
        if (auto screen = weakSelf.lock())
            screen->loadNextPage();
    };
}

void JobForumDetailViewController::loadNextPage()
{
    const auto ticket = window_.begin();
    // No ticket means no call is started. Since no result handler will run, the footer's
    // refreshing has to be ended here.
    if (!ticket) {
        commentFooter_->endRefreshing();
        return;
    }
    const auto range = window_.next();
    // The work runs on a worker, so it gets copies of the id, the user and the range and does not
    // touch the screen. The result handler gets the screen as a parameter instead of capturing it.
    calls_->start(
        *this, kDetailPageKind,
        [jobId = jobID_, userId = LectureForum::numericUserId(), range] {
            return JobForumRequest::HotJobDetailIDUserIDBeginIndexEndIndex(jobId, userId, std::to_string(range.begin),
                                                                           std::to_string(range.end))
                .commentList;
        },
        [ticket = *ticket](JobForumDetailViewController& screen, std::vector<std::shared_ptr<JobComment>> page) {
            // The footer is released first, so this happens for empty and refused pages too.
            screen.commentFooter_->endRefreshing();
            // finish stands before the test for an empty page, because the ticket must go back in
            // either case. Only an accepted page with comments is added behind the ones already
            // shown.
            if (!screen.window_.finish(ticket, static_cast<int>(page.size())) || page.empty())
                return;
            screen.jobCommentList_.insert(screen.jobCommentList_.end(), page.begin(), page.end());
            screen.layoutCommentTable();
        });
}

void JobForumDetailViewController::postCommentBtmClick()
{
    // The lecture is checked first, so the sign-in is not started when there is nothing to comment
    // on. The id passed on comes from the loaded lecture.
    if (!jobDetails_ || !LectureForum::signedInOrSignIn(*this))
        return;
    LectureForum::pushCommentInput(*this, lectureText("jobId"), LectureForum::userId().value_or(""));
}

void JobForumDetailViewController::praiseBtmClick()
{
    // praising_ allows one praise at a time. It is tested before the sign-in, so a second tap
    // during a running call does nothing at all.
    if (praising_ || !praiseBtm_ || !LectureForum::signedInOrSignIn(*this))
        return;
    // The direction is fixed before the call and carried into both lambdas. A reload may repaint
    // the button in the meantime, so its state at the end could not tell what was asked for.
    const bool withdrawing = praiseBtm_->isSelected();
    praising_ = true;
    praiseBtm_->setEnabled(false);
    calls_->start(
        *this, kDetailPraiseKind,
        [jobId = jobID_, userId = LectureForum::userId().value_or(""), withdrawing] {
            return JobForumRequest::praiseForLectureIdUserIDPraiseType(jobId, userId, withdrawing ? "2" : "1");
        },
        [withdrawing](JobForumDetailViewController& screen, long long count) {
            // The flag and the button are released before the count is judged; otherwise a
            // negative count would leave the button disabled.
            screen.praising_ = false;
            screen.praiseBtm_->setEnabled(true);
            // A negative count leaves the icon and the title as they were. Otherwise 0 shows the
            // word alone and 12 shows "赞 12".
            if (count < 0)
                return;
            LectureForum::showPraise(*screen.praiseBtm_, *screen.praseImage_, !withdrawing);
            screen.praiseBtm_->setTitle(count == 0 ? std::string("赞") : "赞 " + std::to_string(count));
        });
}

int JobForumDetailViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    // The rows come straight from the list, so each change of it needs a reloadData before the
    // table asks for rows again.
    return static_cast<int>(jobCommentList_.size());
}

double JobForumDetailViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // Must give the same heights that layoutCommentTable adds up, or the frame would not match the
    // rows. An index past the list throws.
    return commentRowHeight(*jobCommentList_.at(static_cast<std::size_t>(indexPath.row)));
}

std::optional<std::string> JobForumDetailViewController::tableViewTitleForHeaderInSection(ui::TableView&, int)
{
    // The number is the service's count, not that of the loaded rows: with 20 of 57 comments
    // loaded the header shows "评论(57)". Without the key it shows the word alone.
    const fnd::Value* count = jobDetails_ ? jobDetails_->valueForKey("commentNum") : nullptr;
    if (!count)
        return std::string("评论");
    return "评论(" + fnd::stringValue(*count) + ")";
}

std::shared_ptr<ui::TableViewCell> JobForumDetailViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<JobCommentCell>(tableView.dequeueReusableCell(kDetailCommentCell));
    if (!cell)
        cell = JobCommentCell::create(std::string(kDetailCommentCell));
    const auto& comment = *jobCommentList_.at(static_cast<std::size_t>(indexPath.row));
    const std::string text = commentText(comment);
    const double measured = heightForStringFontSizeAndWidth(text, 15, 250);
    cell->commentLab()->setFrame({ 58, 12, 250, measured });
    cell->commentLab()->setText(text);
    // Name and comment are both in commentLab, so the cell's other text label is emptied.
    cell->contentLab()->setText(std::string());
    const auto time = cell->timeLab()->frame();
    // Only the vertical place changes. For text measured at 36 the time goes to 12 + 36 + 2 = 50.
    cell->timeLab()->setFrame({ time.x(), cell->commentLab()->frame().maxY() + 2, time.width(), time.height() });
    cell->timeLab()->setText(comment.textForKey("commentTime"));
    if (auto head = cell->headImageView()) {
        const std::string address = comment.textForKey("headImage");
        // Decoded once: the table lays out every row on each reload.
        if (!headPlaceholder_)
            headPlaceholder_ = Common::packagePictureFile("userhead.jpg");
        // The outer optional tells whether the file was tried, the inner one whether it gave a
        // picture. A missing file is therefore looked up once too.
        const auto& placeholder = *headPlaceholder_;
        if (address.empty()) {
            // A reused cell may still be loading the picture of an earlier row, which would arrive
            // over the placeholder. So the load is cancelled before the placeholder is set.
            ui::ImageLoader::cancelImageLoad(*head);
            head->setImage(placeholder);
        } else {
            ui::ImageLoader::setImageWithURL(head, address, placeholder);
        }
    }
    auto selected = ui::View::create(cell->bounds());
    selected->setBackgroundColor(gfx::Color::fromRgb255(0, 157, 246));
    cell->setSelectedBackgroundView(std::move(selected));
    return cell;
}

void JobForumDetailViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath)
{
    // A comment opens nothing; the tap only lets the highlight fade again.
    tableView.deselectRowAtIndexPath(indexPath, true);
}
