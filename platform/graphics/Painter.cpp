/*
 * Draws shapes, pictures and text through the cairo context held by the backend. Colours and alpha
 * wait in the backend's paint and reach cairo only when something is drawn; transform, clip, line
 * settings and the current path live in the cairo context itself, so save and restore must carry
 * both halves. Shape calls start a new path, add to it, then fill or stroke, which uses it up.
 * Whole and nine-part pictures go through paintSurfacePart, which tries an exact pixel copy before
 * it resamples; tiled pictures use a repeating pattern, and text is laid out by Pango.
 */
#include "platform/graphics/Painter.h"

#include "platform/graphics/internal/PainterBackend.h"
#include "platform/graphics/internal/PangoText.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gfx {

namespace {

// The colour's own alpha and the painter's multiply: 0.5 under a painter alpha of 0.5 draws at
// 0.25.
void setSource(cairo_t* cr, Color color, double alpha)
{
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, std::clamp(color.alpha * alpha, 0.0, 1.0));
}

cairo_fill_rule_t cairoRule(FillRule rule)
{
    return rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

void pathRoundedRect(cairo_t* cr, const Rect& rect, double radius)
{
    const Rect r = rect.standardized();
    // The radius is held to half the shorter side so that the arcs never overlap: a 100 × 20
    // rectangle with radius 15 gets 10, and its short ends become half circles.
    const double corner = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    if (corner <= 0) {
        cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
        return;
    }
    constexpr double quarter = std::numbers::pi / 2;
    // Without a new sub-path cairo would draw a line from the current point to the first arc. The
    // straight sides need no calls, since each arc is joined to the end of the one before: top
    // right, bottom right, bottom left, top left.
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.maxX() - corner, r.minY() + corner, corner, -quarter, 0);
    cairo_arc(cr, r.maxX() - corner, r.maxY() - corner, corner, 0, quarter);
    cairo_arc(cr, r.minX() + corner, r.maxY() - corner, corner, quarter, 2 * quarter);
    cairo_arc(cr, r.minX() + corner, r.minY() + corner, corner, 2 * quarter, 3 * quarter);
    cairo_close_path(cr);
}

void pathEllipse(cairo_t* cr, const Rect& rect)
{
    const Rect r = rect.standardized();
    // A zero side would make the scale below singular and put the cairo context into an error
    // state.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, r.midX(), r.midY());
    cairo_scale(cr, r.width() / 2, r.height() / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_close_path(cr);
    // The path stays when the state is restored, because cairo keeps it apart from the saved
    // state. Restoring before the caller strokes keeps the line width even instead of stretched
    // with the circle.
    cairo_restore(cr);
}

// Where the part lands on whole device pixels one for one, as a page's frame does on its screen,
// it is copied at a whole-pixel offset: no resampling, and pixman's straight copy instead of a
// filtered fetch of every pixel.
bool copyPixelForPixel(cairo_t* cr, cairo_surface_t* surface, const Rect& source, const Rect& target, double alpha)
{
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    constexpr double tolerance = 1e-6;
    auto whole = [](double value) { return std::abs(value - std::round(value)) < tolerance; };
    // The transform may only scale and move, and the target must cover as many device pixels as
    // the source has: 320 points at scale 2 match a source 640 wide. A mirrored axis fails too, as
    // 320 × -2 is far from 640, and is left to the filtered path.
    if (std::abs(ctm.xy) > tolerance || std::abs(ctm.yx) > tolerance || !whole(source.x()) || !whole(source.y())
        || !whole(source.width()) || !whole(source.height())
        || std::abs(target.width() * ctm.xx - source.width()) > tolerance
        || std::abs(target.height() * ctm.yy - source.height()) > tolerance)
        return false;
    double x = target.x();
    double y = target.y();
    cairo_user_to_device(cr, &x, &y);
    // A part at 10.25 points and scale 2 would start at pixel 20.5, which needs resampling.
    if (!whole(x) || !whole(y))
        return false;
    x = std::round(x);
    y = std::round(y);
    cairo_save(cr);
    // From here on units are device pixels, so the scale no longer applies to the rectangle or the
    // source offset.
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, x, y, std::round(source.width()), std::round(source.height()));
    cairo_clip(cr);
    // The offset places the whole surface so that the part falls on its target: a part starting at
    // source column 10 and wanted at device column 40 puts the surface's origin at 30.
    cairo_set_source_surface(cr, surface, x - std::round(source.x()), y - std::round(source.y()));
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint_with_alpha(cr, std::clamp(alpha, 0.0, 1.0));
    cairo_restore(cr);
    return true;
}

// Paints part of a surface (source pixels) stretched over a rectangle in user space.
void paintSurfacePart(cairo_t* cr, cairo_surface_t* surface, const Rect& source, const Rect& target, double alpha)
{
    // Also skips the empty parts a nine-part picture can have, and keeps the divisions below from
    // dividing by zero.
    if (source.width() <= 0 || source.height() <= 0 || target.width() <= 0 || target.height() <= 0)
        return;
    if (copyPixelForPixel(cr, surface, source, target, alpha))
        return;
    // A sub-surface keeps the edge padding inside the part, so stretched caps do not bleed.
    cairo_surface_t* part = cairo_surface_create_for_rectangle(surface, source.x(), source.y(), source.width(), source.height());
    cairo_save(cr);
    // The rectangle joins whatever path is current, so callers clear the path before the first
    // part; cairo_clip then leaves it empty for the next.
    cairo_rectangle(cr, target.x(), target.y(), target.width(), target.height());
    cairo_clip(cr);
    cairo_translate(cr, target.x(), target.y());
    cairo_scale(cr, target.width() / source.width(), target.height() / source.height());
    cairo_set_source_surface(cr, part, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    // Samples beyond the edge repeat the edge pixels; otherwise a stretched part would fade
    // towards transparent at its border.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr, std::clamp(alpha, 0.0, 1.0));
    cairo_restore(cr);
    // Drops only this function's reference; the pattern held its own until the restore.
    cairo_surface_destroy(part);
}

} // namespace

Painter::Painter(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

Painter::~Painter() = default;

// Cairo's state and the paint are pushed together, and restore pops them together, so the two
// stacks stay equally deep.
void Painter::save()
{
    cairo_save(backend_->cr);
    backend_->saved.push_back(backend_->paint);
}

void Painter::restore()
{
    // A restore without a save is ignored, since cairo would answer it with a lasting error state.
    if (backend_->saved.empty())
        return;
    cairo_restore(backend_->cr);
    backend_->paint = backend_->saved.back();
    backend_->saved.pop_back();
}

void Painter::translate(double dx, double dy) { cairo_translate(backend_->cr, dx, dy); }

void Painter::scale(double sx, double sy)
{
    if (sx == 0 || sy == 0 || !std::isfinite(sx) || !std::isfinite(sy))
        return; // a singular transform would put cairo into an error state for good
    cairo_scale(backend_->cr, sx, sy);
}

void Painter::rotate(double radians) { cairo_rotate(backend_->cr, radians); }

// A transform without an inverse is ignored, for the same reason as in scale. The new transform
// applies to coordinates before the ones already set.
void Painter::concat(const AffineTransform& transform)
{
    if (!transform.inverted())
        return;
    const cairo_matrix_t matrix{transform.a, transform.b, transform.c, transform.d, transform.tx, transform.ty};
    cairo_transform(backend_->cr, &matrix);
}

AffineTransform Painter::transform() const
{
    cairo_matrix_t matrix;
    cairo_get_matrix(backend_->cr, &matrix);
    // Takes the backend's base scale out of all six values, so that callers see points: at base
    // scale 2, a fresh painter moved by 10 has xx 2 and x0 20 in cairo, and gives 1 and 10 here.
    const double unscale = 1 / backend_->baseScale;
    return {matrix.xx * unscale, matrix.yx * unscale, matrix.xy * unscale, matrix.yy * unscale, matrix.x0 * unscale,
        matrix.y0 * unscale};
}

// Drops any path under construction. Clips only ever narrow; a wider one comes back through
// restore.
void Painter::clipToRect(const Rect& rect)
{
    cairo_t* cr = backend_->cr;
    cairo_new_path(cr);
    const Rect r = rect.standardized();
    cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
    cairo_clip(cr);
}

// Uses up the current path, so a caller that also wants to fill the shape must build it again.
void Painter::clipToPath(FillRule rule)
{
    cairo_set_fill_rule(backend_->cr, cairoRule(rule));
    cairo_clip(backend_->cr);
}

Rect Painter::clipBounds() const
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The extents are in user space: under a rotation they are the box around the clip, which may
    // be larger than the clip itself.
    cairo_clip_extents(backend_->cr, &x1, &y1, &x2, &y2);
    return {x1, y1, x2 - x1, y2 - y1};
}

void Painter::setFillColor(Color color) { backend_->paint.fill = color; }
void Painter::setStrokeColor(Color color) { backend_->paint.stroke = color; }

void Painter::setLineWidth(double width)
{
    // An unusable width leaves the last one in force.
    if (width >= 0 && std::isfinite(width))
        cairo_set_line_width(backend_->cr, width);
}

void Painter::setLineCap(LineCap cap)
{
    cairo_set_line_cap(backend_->cr, cap == LineCap::Round ? CAIRO_LINE_CAP_ROUND
            : cap == LineCap::Square                        ? CAIRO_LINE_CAP_SQUARE
                                                            : CAIRO_LINE_CAP_BUTT);
}

void Painter::setLineJoin(LineJoin join)
{
    cairo_set_line_join(backend_->cr, join == LineJoin::Round ? CAIRO_LINE_JOIN_ROUND
            : join == LineJoin::Bevel                          ? CAIRO_LINE_JOIN_BEVEL
                                                               : CAIRO_LINE_JOIN_MITER);
}

void Painter::setLineDash(const std::vector<double>& lengths, double phase)
{
    // Cairo goes into an error state on a negative length or on lengths that are all zero, so such
    // lists give a solid line. An empty list does too, as it has no length above zero.
    const bool usable = std::all_of(lengths.begin(), lengths.end(), [](double length) { return length >= 0 && std::isfinite(length); })
        && std::any_of(lengths.begin(), lengths.end(), [](double length) { return length > 0; });
    if (!usable) {
        cairo_set_dash(backend_->cr, nullptr, 0, 0);
        return;
    }
    cairo_set_dash(backend_->cr, lengths.data(), static_cast<int>(lengths.size()), phase);
}

void Painter::setAlpha(double alpha) { backend_->paint.alpha = std::clamp(alpha, 0.0, 1.0); }

// Cairo saves its state with the group and brings it back in endLayer, so transforms and clips set
// inside end with the layer, while the backend's paint is not touched. Each save made inside must
// be restored before endLayer, or cairo refuses to pop the group.
void Painter::beginLayer()
{
    cairo_push_group(backend_->cr);
    ++backend_->layers;
}

void Painter::endLayer(double alpha)
{
    // Without an open layer there is no group to pop, and cairo would enter an error state.
    if (backend_->layers == 0)
        return;
    --backend_->layers;
    cairo_pop_group_to_source(backend_->cr);
    // Only the layer's own alpha counts here; the painter's alpha has already gone into what was
    // drawn inside. Overlapping shapes in the layer therefore fade as one picture.
    cairo_paint_with_alpha(backend_->cr, std::clamp(alpha, 0.0, 1.0));
}

// Like the other fill and stroke helpers for shapes, this replaces a path under construction and
// leaves none behind.
void Painter::fillRect(const Rect& rect)
{
    beginPath();
    addRect(rect);
    fillPath();
}

void Painter::strokeRect(const Rect& rect)
{
    beginPath();
    addRect(rect);
    strokePath();
}

void Painter::clearRect(const Rect& rect)
{
    cairo_t* cr = backend_->cr;
    cairo_save(cr);
    cairo_new_path(cr);
    const Rect r = rect.standardized();
    cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
    // The clear operator takes pixels to zero whatever the source colour is. It is part of cairo's
    // state, so the restore below brings normal drawing back.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_restore(cr);
}

void Painter::fillRoundedRect(const Rect& rect, double radius)
{
    beginPath();
    addRoundedRect(rect, radius);
    fillPath();
}

void Painter::strokeRoundedRect(const Rect& rect, double radius)
{
    beginPath();
    addRoundedRect(rect, radius);
    strokePath();
}

void Painter::fillEllipse(const Rect& rect)
{
    beginPath();
    addEllipse(rect);
    fillPath();
}

void Painter::strokeEllipse(const Rect& rect)
{
    beginPath();
    addEllipse(rect);
    strokePath();
}

void Painter::strokeLine(Point from, Point to)
{
    beginPath();
    moveTo(from);
    addLineTo(to);
    strokePath();
}

void Painter::beginPath() { cairo_new_path(backend_->cr); }
void Painter::moveTo(Point point) { cairo_move_to(backend_->cr, point.x, point.y); }

void Painter::addLineTo(Point point)
{
    // Like the phone, a line without a current point starts one there.
    if (!cairo_has_current_point(backend_->cr))
        cairo_move_to(backend_->cr, point.x, point.y);
    else
        cairo_line_to(backend_->cr, point.x, point.y);
}

void Painter::addCurveTo(Point control1, Point control2, Point end)
{
    // Without a current point the curve starts at its first control point.
    if (!cairo_has_current_point(backend_->cr))
        cairo_move_to(backend_->cr, control1.x, control1.y);
    cairo_curve_to(backend_->cr, control1.x, control1.y, control2.x, control2.y, end.x, end.y);
}

void Painter::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise)
{
    // Written as a negation so that NaN is turned away together with negative radii. An arc added
    // when there is a current point is joined to it by a straight line.
    if (!(radius >= 0) || !std::isfinite(radius))
        return;
    // With y pointing down, cairo's increasing angles already run clockwise on screen.
    if (clockwise)
        cairo_arc(backend_->cr, center.x, center.y, radius, startAngle, endAngle);
    else
        cairo_arc_negative(backend_->cr, center.x, center.y, radius, startAngle, endAngle);
}

void Painter::addRect(const Rect& rect)
{
    const Rect r = rect.standardized();
    cairo_rectangle(backend_->cr, r.x(), r.y(), r.width(), r.height());
}

void Painter::addRoundedRect(const Rect& rect, double radius) { pathRoundedRect(backend_->cr, rect, radius); }
void Painter::addEllipse(const Rect& rect) { pathEllipse(backend_->cr, rect); }
void Painter::closePath() { cairo_close_path(backend_->cr); }

void Painter::fillPath(FillRule rule)
{
    cairo_t* cr = backend_->cr;
    // The rule is set at each fill because it stays in the cairo context, where an earlier fill or
    // clip may have left the other one.
    cairo_set_fill_rule(cr, cairoRule(rule));
    setSource(cr, backend_->paint.fill, backend_->paint.alpha);
    cairo_fill(cr);
}

void Painter::strokePath()
{
    cairo_t* cr = backend_->cr;
    setSource(cr, backend_->paint.stroke, backend_->paint.alpha);
    cairo_stroke(cr);
}

void Painter::fillAndStrokePath(FillRule rule)
{
    cairo_t* cr = backend_->cr;
    cairo_set_fill_rule(cr, cairoRule(rule));
    setSource(cr, backend_->paint.fill, backend_->paint.alpha);
    // Keeps the path for the stroke, which a plain fill would have used up. The line is drawn over
    // the fill, so the fill shows through its inner half when the stroke is translucent.
    cairo_fill_preserve(cr);
    setSource(cr, backend_->paint.stroke, backend_->paint.alpha);
    cairo_stroke(cr);
}

namespace {

// A surface over the image's own pixels: Cairo only reads a source surface, so lending it the
// shared pixels is safe.
cairo_surface_t* lentSurface(const Image& image)
{
    // The cast is needed only because cairo takes a non-const pointer. The image must outlive the
    // surface, so callers finish the surface before they return.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image.pixels().data()));
    return cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, image.pixelWidth(), image.pixelHeight(),
        image.pixelWidth() * 4);
}

} // namespace

void Painter::drawImage(const Image& image, const Rect& rect)
{
    const Rect target = rect.standardized();
    if (target.isEmpty())
        return;
    cairo_t* cr = backend_->cr;
    const int width = image.pixelWidth();
    const int height = image.pixelHeight();
    cairo_surface_t* surface = lentSurface(image);
    const double alpha = backend_->paint.alpha;
    cairo_new_path(cr);

    const std::optional<EdgeInsets>& caps = image.capInsets();
    if (!caps || caps->isZero()) {
        paintSurfacePart(cr, surface, Rect{0, 0, static_cast<double>(width), static_cast<double>(height)}, target, alpha);
    } else {
        // Nine parts: source columns and rows in pixels, target ones in points. Caps that do
        // not fit the target shrink in proportion.
        const double scale = image.scale();
        // Negative caps count as zero, and a pair too wide for its room shrinks by one factor: 30
        // and 30 in a room of 40 become 20 and 20.
        auto clampCaps = [](double first, double second, double room) {
            first = std::max(first, 0.0);
            second = std::max(second, 0.0);
            if (first + second > room && first + second > 0) {
                const double factor = room / (first + second);
                first *= factor;
                second *= factor;
            }
            return std::pair{first, second};
        };
        // Caps are in points and are first fitted to the picture in pixels, then, turned back into
        // points, to the target. For a picture 40 pixels wide at scale 2 with caps of 8 points,
        // the source splits at 16 and 24. A target 100 points wide keeps caps of 8 around a middle
        // of 84, while one of 10 points gets caps of 5 and no middle.
        const auto [sourceLeft, sourceRight] = clampCaps(caps->left * scale, caps->right * scale, width);
        const auto [sourceTop, sourceBottom] = clampCaps(caps->top * scale, caps->bottom * scale, height);
        const auto [targetLeft, targetRight] = clampCaps(sourceLeft / scale, sourceRight / scale, target.width());
        const auto [targetTop, targetBottom] = clampCaps(sourceTop / scale, sourceBottom / scale, target.height());
        const double sourceX[] = {0, sourceLeft, width - sourceRight, static_cast<double>(width)};
        const double sourceY[] = {0, sourceTop, height - sourceBottom, static_cast<double>(height)};
        const double targetX[] = {target.minX(), target.minX() + targetLeft, target.maxX() - targetRight, target.maxX()};
        const double targetY[] = {target.minY(), target.minY() + targetTop, target.maxY() - targetBottom, target.maxY()};
        // Corners keep their size when the caps fit, edges stretch along one axis and the middle
        // along both. Neighbouring parts share their border values, so no gap is left between
        // them.
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                paintSurfacePart(cr, surface,
                    Rect{sourceX[column], sourceY[row], sourceX[column + 1] - sourceX[column], sourceY[row + 1] - sourceY[row]},
                    Rect{targetX[column], targetY[row], targetX[column + 1] - targetX[column], targetY[row + 1] - targetY[row]},
                    alpha);
            }
        }
    }
    // Finishing ends cairo's use of the borrowed pixels even if some reference to the surface is
    // still held.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
}

// The pixels are borrowed for the length of the call and read as cairo's ARGB32, with colours
// premultiplied by alpha and no padding between rows. A null pointer or an empty size draws
// nothing.
void Painter::drawPixels(const std::uint32_t* pixels, int width, int height, const Rect& rect)
{
    const Rect target = rect.standardized();
    if (!pixels || width <= 0 || height <= 0 || target.isEmpty())
        return;
    cairo_t* cr = backend_->cr;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixels)), CAIRO_FORMAT_ARGB32, width, height, width * 4);
    cairo_new_path(cr);
    paintSurfacePart(cr, surface, Rect{0, 0, static_cast<double>(width), static_cast<double>(height)}, target,
        backend_->paint.alpha);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
}

void Painter::drawImageTiled(const Image& image, const Rect& copy, const Rect& area)
{
    const Rect target = area.standardized();
    // The copy's sides are divisors below; the negated comparisons turn away zero, negative and
    // NaN sides alike.
    if (target.isEmpty() || !(copy.width() > 0) || !(copy.height() > 0))
        return;
    cairo_t* cr = backend_->cr;
    const int width = image.pixelWidth();
    const int height = image.pixelHeight();
    cairo_surface_t* surface = lentSurface(image);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    // From the user's points to the picture's pixels, the copy's origin at the picture's.
    cairo_matrix_t matrix;
    // The translation applies before the scale. For a picture 64 pixels wide and a copy 32 points
    // wide at x 10, the point 42 maps to (42 - 10) × 2 = 64, where the next repeat begins.
    cairo_matrix_init_scale(&matrix, width / copy.width(), height / copy.height());
    cairo_matrix_translate(&matrix, -copy.x(), -copy.y());
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, target.x(), target.y(), target.width(), target.height());
    cairo_clip(cr);
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, std::clamp(backend_->paint.alpha, 0.0, 1.0));
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
}

// Measures how long one point along each axis becomes on the device. Using the length keeps the
// answer right under rotation: a quarter turn at scale 2 takes (1, 0) to (0, 2), still 2. Unlike
// transform, this includes the base scale.
Size Painter::pixelsPerPoint() const
{
    double acrossX = 1;
    double acrossY = 0;
    double downX = 0;
    double downY = 1;
    cairo_user_to_device_distance(backend_->cr, &acrossX, &acrossY);
    cairo_user_to_device_distance(backend_->cr, &downX, &downY);
    return {std::hypot(acrossX, acrossY), std::hypot(downX, downY)};
}

Size Painter::drawText(std::string_view text, const Rect& rect, const TextStyle& style)
{
    const Rect box = rect.standardized();
    if (text.empty())
        return {};
    TextLayoutOptions options;
    // A box side of zero sets no limit in that direction.
    if (box.width() > 0)
        options.maxWidth = box.width();
    if (box.height() > 0)
        options.maxHeight = box.height();
    options.lineBreak = style.lineBreak;
    options.maxLines = style.maxLines;

    PangoLayout* layout = internal::threadLayout(text, style.font, options);
    const internal::LayoutLines lines = internal::keptLines(layout, options);
    double offset = 0;
    if (internal::hasNoWidth(layout)) {
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        // A layout without a width has nothing to align within, so the offset is worked out here:
        // text 60 wide in a box of 100 moves by 20 when centred and by 40 at the right. Text of
        // 120 gets -10 when centred and runs over both sides equally. Justified text starts at the
        // left.
        const double free = box.width() - static_cast<double>(logical.width) / PANGO_SCALE;
        if (style.alignment == TextAlignment::Center)
            offset = free / 2;
        else if (style.alignment == TextAlignment::Right)
            offset = free;
    } else {
        pango_layout_set_alignment(layout, style.alignment == TextAlignment::Center ? PANGO_ALIGN_CENTER
                : style.alignment == TextAlignment::Right                             ? PANGO_ALIGN_RIGHT
                                                                                      : PANGO_ALIGN_LEFT);
        pango_layout_set_justify(layout, style.alignment == TextAlignment::Justified);
    }

    cairo_t* cr = backend_->cr;
    cairo_save(cr);
    cairo_new_path(cr);
    const bool clipsWidth = style.lineBreak == LineBreakMode::Clip && box.width() > 0;
    // Dropped lines are still in the layout, so a clip at the kept height hides them. Unless the
    // mode also clips the width, the rectangle reaches far out on both sides, so that offset or
    // overlong text is not cut there.
    if (lines.dropsLines || clipsWidth) {
        constexpr double unbounded = 1e6;
        cairo_rectangle(cr, clipsWidth ? box.x() : box.x() - unbounded, box.y(),
            clipsWidth ? box.width() : 2 * unbounded, lines.height);
        cairo_clip(cr);
    }
    setSource(cr, style.color, backend_->paint.alpha);
    // The current point is the layout's top left corner. It must be set after the clip, which
    // would have cleared it.
    cairo_move_to(cr, box.x() + offset, box.y());
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    // The size covers the kept lines, not the box, so a caller can place what follows below them.
    return {lines.width, lines.height};
}

} // namespace gfx
