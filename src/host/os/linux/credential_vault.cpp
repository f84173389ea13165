/*
 * Encrypts credentials with a random key kept in a file, and opens them again. protectCredential
 * makes the key if the file is missing, and puts a fresh nonce in front of the encrypted text.
 * unprotectCredential takes the nonce back from there and does not create a key, since a new one
 * could not open anything sealed earlier. Both must be given the same entropy, or the tag does not
 * match.
 */
#include "host/os/credential_vault.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cstdlib>

namespace quorvia::host::os {

namespace {

// A sealed credential is a random nonce, the encrypted text and its tag. The entropy is authenticated with it.
constexpr std::size_t kKeySize = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr std::size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
// The nonce takes 24 bytes and the tag 16, so a credential of 10 bytes seals to 50.
constexpr std::size_t kOverhead = kNonceSize + crypto_aead_xchacha20poly1305_ietf_ABYTES;

unsigned char* raw(char* bytes) {
    return reinterpret_cast<unsigned char*>(bytes);
}

const unsigned char* raw(std::string_view bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

std::optional<Secret> readKey(const std::filesystem::path& path) {
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (file < 0) {
        return std::nullopt;
    }
    Secret key(kKeySize);
    // A file shorter than a key counts as no key.
    const bool whole = read(file, key.data(), kKeySize) == kKeySize;
    close(file);
    return whole ? std::optional(std::move(key)) : std::nullopt;
}

// Linking never replaces a file, so of two processes that make a key at once, both go on with the same one.
void createKey(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    // The draft lies beside the final file because a hard link cannot cross file systems. mkostemp
    // replaces the six X's with a unique ending.
    std::string draft = path.string() + ".XXXXXX";
    const int file = mkostemp(draft.data(), O_CLOEXEC); // Mode 0600.
    if (file < 0) {
        return;
    }
    Secret key(kKeySize);
    randombytes_buf(key.data(), kKeySize);
    // The final name appears only after the whole key has reached the disk, so no reader finds
    // half a key under it.
    if (write(file, key.data(), kKeySize) == kKeySize && fsync(file) == 0) {
        std::filesystem::create_hard_link(draft, path, ignored);
    }
    close(file);
    // Removes just the draft's name; a linked key lives on under the final one.
    unlink(draft.c_str());
}

} // namespace

void wipe(std::span<char> bytes) {
    sodium_memzero(bytes.data(), bytes.size());
}

std::optional<std::string> CredentialVault::protectCredential(std::string_view plaintext) const {
    if (plaintext.empty() || sodium_init() < 0) {
        return std::nullopt;
    }
    if (access(keyFile.c_str(), F_OK) != 0) {
        createKey(keyFile);
    }
    // Read back from the file even if just created, because another process may have linked its
    // key first. A failed createKey shows here too.
    const std::optional<Secret> key = readKey(keyFile);
    if (!key) {
        return std::nullopt;
    }
    std::string sealed(plaintext.size() + kOverhead, '\0');
    unsigned char* nonce = raw(sealed.data());
    // With a new nonce for each call, the same text seals to different bytes every time.
    randombytes_buf(nonce, kNonceSize);
    crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + kNonceSize, nullptr, raw(plaintext), plaintext.size(),
                                               raw(entropy), entropy.size(), nullptr, nonce, raw(key->view()));
    return sealed;
}

std::optional<Secret> CredentialVault::unprotectCredential(std::string_view sealed) const {
    const std::optional<Secret> key = readKey(keyFile);
    // Input of exactly the overhead would hold an empty text, which is not sealed in the first
    // place. The check also keeps the subtraction below from wrapping.
    if (!key || sealed.size() <= kOverhead || sodium_init() < 0) {
        return std::nullopt;
    }
    const std::string_view encrypted = sealed.substr(kNonceSize);
    Secret plaintext(sealed.size() - kOverhead);
    // Fails if the key, the entropy or any sealed byte differs; the plaintext buffer is then wiped
    // as it goes out of scope.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(raw(plaintext.data()), nullptr, nullptr, raw(encrypted),
                                                   encrypted.size(), raw(entropy), entropy.size(), raw(sealed),
                                                   raw(key->view())) != 0) {
        return std::nullopt;
    }
    return plaintext;
}

} // namespace quorvia::host::os
