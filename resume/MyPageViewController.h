#pragma once

#include "core/BaseViewController.h"
#include "core/ServiceCall.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class Label;
class TableView;
} // namespace ui

// The resume overview, "个人简历": the signed-in user's resume in four sections built from the
// cached record and lists, each with an "编辑" button leading to its editor or list. Every time
// it comes on screen it asks the service whether the user has a resume: with one the sections
// show, without one a prompt and an add button on the navigation bar lead to the basic-profile
// editor, and when the service cannot be reached the error page is pushed. After a check that
// answered, the cache is reloaded from the service and the sections rebuilt.
//
// The check and the reload run on a worker with the overlay up for the whole wait; only the
// latest check of an overview still on screen applies its results. Signed out, it sends
// nothing: it opens the sign-in screen once and leaves if it comes back still signed out.
// Main thread only.
class MyPageViewController : public BaseViewController {
public:
    enum SectionType { kBasicSection = 0, kEducationSection = 1, kPracticeSection = 2, kWorkSection = 3 };
    static constexpr const char* kTitle = "个人简历";
    static constexpr const char* kEmptySectionText = "暂无相关记录";
    static constexpr const char* kEditTitle = "编辑";
    // The tags of a cell's two labels (the first carries a basic row's title or an entry's date).
    static constexpr int kFirstLabelTag = 201;
    static constexpr int kSecondLabelTag = 202;

    // A basic row {title, value}; an entry row {value, date}.
    struct BasicRow {
        std::string title;
        std::string value;
    };
    struct EntryRow {
        std::string value;
        std::string date;
    };

    static std::shared_ptr<MyPageViewController> create();
    // Builds the section titles and every row from the cache.
    MyPageViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Starts one existence check (and, when it answers, the reload after it).
    void checkResumeExisted();
    // Pushes the error page "网络异常" and hides the overlay.
    void gotoErrPage();
    // Each rebuilds one row array from the cache. The basic rows stay as they were when no
    // user record is cached.
    void getBasicInfo();
    void getEduInfo();
    void getExpInfo();
    void getWorkInfo();
    // The add button: off the bar, then the basic-profile editor.
    void addNewPageEvent();
    // A section's "编辑": the button's tag is the section type.
    void btnEvent(const ui::Button& button);

    // The four sections {title, type}.
    const fnd::Value& titleArray() const { return titleArray_; }
    const std::vector<BasicRow>& basicArray() const { return basicArray_; }
    const std::vector<EntryRow>& educationArray() const { return educationArray_; }
    const std::vector<EntryRow>& practiceArray() const { return practiceArray_; }
    const std::vector<EntryRow>& workArray() const { return workArray_; }
    // Nothing until the view loads.
    const std::shared_ptr<ui::TableView>& tableView() const { return table(); }
    const std::shared_ptr<ui::Label>& tipsLabel() const { return tipsLabel_; }
    const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }
    const std::shared_ptr<ui::Button>& addBtn() const { return addBtn_; }

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void rebuildRows();
    void placeAddButton();
    void removeAddButton();
    void showResume(bool exists);
    void reloadFromServer();
    void pushHidingBottomBar(std::shared_ptr<ui::ViewController> screen);
    void openProfileEditor();

    fnd::Value titleArray_;
    std::vector<BasicRow> basicArray_;
    std::vector<EntryRow> educationArray_;
    std::vector<EntryRow> practiceArray_;
    std::vector<EntryRow> workArray_;
    std::shared_ptr<ui::Label> tipsLabel_;
    std::shared_ptr<ui::Label> contentLabel_;
    std::shared_ptr<ui::Button> addBtn_;
    ServiceCall calls_;
    // The sign-in screen was opened for a signed-out visit.
    bool signInAsked_ = false;
};
