/*
 * Collects eight values for announcing a career talk in a three-section table and sends them in
 * one form post with a JPEG attached. A tapped row opens a text input, a pushed picker, a sliding
 * date panel or the image picker; the answer lands in `infoList_` under the row's value index and
 * the table reloads from there. City, school and picture also leave what the request needs (codes
 * and image bytes) in fields of their own. Submitting requires all values to be filled, and
 * `sending_` then blocks a second request until the reply arrives. Success shows a message and
 * pops the screen, while failure leaves the form as it was.
 */
#include "campus/CareerTalkPublishViewController.h"

#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenEdgePanGestureRecognizer.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "search/CityPageViewController.h"

namespace {

constexpr double kPublishAnimation = 0.3;
// Serves both as the time a message stays up and as the delay before the screen pops after a
// success, so the two end together.
constexpr double kPublishMessageSeconds = 1.0;
constexpr double kPublishToolbarHeight = 44;
constexpr double kPublishRowHeight = 45;
constexpr double kPublishScreenshotRowHeight = 90;
const gfx::Color kPublishTint = gfx::Color::fromRgb255(0, 153, 252);
const gfx::Color kPublishValueGrey = gfx::Color::fromRgb255(153, 153, 153);

double publishScreenWidth() { return ui::Screen::main().bounds().width(); }
double publishScreenHeight() { return ui::Screen::main().bounds().height(); }

// Section by section, the first value index and the number of rows.
constexpr int kPublishSectionStart[] = { 0, 4, 6 };
// Must agree with the section starts above and with the order of `titleList_`: 4 + 2 + 2 rows
// cover the eight titles, and a section's start is the sum of the rows before it.
constexpr int kPublishSectionRows[] = { 4, 2, 2 };

// The locale is fixed so that the weekday of a date comes out in Chinese, such as 星期二, whatever
// language the device is set to.
fnd::DateFormatter publishFormatter(std::string_view pattern)
{
    fnd::DateFormatter formatter(pattern);
    formatter.setLocale(fnd::Locale("zh_CN"));
    return formatter;
}

// Gives 0 when the header or the code is absent or null. The upload compares the result with 2000,
// so a malformed reply counts as a failure.
long long publishReplyCode(const fnd::Value& reply)
{
    const fnd::Value* header = fnd::member(reply, "mobileRespHeader");
    const fnd::Value* code = header ? fnd::member(*header, "respCode") : nullptr;
    return code && !code->is_null() ? fnd::intValue(*code) : 0;
}

} // namespace

std::shared_ptr<CareerTalkPublishViewController> CareerTalkPublishViewController::create()
{
    return std::make_shared<CareerTalkPublishViewController>();
}

// The position of a title is its value index, shared with `infoList_` and the section tables.
// Moving a title therefore means moving the matching index and checking the section layout too.
CareerTalkPublishViewController::CareerTalkPublishViewController()
    : titleList_ { "举办企业", "举办城市", "举办地点", "举办学校", "举办日期", "举办时间", "来源链接", "信息截图" }
    , infoList_(kValueCount)
{
}

// The panel may hang on the tab bar's or navigation controller's view, which outlives this screen
// and would go on holding it.
CareerTalkPublishViewController::~CareerTalkPublishViewController()
{
    if (pickerContainer_)
        pickerContainer_->removeFromSuperview();
}

// Used to register this screen as delegate and to make the weak pointers held by tap, upload and
// timer callbacks, so that a pending callback does not keep a closed screen alive.
std::shared_ptr<CareerTalkPublishViewController> CareerTalkPublishViewController::self()
{
    return std::static_pointer_cast<CareerTalkPublishViewController>(sharedBase());
}

// One fixed path, so a newly picked picture overwrites the previous one and there is a single file
// to clean up.
std::filesystem::path CareerTalkPublishViewController::GetTempPath() { return fnd::Sandbox::tmp() / kImageName; }

// Month and day carry no leading zero and the full weekday follows. The same text is shown in the
// row and later sent as the first part of `startTime`.
std::string CareerTalkPublishViewController::dateText(fnd::Date date)
{
    return publishFormatter("yyyy-M-d EEEE").stringFromDate(date);
}

std::string CareerTalkPublishViewController::timeText(fnd::Date date)
{
    return publishFormatter("HH:mm").stringFromDate(date);
}

// A single blank value is enough to fail. As the screenshot's slot holds its file path, a missing
// picture fails the check just like a missing text.
bool CareerTalkPublishViewController::allFilled(const std::vector<std::string>& values)
{
    for (const auto& value : values)
        if (fnd::isBlank(value))
            return false;
    return true;
}

void CareerTalkPublishViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("宣讲会信息发布"));
    initRightNavBtm();
    setRightNavBtmTitle("提交");

    const double width = publishScreenWidth();
    auto table = ui::TableView::create({ 0, 64, width, publishScreenHeight() - 64 }, ui::TableViewStyle::Grouped);
    table->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
    table->setTableFooterView(ui::View::create());
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
    view()->addSubview(table);
    setTable(table);
    view()->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));

    // Transparent and added after the table with the same frame, so while it is shown it catches
    // taps that would otherwise select a row, and closes the date panel instead. It starts hidden
    // to let the rows work.
    maskView_ = ui::View::create(table->frame());
    maskView_->setBackgroundColor(gfx::Color::clear());
    maskView_->setHidden(true);
    std::weak_ptr<CareerTalkPublishViewController> weakSelf = self();
    maskView_->addGestureRecognizer(ui::TapGestureRecognizer::create(weakSelf, [weakSelf](ui::GestureRecognizer&) {
        if (auto screen = weakSelf.lock())
            screen->hidePickerContainer();
    }));
    view()->addSubview(maskView_);

    initProgress();
    HUD()->setLabelText("");
}

void CareerTalkPublishViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

// The panel may lie on a view shared with other screens and would stay on top of the next one.
// Hiding it also gives back the swipe-back gesture. The check avoids scrolling the table to the
// top when no panel is up.
void CareerTalkPublishViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    if (panelUp_)
        hidePickerContainer();
}

void CareerTalkPublishViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // False when another screen merely covers the form, as the school or image picker does, so the
    // panel and the screenshot file survive such visits. The cleanup below runs when the form is
    // itself being removed.
    if (!isMovingFromParentViewController())
        return;
    if (pickerContainer_)
        pickerContainer_->removeFromSuperview();
    removeScreenshot();
}

void CareerTalkPublishViewController::removeScreenshot()
{
    fnd::FileManager::defaultManager().removeItem(GetTempPath());
}

// The table.

int CareerTalkPublishViewController::valueIndex(const ui::IndexPath& indexPath)
{
    // Guards the table lookup below; callers get -1, which matches no value. The row is not
    // checked.
    if (indexPath.section < 0 || indexPath.section > 2)
        return -1;
    // For example, section 1, row 1 gives 4 + 1 = 5, the time, and section 2, row 1 gives 6 + 1 =
    // 7, the screenshot.
    return kPublishSectionStart[indexPath.section] + indexPath.row;
}

int CareerTalkPublishViewController::numberOfSectionsInTableView(ui::TableView&) { return 3; }

int CareerTalkPublishViewController::tableViewNumberOfRowsInSection(ui::TableView&, int section)
{
    return section >= 0 && section <= 2 ? kPublishSectionRows[section] : 0;
}

double CareerTalkPublishViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    return valueIndex(indexPath) == kScreenshot ? kPublishScreenshotRowHeight : kPublishRowHeight;
}

double CareerTalkPublishViewController::tableViewHeightForHeaderInSection(ui::TableView&, int section)
{
    return section == 0 ? 23 : 5;
}

double CareerTalkPublishViewController::tableViewHeightForFooterInSection(ui::TableView&, int) { return 5; }

std::shared_ptr<ui::TableViewCell> CareerTalkPublishViewController::tableViewCellForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath)
{
    const int index = valueIndex(indexPath);
    const double width = publishScreenWidth();
    // Built anew on each request, without a reuse identifier, so no labels or picture from another
    // row can linger in it.
    auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, std::nullopt);
    cell->setFrame({ 0, 0, width, index == kScreenshot ? kPublishScreenshotRowHeight : kPublishRowHeight });
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    cell->setBackgroundColor(gfx::Color::white());
    auto& content = *cell->contentView();
    // Has to come before `titleList_` is indexed, since a negative index would turn into a huge
    // unsigned one.
    if (index < 0)
        return cell;
    // The offset centres the 20-point title in the taller screenshot row: 35 + 10 = 45, half of
    // 90.
    auto title = ui::Label::create({ 13, index == kScreenshot ? 35.0 : 12.0, 80, 20 });
    title->setText(titleList_[static_cast<std::size_t>(index)]);
    title->setFont(gfx::Font::helvetica(14));
    title->setTextColor(gfx::Color::fromRgb255(51, 51, 51));
    title->setBackgroundColor(gfx::Color::clear());
    content.addSubview(title);
    if (index == kScreenshot) {
        if (screenshotImage_ && !infoList_[kScreenshot].empty()) {
            // Fills the 90-point row as 15 + 60 + 15 and ends 30 points before the right edge,
            // leaving room for the disclosure arrow.
            auto picture = ui::ImageView::create(gfx::Rect { width - 90, 15, 60, 60 });
            picture->setImage(*screenshotImage_);
            picture->setContentMode(ui::ContentMode::ScaleAspectFit);
            content.addSubview(picture);
        }
        return cell;
    }
    // Starts where the title ends, at 13 + 80 = 93, and with a width of `width - 123` ends 30
    // points before the right edge, in line with the picture.
    auto value = ui::Label::create({ title->frame().maxX(), 12, width - 123, 20 });
    value->setText(infoList_[static_cast<std::size_t>(index)]);
    value->setFont(gfx::Font::helvetica(12));
    value->setTextColor(kPublishValueGrey);
    value->setTextAlignment(gfx::TextAlignment::Right);
    value->setBackgroundColor(gfx::Color::clear());
    content.addSubview(value);
    return cell;
}

void CareerTalkPublishViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                       const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, false);
    auto navigation = navigationController();
    switch (valueIndex(indexPath)) {
    case kEntName:
    case kAddress:
        // Company name and address share this input; the index passed along tells their answers
        // apart.
        openInput(valueIndex(indexPath), 25, 0);
        break;
    case kSourceLink:
        openInput(kSourceLink, 200, 1);
        break;
    case kCity: {
        auto picker = CityPageViewController::create();
        picker->setTouchdelegate(std::static_pointer_cast<selectCityDelegate>(self()));
        picker->setHidesBottomBarWhenPushed(true);
        if (navigation)
            navigation->pushViewController(picker, true);
        break;
    }
    case kSchool: {
        auto picker = SchoolSelectViewController::create();
        // Before the first choice no region is ticked.
        picker->setAreaWith(selectUniversity_);
        picker->setSchoolDelegate(std::static_pointer_cast<selectSchoolDelegate>(self()));
        picker->setHidesBottomBarWhenPushed(true);
        if (navigation)
            navigation->pushViewController(picker, true);
        break;
    }
    case kDate:
    case kTime:
        showPickerContainer(valueIndex(indexPath) == kDate);
        break;
    case kScreenshot:
        sheet_ = ui::ActionSheet::create("", std::static_pointer_cast<ui::ActionSheetDelegate>(self()),
                                         std::string("取消"), std::nullopt, { "拍照", "从相册选择" });
        sheet_->showInView(view());
        break;
    default:
        break;
    }
}

// The index is handed to the input so that `getInputTextWithIndex` can tell which value to fill,
// and the current text is handed over so that an edit starts from it. The input is presented
// modally inside a navigation controller of its own.
void CareerTalkPublishViewController::openInput(int index, long length, long inputType)
{
    auto input = CommonInputViewController::initWithTitle(titleList_[static_cast<std::size_t>(index)]);
    input->setDelegate(std::static_pointer_cast<CommonInputDelegate>(self()));
    input->setItemIndex(index);
    input->setInputTextLength(length);
    input->setInputText(infoList_[static_cast<std::size_t>(index)]);
    input->setInputType(inputType);
    presentViewController(ui::NavigationController::create(input), true);
}

// Answers of the inputs and pickers.

void CareerTalkPublishViewController::getInputTextWithIndex(const std::string& text, long index)
{
    // Accepts the three values that are typed in. This also keeps an unexpected index from writing
    // outside `infoList_` or over a value owned by a picker.
    if (index != kEntName && index != kAddress && index != kSourceLink)
        return;
    infoList_[static_cast<std::size_t>(index)] = text;
    table()->reloadData();
}

void CareerTalkPublishViewController::setSelectCityWithNar(const fnd::Value& city)
{
    // The name is for display and the code is for the request, so the two are replaced together. A
    // missing or null name becomes an empty string, which makes the row blank and holds back
    // submission.
    const fnd::Value* name = fnd::member(city, "cityName");
    const fnd::Value* code = fnd::member(city, "cityCode");
    infoList_[kCity] = name && !name->is_null() ? fnd::stringValue(*name) : std::string();
    cityCode_ = code && !code->is_null() ? fnd::stringValue(*code) : std::string();
    table()->reloadData();
}

void CareerTalkPublishViewController::setselectSchool(const fnd::Value& record)
{
    // Turns an absent or null entry into an empty string, so a new choice never leaves part of the
    // previous school behind.
    auto text = [&record](std::string_view key) {
        const fnd::Value* value = fnd::member(record, key);
        return value && !value->is_null() ? fnd::stringValue(*value) : std::string();
    };
    infoList_[kSchool] = text("universityName");
    universityId_ = text("universityId");
    // Holds the region code of the chosen school, not the school itself; it is passed back to the
    // picker the next time it opens.
    selectUniversity_ = text("regionCode");
    table()->reloadData();
}

// The screenshot.

void CareerTalkPublishViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex)
{
    // Button 0 is the camera and button 1 the photo library, in the order the titles were given to
    // the sheet.
    if (buttonIndex == sheet.cancelButtonIndex() || (buttonIndex != 0 && buttonIndex != 1))
        return;
    const auto source = buttonIndex == 0 ? ui::ImagePickerSourceType::Camera : ui::ImagePickerSourceType::PhotoLibrary;
    // A device without the requested source, for example one with no camera, leaves the form
    // unchanged.
    if (!ui::ImagePickerController::isSourceTypeAvailable(source))
        return;
    auto picker = ui::ImagePickerController::create();
    picker->setSourceType(source);
    picker->setAllowsEditing(true);
    picker->setPickerDelegate(std::static_pointer_cast<ui::ImagePickerControllerDelegate>(self()));
    presentViewController(picker, true);
}

void CareerTalkPublishViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    ui::ImagePickerController& picker, const ui::PickedMedia& media)
{
    std::optional<gfx::Image> image;
    // Prefers the version cropped by the user, which exists because editing is allowed, and falls
    // back to the original. Other media leave `image` empty, so nothing is stored.
    if (media.mediaType == ui::ImagePickerController::mediaTypeImage)
        image = media.editedImage ? media.editedImage : media.originalImage;
    std::optional<fnd::Bytes> jpeg = image ? image->jpegData(0.8) : std::nullopt;
    // Dropping the bytes after a failed write makes the completion below return early, so the form
    // keeps its earlier picture instead of pointing at a file that was not written.
    if (jpeg && !fnd::FileManager::defaultManager().writeAtomically(GetTempPath(), *jpeg))
        jpeg.reset();
    std::weak_ptr<CareerTalkPublishViewController> weakSelf = self();
    // The picker is dismissed even when no usable picture came out of it. The form is updated in
    // the completion, from copies, once the picker has gone.
    picker.dismissViewController(true, [weakSelf, image, jpeg] {
        auto screen = weakSelf.lock();
        if (!screen || !jpeg)
            return;
        // These three change together: the bytes are what gets uploaded, the image is what the row
        // draws, and the path marks the value as filled for `allFilled`.
        screen->screenshot_ = jpeg;
        screen->screenshotImage_ = image;
        screen->infoList_[kScreenshot] = GetTempPath().string();
        screen->table()->reloadData();
    });
}

// The date panel.

void CareerTalkPublishViewController::buildPickerContainer()
{
    const double width = publishScreenWidth();
    // Placed just below the bottom edge of the screen, so the first showing slides it up like
    // later ones.
    pickerContainer_ = ui::View::create({ 0, publishScreenHeight(), width, kPanelHeight });
    pickerContainer_->setBackgroundColor(gfx::Color::white());

    auto toolbar = ui::View::create({ 0, 0, width, kPublishToolbarHeight });
    toolbar->setBackgroundColor(gfx::Color::fromRgb255(242, 242, 242));
    pickerContainer_->addSubview(toolbar);
    std::weak_ptr<CareerTalkPublishViewController> weakSelf = self();
    // Captures by reference are fine for this helper because it runs only while the panel is being
    // built. The tap handler outlives that call, so it takes its own copies of the weak pointer
    // and the flag.
    auto barButton = [&](gfx::Rect frame, const char* title, bool done) {
        auto button = ui::Button::create(ui::ButtonType::Custom, frame);
        button->setTitle(std::string(title));
        button->setTitleColor(kPublishTint);
        button->titleLabel()->setFont(done ? gfx::Font::helveticaBold(16) : gfx::Font::helvetica(16));
        button->addTarget(weakSelf, [weakSelf, done](ui::Control&) {
            if (auto screen = weakSelf.lock())
                done ? screen->pickerDidDone() : screen->pickerDidCancel();
        }, ui::ControlEvent::TouchUpInside);
        toolbar->addSubview(button);
    };
    barButton({ 5, 0, 60, kPublishToolbarHeight }, "取消", false);
    barButton({ width - 65, 0, 60, kPublishToolbarHeight }, "确定", true);

    datePicker_ = ui::DatePicker::create({ 0, kPublishToolbarHeight, width, 216 });
    datePicker_->setBackgroundColor(gfx::Color::white());
    datePicker_->setMinimumDate(fnd::Date::now());
    pickerContainer_->addSubview(datePicker_);

    // Over the tab bar: the panel hangs on the tab frame's view where there is one.
    std::shared_ptr<ui::View> host;
    if (auto tabs = tabBarController())
        host = tabs->view();
    else if (auto navigation = navigationController())
        host = navigation->view();
    else
        host = view();
    // The panel is now owned by the host as well as by this screen, which is why it has to be
    // taken out explicitly when the screen goes.
    host->addSubview(pickerContainer_);
}

// Off while the panel is up, so a drag from the screen edge cannot pop the form beneath it. Does
// nothing without a navigation controller or gesture.
void CareerTalkPublishViewController::setSwipeBack(bool enabled)
{
    if (auto navigation = navigationController())
        if (const auto& gesture = navigation->interactivePopGestureRecognizer())
            gesture->setEnabled(enabled);
}

void CareerTalkPublishViewController::showPickerContainer(bool dateMode)
{
    // Built on first use and then shared by the date and time rows, which differ only in the
    // picker's mode.
    if (!pickerContainer_)
        buildPickerContainer();
    // Remembered because `pickerDidDone` has to know which of the two values the picked moment
    // belongs to.
    isDateMode_ = dateMode;
    datePicker_->setDatePickerMode(dateMode ? ui::DatePickerMode::Date : ui::DatePickerMode::Time);
    // The host may have gained other views since the panel was added, and these would cover it.
    pickerContainer_->superview()->bringSubviewToFront(pickerContainer_.get());
    maskView_->setHidden(false);
    panelUp_ = true;
    setSwipeBack(false);
    auto container = pickerContainer_;
    auto table = this->table();
    const double top = publishScreenHeight() - kPanelHeight;
    // Scrolls the tapped row to the same height in both cases. The date row starts at 23 + 4 × 45
    // + 5 + 5 = 213 in the table and the time row one row lower, at 258; 213 - 35 and 258 - 80
    // both give 178. A change to the row, header or footer heights needs new offsets.
    const double offset = dateMode ? 35 : 80;
    // The animation holds the panel and the table themselves, not the screen, so it does not
    // depend on the screen's lifetime.
    ui::View::animate(kPublishAnimation, [container, table, top, offset] {
        auto frame = container->frame();
        container->setFrame({ frame.x(), top, frame.width(), frame.height() });
        table->setContentOffset({ 0, offset });
    });
}

void CareerTalkPublishViewController::hidePickerContainer()
{
    // Undoes what `showPickerContainer` set, in one place for cancel, confirm, a tap on the mask
    // and leaving the screen. The state is reset before the check for a panel, so it also holds if
    // none was ever built.
    maskView_->setHidden(true);
    panelUp_ = false;
    setSwipeBack(true);
    if (!pickerContainer_)
        return;
    auto container = pickerContainer_;
    auto table = this->table();
    const double bottom = publishScreenHeight();
    ui::View::animate(kPublishAnimation, [container, table, bottom] {
        auto frame = container->frame();
        container->setFrame({ frame.x(), bottom, frame.width(), frame.height() });
        table->setContentOffset({ 0, 0 });
    });
}

void CareerTalkPublishViewController::pickerDidCancel() { hidePickerContainer(); }

void CareerTalkPublishViewController::pickerDidDone()
{
    hidePickerContainer();
    // Still readable after hiding, because the panel is moved off screen and not destroyed. Only
    // the part matching the mode is used: a time choice leaves the date value as it was.
    const auto chosen = datePicker_->date();
    if (isDateMode_)
        infoList_[kDate] = dateText(chosen);
    else
        infoList_[kTime] = timeText(chosen);
    table()->reloadData();
}

// Sending.

void CareerTalkPublishViewController::rightNavItemClicked()
{
    if (sending_)
        return;
    if (!allFilled(infoList_)) {
        // Cleared so that the timer behind the message finds no reason to leave the form.
        isPop_ = false;
        showProgressHUD(kEmptyText);
        return;
    }
    const auto userId = UserDataManager::sharedUserDataManager()->getUserId();
    // `publishCampusTalk` dereferences `screenshot_` without a check, so it must hold bytes before
    // the call. Without a signed-in user or a picture, nothing is sent and no message appears.
    if (!userId || userId->empty() || !screenshot_)
        return;
    startLoadingAnimation();
    publishCampusTalk();
}

void CareerTalkPublishViewController::publishCampusTalk()
{
    const auto userId = UserDataManager::sharedUserDataManager()->getUserId().value_or("");
    // City and school go out as codes, not as the names shown in the rows. `startTime` joins both
    // displayed texts with a space, so it contains the weekday as well: date, 星期二, 14:05.
    const fnd::Value fields {
        { "userId", userId },
        { "entName", infoList_[kEntName] },
        { "cityCode", cityCode_ },
        { "address", infoList_[kAddress] },
        { "universityId", universityId_ },
        { "startTime", infoList_[kDate] + " " + infoList_[kTime] },
        { "sourceLink", infoList_[kSourceLink] },
        { "req_platform", "iOS" },
    };
    // Set before the request starts and reset in `ended`, together with the button, so both the
    // flag and the disabled button cover the whole exchange.
    sending_ = true;
    rightNavItem()->setEnabled(false);
    auto client = Common::newOperationManager();
    client->setRequestSerializer(net::RequestSerializer::plain());
    // Follows the change of serializer because the timeout belongs to the serializer; set earlier,
    // it would be lost with the replaced one.
    client->requestSerializer().setTimeoutInterval(kUploadTimeOutSeconds);
    std::weak_ptr<CareerTalkPublishViewController> weakSelf = self();
    // Shared by the reply and the error path. The file is removed before the screen is looked up,
    // so the cleanup happens even if the form has been closed meanwhile.
    auto ended = [weakSelf](bool succeeded) {
        // The screenshot file goes with the upload; a form that stays keeps the picture to send again.
        fnd::FileManager::defaultManager().removeItem(GetTempPath());
        auto screen = weakSelf.lock();
        if (!screen)
            return;
        screen->sending_ = false;
        screen->rightNavItem()->setEnabled(true);
        screen->endLoadingAnimation();
        // Writes the file back from the bytes in memory, so the path still kept in the
        // screenshot's slot points at a real file while the user decides whether to retry.
        if (!succeeded && screen->screenshot_)
            fnd::FileManager::defaultManager().writeAtomically(GetTempPath(), *screen->screenshot_);
        // Has to be settled before the timer started by `showProgressHUD` fires, since that is
        // what it reads to decide on leaving.
        screen->isPop_ = succeeded;
        screen->showProgressHUD(succeeded ? kSuccessText : kFailureText);
    };
    // The form data takes its own copy of the bytes, so neither a new picture nor the closing of
    // the screen affects an upload under way. Any code other than 2000 is reported exactly like a
    // transport error.
    client->post(
        kPath, fields,
        [file = *screenshot_](net::FormData& form) { form.addFileData("files", file, kImageName, "image/jpeg"); },
        [ended](const fnd::Value& reply) { ended(publishReplyCode(reply) == 2000); },
        [ended](const net::Error&) { ended(false); });
}

void CareerTalkPublishViewController::showProgressHUD(const std::string& text)
{
    // A message still on screen is taken down first, so quick repeated taps do not stack labels.
    if (progressHUD_)
        progressHUD_->removeFromSuperview();
    progressHUD_ = ui::ProgressHUD::create(view());
    progressHUD_->setMode(ui::ProgressHUDMode::Text);
    progressHUD_->setLabelText(text);
    progressHUD_->setRemoveFromSuperViewOnHide(true);
    view()->addSubview(progressHUD_);
    std::weak_ptr<CareerTalkPublishViewController> weakSelf = self();
    // `isPop_` is read when the timer fires, not when the message is shown. The screen pops only
    // if it is still on top, so a user who has already moved on does not lose a different screen.
    fnd::RunLoop::main().performAfter(kPublishMessageSeconds, weakSelf, [weakSelf] {
        auto screen = weakSelf.lock();
        if (!screen || !screen->isPop_)
            return;
        if (auto navigation = screen->navigationController())
            if (navigation->topViewController() == screen)
                navigation->popViewController(true);
    });
    progressHUD_->show(true);
    progressHUD_->hide(true, kPublishMessageSeconds);
}
