#include "resume/AwardViewController.h"

#include "core/Common.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/TableView.h"
#include "resume/ResumeFormCell.h"
#include "service/ResumeRequest.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kAwardRowHeight = 44;
constexpr const char* kAwardDefaultDate = "2014-06-01";
// The date panel's place below the screen.
const gfx::Rect kAwardPanelHidden { 0, 960, 320, 140 };

void awardAlert(const std::string& message)
{
    ui::AlertView::create("提示", message, {}, std::string("确定"))->show();
}

} // namespace

std::shared_ptr<AwardViewController> AwardViewController::create()
{
    auto editor = std::make_shared<AwardViewController>();
    editor->loadData();
    editor->initNavBar();
    editor->isPicModify_ = false;
    return editor;
}

std::shared_ptr<AwardViewController> AwardViewController::self()
{
    return std::static_pointer_cast<AwardViewController>(sharedBase());
}

void AwardViewController::initNavBar()
{
    setTitle(std::string("奖项"));
    ResumeEntryEditor::initNavBar();
}

std::filesystem::path AwardViewController::GetTempPath()
{
    return fnd::Sandbox::tmp() / kWorkingPictureName;
}

void AwardViewController::loadData()
{
    name_.clear();
    pic_.reset();
    startTime_ = kAwardDefaultDate;
    viewScope_ = "1";
    actionType_ = "add";
    type_ = "5";
    if (practiceId_) {
        actionType_ = "modify";
        name_ = member(practiceItem_, "name");
        startTime_ = member(practiceItem_, "startTime");
        viewScope_ = member(practiceItem_, "viewScope");
        const fnd::Value stored = Common::objectFromUserDefaults(ResumeRequest::practicePictureKey(*practiceId_));
        if (fnd::isData(stored))
            pic_ = fnd::dataBytes(stored);
    }
    // The working picture is the entry's own; a new entry has none until one is picked.
    Common::setObjectToUserDefaultsWithKey(pic_ ? fnd::makeData(*pic_) : fnd::Value(), kWorkingPictureName);
    if (practiceId_) {
        auto& files = fnd::FileManager::defaultManager();
        if (pic_)
            files.writeAtomically(GetTempPath(), *pic_);
        else
            files.removeItem(GetTempPath());
    }
    isTouchTableView_ = true;
    awardList_ = fnd::Value::array();
    awardList_.push_back({ { "title", "获奖名称" }, { "value", name_ } });
    awardList_.push_back({ { "title", "上传照片" }, { "value", "" } });
    awardList_.push_back({ { "title", "获得时间" }, { "value", Common::readResumeDate(startTime_).value_or("") } });
    awardList_.push_back({ { "title", "权限" }, { "value", visibilityTitle(viewScope_) } });
    reloadRows();
}

void AwardViewController::viewDidLoad()
{
    ResumeEntryEditor::viewDidLoad();
    mydatePicker_ = MyDatePicker::initWithFrame(kAwardPanelHidden);
    mydatePicker_->setTouchdelegate(std::static_pointer_cast<MyDatePickerDelegate>(self()));
    view()->addSubview(mydatePicker_);
}

void AwardViewController::showValue(Row row, const std::string& value)
{
    awardList_[static_cast<std::size_t>(row)]["value"] = value;
    reloadRows();
}

int AwardViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(awardList_.size());
}

double AwardViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return kAwardRowHeight;
}

std::shared_ptr<ui::TableViewCell> AwardViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
    const ui::IndexPath& indexPath)
{
    auto cell = formCell(tableView);
    const fnd::Value& row = awardList_.at(static_cast<std::size_t>(indexPath.row));
    cell->fill(member(row, "title"), member(row, "value"),
        ResumeFormCell::Layout { .valueY = 12, .valueMaxHeight = 300, .valueLines = 0 });
    if (indexPath.row == PictureRow)
        cell->showThumbnail(pic_ ? getImageWithName() : std::nullopt);
    return cell;
}

std::optional<gfx::Image> AwardViewController::getImageWithName() const
{
    if (!isPicModify_)
        return pic_ ? gfx::Image::decode(*pic_) : std::nullopt;
    const fnd::Value working = Common::objectFromUserDefaults(kWorkingPictureName);
    return fnd::isData(working) ? gfx::Image::decode(fnd::dataBytes(working)) : std::nullopt;
}

void AwardViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (!isTouchTableView_)
        return;
    switch (indexPath.row) {
    case NameRow: {
        auto input = InputViewController::create();
        input->setTouchdelegate(self());
        input->setIndex(NameRow);
        input->setInputFieldWithString(member(awardList_[0], "value"));
        input->initNavBarWithTitle("获奖名称");
        pushPicker(input);
        break;
    }
    case PictureRow:
        myActionSheet_ = ui::ActionSheet::create("", std::weak_ptr<ui::ActionSheetDelegate>(self()),
            std::string("取消"), std::nullopt, { "拍照", "从相册选择" });
        myActionSheet_->showInView(view());
        break;
    case DateRow:
        isTouchTableView_ = false;
        if (mydatePicker_)
            mydatePicker_->setCurDateWith(panelSeconds());
        inView();
        break;
    case VisibilityRow:
        pushVisibilityPicker(std::static_pointer_cast<selectAuthorityDelegate>(self()), viewScope_);
        break;
    default:
        break;
    }
}

void AwardViewController::setInputIndex(const std::string& text, long index)
{
    if (index != NameRow)
        return;
    name_ = text;
    showValue(NameRow, text);
}

void AwardViewController::setSelectAuthorityIndex(const std::string& title, int index)
{
    viewScope_ = std::to_string(index);
    showValue(VisibilityRow, title);
}

// The date panel.

std::int64_t AwardViewController::panelSeconds() const
{
    for (const char* pattern : { "yyyy-MM-dd", "yyyy-MM" }) {
        if (auto date = fnd::DateFormatter(pattern).dateFromString(startTime_))
            return static_cast<std::int64_t>(date->secondsSince1970);
    }
    const auto fallback = fnd::DateFormatter("yyyy-MM-dd").dateFromString(kAwardDefaultDate);
    return fallback ? static_cast<std::int64_t>(fallback->secondsSince1970) : 0;
}

void AwardViewController::inView()
{
    if (mydatePicker_)
        mydatePicker_->slideIn(0.3);
}

void AwardViewController::popView()
{
    if (!mydatePicker_)
        return;
    std::weak_ptr<AwardViewController> weakSelf = self();
    mydatePicker_->slideOut(0.3, [weakSelf] {
        if (auto screen = weakSelf.lock())
            screen->animationFinished();
    });
}

void AwardViewController::animationFinished()
{
    isTouchTableView_ = true;
}

void AwardViewController::datePickerCancel()
{
    popView();
}

void AwardViewController::datePickerConfirm()
{
    popView();
    if (!mydatePicker_)
        return;
    startTime_ = fnd::DateFormatter("yyyy-MM").stringFromDate(mydatePicker_->selectData());
    showValue(DateRow, startTime_);
}

// The picture.

void AwardViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex)
{
    if (buttonIndex == sheet.cancelButtonIndex())
        return;
    const std::string title = sheet.buttonTitleAtIndex(buttonIndex);
    if (title == "拍照")
        takePhoto();
    else if (title == "从相册选择")
        LocalPhoto();
}

void AwardViewController::takePhoto()
{
    if (ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera))
        openPicker(static_cast<int>(ui::ImagePickerSourceType::Camera));
}

void AwardViewController::LocalPhoto()
{
    openPicker(static_cast<int>(ui::ImagePickerSourceType::PhotoLibrary));
}

void AwardViewController::openPicker(int source)
{
    auto picker = ui::ImagePickerController::create();
    picker->setSourceType(static_cast<ui::ImagePickerSourceType>(source));
    picker->setAllowsEditing(true);
    picker->setPickerDelegate(std::weak_ptr<ui::ImagePickerControllerDelegate>(self()));
    presentViewController(picker, true);
}

gfx::Image AwardViewController::fittedPicture(const gfx::Image& picture, gfx::Size bounds)
{
    const gfx::Size size = picture.size();
    if (bounds.isEmpty() || size.isEmpty() || (size.width <= bounds.width && size.height <= bounds.height))
        return picture;
    const double factor = std::min(bounds.width / size.width, bounds.height / size.height);
    const gfx::Size fitted { std::max(1.0, std::round(size.width * factor)), std::max(1.0, std::round(size.height * factor)) };
    return picture.stretched(fitted, 1);
}

void AwardViewController::imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
    const ui::PickedMedia& media)
{
    // The cropped square would cut the certificate: the picture is taken as it was shot.
    std::optional<fnd::Bytes> bytes;
    if (media.mediaType == ui::ImagePickerController::mediaTypeImage && media.originalImage) {
        const gfx::Image fitted = fittedPicture(*media.originalImage, view()->bounds().size);
        bytes = fitted.pngData();
        if (!bytes)
            bytes = fitted.jpegData(1.0);
    }
    if (bytes) {
        isPicModify_ = true;
        Common::setObjectToUserDefaultsWithKey(fnd::makeData(*bytes), kWorkingPictureName);
        fnd::FileManager::defaultManager().writeAtomically(GetTempPath(), *bytes);
        pic_ = std::move(bytes);
    }
    picker.dismissViewController(true);
    reloadRows();
}

void AwardViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker)
{
    picker.dismissViewController(true);
}

// Saving.

fnd::Value AwardViewController::saveEntry() const
{
    return { { "userId", userIdText() },    { "actionType", actionType_ }, { "practiceId", practiceId_.value_or("") },
             { "type", type_ },             { "name", name_ },             { "startTime", startTime_ },
             { "viewScope", viewScope_ },   { "file", GetTempPath().string() } };
}

void AwardViewController::saveEvent()
{
    if (saving())
        return;
    if (name_.empty()) {
        awardAlert("获奖名称不能为空");
        return;
    }
    // Without its picture the service would keep an award that shows nothing.
    if (!isPicModify_ || !fnd::FileManager::defaultManager().fileExists(GetTempPath())) {
        awardAlert("请上传证书照片");
        return;
    }
    const fnd::Value entry = saveEntry();
    const long long userId = fnd::intValue(entry["userId"]);
    startSave([entry] { return ResumeRequest::editSchoolPractice(entry); },
        [userId] { return ResumeRequest::getSchoolPracticeListWithType(userId, 0); }, kCacheKey);
}

void AwardViewController::savedAndShown()
{
    popDown(practiceId_ ? 1 : 2);
}
