#include "EsiModuleDefinitions.h"

#include <algorithm>

#include "AssertException.h"
#include "CModularDeviceProfile.h"
#include "CObjectDictionary.h"
#include "Safety/SafetyModuleIdentifiers.h"

namespace {

namespace EsiModIds = Safety::SafetyModuleIdentifiers;

// The safety parameter table of the drive is empty, so a safety module maps
// only its connection parameters.
const std::vector<EsiSafetyParameter> kEsiModDef_DriveTable;

const EsiModuleDefinitions::NameList kEsiModDef_SraConnection[2] = {
    {"Communication Parameter Length", "Watchdog Time", "Application Parameter Length", "SRA CRC"},
    {"Communication Parameter Length", "Watchdog Time", "Application Parameter Length", "SRA CRC"},
};
const EsiModuleDefinitions::NameList kEsiModDef_TunestageConnection[2] = {
    {"Communication Parameter Length", "Watchdog Time", "Application Parameter Length"},
    {"Communication Parameter Length", "Watchdog Time", "Application Parameter Length"},
};

// One safety module variant. The module list of a drive is every row of its
// (axis count, card type, revision), in table order.
struct EsiModDef_Variant
{
    std::uint8_t axis_count;
    bool fs3;
    std::uint8_t revision;
    std::uint8_t axis;
    bool sra;
    std::uint32_t identifier;
    const char* type_text;
    const char* name;
    std::uint16_t rx_pdo;  // the fixed output PDO
    std::uint16_t tx_pdo;  // the fixed input PDO
};

// clang-format off
const EsiModDef_Variant kEsiModDef_Variants[] = {
    {1, true, 1, 1, true, EsiModIds::M7, "FS3, Axis 1 - SRA", "VRX7T Single Axis - SRA Parameters - FS3", 0x1650, 0x1A50},
    {1, true, 1, 1, false, EsiModIds::T8, "FS3, Axis 1 - Tunestage", "VRX7T Single Axis - SRA Parameters configured via Tunestage - FS3 ", 0x1650, 0x1A50},
    {1, true, 2, 1, true, EsiModIds::M10, "FS3, Axis 1 - SRA", "VRX7T Single Axis - SRA Parameters - FS3 - Rev2", 0x1650, 0x1A50},
    {1, true, 2, 1, false, EsiModIds::T10, "FS3, Axis 1 - Tunestage", "VRX7T Single Axis - SRA Parameters configured via Tunestage - FS3 - Rev2 ", 0x1650, 0x1A50},
    {1, false, 1, 1, true, EsiModIds::M2, "FS2, Axis 1 - SRA", "VRX7T Single Axis - SRA Parameters - FS2", 0x1650, 0x1A50},
    {1, false, 1, 1, false, EsiModIds::T2, "FS2, Axis 1 - Tunestage", "VRX7T Single Axis - SRA Parameters configured via Tunestage - FS2", 0x1650, 0x1A50},
    {1, false, 2, 1, true, EsiModIds::M4, "FS2, Axis 1 - SRA", "VRX7T Single Axis - SRA Parameters - FS2 - Rev2", 0x1650, 0x1A50},
    {1, false, 2, 1, false, EsiModIds::T4, "FS2, Axis 1 - Tunestage", "VRX7T Single Axis - SRA Parameters configured via Tunestage - FS2 - Rev2", 0x1650, 0x1A50},
    {2, true, 1, 1, true, EsiModIds::M8, "FS3, Axis 1 - SRA", "VRX7T Dual Axis - Axis 1, SRA Parameters - FS3", 0x1650, 0x1A50},
    {2, true, 1, 1, false, EsiModIds::T7, "FS3, Axis 1 - TuneStage", "VRX7T Dual Axis - Axis 1, SRA Parameters configured via Tunestage - FS3", 0x1650, 0x1A50},
    {2, true, 1, 2, true, EsiModIds::M9, "FS3, Axis 2 - SRA", "VRX7T Dual Axis - Axis 2, SRA Parameters - FS3", 0x1660, 0x1A60},
    {2, true, 1, 2, false, EsiModIds::T9, "FS3, Axis 2 - TuneStage", "VRX7T Dual Axis - Axis 2, SRA Parameters configured via Tunestage - FS3", 0x1660, 0x1A60},
    {2, true, 2, 1, true, EsiModIds::M11, "FS3, Axis 1 - SRA", "VRX7T Dual Axis - Axis 1, SRA Parameters - FS3 - Rev2", 0x1650, 0x1A50},
    {2, true, 2, 1, false, EsiModIds::T11, "FS3, Axis 1 - TuneStage", "VRX7T Dual Axis - Axis 1, SRA Parameters configured via Tunestage - FS3 - Rev2", 0x1650, 0x1A50},
    {2, true, 2, 2, true, EsiModIds::M12, "FS3, Axis 2 - SRA", "VRX7T Dual Axis - Axis 2, SRA Parameters - FS3 - Rev2", 0x1660, 0x1A60},
    {2, true, 2, 2, false, EsiModIds::T12, "FS3, Axis 2 - TuneStage", "VRX7T Dual Axis - Axis 2, SRA Parameters configured via Tunestage - FS3 - Rev2", 0x1660, 0x1A60},
    {2, false, 1, 1, true, EsiModIds::M1, "FS2, Axis 1 - SRA", "VRX7T Dual Axis - Axis 1, SRA Parameters - FS2", 0x1650, 0x1A50},
    {2, false, 1, 1, false, EsiModIds::T1, "FS2, Axis 1 - TuneStage", "VRX7T Dual Axis - Axis 1, SRA Parameters configured via Tunestage - FS2", 0x1650, 0x1A50},
    {2, false, 1, 2, true, EsiModIds::M3, "FS2, Axis 2 - SRA", "VRX7T Dual Axis - Axis 2, SRA Parameters - FS2", 0x1660, 0x1A60},
    {2, false, 1, 2, false, EsiModIds::T3, "FS2, Axis 2 - TuneStage", "VRX7T Dual Axis - Axis 2, SRA Parameters configured via Tunestage - FS2", 0x1660, 0x1A60},
    {2, false, 2, 1, true, EsiModIds::M5, "FS2, Axis 1 - SRA", "VRX7T Dual Axis - Axis 1, SRA Parameters - FS2 - Rev2", 0x1650, 0x1A50},
    {2, false, 2, 1, false, EsiModIds::T5, "FS2, Axis 1 - TuneStage", "VRX7T Dual Axis - Axis 1, SRA Parameters configured via Tunestage - FS2 - Rev2", 0x1650, 0x1A50},
    {2, false, 2, 2, true, EsiModIds::M6, "FS2, Axis 2 - SRA", "VRX7T Dual Axis - Axis 2, SRA Parameters - FS2 - Rev2", 0x1660, 0x1A60},
    {2, false, 2, 2, false, EsiModIds::T6, "FS2, Axis 2 - TuneStage", "VRX7T Dual Axis - Axis 2, SRA Parameters configured via Tunestage - FS2 - Rev2", 0x1660, 0x1A60},
};
// clang-format on

// The connection mapping of each axis's safety module.
constexpr std::uint16_t kEsiModDef_ConnectionMapping[2] = {0x1E00, 0x1E10};
// The SRA parameter mapping by card type (FS2, FS3) and axis.
constexpr std::uint16_t kEsiModDef_SraMapping[2][2] = {{0x1E01, 0x1E11}, {0x1E02, 0x1E03}};

// The connection mappings 0x1E00 and 0x1E10 match only the objects of their
// own axis: bit 4 of the object index equals bit 4 of the mapping index.
constexpr std::uint16_t kEsiModDef_ConnectionMask = 0x1E03;
constexpr std::uint16_t kEsiModDef_ConnectionBits = 0x1E00;
constexpr std::uint16_t kEsiModDef_AxisBit = 0x10;

}  // namespace

std::span<const EsiSafetyParameter> EsiModuleDefinitions::DriveSafetyParameters()
{
    return kEsiModDef_DriveTable;
}

EsiModuleDefinitions::EsiModuleDefinitions()
    : EsiModuleDefinitions(DriveSafetyParameters())
{
}

EsiModuleDefinitions::EsiModuleDefinitions(std::span<const EsiSafetyParameter> table)
{
    for (const EsiSafetyParameter& record : table) {
        VRX_ASSERT_AT(record.revision <= 2, SOURCE_PATH, __LINE__);
        if (record.axis_kind != 0 && record.axis_kind != 1) {
            continue;
        }
        const bool with_fs2 = record.fs3_only == 0;
        for (std::uint8_t revision = 1; revision <= 2; ++revision) {
            if (record.revision != 0 && record.revision != revision) {
                continue;
            }
            const std::uint8_t axes = record.axis_kind == 0 ? 1 : 2;
            for (std::uint8_t axis = 1; axis <= axes; ++axis) {
                const std::string name =
                    record.axis_kind == 0 ? record.name : record.name + "Axis " + std::to_string(axis);
                m_lists[ListNumber(true, axis, revision)].push_back(name);
                if (with_fs2) {
                    m_lists[ListNumber(false, axis, revision)].push_back(name);
                }
            }
        }
    }
}

std::size_t EsiModuleDefinitions::ListNumber(bool fs3, std::uint8_t axis, std::uint8_t revision)
{
    VRX_ASSERT_AT((axis == 1 || axis == 2) && (revision == 1 || revision == 2), SOURCE_PATH, __LINE__);
    return (fs3 ? 4U : 0U) + (axis - 1U) * 2U + (revision - 1U);
}

const EsiModuleDefinitions::NameList& EsiModuleDefinitions::GetNames(bool fs3, std::uint8_t axis,
                                                                     std::uint8_t revision) const
{
    return m_lists[ListNumber(fs3, axis, revision)];
}

const EsiModuleDefinitions::NameList& EsiModuleDefinitions::SraConnectionNames(std::uint8_t axis)
{
    return kEsiModDef_SraConnection[axis == 2 ? 1 : 0];
}

const EsiModuleDefinitions::NameList& EsiModuleDefinitions::TunestageConnectionNames(std::uint8_t axis)
{
    return kEsiModDef_TunestageConnection[axis == 2 ? 1 : 0];
}

std::vector<std::uint16_t> EsiModuleDefinitions::SafetyModulePdos()
{
    std::vector<std::uint16_t> pdos;
    for (const EsiModDef_Variant& variant : kEsiModDef_Variants) {
        for (const std::uint16_t pdo : {variant.rx_pdo, variant.tx_pdo}) {
            if (std::find(pdos.begin(), pdos.end(), pdo) == pdos.end()) {
                pdos.push_back(pdo);
            }
        }
    }
    return pdos;
}

std::vector<std::uint32_t> EsiModuleDefinitions::SafetyModulesWithPdo(std::uint16_t pdo_index)
{
    std::vector<std::uint32_t> modules;
    for (const EsiModDef_Variant& variant : kEsiModDef_Variants) {
        if (variant.rx_pdo == pdo_index || variant.tx_pdo == pdo_index) {
            modules.push_back(variant.identifier);
        }
    }
    return modules;
}

std::vector<EsiModule> EsiModuleDefinitions::BuildModuleList(const EsiModuleListInputs& inputs) const
{
    std::vector<EsiModule> modules;
    if (inputs.safety_fitted) {
        const std::uint8_t revision = inputs.parameter_revision == 1 ? 1 : 2;
        for (const EsiModDef_Variant& variant : kEsiModDef_Variants) {
            if (variant.axis_count != inputs.axis_count || variant.fs3 != inputs.fs3 ||
                variant.revision != revision) {
                continue;
            }
            const std::size_t axis = variant.axis - 1U;
            EsiModule module;
            module.identifier = variant.identifier;
            module.type_text = variant.type_text;
            module.name = variant.name;
            module.slot = variant.axis;
            module.sra = variant.sra;
            module.rx_pdo = variant.rx_pdo;
            module.tx_pdo = variant.tx_pdo;
            std::vector<EsiParaMappingGroup> groups;
            groups.push_back({1, 0, kEsiModDef_ConnectionMapping[axis],
                              variant.sra ? &SraConnectionNames(variant.axis)
                                          : &TunestageConnectionNames(variant.axis)});
            if (variant.sra) {
                groups.push_back({1, 1, kEsiModDef_SraMapping[variant.fs3 ? 1 : 0][axis],
                                  &GetNames(variant.fs3, variant.axis, revision)});
            }
            module.groups = std::move(groups);
            modules.push_back(std::move(module));
        }
    }
    const auto add_connector = [&modules](std::uint32_t identifier, const char* text) {
        EsiModule module;
        module.identifier = identifier;
        module.type_text = text;
        module.name = text;
        modules.push_back(std::move(module));
    };
    if (inputs.x22_fitted) {
        add_connector(CanOpen::CModularDeviceProfile::MODULE_X22, "X22 Connector");
    }
    if (inputs.x23_fitted) {
        add_connector(CanOpen::CModularDeviceProfile::MODULE_X23, "X23 Connector");
    }
    if (inputs.x2_x5_fitted) {
        add_connector(CanOpen::CModularDeviceProfile::MODULE_X2_X5, "X2/X5 Connector");
    }
    return modules;
}

void EsiObjectNameIndex::Build(const CanOpen::CObjectDictionary& dictionary)
{
    m_names.clear();
    // The table is ordered by index and each index's objects by sub-index,
    // so every name's locations come out in ascending order.
    for (const auto& [index, objects] : dictionary.GetTable()) {
        for (const auto& object : objects) {
            if (object != nullptr) {
                m_names[object->m_name].emplace_back(index, object->m_sub_index);
            }
        }
    }
    m_built = true;
}

std::optional<EsiObjectNameIndex::Location> EsiObjectNameIndex::Find(std::string_view name,
                                                                     std::uint16_t mapping_index) const
{
    const auto found = m_names.find(name);
    if (found == m_names.end()) {
        return std::nullopt;
    }
    const bool own_axis_only = (mapping_index & kEsiModDef_ConnectionMask) == kEsiModDef_ConnectionBits;
    for (const Location& location : found->second) {
        if (!own_axis_only || (location.first & kEsiModDef_AxisBit) == (mapping_index & kEsiModDef_AxisBit)) {
            return location;
        }
    }
    return std::nullopt;
}
