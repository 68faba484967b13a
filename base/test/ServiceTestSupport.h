// Test scaffolding for the command-line interpreter: a reply buffer that
// collects everything handed to its sink, plain keywords with chosen
// attributes, and a fixture that runs lines through CService.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "CCharBuf.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CMessageServiceObject.h"
#include "CService.h"
#include "CStatusMessage.h"

namespace svctest {

// Keeps every flushed piece; the text not yet flushed stays in the buffer.
class CCollectingCharBuf : public CCharBufWithAllocatedBuffer
{
public:
    explicit CCollectingCharBuf(std::uint32_t capacity = 4096) : CCharBufWithAllocatedBuffer(capacity) {}
    std::uint8_t ChannelCode() const override { return 1; }
    void OnFull() override
    {
        m_sent += GetText();
        ++m_flushes;
        Clear();
    }
    std::string Sent() const { return m_sent; }
    int Flushes() const { return m_flushes; }
    void Reset()
    {
        m_sent.clear();
        m_flushes = 0;
        Clear();
    }

private:
    std::string m_sent;
    int m_flushes = 0;
};

// A scalar keyword over a 64-bit value (or a text when ATT_STRING is set).
class CPlainKeyword : public CCommand
{
public:
    CPlainKeyword(std::uint16_t id, const char* name, std::uint64_t flags, std::uint16_t instance = 1)
        : CCommand(id, name, instance, flags)
    {
    }
    EStatus Execute(CCommandRequest& request) override
    {
        ++executions;
        last_requester = request.requester;
        const bool text = (GetFlags() & ATT_STRING) != 0;
        switch (request.operation) {
        case CmdOperation::Read:
        case CmdOperation::ReadInternal:
            if (text) {
                request.SetText(m_text.c_str());
            } else {
                request.value = value;
            }
            return STATUS_SUCCESS;
        case CmdOperation::Write:
        case CmdOperation::WriteInternal:
            if (text) {
                m_text = request.GetText();
            } else {
                value = request.value;
            }
            return STATUS_SUCCESS;
        case CmdOperation::Default:
            if (text) {
                request.SetText(default_text.c_str());
            } else {
                request.value = default_value;
            }
            return STATUS_SUCCESS;
        default: return CmdStatus::InvalidData;
        }
    }
    void SetTextValue(const std::string& t) { m_text = t; }
    const std::string& TextValue() const { return m_text; }

    std::uint64_t value = 0;
    std::uint64_t default_value = 0;
    std::string default_text;
    int executions = 0;
    std::uint16_t last_requester = 0;

private:
    std::string m_text;
};

// A signed 32-bit array keyword with indexes 1 to 3.
class CArrayKeyword : public CCommand
{
public:
    CArrayKeyword(std::uint16_t id, const char* name) : CCommand(id, name, 1, ATT_ARRAY | ATT_INT32 | ATT_SIGNED) {}
    EStatus GetIndexRange(std::uint16_t& first, std::uint16_t& last) const override
    {
        first = 1;
        last = 3;
        return STATUS_SUCCESS;
    }
    EStatus Execute(CCommandRequest& request) override
    {
        const std::uint16_t index = request.GetIndex();
        if (index < 1 || index > 3) {
            return CmdStatus::InvalidIndex;
        }
        switch (request.operation) {
        case CmdOperation::Read: request.value = static_cast<std::uint64_t>(values[index - 1]); return STATUS_SUCCESS;
        case CmdOperation::Write: values[index - 1] = static_cast<std::int64_t>(request.value); return STATUS_SUCCESS;
        default: return CmdStatus::InvalidData;
        }
    }
    std::array<std::int64_t, 3> values{10, -20, 30};
};

// The interpreter with its own keywords and a few test keywords.
class ServiceFixture
{
public:
    ServiceFixture()
    {
        CStatusMessage::BuildTable();
        service.SetCommandList(&list);
        service.SetRoleSource([this] { return role; }, [this] { return admin; });
        service.RegisterCommands(list);
    }

    template <typename K>
    K* Add(K* keyword)
    {
        list.RegisterCommand(keyword);
        return keyword;
    }

    void Generate() { service.GenerateKeywords(); }

    // Runs one line on a channel and answers everything the sender received.
    std::string Line(const std::string& line, std::uint8_t channel = 0, bool more_follows = false)
    {
        buffer.Reset();
        message.Set(line.c_str(), channel, line.size(), &buffer, more_follows);
        service.ExecuteLine(&message, 1);
        return buffer.Sent() + buffer.GetText();
    }

    // The reply of one line without its closing prompt.
    std::string Reply(const std::string& line)
    {
        std::string reply = Line(line);
        const std::string prompt = "\r\n-->";
        if (reply.size() >= prompt.size() && reply.compare(reply.size() - prompt.size(), prompt.size(), prompt) == 0) {
            reply.erase(reply.size() - prompt.size());
        }
        return reply;
    }

    CCommandList list;
    CService service;
    CCollectingCharBuf buffer;
    CMessageServiceObject message{};
    std::uint8_t role = 0;
    bool admin = false;
};

}  // namespace svctest
