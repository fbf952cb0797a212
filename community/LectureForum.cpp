/*
 * Reads the signed-in user from UserDataManager and builds the screens that the lecture pages
 * open, filling in each one before it goes to push(), the common last step. Nothing is kept here
 * between calls, so the answers follow the manager's current id.
 */
#include "community/LectureForum.h"

#include "account/UserLoginViewController.h"
#include "community/JobForumDetailViewController.h"
#include "community/PostCommentViewController.h"
#include "core/BaseViewController.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "service/JobForumRequest.h"

// An empty stored id counts as signed out, so callers only test for presence: "" gives nullopt,
// "42" gives "42".
std::optional<std::string> LectureForum::userId()
{
    auto id = UserDataManager::sharedUserDataManager()->getUserId();
    if (id && id->empty())
        return std::nullopt;
    return id;
}

long long LectureForum::numericUserId()
{
    const auto id = userId();
    return id ? fnd::intValue(fnd::Value(*id)) : 0;
}

// next must not be null, as it is used before any check. The flag is set first because it has to
// be in place when the push happens. Outside a navigation controller nothing is shown.
void LectureForum::push(BaseViewController& screen, std::shared_ptr<ui::ViewController> next)
{
    next->setHidesBottomBarWhenPushed(true);
    if (auto navigation = screen.navigationController())
        navigation->pushViewController(std::move(next), true);
}

// On false the caller has to stop: the sign-in screen is only being pushed at that point and there
// is no user id yet.
bool LectureForum::signedInOrSignIn(BaseViewController& screen)
{
    if (userId())
        return true;
    auto signIn = UserLoginViewController::create();
    signIn->setDelegate(screen.sharedBase());
    push(screen, std::move(signIn));
    return false;
}

void LectureForum::pushDetail(BaseViewController& screen, std::string jobTitle, std::string jobId)
{
    auto detail = JobForumDetailViewController::create();
    detail->setJobTitle(std::move(jobTitle));
    detail->setJobID(std::move(jobId));
    push(screen, std::move(detail));
}

void LectureForum::pushCommentInput(BaseViewController& screen, std::string lectureId, std::string userId)
{
    pushCommentInput(screen, std::move(lectureId), std::move(userId), JobForumRequest::kLectureCommentType);
}

void LectureForum::pushCommentInput(BaseViewController& screen, std::string lectureId, std::string userId,
                                    std::string type)
{
    auto input = PostCommentViewController::create();
    input->setLectureId(std::move(lectureId));
    input->setUserId(std::move(userId));
    input->setType(std::move(type));
    push(screen, std::move(input));
}

std::optional<gfx::Image> LectureForum::buttonBackground(bool pressed)
{
    auto picture = Common::packagePicture(pressed ? "btnbg_sytle03on" : "btnbg_sytle03");
    if (!picture)
        return std::nullopt;
    return picture->resizable({ 10, 10, 10, 10 });
}

std::optional<gfx::Image> LectureForum::icon(const char* name)
{
    return Common::packagePicture(name);
}

// The parameter icon hides the static function of the same name, hence the qualified call.
void LectureForum::showPraise(ui::Button& button, ui::ImageView& icon, bool praised)
{
    button.setSelected(praised);
    icon.setImage(LectureForum::icon(praised ? kPraisedIcon : kNotPraisedIcon));
}
