/*
 * Edits one picture entry as a four-row form, from loading to upload. loadData() fills the fields
 * from the stored entry or the defaults and sets up the pending picture; a tapped row then opens
 * an input screen, a sheet, the date panel or the visibility picker, and each answer comes back
 * through a delegate method that updates a field and then its row. The fields are what gets saved,
 * while the rows hold only display text. The pending picture lives under one name in both the
 * defaults and tmp, and the two copies are written and removed together. saveEvent() checks the
 * form, copies what it needs and hands the upload to the base class.
 */
#include "resume/PracticePictureEditor.h"

#include "core/Common.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/DispatchQueue.h"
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
#include <utility>

namespace {

constexpr double kPictureEntryRowHeight = 44;
// Also the panel's fallback, which reads it as "yyyy-MM-dd", so it must stay in that form.
constexpr const char* kPictureEntryDefaultDate = "2014-06-01";
// The date panel's place below the screen.
const gfx::Rect kPictureEntryPanelHidden { 0, 960, 320, 140 };

void pictureEntryAlert(const std::string& message)
{
    ui::AlertView::create("提示", message, {}, std::string("确定"))->show();
}

// Dates are the service's, not the person's: the same digits whatever the device's language.
fnd::DateFormatter pictureEntryFormatter(const char* pattern)
{
    fnd::DateFormatter formatter(pattern);
    formatter.setLocale(fnd::Locale("en_US_POSIX"));
    return formatter;
}

// A stored date in any form the date reader takes, written by `format` on its first day
// (January for a bare year); "" for one it cannot read.
std::string pictureEntryDay(const std::string& stored, const char* format)
{
    // The reader decides first: a text it refuses gives "" even if a pattern below would match it.
    const auto read = Common::readResumeDate(stored);
    if (!read)
        return {};
    // The reader keeps the month only: a stored day is read again whole.
    const std::pair<const char*, const std::string*> sources[] = { { "yyyy-MM-dd", &stored },
        { "yyyy年MM月", &*read }, { "yyyy年", &*read } };
    // The first pattern that matches wins. Written as "yyyy-MM-dd", a stored "2014-06-15" matches
    // the first and keeps its day, while a bare year the reader gives as "2014年" falls through to
    // the last and becomes "2014-01-01".
    for (const auto& [pattern, text] : sources) {
        if (auto date = pictureEntryFormatter(pattern).dateFromString(*text))
            return pictureEntryFormatter(format).stringFromDate(*date);
    }
    return {};
}

} // namespace

PracticePictureEditor::PracticePictureEditor(Kind kind) : kind_(kind) { }

std::shared_ptr<PracticePictureEditor> PracticePictureEditor::self()
{
    // Works only once a shared pointer owns the editor, so it must not be called from the
    // constructor.
    return std::static_pointer_cast<PracticePictureEditor>(sharedBase());
}

void PracticePictureEditor::initNavBar()
{
    setTitle(std::string(kind_.title));
    ResumeEntryEditor::initNavBar();
}

// The name belongs to the kind and not to the entry, so one kind has a single pending picture at a
// time and a later one replaces it.
std::filesystem::path PracticePictureEditor::pendingPath() const
{
    return fnd::Sandbox::tmp() / kind_.pendingName;
}

void PracticePictureEditor::removePending(const std::string& name)
{
    // Static and given the name, so that a finished save can call it after the editor is gone.
    Common::removeAnyFromUserDefaults(name);
    fnd::FileManager::defaultManager().removeItem(fnd::Sandbox::tmp() / name);
}

void PracticePictureEditor::loadData()
{
    // The fields go back to their add-mode values first, so nothing from an earlier load remains.
    // isPicModify_ is not touched: the opener sets it before this call.
    name_.clear();
    pic_.reset();
    startTime_ = kPictureEntryDefaultDate;
    viewScope_ = "1";
    actionType_ = "add";
    // The id alone selects modify mode; an item set without an id is ignored and the form stays in
    // add mode.
    if (practiceId_) {
        actionType_ = "modify";
        name_ = member(practiceItem_, "name");
        startTime_ = member(practiceItem_, "startTime");
        // A date that cannot be read leaves startTime_ empty, and the panel then opens on the
        // default day.
        if (kind_.rewritesStoredDate)
            startTime_ = pictureEntryDay(startTime_, kind_.dateFormat);
        // A number or a text; its integer value counts.
        viewScope_ = std::to_string(fnd::intValue(fnd::Value(member(practiceItem_, "viewScope"))));
        // The entry's cached picture has its own key, made from its id. Anything there that is not
        // data counts as no picture.
        const fnd::Value stored = Common::objectFromUserDefaults(ResumeRequest::practicePictureKey(*practiceId_));
        if (fnd::isData(stored))
            pic_ = fnd::dataBytes(stored);
    }
    // The pending picture is the entry's own: none for a new entry, nor for one without a
    // cached picture, so no other entry's picture can be sent.
    if (pic_) {
        Common::setObjectToUserDefaultsWithKey(fnd::makeData(*pic_), kind_.pendingName);
        fnd::FileManager::defaultManager().writeAtomically(pendingPath(), *pic_);
    } else {
        removePending(kind_.pendingName);
    }
    isTouchTableView_ = true;
    // The rows are added in the order of the Row enum, because showValue() and the table methods
    // index this array by it: the date is added third and is DateRow, 2.
    infoList_ = fnd::Value::array();
    infoList_.push_back({ { "title", kind_.nameTitle }, { "value", name_ } });
    infoList_.push_back({ { "title", "上传照片" }, { "value", "" } });
    infoList_.push_back({ { "title", "获得时间" }, { "value", shownDate() } });
    infoList_.push_back({ { "title", "权限" }, { "value", visibilityTitle(viewScope_) } });
    reloadRows();
}

std::string PracticePictureEditor::shownDate() const
{
    // A date the reader refuses shows as an empty value, while startTime_ still holds the text as
    // it was.
    return Common::readResumeDate(startTime_).value_or("");
}

void PracticePictureEditor::viewDidLoad()
{
    ResumeEntryEditor::viewDidLoad();
    // The panel exists only from here on, though loadData() does not need it, which is why the
    // methods that use it test the pointer first.
    mydatePicker_ = MyDatePicker::initWithFrame(kPictureEntryPanelHidden);
    mydatePicker_->setTouchdelegate(std::static_pointer_cast<MyDatePickerDelegate>(self()));
    view()->addSubview(mydatePicker_);
}

// This also runs when a pushed screen or the image picker covers the editor. It is not leaving its
// parent then, so the pending picture has to survive.
void PracticePictureEditor::viewDidDisappear(bool animated)
{
    ResumeEntryEditor::viewDidDisappear(animated);
    // Left by back: the picture picked here is nobody's now. A save still running removes it
    // when it succeeds.
    if (isMovingFromParentViewController() && !saving())
        removePending(kind_.pendingName);
}

void PracticePictureEditor::showValue(Row row, const std::string& value)
{
    // Changes the displayed text only; callers set the matching field themselves. It needs the
    // rows that loadData() builds.
    infoList_[static_cast<std::size_t>(row)]["value"] = value;
    reloadRows();
}

int PracticePictureEditor::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    // Zero until loadData() has run, then four.
    return static_cast<int>(infoList_.size());
}

double PracticePictureEditor::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return kPictureEntryRowHeight;
}

std::shared_ptr<ui::TableViewCell> PracticePictureEditor::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
    const ui::IndexPath& indexPath)
{
    auto cell = formCell(tableView);
    const fnd::Value& row = infoList_.at(static_cast<std::size_t>(indexPath.row));
    cell->fill(member(row, "title"), member(row, "value"),
        ResumeFormCell::Layout { .valueY = 12, .valueMaxHeight = 300, .valueLines = 0 });
    if (indexPath.row == PictureRow)
        cell->showThumbnail(pic_ ? getImageWithName() : std::nullopt);
    return cell;
}

std::optional<gfx::Image> PracticePictureEditor::getImageWithName() const
{
    // Without the flag the picture comes from the bytes in memory; with it, from the pending entry
    // in the defaults, which loadData() or a new pick has written. The bytes are decoded again on
    // each call.
    if (!isPicModify_)
        return pic_ ? gfx::Image::decode(*pic_) : std::nullopt;
    const fnd::Value pending = Common::objectFromUserDefaults(kind_.pendingName);
    return fnd::isData(pending) ? gfx::Image::decode(fnd::dataBytes(pending)) : std::nullopt;
}

void PracticePictureEditor::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    // Done before the lock is tested, so a tap that is ignored leaves no row highlighted.
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (!isTouchTableView_)
        return;
    switch (indexPath.row) {
    case NameRow: {
        auto input = InputViewController::create();
        input->setTouchdelegate(self());
        // The index comes back with the text in setInputIndex(), which uses it to recognise the
        // answer.
        input->setIndex(NameRow);
        input->setInputFieldWithString(name_);
        input->initNavBarWithTitle(kind_.nameTitle);
        pushPicker(input);
        break;
    }
    case PictureRow:
        // The handler tells the buttons apart by these titles, so a changed text must be changed
        // there too.
        myActionSheet_ = ui::ActionSheet::create("", std::weak_ptr<ui::ActionSheetDelegate>(self()),
            std::string("取消"), std::nullopt, { "拍照", "从相册选择" });
        myActionSheet_->showInView(view());
        break;
    case DateRow:
        // Locks the rows while the panel is up, so no second screen opens over it.
        // animationFinished() unlocks them once the panel has slid out.
        isTouchTableView_ = false;
        // The date is set before the slide, so the panel comes into view already showing it.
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

void PracticePictureEditor::setInputIndex(const std::string& text, long index)
{
    if (index != NameRow)
        return;
    name_ = text;
    showValue(NameRow, text);
}

void PracticePictureEditor::setSelectAuthorityIndex(const std::string& title, int index)
{
    // The chosen index is itself the value sent: index 1 is kept as "1", the value a new entry
    // starts with.
    viewScope_ = std::to_string(index);
    showValue(VisibilityRow, title);
}

// The date panel.

std::int64_t PracticePictureEditor::panelSeconds() const
{
    // Every form a stored date may take, so the panel opens on the entry's own month.
    for (const char* pattern : { "yyyy-MM-dd", "yyyy-MM", "yyyy年MM月", "yyyy年" }) {
        // The full-day pattern is tried first so that a stored day is kept. "2014年06月" matches
        // neither dashed pattern and is read by the third as the first of June 2014.
        if (auto date = pictureEntryFormatter(pattern).dateFromString(startTime_))
            return static_cast<std::int64_t>(date->secondsSince1970);
    }
    const auto fallback = pictureEntryFormatter("yyyy-MM-dd").dateFromString(kPictureEntryDefaultDate);
    return fallback ? static_cast<std::int64_t>(fallback->secondsSince1970) : 0;
}

void PracticePictureEditor::inView()
{
    if (mydatePicker_)
        mydatePicker_->slideIn(kind_.panelSeconds);
}

void PracticePictureEditor::popView()
{
    if (!mydatePicker_)
        return;
    // The slide may end after the editor has been closed. A weak pointer keeps the callback from
    // holding the editor alive and makes it do nothing once the editor is gone.
    std::weak_ptr<PracticePictureEditor> weakSelf = self();
    mydatePicker_->slideOut(kind_.panelSeconds, [weakSelf] {
        if (auto screen = weakSelf.lock())
            screen->animationFinished();
    });
}

void PracticePictureEditor::animationFinished()
{
    isTouchTableView_ = true;
}

void PracticePictureEditor::datePickerCancel()
{
    popView();
}

void PracticePictureEditor::datePickerConfirm()
{
    // The panel starts to leave before its date is read, and the rows stay locked until the slide
    // has ended although startTime_ changes at once.
    popView();
    if (!mydatePicker_)
        return;
    // The kind's format decides how much of the date is kept: with "yyyy-MM", 15 June 2014 becomes
    // "2014-06" and the day is lost.
    startTime_ = pictureEntryFormatter(kind_.dateFormat).stringFromDate(mydatePicker_->selectData());
    showValue(DateRow, kind_.showsChosenDateAsKept ? startTime_ : shownDate());
}

// The picture.

void PracticePictureEditor::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex)
{
    if (buttonIndex == sheet.cancelButtonIndex())
        return;
    const std::string title = sheet.buttonTitleAtIndex(buttonIndex);
    if (title == "拍照")
        takePhoto();
    else if (title == "从相册选择")
        LocalPhoto();
}

void PracticePictureEditor::takePhoto()
{
    // On a device without a camera the choice does nothing.
    if (ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera))
        openPicker(static_cast<int>(ui::ImagePickerSourceType::Camera));
}

void PracticePictureEditor::LocalPhoto()
{
    openPicker(static_cast<int>(ui::ImagePickerSourceType::PhotoLibrary));
}

void PracticePictureEditor::openPicker(int source)
{
    auto picker = ui::ImagePickerController::create();
    picker->setSourceType(static_cast<ui::ImagePickerSourceType>(source));
    picker->setAllowsEditing(true);
    picker->setMediaTypes({ ui::ImagePickerController::mediaTypeImage });
    picker->setPickerDelegate(std::weak_ptr<ui::ImagePickerControllerDelegate>(self()));
    presentViewController(picker, true);
}

gfx::Image PracticePictureEditor::fittedPicture(const gfx::Image& picture, gfx::Size bounds)
{
    const gfx::Size size = picture.size();
    // Empty sizes are returned early, which also keeps the divisions below from dividing by zero.
    // A picture that already fits is never enlarged.
    if (bounds.isEmpty() || size.isEmpty() || (size.width <= bounds.width && size.height <= bounds.height))
        return picture;
    // The smaller ratio makes both sides fit: 3000 x 4000 in 320 x 480 gives 0.1067 and 0.12, so
    // 0.1067 is used and the result is 320 x 427.
    const double factor = std::min(bounds.width / size.width, bounds.height / size.height);
    // Neither side may round to zero: 10000 x 10 in 320 x 480 has the factor 0.032, and its height
    // of 0.32 is raised to 1.
    const gfx::Size fitted { std::max(1.0, std::round(size.width * factor)), std::max(1.0, std::round(size.height * factor)) };
    return picture.stretched(fitted, 1);
}

std::optional<fnd::Bytes> PracticePictureEditor::keepPendingPicture(const std::string& name, const gfx::Image& picture,
    gfx::Size bounds)
{
    const gfx::Image fitted = fittedPicture(picture, bounds);
    auto bytes = fitted.pngData();
    if (!bytes)
        bytes = fitted.jpegData(1.0);
    // If both encodings fail, neither copy is touched and an earlier pending picture stays in
    // place.
    if (bytes) {
        Common::setObjectToUserDefaultsWithKey(fnd::makeData(*bytes), name);
        fnd::FileManager::defaultManager().writeAtomically(fnd::Sandbox::tmp() / name, *bytes);
    }
    return bytes;
}

void PracticePictureEditor::imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
    const ui::PickedMedia& media)
{
    // The cropped square would cut the certificate or award: the picture is taken as it was shot.
    if (media.mediaType == ui::ImagePickerController::mediaTypeImage && media.originalImage) {
        // The flag and the bytes change only after the picture has been kept, so a failed pick
        // leaves the form with the picture it had.
        if (auto bytes = keepPendingPicture(kind_.pendingName, *media.originalImage, view()->bounds().size)) {
            isPicModify_ = true;
            pic_ = std::move(bytes);
        }
    }
    // The picker closes whether or not a picture was kept.
    picker.dismissViewController(true);
    reloadRows();
}

void PracticePictureEditor::imagePickerControllerDidCancel(ui::ImagePickerController& picker)
{
    picker.dismissViewController(true);
}

// Saving.

fnd::Value PracticePictureEditor::saveEntry() const
{
    // A new entry sends an empty practiceId along with "add". The file field holds a path, not the
    // picture's bytes.
    return { { "userId", userIdText() },    { "actionType", actionType_ }, { "practiceId", practiceId_.value_or("") },
             { "type", kind_.type },        { "name", name_ },             { "startTime", startTime_ },
             { "viewScope", viewScope_ },   { "file", pendingPath().string() } };
}

void PracticePictureEditor::saveEvent()
{
    // A tap during a running save is dropped here, before any alert or sign-in screen can appear.
    if (saving() || signInFirst())
        return;
    if (name_.empty()) {
        pictureEntryAlert(kind_.nameMissing);
        return;
    }
    // Without its picture the service would keep an entry that shows nothing.
    if (!isPicModify_ || !fnd::FileManager::defaultManager().fileExists(pendingPath())) {
        // The flag alone does not prove there is a picture: an opener sets it for a stored entry,
        // and loadData() removes the pending file when that entry has no cached picture. The file
        // test covers that case.
        pictureEntryAlert("请上传证书照片");
        return;
    }
    // The worker gets copies of the fields, the user id and the name, and never the editor itself,
    // so later edits do not alter a save under way and leaving the screen does not break it.
    const fnd::Value entry = saveEntry();
    const long long userId = fnd::intValue(entry["userId"]);
    const std::string pendingName = kind_.pendingName;
    startSave(
        [entry, pendingName] {
            const long long status = ResumeRequest::editSchoolPractice(entry);
            // Sent and kept: the pending picture has done its work, whether or not the editor is
            // still there.
            if (status >= 0)
                fnd::DispatchQueue::main().async([pendingName] { removePending(pendingName); });
            // A negative status is a failure: the pending picture is still there for another try.
            return status;
        },
        [userId] { return ResumeRequest::getSchoolPracticeListWithType(userId, 0); }, kCacheKey);
}

void PracticePictureEditor::savedAndShown()
{
    // The same test on practiceId_ chose the mode in loadData(), so the id must not change between
    // loading and saving.
    popDown(practiceId_ ? 1 : 2);
}
