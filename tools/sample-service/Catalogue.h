#pragma once

#include "platform/foundation/Value.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace sample {

// The sample service's catalogue: every job, company, career talk, fair, travel post and
// article kept once, as a JSON array per kind in "<dir>/<kind>.json", so that every list and
// every detail is made from the same item. Files are read on every call (edits show at once);
// "{webRoot}" and "{day±N}" are replaced as in the data files. A file that is there but broken
// throws DataFile::Broken. Thread-safe.
class Catalogue {
public:
    explicit Catalogue(std::filesystem::path dir);

    // The items of a kind; an empty array when the kind has no file. `kind` is one of the
    // service's own names, never a request value. A file that holds neither a list nor a table
    // by id is broken.
    fnd::Value items(std::string_view kind, std::string_view webRoot) const;
    // Whether the catalogue keeps that kind at all (else its methods answer from data files);
    // "accounts" is the folder of the accounts' seeds.
    bool has(std::string_view kind) const;
    // The item of `kind` whose `idKey` is `id`; null when none.
    fnd::Value find(std::string_view kind, std::string_view idKey, std::string_view id, std::string_view webRoot) const;
    // The seed of an account's kept state ("accounts/<userId>.json"); an empty object when the
    // account has none or the id is not plain digits.
    fnd::Value accountSeed(std::string_view userId, std::string_view webRoot) const;

private:
    std::filesystem::path dir_;
};

} // namespace sample
