/*
 * Splits the save of an entry into two halves: saveThenRefresh() does the calls and the cache
 * write off the main thread and hands back a Result, which announce() turns into an alert on the
 * main thread. The rest veils the form meanwhile and tells whether the editor is still there.
 */
#include "resume/ResumeEntrySave.h"

#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"

ResumeEntrySave::Result ResumeEntrySave::saveThenRefresh(const std::function<long long()>& edit,
    const std::function<std::optional<fnd::Value>()>& refetch, std::string_view cacheKey)
{
    // Any status from 0 up counts as saved. After a failure refetch() is not called, and the error
    // text is taken at once, before a later call on this thread can replace it.
    if (edit() < 0)
        return { false, UserDataManager::sharedUserDataManager()->getErrMsg() };
    // A list that did not come still leaves the result a success, since the entry itself was
    // saved.
    if (auto list = refetch())
        Common::setObjectToUserDefaultsWithKey(*list, cacheKey);
    return { true, {} };
}

bool ResumeEntrySave::announce(const Result& result)
{
    if (result.saved)
        ui::AlertView::create("正确", "添加成功!", {}, std::string("确定"))->show();
    else
        ui::AlertView::create("提示", result.failureText, {}, std::string("确定"))->show();
    return result.saved;
}

std::shared_ptr<ui::ActivityIndicatorView> ResumeEntrySave::makeVeil(const gfx::Rect& frame)
{
    auto veil = ui::ActivityIndicatorView::create(ui::ActivityIndicatorStyle::White);
    veil->setFrame(frame);
    veil->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    veil->setBackgroundColor(gfx::Color::fromRgb255(235, 235, 235));
    veil->setAlpha(0.8);
    veil->setColor(gfx::Color::fromRgb255(255, 0, 0));
    // Lets spin() take the veil away just by stopping it.
    veil->setHidesWhenStopped(true);
    return veil;
}

bool ResumeEntrySave::stillOpen(const ui::ViewController& editor)
{
    auto navigation = editor.navigationController();
    // False as well for an editor with a picker pushed over it, or one outside any navigation
    // controller.
    return navigation && navigation->topViewController().get() == &editor;
}

std::string ResumeEntrySave::userIdText()
{
    return UserDataManager::sharedUserDataManager()->getUserId().value_or("");
}

void ResumeEntrySave::spin(const std::shared_ptr<ui::ActivityIndicatorView>& veil, bool on)
{
    if (!veil)
        return;
    if (on) {
        // Over whatever the form added since.
        if (auto parent = veil->superview())
            parent->bringSubviewToFront(veil.get());
        veil->startAnimating();
    } else {
        veil->stopAnimating();
    }
}
