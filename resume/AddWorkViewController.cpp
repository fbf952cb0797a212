/*
 * Edits one work entry held in string fields, with workList_ as the drawn copy of them. loadData()
 * sets the fields and rebuildRows() turns them into rows; a tap passes the row's current text to
 * an input screen, text screen or picker, whose delegate call stores the answer in its field and
 * updates that one row through showValue(). saveEvent() sends the fields and not the rows, so a
 * change has to reach both.
 */
#include "resume/AddWorkViewController.h"

#include "core/Common.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/ui/TableView.h"
#include "resume/ResumeFormCell.h"
#include "service/ResumeRequest.h"

namespace {

constexpr double kRowHeight = 50;
constexpr double kThoughtsRowHeight = 510;

std::string shownDate(const std::string& text)
{
    // Empty text skips the reader, and text it rejects becomes empty too; with both dates blank
    // the period row reads "-".
    return text.empty() ? text : Common::readResumeDate(text).value_or("");
}

} // namespace

std::shared_ptr<AddWorkViewController> AddWorkViewController::create()
{
    auto editor = std::make_shared<AddWorkViewController>();
    editor->loadData();
    editor->initNavBar();
    return editor;
}

std::shared_ptr<AddWorkViewController> AddWorkViewController::self()
{
    return std::static_pointer_cast<AddWorkViewController>(sharedBase());
}

void AddWorkViewController::initNavBar()
{
    setTitle(std::string("添加"));
    ResumeEntryEditor::initNavBar();
}

void AddWorkViewController::loadData()
{
    // create() has already loaded once before an item can be set, so a second load must not build
    // on what the first one left.
    entName_.clear();
    position_.clear();
    workDesc_.clear();
    industryCode_.clear();
    actionType_ = "add";
    // Months are what the period shows, so three years back is taken by month: a 29 February
    // has no day three years earlier.
    const std::string today = fnd::DateFormatter("yyyy-MM-dd").stringFromDate(fnd::Date::now());
    endDate_ = today;
    // For "2024-02-29" this joins 2024 - 3 with "-02" into "2021-02", which has no day.
    startDate_ = std::to_string(std::stoi(today.substr(0, 4)) - 3) + today.substr(4, 3);
    if (workId_) {
        actionType_ = "modify";
        entName_ = member(workItem_, "entName");
        startDate_ = member(workItem_, "startDate");
        endDate_ = member(workItem_, "endDate");
        position_ = member(workItem_, "position");
        workDesc_ = member(workItem_, "workDesc");
        industryCode_ = member(workItem_, "industryCode");
    }
    // Done after both branches so that defaults and stored dates pass through the same reader;
    // until here the default end carries a day and the default start does not.
    startDate_ = shownDate(startDate_);
    endDate_ = shownDate(endDate_);
    rebuildRows();
}

void AddWorkViewController::rebuildRows()
{
    // Pushed in the order of the Row enum, which showValue() and the tap handler use as the index.
    workList_ = fnd::Value::array();
    workList_.push_back({ { "title", "企业名称" }, { "value", entName_ } });
    workList_.push_back({ { "title", "职位" }, { "value", position_ } });
    workList_.push_back({ { "title", "时间段" }, { "value", startDate_ + "-" + endDate_ } });
    // The row holds the name looked up for the code; the code itself stays in industryCode_, which
    // is what gets saved.
    workList_.push_back({ { "title", "所属行业" }, { "value", Common::getItemByCodeWithType(industryCode_, "IndustryCode") } });
    workList_.push_back({ { "title", "工作感想" }, { "value", workDesc_ } });
    reloadRows();
}

void AddWorkViewController::showValue(Row row, const std::string& value)
{
    // Needs rows built by rebuildRows(). It changes the drawn text alone, so the caller has to set
    // the matching field itself.
    workList_[static_cast<std::size_t>(row)]["value"] = value;
    reloadRows();
}

int AddWorkViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(workList_.size());
}

double AddWorkViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    return indexPath.row == ThoughtsRow ? kThoughtsRowHeight : kRowHeight;
}

std::shared_ptr<ui::TableViewCell> AddWorkViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
    const ui::IndexPath& indexPath)
{
    auto cell = formCell(tableView);
    const fnd::Value& row = workList_.at(static_cast<std::size_t>(indexPath.row));
    ResumeFormCell::Layout layout { .valueY = 6, .valueMaxHeight = 500, .valueLines = 2 };
    // The tall row moves the arrow and the line: 505 keeps the line just inside the 510 of
    // kThoughtsRowHeight, so those two numbers change together.
    if (indexPath.row == ThoughtsRow) {
        layout.arrowY = 40;
        layout.lineY = 505;
    }
    cell->fill(member(row, "title"), member(row, "value"), layout);
    return cell;
}

void AddWorkViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= workList_.size())
        return;
    const std::string value = member(workList_[static_cast<std::size_t>(indexPath.row)], "value");
    switch (indexPath.row) {
    case CompanyRow:
    case PositionRow: {
        auto input = InputViewController::create();
        input->setTouchdelegate(self());
        // The row number travels with the input screen and comes back as the index of
        // setInputIndex(), which is how one method serves both company and position.
        input->setIndex(indexPath.row);
        input->setInputFieldWithString(value);
        input->initNavBarWithTitle(indexPath.row == CompanyRow ? "企业名称" : "职位名称");
        pushPicker(input);
        break;
    }
    case PeriodRow: {
        auto picker = DateSelectViewController::create();
        picker->setDateList({ { { "title", "开始时间" }, { "value", startDate_ } },
                              { { "title", "结束时间" }, { "value", endDate_ } } });
        picker->setSelectDelegate(self());
        picker->setNavTitleString("工作时间段");
        picker->setBackString("返回");
        picker->setStartTimeString(startDate_);
        picker->setEndTimeString(endDate_);
        pushPicker(picker);
        break;
    }
    case IndustryRow: {
        auto picker = SelectViewController::create();
        picker->setTableViewDataWithPlistValue("IndustryCode", value);
        picker->initNavBarWithTitle(member(workList_[static_cast<std::size_t>(indexPath.row)], "title"));
        picker->setTouchdelegate(std::static_pointer_cast<selectValueDelegate>(self()));
        picker->setUserInfo({ { "index", 3 } });
        pushPicker(picker);
        break;
    }
    case ThoughtsRow: {
        auto editor = TextViewController::create();
        editor->setTouchdelegate(self());
        editor->setIndex(ThoughtsRow);
        editor->setInputFieldWithString(value);
        editor->initNavBarWithTitle("工作感想");
        pushPicker(editor);
        break;
    }
    default:
        break;
    }
}

void AddWorkViewController::setInputIndex(const std::string& text, long index)
{
    switch (index) {
    case CompanyRow:
        entName_ = text;
        break;
    case PositionRow:
        position_ = text;
        break;
    case ThoughtsRow:
        workDesc_ = text;
        break;
    default:
        // An unknown index leaves before showValue(), so neither a field nor a row changes.
        return;
    }
    showValue(static_cast<Row>(index), text);
}

void AddWorkViewController::setTextWithStringIndex(const std::string& text, long index)
{
    // The text is stored whatever the index; the range check protects the row update, since
    // showValue() indexes without checking.
    workDesc_ = text;
    if (index >= 0 && static_cast<std::size_t>(index) < workList_.size())
        showValue(static_cast<Row>(index), text);
}

void AddWorkViewController::returnSelectDate(const fnd::Value& dates)
{
    startDate_ = member(dates, "startTime");
    endDate_ = member(dates, "endTime");
    showValue(PeriodRow, startDate_ + "-" + endDate_);
}

void AddWorkViewController::setSelectDataUserInfo(const fnd::Value& choice, const fnd::Value&)
{
    // The user info is ignored because the industry list is the one value picker this editor
    // opens; a second one would have to be told apart by its index.
    industryCode_ = member(choice, "code");
    showValue(IndustryRow, member(choice, "value"));
}

fnd::Value AddWorkViewController::saveEntry() const
{
    // The period goes out as two separate dates, not as the joined text of the row, and "workId"
    // is "" for an entry being added.
    return { { "actionType", actionType_ },
             { "workId", workId_.value_or("") },
             { "userId", userIdText() },
             { "entName", entName_ },
             { "startDate", startDate_ },
             { "endDate", endDate_ },
             { "position", position_ },
             { "industryCode", industryCode_ },
             { "workDesc", workDesc_ },
             { "viewScope", "0" } };
}

void AddWorkViewController::saveEvent()
{
    // Captured by value below, so edits made while the save runs do not reach the entry being
    // sent.
    const fnd::Value entry = saveEntry();
    const long long userId = fnd::intValue(entry["userId"]);
    startSave([entry] { return ResumeRequest::editWorkExerience(entry); },
        [userId] { return ResumeRequest::getWorkExerienceList(userId); }, kCacheKey);
}
