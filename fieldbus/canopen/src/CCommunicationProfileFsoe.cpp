// The FSoE side of the communication profile: the fixed safety frames that
// a safety module exchanges over the process data, one receive and one
// transmit PDO per axis, and their read-only descriptions.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "CCommunicationProfile.h"
#include "CObjectDictionaryHelper.h"
#include "CObjectT.h"
#include "Safety/CSafetyDevice.h"
#include "Safety/CSafetySystem.h"

namespace CanOpen {

namespace {

// PDO index step from one axis's safety frame to the next.
constexpr std::uint16_t kCommProfileFsoe_AxisPdoStep = 0x10;
constexpr std::uint8_t kCommProfileFsoe_FullRevision = 2;
// The two bits that revision 1 of the safety parameters does not have.
constexpr std::uint16_t kCommProfileFsoe_RxRevision2Object = 0x6668;
constexpr std::uint16_t kCommProfileFsoe_TxRevision2Object = 0x666F;
constexpr std::uint8_t kCommProfileFsoe_Revision2SubIndex = 2;
constexpr std::uint32_t kCommProfileFsoe_OneBitGap = 0x00000001;

struct CommProfileFsoe_Entry
{
    std::uint16_t index;  // 0: a gap
    std::uint8_t sub_index;
    std::uint8_t bits;
};

// Outputs of the safety master to the drive, axis 1.
const CommProfileFsoe_Entry kCommProfileFsoe_Rx[] = {
    {0xE700, 1, 8},
    {0x6640, 0, 1},  {0x6650, 1, 1},  {0x6670, 1, 1},  {0x6668, 1, 1},  {0x6680, 1, 1},  {0x66D0, 1, 1},
    {0x66D1, 1, 1},  {0x6632, 0, 1},  {0x6650, 2, 1},  {0x6650, 3, 1},  {0x6670, 2, 1},  {0x6680, 2, 1},
    {0x6680, 3, 1},  {0x6630, 0, 1},  {0x2051, 0, 1},  {0x2052, 0, 1},
    {0xE700, 3, 16},
    {0x6690, 1, 1},  {0x6690, 2, 1},  {0x6690, 3, 1},  {0x66C0, 1, 1},  {0x66C0, 2, 1},  {0x66C0, 3, 1},
    {0x6668, 2, 1},  {0x0000, 0, 1},  {0x66B8, 1, 1},  {0x66B8, 2, 1},  {0x66B8, 3, 1},  {0x66A0, 1, 1},
    {0x66A0, 2, 1},  {0x66A0, 3, 1},  {0x2063, 0, 1},  {0x0000, 0, 1},
    {0xE700, 4, 16},
    {0xE700, 2, 16},
};

// Inputs of the safety master from the drive, axis 1.
const CommProfileFsoe_Entry kCommProfileFsoe_Tx[] = {
    {0xE600, 1, 8},
    {0x6644, 0, 1},  {0x66E0, 1, 1},  {0x66E0, 2, 1},  {0x666F, 1, 1},  {0x668F, 1, 1},  {0x66DE, 1, 1},
    {0x66DF, 1, 1},  {0x6633, 0, 1},  {0x66E8, 1, 1},  {0x66E8, 2, 1},  {0x66E8, 3, 1},  {0x206F, 0, 1},
    {0x6631, 0, 1},  {0x2060, 0, 1},  {0x2061, 0, 1},  {0x2062, 0, 1},
    {0xE600, 3, 16},
    {0x669F, 1, 1},  {0x669F, 2, 1},  {0x669F, 3, 1},  {0x665F, 1, 1},  {0x665F, 2, 1},  {0x665F, 3, 1},
    {0x667F, 1, 1},  {0x667F, 2, 1},  {0x66BF, 1, 1},  {0x66BF, 2, 1},  {0x66BF, 3, 1},  {0x66A7, 1, 1},
    {0x66A7, 2, 1},  {0x66A7, 3, 1},  {0x66C7, 1, 1},  {0x66C7, 2, 1},
    {0xE600, 4, 16},
    {0x66C7, 3, 1},  {0x668F, 2, 1},  {0x668F, 3, 1},  {0x2064, 0, 1},  {0x666F, 2, 1},  {0x0000, 0, 11},
    {0xE600, 5, 16}, {0x6611, 0, 16}, {0xE600, 6, 16}, {0x6611, 1, 16}, {0xE600, 7, 16}, {0x6613, 0, 16},
    {0xE600, 8, 16}, {0x6613, 1, 16}, {0xE600, 9, 16}, {0xE600, 2, 16},
};

// The frame of one-based `axis`: its objects at that axis's indices, gaps
// unchanged.
template <std::size_t N>
std::vector<std::uint32_t> CommProfileFsoe_Frame(const CommProfileFsoe_Entry (&entries)[N], std::uint16_t axis)
{
    std::vector<std::uint32_t> frame;
    frame.reserve(N);
    for (const CommProfileFsoe_Entry& entry : entries) {
        const std::uint16_t index =
            entry.index == 0 ? std::uint16_t{0} : CObjectDictionaryHelper::AxisObjectIndex(entry.index, axis);
        frame.push_back(MakePdoMappingValue(index, entry.sub_index, entry.bits));
    }
    return frame;
}

// Replaces, in every frame of `table` (PDO `first` for axis 1, then one step
// per axis), the 1-bit entry of `object` sub-index 2 by a 1-bit gap.
void CommProfileFsoe_GapRevision2Bit(CCommunicationProfile::MappingTable& table, std::uint16_t first,
                                     std::uint16_t object)
{
    for (auto& [pdo_index, entries] : table) {
        const auto axis = static_cast<std::uint16_t>((pdo_index - first) / kCommProfileFsoe_AxisPdoStep + 1U);
        const std::uint32_t bit = MakePdoMappingValue(CObjectDictionaryHelper::AxisObjectIndex(object, axis),
                                                      kCommProfileFsoe_Revision2SubIndex, 1);
        std::replace(entries.begin(), entries.end(), bit, kCommProfileFsoe_OneBitGap);
    }
}

// The parameter revision of the safety device in `context`; 0 when there is
// none (the revision of a device that reports none).
std::uint8_t CommProfileFsoe_ParameterRevision(SafetyContext context)
{
    if (context == nullptr || !*context) {
        return 0;
    }
    auto* device = dynamic_cast<Safety::CSafetyDevice*>(context->get());
    return device != nullptr ? device->GetParameterRevision() : 0;
}

}  // namespace

void CCommunicationProfile::BuildFsoeMappings(std::uint8_t axes, MappingTable& rx, MappingTable& tx)
{
    const std::uint16_t last_axis = axes > 1 ? 2 : 1;
    for (std::uint16_t axis = 1; axis <= last_axis; ++axis) {
        const auto step = static_cast<std::uint16_t>((axis - 1U) * kCommProfileFsoe_AxisPdoStep);
        rx[static_cast<std::uint16_t>(FSOE_RX_PDO + step)] = CommProfileFsoe_Frame(kCommProfileFsoe_Rx, axis);
        tx[static_cast<std::uint16_t>(FSOE_TX_PDO + step)] = CommProfileFsoe_Frame(kCommProfileFsoe_Tx, axis);
    }
}

void CCommunicationProfile::AdjustFsoeMappingsToRevision(std::uint8_t revision, MappingTable& rx, MappingTable& tx)
{
    if (revision >= kCommProfileFsoe_FullRevision) {
        return;
    }
    CommProfileFsoe_GapRevision2Bit(rx, FSOE_RX_PDO, kCommProfileFsoe_RxRevision2Object);
    CommProfileFsoe_GapRevision2Bit(tx, FSOE_TX_PDO, kCommProfileFsoe_TxRevision2Object);
}

void CCommunicationProfile::CreateFsoeDescriptions(CObjectDictionary& dictionary, SafetyContext context)
{
    if (m_fsoe_rx_mappings.empty() && m_fsoe_tx_mappings.empty()) {
        return;
    }
    AdjustFsoeMappingsToRevision(CommProfileFsoe_ParameterRevision(context), m_fsoe_rx_mappings,
                                 m_fsoe_tx_mappings);
    // Both directions carry the same name prefix.
    CreateFixedDescriptions(dictionary, m_fsoe_rx_mappings, "FSOE TxPDO fixed mapping parameter 0x");
    CreateFixedDescriptions(dictionary, m_fsoe_tx_mappings, "FSOE TxPDO fixed mapping parameter 0x");
}

}  // namespace CanOpen
