#pragma once

// Internal to platform/graphics.

#include "platform/graphics/Image.h"

#include <cstdint>
#include <vector>

namespace gfx::internal {

// Shrinks a picture that arrives a row at a time into a smaller one, keeping only one row of
// sums: the decoder never holds the whole picture at its own size. Each target pixel is the
// mean of the source pixels its box covers, so a target of the source's size is the source
// exactly. Rows are premultiplied ARGB.
class RowDownsampler {
public:
    // REQUIRES: 1 <= targetWidth <= sourceWidth, 1 <= targetHeight <= sourceHeight.
    RowDownsampler(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);

    // The next source row, from the top: sourceWidth pixels.
    void addRow(const std::uint32_t* row);
    // A source row out of order (an interlaced picture): shown on the target row whose box
    // starts at it, averaged across only; rows never placed stay transparent.
    void placeRow(int sourceY, const std::uint32_t* row);

    int targetWidth() const { return targetWidth_; }
    int targetHeight() const { return targetHeight_; }
    // The target so far; call once, after the last row.
    Image::Pixels takePixels() { return std::move(target_); }

private:
    int binStartY(int targetY) const;
    void accumulate(const std::uint32_t* row);
    void emit(int targetY, std::uint64_t rows);

    int sourceWidth_;
    int sourceHeight_;
    int targetWidth_;
    int targetHeight_;
    // For each target column, where its box of source columns starts; one entry past the end.
    std::vector<int> columnStarts_;
    std::vector<std::uint64_t> sums_;
    Image::Pixels target_;
    int nextSourceY_ = 0;
    int currentTargetY_ = 0;
    std::uint64_t rowsInSums_ = 0;
};

} // namespace gfx::internal
