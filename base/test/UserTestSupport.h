// Test helpers of the user management tests: an in-memory file store with the
// commit and cancel behaviour of the flash files, and a reply buffer that
// keeps everything written to it.
#pragma once

#include <cstring>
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

}  // namespace UserTest
