// RSA public-key encryption through the mbedTLS public-key layer, with the
// caller's CTR-DRBG as random source (owns the parsed key context), and the
// check of a signature over a SHA-256 digest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct mbedtls_ctr_drbg_context;
struct mbedtls_pk_context;

class PublicKey
{
public:
    static constexpr std::size_t OUTPUT_SIZE = 1024;

    PublicKey();
    ~PublicKey();
    PublicKey(const PublicKey&) = delete;
    PublicKey& operator=(const PublicKey&) = delete;

    // Encrypts input with the DER public key into output (OUTPUT_SIZE bytes);
    // true with the output length on success, false (logged) otherwise.
    bool Encrypt(mbedtls_ctr_drbg_context* drbg, const std::uint8_t* key, std::size_t key_length,
                 const std::uint8_t* input, std::size_t input_length, std::uint8_t* output,
                 std::size_t& output_length);

private:
    std::unique_ptr<mbedtls_pk_context> m_context;
};

// True when `signature` is a signature (RSA PKCS#1 v1.5 for an RSA key) of the
// 32-byte SHA-256 digest by the PEM or DER public key; false (logged when the
// key does not parse) otherwise.
bool VerifySignature(const std::uint8_t* key, std::size_t key_length, const std::uint8_t* signature,
                     std::size_t signature_length, const std::uint8_t* digest);
