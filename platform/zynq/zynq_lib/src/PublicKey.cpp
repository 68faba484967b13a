#include "PublicKey.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/pk.h>
#include <mbedtls/version.h>

#include "CFileSecurityLayerChecker.h"
#include "Log.h"

namespace {
constexpr const char* PUBLIC_KEY_LOG_PATH = "base/src/UserMgmt/PublicKey";
constexpr int DRBG_UPDATES = 8;

// mbedTLS 3 gave the status-returning update the plain name; 2.28 still has
// the void one under it.
int UpdateDrbg(mbedtls_ctr_drbg_context* drbg, const unsigned char* additional, std::size_t length)
{
#if MBEDTLS_VERSION_NUMBER >= 0x03000000
    return mbedtls_ctr_drbg_update(drbg, additional, length);
#else
    return mbedtls_ctr_drbg_update_ret(drbg, additional, length);
#endif
}
}  // namespace

PublicKey::PublicKey() : m_context(std::make_unique<mbedtls_pk_context>())
{
    mbedtls_pk_init(m_context.get());
}

PublicKey::~PublicKey()
{
    mbedtls_pk_free(m_context.get());
}

bool PublicKey::Encrypt(mbedtls_ctr_drbg_context* drbg, const std::uint8_t* key, std::size_t key_length,
                        const std::uint8_t* input, std::size_t input_length, std::uint8_t* output,
                        std::size_t& output_length)
{
    output_length = 0;
    for (int i = 0; i < DRBG_UPDATES; ++i) {
        const unsigned char additional = static_cast<unsigned char>(i);
        const int ret = UpdateDrbg(drbg, &additional, 1);
        if (ret != 0) {
            VRX_LOG(PUBLIC_KEY_LOG_PATH, Log::Thread, Log::Error, "Unable to update drbg [%d]", ret);
            return false;
        }
    }
    mbedtls_pk_free(m_context.get());
    mbedtls_pk_init(m_context.get());
    int ret = key == nullptr || key_length == 0 ? MBEDTLS_ERR_PK_BAD_INPUT_DATA
                                                 : mbedtls_pk_parse_public_key(m_context.get(), key, key_length);
    if (ret != 0) {
        VRX_LOG(PUBLIC_KEY_LOG_PATH, Log::Thread, Log::Error, "Unable to parse the public key [%d]", ret);
        return false;
    }
    ret = mbedtls_pk_encrypt(m_context.get(), input, input_length, output, &output_length, OUTPUT_SIZE,
                             mbedtls_ctr_drbg_random, drbg);
    if (ret != 0) {
        output_length = 0;
        VRX_LOG(PUBLIC_KEY_LOG_PATH, Log::Thread, Log::Error, "mbedtls_pk_encrypt returned [%d]", ret);
        return false;
    }
    return true;
}

bool VerifySignature(const std::uint8_t* key, std::size_t key_length, const std::uint8_t* signature,
                     std::size_t signature_length, const std::uint8_t* digest)
{
    mbedtls_pk_context context;
    mbedtls_pk_init(&context);
    int ret = key == nullptr || key_length == 0 ? MBEDTLS_ERR_PK_BAD_INPUT_DATA
                                                 : mbedtls_pk_parse_public_key(&context, key, key_length);
    bool valid = false;
    if (ret != 0) {
        VRX_LOG(PUBLIC_KEY_LOG_PATH, Log::Thread, Log::Error, "Unable to parse the public key");
    } else if (signature != nullptr && signature_length != 0 && digest != nullptr) {
        ret = mbedtls_pk_verify(&context, MBEDTLS_MD_SHA256, digest, CFileSecurityLayerChecker::DIGEST_SIZE, signature,
                                signature_length);
        valid = ret == 0;
    }
    mbedtls_pk_free(&context);
    return valid;
}
