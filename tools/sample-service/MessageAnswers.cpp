// Messages kept per account: the system messages an account received (read marks kept), its
// feedback threads with customer service (a new feedback opens one, a reply joins it), and the
// unread counts that the centre and the feedback form show.
#include "tools/sample-service/CatalogueContext.h"

#include "platform/foundation/DateFormatter.h"

#include <algorithm>

namespace sample {

namespace {

using Reply = CatalogueAnswers::Reply;

constexpr std::string_view kRead = "readMessages";
// The list under this key runs from the newest thread to the oldest.
constexpr std::string_view kFeedback = "feedback";
// How the thread screen tells the person's own entries from customer service's.
constexpr const char* kOwnName = "我";
constexpr const char* kServiceName = "客服小助手";
constexpr const char* kReceivedText = "您好，您的反馈已经收到，我们会在两个工作日内回复您。";

std::string nowText()
{
    return fnd::DateFormatter("yyyy-MM-dd HH:mm").stringFromDate(fnd::Date::now());
}

// Empty text is refused as well, so markRead cannot take an empty remainder for an account id.
bool digits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A notice sent to everyone ("to" absent) reaches each account under its own id: the notice's
// id followed by the account's; a personal message keeps its id.
std::string deliveredId(const fnd::Value& message, std::string_view userId)
{
    // A notice "12" reaches account "7" as "127", while a message with a "to" member stays "12".
    // Read marks are kept under this delivered id, so every place that sets or tests one must use
    // the same form.
    const auto id = textOf(message, "id");
    return fnd::member(message, "to") ? id : id + std::string(userId);
}

bool sentTo(const fnd::Value& message, std::string_view userId)
{
    const fnd::Value* to = fnd::member(message, "to");
    // Without a list of receivers the message is for everyone; an empty list, in contrast, matches
    // nobody.
    if (!to || !to->is_array())
        return true;
    return std::any_of(to->begin(), to->end(), [&](const fnd::Value& one) { return fnd::stringValue(one) == userId; });
}

// The account's messages, newest first.
std::vector<fnd::Value> messagesOf(CatalogueContext& context)
{
    std::vector<fnd::Value> messages;
    // Without a sign-in there is no account to match, so even the notices for everyone are left
    // out.
    if (!context.signedIn())
        return messages;
    for (const auto& message : context.items("messages")) {
        if (sentTo(message, context.userId()))
            messages.push_back(message);
    }
    // The times are compared as text, which gives the right order only while "auditTime" is
    // written year first with fixed-width parts. The stable sort keeps messages of the same time
    // in catalogue order.
    std::stable_sort(messages.begin(), messages.end(),
                     [](const fnd::Value& a, const fnd::Value& b) { return textOf(a, "auditTime") > textOf(b, "auditTime"); });
    return messages;
}

// Unread is not stored but derived: a message counts until its delivered id is in the account's
// read list. A new catalogue message is therefore unread without further work.
long long unreadMessages(CatalogueContext& context)
{
    const auto messages = messagesOf(context);
    return context.withState([&](const fnd::Value& state) {
        return std::count_if(messages.begin(), messages.end(), [&](const fnd::Value& message) {
            return !keptHas(state, kRead, deliveredId(message, context.userId()));
        });
    });
}

Reply messageList(CatalogueContext& context)
{
    const auto messages = messagesOf(context);
    fnd::Value list = fnd::Value::array();
    context.withState([&](const fnd::Value& state) {
        for (const auto& message : messages) {
            const auto id = deliveredId(message, context.userId());
            auto row = projected(message, { { "linkType", "linkType" }, { "msgTypeDesc", "msgTypeDesc" }, { "auditTime", "auditTime" },
                                            { "summary", "summary" } });
            // The row carries the delivered id, not the catalogue's, because messageDetail and
            // markRead expect that form back.
            row["id"] = id;
            row["isReaded"] = keptHas(state, kRead, id) ? "1" : "0";
            list.push_back(std::move(row));
        }
    });
    // The members of a braced list are evaluated from left to right, so the size is read before
    // the list is moved away. Swapping the two would report the total of a moved-from list.
    return CatalogueContext::ok({ { "total", list.size() }, { "messages", std::move(list) } });
}

// Opening a message reads it.
Reply messageDetail(CatalogueContext& context)
{
    const auto id = context.param("id");
    // The search covers only this account's own messages, so an id delivered to someone else ends
    // in the not-found reply.
    for (const auto& message : messagesOf(context)) {
        if (deliveredId(message, context.userId()) != id)
            continue;
        // The mark goes under the same delivered id that unreadMessages tests, so the next count
        // is one lower if the message was unread.
        context.withState([&](fnd::Value& state) { keep(state, kRead, id, true); });
        return CatalogueContext::ok(projected(message, { { "msgTypeDesc", "msgTypeDesc" }, { "auditTime", "auditTime" }, { "content", "content" } }));
    }
    return CatalogueContext::notFound("消息", id);
}

// The call names only the message; its id tells whose it is.
Reply markRead(CatalogueContext& context)
{
    // The owner is worked out from the message id, and the mark goes into that account's state,
    // not into the current one's.
    auto& kept = context.keptState();
    const auto id = context.param("id");
    for (const auto& message : context.items("messages")) {
        const auto messageId = textOf(message, "id");
        std::string owner;
        if (const fnd::Value* to = fnd::member(message, "to"); to && to->is_array()) {
            // A personal message must match the id exactly, and its first receiver is taken as the
            // owner.
            if (messageId == id && !to->empty())
                owner = fnd::stringValue(to->front());
        } else if (id.size() > messageId.size() && id.starts_with(messageId) && digits(id.substr(messageId.size()))) {
            // What follows the notice's id is the account: for notice "12" the request "127" gives
            // owner "7". "12" alone has no remainder and "12x" has a non-digit one, so neither
            // matches.
            owner = id.substr(messageId.size());
        }
        // An empty owner means this entry did not match, and the search goes on with the next one.
        if (!owner.empty()) {
            kept.with(owner, [&](fnd::Value& state) { keep(state, kRead, id, true); });
            return CatalogueContext::ok();
        }
    }
    return CatalogueContext::notFound("消息", id);
}

// Null stands for both a missing list and a member that is no array, so one check covers an
// account that never sent feedback.
const fnd::Value* threadsOf(const fnd::Value& state)
{
    const fnd::Value* threads = fnd::member(state, kFeedback);
    return threads && threads->is_array() ? threads : nullptr;
}

// Counts threads, not single answers: a thread with three answers still adds one. sendFeedback
// sets the state to "0" and threadDetail sets it to "1".
long long unreadReplies(const fnd::Value& state)
{
    const fnd::Value* threads = threadsOf(state);
    return threads ? std::count_if(threads->begin(), threads->end(), [](const fnd::Value& thread) { return textOf(thread, "readState") == "0"; })
                   : 0;
}

Reply counts(CatalogueContext& context)
{
    // Signed out, both counts are "0" and no account state is read.
    if (!context.signedIn())
        return CatalogueContext::ok({ { "sysMsgCount", "0" }, { "cusMsgCount", "0" } });
    const auto messages = unreadMessages(context);
    const auto replies = context.withState([](const fnd::Value& state) { return unreadReplies(state); });
    return CatalogueContext::ok({ { "sysMsgCount", std::to_string(messages) }, { "cusMsgCount", std::to_string(replies) } });
}

Reply sendFeedback(CatalogueContext& context)
{
    auto& kept = context.keptState();
    if (!context.signedIn())
        return CatalogueContext::signInFirst();
    // The id comes from the store shared by all accounts, not from this account's list, because
    // withThread finds a thread by its id alone. The thread starts as unread since the
    // acknowledgement below is already an answer to read.
    fnd::Value thread = { { "id", std::to_string(kept.nextId()) }, { "userName", kOwnName }, { "dateTime", nowText() },
                          { "content", context.param("content") }, { "readState", "0" } };
    // The grades are kept with the thread as they were sent; threadDetail does not pass them on.
    for (const char* grade : { "ui", "convenience", "speed", "abundant", "readablity" })
        thread["grades"][grade] = context.param(grade);
    // Customer service acknowledges every feedback at once, as the real desk's robot does.
    thread["messages"] = fnd::Value::array({ { { "userName", kServiceName }, { "dateTime", nowText() }, { "content", kReceivedText } } });
    context.withState([&](fnd::Value& state) {
        auto& threads = keptList(state, kFeedback);
        // Inserting at the front keeps the newest thread first, so threadList needs no sorting.
        threads.insert(threads.begin(), std::move(thread));
    });
    return CatalogueContext::ok();
}

Reply threadList(CatalogueContext& context)
{
    fnd::Value list = fnd::Value::array();
    context.withState([&](const fnd::Value& state) {
        const fnd::Value* threads = threadsOf(state);
        if (!threads)
            return;
        for (const auto& thread : *threads) {
            fnd::Value row = { { "id", textOf(thread, "id") }, { "replyUserName", "" }, { "replyContent", "" },
                               { "readState", textOf(thread, "readState") } };
            // The row shows customer service's latest answer.
            if (const fnd::Value* messages = fnd::member(thread, "messages"); messages && messages->is_array()) {
                for (const auto& message : *messages) {
                    // Each entry that is not the person's own overwrites the row, so the last one
                    // stays. Entries are in order of time: after an acknowledgement, an own reply
                    // and a second answer, the row shows the second answer. If the own reply is
                    // last, the row still shows the acknowledgement.
                    if (textOf(message, "userName") != kOwnName) {
                        row["replyUserName"] = textOf(message, "userName");
                        row["replyContent"] = textOf(message, "content");
                    }
                }
            }
            list.push_back(std::move(row));
        }
    });
    return CatalogueContext::ok({ { "messages", std::move(list) } });
}

// Runs `use` on the thread of that id, whoever's it is; false when no account has it.
template<typename Use>
bool withThread(KeptState& kept, const std::string& id, Use&& use)
{
    bool found = false;
    kept.withEach([&](const std::string& userId, fnd::Value& state) {
        // This check comes first because the indexing below would otherwise add a feedback member
        // to accounts that have none.
        if (!threadsOf(state))
            return false;
        for (auto& thread : state[std::string(kFeedback)]) {
            if (textOf(thread, "id") == id) {
                // The callback gets the owner's id and the stored thread itself, so its changes
                // stay in that account's state.
                use(userId, thread);
                found = true;
                return true;
            }
        }
        return false;
    });
    return found;
}

// Opening a thread reads its replies.
Reply threadDetail(CatalogueContext& context)
{
    auto& kept = context.keptState();
    const auto id = context.param("id");
    // Filled by copying inside the callback, so the reply does not depend on the stored thread
    // afterwards.
    fnd::Value detail;
    if (!withThread(kept, id, [&](const std::string&, fnd::Value& thread) {
            // This takes the thread out of unreadReplies; a later reply by the person does not
            // make it unread again.
            thread["readState"] = "1";
            detail = projected(thread, { { "userName", "userName" }, { "dateTime", "dateTime" }, { "content", "content" } });
            const fnd::Value* messages = fnd::member(thread, "messages");
            detail["messages"] = messages && messages->is_array() ? *messages : fnd::Value::array();
        }))
        return CatalogueContext::notFound("反馈", id);
    return CatalogueContext::ok(std::move(detail));
}

Reply reply(CatalogueContext& context)
{
    auto& kept = context.keptState();
    if (!context.signedIn())
        return CatalogueContext::signInFirst();
    const auto id = context.param("targetId");
    // The search spans all accounts, so finding the thread is not enough: only a match between its
    // owner and the current account sets this flag and allows the change.
    bool own = false;
    const bool found = withThread(kept, id, [&](const std::string& userId, fnd::Value& thread) {
        own = userId == context.userId();
        // The entry goes to the end, which keeps the order of time that threadList relies on. The
        // read state is left alone, so one's own words never count as an unread answer.
        if (own)
            thread["messages"].push_back({ { "userName", kOwnName }, { "dateTime", nowText() }, { "content", context.param("content") } });
    });
    // Another account's thread is as unknown to this one as a thread that does not exist.
    if (!found || !own)
        return CatalogueContext::notFound("反馈", id);
    return CatalogueContext::ok();
}

} // namespace

AnswerRows messageAnswerRows()
{
    return {
        { "/msg/sysMsgList", "messages", messageList },
        { "/msg/sysMsgDetail", "messages", messageDetail },
        { "/user/msgReaded", "messages", markRead },
        { "/msg/msgCount", "messages", counts },
        { "/personal/feedback", "accounts", sendFeedback },
        { "/msg/cusMsgList", "accounts", threadList },
        { "/msg/cusMsgDetail", "accounts", threadDetail },
        { "/user/msgSend", "accounts", reply },
    };
}

} // namespace sample
