#include "CFileSecurityLayerChecker.h"

#include <mbedtls/md.h>
#include <mbedtls/platform_util.h>

#include <algorithm>
#include <cstring>

#include "CChallengeKey.h"
#include "Log.h"
#include "PublicKey.h"

namespace {

std::map<std::string, bool> ProtectedNames()
{
    return {{"SSHPrivateKey", true},     {"DiagCtrlUser", true},     {"ModelLoopsUser1", false},
            {"ModelLoopsUser2", false},  {"ModelLoopsUser3", false}, {"ModelLoopsUser4", false},
            {"ParamCtrlUser", false},    {"ParamSmmUser", false},    {"DisplayLogoUser", false},
            {"TestFile", false}};
}

std::set<std::string> FactoryNames()
{
    return {"ParamCtrlFactory", "ParamPowerFactory", "ParamPowerUpdateable"};
}

bool SameKey(const std::vector<std::uint8_t>& known, const std::uint8_t* key, std::size_t length)
{
    return length == CFileSecurityLayerChecker::KEY_SIZE && known.size() == length &&
           std::memcmp(known.data(), key, length) == 0;
}

}  // namespace

CFileSecurityLayerChecker::CFileSecurityLayerChecker(RoleLevelSource role_level)
    : CFileSecurityLayerChecker(std::move(role_level), UserMgmt::CChallengeKey::Load(),
                                UserMgmt::CChallengeKey::LoadRoot(), UserMgmt::CChallengeKey::LoadCompromised())
{
}

CFileSecurityLayerChecker::CFileSecurityLayerChecker(RoleLevelSource role_level, std::vector<std::uint8_t> primary,
                                                     std::vector<std::uint8_t> root,
                                                     std::vector<std::uint8_t> compromised)
    : m_role_level(std::move(role_level)),
      m_primary_key(std::move(primary)),
      m_root_key(std::move(root)),
      m_protected_names(ProtectedNames()),
      m_factory_names(FactoryNames())
{
    m_keys_usable = !m_primary_key.empty() && !m_root_key.empty() && !compromised.empty();
    m_compromised_keys.push_back(std::move(compromised));
}

CFileSecurityLayerChecker::~CFileSecurityLayerChecker()
{
    FreeContext();
    mbedtls_platform_zeroize(m_digest, sizeof(m_digest));
}

void CFileSecurityLayerChecker::FreeContext()
{
    if (m_context) {
        mbedtls_md_free(m_context.get());
        mbedtls_platform_zeroize(m_context.get(), sizeof(mbedtls_md_context_t));
        m_context.reset();
    }
}

EStatus CFileSecurityLayerChecker::StartHash()
{
    if (m_hash_state != Idle) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Not ready to start a Sha256 hash (state: %d)",
                static_cast<int>(m_hash_state));
        return CmdStatus::UnknownFault;
    }
    FreeContext();
    m_context = std::make_unique<mbedtls_md_context_t>();
    mbedtls_md_init(m_context.get());
    const mbedtls_md_info_t* sha256 = mbedtls_md_info_from_type(MBEDTLS_MD_SHA256);
    if (sha256 == nullptr || mbedtls_md_setup(m_context.get(), sha256, 0) != 0 ||
        mbedtls_md_starts(m_context.get()) != 0) {
        FreeContext();
        return CmdStatus::UnknownFault;
    }
    m_hash_state = Hashing;
    return STATUS_SUCCESS;
}

EStatus CFileSecurityLayerChecker::UpdateHash(const void* data, std::size_t length)
{
    if (m_hash_state != Hashing || !m_context) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Not ready to process a Sha256 hash (state: %d)",
                static_cast<int>(m_hash_state));
        return CmdStatus::UnknownFault;
    }
    if (mbedtls_md_update(m_context.get(), static_cast<const unsigned char*>(data), length) != 0) {
        return CmdStatus::UnknownFault;
    }
    return STATUS_SUCCESS;
}

EStatus CFileSecurityLayerChecker::FinishHash()
{
    if (m_hash_state != Hashing || !m_context) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Not ready to process a Sha256 hash (state: %d)",
                static_cast<int>(m_hash_state));
        return CmdStatus::UnknownFault;
    }
    if (mbedtls_md_finish(m_context.get(), m_digest) != 0) {
        return CmdStatus::UnknownFault;
    }
    m_hash_state = Finished;
    return STATUS_SUCCESS;
}

void CFileSecurityLayerChecker::ResetHash()
{
    m_hash_state = Idle;
    FreeContext();
    mbedtls_platform_zeroize(m_digest, sizeof(m_digest));
}

bool CFileSecurityLayerChecker::Sha256(const void* data, std::size_t length, std::uint8_t (&digest)[DIGEST_SIZE])
{
    const mbedtls_md_info_t* sha256 = mbedtls_md_info_from_type(MBEDTLS_MD_SHA256);
    return sha256 != nullptr && mbedtls_md(sha256, static_cast<const unsigned char*>(data), length, digest) == 0;
}

bool CFileSecurityLayerChecker::IsRoleAtLeastProduction()
{
    return RoleLevel() >= 2;
}

bool CFileSecurityLayerChecker::IsRoleSuperUser()
{
    return RoleLevel() == 3;
}

bool CFileSecurityLayerChecker::IsRoleAtLeastMaintainer()
{
    return RoleLevel() >= 1;
}

bool CFileSecurityLayerChecker::NeedsSignature(const char* image_name)
{
    const auto entry = m_protected_names.find(image_name != nullptr ? image_name : "");
    if (entry == m_protected_names.end()) {
        return true;
    }
    if (!entry->second) {
        return false;
    }
    return !IsRoleAtLeastMaintainer();
}

EStatus CFileSecurityLayerChecker::Verify(const char* image_name, const std::uint8_t* signature,
                                          std::size_t signature_length, const std::uint8_t* key,
                                          std::size_t key_length, const std::uint8_t* key_signature,
                                          std::size_t key_signature_length)
{
    if (!NeedsSignature(image_name)) {
        return STATUS_SUCCESS;
    }
    if (!IsRoleAtLeastProduction() && image_name != nullptr && m_factory_names.count(image_name) != 0) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error,
                "EDS files can only be downloaded by Production or SuperUser roles");
        return CmdStatus::SecurityCheckFailed;
    }
    if (m_hash_state != Finished) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error,
                "Not ready to verify the signature. sha256 hash has not been computed. (state: %d)",
                static_cast<int>(m_hash_state));
        return CmdStatus::UnknownFault;
    }
    if (!m_keys_usable) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Security: the configured package keys are not usable");
        return CmdStatus::SecurityCheckFailed;
    }
    for (const std::vector<std::uint8_t>& compromised : m_compromised_keys) {
        if (SameKey(compromised, key, key_length)) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "The received primary-public-key is compromised");
            return CmdStatus::SecurityCheckFailed;
        }
    }
    if (!SameKey(m_primary_key, key, key_length)) {
        std::uint8_t key_digest[DIGEST_SIZE] = {};
        const bool hashed = key != nullptr && key_length != 0 && Sha256(key, key_length, key_digest);
        if (!hashed || !VerifySignature(m_root_key.data(), m_root_key.size(), key_signature, key_signature_length,
                                        key_digest)) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error,
                    "The received primary-public-key and the signed-public-key mismatch. This image is corrupted "
                    "or hacked");
            return CmdStatus::SecurityCheckFailed;
        }
    }
    if (!VerifySignature(key, key_length, signature, signature_length, m_digest)) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "The signature of the received file is invalid");
        return CmdStatus::SecurityCheckFailed;
    }
    return STATUS_SUCCESS;
}
