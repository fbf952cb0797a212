/*
 * Answers account calls by laying the changes of the run over the accounts read from a file, which
 * is never written here. Each call enters through answer, which holds the lock for its whole
 * length and compares the method name with one branch after another. Most branches look an account
 * up through find, which searches the merged list that all builds afresh. New accounts go to
 * made_, while changed passwords, QQ bindings and phones go to maps keyed by user id, so the next
 * call sees them.
 */
#include "tools/sample-service/SampleAccounts.h"

#include "tools/sample-service/DataFile.h"
#include "tools/loopback/Reply.h"

#include <algorithm>

namespace sample {

namespace {

// A missing key reads as an empty text. Callers therefore cannot tell absent from empty, and find
// refuses empty values for that reason.
std::string text(const fnd::Value& object, std::string_view key)
{
    const fnd::Value* value = fnd::member(object, key);
    return value ? fnd::stringValue(*value) : std::string();
}

// The QQ registration's answer and bind types of "/join/isUsernameExist".
constexpr std::string_view kOpenIdType = "3";

// What is wrong with one account of the file, as the calls read it; nothing when it can sign in.
std::optional<std::string> accountProblem(const fnd::Value& account)
{
    // Reports only the first problem, worded to follow "account N" in the message that listed
    // builds.
    if (!account.is_object())
        return "is not an object";
    // These three must be non-empty JSON strings. A userId written as the number 10 is refused
    // with: has no text "userId".
    for (const char* key : { "userName", "password", "userId" }) {
        const fnd::Value* value = fnd::member(account, key);
        if (!value || !value->is_string() || value->get_ref<const std::string&>().empty())
            return std::string("has no text \"") + key + "\"";
    }
    // These may be left out or empty, but a number or null is refused.
    for (const char* key : { "qqOpenId", "email", "firstLogin" }) {
        if (const fnd::Value* value = fnd::member(account, key); value && !value->is_string())
            return std::string("has \"") + key + "\" that is not a text";
    }
    return std::nullopt;
}

} // namespace

std::optional<fnd::Value> SampleAccounts::listed(const std::filesystem::path& file)
{
    // A file that does not exist passes through as nothing, which all treats as an empty list.
    // Content of the wrong shape throws instead.
    auto list = DataFile::read(file);
    if (!list)
        return list;
    if (!list->is_array())
        throw DataFile::Broken { file, "is not a list of accounts (a JSON array of objects)" };
    // Run on, the demo would refuse its own account.
    if (list->empty())
        throw DataFile::Broken { file, "is not a list of accounts (it holds none)" };
    // Accounts are counted from 1 in the message, so a fault in the element at index 0 is told as
    // account 1.
    for (std::size_t i = 0; i < list->size(); ++i) {
        if (auto problem = accountProblem((*list)[i]))
            throw DataFile::Broken { file, "is not a list of accounts (account " + std::to_string(i + 1) + " " + *problem + ")" };
    }
    return list;
}

SampleAccounts::SampleAccounts(std::filesystem::path file)
    : file_(std::move(file))
{
}

// The caller must hold mutex_, since the maps and made_ are read without locking here. The file is
// read again on each call.
fnd::Value SampleAccounts::all() const
{
    fnd::Value accounts = listed(file_).value_or(fnd::Value::array());
    // File accounts come first, so find prefers them when an account of the run has the same value
    // under a key.
    for (const auto& account : made_)
        accounts.push_back(account);
    // Changes are laid over both kinds of account by user id. An account without a change keeps
    // the values it came with.
    for (auto& account : accounts) {
        const std::string userId = text(account, "userId");
        if (boundOpenIds_.contains(userId))
            account["qqOpenId"] = boundOpenIds_[userId];
        if (passwords_.contains(userId))
            account["password"] = passwords_[userId];
    }
    return accounts;
}

// Returns a copy of the first match, so changing the result changes nothing kept. The caller must
// hold mutex_.
std::optional<fnd::Value> SampleAccounts::find(std::string_view key, std::string_view value) const
{
    // An account without "qqOpenId" reads as "" under that key, so an empty value would otherwise
    // match the first such account.
    if (value.empty())
        return std::nullopt;
    for (auto& account : all()) {
        if (text(account, key) == value)
            return account;
    }
    return std::nullopt;
}

std::optional<SampleAccounts::Reply> SampleAccounts::answer(std::string_view method, const fnd::Value& parameter)
{
    const int ok = loopback::Reply::kSuccessCode;
    // Taken once for the whole call, so that a check such as "not taken yet" and the insertion
    // after it cannot be split by another thread. The helpers must not lock again, because the
    // mutex is not recursive.
    std::lock_guard lock(mutex_);
    if (method == "/user/login") {
        // An unknown name and a wrong password give the same reply.
        auto account = find("userName", text(parameter, "userName"));
        if (!account || text(*account, "password") != text(parameter, "password"))
            return Reply { kWrongPasswordCode, kWrongPasswordText, nullptr };
        // Only the account's first sign-in is one: the panel it brings is answered or declined then.
        const std::string userId = text(*account, "userId");
        // The flag is tested before the insertion, so only accounts marked "1" enter the set. The
        // insertion succeeds once per user id, which makes the second sign-in report "0".
        const bool first = text(*account, "firstLogin") == "1" && signedInBefore_.insert(userId).second;
        return Reply { ok, "success", { { "userId", userId }, { "firstLogin", first ? "1" : "0" } } };
    }
    if (method == "/join/isUsernameExist") {
        // For type "3" the "userName" parameter carries an open id and is searched as one.
        const bool byOpenId = text(parameter, "type") == kOpenIdType;
        const bool known = find(byOpenId ? "qqOpenId" : "userName", text(parameter, "userName")).has_value();
        return Reply { ok, "success", { { "status", known ? 1 : 0 } } };
    }
    if (method == "/join/getByQQ") {
        // An unknown open id is still a success, with an empty object as its data.
        auto account = find("qqOpenId", text(parameter, "openId"));
        return Reply { ok, "success", account ? fnd::Value { { "userId", text(*account, "userId") } } : fnd::Value::object() };
    }
    if (method == "/join/registerWithQQ") {
        const std::string openId = text(parameter, "openId");
        if (openId.empty() || find("qqOpenId", openId))
            return Reply { kTakenCode, "该QQ号已注册", nullptr };
        // Nothing is removed from made_, so its size gives the next free number among accounts of
        // the run: 10101, then 10102. Both kinds of registration share this count.
        const long long userId = kFirstNewUserId + static_cast<long long>(made_.size());
        // The new account has no userName or password, so a sign-in by name cannot find it.
        made_.push_back({ { "userId", std::to_string(userId) }, { "qqOpenId", openId } });
        return Reply { ok, "success", nullptr };
    }
    if (method == "/join/bind") {
        auto account = find("userName", text(parameter, "userName"));
        if (!account || text(*account, "password") != text(parameter, "password"))
            return Reply { kWrongPasswordCode, kWrongPasswordText, nullptr };
        const std::string openId = text(parameter, "openId");
        const std::string userId = text(*account, "userId");
        // Keyed by user id, so a second binding of the same account replaces the first.
        boundOpenIds_[userId] = openId;
        for (auto& made : made_) {
            if (text(made, "userId") == userId)
                made["qqOpenId"] = openId;
        }
        return Reply { ok, "success", { { "status", 1 } } };
    }
    if (method == "/user/register") {
        const std::string userName = text(parameter, "userName");
        if (userName.empty() || find("userName", userName))
            return Reply { kTakenCode, kTakenNumberText, nullptr };
        const long long userId = kFirstNewUserId + static_cast<long long>(made_.size());
        made_.push_back({ { "userName", userName }, { "password", text(parameter, "password") },
                          { "userId", std::to_string(userId) }, { "subscribe", text(parameter, "subscribe") } });
        return Reply { ok, "success", { { "userId", std::to_string(userId) } } };
    }
    if (method == "/user/findpwd" || method == "/join/sendEmailResetPsw") {
        const bool byMail = method == "/join/sendEmailResetPsw";
        const std::string name = text(parameter, byMail ? "email" : "userName");
        auto account = find(byMail ? "email" : "userName", name);
        if (!account)
            return Reply { kUnknownCode, kUnknownText, nullptr };
        // The override is what all puts in place of the old password, so the next sign-in must use
        // the new one.
        passwords_[text(*account, "userId")] = text(parameter, "password");
        return Reply { ok, "success", nullptr };
    }
    if (method == "/user/changepwd") {
        auto account = find("userId", text(parameter, "userId"));
        if (!account)
            return Reply { kUnknownCode, kUnknownText, nullptr };
        // Checked before the two new passwords are compared, so a request wrong in both ways is
        // told about the old password.
        if (text(*account, "password") != text(parameter, "oldPassword"))
            return Reply { kWrongPasswordCode, kWrongOldPasswordText, nullptr };
        if (text(parameter, "newPassword") != text(parameter, "confirmPassword"))
            return Reply { kMismatchCode, kMismatchText, nullptr };
        passwords_[text(*account, "userId")] = text(parameter, "newPassword");
        return Reply { ok, "success", nullptr };
    }
    if (method == "/personal/accountbind") {
        // With either value missing nothing is stored and no reply is given, which differs from a
        // refusal.
        const std::string userId = text(parameter, "userId");
        const std::string phone = text(parameter, "phoneNo");
        if (userId.empty() || phone.empty())
            return std::nullopt;
        boundPhones_[userId] = phone;
        return Reply { ok, "success", fnd::Value::object() };
    }
    // A phone bound during the run counts from then on; other accounts answer from their files.
    if (method == "/join/isPhoneAccount") {
        const std::string userId = text(parameter, "userId");
        if (boundPhones_.contains(userId))
            return Reply { ok, "success", { { "status", 1 }, { "phone", boundPhones_[userId] } } };
    }
    if (method == "/join/getBaseInfo") {
        const std::string userId = text(parameter, "userId");
        // Searches made_ alone, so an account of the file falls through to the final empty result.
        // For an account made by a QQ registration the userName is "".
        for (const auto& made : made_) {
            if (text(made, "userId") == userId)
                return Reply { ok, "success",
                               { { "userId", userId }, { "userName", text(made, "userName") }, { "showName", "" },
                                 { "numberType", "1" }, { "skin", "1" }, { "background", "1.jpg" } } };
        }
    }
    return std::nullopt;
}

} // namespace sample
