// Signed packages made in the test: RSA key pairs made with openssl (the
// primary key, the root key, a second key, the compromised key), signatures
// made with openssl, and the package text with its Intel HEX records,
// signature sections and "#FILEEND:" CRC. No private key outlives the test
// program's temporary folder.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CChallengeKey.h"
#include "CCrc32.h"
#include "ChallengeKeyPair.h"

namespace PackageTest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const void* data, std::size_t size)
{
    std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The key pairs of one test program, made once.
class KeySet
{
public:
    static KeySet& Get()
    {
        static KeySet keys;
        return keys;
    }
    ~KeySet() { std::filesystem::remove_all(m_dir); }

    // "primary", "root", "second", "compromised".
    std::string PublicPem(const std::string& key) const { return Path(key + "_pub.pem"); }
    Bytes PublicDer(const std::string& key) const { return ReadBytes(Path(key + "_pub.der")); }

    // PKCS#1 v1.5 signature of the SHA-256 of the data.
    Bytes Sign(const std::string& key, const void* data, std::size_t size) const
    {
        WriteBytes(Path("data.bin"), data, size);
        UserTest::RunCommand("openssl dgst -sha256 -sign " + Path(key + ".pem") + " -out " + Path("sig.bin") + " " +
                             Path("data.bin"));
        return ReadBytes(Path("sig.bin"));
    }
    Bytes Sign(const std::string& key, const std::string& text) const { return Sign(key, text.data(), text.size()); }

    // The settings of the package checks point at primary, root and compromised.
    void SetEnvironment() const
    {
        setenv(UserMgmt::CChallengeKey::ENVIRONMENT_VARIABLE, PublicPem("primary").c_str(), 1);
        setenv(UserMgmt::CChallengeKey::ROOT_KEY_VARIABLE, PublicPem("root").c_str(), 1);
        setenv(UserMgmt::CChallengeKey::COMPROMISED_KEY_VARIABLE, PublicPem("compromised").c_str(), 1);
    }
    static void ClearEnvironment()
    {
        unsetenv(UserMgmt::CChallengeKey::ENVIRONMENT_VARIABLE);
        unsetenv(UserMgmt::CChallengeKey::ROOT_KEY_VARIABLE);
        unsetenv(UserMgmt::CChallengeKey::COMPROMISED_KEY_VARIABLE);
    }

private:
    KeySet()
    {
        char pattern[] = "/tmp/vrx_package_keysXXXXXX";
        m_dir = mkdtemp(pattern);
        for (const char* key : {"primary", "root", "second", "compromised"}) {
            const std::string k = key;
            UserTest::RunCommand("openssl genrsa -out " + Path(k + ".pem") + " 2048 2>/dev/null && openssl rsa -in " +
                                 Path(k + ".pem") + " -pubout -out " + Path(k + "_pub.pem") +
                                 " 2>/dev/null && openssl rsa -in " + Path(k + ".pem") + " -pubout -outform DER -out " +
                                 Path(k + "_pub.der") + " 2>/dev/null");
        }
    }
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }

    std::string m_dir;
};

// One Intel HEX record with CR LF.
inline std::string HexRecord(std::uint8_t type, std::uint16_t offset, const std::uint8_t* data, std::size_t count)
{
    static const char* digits = "0123456789ABCDEF";
    std::string text = ":";
    unsigned sum = 0;
    auto byte = [&](unsigned value) {
        text += digits[(value >> 4) & 0xF];
        text += digits[value & 0xF];
        sum += value;
    };
    byte(static_cast<unsigned>(count));
    byte(offset >> 8);
    byte(offset & 0xFF);
    byte(type);
    for (std::size_t i = 0; i < count; ++i) {
        byte(data[i]);
    }
    const unsigned checksum = (0x100 - (sum & 0xFF)) & 0xFF;
    text += digits[checksum >> 4];
    text += digits[checksum & 0xF];
    return text + "\r\n";
}

// The backup's layout: ":020000040000FA", 16-byte records, a segment record
// at every 64 KiB, ":00000001FF".
inline std::string HexLines(const Bytes& data)
{
    const std::uint8_t zero[2] = {0, 0};
    std::string text = HexRecord(4, 0, zero, 2);
    std::uint32_t offset = 0;
    for (std::size_t at = 0; at < data.size(); at += 16) {
        const std::size_t count = std::min<std::size_t>(16, data.size() - at);
        text += HexRecord(0, static_cast<std::uint16_t>(offset), data.data() + at, count);
        offset += static_cast<std::uint32_t>(count);
        if (offset > 0xFFFF) {
            const std::uint32_t done = static_cast<std::uint32_t>(at + count);
            const std::uint8_t segment[2] = {static_cast<std::uint8_t>(done >> 24), static_cast<std::uint8_t>(done >> 16)};
            text += HexRecord(4, 0, segment, 2);
            offset = done & 0xFFFF;
        }
    }
    return text + ":00000001FF\r\n";
}

struct Image
{
    Image(std::string image_name, std::string image_version, Bytes image_data)
        : name(std::move(image_name)), version(std::move(image_version)), data(std::move(image_data))
    {
    }

    std::string name;
    std::string version = "M_02-13-00-000";
    Bytes data;
    // Replaces the data's records (for malformed images).
    std::string hex;
    bool with_size = true;
    // The key that signs the image; any key but the primary is vouched for
    // by `voucher` (empty: no voucher at all).
    std::string key = "primary";
    std::string voucher = "root";
    bool signed_image = true;
};

inline Bytes Pattern(std::size_t size, std::uint8_t seed)
{
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i) {
        data[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 8));
    }
    return data;
}

// The package text: the preamble lines, the images, and (with `trailer`) the
// "#FILEEND:" CRC padded with NUL bytes to 24 bytes.
inline std::string BuildPackage(const std::vector<std::string>& preamble, const std::vector<Image>& images,
                                bool trailer = true)
{
    KeySet& keys = KeySet::Get();
    std::string text;
    for (const std::string& line : preamble) {
        text += line + "\r\n";
    }
    for (const Image& image : images) {
        std::string signed_text = "#IT:" + image.name + "\r\n#VER:" + image.version + "\r\n";
        if (image.with_size) {
            signed_text += "#SIZE:" + std::to_string(image.data.size()) + "\r\n";
        }
        signed_text += image.hex.empty() ? HexLines(image.data) : image.hex;
        text += signed_text;
        if (!image.with_size) {
            continue;
        }
        const Bytes signature = image.signed_image ? keys.Sign(image.key, signed_text) : Bytes(256, 0);
        const Bytes key = keys.PublicDer(image.key);
        const Bytes voucher = image.voucher.empty() ? Bytes(256, 0) : keys.Sign(image.voucher, key.data(), key.size());
        text += "#SIGNI00\r\n" + HexLines(signature) + "#KEY\r\n" + HexLines(key) + "#SIGNKEY\r\n" + HexLines(voucher);
    }
    if (trailer) {
        CCrc32 crc;
        crc.Update(text.data(), text.size());
        char end[32] = {};
        std::snprintf(end, sizeof(end), "#FILEEND:0x%X", static_cast<unsigned>(crc.GetValue()));
        text += std::string(end, 24);
    }
    return text;
}

// Runs in a fresh temporary working directory while it lives (the MFS files
// of the image download live in the working directory).
class ScopedWorkingDirectory
{
public:
    ScopedWorkingDirectory()
    {
        m_previous = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "vrx-mfs-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            m_base = pattern;
        }
        m_dir = m_base / "work";
        std::filesystem::create_directories(m_dir);
        std::filesystem::current_path(m_dir);
    }
    ~ScopedWorkingDirectory()
    {
        std::filesystem::current_path(m_previous);
        std::error_code ec;
        std::filesystem::remove_all(m_base, ec);
    }
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

    const std::filesystem::path& Dir() const { return m_dir; }
    // The folder that holds the working directory.
    const std::filesystem::path& Base() const { return m_base; }
    // The names of the files in the working directory.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_base;
    std::filesystem::path m_dir;
};

}  // namespace PackageTest
