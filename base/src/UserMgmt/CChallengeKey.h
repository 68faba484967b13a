// The RSA public key that encrypts the role challenges (and serves the
// signed-package checks): the file named by the environment variable
// VRX_CHALLENGE_KEY (PEM or DER) when set, otherwise the program's own key.
#pragma once

#include <cstdint>
#include <vector>

namespace UserMgmt {

class CChallengeKey
{
public:
    static constexpr const char* ENVIRONMENT_VARIABLE = "VRX_CHALLENGE_KEY";

    // The key as DER SubjectPublicKeyInfo. Empty (logged) when the configured
    // file cannot be read or holds no public key: the challenges then fail
    // rather than fall back to another key.
    static std::vector<std::uint8_t> Load();
    // The program's own key (294 bytes of DER).
    static std::vector<std::uint8_t> BuiltIn();
};

}  // namespace UserMgmt
