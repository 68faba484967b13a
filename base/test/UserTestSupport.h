// Test helpers of the user management tests: an in-memory file store with the
// commit and cancel behaviour of the flash files, a reply buffer that keeps
// everything written to it, and an RSA key pair made with openssl.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CCharBuf.h"
#include "IUserFile.h"

namespace UserTest {

struct MemoryFiles
{
    std::map<std::string, std::vector<std::uint8_t>> committed;
    bool fail_writes = false;
    int writes = 0;

    UserMgmt::UserFileCreator Creator();
};

class MemoryFile : public UserMgmt::IUserFile
{
public:
    MemoryFile(MemoryFiles& files, std::string name) : m_files(files), m_name(std::move(name)) {}
    ~MemoryFile() override
    {
        if (m_open) {
            Close(false);
        }
    }
    EStatus OpenWithSize(std::uint8_t mode, std::uint32_t size, bool) override
    {
        if (mode != 4 || size == 0) {
            return 6;
        }
        m_data.assign(size, 0xFF);
        m_writing = true;
        m_open = true;
        return 0;
    }
    EStatus Open(std::uint8_t mode, bool) override
    {
        const auto it = m_files.committed.find(m_name);
        if (mode != 0 || it == m_files.committed.end()) {
            return 2;
        }
        m_data = it->second;
        m_writing = false;
        m_open = true;
        return 0;
    }
    EStatus Exists() override { return m_files.committed.count(m_name) != 0 ? 0 : 2; }
    EStatus GetSize(std::uint32_t& size) override
    {
        size = m_open ? static_cast<std::uint32_t>(m_data.size()) : 0;
        return m_open ? 0 : 113;
    }
    EStatus Read(std::uint32_t offset, void* buffer, std::uint32_t count) override
    {
        if (!m_open) {
            return 113;
        }
        if (std::uint64_t(offset) + count > m_data.size()) {
            return 111;
        }
        std::memcpy(buffer, m_data.data() + offset, count);
        return 0;
    }
    EStatus Write(std::uint32_t offset, const void* data, std::uint32_t count) override
    {
        if (!m_open || !m_writing) {
            return 113;
        }
        if (std::uint64_t(offset) + count > m_data.size()) {
            return 111;
        }
        if (m_files.fail_writes && ++m_files.writes > 1) {
            return 12;
        }
        std::memcpy(m_data.data() + offset, data, count);
        return 0;
    }
    EStatus Close(bool cancel) override
    {
        if (!m_open) {
            return 113;
        }
        if (m_writing && !cancel) {
            m_files.committed[m_name] = m_data;
        }
        m_open = false;
        return 0;
    }
    EStatus Delete() override { return m_files.committed.erase(m_name) != 0 ? 0 : 2; }

private:
    MemoryFiles& m_files;
    std::string m_name;
    std::vector<std::uint8_t> m_data;
    bool m_open = false;
    bool m_writing = false;
};

inline UserMgmt::UserFileCreator MemoryFiles::Creator()
{
    return [this](const char* name) { return std::make_unique<MemoryFile>(*this, name); };
}

// Keeps every flushed piece so long replies can be checked whole.
class ReplyBuffer : public CCharBufWithAllocatedBuffer
{
public:
    ReplyBuffer() : CCharBufWithAllocatedBuffer(256) {}
    std::uint8_t ChannelCode() const override { return 1; }
    void OnFull() override
    {
        m_flushed += GetView();
        Clear();
    }
    std::string Text() const { return m_flushed + std::string(GetView()); }
    void Reset()
    {
        m_flushed.clear();
        Clear();
    }

private:
    std::string m_flushed;
};

inline std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char chunk[256];
    std::size_t count = 0;
    while ((count = fread(chunk, 1, sizeof(chunk), pipe)) > 0) {
        output.append(chunk, count);
    }
    pclose(pipe);
    return output;
}

// A key pair made for the tests; VRX_CHALLENGE_KEY points at its public half.
class ChallengeKeyPair
{
public:
    ChallengeKeyPair()
    {
        char pattern[] = "/tmp/vrx_user_keyXXXXXX";
        m_dir = mkdtemp(pattern);
        RunCommand("openssl genrsa -out " + Path("key.pem") + " 2048 2>/dev/null && openssl rsa -in " +
                   Path("key.pem") + " -pubout -out " + Path("pub.pem") + " 2>/dev/null");
    }
    ~ChallengeKeyPair() { std::filesystem::remove_all(m_dir); }
    std::string Path(const char* name) const { return m_dir + "/" + name; }

    // The plain text of a Base64 reply, decrypted by openssl with the private key.
    std::string Decrypt(const std::string& base64) const
    {
        std::ofstream(Path("reply.b64")) << base64;
        return RunCommand("openssl base64 -d -A -in " + Path("reply.b64") + " -out " + Path("reply.bin") +
                          " && openssl pkeyutl -decrypt -inkey " + Path("key.pem") + " -in " + Path("reply.bin"));
    }

private:
    std::string m_dir;
};

}  // namespace UserTest
