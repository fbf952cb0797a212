#include "service/ProtocolBase.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/FormData.h"
#include "platform/net/HttpRequest.h"
#include "service/RequestEnvelope.h"
#include "store/NetworkFlow.h"
#include "store/SQLiteUtil.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <tuple>

namespace {

// Whether `path` names an existing file inside one of the sandbox folders the client writes
// uploads to. Anything else named in a form is sent as text, never read from disk.
// The content type of a picture named by its extension; others go as plain bytes.
std::string mimeTypeOf(const std::filesystem::path& path)
{
    auto extension = path.extension().string();
    for (auto& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".jpg" || extension == ".jpeg")
        return "image/jpeg";
    if (extension == ".png")
        return "image/png";
    return {};
}

bool isSandboxFile(const std::string& path)
{
    if (path.empty())
        return false;
    std::error_code error;
    auto file = std::filesystem::canonical(path, error);
    if (error || !std::filesystem::is_regular_file(file, error))
        return false;
    for (const auto& folder : { fnd::Sandbox::documents(), fnd::Sandbox::caches(), fnd::Sandbox::tmp() }) {
        auto root = std::filesystem::canonical(folder, error);
        if (error)
            continue;
        auto relative = file.lexically_relative(root);
        if (!relative.empty() && *relative.begin() != "..")
            return true;
    }
    return false;
}

} // namespace

std::shared_ptr<ProtocolBase> ProtocolBase::postWithLinkPathReqBody(std::string linkPath, fnd::Value reqBody)
{
    auto protocol = std::make_shared<ProtocolBase>(std::move(reqBody));
    protocol->linkPath_ = std::move(linkPath);
    return protocol;
}

ProtocolBase::ProtocolBase(fnd::Value reqBody)
    : mobileReqHeader_(RequestEnvelope::header())
    , mobileReqBody_(std::move(reqBody))
{
}

std::shared_ptr<net::HttpRequest> ProtocolBase::postRequest() const
{
    return postRequestWithText(type_ == 1 ? fnd::jsonText(mobileReqBody_, true)
                                          : fnd::jsonText(RequestEnvelope::assemble(mobileReqHeader_, mobileReqBody_), true));
}

std::shared_ptr<net::HttpRequest> ProtocolBase::postRequestWithText(const std::string& text) const
{
    auto request = net::HttpRequest::create(linkPath_);
    request->addRequestHeader("Content-Type", "application/json; encoding=utf-8");
    if (type_ != 1)
        request->addRequestHeader("Accept", "application/json");
    request->appendPostData(text);
    request->setTimeOutSeconds(kPostTimeOutSeconds);
    return request;
}

void ProtocolBase::syncPost()
{
    if (type_ == 1) {
        send(*postRequest());
        return;
    }
    // The envelope is assembled from the header and body themselves and taken apart again
    // after writing, instead of from copies of them.
    fnd::Value envelope = RequestEnvelope::assemble(std::move(mobileReqHeader_), std::move(mobileReqBody_));
    const auto text = fnd::jsonText(envelope, true);
    auto& members = envelope.get_ref<fnd::Value::object_t&>();
    mobileReqHeader_ = std::move(members.begin()->second);
    mobileReqBody_ = std::move(std::next(members.begin())->second);
    send(*postRequestWithText(text));
}

void ProtocolBase::commonPostRequestWith(const std::string& address, const fnd::Value& fields)
{
    auto request = net::HttpRequest::create(address);
    net::FormData form;
    form.setEncoding(net::FormData::Encoding::UrlEncoded);
    form.addFields(fields);
    request->setFormData(std::move(form));
    request->setTimeOutSeconds(kFormTimeOutSeconds);
    send(*request);
}

void ProtocolBase::commonPostRequestWithFileWithFileData(const std::string& address, const fnd::Value& fields,
                                                         const fnd::Bytes&, bool multipart)
{
    auto request = net::HttpRequest::create(address);
    request->setRequestMethod("POST");
    net::FormData form;
    if (fields.is_object()) {
        for (const auto& [name, value] : fields.items()) {
            auto text = fnd::stringValue(value);
            if ((name == "file" || name == "imgs") && isSandboxFile(text))
                form.addFile(name, text, {}, mimeTypeOf(text));
            else
                form.addField(name, text);
        }
    }
    if (multipart)
        form.setEncoding(net::FormData::Encoding::Multipart);
    request->setFormData(std::move(form));
    request->setTimeOutSeconds(kFileFormTimeOutSeconds);
    send(*request);
}

namespace {

// Requests are sent from worker queues, which may still run at exit: never destroyed.
struct SendObserver {
    std::mutex mutex;
    std::function<void(const net::HttpRequest&)> observer;
};

SendObserver& sendObserver()
{
    static auto* const value = new SendObserver;
    return *value;
}

} // namespace

void ProtocolBase::setSendObserver(std::function<void(const net::HttpRequest&)> observer)
{
    auto& observed = sendObserver();
    std::lock_guard lock(observed.mutex);
    observed.observer = std::move(observer);
}

void ProtocolBase::send(net::HttpRequest& request)
{
    {
        auto& observed = sendObserver();
        std::lock_guard lock(observed.mutex);
        if (observed.observer)
            observed.observer(request);
    }
    request.startSynchronous();
    error_ = request.error();
    if (error_)
        responseData_.reset();
    else
        responseData_ = request.takeResponseData();
}

std::string ProtocolBase::responseText() const
{
    if (!responseData_)
        return {};
    return std::string(responseData_->begin(), responseData_->end());
}

std::string_view ProtocolBase::responseView() const
{
    if (!responseData_)
        return {};
    return std::string_view(reinterpret_cast<const char*>(responseData_->data()), responseData_->size());
}

namespace {

// What an envelope body's archive length depends on, for the body every request class sends:
// {"servReqInfo": {"intVer", "method"}, "parameter": {"json": "sec-..."}}. A binary property
// list stores each distinct text once, sized by its length alone, so where the enciphered
// text is ASCII and the only text of the archive to begin with "sec-" (the keys are fixed and
// the archive's own names begin otherwise), the length depends on the version, the method and
// the enciphered text's length only: the archive is made once for each of those.
struct MeasureShape {
    std::string intVer;
    std::string method;
    std::size_t cipherLength = 0;

    bool operator<(const MeasureShape& other) const
    {
        return std::tie(cipherLength, method, intVer) < std::tie(other.cipherLength, other.method, other.intVer);
    }
};

const std::string* onlyText(const fnd::Value& object, std::string_view key)
{
    if (!object.is_object() || object.size() != 1)
        return nullptr;
    const auto& member = *object.get_ref<const fnd::Value::object_t&>().begin();
    return member.first == key && member.second.is_string() ? &member.second.get_ref<const std::string&>() : nullptr;
}

std::optional<MeasureShape> measureShapeOf(const fnd::Value& body)
{
    if (!body.is_object() || body.size() != 2)
        return std::nullopt;
    const auto& members = body.get_ref<const fnd::Value::object_t&>();
    const auto& info = *members.begin();
    const auto& parameter = *std::next(members.begin());
    if (info.first != "servReqInfo" || parameter.first != "parameter" || !info.second.is_object() || info.second.size() != 2)
        return std::nullopt;
    const auto& infoMembers = info.second.get_ref<const fnd::Value::object_t&>();
    const auto& version = *infoMembers.begin();
    const auto& named = *std::next(infoMembers.begin());
    if (version.first != "intVer" || named.first != "method" || !version.second.is_string() || !named.second.is_string())
        return std::nullopt;
    const std::string* cipher = onlyText(parameter.second, "json");
    constexpr std::string_view kCipherPrefix = "sec-";
    const auto& intVer = version.second.get_ref<const std::string&>();
    const auto& method = named.second.get_ref<const std::string&>();
    if (!cipher || !cipher->starts_with(kCipherPrefix) || intVer.starts_with(kCipherPrefix) || method.starts_with(kCipherPrefix)
        || !std::all_of(cipher->begin(), cipher->end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::nullopt;
    return MeasureShape { intVer, method, cipher->size() };
}

// The traffic writer's queue reads the measures, and may still run while the process ends: they
// live as long as the process, never destroyed under it.
struct Measures {
    std::mutex mutex;
    std::map<MeasureShape, std::uint64_t> kept;
};

Measures& measures()
{
    static auto* const value = new Measures;
    return *value;
}

std::optional<std::uint64_t> knownMeasure(const MeasureShape& shape)
{
    auto& known = measures();
    std::lock_guard lock(known.mutex);
    auto found = known.kept.find(shape);
    return found == known.kept.end() ? std::nullopt : std::optional<std::uint64_t>(found->second);
}

void keepMeasure(MeasureShape shape, std::uint64_t measure)
{
    // Bounded: a few hundred methods and lengths in any run; a stranger pattern starts afresh.
    constexpr std::size_t kMostKept = 512;
    auto& known = measures();
    std::lock_guard lock(known.mutex);
    if (known.kept.size() >= kMostKept)
        known.kept.clear();
    known.kept.emplace(std::move(shape), measure);
}

std::uint64_t archivedMeasure(const fnd::Value& reqBody)
{
    return fnd::KeyedArchiver::archivedData(reqBody, "mobileReqBody").size();
}

} // namespace

std::uint64_t ProtocolBase::uploadMeasure(const fnd::Value& reqBody)
{
    auto shape = measureShapeOf(reqBody);
    if (!shape)
        return archivedMeasure(reqBody);
    if (auto known = knownMeasure(*shape))
        return *known;
    const auto measure = archivedMeasure(reqBody);
    keepMeasure(std::move(*shape), measure);
    return measure;
}

void ProtocolBase::recordTraffic() const
{
    auto flow = NetworkFlow::flowForExchange(0, responseData_ ? responseData_->size() : 0, fnd::Date::now());
    auto& store = SQLiteUtil::sharedInstance();
    // A measure already known is set at once; an archive to make is left to the queue.
    auto shape = measureShapeOf(mobileReqBody_);
    if (auto known = shape ? knownMeasure(*shape) : std::nullopt) {
        flow.setUpBytes(std::to_string(*known));
        store.insertToNetworkFlowTableLater(std::move(flow));
        return;
    }
    store.insertToNetworkFlowTableLater(std::move(flow), [body = mobileReqBody_](NetWorkForFlow& row) {
        row.setUpBytes(std::to_string(uploadMeasure(body)));
    });
}

void ProtocolBase::requestBytesDownload(std::uint64_t upload, std::uint64_t download)
{
    SQLiteUtil::sharedInstance().insertToNetworkFlowTableLater(NetworkFlow::flowForExchange(upload, download, fnd::Date::now()));
}
