// The modules, slots and process data objects of the slave information
// document, over a small dictionary of its own: which modules a board gets,
// what their SafetyParaMappings map, that each Crc32 covers exactly its
// module's text, the Exclude tables, gaps and WORD entries, and that a module
// too large for its text area fails the generation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CCommandList.h"
#include "CControlFactoryParams.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CGenerateEsi.h"
#include "CHwInterface.h"
#include "CObjectDictionary.h"
#include "CObjectDictionaryHelper.h"
#include "CSystemInfo.h"
#include "CollectingReply.h"
#include "EsiDocumentCheck.h"
#include "EsiModuleDefinitions.h"
#include "ParameterFileTypes.h"
#include "Safety/CSafeMotionMonitor.h"
#include "Safety/CSafetySystem.h"
#include "Safety/SafetyEnumDataTypes.h"
#include "Safety/SafetyModuleIdentifiers.h"
#include "ScopedLogCapture.h"

namespace CanOpen {

namespace {

namespace EsiModTestIds = Safety::SafetyModuleIdentifiers;

// CRC-32, polynomial 0x04C11DB7, most significant bit first, start 0, no
// final exclusive-or: written bit by bit, independent of the table version.
std::uint32_t EsiModTest_Crc(const std::string& text)
{
    std::uint32_t crc = 0;
    for (const char c : text) {
        crc ^= static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 24;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x80000000U) != 0 ? (crc << 1) ^ 0x04C11DB7U : crc << 1;
        }
    }
    return crc;
}

struct EsiModTest_Module
{
    std::uint32_t crc_attribute = 0;
    std::string text;  // from the CR LF behind the opening tag through "</Module>"
};

std::vector<EsiModTest_Module> EsiModTest_Modules(const std::string& document)
{
    static const std::string open = "\t\t\t<Module Crc32=\"#x";
    static const std::string close = "</Module>";
    std::vector<EsiModTest_Module> modules;
    for (std::size_t at = document.find(open); at != std::string::npos; at = document.find(open, at + 1)) {
        EsiModTest_Module module;
        module.crc_attribute = static_cast<std::uint32_t>(std::stoul(document.substr(at + open.size(), 8), nullptr, 16));
        const std::size_t text_start = document.find("\">", at) + 2;
        const std::size_t text_end = document.find(close, text_start) + close.size();
        module.text = document.substr(text_start, text_end - text_start);
        modules.push_back(module);
    }
    return modules;
}

// The text of the first element that starts with `start`, through `end`.
std::string EsiModTest_Element(const std::string& text, const std::string& start, const std::string& end)
{
    const std::size_t from = text.find(start);
    if (from == std::string::npos) {
        return {};
    }
    const std::size_t to = text.find(end, from);
    return to == std::string::npos ? std::string() : text.substr(from, to + end.size() - from);
}

std::size_t EsiModTest_Count(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

// The lines of an entry (5 tabs for the Entry, 6 for its contents).
std::string EsiModTest_Entry(const std::vector<std::string>& lines)
{
    std::string entry = "\t\t\t\t\t<Entry>\r\n";
    for (const std::string& line : lines) {
        entry += "\t\t\t\t\t\t" + line + "\r\n";
    }
    return entry + "\t\t\t\t\t</Entry>\r\n";
}

// The safety parameter table of these tests.
const std::vector<EsiSafetyParameter> kEsiModTest_Parameters = {
    {"Safe speed limit - ", 1, 0, 0},
    {"Safe stop mode - ", 1, 0, 0},
    {"Safe global timeout", 0, 0, 0},
    {"Safe cam limit - ", 1, 1, 0},
    {"Safe ramp - ", 1, 0, 2},
    {"Not a parameter", 7, 0, 0},
};

// Every module identifier of an axis's safety modules.
const std::vector<std::uint32_t> kEsiModTest_AxisModules[2] = {
    {EsiModTestIds::M1, EsiModTestIds::M2, EsiModTestIds::M4, EsiModTestIds::M5, EsiModTestIds::M7,
     EsiModTestIds::M8, EsiModTestIds::M10, EsiModTestIds::M11, EsiModTestIds::T1, EsiModTestIds::T2,
     EsiModTestIds::T4, EsiModTestIds::T5, EsiModTestIds::T7, EsiModTestIds::T8, EsiModTestIds::T10,
     EsiModTestIds::T11},
    {EsiModTestIds::M3, EsiModTestIds::M6, EsiModTestIds::M9, EsiModTestIds::M12, EsiModTestIds::T3,
     EsiModTestIds::T6, EsiModTestIds::T9, EsiModTestIds::T12},
};

}  // namespace

class GenerateEsiModulesTest : public ::testing::Test
{
protected:
    struct Board
    {
        std::uint8_t axes = 1;
        bool fs3 = true;  // the stack's safety card type is the FS3 card's
        bool safety = true;
        std::uint8_t revision = 1;
        std::vector<std::uint8_t> connectors;
    };

    // The board description and the safety card.
    void Describe(const Board& board)
    {
        m_board = board;
        CControlFactoryParams& params = m_hw.GetSystemInfo().GetControlFactoryParams();
        ASSERT_EQ(params.FindItem("AxisCount")->SetFromRecord(ParamType::U8, 1, &board.axes), STATUS_SUCCESS);
        const char model[] = "VRX7T-SPE-2V03S-A100-0000";
        ASSERT_EQ(params.FindItem("ModelNumber")
                      ->SetFromRecord(ParamType::String, static_cast<std::uint16_t>(std::strlen(model)),
                                      reinterpret_cast<const std::uint8_t*>(model)),
                  STATUS_SUCCESS);
        const auto count = static_cast<std::uint8_t>(board.connectors.size());
        ASSERT_EQ(params.Feedback().SetFromRecord("Count", ParamType::U8, 1, &count), STATUS_SUCCESS);
        for (std::size_t i = 0; i < board.connectors.size(); ++i) {
            params.Feedback().GetRecord(i).ConnectorId = board.connectors[i];
        }
        m_hw.GetSystemInfo().InitControlBoard(nullptr, m_hw.GetGeneralPurposeFake());
        if (board.safety) {
            Safety::CSafeMotionMonitor::HardwareValues values;
            values.axis_count = board.axes;
            m_safety = std::make_unique<Safety::CSafeMotionMonitor>(values, m_list, Safety::SafetyAxisContext{1},
                                                                    Safety::CSafetySystem::Settings{});
            if (board.revision == 2) {
                m_safety->SetFirmwareVersionText("S_01-20-000");
                m_safety->UpdateFirmwareGeneration();
            }
        }
    }

    std::uint16_t* Value16(std::uint16_t value) { return &m_values16.emplace_back(value); }
    std::uint32_t* Value32(std::uint32_t value) { return &m_values32.emplace_back(value); }

    void Variable16(std::uint16_t index, std::uint8_t sub_index, const std::string& name, std::uint16_t value)
    {
        CObjectDictionaryHelper::AddVariableObject<std::uint16_t>(*m_dictionary, name, index, sub_index,
                                                                  ACCESS_READ_ONLY, Value16(value), 1, 0);
    }

    // A mapping index whose entries read the given words.
    void Mapping(std::uint16_t index, const std::vector<std::uint32_t>& words,
                 const std::vector<EnumValueText>& modules = {})
    {
        CObjectDictionaryHelper::AddNumElementsObject(*m_dictionary, "Mapping", index, OBJECT_CODE_ARRAY, 1);
        for (std::size_t s = 0; s < words.size(); ++s) {
            CObjectDictionaryHelper::AddVariableObject<std::uint32_t>(
                *m_dictionary, "Mapping entry", index, static_cast<std::uint8_t>(s + 1), ACCESS_READ_ONLY,
                Value32(words[s]), 1, 0);
        }
        if (!modules.empty()) {
            CObjectDictionaryHelper::SetEnumInfo(*m_dictionary, index, 0, modules);
        }
    }

    // The axis's safety modules (only its SRA modules with `sra_only`).
    static std::vector<EnumValueText> Members(std::uint8_t axis, const std::string& text = {}, bool sra_only = false)
    {
        std::vector<EnumValueText> members;
        for (const std::uint32_t id : kEsiModTest_AxisModules[axis - 1]) {
            if (!sra_only || (id & 0x50000U) != 0) {
                members.emplace_back(id, text);
            }
        }
        return members;
    }

    // The dictionary: the objects the device part needs (InitCmd targets,
    // free and fixed PDOs), and per axis the safety module's PDOs, its
    // connection record and its safety parameters.
    void BuildDictionary(std::uint16_t module_default = 100, std::uint16_t device_default = 7)
    {
        m_dictionary.reset();
        m_dictionary = std::make_unique<CObjectDictionary>();
        CObjectDictionary& dictionary = *m_dictionary;
        using Helper = CObjectDictionaryHelper;
        Variable16(0x2000, 0, "Device parameter", device_default);
        for (std::uint8_t axis = 1; axis <= m_board.axes; ++axis) {
            const std::uint16_t offset = static_cast<std::uint16_t>((axis - 1) * 0x800);
            Helper::AddVariableObject<std::int8_t>(dictionary, "Modes of operation", 0x6060 + offset, 0,
                                                   ACCESS_READ_ONLY, &m_mode, axis, 0);
            Helper::AddNumElementsObject(dictionary, "Interpolation time period", 0x60C2 + offset, OBJECT_CODE_RECORD,
                                         axis);
            Helper::AddVariableObject<std::uint8_t>(dictionary, "Time units", 0x60C2 + offset, 1, ACCESS_READ_ONLY,
                                                    &m_units, axis, 0);
            Helper::AddVariableObject<std::int8_t>(dictionary, "Time index", 0x60C2 + offset, 2, ACCESS_READ_ONLY,
                                                   &m_mode, axis, 0);
            Helper::AddNumElementsObject(dictionary, "Velocity factor", 0x6096 + offset, OBJECT_CODE_ARRAY, axis);
            Helper::AddVariableObject<std::uint32_t>(dictionary, "Numerator", 0x6096 + offset, 1, ACCESS_READ_ONLY,
                                                     Value32(1), axis, 0);
            Helper::AddVariableObject<std::uint32_t>(dictionary, "Divisor", 0x6096 + offset, 2, ACCESS_READ_ONLY,
                                                     Value32(1), axis, 0);
        }
        Mapping(0x1600, {0x20000010, 0x00000008});
        Mapping(0x1A00, {0x20000010});
        Mapping(0x1B00, {});
        if (!m_board.safety) {
            return;
        }
        for (std::uint8_t axis = 1; axis <= m_board.axes; ++axis) {
            const auto offset = static_cast<std::uint16_t>((axis - 1) * 0x10);
            const std::string suffix = "Axis " + std::to_string(axis);
            Mapping(0x1650 + offset, {static_cast<std::uint32_t>(0x6640 + offset) << 16 | 0x01, 0x00000008},
                    Members(axis, "Safe Outputs " + suffix));
            Mapping(0x1A50 + offset,
                    {static_cast<std::uint32_t>(0x6E40 + offset) << 16 | 0x10,
                     static_cast<std::uint32_t>(0x6E40 + offset) << 16 | 0x0110},
                    Members(axis, "Safe Inputs " + suffix));
            Helper::AddVariableObject<bool>(dictionary, "Safe stop request " + suffix, 0x6640 + offset, 0,
                                            ACCESS_READ_ONLY, &m_flag, 1, 0);
            Helper::AddVariableObject<std::int32_t>(dictionary, "FSoE Safe position actual value i32 " + suffix,
                                                    0x6E40 + offset, 0, ACCESS_READ_ONLY, &m_position, 1, 0);
            const auto connection = static_cast<std::uint16_t>(0xE901 + offset);
            Helper::AddNumElementsObject(dictionary, "FSoE connection " + suffix, connection, OBJECT_CODE_RECORD, 1);
            const char* names[] = {"Communication Parameter Length", "Watchdog Time",
                                   "Application Parameter Length", "SRA CRC"};
            for (std::uint8_t s = 1; s <= 4; ++s) {
                Variable16(connection, s, names[s - 1], static_cast<std::uint16_t>(s * 10));
            }
            Helper::SetEnumInfo(dictionary, connection, 0, Members(axis));
            const auto parameters = static_cast<std::uint16_t>(0x2A00 + offset);
            Variable16(parameters, 0, "Safe speed limit - " + suffix, module_default);
            Helper::SetEnumInfo(dictionary, parameters, 0, Members(axis));
            Helper::AddVariableObject<std::uint8_t>(dictionary, "Safe stop mode - " + suffix, parameters + 1, 0,
                                                    ACCESS_READ_ONLY, &m_units, 1, 0);
            // An enumeration of the safety module: its data type is
            // described in the SRA modules only.
            Helper::SetEnumInfo(dictionary, parameters + 1, 0, Members(axis, {}, true));
            dictionary.Find(static_cast<std::uint16_t>(parameters + 1), 0)->m_enum_description =
                Safety::FindSafetyEnumDataType(1);
            Variable16(parameters + 2, 0, "Safe ramp - " + suffix, 5);
            Helper::SetEnumInfo(dictionary, parameters + 2, 0, Members(axis));
        }
        Variable16(0x2A20, 0, "Safe global timeout", 3);
        Helper::SetEnumInfo(dictionary, 0x2A20, 0, Members(1));
    }

    CGenerateEsi& Generator(std::uint32_t capacity = 1U << 22)
    {
        m_reply = std::make_unique<CollectingReply>(capacity);
        m_generator = std::make_unique<CGenerateEsi>(*m_reply, m_board.axes, m_board.safety, m_board.fs3,
                                                     m_hw.GetSystemInfo(), &m_safety, 10, 20,
                                                     EsiModuleDefinitions(kEsiModTest_Parameters));
        return *m_generator;
    }

    // The document, which the independent checks accept, except that the
    // X22 and X23 slots are offered even when the connector (and so its
    // module) is missing.
    std::string Generate()
    {
        EXPECT_EQ(Generator().Generate(), STATUS_SUCCESS);
        const std::string document = m_reply->Text();
        const EsiDocumentCheck check = EsiDocumentCheck::Run(document);
        if (!check.skipped) {
            std::string expected;
            for (const auto& [connector, ident] : {std::pair{22, "#x400000"}, std::pair{23, "#x800000"}}) {
                if (std::find(m_board.connectors.begin(), m_board.connectors.end(), connector) ==
                    m_board.connectors.end()) {
                    expected += std::string("Slot ModuleIdent ") + ident + " names no Module\n";
                }
            }
            EXPECT_EQ(check.output.substr(0, check.output.find("(document kept")), expected);
        }
        return document;
    }

    std::vector<std::uint32_t> ModuleIdents() const
    {
        std::vector<std::uint32_t> idents;
        for (const EsiModule& module : m_generator->GetModules()) {
            idents.push_back(module.identifier);
        }
        return idents;
    }

    ScopedLogCapture m_log;
    CHwInterface m_hw;
    CCommandList m_list;
    std::unique_ptr<Safety::CSafetySystem> m_safety;
    Board m_board;
    std::deque<std::uint16_t> m_values16;
    std::deque<std::uint32_t> m_values32;
    std::int8_t m_mode = 8;
    std::uint8_t m_units = 2;
    bool m_flag = false;
    std::int32_t m_position = 0;
    std::unique_ptr<CObjectDictionary> m_dictionary;
    std::unique_ptr<CollectingReply> m_reply;
    std::unique_ptr<CGenerateEsi> m_generator;
};

TEST_F(GenerateEsiModulesTest, EveryModuleCarriesTheCrcOfItsOwnText)
{
    ASSERT_EQ(EsiModTest_Crc("abc"), 0x2C17398CU);
    Describe({.axes = 2, .fs3 = false, .revision = 2, .connectors = {22, 23}});
    BuildDictionary();
    const std::string document = Generate();
    const std::vector<EsiModTest_Module> modules = EsiModTest_Modules(document);
    ASSERT_EQ(modules.size(), 6U);
    for (const EsiModTest_Module& module : modules) {
        SCOPED_TRACE(module.text.substr(0, 60));
        EXPECT_EQ(module.crc_attribute, EsiModTest_Crc(module.text));
        EXPECT_EQ(module.text.substr(0, 6), "\r\n\t\t\t\t");
        EXPECT_EQ(module.text.substr(module.text.size() - 12), "\t\t\t</Module>");
    }
    EXPECT_NE(document.find("\t\t\t</Module>\r\n\t\t</Modules>\r\n\t</Descriptions>\r\n</EtherCATInfo>\r\n"),
              std::string::npos);
}

TEST_F(GenerateEsiModulesTest, SingleAxisFs3Revision1OffersTheSraAndThePcToolModuleInSlotZero)
{
    Describe({.axes = 1, .fs3 = true, .revision = 1, .connectors = {}});
    BuildDictionary();
    const std::string document = Generate();
    EXPECT_EQ(ModuleIdents(), (std::vector<std::uint32_t>{0x140000, 0x180000}));
    EXPECT_NE(document.find("\t\t\t\t<Slots SlotPdoIncrement=\"16\" SlotIndexIncrement=\"#x800\" "
                            "DownloadModuleIdentList=\"1\">\r\n"
                            "\t\t\t\t\t<Slot MinInstances=\"1\" MaxInstances=\"1\">\r\n"
                            "\t\t\t\t\t\t<Name>Slot 0</Name>\r\n"
                            "\t\t\t\t\t\t<ModuleIdent Default=\"1\">#x140000</ModuleIdent>\r\n"
                            "\t\t\t\t\t\t<ModuleIdent Default=\"0\">#x180000</ModuleIdent>\r\n"
                            "\t\t\t\t\t</Slot>\r\n"),
              std::string::npos);

    const std::vector<EsiModTest_Module> modules = EsiModTest_Modules(document);
    ASSERT_EQ(modules.size(), 2U);
    const std::string& sra = modules[0].text;
    EXPECT_EQ(sra.substr(0, sra.find("</Name>") + 7),
              "\r\n\t\t\t\t<Type ModuleIdent=\"#x140000\" SRA_ParameterSupported=\"true\" ModuleClass=\"VRX7T\">"
              "FS3, Axis 1 - SRA</Type>\r\n\t\t\t\t<Name>VRX7T Single Axis - SRA Parameters - FS3</Name>");
    // The connection parameters, then the FS3 axis-1 revision-1 list: the
    // revision-2-only ramp is left out, a name no object carries is skipped.
    const std::string connection = EsiModTest_Element(sra, "<SafetyParaMapping Fixed=\"1\">", "</SafetyParaMapping>");
    EXPECT_NE(connection.find("<Index>#x1E00</Index>\r\n\t\t\t\t\t<Name></Name>\r\n\t\t\t\t\t<Entry>"),
              std::string::npos);
    EXPECT_EQ(EsiModTest_Count(connection, "<Index>#xE901</Index>"), 4U);
    const std::string parameters =
        EsiModTest_Element(sra, "<SafetyParaMapping SRA_Parameter=\"1\">", "</SafetyParaMapping>");
    EXPECT_NE(parameters.find("<Index>#x1E02</Index>"), std::string::npos);
    EXPECT_NE(parameters.find("<Name>Safe speed limit - Axis 1</Name>"), std::string::npos);
    EXPECT_NE(parameters.find("<Name>Safe stop mode - Axis 1</Name>\r\n\t\t\t\t\t\t<DataType>DT0800EN08</DataType>"),
              std::string::npos);
    EXPECT_NE(parameters.find("<Name>Safe global timeout</Name>"), std::string::npos);
    EXPECT_EQ(parameters.find("Safe ramp"), std::string::npos);
    EXPECT_LT(parameters.find("Safe speed limit"), parameters.find("Safe global timeout"));

    const std::string& tunestage = modules[1].text;
    EXPECT_NE(tunestage.find("<Name>VRX7T Single Axis - SRA Parameters configured via Tunestage - FS3 </Name>"),
              std::string::npos);
    EXPECT_EQ(tunestage.find("SRA_Parameter"), std::string::npos);
    EXPECT_EQ(EsiModTest_Count(tunestage, "<SafetyParaMapping"), 1U);
    const std::string tunestage_connection =
        EsiModTest_Element(tunestage, "<SafetyParaMapping Fixed=\"1\">", "</SafetyParaMapping>");
    EXPECT_EQ(EsiModTest_Count(tunestage_connection, "<Index>#xE901</Index>"), 3U);
    EXPECT_EQ(tunestage_connection.find("SRA CRC"), std::string::npos);
}

TEST_F(GenerateEsiModulesTest, TwoAxesFs2Revision2GiveEachSlotItsAxisModules)
{
    Describe({.axes = 2, .fs3 = false, .revision = 2, .connectors = {}});
    BuildDictionary();
    const std::string document = Generate();
    EXPECT_EQ(ModuleIdents(), (std::vector<std::uint32_t>{0x1110100, 0x1120100, 0x210100, 0x220100}));
    EXPECT_NE(document.find("<Name>Slot 0</Name>\r\n"
                            "\t\t\t\t\t\t<ModuleIdent Default=\"1\">#x1110100</ModuleIdent>\r\n"
                            "\t\t\t\t\t\t<ModuleIdent Default=\"0\">#x1120100</ModuleIdent>\r\n"
                            "\t\t\t\t\t</Slot>\r\n"
                            "\t\t\t\t\t<Slot MinInstances=\"1\" MaxInstances=\"1\">\r\n"
                            "\t\t\t\t\t\t<Name>Slot 1</Name>\r\n"
                            "\t\t\t\t\t\t<ModuleIdent Default=\"1\">#x210100</ModuleIdent>\r\n"
                            "\t\t\t\t\t\t<ModuleIdent Default=\"0\">#x220100</ModuleIdent>\r\n"),
              std::string::npos);

    const std::vector<EsiModTest_Module> modules = EsiModTest_Modules(document);
    ASSERT_EQ(modules.size(), 4U);
    // Axis 2 shares the connection parameters' names with axis 1: its
    // mapping 0x1E10 takes only the objects with index bit 4 set.
    for (const std::size_t second : {std::size_t{2}, std::size_t{3}}) {
        const std::string connection =
            EsiModTest_Element(modules[second].text, "<SafetyParaMapping Fixed=\"1\">", "</SafetyParaMapping>");
        EXPECT_NE(connection.find("<Index>#x1E10</Index>"), std::string::npos);
        EXPECT_EQ(EsiModTest_Count(connection, "<Index>#xE911</Index>"), second == 2 ? 4U : 3U);
        EXPECT_EQ(connection.find("#xE901"), std::string::npos);
    }
    const std::string axis2 = modules[2].text;
    EXPECT_NE(axis2.find("<RxPdo Mandatory=\"1\" Fixed=\"1\" Sm=\"2\">\r\n\t\t\t\t\t<Index>#x1660</Index>\r\n"
                         "\t\t\t\t\t<Name>Safe Outputs Axis 2</Name>\r\n"),
              std::string::npos);
    const std::string parameters =
        EsiModTest_Element(axis2, "<SafetyParaMapping SRA_Parameter=\"1\">", "</SafetyParaMapping>");
    EXPECT_NE(parameters.find("<Index>#x1E11</Index>"), std::string::npos);
    EXPECT_NE(parameters.find("<Name>Safe ramp - Axis 2</Name>"), std::string::npos);
    EXPECT_EQ(parameters.find("Safe global timeout"), std::string::npos);
    EXPECT_EQ(parameters.find("Safe cam limit"), std::string::npos) << "FS3 only";
    // Second-axis modules name the enumeration types of their objects DT09xx.
    EXPECT_NE(parameters.find("<DataType>DT0900EN08</DataType>"), std::string::npos);
    EXPECT_NE(axis2.find("<Name>DT0900EN08</Name>"), std::string::npos);
    EXPECT_EQ(axis2.find("DT0800EN08"), std::string::npos);
    EXPECT_NE(modules[0].text.find("<DataType>DT0800EN08</DataType>"), std::string::npos);
}

namespace {

const std::string kEsiModTest_ConnectorSlots = "\t\t\t\t\t<Slot MinInstances=\"0\" MaxInstances=\"1\">\r\n"
                                               "\t\t\t\t\t\t<Name>X22</Name>\r\n"
                                               "\t\t\t\t\t\t<ModuleIdent Default=\"1\">#x400000</ModuleIdent>\r\n"
                                               "\t\t\t\t\t</Slot>\r\n"
                                               "\t\t\t\t\t<Slot MinInstances=\"0\" MaxInstances=\"1\">\r\n"
                                               "\t\t\t\t\t\t<Name>X23</Name>\r\n"
                                               "\t\t\t\t\t\t<ModuleIdent Default=\"1\">#x800000</ModuleIdent>\r\n"
                                               "\t\t\t\t\t</Slot>\r\n"
                                               "\t\t\t\t</Slots>\r\n";

}  // namespace

TEST_F(GenerateEsiModulesTest, FittedConnectorModulesFollowTheSafetyModules)
{
    Describe({.axes = 1, .fs3 = false, .revision = 1, .connectors = {22, 23}});
    BuildDictionary();
    const std::string document = Generate();
    EXPECT_EQ(ModuleIdents(), (std::vector<std::uint32_t>{0x110000, 0x120000, 0x400000, 0x800000}));
    const std::vector<EsiModTest_Module> modules = EsiModTest_Modules(document);
    ASSERT_EQ(modules.size(), 4U);
    EXPECT_EQ(modules[2].text.substr(0, modules[2].text.find("<Profile>")),
              "\r\n\t\t\t\t<Type ModuleIdent=\"#x400000\" ModuleClass=\"VRX7T\">X22 Connector</Type>\r\n"
              "\t\t\t\t<Name>X22 Connector</Name>\r\n\t\t\t\t");
    EXPECT_NE(modules[3].text.find("<Name>X23 Connector</Name>"), std::string::npos);
    EXPECT_NE(document.find("</Slot>\r\n" + kEsiModTest_ConnectorSlots), std::string::npos);
}

TEST_F(GenerateEsiModulesTest, WithoutSafetyCardOnlyTheConnectorSlotsAreListed)
{
    Describe({.axes = 1, .fs3 = false, .safety = false, .revision = 1, .connectors = {}});
    BuildDictionary();
    const std::string document = Generate();
    EXPECT_TRUE(ModuleIdents().empty());
    EXPECT_NE(document.find("DownloadModuleIdentList=\"0\">\r\n" + kEsiModTest_ConnectorSlots), std::string::npos);
    EXPECT_NE(document.find("\t\t<Modules>\r\n\t\t</Modules>\r\n"), std::string::npos);
}

TEST_F(GenerateEsiModulesTest, CrcChangesWithAnAssignedObjectsDefaultNotWithTheDevicesOwnObjects)
{
    Describe({.axes = 1, .fs3 = true, .revision = 1, .connectors = {}});
    const auto first_crc = [this](std::uint16_t module_default, std::uint16_t device_default) {
        m_generator.reset();
        BuildDictionary(module_default, device_default);
        const std::vector<EsiModTest_Module> modules = EsiModTest_Modules(Generate());
        EXPECT_FALSE(modules.empty());
        return modules.empty() ? 0U : modules[0].crc_attribute;
    };
    const std::uint32_t original = first_crc(100, 7);
    EXPECT_NE(first_crc(101, 7), original);
    EXPECT_EQ(first_crc(100, 8), original);
}

// A module that comes within 100 bytes of its text area's end is reported and
// its text starts again behind an error line; its CRC covers what is left.
TEST_F(GenerateEsiModulesTest, AModuleBeyondItsTextAreaRestartsBehindAnErrorLine)
{
    Describe({.axes = 1, .fs3 = true, .revision = 1, .connectors = {}});
    BuildDictionary();
    const std::vector<EsiModTest_Module> whole = EsiModTest_Modules(Generate());
    ASSERT_EQ(whole.size(), 2U);
    ASSERT_GT(whole[0].text.size(), 1024U - 100U);

    CGenerateEsi& generator = Generator();
    generator.SetModuleAreaSize(1024);
    ASSERT_EQ(generator.Generate(), STATUS_SUCCESS) << ::testing::PrintToString(m_log.Lines());
    const std::vector<EsiModTest_Module> cut = EsiModTest_Modules(m_reply->Text());
    ASSERT_EQ(cut.size(), 2U);
    const std::string error = "Error: print buffer overrun\r\n";
    EXPECT_EQ(cut[0].text.substr(0, error.size()), error);
    EXPECT_LT(cut[0].text.size(), 1024U - 100U);
    EXPECT_EQ(cut[0].crc_attribute, EsiModTest_Crc(cut[0].text));
    // The text behind the error line is the end of the module's whole text.
    const std::string rest = cut[0].text.substr(error.size());
    EXPECT_EQ(whole[0].text.substr(whole[0].text.size() - rest.size()), rest);
    EXPECT_GE(m_log.Count(", 1024 (length, buffer size)"), 1U);
    EXPECT_EQ(m_log.Count("Overrun detected: "), m_log.Count(", 1024 (length, buffer size)"));
}

TEST_F(GenerateEsiModulesTest, AModulePdoMissingFromTheDictionaryFailsTheGeneration)
{
    // A safety card, but a dictionary without the safety objects.
    Describe({.axes = 1, .fs3 = true, .revision = 1, .connectors = {}});
    m_board.safety = false;
    BuildDictionary();
    m_board.safety = true;
    CGenerateEsi& generator = Generator();
    EXPECT_EQ(generator.Generate(), 1);
    EXPECT_TRUE(m_reply->Text().empty());
    EXPECT_EQ(m_log.Count("list element not found for index=5712"), 1U);
    EXPECT_EQ(m_log.Count("file: fieldbus/canopen/src/CGenerateEsi line: "), 1U);
}

TEST_F(GenerateEsiModulesTest, PdoEntriesGapsAndExcludes)
{
    Describe({.axes = 2, .fs3 = true, .revision = 1, .connectors = {}});
    BuildDictionary();
    const std::string document = Generate();
    const std::string devices = document.substr(0, document.find("<Modules>"));

    // The free RxPDO: Sm 2, the first axis's fixed PDOs excluded, one entry
    // and a gap.
    EXPECT_NE(devices.find("\t\t\t\t<RxPdo Fixed=\"0\" Sm=\"2\">\r\n\t\t\t\t\t<Index>#x1600</Index>\r\n"
                           "\t\t\t\t\t<Name>Outputs</Name>\r\n"
                           "\t\t\t\t\t<Exclude>#x1700</Exclude>\r\n\t\t\t\t\t<Exclude>#x1701</Exclude>\r\n"
                           "\t\t\t\t\t<Exclude>#x1702</Exclude>\r\n\t\t\t\t\t<Exclude>#x1720</Exclude>\r\n"
                           "\t\t\t\t\t<Exclude>#x1721</Exclude>\r\n\t\t\t\t\t<Exclude>#x1722</Exclude>\r\n" +
                           EsiModTest_Entry({"<Index>#x2000</Index>", "<SubIndex>0</SubIndex>", "<BitLen>16</BitLen>",
                                             "<Name>Device parameter</Name>", "<DataType>UINT</DataType>"}) +
                           EsiModTest_Entry({"<Index>#x0</Index>", "<BitLen>8</BitLen>", "<Name></Name>"}) +
                           "\t\t\t\t</RxPdo>\r\n"),
              std::string::npos);
    // Two axes: 0x1A00 excludes both axes' fixed TxPDOs; the fixed 0x1B00
    // (count 0, no Sm) excludes the free PDOs and its siblings of table 1 only.
    EXPECT_NE(devices.find("<Index>#x1A00</Index>\r\n\t\t\t\t\t<Name>Inputs</Name>\r\n"
                           "\t\t\t\t\t<Exclude>#x1B00</Exclude>\r\n\t\t\t\t\t<Exclude>#x1B01</Exclude>\r\n"
                           "\t\t\t\t\t<Exclude>#x1B02</Exclude>\r\n\t\t\t\t\t<Exclude>#x1B20</Exclude>\r\n"
                           "\t\t\t\t\t<Exclude>#x1B21</Exclude>\r\n\t\t\t\t\t<Exclude>#x1B22</Exclude>\r\n"
                           "\t\t\t\t\t<Entry>"),
              std::string::npos);
    EXPECT_NE(devices.find("\t\t\t\t<TxPdo Fixed=\"1\">\r\n\t\t\t\t\t<Index>#x1B00</Index>\r\n"
                           "\t\t\t\t\t<Name>Inputs</Name>\r\n"
                           "\t\t\t\t\t<Exclude>#x1A00</Exclude>\r\n\t\t\t\t\t<Exclude>#x1A01</Exclude>\r\n"
                           "\t\t\t\t\t<Exclude>#x1A02</Exclude>\r\n\t\t\t\t\t<Exclude>#x1A03</Exclude>\r\n"
                           "\t\t\t\t\t<Exclude>#x1B01</Exclude>\r\n\t\t\t\t\t<Exclude>#x1B02</Exclude>\r\n"
                           "\t\t\t\t</TxPdo>\r\n"),
              std::string::npos);
    // The modules' PDOs are not the device's.
    EXPECT_EQ(devices.find("<Index>#x1650</Index>"), std::string::npos);
    EXPECT_EQ(devices.find("<Index>#x1A60</Index>"), std::string::npos);

    const std::string module = EsiModTest_Modules(document).at(0).text;
    // In a module PDO a BOOLEAN is one bit, and a gap is written as in the device's.
    EXPECT_NE(module.find("<Name>Safe Outputs Axis 1</Name>\r\n" +
                          EsiModTest_Entry({"<Index>#x6640</Index>", "<SubIndex>0</SubIndex>", "<BitLen>1</BitLen>",
                                            "<Name>Safe stop request Axis 1</Name>", "<DataType>BOOL</DataType>"}) +
                          EsiModTest_Entry({"<Index>#x0</Index>", "<BitLen>8</BitLen>", "<Name></Name>"}) +
                          "\t\t\t\t</RxPdo>\r\n"),
              std::string::npos);
    // The 32-bit safe value travels as two 16-bit WORD halves.
    const std::string name = "<Name>FSoE Safe position actual value i32 Axis 1</Name>";
    EXPECT_NE(module.find("<Name>Safe Inputs Axis 1</Name>\r\n" +
                          EsiModTest_Entry({"<Index>#x6E40</Index>", "<SubIndex>0</SubIndex>", "<BitLen>16</BitLen>",
                                            name, "<DataType>WORD</DataType>"}) +
                          EsiModTest_Entry({"<Index>#x0</Index>", "<SubIndex>0</SubIndex>", "<BitLen>16</BitLen>",
                                            name, "<DataType>WORD</DataType>"}) +
                          "\t\t\t\t</TxPdo>\r\n"),
              std::string::npos);
}

TEST(EsiModuleDefinitionsTest, DistributesTheSafetyParametersOverTheEightLists)
{
    const EsiModuleDefinitions definitions(kEsiModTest_Parameters);
    struct Case
    {
        bool fs3;
        std::uint8_t axis;
        std::uint8_t revision;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {true, 1, 1, {"Safe speed limit - Axis 1", "Safe stop mode - Axis 1", "Safe global timeout",
                      "Safe cam limit - Axis 1"}},
        {true, 1, 2, {"Safe speed limit - Axis 1", "Safe stop mode - Axis 1", "Safe global timeout",
                      "Safe cam limit - Axis 1", "Safe ramp - Axis 1"}},
        {true, 2, 1, {"Safe speed limit - Axis 2", "Safe stop mode - Axis 2", "Safe cam limit - Axis 2"}},
        {true, 2, 2, {"Safe speed limit - Axis 2", "Safe stop mode - Axis 2", "Safe cam limit - Axis 2",
                      "Safe ramp - Axis 2"}},
        {false, 1, 1, {"Safe speed limit - Axis 1", "Safe stop mode - Axis 1", "Safe global timeout"}},
        {false, 1, 2, {"Safe speed limit - Axis 1", "Safe stop mode - Axis 1", "Safe global timeout",
                       "Safe ramp - Axis 1"}},
        {false, 2, 1, {"Safe speed limit - Axis 2", "Safe stop mode - Axis 2"}},
        {false, 2, 2, {"Safe speed limit - Axis 2", "Safe stop mode - Axis 2", "Safe ramp - Axis 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fs3 ? "FS3" : "FS2") + " axis " + std::to_string(c.axis) + " rev " +
                     std::to_string(c.revision));
        EXPECT_EQ(definitions.GetNames(c.fs3, c.axis, c.revision), c.names);
    }
    // The drive's own table is empty for now: every list is.
    const EsiModuleDefinitions drive;
    EXPECT_TRUE(drive.GetNames(true, 1, 1).empty());
    EXPECT_TRUE(drive.GetNames(false, 2, 2).empty());

    const std::vector<EsiSafetyParameter> bad = {{"Bad - ", 1, 0, 3}};
    EXPECT_THROW(EsiModuleDefinitions{bad}, AssertException);
}

TEST(EsiModuleDefinitionsTest, ModuleVariantsFollowTheIdentifierPattern)
{
    const EsiModuleDefinitions definitions;
    // Bits 16-19 the parameter set, 20-23 the axis, 0x1000000 axis 1 of a
    // dual-axis drive, 0x100 the second revision.
    for (const std::uint8_t axes : {1, 2}) {
        for (const bool fs3 : {false, true}) {
            for (const std::uint8_t revision : {1, 2}) {
                SCOPED_TRACE(std::to_string(axes) + (fs3 ? " FS3" : " FS2") + " rev " + std::to_string(revision));
                EsiModuleListInputs inputs;
                inputs.axis_count = axes;
                inputs.safety_fitted = true;
                inputs.fs3 = fs3;
                inputs.parameter_revision = revision;
                const std::vector<EsiModule> modules = definitions.BuildModuleList(inputs);
                ASSERT_EQ(modules.size(), 2U * axes);
                for (std::size_t i = 0; i < modules.size(); ++i) {
                    const EsiModule& module = modules[i];
                    const std::uint8_t axis = static_cast<std::uint8_t>(i / 2 + 1);
                    const bool sra = i % 2 == 0;
                    std::uint32_t expected = (sra ? (fs3 ? 0x40000U : 0x10000U) : (fs3 ? 0x80000U : 0x20000U)) |
                                             (axis == 2 ? 0x200000U : axes == 2 ? 0x1100000U : 0x100000U) |
                                             (revision == 2 ? 0x100U : 0U);
                    EXPECT_EQ(module.identifier, expected);
                    EXPECT_EQ(module.slot, axis);
                    EXPECT_EQ(module.sra, sra);
                    EXPECT_EQ(module.rx_pdo, axis == 1 ? 0x1650 : 0x1660);
                    EXPECT_EQ(module.tx_pdo, axis == 1 ? 0x1A50 : 0x1A60);
                    ASSERT_TRUE(module.groups.has_value());
                    ASSERT_EQ(module.groups->size(), sra ? 2U : 1U);
                    EXPECT_EQ(module.groups->front().mapping_index, axis == 1 ? 0x1E00 : 0x1E10);
                    EXPECT_EQ(module.groups->front().names->size(), sra ? 4U : 3U);
                    EXPECT_NE(module.type_text.find(fs3 ? "FS3, Axis " : "FS2, Axis "), std::string::npos);
                    EXPECT_NE(module.name.find(fs3 ? "- FS3" : "- FS2"), std::string::npos);
                    EXPECT_EQ(module.name.find("Rev2") != std::string::npos, revision == 2);
                }
            }
        }
    }
    EsiModuleListInputs none;
    none.axis_count = 2;
    none.x2_x5_fitted = true;
    const std::vector<EsiModule> connectors = definitions.BuildModuleList(none);
    ASSERT_EQ(connectors.size(), 1U);
    EXPECT_EQ(connectors[0].identifier, 0x1000000U);
    EXPECT_EQ(connectors[0].name, "X2/X5 Connector");
    EXPECT_FALSE(connectors[0].slot.has_value());
}

}  // namespace CanOpen
