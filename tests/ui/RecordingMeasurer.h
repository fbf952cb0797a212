/*
 * Gives text fixed metrics while recording each text with its font and a running byte total, so
 * that a test can ask afterwards what was measured. `measure` writes the record and the queries
 * read it, under one mutex; the record is mutable because measuring is const.
 */
#pragma once

#include "platform/graphics/FixedMetricTextMeasurer.h"
#include "platform/graphics/TextMeasurer.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Stated metrics, and every text measured kept: what litehtml asked to be laid out.
class RecordingMeasurer final : public gfx::TextMeasurer {
public:
    gfx::MeasuredText measure(std::string_view text, const gfx::Font& font, const gfx::TextLayoutOptions& options) const override
    {
        std::lock_guard lock(mutex_);
        measured_.push_back({std::string(text), font});
        // Repeats count again: measuring "ab" twice adds 4 bytes.
        bytes_ += text.size();
        return fixed_.measure(text, font, options);
    }
    double lineHeight(const gfx::Font& font) const override { return fixed_.lineHeight(font); }

    // Matches a whole measured string; a word measured only as part of a longer text is not found.
    bool measured(const std::string& text) const
    {
        std::lock_guard lock(mutex_);
        return std::any_of(measured_.begin(), measured_.end(), [&](const auto& entry) { return entry.first == text; });
    }
    // The fonts `text` was measured in.
    std::vector<gfx::Font> fontsOf(const std::string& text) const
    {
        // One font for each measurement, in order, duplicates included.
        std::lock_guard lock(mutex_);
        std::vector<gfx::Font> fonts;
        for (const auto& [measuredText, font] : measured_) {
            if (measuredText == text)
                fonts.push_back(font);
        }
        return fonts;
    }
    std::size_t bytes() const
    {
        std::lock_guard lock(mutex_);
        return bytes_;
    }

private:
    gfx::FixedMetricTextMeasurer fixed_;
    mutable std::mutex mutex_;
    mutable std::vector<std::pair<std::string, gfx::Font>> measured_;
    mutable std::size_t bytes_ = 0;
};
