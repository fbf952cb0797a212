#pragma once

#include "platform/foundation/Value.h"
#include "tools/sample-service/Catalogue.h"
#include "tools/sample-service/KeptState.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sample {

// The service methods answered from the catalogue and the accounts' kept state: lists filtered
// and ordered by what the request asks, details by id, and what a person does (follows,
// favourites, reminders, applications, resume entries) kept per account and shown in the
// lists, marks and counts that read it. A request without a user id sees no account's marks.
// Methods it does not know are left to the data files. Thread-safe.
class CatalogueAnswers {
public:
    struct Reply {
        int code;
        std::string description;
        // The reply's `data`, lists whole: the caller pages them by the request's window.
        fnd::Value data;
        // Keys the reply carries beside `data` (a lecture's comments, a post's marks); an object
        // or null.
        fnd::Value beside = nullptr;
    };
    // An id the catalogue does not hold: the code of a method without data, with a text naming it.
    static constexpr int kNotFoundCode = 9404;

    // `nameOf` names an account as others see it (a comment's writer).
    CatalogueAnswers(const Catalogue& catalogue, KeptState& state, std::function<std::string(const std::string&)> nameOf = {});

    // Nothing for a method the catalogue does not answer.
    std::optional<Reply> answer(std::string_view method, const fnd::Value& parameter, std::string_view webRoot) const;

    // The `data` of a data file's reply, its rows of catalogue items made to agree with them.
    fnd::Value agree(fnd::Value data, std::string_view webRoot) const;
    // The `data` of a reply answered elsewhere (the account's record), with what the account
    // changed during the run.
    fnd::Value withKept(std::string_view method, const fnd::Value& parameter, fnd::Value data) const;

private:
    const Catalogue& catalogue_;
    KeptState& state_;
    std::function<std::string(const std::string&)> nameOf_;
};

} // namespace sample
