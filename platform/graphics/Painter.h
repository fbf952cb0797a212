#pragma once

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/TextMeasurer.h"

#include <memory>
#include <string_view>
#include <vector>

namespace gfx {

enum class FillRule { Winding, EvenOdd };
enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };
enum class TextAlignment { Left, Center, Right, Justified, Natural };

struct TextStyle {
    Font font = Font::systemFont(17);
    Color color = Color::black();
    TextAlignment alignment = TextAlignment::Left;
    LineBreakMode lineBreak = LineBreakMode::WordWrap;
    // 0 draws every line that fits the rectangle's height.
    int maxLines = 0;
};

// A 2D drawing context in points, origin top left, y downwards. Like the phone's, it keeps
// one current path, which filling, stroking and clipping consume. Used on one thread at a
// time. Made by ImageContext (and by whatever else owns a drawing surface).
class Painter {
public:
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Saves and restores the transform, clip, colours, alpha and line settings.
    void save();
    void restore();

    void translate(double dx, double dy);
    void scale(double sx, double sy);
    void rotate(double radians);
    void concat(const AffineTransform& transform);
    // From user space to the context's points.
    AffineTransform transform() const;

    void clipToRect(const Rect& rect);
    void clipToPath(FillRule rule = FillRule::Winding);
    // The clip in user space; the whole context when nothing is clipped.
    Rect clipBounds() const;

    void setFillColor(Color color);
    void setStrokeColor(Color color);
    void setLineWidth(double width);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    // Lengths in points; empty draws solid lines.
    void setLineDash(const std::vector<double>& lengths, double phase = 0);
    // Multiplies everything drawn from now on, 0 to 1.
    void setAlpha(double alpha);

    // Everything drawn until endLayer is composited at once with that alpha, as a view with
    // alpha below 1 is.
    void beginLayer();
    void endLayer(double alpha);

    void fillRect(const Rect& rect);
    void strokeRect(const Rect& rect);
    // Makes the rectangle transparent.
    void clearRect(const Rect& rect);
    void fillRoundedRect(const Rect& rect, double radius);
    void strokeRoundedRect(const Rect& rect, double radius);
    void fillEllipse(const Rect& rect);
    void strokeEllipse(const Rect& rect);
    void strokeLine(Point from, Point to);

    void beginPath();
    void moveTo(Point point);
    void addLineTo(Point point);
    void addCurveTo(Point control1, Point control2, Point end);
    // Angles in radians from the positive x axis; clockwise as seen on screen. A line joins the
    // current point to the arc's start.
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void addRect(const Rect& rect);
    void addRoundedRect(const Rect& rect, double radius);
    void addEllipse(const Rect& rect);
    void closePath();
    void fillPath(FillRule rule = FillRule::Winding);
    void strokePath();
    void fillAndStrokePath(FillRule rule = FillRule::Winding);

    // Stretches the image over the rectangle; a resizable image keeps its caps unscaled.
    void drawImage(const Image& image, const Rect& rect);
    void drawImage(const Image& image, Point origin) { drawImage(image, Rect{origin, image.size()}); }
    // The same from pixels the caller holds (premultiplied, rows of `width` without padding, as
    // an image keeps them), read only during the call: a picture that lives elsewhere, such as
    // in memory shared with another process, drawn without a copy.
    void drawPixels(const std::uint32_t* pixels, int width, int height, const Rect& rect);
    // Fills `area` with copies of the image side by side, each stretched over a rectangle of
    // `copy`'s size, one of them at `copy` itself: one draw however many copies it takes.
    void drawImageTiled(const Image& image, const Rect& copy, const Rect& area);
    // Pixels of the surface a point covers across and down, at the current transform.
    Size pixelsPerPoint() const;

    // Lays the text out in the rectangle's width from its top, exactly as PangoTextMeasurer
    // measures it, and draws the lines that fit its height (a rectangle without width or
    // height sets no limit). Returns the size of the drawn lines.
    Size drawText(std::string_view text, const Rect& rect, const TextStyle& style);

    struct Backend;
    explicit Painter(std::unique_ptr<Backend> backend);

private:
    std::unique_ptr<Backend> backend_;
};

} // namespace gfx
