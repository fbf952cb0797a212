/*
 * Builds a row of filter buttons with a drop-down list beneath, and keeps each filter's current
 * choice as the title of its button. A tap goes through searchBtnClick, which records the selected
 * index and then either calls onPicker or opens the tree, whose rows are answered from that index.
 * A chosen row is written back as button text, and codeOf turns the text into a request code. Bars
 * have to come from create, because build needs the shared owner to exist already.
 */
#include "search/SearchFilterBar.h"

#include "core/Common.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"
#include "views/UserInfoCell.h"

namespace {

const gfx::Color kSearchFilterBarGrey = gfx::Color::fromRgb255(85, 85, 85);

// A missing member and a null one both read as "".
std::string filterMemberText(const fnd::Value& item, std::string_view key)
{
    const auto* value = fnd::member(item, key);
    return value && !value->is_null() ? fnd::stringValue(*value) : std::string();
}

// The display text of a code-table entry: its one pair's value.
std::string codeEntryText(const fnd::Value& entry)
{
    // An empty object has no first pair to read, so it is turned away before begin() is used. For
    // example {"01": "Sales"} gives "Sales" and {} gives "".
    if (!entry.is_object() || entry.empty())
        return {};
    const auto& value = entry.begin().value();
    return value.is_null() ? std::string() : fnd::stringValue(value);
}

// The arrow's width counts in the centring of the name label, so a wider picture shifts the label
// to the left.
constexpr double kFilterArrowWidth = 9;
constexpr double kFilterArrowHeight = 7;

} // namespace

std::shared_ptr<SearchFilterBar> SearchFilterBar::create(std::vector<Filter> filters, ui::View& host, double bottom)
{
    return create(std::move(filters), host, bottom, Style {});
}

std::shared_ptr<SearchFilterBar> SearchFilterBar::create(std::vector<Filter> filters, ui::View& host, double bottom,
                                                         Style style)
{
    // Building is a separate step because weak_from_this() is still empty inside the constructor;
    // the actions made there would never reach the bar.
    auto bar = std::make_shared<SearchFilterBar>(std::move(filters), style);
    bar->build(host, bottom);
    return bar;
}

SearchFilterBar::SearchFilterBar(std::vector<Filter> filters, Style style)
    : filters_(std::move(filters))
    , style_(style)
{
}

void SearchFilterBar::build(ui::View& host, double bottom)
{
    // The buttons and the cover's recognizer hold these actions while the bar holds the views. A
    // strong capture would close that circle and keep the bar alive for ever.
    std::weak_ptr<SearchFilterBar> weak = weak_from_this();
    const double top = style_.top;
    const double height = style_.buttonHeight;
    for (std::size_t i = 0; i < filters_.size(); ++i) {
        const int index = static_cast<int>(i);
        // Buttons stand edge to edge from the left: button 2 starts at 2 * 64 = 128.
        const double x = index * kButtonWidth;
        auto button = ui::Button::create(ui::ButtonType::Custom, { x, top, kButtonWidth, height });
        button->setTag(kButtonTagBase + index);
        button->setTitle(filters_[i].defaultValue);
        button->setTitleColor(kSearchFilterBarGrey, ui::ControlState::Normal);
        button->setTitleColor(style_.selectedColor, ui::ControlState::Selected);
        button->titleLabel()->setFont(gfx::Font::helvetica(style_.titleFontSize));
        button->setTitleEdgeInsets({ style_.titleTopInset, 0, 0, 0 });
        button->setBackgroundColor(gfx::Color::fromRgb255(247, 247, 247));
        button->addAction(
            [weak, index](ui::Control&) {
                if (auto self = weak.lock())
                    self->searchBtnClick(index);
            },
            ui::ControlEvent::TouchUpInside);

        const double labelWidth = filters_[i].labelWidth;
        // Centres label, a 2-point gap and arrow as one group. With a label width of 40 the group
        // is 51 wide, so it starts at (64 - 51) / 2 = 6.5 and the arrow at 48.5.
        const double labelX = (kButtonWidth - labelWidth - kFilterArrowWidth - 2) / 2;
        auto label = ui::Label::create({ labelX, 6, labelWidth, 18 });
        label->setTag(kLabelTagBase + index);
        label->setText(filters_[i].name);
        label->setFont(gfx::Font::helvetica(12));
        label->setTextColor(kSearchFilterBarGrey);
        label->setTextAlignment(gfx::TextAlignment::Center);
        // The label lies on top of the button, so it gives up touches to let the tap reach the
        // button's action.
        label->setUserInteractionEnabled(false);
        button->addSubview(label);
        auto arrow = ui::ImageView::create(gfx::Rect { labelX + labelWidth + 2, 12, kFilterArrowWidth, kFilterArrowHeight });
        arrow->setTag(kArrowTagBase + index);
        arrow->setImage(Common::packagePicture("arrow_downslcgrey"));
        button->addSubview(arrow);

        auto bottomLine = ui::View::create({ 0, height - 1, kButtonWidth, 1 });
        bottomLine->setBackgroundColor(gfx::Color::fromRgb255(229, 229, 229));
        bottomLine->setUserInteractionEnabled(false);
        button->addSubview(bottomLine);
        host.addSubview(button);
        buttons_.push_back(button);

        // Separators stand only between buttons, so the last button gets none. Each straddles the
        // shared edge: the first runs from 63.5 to 64.5.
        if (i + 1 < filters_.size()) {
            auto separator = ui::ImageView::create(gfx::Rect { x + kButtonWidth - 0.5, top + 8, 1, height - 16 });
            separator->setImage(Common::packagePicture("arrow_downslcline"));
            host.addSubview(separator);
        }
    }

    const double listTop = top + height;
    // With the default style the list starts at 64 + 40 = 104. A `bottom` above that gives a cover
    // of height 0 instead of a negative one.
    coverView_ = ui::View::create({ 0, listTop, 320, std::max(0.0, bottom - listTop) });
    coverView_->setBackgroundColor(gfx::Color::fromWhite(0, style_.coverAlpha));
    coverView_->setHidden(true);
    auto tap = ui::TapGestureRecognizer::create();
    tap->addAction([weak](ui::GestureRecognizer& recognizer) {
        if (recognizer.state() != ui::GestureRecognizerState::Ended)
            return;
        if (auto self = weak.lock())
            self->bgTappedAction();
    });
    coverView_->addGestureRecognizer(tap);
    host.addSubview(coverView_);

    // Parked one button width off the left edge, so the first selection slides the line in from
    // outside.
    slideLine_ = ui::ImageView::create(gfx::Rect { -kButtonWidth, listTop - 2, kButtonWidth, 2 });
    slideLine_->setBackgroundColor(style_.selectedColor);
    slideLine_->setHidden(true);
    host.addSubview(slideLine_);

    // The list's tables are made when it is first opened: most visits never open it.
    host_ = host.sharedView();
    listTop_ = listTop;

    // Takes its own taps, so that a tap on it neither chooses nor closes anything.
    hideBar_ = ui::View::create({ 0, listTop + kListHeight, 320, 20 });
    hideBar_->setBackgroundColor(gfx::Color::white());
    auto handle = ui::ImageView::create(gfx::Rect { 140, 4, 40, 12 });
    handle->setImage(Common::packagePicture("btn_hidebar"));
    hideBar_->addSubview(handle);
    hideBar_->setHidden(true);
    host.addSubview(hideBar_);
}

// Creates the tree on first use, even from a const call. The bar has to be owned by a shared_ptr
// here, since shared_from_this() throws otherwise. If the host view is already gone, the tree is
// still made and returned but is placed in no view.
const std::shared_ptr<InfiniteTreeView>& SearchFilterBar::pushTreeView() const
{
    if (!pushTreeView_) {
        auto self = std::const_pointer_cast<SearchFilterBar>(shared_from_this());
        pushTreeView_ = InfiniteTreeView::loadFromXib();
        pushTreeView_->setFrame({ 0, listTop_, 320, kListHeight });
        pushTreeView_->setDataSource(self);
        pushTreeView_->setDelegate(self);
        pushTreeView_->setHidden(true);
        // Where it would have stood had it been made with the bar: under the handle bar.
        if (auto host = host_.lock())
            host->insertSubviewBelow(pushTreeView_, hideBar_.get());
    }
    return pushTreeView_;
}

// Resets every button before marking the one tapped, so at most one looks selected. An index out
// of range changes nothing. The recorded index is what the list's data source answers for, so this
// has to run before the tree reloads.
void SearchFilterBar::selectButton(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= buttons_.size())
        return;
    slideLine_->setHidden(false);
    for (const auto& each : buttons_) {
        each->setSelected(false);
        // The index is recovered from the tag, because the label and arrow inside the button are
        // found by the same offset.
        const int i = each->tag() - kButtonTagBase;
        if (auto label = std::dynamic_pointer_cast<ui::Label>(each->viewWithTag(kLabelTagBase + i)))
            label->setTextColor(kSearchFilterBarGrey);
        if (auto arrow = std::dynamic_pointer_cast<ui::ImageView>(each->viewWithTag(kArrowTagBase + i)))
            arrow->setImage(Common::packagePicture("arrow_downslcgrey"));
    }
    const auto& tapped = buttons_[static_cast<std::size_t>(index)];
    tapped->setSelected(true);
    selectBtnIndex_ = index;
    if (auto label = std::dynamic_pointer_cast<ui::Label>(tapped->viewWithTag(kLabelTagBase + index)))
        label->setTextColor(style_.selectedColor);
    if (auto arrow = std::dynamic_pointer_cast<ui::ImageView>(tapped->viewWithTag(kArrowTagBase + index)))
        arrow->setImage(Common::packagePicture("arrow_downslcviolet"));
    // The animation block owns a copy of the pointer, so the line stays valid even if the bar goes
    // away first.
    auto line = slideLine_;
    const double x = index * kButtonWidth;
    ui::View::animate(kSlideDuration, [line, x] {
        auto frame = line->frame();
        frame.origin.x = x;
        line->setFrame(frame);
    });
}

void SearchFilterBar::searchBtnClick(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= filters_.size())
        return;
    selectButton(index);
    if (filters_[static_cast<std::size_t>(index)].kind == ListKind::Picker) {
        // The list of another filter may still be open; it closes before the screen is told to
        // show its picker.
        showList(false);
        if (onPicker)
            onPicker(index);
        return;
    }
    const auto& tree = pushTreeView();
    // Closing the list with a tap on the cover can leave the tree on a city's second level.
    // Reopening starts again from the first, whose rows belong to the filter just selected.
    if (tree->level() > 0)
        tree->back();
    showList(true);
    tree->reloadData();
    if (onList)
        onList(index);
}

void SearchFilterBar::showList(bool shown)
{
    coverView_->setHidden(!shown);
    // Hiding must not create the tree: pushTreeView() would build one merely to hide it, so a
    // close before the first opening skips this.
    if (shown || pushTreeView_)
        pushTreeView()->setHidden(!shown);
    hideBar_->setHidden(!shown);
}

bool SearchFilterBar::isListOpen() const
{
    return pushTreeView_ && !pushTreeView_->isHidden();
}

void SearchFilterBar::hideCoverAndPushThree()
{
    showList(false);
    if (onChoice)
        onChoice();
}

// The button texts and the committed city stay as they were, and onChoice is not called. The
// first-level row also keeps its last value.
void SearchFilterBar::bgTappedAction()
{
    showList(false);
    selectLevelTwoIndex_ = 0;
}

// A button without a title reads as "". An index outside the bar throws, because button() uses
// at().
std::string SearchFilterBar::buttonText(int index) const
{
    return button(index)->titleForState(ui::ControlState::Normal).value_or(std::string());
}

// The title is the stored value, so this also changes what isDefault and codeOf answer. It leaves
// committedCity_ alone.
void SearchFilterBar::setButtonText(int index, const std::string& text)
{
    button(index)->setTitle(text, ui::ControlState::Normal);
}

std::string SearchFilterBar::getSearchConditionKeyByValue(int index, const std::string& value) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= filters_.size())
        return {};
    const fnd::Value* list = filters_[static_cast<std::size_t>(index)].list;
    if (!list || !list->is_array())
        return {};
    std::string code;
    for (const auto& entry : *list) {
        if (!entry.is_object())
            continue;
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            if (!it.value().is_null() && fnd::stringValue(it.value()) == value) {
                code = it.key();
                // Leaves only the inner loop, so a later entry with the same text replaces the
                // code. For "A" in [{"1": "A"}, {"2": "A"}] the result is "2".
                break;
            }
        }
    }
    return code;
}

std::string SearchFilterBar::codeOf(int index) const
{
    // The default text is tested first, so it gives defaultCode even when the list holds an entry
    // with the same text.
    if (isDefault(index))
        return filter(index).defaultCode;
    return getSearchConditionKeyByValue(index, buttonText(index));
}

// The result points into the filter's shared list, so it is good only while that list lives
// unchanged. A bad index, a missing list or a row past the end gives null.
const fnd::Value* SearchFilterBar::entryAt(int index, std::size_t row) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= filters_.size())
        return nullptr;
    const fnd::Value* list = filters_[static_cast<std::size_t>(index)].list;
    if (!list || !list->is_array() || row >= list->size())
        return nullptr;
    return &(*list)[row];
}

const fnd::Value* SearchFilterBar::citiesOf(const fnd::Value& entry) const
{
    const auto* cities = fnd::member(entry, "cityList");
    return cities && cities->is_array() ? cities : nullptr;
}

// Returns a copy. Choice {3, 0} is first-level entry 3 itself, and {3, 2} is element 1 of that
// entry's "cityList".
std::optional<fnd::Value> SearchFilterBar::cityOf(int index, const CityChoice& choice) const
{
    const auto* entry = entryAt(index, choice.level1);
    if (!entry)
        return std::nullopt;
    if (choice.level2 == 0)
        return *entry;
    const auto* cities = citiesOf(*entry);
    // Subtracting 1 cannot wrap around here, as level2 == 0 has already returned.
    if (!cities || choice.level2 - 1 >= cities->size())
        return std::nullopt;
    return (*cities)[choice.level2 - 1];
}

std::string SearchFilterBar::rowText(long level, int row) const
{
    const auto& filter = filters_.at(static_cast<std::size_t>(selectBtnIndex_));
    const auto* entry = entryAt(selectBtnIndex_, static_cast<std::size_t>(level == 0 ? row : 0));
    if (filter.kind == ListKind::Codes)
        return entry ? codeEntryText(*entry) : std::string();
    if (level == 0)
        return entry ? filterMemberText(*entry, "cityName") : std::string();
    // On the second level the row number is the level2 of a choice: row 0 shows the first-level
    // entry's own name and row 1 its first city.
    auto city = cityOf(selectBtnIndex_, { level1rowIndex_, static_cast<std::size_t>(row) });
    return city ? filterMemberText(*city, "cityName") : std::string();
}

int SearchFilterBar::numberOfSectionsInLevel(long)
{
    return 1;
}

int SearchFilterBar::numberOfRowsInLevelSection(long level, int)
{
    const auto& filter = filters_.at(static_cast<std::size_t>(selectBtnIndex_));
    if (filter.kind == ListKind::Picker)
        return 0;
    if (level == 0)
        return filter.list && filter.list->is_array() ? static_cast<int>(filter.list->size()) : 0;
    if (filter.kind != ListKind::Cities)
        return 0;
    // The entry whose cities the second level lists is the first-level row last tapped.
    const auto* entry = entryAt(selectBtnIndex_, level1rowIndex_);
    if (!entry)
        return 0;
    const auto* cities = citiesOf(*entry);
    // The extra row stands for the first-level entry itself. Three cities give 4 rows, and an
    // entry without "cityList" gives 1.
    return 1 + (cities ? static_cast<int>(cities->size()) : 0);
}

std::shared_ptr<ui::TableViewCell> SearchFilterBar::pushTreeViewLevelIndexPath(InfiniteTreeView& tree, long level,
                                                                               const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<UserInfoCell>(tree.dequeueReusableCellWithIdentifier(UserInfoCell::kReuseIdentifier));
    if (!cell)
        cell = UserInfoCell::cellFromNib();
    auto clear = ui::View::create(cell->bounds());
    clear->setBackgroundColor(gfx::Color::clear());
    cell->setSelectedBackgroundView(clear);
    // Set on every call, since a reused cell still carries the text of its former row.
    if (auto label = cell->myTextLabel())
        label->setText(rowText(level, indexPath.row));
    return cell;
}

// The name goes to button 0 whichever button is selected, so a Cities filter has to be the first
// in the bar.
void SearchFilterBar::commitCity(std::size_t level1, std::size_t level2, const std::string& name)
{
    committedCity_ = CityChoice { level1, level2 };
    setButtonText(0, name);
}

// Answers whether the tapped row opens a second level, and also carries out the choice. Only a
// first-level city row above 0 returns true. Tapping row 3 and then row 2 stores level1rowIndex_ =
// 3, then commits {3, 2} and closes the list. A row with no entry behind it returns false and
// leaves the list open.
bool SearchFilterBar::pushTreeViewHasNextLevelCurrentLevelIndexPath(InfiniteTreeView&, long level,
                                                                    const ui::IndexPath& indexPath)
{
    const int index = selectBtnIndex_;
    const auto& filter = filters_.at(static_cast<std::size_t>(index));
    if (indexPath.row < 0 || filter.kind == ListKind::Picker)
        return false;
    const auto row = static_cast<std::size_t>(indexPath.row);
    bool opensNext = false;
    if (filter.kind == ListKind::Codes) {
        const auto* entry = entryAt(index, row);
        if (!entry)
            return false;
        setButtonText(index, codeEntryText(*entry));
    } else if (level == 0) {
        const auto* entry = entryAt(index, row);
        if (!entry)
            return false;
        // Stored before true is returned, because the second level's row count and texts are read
        // from this entry.
        level1rowIndex_ = row;
        selectLevelTwoIndex_ = row;
        // The first row is a complete choice by itself: it is committed as {0, 0} without opening
        // a second level.
        if (row == 0)
            commitCity(0, 0, filterMemberText(*entry, "cityName"));
        else
            opensNext = true;
    } else {
        auto city = cityOf(index, { level1rowIndex_, row });
        if (!city)
            return false;
        selectLevelTwoIndex_ = row;
        commitCity(level1rowIndex_, row, filterMemberText(*city, "cityName"));
    }
    if (opensNext)
        return true;
    button(index)->setSelected(false);
    // Comes after the new text is set, so an onChoice handler that calls codeOf or committedCity
    // sees the new choice.
    hideCoverAndPushThree();
    return false;
}
