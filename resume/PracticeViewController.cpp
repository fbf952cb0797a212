/*
 * Lists the practice entries held in the local cache and sends a tapped row to the editor for its
 * kind. getExpList() rebuilds practiceList_ with the add row at index 0 and the entries after it,
 * so a table row number is also an index into the list. Coming into view triggers reload(), which
 * is how an entry turns up here after an editor has saved it and rewritten the cache. Cells are
 * built by makeCell() and later found part by part through their tags, while textsOf() turns an
 * entry into its strings.
 */
#include "resume/PracticeViewController.h"

#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "resume/AddPracticeViewController.h"
#include "resume/AssociationViewController.h"
#include "resume/AwardViewController.h"
#include "resume/CCertificateViewController.h"
#include "resume/ClassViewController.h"
#include "resume/StudentUnionViewController.h"

namespace {

constexpr double kAddRowHeight = 44;
// The divider of an entry row sits at 109.5, the last unit of this height, so the two numbers
// change together.
constexpr double kEntryRowHeight = 110.5;

// A missing key and a null both give "", so the texts built below need no checks of their own.
std::string member(const fnd::Value& record, const char* key)
{
    const fnd::Value* found = fnd::member(record, key);
    return found && !found->is_null() ? fnd::stringValue(*found) : std::string();
}

// An entry without a type counts as 0. That takes the general path in textsOf() (name/duty, a
// period range, thoughts) and the default branch on a tap, the award editor.
long long kindOf(const fnd::Value& entry)
{
    const fnd::Value* type = fnd::member(entry, "type");
    return type ? fnd::intValue(*type) : 0;
}

std::string practiceShownDate(const fnd::Value& entry, const char* key)
{
    return Common::readResumeDate(member(entry, key)).value_or("");
}

std::shared_ptr<ui::Label> label(int tag, gfx::Font font, gfx::Color color)
{
    auto made = ui::Label::create();
    made->setTag(tag);
    made->setFont(font);
    made->setTextColor(color);
    made->setBackgroundColor(gfx::Color::clear());
    return made;
}

// Makes the parts once with their fonts and tags. The labels get no frame yet, since the add row
// and the entry rows place them differently and the fill sets it.
std::shared_ptr<ui::TableViewCell> makeCell(double width)
{
    auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, PracticeViewController::kCellIdentifier);
    const auto& content = cell->contentView();
    content->addSubview(label(PracticeViewController::kTitleTag, gfx::Font::helveticaBold(15), gfx::Color::black()));
    content->addSubview(label(PracticeViewController::kPeriodTag, gfx::Font::helvetica(10), gfx::Color::gray()));
    auto thoughts = label(PracticeViewController::kThoughtsTag, gfx::Font::helvetica(15), gfx::Color::black());
    thoughts->setNumberOfLines(3);
    thoughts->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    content->addSubview(thoughts);
    auto line = ui::ImageView::create({ 6, 0, width, 1 });
    line->setTag(PracticeViewController::kLineTag);
    line->setBackgroundColor(gfx::Color::fromRgb255(235, 235, 235));
    content->addSubview(line);
    auto arrow = ui::ImageView::create({ 300, 14, 7.5, 11 });
    arrow->setTag(PracticeViewController::kArrowTag);
    arrow->setImage(Common::packagePicture("arrow_moreoff"));
    arrow->setHighlightedImage(Common::packagePicture("arrow_moreon"));
    content->addSubview(arrow);
    // This frame stays: the fill sets the icon's image and visibility but does not move it.
    auto add = ui::ImageView::create({ 90, 15, 15, 15 });
    add->setTag(PracticeViewController::kAddIconTag);
    content->addSubview(add);
    return cell;
}

} // namespace

std::shared_ptr<PracticeViewController> PracticeViewController::create()
{
    return std::make_shared<PracticeViewController>();
}

PracticeViewController::PracticeViewController()
{
    setTitle(std::string("在校实践"));
    // Filled here so that practiceList() has its rows before the view exists.
    getExpList();
}

void PracticeViewController::getExpList()
{
    practiceList_.read(UserDataManager::sharedUserDataManager()->storedList(UserDataManager::kExpDataKey));
}

void PracticeViewController::reload()
{
    getExpList();
    // The table exists from viewDidLoad() on; before that, refreshing the list is enough.
    if (tableView_)
        tableView_->reloadData();
}

// Kind 1 with name "A" and duty "B" gives "A/B"; without a name it is "/B". Kind 3 shows the name
// alone but keeps the range and the thoughts. A date that does not read leaves its side of the
// dash empty, so a range with neither date is "-".
PracticeViewController::RowTexts PracticeViewController::textsOf(const fnd::Value& entry)
{
    const long long kind = kindOf(entry);
    RowTexts texts;
    if (kind == 3 || kind == 4 || kind == 5)
        texts.title = member(entry, "name");
    else
        texts.title = member(entry, "name") + "/" + member(entry, "duty");
    // The thoughts stay unset for these two kinds, which hides their label; an empty workContent
    // in the other kinds still shows the caption.
    if (kind == 4 || kind == 5) {
        texts.period = practiceShownDate(entry, "startTime");
    } else {
        texts.period = practiceShownDate(entry, "startTime") + "-" + practiceShownDate(entry, "endTime");
        texts.thoughts = "工作感想:" + member(entry, "workContent");
    }
    return texts;
}

void PracticeViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    const auto& root = view();
    root->setBackgroundColor(gfx::Color::white());
    tableView_ = ui::TableView::create(root->bounds(), ui::TableViewStyle::Plain);
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    tableView_->setContentSize({ 320, root->bounds().height() });
    tableView_->setBackgroundColor(gfx::Color::white());
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    auto self = std::static_pointer_cast<PracticeViewController>(sharedController());
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    root->addSubview(tableView_);
}

void PracticeViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void PracticeViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    // Done here and not in viewDidLoad(), which does not run again when an editor pops back to
    // this screen.
    reload();
}

int PracticeViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(practiceList_.size());
}

double PracticeViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    return indexPath.row == 0 ? kAddRowHeight : kEntryRowHeight;
}

std::shared_ptr<ui::TableViewCell> PracticeViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
    const ui::IndexPath& indexPath)
{
    auto cell = tableView.dequeueReusableCell(kCellIdentifier);
    if (!cell)
        cell = makeCell(tableView.bounds().width());
    // The tags must match those set in makeCell(), since the parts are used below without a null
    // test.
    auto title = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(kTitleTag));
    auto period = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(kPeriodTag));
    auto thoughts = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(kThoughtsTag));
    auto line = cell->viewWithTag(kLineTag);
    auto arrow = cell->viewWithTag(kArrowTag);
    auto add = std::dynamic_pointer_cast<ui::ImageView>(cell->viewWithTag(kAddIconTag));
    const fnd::Value& row = practiceList_[static_cast<std::size_t>(indexPath.row)];
    // Every part is set on every fill: a reused cell keeps nothing of its last row.
    if (indexPath.row == 0) {
        add->setHidden(false);
        add->setImage(Common::packagePicture("ico_addjl2"));
        // Starts right of the icon, which spans 90 to 105.
        title->setFrame({ 110, 8, 200, 30 });
        title->setText(member(row, "title"));
        period->setHidden(true);
        period->setText("");
        thoughts->setHidden(true);
        thoughts->setText("");
        arrow->setHidden(true);
        line->setFrame({ 6, kAddRowHeight - 1, tableView.bounds().width(), 1 });
        return cell;
    }
    const RowTexts texts = textsOf(row);
    add->setHidden(true);
    title->setFrame({ 10, 11, 280, 30 });
    title->setText(texts.title);
    period->setHidden(false);
    period->setFrame({ 10, 33, 200, 30 });
    period->setText(texts.period);
    thoughts->setHidden(!texts.thoughts);
    thoughts->setFrame({ 10, 51.5, 280, 50 });
    thoughts->setText(texts.thoughts.value_or(""));
    arrow->setHidden(false);
    arrow->setFrame({ 300, 51.25, 7.5, 11 });
    line->setFrame({ 6, 109.5, tableView.bounds().width(), 1 });
    return cell;
}

void PracticeViewController::push(std::shared_ptr<ui::ViewController> screen)
{
    // Has to be set before the push to count for it. Without a navigation controller the screen is
    // not shown.
    screen->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(std::move(screen), true);
}

void PracticeViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    // A negative row is turned away before the cast, which would make it a huge index.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= practiceList_.size())
        return;
    if (indexPath.row == 0) {
        auto menu = AddPracticeViewController::create();
        push(menu);
        // push() takes its own shared_ptr, so menu still holds the screen here.
        menu->setNavTitle("添加");
        return;
    }
    // A copy, because reload() rebuilds the list this row lives in.
    const fnd::Value entry = practiceList_[static_cast<std::size_t>(indexPath.row)];
    // A missing id becomes "" and is still passed on as an id, so a post editor opens in modify
    // mode.
    const std::string practiceId = member(entry, "practiceId");
    switch (kindOf(entry)) {
    case 1: {
        // The item and the id go in before loadData(), which reads both to choose the mode and
        // fill the rows. The title can come on either side of it, as kind 3 shows, because
        // loadData() does not touch it.
        auto editor = StudentUnionViewController::create();
        editor->setPracticeItem(entry);
        editor->setPracticeId(practiceId);
        editor->setNavTitle("学生会");
        editor->loadData();
        push(editor);
        break;
    }
    case 2: {
        auto editor = AssociationViewController::create();
        editor->setPracticeItem(entry);
        editor->setPracticeId(practiceId);
        editor->setNavTitle("社团");
        editor->loadData();
        push(editor);
        break;
    }
    case 3: {
        auto editor = ClassViewController::create();
        editor->setPracticeItem(entry);
        editor->setPracticeId(practiceId);
        editor->loadData();
        editor->setNavTitle("班级");
        push(editor);
        break;
    }
    case 4: {
        auto editor = CCertificateViewController::create();
        editor->setPracticeItem(entry);
        editor->setPracticeId(practiceId);
        editor->setIsPicModify(true);
        editor->setNavTitle("证书");
        editor->loadData();
        push(editor);
        break;
    }
    // Takes kind 5 and whatever the other cases do not name, so a tap on an entry opens an editor
    // whatever its type.
    default: {
        auto editor = AwardViewController::create();
        editor->setPracticeItem(entry);
        editor->setIsPicModify(true);
        editor->setPracticeId(practiceId);
        editor->setNavTitle("获奖");
        editor->loadData();
        push(editor);
        break;
    }
    }
}
