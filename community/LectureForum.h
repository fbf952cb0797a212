#pragma once

#include "platform/graphics/Image.h"

#include <memory>
#include <optional>
#include <string>

class BaseViewController;

namespace ui {
class Button;
class ImageView;
class ViewController;
}

// What the lecture hall and the lecture detail share: the signed-in user, the pushes they
// make, the job buttons' backgrounds and the praise button's two looks. Main thread only.
struct LectureForum {
    static constexpr const char* kCommentIcon = "ico_comment";
    static constexpr const char* kNotPraisedIcon = "ico_goodpr";
    static constexpr const char* kPraisedIcon = "ico_goodoff";

    // The signed-in user's id; nothing when signed out.
    static std::optional<std::string> userId();
    // The user id as the forum's number calls take it: 0 when signed out.
    static long long numericUserId();
    // True when signed in; otherwise pushes the sign-in screen with `screen` as its delegate.
    static bool signedInOrSignIn(BaseViewController& screen);
    // Pushes `next` animated, hiding the tab bar.
    static void push(BaseViewController& screen, std::shared_ptr<ui::ViewController> next);
    static void pushDetail(BaseViewController& screen, std::string jobTitle, std::string jobId);
    static void pushCommentInput(BaseViewController& screen, std::string lectureId, std::string userId);
    // The input for a target of another comment type (an article's "26").
    static void pushCommentInput(BaseViewController& screen, std::string lectureId, std::string userId,
                                 std::string type);

    // The job buttons' background, plain or pressed, stretched around its rounded corners.
    static std::optional<gfx::Image> buttonBackground(bool pressed);
    static std::optional<gfx::Image> icon(const char* name);
    // "0" means not praised; any other text means praised.
    static bool isPraised(const std::string& isPraise) { return isPraise != "0"; }
    static void showPraise(ui::Button& button, ui::ImageView& icon, bool praised);
};
