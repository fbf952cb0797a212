/*
 * Averages source pixels into the boxes of a smaller target. Rows in order gather in per-column
 * sums until their box is full, when the means are written and the sums cleared; a row out of
 * order passes through the same sums alone. Mixing the two within one box would blend unrelated
 * rows.
 */
#include "platform/graphics/internal/RowDownsampler.h"

#include <algorithm>

namespace gfx::internal {

RowDownsampler::RowDownsampler(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight)
    : sourceWidth_(sourceWidth), sourceHeight_(sourceHeight), targetWidth_(targetWidth), targetHeight_(targetHeight),
      columnStarts_(static_cast<std::size_t>(targetWidth) + 1), sums_(static_cast<std::size_t>(targetWidth) * 4, 0),
      target_(static_cast<std::size_t>(targetWidth) * static_cast<std::size_t>(targetHeight), 0)
{
    // Five source columns into two give starts 0, 2 and 5, so boxes of 2 and 3. A target no wider
    // than its source leaves no box empty, which keeps emit from dividing by zero.
    for (int x = 0; x <= targetWidth_; ++x)
        columnStarts_[x] = static_cast<int>(static_cast<std::int64_t>(x) * sourceWidth_ / targetWidth_);
}

int RowDownsampler::binStartY(int targetY) const
{
    return static_cast<int>(static_cast<std::int64_t>(targetY) * sourceHeight_ / targetHeight_);
}

void RowDownsampler::accumulate(const std::uint32_t* row)
{
    for (int x = 0; x < targetWidth_; ++x) {
        std::uint64_t* sum = &sums_[static_cast<std::size_t>(x) * 4];
        for (int source = columnStarts_[x]; source < columnStarts_[x + 1]; ++source) {
            const std::uint32_t pixel = row[source];
            sum[0] += pixel >> 24;
            sum[1] += pixel >> 16 & 0xff;
            sum[2] += pixel >> 8 & 0xff;
            sum[3] += pixel & 0xff;
        }
    }
}

void RowDownsampler::emit(int targetY, std::uint64_t rows)
{
    std::uint32_t* out = &target_[static_cast<std::size_t>(targetY) * targetWidth_];
    for (int x = 0; x < targetWidth_; ++x) {
        std::uint64_t* sum = &sums_[static_cast<std::size_t>(x) * 4];
        const std::uint64_t count = rows * static_cast<std::uint64_t>(columnStarts_[x + 1] - columnStarts_[x]);
        // Half the count is added to round to nearest: a sum of 7 over 4 pixels gives (7 + 2) / 4
        // = 2.
        const auto mean = [&](int channel) { return static_cast<std::uint32_t>((sum[channel] + count / 2) / count); };
        out[x] = mean(0) << 24 | mean(1) << 16 | mean(2) << 8 | mean(3);
        std::fill_n(sum, 4, 0);
    }
}

void RowDownsampler::addRow(const std::uint32_t* row)
{
    if (nextSourceY_ >= sourceHeight_)
        return;
    accumulate(row);
    ++rowsInSums_;
    ++nextSourceY_;
    // Box starts rise strictly, so equality cannot be skipped, and the start past the last box is
    // the source height, so the final row completes the final box.
    if (nextSourceY_ == binStartY(currentTargetY_ + 1)) {
        emit(currentTargetY_, rowsInSums_);
        ++currentTargetY_;
        rowsInSums_ = 0;
    }
}

void RowDownsampler::placeRow(int sourceY, const std::uint32_t* row)
{
    if (sourceY < 0 || sourceY >= sourceHeight_)
        return;
    // The target row whose box holds sourceY; it takes only the row its box starts at.
    const int targetY = static_cast<int>(
        (static_cast<std::int64_t>(sourceY) * targetHeight_ + targetHeight_ - 1) / sourceHeight_);
    // With 5 source rows and 2 target rows, row 2 gives (4 + 1) / 5 = 1, whose box starts at 2;
    // row 3 also gives 1 and is dropped.
    if (targetY >= targetHeight_ || binStartY(targetY) != sourceY)
        return;
    accumulate(row);
    emit(targetY, 1);
}

} // namespace gfx::internal
