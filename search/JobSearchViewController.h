#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"
#include "search/selectCityDelegate.h"
#include "views/SelectViewController.h"

#include <memory>
#include <string>

class CommonBackBtn;

namespace ui {
class Button;
class TableView;
class TextField;
}

// The form-style job search: a keyword of at most 20 characters (UTF-16 units) and five filter
// rows (city, industry, company nature, company size, update time), each a {title, type,
// value, code} record whose code is sent. "搜索" pushes a new result list with the eight
// request keys; the form itself sends nothing. Main thread only.
class JobSearchViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public ui::TextFieldDelegate,
                                public selectCityDelegate,
                                public selectValueDelegate {
public:
    static constexpr std::size_t kKeyWordLimit = 20;
    static constexpr double kFilterRowHeight = 44;
    // The whole country: a selected city of this code restricts nothing.
    static constexpr const char* kWholeCountryCode = "9000000000";

    static std::shared_ptr<JobSearchViewController> create();
    JobSearchViewController();
    ~JobSearchViewController() override;

    const std::shared_ptr<ui::TextField>& keyField() const { return keyField_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::Button>& searchBtn() const { return searchBtn_; }
    const std::shared_ptr<CommonBackBtn>& backBtn() const { return backBtn_; }
    // The five filter rows, in display order.
    const fnd::Value& moreCellArray() const { return moreCellArray_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The request keys of the current form.
    fnd::Value searchParameters() const;
    // Pushes a result list for searchParameters(), the tab bar hidden.
    void searchJob();
    // "首页": back to the first home screen of the stack; nothing when there is none.
    void popToHome();

    void setSelectCityWithNar(const fnd::Value& city) override;
    void setSelectDataUserInfo(const fnd::Value& row, const fnd::Value& userInfo) override;

    bool textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                const std::string& replacement) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void push(std::shared_ptr<ui::ViewController> screen);

    fnd::Value moreCellArray_ = fnd::Value::array();
    std::shared_ptr<CommonBackBtn> backBtn_;
    std::shared_ptr<ui::TextField> keyField_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::Button> searchBtn_;
};
