/*
 * Keeps a practice entry in two forms at once: string fields, which are what gets sent, and
 * infoList_, the title/value rows the table draws. loadData() fills both. A tapped row pushes a
 * picker with this editor as its delegate, and the answer comes back through a callback that
 * writes the field and then the row through showValue(). saveEvent() packs the fields into one
 * value and leaves the call, the cache and the closing to the base class. Row numbers come from
 * rowOf() and fieldAt(), so the push order in loadData() must match the order of Field.
 */
#include "resume/PracticePostEditor.h"

#include "core/Common.h"
#include "platform/ui/TableView.h"
#include "resume/ResumeFormCell.h"
#include "service/ResumeRequest.h"

namespace {

constexpr double kPostRowHeight = 44;
constexpr double kPostThoughtsRowHeight = 100;

// An empty text skips the reader, and a text that does not read becomes "" too, so loadData()
// leaves no raw date in the form.
std::string postShownDate(const std::string& text)
{
    return text.empty() ? text : Common::readResumeDate(text).value_or("");
}

} // namespace

PracticePostEditor::PracticePostEditor(Kind kind) : kind_(kind) { }

std::shared_ptr<PracticePostEditor> PracticePostEditor::self()
{
    return std::static_pointer_cast<PracticePostEditor>(sharedBase());
}

void PracticePostEditor::initNavBar()
{
    setTitle(std::string(kind_.title));
    ResumeEntryEditor::initNavBar();
}

int PracticePostEditor::rowOf(Field field) const
{
    // Without a name the other fields move up one: Duty, 1 in the enum, becomes row 0 and
    // Thoughts, 4, becomes row 3. With a name the enum value is the row.
    const int shift = kind_.nameTitle ? 0 : 1;
    if (field == Field::Name)
        return kind_.nameTitle ? 0 : -1;
    return static_cast<int>(field) - shift;
}

std::optional<PracticePostEditor::Field> PracticePostEditor::fieldAt(long row) const
{
    for (Field field : { Field::Name, Field::Duty, Field::Period, Field::Visibility, Field::Thoughts }) {
        if (rowOf(field) == row)
            return field;
    }
    return std::nullopt;
}

void PracticePostEditor::loadData()
{
    name_.clear();
    duty_.clear();
    workContent_.clear();
    startDate_ = "2011-09-01";
    endDate_ = "2014-06-01";
    viewScope_ = "1";
    actionType_ = "add";
    // The id decides the mode, not the item: an id holding "" still means modify. In this mode a
    // missing key replaces the default with "", so an entry without dates shows "-" as its period.
    if (practiceId_) {
        actionType_ = "modify";
        if (kind_.nameTitle)
            name_ = member(practiceItem_, "name");
        duty_ = member(practiceItem_, "duty");
        startDate_ = member(practiceItem_, "startTime");
        endDate_ = member(practiceItem_, "endTime");
        workContent_ = member(practiceItem_, "workContent");
        // A number or a text; its integer value counts.
        viewScope_ = std::to_string(fnd::intValue(fnd::Value(member(practiceItem_, "viewScope"))));
    }
    startDate_ = postShownDate(startDate_);
    endDate_ = postShownDate(endDate_);
    infoList_ = fnd::Value::array();
    if (kind_.nameTitle)
        infoList_.push_back({ { "title", kind_.nameTitle }, { "value", name_ } });
    infoList_.push_back({ { "title", "担任职务" }, { "value", duty_ } });
    infoList_.push_back({ { "title", "担任时间" }, { "value", startDate_ + "-" + endDate_ } });
    infoList_.push_back({ { "title", "权限" }, { "value", visibilityTitle(viewScope_) } });
    infoList_.push_back({ { "title", "工作感想" }, { "value", workContent_ } });
    reloadRows();
}

void PracticePostEditor::showValue(Field field, const std::string& value)
{
    // Needs the rows built by loadData() and a field the kind has: a rowOf() of -1 would turn into
    // a huge index.
    infoList_[static_cast<std::size_t>(rowOf(field))]["value"] = value;
    reloadRows();
}

int PracticePostEditor::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(infoList_.size());
}

double PracticePostEditor::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    return fieldAt(indexPath.row) == Field::Thoughts ? kPostThoughtsRowHeight : kPostRowHeight;
}

std::shared_ptr<ui::TableViewCell> PracticePostEditor::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
    const ui::IndexPath& indexPath)
{
    auto cell = formCell(tableView);
    const fnd::Value& row = infoList_.at(static_cast<std::size_t>(indexPath.row));
    ResumeFormCell::Layout layout { .valueY = 12, .valueMaxHeight = 90, .valueLines = 0 };
    if (fieldAt(indexPath.row) == Field::Thoughts) {
        // Narrower than the other rows, so a long text leaves its caption room.
        layout.valueMaxWidth = 180;
        layout.valueMaxHeight = 80;
        layout.arrowY = 40;
        // 100 - 2 puts the line at 98, just inside the bottom of the taller row.
        layout.lineY = kPostThoughtsRowHeight - 2;
    }
    cell->fill(member(row, "title"), member(row, "value"), layout);
    return cell;
}

void PracticePostEditor::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto field = fieldAt(indexPath.row);
    // A kind without a name maps row -1 to Name, since rowOf(Name) is -1 there; the cast makes -1
    // huge, so the size test still turns it away.
    if (!field || static_cast<std::size_t>(indexPath.row) >= infoList_.size())
        return;
    const fnd::Value& row = infoList_[static_cast<std::size_t>(indexPath.row)];
    switch (*field) {
    case Field::Name:
    case Field::Duty: {
        auto input = InputViewController::create();
        input->setTouchdelegate(self());
        input->setIndex(indexPath.row);
        input->setInputFieldWithString(member(row, "value"));
        input->initNavBarWithTitle(member(row, "title"));
        pushPicker(input);
        break;
    }
    case Field::Period: {
        auto picker = DateSelectViewController::create();
        picker->setDateList({ { { "title", kind_.periodStartTitle }, { "value", startDate_ } },
                              { { "title", "结束时间" }, { "value", endDate_ } } });
        picker->setSelectDelegate(self());
        picker->setNavTitleString(kind_.periodTitle);
        picker->setBackString("返回");
        picker->setStartTimeString(startDate_);
        picker->setEndTimeString(endDate_);
        pushPicker(picker);
        break;
    }
    case Field::Visibility:
        pushVisibilityPicker(std::static_pointer_cast<selectAuthorityDelegate>(self()), viewScope_);
        break;
    case Field::Thoughts: {
        auto editor = TextViewController::create();
        editor->setTouchdelegate(self());
        editor->setIndex(indexPath.row);
        editor->setInputFieldWithString(member(row, "value"));
        editor->initNavBarWithTitle("工作感想");
        pushPicker(editor);
        break;
    }
    }
}

void PracticePostEditor::setInputIndex(const std::string& text, long index)
{
    // A kind without a name has one line of input only: every answer is the post.
    const auto field = kind_.nameTitle ? fieldAt(index) : std::optional(Field::Duty);
    if (field == Field::Name)
        name_ = text;
    else if (field == Field::Duty)
        duty_ = text;
    else
        return;
    // The field is Name or Duty here; the others, and a row that fits no field, returned above.
    // Name can come up just for a kind that has a name row, as showValue() needs.
    showValue(*field, text);
}

void PracticePostEditor::setTextWithStringIndex(const std::string& text, long index)
{
    // Stored before the row is looked up, so an index that fits no row still changes what is
    // saved.
    workContent_ = text;
    if (const auto field = fieldAt(index))
        showValue(*field, text);
}

void PracticePostEditor::returnSelectDate(const fnd::Value& dates)
{
    // Taken as the picker gives them, without postShownDate(); a missing key leaves "".
    startDate_ = member(dates, "startTime");
    endDate_ = member(dates, "endTime");
    showValue(Field::Period, startDate_ + "-" + endDate_);
}

void PracticePostEditor::setSelectAuthorityIndex(const std::string& title, int index)
{
    // The index is the scope itself: 1 is saved as "1", which visibilityTitle() reads as everyone.
    viewScope_ = std::to_string(index);
    showValue(Field::Visibility, title);
}

fnd::Value PracticePostEditor::saveEntry() const
{
    fnd::Value entry = { { "actionType", actionType_ }, { "practiceId", practiceId_.value_or("") },
                         { "userId", userIdText() },    { "type", kind_.type } };
    // A kind without a name sends no "name" key at all, rather than an empty one.
    if (kind_.nameTitle)
        entry["name"] = name_;
    entry["duty"] = duty_;
    entry["workContent"] = workContent_;
    entry["startTime"] = startDate_;
    entry["endTime"] = endDate_;
    entry["viewScope"] = viewScope_;
    return entry;
}

void PracticePostEditor::saveEvent()
{
    // The running save is tested first, so a second tap during a save does not open the sign-in
    // screen.
    if (saving() || signInFirst())
        return;
    // A snapshot copied into the work: picker answers after this point do not reach the running
    // call, and neither function holds a pointer to the editor.
    const fnd::Value entry = saveEntry();
    const long long userId = fnd::intValue(entry["userId"]);
    startSave([entry] { return ResumeRequest::editSchoolPractice(entry); },
        [userId] { return ResumeRequest::getSchoolPracticeListWithType(userId, 0); }, kCacheKey);
}

void PracticePostEditor::savedAndShown()
{
    popDown(practiceId_ ? 1 : 2);
}
