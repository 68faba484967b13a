// Decides whether one image of a signed package may be accepted: hashes the
// image's signed text with SHA-256, checks the key that came with the image
// against the key chain (primary, root, compromised), verifies the image's
// signature, and applies the name rules (names that need no signature,
// hardware-description files only for Production or SuperUser).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "EStatus.h"

struct mbedtls_md_context_t;

class CFileSecurityLayerChecker
{
public:
    static constexpr const char* SOURCE_PATH = "CFileSecurityLayerChecker";
    static constexpr std::size_t KEY_SIZE = 294;
    static constexpr std::size_t DIGEST_SIZE = 32;

    enum HashState : std::uint8_t
    {
        Idle = 0,
        Hashing = 1,
        Finished = 3
    };

    // The role level of the logged-in user (0 none, 1 Maintainer, 2
    // Production, 3 SuperUser); null counts as no role.
    using RoleLevelSource = std::function<std::uint8_t()>;

    // The keys come from the settings (see CChallengeKey).
    explicit CFileSecurityLayerChecker(RoleLevelSource role_level);
    // With given keys (DER); an empty key (a configured file that could not
    // be read) refuses every image that needs a signature.
    CFileSecurityLayerChecker(RoleLevelSource role_level, std::vector<std::uint8_t> primary,
                              std::vector<std::uint8_t> root, std::vector<std::uint8_t> compromised);
    virtual ~CFileSecurityLayerChecker();
    CFileSecurityLayerChecker(const CFileSecurityLayerChecker&) = delete;
    CFileSecurityLayerChecker& operator=(const CFileSecurityLayerChecker&) = delete;

    virtual EStatus StartHash();
    virtual EStatus UpdateHash(const void* data, std::size_t length);
    virtual EStatus FinishHash();
    virtual void ResetHash();
    // 0 accepted, 1 hash not finished, 294 refused.
    virtual EStatus Verify(const char* image_name, const std::uint8_t* signature, std::size_t signature_length,
                           const std::uint8_t* key, std::size_t key_length, const std::uint8_t* key_signature,
                           std::size_t key_signature_length);
    virtual bool IsRoleAtLeastProduction();
    virtual bool IsRoleSuperUser();
    virtual bool IsRoleAtLeastMaintainer();

    bool NeedsSignature(const char* image_name);

    // The SHA-256 digest of `length` bytes in one step; false when the
    // crypto library refuses.
    static bool Sha256(const void* data, std::size_t length, std::uint8_t (&digest)[DIGEST_SIZE]);

private:
    std::uint8_t RoleLevel() const { return m_role_level ? m_role_level() : 0; }
    void FreeContext();

    RoleLevelSource m_role_level;
    // A SHA-256 context of the message-digest layer.
    std::unique_ptr<mbedtls_md_context_t> m_context;
    HashState m_hash_state = Idle;
    std::vector<std::uint8_t> m_primary_key;
    std::vector<std::uint8_t> m_root_key;
    std::vector<std::vector<std::uint8_t>> m_compromised_keys;
    // False when a configured key could not be read: signed images are refused.
    bool m_keys_usable = true;
    std::uint8_t m_digest[DIGEST_SIZE] = {};
    // Name -> a signature is needed only without a role.
    const std::map<std::string, bool> m_protected_names;
    const std::set<std::string> m_factory_names;
};
