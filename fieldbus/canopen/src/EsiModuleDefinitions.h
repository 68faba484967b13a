// The modules of the EtherCAT slave information document: the safety
// parameter modules of each axis (SRA download or PC-tool configured) and the
// option-connector modules, the safety parameter names each maps, and the
// name index through which those names are found in the object dictionary.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace CanOpen {
class CObjectDictionary;
}

// One safety parameter mapping of a module (a SafetyParaMapping element).
struct EsiParaMappingGroup
{
    std::uint8_t fixed = 1;  // always 1; not printed
    std::uint8_t sra = 0;    // 1: the SRA parameters, written with SRA_Parameter="1"
    std::uint16_t mapping_index = 0;
    const std::vector<std::string>* names = nullptr;  // the parameter names, in order
};

// One module of the document's Modules element.
struct EsiModule
{
    std::uint32_t identifier = 0;  // ModuleIdent; objects name it in their module list
    std::string type_text;
    std::string name;
    // The SafetyParaMapping elements; absent for the connector modules.
    std::optional<std::vector<EsiParaMappingGroup>> groups;
    // 1 for axis 1, 2 for axis 2; absent for the connector modules.
    std::optional<std::uint16_t> slot;
    bool sra = false;  // SRA_ParameterSupported
    std::uint16_t rx_pdo = 0;  // fixed output PDO, 0 for none
    std::uint16_t tx_pdo = 0;  // fixed input PDO, 0 for none
};

// One record of the safety parameter table.
struct EsiSafetyParameter
{
    std::string name;  // per-axis names end so that "Axis 1"/"Axis 2" follows directly
    std::uint8_t axis_kind = 0;  // 0 one for the drive, 1 one per axis, other: not used
    std::uint8_t fs3_only = 0;  // non-zero: exists only with an FS3 card
    std::uint8_t revision = 0;  // 0 both parameter revisions, 1 or 2 that revision only
};

// What decides the module list.
struct EsiModuleListInputs
{
    std::uint8_t axis_count = 0;
    bool safety_fitted = false;
    bool fs3 = false;  // the safety card is an FS3 card (else FS2)
    std::uint8_t parameter_revision = 1;  // 1, or 2 for any other value of the device
    bool x22_fitted = false;
    bool x23_fitted = false;
    bool x2_x5_fitted = false;  // the connector list holds an entry of kind 2
};

class EsiModuleDefinitions
{
public:
    using NameList = std::vector<std::string>;

    static constexpr const char* SOURCE_PATH = "fieldbus/canopen/src/EsiModuleDefinitions";

    // The drive's safety parameter table (empty until the safety parameters
    // are defined: a safety module then maps only its connection parameters).
    static std::span<const EsiSafetyParameter> DriveSafetyParameters();

    // The eight lists from the drive's table, or from the given table. A
    // revision selector other than 0, 1 and 2 is an assertion.
    EsiModuleDefinitions();
    explicit EsiModuleDefinitions(std::span<const EsiSafetyParameter> table);

    // The safety parameter names of a card type, axis (1, 2) and parameter
    // revision (1, 2).
    const NameList& GetNames(bool fs3, std::uint8_t axis, std::uint8_t revision) const;

    // The connection parameter names of an axis's SRA and PC-tool modules.
    static const NameList& SraConnectionNames(std::uint8_t axis);
    static const NameList& TunestageConnectionNames(std::uint8_t axis);

    // The fixed PDOs of the safety modules of every variant (axis count,
    // card type, revision), each once, in module-table order.
    static std::vector<std::uint16_t> SafetyModulePdos();
    // The identifiers of the safety modules of every variant that carry
    // `pdo_index` as their output or input PDO, in module-table order.
    static std::vector<std::uint32_t> SafetyModulesWithPdo(std::uint16_t pdo_index);

    // The module list: the safety modules of every axis (axis 1 first, SRA
    // before PC tool) when a safety card is fitted, then the fitted connector
    // modules X22, X23, X2/X5. The groups refer to this object's lists.
    std::vector<EsiModule> BuildModuleList(const EsiModuleListInputs& inputs) const;

private:
    static std::size_t ListNumber(bool fs3, std::uint8_t axis, std::uint8_t revision);

    NameList m_lists[8];
};

// The dictionary's objects by exact name, built once per generation: for a
// name, every (index, sub-index) that carries it in ascending order.
class EsiObjectNameIndex
{
public:
    using Location = std::pair<std::uint16_t, std::uint8_t>;

    void Build(const CanOpen::CObjectDictionary& dictionary);
    bool IsBuilt() const { return m_built; }
    // The first object named `name`; for the connection mappings (0x1E00,
    // 0x1E10) only objects whose index bit 4 equals that of the mapping index.
    std::optional<Location> Find(std::string_view name, std::uint16_t mapping_index) const;

private:
    bool m_built = false;
    std::unordered_map<std::string_view, std::vector<Location>> m_names;
};
