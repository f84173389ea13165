#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvia::host::os {

/// Overwrites with zeros in a way that the compiler cannot drop.
void wipe(std::span<char> bytes);

/// Bytes that are never copied and are wiped when they go.
class Secret {
public:
    explicit Secret(std::size_t size) : _bytes(size) {}
    Secret(Secret&&) = default;
    Secret& operator=(Secret&&) = delete;
    ~Secret() { wipe(_bytes); }

    [[nodiscard]] char* data() { return _bytes.data(); }
    [[nodiscard]] std::string_view view() const { return {_bytes.data(), _bytes.size()}; }

private:
    std::vector<char> _bytes;
};

/// Seals credentials so that only the same user, with the same entropy, can open them. Empty input is refused.
struct CredentialVault {
    std::string entropy;
    /// Where Linux keeps the user's key. Windows has its own.
    std::filesystem::path keyFile;

    [[nodiscard]] std::optional<std::string> protectCredential(std::string_view plaintext) const;
    [[nodiscard]] std::optional<Secret> unprotectCredential(std::string_view sealed) const;
};

} // namespace quorvia::host::os
