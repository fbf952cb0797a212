#include "resume/AssociationViewController.h"

#include "core/Common.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "resume/ResumeFormCell.h"
#include "service/ResumeRequest.h"

#include <algorithm>

namespace {

constexpr double kAssociationRowHeight = 44;
constexpr double kAssociationThoughtsRowHeight = 100;

std::string associationShownDate(const std::string& text)
{
    return text.empty() ? text : Common::readResumeDate(text).value_or("");
}

} // namespace

std::shared_ptr<AssociationViewController> AssociationViewController::create()
{
    auto editor = std::make_shared<AssociationViewController>();
    editor->initNavBar();
    return editor;
}

std::shared_ptr<AssociationViewController> AssociationViewController::self()
{
    return std::static_pointer_cast<AssociationViewController>(sharedBase());
}

void AssociationViewController::initNavBar()
{
    setTitle(std::string("社团"));
    ResumeEntryEditor::initNavBar();
}

void AssociationViewController::loadData()
{
    name_.clear();
    duty_.clear();
    workContent_.clear();
    startDate_ = "2011-09-01";
    endDate_ = "2014-06-01";
    viewScope_ = "1";
    actionType_ = "add";
    if (practiceId_) {
        actionType_ = "modify";
        name_ = member(practiceItem_, "name");
        duty_ = member(practiceItem_, "duty");
        startDate_ = member(practiceItem_, "startTime");
        endDate_ = member(practiceItem_, "endTime");
        workContent_ = member(practiceItem_, "workContent");
        viewScope_ = member(practiceItem_, "viewScope");
    }
    startDate_ = associationShownDate(startDate_);
    endDate_ = associationShownDate(endDate_);
    infoList_ = fnd::Value::array();
    infoList_.push_back({ { "title", "社团名称" }, { "value", name_ } });
    infoList_.push_back({ { "title", "担任职务" }, { "value", duty_ } });
    infoList_.push_back({ { "title", "担任时间" }, { "value", startDate_ + "-" + endDate_ } });
    infoList_.push_back({ { "title", "权限" }, { "value", visibilityTitle(viewScope_) } });
    infoList_.push_back({ { "title", "工作感想" }, { "value", workContent_ } });
    reloadRows();
}

void AssociationViewController::showValue(Row row, const std::string& value)
{
    infoList_[static_cast<std::size_t>(row)]["value"] = value;
    reloadRows();
}

int AssociationViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(infoList_.size());
}

double AssociationViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    return indexPath.row == ThoughtsRow ? kAssociationThoughtsRowHeight : kAssociationRowHeight;
}

std::shared_ptr<ui::TableViewCell> AssociationViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
    const ui::IndexPath& indexPath)
{
    auto cell = formCell(tableView);
    const fnd::Value& row = infoList_.at(static_cast<std::size_t>(indexPath.row));
    ResumeFormCell::Layout layout { .valueY = 12, .valueMaxHeight = 90, .valueLines = 0 };
    if (indexPath.row == ThoughtsRow) {
        layout.valueMaxHeight = 80;
        layout.arrowY = 40;
        layout.lineY = kAssociationThoughtsRowHeight - 2;
    }
    cell->fill(member(row, "title"), member(row, "value"), layout);
    return cell;
}

void AssociationViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
    const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= infoList_.size())
        return;
    const std::string value = member(infoList_[static_cast<std::size_t>(indexPath.row)], "value");
    switch (indexPath.row) {
    case NameRow:
    case DutyRow: {
        auto input = InputViewController::create();
        input->setTouchdelegate(self());
        input->setIndex(indexPath.row);
        input->setInputFieldWithString(value);
        input->initNavBarWithTitle(indexPath.row == NameRow ? "社团名称" : "担任职务");
        pushPicker(input);
        break;
    }
    case PeriodRow: {
        auto picker = DateSelectViewController::create();
        picker->setDateList({ { { "title", "开始时间" }, { "value", startDate_ } },
                              { { "title", "结束时间" }, { "value", endDate_ } } });
        picker->setSelectDelegate(self());
        picker->setNavTitleString("担任时间");
        picker->setBackString("返回");
        picker->setStartTimeString(startDate_);
        picker->setEndTimeString(endDate_);
        pushPicker(picker);
        break;
    }
    case VisibilityRow:
        pushVisibilityPicker(std::static_pointer_cast<selectAuthorityDelegate>(self()), viewScope_);
        break;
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

void AssociationViewController::setInputIndex(const std::string& text, long index)
{
    if (index == NameRow)
        name_ = text;
    else if (index == DutyRow)
        duty_ = text;
    else
        return;
    showValue(static_cast<Row>(index), text);
}

void AssociationViewController::setTextWithStringIndex(const std::string& text, long index)
{
    workContent_ = text;
    if (index >= 0 && static_cast<std::size_t>(index) < infoList_.size())
        showValue(static_cast<Row>(index), text);
}

void AssociationViewController::returnSelectDate(const fnd::Value& dates)
{
    startDate_ = member(dates, "startTime");
    endDate_ = member(dates, "endTime");
    showValue(PeriodRow, startDate_ + "-" + endDate_);
}

void AssociationViewController::setSelectAuthorityIndex(const std::string& title, int index)
{
    viewScope_ = std::to_string(index);
    showValue(VisibilityRow, title);
}

fnd::Value AssociationViewController::saveEntry() const
{
    return { { "actionType", actionType_ }, { "practiceId", practiceId_.value_or("") },
             { "userId", userIdText() },    { "type", "2" },
             { "name", name_ },             { "duty", duty_ },
             { "workContent", workContent_ }, { "startTime", startDate_ },
             { "endTime", endDate_ },       { "viewScope", viewScope_ } };
}

void AssociationViewController::saveEvent()
{
    const fnd::Value entry = saveEntry();
    const long long userId = fnd::intValue(entry["userId"]);
    startSave([entry] { return ResumeRequest::editSchoolPractice(entry); },
        [userId] { return ResumeRequest::getSchoolPracticeListWithType(userId, 0); }, kCacheKey);
}

void AssociationViewController::savedAndShown()
{
    popDown(practiceId_ ? 1 : 2);
}
