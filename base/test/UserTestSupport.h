// Test helpers of the user management tests: a fresh simulated flash, a reply
// buffer that keeps everything written to it, and an RSA key pair made with
// openssl.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CCharBuf.h"
#include "CDriveUserFlash.h"
#include "CFlashDirectory.h"
#include "CFlashDriver.h"
#include "CFlashDriverFactory.h"
#include "CQSpiFake.h"
#include "IFile.h"
#include "IFileFactory.h"

namespace UserTest {

// A fresh simulated flash with its driver, as the drive core has it. Writes
// through the file objects it creates can be made to fail after the first.
class SimulatedFlash
{
public:
    SimulatedFlash()
    {
        CFlashDirectory::ResetSharedState();
        m_driver = CFlashDriverFactory::CreateFlashDriver(m_flash);
    }
    ~SimulatedFlash() { CFlashDirectory::ResetSharedState(); }
    SimulatedFlash(const SimulatedFlash&) = delete;
    SimulatedFlash& operator=(const SimulatedFlash&) = delete;

    CFlashDriver& Driver() { return *m_driver; }
    UserMgmt::UserFileCreator Creator();
    void FailWritesAfterFirst() { m_fail_writes = true; }

    // The raw bytes of the whole device.
    std::string_view Memory() const
    {
        return std::string_view(reinterpret_cast<const char*>(m_flash.Memory()), CQSpiFake::MEMORY_SIZE);
    }

    bool Exists(const char* name) { return IFileFactory::CreateFile(*m_driver, name)->Exists() == 0; }

    std::vector<std::uint8_t> ReadFile(const char* name)
    {
        std::vector<std::uint8_t> data;
        auto file = IFileFactory::CreateFile(*m_driver, name);
        std::uint32_t size = 0;
        if (file->Open(IFile::ModeRead, true) == 0 && file->GetSize(size) == 0) {
            data.resize(size);
            if (file->Read(0, data.data(), size) != 0) {
                data.clear();
            }
            file->Close(false);
        }
        return data;
    }

    EStatus WriteFile(const char* name, const std::vector<std::uint8_t>& data)
    {
        auto file = IFileFactory::CreateFile(*m_driver, name);
        EStatus status = file->OpenWithSize(IFile::ModeWriteNew, static_cast<std::uint32_t>(data.size()), true);
        if (status == 0) {
            status = file->Write(0, data.data(), static_cast<std::uint32_t>(data.size()));
        }
        const EStatus close = file->Close(status != 0);
        return status != 0 ? status : close;
    }

private:
    CQSpiFake m_flash;
    std::unique_ptr<CFlashDriver> m_driver;
    bool m_fail_writes = false;
};

// A flash file whose writes fail after the first one.
class FailingWritesFile : public IFile
{
public:
    explicit FailingWritesFile(std::unique_ptr<IFile> file) : m_file(std::move(file)) {}
    EStatus OpenWithSectors(std::uint8_t m, std::uint32_t s, const CSectorList& l, bool v) override
    {
        return m_file->OpenWithSectors(m, s, l, v);
    }
    EStatus OpenWithSize(std::uint8_t m, std::uint32_t s, bool v) override { return m_file->OpenWithSize(m, s, v); }
    EStatus Open(std::uint8_t m, bool v) override { return m_file->Open(m, v); }
    bool IsOpen() const override { return m_file->IsOpen(); }
    EStatus Read(std::uint32_t o, void* b, std::uint32_t c) override { return m_file->Read(o, b, c); }
    EStatus Write(std::uint32_t o, const void* d, std::uint32_t c) override
    {
        return ++m_writes > 1 ? 12 : m_file->Write(o, d, c);
    }
    EStatus GetSize(std::uint32_t& s) const override { return m_file->GetSize(s); }
    EStatus GetName(char* b, std::uint32_t l) const override { return m_file->GetName(b, l); }
    EStatus GetVersion(char* b, std::uint32_t l) const override { return m_file->GetVersion(b, l); }
    EStatus GetSectorList(CSectorList& l) const override { return m_file->GetSectorList(l); }
    EStatus Delete() override { return m_file->Delete(); }
    EStatus PrintContents(CCharBuf& r) override { return m_file->PrintContents(r); }
    EStatus Close(bool c) override { return m_file->Close(c); }
    EStatus Exists() override { return m_file->Exists(); }
    void SetDevice(CFlashDriver& d) override { m_file->SetDevice(d); }
    void SetProgressNotifier(CProgressNotifier* n) override { m_file->SetProgressNotifier(n); }
    char* Fgets(FgetsContext& c) override { return m_file->Fgets(c); }
    FgetsContext* NewFgetsContext(char* cb, std::uint32_t cs, char* lb, std::uint32_t ls) override
    {
        return m_file->NewFgetsContext(cb, cs, lb, ls);
    }

private:
    std::unique_ptr<IFile> m_file;
    int m_writes = 0;
};

inline UserMgmt::UserFileCreator SimulatedFlash::Creator()
{
    return [this](const char* name) -> std::unique_ptr<IFile> {
        auto file = IFileFactory::CreateFile(*m_driver, name);
        if (m_fail_writes && file) {
            return std::make_unique<FailingWritesFile>(std::move(file));
        }
        return file;
    };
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
