#pragma once

// Internal to platform/graphics.

#include "platform/graphics/Painter.h"

#include <cairo.h>

#include <vector>

namespace gfx {

struct Painter::Backend {
    struct Paint {
        Color fill = Color::black();
        Color stroke = Color::black();
        double alpha = 1;
    };

    // Takes a reference to the cairo context; `baseScale` is the surface's pixels per point.
    Backend(cairo_t* context, double baseScale) : cr(cairo_reference(context)), baseScale(baseScale) {}
    ~Backend() { cairo_destroy(cr); }
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    cairo_t* cr;
    double baseScale;
    Paint paint;
    std::vector<Paint> saved;
    // Nesting depth of beginLayer, so an unmatched endLayer is harmless.
    int layers = 0;
};

} // namespace gfx
