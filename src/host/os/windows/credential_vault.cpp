#include "host/os/credential_vault.h"

#include <windows.h>

#include <dpapi.h>

#include <algorithm>

namespace quorvia::host::os {

namespace {

constexpr auto kDescription = L"KIV Windows credential";

bool fitsBlob(std::string_view bytes) {
    return !bytes.empty() && bytes.size() <= MAXDWORD;
}

// The system only reads its inputs, though it does not declare them const.
DATA_BLOB inputBlob(std::string_view bytes) {
    return {static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
}

/// A buffer that the system allocates.
struct OutputBlob : DATA_BLOB {
    OutputBlob() : DATA_BLOB{} {}
    OutputBlob(const OutputBlob&) = delete;
    OutputBlob& operator=(const OutputBlob&) = delete;
    ~OutputBlob() {
        wipe(bytes());
        LocalFree(pbData);
    }

    [[nodiscard]] std::span<char> bytes() const { return {reinterpret_cast<char*>(pbData), cbData}; }
};

} // namespace

void wipe(std::span<char> bytes) {
    SecureZeroMemory(bytes.data(), bytes.size());
}

std::optional<std::string> CredentialVault::protectCredential(std::string_view plaintext) const {
    DATA_BLOB input = inputBlob(plaintext);
    DATA_BLOB salt = inputBlob(entropy);
    OutputBlob output;
    if (!fitsBlob(plaintext) ||
        !CryptProtectData(&input, kDescription, &salt, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output)) {
        return std::nullopt;
    }
    return std::string(output.bytes().data(), output.bytes().size());
}

std::optional<Secret> CredentialVault::unprotectCredential(std::string_view sealed) const {
    DATA_BLOB input = inputBlob(sealed);
    DATA_BLOB salt = inputBlob(entropy);
    OutputBlob output;
    if (!fitsBlob(sealed) ||
        !CryptUnprotectData(&input, nullptr, &salt, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output)) {
        return std::nullopt;
    }
    Secret plaintext(output.bytes().size());
    std::ranges::copy(output.bytes(), plaintext.data());
    return plaintext;
}

} // namespace quorvia::host::os
