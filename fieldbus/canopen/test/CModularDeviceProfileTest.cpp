// The modular device profile: the module list the board description and the
// stack's safety card type give, the master's writes of 0xF030 (connector modules only when fitted, the
// safety modules any value holding every bit of one of the axis's own two) and the parameter source they set.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "CCanOpenStack.h"
#include "CCommandList.h"
#include "CControlFactoryParams.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CHwInterface.h"
#include "CModularDeviceProfile.h"
#include "CObjectDictionary.h"
#include "CReadWriteCommand.h"
#include "CSystemInfo.h"
#include "ParameterFileTypes.h"
#include "Safety/CSafeMotionMonitor.h"
#include "Safety/CSafetySystem.h"
#include "ScopedLogCapture.h"

namespace CanOpen {

class ModularDeviceProfileTest : public ::testing::Test
{
protected:
    // A board with the safety monitor card (safety-option word 1, else
    // `option_word`) of type `card_type` (3 the FS3 card) and `axes` axes, on fieldbus `features`, whose feedbacks use
    // `connectors`; the stack built for it holds the profile. The model
    // text's safety digit (1) names neither card.
    void Describe(std::uint8_t axes, std::uint8_t card_type, std::uint32_t features,
                  const std::vector<std::uint8_t>& connectors, std::uint32_t option_word = 1)
    {
        CSystemInfo& info = m_hw.GetSystemInfo();
        CControlFactoryParams& params = info.GetControlFactoryParams();
        ASSERT_EQ(params.FindItem("AxisCount")->SetFromRecord(ParamType::U8, 1, &axes), STATUS_SUCCESS);
        ASSERT_EQ(params.FindItem("FeatureSelection")
                      ->SetFromRecord(ParamType::U32, 4, reinterpret_cast<const std::uint8_t*>(&features)),
                  STATUS_SUCCESS);
        const char model[] = "VRX7T-SPE-2V03S-A100-0000";
        ASSERT_EQ(params.FindItem("ModelNumber")
                      ->SetFromRecord(ParamType::String, static_cast<std::uint16_t>(std::strlen(model)),
                                      reinterpret_cast<const std::uint8_t*>(model)),
                  STATUS_SUCCESS);
        const auto count = static_cast<std::uint8_t>(connectors.size());
        ASSERT_EQ(params.Feedback().SetFromRecord("Count", ParamType::U8, 1, &count), STATUS_SUCCESS);
        for (std::size_t i = 0; i < connectors.size(); ++i) {
            params.Feedback().GetRecord(i).ConnectorId = connectors[i];
        }
        // Reads the connector usage (no description file: the values above stay).
        info.InitControlBoard(nullptr, m_hw.GetGeneralPurposeFake());
        m_hw.m_safety_option_word = option_word;
        m_hw.m_safety_option_code = card_type;
        for (std::uint16_t instance = 1; instance <= axes; ++instance) {
            m_list.RegisterCommand(new CReadWriteCommand<std::uint64_t>(
                Safety::CSafeMotionMonitor::ID_GENERAL_0XEA, "AXIS#.TESTSOURCE", instance, 9, 0, 0, 0, true,
                std::make_shared<CGetCmdDataDirect<std::uint64_t>>(&m_source[instance - 1]),
                std::make_shared<CSetCmdDataDirect<std::uint64_t>>(&m_source[instance - 1]),
                std::make_shared<CCommandLimitsMinMax<std::uint64_t>>(0, 100)));
        }
        m_stack = std::make_unique<CCanOpenStack>(m_hw, "CEtherCAT", nullptr, 2, nullptr, nullptr, nullptr, nullptr,
                                                  m_cycle_time, m_cycle_time_counter, &m_safety);
        for (const auto& profile : m_stack->GetProfiles()) {
            if (auto* modular = dynamic_cast<CModularDeviceProfile*>(profile.get())) {
                m_profile = modular;
            }
        }
        ASSERT_NE(m_profile, nullptr);
        m_profile->CreateObjects(m_stack->GetObjectDictionary(), m_list, nullptr);
    }
    std::string Read(std::uint16_t index, std::uint8_t sub_index)
    {
        const CObject* object = m_stack->GetObjectDictionary().Find(index, sub_index);
        if (object == nullptr) {
            return "none";
        }
        std::int64_t value = 0;
        const EStatus status = object->ReadValue(value);
        return status == STATUS_SUCCESS ? std::to_string(value) : "status " + std::to_string(status);
    }
    CObject* Find(std::uint16_t index, std::uint8_t sub_index)
    {
        return m_stack->GetObjectDictionary().Find(index, sub_index);
    }

    static constexpr std::uint32_t kEtherCat = 2;
    ScopedLogCapture m_log;
    CHwInterface m_hw;
    CCommandList m_list;
    std::uint32_t m_cycle_time = 32;
    std::uint32_t m_cycle_time_counter = 0;
    std::unique_ptr<Safety::CSafetySystem> m_safety;
    std::uint64_t m_source[2] = {9, 9};
    std::unique_ptr<CCanOpenStack> m_stack;
    CModularDeviceProfile* m_profile = nullptr;
};

TEST_F(ModularDeviceProfileTest, SingleAxisFs3ListsItsModulesAndAcceptsOnlyItsOwnSafetyModules)
{
    Describe(1, 3, kEtherCat, {22, 2});
    EXPECT_EQ(m_profile->GetModuleIdents(), (std::vector<std::uint32_t>{0x140000, 0x400000, 0x1000000}));
    EXPECT_EQ(Read(0xF000, 1), "16");
    EXPECT_EQ(Read(0xF000, 2), "3");
    EXPECT_EQ(Read(0xF030, 2), std::to_string(0x400000));
    EXPECT_EQ(Read(0xF050, 3), std::to_string(0x1000000));
    EXPECT_EQ(m_profile->GetModuleIdent(3).GetStatus(), 60);

    EXPECT_EQ(m_profile->SetModuleIdent(0x800000, 0), 3);
    EXPECT_TRUE(m_log.Contains("Module ident 0x800000 is set on sub-index 0 by ECAT master"));
    EXPECT_TRUE(m_log.Contains("Module set to X23 but X23 not fitted"));
    EXPECT_EQ(m_profile->GetModuleIdents()[0], 0x140000U);

    struct Case
    {
        std::uint32_t ident;
        EStatus status;
        std::uint32_t stored;
        std::uint64_t source;
    };
    // Refusals keep the list and the parameter source as they were; a value with
    // further bits is the module whose bits it holds, the PC tool's first.
    for (const Case c : {Case{0x110000, 3, 0x140000, 9}, Case{0x0F0000, 3, 0x140000, 9},
                         Case{0x180100, STATUS_SUCCESS, 0x180100, 0}, Case{0x140000, STATUS_SUCCESS, 0x140000, 4},
                         Case{0x1180000, STATUS_SUCCESS, 0x1180000, 0}, Case{0x1140000, STATUS_SUCCESS, 0x1140000, 4},
                         Case{0xFFFFFFFF, STATUS_SUCCESS, 0xFFFFFFFF, 0}}) {
        SCOPED_TRACE(c.ident);
        EXPECT_EQ(Find(0xF030, 1)->WriteValue(c.ident), c.status);
        EXPECT_EQ(m_profile->GetModuleIdents()[0], c.stored);
        EXPECT_EQ(m_source[0], c.source);
    }
    EXPECT_TRUE(m_log.Contains("Attempted to set invalid safety module 0x000f0000 for model"));
    EXPECT_EQ(m_profile->SetModuleIdent(0x140000, 3), 60);
}

TEST_F(ModularDeviceProfileTest, DualAxisFs2SelectsTheSecondAxisSource)
{
    Describe(2, 2, kEtherCat, {});
    EXPECT_EQ(m_profile->GetModuleIdents(), (std::vector<std::uint32_t>{0x1110000, 0x210000}));
    EXPECT_EQ(m_profile->SetModuleIdent(0x220000, 1), STATUS_SUCCESS);
    EXPECT_EQ(m_source[1], 0U);
    EXPECT_EQ(m_source[0], 9U);
    EXPECT_EQ(m_profile->SetModuleIdent(0x220000, 0), 3);
    EXPECT_EQ(m_profile->SetModuleIdent(0x1120000, 0), STATUS_SUCCESS);
    EXPECT_EQ(m_source[0], 0U);
}

// Without the safety card (pass-through plus here) the list holds the
// connector modules only, and the master may plug any other module.
TEST_F(ModularDeviceProfileTest, WithoutTheSafetyCardAnyOtherModuleIsStored)
{
    Describe(1, 3, kEtherCat, {22}, 2);
    EXPECT_EQ(m_profile->GetModuleIdents(), (std::vector<std::uint32_t>{0x400000}));
    EXPECT_EQ(m_profile->SetModuleIdent(0x110000, 0), STATUS_SUCCESS);
    EXPECT_EQ(m_profile->GetModuleIdents()[0], 0x110000U);
    EXPECT_EQ(m_source[0], 9U);
}

TEST_F(ModularDeviceProfileTest, ANonEtherCatDeviceHasNoneOfTheObjects)
{
    Describe(1, 3, 4, {22});
    for (const std::uint16_t index : {0xF000, 0xF030, 0xF050}) {
        EXPECT_EQ(Find(index, 0), nullptr) << std::hex << index;
    }
}

}  // namespace CanOpen
