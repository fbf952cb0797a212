/*
 * Shows a fixed menu of five kinds of entry and opens a new editor for the one tapped. The
 * constructor fills addList_, which gives the table its row count and titles, while the tap
 * handler picks the editor by row number alone. The titles and the switch cases must therefore
 * keep the same order.
 */
#include "resume/AddPracticeViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "resume/AssociationViewController.h"
#include "resume/AwardViewController.h"
#include "resume/CCertificateViewController.h"
#include "resume/ClassViewController.h"
#include "resume/ResumeFormCell.h"
#include "resume/StudentUnionViewController.h"

namespace {

constexpr double kKindMenuRowHeight = 44;

// loadData() is called through the concrete type, before the pointer is converted to the base one,
// so Editor needs its own create() and loadData().
template <typename Editor>
std::shared_ptr<ui::ViewController> newPracticeEditor()
{
    auto editor = Editor::create();
    editor->loadData();
    return editor;
}

} // namespace

std::shared_ptr<AddPracticeViewController> AddPracticeViewController::create()
{
    return std::make_shared<AddPracticeViewController>();
}

AddPracticeViewController::AddPracticeViewController() : addList_ { "学生会", "社团", "班级", "证书", "获奖" }
{
    setTitle(std::string("添加"));
}

void AddPracticeViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // The list starts below the bar, as on a plain screen.
    setAutomaticallyAdjustsScrollViewInsets(true);
    initTableView();
    view()->setBackgroundColor(gfx::Color::white());
    table()->setBackgroundColor(gfx::Color::white());
    table()->setRowHeight(kKindMenuRowHeight);
}

void AddPracticeViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // Done at each appearance, so the bar returns even if a screen pushed from here hid it.
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

int AddPracticeViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(addList_.size());
}

double AddPracticeViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return kKindMenuRowHeight;
}

std::shared_ptr<ui::TableViewCell> AddPracticeViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
    const ui::IndexPath& indexPath)
{
    // The cast gives null for no cell as well as for one of another type; both lead to a new cell.
    auto cell = std::dynamic_pointer_cast<ResumeFormCell>(tableView.dequeueReusableCell(ResumeFormCell::kIdentifier));
    if (!cell)
        cell = ResumeFormCell::create(tableView.bounds().width());
    cell->fill(addList_.at(static_cast<std::size_t>(indexPath.row)), "", ResumeFormCell::Layout {});
    return cell;
}

void AddPracticeViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    std::shared_ptr<ui::ViewController> editor;
    switch (indexPath.row) {
    case 0: editor = newPracticeEditor<StudentUnionViewController>(); break;
    case 1: editor = newPracticeEditor<AssociationViewController>(); break;
    case 2: editor = newPracticeEditor<ClassViewController>(); break;
    case 3: editor = newPracticeEditor<CCertificateViewController>(); break;
    case 4: editor = newPracticeEditor<AwardViewController>(); break;
    // A sixth title without its own case would land here: its row would only deselect, and the
    // null editor is never dereferenced.
    default: return;
    }
    // Set before the push, because editor must not be used once moved from.
    editor->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(std::move(editor), true);
}
