#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"

#include <optional>
#include <vector>

namespace ui {

class LinkLabelDelegate;

enum class VerticalAlignment { Top, Center, Bottom };

// A label of attributed text whose ranges may be links, each with an address. It takes
// touches: a tap that begins and ends on the same link tells the delegate the link's
// address; other touches go on along the responder chain. Its text is laid out with the
// line spacing and drawn from the top unless told otherwise.
class LinkLabel : public Label {
public:
    struct Link {
        std::string address;
        TextRange range; // UTF-16 units
    };

    static std::shared_ptr<LinkLabel> create(const gfx::Rect& frame = {});
    explicit LinkLabel(const gfx::Rect& frame = {});

    // Links are kept when the text changes; ranges past its end are ignored.
    void addLink(std::string address, std::size_t location, std::size_t length);
    void removeAllLinks() { links_.clear(); }
    const std::vector<Link>& links() const { return links_; }
    // Nothing: links keep the colour of the text they lie in.
    const std::optional<gfx::Color>& linkColor() const { return linkColor_; }
    void setLinkColor(std::optional<gfx::Color> color) { linkColor_ = color; }
    bool underlinesLinks() const { return underlinesLinks_; }
    void setUnderlinesLinks(bool underlines) { underlinesLinks_ = underlines; }
    // Points between lines, for plain text too; attributed text's own spacing wins when set.
    double lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(double spacing) { lineSpacing_ = spacing; }
    VerticalAlignment verticalAlignment() const { return verticalAlignment_; }
    void setVerticalAlignment(VerticalAlignment alignment) { verticalAlignment_ = alignment; }

    std::shared_ptr<LinkLabelDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<LinkLabelDelegate> delegate) { delegate_ = std::move(delegate); }

    // The height the whole text needs at the width, whatever the line limit, rounded up to
    // the screen's pixels.
    double fittedHeight(double width) const;
    // The address of the link drawn under the point (the label's coordinates).
    std::optional<std::string> linkAtPoint(gfx::Point point) const;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
    AttributedString textForLayout() const override;
    bool usesAttributedLayout() const override { return true; }
    double textTop(double textHeight) const override;

private:
    std::vector<Link> links_;
    std::optional<gfx::Color> linkColor_ = gfx::Color::fromRgb255(0, 122, 255);
    bool underlinesLinks_ = false;
    double lineSpacing_ = 0;
    VerticalAlignment verticalAlignment_ = VerticalAlignment::Top;
    std::weak_ptr<LinkLabelDelegate> delegate_;
    std::optional<std::string> pressedLink_;
};

} // namespace ui
