#include "resume/AddTeacViewController.h"

#include "core/UserDataManager.h"
#include "platform/foundation/Text.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "resume/ResumeEntrySave.h"
#include "resume/ResumeFormCell.h"
#include "service/MiscRequest.h"
#include "service/RequestCall.h"
#include "service/ResumeRequest.h"

namespace {

constexpr const char* kSaveCall = "save";
constexpr const char* kMajorCall = "majors";

std::string member(const fnd::Value& record, const char* key)
{
    const fnd::Value* found = fnd::member(record, key);
    return found && !found->is_null() ? fnd::stringValue(*found) : std::string();
}

// Years are sent and shown as their first four characters, whatever form a stored date has.
std::string yearOf(const std::string& text)
{
    return fnd::utf16Prefix(text, 4);
}

} // namespace

std::shared_ptr<AddTeacViewController> AddTeacViewController::create()
{
    auto editor = std::make_shared<AddTeacViewController>();
    editor->initNavBar();
    return editor;
}

std::shared_ptr<AddTeacViewController> AddTeacViewController::self()
{
    return std::static_pointer_cast<AddTeacViewController>(sharedBase());
}

void AddTeacViewController::initNavBar()
{
    // The bar keeps its standard back button.
    initRightNavBtm();
    setRightNavBtmTitle("保存");
}

void AddTeacViewController::rightNavItemClicked()
{
    saveEvent();
}

void AddTeacViewController::loadData()
{
    universityId_.clear();
    universityName_.clear();
    majorId_.clear();
    majorName_.clear();
    graduateId_.clear();
    graduateName_.clear();
    actionType_ = "add";
    enrolDate_ = "2011";
    graduateDate_ = "2014";
    if (eduId_) {
        actionType_ = "modify";
        universityId_ = member(eduItem_, "universityId");
        universityName_ = member(eduItem_, "universityName");
        majorId_ = member(eduItem_, "majorId");
        majorName_ = member(eduItem_, "majorName");
        graduateId_ = member(eduItem_, "graduateId");
        graduateName_ = member(eduItem_, "graduateName");
        enrolDate_ = yearOf(member(eduItem_, "enrolDate"));
        graduateDate_ = yearOf(member(eduItem_, "graduateDate"));
    }
    rebuildRows();
}

void AddTeacViewController::rebuildRows()
{
    teachList_ = fnd::Value::array();
    teachList_.push_back({ { "title", "学校" }, { "value", universityName_ }, { "code", universityId_ } });
    teachList_.push_back({ { "title", "专业" }, { "value", majorName_ }, { "code", majorId_ } });
    teachList_.push_back({ { "title", "入学年份" }, { "value", enrolDate_ + "-" + graduateDate_ } });
    teachList_.push_back({ { "title", "学历" }, { "value", graduateName_ }, { "code", graduateId_ } });
    if (tableView_)
        tableView_->reloadData();
}

void AddTeacViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // The list starts below the bar, as on a plain screen.
    setAutomaticallyAdjustsScrollViewInsets(true);
    const auto& root = view();
    root->setBackgroundColor(gfx::Color::white());
    tableView_ = ui::TableView::create(root->bounds(), ui::TableViewStyle::Plain);
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    tableView_->setContentSize({ 320, 420 });
    tableView_->setBackgroundColor(gfx::Color::white());
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(sharedBase()));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(sharedBase()));
    root->addSubview(tableView_);
    activityIndicator_ = ResumeEntrySave::makeVeil(root->bounds());
    root->addSubview(activityIndicator_);
}

void AddTeacViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

int AddTeacViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(teachList_.size());
}

std::shared_ptr<ui::TableViewCell> AddTeacViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
    const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<ResumeFormCell>(tableView.dequeueReusableCell(ResumeFormCell::kIdentifier));
    if (!cell)
        cell = ResumeFormCell::create(tableView.bounds().width());
    const fnd::Value& row = teachList_.at(static_cast<std::size_t>(indexPath.row));
    cell->fill(member(row, "title"), member(row, "value"), {});
    return cell;
}

void AddTeacViewController::pushPicker(std::shared_ptr<ui::ViewController> picker)
{
    picker->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(std::move(picker), true);
}

void AddTeacViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= teachList_.size())
        return;
    const fnd::Value row = teachList_[static_cast<std::size_t>(indexPath.row)];
    switch (indexPath.row) {
    case SchoolRow: {
        auto picker = SchoolSelectViewController::create();
        picker->setAreaWith(member(row, "cityCode"));
        picker->setSchoolDelegate(self());
        pushPicker(picker);
        break;
    }
    case MajorRow:
        getMajorList(row);
        break;
    case YearsRow: {
        auto picker = DateSelectViewController::create();
        picker->setDateList({ { { "title", "入学时间" }, { "value", yearOf(enrolDate_) + "年" } },
                              { { "title", "毕业时间" }, { "value", yearOf(graduateDate_) + "年" } } });
        picker->setSelectDelegate(self());
        picker->setNavTitleString("入学时间");
        picker->setBackString("返回");
        picker->setStartTimeString(enrolDate_);
        picker->setEndTimeString(graduateDate_);
        pushPicker(picker);
        break;
    }
    case DegreeRow: {
        auto picker = SelectViewController::create();
        picker->setTableViewDataWithPlistArrayValueWithKeyName("Degree", member(row, "code"), "key");
        picker->initNavBarWithTitle(member(row, "title"));
        picker->setTouchdelegate(std::static_pointer_cast<selectValueDelegate>(self()));
        picker->setUserInfo({ { "index", 3 } });
        pushPicker(picker);
        break;
    }
    default:
        break;
    }
}

void AddTeacViewController::getMajorList(const fnd::Value& row)
{
    const std::string code = member(row, "code");
    const std::string title = member(row, "title");
    serviceCall_.start(
        *this, kMajorCall, [] { return MiscRequest::getMajorList(); },
        [code, title](AddTeacViewController& editor, std::optional<fnd::Value> majors) {
            if (!ResumeEntrySave::stillOpen(editor))
                return;
            // No list must not read as a list of no majors.
            if (!majors) {
                ui::AlertView::create("提示", RequestCall::kNetworkErrorText, {}, std::string("确定"))->show();
                return;
            }
            editor.majorList_ = majors->is_array() ? std::move(*majors) : fnd::Value::array();
            auto picker = SelectViewController::create();
            picker->settableViewDataValueWithKeyName(editor.majorList_, code, "majorId");
            picker->initNavBarWithTitle(title);
            picker->setTouchdelegate(std::static_pointer_cast<selectValueDelegate>(editor.self()));
            picker->setUserInfo({ { "index", 1 } });
            editor.pushPicker(picker);
        },
        ResumeEntrySave::veilOf<AddTeacViewController>());
}

void AddTeacViewController::setselectSchool(const fnd::Value& record)
{
    auto& row = teachList_[static_cast<std::size_t>(SchoolRow)];
    universityName_ = member(record, "universityName");
    universityId_ = member(record, "universityId");
    row["value"] = universityName_;
    row["code"] = universityId_;
    row["cityCode"] = member(record, "regionCode");
    if (tableView_)
        tableView_->reloadData();
}

void AddTeacViewController::setSelectDataUserInfo(const fnd::Value& choice, const fnd::Value& userInfo)
{
    const fnd::Value* index = fnd::member(userInfo, "index");
    const long long row = index ? fnd::intValue(*index) : -1;
    if (row != MajorRow && row != DegreeRow)
        return;
    const std::string code = member(choice, "code");
    const std::string value = member(choice, "value");
    auto& shown = teachList_[static_cast<std::size_t>(row)];
    shown["value"] = value;
    shown["code"] = code;
    if (row == MajorRow) {
        majorId_ = code;
        majorName_ = value;
    } else {
        graduateId_ = code;
        graduateName_ = value;
    }
    if (tableView_)
        tableView_->reloadData();
}

void AddTeacViewController::returnSelectDate(const fnd::Value& dates)
{
    enrolDate_ = yearOf(member(dates, "startTime"));
    graduateDate_ = yearOf(member(dates, "endTime"));
    teachList_[static_cast<std::size_t>(YearsRow)]["value"] = enrolDate_ + "-" + graduateDate_;
    if (tableView_)
        tableView_->reloadData();
}

fnd::Value AddTeacViewController::saveEntry() const
{
    const fnd::Value user = UserDataManager::sharedUserDataManager()->getUserData();
    return { { "actionType", actionType_ },
             { "userId", ResumeEntrySave::userIdText() },
             { "realName", member(user, "realName") },
             { "gender", member(user, "gender") },
             { "eduId", eduId_.value_or("") },
             { "universityId", universityId_ },
             { "majorId", majorId_ },
             { "graduateId", graduateId_ },
             { "enrolDate", enrolDate_ },
             { "graduateDate", graduateDate_ },
             { "isDefault", "1" },
             { "viewScope", "1" } };
}

void AddTeacViewController::saveEvent()
{
    if (serviceCall_.running(kSaveCall))
        return;
    const fnd::Value entry = saveEntry();
    const long long userId = fnd::intValue(entry["userId"]);
    serviceCall_.start(
        *this, kSaveCall,
        [entry, userId] {
            return ResumeEntrySave::saveThenRefresh([&] { return ResumeRequest::editEduExperience(entry); },
                [&] { return ResumeRequest::getEduExerienceList(userId); }, kCacheKey);
        },
        [](AddTeacViewController& editor, ResumeEntrySave::Result result) {
            if (ResumeEntrySave::stillOpen(editor) && ResumeEntrySave::announce(result))
                editor.PopViewController();
        },
        ResumeEntrySave::veilOf<AddTeacViewController>());
}
