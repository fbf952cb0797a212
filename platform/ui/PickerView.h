#pragma once

#include "platform/ui/View.h"

#include <optional>
#include <vector>

namespace ui {

class PickerViewDataSource;
class PickerViewDelegate;

// Wheels of rows, of the platform's natural size (320 × 216). The counts are read from the
// data source when the picker is reloaded (and on first use); the selection of each wheel is
// kept within its rows. Selecting from code tells nobody; a person turning a wheel (a drag
// along it, a tap above or below the middle row, or spinToRow) tells the delegate.
class PickerView : public View {
public:
    static constexpr gfx::Size naturalSize{320, 216};
    static constexpr double defaultRowHeight = 32;

    static std::shared_ptr<PickerView> create(const gfx::Rect& frame = {});
    explicit PickerView(const gfx::Rect& frame = {});

    std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<PickerViewDataSource> dataSource);
    std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PickerViewDelegate> delegate) { delegate_ = std::move(delegate); }
    bool showsSelectionIndicator() const { return showsSelectionIndicator_; }
    void setShowsSelectionIndicator(bool shows) { showsSelectionIndicator_ = shows; }

    int numberOfComponents() const;
    int numberOfRowsInComponent(int component) const;
    void reloadAllComponents();
    void reloadComponent(int component);

    // -1 when the wheel has no rows (or does not exist).
    int selectedRowInComponent(int component) const;
    void selectRow(int row, int component, bool animated = false);
    // A person turning the wheel to the row (kept within the rows); the delegate is told.
    void spinToRow(int row, int component);

    // The row's title as the delegate gives it; empty without a delegate.
    std::string titleForRow(int row, int component) const;

    gfx::Rect rectForComponent(int component) const;
    double rowHeightForComponent(int component) const;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    gfx::Size sizeThatFits(gfx::Size) const override { return naturalSize; }
    void drawRect(gfx::Painter& painter, const gfx::Rect& rect) override;
    // The selected rows' titles, separated by " | ".
    std::string displayedText() const override;

private:
    void loadIfNeeded() const;

    std::weak_ptr<PickerViewDataSource> dataSource_;
    std::weak_ptr<PickerViewDelegate> delegate_;
    bool showsSelectionIndicator_ = false;
    mutable bool loaded_ = false;
    mutable std::vector<int> rows_;
    mutable std::vector<int> selected_;
    std::optional<gfx::Point> touchStart_;
};

} // namespace ui
