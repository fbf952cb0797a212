/*
 * Sorts a request body by its content type and looks for the JSON envelope in it. readBody() picks
 * the text: the multipart part "json", the form field "json", or otherwise the whole body.
 * readEnvelope() then fills `received` step by step and stops quietly at what is missing, so
 * fields found earlier stay set. Both write only into the caller's object.
 */
#include "tools/loopback/RequestReader.h"

#include "tools/loopback/BodyParser.h"

#include <utility>

namespace loopback {

RequestReader::RequestReader(std::string cipherKey)
    : decipher_(std::move(cipherKey))
{
}

void RequestReader::readBody(ReceivedRequest& received, std::string_view contentType) const
{
    if (auto boundary = BodyParser::boundary(contentType)) {
        if (auto parts = BodyParser::multipart(received.body, *boundary))
            received.parts = std::move(*parts);
        if (const Part* json = received.part("json"))
            readEnvelope(received, json->content);
    } else if (contentType.find("application/x-www-form-urlencoded") != std::string_view::npos) {
        received.formFields = BodyParser::urlEncoded(received.body);
        for (const auto& [name, value] : received.formFields) {
            // The loop does not stop at a match, so with two "json" fields a later valid envelope
            // replaces the earlier one.
            if (name == "json")
                readEnvelope(received, value);
        }
    } else {
        readEnvelope(received, received.body);
    }
}

void RequestReader::readEnvelope(ReceivedRequest& received, const std::string& text) const
{
    auto envelope = fnd::parseJson(text);
    if (!envelope || !envelope->is_object())
        return;
    const fnd::Value* body = fnd::member(*envelope, "mobileReqBody");
    if (!body)
        return;
    // Copied, not moved, since `body` still points into the local value.
    received.envelope = *envelope;
    if (const fnd::Value* info = fnd::member(*body, "servReqInfo")) {
        if (const fnd::Value* method = fnd::member(*info, "method"))
            received.serviceMethod = fnd::stringValue(*method);
    }
    const fnd::Value* parameter = fnd::member(*body, "parameter");
    if (!parameter)
        return;
    const fnd::Value* cipherText = fnd::member(*parameter, "json");
    if (cipherText && cipherText->is_string() && cipherText->get<std::string>().starts_with("sec-")) {
        received.parameterWasEnciphered = true;
        auto plain = decipher_.decipher(cipherText->get<std::string>());
        // Text that deciphers but is not JSON counts as a failure too.
        auto value = plain ? fnd::parseJson(*plain) : std::nullopt;
        if (value)
            received.parameter = std::move(*value);
        else
            received.decipherFailed = true;
    } else {
        received.parameter = *parameter;
    }
}

} // namespace loopback
