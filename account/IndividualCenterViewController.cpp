/*
 * Builds and drives the signed-in user's own screen: a head row with cover and avatar, three
 * counters, a menu, and count markers laid over the table. An appearance runs refresh(), which
 * paints what is held locally and then sends requests whose replies fill in counts, tier and phone
 * number. Replies for a user come back later, so their callbacks hold the screen weakly and ask
 * stillFor before touching a view. viewDidLoad must create the head views before the table asks
 * for its first row, because headCell() adopts them. Sheets and alerts report back through
 * delegate methods that tell them apart by tag, and a successful avatar upload or restore first
 * changes the stored picture, then calls setUserHeadImage().
 */
#include "account/IndividualCenterViewController.h"

#include "account/BackgroundImageViewController.h"
#include "account/BindingViewController.h"
#include "account/CollectionRecordsViewController.h"
#include "account/EditViewController.h"
#include "account/IndividualCenterCell.h"
#include "account/MessageNotifyViewController.h"
#include "account/MoreViewController.h"
#include "account/UpgradeViewController.h"
#include "account/UserLoginViewController.h"
#include "company/MyBookListViewController.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "home/OutsideAddress.h"
#include "jobs/DeliverRecordViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageCache.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhotoAlbum.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "resume/MyPageListViewController.h"
#include "service/ASIBaseNetWork.h"
#include "service/CommonReques.h"
#include "service/ProtocolBase.h"
#include "service/RequestEnvelope.h"
#include "service/UserRequest.h"
#include "share/ShareViewController.h"
#include "store/PageViewLogManager.h"
#include "web/ShareWebViewController.h"

#include <cmath>

namespace {

// The default avatar (a figure on a pale ground) drawn at the size the viewer shows it: the
// packaged picture is made for the centre's small frame and blurs when blown up.
gfx::Image largeDefaultAvatar(double side)
{
    // The context takes the device's screen scale, so the drawing has a pixel for each screen
    // pixel instead of being stretched later.
    gfx::ImageContext context({side, side}, true, fnd::Device::current().screenScale());
    gfx::Painter& painter = context.painter();
    painter.setFillColor(gfx::Color::fromRgb255(221, 226, 232));
    painter.fillRect({0, 0, side, side});
    painter.setFillColor(gfx::Color::fromRgb255(160, 170, 182));
    // This is a radius. With a side of 320 it is 54.4, so the head circle spans 105.6 to 214.4
    // across and 51.2 to 160 down.
    const double head = side * 0.17;
    painter.fillEllipse({side / 2 - head, side * 0.33 - head, 2 * head, 2 * head});
    painter.save();
    // The shoulders are an ellipse from 0.65 to 1.35 of the side, so its lower half hangs below
    // the square. The clip cuts it at the edge, and save and restore keep that clip from affecting
    // later drawing.
    painter.clipToRect({0, 0, side, side});
    painter.fillEllipse({side * 0.135, side * 0.65, side * 0.73, side * 0.7});
    painter.restore();
    return context.takeImage();
}

// The cover of a package file name, decoded once for every appearance after the first.
std::optional<gfx::Image> coverPicture(std::string_view fileName)
{
    // The last dot splits the name, so "7.jpg" becomes "7" and "jpg". A name without a dot, or one
    // the package does not hold, gives no picture rather than an error.
    const auto dot = fileName.rfind('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    auto path = fnd::Bundle::main().pathForResource(fileName.substr(0, dot), fileName.substr(dot + 1));
    return path ? gfx::ImageCache::shared().imageFromFile(*path) : std::nullopt;
}

// viewDidLoad registers these three identifiers for the same cell class. Keeping them apart stops
// a spacer or head cell from being handed back when a menu row is wanted.
constexpr const char* kHeadIdentifier = "IndividualCenterHeadCell";
constexpr const char* kFooterIdentifier = "IndividualCenterFooterCell";
constexpr const char* kMenuIdentifier = "IndividualCenterCell";
constexpr const char* kFirstLoginKey = "isFirstLogin";
constexpr const char* kOperaDataMethod = "/column/userOperaData";
constexpr const char* kMsgCountMethod = "/msg/msgCount";
constexpr const char* kVipMethod = "/personal/baseinfo/getVip";
constexpr const char* kTokenMethod = "/getToken";
constexpr const char* kRestoreMethod = "/personal/ease/avatar";
constexpr const char* kUploadPath = "/personal/upload/avatar";
// Differs from the path above by its missing leading slash: this one is written into the JSON
// envelope, the other is where the form is posted.
constexpr const char* kUploadMethod = "personal/upload/avatar";
constexpr const char* kUploadingText = "正在上传头像";
constexpr const char* kDeletingText = "正在删除头像";
constexpr const char* kCheckingText = "加载中...";
constexpr double kUploadTimeOutSeconds = 30;
// The cover starts 90 points above its row and is 356 high, so it ends at 266. The counter buttons
// begin at that height, and the count labels sit at 271 on top of them.
constexpr double kHeadViewTop = -90;
constexpr double kHeadViewHeight = 356;
constexpr double kCounterHeight = 47;
// Covers are named "1.jpg" to "12.jpg"; coverName sends a number outside that range back to the
// first.
constexpr int kCoverCount = 12;

const gfx::Color kIndividualCenterLineColour = gfx::Color::fromRgb255(229, 229, 229);
const gfx::Color kPageColour = gfx::Color::fromRgb255(248, 248, 248);

double screenWidth() { return ui::Screen::main().bounds().width(); }
double screenHeight() { return ui::Screen::main().bounds().height(); }
double viewBottom(const ui::View& view) { return view.frame().maxY(); }
double viewRight(const ui::View& view) { return view.frame().maxX(); }

void pageView(const std::string& code) { PageViewLogManager::sharedPageViewLogManager()->userPVLog(code); }

std::optional<gfx::Image> packagePNG(const std::string& name)
{
    // A PNG that cannot be loaded comes out as no value, which the callers hand straight to an
    // image setter.
    auto image = Common::fileLoadPNGWithName(name);
    return image ? std::optional<gfx::Image>(*image) : std::nullopt;
}

// `data` of a block-client reply, read whatever its code.
fnd::Value replyData(const fnd::Value& reply)
{
    // The lookup stops at the first level that is absent and gives a null value, so a malformed
    // reply reaches the callers as one without data.
    const auto* body = fnd::member(reply, "mobileRespBody");
    const auto* data = body ? fnd::member(*body, "data") : nullptr;
    return data ? *data : fnd::Value();
}

// A reply without a header or code counts as 0. The upload compares with 2000, so such a reply
// ends as a failure.
long long replyCode(const fnd::Value& reply)
{
    const auto* header = fnd::member(reply, "mobileRespHeader");
    const auto* code = header ? fnd::member(*header, "respCode") : nullptr;
    return code ? fnd::intValue(*code) : 0;
}

// Returns a copy, so the result stays valid after the object it came from is gone. A missing key
// and a stored null look the same to the caller.
fnd::Value field(const fnd::Value& object, std::string_view key)
{
    const auto* value = fnd::member(object, key);
    return value ? *value : fnd::Value();
}

// The alert is given no delegate, so its single button just closes it and never reaches
// alertViewClickedButtonAtIndex, whose parameter hides this function's name.
void individualCenterAlert(std::string title, std::string message)
{
    ui::AlertView::create(std::move(title), std::move(message), {}, std::string("确定"))->show();
}

// Null when the application has no window; showViewer then gives up before building anything.
std::shared_ptr<ui::Window> firstWindow()
{
    const auto windows = ui::Application::shared().windows();
    return windows.empty() ? nullptr : windows.front();
}

// The counts of the markers' step, asked one after another on a worker.
struct MarkerCounts {
    // Filled on a worker and passed by value to the main thread, so the two share no state.
    // `changes` counts only when `tier` is 2, which getMessageCount decides after the worker is
    // done.
    long long viewers = 0;
    long long changes = 0;
    long long tier = 0;
};

} // namespace

// The screen has to be owned by a shared pointer before viewDidLoad runs, because self() and the
// weak references made from it depend on that ownership.
std::shared_ptr<IndividualCenterViewController> IndividualCenterViewController::create()
{
    return std::make_shared<IndividualCenterViewController>();
}

// The titles are copied because getCurrentVersion rewrites the second one at run time. The
// time-out alert is made once and reused, which lets showTimeOutAlert see whether it is already
// up.
IndividualCenterViewController::IndividualCenterViewController()
    : list_(kMenuTitles.begin(), kMenuTitles.end())
    , btnTitle_{"关注", "收藏", "投递"}
    , timeOutAlert_(ui::AlertView::create("提示", kNetworkText, {}, std::string("确定")))
{
}

// This screen is the delegate of a restore request, so one still running is cancelled before the
// screen goes. `restore_` is null whenever no restore is under way.
IndividualCenterViewController::~IndividualCenterViewController()
{
    if (restore_)
        restore_->cancel();
}

std::shared_ptr<IndividualCenterViewController> IndividualCenterViewController::self()
{
    return std::static_pointer_cast<IndividualCenterViewController>(sharedBase());
}

// Texts.

std::string IndividualCenterViewController::countText(const fnd::Value& count)
{
    // 999 shows as "999" and 1000 as "999+". Below the limit the reply's own value is turned into
    // text, not the number parsed for the comparison.
    return fnd::intValue(count) < 1000 ? fnd::stringValue(count) : "999+";
}

std::string IndividualCenterViewController::sumText(const fnd::Value& collections, const fnd::Value& invitations,
                                                    const fnd::Value& reminders)
{
    // The limit applies to the sum, not to its parts: 600, 300 and 99 show "999", while one more
    // in any of them shows "999+".
    const long long sum = fnd::intValue(collections) + fnd::intValue(invitations) + fnd::intValue(reminders);
    return sum < 1000 ? std::to_string(sum) : "999+";
}

std::string IndividualCenterViewController::maskedUserName(const std::string& userName)
{
    // Positions are UTF-16 units, not bytes. "abcdefghijk" becomes "abcd****hijk": units five to
    // seven give way to four stars, so the length changes. A name of seven units, such as
    // "abcdefg", ends at the stars as "abcd****".
    const auto length = fnd::utf16Length(userName);
    return fnd::utf16Prefix(userName, 4) + "****" + (length > 7 ? fnd::utf16SubstringFrom(userName, 7) : "");
}

std::string IndividualCenterViewController::displayName(const fnd::Value& record, const std::string& qqNickName)
{
    // The chosen display name wins over everything. Without one, number type 1 shows the masked
    // user name and type 2 the QQ nickname passed in; another type leaves the name empty.
    std::string name = fnd::stringValue(field(record, "showName"));
    if (!name.empty())
        return name;
    switch (fnd::intValue(field(record, "numberType"))) {
    case 1:
        return maskedUserName(fnd::stringValue(field(record, "userName")));
    case 2:
        return qqNickName;
    default:
        return name;
    }
}

std::string IndividualCenterViewController::coverName(const fnd::Value& background)
{
    // A background of 7 gives "7.jpg", while 0 or 13 gives "1.jpg", so the result names one of the
    // numbered covers whatever the record holds.
    const long long number = fnd::intValue(background);
    return number >= 1 && number <= kCoverCount ? std::to_string(number) + ".jpg" : "1.jpg";
}

double IndividualCenterViewController::calculateLabelSize(const std::string& text)
{
    // The width is rounded up so that a fraction of a point does not cut the last letter, then
    // capped: 83.2 gives 84 and anything over 200 gives 200.
    const auto size = gfx::TextMeasurer::current()->sizeOfText(text, gfx::Font::helvetica(18), 200);
    return std::min(200.0, std::ceil(size.width));
}

// The picker writes the chosen picture here and saveEditing reads it back, so both must take the
// path from this method. A later pick overwrites the earlier one.
std::filesystem::path IndividualCenterViewController::GetTempPath()
{
    return fnd::Sandbox::tmp() / kPickedAvatarFile;
}

// Guards late replies. It is false once nobody is signed in or another account has taken over, so
// one user's figures are not painted on another's screen.
bool IndividualCenterViewController::stillFor(const std::string& userId)
{
    const auto current = UserDataManager::sharedUserDataManager()->getUserId();
    return current && *current == userId;
}

// The labels are found by tag on the table, where initCounters put them. The result is null when
// the table is missing or the tag belongs to another kind of view, so callers test it before use.
std::shared_ptr<ui::Label> IndividualCenterViewController::countLabel(int tag) const
{
    auto table = this->table();
    return table ? std::dynamic_pointer_cast<ui::Label>(table->viewWithTag(tag)) : nullptr;
}

// The same lookup as countLabel for the red markers, which are buttons; the cast rejects a view of
// another type.
std::shared_ptr<ui::Button> IndividualCenterViewController::marker(int tag) const
{
    auto table = this->table();
    return table ? std::dynamic_pointer_cast<ui::Button>(table->viewWithTag(tag)) : nullptr;
}

// Building the screen.

void IndividualCenterViewController::viewDidLoad()
{
    // The order matters: initTableView makes the table that the next lines configure, and the head
    // views must exist before a row is built. getCurrentVersion comes last because its reply
    // reloads the table.
    BaseViewController::viewDidLoad();
    setTitle(std::string("我"));
    initTableView();
    table()->setFrame({0, 0, screenWidth(), screenHeight() - 50});
    table()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table()->setBackgroundColor(kPageColour);
    // Cells are dequeued by identifier and index path later on, so each identifier has to be known
    // to the table before its first layout.
    for (const char* identifier : {kHeadIdentifier, kFooterIdentifier, kMenuIdentifier})
        table()->registerCellClass<IndividualCenterCell>(identifier);
    initUserInfoView();
    initCounters();
    initProgressHUD();
    getCurrentVersion();
}

// Makes the head views but gives most of them no parent; headCell() places them in the row. They
// are members because refresh() and the replies update them without going through the table.
void IndividualCenterViewController::initUserInfoView()
{
    const double width = screenWidth();
    std::weak_ptr<IndividualCenterViewController> weakSelf = self();
    // Turns a member function into a tap handler that locks a weak pointer first. A strong capture
    // would form a ring, since the screen owns the view, the view its recognizer and the
    // recognizer this closure.
    auto tapped = [weakSelf](void (IndividualCenterViewController::*method)()) {
        return [weakSelf, method](ui::GestureRecognizer&) {
            if (auto screen = weakSelf.lock())
                ((*screen).*method)();
        };
    };

    headView_ = ui::ImageView::create({0, kHeadViewTop, width, kHeadViewHeight});

    // A corner radius of half the side, 36 of 72, makes the square a circle.
    userHeadView_ = ui::View::create({(width - 72) / 2, 90, 72, 72});
    userHeadView_->setCornerRadius(36);
    userHeadView_->setBorderWidth(2);
    userHeadView_->setBorderColor(kIndividualCenterLineColour);
    userHeadView_->setBackgroundColor(gfx::Color::clear());
    // (72 - 68.5) / 2 is 1.75, which centres the picture in its ring. Its radius of 34.25 is again
    // half the side, and clipping keeps the picture's corners from showing outside the circle.
    const double inset = (72 - 68.5) / 2;
    userHeadImageView_ = ui::ImageView::create({inset, inset, 68.5, 68.5});
    userHeadImageView_->setCornerRadius(34.25);
    userHeadImageView_->setClipsToBounds(true);
    userHeadImageView_->setBackgroundColor(gfx::Color::clear());
    userHeadImageView_->setUserInteractionEnabled(true);
    userHeadImageView_->setAccessibilityLabel("头像");
    userHeadImageView_->addGestureRecognizer(
        ui::TapGestureRecognizer::create(weakSelf, tapped(&IndividualCenterViewController::userHeadImageDidClicked)));
    userHeadView_->addSubview(userHeadImageView_);

    // Each view hangs off the one above. The avatar ends at 162, so the name starts at 166 and
    // ends at 186, and the account line starts at 183. Moving the avatar moves the whole column.
    userName_ = ui::Label::create({(width - 200) / 2, viewBottom(*userHeadView_) + 4, 200, 20});
    userName_->setFont(gfx::Font::helveticaBold(16));
    userName_->setTextColor(gfx::Color::white());
    userName_->setShadowColor(gfx::Color::black());
    userName_->setShadowOffset({0, 1});
    userName_->setTextAlignment(gfx::TextAlignment::Center);
    userName_->setBackgroundColor(gfx::Color::clear());

    bindingAccount_ = ui::Label::create({(width - 200) / 2, viewBottom(*userName_) - 3, 200, 40});
    bindingAccount_->setFont(gfx::Font::helvetica(12));
    bindingAccount_->setTextColor(gfx::Color::white());
    bindingAccount_->setShadowColor(gfx::Color::black());
    bindingAccount_->setShadowOffset({0, 1});
    bindingAccount_->setTextAlignment(gfx::TextAlignment::Center);
    bindingAccount_->setBackgroundColor(gfx::Color::clear());
    // Stays the text until getVip's reply brings a phone number.
    bindingAccount_->setText(kUnboundText);
    bindingAccount_->setUserInteractionEnabled(true);
    bindingAccount_->addGestureRecognizer(
        ui::TapGestureRecognizer::create(weakSelf, tapped(&IndividualCenterViewController::bindingTapAction)));

    bindingIcon_ = ui::ImageView::create({viewRight(*bindingAccount_) - 60, bindingAccount_->frame().minY() + 14, 24, 12});
    bindingIcon_->setImage(packagePNG("user&"));
    bindingIcon_->setHidden(true);

    // Only a starting place: setUserInfo() below moves the icon to the end of the measured name.
    vipIcon_ = ui::ImageView::create({viewRight(*userName_) + 5, userName_->frame().minY() + 2, 15, 15});
    vipIcon_->setHidden(true);
    // Comes last because it fills the avatar and re-frames the name and the tier icon, so those
    // views must already exist.
    setUserInfo();
}

// Puts the counts, markers and tier label on the table itself, not in cells. They scroll with the
// content and outlive a reload, but their fixed positions must follow the rows they cover.
void IndividualCenterViewController::initCounters()
{
    const double width = screenWidth();
    auto& table = *this->table();
    // The values centre a 50-point label over each counter button: 28 + 25 is 53, the middle of
    // the first 106-point button, and the others follow at steps of 107.
    const double counterX[] = {28, 135, 242};
    for (int i = 0; i < 3; ++i) {
        auto label = ui::Label::create({counterX[i], 271, 50, 20});
        // The tags run on from the first one, so the favourite and apply tags must be the next two
        // numbers, or countLabel will not find those labels.
        label->setTag(kFollowCountTag + i);
        label->setTextAlignment(gfx::TextAlignment::Center);
        label->setBackgroundColor(gfx::Color::clear());
        label->setFont(gfx::Font::helvetica(18));
        label->setTextColor(gfx::Color::fromRgb255(85, 85, 85));
        label->setHidden(true);
        table.addSubview(label);
    }
    // The heights follow the menu rows of 45 points: from 325 on the first row, three rows further
    // is 460 and four is 505. The marker at 266 belongs to the third counter button instead. A
    // change to the row height or menu order has to be repeated here.
    const std::pair<int, gfx::Rect> markers[] = {
        {kServiceMarkerTag, {127, 460, 20, 20}},
        {kMessageMarkerTag, {127, 505, 20, 20}},
        {kApplyMarkerTag, {277, 266, 20, 20}},
        {kViewerMarkerTag, {127, 325, 20, 20}},
    };
    for (const auto& [tag, frame] : markers) {
        auto button = ui::Button::create(ui::ButtonType::System, frame);
        button->setTag(tag);
        button->setBackgroundColor(gfx::Color::clear());
        button->setBackgroundImage(packagePNG("icon_systemnote_reddot"));
        button->setTitleColor(gfx::Color::white());
        button->titleLabel()->setFont(gfx::Font::helvetica(13));
        // Lets a tap on a marker go to the row or counter below it instead of being swallowed.
        button->setUserInteractionEnabled(false);
        button->setHidden(true);
        table.addSubview(button);
    }
    // At 371 the label lies on the second menu row, one row of 45 below the first marker's 325. It
    // is right-aligned and ends 35 points from the screen's edge.
    vipLabel_ = ui::Label::create({width - 115, 371, 80, 20});
    vipLabel_->setFont(gfx::Font::helvetica(12));
    vipLabel_->setTextColor(gfx::Color::fromRgb255(153, 153, 153));
    vipLabel_->setTextAlignment(gfx::TextAlignment::Right);
    vipLabel_->setBackgroundColor(gfx::Color::clear());
    vipLabel_->setText(kUpgradeText);
    vipLabel_->setHidden(true);
    table.addSubview(vipLabel_);

    // Takes its height from the tier label, so the two stay on the same row. refresh() decides
    // whether it shows.
    hot_ = ui::ImageView::create({127, vipLabel_->frame().minY() + 2, 30, 14});
    hot_->setTag(kHotTag);
    hot_->setImage(packagePNG("hot"));
    hot_->setHidden(true);
    table.addSubview(hot_);
}

// Builds the head row on first use and hands back the same cell from then on. Building it again
// would add a second tap recognizer to the cover and move the member views to a new cell.
std::shared_ptr<ui::TableViewCell> IndividualCenterViewController::headCell()
{
    if (headCell_)
        return headCell_;
    const double width = screenWidth();
    std::weak_ptr<IndividualCenterViewController> weakSelf = self();
    auto cell = std::make_shared<IndividualCenterCell>(ui::TableViewCellStyle::Default, std::string(kHeadIdentifier));
    // Empties the menu parts of the shared cell class, since this row shows its own views instead.
    cell->clear();
    cell->setBackgroundColor(kPageColour);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The cover begins 90 points above the row's top edge; with clipping on, that part would
    // vanish when the table is pulled down.
    cell->setClipsToBounds(false);

    headView_->setFrame({0, kHeadViewTop, width, kHeadViewHeight});
    headView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    headView_->setUserInteractionEnabled(true);
    headView_->setAccessibilityLabel("封面");
    headView_->addGestureRecognizer(ui::TapGestureRecognizer::create(weakSelf, [weakSelf](ui::GestureRecognizer&) {
        if (auto screen = weakSelf.lock())
            screen->backgroundImageChange();
    }));
    cell->addSubview(headView_);

    // Sits 2 points under the account line, at 225 to 249, and so still over the cover, which ends
    // at 266.
    auto edit = ui::Button::create(ui::ButtonType::System, {(width - 65) / 2, viewBottom(*bindingAccount_) + 2, 65, 24});
    edit->setTitle(std::string("编辑资料"));
    edit->titleLabel()->setFont(gfx::Font::helvetica(12));
    edit->setCornerRadius(3);
    edit->setTitleColor(gfx::Color::white());
    edit->setBackgroundColor(gfx::Color::fromWhite(0, 0.45));
    edit->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->editDataBtnClick();
    }, ui::ControlEvent::TouchUpInside);
    cell->addSubview(edit);

    std::vector<std::shared_ptr<ui::Button>> counters;
    for (int i = 0; i < 3; ++i) {
        // Buttons are 106 wide at steps of 107, which leaves a one-point gap for the dividers
        // drawn below. The top is read from the cover's frame, so that frame has to be set first.
        auto button = ui::Button::create(ui::ButtonType::Custom, {i * 107.0, viewBottom(*headView_), 106, kCounterHeight});
        button->setBackgroundColor(gfx::Color::white());
        button->titleLabel()->setFont(gfx::Font::helvetica(13));
        button->setTitle(btnTitle_[static_cast<std::size_t>(i)]);
        button->setTitleColor(gfx::Color::fromRgb255(153, 153, 153));
        // Pushes the title down by 19 points to leave the upper part of the button free for the
        // count label lying over it.
        button->setTitleEdgeInsets({19, 5, 0, 5});
        button->setTag(i + 1);
        // The handler carries its own copy of the number, 1 to 3, which commonBtnClick uses to
        // choose the screen.
        button->addTarget(weakSelf, [weakSelf, tag = i + 1](ui::Control&) {
            if (auto screen = weakSelf.lock())
                screen->commonBtnClick(tag);
        }, ui::ControlEvent::TouchUpInside);
        cell->addSubview(button);
        counters.push_back(button);
    }
    // Captures by reference, which holds because it is used only while this method runs. The
    // frames come from the buttons: horizontal lines at 266 and 312.5, dividers at 106.5 and
    // 213.5.
    auto line = [&](const gfx::Rect& frame) {
        auto view = ui::View::create(frame);
        view->setBackgroundColor(kIndividualCenterLineColour);
        cell->addSubview(view);
    };
    const auto first = counters.front()->frame();
    line({first.minX(), first.minY(), width, 0.5});
    line({first.minX(), first.maxY() - 0.5, width, 0.5});
    for (int i = 0; i < 2; ++i) {
        const auto frame = counters[static_cast<std::size_t>(i)]->frame();
        line({frame.maxX() + 0.5, frame.minY() + 0.5, 0.5, frame.height() - 1});
    }
    // Added after the cover so that they lie on top of it; a view added later is drawn above and
    // gets the tap first.
    cell->addSubview(userHeadView_);
    cell->addSubview(userName_);
    cell->addSubview(bindingAccount_);
    cell->addSubview(bindingIcon_);
    cell->addSubview(vipIcon_);
    headCell_ = cell;
    return headCell_;
}

int IndividualCenterViewController::numberOfSectionsInTableView(ui::TableView&)
{
    // Section 0 is the head row, 1 the menu without its last entry, 2 that last entry on its own,
    // and 3 an empty spacer.
    return 4;
}

int IndividualCenterViewController::tableViewNumberOfRowsInSection(ui::TableView&, int section)
{
    // One title fewer than the list holds, because the last one is shown alone in section 2. The
    // list must therefore never be empty.
    return section == 1 ? static_cast<int>(list_.size()) - 1 : 1;
}

double IndividualCenterViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    switch (indexPath.section) {
    case 0:
        return kHeadRowHeight;
    case 3:
        return 30;
    default:
        return IndividualCenterCell::kRowHeight;
    }
}

double IndividualCenterViewController::tableViewHeightForHeaderInSection(ui::TableView&, int section)
{
    // The gap above the last menu entry. The view supplied for this header is 20 high too, so the
    // two numbers change together.
    return section == 2 ? 20 : 0;
}

std::shared_ptr<ui::View> IndividualCenterViewController::tableViewViewForHeaderInSection(ui::TableView&, int section)
{
    if (section != 2)
        return nullptr;
    auto gap = ui::View::create({0, 0, screenWidth(), 20});
    gap->setBackgroundColor(kPageColour);
    return gap;
}

std::shared_ptr<ui::TableViewCell> IndividualCenterViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    const double width = screenWidth();
    if (indexPath.section == 0) {
        // The head row is built once; take it out of the reuse queue if the table put it there.
        tableView.dequeueReusableCell(kHeadIdentifier);
        return headCell();
    }
    const char* identifier = indexPath.section == 3 ? kFooterIdentifier : kMenuIdentifier;
    auto cell = std::static_pointer_cast<IndividualCenterCell>(tableView.dequeueReusableCell(identifier, indexPath));
    if (indexPath.section == 3) {
        cell->clear();
        cell->setBackgroundColor(gfx::Color::clear());
        cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        return cell;
    }
    cell->setBackgroundColor(gfx::Color::white());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Default);
    if (indexPath.section == 1) {
        const auto row = static_cast<std::size_t>(indexPath.row);
        // The line under the last row of the block spans the full width, while the others start at
        // 53 to leave the icon free: on a 320-point screen that is 267 points. Icons and titles
        // are matched by position, and at() throws if one list is too short.
        const bool last = indexPath.row == tableViewNumberOfRowsInSection(tableView, 1) - 1;
        cell->fill(kMenuIcons.at(row), list_.at(row), last ? gfx::Rect{0, 44.5, width, 0.5} : gfx::Rect{53, 44.5, width - 53, 0.5});
        return cell;
    }
    // The entry that section 1 leaves out. The top line is shown after fill(), because fill()
    // hides it.
    cell->fill(kMenuIcons.back(), list_.back(), {0, 44.5, width, 0.5});
    cell->topline()->setHidden(false);
    return cell;
}

// Appearance and the exchanges.

void IndividualCenterViewController::viewWillAppear(bool animated)
{
    // Runs on each return to the screen, so changes made on a pushed screen, such as a new cover
    // or phone number, are picked up by refresh() without any message between the two.
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true, animated);
    table()->setContentOffset({0, 0});
    pageView("7");
    refresh();
}

// Someone has signed in over this screen, so it goes through the same refresh as an appearance.
void IndividualCenterViewController::didSignInFromBindOverlay()
{
    BaseViewController::didSignInFromBindOverlay();
    refresh();
}

void IndividualCenterViewController::refresh()
{
    // There are three cases: no id means signed out, an empty id is a provisional record, and a
    // filled id is a user the server can be asked about.
    const auto userId = UserDataManager::sharedUserDataManager()->getUserId();
    // Set back before anything is read, so a cover from an earlier user cannot stay when the new
    // record names none.
    coverShown_ = "1.jpg";
    if (!userId) {
        headView_->setImage(coverPicture(coverShown_));
        // The old user's figures are cleared before the login screen is pushed, so they are gone
        // when this screen is uncovered again.
        resetSignedOutViews();
        auto login = UserLoginViewController::create();
        login->setFlag(1);
        login->setIsTabLogin(1);
        login->setDelegate(sharedBase());
        if (auto navigation = navigationController())
            navigation->pushViewController(login, false);
        // Written without synchronizing; the tab frame reads it in memory.
        fnd::UserDefaults::standard().setString(kFirstLoginKey, "yes");
        return;
    }
    const auto record = UserDataManager::sharedUserDataManager()->getUserData();
    // A record with no background, or an empty one, keeps "1.jpg"; a value of 5 gives "5.jpg".
    if (const auto* background = fnd::member(record, "background"); background && !fnd::stringValue(*background).empty())
        coverShown_ = coverName(*background);
    headView_->setImage(coverPicture(coverShown_));
    // The provisional record of a QQ account being bound has no user to ask about.
    if (!userId->empty()) {
        // The three requests run independently and may answer in any order. That works because
        // each fills different views: the counts, the markers with the badge, and the tier with
        // the phone number.
        getUserOperaData(*userId);
        getMessageCount(*userId);
        getVip(*userId);
    }
    // Needs local data only, so it also runs for a provisional record and does not wait for the
    // replies.
    setUserInfo();
    // Only the presence of the key counts, not what is stored under it. The second menu row writes
    // it before opening the upgrade screen, and the icon stays hidden from then on.
    hot_->setHidden(fnd::UserDefaults::standard().objectForKey(kHotIconCloseKey).has_value());
}

void IndividualCenterViewController::resetSignedOutViews()
{
    for (int tag : {kFollowCountTag, kFavouriteCountTag, kApplyCountTag}) {
        if (auto label = countLabel(tag)) {
            label->setText("");
            label->setHidden(true);
        }
    }
    for (int tag : {kMessageMarkerTag, kApplyMarkerTag, kViewerMarkerTag}) {
        if (auto button = marker(tag)) {
            button->setTitle(std::string());
            button->setHidden(true);
        }
    }
    // Neither "1" nor "2", the two values getVip gives an icon.
    isVip_ = "0";
    // Without a number, bindingTapAction treats the account as unbound.
    phoneNo_.reset();
    vipIcon_->setImage(std::nullopt);
    vipIcon_->setHidden(true);
    vipLabel_->setHidden(true);
    bindingAccount_->setText(kUnboundText);
    bindingIcon_->setHidden(true);
    UserLoginViewController::setMeBadge(tabBarController(), 0);
}

void IndividualCenterViewController::showTimeOutAlert()
{
    // Several requests go out together and may fail together. The test keeps the user from having
    // to close the same alert more than once.
    if (!timeOutAlert_->isVisible())
        timeOutAlert_->show();
}

// Compares the version the server names with the app's own and adapts the second menu row. Equal
// versions store "yes" and title the row as changing the avatar; a different or empty version
// stores "no" and titles it as membership. A failed request has no handler, so the title stays.
void IndividualCenterViewController::getCurrentVersion()
{
    std::weak_ptr<IndividualCenterViewController> weakSelf = self();
    ASIBaseNetWork::shareASIBaseNet()->getCurrentVersion([weakSelf](const fnd::Value& reply) {
        const auto version = fnd::stringValue(field(replyData(reply), "string"));
        // An empty version is ruled out first, so a reply without one never counts as a match. The
        // answer is stored before the screen is locked, so it is kept even if the screen is gone.
        const bool same = !version.empty() && version == Common::getAppVersion();
        // Kept in memory; the store sees it at its next synchronize.
        fnd::UserDefaults::standard().setString(kCheckKey, same ? "yes" : "no");
        auto screen = weakSelf.lock();
        if (!screen)
            return;
        // Only the title changes. Which action the row takes is read from the stored answer at the
        // moment of the tap, so both must come from the same comparison.
        screen->list_[1] = same ? kChangeAvatarTitle : kMemberTitle;
        if (screen->table())
            screen->table()->reloadData();
    });
}

// Fetches the three figures over the counter buttons. The labels stay hidden until the first
// reply; a failed request leaves earlier figures standing and raises the shared alert.
void IndividualCenterViewController::getUserOperaData(const std::string& userId)
{
    std::weak_ptr<IndividualCenterViewController> weakSelf = self();
    Common::newOperationManager()->post(
        "", Common::setRequestBodyWithMethod({{"userId", userId}}, kOperaDataMethod),
        [weakSelf, userId](const fnd::Value& reply) {
            auto screen = weakSelf.lock();
            if (!screen || !stillFor(userId))
                return;
            const auto data = replyData(reply);
            // The middle counter adds three figures of the reply: 2 collections, 1 invitation and
            // 0 reminders show "3".
            const std::pair<int, std::string> texts[] = {
                {kFollowCountTag, countText(field(data, "attentionEnt"))},
                {kFavouriteCountTag,
                 sumText(field(data, "collectionCount"), field(data, "inviteCount"), field(data, "remindCount"))},
                {kApplyCountTag, countText(field(data, "ndCount"))},
            };
            for (const auto& [tag, text] : texts) {
                if (auto label = screen->countLabel(tag)) {
                    label->setHidden(false);
                    label->setText(text);
                }
            }
        },
        [weakSelf, userId](const net::Error&) {
            if (auto screen = weakSelf.lock(); screen && stillFor(userId))
                screen->showTimeOutAlert();
        });
}

// Works in two stages. The message count comes by callback, then a worker asks for the other three
// figures one after another, and all markers are set in one go when the last has arrived.
void IndividualCenterViewController::getMessageCount(const std::string& userId)
{
    std::weak_ptr<IndividualCenterViewController> weakSelf = self();
    Common::newOperationManager()->post(
        "", Common::setRequestBodyWithMethod({{"userId", userId}}, kMsgCountMethod),
        [weakSelf, userId](const fnd::Value& reply) {
            auto screen = weakSelf.lock();
            if (!screen || !stillFor(userId))
                return;
            const long long messages = fnd::intValue(field(replyData(reply), "sysMsgCount"));
            // The worker step captures only the user id, so it never touches the screen off the
            // main thread; the final step is handed the live screen.
            screen->calls_.start(
                *screen, "markers",
                [userId] {
                    MarkerCounts counts;
                    counts.viewers = UserRequest::changeWhoSeeMeCount(userId);
                    counts.changes = UserRequest::applyChangeCount(userId);
                    counts.tier = UserDataManager::sharedUserDataManager()->getVipState(userId);
                    return counts;
                },
                [userId, messages](IndividualCenterViewController& live, MarkerCounts counts) {
                    // Checked a second time because the user may have signed out or changed while
                    // the worker was waiting for its answers.
                    if (!stillFor(userId))
                        return;
                    // Application changes count for tier 2 only. With 3 messages and 4 changes,
                    // tier 2 gets a badge of 7; tier 1 gets 3 and no apply marker. Viewers have a
                    // marker but are never part of the badge.
                    const long long changes = counts.tier == 2 ? counts.changes : 0;
                    const std::pair<int, long long> shown[] = {
                        {kViewerMarkerTag, counts.viewers},
                        {kMessageMarkerTag, messages},
                        {kApplyMarkerTag, changes},
                    };
                    for (const auto& [tag, count] : shown) {
                        if (auto button = live.marker(tag)) {
                            // Zero and negative counts hide the marker. Its old title stays in
                            // place unseen and is replaced before it is shown again.
                            button->setHidden(count < 1);
                            if (count >= 1)
                                button->setTitle(std::to_string(count));
                        }
                    }
                    UserLoginViewController::setMeBadge(live.tabBarController(), messages + changes);
                },
                ServiceCall::Overlay::none());
        },
        [weakSelf, userId](const net::Error&) {
            if (auto screen = weakSelf.lock(); screen && stillFor(userId))
                screen->showTimeOutAlert();
        });
}

// Fills the tier icon, the upgrade label and the phone line from one reply. `phoneNo_` is kept
// because bindingTapAction uses it to decide whether a tap may open the binding screen.
void IndividualCenterViewController::getVip(const std::string& userId)
{
    std::weak_ptr<IndividualCenterViewController> weakSelf = self();
    Common::newOperationManager()->post(
        "", Common::setRequestBodyWithMethod({{"userId", userId}, {"iosversion", Common::getAppVersion()}}, kVipMethod),
        [weakSelf, userId](const fnd::Value& reply) {
            auto screen = weakSelf.lock();
            if (!screen || !stillFor(userId))
                return;
            const auto data = replyData(reply);
            screen->isVip_ = fnd::stringValue(field(data, "vip"));
            const auto* phone = fnd::member(data, "phoneNo");
            // A number or null in this field is treated as no phone; only text is accepted.
            screen->phoneNo_ = phone && phone->is_string() ? std::optional<std::string>(phone->get<std::string>())
                                                           : std::nullopt;
            // "2" shows the gold icon, "1" the silver one, and anything else none. The upgrade
            // label disappears for gold alone, so silver members keep seeing it.
            const bool gold = screen->isVip_ == "2";
            const bool silver = screen->isVip_ == "1";
            screen->vipIcon_->setImage(gold ? packagePNG("usericongold") : silver ? packagePNG("usericonsliver")
                                                                                   : std::nullopt);
            screen->vipIcon_->setHidden(!gold && !silver);
            screen->vipLabel_->setHidden(gold);
            // An empty number counts as unbound, just like a missing one.
            const bool bound = screen->phoneNo_ && !screen->phoneNo_->empty();
            screen->bindingAccount_->setText(bound ? *screen->phoneNo_ : std::string(kUnboundText));
            screen->bindingIcon_->setHidden(!bound);
        },
        [weakSelf, userId](const net::Error&) {
            if (auto screen = weakSelf.lock(); screen && stillFor(userId))
                screen->showTimeOutAlert();
        });
}

// Repaints avatar and name from the local store. The QQ nickname is read from the defaults and
// used only if the record has no display name and is of type 2.
void IndividualCenterViewController::setUserInfo()
{
    setUserHeadImage();
    const auto record = UserDataManager::sharedUserDataManager()->getUserData();
    const auto nickName = Common::stringFromUserDefaults(UserLoginViewController::kQQNickNameKey).value_or("");
    const auto name = displayName(record, nickName);
    const double width = calculateLabelSize(name);
    // The label is centred on the measured width and made 5 wider. On a 320-point screen a name of
    // 84 starts at 118 and ends at 207, where the tier icon is put; so the name has to be framed
    // first.
    userName_->setFrame({(screenWidth() - width) / 2, viewBottom(*userHeadView_) + 4, width + 5, 20});
    userName_->setText(name);
    vipIcon_->setFrame({viewRight(*userName_), userName_->frame().minY() + 2, 15, 15});
}

void IndividualCenterViewController::setUserHeadImage()
{
    // Reads the picture afresh, so whoever changes the stored avatar must do so before calling
    // this. Aspect fill together with the view's clipping crops a picture that is not square.
    userHeadImageView_->setImage(*UserRequest::getUserImage());
    userHeadImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
}

// Taps.

void IndividualCenterViewController::pushScreen(const std::shared_ptr<ui::ViewController>& screen)
{
    // Has to be set before the push, because the bar's state is taken when the screen goes in.
    // Without a navigation controller the tap does nothing.
    screen->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(screen, true);
}

void IndividualCenterViewController::pushBinding()
{
    auto binding = BindingViewController::create();
    binding->setFlag(1);
    pushScreen(binding);
}

void IndividualCenterViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath)
{
    // Clears the highlight at once, so the row is not still marked when the user comes back.
    tableView.deselectRowAtIndexPath(indexPath, false);
    const auto userId = UserDataManager::sharedUserDataManager()->getUserId().value_or("");
    if (indexPath.section == 2) {
        pageView("133");
        pushScreen(MoreViewController::initWithUserId(userId));
        return;
    }
    if (indexPath.section != 1)
        return;
    // The cases follow the order of the titles and icons; moving an entry there means moving its
    // case here.
    switch (indexPath.row) {
    case 0:
        pageView("129");
        pushScreen(MyPageListViewController::create());
        break;
    case 1:
        pageView("128");
        // Reads the answer getCurrentVersion stored. "yes" opens the avatar sheet, and the break
        // leaves the whole switch, so the upgrade screen is not pushed as well; a missing or other
        // value goes on to the upgrade.
        if (fnd::stringValue(fnd::UserDefaults::standard().objectForKey(kCheckKey).value_or(fnd::Value())) == "yes") {
            userHeadImageDidClicked();
            break;
        }
        Common::setStringToUserDefaultsWithKey("", kHotIconCloseKey);
        pushScreen(UpgradeViewController::create());
        break;
    case 2: {
        pageView("132");
        auto share = ShareViewController::create();
        share->setKey("CLIENT_IF_CONTENT");
        share->setShareClass("individualcenter");
        pushScreen(share);
        break;
    }
    case 3:
        pageView("130");
        // The visit is logged either way, but the chat needs a user id to ask for and is skipped
        // without one.
        if (!userId.empty())
            getOnlineChatURL(userId);
        break;
    case 4:
        pushScreen(MessageNotifyViewController::create());
        break;
    default:
        break;
    }
}

void IndividualCenterViewController::commonBtnClick(int tag)
{
    // The numbers are those headCell() gave the three counter buttons, from left to right.
    switch (tag) {
    case 1:
        pageView("126");
        pushScreen(MyBookListViewController::create());
        break;
    case 2:
        pageView("125");
        pushScreen(CollectionRecordsViewController::create());
        break;
    case 3:
        pageView("127");
        pushScreen(DeliverRecordViewController::create());
        break;
    default:
        break;
    }
}

void IndividualCenterViewController::editDataBtnClick()
{
    pageView("124");
    auto edit = EditViewController::create();
    edit->setRightBtnType(1);
    pushScreen(edit);
}

void IndividualCenterViewController::bindingTapAction()
{
    // With a number bound, the tap does nothing.
    if (!phoneNo_ || phoneNo_->empty())
        pushBinding();
}

void IndividualCenterViewController::backgroundImageChange()
{
    showSheet(kCoverSheetTag, {"更换背景封面"});
}

// Opens the customer service chat in up to three steps: a worker checks the user's phone, a second
// request fetches the page address, and the page is pushed. A missing phone ends the chain with an
// offer to bind one.
void IndividualCenterViewController::getOnlineChatURL(const std::string& userId)
{
    // Drops a second tap while the check is running. The name must be the one passed to start()
    // below, or the test finds nothing.
    if (calls_.running("phone"))
        return;
    calls_.start(
        *this, "phone", [userId] { return UserRequest::CheckIsPhoneUser(userId); },
        [userId](IndividualCenterViewController& screen, long long status) {
            if (!stillFor(userId))
                return;
            if (status < 0) {
                // No cancel button is passed, so both choices are ordinary ones and the binding
                // button has index 0, which the alert's delegate method expects.
                auto bind = ui::AlertView::create("提示", "请先绑定手机号码！", screen.self(), std::nullopt,
                                                  {"绑定手机号", "取消"});
                bind->setTag(kBindAlertTag);
                bind->show();
                return;
            }
            const auto record = UserDataManager::sharedUserDataManager()->getUserData();
            // The name sent is the text on the screen, so a masked name goes out masked.
            const fnd::Value parameters{
                {"userId", userId},
                {"userName", screen.userName_->text()},
                {"mobile", fnd::stringValue(field(record, "phone"))},
                {"source", "011"},
            };
            // The reference to the screen holds only during this step, so the next request needs a
            // weak pointer of its own.
            std::weak_ptr<IndividualCenterViewController> weakSelf = screen.self();
            Common::newOperationManager()->post(
                "", Common::setRequestBodyWithMethod(parameters, kTokenMethod),
                [weakSelf, userId](const fnd::Value& reply) {
                    auto live = weakSelf.lock();
                    if (!live || !stillFor(userId))
                        return;
                    const auto url = fnd::stringValue(field(replyData(reply), "url"));
                    // Only a web address is opened; a reply without one is no page to show.
                    if (!OutsideAddress::opensInClient(url)) {
                        live->showTimeOutAlert();
                        return;
                    }
                    auto page = ShareWebViewController::create();
                    page->setUrl(url);
                    page->setIsCheckLogin("1");
                    page->setIsShowNav("1");
                    page->setNavTitle("在线客服");
                    page->setIsPassPort("0");
                    page->setIsOrginURL("1");
                    live->pushScreen(page);
                },
                [weakSelf, userId](const net::Error&) {
                    if (auto live = weakSelf.lock(); live && stillFor(userId))
                        live->showTimeOutAlert();
                });
        },
        ServiceCall::Overlay::custom(
            "hud",
            [](BaseViewController& screen) {
                // The same progress view serves uploads and restores, so the text is set each time
                // it is shown rather than relying on what an earlier use left.
                screen.HUD()->setLabelText(kCheckingText);
                screen.startLoadingAnimation();
            },
            [](BaseViewController& screen) { screen.HUD()->hide(true); }));
}

void IndividualCenterViewController::alertViewClickedButtonAtIndex(ui::AlertView& individualCenterAlert, int buttonIndex)
{
    // The indices differ because the alerts are built differently. The binding alert has no cancel
    // button, so its first choice is 0; the restore alert has one, so its "yes" is 1.
    if (individualCenterAlert.tag() == kBindAlertTag && buttonIndex == 0)
        pushBinding();
    else if (individualCenterAlert.tag() == kRestoreAlertTag && buttonIndex == 1)
        gotoDeleteHeadImage();
}

void IndividualCenterViewController::showSheet(int tag, std::vector<std::string> buttons)
{
    // The sheet gets a weak delegate, so an open sheet does not keep the screen alive. The tag is
    // set before it is shown, since it is what the answer is sorted by.
    auto sheet = ui::ActionSheet::create("", std::weak_ptr<ui::ActionSheetDelegate>(self()), std::string("取消"),
                                         std::nullopt, std::move(buttons));
    sheet->setTag(tag);
    sheet->showInView(view());
}

void IndividualCenterViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex)
{
    // Cancel is turned away first, so the branches below see only the listed buttons, counted from
    // 0 in the order given to showSheet.
    if (buttonIndex == sheet.cancelButtonIndex())
        return;
    switch (sheet.tag()) {
    case kAvatarSheetTag:
        if (buttonIndex == 0)
            showViewer();
        else if (buttonIndex == 1)
            showSheet(kPhotoSheetTag, {"拍照", "从相册选择"});
        else if (buttonIndex == 2)
            deleteHeadImage();
        break;
    case kPhotoSheetTag:
        if (buttonIndex == 0)
            takePhoto();
        else if (buttonIndex == 1)
            LocalPhoto();
        break;
    case kSaveSheetTag:
        if (buttonIndex == 0)
            saveImageToPhotos(*UserRequest::getUserImage());
        break;
    // The cover sheet ends up here, as the other three tags have cases of their own.
    default:
        if (buttonIndex == 0)
            pushScreen(BackgroundImageViewController::create());
        break;
    }
}

// The avatar.

void IndividualCenterViewController::userHeadImageDidClicked()
{
    // Reached from a tap on the avatar and, when the versions match, from the second menu row.
    pageView("123");
    showSheet(kAvatarSheetTag, {"查看大头像", kChangeAvatarTitle, "恢复默认头像"});
}

// Shows the avatar large over the whole window. The picture starts exactly on the small avatar
// under a clear backdrop and grows to the middle while the backdrop darkens; hideImage plays the
// same movement backwards.
void IndividualCenterViewController::showViewer()
{
    auto window = firstWindow();
    if (!window)
        return;
    const double width = screenWidth();
    const double height = screenHeight();
    // Stored picture data means the user has an avatar of their own. Otherwise the default is
    // drawn at screen width instead of enlarging the small one.
    const bool ownPicture = fnd::isData(Common::objectFromUserDefaults(UserRequest::kHeadImageKey));
    const auto picture = ownPicture ? UserRequest::getUserImage() : std::make_shared<gfx::Image>(largeDefaultAvatar(width));
    auto backdrop = ui::View::create({0, 0, width, height});
    backdrop->setBackgroundColor(gfx::Color::black());
    backdrop->setAlpha(0);
    window->addSubview(backdrop);
    // Translated into window coordinates because the copy lives in the window, not in the row. It
    // is kept as a member so that hideImage can send the picture back to the same place.
    avatarPlace_ = userHeadImageView_->convertRectToView(userHeadImageView_->bounds(), window.get());
    auto image = ui::ImageView::create(avatarPlace_);
    image->setImage(*picture);
    image->setTag(kViewerImageTag);
    backdrop->addSubview(image);

    std::weak_ptr<IndividualCenterViewController> weakSelf = self();
    // The backdrop owns the recognizer and the recognizer owns the closure, so a strong pointer
    // here would keep the backdrop alive for ever.
    std::weak_ptr<ui::View> weakBackdrop = backdrop;
    backdrop->addGestureRecognizer(ui::TapGestureRecognizer::create(weakSelf, [weakSelf, weakBackdrop](ui::GestureRecognizer&) {
        auto screen = weakSelf.lock();
        auto shown = weakBackdrop.lock();
        if (screen && shown)
            screen->hideImage(shown);
        else if (shown)
            shown->removeFromSuperview();
    }));
    backdrop->addGestureRecognizer(ui::LongPressGestureRecognizer::create(weakSelf, [weakSelf](ui::GestureRecognizer& press) {
        if (auto screen = weakSelf.lock())
            screen->saveActionSheet(press);
    }));

    // As wide as the screen when the picture has the pixels for it; a smaller one no wider than
    // its pixels cover on this screen, so it is not blown up into a blur, yet never smaller than
    // where it came from.
    const double pixelsPerPoint = std::max(1.0, fnd::Device::current().screenScale());
    // On a 320-point screen at scale 2, a picture 400 pixels wide is shown 200 wide, one of 1000
    // pixels is held to 320, and one of 100 pixels, worth 50 points, is raised to the avatar's
    // 68.5.
    const double bearable = std::max(avatarPlace_.width(), picture->pixelWidth() / pixelsPerPoint);
    const double w = std::min(width, bearable);
    // Keeps the proportions; the lower bound of 1 avoids dividing by zero for a picture without
    // width.
    const double h = picture->size().height * w / std::max(1.0, picture->size().width);
    ui::View::animate(0.3, [&] {
        image->setFrame({(width - w) / 2, (height - h) / 2, w, h});
        backdrop->setAlpha(1);
    });
}

void IndividualCenterViewController::hideImage(const std::shared_ptr<ui::View>& backdrop)
{
    // Found by its tag because only the backdrop is passed in. If it is missing, the backdrop
    // still fades out.
    auto image = backdrop->viewWithTag(kViewerImageTag);
    ui::View::animate(
        0.3,
        [&] {
            if (image)
                image->setFrame(avatarPlace_);
            backdrop->setAlpha(0);
        },
        [backdrop](bool) { backdrop->removeFromSuperview(); });
}

void IndividualCenterViewController::saveActionSheet(ui::GestureRecognizer& press)
{
    // A long press reports several states as it goes on; acting on the first alone keeps one press
    // from opening several sheets.
    if (press.state() == ui::GestureRecognizerState::Began)
        showSheet(kSaveSheetTag, {"保存到手机"});
}

void IndividualCenterViewController::saveImageToPhotos(const gfx::Image& image)
{
    // The callback captures nothing of the screen, so the result is announced even if the user has
    // moved on.
    ui::PhotoAlbum::saveImage(image, [](bool saved) { individualCenterAlert("提示", saved ? "保存图片成功" : "保存图片失败"); });
}

void IndividualCenterViewController::takePhoto()
{
    // A device without a camera would have nothing to present, so the choice is ignored there.
    if (ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera))
        openPicker(static_cast<int>(ui::ImagePickerSourceType::Camera));
}

void IndividualCenterViewController::LocalPhoto()
{
    openPicker(static_cast<int>(ui::ImagePickerSourceType::PhotoLibrary));
}

void IndividualCenterViewController::openPicker(int source)
{
    auto picker = ui::ImagePickerController::create();
    picker->setSourceType(static_cast<ui::ImagePickerSourceType>(source));
    // Lets the user crop, which is why the picker may hand back an edited picture beside the
    // original.
    picker->setAllowsEditing(true);
    picker->setPickerDelegate(std::weak_ptr<ui::ImagePickerControllerDelegate>(self()));
    presentViewController(picker, true);
}

void IndividualCenterViewController::imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                                                     const ui::PickedMedia& media)
{
    if (media.mediaType != ui::ImagePickerController::mediaTypeImage)
        return;
    // The cropped picture is preferred and the original is the fallback. Either is turned into
    // PNG, which matches the type named in the upload form.
    const auto& picture = media.editedImage ? media.editedImage : media.originalImage;
    auto bytes = picture ? picture->pngData() : std::nullopt;
    if (!bytes)
        return;
    Common::setObjectToUserDefaultsWithKey(fnd::makeData(*bytes), kPickedAvatarKey);
    // Written before the picker closes, because saveEditing reads the picture from this file.
    fnd::FileManager::defaultManager().writeAtomically(GetTempPath(), *bytes);
    std::weak_ptr<IndividualCenterViewController> weakSelf = self();
    // The upload starts only once the picker has gone, so its progress view and any alert appear
    // on this screen.
    picker.dismissViewController(true, [weakSelf] {
        if (auto screen = weakSelf.lock())
            screen->saveEditing();
    });
}

void IndividualCenterViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker)
{
    picker.dismissViewController(true);
}

void IndividualCenterViewController::initProgressHUD()
{
    // Creates the progress view, so it must come before the first use of HUD().
    initProgress();
    HUD()->setLabelText(kUploadingText);
}

// Sends the picked picture as a form. The stored avatar stays as it was until the server accepts
// the new one, so a failure leaves the old picture in place.
void IndividualCenterViewController::saveEditing()
{
    const auto userId = UserDataManager::sharedUserDataManager()->getUserId();
    if (!userId || userId->empty())
        return;
    const auto envelope = fnd::jsonText(Common::setRequestBodyWithMethod({{"userId", *userId}}, kUploadMethod));
    // Set again because the chat check or a restore may have left another text in the shared view.
    HUD()->setLabelText(kUploadingText);
    startLoadingAnimation();
    const auto file = fnd::FileManager::defaultManager().contents(GetTempPath()).value_or(fnd::Bytes());
    auto client = Common::newOperationManager();
    client->setRequestSerializer(net::RequestSerializer::plain());
    // The time-out belongs to the serializer, so it has to be set after the plain one is
    // installed; set earlier, it would be lost with the one replaced.
    client->requestSerializer().setTimeoutInterval(kUploadTimeOutSeconds);
    std::weak_ptr<IndividualCenterViewController> weakSelf = self();
    // Shared by a refused reply and a network error, so both take the progress view down before
    // the alert.
    auto failed = [weakSelf] {
        if (auto screen = weakSelf.lock()) {
            screen->endLoadingAnimation();
            individualCenterAlert("提示", "上传头像失败！");
        }
    };
    client->post(
        kUploadPath, fnd::Value::object(),
        [envelope, file](net::FormData& form) {
            form.addField("json", envelope);
            form.addFileData("file", file, kPickedAvatarFile, "image/png");
            form.addField("json", envelope);
        },
        [weakSelf, userId = *userId, file, failed](const fnd::Value& reply) {
            auto screen = weakSelf.lock();
            if (!screen)
                return;
            // A change of user is handled like a refusal, so the picture is not stored as the
            // avatar of whoever is signed in now.
            if (replyCode(reply) != 2000 || !stillFor(userId)) {
                failed();
                return;
            }
            screen->showProgressWithCustomView();
            // Stored before setUserHeadImage(), which reads the picture back instead of being
            // given it.
            Common::setObjectToUserDefaultsWithKey(fnd::makeData(file), UserRequest::kHeadImageKey);
            screen->setUserHeadImage();
        },
        [failed](const net::Error&) { failed(); });
}

// Replaces the running progress view with a separate one showing a tick, which hides by itself
// after a second.
void IndividualCenterViewController::showProgressWithCustomView()
{
    endLoadingAnimation();
    finishHUD_ = ui::ProgressHUD::create(view());
    view()->addSubview(finishHUD_);
    auto check = ui::ImageView::create(Common::packagePictureFile("37x-Checkmark.png"));
    check->setFrame({0, 0, 37, 37});
    finishHUD_->setCustomView(check);
    finishHUD_->setMode(ui::ProgressHUDMode::CustomView);
    finishHUD_->setLabelText("上传头像完成");
    // Takes the view off the screen once hidden; otherwise each upload would leave another
    // invisible one behind.
    finishHUD_->setRemoveFromSuperViewOnHide(true);
    finishHUD_->show(true);
    finishHUD_->hide(true, 1.0);
}

void IndividualCenterViewController::deleteHeadImage()
{
    // Only asks. "No" is the cancel button, so "yes" has index 1, and the delegate method then
    // calls gotoDeleteHeadImage().
    auto confirm = ui::AlertView::create("恢复默认头像", "", self(), std::string("否"), {"是"});
    confirm->setTag(kRestoreAlertTag);
    confirm->show();
}

void IndividualCenterViewController::gotoDeleteHeadImage()
{
    const auto userId = UserDataManager::sharedUserDataManager()->getUserId();
    // `restore_` also serves as the busy flag: while it holds a request, a second restore is
    // refused.
    if (!userId || userId->empty() || restore_)
        return;
    startLoadingAnimation();
    HUD()->setLabelText(kDeletingText);
    const auto parameter = Common::desEncryptionParma({{"userId", *userId}});
    restore_ = CommonReques::getAsiHttpRequestAndAndRequestTagAndMethod(
        std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), parameter, 0, kRestoreMethod);
    // Kept until the reply, when requestFinished measures it to record how much was sent.
    restoreBody_ = RequestEnvelope::body(kRestoreMethod, parameter);
    // The user id travels with the request, so the reply can be matched with whoever is signed in
    // by then.
    restore_->setUserInfo({{"userId", *userId}});
    // Comes last, since the reply handlers depend on the request, its body and its user id being
    // in place.
    restore_->startAsynchronous();
}

void IndividualCenterViewController::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    // Compares the request itself, so a callback for anything but the current restore is ignored.
    if (request != restore_)
        return;
    // Cleared before the reply is judged, so a new restore is possible whatever the outcome and
    // the destructor does not cancel a finished request.
    restore_.reset();
    ProtocolBase::requestBytesDownload(ProtocolBase::uploadMeasure(restoreBody_), request->responseData().size());
    const auto judged = judgeReply(false, request->responseString(), kRestoreMethod);
    const auto userId = fnd::stringValue(field(request->userInfo(), "userId"));
    // If the user has changed, the stored avatar is left alone, because it may belong to somebody
    // else, and the failure text is shown.
    if (judged.succeeded() && stillFor(userId)) {
        // A null replaces the picture data, so showViewer no longer finds an own picture and draws
        // the default. It has to come before the avatar is read again.
        Common::setObjectToUserDefaultsWithKey(fnd::Value(), UserRequest::kHeadImageKey);
        setUserHeadImage();
        endDeleteOverlay("删除成功");
        return;
    }
    endDeleteOverlay("删除失败");
}

void IndividualCenterViewController::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    if (request != restore_)
        return;
    // Frees the slot here as well, or a failed restore would block every later one.
    restore_.reset();
    endDeleteOverlay("删除失败");
}

void IndividualCenterViewController::endDeleteOverlay(const std::string& text)
{
    // The outcome replaces the progress text and stays for half a second so that it can be read.
    // The timer holds the screen weakly, so leaving during that time is no problem.
    HUD()->setLabelText(text);
    std::weak_ptr<IndividualCenterViewController> weakSelf = self();
    fnd::DispatchQueue::main().after(0.5, [weakSelf] {
        if (auto screen = weakSelf.lock())
            screen->endLoadingAnimation();
    });
}
