/*
 * Shows a user's stored job recommendations and lets them be opened, deleted singly or in bulk,
 * and renewed from the service. Every listing comes from the store: loadList reads the rows into
 * jobRecomList_, then showList sets the bar items, the empty view and the table from them, so the
 * two run in that order. In edit mode selectCells_ drives the check boxes by row, while
 * selectIndexs_ holds the row numbers that deletion walks through. The swipe and the edit mode
 * share openConfirmation and deleteConfirmed, which tells them apart by isEditing_.
 */
#include "search/JobRecommendedViewController.h"

#include "account/EditViewController.h"
#include "core/Common.h"
#include "home/RecommendedJobsRefresh.h"
#include "jobs/PartTimeViewController.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Font.h"
#include "platform/net/Error.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScreenEdgePanGestureRecognizer.h"
#include "platform/ui/TableView.h"
#include "search/JxJobRecommendCell.h"
#include "search/JxSelectDeleteView.h"
#include "service/RequestCall.h"
#include "store/JobRecommended.h"
#include "store/PageViewLogManager.h"
#include "views/SharePopWindow.h"

#include <algorithm>

namespace {

constexpr const char* kRecommendEditTitle = "编辑";
constexpr const char* kJobRecoPath = "/job/jobReco";

// Read while viewDidLoad builds the bar items, so a later change of the setting does not recolour
// items that already exist.
gfx::Color recommendBarColour()
{
    return Common::boolFromUserDefaults("rightBarBtnColorIsWhite") ? gfx::Color::white() : gfx::Color::black();
}

} // namespace

std::shared_ptr<JobRecommendedViewController> JobRecommendedViewController::create(std::string userId)
{
    return std::make_shared<JobRecommendedViewController>(std::move(userId));
}

std::shared_ptr<JobRecommendedViewController> JobRecommendedViewController::initUserId(std::string userId)
{
    return create(std::move(userId));
}

JobRecommendedViewController::JobRecommendedViewController(std::string userId) : userId_(std::move(userId)) { }

// For callbacks stored in objects this screen itself owns, such as its bar items: a strong pointer
// there would form a cycle and keep the screen alive. Each callback locks the pointer first and
// does nothing once the screen is gone.
std::weak_ptr<JobRecommendedViewController> JobRecommendedViewController::weakSelf()
{
    return std::static_pointer_cast<JobRecommendedViewController>(sharedBase());
}

void JobRecommendedViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    PageViewLogManager::sharedPageViewLogManager()->userPVLog("37");
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("职位推荐"));
    // Kept because the edit mode and an open swipe row both replace the left item, and leaving
    // either has to put this one back.
    backItem_ = navigationItem().leftBarButtonItem();

    auto self = weakSelf();
    const gfx::Font barFont = gfx::Font::helvetica(16);
    // Builds a bar item whose tap calls the given member function, provided the screen still
    // exists at that moment.
    const auto item = [&](const char* title, void (JobRecommendedViewController::*action)()) {
        auto made = ui::BarButtonItem::create(std::string(title), ui::BarButtonItemStyle::Plain, self,
                                              [self, action](ui::BarButtonItem&) {
                                                  if (auto screen = self.lock())
                                                      ((*screen).*action)();
                                              });
        made->setTitleTextAttributes({ recommendBarColour(), barFont }, ui::ControlState::Normal);
        return made;
    };
    editBtnItem_ = item(kRecommendEditTitle, &JobRecommendedViewController::editBtnClick);
    selectAllBtnItem_ = item("全选", &JobRecommendedViewController::selectAllClick);
    deleteBtnItem_ = item("删除", &JobRecommendedViewController::deleteBtnClick);
    // The grey shows whenever updateDeleteItem disables the item, that is while no row is
    // selected.
    deleteBtnItem_->setTitleTextAttributes({ gfx::Color::lightGray(), barFont }, ui::ControlState::Disabled);

    initTableView();
    // From system version 7 on the table starts 64 lower and is shortened by as much, so its lower
    // edge stays at the view's: a height of 568 leaves 504 for the table.
    const double top = fnd::Device::current().systemVersionNumber() >= 7 ? 64 : 0;
    const auto bounds = view()->bounds();
    table()->setFrame({ 0, top, bounds.width(), bounds.height() - top });
    table()->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
    table()->setRowHeight(kRowHeight);
    table()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    table()->registerCellFactory(JxJobRecommendCell::kReuseIdentifier,
                                 [](const std::string&) { return JxJobRecommendCell::create(); });

    // Takes the table's place when the list is empty; showList switches the two in opposite
    // directions. The contents are centred by width: at 320 the picture starts at 70 and the
    // button at 110.
    noDataView_ = ui::View::create({ 0, (bounds.height() - 200) / 2, bounds.width(), 200 });
    noDataView_->setHidden(true);
    auto picture = ui::ImageView::create(gfx::Rect{ (bounds.width() - 180) / 2, 0, 180, 165 });
    // Without the image the view stays blank but keeps its frame, and the button below is placed
    // from that frame.
    if (auto image = Common::fileLoadPNGWithName("no_recommend"))
        picture->setImage(*image);
    noDataView_->addSubview(picture);
    auto editData = ui::Button::create(ui::ButtonType::Custom,
                                       { (bounds.width() - 100) / 2, picture->frame().maxY() + 15, 100, 30 });
    editData->setTitle(std::string("编辑资料"), ui::ControlState::Normal);
    editData->titleLabel()->setFont(gfx::Font::helvetica(14));
    editData->setTitleColor(gfx::Color::white(), ui::ControlState::Normal);
    editData->setBackgroundImage(imageWithColor(Common::getBtnColor()), ui::ControlState::Normal);
    editData->setCornerRadius(3);
    editData->setClipsToBounds(true);
    editData->addAction(
        [self](ui::Control&) {
            if (auto screen = self.lock())
                screen->editDataBtnClick();
        },
        ui::ControlEvent::TouchUpInside);
    noDataView_->addSubview(editData);
    view()->addSubview(noDataView_);

    initProgress();
}

// Runs on each appearance, not just the first, so rows changed in the store while another screen
// was on top are read again.
void JobRecommendedViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    // refresh lists the stored rows itself before asking the service, so the table is filled on
    // either branch.
    if (Common::boolFromUserDefaults(RecommendedJobsRefresh::kUserInfoIsUpdateKey)) {
        refresh();
    } else {
        loadList();
        showList();
    }
    // The gesture belongs to the navigation controller rather than to this screen, so its state is
    // set anew here; edit mode can still be on when the screen comes back.
    setSwipeBackEnabled(!isEditing_);
}

// Replaces the rows and gives each one an unset flag. Keeping selectCells_ as long as
// jobRecomList_ is what lets the tap handler check a row against the list alone and then index the
// flags.
void JobRecommendedViewController::loadList()
{
    jobRecomList_ = JobRecommended::getJobRecommended(userId_);
    selectCells_.assign(jobRecomList_.size(), false);
}

// Derives everything visible from jobRecomList_ and isEditing_, so it has to follow loadList. An
// empty list also loses the edit item, as there is nothing to select.
void JobRecommendedViewController::showList()
{
    const bool empty = jobRecomList_.empty();
    if (empty)
        navigationItem().setRightBarButtonItem(nullptr);
    else if (isEditing_)
        navigationItem().setRightBarButtonItems({ editBtnItem_, deleteBtnItem_ });
    else
        navigationItem().setRightBarButtonItem(editBtnItem_);
    table()->setHidden(empty);
    noDataView_->setHidden(!empty);
    table()->reloadData();
}

// Drops expired rows before listing, so they don't appear even while the request runs. On failure
// the rows listed here simply stay.
void JobRecommendedViewController::refresh()
{
    // One moment serves both the expiry cut-off and the storing of the reply, however long the
    // reply takes.
    const auto now = fnd::Date::now();
    JobRecommended::deleteExpiredData(JobRecommended::expiryCutOff(now));
    // The stored rows stay listed while the new batch is on its way.
    loadList();
    showList();
    // A held request means one is still under way: a second call lists the rows again but sends
    // nothing. Both handlers release it, which allows the next refresh.
    if (refreshRequest_)
        return;
    startLoadingAnimation();
    const auto envelope = Common::setRequestBodyWithMethod({ { "userId", userId_ } }, kJobRecoPath);
    auto self = weakSelf();
    // Copied for the reply handler, which needs the user even when the screen no longer exists.
    const std::string userId = userId_;
    refreshRequest_ = Common::newOperationManager()->post(
        "", envelope,
        [self, userId, now](const fnd::Value& reply) {
            // Stored before the screen is checked, so a batch that arrives after the user has left
            // is kept and found at the next visit.
            RecommendedJobsRefresh::applyReply(userId, reply, now);
            auto screen = self.lock();
            if (!screen)
                return;
            screen->refreshRequest_.reset();
            screen->endLoadingAnimation();
            screen->loadList();
            screen->showList();
        },
        [self](const net::Error& error) {
            auto screen = self.lock();
            if (!screen)
                return;
            screen->refreshRequest_.reset();
            screen->endLoadingAnimation();
            // A cancelled request ends quietly; other errors are told to the user.
            if (error.code != net::ErrorCode::Cancelled)
                Common::alerViewTip(RequestCall::kNetworkErrorText);
        });
}

void JobRecommendedViewController::setSwipeBackEnabled(bool enabled)
{
    if (auto navigation = navigationController())
        if (const auto& gesture = navigation->interactivePopGestureRecognizer())
            gesture->setEnabled(enabled);
}

// The title serves as the state: "编辑" enters edit mode, while "取消" (edit mode) and "完成" (an open
// swipe row) both go to leaveEditMode.
void JobRecommendedViewController::editBtnClick()
{
    if (editBtnItem_->title() == std::optional<std::string>(kRecommendEditTitle))
        enterEditMode();
    else
        leaveEditMode();
}

// Starts with an empty selection, which must be cleared before updateDeleteItem reads it, so "删除"
// begins disabled. The reload comes last because the cells receive isEditing_ and their check
// state only when they are filled.
void JobRecommendedViewController::enterEditMode()
{
    isEditing_ = true;
    isSelectAll_ = false;
    selectIndexs_.clear();
    selectCells_.assign(jobRecomList_.size(), false);
    updateDeleteItem();
    editBtnItem_->setTitle(std::string("取消"));
    navigationItem().setLeftBarButtonItem(selectAllBtnItem_);
    navigationItem().setRightBarButtonItems({ editBtnItem_, deleteBtnItem_ });
    // The back item has just given way to "全选", so the edge swipe is shut off as well and the user
    // leaves edit mode first.
    setSwipeBackEnabled(false);
    table()->reloadData();
}

// Discards the selection and restores the bar without touching the store. It also runs outside
// edit mode, when "完成" is tapped during a swipe, and after a deletion that took every row.
void JobRecommendedViewController::leaveEditMode()
{
    selectCells_.assign(jobRecomList_.size(), false);
    editBtnItem_->setTitle(std::string(kRecommendEditTitle));
    navigationItem().setLeftBarButtonItem(backItem_);
    navigationItem().setRightBarButtonItem(editBtnItem_);
    selectIndexs_.clear();
    setSwipeBackEnabled(true);
    isEditing_ = false;
    isSelectAll_ = false;
    table()->reloadData();
}

// Has to be called after each change of the selection, since the item doesn't follow it by itself.
void JobRecommendedViewController::updateDeleteItem()
{
    deleteBtnItem_->setEnabled(isSelectAll_ || !selectIndexs_.empty());
}

// Switches between all rows and none, rebuilding both forms of the selection from scratch so that
// rows ticked earlier are not entered twice. With three rows the first tap gives three set flags
// and "0", "1", "2"; the second clears them. Ticking each row by hand does not set isSelectAll_,
// so the next tap still selects all.
void JobRecommendedViewController::selectAllClick()
{
    isSelectAll_ = !isSelectAll_;
    selectCells_.assign(jobRecomList_.size(), isSelectAll_);
    selectIndexs_.clear();
    if (isSelectAll_)
        for (std::size_t row = 0; row < jobRecomList_.size(); ++row)
            selectIndexs_.push_back(std::to_string(row));
    updateDeleteItem();
    table()->reloadData();
}

void JobRecommendedViewController::deleteBtnClick()
{
    if (isEditing_ && (isSelectAll_ || !selectIndexs_.empty()))
        openConfirmation();
}

// Nothing is deleted until deleteConfirmed hears the answer. The swipe path must have set
// deleteIndex_ before this call, as the answer carries only yes or no.
void JobRecommendedViewController::openConfirmation()
{
    auto self = weakSelf();
    deleteView_ = JxSelectDeleteView::initWithFrameComplete({ 0, 0, JxSelectDeleteView::kWidth, 0 }, [self](bool sure) {
        if (auto screen = self.lock())
            screen->deleteConfirmed(sure);
    });
    // A touch outside closes the window without an answer.
    SharePopWindow::sharedWindow()->showWithSubView(deleteView_, [self] {
        if (auto screen = self.lock())
            screen->deleteView_.reset();
    });
}

// A yes deletes the ticked rows in edit mode or the swiped row otherwise; a no deletes nothing.
// Either answer closes the window.
void JobRecommendedViewController::deleteConfirmed(bool sure)
{
    if (sure && isEditing_) {
        // Both counts are taken before the selection is cleared and the list read again, because
        // the comparison below needs the old sizes.
        const auto selected = selectIndexs_.size();
        const auto listed = jobRecomList_.size();
        // singleDelete leaves jobRecomList_ itself as it is, so the row numbers hold through the
        // loop: "1" and "3" reach the second and fourth rows, whichever was ticked first.
        for (const auto& index : selectIndexs_) {
            const auto row = static_cast<std::size_t>(fnd::intValue(index));
            if (row < listed)
                jobRecomList_[row]->singleDelete();
        }
        selectCells_.clear();
        selectIndexs_.clear();
        isSelectAll_ = false;
        loadList();
        // Five ticked of five leaves edit mode; two of five stays in it with "删除" disabled.
        // showList follows, since leaveEditMode puts the edit item back and an empty list must not
        // show it.
        if (selected >= listed)
            leaveEditMode();
        else
            updateDeleteItem();
        showList();
    } else if (sure) {
        // deleteIndex_ is -1 until the first swipe, so the sign is tested before the cast would
        // turn it into a huge row number.
        if (deleteIndex_ >= 0 && static_cast<std::size_t>(deleteIndex_) < jobRecomList_.size())
            jobRecomList_[static_cast<std::size_t>(deleteIndex_)]->singleDelete();
        loadList();
        showList();
    }
    SharePopWindow::sharedWindow()->dismiss();
    deleteView_.reset();
}

// Coming back from the editor runs viewWillAppear, which asks for a new batch if the profile is
// marked as changed.
void JobRecommendedViewController::editDataBtnClick()
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    auto editor = EditViewController::create();
    editor->setRightBtnType(1);
    editor->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(editor, true);
}

int JobRecommendedViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(jobRecomList_.size());
}

// Passes the record, the mode and the check state together, so a reused cell keeps nothing from
// its former row. A row outside the list gets a null record and no check.
std::shared_ptr<ui::TableViewCell> JobRecommendedViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<JxJobRecommendCell>(
        tableView.dequeueReusableCell(JxJobRecommendCell::kReuseIdentifier, indexPath));
    if (!cell)
        cell = JxJobRecommendCell::create();
    const auto row = static_cast<std::size_t>(indexPath.row);
    const bool selected = row < selectCells_.size() && selectCells_[row];
    cell->setDatas(row < jobRecomList_.size() ? jobRecomList_[row] : nullptr, isEditing_, selected);
    return cell;
}

double JobRecommendedViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return kRowHeight;
}

// In edit mode a tap toggles the row's check; otherwise it marks the job read and opens it.
void JobRecommendedViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                     const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= jobRecomList_.size())
        return;
    if (isEditing_) {
        const bool selected = !selectCells_[row];
        selectCells_[row] = selected;
        const auto text = std::to_string(row);
        if (selected) {
            selectIndexs_.push_back(text);
        } else {
            // Removes the row by its text and keeps the order of the rest: after ticking 2, 0 and
            // 1, a tap on 0 leaves "2", "1".
            selectIndexs_.erase(std::remove(selectIndexs_.begin(), selectIndexs_.end(), text), selectIndexs_.end());
            // A row taken out of "全选" leaves the others as they are, not all of them chosen.
            isSelectAll_ = false;
        }
        // Updates the tapped cell directly instead of reloading the table; if no cell is at hand,
        // the flag reaches it when the row is next filled.
        if (auto cell = std::dynamic_pointer_cast<JxJobRecommendCell>(tableView.cellForRowAtIndexPath(indexPath)))
            cell->setIsSelect(selected);
        updateDeleteItem();
        return;
    }
    const auto& record = jobRecomList_[row];
    // Changes the record in memory and then in the store, and only for an unread job, so opening
    // it again writes nothing.
    if (fnd::intValue(record->readState()) == 0) {
        record->setReadState("1");
        record->updateReadState();
    }
    auto navigation = navigationController();
    if (!navigation)
        return;
    auto posting = PartTimeViewController::create();
    posting->setTypeID(static_cast<int>(fnd::intValue(record->jobType())));
    posting->setJobID(record->jobId().is_null() ? std::string() : fnd::stringValue(record->jobId()));
    posting->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(posting, true);
}

// Swiping is off in edit mode, where rows are deleted through their check boxes.
bool JobRecommendedViewController::tableViewCanEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return !isEditing_;
}

// Only notes the row and asks; the deletion itself waits for the confirmation.
void JobRecommendedViewController::tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView&,
                                                                                ui::TableViewCellEditingStyle style,
                                                                                const ui::IndexPath& indexPath)
{
    if (isEditing_ || style != ui::TableViewCellEditingStyle::Delete)
        return;
    deleteIndex_ = indexPath.row;
    openConfirmation();
}

std::string JobRecommendedViewController::tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&)
{
    return "删除";
}

// The new title also makes editBtnClick take its leaving branch. The left item goes until the
// swipe ends.
void JobRecommendedViewController::tableViewWillBeginEditingRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    editBtnItem_->setTitle(std::string("完成"));
    navigationItem().setLeftBarButtonItem(nullptr);
}

void JobRecommendedViewController::tableViewDidEndEditingRowAtIndexPath(ui::TableView&,
                                                                        const std::optional<ui::IndexPath>&)
{
    // In edit mode the title and the left item were set by enterEditMode and must not be
    // overwritten here.
    if (isEditing_)
        return;
    editBtnItem_->setTitle(std::string(kRecommendEditTitle));
    navigationItem().setLeftBarButtonItem(backItem_);
}
