#include "CDriveObjects.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "AssertException.h"
#include "CCommand.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CConnector.h"
#include "CEmptyCommand.h"
#include "CGetCommandData.h"
#include "CModularDeviceProfile.h"
#include "CObjectDictionaryHelper.h"
#include "CScaling.h"
#include "CSetCommandData.h"
#include "CSmartFeedbackAdapter.h"
#include "CSystemInfo.h"
#include "CControlFactoryParams.h"

namespace CanOpen {

namespace {

using DriveObjectsHelper = CObjectDictionaryHelper;

constexpr std::uint8_t kDriveObjects_Milli = 2;
constexpr std::uint16_t kDriveObjects_MaxRows = 255;
constexpr std::uint8_t kDriveObjects_MaxChannels = 2;
constexpr std::uint16_t kDriveObjects_Feedbacks = 5;
constexpr std::uint16_t kDriveObjects_BlockModels = 8;

// One keyword-bound sub-index of a group.
struct DriveObjectsRow
{
    std::uint8_t sub_index;
    const char* name;
    char type;  // 'b' bool, 'B' u8, 'w' u16, 'h' i16, 'L' u32, 'l' i32
    std::uint8_t access;
    std::uint8_t pdo;
    bool milli;
    std::uint16_t id;
};

constexpr std::uint8_t kRW = ACCESS_READ_WRITE;
constexpr std::uint8_t kRO = ACCESS_READ_ONLY;
constexpr std::uint8_t kWO = ACCESS_WRITE_ONLY;
constexpr std::uint8_t kNo = PDO_MAPPING_NONE;
constexpr std::uint8_t kTx = PDO_MAPPING_TX;

// Sub-indices 2 to 18 and 23 to 31 of the first feedback group (1 and 19
// to 22 are made apart).
constexpr DriveObjectsRow kDriveObjects_FeedbackRows[] = {
    {2, "FB#.ENCLINES", 'L', kRW, kNo, false, 365},
    {3, "FB#.POLES", 'w', kRW, kNo, false, 366},
    {4, "FB#.RESKTR", 'w', kRW, kNo, true, 369},
    {5, "FB#.RESREFPHASE", 'l', kRW, kNo, true, 370},
    {6, "FB#.BITS", 'w', kRW, kNo, false, 399},
    {7, "FB#.CALTHRESHRES", 'w', kRW, kNo, false, 373},
    {8, "FB#.CALTHRESHSINCOS", 'w', kRW, kNo, false, 374},
    {9, "FB#.LASTIDENTIFIED", 'h', kRW, kNo, false, 359},
    {10, "FB#.LINEPITCH", 'L', kRW, kNo, true, 398},
    {11, "FB#.MECHTYPE", 'b', kRW, kNo, false, 397},
    {12, "FB#.MULTITURNBITS", 'B', kRW, kNo, false, 396},
    {13, "FB#.SINGLETURNBITS", 'B', kRW, kNo, false, 395},
    {14, "FB#.STOREMULTITURN.BITS", 'B', kRW, kNo, false, 414},
    {15, "FB#.STOREMULTITURN.ENABLE", 'b', kRW, kNo, false, 413},
    {16, "FB#.TRACKINGCAL", 'b', kRW, kNo, false, 371},
    {17, "FB#.INITSIGNED", 'b', kRW, kNo, false, 415},
    {18, "FB#.SSITYPE", 'B', kRW, kNo, false, 416},
};
constexpr DriveObjectsRow kDriveObjects_MonitorRows[] = {
    {19, "FB#.MONITOR1.SOURCE", 'B', kRW, kNo, false, 408},
    {20, "FB#.MONITOR2.SOURCE", 'B', kRW, kNo, false, 409},
    {21, "FB#.MONITOR1.DATA", 'l', kRO, kTx, true, 410},
    {22, "FB#.MONITOR2.DATA", 'l', kRO, kTx, true, 411},
};
constexpr DriveObjectsRow kDriveObjects_FeedbackTailRows[] = {
    {23, "FB#.FBUSDIR", 'B', kRW, kNo, false, 424},
    {24, "FB#.TEMPC", 'l', kRO, kNo, true, 425},
    {25, "FB#.TEMPCEN", 'b', kRW, kNo, false, 426},
    {26, "FB#.HALLSTATE", 'B', kRO, kNo, false, 361},
    {27, "FB#.HALLMAP.U", 'B', kRW, kNo, false, 362},
    {28, "FB#.HALLMAP.V", 'B', kRW, kNo, false, 363},
    {29, "FB#.HALLMAP.W", 'B', kRW, kNo, false, 364},
    {30, "FB#.SETMULTITURNS", 'l', kWO, kNo, false, 428},
    {31, "FB#.HWTEMPFAULTTHRESH", 'w', kRW, kNo, false, 429},
};
constexpr DriveObjectsRow kDriveObjects_FeedbackFaultRows[] = {
    {1, "FB#.FAULT1", 'L', kRO, kNo, false, 382}, {2, "FB#.FAULT2", 'L', kRO, kNo, false, 383},
    {3, "FB#.FAULT3", 'L', kRO, kNo, false, 384}, {4, "FB#.FAULT4", 'L', kRO, kNo, false, 385},
    {5, "FB#.FAULT5", 'L', kRO, kNo, false, 386},
};
constexpr DriveObjectsRow kDriveObjects_ActionRows[] = {
    {0, "ACTION#.ACTIVE", 'B', kRW, kNo, false, 259},
    {1, "ACTION#.CONDITION", 'B', kRW, kNo, false, 260},
    {2, "ACTION#.CONDITIONVALUE", 'l', kRW, kNo, true, 261},
    {3, "ACTION#.RUNCOUNT", 'L', kRO, kNo, false, 262},
    {4, "ACTION#.SOURCE", 'B', kRW, kNo, false, 263},
    {5, "ACTION#.SOURCEID", 'B', kRW, kNo, false, 264},
    {6, "ACTION#.SOURCEPARAM", 'l', kRW, kNo, true, 265},
    {7, "ACTION#.TASK", 'B', kRW, kNo, false, 267},
    {8, "ACTION#.TASKID", 'B', kRW, kNo, false, 268},
    {9, "ACTION#.TASKPARAM", 'l', kRW, kNo, true, 269},
};
constexpr std::uint16_t kDriveObjects_ActionKeyId = 263;
constexpr DriveObjectsRow kDriveObjects_CaptureRows[] = {
    {1, "CAP#.EDGE", 'B', kRW, kNo, false, 39},     {2, "CAP#.PREEDGE", 'B', kRW, kNo, false, 41},
    {3, "CAP#.PREMODE", 'B', kRW, kNo, false, 42},  {4, "CAP#.PRESELECT", 'B', kRW, kNo, false, 43},
    {5, "CAP#.REARM", 'B', kRW, kNo, false, 44},    {6, "CAP#.SOURCE", 'B', kRW, kNo, false, 45},
    {7, "CAP#.TRIGGER", 'B', kRW, kNo, false, 48},
};
constexpr DriveObjectsRow kDriveObjects_CompareRows[] = {
    {1, "CMP#.ADVANCET", 'L', kRW, kNo, false, 49},
    {2, "CMP#.MODEN", 'b', kRW, kNo, false, 52},
    {3, "CMP#.SOURCE", 'B', kRW, kNo, false, 56},
};
constexpr DriveObjectsRow kDriveObjects_EncoderOutputRows[] = {
    {1, "EEO#.DIR", 'B', kRW, kNo, false, 69},        {2, "EEO#.LINES", 'L', kRW, kNo, false, 70},
    {3, "EEO#.MODE", 'B', kRW, kNo, false, 67},       {4, "EEO#.PULSEWIDTH", 'L', kRW, kNo, true, 71},
    {5, "EEO#.SOURCE", 'B', kRW, kNo, false, 66},     {6, "EEO#.ZMODE", 'B', kRW, kNo, false, 68},
    {7, "EEO#.ZOFFSET", 'L', kRW, kNo, false, 72},    {8, "EEO#.PIN", 'L', kRW, kNo, false, 75},
    {9, "EEO#.POUT", 'L', kRW, kNo, false, 76},       {10, "EEO#.STATUS", 'B', kRO, kNo, false, 77},
    {11, "EEO#.FAULTAXIS", 'B', kRW, kNo, false, 78},
};
constexpr DriveObjectsRow kDriveObjects_BlockModelRows[] = {
    {0, "TF.MODEL#.ACTIVE", 'b', kRO, kNo, false, 684},
    {1, "TF.MODEL#.NAME", 's', kRO, kNo, false, 683},
    {2, "TF.MODEL#.VERSION", 's', kRO, kNo, false, 682},
    {3, "TF.MODEL#.STATE", 'B', kRW, kNo, false, 680},
};
constexpr std::uint32_t kDriveObjects_ModelTextLength = 256;

// The object of `row` at (index, sub-index) bound to `command`, named with
// `instance`.
void DriveObjects_Bind(CObjectDictionary& dictionary, const DriveObjectsRow& row, std::uint16_t index,
                       std::uint8_t sub_index, CCommand& command, std::uint16_t instance)
{
    const std::uint8_t milli = row.milli ? kDriveObjects_Milli : 0;
    const auto add = [&](auto tag) {
        using T = decltype(tag);
        DriveObjectsHelper::AddCommandObject<T>(dictionary, row.name, index, sub_index, row.access, row.pdo, command,
                                                instance, milli, false, false);
    };
    switch (row.type) {
    case 'b': add(bool{}); break;
    case 'B': add(std::uint8_t{}); break;
    case 'w': add(std::uint16_t{}); break;
    case 'h': add(std::int16_t{}); break;
    case 'L': add(std::uint32_t{}); break;
    case 's':
        DriveObjectsHelper::AddStringCommandObject(dictionary, row.name, index, sub_index, row.access, command,
                                                   kDriveObjects_ModelTextLength, instance);
        break;
    default: add(std::int32_t{}); break;
    }
}

// A read-write placeholder of T (limits `low` to `high`, write-state 6).
template <typename T>
void DriveObjects_Placeholder(CObjectDictionary& dictionary, const std::string& name, std::uint16_t index,
                              std::uint8_t sub_index, std::uint16_t instance, T low = std::numeric_limits<T>::lowest(),
                              T high = std::numeric_limits<T>::max())
{
    DriveObjectsHelper::AddDataObject<T>(dictionary, name, index, sub_index, ACCESS_READ_WRITE, PDO_MAPPING_NONE,
                                         instance, CATEGORY_OPTIONAL, false, false, CObject::DEFAULT_WRITE_STATE, 0,
                                         std::make_shared<CGetCmdSubIndexDoesNotExist>(),
                                         std::make_shared<CSetCmdSubIndexDoesNotExist>(),
                                         std::make_shared<CCommandLimitsMinMax<T>>(low, high));
}

// A read-only placeholder of T.
template <typename T>
void DriveObjects_ReadOnlyPlaceholder(CObjectDictionary& dictionary, const std::string& name, std::uint16_t index,
                                      std::uint8_t sub_index, std::uint8_t pdo, std::uint16_t instance)
{
    DriveObjectsHelper::AddReadOnlyDataObject<T>(dictionary, name, index, sub_index, ACCESS_READ_ONLY, pdo, instance,
                                                 CATEGORY_OPTIONAL, false, false, 0,
                                                 std::make_shared<CGetCmdSubIndexDoesNotExist>());
}

// Gives every object of the index from `first` to `last` the module ident.
void DriveObjects_SetModule(CObjectDictionary& dictionary, std::uint16_t index, std::uint8_t first,
                            std::uint8_t last, std::uint32_t ident)
{
    for (unsigned sub_index = first; sub_index <= last; ++sub_index) {
        DriveObjectsHelper::SetEnumInfo(dictionary, index, static_cast<std::uint8_t>(sub_index),
                                        {EnumValueText(ident, "")});
    }
}

// A row or user-integer number as a sub-index: above 255 is the identifier
// assertion.
std::uint8_t DriveObjects_SubIndex(std::uint16_t number)
{
    return CId(static_cast<std::uint16_t>(number > kDriveObjects_MaxRows ? 256 : number)).ToUint8();
}

}  // namespace

CDriveObjects::CDriveObjects(CSystemInfo& system_info, CDigitalIoManager* digital_io) : m_system_info(system_info)
{
    if (digital_io != nullptr) {
        m_common.emplace(system_info, *digital_io);
    }
}

std::uint32_t CDriveObjects::ModuleIdent(std::uint8_t connector)
{
    switch (connector) {
    case 22: return CModularDeviceProfile::MODULE_X22;
    case 23: return CModularDeviceProfile::MODULE_X23;
    case 2:
    case 5: return CModularDeviceProfile::MODULE_X2_X5;
    default: return 0;
    }
}

CCommand& CDriveObjects::Keyword(std::uint16_t id, std::uint16_t instance) const
{
    const CCommandList* list = m_command_handler != nullptr ? m_command_handler : m_list;
    VRX_ASSERT_AT(list != nullptr, CCommand::ASSERT_PATH, CCommand::INSTANCE_ASSERT_LINE);
    const std::vector<CCommand*>& places = list->InstancesOf(id);
    CCommand* command = instance != 0 && instance <= places.size() ? places[instance - 1] : nullptr;
    VRX_ASSERT_AT(command != nullptr && dynamic_cast<CEmptyCommand*>(command) == nullptr, CCommand::ASSERT_PATH,
                  CCommand::INSTANCE_ASSERT_LINE);
    return *command;
}

CCommand* CDriveObjects::AvailableKeyword(std::uint16_t id, std::uint16_t instance) const
{
    const CCommandList* list = m_command_handler != nullptr ? m_command_handler : m_list;
    if (list == nullptr) {
        return nullptr;
    }
    const std::vector<CCommand*>& places = list->InstancesOf(id);
    CCommand* command = instance != 0 && instance <= places.size() ? places[instance - 1] : nullptr;
    if (command == nullptr || dynamic_cast<CEmptyCommand*>(command) != nullptr || !command->IsAvailable()) {
        return nullptr;
    }
    return command;
}

void CDriveObjects::CreateObjects(CObjectDictionary& dictionary, CCommandList& list)
{
    m_list = &list;
    if (m_common.has_value()) {
        m_common->CreateObjects(dictionary, list);
    }
    CreateDriveStatusObjects(dictionary);
    CreateFeedbackObjects(dictionary);
    CreateGantryObjects(dictionary);
    CreateActionTableObjects(dictionary);
    CreateUserIntegerObjects(dictionary);
    CreateCaptureObjects(dictionary);
    CreateCompareObjects(dictionary);
    CreateEncoderOutputObjects(dictionary);
    CreatePllModeObjects(dictionary);
    CreateBrakeObjects(dictionary);
    CreateConnectorObjects(dictionary);
    CreateBlockModelObjects(dictionary);
}

void CDriveObjects::CreateDriveStatusObjects(CObjectDictionary& dictionary)
{
    DriveObjectsHelper::AddNumElementsObject(dictionary, "Drive status", INDEX_DRIVE_STATUS, OBJECT_CODE_RECORD, 1);
    DriveObjectsHelper::AddReadOnlyDataObject<std::uint32_t>(
        dictionary, "Drive status 1", INDEX_DRIVE_STATUS, 1, ACCESS_READ_ONLY, PDO_MAPPING_TX, 1, CATEGORY_OPTIONAL,
        false, false, 0,
        std::make_shared<CGetCmdDataReturnType<CDriveObjects, unsigned int>>(
            this, [](CDriveObjects* objects) { return objects->m_drive_status; }));
}

void CDriveObjects::CreateFeedbackObjects(CObjectDictionary& dictionary)
{
    const std::size_t adapters = m_system_info.GetAdapterCount();
    for (const SFeedbackConfig& feedback : m_system_info.GetControlFactoryParams().Feedback().GetRecords()) {
        const std::uint16_t d = feedback.Id.Get();
        const auto index = static_cast<std::uint16_t>(INDEX_FEEDBACK + d - 1);
        const auto faults = static_cast<std::uint16_t>(INDEX_FEEDBACK_FAULTS + d - 1);
        const std::uint32_t ident = ModuleIdent(feedback.ConnectorId);

        DriveObjectsHelper::AddNumElementsObject(dictionary, "FB#.*", index, OBJECT_CODE_RECORD, d);
        CCommand& select = Keyword(360, d);
        DriveObjectsHelper::AddReadWriteDataObject<std::int16_t>(
            dictionary, "FB#.SELECT", index, 1, PDO_MAPPING_NONE, d, CATEGORY_OPTIONAL, false, false,
            std::make_shared<CGetCmdDataLecacy<short>>(&select), std::make_shared<CSetCmdDataLecacy<short>>(&select),
            std::make_shared<CSetCmdDataLecacy<short>>(&select),
            std::make_shared<CCommandLimitsMinMax<std::int16_t>>(-32768, 32767));
        for (const DriveObjectsRow& row : kDriveObjects_FeedbackRows) {
            DriveObjects_Bind(dictionary, row, index, row.sub_index, Keyword(row.id, d), d);
        }
        const bool monitors = static_cast<std::size_t>(d - 1) < adapters;
        for (const DriveObjectsRow& row : kDriveObjects_MonitorRows) {
            if (monitors) {
                DriveObjects_Bind(dictionary, row, index, row.sub_index, Keyword(row.id, d), d);
            } else if (row.access == kRW) {
                DriveObjects_Placeholder<std::uint8_t>(dictionary, row.name, index, row.sub_index, d, 0, 255);
            } else {
                DriveObjects_ReadOnlyPlaceholder<std::int32_t>(dictionary, row.name, index, row.sub_index, kTx, d);
            }
        }
        for (const DriveObjectsRow& row : kDriveObjects_FeedbackTailRows) {
            DriveObjects_Bind(dictionary, row, index, row.sub_index, Keyword(row.id, d), d);
        }

        DriveObjectsHelper::AddNumElementsObject(dictionary, "Feedback # faults", faults, OBJECT_CODE_RECORD, d);
        for (const DriveObjectsRow& row : kDriveObjects_FeedbackFaultRows) {
            DriveObjects_Bind(dictionary, row, faults, row.sub_index, Keyword(row.id, d), d);
        }
        DriveObjects_SetModule(dictionary, index, 0, 25, ident);
        DriveObjects_SetModule(dictionary, faults, 0, 5, ident);
    }
}

void CDriveObjects::CreateGantryObjects(CObjectDictionary& dictionary)
{
    const std::uint8_t axes = m_system_info.GetAxisCount();
    const std::uint8_t kind = m_system_info.GetControlFactoryParams().GetBoardType();
    if (axes < 2 && kind != CControlFactoryParams::BOARD_TYPE_STANDARD) {
        return;
    }
    DriveObjectsHelper::AddNumElementsObject(dictionary, "GANTRY.*", INDEX_GANTRY, OBJECT_CODE_RECORD, 1);
    if (axes >= 2 && m_axis1_scaling != nullptr) {
        const CScale& scale = m_axis1_scaling->GetPrimaryScaling().GetPositionScale();
        const auto limits = [] {
            return std::make_shared<CCommandLimitsMinMax<std::int32_t>>(std::numeric_limits<std::int32_t>::min(),
                                                                        std::numeric_limits<std::int32_t>::max());
        };
        DriveObjectsHelper::AddScaledCommandObject<std::int32_t>(dictionary, "GANTRY.PL.ERR", INDEX_GANTRY, 1, kRO, kNo,
                                                                 Keyword(339, 1), scale, 1, CATEGORY_OPTIONAL, false,
                                                                 0, limits());
        DriveObjectsHelper::AddScaledCommandObject<std::int32_t>(dictionary, "GANTRY.PL.ERRFTHRESH", INDEX_GANTRY, 2,
                                                                 kRW, kNo, Keyword(340, 1), scale, 1,
                                                                 CATEGORY_OPTIONAL, false, 0, limits());
        DriveObjectsHelper::AddScaledCommandObject<std::int32_t>(dictionary, "GANTRY.PL.ERRWTHRESH", INDEX_GANTRY, 3,
                                                                 kRW, kNo, Keyword(342, 1), scale, 1,
                                                                 CATEGORY_OPTIONAL, false, 0, limits());
        // The two enumerations of the gantry are bytes.
        DriveObjectsHelper::AddCommandObject<std::uint8_t>(dictionary, "GANTRY.HOME.REQUIRED", INDEX_GANTRY, 4, kRW,
                                                           kNo, Keyword(337, 1), 1, 0, false, false);
        DriveObjectsHelper::AddCommandObject<std::uint8_t>(dictionary, "GANTRY.STATE", INDEX_GANTRY, 5, kRO, kNo,
                                                           Keyword(338, 1), 1, 0, false, false);
        DriveObjectsHelper::AddCommandObject<std::uint16_t>(dictionary, "GANTRY.PL.ERRTTHRESH", INDEX_GANTRY, 6, kRW,
                                                            kNo, Keyword(341, 1), 1, kDriveObjects_Milli, false,
                                                            false);
        return;
    }
    DriveObjects_ReadOnlyPlaceholder<std::int32_t>(dictionary, "GANTRY.PL.ERR", INDEX_GANTRY, 1, kNo, 1);
    DriveObjects_Placeholder<std::int32_t>(dictionary, "GANTRY.PL.ERRFTHRESH", INDEX_GANTRY, 2, 1);
    DriveObjects_Placeholder<std::int32_t>(dictionary, "GANTRY.PL.ERRWTHRESH", INDEX_GANTRY, 3, 1);
    DriveObjects_Placeholder<std::uint8_t>(dictionary, "GANTRY.HOME.REQUIRED", INDEX_GANTRY, 4, 1, 0, 1);
    DriveObjects_ReadOnlyPlaceholder<std::uint8_t>(dictionary, "GANTRY.STATE", INDEX_GANTRY, 5, kNo, 1);
    DriveObjects_Placeholder<std::uint16_t>(dictionary, "GANTRY.PL.ERRTTHRESH", INDEX_GANTRY, 6, 1);
}

void CDriveObjects::CreateActionTableObjects(CObjectDictionary& dictionary)
{
    for (const DriveObjectsRow& row : kDriveObjects_ActionRows) {
        DriveObjectsHelper::AddNumElementsObject(dictionary, row.name,
                                                 static_cast<std::uint16_t>(INDEX_ACTION_TABLE + row.sub_index),
                                                 OBJECT_CODE_ARRAY, 1);
    }
    for (std::uint16_t i = 1; AvailableKeyword(kDriveObjects_ActionKeyId, i) != nullptr; ++i) {
        const std::uint8_t sub_index = DriveObjects_SubIndex(i);
        for (const DriveObjectsRow& row : kDriveObjects_ActionRows) {
            DriveObjects_Bind(dictionary, row, static_cast<std::uint16_t>(INDEX_ACTION_TABLE + row.sub_index),
                              sub_index, Keyword(row.id, i), i);
        }
    }
    DriveObjectsHelper::AddCommandObject<std::uint32_t>(dictionary, "ACTION.RUNNING", INDEX_ACTION_RUNNING, 0, kRO,
                                                        kNo, Keyword(272, 1), 1, 0, false, false);
}

void CDriveObjects::CreateUserIntegerObjects(CObjectDictionary& dictionary)
{
    constexpr std::uint16_t id = 291;
    DriveObjectsHelper::AddNumElementsObject(dictionary, "USER.INT*", INDEX_USER_INTEGERS, OBJECT_CODE_ARRAY, 1);
    const CCommandList* list = m_command_handler != nullptr ? m_command_handler : m_list;
    const auto count = static_cast<std::uint16_t>(list->InstancesOf(id).size());
    constexpr DriveObjectsRow row{0, "USER.INT#", 'h', kRW, kNo, false, id};
    for (std::uint16_t i = 1; i <= count; ++i) {
        DriveObjects_Bind(dictionary, row, INDEX_USER_INTEGERS, DriveObjects_SubIndex(i), Keyword(id, i), i);
    }
}

void CDriveObjects::CreateCaptureObjects(CObjectDictionary& dictionary)
{
    const std::uint8_t kind = m_system_info.GetControlFactoryParams().GetBoardType();
    const std::uint8_t count =
        kind == CControlFactoryParams::BOARD_TYPE_CENTRAL_POWER_SUPPLY
            ? 0
            : std::min(m_system_info.GetControlFpgaParams().GetCaptureCount(), kDriveObjects_MaxChannels);
    for (std::uint16_t c = 1; c <= count; ++c) {
        const auto index = static_cast<std::uint16_t>(INDEX_CAPTURE + c - 1);
        DriveObjectsHelper::AddNumElementsObject(dictionary, "CAP#.*", index, OBJECT_CODE_RECORD, c);
        for (const DriveObjectsRow& row : kDriveObjects_CaptureRows) {
            DriveObjects_Bind(dictionary, row, index, row.sub_index, Keyword(row.id, c), c);
        }
    }
}

void CDriveObjects::CreateCompareObjects(CObjectDictionary& dictionary)
{
    const std::uint8_t count = std::min(m_system_info.GetCompareCount(), kDriveObjects_MaxChannels);
    for (std::uint16_t c = 1; c <= count; ++c) {
        const auto index = static_cast<std::uint16_t>(INDEX_COMPARE + c - 1);
        DriveObjectsHelper::AddNumElementsObject(dictionary, "CMP#.*", index, OBJECT_CODE_RECORD, c);
        for (const DriveObjectsRow& row : kDriveObjects_CompareRows) {
            DriveObjects_Bind(dictionary, row, index, row.sub_index, Keyword(row.id, c), c);
        }
    }
}

void CDriveObjects::CreateEncoderOutputObjects(CObjectDictionary& dictionary)
{
    // The control board's outputs, then each adapter's, named by its record.
    for (const SEeoConfig& output : m_system_info.GetEncoderOutputChannels()) {
        const std::uint16_t n = output.Id.Get();
        const auto index = static_cast<std::uint16_t>(INDEX_ENCODER_OUTPUT + n - 1);
        DriveObjectsHelper::AddNumElementsObject(dictionary, "EEO#.*", index, OBJECT_CODE_RECORD, n);
        for (const DriveObjectsRow& row : kDriveObjects_EncoderOutputRows) {
            const bool z_row = row.sub_index == 6 || row.sub_index == 7;
            if (!z_row || output.ZId != 0) {
                DriveObjects_Bind(dictionary, row, index, row.sub_index, Keyword(row.id, n), n);
            } else if (row.type == 'B') {
                DriveObjects_Placeholder<std::uint8_t>(dictionary, row.name, index, row.sub_index, n, 0, 255);
            } else {
                DriveObjects_Placeholder<std::uint32_t>(dictionary, row.name, index, row.sub_index, n);
            }
        }
        const std::uint32_t ident = ModuleIdent(output.ConnectorId);
        if (ident != 0) {
            DriveObjects_SetModule(dictionary, index, 0, 11, ident);
        }
    }
}

void CDriveObjects::CreatePllModeObjects(CObjectDictionary& dictionary)
{
    CCommand* pll = AvailableKeyword(ID_PLL_MODE, 1);
    if (pll == nullptr) {
        return;
    }
    DriveObjectsHelper::AddNumElementsObject(dictionary, "CANBUS.*", INDEX_PLL_MODE, OBJECT_CODE_RECORD, 1);
    DriveObjectsHelper::AddCommandObject<std::uint8_t>(dictionary, "CANBUS.PLLMODE", INDEX_PLL_MODE, 1, kRW, kNo, *pll,
                                                       1, 0, false, false);
}

void CDriveObjects::CreateBrakeObjects(CObjectDictionary& dictionary)
{
    constexpr std::uint16_t id = 33;
    DriveObjectsHelper::AddNumElementsObject(dictionary, "BRAKE#.*", INDEX_BRAKES, OBJECT_CODE_RECORD, 1);
    DriveObjectsHelper::AddCommandObject<std::uint8_t>(dictionary, "BRAKE#.AXIS", INDEX_BRAKES, 1, kRW, kNo,
                                                       Keyword(id, 1), 1, 0, false, false);
    if (CCommand* second = AvailableKeyword(id, 2); second != nullptr) {
        DriveObjectsHelper::AddCommandObject<std::uint8_t>(dictionary, "BRAKE#.AXIS", INDEX_BRAKES, 2, kRW, kNo,
                                                           *second, 2, 0, false, false);
    } else {
        DriveObjects_Placeholder<std::uint8_t>(dictionary, "BRAKE#.AXIS", INDEX_BRAKES, 2, 2, 0, 255);
    }
}

void CDriveObjects::CreateConnectorObjects(CObjectDictionary& dictionary)
{
    struct Connector
    {
        std::uint16_t instance;
        bool present;
    };
    const std::uint8_t kind = m_system_info.GetControlFactoryParams().GetBoardType();
    const auto fitted = [this](std::uint8_t connector) { return m_system_info.IsConnectorUsed(connector); };
    std::vector<Connector> connectors;
    if (kind == CControlFactoryParams::BOARD_TYPE_LINE_UP) {
        connectors = {{53, fitted(53)}, {54, fitted(54)}, {55, fitted(55)}, {56, fitted(56)}};
    } else {
        connectors = {{22, fitted(22)}, {23, fitted(23)}, {1, true}, {2, fitted(2) || fitted(5)}, {5, fitted(5)}};
    }
    DriveObjectsHelper::AddNumElementsObject(dictionary, "Connector settings", INDEX_CONNECTORS, OBJECT_CODE_RECORD,
                                             1);
    std::uint8_t sub_index = 1;
    for (const Connector& connector : connectors) {
        // A connector whose mode keyword the drive core does not build gets
        // the placeholder, as an absent connector does.
        CCommand* mode = connector.present ? AvailableKeyword(CConnector::ID_MODE, connector.instance) : nullptr;
        if (mode != nullptr) {
            DriveObjectsHelper::AddCommandObject<std::uint8_t>(dictionary, "X#.MODE", INDEX_CONNECTORS, sub_index, kRW,
                                                               kNo, *mode, connector.instance, 0, false, false);
        } else {
            DriveObjects_Placeholder<std::uint8_t>(dictionary, "X#.MODE", INDEX_CONNECTORS, sub_index,
                                                   connector.instance, 0, 255);
        }
        ++sub_index;
    }
}

void CDriveObjects::CreateBlockModelObjects(CObjectDictionary& dictionary)
{
    for (const DriveObjectsRow& row : kDriveObjects_BlockModelRows) {
        DriveObjectsHelper::AddNumElementsObject(dictionary, row.name,
                                                 static_cast<std::uint16_t>(INDEX_BLOCK_MODELS + row.sub_index),
                                                 OBJECT_CODE_ARRAY, 1);
    }
    for (std::uint16_t m = 1; m <= kDriveObjects_BlockModels; ++m) {
        for (const DriveObjectsRow& row : kDriveObjects_BlockModelRows) {
            DriveObjects_Bind(dictionary, row, static_cast<std::uint16_t>(INDEX_BLOCK_MODELS + row.sub_index),
                              static_cast<std::uint8_t>(m), Keyword(row.id, m), m);
        }
    }
}

void CDriveObjects::UpdateDriveStatus()
{
    const auto nonzero = [this](std::uint16_t id, std::uint16_t instance) {
        CCommand* command = AvailableKeyword(id, instance);
        std::uint64_t value = 0;
        if (command == nullptr) {
            return false;
        }
        if (command->ReadDirect(value) != STATUS_SUCCESS && command->GetRawValue(value) != STATUS_SUCCESS) {
            return false;
        }
        return value != 0;
    };
    std::uint32_t status = m_drive_status;
    for (std::uint16_t d = 1; d <= kDriveObjects_Feedbacks; ++d) {
        const std::uint32_t bit = 1U << (d - 1);
        const bool faulted = m_system_info.HasFeedback(d) && nonzero(ID_FB_FAULTBITS, d);
        status = faulted ? (status | bit) : (status & ~bit);
    }
    const std::uint8_t axes = m_system_info.GetAxisCount();
    status = nonzero(ID_AXIS_FAULTED, 1) ? (status | (1U << 16)) : (status & ~(1U << 16));
    status = axes >= 2 && nonzero(ID_AXIS_FAULTED, 2) ? (status | (1U << 17)) : (status & ~(1U << 17));
    m_drive_status = status;
}

}  // namespace CanOpen
