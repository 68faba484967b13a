// The stack's glue to the protocol core over the core-test dictionary: the
// stack's hooks carry frames out and hand SDO accesses and NMT changes to
// its SDO background task, which completes them; local SDO reads; the
// deferred write through the command handler's job queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CCanOpenStack.h"
#include "CCommandHandler.h"
#include "CCommandList.h"
#include "CControlFactoryParams.h"
#include "CDriveProfile.h"
#include "CHwInterface.h"
#include "CSystemInfo.h"
#include "CanCoreTestBench.h"
#include "ParameterFileTypes.h"
#include "SdoResultCodes.h"
#include "ScopedLogCapture.h"
#include "Safety/CSafetySystem.h"

namespace CanOpen {

// A keyword object that counts how often a job ran it.
class CanOpenStackGlueTest_Counter : public CCommand
{
public:
    CanOpenStackGlueTest_Counter() : CCommand(0, "", 1) {}
    EStatus Execute(CCommandRequest& /*request*/) override
    {
        ++m_count;
        return STATUS_SUCCESS;
    }
    int m_count = 0;
};

class CanOpenStackGlueTest : public ::testing::Test
{
protected:
    using Bytes = std::array<std::uint8_t, 8>;
    static constexpr std::uint16_t COUNT_OBJECT = 0x2100;

    void SetUp() override
    {
        m_stack = std::make_unique<CCanOpenStack>(m_hw, "CEtherCAT", nullptr, 2, nullptr, nullptr, nullptr, nullptr,
                                                  m_cycle_time, m_cycle_time_counter, &m_safety);
        m_stack->m_node_id = CCanCoreTestBench::NODE;
        m_bench = std::make_unique<CCanCoreTestBench>(m_stack->GetObjectDictionary());
        // An object that reads and writes its own value (the sub-index count
        // of a record without sub-indices: 0 is its only value).
        auto count = std::make_unique<CObjectNumElements>("count", CObjectNumElements::SUB_INDEX_0_NAME, COUNT_OBJECT,
                                                          OBJECT_CODE_RECORD, ACCESS_READ_WRITE);
        count->InitEntry(2);
        m_count = count.get();
        ASSERT_EQ(m_stack->GetObjectDictionary().Insert(std::move(count)), 0);
    }
    void TearDown() override
    {
        m_bench.reset();
        m_stack.reset();
    }

    void Init()
    {
        ASSERT_EQ(CanCoreInit(), 0);
        ASSERT_EQ(GetNodeState(), NodePreOperational);
    }
    // An SDO request to the node, then one background step; the response
    // the stack keeps for the mailbox.
    Bytes Sdo(std::vector<std::uint8_t> request)
    {
        m_stack->m_response_ready = 0;
        request.resize(8, 0);
        m_bench->Run(static_cast<std::uint16_t>(0x600 + CCanCoreTestBench::NODE), request);
        m_stack->SdoBackgroundStep();
        EXPECT_EQ(m_stack->m_response_ready, 1);
        Bytes response{};
        std::copy(m_stack->m_last_sdo_response.begin(), m_stack->m_last_sdo_response.end(), response.begin());
        return response;
    }
    static std::uint32_t AbortCode(const Bytes& response)
    {
        return response[0] == 0x80 ? static_cast<std::uint32_t>(response[4] | response[5] << 8 | response[6] << 16 |
                                                                 response[7] << 24)
                                   : 0;
    }

    CHwInterface m_hw;
    std::uint32_t m_cycle_time = 32;
    std::uint32_t m_cycle_time_counter = 0;
    std::unique_ptr<Safety::CSafetySystem> m_safety;
    std::unique_ptr<CCanOpenStack> m_stack;
    std::unique_ptr<CCanCoreTestBench> m_bench;
    CObjectNumElements* m_count = nullptr;
};

TEST_F(CanOpenStackGlueTest, CoreStartsUnknownAndInitialisesThroughTheStack)
{
    // Before initialisation the core's own objects hold their initial values.
    EXPECT_EQ(GetNodeState(), NodeUnknown);
    EXPECT_EQ(m_bench->Number(0x1005), 0x80U);
    EXPECT_EQ(m_bench->Number(0x1200, 1), 0x600U);
    Init();
    EXPECT_EQ(m_stack->m_boot_up_pending, 1);
    EXPECT_EQ(m_stack->m_boot_up_cob.cob_id, 0x700 + CCanCoreTestBench::NODE);
    EXPECT_EQ(m_bench->Number(0x1200, 1), 0x600U + CCanCoreTestBench::NODE);
}

TEST_F(CanOpenStackGlueTest, UploadsAndDownloadsCompleteInTheBackgroundStep)
{
    Init();
    // A dictionary object read and written through the object, then an
    // object of the core's own table (through the SDO sequencer).
    EXPECT_EQ(Sdo({0x40, 0x00, 0x21, 0x00}), (Bytes{0x4F, 0x00, 0x21, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Sdo({0x2F, 0x00, 0x21, 0x00, 0x00}), (Bytes{0x60, 0x00, 0x21, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(AbortCode(Sdo({0x2F, 0x00, 0x21, 0x00, 0x07})), 0x06090031U);
    EXPECT_EQ(m_count->GetCount(), 0);
    EXPECT_EQ(Sdo({0x40, 0x05, 0x10, 0x00}), (Bytes{0x43, 0x05, 0x10, 0x00, 0x80, 0x00, 0x00, 0x00}));
    // A refused write aborts with the request's index and keeps the old value.
    EXPECT_EQ(AbortCode(Sdo({0x23, 0x05, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00})), 0x06090032U);
    EXPECT_EQ(m_bench->Number(0x1005), 0x80U);
    EXPECT_EQ(m_stack->m_sdo_count, 5U);
    EXPECT_EQ(m_stack->m_sdo_abort_count, 2U);
    EXPECT_EQ(m_stack->m_sdo_working.target_position, CCanOpenStack::SDO_TARGET_IDLE);
}

TEST_F(CanOpenStackGlueTest, PlainObjectsAreServedFromTheCoresStorage)
{
    Init();
    CCommandList list;
    m_stack->RegisterCommands(list);
    CCommand* sdo_value = list.GetCommandInstance(CCanOpenStack::ID_SDO_VALUE, 1);
    ASSERT_NE(sdo_value, nullptr);
    auto read_sdo_value = [&](std::uint16_t index) {
        m_stack->m_sdo_index = index;
        m_stack->m_sdo_sub_index = 0;
        CCommandRequest request;
        request.operation = CmdOperation::Read;
        const EStatus status = sdo_value->Execute(request);
        EXPECT_EQ(m_stack->GetBackgroundKind(), CCanOpenStack::BACKGROUND_NONE);
        return status == STATUS_SUCCESS ? std::string(request.GetText()) : "status " + std::to_string(status);
    };

    // Objects whose values live only in the core's entries (no keyword, no
    // getter): answered from there, nothing left for the background task,
    // whose step then has nothing to do.
    EXPECT_EQ(read_sdo_value(CCanCoreTestBench::U32_OBJECT), "287454020");
    EXPECT_EQ(read_sdo_value(CCanCoreTestBench::U8_OBJECT), "7");
    EXPECT_EQ(Sdo({0x40, 0x04, 0x20, 0x00}), (Bytes{0x43, 0x04, 0x20, 0x00, 0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(Sdo({0x40, 0x00, 0x20, 0x00}), (Bytes{0x4F, 0x00, 0x20, 0x00, 0x07, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Sdo({0x23, 0x04, 0x20, 0x00, 0xD4, 0xC3, 0xB2, 0xA1}),
              (Bytes{0x60, 0x04, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Sdo({0x2F, 0x00, 0x20, 0x00, 0xFE}), (Bytes{0x60, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Sdo({0x40, 0x04, 0x20, 0x00}), (Bytes{0x43, 0x04, 0x20, 0x00, 0xD4, 0xC3, 0xB2, 0xA1}));
    EXPECT_EQ(Sdo({0x40, 0x00, 0x20, 0x00}), (Bytes{0x4F, 0x00, 0x20, 0x00, 0xFE, 0x00, 0x00, 0x00}));
    EXPECT_EQ(read_sdo_value(CCanCoreTestBench::U32_OBJECT), "2712847316");
    EXPECT_EQ(read_sdo_value(CCanCoreTestBench::U8_OBJECT), "254");
    // The core's checks still hold: a read-only object, a wrong length.
    EXPECT_EQ(AbortCode(Sdo({0x23, 0x05, 0x20, 0x00, 0x01, 0x00, 0x00, 0x00})), 0x06010002U);
    EXPECT_EQ(AbortCode(Sdo({0x23, 0x00, 0x20, 0x00, 0x01, 0x00, 0x00, 0x00})), 0x06070010U);
    EXPECT_EQ(m_bench->Number(CCanCoreTestBench::U8_OBJECT), 0xFEU);
    EXPECT_EQ(m_stack->m_sdo_abort_count, 2U);
}

TEST_F(CanOpenStackGlueTest, CanTransportLogsEachSdoRequestAndItsResponse)
{
    for (const std::uint32_t transport : {CCanOpenStack::COMM_TYPE_CAN, CCanOpenStack::COMM_TYPE_ETHERCAT}) {
        SCOPED_TRACE(transport);
        m_stack->m_comm_type = transport;
        m_stack->GetSdoLog().SetEnabled(false);
        m_stack->GetSdoLog().SetEnabled(true);
        Init();
        m_bench->Run(static_cast<std::uint16_t>(0x600 + CCanCoreTestBench::NODE), {0x40, 0x00, 0x21, 0x00, 0, 0, 0, 0});
        m_stack->SdoBackgroundStep();
        const CSdoLog& log = m_stack->GetSdoLog();
        if (transport == CCanOpenStack::COMM_TYPE_CAN) {
            ASSERT_EQ(log.GetWritePosition(), 1U);
            const CSdoLog::Entry& entry = log.GetEntry(0);
            ASSERT_EQ(entry.request_length, 8U);
            EXPECT_EQ(entry.request[0], 0x40);
            EXPECT_EQ(entry.request[2], 0x21);
            ASSERT_EQ(entry.response_length, 8U);
            EXPECT_EQ(entry.response[0], 0x4F);
            EXPECT_EQ(entry.response[2], 0x21);
        } else {
            EXPECT_EQ(log.GetWritePosition(), 0U);
        }
    }
}

TEST_F(CanOpenStackGlueTest, DeferredWriteRunsAsOneKeywordJob)
{
    Init();
    CCommandHandler handler;
    m_stack->SetCommandHandler(handler);
    m_count->m_deferred = true;

    // An earlier job runs first; the write's own job runs once.
    CanOpenStackGlueTest_Counter earlier;
    CCommandJob job;
    job.command = &earlier;
    ASSERT_TRUE(handler.PostJob(job));
    EXPECT_EQ(Sdo({0x2F, 0x00, 0x21, 0x00, 0x00}), (Bytes{0x60, 0x00, 0x21, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(earlier.m_count, 1);
    EXPECT_EQ(handler.PendingJobs(), 0U);

    // With the job queue full the write is refused at once: status 1, the
    // log line, the old value back.
    ScopedLogCapture log;
    CCommandJob filler;
    filler.kind = CCommandJob::KIND_READ;
    while (handler.PostJob(filler)) {
    }
    EXPECT_EQ(AbortCode(Sdo({0x2F, 0x00, 0x21, 0x00, 0x00})), SdoAbortCodeFromResult(SdoResultFromStatus(1)));
    const std::vector<std::string> lines = log.Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find(CCanOpenStack::LOG_PEND_FAILURE) != std::string::npos;
                            }),
              1);
    EXPECT_EQ(handler.PendingJobs(), CCommandHandler::QUEUE_DEPTH);
}

TEST_F(CanOpenStackGlueTest, LocalSdoAccessStartsOrRefuses)
{
    Init();
    // Four mapped entries in 0x1A00.
    const std::uint8_t four = 4;
    ASSERT_EQ(CanCoreWriteValue(0x1A00, 0, &four, 1, true), 0);
    struct SCase
    {
        std::uint16_t index;
        std::uint8_t sub_index;
        std::uint8_t result;
    };
    for (const SCase c : {SCase{0x2028, 0, 61}, SCase{0x1A00, 9, 23}, SCase{0x1A00, 4, 0}, SCase{0x1234, 0, 22},
                          SCase{0x2345, 0, 55}, SCase{0x1005, 0, 99}, SCase{0x1003, 11, 99}, SCase{0x2004, 0, 0}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(m_stack->StartLocalSdoAccess(c.index, c.sub_index), c.result);
    }
    // A queued local read of the core's own 0x1005 waits for the task, which
    // sends nothing for it.
    ASSERT_EQ(m_stack->StartLocalSdoAccess(0x1005, 0), 99);
    EXPECT_EQ(m_stack->m_sdo_pending.target_position, 12U);
    EXPECT_EQ(m_stack->m_sdo_pending.core_object, 1U);
    EXPECT_EQ(m_stack->m_sdo_pending.local, 1);
    m_stack->SdoBackgroundStep();
    EXPECT_EQ(m_stack->m_sdo_working.local, 0);
    EXPECT_EQ(m_stack->m_response_ready, 0);
}

// The SDO server finds the core's own objects in the stack's static-entry
// position table: the hand-over carries the object's number plus the
// sub-index, and the background task answers from the core's storage. An
// index below 0x2000 that neither the dictionary nor the table holds aborts.
TEST_F(CanOpenStackGlueTest, SdoServerHandsTheCoresOwnObjectsOverAtTheStacksPositions)
{
    Init();
    constexpr std::uint8_t node = CCanCoreTestBench::NODE;
    struct SCase
    {
        std::vector<std::uint8_t> request;
        std::uint32_t target;
        Bytes response;
    };
    const SCase cases[] = {
        {{0x40, 0x01, 0x10, 0x00}, 0, {0x4F, 0x01, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {{0x40, 0x03, 0x10, 0x00}, 1, {0x4F, 0x03, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {{0x40, 0x14, 0x10, 0x00}, 17, {0x43, 0x14, 0x10, 0x00, 0x80 + node, 0x00, 0x00, 0x00}},
        {{0x40, 0x16, 0x10, 0x01}, 19, {0x43, 0x16, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00}},
        {{0x2B, 0x17, 0x10, 0x00, 0xE8, 0x03}, 20, {0x60, 0x17, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {{0x40, 0x00, 0x12, 0x02}, 23, {0x43, 0x00, 0x12, 0x02, 0x80 + node, 0x05, 0x00, 0x00}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << (c.request[1] | c.request[2] << 8) << " sub "
                                          << int{c.request[3]});
        std::vector<std::uint8_t> request = c.request;
        request.resize(8, 0);
        m_stack->m_response_ready = 0;
        m_bench->Run(0x600 + node, request);
        EXPECT_EQ(m_stack->GetBackgroundKind(), CCanOpenStack::BACKGROUND_SDO_ACCESS);
        EXPECT_EQ(m_stack->m_sdo_pending.target_position, c.target);
        EXPECT_EQ(m_stack->m_sdo_pending.core_object, 1U);
        m_stack->SdoBackgroundStep();
        ASSERT_EQ(m_stack->m_response_ready, 1);
        Bytes response{};
        std::copy(m_stack->m_last_sdo_response.begin(), m_stack->m_last_sdo_response.end(), response.begin());
        EXPECT_EQ(response, c.response);
    }
    EXPECT_EQ(m_bench->Number(0x1017), 1000U);
    EXPECT_EQ(AbortCode(Sdo({0x40, 0x02, 0x10, 0x00})), 0x06020000U);
}

TEST_F(CanOpenStackGlueTest, OperationalArmsSyncSupervisionOnlyWithMonitorSync)
{
    Init();
    for (const std::uint8_t monitor : {1, 0}) {
        SCOPED_TRACE(monitor);
        m_stack->m_monitor_sync = monitor;
        m_stack->m_check_sync = 1 - monitor;
        m_stack->m_internal_missed_event_counter = 3;
        m_stack->m_sync_error_1 = 1;
        m_stack->m_sync_error_2 = 1;
        m_bench->Run(0, {0x01, 0});
        EXPECT_EQ(m_stack->GetBackgroundKind(), CCanOpenStack::BACKGROUND_NMT_STATE);
        m_stack->SdoBackgroundStep();
        EXPECT_EQ(GetNodeState(), NodeOperational);
        EXPECT_EQ(m_stack->m_check_sync, monitor);
        EXPECT_EQ(m_stack->m_internal_missed_event_counter, monitor != 0 ? 0 : 3);
        EXPECT_EQ(m_stack->m_sync_error_1, monitor != 0 ? 0 : 1);
        EXPECT_EQ(m_stack->m_sync_error_2, monitor != 0 ? 0 : 1);
        m_bench->Run(0, {0x80, 0});
        m_stack->SdoBackgroundStep();
        EXPECT_EQ(GetNodeState(), NodePreOperational);
        EXPECT_EQ(m_stack->m_check_sync, 0);
    }
}

TEST_F(CanOpenStackGlueTest, EmergencyGoesToTheMailboxOnlyWhileEnabled)
{
    Init();
    for (const std::uint8_t enabled : {1, 0}) {
        SCOPED_TRACE(enabled);
        m_stack->m_enable_emergency = enabled;
        m_stack->m_emergency_pending = 0;
        const std::uint32_t before = m_stack->m_emergency_count;
        m_stack->SendEmergency(0x2310, 0x42);
        EXPECT_EQ(m_stack->GetLastEmergencyCode(), 0x2310);
        EXPECT_EQ(m_stack->m_emergency_pending, enabled);
        EXPECT_EQ(m_stack->m_emergency_count, before + enabled);
        if (enabled != 0) {
            EXPECT_EQ(m_stack->m_last_emergency[0], 0x10);
            EXPECT_EQ(m_stack->m_last_emergency[1], 0x23);
            EXPECT_EQ(m_stack->m_last_emergency[3], 0x42);
        }
    }
    const std::uint8_t error_register = 0x81;
    EXPECT_EQ(SetErrorRegister(&error_register), 0);
    EXPECT_EQ(m_bench->Number(0x1001), 0x81U);
}

// An RPDO of the wrong length raises its emergency through the stack: the
// frame goes to the mailbox, the stack records the code and the drive
// profile takes it as every axis's error code. A short frame is dropped, a
// long one still used.
TEST_F(CanOpenStackGlueTest, RpdoOfTheWrongLengthRaisesItsEmergencyThroughTheStack)
{
    const std::uint8_t axes = 2;
    ASSERT_EQ(m_hw.GetSystemInfo().GetControlFactoryParams().FindItem("AxisCount")->SetFromRecord(ParamType::U8, 1,
                                                                                                   &axes),
              STATUS_SUCCESS);
    auto drive = std::make_unique<CDriveProfile>(m_hw.GetSystemInfo(), nullptr, m_cycle_time, m_cycle_time_counter);
    CDriveProfile& profile = *drive;
    m_stack->ReplaceDeviceProfile(std::move(drive));
    ASSERT_EQ(profile.GetAxisCount(), 2U);
    Init();
    m_bench->Run(0, {0x01, 0});
    m_stack->SdoBackgroundStep();
    ASSERT_EQ(GetNodeState(), NodeOperational);

    // RPDO 1 maps 16 and 32 bits: six bytes.
    struct SCase
    {
        std::vector<std::uint8_t> data;
        std::uint16_t code;
        std::uint16_t u16;
    };
    const SCase cases[] = {
        {{0x34, 0x12, 1, 2, 3}, 0x8210, 0},
        {{0x78, 0x56, 1, 2, 3, 4, 5}, 0x8220, 0x5678},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.code);
        m_stack->m_emergency_pending = 0;
        const std::uint32_t before = m_stack->m_emergency_count;
        m_bench->Run(0x200 + CCanCoreTestBench::NODE, c.data);
        EXPECT_EQ(m_stack->m_emergency_count, before + 1);
        EXPECT_EQ(m_stack->m_emergency_pending, 1);
        EXPECT_EQ(m_stack->m_last_emergency[0] | m_stack->m_last_emergency[1] << 8, c.code);
        EXPECT_EQ(m_stack->GetLastEmergencyCode(), c.code);
        for (std::uint16_t axis = 1; axis <= axes; ++axis) {
            EXPECT_EQ(profile.GetAxis(CId(axis)).m_error_code, c.code) << "axis " << axis;
        }
        EXPECT_EQ(m_bench->Number(CCanCoreTestBench::RX_U16_OBJECT), c.u16);
    }
}

// On the CAN transport every frame of a kind the stack knows goes to the
// hardware interface's CAN frame store, under its COB-ID with its length.
TEST_F(CanOpenStackGlueTest, CanTransportStoresEachTransmittedFrameByIdentifier)
{
    m_stack->m_comm_type = CCanOpenStack::COMM_TYPE_CAN;
    Init();
    const std::uint16_t status_word = 0xABCD;
    ASSERT_EQ(CanCoreWriteValue(CCanCoreTestBench::TX_U16_OBJECT, 0, &status_word, 2, true), 0);
    constexpr std::uint16_t node = CCanCoreTestBench::NODE;
    // An SDO upload, a node-guarding request, an emergency, and in
    // Operational a remote request of the first transmit PDO.
    m_bench->Run(0x600 + node, {0x40, 0x05, 0x10, 0x00, 0, 0, 0, 0});
    m_stack->SdoBackgroundStep();
    m_bench->Run(0x700 + node, {}, true);
    m_stack->SendEmergency(0x2310, 0x42);
    m_bench->Run(0, {0x01, 0});
    m_stack->SdoBackgroundStep();
    ASSERT_EQ(GetNodeState(), NodeOperational);
    m_bench->Run(0x180 + node, {}, true);

    struct Row
    {
        std::uint16_t cob_id;
        std::uint8_t length;
        Bytes data;
    };
    const Row rows[] = {
        {0x580 + node, 8, {0x43, 0x05, 0x10, 0x00, 0x80, 0x00, 0x00, 0x00}},
        {0x700 + node, 1, {0x7F}},
        {0x080 + node, 8, {0x10, 0x23, 0x01, 0x42, 0x00, 0x00, 0x00, 0x00}},
        {0x180 + node, 6, {0xCD, 0xAB, 0x00, 0x00, 0x00, 0x00}},
    };
    const auto& stored = m_hw.GetCanFrames();
    EXPECT_EQ(stored.size(), std::size(rows));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cob_id);
        const auto found = stored.find(row.cob_id);
        ASSERT_NE(found, stored.end());
        EXPECT_EQ(found->second.valid, 1);
        EXPECT_EQ(found->second.length, row.length);
        EXPECT_EQ(found->second.data, row.data);
    }
    EXPECT_EQ(m_hw.GetLastCanFrame().identifier, 0x180 + node);
    EXPECT_EQ(m_stack->m_sdo_count, 1U);
    EXPECT_EQ(m_stack->m_guarding_count, 1U);
    EXPECT_EQ(m_stack->m_emergency_count, 1U);
    EXPECT_EQ(m_stack->m_tx_pdo_count, 1U);
}

// On EtherCAT the frames leave through the mailbox, never the CAN store.
TEST_F(CanOpenStackGlueTest, EtherCatTransportStoresNoCanFrame)
{
    Init();
    EXPECT_EQ(Sdo({0x40, 0x05, 0x10, 0x00}), (Bytes{0x43, 0x05, 0x10, 0x00, 0x80, 0x00, 0x00, 0x00}));
    m_stack->SendEmergency(0x2310, 0x42);
    EXPECT_EQ(m_stack->m_emergency_pending, 1);
    EXPECT_TRUE(m_hw.GetCanFrames().empty());
    EXPECT_EQ(m_hw.GetLastCanFrame().valid, 0);
}

}  // namespace CanOpen
