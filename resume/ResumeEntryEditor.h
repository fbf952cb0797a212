#pragma once

#include "core/BaseViewController.h"
#include "core/ServiceCall.h"
#include "platform/foundation/Value.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class ActivityIndicatorView;
}

class ResumeFormCell;
class selectAuthorityDelegate;

// What the resume entry editors share: the form table under the bar, the "保存" item, the busy
// veil, pickers pushed with the tab bar hidden, and the save: the edit on a worker, then the
// section's list fetched again into its cache, then the outcome's alert. Main thread only.
class ResumeEntryEditor : public BaseViewController {
public:
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }

    // "保存": the editor's save.
    virtual void saveEvent() = 0;

    // The "保存" item; the bar keeps its standard back button.
    void initNavBar() override;
    void rightNavItemClicked() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

protected:
    // Starts a save unless one runs. On a worker `edit` gives the request class's status (0
    // saved, negative failed); after a save `refetch` brings the section's list, which replaces
    // the cache under `cacheKey` only when it came. Back on the main thread, and only while the
    // editor is still on top: "正确"/"添加成功!" (also for a changed entry) and savedAndShown(),
    // or "提示" with the session's last error text.
    void startSave(std::function<long long()> edit, std::function<std::optional<fnd::Value>()> refetch,
                   std::string cacheKey);
    // After the success alert; pops the editor.
    virtual void savedAndShown();
    // Whether the editor is still the screen on top of its stack.
    bool stillOpen() const;
    // Whether a save started by startSave() has not ended yet.
    bool saving() const;
    // Back to the screen `places` below this one, or the root on a shallower stack.
    void popDown(std::size_t places);

    void pushPicker(std::shared_ptr<ui::ViewController> picker);
    // The visibility picker marking `viewScope`, answering `receiver`.
    void pushVisibilityPicker(std::weak_ptr<selectAuthorityDelegate> receiver, const std::string& viewScope);
    // "所有人可见" for "1", else "仅企业可见".
    static std::string visibilityTitle(const std::string& viewScope);
    void reloadRows();
    // A form row of `tableView`, reused or new.
    static std::shared_ptr<ResumeFormCell> formCell(ui::TableView& tableView);
    // The member's text; "" when it is missing or null.
    static std::string member(const fnd::Value& record, const char* key);
    // The signed-in user's id as text, "" when signed out.
    static std::string userIdText();
    // Signed out: pushes the sign-in screen (answering this editor) and says so; a save then
    // sends nothing.
    bool signInFirst();
    // The busy veil as a call's overlay.
    ServiceCall::Overlay veil();

    ServiceCall serviceCall_;

private:

    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
};
