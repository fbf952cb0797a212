/*
 * Turns one service call into a value the caller can act on. Sending enciphers the parameters,
 * posts the body, queues the traffic record and hands the finished exchange to judge, which folds
 * a transport error or the parsed reply into one Outcome. The status, value and record readings
 * then map that Outcome to a result; of these, only status writes to shared state, the error text
 * in the user data manager. Overloads that take an Outcome let a caller that sent its own exchange
 * use the same mapping.
 */
#include "service/RequestCall.h"

#include "core/AppConfig.h"
#include "core/UserDataManager.h"
#include "service/ProtocolBase.h"
#include "service/RequestEnvelope.h"

namespace {

void storeErrorText(std::string_view text)
{
    UserDataManager::sharedUserDataManager()->setErrMsg(std::string(text));
}

// The service method the exchange named, or its address for a form post that names none.
std::string methodOf(const ProtocolBase& sent)
{
    auto method = RequestEnvelope::methodOf(sent.mobileReqBody());
    return method.empty() ? sent.linkPath() : method;
}

// Calling an empty std::function throws, so an unset reader gives 0 here; the default StatusRow
// relies on it for its success value.
long long readSuccess(const RequestCall::Reader& reader, const fnd::Value& data)
{
    return reader ? reader(data) : 0;
}

} // namespace

RequestCall::Outcome RequestCall::send(std::string_view path, const fnd::Value& parameters)
{
    auto body = RequestEnvelope::body(path, RequestEnvelope::encipheredParameter(parameters));
    auto protocol = ProtocolBase::postWithLinkPathReqBody(AppConfig::serviceRoot(), std::move(body));
    protocol->syncPost();
    protocol->recordTraffic();
    return judge(*protocol);
}

RequestCall::Outcome RequestCall::judge(const ProtocolBase& sent)
{
    Outcome outcome;
    // The outcome starts as TransportFailed, so it can go back as it is.
    if (sent.error())
        return outcome;
    // The view borrows the exchange's reply bytes, but the judgement owns its text and data, so
    // the outcome may outlive the exchange.
    auto judged = judgeReplyData(false, sent.responseView(), methodOf(sent));
    switch (judged.outcome) {
    case JudgedReply::Outcome::Failed:
        // Transport errors have already returned, so Failed can only mean a reply that could not
        // be used.
        outcome.kind = Outcome::Kind::Unreadable;
        break;
    case JudgedReply::Outcome::Success:
        outcome.kind = Outcome::Kind::Success;
        break;
    case JudgedReply::Outcome::ServiceError:
        outcome.kind = Outcome::Kind::ServiceError;
        break;
    }
    outcome.code = judged.code;
    outcome.description = std::move(judged.description);
    outcome.data = std::move(judged.data);
    return outcome;
}

long long RequestCall::status(std::string_view path, const fnd::Value& parameters)
{
    return status(send(path, parameters), StatusRow {});
}

long long RequestCall::status(std::string_view path, const fnd::Value& parameters, const StatusRow& row)
{
    return status(send(path, parameters), row);
}

long long RequestCall::status(const Outcome& outcome, const StatusRow& row)
{
    switch (outcome.kind) {
    case Outcome::Kind::TransportFailed:
        storeErrorText(row.transportText);
        return row.transport;
    case Outcome::Kind::Unreadable:
        storeErrorText(row.unreadableText);
        return row.unreadable;
    case Outcome::Kind::Success:
        // Success leaves an earlier error text in place.
        return readSuccess(row.success, outcome.data);
    case Outcome::Kind::ServiceError:
        // The service's text is stored even when `refused` decides the result.
        storeErrorText(outcome.description);
        if (row.refused)
            return *row.refused;
        // Code 3001 gives -3001; codes 0 and -5 both give -1.
        return outcome.code > 0 ? -outcome.code : -1;
    }
    return row.transport;
}

std::optional<long long> RequestCall::answeredStatus(const Outcome& outcome, const StatusRow& row)
{
    // This test must come before status, which would store a text for these two kinds.
    if (outcome.kind == Outcome::Kind::TransportFailed || outcome.kind == Outcome::Kind::Unreadable)
        return std::nullopt;
    return status(outcome, row);
}

std::optional<long long> RequestCall::answeredValue(const Outcome& outcome, const ValueRow& row)
{
    if (outcome.kind == Outcome::Kind::TransportFailed || outcome.kind == Outcome::Kind::Unreadable)
        return std::nullopt;
    return value(outcome, row);
}

long long RequestCall::value(std::string_view path, const fnd::Value& parameters, const ValueRow& row)
{
    return value(send(path, parameters), row);
}

long long RequestCall::value(const Outcome& outcome, const ValueRow& row)
{
    switch (outcome.kind) {
    case Outcome::Kind::TransportFailed:
        return row.transport;
    case Outcome::Kind::Unreadable:
        return row.unreadable;
    case Outcome::Kind::Success:
        return readSuccess(row.success, outcome.data);
    // The service's code is dropped: every refusal gives the same value, unlike in status.
    case Outcome::Kind::ServiceError:
        return row.refused;
    }
    return row.transport;
}

std::optional<fnd::Value> RequestCall::record(std::string_view path, const fnd::Value& parameters)
{
    auto outcome = send(path, parameters);
    if (!outcome.succeeded() || outcome.data.is_null())
        return std::nullopt;
    // A member of a local is not moved implicitly; without std::move the data would be copied.
    return std::move(outcome.data);
}

RequestCall::Reader RequestCall::fixed(long long result)
{
    return [result](const fnd::Value&) { return result; };
}

RequestCall::Reader RequestCall::int64Field(std::string field)
{
    // The reader owns the field name, so it can outlive this call. A missing field reads as 0,
    // just like a field holding 0.
    return [field = std::move(field)](const fnd::Value& data) -> long long {
        const fnd::Value* found = fnd::member(data, field);
        return found ? fnd::intValue(*found) : 0;
    };
}

RequestCall::Reader RequestCall::int32Field(std::string field)
{
    return [field = std::move(field)](const fnd::Value& data) -> long long {
        const fnd::Value* found = fnd::member(data, field);
        // The cast keeps the low 32 bits: 4294967297 reads as 1, 2147483648 as -2147483648.
        return found ? static_cast<std::int32_t>(fnd::intValue(*found)) : 0;
    };
}

fnd::Value RequestCall::pick(const fnd::Value& source, std::initializer_list<std::string_view> keys)
{
    fnd::Value picked = fnd::Value::object();
    for (auto key : keys) {
        const fnd::Value* found = fnd::member(source, key);
        // A null member also becomes the empty text, while 0 and false pass unchanged. Members not
        // listed are dropped.
        picked[std::string(key)] = found && !found->is_null() ? *found : fnd::Value("");
    }
    return picked;
}
