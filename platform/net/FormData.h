#pragma once

#include "platform/foundation/Value.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace net {

// The fields and files of a form body. Parts keep the order they were added in, and a name
// may appear more than once. With Automatic encoding the body is multipart when a file part is
// present and URL-encoded otherwise.
class FormData {
public:
    enum class Encoding { Automatic, Multipart, UrlEncoded };

    struct Part {
        std::string name;
        std::string value;                        // a text field's value, or a file part's bytes
        std::optional<std::filesystem::path> path; // a file part streamed from disk when sent
        std::string fileName;
        std::string mimeType;
        bool isFile = false;
    };

    void addField(std::string name, std::string value);
    // Every member of an object as a text field (fnd::stringValue), in the object's member order.
    void addFields(const fnd::Value& object);
    // The file is read when the request is sent. An empty file name means the path's last
    // component; an empty MIME type means "application/octet-stream".
    void addFile(std::string name, std::filesystem::path path, std::string fileName = {},
                 std::string mimeType = {});
    void addFileData(std::string name, const fnd::Bytes& data, std::string fileName,
                     std::string mimeType = {});

    void setEncoding(Encoding encoding) { encoding_ = encoding; }
    Encoding encoding() const { return encoding_; }
    bool isMultipart() const;
    bool empty() const { return parts_.empty(); }
    const std::vector<Part>& parts() const { return parts_; }

    // "name=value&..." of the text fields in order, percent-encoded (RFC 3986 unreserved kept).
    std::string urlEncodedBody() const;
    static std::string percentEncode(std::string_view text);

private:
    std::vector<Part> parts_;
    Encoding encoding_ = Encoding::Automatic;
};

} // namespace net
