#include "CCanOpenStack.h"

#include <algorithm>

#include "CCommandList.h"
#include "CReadWriteCommand.h"

namespace {
constexpr std::uint8_t FIELDBUS_TYPE_INTEGER = 1;
}

CCanOpenStack::CCanOpenStack()
{
    m_profiles.push_back(std::make_unique<CanOpen::CDeviceProfile>());
    m_device_profile = m_profiles.back().get();
}

void CCanOpenStack::ReplaceDeviceProfile(std::unique_ptr<CanOpen::CProfile> profile)
{
    for (auto& slot : m_profiles) {
        if (slot.get() == m_device_profile) {
            slot = std::move(profile);
            m_device_profile = slot.get();
            return;
        }
    }
}

void CCanOpenStack::RegisterCommands(CCommandList& list)
{
    list.RegisterCommand(CReadWriteCommand<bool>::MakeSingleInstance(
        ID_ENABLE_EMERGENCY, "ECAT.ENEMCY", true, ATT_NV, 0, FIELDBUS_TYPE_INTEGER,
        std::make_shared<CGetCmdDataReturnType<CCanOpenStack, bool>>(
            this, [](CCanOpenStack* stack) { return stack->m_enable_emergency; }),
        std::make_shared<CSetCmdDataReturnVoid<CCanOpenStack, bool>>(
            this, [](CCanOpenStack* stack, bool value) { stack->m_enable_emergency = value; }),
        std::make_shared<CCommandLimitsMinMax<bool>>(false, true)));
}

void CCanOpenStack::CreateObjects(CCommandList& list, std::unique_ptr<Safety::CSafetySystem>& /*safety_system*/,
                                  CTessaformDrive* /*tessaform*/)
{
    for (const auto& profile : m_profiles) {
        profile->CreateObjects(m_dictionary, list, 0);
    }
}

void CCanOpenStack::PostCanFrame(std::uint16_t cob_id, const std::uint8_t* data, std::uint8_t length)
{
    SCanFrame frame;
    frame.cob_id = cob_id;
    frame.length = std::min<std::uint8_t>(length, static_cast<std::uint8_t>(frame.data.size()));
    std::copy_n(data, frame.length, frame.data.begin());
    if (m_receive_ring.size() == RECEIVE_RING_SIZE) {
        m_receive_ring.pop_front();
    }
    m_receive_ring.push_back(frame);
}

void CCanOpenStack::PostNmtCommand(std::uint8_t command)
{
    const std::uint8_t data[2] = {command, m_node_number};
    PostCanFrame(0, data, sizeof data);
}

void CCanOpenStack::LogSdoAbort(const std::uint8_t* sdo_bytes)
{
    std::copy_n(sdo_bytes, m_last_sdo_abort.size(), m_last_sdo_abort.begin());
}
