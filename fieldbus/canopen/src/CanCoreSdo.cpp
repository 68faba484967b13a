// The SDO server of the protocol core: expedited and segmented download and
// upload (block transfers are refused), the hand-over of accesses to the SDO
// background task and the completions it calls back, and the server's
// COB-IDs. One server exists (channel 1).
#include <cstring>

#include "CObjectDictionary.h"
#include "CanCore.h"
#include "CanCoreInternal.h"
#include "SdoResultCodes.h"

namespace {

namespace cancore = CanCoreInternal;

constexpr std::uint8_t kCanSdo_NotSetUp = 0x00;
constexpr std::uint8_t kCanSdo_Idle = 0x20;
constexpr std::uint8_t kCanSdo_Downloading = 0x82;
constexpr std::uint8_t kCanSdo_Uploading = 0x41;
constexpr std::uint8_t kCanSdo_Waiting = 0x10;
constexpr std::uint16_t kCanSdo_AsciiIndex = 0x2028;

void CanSdo_Send(const CanSdoServer& server, const std::uint8_t* frame)
{
    if (server.server_to_client != nullptr) {
        cancore::Transmit(*server.server_to_client, frame);
    }
}

// A response of command byte `command` with the record's index and
// sub-index and 4 data bytes.
void CanSdo_SendWithIndex(const CanSdoServer& server, std::uint8_t command, std::uint32_t data)
{
    std::uint8_t frame[8] = {command, static_cast<std::uint8_t>(server.index),
                             static_cast<std::uint8_t>(server.index >> 8), server.sub_index};
    cancore::StoreU32(frame + 4, data);
    CanSdo_Send(server, frame);
}

void CanSdo_TakeIndex(CanSdoServer& server)
{
    const std::uint8_t* data = cancore::g_core.frame_data;
    server.index = static_cast<std::uint16_t>(data[1] | (data[2] << 8));
    server.sub_index = data[3];
}

bool CanSdo_IsDataTypeIndex(std::uint16_t index) { return index >= 0x0002 && index <= 0x0007; }

void CanSdo_HandOver(CanSdoServer& server, std::uint8_t direction, CanOpen::CObject* object,
                     std::uint32_t target_position, bool core_object)
{
    CanCoreSdoAccess access;
    access.index = server.index;
    access.sub_index = server.sub_index;
    access.direction = direction;
    access.target_position = target_position;
    access.object = object;
    access.core_object = core_object;
    if (cancore::g_hooks.post_sdo_access) {
        cancore::g_hooks.post_sdo_access(access);
    }
}

CanOpen::CObject* CanSdo_FindObject(std::uint16_t index, std::uint8_t sub_index)
{
    CanOpen::CObjectDictionary* dictionary = CanOpen::CObjectDictionary::GetInstance();
    return dictionary != nullptr ? dictionary->Find(index, sub_index) : nullptr;
}

// Writes the collected value and applies it; hands it to the background
// task unless the value is the core's alone (then answered at once); a
// failure puts the old value back and aborts.
void CanSdo_FinishDownload(CanSdoServer& server, const std::uint8_t* data, std::uint32_t length)
{
    std::uint8_t result = CanCoreWriteValue(server.index, server.sub_index, data, length, false);
    if (result == CanCoreResult::Success) {
        server.value_written = true;
        if (server.index <= 0x1FFF) {
            result = CanCoreAfterWrite(server.index, server.sub_index);
        }
    }
    if (result == CanCoreResult::Success && cancore::HookCanTransport() && server.index == kCanSdo_AsciiIndex) {
        result = CanCoreResult::RefusedOnCan;
    }
    bool complete = false;
    if (result == CanCoreResult::Success) {
        std::uint32_t number = 0;
        if (CanOpen::CObject* object = CanSdo_FindObject(server.index, server.sub_index)) {
            // An object whose value is only the core's is complete with the
            // write above; any other object writes the value itself.
            complete = object->IsValueInEntryOnly();
            if (!complete) {
                CanSdo_HandOver(server, 1, object, CanCoreSdoAccess::DICTIONARY_OBJECT, false);
            }
        } else if (FindCoreObjectNumber(server.index, number)) {
            if (server.index == 0x1003 && server.sub_index == 0) {
                cancore::HookEmergencyCode(0);
            }
            CanSdo_HandOver(server, 1, nullptr, number + server.sub_index, true);
        } else {
            result = CanCoreResult::NoObject;
        }
    }
    if (result != CanCoreResult::Success) {
        SdoRestoreBackup(server);
        SdoAbort(server, result);
        return;
    }
    server.state = static_cast<std::uint8_t>((server.state & ~kCanSdo_Idle) | kCanSdo_Waiting);
    if (complete) {
        SdoSendDownloadResponse(server);
    }
}

void CanSdo_InitiateDownload(CanSdoServer& server)
{
    const std::uint8_t* data = cancore::g_core.frame_data;
    CanSdo_TakeIndex(server);
    if (CanSdo_IsDataTypeIndex(server.index)) {
        SdoAbort(server, CanCoreResult::UnsupportedAccess);
        return;
    }
    std::uint32_t length = 0;
    bool expedited = true;
    switch (data[0] & 0x03) {
    case 1:
        length = cancore::LoadU32(data + 4);
        expedited = false;
        break;
    case 2: length = 4; break;
    case 3: length = 4U - ((data[0] >> 2) & 0x03U); break;
    default: return;  // neither expedited nor sized: ignored
    }
    std::uint8_t* address = nullptr;
    std::uint32_t size = 0;
    const std::uint8_t located = CanCoreLocateValue(server.index, server.sub_index, address, size);
    if (located != CanCoreResult::Success) {
        SdoAbort(server, located);
        return;
    }
    server.access_flags = CanCoreAccessFlags(server.index, server.sub_index);
    const bool numeric = (server.access_flags & CanOpen::FLAG_NUMERIC) != 0;
    if ((numeric && length != size) || (!numeric && (length > size || address == nullptr)) ||
        length > CanSdoServer::BUFFER_SIZE) {
        SdoAbort(server, CanCoreResult::LengthMismatch);
        return;
    }
    if ((server.access_flags & CanOpen::FLAG_WRITABLE) == 0) {
        SdoAbort(server, CanCoreResult::ReadOnly);
        return;
    }
    std::memcpy(server.backup, address, length);
    server.backup_valid = true;
    server.value_written = false;
    server.total_length = length;
    server.remaining_length = length;
    server.start_address = address;
    if (expedited) {
        CanSdo_FinishDownload(server, data + 4, length);
        return;
    }
    server.current_address = server.download;
    CanSdo_SendWithIndex(server, 0x60, 0);
    server.state = kCanSdo_Downloading;
}

void CanSdo_DownloadSegment(CanSdoServer& server)
{
    const std::uint8_t* data = cancore::g_core.frame_data;
    const auto toggle = static_cast<std::uint8_t>(data[0] & 0x10);
    if (toggle == server.toggle) {
        return;  // a repeated segment
    }
    server.toggle = toggle;
    if (server.current_address == nullptr) {
        return;
    }
    const std::uint32_t count = 7U - ((data[0] >> 1) & 0x07U);
    if (server.remaining_length < count) {
        SdoAbort(server, CanCoreResult::LongerThanAnnounced);
        return;
    }
    std::memcpy(server.current_address, data + 1, count);
    server.current_address += count;
    server.remaining_length -= count;
    if ((data[0] & 0x01) == 0) {
        const std::uint8_t frame[8] = {static_cast<std::uint8_t>(0x20 | server.toggle)};
        CanSdo_Send(server, frame);
        return;
    }
    if (server.remaining_length != 0) {
        // The last segment came before the announced length.
        SdoAbort(server, CanCoreResult::LengthMismatch);
        return;
    }
    CanSdo_FinishDownload(server, server.download, server.total_length);
}

void CanSdo_InitiateUpload(CanSdoServer& server)
{
    CanSdo_TakeIndex(server);
    if (CanSdo_IsDataTypeIndex(server.index)) {
        SdoAbort(server, CanCoreResult::UnsupportedAccess);
        return;
    }
    std::uint8_t* address = nullptr;
    std::uint32_t size = 0;
    const std::uint8_t located = CanCoreLocateValue(server.index, server.sub_index, address, size);
    if (located != CanCoreResult::Success) {
        SdoAbort(server, located);
        return;
    }
    server.access_flags = CanCoreAccessFlags(server.index, server.sub_index);
    if ((server.access_flags & CanOpen::FLAG_READABLE) == 0) {
        SdoAbort(server, CanCoreResult::WriteOnly);
        return;
    }
    if (cancore::HookCanTransport() && server.index == kCanSdo_AsciiIndex) {
        SdoAbort(server, CanCoreResult::RefusedOnCan);
        return;
    }
    if (server.index < 0x2000) {
        std::uint8_t* count_address = nullptr;
        std::uint32_t count_size = 0;
        if (CanCoreLocateValue(server.index, 0, count_address, count_size) == CanCoreResult::Success &&
            count_size == 1 && *count_address != 0 && server.sub_index > *count_address) {
            SdoAbort(server, CanCoreResult::NoSubIndex);
            return;
        }
    }
    std::uint32_t number = 0;
    if (CanOpen::CObject* object = CanSdo_FindObject(server.index, server.sub_index)) {
        if (object->IsValueInEntryOnly()) {
            // The value is the core's own: answered at once, nothing deferred.
            const std::uint8_t prepared = SdoPrepareUpload(server);
            if (prepared != CanCoreResult::Success) {
                SdoAbort(server, prepared);
                return;
            }
            SdoSendUploadResponse(server);
            return;
        }
        CanSdo_HandOver(server, 0, object, CanCoreSdoAccess::DICTIONARY_OBJECT, false);
    } else if (server.index < 0x2000 && FindCoreObjectNumber(server.index, number)) {
        CanSdo_HandOver(server, 0, nullptr, number + server.sub_index, true);
    } else {
        SdoAbort(server, CanCoreResult::NoObject);
        return;
    }
    server.state = kCanSdo_Waiting;
}

void CanSdo_UploadSegment(CanSdoServer& server)
{
    const std::uint8_t* data = cancore::g_core.frame_data;
    const auto toggle = static_cast<std::uint8_t>(data[0] & 0x10);
    if (toggle == server.toggle) {
        SdoAbort(server, CanCoreResult::ToggleError);
        return;
    }
    server.toggle = toggle;
    const std::uint32_t count = server.remaining_length < 7 ? server.remaining_length : 7;
    const bool last = server.remaining_length <= 7;
    if (last) {
        server.state = kCanSdo_Idle;
    }
    std::uint8_t frame[8] = {static_cast<std::uint8_t>(server.toggle | ((7U - count) << 1) | (last ? 1U : 0U))};
    if (count > 0) {
        std::memcpy(frame + 1, server.current_address, count);
    }
    server.current_address += count;
    server.remaining_length -= count;
    CanSdo_Send(server, frame);
}

}  // namespace

namespace CanCoreInternal {

void ClearSdoServer()
{
    g_core.sdo_exists = false;
    g_core.sdo.state = kCanSdo_NotSetUp;
    g_core.sdo.valid_bits = 0;
    g_core.sdo.server_to_client = nullptr;
    g_core.sdo.client_to_server = nullptr;
    g_core.sdo.current_address = nullptr;
    g_core.sdo.start_address = nullptr;
}

std::uint8_t SetUpSdoServer()
{
    CanSdoServer& server = g_core.sdo;
    server.channel = 1;
    g_core.sdo_exists = true;
    std::uint32_t client_to_server = 0x600U + g_core.node_id;
    std::uint32_t server_to_client = 0x580U + g_core.node_id;
    for (std::uint8_t sub = 1; sub <= 2; ++sub) {
        std::uint8_t result = CanCoreResult::Success;
        const std::uint32_t value = ReadUnsigned(0x1200, sub, result);
        if (result != CanCoreResult::Success) {
            return CanCoreResult::CoreObjectMissing;
        }
        if ((CanCoreAccessFlags(0x1200, sub) & CanOpen::FLAG_BY_POINTER) == 0) {
            (sub == 1 ? client_to_server : server_to_client) = value;
        }
    }
    server.server_to_client = AllocateCob(COB_SDO_RESPONSE, 8);
    server.client_to_server = AllocateCob(COB_SDO_REQUEST, 8);
    if (server.server_to_client == nullptr || server.client_to_server == nullptr) {
        return CanCoreResult::NoFreeObject;
    }
    std::uint8_t result = SdoConfigureCob(1, client_to_server, 1, COB_SDO_REQUEST);
    if (result == CanCoreResult::Success) {
        result = SdoConfigureCob(1, server_to_client, 1, COB_SDO_RESPONSE);
    }
    return result;
}

}  // namespace CanCoreInternal

void SdoHandleRequest()
{
    CanSdoServer* found = FindSdoServer(1);
    if (found == nullptr) {
        return;
    }
    CanSdoServer& server = *found;
    switch (cancore::g_core.frame_data[0] & 0xE0) {
    case 0xA0:
    case 0xC0:
    case 0xE0:
        CanSdo_TakeIndex(server);
        SdoAbort(server, CanCoreResult::BadCommandSpecifier);
        break;
    case 0x80: server.state = kCanSdo_Idle; break;
    case 0x20:
        if (server.state == kCanSdo_Idle) {
            server.toggle = 0x10;
            CanSdo_InitiateDownload(server);
        }
        break;
    case 0x00:
        if (server.state == kCanSdo_Downloading) {
            CanSdo_DownloadSegment(server);
        }
        break;
    case 0x40:
        if (server.state == kCanSdo_Idle) {
            server.toggle = 0x10;
            CanSdo_InitiateUpload(server);
        } else {
            SdoAbort(server, CanCoreResult::BadCommandSpecifier);
        }
        break;
    case 0x60:
        if (server.state == kCanSdo_Uploading) {
            CanSdo_UploadSegment(server);
        }
        break;
    default: break;
    }
}

CanSdoServer* FindSdoServer(std::uint8_t channel)
{
    return cancore::g_core.sdo_exists && cancore::g_core.sdo.channel == channel ? &cancore::g_core.sdo : nullptr;
}

std::uint8_t SdoConfigureCob(std::uint8_t channel, std::uint32_t cob_id, std::uint8_t /*server*/, std::uint16_t type)
{
    CanSdoServer* found = FindSdoServer(channel);
    if (found == nullptr) {
        return CanCoreResult::NotFound;
    }
    CanSdoServer& server = *found;
    if (server.state != kCanSdo_Idle && server.state != kCanSdo_NotSetUp) {
        return CanCoreResult::ServerBusy;
    }
    const bool response = type == cancore::COB_SDO_RESPONSE;
    CanCob* cob = response ? server.server_to_client : server.client_to_server;
    const std::uint8_t valid_bit = response ? 0x02 : 0x01;
    if ((cob_id & 0x80000000U) != 0) {
        server.state = kCanSdo_NotSetUp;
        server.valid_bits = static_cast<std::uint8_t>(server.valid_bits & ~valid_bit);
        return SetCob(cob, 0, static_cast<std::uint16_t>(type | cancore::COB_DISABLED));
    }
    if (server.state != kCanSdo_NotSetUp) {
        return CanCoreResult::WrongState;
    }
    const std::uint8_t result = SetCob(cob, static_cast<std::uint16_t>(cob_id & 0xFFFF), type);
    if (result != CanCoreResult::Success) {
        return result;
    }
    server.valid_bits |= valid_bit;
    if (server.valid_bits == 0x03) {
        server.state = kCanSdo_Idle;
    }
    return CanCoreResult::Success;
}

void SdoResetServers()
{
    CanSdoServer* found = FindSdoServer(1);
    if (found == nullptr) {
        return;
    }
    CanSdoServer& server = *found;
    if (server.state != kCanSdo_NotSetUp) {
        server.state = kCanSdo_Idle;
    }
    const std::uint32_t cob_ids[2] = {0x600U + cancore::g_core.node_id, 0x580U + cancore::g_core.node_id};
    const std::uint16_t types[2] = {cancore::COB_SDO_REQUEST, cancore::COB_SDO_RESPONSE};
    for (int i = 0; i < 2; ++i) {
        if ((cob_ids[i] & 0x80000000U) == 0 &&
            (server.state == kCanSdo_Idle || server.state == kCanSdo_NotSetUp)) {
            SdoConfigureCob(server.channel, 0x80000000U, 1, types[i]);
        }
        SdoConfigureCob(server.channel, cob_ids[i], 1, types[i]);
    }
}

std::uint8_t SdoPrepareUpload(CanSdoServer& server)
{
    std::uint8_t* address = nullptr;
    std::uint32_t size = 0;
    const std::uint8_t result = CanCoreLocateValue(server.index, server.sub_index, address, size);
    if (result != CanCoreResult::Success) {
        return result;
    }
    server.start_address = address;
    server.current_address = address;
    server.total_length = size;
    server.remaining_length = size;
    server.state = kCanSdo_Idle;
    return CanCoreResult::Success;
}

void SdoSendUploadResponse(CanSdoServer& server)
{
    const std::uint32_t size = server.total_length;
    if (size >= 1 && size <= 4) {
        std::uint8_t frame[8] = {static_cast<std::uint8_t>(0x43 | ((4U - size) << 2)),
                                 static_cast<std::uint8_t>(server.index), static_cast<std::uint8_t>(server.index >> 8),
                                 server.sub_index};
        std::memcpy(frame + 4, server.start_address, size);
        server.remaining_length = 0;
        CanSdo_Send(server, frame);
        return;
    }
    CanSdo_SendWithIndex(server, 0x41, size);
    server.state = kCanSdo_Uploading;
}

void SdoSendDownloadResponse(CanSdoServer& server)
{
    if ((server.state & 0x30) != kCanSdo_Waiting) {
        return;  // aborted while the background task had it
    }
    server.state = static_cast<std::uint8_t>(server.state & ~kCanSdo_Waiting);
    if (server.state == kCanSdo_Downloading) {
        const std::uint8_t frame[8] = {static_cast<std::uint8_t>(0x20 | server.toggle)};
        CanSdo_Send(server, frame);
    } else {
        CanSdo_SendWithIndex(server, 0x60, 0);
    }
    server.state = kCanSdo_Idle;
}

void SdoRestoreBackup(CanSdoServer& server)
{
    if (!server.backup_valid || !server.value_written) {
        return;
    }
    CanCoreWriteValue(server.index, server.sub_index, server.backup, server.total_length, true);
    server.value_written = false;
    if (server.index <= 0x1FFF) {
        CanCoreAfterWrite(server.index, server.sub_index);
    }
}

std::uint8_t SdoAbort(CanSdoServer& server, std::uint8_t result)
{
    CanSdo_SendWithIndex(server, 0x80, SdoAbortCodeFromResult(result));
    server.state = kCanSdo_Idle;
    return result;
}
