#pragma once

#include "tools/loopback/Reply.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace sample {

// Bends the sample service's successful envelope replies into the shapes a careless or broken
// service sends, so that a person (or the monkey) can drive every screen against them. The
// reply keeps its success code, so the client reads what it holds.
class HostileReplies {
public:
    enum class Mode {
        None,
        WrongTypes, // texts become numbers, numbers texts, lists objects, objects texts
        Nulls, // every value inside `data` is null
        EmptyLists, // every list is empty and every text is ""
        LongLists, // the outermost lists hold 10,000 rows
        LongTexts, // every text is 10,000 characters
        BadBytes, // texts carry bytes that are not UTF-8
    };

    static constexpr std::size_t kLongListRows = 10000;
    static constexpr std::size_t kLongTextCharacters = 10000;

    // "none", "wrong-types", "nulls", "empty-lists", "long-lists", "long-texts", "bad-bytes".
    static std::optional<Mode> modeNamed(std::string_view name);
    static const char* names();

    // Any thread. With `onlyMethod`, only the replies to that service method are bent.
    void setMode(Mode mode, std::string onlyMethod = {});
    Mode mode() const { return mode_.load(); }

    // The reply to `method` bent by the mode, or nothing to keep `reply` as it is (no mode,
    // another method, or not an envelope with a `mobileRespBody`).
    std::optional<loopback::Reply> bend(const loopback::Reply& reply, std::string_view method) const;

private:
    std::atomic<Mode> mode_ { Mode::None };
    mutable std::mutex mutex_;
    std::string onlyMethod_;
};

} // namespace sample
