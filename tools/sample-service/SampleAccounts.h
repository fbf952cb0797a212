#pragma once

#include "platform/foundation/Value.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace sample {

// The sample service's accounts: those of the accounts file, read on every request so that
// edits show at once, and those made or changed during the run (a QQ registration, a QQ
// binding, a registration, a password reset or change, a phone binding), kept in memory until the
// service stops. Answers the sign-in, the registration, the password calls, the QQ account calls
// and the phone binding with its check. A broken accounts file throws DataFile::Broken.
// Thread-safe.
class SampleAccounts {
public:
    static constexpr int kWrongPasswordCode = 4001;
    static constexpr const char* kWrongPasswordText = "用户名或密码错误";
    static constexpr int kTakenCode = 4002;
    static constexpr const char* kTakenNumberText = "该手机号已注册";
    static constexpr int kUnknownCode = 4003;
    static constexpr const char* kUnknownText = "该账号不存在";
    static constexpr const char* kWrongOldPasswordText = "原密码错误";
    static constexpr int kMismatchCode = 4005;
    static constexpr const char* kMismatchText = "两次输入的密码不一致";
    // Accounts made during the run are numbered from here.
    static constexpr long long kFirstNewUserId = 10101;

    // A JSON array of {"userName", "password", "userId"} with the optional "qqOpenId", "email"
    // and "firstLogin" ("0" when absent; "1" is reported at the account's first sign-in of the
    // run only).
    explicit SampleAccounts(std::filesystem::path file);

    // The reply of a service call and its code (kSuccessCode or the refusal).
    struct Reply {
        int code;
        std::string description;
        fnd::Value data;
    };

    // Nothing for a method that is not an account call of the accounts (or, for
    // "/join/getBaseInfo", of an account made during the run: the others have data files).
    std::optional<Reply> answer(std::string_view method, const fnd::Value& parameter);

    // The accounts of an accounts file; nothing when there is no such file. Throws
    // DataFile::Broken when it cannot be read, is not JSON or is not a list of accounts.
    static std::optional<fnd::Value> listed(const std::filesystem::path& file);

private:
    fnd::Value all() const;
    std::optional<fnd::Value> find(std::string_view key, std::string_view value) const;

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    // Accounts made during the run, and QQ bindings made during the run by user id.
    fnd::Value made_ = fnd::Value::array();
    fnd::Value boundOpenIds_ = fnd::Value::object();
    // Passwords changed during the run, by user id.
    fnd::Value passwords_ = fnd::Value::object();
    // Phones bound during the run, by user id.
    fnd::Value boundPhones_ = fnd::Value::object();
    // Accounts that signed in during the run: a first sign-in is reported once.
    std::set<std::string> signedInBefore_;
};

} // namespace sample
