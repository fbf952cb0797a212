/*
 * Turns the flat `functions` table into a three-level tree and shows it as a foldable table, where
 * each section is one level 2 group and each row one level 3 function. Taps on rows, group boxes
 * and chips change the working picks, after which the count, the chips and the table are redrawn
 * from that list. Submitting copies the working picks to the committed ones, which are later
 * expanded into a comma-joined id list. The views must be built before any pick changes, since the
 * redraw uses them unchecked. Section numbers tie the table, the fold states and the tree
 * together, so all three are rebuilt in one load.
 */
#include "search/JobFunctionPicker.h"

#include "core/BaseContolUI.h"
#include "core/Common.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "search/JobFuncViewHeaderLevle1AndLevle2.h"
#include "search/JobFunctionCell.h"
#include "store/DBConnection.h"
#include "store/DBResultSet.h"

#include <cstdio>
#include <map>

namespace {

const gfx::Color kJobFunctionPickerGrey = gfx::Color::fromRgb255(85, 85, 85);

// A missing or null field reads as "", so callers can compare and copy fields without checking for
// them first.
std::string jobFunctionPickerText(const fnd::Value& record, std::string_view key)
{
    const auto* value = fnd::member(record, key);
    return value && !value->is_null() ? fnd::stringValue(*value) : std::string();
}

std::string idOf(const fnd::Value& record) { return jobFunctionPickerText(record, "id"); }

// A record keeps its children under a key equal to its own id: group "7" holds its functions at
// record["7"]. Without such an array the shared empty one is returned, so callers can loop over
// the result or take its size directly. The reference points into the record and lasts only as
// long as the record is unchanged.
const fnd::Value& childrenOf(const fnd::Value& record)
{
    static const fnd::Value none = fnd::Value::array();
    const auto* children = fnd::member(record, idOf(record));
    return children && children->is_array() ? *children : none;
}

} // namespace

std::shared_ptr<JobFunctionPicker> JobFunctionPicker::create(Variant variant, double top, double bottom)
{
    const double width = 320;
    auto picker = std::make_shared<JobFunctionPicker>(variant, gfx::Rect { 0, top, width, std::max(0.0, bottom - top) });
    // build() needs sharedView(), which works only once a shared pointer owns the picker, so it
    // runs here and not in the constructor.
    picker->build();
    return picker;
}

JobFunctionPicker::JobFunctionPicker(Variant variant, const gfx::Rect& frame)
    : ui::View(frame)
    , variant_(variant)
{
    setBackgroundColor(gfx::Color::white());
    setHidden(true);
}

// Rebuilds the tree and the section list from nothing, which also invalidates pointers handed out
// by groupOfSection(). Without a database or a result the tree stays empty. The picks are left as
// they are.
void JobFunctionPicker::loadFunctions(DBConnection* database)
{
    jobFuncTotalList_ = fnd::Value::array();
    jobFuncList_ = fnd::Value::array();
    jobFuncListData_ = fnd::Value::array();
    dicFunCloseAndOpen_ = fnd::Value::object();
    sections_.clear();
    if (database) {
        if (auto rows = database->executeQuery("SELECT * FROM functions")) {
            while (rows->next()) {
                fnd::Value record = fnd::Value::object();
                for (const char* key : { "name", "parentId", "id", "level" })
                    record[key] = rows->stringForColumn(key).value_or("");
                // Level 1 rows are copied here before the record is moved into the full list
                // below.
                if (fnd::intValue(record["level"]) == 1)
                    jobFuncList_.push_back(record);
                jobFuncTotalList_.push_back(std::move(record));
            }
        }
    }
    // One pass per level keeps table order within every parent.
    std::map<std::string, fnd::Value> functionsByGroup;
    // These pointers refer to elements of jobFuncTotalList_, which must not grow or change until
    // the tree is finished.
    std::map<std::string, std::vector<const fnd::Value*>> groupsByCategory;
    for (const auto& row : jobFuncTotalList_) {
        const auto level = fnd::intValue(row.at("level"));
        if (level == 3) {
            auto& list = functionsByGroup[jobFunctionPickerText(row, "parentId")];
            if (list.is_null())
                list = fnd::Value::array();
            list.push_back(row);
        } else if (level == 2) {
            groupsByCategory[jobFunctionPickerText(row, "parentId")].push_back(&row);
        }
    }
    // Copies are assembled from the bottom up: functions go into a group, groups into a category,
    // and the category into the tree. A group whose parentId matches no level 1 row gets no
    // section.
    for (const auto& category : jobFuncList_) {
        fnd::Value categoryCopy = category;
        fnd::Value groups = fnd::Value::array();
        const auto found = groupsByCategory.find(idOf(category));
        if (found != groupsByCategory.end()) {
            for (const auto* group : found->second) {
                fnd::Value groupCopy = *group;
                const auto functions = functionsByGroup.find(idOf(*group));
                groupCopy[idOf(*group)] = functions != functionsByGroup.end() ? functions->second : fnd::Value::array();
                dicFunCloseAndOpen_[std::to_string(sections_.size())] = "close";
                // Both sizes are read before the push that follows, so they are the indexes this
                // category and group are about to get. With groups A and B in the first category
                // and C in the second, the sections are {0, 0, true}, {0, 1, false} and {1, 0,
                // true}.
                sections_.push_back({ jobFuncListData_.size(), groups.size(), groups.empty() });
                groups.push_back(std::move(groupCopy));
            }
        }
        // A category without groups is kept with an empty array but adds no section, so the table
        // doesn't show it.
        categoryCopy[idOf(category)] = std::move(groups);
        jobFuncListData_.push_back(std::move(categoryCopy));
    }
    // The tree may be loaded before build() has made the table.
    if (funcTable_)
        funcTable_->reloadData();
}

void JobFunctionPicker::build()
{
    const double width = frame().size.width;
    const double height = frame().size.height;
    // The button actions hold the picker weakly. The picker owns the buttons, so a strong capture
    // would form a cycle that keeps it alive.
    auto weak = std::weak_ptr<JobFunctionPicker>(std::static_pointer_cast<JobFunctionPicker>(sharedView()));

    // The height is 10 + 44 + 5 = 59 points, the same as the folded height set later.
    viewBack_ = ui::View::create({ 0, 0, width, kTopBackTop + kTopBackHeight + 5 });
    viewBack_->setBackgroundColor(gfx::Color::fromRgb255(247, 247, 247));
    addSubview(viewBack_);

    topBack_ = ui::Button::create(ui::ButtonType::Custom, { 0, kTopBackTop, width, kTopBackHeight });
    topBack_->setBackgroundColor(gfx::Color::white());
    // Selected means unfolded, which matches isOpenJob_ starting as true.
    topBack_->setSelected(true);
    topBack_->addAction(
        [weak](ui::Control&) {
            if (auto self = weak.lock())
                self->btnJobFunction();
        },
        ui::ControlEvent::TouchUpInside);
    viewBack_->addSubview(topBack_);
    auto title = ui::Label::create({ 15, 0, 100, kTopBackHeight });
    title->setText("已选类别");
    title->setFont(gfx::Font::helvetica(13));
    title->setTextColor(kJobFunctionPickerGrey);
    // The title, count and arrow don't take touches, so a tap on them still reaches the button
    // beneath.
    title->setUserInteractionEnabled(false);
    topBack_->addSubview(title);
    countLabel_ = ui::Label::create({ width - 60, 0, 30, kTopBackHeight });
    countLabel_->setTag(kCountTag);
    countLabel_->setFont(gfx::Font::systemFont(14));
    countLabel_->setTextColor(kJobFunctionPickerGrey);
    countLabel_->setUserInteractionEnabled(false);
    topBack_->addSubview(countLabel_);
    auto arrow = ui::ImageView::create(gfx::Rect { width - 30, (kTopBackHeight - 20) / 2, 20, 20 });
    arrow->setTag(kArrowTag);
    arrow->setImage(Common::packagePicture("green_bottom"));
    arrow->setUserInteractionEnabled(false);
    topBack_->addSubview(arrow);
    slectCountJobCount(0);

    viewJob_ = ui::View::create({ 0, kTopBackTop + kTopBackHeight, width, 0 });
    viewJob_->setBackgroundColor(gfx::Color::white());
    // Clipping keeps chips from being drawn outside the area when its height is zero.
    viewJob_->setClipsToBounds(true);
    viewBack_->addSubview(viewJob_);

    funcTable_ = ui::TableView::create({ 0, viewBack_->frame().maxY(), width, 0 }, ui::TableViewStyle::Plain);
    funcTable_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    funcTable_->setBackgroundColor(gfx::Color::clear());
    funcTable_->setTableFooterView(ui::View::create());
    funcTable_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(weak.lock()));
    funcTable_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(weak.lock()));
    addSubview(funcTable_);
    placeTable();

    // The button starts 50 points above the bottom edge and is 35 high, leaving 15 points below it
    // within the margin the table keeps free.
    submitButton_ = ui::Button::create(ui::ButtonType::Custom, { 15, height - kBottomMargin + 30, 290, 35 });
    submitButton_->setTitle("完成");
    submitButton_->setTitleColor(gfx::Color::white());
    submitButton_->setBackgroundColor(Common::getBtnColor());
    submitButton_->setCornerRadius(4);
    submitButton_->addAction(
        [weak](ui::Control&) {
            if (auto self = weak.lock())
                self->jobFuncSubmitBtn();
        },
        ui::ControlEvent::TouchUpInside);
    addSubview(submitButton_);
}

// Fits the table between the chip area and the bottom margin, so it must run after each change of
// viewBack_'s height. In a picker 500 high with the back view at 59, the table gets 500 - 80 - 59
// = 361 points. Chips that use up all the space leave it a height of zero.
void JobFunctionPicker::placeTable()
{
    const double top = viewBack_->frame().maxY();
    funcTable_->setFrame({ 0, top, frame().size.width, std::max(0.0, frame().size.height - kBottomMargin - top) });
}

// Section numbers run through all categories, so the stored place turns one into a category index
// and a group index within it.
const fnd::Value* JobFunctionPicker::groupOfSection(long section) const
{
    if (section < 0 || static_cast<std::size_t>(section) >= sections_.size())
        return nullptr;
    const auto& place = sections_[static_cast<std::size_t>(section)];
    const auto& category = jobFuncListData_[place.category];
    return &childrenOf(category)[place.group];
}

// Null means the section doesn't exist; a group without functions gives an empty array instead.
const fnd::Value* JobFunctionPicker::functionsOf(long section) const
{
    const auto* group = groupOfSection(section);
    return group ? &childrenOf(*group) : nullptr;
}

bool JobFunctionPicker::isCategoryFirst(long section) const
{
    return section >= 0 && static_cast<std::size_t>(section) < sections_.size()
        && sections_[static_cast<std::size_t>(section)].first;
}

// Looks at the working picks by id alone, so a picked function doesn't make its group count as
// picked.
bool JobFunctionPicker::isPicked(const std::string& id) const
{
    for (const auto& pick : selectFuncList_)
        if (idOf(pick) == id)
            return true;
    return false;
}

// Keeps a group and its own functions from being picked together, since a group already stands for
// all of them. The change is made on a copy that replaces the working picks only at the end, so a
// refused tap alters nothing. `row` is ignored when `group` is true.
void JobFunctionPicker::didSelectJob(bool group, long section, long row)
{
    const auto* groupRecord = groupOfSection(section);
    if (!groupRecord)
        return;
    const fnd::Value* target = groupRecord;
    if (!group) {
        const auto& functions = childrenOf(*groupRecord);
        if (row < 0 || static_cast<std::size_t>(row) >= functions.size())
            return;
        target = &functions[static_cast<std::size_t>(row)];
    }
    const std::string targetId = idOf(*target);
    const std::string targetParent = jobFunctionPickerText(*target, "parentId");
    fnd::Value picks = selectFuncList_;
    // Picking a group drops its picked functions, and picking a function drops its picked group:
    // with group 7 picked, a tap on its function 71 leaves 71 alone. The loop runs backwards so
    // that an erase doesn't shift entries still to be checked.
    for (std::size_t i = picks.size(); i-- > 0;) {
        const bool conflicts = group ? jobFunctionPickerText(picks[i], "parentId") == targetId : idOf(picks[i]) == targetParent;
        if (conflicts)
            picks.erase(i);
    }
    // A target already among the picks is taken out, and this works even when the list is full.
    bool removed = false;
    for (std::size_t i = 0; i < picks.size(); ++i) {
        if (idOf(picks[i]) == targetId) {
            picks.erase(i);
            removed = true;
            break;
        }
    }
    if (!removed) {
        // The limit is tested after conflicts are gone. With five picks, two of them functions of
        // group 7, picking group 7 leaves three and then makes four.
        if (picks.size() >= kMaxPicks) {
            Common::alerViewTip("最多选5项");
            return;
        }
        // The pick is a flat copy of four text fields, without a group's nested functions. It
        // doesn't depend on the tree and survives a reload.
        fnd::Value pick = fnd::Value::object();
        for (const char* key : { "name", "parentId", "id", "level" })
            pick[key] = jobFunctionPickerText(*target, key);
        picks.push_back(std::move(pick));
    }
    selectFuncList_ = std::move(picks);
    slectCountJobCount(selectFuncList_.size());
    // The reload redraws the ticks on rows and headers; the chips are then laid out anew, which
    // also moves the table.
    funcTable_->reloadData();
    initTopBackView();
}

void JobFunctionPicker::didSelectViewHeaderImage(long section)
{
    const std::string key = std::to_string(section);
    const auto* state = fnd::member(dicFunCloseAndOpen_, key);
    // A section without a stored state counts as open, as it does when the table asks for rows and
    // headers, so its first toggle closes it.
    const bool closed = state && state->is_string() && state->get<std::string>() == "close";
    dicFunCloseAndOpen_[key] = closed ? "open" : "close";
    funcTable_->reloadData();
}

void JobFunctionPicker::controlSelect(long section)
{
    // In the search variant a tap on the group box has no effect.
    if (variant_ == Variant::Nearby)
        didSelectJob(true, section, 0);
}

void JobFunctionPicker::slectCountJobCount(std::size_t count)
{
    char buffer[32];
    // The 5 is written into the text here and in the limit message, so both must change along with
    // kMaxPicks.
    std::snprintf(buffer, sizeof buffer, "%ld/5", static_cast<long>(count));
    ui::AttributedString shown { std::string(buffer) };
    shown.setColor(kJobFunctionPickerGrey, 0, shown.length());
    shown.setFont(gfx::Font::systemFont(14), 0, shown.length());
    // The colour of the first character comes after the grey over the whole text, or the grey
    // would cover it. In "3/5" only the 3 is coloured.
    shown.setColor(gfx::Color::fromRgb255(0, 195, 195).withAlpha(0.9), 0, 1);
    countLabel_->setAttributedText(std::move(shown));
}

void JobFunctionPicker::btnJobFunction()
{
    slectCountJobCount(selectFuncList_.size());
    const bool selected = !topBack_->isSelected();
    topBack_->setSelected(selected);
    if (auto arrow = std::dynamic_pointer_cast<ui::ImageView>(topBack_->viewWithTag(kArrowTag)))
        arrow->setImage(Common::packagePicture(selected ? "green_bottom" : "green_top"));
    // The flag must be set before initTopBackView(), which reads it to decide whether to make
    // chips.
    isOpenJob_ = selected;
    // Without picks the chip area is already at its folded height, so only the arrow and the flags
    // change.
    if (!selectFuncList_.empty()) {
        if (selected) {
            initTopBackView();
        } else {
            // Loops over a copy of the subview list, because removing a chip changes the original.
            for (const auto& chip : std::vector<std::shared_ptr<ui::View>>(viewJob_->subviews()))
                chip->removeFromSuperview();
            auto area = viewJob_->frame();
            area.size.height = 0;
            viewJob_->setFrame(area);
            auto back = viewBack_->frame();
            back.size.height = topBack_->frame().maxY() + 5;
            viewBack_->setFrame(back);
        }
    }
    // Folding changes viewBack_'s height here, so the table is moved up to follow it.
    placeTable();
}

// Rebuilds every chip from the working picks and sizes the area around them. It must run after
// each change to that list, because a chip's tag is its index in the list.
void JobFunctionPicker::initTopBackView()
{
    for (const auto& chip : std::vector<std::shared_ptr<ui::View>>(viewJob_->subviews()))
        chip->removeFromSuperview();
    const double width = frame().size.width;
    const auto measurer = gfx::TextMeasurer::current();
    auto weak = std::weak_ptr<JobFunctionPicker>(std::static_pointer_cast<JobFunctionPicker>(sharedView()));
    double x = 10;
    double y = 15;
    // Folded, the area keeps no chips; unfolding lays them out again.
    const std::size_t chips = isOpenJob_ ? selectFuncList_.size() : 0;
    for (std::size_t i = 0; i < chips; ++i) {
        const std::string name = jobFunctionPickerText(selectFuncList_[i], "name");
        // The extra 30 points leave room for the cross, which starts 15 points before the chip's
        // right edge.
        const double chipWidth = measurer->sizeOfText(name, gfx::Font::systemFont(12), width).width + 30;
        // A chip that would pass the right margin starts a new line. At width 320, two chips of
        // 150 sit at x = 10 and would need 170 + 150 = 320, over the limit of 310, so the second
        // goes to x = 10, y = 50. The test x > 10 keeps an overlong name from leaving an empty
        // line before it.
        if (x + chipWidth > width - 10 && x > 10) {
            x = 10;
            y += kChipLineStep;
        }
        auto chip = BaseContolUI::getButtonNormalImagSelectImageBackGroudTitleTextColorSuperView(
            std::nullopt, std::nullopt, gfx::Color::fromRgb255(75, 178, 175), name, gfx::Color::white(), viewJob_);
        chip->titleLabel()->setFont(gfx::Font::systemFont(12));
        chip->setTitleEdgeInsets({ 2, 0, 0, 23 });
        chip->setCornerRadius(3);
        chip->setTag(static_cast<int>(i));
        chip->setFrame({ x, y, chipWidth, kChipHeight });
        chip->addAction(
            [weak](ui::Control& control) {
                if (auto self = weak.lock())
                    self->deleImage(control.tag());
            },
            ui::ControlEvent::TouchUpInside);
        auto cross = ui::ImageView::create(gfx::Rect { chipWidth - 15, 8, 9, 9 });
        cross->setImage(Common::packagePicture("delete_suggest"));
        cross->setUserInteractionEnabled(false);
        chip->addSubview(cross);
        x += chipWidth + 10;
    }
    auto area = viewJob_->frame();
    auto back = viewBack_->frame();
    area.origin.y = topBack_->frame().maxY() + 2;
    if (!selectFuncList_.empty() && isOpenJob_) {
        // With one line y is 15, so the area is 50 high. It begins at 56, ends at 106, and the
        // back view becomes 116 high.
        area.size.height = y + kChipLineStep;
        back.size.height = area.maxY() + 10;
    } else {
        area.size.height = 0;
        back.size.height = topBack_->frame().maxY() + 5;
    }
    viewJob_->setFrame(area);
    viewBack_->setFrame(back);
    placeTable();
}

void JobFunctionPicker::deleImage(int tag)
{
    // A tag outside the current list is ignored.
    if (tag < 0 || static_cast<std::size_t>(tag) >= selectFuncList_.size())
        return;
    selectFuncList_.erase(static_cast<std::size_t>(tag));
    slectCountJobCount(selectFuncList_.size());
    // The later picks have moved down by one index, so the chips are rebuilt to give them matching
    // tags.
    initTopBackView();
    funcTable_->reloadData();
}

void JobFunctionPicker::refresh()
{
    slectCountJobCount(selectFuncList_.size());
    initTopBackView();
    funcTable_->reloadData();
}

void JobFunctionPicker::show()
{
    // Ticks made since the last submit are dropped here and not in hide(), which leaves the
    // working list alone.
    selectFuncList_ = committedFuncList_;
    refresh();
    setHidden(false);
}

void JobFunctionPicker::hide() { setHidden(true); }

void JobFunctionPicker::jobFuncSubmitBtn()
{
    // The picks are committed before the callback runs, so it can already read the new
    // getJobParameters() and filterTitle().
    committedFuncList_ = selectFuncList_;
    hide();
    if (onSubmit)
        onSubmit();
}

// Anything but an array clears the picks. Entries need the same fields as picks made by tapping:
// "name" for the chip, "id" and "parentId" for toggling, and "level" for expanding groups.
void JobFunctionPicker::editJobFuncMethod(const fnd::Value& picks)
{
    selectFuncList_ = picks.is_array() ? picks : fnd::Value::array();
    committedFuncList_ = selectFuncList_;
    refresh();
}

std::string JobFunctionPicker::filterTitle() const
{
    if (committedFuncList_.empty())
        return "不限";
    // Counts picks and not functions, so a group adds one however many functions it holds.
    return "已选" + std::to_string(committedFuncList_.size()) + "项";
}

// For a function 31 followed by a group 7 holding 71 and 72, the result is "31,71,72". A group
// that has no functions or isn't in the loaded tree adds no id.
std::string JobFunctionPicker::competencyOf(const fnd::Value& picks) const
{
    std::string joined;
    auto append = [&joined](const std::string& id) {
        if (!joined.empty())
            joined += ",";
        joined += id;
    };
    for (const auto& pick : picks) {
        // The level goes through text first, so a number and its text form are read alike.
        if (fnd::intValue(fnd::Value(jobFunctionPickerText(pick, "level"))) != 2) {
            append(idOf(pick));
            continue;
        }
        const std::string id = idOf(pick);
        for (std::size_t s = 0; s < sections_.size(); ++s) {
            // The result needs no null check, because s stays below the section count.
            const auto* group = groupOfSection(static_cast<long>(s));
            if (idOf(*group) != id)
                continue;
            for (const auto& function : childrenOf(*group))
                append(idOf(function));
            break;
        }
    }
    return joined;
}

std::string JobFunctionPicker::getJobParameters() const { return competencyOf(committedFuncList_); }

int JobFunctionPicker::numberOfSectionsInTableView(ui::TableView&) { return static_cast<int>(sections_.size()); }

int JobFunctionPicker::tableViewNumberOfRowsInSection(ui::TableView&, int section)
{
    const auto* state = fnd::member(dicFunCloseAndOpen_, std::to_string(section));
    // A closed section reports no rows, while its header stays so that it can be opened again.
    if (state && state->is_string() && state->get<std::string>() == "close")
        return 0;
    const auto* functions = functionsOf(section);
    return functions ? static_cast<int>(functions->size()) : 0;
}

std::shared_ptr<ui::TableViewCell> JobFunctionPicker::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                      const ui::IndexPath& indexPath)
{
    // Each variant uses one identifier for both the lookup and the creation, so that cells can be
    // found again for reuse.
    const char* identifier
        = variant_ == Variant::Search ? JobFunctionCell::kSearchReuseIdentifier : JobFunctionCell::kReuseIdentifier;
    auto cell = std::dynamic_pointer_cast<JobFunctionCell>(tableView.dequeueReusableCell(identifier));
    if (!cell)
        cell = JobFunctionCell::create(std::string(identifier));
    const auto* functions = functionsOf(indexPath.section);
    if (functions && indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < functions->size())
        cell->fillFunction((*functions)[static_cast<std::size_t>(indexPath.row)], selectFuncList_);
    return cell;
}

double JobFunctionPicker::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return variant_ == Variant::Search ? JobFunctionCell::kSearchRowHeight : JobFunctionCell::kNearbyRowHeight;
}

double JobFunctionPicker::tableViewHeightForHeaderInSection(ui::TableView&, int section)
{
    // Must choose by the same test as tableViewViewForHeaderInSection(), so that the height fits
    // the header built there.
    return isCategoryFirst(section) ? JobFuncViewHeaderLevle1AndLevle2::kHeight : JobFunctableViewHeader::kHeight;
}

// Makes a new header on each call with the current open and picked flags. A table reload is
// therefore enough to show a changed fold or tick.
std::shared_ptr<ui::View> JobFunctionPicker::tableViewViewForHeaderInSection(ui::TableView& tableView, int section)
{
    const auto* group = groupOfSection(section);
    if (!group)
        return nullptr;
    const auto* state = fnd::member(dicFunCloseAndOpen_, std::to_string(section));
    const bool open = !(state && state->is_string() && state->get<std::string>() == "close");
    const bool picked = isPicked(idOf(*group));
    const double width = tableView.bounds().width();
    std::shared_ptr<JobFunctableViewHeader> header;
    if (isCategoryFirst(section)) {
        // The first group of a category also gets the category record, as its header covers both
        // levels.
        const auto& category = jobFuncListData_[sections_[static_cast<std::size_t>(section)].category];
        header = JobFuncViewHeaderLevle1AndLevle2::initWithFrame({ 0, 0, width, JobFuncViewHeaderLevle1AndLevle2::kHeight },
                                                                 open, picked, jobFunctionPickerText(*group, "name"), section, category);
    } else {
        header = JobFunctableViewHeader::initWithFrame({ 0, 0, width, JobFunctableViewHeader::kHeight }, open, picked,
                                                       jobFunctionPickerText(*group, "name"), section);
    }
    // The cast goes through the picker because ui::View and the delegate interface are unrelated
    // types. The header keeps only a weak pointer, so this makes no ownership cycle.
    header->setJobFunDeleget(std::static_pointer_cast<JobFunctabeViewHeaderDele>(
        std::static_pointer_cast<JobFunctionPicker>(sharedView())));
    return header;
}

void JobFunctionPicker::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    // Clears the table's own highlight, since the check box is what marks a picked row.
    tableView.deselectRowAtIndexPath(indexPath, true);
    didSelectRow(indexPath.section, indexPath.row);
}
