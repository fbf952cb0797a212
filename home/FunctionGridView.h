#pragma once

#include "home/HomeLayout.h"
#include "platform/foundation/Value.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class BaseViewController;

namespace gfx {
class Image;
}

namespace ui {
class Button;
class ViewController;
}

// The function grid of the home table (section 0, row 2): tiles four to a row, each an icon,
// a title and a red count badge, collapsed to the first row or expanded to all rows by the
// button under them. A tap on a tile first marks its messages read (a blocking call), then
// opens the tile's screen on the home screen's navigation stack, or the sign-in screen. The
// tile "我的宣讲会" passes a membership gate that asks the service whether the user already
// follows schools and offers gold membership otherwise.
//
// What the home screen calls:
//   - create(home) once; the home screen is held weakly and gives the navigation controller,
//     the view the member pop-up covers, the behaviour log and the sign-in screen's delegate.
//   - setCareListForVip(isVip) on every appearance, after it read the tier (0 until read).
//   - setJobRecommendedCount(n) and setMsgCntForType(type, count) as its replies arrive.
//   - rowHeight() for the row's height: 114 collapsed, ceil(n / 4) × 80 + 30 expanded.
//   - initCareListUITableCell(cell view) each time the row's cell is produced: the tiles are
//     rebuilt from the current list and the grid is placed at the cell's top left.
//   - onReloadTable: set it to reload the table; the grid calls it after each expand or collapse.
//   - convertDate(text) for the career-talk rows.
// Main thread only; the mark-as-read call, the gate and the tier check block it.
class FunctionGridView : public ui::View {
public:
    static constexpr double kTileSide = 80;
    static constexpr double kButtonHeight = 34;
    static constexpr double kCollapsedHeight = HomeLayout::kGridRowCollapsedHeight;
    static constexpr int kTileTagBase = 3000;
    static constexpr int kTitleTagBase = 4000;
    static constexpr int kIconTagBase = 5000;
    static constexpr int kBadgeTagBase = 6000;
    static constexpr int kPopupPanelTag = 111;
    static constexpr long long kGoldTier = 2;
    static constexpr const char* kNoType = "null";

    static std::shared_ptr<FunctionGridView> create(std::weak_ptr<BaseViewController> home);
    FunctionGridView();

    // Rebuilds the entries: nine tiles for the gold tier (2), ten with "会员升级" otherwise.
    // Every count starts at "0".
    void setCareListForVip(long long isVip);
    long long isVip() const { return isVip_; }
    // Each entry {"typeName", "type", "msgCnt"}; "type" is "null" for tiles without messages.
    const fnd::Value& careList() const { return careList_; }
    // Shown on the "职位推荐" tile (type 6) at the next build.
    void setJobRecommendedCount(long long count) { jobRecommendedCount_ = count; }
    long long jobRecommendedCount() const { return jobRecommendedCount_; }
    // Sets "msgCnt" of every entry whose "type" is that same text; untyped entries ("null")
    // never take a count.
    void setMsgCntForType(const std::string& type, const std::string& count);

    // 0 collapsed (the start), 1 expanded.
    int isDisplayAll() const { return isDisplayAll_; }
    double rowHeight() const;
    void initCareListUITableCell(ui::View& cell);
    // Rebuilds the tiles, the badges and the button for the current list and state.
    void reloadData();
    std::function<void()> onReloadTable;

    // The tile container and the expand button of the last build; nothing before one.
    const std::shared_ptr<ui::View>& careView() const { return careView_; }
    const std::shared_ptr<ui::Button>& displayButton() const { return displayButton_; }
    // The dim layer of the member pop-up while it shows; nothing otherwise.
    const std::shared_ptr<ui::View>& checkbgview() const { return checkbgview_; }

    // The package icon of a tile title; nothing for a title without one.
    static std::shared_ptr<gfx::Image> typeForSubImage(const std::string& title);
    // "yyyy-MM-dd HH:mm:ss" to "yyyy-MM-dd HH:mm" (24-hour clock, device time zone); nothing
    // for a text that does not read so.
    static std::optional<std::string> convertDate(const std::string& text);

    // The actions behind the controls, also for the home screen to call.
    void careImageClick(int index);
    void disPlayBtnClick();
    // Signed in only: asks "/campusTalk/isSub", then opens the user's talks, the school choice
    // or the member pop-up. A transport failure or a reply that is not JSON changes nothing.
    void isCustomize();
    void cancelBtnClick();
    void joinVIPClick();

    std::string className() const override { return "FunctionGridView"; }

private:
    void buildTiles();
    void applyDisplayState();
    void showBadge(int index);
    void showMemberPopup();
    std::shared_ptr<BaseViewController> home() const { return home_.lock(); }
    void push(const std::shared_ptr<ui::ViewController>& controller) const;
    void pushSignIn() const;
    void pushWebPage(const std::string& address) const;
    void pushSelectUniversity() const;
    void pushUpgrade() const;
    static void pageView(const std::string& code);

    std::weak_ptr<BaseViewController> home_;
    fnd::Value careList_ = fnd::Value::array();
    long long isVip_ = 0;
    long long jobRecommendedCount_ = 0;
    int isDisplayAll_ = 0;
    std::shared_ptr<ui::View> careView_;
    std::shared_ptr<ui::Button> displayButton_;
    std::shared_ptr<ui::View> checkbgview_;
};
