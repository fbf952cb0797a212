#include "service/SecretyCode.h"

#include "core/AppConfig.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstring>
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

CipherKey cipherKeyOf(std::string_view keyText)
{
    CipherKey key {};
    for (std::size_t i = 0; i < key.size() && i < keyText.size(); ++i)
        key[i] = static_cast<unsigned char>(keyText[i]);
    return key;
}

std::optional<std::string> runCipher(std::string_view input, std::string_view keyText, bool encrypt)
{
    EVP_CIPHER_CTX* context = keyedContext(cipherKeyOf(keyText), encrypt);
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

// Appends "sec-" and the Base64 text of the cipher text of `text` to `out`. The text is
// enciphered and encoded a slice at a time through buffers that stay in the cache, and only
// the finished Base64 text is written to `out`: a large parameter makes no cipher text of its
// own size, and nothing is zero-filled ahead of being written. False (with `out` as it was)
// when the cipher fails.
bool appendEnciphered(std::string& out, std::string_view text, std::string_view keyText)
{
    EVP_CIPHER_CTX* context = keyedContext(cipherKeyOf(keyText), true);
    if (!context)
        return false;
    const std::size_t start = out.size();
    const std::size_t cipherSize = (text.size() / 8 + 1) * 8;
    out.reserve(start + kPrefix.size() + 4 * ((cipherSize + 2) / 3));
    out.append(kPrefix);
    // A slice is a whole number of cipher blocks and of Base64 groups; up to two cipher bytes
    // that do not fill a group wait at the front of the next slice.
    constexpr std::size_t kSlice = 8 * 3 * 1024;
    unsigned char cipher[kSlice + 2 + 16];
    unsigned char encoded[4 * (kSlice + 2 + 16) / 3 + 4];
    std::size_t waiting = 0;
    auto encode = [&](std::size_t count) {
        const std::size_t whole = count - count % 3;
        const int length = EVP_EncodeBlock(encoded, cipher, static_cast<int>(whole));
        out.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(length));
        waiting = count - whole;
        std::memmove(cipher, cipher + whole, waiting);
    };
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t done = 0; done < text.size();) {
        const std::size_t slice = std::min(kSlice, text.size() - done);
        int written = 0;
        if (EVP_EncryptUpdate(context, cipher + waiting, &written, in + done, static_cast<int>(slice)) != 1) {
            out.resize(start);
            return false;
        }
        done += slice;
        encode(waiting + static_cast<std::size_t>(written));
    }
    int finalWritten = 0;
    if (EVP_EncryptFinal_ex(context, cipher + waiting, &finalWritten) != 1) {
        out.resize(start);
        return false;
    }
    // The last group is padded by the encoder.
    const std::size_t rest = waiting + static_cast<std::size_t>(finalWritten);
    const int length = EVP_EncodeBlock(encoded, cipher, static_cast<int>(rest));
    out.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(length));
    return true;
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
        std::string result;
        if (!appendEnciphered(result, text, keyText))
            result = kPrefix;
        return result;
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
