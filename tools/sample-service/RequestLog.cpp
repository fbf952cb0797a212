/*
 * Appends one line of JSON to a file for each request, with secret values replaced by "***". The
 * line is built from the request first, masking nested values on the way, and then written and
 * flushed under a mutex that also guards the file handle. Until a file has been opened
 * successfully, writing does nothing.
 */
#include "tools/sample-service/RequestLog.h"

#include "platform/foundation/Clock.h"

#include <algorithm>
#include <cctype>

namespace sample {

bool RequestLog::open(const std::filesystem::path& path)
{
    std::lock_guard lock(mutex_);
    // Opening again closes the earlier file first, so its handle does not leak. If the new one
    // cannot be opened, the handle is null and later writes are dropped.
    if (file_)
        std::fclose(file_);
    file_ = std::fopen(path.c_str(), "a");
    return file_ != nullptr;
}

bool RequestLog::isOpen() const
{
    std::lock_guard lock(mutex_);
    return file_ != nullptr;
}

// No lock is taken, so no other thread may still be using the log at this point.
RequestLog::~RequestLog()
{
    if (file_)
        std::fclose(file_);
}

void RequestLog::write(const loopback::ReceivedRequest& request, int replyCode)
{
    // The text, with its newline, is built before the lock, which then covers only the file work
    // and keeps lines from mixing.
    auto line = fnd::jsonText(entry(request, replyCode, fnd::Clock::current().now())) + "\n";
    std::lock_guard lock(mutex_);
    if (!file_)
        return;
    std::fwrite(line.data(), 1, line.size(), file_);
    // Flushing after each line hands it to the system at once, so it is not lost in the buffer if
    // the process ends abruptly.
    std::fflush(file_);
}

// Matches a word anywhere in the name and in any case, so "newPassword" and "accessToken" both
// count.
bool RequestLog::isSecretName(std::string_view name)
{
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (std::string_view word : { "password", "psw", "pwd", "secret", "token", "vericode", "validcode" }) {
        if (lower.find(word) != std::string::npos)
            return true;
    }
    return false;
}

fnd::Value RequestLog::masked(const fnd::Value& value)
{
    if (value.is_object()) {
        fnd::Value copy = fnd::Value::object();
        // A secret name hides its whole value, even an object or array; other members are searched
        // further. {"token": "a", "list": [{"pwd": "b"}]} keeps its shape, with "***" in both
        // places.
        for (const auto& [key, member] : value.items())
            copy[key] = isSecretName(key) ? fnd::Value("***") : masked(member);
        return copy;
    }
    if (value.is_array()) {
        fnd::Value copy = fnd::Value::array();
        for (const auto& element : value)
            copy.push_back(masked(element));
        return copy;
    }
    return value;
}

fnd::Value RequestLog::entry(const loopback::ReceivedRequest& request, int replyCode, double time)
{
    fnd::Value line = fnd::Value::object();
    line["time"] = time;
    line["httpMethod"] = request.httpMethod;
    line["path"] = request.path;
    line["method"] = request.serviceMethod;
    if (request.parameter)
        line["parameter"] = masked(*request.parameter);
    else if (request.decipherFailed)
        line["parameter"] = "(could not be deciphered)";
    if (!request.formFields.empty()) {
        fnd::Value fields = fnd::Value::object();
        for (const auto& [name, value] : request.formFields) {
            // The "json" field is left out here; a form holding nothing else logs an empty object.
            if (name != "json")
                fields[name] = isSecretName(name) ? "***" : value;
        }
        line["formFields"] = std::move(fields);
    }
    if (!request.parts.empty()) {
        fnd::Value parts = fnd::Value::array();
        for (const auto& part : request.parts) {
            // An uploaded part is described by its size, and its content never reaches the log.
            fnd::Value described = { { "name", part.name }, { "contentType", part.contentType },
                                      { "size", part.content.size() } };
            if (part.fileName)
                described["fileName"] = *part.fileName;
            parts.push_back(std::move(described));
        }
        line["parts"] = std::move(parts);
    }
    line["code"] = replyCode;
    return line;
}

} // namespace sample
