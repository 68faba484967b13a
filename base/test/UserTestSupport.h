// Test helpers of the user management tests: user files whose writes fail,
// and an RSA key pair made with openssl for the challenge keywords.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CChallengeKey.h"
#include "CFlashDriver.h"
#include "ChallengeKeyPair.h"
#include "CDriveUserFlash.h"
#include "CDriveUserManager.h"
#include "IFile.h"
#include "IFileFactory.h"

namespace UserTest {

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
        return ++m_writes > 1 ? CmdStatus::AxisDisabled : m_file->Write(o, d, c);
    }
    EStatus GetSize(std::uint32_t& s) const override { return m_file->GetSize(s); }
    EStatus GetName(char* b, std::uint32_t l) const override { return m_file->GetName(b, l); }
    EStatus GetVersion(char* b, std::uint32_t l) const override { return m_file->GetVersion(b, l); }
    EStatus GetSectorList(CSectorList& l) const override { return m_file->GetSectorList(l); }
    EStatus Delete() override { return m_file->Delete(); }
    EStatus PrintContents(CCharBuf& r) override { return m_file->PrintContents(r); }
    EStatus Close(bool c) override { return m_file->Close(c); }
    EStatus Exists() override { return m_file->Exists(); }
    void SetDevice(IBlockDevice& d) override { m_file->SetDevice(d); }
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

// Makes the drive's user files on the flash of `driver`, each failing every
// write after its first.
inline UserMgmt::UserFileCreator FailingWritesCreator(CFlashDriver& driver)
{
    return [&driver](const char* name) -> std::unique_ptr<IFile> {
        auto file = IFileFactory::CreateFile(driver, name);
        if (file) {
            return std::make_unique<FailingWritesFile>(std::move(file));
        }
        return file;
    };
}

// The serial number text the user tests give their managers, the default
// admin password.
inline constexpr const char* SERIAL_NUMBER = "0-0000-00000";
inline UserMgmt::CDriveUserManager::SerialNumberSource FixedSerialNumber()
{
    return [] { return std::string(SERIAL_NUMBER); };
}

// A fixture whose suite shares one key pair; VRX_CHALLENGE_KEY points at its
// public half during each test.
class ChallengeKeyTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_keys = new ChallengeKeyPair(); }
    static void TearDownTestSuite()
    {
        delete s_keys;
        s_keys = nullptr;
    }
    void SetUp() override
    {
        setenv(UserMgmt::CChallengeKey::ENVIRONMENT_VARIABLE, s_keys->Path("pub.pem").c_str(), 1);
    }
    void TearDown() override { unsetenv(UserMgmt::CChallengeKey::ENVIRONMENT_VARIABLE); }

    inline static ChallengeKeyPair* s_keys = nullptr;
};

}  // namespace UserTest
