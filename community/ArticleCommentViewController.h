#pragma once

#include "core/BaseViewController.h"
#include "core/PagedWindow.h"
#include "platform/foundation/Value.h"
#include "platform/ui/TextFieldDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Button;
class ImageView;
class RefreshFooter;
class TextField;
}

class ServiceCall;
class TaggedRequests;

// A comment as the list shows it: the service's record, and the like made on it here, which
// lives with the record so that a reused cell shows its own row's state.
struct ArticleComment {
    fnd::Value record;
    long long praiseTimes = 0; // shown; one more after a like here
    bool liked = false;
    bool liking = false; // a like's call is running

    std::string text(const char* key) const;
};

// The comments of one article: the hot ones, then the latest 20 at a time (pull up for more),
// each under a heading row. Every appearance loads both from the start, so a comment written
// in the input shows on return. Likes run on a worker under the overlay. Main thread only; no
// reply reaches a screen that has left.
class ArticleCommentViewController : public BaseViewController, public ui::TextFieldDelegate {
public:
    static constexpr const char* kListMethod = "/ent/articleCommentList";
    static constexpr const char* kArticleCommentType = "26";
    static constexpr const char* kNoCommentText = "暂无审核通过的评论~";
    static constexpr int kPageSize = 20;
    static constexpr int kHotTag = 0;
    static constexpr int kLatestTag = 1;

    static std::shared_ptr<ArticleCommentViewController> create();
    ArticleCommentViewController();
    ~ArticleCommentViewController() override;

    const std::string& articleID() const { return articleID_; }
    void setArticleID(std::string id) { articleID_ = std::move(id); }

    // The height of a comment's text at 12 points in 230, and the row that holds it.
    static double textHeight(const std::string& content);
    static double commentRowHeight(const std::string& content);
    // Section·10000 + row + 999: the like button of a row.
    static int likeTag(int section, int row) { return section * 10000 + row + 999; }
    // The article screens' bottom bar: the comment box with `placeholder` and the button with
    // `title`, which the caller wires.
    static std::shared_ptr<ui::ImageView> commentBar(std::string placeholder, std::string title,
                                                     std::shared_ptr<ui::TextField>& field,
                                                     std::shared_ptr<ui::Button>& button);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;

    // The like button with `tag` was tapped.
    void praiseTapped(int tag);
    void backToArticle();
    bool textFieldShouldBeginEditing(ui::TextField& textField) override;

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    using Comments = std::vector<std::shared_ptr<ArticleComment>>;
    const Comments& hotList() const { return hotList_; }
    const Comments& list() const { return list_; }
    PagedWindow::Window window() const { return window_.next(); }
    bool loadingPage() const { return window_.loading(); }
    bool loading() const;
    const std::shared_ptr<ui::TextField>& commentField() const { return commentField_; }
    const std::shared_ptr<ui::Button>& articleBtn() const { return articleBtn_; }
    const std::shared_ptr<ui::RefreshFooter>& commentFooter() const { return commentFooter_; }

private:
    std::shared_ptr<ArticleCommentViewController> self();
    void initBottomBar();
    void reload();
    void requestPage();
    void pulled();
    void showNoDataIfEmpty();
    const Comments& sectionList(int section) const { return section == 0 ? hotList_ : list_; }
    void refreshRowOf(const std::shared_ptr<ArticleComment>& comment);

    std::string articleID_;
    Comments hotList_;
    Comments list_;
    PagedWindow window_ { kPageSize, 1 };
    std::optional<PagedWindow::Ticket> pageTicket_;
    std::shared_ptr<ui::TextField> commentField_;
    std::shared_ptr<ui::Button> articleBtn_;
    std::shared_ptr<ui::RefreshFooter> commentFooter_;
    std::optional<std::optional<gfx::Image>> headPlaceholder_;
    std::optional<gfx::Image> likeIcon_;
    std::optional<gfx::Image> likedIcon_;
    std::unique_ptr<TaggedRequests> requests_;
    std::unique_ptr<ServiceCall> calls_;
};
