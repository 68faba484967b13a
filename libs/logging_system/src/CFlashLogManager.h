// The flash log: the record file "log" (version "1_0", rollover mode 2) that
// the flash log reader writes, with its keywords LOG.CLEAR, LOG.LIST and
// LOG.MESSAGE.
#pragma once

#include <cstdint>

#include "CFlashRecordManager.h"
#include "CmdStatus.h"

class CCharBuf;
class CCommandList;
class CLogEntryFromThread;

class CFlashLogManager : public CFlashRecordManager
{
public:
    static constexpr const char* FILE_NAME = "log";
    static constexpr const char* FILE_VERSION = "1_0";
    static constexpr std::uint8_t OPEN_MODE = 2;
    static constexpr std::uint16_t ID_LOG_LIST = 1186;
    static constexpr std::uint16_t ID_LOG_CLEAR = 1187;
    static constexpr std::uint16_t ID_LOG_MESSAGE = 1189;
    static constexpr std::uint16_t MESSAGE_MAX_LENGTH = 100;
    static constexpr std::uint8_t LIST_MAX_WORDS = 5;
    static constexpr EStatus STATUS_WRONG_ARGUMENT = CmdStatus::WrongArgument;

    explicit CFlashLogManager(IBlockDevice& device);
    ~CFlashLogManager() override = default;

    void RegisterCommands(CCommandList& list);

    // LOG.LIST: prints the valid records, oldest sector first, that pass the
    // filter words (level and source names, "!" to exclude).
    EStatus List(CCharBuf& reply, std::uint16_t count, const char* const* words);
    // LOG.MESSAGE: logs the text as it is.
    EStatus LogMessage(const char* text);
    // LOG.CLEAR.
    EStatus Clear() { return EraseAll(); }
};
