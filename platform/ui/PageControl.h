#pragma once

#include "platform/ui/Control.h"

namespace ui {

// A row of dots, one per page, the current one lit. A tap on the right half moves to the
// next page, on the left half to the previous one, sending ValueChanged when it moved.
class PageControl : public Control {
public:
    static constexpr double dotSize = 7;
    static constexpr double dotSpacing = 9;

    static std::shared_ptr<PageControl> create(const gfx::Rect& frame = {});
    explicit PageControl(const gfx::Rect& frame = {});

    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int pages);
    // Kept between 0 and the last page.
    int currentPage() const { return current_; }
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides) { hidesForSinglePage_ = hides; }
    const gfx::Color& pageIndicatorTintColor() const { return dotColor_; }
    void setPageIndicatorTintColor(gfx::Color color) { dotColor_ = color; }
    const gfx::Color& currentPageIndicatorTintColor() const { return currentColor_; }
    void setCurrentPageIndicatorTintColor(gfx::Color color) { currentColor_ = color; }

    static gfx::Size sizeForNumberOfPages(int pages);
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(gfx::Painter& painter, const gfx::Rect& rect) override;
    std::vector<std::string> describedState() const override;

protected:
    void endTracking(gfx::Point point, bool inside) override;

private:
    int pages_ = 0;
    int current_ = 0;
    bool hidesForSinglePage_ = false;
    gfx::Color dotColor_ = gfx::Color::white().withAlpha(0.2);
    gfx::Color currentColor_ = gfx::Color::white();
};

} // namespace ui
