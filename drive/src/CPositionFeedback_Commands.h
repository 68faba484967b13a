// The three keywords of a feedback channel that are classes of their own:
// FB#.SELECT (the user's feedback type, re-identifying the channel),
// FB#.CMD (one raw command to the channel's FPGA feedback module) and
// FB#.RID (a device parameter of the encoder by address).
#pragma once

#include <cstdint>

#include "CCommand.h"

class CFeedback;
class CGantryControl;
class CPositionFeedback;

class FbxSelect : public CCommand
{
public:
    static constexpr std::uint16_t ID = 360;
    static constexpr std::uint8_t EXTENDED_TIMEOUT_SECONDS = 60;
    static constexpr std::int32_t NV_PASS = 1;
    static constexpr std::int8_t CONFLICT_ELEMENT = -1;  // 255 as a byte

    // `gantry` may be null (no block-model drive).
    FbxSelect(CPositionFeedback& channel, CGantryControl* gantry);
    ~FbxSelect() override;

    // Runs on service_thread (and at start-up while the parameters load).
    EStatus Execute(CCommandRequest& request) override;

private:
    EStatus Write(std::uint64_t value);

    CPositionFeedback& m_channel;
    CGantryControl* m_gantry;
};

class FbxCmd : public CCommand
{
public:
    static constexpr std::uint16_t ID = 356;
    static constexpr std::uint8_t EXTENDED_TIMEOUT_SECONDS = 5;
    static constexpr std::uint32_t MAX_RESPONSE_LENGTH = 1024;
    static constexpr std::uint32_t MAX_TIMEOUT = 5000;

    explicit FbxCmd(CPositionFeedback& channel);

    // Runs on service_thread.
    EStatus Execute(CCommandRequest& request) override;
    // The raw command of a read request on a device: arguments command code,
    // optional data, response length and time-out; the response as hex bytes.
    static EStatus ExecuteOn(CFeedback& device, CCommandRequest& request);

private:
    CPositionFeedback& m_channel;
};

class FbxRID : public CCommand
{
public:
    static constexpr std::uint16_t ID = 407;
    static constexpr std::uint8_t EXTENDED_TIMEOUT_SECONDS = 20;
    static constexpr std::uint16_t MAX_LENGTH = 255;

    explicit FbxRID(CPositionFeedback& channel);

    // Runs on service_thread.
    EStatus Execute(CCommandRequest& request) override;

private:
    CPositionFeedback& m_channel;
};
