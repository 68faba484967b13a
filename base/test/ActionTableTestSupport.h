// Test doubles for the action-table tests: a safety card that answers the
// card queries as told, an axis manager that reports axes without building
// them, real digital I/O channels on a simulated FPGA block, and resources
// whose axis, analog and gantry answers the test sets.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ActionTable/CActionTableResources.h"
#include "ActionTable/CSequencerResources.h"
#include "CAxisLimits.h"
#include "CAxis.h"
#include "CAxisManager.h"
#include "CDigitalIoCfgGroup.h"
#include "CDigitalIoManager.h"
#include "CFpgaControlModule.h"
#include "CFpgaCyclicFake.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CHwInterface.h"
#include "CId.h"
#include "CService.h"
#include "CTessaformDrive.h"
#include "PooledMemoryResource.h"
#include "CUnits.h"
#include "Safety/CSafetySystem.h"

namespace acttest {

class FakeSafetyCard : public Safety::CSafetySystem
{
public:
    explicit FakeSafetyCard(std::uint32_t card_type, std::uint8_t option = 0, std::uint8_t generation = 1)
        : CSafetySystem(card_type, 1), m_option(option), m_generation(generation)
    {
    }
    std::uint8_t GetSafetyOption() override { return m_option; }
    std::uint8_t GetFirmwareGeneration() override { return m_generation; }
    bool IsSinDualEnabled(std::uint16_t instance) override { return instance < 3 && m_sin_dual[instance]; }
    bool IsSoutDualEnabled(std::uint16_t instance) override { return instance < 3 && m_sout_dual[instance]; }
    void RegisterCommands(CCommandList& /*list*/) override {}
    EStatus PrintInfo(CCharBuf& /*output*/) override { return 0; }

    std::uint8_t m_option;
    std::uint8_t m_generation;
    bool m_sin_dual[3]{};
    bool m_sout_dual[3]{};
};

// Reports a number of axes; nothing else of the axes exists.
class FakeAxisManager : public CAxisManager
{
public:
    explicit FakeAxisManager(std::uint8_t count) : m_count(count) {}
    std::uint8_t GetAxisCount() const override { return m_count; }

private:
    std::uint8_t m_count;
};

// A digital I/O block with described channels: {id, type (1 input, 2
// output, 3 bidirectional), bit, cfg, hardware types}.
struct DigitalIoBlock
{
    struct Item
    {
        std::uint8_t id;
        std::uint8_t type;
        std::uint8_t bit;
        std::uint32_t cfg = 0;
        std::uint32_t hw_types = 0;
    };
    explicit DigitalIoBlock(const std::vector<Item>& items)
    {
        CDigitalIoCfgGroup group(0);
        const auto count = static_cast<std::uint8_t>(items.size());
        (void)group.SetFromRecord("Count", 6, 1, &count);
        for (std::size_t i = 0; i < items.size(); ++i) {
            SDigitalIoConfig& record = group.GetRecord(i);
            record.Id = items[i].id;
            record.Type = items[i].type;
            record.BitOffset = items[i].bit;
            record.Cfg = items[i].cfg;
            record.HwTypes = items[i].hw_types;
        }
        (void)manager.CreateDigitalIos(group);
    }
    CFpgaGeneralPurposeFake gp;
    CFpgaCyclicFake cyclic;
    CFpgaControlModule window{gp, 0, 0x1400};
    CFpgaDigitalIO fpga{window, cyclic};
    CDigitalIoManager manager{fpga, CDigitalIoManager::NO_ENABLE_BIT, 0};
};

// The axis objects a test hands the resources.
struct AxisParts
{
    CUnits units;
    CAxisLimits limits;
    std::uint8_t brake_control = 0;
};

// Resources of table Base whose axis, analog and gantry answers come from
// the test; Rebuild makes the kind lists again with those answers.
template <typename Base>
class TestResources : public Base
{
public:
    explicit TestResources(const ActionTable::SResourceReferences& references) : Base(references) {}

    CUnits* GetAxisUnits(CId axis) override { return &m_axes[axis.Get() - 1].units; }
    CAxisLimits* GetAxisVelocityLimits(CId axis) override { return &m_axes[axis.Get() - 1].limits; }
    std::uint8_t GetAxisBrakeControl(CId axis) override { return m_axes[axis.Get() - 1].brake_control; }
    bool IsGantryActive() override { return m_gantry; }
    bool HasAnalogInputs() override { return m_analog_inputs; }
    std::shared_ptr<ActionTable::CResources::IdList> GetAnalogInputIds() override
    {
        return std::make_shared<ActionTable::CResources::IdList>(
            m_analog_inputs ? std::vector<unsigned char>{1} : std::vector<unsigned char>{});
    }
    bool HasAnalogOutputs() override { return m_analog_outputs; }
    std::shared_ptr<ActionTable::CResources::IdList> GetAnalogOutputIds() override
    {
        return std::make_shared<ActionTable::CResources::IdList>(
            m_analog_outputs ? std::vector<unsigned char>{1} : std::vector<unsigned char>{});
    }
    bool IsAnalogOutputOwned(CId /*aout*/) override { return m_analog_output_owned; }

    void Rebuild()
    {
        this->BuildSourceTypeLimits();
        this->BuildTaskTypeLimits();
        this->BuildConditionTypeLimits();
    }

    AxisParts m_axes[2];
    bool m_gantry = false;
    bool m_analog_inputs = false;
    bool m_analog_outputs = false;
    bool m_analog_output_owned = true;
};

// Real axes handed to a block-model drive as its axis manager, for the
// handlers that act on axis objects; the drive forgets them again when they go.
struct DriveAxes
{
    DriveAxes(CTessaformDrive& tessaform, std::uint8_t count) : drive(tessaform)
    {
        manager.CreateAxes(count, hw, drive, service, memory);
        drive.SetAxisManager(&manager);
    }
    ~DriveAxes() { drive.SetAxisManager(nullptr); }
    DriveAxes(const DriveAxes&) = delete;
    DriveAxes& operator=(const DriveAxes&) = delete;
    CAxis& Axis(std::uint16_t number) { return *manager.GetAxis(CId(number)); }

    CTessaformDrive& drive;
    CHwInterface hw;
    CService service;
    PooledMemoryResource memory{0};
    CAxisManager manager;
};

// The values of a value-list limits object.
// The references of a drive with these axes and this safety card only.
inline ActionTable::SResourceReferences AxesAndCard(CAxisManager* axes, Safety::CSafetySystem* safety)
{
    ActionTable::SResourceReferences references;
    references.axes = axes;
    references.safety = safety;
    return references;
}

inline std::vector<unsigned> Values(const std::shared_ptr<CCommandLimits>& limits)
{
    CCommandRequest request;
    request.operation = CmdOperation::ValueList;
    std::vector<unsigned> values;
    if (limits->Query(request) == 0) {
        const auto* words = static_cast<const std::uint64_t*>(request.GetListAddress());
        for (std::uint32_t i = 0; i < request.GetListCount(); ++i) {
            values.push_back(static_cast<unsigned>(words[i]));
        }
    }
    return values;
}

}  // namespace acttest
