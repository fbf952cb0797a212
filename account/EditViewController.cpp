/*
 * Lets the user edit a profile record row by row and save it to the service. userInfo_ holds the
 * raw record with its codes, and rebuildRows() derives from it the display rows in moreCellArray_.
 * A tap opens an editor for the row's type; each editor's answer comes back through a delegate
 * method into answer(), which writes the record, marks it modified and rebuilds the rows. From
 * then on loadData() no longer fetches over the edits. save() checks the required keys, sends the
 * record on a worker, reads it back and stores the result.
 */
#include "account/EditViewController.h"

#include "account/BindingViewController.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "home/RecommendedJobsRefresh.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "search/CityPageViewController.h"
#include "service/UserRequest.h"

#include <array>
#include <utility>

namespace {

// The record key that each row writes; the bound account is never written here.
constexpr std::array<const char*, EditViewController::kRowCount> kEditServeKeys = {
    "text", "realName", "gender", "birthDay", "email", "phoneNo", "cityCode", "jobIntent", "jobType"};
// This array, the keys above, the types and the required flags below, and the values in
// rebuildRows() are all matched by index. Index 6, for example, is the city in each of them, so a
// row has to be moved in all at once.
constexpr std::array<const char*, EditViewController::kRowCount> kEditRowTitles = {
    "绑定账号", "姓名", "性别", "生日", "邮箱", "手机", "城市", "求职意向", "工作性质"};
constexpr std::array<const char*, EditViewController::kRowCount> kEditRowTypes = {
    "account", "name", "sex", "birthday", "email", "phone", "city", "jobWanted", "nature"};
// The false entries are email and phone, which may stay empty. The flag only controls the red
// mark; save() goes by kEditRequired, so the two have to be kept in step.
constexpr std::array<bool, EditViewController::kRowCount> kEditRowMust = {true, true, true, true, false,
                                                                           false, true, true, true};
// The required keys in the order they are checked, with the button caption of each.
constexpr std::array<std::pair<const char*, const char*>, 7> kEditRequired = {{
    {"userName", "请填写绑定账号!"},
    {"realName", "请填写姓名!"},
    {"gender", "请选择性别!"},
    {"birthDay", "请选择生日!"},
    {"cityCode", "请选择所在城市!"},
    {"jobIntent", "请输入求职意向!"},
    {"jobType", "请选择工作性质!"},
}};
// The resting place of the date panel: it is created here, and lowerDatePicker() slides it back
// here.
const gfx::Rect kEditPanelDown{0, 960, 320, 140};
constexpr double kEditPanelSeconds = 0.6;
// Used both to read the stored birthday and to write the chosen one, so a saved date can be parsed
// again when the panel next opens.
constexpr const char* kEditDateFormat = "yyyy-MM-dd";

// Missing and null values read as empty text, which is also what save() takes as not filled in.
std::string editText(const fnd::Value& record, std::string_view key)
{
    const fnd::Value* value = fnd::member(record, key);
    return value && !value->is_null() ? fnd::stringValue(*value) : std::string();
}

void editAlert(std::string title, std::string message, std::string button = "确定")
{
    ui::AlertView::create(std::move(title), std::move(message), {}, std::move(button))->show();
}

// One row: the caption, the red mark of a required row, the value ending at x 290, the arrow.
class EditInfoCell : public ui::TableViewCell {
public:
    EditInfoCell()
        : ui::TableViewCell(ui::TableViewCellStyle::Default, EditViewController::kCellIdentifier)
    {
    }

    // Must run once after construction and before fill(), because the labels do not exist until
    // then. A second run would add a second set of views, so reused cells skip it.
    void build()
    {
        caption_ = ui::Label::create();
        caption_->setFont(gfx::Font::helveticaBold(15));
        caption_->setTextColor(gfx::Color::black());
        caption_->setHighlightedTextColor(gfx::Color::white());
        mark_ = ui::Label::create();
        mark_->setText("*");
        mark_->setFont(gfx::Font::helveticaBold(15));
        mark_->setTextColor(gfx::Color::fromRgb255(255, 0, 0));
        value_ = ui::Label::create();
        value_->setFont(gfx::Font::helvetica(15));
        value_->setTextAlignment(gfx::TextAlignment::Left);
        value_->setHighlightedTextColor(gfx::Color::white());
        auto arrow = ui::ImageView::create({300, 14, 7.5, 11});
        arrow->setImage(Common::packagePicture("arrow_moreoff"));
        arrow->setHighlightedImage(Common::packagePicture("arrow_moreon"));
        for (const std::shared_ptr<ui::View>& view : {std::shared_ptr<ui::View>(caption_), std::shared_ptr<ui::View>(mark_),
                                                      std::shared_ptr<ui::View>(value_), std::shared_ptr<ui::View>(arrow)})
            contentView()->addSubview(view);
    }

    void fill(const fnd::Value& row)
    {
        caption_->setText(editText(row, "title"));
        // The text has to be set first, since the frames follow from its size. A caption 60 wide
        // runs from 6 to 66 and puts the mark at 68; a value 40 wide starts at 250 and ends at
        // 290, leaving a gap before the arrow at 300.
        const gfx::Size captionSize = caption_->sizeThatFits({220, 30});
        caption_->setFrame({6, 12, captionSize.width, captionSize.height});
        mark_->setFrame({captionSize.width + 8, 16, captionSize.width, captionSize.height});
        // rebuildRows() stores the flag as the number 1 or 0, and editText() turns it into text
        // for this comparison.
        mark_->setHidden(editText(row, "isMust") != "1");
        value_->setText(editText(row, "value"));
        const gfx::Size valueSize = value_->sizeThatFits({220, 30});
        value_->setFrame({290 - valueSize.width, 12, valueSize.width, valueSize.height});
    }

    std::string className() const override { return "EditInfoCell"; }

private:
    std::shared_ptr<ui::Label> caption_;
    std::shared_ptr<ui::Label> mark_;
    std::shared_ptr<ui::Label> value_;
};

} // namespace

std::shared_ptr<EditViewController> EditViewController::create()
{
    auto screen = std::make_shared<EditViewController>();
    // Starts the first read before the view exists, which is why rebuildRows() checks for the
    // table.
    screen->loadData();
    return screen;
}

std::shared_ptr<EditViewController> EditViewController::self()
{
    // Gives an owning pointer to this screen in its own type, which the delegate setters and the
    // weak capture in lowerDatePicker() need.
    return std::static_pointer_cast<EditViewController>(sharedBase());
}

void EditViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::fromWhite(248.0 / 255));
    isModify_ = false;

    setTitle(std::string("基本资料"));
    if (navTitle_.empty())
        navTitle_ = "返回";
    // Only a screen opened with type 1 gets the save button in the bar.
    if (rightBtnType_ == 1) {
        initRightNavBtm();
        setRightNavBtmTitle("保存");
    }

    // The hint that marked items are required is made of three labels so that the star alone can
    // be red.
    auto legend = [this](const gfx::Rect& frame, std::string words, gfx::Color colour) {
        auto label = ui::Label::create(frame);
        label->setText(std::move(words));
        label->setFont(gfx::Font::helveticaBold(15));
        label->setTextColor(colour);
        label->setTextAlignment(gfx::TextAlignment::Center);
        label->setBackgroundColor(gfx::Color::clear());
        view()->addSubview(label);
    };
    legend({6, 74, 20, 20}, "带", gfx::Color::gray());
    legend({20, 74, 20, 20}, "*", gfx::Color::fromRgb255(255, 0, 0));
    legend({30, 74, 150, 20}, "号的项为必填项", gfx::Color::gray());

    const gfx::Rect screen = ui::Screen::main().bounds();
    initTableView();
    // The table starts where the hint ends: 74 plus its height of 20 is 94, and the same 94 comes
    // off the table's height.
    table()->setFrame({0, 94, screen.width(), screen.height() - 94});
    table()->setBackgroundColor(gfx::Color::white());

    mydatePicker_ = MyDatePicker::initWithFrame(kEditPanelDown);
    mydatePicker_->setTouchdelegate(std::static_pointer_cast<MyDatePickerDelegate>(self()));
    view()->addSubview(mydatePicker_);

    initProgress();
    // Shows the captions, with whatever values are already there, without waiting for a read.
    rebuildRows();
}

void EditViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void EditViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // Also runs on return from an editor screen. After an edit loadData() then only redraws, so
    // the answer just given is not lost.
    loadData();
}

void EditViewController::loadData()
{
    // Once modified, the record in memory is the source of the rows, and nothing is fetched.
    if (isModify_) {
        rebuildRows();
        return;
    }
    const long long userId = fnd::intValue(fnd::Value(UserDataManager::sharedUserDataManager()->getUserId().value_or("")));
    calls_.start(
        *this, "read", [userId] { return UserRequest::getUserDataWithUserId(userId); },
        [](EditViewController& screen, std::optional<fnd::Value> record) {
            // A change made while the read was out wins over it.
            if (screen.isModify_)
                return;
            if (record && record->is_object()) {
                screen.userInfo_ = std::move(*record);
                // These three keep the values as the service had them, for save() to compare with.
                // oldCityName_ takes the city's code, not its display name.
                screen.oldCityName_ = editText(screen.userInfo_, "cityCode");
                screen.oldJobIntent_ = editText(screen.userInfo_, "jobIntent");
                screen.oldJobType_ = editText(screen.userInfo_, "jobType");
            }
            // Row taps are let in here even when the read brought no record, so the user can fill
            // in the form regardless.
            screen.isTouchTableView_ = true;
            screen.rebuildRows();
        });
}

void EditViewController::rebuildRows()
{
    const std::string gender = editText(userInfo_, "gender");
    // Turns stored codes into words for display only: gender 1 becomes 男 and 2 becomes 女, any
    // other value stays blank, and city and job type are looked up by code. The record itself
    // keeps the codes, which are what gets saved.
    const std::array<std::string, kRowCount> values = {
        editText(userInfo_, "userName"),
        editText(userInfo_, "realName"),
        gender == "1" ? "男" : gender == "2" ? "女" : "",
        editText(userInfo_, "birthDay"),
        editText(userInfo_, "email"),
        editText(userInfo_, "phoneNo"),
        Common::getCityNameByCodeShowType(editText(userInfo_, "cityCode"), 1),
        editText(userInfo_, "jobIntent"),
        Common::getItemByCodeWithType(editText(userInfo_, "jobType"), "WorkNature"),
    };
    moreCellArray_ = fnd::Value::array();
    for (std::size_t i = 0; i < kRowCount; ++i)
        moreCellArray_.push_back({{"title", kEditRowTitles[i]},
                                  {"type", kEditRowTypes[i]},
                                  {"isMust", kEditRowMust[i] ? 1 : 0},
                                  {"value", values[i]}});
    // There is no table before viewDidLoad(); the rows built until then are picked up when it
    // loads.
    if (table())
        table()->reloadData();
}

int EditViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(moreCellArray_.size());
}

std::shared_ptr<ui::TableViewCell> EditViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                     const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<EditInfoCell>(tableView.dequeueReusableCell(kCellIdentifier));
    // A new cell gets its labels once; a reused one already has them and is only filled again.
    if (!cell) {
        cell = std::make_shared<EditInfoCell>();
        cell->build();
    }
    cell->fill(moreCellArray_.at(static_cast<std::size_t>(indexPath.row)));
    return cell;
}

void EditViewController::pushHidingBottomBar(const std::shared_ptr<ui::ViewController>& screen)
{
    screen->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(screen, true);
}

void EditViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    // False while the date panel is up, so no second editor can be opened over it.
    if (!isTouchTableView_)
        return;
    tableView.deselectRowAtIndexPath(indexPath, false);
    const auto index = static_cast<std::size_t>(indexPath.row);
    if (index >= moreCellArray_.size())
        return;
    const std::string type = editText(moreCellArray_[index], "type");
    const std::string value = editText(moreCellArray_[index], "value");
    const std::string title = editText(moreCellArray_[index], "title");
    // Shared by the text rows. The index handed over here comes back in setInputIndex() and
    // decides which key receives the text. The captures are references to locals, so this must
    // only be called within this method.
    auto input = [&](std::shared_ptr<InputViewController> screen) {
        screen->setTouchdelegate(std::static_pointer_cast<inputDelegate>(self()));
        screen->setIndex(static_cast<long>(index));
        screen->setInputFieldWithString(value);
        screen->initNavBarWithTitle(title);
        pushHidingBottomBar(screen);
    };
    if (type == "account") {
        // Flag 1: its back and a binding both return here with the edits kept.
        auto binding = BindingViewController::create();
        binding->setFlag(1);
        pushHidingBottomBar(binding);
    } else if (type == "name") {
        input(InputViewController::initWithMaxCount(10));
    } else if (type == "sex") {
        auto sex = SexViewController::create();
        sex->setTouchdelegate(std::static_pointer_cast<selectSexDelegate>(self()));
        // The sex screen counts from 0 while the record uses 1 and 2: 男 is passed as 0 and 女 as 1.
        // With no value yet, nothing is preselected.
        if (value == "男" || value == "女")
            sex->setSex(value == "男" ? 0 : 1);
        pushHidingBottomBar(sex);
    } else if (type == "birthday") {
        raiseDatePicker();
    } else if (type == "email" || type == "phone") {
        input(InputViewController::create());
    } else if (type == "city") {
        auto city = CityPageViewController::create();
        city->setTouchdelegate(std::static_pointer_cast<selectCityDelegate>(self()));
        pushHidingBottomBar(city);
    } else if (type == "jobWanted") {
        input(InputViewController::initWithMaxCount(15));
    } else if (type == "nature") {
        auto select = SelectViewController::create();
        select->setTableViewDataWithPlistValue("WorkNature", value);
        select->setTitle(title);
        select->setTouchdelegate(std::static_pointer_cast<selectValueDelegate>(self()));
        // The 8 is the job type's index in kEditServeKeys. It returns in setSelectDataUserInfo(),
        // so it must change if that row moves.
        select->setUserInfo({{"index", 8}});
        pushHidingBottomBar(select);
    }
}

void EditViewController::answer(long index, std::string value)
{
    // Row 0, the bound account, and indexes past the last row are refused, which leaves 1 to 8. An
    // index of 6 writes cityCode, for example.
    if (index < 1 || index >= kRowCount)
        return;
    userInfo_[kEditServeKeys[static_cast<std::size_t>(index)]] = std::move(value);
    // Set before the screen appears again, this keeps both a pending read and the next loadData()
    // from replacing the new value.
    isModify_ = true;
    rebuildRows();
}

void EditViewController::setInputIndex(const std::string& text, long index)
{
    answer(index, text);
}

void EditViewController::setSelectSex(const std::string& title)
{
    // Back from the shown word to the stored code; every title other than 女 is written as 1.
    answer(2, title == "女" ? "2" : "1");
}

void EditViewController::setSelectCityWithNar(const fnd::Value& city)
{
    // Only the code is kept; rebuildRows() looks the name up from it.
    answer(6, editText(city, "cityCode"));
}

void EditViewController::setSelectDataUserInfo(const fnd::Value& row, const fnd::Value& userInfo)
{
    // The chosen row's code is written, not its caption. Without an index there is no telling
    // which key is meant, so the choice is dropped.
    if (const fnd::Value* index = fnd::member(userInfo, "index"))
        answer(static_cast<long>(fnd::intValue(*index)), editText(row, "code"));
}

void EditViewController::raiseDatePicker()
{
    if (!mydatePicker_)
        return;
    // Scrolling and row taps are both locked while the panel is up; lowerDatePicker() unlocks them
    // when its animation has ended.
    table()->setScrollEnabled(false);
    isTouchTableView_ = false;
    const auto birthday = fnd::DateFormatter(kEditDateFormat).dateFromString(editText(userInfo_, "birthDay"));
    // An empty or unreadable birthday opens the panel at the current date.
    mydatePicker_->setCurDateWith(static_cast<std::int64_t>(birthday.value_or(fnd::Date::now()).secondsSince1970));
    const double height = ui::Screen::main().bounds().height();
    auto panel = mydatePicker_;
    ui::View::animate(kEditPanelSeconds, 0, ui::AnimationOptions::CurveEaseInOut, [panel, height] {
        // The panel rises to the bottom 200 points, y 368 on a screen 568 high. Inside it the
        // wheel starts at 32.5 and takes the remaining 167.5.
        panel->setFrame({0, height - 200, 320, 200});
        panel->myDatePicker()->setFrame({0, 32.5, 320, 167.5});
    });
}

void EditViewController::lowerDatePicker()
{
    if (!mydatePicker_)
        return;
    auto panel = mydatePicker_;
    // The panel is held until the animation ends, but the screen only weakly: if it is gone by
    // then, there is nothing left to unlock.
    std::weak_ptr<EditViewController> weakSelf = self();
    ui::View::animate(kEditPanelSeconds, 0, ui::AnimationOptions::CurveEaseInOut,
                      [panel] { panel->setFrame(kEditPanelDown); },
                      [weakSelf](bool) {
                          if (auto screen = weakSelf.lock()) {
                              screen->table()->setScrollEnabled(true);
                              screen->isTouchTableView_ = true;
                          }
                      });
}

void EditViewController::datePickerConfirm()
{
    lowerDatePicker();
    // Index 3 is the birthday. The date is written as text such as 1995-06-01, the form
    // raiseDatePicker() reads.
    answer(3, fnd::DateFormatter(kEditDateFormat).stringFromDate(mydatePicker_->selectData()));
}

void EditViewController::datePickerCancel()
{
    lowerDatePicker();
}

void EditViewController::rightNavItemClicked()
{
    save();
}

void EditViewController::save()
{
    // A second tap on save while one is under way does nothing, so the record is not sent twice.
    if (calls_.running("save"))
        return;
    lowerDatePicker();
    // Stops at the first empty key and names it on the alert's button. With name and city both
    // missing, only the name is reported. userName cannot be typed on this screen; it has to be in
    // the record already.
    for (const auto& [key, caption] : kEditRequired) {
        if (editText(userInfo_, key).empty()) {
            editAlert("提示", "", caption);
            return;
        }
    }
    // Carries the outcome of both worker steps to the main thread in one value. It starts as
    // failed, and record stays empty unless the update went through.
    struct Saved {
        long long status = -1;
        std::string error;
        std::optional<fnd::Value> record;
    };
    const long long userId = fnd::intValue(fnd::Value(UserDataManager::sharedUserDataManager()->getUserId().value_or("")));
    calls_.start(
        *this, "save",
        [record = userInfo_, userId] {
            Saved saved;
            saved.status = UserRequest::updateUserInfo(record);
            if (saved.status < 0) {
                saved.error = UserDataManager::sharedUserDataManager()->getErrMsg();
                return saved;
            }
            // The record is read again after the update, so that what is shown and stored is what
            // the service returns.
            saved.record = UserRequest::getUserDataWithUserId(userId);
            return saved;
        },
        [](EditViewController& screen, Saved saved) {
            if (saved.status < 0) {
                editAlert("提示", saved.error);
                return;
            }
            // Has to be worked out before the read-back replaces userInfo_, because it compares
            // the user's edits with the values last read. Only city, job intent and job type
            // count: a new name alone gives false.
            const bool changed = editText(screen.userInfo_, "cityCode") != screen.oldCityName_
                || editText(screen.userInfo_, "jobIntent") != screen.oldJobIntent_
                || editText(screen.userInfo_, "jobType") != screen.oldJobType_;
            // Written after each successful save, false as well as true, under the key that
            // belongs to the recommended jobs.
            Common::setObjectToUserDefaultsWithKey(changed, RecommendedJobsRefresh::kUserInfoIsUpdateKey);
            // A read-back that brings nothing keeps the stored record and the edits on screen.
            const bool readBack = saved.record && saved.record->is_object() && !saved.record->empty();
            if (readBack) {
                screen.userInfo_ = *saved.record;
                screen.rebuildRows();
            }
            editAlert("正确", "更新成功");
            if (readBack)
                Common::setObjectToUserDefaultsWithKey(*saved.record, UserDataManager::kUserDataKey);
            // The avatar download blocks: it runs on a worker too.
            screen.calls_.start(
                screen, "avatar", [] { UserDataManager::sharedUserDataManager()->reloadUserImage(); },
                [](EditViewController&) {}, ServiceCall::Overlay::none());
        });
}
