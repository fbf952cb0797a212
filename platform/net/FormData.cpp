/*
 * Collects form parts in the order they are added and can write them as a URL-encoded body. Fields
 * and in-memory files keep their content in the part's value, while a file on disk keeps only its
 * path and is not opened here. The isFile flag steers the rest: one file part makes an Automatic
 * form multipart, and urlEncodedBody leaves such parts out.
 */
#include "platform/net/FormData.h"

#include <algorithm>

namespace net {

namespace {

const char* const kDefaultMimeType = "application/octet-stream";

} // namespace

void FormData::addField(std::string name, std::string value)
{
    parts_.push_back(Part{std::move(name), std::move(value), std::nullopt, {}, {}, false});
}

// Anything but an object adds nothing. Each member becomes one field, with its value turned into
// text by fnd::stringValue.
void FormData::addFields(const fnd::Value& object)
{
    if (!object.is_object())
        return;
    for (const auto& [key, value] : object.items())
        addField(key, fnd::stringValue(value));
}

void FormData::addFile(std::string name, std::filesystem::path path, std::string fileName,
                       std::string mimeType)
{
    if (fileName.empty())
        fileName = path.filename().string();
    if (mimeType.empty())
        mimeType = kDefaultMimeType;
    parts_.push_back(Part{std::move(name), {}, std::move(path), std::move(fileName),
                          std::move(mimeType), true});
}

void FormData::addFileData(std::string name, const fnd::Bytes& data, std::string fileName,
                           std::string mimeType)
{
    if (mimeType.empty())
        mimeType = kDefaultMimeType;
    parts_.push_back(Part{std::move(name), std::string(data.begin(), data.end()), std::nullopt,
                          std::move(fileName), std::move(mimeType), true});
}

// An explicit encoding wins over the content; only Automatic looks at the parts.
bool FormData::isMultipart() const
{
    switch (encoding_) {
    case Encoding::Multipart:
        return true;
    case Encoding::UrlEncoded:
        return false;
    case Encoding::Automatic:
        break;
    }
    return std::any_of(parts_.begin(), parts_.end(), [](const Part& part) { return part.isFile; });
}

std::string FormData::percentEncode(std::string_view text)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Reading as unsigned char keeps the shifted index within 0 to 15 for bytes of 0x80 and above.
    // A '/' (0x2F) becomes "%2F", and a space becomes "%20", not '+'.
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

std::string FormData::urlEncodedBody() const
{
    std::string body;
    for (const auto& part : parts_) {
        if (part.isFile)
            continue;
        if (!body.empty())
            body += '&';
        body += percentEncode(part.name);
        body += '=';
        body += percentEncode(part.value);
    }
    return body;
}

} // namespace net
