// The RSA public keys of the drive: the primary key that encrypts the role
// challenges and signs packages (VRX_CHALLENGE_KEY), the root key that vouches
// for other package-signing keys (VRX_PACKAGE_ROOT_KEY) and the compromised key
// that packages may never carry (VRX_PACKAGE_COMPROMISED_KEY). Each setting
// names a PEM or DER file; unset, the program's own key of that role is used.
#pragma once

#include <cstdint>
#include <vector>

namespace UserMgmt {

class CChallengeKey
{
public:
    static constexpr const char* ENVIRONMENT_VARIABLE = "VRX_CHALLENGE_KEY";
    static constexpr const char* ROOT_KEY_VARIABLE = "VRX_PACKAGE_ROOT_KEY";
    static constexpr const char* COMPROMISED_KEY_VARIABLE = "VRX_PACKAGE_COMPROMISED_KEY";

    // The key as DER SubjectPublicKeyInfo. Empty (logged) when the configured
    // file cannot be read or holds no public key: the challenges then fail
    // rather than fall back to another key.
    static std::vector<std::uint8_t> Load();
    // The program's own key (294 bytes of DER).
    static std::vector<std::uint8_t> BuiltIn();
    // The root and compromised keys of the package checks, read like Load.
    static std::vector<std::uint8_t> LoadRoot();
    static std::vector<std::uint8_t> LoadCompromised();
    static std::vector<std::uint8_t> BuiltInRoot();
    static std::vector<std::uint8_t> BuiltInCompromised();
    // The key the setting names (DER), or the built-in one when it is unset;
    // empty (logged) when the named file holds no RSA public key.
    static std::vector<std::uint8_t> LoadSetting(const char* variable, std::vector<std::uint8_t> built_in);
};

}  // namespace UserMgmt
