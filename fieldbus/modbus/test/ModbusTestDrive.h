// A Modbus server over a small keyword table of its own: the interpreter with
// its keywords, the sixteen MODBUS.* keywords and test keywords of chosen
// widths, run line by line as the service thread runs them.
#pragma once

#include <cstdint>
#include <string>

#include "CCommand.h"
#include "CCommandList.h"
#include "CMessageServiceObject.h"
#include "CModbus.h"
#include "CService.h"
#include "CStatusMessage.h"
#include "CollectingReply.h"

namespace Modbus {

// A keyword over one 64-bit value that counts its reads and can be made to
// fail them.
class ModbusTestKeyword : public CCommand
{
public:
    ModbusTestKeyword(std::uint16_t id, const char* name, std::uint64_t flags, std::uint16_t instance = 1)
        : CCommand(id, name, instance, flags)
    {
    }
    EStatus Execute(CCommandRequest& request) override
    {
        switch (request.operation) {
        case CmdOperation::Read:
        case CmdOperation::ReadInternal:
            ++reads;
            if (fail != STATUS_SUCCESS) {
                return fail;
            }
            request.value = value;
            return STATUS_SUCCESS;
        case CmdOperation::Write:
        case CmdOperation::WriteInternal: value = request.value; return STATUS_SUCCESS;
        default: return CmdStatus::InvalidData;
        }
    }
    EStatus GetIndexRange(std::uint16_t& first, std::uint16_t& last) const override
    {
        first = 1;
        last = 3;
        return IsArray() ? STATUS_SUCCESS : CmdStatus::InvalidData;
    }

    std::uint64_t value = 0;
    EStatus fail = STATUS_SUCCESS;
    int reads = 0;
};

class ModbusTestDrive
{
public:
    ModbusTestDrive()
    {
        CStatusMessage::BuildTable();
        service.SetCommandList(&list);
        modbus.GetMemoryMap().SetCommandList(&list);
    }

    template <typename K>
    K* Add(K* keyword)
    {
        list.RegisterCommand(keyword);
        return keyword;
    }

    // Registers the interpreter's and the server's keywords (after the test
    // keywords were added) and builds the sorted keyword table.
    void Generate()
    {
        service.RegisterCommands(list);
        modbus.RegisterCommands(list, service);
        service.GenerateKeywords();
    }

    // The reply of one line without its closing prompt.
    std::string Reply(const std::string& line)
    {
        reply.Reset();
        message.Set(line.c_str(), 0, line.size(), &reply, false);
        service.ExecuteLine(&message, 1);
        std::string text = reply.Text();
        const std::string prompt = "\r\n-->";
        if (text.size() >= prompt.size() && text.compare(text.size() - prompt.size(), prompt.size(), prompt) == 0) {
            text.erase(text.size() - prompt.size());
        }
        return text;
    }

    CCommandList list;
    CService service;
    CModbus modbus;
    CollectingReply reply{4096};
    CMessageServiceObject message{};
};

}  // namespace Modbus
