/*
 * Shows an article's comments in two table sections, hot ones first and the latest below, and lets
 * the user like them. Each appearance starts over: the hot list is asked for, its reply asks for
 * the first page of the latest, and pulling the footer asks for further pages. A ticket from
 * window_ ties each page request to its reply. Comments are shared objects, so a like still out
 * can change its comment and then find the row again. Typing is handed to a separate input screen.
 */
#include "community/ArticleCommentViewController.h"

#include "community/ArtcleCommentCell.h"
#include "community/LectureForum.h"
#include "core/Common.h"
#include "core/ServiceCall.h"
#include "core/TaggedRequests.h"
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
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "service/EntPicRequest.h"
#include "service/RequestCall.h"
#include "service/RequestEnvelope.h"

namespace {

constexpr const char* kArticleHeadingCell = "ArticleCommentHeading";
constexpr double kArticleHeadingHeight = 20;

// Gives an empty list when "articleComments" is missing or not an array, and skips entries that
// are not objects. The like count is copied out of the record as a number, 0 if the field is
// missing, so that a successful like can raise it without touching the record.
ArticleCommentViewController::Comments articleCommentsOf(const fnd::Value& data)
{
    ArticleCommentViewController::Comments comments;
    const fnd::Value* list = fnd::member(data, "articleComments");
    if (!list || !list->is_array())
        return comments;
    for (const auto& entry : *list) {
        if (!entry.is_object())
            continue;
        auto comment = std::make_shared<ArticleComment>();
        comment->record = entry;
        comment->praiseTimes = fnd::intValue(entry.value("praiseTimes", fnd::Value("0")));
        comments.push_back(std::move(comment));
    }
    return comments;
}

} // namespace

// A missing and a null field both read as empty, so callers need only one test.
std::string ArticleComment::text(const char* key) const
{
    const fnd::Value* value = fnd::member(record, key);
    return value && !value->is_null() ? fnd::stringValue(*value) : std::string();
}

std::shared_ptr<ArticleCommentViewController> ArticleCommentViewController::create()
{
    return std::make_shared<ArticleCommentViewController>();
}

ArticleCommentViewController::ArticleCommentViewController()
    : requests_(std::make_unique<TaggedRequests>())
    , calls_(std::make_unique<ServiceCall>())
{
}

ArticleCommentViewController::~ArticleCommentViewController() = default;

std::shared_ptr<ArticleCommentViewController> ArticleCommentViewController::self()
{
    return std::static_pointer_cast<ArticleCommentViewController>(sharedBase());
}

// The 12 and 230 are the font size and width of the cell's text view. They must change together,
// or long texts would be cut or leave a gap.
double ArticleCommentViewController::textHeight(const std::string& content)
{
    return heightForStringFontSizeAndWidth(content, 12, 230);
}

// Follows the cell's two layouts: a text 49 high gives 80, one of 70 gives 130. The latter is the
// cell's text bottom, 5 + 70 + 30 = 105, and the 25 points below it.
double ArticleCommentViewController::commentRowHeight(const std::string& content)
{
    const double measured = textHeight(content);
    return measured >= ArtcleCommentCell::kLongTextHeight ? measured + 60 : 80;
}

bool ArticleCommentViewController::loading() const
{
    return requests_->waiting();
}

void ArticleCommentViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(std::string("查看评论"));
    const auto screen = ui::Screen::main().bounds();
    initTableView();
    // Leaves 64 points for the bars above and 44 for the comment bar below: on a screen 568 high
    // the table gets 460.
    table()->setFrame({ 0, 64, 320, screen.height() - 64 - 44 });
    table()->setBackgroundColor(gfx::Color::white());
    table()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    initBottomBar();

    commentFooter_ = ui::RefreshFooter::create();
    commentFooter_->attachToScrollView(table());
    // Weak, since the screen owns the footer and the footer owns the handler.
    std::weak_ptr<ArticleCommentViewController> weakSelf = self();
    commentFooter_->onBeginRefreshing = [weakSelf](ui::RefreshView&) {
        if (auto live = weakSelf.lock())
            live->pulled();
    };

    initNoDataTips(table()->frame(), kNoCommentText);
    initProgress();
    likeIcon_ = Common::packagePicture(LectureForum::kNotPraisedIcon);
    likedIcon_ = Common::packagePicture(LectureForum::kPraisedIcon);
}

// Makes the bar and hands the field and the button back through the two references; whoever calls
// it adds the bar to a view and wires both up. The field ends at 15 + 220 = 235, so the button
// runs from 237 to 307.
std::shared_ptr<ui::ImageView> ArticleCommentViewController::commentBar(std::string placeholder, std::string title,
                                                                        std::shared_ptr<ui::TextField>& field,
                                                                        std::shared_ptr<ui::Button>& button)
{
    const auto screen = ui::Screen::main().bounds();
    auto bar = ui::ImageView::create(gfx::Rect { 0, screen.height() - 44, 320, 44 });
    bar->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
    // Image views ignore touches by default in UIKit's model; without this the field and the
    // button inside the bar would get none.
    bar->setUserInteractionEnabled(true);

    field = ui::TextField::create({ 15, 7, 220, 30 });
    field->setPlaceholder(std::move(placeholder));
    field->setBorderStyle(ui::TextBorderStyle::None);
    field->setFont(gfx::Font::helvetica(15));
    field->setBorderColor(gfx::Color::fromRgb255(223, 223, 223));
    field->setBorderWidth(0.5);
    field->setBackgroundColor(gfx::Color::white());
    bar->addSubview(field);

    button = ui::Button::create(ui::ButtonType::Custom, { field->frame().maxX() + 2, 7, 70, 30 });
    button->setTitle(std::move(title));
    button->setTitleColor(gfx::Color::white());
    button->titleLabel()->setFont(gfx::Font::helvetica(14));
    button->setBackgroundImage(imageWithColor(Common::getBtnColor()));
    button->setCornerRadius(3);
    button->setClipsToBounds(true);
    bar->addSubview(button);
    return bar;
}

void ArticleCommentViewController::initBottomBar()
{
    auto bar = commentBar(" 请输入您的评论", "原文", commentField_, articleBtn_);
    // As the field's delegate, this screen gets textFieldShouldBeginEditing and can open the input
    // screen in place of the keyboard.
    commentField_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self()));
    std::weak_ptr<ArticleCommentViewController> weakSelf = self();
    articleBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto live = weakSelf.lock())
            live->backToArticle();
    }, ui::ControlEvent::TouchUpInside);
    view()->addSubview(bar);
}

void ArticleCommentViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // Runs on each appearance, not just the first, so a comment written on the input screen can
    // show up on return.
    reload();
}

void ArticleCommentViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // When the input screen merely covers this one, requests and likes go on; they are cancelled
    // only when this screen itself is leaving.
    if (!isMovingFromParentViewController())
        return;
    requests_->cancelAll();
    calls_->cancelAll();
}

// Cancelling comes first, then the window and the ticket are dropped, so that the new first page
// can get a ticket. The hot comments are left on show until their new reply replaces them.
void ArticleCommentViewController::reload()
{
    requests_->cancelAll();
    window_.reset();
    pageTicket_.reset();
    list_.clear();
    // The emptied list must not be asked for rows it no longer has, nor be left scrolled past
    // its new end (coming back from the input would show an empty screen).
    table()->reloadData();
    table()->setContentOffset(table()->minimumContentOffset());
    // The cancelled request will bring no reply to stop the footer, so it is stopped here.
    if (commentFooter_->isRefreshing())
        commentFooter_->endRefreshing();
    startLoadingAnimation();
    // Only the hot list is asked for here, without a range; requestFinished asks for the first
    // page of the latest once this reply succeeds.
    requests_->send(std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), kHotTag, kListMethod,
                    { { "targetId", articleID_ }, { "targetType", kArticleCommentType }, { "hotOrLast", "1" } });
}

void ArticleCommentViewController::requestPage()
{
    pageTicket_ = window_.begin();
    // No ticket means nothing is sent, so no reply would end the footer's refreshing later.
    if (!pageTicket_) {
        if (commentFooter_->isRefreshing())
            commentFooter_->endRefreshing();
        return;
    }
    // Hidden while the page is on its way: whether there are no comments is not known until it
    // arrives.
    NoDataTips()->setHidden(true);
    const auto range = window_.next();
    startLoadingAnimation();
    requests_->send(std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), kLatestTag, kListMethod,
                    { { "targetId", articleID_ },
                      { "targetType", kArticleCommentType },
                      { "hotOrLast", "2" },
                      { "beginIndex", std::to_string(range.begin) },
                      { "endIndex", std::to_string(range.end) } });
}

// Ends the footer's refreshing when it declines the pull, as the load already out may not be the
// footer's own. After a failed hot reply neither test holds, so a pull can still fetch the latest
// comments.
void ArticleCommentViewController::pulled()
{
    // One page at a time; the hot reply asks for the first page itself.
    if (window_.loading() || requests_->waiting(kHotTag)) {
        commentFooter_->endRefreshing();
        return;
    }
    requestPage();
}

// The text needs both lists to be empty; hot comments alone are enough to keep it hidden.
void ArticleCommentViewController::showNoDataIfEmpty()
{
    NoDataTips()->setHidden(!hotList_.empty() || !list_.empty());
}

void ArticleCommentViewController::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    // A null request, or one that settle gives no tag for, changes nothing, not even the loading
    // animation.
    const auto tag = request ? requests_->settle(*request, true) : std::nullopt;
    if (!tag)
        return;
    // Must follow settle, which takes this request off the waiting ones. For a hot reply,
    // requestPage below starts the animation again.
    if (!requests_->waiting())
        endLoadingAnimation();
    const auto judged = judgeReply(false, request->responseString(), kListMethod);
    if (*tag == kHotTag) {
        if (!judged.succeeded())
            return;
        // Replaced, not appended to, since the hot list comes whole. The table is reloaded before
        // the next request so that its rows match the new list.
        hotList_ = articleCommentsOf(judged.data);
        table()->reloadData();
        showNoDataIfEmpty();
        requestPage();
        return;
    }
    // Cleared before the reply is judged, so that each way out below leaves no old ticket; the
    // footer is stopped for good and bad replies alike.
    const auto ticket = pageTicket_;
    pageTicket_.reset();
    commentFooter_->endRefreshing();
    if (!ticket)
        return;
    auto page = judged.succeeded() ? articleCommentsOf(judged.data) : Comments {};
    if (!judged.succeeded()) {
        // A refused reply keeps the rows already loaded and leaves the "no comments" text hidden,
        // as it says nothing about whether there are any.
        window_.fail(*ticket);
        return;
    }
    // The window gets the number of comments kept, after entries that are not objects were
    // skipped. If it does not accept the ticket, the page is dropped.
    if (!window_.finish(*ticket, static_cast<int>(page.size())))
        return;
    if (!page.empty()) {
        list_.insert(list_.end(), page.begin(), page.end());
        table()->reloadData();
    }
    showNoDataIfEmpty();
}

void ArticleCommentViewController::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    const auto tag = request ? requests_->settle(*request, false) : std::nullopt;
    if (!tag)
        return;
    if (!requests_->waiting())
        endLoadingAnimation();
    // Only a page request holds a ticket and may have been started by the footer; a failed hot
    // request has neither to give back.
    if (*tag == kLatestTag) {
        if (pageTicket_)
            window_.fail(*pageTicket_);
        pageTicket_.reset();
        commentFooter_->endRefreshing();
    }
    // A failure is no proof that the article has no comments: no "no comments" text.
    Common::alerViewTip(RequestCall::kNetworkErrorText);
}

// Takes the button's tag apart: 11003 is section 1, position 3 in its list, which the table shows
// in row 4 below the heading. A position outside the current list is ignored, as the list may have
// shrunk since the row was drawn.
void ArticleCommentViewController::praiseTapped(int tag)
{
    const int section = tag / 10000;
    const int position = tag % 10000 - 1000;
    const auto& comments = sectionList(section);
    if (position < 0 || position >= static_cast<int>(comments.size()))
        return;
    // A copy of the shared pointer, not a reference into the list: the callback below needs the
    // comment even if a reload has emptied the list by then.
    auto comment = comments[static_cast<std::size_t>(position)];
    if (comment->liked || comment->liking)
        return;
    // Set before the call starts, so the redrawn row has its button disabled and a second tap is
    // turned away above.
    comment->liking = true;
    refreshRowOf(comment);
    const std::string commentId = comment->text("id");
    calls_->start(
        *this, "like " + commentId,
        [userId = LectureForum::userId().value_or(""), commentId] {
            return EntPicRequest::articlePriseTargetid(userId, commentId);
        },
        [comment](ArticleCommentViewController& screen, long long result) {
            // Cleared on success and failure alike, so a failed like can be tried again. Only
            // result 0 marks the comment and adds one to its count, from 4 to 5 for example.
            comment->liking = false;
            if (result == 0) {
                comment->liked = true;
                ++comment->praiseTimes;
            }
            screen.refreshRowOf(comment);
            Common::alerViewTip(result == 0 ? "感谢您的赞美~" : "点赞失败!");
        },
        ServiceCall::Overlay::raisedHud());
}

// Looks for the object itself, not its id or an old row number. If a reload has replaced the lists
// while a like was out, nothing matches and no row is touched. The + 1 skips the heading row.
void ArticleCommentViewController::refreshRowOf(const std::shared_ptr<ArticleComment>& comment)
{
    for (int section = 0; section < 2; ++section) {
        const auto& comments = sectionList(section);
        for (std::size_t n = 0; n < comments.size(); ++n) {
            if (comments[n] == comment)
                table()->reloadRowsAtIndexPaths({ ui::IndexPath::forRow(static_cast<int>(n) + 1, section) });
        }
    }
}

void ArticleCommentViewController::backToArticle()
{
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}

bool ArticleCommentViewController::textFieldShouldBeginEditing(ui::TextField&)
{
    LectureForum::pushCommentInput(*this, articleID_, LectureForum::userId().value_or(""), kArticleCommentType);
    // Refusing to edit keeps the keyboard away; the text is written on the screen just pushed.
    return false;
}

int ArticleCommentViewController::numberOfSectionsInTableView(ui::TableView&)
{
    return 2;
}

int ArticleCommentViewController::tableViewNumberOfRowsInSection(ui::TableView&, int section)
{
    const auto& comments = sectionList(section);
    // An empty section has no heading either; with 3 comments it has 4 rows.
    return comments.empty() ? 0 : static_cast<int>(comments.size()) + 1;
}

double ArticleCommentViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    if (indexPath.row == 0)
        return kArticleHeadingHeight;
    // Row 1 is comment 0. at throws on a row the list does not have, so a change to either list
    // must be followed by a table reload before rows are asked for again.
    return commentRowHeight(sectionList(indexPath.section).at(static_cast<std::size_t>(indexPath.row - 1))->text("content"));
}

std::shared_ptr<ui::TableViewCell> ArticleCommentViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    if (indexPath.row == 0) {
        auto heading = tableView.dequeueReusableCell(kArticleHeadingCell);
        if (!heading)
            heading = ui::TableViewCell::create(ui::TableViewCellStyle::Default, std::string(kArticleHeadingCell));
        heading->textLabel()->setText(indexPath.section == 0 ? "热门评论" : "最新评论");
        heading->textLabel()->setFont(gfx::Font::helvetica(15));
        heading->setBackgroundColor(gfx::Color::clear());
        return heading;
    }
    auto cell = std::dynamic_pointer_cast<ArtcleCommentCell>(tableView.dequeueReusableCell(ArtcleCommentCell::kReuseIdentifier));
    if (!cell) {
        cell = ArtcleCommentCell::create();
        // Pictures and tap handler are set once per cell, not per row, so reuse does not pile up
        // handlers. The handler learns its row from the button's tag, which is set anew below.
        cell->priseBtn()->setImage(likeIcon_);
        cell->priseBtn()->setImage(likedIcon_, ui::ControlState::Selected);
        std::weak_ptr<ArticleCommentViewController> weakSelf = self();
        cell->priseBtn()->addTarget(weakSelf, [weakSelf](ui::Control& button) {
            if (auto live = weakSelf.lock())
                live->praiseTapped(button.tag());
        }, ui::ControlEvent::TouchUpInside);
    }
    const auto& comment = *sectionList(indexPath.section).at(static_cast<std::size_t>(indexPath.row - 1));
    const std::string content = comment.text("content");
    // Uses the same measure as the row height, so the cell's long or short layout fits the row it
    // gets.
    cell->layoutForTextHeight(textHeight(content));
    cell->contentLba()->setText(content);
    cell->timeLab()->setText(comment.text("commentTime"));
    cell->priseNum()->setText(std::to_string(comment.praiseTimes));
    cell->priseBtn()->setTag(likeTag(indexPath.section, indexPath.row));
    // Off while a like is out and after it succeeds, in line with the test in praiseTapped.
    cell->priseBtn()->setEnabled(!comment.liked && !comment.liking);
    if (auto name = cell->userNameLab())
        name->setText(comment.text("userName"));
    if (auto head = cell->headImage()) {
        // Decoded once: the table lays out every row on each reload.
        if (!headPlaceholder_)
            headPlaceholder_ = Common::packagePictureFile("userhead.jpg");
        const std::string address = comment.text("headImage");
        if (address.empty()) {
            // The reused view may still be loading the last writer's picture, which would land on
            // top of the placeholder.
            ui::ImageLoader::cancelImageLoad(*head);
            head->setImage(*headPlaceholder_);
        } else {
            ui::ImageLoader::setImageWithURL(head, address, *headPlaceholder_);
        }
    }
    return cell;
}

void ArticleCommentViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
}
