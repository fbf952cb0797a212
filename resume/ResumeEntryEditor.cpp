/*
 * Gives the resume's entry editors their common parts: a table, a veil with a spinner, the "保存"
 * button and a save that runs as a service call. The button calls saveEvent(), where a subclass
 * can hand two functions to startSave(); these run while the veil blocks the form. The result
 * comes back to the editor, which shows an alert and, on success, leaves through savedAndShown(),
 * a step a subclass can replace. The remaining helpers push pickers, reuse cells and read values
 * with "" in place of a missing one.
 */
#include "resume/ResumeEntryEditor.h"

#include "account/UserLoginViewController.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "resume/AuthorityViewController.h"
#include "resume/ResumeFormCell.h"

namespace {

// startSave() and saving() must use the same name, or the guard against a second save would miss
// the running one.
constexpr const char* kSaveCall = "save";

struct SaveResult {
    bool saved = false;
    std::string failureText;
};

} // namespace

void ResumeEntryEditor::initNavBar()
{
    initRightNavBtm();
    setRightNavBtmTitle("保存");
}

void ResumeEntryEditor::rightNavItemClicked()
{
    saveEvent();
}

void ResumeEntryEditor::viewDidLoad()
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

    activityIndicator_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorStyle::White);
    activityIndicator_->setFrame(root->bounds());
    activityIndicator_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    activityIndicator_->setBackgroundColor(gfx::Color::fromRgb255(235, 235, 235));
    activityIndicator_->setAlpha(0.8);
    activityIndicator_->setColor(gfx::Color::fromRgb255(255, 0, 0));
    // The veil covers the whole form and takes its touches, so it must vanish when it is not
    // spinning.
    activityIndicator_->setHidesWhenStopped(true);
    // While it spins it holds the form: a row tapped meanwhile would open a picker that the
    // call's result then pushes over.
    activityIndicator_->setUserInteractionEnabled(true);
    root->addSubview(activityIndicator_);
}

void ResumeEntryEditor::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

ServiceCall::Overlay ResumeEntryEditor::veil()
{
    // The casts below hold because startSave() starts the call with this editor as the screen.
    // Before viewDidLoad() there is no spinner, and both steps do nothing.
    return ServiceCall::Overlay::custom(
        "veil",
        [](BaseViewController& screen) {
            if (auto& spinner = static_cast<ResumeEntryEditor&>(screen).activityIndicator_) {
                if (auto parent = spinner->superview())
                    parent->bringSubviewToFront(spinner.get());
                spinner->startAnimating();
            }
        },
        [](BaseViewController& screen) {
            if (auto& spinner = static_cast<ResumeEntryEditor&>(screen).activityIndicator_)
                spinner->stopAnimating();
        });
}

// Runs edit first; a negative result means failure, while 0 and up count as saved. Then refetch
// reads the new list, which goes into the cache under cacheKey.
void ResumeEntryEditor::startSave(std::function<long long()> edit,
    std::function<std::optional<fnd::Value>()> refetch, std::string cacheKey)
{
    if (serviceCall_.running(kSaveCall))
        return;
    serviceCall_.start(
        *this, kSaveCall,
        [edit = std::move(edit), refetch = std::move(refetch), cacheKey = std::move(cacheKey)] {
            if (edit() < 0)
                return SaveResult { false, UserDataManager::sharedUserDataManager()->getErrMsg() };
            // The entry is saved whether or not the editor is still there to say so.
            if (auto list = refetch())
                Common::setObjectToUserDefaultsWithKey(*list, cacheKey);
            // Reached with or without a list from refetch: when none comes, the old cache stays
            // and the save still counts.
            return SaveResult { true, {} };
        },
        [](ResumeEntryEditor& editor, SaveResult result) {
            // The user may have left or have another screen on top. Then the alert and the pop are
            // both skipped, since the pop would act on a stack where this editor is no longer the
            // top.
            if (!editor.stillOpen())
                return;
            if (!result.saved) {
                ui::AlertView::create("提示", result.failureText, {}, std::string("确定"))->show();
                return;
            }
            ui::AlertView::create("正确", "添加成功!", {}, std::string("确定"))->show();
            editor.savedAndShown();
        },
        veil());
}

void ResumeEntryEditor::savedAndShown()
{
    PopViewController();
}

bool ResumeEntryEditor::stillOpen() const
{
    // Being buried under another screen counts as not open, and so does having no navigation
    // controller.
    auto navigation = navigationController();
    return navigation && navigation->topViewController().get() == this;
}

bool ResumeEntryEditor::saving() const
{
    return serviceCall_.running(kSaveCall);
}

void ResumeEntryEditor::popDown(std::size_t places)
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    const auto& stack = navigation->viewControllers();
    // With root, list, menu and editor on the stack and places 2, the index is 4 - 1 - 2 = 1, the
    // list. When the stack holds no more than places screens the unsigned subtraction would wrap,
    // so the root is taken instead.
    const std::size_t index = stack.size() > places ? stack.size() - 1 - places : 0;
    // Holds its own shared_ptr, taken before the pop changes the stack.
    auto target = stack[index];
    navigation->popToViewController(target, true);
}

void ResumeEntryEditor::pushPicker(std::shared_ptr<ui::ViewController> picker)
{
    picker->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(std::move(picker), true);
}

// The receiver comes in as a weak pointer, so the picker is not handed ownership of the editor.
void ResumeEntryEditor::pushVisibilityPicker(std::weak_ptr<selectAuthorityDelegate> receiver,
    const std::string& viewScope)
{
    auto picker = AuthorityViewController::create();
    picker->setTouchdelegate(std::move(receiver));
    picker->setAuthority(fnd::intValue(fnd::Value(viewScope)));
    pushPicker(picker);
}

// Just the exact text "1" means everyone; "", "0" and other texts read as companies only.
std::string ResumeEntryEditor::visibilityTitle(const std::string& viewScope)
{
    return viewScope == "1" ? "所有人可见" : "仅企业可见";
}

void ResumeEntryEditor::reloadRows()
{
    // Lets loadData() run before the screen is pushed, when there is no table yet.
    if (tableView_)
        tableView_->reloadData();
}

std::shared_ptr<ResumeFormCell> ResumeEntryEditor::formCell(ui::TableView& tableView)
{
    auto cell = std::dynamic_pointer_cast<ResumeFormCell>(tableView.dequeueReusableCell(ResumeFormCell::kIdentifier));
    return cell ? cell : ResumeFormCell::create(tableView.bounds().width());
}

std::string ResumeEntryEditor::member(const fnd::Value& record, const char* key)
{
    const fnd::Value* found = fnd::member(record, key);
    return found && !found->is_null() ? fnd::stringValue(*found) : std::string();
}

std::string ResumeEntryEditor::userIdText()
{
    return UserDataManager::sharedUserDataManager()->getUserId().value_or("");
}

// Returns true when it has opened the sign-in screen, which tells the caller to stop; the action
// that was tapped is not stored here.
bool ResumeEntryEditor::signInFirst()
{
    if (UserDataManager::sharedUserDataManager()->isLogin())
        return false;
    auto signIn = UserLoginViewController::create();
    signIn->setDelegate(sharedBase());
    pushPicker(signIn);
    return true;
}
