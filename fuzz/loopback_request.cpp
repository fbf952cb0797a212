// The sample service's reading of what a client sends: a content type, a NUL and a body. The
// body is read as multipart, form or envelope; and any text enciphered by the client's cipher
// deciphers back to itself on the service's side.
#include "fuzz/FuzzEnvironment.h"
#include "service/SecretyCode.h"
#include "tools/loopback/BodyParser.h"
#include "tools/loopback/ParameterDecipher.h"
#include "tools/loopback/RequestReader.h"

#include <string>

namespace {

constexpr const char* kLoopbackFuzzKey = "0123456789abcdefghijklmnopqrstuv";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const loopback::RequestReader reader(kLoopbackFuzzKey);
    static const loopback::ParameterDecipher decipher(kLoopbackFuzzKey);
    auto [contentType, body] = fuzzing::splitAtNul(fuzzing::text(data, size));

    loopback::ReceivedRequest received;
    received.body = std::string(body);
    reader.readBody(received, contentType);
    fuzzing::require(!received.parameterWasEnciphered || received.parameter.has_value() != received.decipherFailed,
                     "an enciphered parameter is read or marked failed");
    fuzzing::require(received.envelope.has_value() || received.serviceMethod.empty(), "a method comes from an envelope");
    for (const auto& part : received.parts)
        fuzzing::require(part.content.size() <= body.size(), "a part lies inside its body");

    auto decoded = loopback::BodyParser::percentDecode(body);
    fuzzing::require(decoded.size() <= body.size(), "percent decoding never grows a text");

    auto cipherText = SecretyCode::TripleDESWithKey(body, SecretyCode::Encrypt, kLoopbackFuzzKey);
    auto plain = decipher.decipher(cipherText);
    fuzzing::require(plain && *plain == body, "the service deciphers what the client enciphers");
    (void)decipher.decipher(body);
    return 0;
}
