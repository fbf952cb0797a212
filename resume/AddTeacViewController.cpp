/*
 * Collects one education entry and hands it to the save. The entry lives twice: in string fields,
 * which saveEntry() sends, and in teachList_, the rows the table draws. loadData() fills the
 * fields and rebuildRows() derives the rows from them; after that a tap leads to the picker for
 * its row, and the picker's delegate call writes the choice to both places before reloadRows().
 * loadData() has to run before a picker answers, since the delegate methods index rows that it
 * creates.
 */
#include "resume/AddTeacViewController.h"

#include "core/UserDataManager.h"
#include "platform/foundation/Text.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"
#include "resume/ResumeFormCell.h"
#include "service/MiscRequest.h"
#include "service/RequestCall.h"
#include "service/ResumeRequest.h"

namespace {

constexpr const char* kMajorCall = "majors";

// Years are sent and shown as their first four characters, whatever form a stored date has.
std::string yearOf(const std::string& text)
{
    // A stored "2011-09-01" gives "2011" and a bare "2011" comes out unchanged, so applying this
    // twice does no harm.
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

void AddTeacViewController::loadData()
{
    // Cleared first, so that a repeated load without an eduId_ starts from blanks instead of the
    // previous entry's values.
    universityId_.clear();
    universityName_.clear();
    majorId_.clear();
    majorName_.clear();
    graduateId_.clear();
    graduateName_.clear();
    actionType_ = "add";
    enrolDate_ = "2011";
    graduateDate_ = "2014";
    // eduId_ alone decides the mode: an item set without an id is ignored and the entry goes out
    // as "add".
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
    // The push order must follow the Row enum, because taps and delegate calls use the enum value
    // as the index into this array. A rebuild also drops any "cityCode" put there by
    // setselectSchool().
    teachList_ = fnd::Value::array();
    teachList_.push_back({ { "title", "学校" }, { "value", universityName_ }, { "code", universityId_ } });
    teachList_.push_back({ { "title", "专业" }, { "value", majorName_ }, { "code", majorId_ } });
    teachList_.push_back({ { "title", "入学年份" }, { "value", enrolDate_ + "-" + graduateDate_ } });
    teachList_.push_back({ { "title", "学历" }, { "value", graduateName_ }, { "code", graduateId_ } });
    reloadRows();
}

int AddTeacViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(teachList_.size());
}

std::shared_ptr<ui::TableViewCell> AddTeacViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
    const ui::IndexPath& indexPath)
{
    auto cell = formCell(tableView);
    const fnd::Value& row = teachList_.at(static_cast<std::size_t>(indexPath.row));
    cell->fill(member(row, "title"), member(row, "value"), {});
    return cell;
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
        // "年" is added to the listed values alone: enrolDate_ "2011" reads "2011年" here, while the
        // start and end times below are passed as plain years.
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
        // The index comes back in setSelectDataUserInfo() and must equal DegreeRow, as the 1 set
        // in getMajorList() must equal MajorRow; otherwise the choice lands on another row or is
        // dropped.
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
    // Both texts are copied out of the row because the reply is handled after this call has
    // returned, when the caller's local row no longer exists.
    const std::string code = member(row, "code");
    const std::string title = member(row, "title");
    serviceCall_.start(
        *this, kMajorCall, [] { return MiscRequest::getMajorList(); },
        [code, title](AddTeacViewController& editor, std::optional<fnd::Value> majors) {
            if (!editor.stillOpen())
                return;
            // No list must not read as a list of no majors.
            if (!majors) {
                ui::AlertView::create("提示", RequestCall::kNetworkErrorText, {}, std::string("确定"))->show();
                return;
            }
            // A reply that is present but not an array is taken as an empty list, so the picker
            // still opens.
            editor.majorList_ = majors->is_array() ? std::move(*majors) : fnd::Value::array();
            auto picker = SelectViewController::create();
            picker->settableViewDataValueWithKeyName(editor.majorList_, code, "majorId");
            picker->initNavBarWithTitle(title);
            picker->setTouchdelegate(std::static_pointer_cast<selectValueDelegate>(editor.self()));
            picker->setUserInfo({ { "index", 1 } });
            editor.pushPicker(picker);
        },
        veil());
}

void AddTeacViewController::setselectSchool(const fnd::Value& record)
{
    auto& row = teachList_[static_cast<std::size_t>(SchoolRow)];
    universityName_ = member(record, "universityName");
    universityId_ = member(record, "universityId");
    row["value"] = universityName_;
    row["code"] = universityId_;
    // Kept in the row and in no field, so it is not sent. The next tap on the school row passes it
    // to setAreaWith(), which gives the picker the region of the school chosen last.
    row["cityCode"] = member(record, "regionCode");
    reloadRows();
}

void AddTeacViewController::setSelectDataUserInfo(const fnd::Value& choice, const fnd::Value& userInfo)
{
    const fnd::Value* index = fnd::member(userInfo, "index");
    // An absent index becomes -1, which matches neither row, so the choice is ignored rather than
    // written to row 0.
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
    reloadRows();
}

void AddTeacViewController::returnSelectDate(const fnd::Value& dates)
{
    enrolDate_ = yearOf(member(dates, "startTime"));
    graduateDate_ = yearOf(member(dates, "endTime"));
    teachList_[static_cast<std::size_t>(YearsRow)]["value"] = enrolDate_ + "-" + graduateDate_;
    reloadRows();
}

// School, major and degree go out as ids; their names serve the display and are left behind. An
// entry being added has no eduId_, so "eduId" is sent as "".
fnd::Value AddTeacViewController::saveEntry() const
{
    const fnd::Value user = UserDataManager::sharedUserDataManager()->getUserData();
    return { { "actionType", actionType_ },
             { "userId", userIdText() },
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
    // The entry is fixed before the save starts, so a later change on the screen cannot alter what
    // is sent. The user id is read back from it as the number for the list refresh.
    const fnd::Value entry = saveEntry();
    const long long userId = fnd::intValue(entry["userId"]);
    startSave([entry] { return ResumeRequest::editEduExperience(entry); },
        [userId] { return ResumeRequest::getEduExerienceList(userId); }, kCacheKey);
}
