/*
 * Shows one posting on two side-by-side pages, the job and its company, over a bar for applying,
 * marking as useful and collecting. Each appearance asks for the posting again; its reply rebuilds
 * both pages and sets off the requests for similar jobs, the user's state and courses, whose
 * replies fill the bar and the two strips under the job text. Tagged requests come back through
 * requestFinished(), while similar jobs carry a serial number of their own. The pages and the bar
 * read jobDetail_, so the order of steps in handleDetail() matters. Once the screen leaves the
 * stack, late replies are cancelled or dropped.
 */
#include "jobs/PartTimeViewController.h"

#include "account/UserLoginViewController.h"
#include "core/AppConfig.h"
#include "core/Common.h"
#include "core/ImageExtras.h"
#include "core/ServiceCall.h"
#include "core/TaggedRequests.h"
#include "core/UserDataManager.h"
#include "jobs/ApplyFlow.h"
#include "jobs/OtherJobViewController.h"
#include "jobs/PostingContent.h"
#include "jobs/PostingFavourite.h"
#include "jobs/SimilarJobViewController.h"
#include "jobs/ViewRemmonRecourse.h"
#include "model/EntDetails.h"
#include "model/JobDetails.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "service/JobRequest.h"
#include "service/RequestCall.h"
#include "service/RequestEnvelope.h"
#include "share/ShareViewController.h"
#include "web/ShareWebViewController.h"

#include <algorithm>

namespace {

constexpr const char* kPartTimeDetailMethod = "/job/detail";
constexpr const char* kJobStateMethod = "/newresume/hasapplied";
constexpr const char* kCoursesMethod = "/job/relatedTrain";
constexpr const char* kSimilarMethod = "/job/similarJob";
constexpr const char* kCompanyMethod = "/partTime/entDetail";
constexpr const char* kPartTimeShareKey = "CLIENT_SHARE_COMPUS";
constexpr const char* kSafetyNotice
    = "温馨提示: 您好，面试时企业要求交纳押金均属于不正当行为 请提高安全防范意识，以防上当受骗。";
constexpr const char* kNoPostingText = "该职位不存在~";
constexpr const char* kNoDataText = "数据不存在~";
constexpr const char* kNoCompanyText = "暂无公司介绍~";
constexpr std::size_t kCourseLimit = 4;
// The two pages are laid out for a fixed 320 points, while the segment, the bar and the
// similar-job strip follow the screen's real width.
constexpr double kPageWidth = 320;
// Marks the empty-company label, so that showNoCompany() can find it again and not add a second.
constexpr int kNoCompanyTag = 7201;

const gfx::Color kPartTimeTeal = gfx::Color::fromRgb255(63, 191, 190);
const gfx::Color kRed = gfx::Color::fromRgb255(239, 44, 44);
const gfx::Color kPartTimeLineGrey = gfx::Color::fromRgb255(229, 229, 229);
const gfx::Color kBarButtonGrey = gfx::Color::fromRgb255(247, 247, 248);

gfx::Color partTimeGrey(double level) { return gfx::Color::fromRgb255(level, level, level); }
double partTimeScreenWidth() { return ui::Screen::main().bounds().width(); }
double partTimeScreenHeight() { return ui::Screen::main().bounds().height(); }
UserDataManager& partTimeSession() { return *UserDataManager::sharedUserDataManager(); }

std::optional<gfx::Image> packageFile(std::string_view name, std::string_view extension)
{
    if (auto path = fnd::Bundle::main().pathForResource(name, extension))
        return gfx::Image::fromFile(*path);
    return std::nullopt;
}

// Null reads as 0, so a flag the service leaves null counts as not set in the comparisons below;
// for isValid() that means an expired posting.
long long number(const fnd::Value& value) { return value.is_null() ? 0 : fnd::intValue(value); }

long long memberNumber(const fnd::Value& item, std::string_view key)
{
    const auto* value = fnd::member(item, key);
    return value ? number(*value) : 0;
}

std::string partTimeMemberText(const fnd::Value& item, std::string_view key)
{
    const auto* value = fnd::member(item, key);
    return value ? PostingContent::text(*value) : std::string();
}

// The parent holds the label; the returned pointer serves callers that still need its frame or
// want to align it. Only with wrapped does the text run over several lines, and then the frame
// must already be measured for it, as nothing here resizes the label.
std::shared_ptr<ui::Label> partTimeAddLabel(ui::View& parent, const gfx::Rect& frame, std::string text, double fontSize,
                                    gfx::Color color, bool wrapped = false)
{
    auto label = ui::Label::create(frame);
    label->setText(std::move(text));
    label->setFont(gfx::Font::helvetica(fontSize));
    label->setTextColor(color);
    label->setBackgroundColor(gfx::Color::clear());
    if (wrapped) {
        label->setNumberOfLines(0);
        label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    }
    parent.addSubview(label);
    return label;
}

void partTimeAddLine(ui::View& parent, const gfx::Rect& frame)
{
    auto line = ui::View::create(frame);
    line->setBackgroundColor(kPartTimeLineGrey);
    parent.addSubview(line);
}

void partTimeShowAlert(const std::string& title, const std::string& message)
{
    ui::AlertView::create(title, message, {}, std::string("确定"))->show();
}

void partTimeShowNetworkAlert() { Common::alerViewTip(RequestCall::kNetworkErrorText); }

// Lays the rows out from `top`: each title right-aligned in `titleWidth` points at x 12, its
// value beside it wrapped in 200 points. Gives the rows' summed heights.
double layRows(ui::View& page, const std::vector<std::string>& titles, const std::vector<std::string>& values,
               double top, double titleWidth)
{
    double heights = 0;
    // The running sum of heights pushes each row below the ones before it. With top 100 and values
    // 17 and 34 high, the rows start at 115 and 142 and the sum returned is 51. The callers then
    // draw the closing line at 100 + 20 + 2 * 10 + 51 = 191, which is 15 under the last row.
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double height = BaseViewController::heightForStringFontSizeAndWidth(values[i], 14, 200);
        const double y = top + 15 + 10 * static_cast<double>(i) + heights;
        // The loop runs over the values, so titles must hold at least as many entries; keepRows()
        // fills the two together.
        auto title = partTimeAddLabel(page, { 12, y, titleWidth, 17 }, titles[i], 14, partTimeGrey(153));
        title->setTextAlignment(gfx::TextAlignment::Right);
        partTimeAddLabel(page, { 12 + titleWidth, y, 200, height }, values[i], 14, partTimeGrey(85), true);
        heights += height;
    }
    return heights;
}

// A page's rows as the screen keeps them: parallel lists of titles and values.
void keepRows(std::vector<PostingContent::Row> rows, std::vector<std::string>& titles, std::vector<std::string>& values)
{
    // Both lists are emptied first, so repeated calls replace the rows. The two stay of equal
    // length, which layRows() relies on, and the rows come in by value so that their texts can be
    // moved out.
    titles.clear();
    values.clear();
    for (auto& row : rows) {
        titles.push_back(std::move(row.title));
        values.push_back(std::move(row.value));
    }
}

} // namespace

std::shared_ptr<PartTimeViewController> PartTimeViewController::create()
{
    return std::make_shared<PartTimeViewController>();
}

PartTimeViewController::PartTimeViewController()
    : requests_(std::make_unique<TaggedRequests>())
    , calls_(std::make_unique<ServiceCall>())
{
}

PartTimeViewController::~PartTimeViewController()
{
    requests_->cancelAll();
    // The share button sits in the navigation bar and not in this screen's view, so it would stay
    // there after the screen is gone unless it is taken out here.
    if (btnShare_)
        btnShare_->removeFromSuperview();
}

std::shared_ptr<PartTimeViewController> PartTimeViewController::self()
{
    // Works only while a shared pointer owns the screen, as create() sees to; it cannot be used in
    // the constructor or the destructor.
    return std::static_pointer_cast<PartTimeViewController>(shared_from_this());
}

void PartTimeViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("详情"));
    auto back = ui::BarButtonItem::create(std::string("返回"), ui::BarButtonItemStyle::Plain);
    back->setTitleTextAttributes({ gfx::Color::white(), gfx::Font::helvetica(16) }, ui::ControlState::Normal);
    navigationItem().setBackBarButtonItem(back);
    arrrecmmonRecourse_.clear();
    initScrollView();
    scroll()->setFrame({ 0, kPageTop, kPageWidth, partTimeScreenHeight() - kPageTop - kBottomBarHeight });
    scroll()->setBackgroundColor(gfx::Color::white());
    // Stops the scroll view at whole pages, 0 for the job and 320 for the company, which the
    // segment's two positions stand for.
    scroll()->setPagingEnabled(true);
    scroll()->setShowsHorizontalScrollIndicator(false);
    scroll()->setShowsVerticalScrollIndicator(false);
    scroll()->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(sharedBase()));
    initProgress();
    initNoDataTips(view()->bounds(), kNoPostingText);
    initBtnShare();
    applyFlow_ = ApplyFlow::create(*this);
    std::weak_ptr<PartTimeViewController> weakSelf = self();
    // initBottomView() replaces the apply button whenever the bar is rebuilt, so the flow asks for
    // the present one through this function instead of keeping a pointer. The screen holds the
    // flow, hence the weak reference; a strong one would close a cycle.
    applyFlow_->applyButton = [weakSelf]() -> std::shared_ptr<ui::Button> {
        auto screen = weakSelf.lock();
        return screen ? screen->throwBtn_ : nullptr;
    };
}

void PartTimeViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    if (applyFlow_)
        applyFlow_->screenDidAppear();
}

void PartTimeViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // Set before loading starts, because the similar-job replies are dropped while it is false.
    onStack_ = true;
    // Loads on each appearance and not just the first, so coming back from sign-in or another
    // posting shows the present state.
    BdhDtmIShZYWTJbd();
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, animated);
        // The bar is shared with other screens, so the button is added only when it does not sit
        // there already.
        if (btnShare_ && btnShare_->superview().get() != navigation->navigationBar().get())
            navigation->navigationBar()->addSubview(btnShare_);
    }
    if (btnShare_)
        btnShare_->setHidden(false);
    // Puts up a bar at once from whatever posting is known, hidden if there is none; the reply to
    // the posting builds it again.
    getJobState();
}

void PartTimeViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    if (btnShare_)
        btnShare_->setHidden(true);
}

void PartTimeViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // A screen pushed on top also makes this one disappear. In that case the requests go on and
    // the posting is kept; only a removal from the stack stops the work.
    if (!isMovingFromParentViewController())
        return;
    onStack_ = false;
    requests_->cancelAll();
    // The similar-job request does not go through requests_, so raising the number is what makes
    // its reply stale.
    ++similarSerial_;
    calls_->cancelAll();
    if (applyFlow_)
        applyFlow_->cancel();
    if (btnShare_)
        btnShare_->removeFromSuperview();
    if (HUD())
        HUD()->hide(false);
}

void PartTimeViewController::initBtnShare()
{
    btnShare_ = ui::Button::create(ui::ButtonType::Custom, { kPageWidth - 55, 13, 45, 20 });
    btnShare_->setTitle(std::string("分享"));
    btnShare_->setTitleColor(gfx::Color::white());
    btnShare_->titleLabel()->setFont(gfx::Font::systemFont(14));
    btnShare_->setBorderColor(gfx::Color::white());
    btnShare_->setBorderWidth(1);
    btnShare_->setCornerRadius(4);
    std::weak_ptr<PartTimeViewController> weakSelf = self();
    btnShare_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->rightNavItemClicked();
    }, ui::ControlEvent::TouchUpInside);
}

// Loading.

void PartTimeViewController::raiseOverlay()
{
    // Views added since the overlay went up would otherwise cover it.
    if (HUD())
        view()->bringSubviewToFront(HUD().get());
}

void PartTimeViewController::BdhDtmIShZYWTJbd()
{
    startLoadingAnimation();
    raiseOverlay();
    contentList_.clear();
    actuallyItemList_.clear();
    actuallyCompList_.clear();
    contentCompList_.clear();
    send(Detail, kPartTimeDetailMethod, { { "jobId", jobID_ } });
}

void PartTimeViewController::getJobState()
{
    initBottomView();
    // The bar is built for everyone, but what the user has done with the posting is asked for only
    // when signed in with an id that is not empty.
    const auto userId = partTimeSession().getUserId();
    if (partTimeSession().isLogin() && userId && !userId->empty())
        send(JobState, kJobStateMethod, { { "jobId", jobID_ }, { "userId", *userId } });
}

void PartTimeViewController::getRecomentData()
{
    send(Courses, kCoursesMethod, { { "jobid", fnd::intValue(fnd::Value(jobID_)) }, { "count", 4 } });
}

void PartTimeViewController::getEntData()
{
    send(Company, kCompanyMethod, { { "entId", jobDetail_ ? PostingContent::text(jobDetail_->entId()) : "" } });
}

void PartTimeViewController::getSimilarJob()
{
    jobGroups_.clear();
    // Each call takes a new number and its callbacks carry it along. If another posting is opened
    // while number 3 is on its way, the number becomes 4 and the reply to 3 finds no match.
    const unsigned serial = ++similarSerial_;
    // Searches by this posting's job name, leaves the posting itself out by its id and asks for
    // entries 1 to 5, as many as the strip shows.
    const fnd::Value parameters {
        { "key", jobDetail_ ? PostingContent::text(jobDetail_->jobName()) : "" },
        { "outJobId", jobID_ },
        { "beginIndex", "1" },
        { "endIndex", "5" },
    };
    std::weak_ptr<PartTimeViewController> weakSelf = self();
    // Both callbacks go through this check: the screen must still exist, be on the stack and have
    // asked for nothing newer. The returned shared pointer keeps the screen alive until the reply
    // is handled.
    auto live = [weakSelf, serial]() -> std::shared_ptr<PartTimeViewController> {
        auto screen = weakSelf.lock();
        return screen && screen->onStack_ && screen->similarSerial_ == serial ? screen : nullptr;
    };
    Common::newOperationManager()->post(
        "", Common::setRequestBodyWithMethod(parameters, kSimilarMethod),
        [live](const fnd::Value& reply) {
            auto screen = live();
            if (!screen)
                return;
            const auto judged = judgeReply(false, fnd::jsonText(reply), kSimilarMethod);
            if (judged.outcome == JudgedReply::Outcome::ServiceError) {
                Common::alerViewTip(judged.description);
                return;
            }
            if (!judged.succeeded()) {
                partTimeShowNetworkAlert();
                return;
            }
            // No total, or one that is not positive, means no similar jobs: the list stays empty
            // and the strip hidden.
            const auto* total = fnd::member(judged.data, "total");
            if (!total || fnd::intValue(*total) <= 0)
                return;
            screen->jobGroups_.clear();
            if (const auto* groups = fnd::member(judged.data, "jobgroups"); groups && groups->is_array())
                for (const auto& group : *groups)
                    if (group.is_object())
                        screen->jobGroups_.push_back(group);
            screen->placeStrips();
            if (screen->similarJobTableView_)
                screen->similarJobTableView_->reloadData();
        },
        [live](const net::Error&) {
            if (live())
                partTimeShowNetworkAlert();
        });
}

void PartTimeViewController::send(int tag, std::string_view method, const fnd::Value& parameters)
{
    requests_->send(std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), tag, method, parameters);
}

void PartTimeViewController::endOverlay()
{
    // Only the posting's own request holds the overlay. A faster reply to another request must not
    // take it away while the posting is still awaited.
    if (requests_->waiting(Detail))
        return;
    endLoadingAnimation();
}

void PartTimeViewController::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    // Without a tag the reply is ignored. This has to run before endOverlay(), which asks whether
    // the posting's request is still waiting.
    const auto latest = requests_->settle(*request, true);
    if (!latest)
        return;
    const int tag = *latest;
    endOverlay();
    const auto judged = judgeReply(false, request->responseString(), RequestEnvelope::sentMethod(*request));
    if (judged.outcome == JudgedReply::Outcome::Failed)
        return;
    if (!judged.succeeded()) {
        if (tag == Company)
            showNoCompany();
        // A posting the service does not know (one gone, an address with a wrong id) leaves
        // nothing to show but that.
        if (tag == Detail)
            handleDetail(fnd::Value());
        return;
    }
    switch (tag) {
    case Detail:
        handleDetail(judged.data);
        break;
    case Company:
        entDetail_ = EntDetails::create(judged.data);
        initEntView();
        break;
    case JobState:
        handleJobState(judged.data);
        break;
    case Courses:
        handleCourses(judged.data);
        break;
    default:
        break;
    }
    bringSuccessPanelToFront();
}

void PartTimeViewController::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    const auto latest = requests_->settle(*request, false);
    if (!latest)
        return;
    endOverlay();
    // A failed request for the user's state, the courses or the company ends without a message;
    // only the posting itself raises the alert.
    if (*latest == Detail)
        partTimeShowNetworkAlert();
}

void PartTimeViewController::handleDetail(const fnd::Value& data)
{
    // Also reached with a null when the service turned the posting down, which ends here with the
    // no-data text over the view.
    if (!data.is_object()) {
        NoDataTips()->setText(kNoDataText);
        NoDataTips()->setHidden(false);
        view()->bringSubviewToFront(NoDataTips().get());
        return;
    }
    NoDataTips()->setHidden(true);
    if (notExistImage_) {
        notExistImage_->removeFromSuperview();
        notExistImage_.reset();
    }
    jobDetail_ = JobDetails::create(data);
    // jobDetail_ must already be the new posting here, because initViewBody() lays out its fields.
    // That call in turn fills actuallyItemList_, without which initEntView() shows an empty
    // company page, and makes the strip that the reply to getSimilarJob() fills. Moving one of
    // these steps breaks the ones that follow.
    clearPages();
    initViewBody();
    getSimilarJob();
    // The posting's reply also serves as the company's data. Industry and description are taken
    // separately from its industryType and entDesc members, and are set to null when the reply
    // lacks them.
    entDetail_ = EntDetails::create(data);
    if (const auto* industry = fnd::member(data, "industryType"))
        entDetail_->setEntIndustry(*industry);
    else
        entDetail_->setEntIndustry(nullptr);
    if (const auto* description = fnd::member(data, "entDesc"))
        entDetail_->setEntDescrption(*description);
    else
        entDetail_->setEntDescrption(nullptr);
    initEntView();
    // Rebuilds the bar now that audit status and validity are known; until here it was hidden or
    // went by the posting shown before.
    getJobState();
    getRecomentData();
    // The pages are built all the same and then covered: the text is brought to the front and the
    // picture added above it, while initBottomView() hides the bar for the same status.
    if (number(jobDetail_->auditStatus()) == 8) {
        NoDataTips()->setText(kNoPostingText);
        NoDataTips()->setHidden(false);
        view()->bringSubviewToFront(NoDataTips().get());
        notExistImage_ = ui::ImageView::create(gfx::Rect { (partTimeScreenWidth() - 80) / 2, 193, 80, 80 });
        notExistImage_->setImage(packageFile("jobnotexsit", "jpg"));
        view()->addSubview(notExistImage_);
    }
}

void PartTimeViewController::handleJobState(const fnd::Value& data)
{
    // Anything but an object becomes an empty one, so the lookups that follow find no members and
    // the bar shows its plain state.
    jobStateList_ = data.is_object() ? data : fnd::Value::object();
    initBottomView();
    applyStateTitles();
    // The rebuilt button says "收藏" up to this point. btnCollectClicked() later reads the caption
    // back to tell whether to add or remove.
    if (memberNumber(jobStateList_, "collected") == 1) {
        btnCollect_->setTitle(std::string("已收藏"));
        btnCollect_->setImage(Common::packagePicture("星实心34x34"));
    } else {
        btnCollect_->setTitle(std::string("收藏"));
        btnCollect_->setImage(Common::packagePicture("星34x34"));
    }
}

void PartTimeViewController::applyStateTitles()
{
    // This method only ever switches the apply button off. The button comes back on through
    // initBottomView(), which makes a new one before calling here.
    const auto* useful = fnd::member(jobStateList_, "usefulNum");
    // Missing, null and 0 all show the bare word; a count of 12 shows "有用 12".
    const bool counted = useful && !useful->is_null() && number(*useful) != 0;
    helpBtn_->setTitle(counted ? "有用 " + PostingContent::text(*useful) : std::string("有用"));
    if (memberNumber(jobStateList_, "applied") == 1) {
        throwBtn_->setTitle(std::string("已投递"));
        throwBtn_->setEnabled(false);
    }
}

void PartTimeViewController::handleCourses(const fnd::Value& data)
{
    arrrecmmonRecourse_.clear();
    if (const auto* list = fnd::member(data, "jobList"); list && list->is_array())
        for (const auto& course : *list) {
            if (arrrecmmonRecourse_.size() == kCourseLimit)
                break;
            // PushRemmonRecourse() picks from this list by position, so the view below is given
            // the same entries in the same order.
            arrrecmmonRecourse_.push_back(course);
        }
    if (viewRemmon_ && !arrrecmmonRecourse_.empty()) {
        fnd::Value courses = fnd::Value::array();
        for (const auto& course : arrrecmmonRecourse_)
            courses.push_back(course);
        viewRemmon_->setArrRemmonRecourse(courses);
        viewRemmon_->setMainView(courses);
    }
    placeStrips();
}

void PartTimeViewController::placeStrips()
{
    if (!jobScroll_ || !viewRemmon_ || !similarJobTableView_)
        return;
    // Runs after either strip's reply, in whichever order they come, so both are placed anew from
    // the notice's lower edge. With that edge at 500 the courses start at 510; if they are 320
    // high they end at 830 and the similar jobs start at 850. Without courses the similar jobs
    // move up to 520.
    const bool courses = !arrrecmmonRecourse_.empty();
    viewRemmon_->setHidden(!courses);
    gfx::Rect remmon = viewRemmon_->frame();
    remmon.origin.y = tipsLabelBottom_ + 10;
    viewRemmon_->setFrame(remmon);

    const bool similar = !jobGroups_.empty();
    similarJobTableView_->setHidden(!similar);
    gfx::Rect strip = similarJobTableView_->frame();
    strip.origin.y = courses ? remmon.maxY() + 20 : tipsLabelBottom_ + 20;
    strip.size.height = similar ? PostingContent::similarStripHeight(jobGroups_.size()) : 0;
    similarJobTableView_->setFrame(strip);

    // The lowest visible strip sets the length: with none the page ends 20 under the notice,
    // otherwise 10 under the strip. Similar jobs are tested first because they lie below the
    // courses.
    double contentHeight = tipsLabelBottom_ + 20;
    if (similar)
        contentHeight = strip.maxY() + 10;
    else if (courses)
        contentHeight = remmon.maxY() + 10;
    jobScroll_->setContentSize({ kPageWidth, contentHeight });
}

void PartTimeViewController::bringSuccessPanelToFront()
{
    if (applyFlow_)
        applyFlow_->bringPanelsToFront();
}

// Pages.

void PartTimeViewController::clearPages()
{
    for (auto* page : { static_cast<ui::View*>(segmentForTitle_.get()), static_cast<ui::View*>(jobScroll_.get()),
                        static_cast<ui::View*>(entScroll_.get()) })
        if (page)
            page->removeFromSuperview();
    segmentForTitle_.reset();
    jobScroll_.reset();
    entScroll_.reset();
    contentTextView_.reset();
    contentEntTextView_.reset();
    viewRemmon_.reset();
    similarJobTableView_.reset();
}

void PartTimeViewController::initViewBody()
{
    const gfx::Color skin = Common::getBtnColor();
    segmentForTitle_ = ui::SegmentedControl::create({ "工作详情", "公司介绍" }, { (partTimeScreenWidth() - 240) / 2, 71, 240, 35 });
    segmentForTitle_->setTintColor(skin);
    segmentForTitle_->setTitleFont(gfx::Font::helvetica(15), ui::ControlState::Normal);
    segmentForTitle_->setTitleFont(gfx::Font::helvetica(15), ui::ControlState::Selected);
    segmentForTitle_->setTitleColor(skin, ui::ControlState::Normal);
    segmentForTitle_->setTitleColor(gfx::Color::white(), ui::ControlState::Selected);
    segmentForTitle_->setSelectedSegmentIndex(0);
    std::weak_ptr<PartTimeViewController> weakSelf = self();
    segmentForTitle_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->segmentChange();
    }, ui::ControlEvent::ValueChanged);
    view()->addSubview(segmentForTitle_);

    const double pageHeight = scroll()->frame().size.height;
    scroll()->setContentSize({ 2 * kPageWidth, pageHeight });
    // Goes back to the job page, to match the segment that was just made with index 0.
    scroll()->setContentOffset({ 0, 0 });
    jobScroll_ = ui::ScrollView::create({ 0, 0, kPageWidth, pageHeight });
    jobScroll_->setBackgroundColor(gfx::Color::white());
    jobScroll_->setShowsHorizontalScrollIndicator(false);
    scroll()->addSubview(jobScroll_);
    auto& page = *jobScroll_;
    const auto& job = *jobDetail_;

    const auto name = PostingContent::text(job.jobName());
    // At the full 220 points the name ends at 235, the type badge runs from 240 to 273 and the
    // activity badge from 276 to 309, so the row fits the 320 points. The height is measured for
    // this same width, which lets a longer name wrap.
    const double nameWidth = std::min<double>(widthForStringFontSize(name, 20), 220);
    auto nameLabel = partTimeAddLabel(page, { 15, 18, nameWidth, heightForStringFontSizeAndWidth(name, 20, nameWidth) }, name,
                              20, kPartTimeTeal, true);
    const gfx::Rect nameFrame = nameLabel->frame();

    const long long jobType = number(job.jobType());
    auto badge = ui::ImageView::create(gfx::Rect { nameFrame.maxX() + 5, 18, 33, 18 });
    // Types 1 and 2 have pictures of their own; every other value, including the 0 that stands for
    // null, gets the third.
    badge->setImage(Common::packagePicture(jobType == 1 ? "laber1" : jobType == 2 ? "laber2" : "laber3"));
    page.addSubview(badge);
    if (number(job.isDoubleChoose()) == 1) {
        auto activity = ui::ImageView::create(gfx::Rect { badge->frame().maxX() + 3, 18, 33, 18 });
        activity->setImage(Common::packagePicture("activity_icon"));
        page.addSubview(activity);
    }

    const auto updateTime = PostingContent::text(job.updateTime());
    const bool expired = number(job.isValid()) == 0;
    double separatorTop = nameFrame.maxY() + 15;
    // The expiry notice wins over the date and shows even when no date came. With the name ending
    // at 42 this line takes 47 to 63 and the separator goes to 78; without the line the separator
    // goes to 57.
    if (expired || !updateTime.empty()) {
        auto date = partTimeAddLabel(page, { 15, nameFrame.maxY() + 5, 140, 16 },
                             expired ? std::string("该职位已过期") : fnd::utf16Prefix(updateTime, 10), 13,
                             expired ? gfx::Color::fromRgb255(255, 90, 90) : gfx::Color::gray());
        separatorTop = date->frame().maxY() + 15;
    }
    auto salary = partTimeAddLabel(page, { 160, 40, 140, 22 }, PostingContent::salaryText(job.minSalary(), job.maxSalary()), 18,
                           kRed);
    salary->setTextAlignment(gfx::TextAlignment::Right);
    // Five-digit ranges ("20000-30000元/月") pass the label's width at 18 points.
    salary->setAdjustsFontSizeToFitWidth(true);
    salary->setMinimumScaleFactor(0.6);
    partTimeAddLine(page, { 15, separatorTop, kPageWidth - 30, 0.5 });

    checkExistItem();
    const double heights = layRows(page, actuallyItemList_, contentList_, separatorTop, 75);
    // The 20 and the 10 per row go with the spacing inside layRows() and leave 15 points under the
    // last row, so the two places have to change together.
    const double secondSeparator = separatorTop + 20 + 10 * static_cast<double>(contentList_.size()) + heights;
    partTimeAddLine(page, { 15, secondSeparator, kPageWidth - 30, 0.5 });

    auto heading = partTimeAddLabel(page, { 15, secondSeparator + 10, 200, 17 }, "职位描述", 14, partTimeGrey(153));
    // Hidden and not left out, because the description's frame hangs on the heading's lower edge
    // either way.
    heading->setHidden(!PostingContent::hasDescription(job));
    const auto description = PostingContent::descriptionText(job);
    contentTextView_ = partTimeAddLabel(
        page, { 15, heading->frame().maxY() + 5, 290, heightForStringFontSizeAndWidth(description, 13, 290) + 20 },
        description, 13, partTimeGrey(85), true);

    const double noticeHeight = heightForStringFontSizeAndWidth(kSafetyNotice, 12, 300);
    auto notice = partTimeAddLabel(page, { 10, contentTextView_->frame().maxY() + 10, 300, noticeHeight }, kSafetyNotice, 12,
                           partTimeGrey(153), true);
    // The notice is the last fixed element. Its lower edge is kept in a field because the strips
    // below it are placed later, by placeStrips(), as their replies come in.
    tipsLabelBottom_ = notice->frame().maxY();
    jobScroll_->setContentSize({ kPageWidth, tipsLabelBottom_ + 20 });

    // A new posting's strips start empty and hidden; their replies fill and place them.
    arrrecmmonRecourse_.clear();
    viewRemmon_ = ViewRemmonRecourse::create({ 0, tipsLabelBottom_ + 10, kPageWidth, 320 });
    viewRemmon_->setViewRemDeleget(std::static_pointer_cast<ViewRemDeleget>(self()));
    viewRemmon_->setHidden(true);
    page.addSubview(viewRemmon_);
    similarJobTableView_ = ui::TableView::create({ 0, tipsLabelBottom_ + 20, partTimeScreenWidth(), 0 }, ui::TableViewStyle::Grouped);
    // The strip gets its height from placeStrips() and lies inside the job page, so the page does
    // the scrolling and not the table.
    similarJobTableView_->setScrollEnabled(false);
    similarJobTableView_->setBackgroundColor(gfx::Color::clear());
    similarJobTableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(sharedBase()));
    similarJobTableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(sharedBase()));
    similarJobTableView_->setHidden(true);
    page.addSubview(similarJobTableView_);
}

void PartTimeViewController::checkExistItem()
{
    keepRows(jobDetail_ ? PostingContent::informationRows(*jobDetail_) : std::vector<PostingContent::Row> {},
             actuallyItemList_, contentList_);
}

void PartTimeViewController::initEntView()
{
    if (entScroll_)
        entScroll_->removeFromSuperview();
    const double pageHeight = scroll()->frame().size.height;
    entScroll_ = ui::ScrollView::create({ kPageWidth, 0, kPageWidth, pageHeight });
    entScroll_->setBackgroundColor(gfx::Color::white());
    scroll()->addSubview(entScroll_);
    contentEntTextView_.reset();
    // As the company page has always done: without a row on the job page it stays empty.
    if (!entDetail_ || actuallyItemList_.empty()) {
        showNoCompany();
        return;
    }
    auto& page = *entScroll_;
    const auto& company = *entDetail_;
    const auto name = PostingContent::text(company.entName());
    auto nameLabel = partTimeAddLabel(page, { 15, 18, 290, heightForStringFontSizeAndWidth(name, 20, 290) }, name, 20, kPartTimeTeal,
                              true);
    const double separatorTop = nameLabel->frame().maxY() + 15;
    partTimeAddLine(page, { 15, separatorTop, kPageWidth - 30, 0.5 });

    checkEntExistItem();
    const double heights = layRows(page, actuallyCompList_, contentCompList_, separatorTop, 45);
    // From here y is the lower edge of what has been drawn so far. With the closing line at 200,
    // the other-jobs button covers 210 to 260 and moves y there, which puts the heading at 275;
    // without the button the heading stands at 215.
    double y = separatorTop + 20 + 10 * static_cast<double>(contentCompList_.size()) + heights;
    partTimeAddLine(page, { 15, y, kPageWidth - 30, 0.5 });

    if (jobDetail_ && number(jobDetail_->otherJobNum()) >= 1) {
        auto other = ui::Button::create(ui::ButtonType::Custom, { 0, y + 10, kPageWidth, 50 });
        other->setBackgroundColor(gfx::Color::white());
        other->setTitle(std::string("该公司其它职位"));
        other->setTitleColor(gfx::Color::black());
        other->titleLabel()->setFont(gfx::Font::systemFont(16));
        other->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
        other->setTitleEdgeInsets({ 0, 15, 0, 0 });
        auto arrow = ui::ImageView::create(gfx::Rect { kPageWidth - 30, 14, 15, 22 });
        arrow->setImage(Common::packagePicture("arrow_moreoff"));
        arrow->setUserInteractionEnabled(false);
        other->addSubview(arrow);
        std::weak_ptr<PartTimeViewController> weakSelf = self();
        other->addTarget(weakSelf, [weakSelf](ui::Control&) {
            if (auto screen = weakSelf.lock())
                screen->otherJobBtnClicked();
        }, ui::ControlEvent::TouchUpInside);
        page.addSubview(other);
        y = other->frame().maxY();
        partTimeAddLine(page, { 0, y, kPageWidth, 0.5 });
    }

    const auto description = PostingContent::text(company.entDescrption());
    auto heading = partTimeAddLabel(page, { 15, y + 15, 200, 17 }, "公司介绍", 14, partTimeGrey(153));
    heading->setHidden(description.empty());
    contentEntTextView_ = partTimeAddLabel(
        page, { 15, heading->frame().maxY() + 5, 290, heightForStringFontSizeAndWidth(description, 14, 290) },
        description, 14, partTimeGrey(85), true);
    entScroll_->setContentSize({ kPageWidth, contentEntTextView_->frame().maxY() + 10 });
}

void PartTimeViewController::checkEntExistItem()
{
    keepRows(entDetail_ ? PostingContent::companyRows(*entDetail_) : std::vector<PostingContent::Row> {},
             actuallyCompList_, contentCompList_);
}

void PartTimeViewController::showNoCompany()
{
    if (!entScroll_)
        return;
    // One label is enough: a rebuilt page starts without it, and a page that has it is left alone.
    if (entScroll_->viewWithTag(kNoCompanyTag))
        return;
    auto label = partTimeAddLabel(*entScroll_, { 0, 0, partTimeScreenWidth(), partTimeScreenHeight() / 2 }, kNoCompanyText, 15, gfx::Color::gray());
    label->setTag(kNoCompanyTag);
    label->setBackgroundColor(gfx::Color::white());
    label->setTextAlignment(gfx::TextAlignment::Center);
}

void PartTimeViewController::segmentChange()
{
    if (!segmentForTitle_)
        return;
    // With no segment selected the index is negative, which would scroll to the left of the first
    // page.
    const int index = std::max(0, segmentForTitle_->selectedSegmentIndex());
    scroll()->setContentOffset({ kPageWidth * index, 0 }, true);
}

void PartTimeViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView)
{
    if (&scrollView != scroll().get() || !segmentForTitle_)
        return;
    segmentForTitle_->setSelectedSegmentIndex(scrollView.contentOffset().x >= kPageWidth ? 1 : 0);
}

// The bottom bar.

void PartTimeViewController::initBottomView()
{
    // The bar is made anew on each call, since the posting, the user's state and running calls all
    // bear on it. This replaces the buttons in throwBtn_, helpBtn_ and btnCollect_, so other code
    // must read those fields afresh and not keep an old button.
    if (bottomView_)
        bottomView_->removeFromSuperview();
    const double width = partTimeScreenWidth();
    bottomView_ = ui::View::create({ 0, partTimeScreenHeight() - kBottomBarHeight, width, kBottomBarHeight });
    bottomView_->setBackgroundColor(gfx::Color::clear());
    // Hidden until a posting is there, and also for one with audit status 8 or one that is no
    // longer valid.
    const bool shown = jobDetail_ && number(jobDetail_->auditStatus()) != 8 && number(jobDetail_->isValid()) != 0;
    bottomView_->setHidden(!shown);
    partTimeAddLine(*bottomView_, { 0, 0, width, 0.5 });

    const double third = width / 3;
    auto button = [&](double x, const std::string& title, std::optional<gfx::Image> image) {
        auto made = ui::Button::create(ui::ButtonType::Custom, { x, 0.5, third, 40.5 });
        made->setBackgroundColor(kBarButtonGrey);
        made->setTitle(title);
        made->setTitleColor(partTimeGrey(85));
        made->titleLabel()->setFont(gfx::Font::helvetica(15));
        if (image)
            made->setImage(std::move(image));
        bottomView_->addSubview(made);
        return made;
    };
    throwBtn_ = button(0, "投递简历", std::nullopt);
    helpBtn_ = button(third + 1, "有用", Common::packagePicture("ico_goodpr"));
    helpBtn_->setTitleEdgeInsets({ 0, 30, 0, 0 });
    btnCollect_ = button(2 * third + 1, "收藏", Common::packagePicture("星34x34"));
    btnCollect_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    partTimeAddLine(*bottomView_, { third, 0.5, 1, 40.5 });
    partTimeAddLine(*bottomView_, { 2 * third, 0.5, 1, 40.5 });
    applyStateTitles();
    // New buttons start enabled, so the locks of running calls are put back from the flags.
    // Without this a rebuilt bar would accept a second tap while the first is still being sent.
    if (applyFlow_ && applyFlow_->isRunning())
        throwBtn_->setEnabled(false);
    helpBtn_->setEnabled(!usefulRunning_);
    btnCollect_->setEnabled(!collectRunning_);

    std::weak_ptr<PartTimeViewController> weakSelf = self();
    throwBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->throwBtnEvent();
    }, ui::ControlEvent::TouchUpInside);
    helpBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->helpBtnEvent();
    }, ui::ControlEvent::TouchUpInside);
    btnCollect_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->btnCollectClicked();
    }, ui::ControlEvent::TouchUpInside);
    view()->addSubview(bottomView_);
    // The bar was just added on top and would otherwise cover the apply flow's panels.
    bringSuccessPanelToFront();
}

void PartTimeViewController::throwBtnEvent()
{
    if (!applyFlow_)
        return;
    // The flow stays while the posting may change: tapping a similar job gives jobID_ a new value
    // in place. So the id and the activity mark are handed over at each tap.
    applyFlow_->setJobId(jobID_);
    applyFlow_->setClubActivity(jobDetail_ && number(jobDetail_->isDoubleChoose()) == 1);
    applyFlow_->throwBtnEvent();
}

void PartTimeViewController::helpBtnEvent()
{
    if (!partTimeSession().getUserId()) {
        pushSignIn();
        return;
    }
    setJobUseful();
}

void PartTimeViewController::setJobUseful()
{
    if (usefulRunning_)
        return;
    usefulRunning_ = true;
    if (helpBtn_)
        helpBtn_->setEnabled(false);
    raiseOverlay();
    // Worked out on the main thread and captured by value, so the worker does not read the screen.
    const long long jobId = fnd::intValue(fnd::Value(jobID_));
    calls_->start(
        *this, "useful", [jobId] { return JobRequest::setJobUsefulUserId(jobId, 0); },
        [](PartTimeViewController& screen, long long result) {
            // Cleared before the checks, so the flag is down even when there is no button left to
            // update.
            screen.usefulRunning_ = false;
            if (!screen.onStack_ || !screen.helpBtn_)
                return;
            // 0 is success. Another result gives the button back for a new try, whereas success
            // leaves it off.
            if (result != 0) {
                screen.helpBtn_->setEnabled(true);
                partTimeShowNetworkAlert();
                return;
            }
            // Counts on from the last known state: 12 becomes 13, and without a known count the
            // button shows 1.
            const long long useful = memberNumber(screen.jobStateList_, "usefulNum");
            screen.helpBtn_->setTitle("有用 " + std::to_string(useful + 1));
            screen.helpBtn_->setEnabled(false);
            partTimeShowAlert("成功", "感谢你的赞美！");
        });
}

void PartTimeViewController::btnCollectClicked()
{
    const auto userId = partTimeSession().getUserId();
    if (!userId) {
        pushSignIn();
        return;
    }
    if (collectRunning_ || !btnCollect_)
        return;
    // The caption is the record of the present state, so the texts compared here, set in
    // handleJobState() and set in the reply below must stay the same. The direction is fixed now
    // and travels with the call.
    const bool removing = btnCollect_->titleForState(ui::ControlState::Normal).value_or("") == "已收藏";
    collectRunning_ = true;
    btnCollect_->setEnabled(false);
    raiseOverlay();
    calls_->start(
        *this, "collect",
        [jobId = jobID_, userId = *userId, removing] { return PostingFavourite::change(jobId, userId, removing); },
        [removing](PartTimeViewController& screen, PostingFavourite outcome) {
            screen.collectRunning_ = false;
            if (!screen.onStack_ || !screen.btnCollect_)
                return;
            // Given back in either case; caption and picture change only on success, so a failure
            // leaves the old state showing.
            screen.btnCollect_->setEnabled(true);
            if (!outcome.succeeded()) {
                Common::alerViewTip(outcome.failureText());
                return;
            }
            screen.btnCollect_->setTitle(std::string(removing ? "收藏" : "已收藏"));
            screen.btnCollect_->setImage(Common::packagePicture(removing ? "星34x34" : "星实心34x34"));
            partTimeShowAlert("正确", removing ? "取消收藏成功" : "收藏成功");
        });
}

void PartTimeViewController::rightNavItemClicked()
{
    saveSharePicture(kShareCutTop);
    auto share = ShareViewController::create();
    share->setIsUpLoadImage(1);
    share->setKey(kPartTimeShareKey);
    share->setFlag(1);
    share->setIfUserId(1);
    const std::string jobName = jobDetail_ ? PostingContent::text(jobDetail_->jobName()) : "";
    const std::string entName = jobDetail_ ? PostingContent::text(jobDetail_->entName()) : "";
    // A job "A" at company "B" gives "<A>B"; without a posting the text is just "<>".
    share->setSharContent("<" + jobName + ">" + entName);
    push(share);
}

void PartTimeViewController::otherJobBtnClicked()
{
    if (!entDetail_)
        return;
    auto others = OtherJobViewController::initEntIdWithOutJobId(PostingContent::text(entDetail_->entId()), jobID_);
    // The name goes in before the push, because that screen composes its title when its view
    // loads.
    others->setEntName(PostingContent::text(entDetail_->entName()));
    push(others);
}

void PartTimeViewController::phoneBtnEvent()
{
    if (!partTimeSession().getUserId()) {
        pushSignIn();
        return;
    }
    const auto phone = jobDetail_ ? PostingContent::text(jobDetail_->phoneNo()) : std::string();
    const auto address = PostingContent::telAddress(phone);
    if (!address)
        return;
    // Kept for the answer, which arrives later in alertViewClickedButtonAtIndex() with the alert
    // and a button number but no phone address.
    phoneAddress_ = *address;
    auto alert = ui::AlertView::create("提示", "是否拨打" + phone,
                                       std::static_pointer_cast<ui::AlertViewDelegate>(sharedBase()),
                                       std::string("取消"), { "拨打" });
    alert->setTag(kPhoneAlertTag);
    alert->show();
}

void PartTimeViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex)
{
    // Button 0 is the cancel button, so 1 is "拨打". The tag tells this alert from others that
    // report here.
    if (alertView.tag() == kPhoneAlertTag && buttonIndex == 1 && !phoneAddress_.empty())
        ui::Application::shared().openURL(phoneAddress_);
}

void PartTimeViewController::allBtnClicked()
{
    auto similar = SimilarJobViewController::initWithKey(jobDetail_ ? PostingContent::text(jobDetail_->jobName()) : "");
    similar->setJobDetail(jobDetail_);
    push(similar);
}

void PartTimeViewController::PushRemmonRecourse(int tag)
{
    const int index = tag - ViewRemmonRecourse::kButtonTagBase;
    // Tags count from kButtonTagBase, so the base itself is entry 0 and base + 3 the last of four
    // courses. A tag outside the present list does nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= arrrecmmonRecourse_.size())
        return;
    const auto id = partTimeMemberText(arrrecmmonRecourse_[static_cast<std::size_t>(index)], "id");
    auto page = ShareWebViewController::create();
    page->setUrlWithFlagsOff(PostingContent::courseAddress(AppConfig::webRoot(), id));
    push(page);
}

void PartTimeViewController::pushSignIn()
{
    auto signIn = UserLoginViewController::create();
    signIn->setDelegate(sharedBase());
    push(signIn);
}

void PartTimeViewController::push(std::shared_ptr<ui::ViewController> screen)
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(std::move(screen), true);
}

// The similar-job strip.

int PartTimeViewController::numberOfSectionsInTableView(ui::TableView&) { return 1; }

int PartTimeViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    // Five rows at most, whatever number of groups the reply holds.
    return static_cast<int>(std::min<std::size_t>(jobGroups_.size(), 5));
}

double PartTimeViewController::tableViewHeightForHeaderInSection(ui::TableView&, int) { return 30; }

double PartTimeViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return 45; }

std::shared_ptr<ui::View> PartTimeViewController::tableViewViewForHeaderInSection(ui::TableView&, int)
{
    const double width = partTimeScreenWidth();
    auto header = ui::View::create({ 0, 0, width, 30 });
    header->setBackgroundColor(gfx::Color::fromRgb255(235, 235, 236));
    partTimeAddLabel(*header, { 15, 5, 150, 20 }, "相似职位", 14, gfx::Color::black());
    auto all = ui::Button::create(ui::ButtonType::Custom, { width - 110, 0, 100, 30 });
    all->setTitle(std::string("全部"));
    all->setTitleColor(gfx::Color::fromRgb255(0, 195, 195));
    all->titleLabel()->setFont(gfx::Font::helvetica(14));
    std::weak_ptr<PartTimeViewController> weakSelf = self();
    all->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->allBtnClicked();
    }, ui::ControlEvent::TouchUpInside);
    header->addSubview(all);
    return header;
}

std::shared_ptr<ui::TableViewCell> PartTimeViewController::tableViewCellForRowAtIndexPath(ui::TableView&,
                                                                                        const ui::IndexPath& indexPath)
{
    // A new cell each time, without reuse: the labels are added below, and a reused cell would
    // collect a second set on top of the first.
    auto cell = ui::TableViewCell::create();
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    const auto index = static_cast<std::size_t>(indexPath.row);
    if (index >= jobGroups_.size())
        return cell;
    const auto& row = jobGroups_[index];
    const double width = partTimeScreenWidth();
    partTimeAddLabel(*cell->contentView(), { 15, 0, width - 150, 45 }, partTimeMemberText(row, "name"), 14, partTimeGrey(85));
    const auto* maxSalary = fnd::member(row, "maxsalary");
    auto salary = partTimeAddLabel(*cell->contentView(), { width - 130, 0, 100, 45 },
                           PostingContent::similarSalaryText(maxSalary ? *maxSalary : fnd::Value()), 15, kRed);
    salary->setTextAlignment(gfx::TextAlignment::Right);
    return cell;
}

void PartTimeViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto index = static_cast<std::size_t>(indexPath.row);
    if (index >= jobGroups_.size())
        return;
    // Switches this screen to the tapped posting instead of pushing another one. The pages go on
    // showing the previous posting until the reply comes and rebuilds them.
    jobID_ = partTimeMemberText(jobGroups_[index], "id");
    BdhDtmIShZYWTJbd();
}

bool PartTimeViewController::checkIsExpire(const std::string& date)
{
    const auto day = fnd::DateFormatter("yyyy-MM-dd 00:00:00").dateFromString(date);
    // Gives false for a day that reads and lies before now, and true for one still ahead or a text
    // that cannot be read.
    return !day || !(*day < fnd::Date::now());
}
