// The three code mappings between status codes, protocol-core result codes
// and the SDO abort codes a client sees.
#include <gtest/gtest.h>

#include <cstdint>

#include "CmdStatus.h"
#include "SdoResultCodes.h"

namespace CanOpen {
namespace {

TEST(SdoResultCodes, AbortCodeOfEachResult)
{
    struct SCase
    {
        std::uint8_t result;
        std::uint32_t abort;
    };
    const SCase cases[] = {
        {0, 0x0800000A},  {1, 0x05040005},  {2, 0x0800000A},  {8, 0x0800000A},  {9, 0x06040042},
        {20, 0x06040041}, {21, 0x08000021}, {22, 0x06020000}, {23, 0x06090011}, {24, 0x06010001},
        {25, 0x06010002}, {26, 0x06090031}, {27, 0x06090032}, {28, 0x06070010}, {29, 0x06090030},
        {30, 0x06060000}, {31, 0x06040043}, {32, 0x0800000B}, {33, 0x05040001}, {34, 0x05040002},
        {35, 0x05040004}, {36, 0x060A0023}, {37, 0x0800000A}, {38, 0x05040000}, {39, 0x0800000A},
        {40, 0x08000020}, {41, 0x08000022}, {42, 0x0800000A}, {43, 0x08000021}, {52, 0x0800000A},
        {53, 0x08000001}, {57, 0x08000005}, {61, 0x08000009}, {62, 0x06010000}, {63, 0x08000024},
        {64, 0x0800000A}, {99, 0x0800000A}, {255, 0x0800000A},
    };
    for (const SCase& row : cases) {
        EXPECT_EQ(SdoAbortCodeFromResult(row.result), row.abort) << int(row.result);
    }
}

TEST(SdoResultCodes, ResultOfEachStatus)
{
    struct SCase
    {
        EStatus status;
        std::uint8_t result;
    };
    const SCase cases[] = {
        {0, 0},    {4, 26},   {5, 28},   {6, 27},   {7, 25},   {10, 41},  {11, 41},  {292, 41}, {12, 23},
        {258, 23}, {277, 23}, {297, 23}, {52, 21},  {113, 21}, {265, 21}, {125, 38}, {137, 20}, {253, 30},
        {268, 43}, {282, 22}, {1, 29},    {2, 29},   {3, 29},   {273, 29}, {9999, 29},
    };
    for (const SCase& row : cases) {
        EXPECT_EQ(SdoResultFromStatus(row.status), row.result) << row.status;
    }
}

TEST(SdoResultCodes, StatusOfEachResult)
{
    struct SCase
    {
        std::uint8_t result;
        EStatus status;
    };
    const SCase cases[] = {
        {0, CmdStatus::Success},         {2, CmdStatus::DataNotFound},  {22, CmdStatus::DataNotFound},
        {23, CmdStatus::DataNotFound},   {5, CmdStatus::InvalidData},   {26, CmdStatus::AboveMaximum},
        {27, CmdStatus::BelowMinimum},   {28, CmdStatus::NotEnoughMemory}, {1, CmdStatus::UnknownFault},
        {25, CmdStatus::UnknownFault},   {99, CmdStatus::UnknownFault},
    };
    for (const SCase& row : cases) {
        EXPECT_EQ(StatusFromSdoResult(row.result), row.status) << int(row.result);
    }
}

}  // namespace
}  // namespace CanOpen
