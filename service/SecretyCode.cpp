#include "service/SecretyCode.h"

#include "core/AppConfig.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr std::string_view kPrefix = "sec-";

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

using CipherKey = std::array<unsigned char, 24>;

// A context keyed for `key`, ready for one operation. Each thread keeps one per direction:
// looking the algorithm up and scheduling the key cost more than a typical parameter's
// enciphering. The key is compared at every use, so a changed key is never missed.
EVP_CIPHER_CTX* keyedContext(const CipherKey& key, bool encrypt)
{
    struct Kept {
        std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> context;
        CipherKey key {};
    };
    thread_local Kept kept[2];
    Kept& slot = kept[encrypt ? 1 : 0];
    const int direction = encrypt ? 1 : 0;
    // Without a cipher or key, the context starts a new operation under the key it holds.
    if (slot.context && slot.key == key && EVP_CipherInit_ex(slot.context.get(), nullptr, nullptr, nullptr, nullptr, direction) == 1)
        return slot.context.get();
    slot.context.reset(EVP_CIPHER_CTX_new());
    if (!slot.context || EVP_CipherInit_ex(slot.context.get(), EVP_des_ede3_ecb(), nullptr, key.data(), nullptr, direction) != 1) {
        slot.context.reset();
        return nullptr;
    }
    slot.key = key;
    return slot.context.get();
}

std::optional<std::string> runCipher(std::string_view input, std::string_view keyText, bool encrypt)
{
    CipherKey key {};
    for (std::size_t i = 0; i < key.size() && i < keyText.size(); ++i)
        key[i] = static_cast<unsigned char>(keyText[i]);
    EVP_CIPHER_CTX* context = keyedContext(key, encrypt);
    if (!context)
        return std::nullopt;
    // The cipher text is made in the string that is returned: a large parameter is not copied again.
    std::string output(input.size() + 16, '\0');
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    int written = 0;
    int finalWritten = 0;
    if (EVP_CipherUpdate(context, out, &written, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size()))
            != 1
        || EVP_CipherFinal_ex(context, out + written, &finalWritten) != 1)
        return std::nullopt;
    output.resize(static_cast<std::size_t>(written + finalWritten));
    return output;
}

// `prefix` and then the Base64 text of `bytes`, written in place.
std::string base64Encode(std::string_view prefix, std::string_view bytes)
{
    std::string text(prefix.size() + 4 * ((bytes.size() + 2) / 3), '\0');
    text.replace(0, prefix.size(), prefix);
    int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data() + prefix.size()),
                                 reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(prefix.size() + static_cast<std::size_t>(length));
    return text;
}

std::optional<std::string> base64Decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::string bytes(3 * text.size() / 4, '\0');
    int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                 reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (length < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts the padding as zero bytes.
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    bytes.resize(static_cast<std::size_t>(length) - padding);
    return bytes;
}

} // namespace

std::string SecretyCode::TripleDESEncryptOrDecrypt(std::string_view text, int operation)
{
    return TripleDESWithKey(text, operation, AppConfig::cipherKey());
}

std::string SecretyCode::TripleDESWithKey(std::string_view text, int operation, std::string_view keyText)
{
    if (operation == Encrypt) {
        auto cipher = runCipher(text, keyText, true);
        return cipher ? base64Encode(kPrefix, *cipher) : std::string(kPrefix);
    }
    if (text.substr(0, kPrefix.size()) == kPrefix)
        text.remove_prefix(kPrefix.size());
    auto cipher = base64Decode(text);
    if (!cipher)
        return {};
    return runCipher(*cipher, keyText, false).value_or(std::string());
}

std::string SecretyCode::md5(std::string_view text)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest {};
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_md5(), nullptr);
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02X", digest[i]);
        hex += pair;
    }
    return hex;
}
