// The slave information document over a small dictionary of its own: the
// device header by device kind, the attribute rules of the object
// descriptions (names, types, sizes, limits, defaults, flags), array and
// record data types, the device parts by device kind and axis count, and a
// failing lookup. Whole documents also go through xmllint and the
// independent ESI reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <regex>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "CControlFactoryParams.h"
#include "CGenerateEsi.h"
#include "CHwInterface.h"
#include "CObjectDictionary.h"
#include "CObjectDictionaryHelper.h"
#include "CSystemInfo.h"
#include "CanCore.h"
#include "CmdStatus.h"
#include "CollectingReply.h"
#include "EsiDocumentCheck.h"
#include "EsiModuleDefinitions.h"
#include "ParameterFileTypes.h"
#include "Safety/CSafetySystem.h"
#include "ScopedLogCapture.h"

namespace CanOpen {

namespace {

std::string GenerateEsiTest_Tabs(int count)
{
    return std::string(static_cast<std::size_t>(count), '\t');
}

std::size_t GenerateEsiTest_Count(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

// The connector slots X22 and X23 are offered whatever is fitted; without
// the connectors their modules are not described, which the reader reports.
constexpr const char* kGenerateEsiTest_UnfittedConnectorSlots =
    "Slot ModuleIdent #x400000 names no Module\nSlot ModuleIdent #x800000 names no Module\n";

}  // namespace

class GenerateEsiTest : public ::testing::Test
{
protected:
    void SetUp() override { Describe(2, 1); }

    void Describe(std::uint8_t kind, std::uint8_t axes)
    {
        CControlFactoryParams& params = m_hw.GetSystemInfo().GetControlFactoryParams();
        ASSERT_EQ(params.FindItem("BoardType")->SetFromRecord(ParamType::U8, 1, &kind), STATUS_SUCCESS);
        ASSERT_EQ(params.FindItem("AxisCount")->SetFromRecord(ParamType::U8, 1, &axes), STATUS_SUCCESS);
        const char* model = axes == 2 ? "VRX7T-SPE-2V03S-A100-0000" : "VRX7T-SPE-1V03S-A100-0000";
        ASSERT_EQ(params.FindItem("ModelNumber")
                      ->SetFromRecord(ParamType::String, static_cast<std::uint16_t>(std::strlen(model)),
                                      reinterpret_cast<const std::uint8_t*>(model)),
                  STATUS_SUCCESS);
        m_axes = axes;
    }

    // A plain object of type T at (index, sub-index); at sub-index 0 a VAR.
    template <typename T>
    CObject& Add(std::uint16_t index, std::uint8_t sub_index, const std::string& name, std::uint8_t access,
                 T initial, const T* limits = nullptr)
    {
        auto object = std::make_unique<CObjectT<T>>(name, index, sub_index, OBJECT_CODE_VAR, access,
                                                    PDO_MAPPING_NONE, CATEGORY_OPTIONAL, false, false);
        object->InitEntry(initial, limits);
        CObjectDictionaryHelper::InsertObject(Dict(), std::move(object), index, sub_index);
        return *Dict().Find(index, sub_index);
    }
    CObject& AddString(std::uint16_t index, std::uint8_t sub_index, const std::string& name, std::uint32_t length)
    {
        auto object = std::make_unique<CObjectT<const char*>>(name, index, sub_index, OBJECT_CODE_VAR,
                                                              ACCESS_READ_ONLY, PDO_MAPPING_NONE, CATEGORY_OPTIONAL,
                                                              false, false);
        object->InitEntry(length);
        CObjectDictionaryHelper::InsertObject(Dict(), std::move(object), index, sub_index);
        return *Dict().Find(index, sub_index);
    }
    void Header(std::uint16_t index, const std::string& name, std::uint8_t object_code)
    {
        CObjectDictionaryHelper::AddNumElementsObject(Dict(), name, index, object_code, 1);
    }
    // A PDO mapping index whose entries read the given words.
    void Mapping(std::uint16_t index, const std::vector<std::uint32_t>& words)
    {
        Header(index, "Mapping", OBJECT_CODE_RECORD);
        for (std::size_t s = 0; s < words.size(); ++s) {
            CObjectDictionaryHelper::AddVariableObject<std::uint32_t>(
                Dict(), "Mapping entry", index, static_cast<std::uint8_t>(s + 1), ACCESS_READ_ONLY,
                &m_words.emplace_back(words[s]), 1, 0);
        }
    }
    // The objects of the start-up commands of every axis.
    void AddAxisObjects()
    {
        for (std::uint8_t axis = 1; axis <= m_axes; ++axis) {
            const auto offset = static_cast<std::uint16_t>((axis - 1) * 0x800);
            const std::string suffix = " - Axis " + std::to_string(axis);
            Add<std::int8_t>(0x6060 + offset, 0, "Modes of operation" + suffix, ACCESS_READ_WRITE, 0);
            Header(0x60C2 + offset, "Interpolation time period" + suffix, OBJECT_CODE_RECORD);
            Add<std::uint8_t>(0x60C2 + offset, 1, "Interpolation time units" + suffix, ACCESS_READ_WRITE, 1);
            Add<std::int8_t>(0x60C2 + offset, 2, "Interpolation time index" + suffix, ACCESS_READ_WRITE, -3);
            Header(0x6096 + offset, "Velocity factor" + suffix, OBJECT_CODE_ARRAY);
            Add<std::uint32_t>(0x6096 + offset, 1, "Numerator" + suffix, ACCESS_READ_WRITE, 1);
            Add<std::uint32_t>(0x6096 + offset, 2, "Divisor" + suffix, ACCESS_READ_WRITE, 1);
        }
    }

    CGenerateEsi& Generator(bool safety = false)
    {
        m_reply = std::make_unique<CollectingReply>(1U << 22);
        m_generator = std::make_unique<CGenerateEsi>(*m_reply, m_axes, safety, false, m_hw.GetSystemInfo(),
                                                     &m_safety, 10, 20,
                                                     EsiModuleDefinitions(std::span<const EsiSafetyParameter>{}));
        return *m_generator;
    }
    // What `write` wrote through a fresh generator.
    template <typename F>
    std::string Written(F write)
    {
        CGenerateEsi& generator = Generator();
        write(generator);
        return m_reply->Text();
    }
    std::string Generate()
    {
        EXPECT_EQ(Generator().Generate(), STATUS_SUCCESS);
        return m_reply->Text();
    }
    // xmllint and the reader accept the document but for `known` problems.
    static void ExpectAccepted(const std::string& document, const std::string& known = {})
    {
        const EsiDocumentCheck check = EsiDocumentCheck::Run(document);
        if (check.skipped) {
            GTEST_SKIP() << "xmllint or python3 missing";
        }
        EXPECT_EQ(check.output.substr(0, check.output.find("(document kept")),
                  known + kGenerateEsiTest_UnfittedConnectorSlots)
            << check.output;
    }

    CObjectDictionary& Dict() { return *m_dictionary; }

    ScopedLogCapture m_log;
    CHwInterface m_hw;
    std::unique_ptr<CObjectDictionary> m_dictionary = std::make_unique<CObjectDictionary>();
    std::unique_ptr<Safety::CSafetySystem> m_safety;
    std::uint8_t m_axes = 1;
    std::deque<std::uint32_t> m_words;
    std::unique_ptr<CollectingReply> m_reply;
    std::unique_ptr<CGenerateEsi> m_generator;
};

TEST_F(GenerateEsiTest, TheHeaderNamesTheDeviceByItsKind)
{
    struct SCase
    {
        std::uint8_t kind;
        const char* group_type;
        const char* group_name;
        const char* name_suffix;
        std::size_t image_digits;
        bool upper_case;
    };
    const SCase cases[] = {{2, "Drive", "Drives", " EtherCAT Drive", 1452, true},
                           {3, "Drive", "Drives", " Slice Drive", 1452, true},
                           {4, "Drive", "Drives", " Orvane Drive", 1452, true},
                           {40, "Centralized Power Supply / IO", "Power supply", "", 460, true},
                           {7, "Drive", "Drives", "", 1452, true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(int{c.kind});
        Describe(c.kind, 1);
        const std::string header = CGenerateEsi::BuildDeviceHeader(m_hw.GetSystemInfo());
        const std::uint32_t code = CObjectDictionaryHelper::GetProductCode("VRX7T-SPE-1V03S-A100-0000", 25);
        const std::string name = CObjectDictionaryHelper::GetDeviceName(code);
        char type_line[256];
        std::snprintf(type_line, sizeof type_line,
                      "\t\t\t\t<Type ProductCode=\"#x%x\" RevisionNo=\"#xc020001\" CheckRevisionNo=\"EQ_OR_G\">%s"
                      "</Type>\r\n",
                      code, name.c_str());
        EXPECT_NE(header.find(type_line), std::string::npos) << type_line;
        EXPECT_NE(header.find("\t\t\t\t<Name LcId=\"1033\"><![CDATA[" + name + c.name_suffix + " (CoE)]]></Name>\r\n"),
                  std::string::npos);
        EXPECT_NE(header.find(std::string("\t\t\t\t<Type>") + c.group_type + "</Type>\r\n\t\t\t\t<Name LcId=\"1033\">" +
                              c.group_name + "</Name>\r\n"),
                  std::string::npos);
        const std::string tail = std::string("\t\t\t\t<GroupType>") + c.group_type + "</GroupType>\r\n";
        EXPECT_EQ(header.substr(header.size() - tail.size()), tail);

        // Vendor picture, then group picture: complete bitmaps as hexadecimal.
        std::vector<std::string> images;
        for (std::size_t at = header.find("<ImageData16x14>"); at != std::string::npos;
             at = header.find("<ImageData16x14>", at + 1)) {
            const std::size_t from = at + std::strlen("<ImageData16x14>");
            images.push_back(header.substr(from, header.find('<', from) - from));
        }
        ASSERT_EQ(images.size(), 2U);
        const struct
        {
            const std::string& hex;
            std::size_t digits;
            bool upper;
        } pictures[] = {{images[0], 460, false}, {images[1], c.image_digits, c.upper_case}};
        for (const auto& picture : pictures) {
            ASSERT_EQ(picture.hex.size(), picture.digits);
            EXPECT_EQ(picture.hex.substr(0, 4), picture.upper ? "424D" : "424d");
            // The file size field (little-endian) is the byte count.
            const auto byte = [&picture](std::size_t n) {
                return static_cast<std::uint32_t>(std::stoul(picture.hex.substr(2 * n, 2), nullptr, 16));
            };
            EXPECT_EQ(byte(2) | (byte(3) << 8) | (byte(4) << 16) | (byte(5) << 24), picture.digits / 2);
            EXPECT_EQ(byte(18) | (byte(22) << 8), 16U | (14U << 8));  // 16 x 14
            const bool has_lower = picture.hex.find_first_of("abcdef") != std::string::npos;
            const bool has_upper = picture.hex.find_first_of("ABCDEF") != std::string::npos;
            EXPECT_FALSE(picture.upper ? has_lower : has_upper);
        }
    }
}

TEST_F(GenerateEsiTest, TheProtocolCoresEntriesTakeTheirNamesFromTheDescriptionTable)
{
    CGenerateEsi& generator = Generator();
    const CanCoreEntry& errors = generator.FindEntry(0x1003);
    EXPECT_EQ(generator.GetObjectName(errors), "Pre-defined error field");
    EXPECT_EQ(generator.GetSubIndexName(errors, 0), "Number of errors");
    EXPECT_EQ(generator.GetSubIndexName(errors, 1), "Standard error field 1");
    EXPECT_EQ(generator.GetSubIndexName(errors, 10), "Standard error field 10");
    EXPECT_EQ(generator.GetCategoryText(errors, 0), "o");
    EXPECT_TRUE(generator.IsArray(errors));
    const CanCoreEntry& heartbeat = generator.FindEntry(0x1016);
    EXPECT_EQ(generator.GetObjectName(heartbeat), "Consumer heartbeat time");
    EXPECT_EQ(generator.GetSubIndexName(heartbeat, 0), "Highest sub-index supported");
    EXPECT_FALSE(generator.IsArray(generator.FindEntry(0x1200)));
    EXPECT_EQ(generator.GetSubIndexName(generator.FindEntry(0x1200), 1), "COB-ID client to server (rx)");
    EXPECT_EQ(generator.GetObjectName(generator.FindEntry(0x1001)), "Error register");

    // A name the table does not have, and an index that exists nowhere.
    const struct
    {
        std::uint16_t index;
        std::uint8_t sub_index;
        const char* message;
    } failures[] = {{0x1003, 11, "Name not found for index=4099 sub-index=11"},
                    {0x1001, 1, "trying to get sub-index name for object without sub-objects - index=4097number of "
                                "elements=1"}};
    for (const auto& f : failures) {
        try {
            const CanCoreEntry& entry = generator.FindEntry(f.index);
            (void)generator.GetSubIndexName(entry, f.sub_index);
            (void)generator.GetTypeName(entry, f.sub_index, false);
            ADD_FAILURE() << f.message;
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(f.message), std::string::npos) << error.what();
        }
    }
    EXPECT_THROW((void)generator.FindEntry(0x1018), std::runtime_error);
}

TEST_F(GenerateEsiTest, TypesAndSizesFollowTheTypeCode)
{
    Add<bool>(0x2001, 0, "Flag", ACCESS_READ_ONLY, false);
    Add<std::uint8_t>(0x2002, 0, "U8", ACCESS_READ_ONLY, 0);
    Add<std::uint16_t>(0x2003, 0, "U16", ACCESS_READ_ONLY, 0);
    Add<std::uint32_t>(0x2004, 0, "U32", ACCESS_READ_ONLY, 0);
    Add<std::int8_t>(0x2005, 0, "I8", ACCESS_READ_ONLY, 0);
    Add<std::int16_t>(0x2006, 0, "I16", ACCESS_READ_ONLY, 0);
    Add<std::int32_t>(0x2007, 0, "I32", ACCESS_READ_ONLY, 0);
    AddString(0x2008, 0, "Short text", 12);
    AddString(0x2009, 0, "Long text", 1000);
    Header(0x1C32, "SM output parameter", OBJECT_CODE_RECORD);
    for (std::uint8_t s = 1; s <= 31; ++s) {
        Add<std::uint16_t>(0x1C32, s, "Parameter " + std::to_string(s), ACCESS_READ_ONLY, 0);
    }
    Add<bool>(0x1C32, 32, "Sync error", ACCESS_READ_ONLY, false);

    struct SCase
    {
        std::uint16_t index;
        std::uint8_t sub_index;
        const char* type_bit;
        std::uint16_t bits_bit;
        const char* type_byte;
        std::uint16_t bits_byte;
    };
    const SCase cases[] = {{0x2001, 0, "BOOL", 1, "USINT", 8},     {0x2002, 0, "USINT", 8, "USINT", 8},
                           {0x2003, 0, "UINT", 16, "UINT", 16},    {0x2004, 0, "UDINT", 32, "UDINT", 32},
                           {0x2005, 0, "SINT", 8, "SINT", 8},      {0x2006, 0, "INT", 16, "INT", 16},
                           {0x2007, 0, "DINT", 32, "DINT", 32},    {0x2008, 0, "STRING(12)", 96, "STRING(12)", 96},
                           {0x2009, 0, "STRING(1000)", 8000, "STRING(1000)", 8000},
                           {0x1C32, 32, "BOOL", 1, "BOOL", 1}};
    CGenerateEsi& generator = Generator();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.index);
        const CanCoreEntry& entry = generator.FindEntry(c.index);
        EXPECT_EQ(generator.GetTypeName(entry, c.sub_index, true), c.type_bit);
        EXPECT_EQ(generator.GetBitSize(entry, c.sub_index, true), c.bits_bit);
        EXPECT_EQ(generator.GetTypeName(entry, c.sub_index, false), c.type_byte);
        EXPECT_EQ(generator.GetBitSize(entry, c.sub_index, false), c.bits_byte);
    }

    const struct
    {
        std::uint16_t index;
        std::uint8_t sub_index;
        bool hidden;
    } hidden[] = {{0x1C32, 31, true}, {0x1C32, 14, true}, {0x1C33, 7, true},  {0x1C32, 13, false},
                  {0x1C32, 32, false}, {0x1400, 0, true},  {0x1803, 0, true}, {0x1804, 0, false},
                  {0x0007, 0, true},   {0x1400, 1, false}};
    for (const auto& h : hidden) {
        EXPECT_EQ(CGenerateEsi::IsHidden(h.index, h.sub_index), h.hidden) << h.index << ":" << int{h.sub_index};
    }
}

TEST_F(GenerateEsiTest, LimitsAndDefaultsAreWrittenLittleEndian)
{
    const std::uint16_t limits16[2] = {10, 1000};
    Add<std::uint16_t>(0x2001, 0, "Limited", ACCESS_READ_WRITE, 300, limits16);
    const std::int8_t limits8[2] = {-128, 127};
    Add<std::int8_t>(0x2002, 0, "Signed", ACCESS_READ_WRITE, -3, limits8);
    Add<std::uint32_t>(0x2003, 0, "Command", ACCESS_WRITE_ONLY, 5);
    Header(0x5013, "Tuning", OBJECT_CODE_RECORD);
    for (std::uint8_t s = 1; s <= 9; ++s) {
        Add<std::uint32_t>(0x5013, s, "Tuning " + std::to_string(s), ACCESS_READ_WRITE, 0x01020304);
    }

    const std::string info9 = GenerateEsiTest_Tabs(9);
    const std::string limited = Written([](CGenerateEsi& g) { g.WriteObject(g.FindEntry(0x2001), nullptr); });
    EXPECT_NE(limited.find(GenerateEsiTest_Tabs(8) + "<Info>\r\n" + info9 + "<MinData>0a00</MinData>\r\n" + info9 +
                           "<MaxData>e803</MaxData>\r\n" + info9 + "<DefaultData>2c01</DefaultData>\r\n" +
                           GenerateEsiTest_Tabs(8) + "</Info>\r\n"),
              std::string::npos)
        << limited;
    const std::string signed8 = Written([](CGenerateEsi& g) { g.WriteObject(g.FindEntry(0x2002), nullptr); });
    EXPECT_NE(signed8.find("<MinData>80</MinData>\r\n" + info9 + "<MaxData>7f</MaxData>\r\n" + info9 +
                           "<DefaultData>fd</DefaultData>"),
              std::string::npos)
        << signed8;
    // Write-only without supplied limits: no Info at all.
    const std::string command = Written([](CGenerateEsi& g) { g.WriteObject(g.FindEntry(0x2003), nullptr); });
    EXPECT_EQ(command.find("<Info>"), std::string::npos) << command;

    CGenerateEsi& generator = Generator();
    const CanCoreEntry& tuning = generator.FindEntry(0x5013);
    EXPECT_TRUE(generator.HasDefaultData(tuning, 8));
    EXPECT_FALSE(generator.HasDefaultData(tuning, 9));
    const std::string record = Written([](CGenerateEsi& g) { g.WriteObject(g.FindEntry(0x5013), nullptr); });
    EXPECT_EQ(GenerateEsiTest_Count(record, "<DefaultData>04030201</DefaultData>"), 8U) << record;
}

TEST_F(GenerateEsiTest, FlagsCarryAccessCategoryAndTheWriteRestriction)
{
    CObject& restricted = Add<std::uint16_t>(0x2001, 0, "Restricted", ACCESS_READ_WRITE, 1);
    restricted.m_write_state = 0;
    CObject& plain = Add<std::uint16_t>(0x2002, 0, "Plain", ACCESS_READ_WRITE, 1);
    plain.m_category = CATEGORY_MANDATORY;
    plain.m_backup = true;
    plain.m_setting = true;
    const std::string tabs9 = GenerateEsiTest_Tabs(9);
    struct SCase
    {
        std::uint16_t index;
        std::string flags;
    };
    const SCase cases[] = {
        {0x2001, GenerateEsiTest_Tabs(8) + "<Flags>\r\n" + tabs9 + "<Access WriteRestrictions=\"PreOP\">rw</Access>\r\n" +
                     tabs9 + "<Category>o</Category>\r\n" + GenerateEsiTest_Tabs(8) + "</Flags>\r\n"},
        {0x2002, GenerateEsiTest_Tabs(8) + "<Flags>\r\n" + tabs9 + "<Access>rw</Access>\r\n" + tabs9 +
                     "<Category>m</Category>\r\n" + tabs9 + "<Backup>1</Backup>\r\n" + tabs9 +
                     "<Setting>1</Setting>\r\n" + GenerateEsiTest_Tabs(8) + "</Flags>\r\n"},
        {0x1005, GenerateEsiTest_Tabs(8) + "<Flags>\r\n" + tabs9 + "<Access>rw</Access>\r\n" + tabs9 +
                     "<Category>o</Category>\r\n" + GenerateEsiTest_Tabs(8) + "</Flags>\r\n"},
    };
    for (const SCase& c : cases) {
        const std::string text = Written([&c](CGenerateEsi& g) { g.WriteFlags(8, g.FindEntry(c.index), 0); });
        EXPECT_EQ(text, c.flags) << c.index;
    }
}

TEST_F(GenerateEsiTest, SecondAxisEnumerationTypesAreRenamed)
{
    const struct
    {
        const char* title;
        bool second_axis;
        const char* name;
    } cases[] = {{"DT0800EN08", true, "DT0900EN08"}, {"DT0824EN08", true, "DT0924EN08"},
                 {"DT0898EN08", true, "DT0998EN08"}, {"DT0899EN08", true, "DT0899EN08"},
                 {"DT0800EN08", false, "DT0800EN08"}, {"Modes", true, "Modes"}};
    for (const auto& c : cases) {
        EXPECT_EQ(CGenerateEsi::GetEnumTypeName(c.title, c.second_axis), c.name) << c.title;
    }
    EXPECT_THROW((void)CGenerateEsi::GetEnumTypeName("DTxx", true), std::invalid_argument);
}

TEST_F(GenerateEsiTest, AnArrayIsDescribedByTwoDataTypesAndNumberedSubItems)
{
    Header(0x2100, "Error history", OBJECT_CODE_ARRAY);
    for (std::uint8_t s = 1; s <= 10; ++s) {
        Add<std::uint32_t>(0x2100, s, "Error " + std::to_string(s), ACCESS_READ_ONLY, 0);
    }
    const std::string types = Written([this](CGenerateEsi& g) {
        g.WriteDataType(g.FindEntry(0x2100), &Dict().GetTable().at(0x2100));
    });
    const std::string t8 = GenerateEsiTest_Tabs(8);
    EXPECT_NE(types.find(t8 + "<Name>DT2100ARR</Name>\r\n" + t8 + "<BaseType>UDINT</BaseType>\r\n" + t8 +
                         "<BitSize>320</BitSize>\r\n" + t8 + "<ArrayInfo>\r\n" + GenerateEsiTest_Tabs(9) +
                         "<LBound>1</LBound>\r\n" + GenerateEsiTest_Tabs(9) + "<Elements>10</Elements>\r\n"),
              std::string::npos)
        << types;
    EXPECT_NE(types.find(t8 + "<Name>DT2100</Name>\r\n" + t8 + "<BitSize>336</BitSize>\r\n"), std::string::npos);
    EXPECT_NE(types.find("<Name>Elements</Name>\r\n" + GenerateEsiTest_Tabs(9) + "<Type>DT2100ARR</Type>\r\n" +
                         GenerateEsiTest_Tabs(9) + "<BitSize>320</BitSize>\r\n" + GenerateEsiTest_Tabs(9) +
                         "<BitOffs>16</BitOffs>\r\n"),
              std::string::npos);

    const std::string object = Written([this](CGenerateEsi& g) {
        g.WriteObject(g.FindEntry(0x2100), &Dict().GetTable().at(0x2100));
    });
    EXPECT_NE(object.find(t8 + "<Type>DT2100</Type>\r\n" + t8 + "<BitSize>336</BitSize>\r\n"), std::string::npos);
    for (int s = 1; s <= 10; ++s) {
        char name[32];
        std::snprintf(name, sizeof name, "<Name>SubIndex %03d</Name>", s);
        const std::size_t at = object.find(name);
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_NE(object.find(GenerateEsiTest_Tabs(11) + "<DisplayName>Error " + std::to_string(s) +
                                  "</DisplayName>\r\n" + GenerateEsiTest_Tabs(10) + "</Info>",
                              at),
                  std::string::npos);
    }
}

TEST_F(GenerateEsiTest, BooleansOfTheSafetyFrameObjectsCountAsSingleBits)
{
    struct SCase
    {
        std::uint16_t index;
        const char* type;
        int size;
        int total;
        int offsets[3];
    };
    const SCase cases[] = {{0x6640, "BOOL", 1, 19, {16, 17, 18}}, {0x2200, "USINT", 8, 40, {16, 24, 32}}};
    for (const SCase& c : cases) {
        Header(c.index, "Safe bits", OBJECT_CODE_RECORD);
        for (std::uint8_t s = 1; s <= 3; ++s) {
            Add<bool>(c.index, s, "Bit " + std::to_string(s), ACCESS_READ_ONLY, false);
        }
        const std::string types = Written([this, &c](CGenerateEsi& g) {
            g.WriteDataType(g.FindEntry(c.index), &Dict().GetTable().at(c.index));
        });
        const std::string object = Written([this, &c](CGenerateEsi& g) {
            g.WriteObject(g.FindEntry(c.index), &Dict().GetTable().at(c.index));
        });
        const std::string total = "<BitSize>" + std::to_string(c.total) + "</BitSize>";
        EXPECT_NE(types.find(total), std::string::npos) << types;
        EXPECT_NE(object.find(total), std::string::npos) << object;
        for (int s = 1; s <= 3; ++s) {
            const std::string t9 = GenerateEsiTest_Tabs(9);
            EXPECT_NE(types.find("<Name>Bit " + std::to_string(s) + "</Name>\r\n" + t9 + "<Type>" + c.type +
                                 "</Type>\r\n" + t9 + "<BitSize>" + std::to_string(c.size) + "</BitSize>\r\n" + t9 +
                                 "<BitOffs>" + std::to_string(c.offsets[s - 1]) + "</BitOffs>\r\n"),
                      std::string::npos)
                << c.index << " " << s;
        }
    }
}

TEST_F(GenerateEsiTest, TheDocumentFollowsTheDeviceKind)
{
    struct SCase
    {
        std::uint8_t kind;
        std::uint8_t axes;
        std::vector<std::string> present;
        std::vector<std::string> absent;
        // A device without a Profile describes none of the objects its PDOs map.
        std::string unresolved;
    };
    const std::string fragment_c =
        "\t\t\t\t<Eeprom>\r\n\t\t\t\t\t<ByteSize>2048</ByteSize>\r\n\t\t\t\t\t<ConfigData>090000080000</ConfigData>\r\n"
        "\t\t\t\t\t<!-- The following line describes the setting of the SyncManager Buffers in Bootstrap Mode.    "
        "-->\r\n"
        "\t\t\t\t\t<!-- The little-endian format is used. SyncMan0 Start address: 0x1800, SyncMan0 length: 0x0400, "
        "-->\r\n"
        "\t\t\t\t\t<!-- SyncMan1 Start address: 0x1C00, SyncMan0 length: 0x0400. The EtherCAT master uses the     "
        "-->\r\n"
        "\t\t\t\t\t<!-- standard SyncManager settings from the Sm-tag within this file (see MBoxIn and MBoxOut)   "
        "-->\r\n"
        "\t\t\t\t\t<!-- in case that the following line does not exist.                                           "
        "-->\r\n"
        "\t\t\t\t\t<BootStrap>00180004001c0004</BootStrap>\r\n\t\t\t\t</Eeprom>\r\n\t\t\t</Device>\r\n"
        "\t\t</Devices>\r\n";
    const std::string sm2_default = "<Sm StartAddress=\"#x1100\" DefaultSize=\"10\" ControlByte=\"#x64\" Enable=\"1\">";
    const SCase cases[] = {
        {2,
         1,
         {"<ProfileNo>402</ProfileNo>\r\n\t\t\t\t\t<ChannelCount>1</ChannelCount>", "<Su>Drives</Su>", sm2_default,
          "<ByteSize>3072</ByteSize>", "<Index>#x6060</Index>", "<Name>DT1C32</Name>"},
         {"<ByteSize>2048</ByteSize>"},
         ""},
        {40,
         0,
         {"\t\t\t\t<Profile>\r\n\t\t\t\t\t<ProfileNo>401</ProfileNo>\r\n\t\t\t\t\t<Dictionary>", "<Su>VRX7T-MC</Su>",
          sm2_default, fragment_c},
         {"<ChannelCount>", "<ByteSize>3072</ByteSize>", "<InitCmd>"},
         ""},
        {7, 1, {"<ByteSize>3072</ByteSize>", "<Dc UnknownFRMW=\"1\">"}, {"<Profile>", "<Fmmu>", "<Sm StartAddress", "<Su>"},
         "PDO #x1600 Entry #x2001:0 names no Object\n"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(int{c.kind});
        m_dictionary.reset();
        m_dictionary = std::make_unique<CObjectDictionary>();
        Describe(c.kind, c.axes);
        AddAxisObjects();
        Add<std::uint16_t>(0x2001, 0, "Mapped", ACCESS_READ_WRITE, 1);
        Mapping(0x1600, {0x20010010, 0x00000008});
        Header(0x1C32, "SM output parameter", OBJECT_CODE_RECORD);
        Add<std::uint16_t>(0x1C32, 1, "Synchronization type", ACCESS_READ_WRITE, 2);
        Header(0x1400, "Receive PDO parameter", OBJECT_CODE_RECORD);
        Add<std::uint32_t>(0x1400, 1, "COB-ID", ACCESS_READ_ONLY, 0x200);
        const std::string document = Generate();
        for (const std::string& text : c.present) {
            EXPECT_NE(document.find(text), std::string::npos) << text;
        }
        for (const std::string& text : c.absent) {
            EXPECT_EQ(document.find(text), std::string::npos) << text;
        }
        // The hidden PDO parameter appears neither as a type nor as an object.
        EXPECT_EQ(document.find("DT1400"), std::string::npos);
        EXPECT_EQ(document.find("<Index>#x1400</Index>"), std::string::npos);
        // A gap in a PDO is an entry without sub-index and type.
        EXPECT_NE(document.find("\t\t\t\t\t<Entry>\r\n\t\t\t\t\t\t<Index>#x0</Index>\r\n\t\t\t\t\t\t<BitLen>8</BitLen>\r\n"
                                "\t\t\t\t\t\t<Name></Name>\r\n\t\t\t\t\t</Entry>\r\n"),
                  std::string::npos);
        ExpectAccepted(document, c.unresolved);
    }
}

TEST_F(GenerateEsiTest, TwoAxesWithASafetyCardWidenTheProcessDataAndRepeatTheStartUpCommands)
{
    Describe(2, 2);
    AddAxisObjects();
    CGenerateEsi& generator = Generator(true);
    generator.WriteFmmuSmSu();
    generator.WriteMailbox();
    const std::string text = m_reply->Text();
    EXPECT_NE(text.find("<Sm StartAddress=\"#x1100\" DefaultSize=\"32\" ControlByte=\"#x64\" Enable=\"1\">Outputs"),
              std::string::npos);
    EXPECT_NE(text.find("<Sm StartAddress=\"#x1300\" DefaultSize=\"82\" ControlByte=\"#x20\" Enable=\"1\">Inputs"),
              std::string::npos);
    std::vector<std::string> commands;
    for (std::size_t at = text.find("<Index>"); at != std::string::npos; at = text.find("<Index>", at + 1)) {
        commands.push_back(text.substr(at + 7, text.find('<', at + 7) - at - 7));
    }
    EXPECT_EQ(commands, (std::vector<std::string>{"#x6060", "#x60C2", "#x60C2", "#x6096", "#x6096", "#x6860",
                                                  "#x68C2", "#x68C2", "#x6896", "#x6896"}));
    EXPECT_NE(text.find("<SubIndex>2</SubIndex>\r\n\t\t\t\t\t\t\t<Data>fd</Data>\r\n\t\t\t\t\t\t\t<Comment>"
                        "Interpolation time index - Axis 2</Comment>"),
              std::string::npos)
        << text;

    const auto excludes = [this](std::uint16_t pdo, std::uint8_t kind, std::int32_t fixed) {
        const std::string opened = Written([&](CGenerateEsi& g) { g.WritePdoOpen(pdo, kind, fixed, false, false, false, nullptr); });
        std::vector<std::string> list;
        for (std::size_t at = opened.find("<Exclude>"); at != std::string::npos; at = opened.find("<Exclude>", at + 1)) {
            list.push_back(opened.substr(at + 9, opened.find('<', at + 9) - at - 9));
        }
        return list;
    };
    EXPECT_EQ(excludes(0x1A00, CGenerateEsi::PDO_KIND_TX, 0),
              (std::vector<std::string>{"#x1B00", "#x1B01", "#x1B02", "#x1B20", "#x1B21", "#x1B22"}));
    EXPECT_EQ(excludes(0x1B00, CGenerateEsi::PDO_KIND_TX, 1),
              (std::vector<std::string>{"#x1A00", "#x1A01", "#x1A02", "#x1A03", "#x1B01", "#x1B02"}));
}

TEST_F(GenerateEsiTest, AFailedLookupClearsTheReplyAndLogsOneError)
{
    AddAxisObjects();
    Mapping(0x1600, {0x60600008, 0x77770010});
    EXPECT_EQ(Generator().Generate(), CmdStatus::UnknownFault);
    EXPECT_EQ(m_reply->Text(), "");
    std::vector<std::string> errors;
    for (const std::string& line : m_log.Lines()) {
        if (line.find("not found") != std::string::npos) {
            errors.push_back(line);
        }
    }
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_TRUE(std::regex_search(errors[0], std::regex("file: fieldbus/canopen/src/CGenerateEsi line: [0-9]+ - list "
                                                        "element not found for index=30583$")))
        << errors[0];
}

TEST_F(GenerateEsiTest, ALongObjectNameIsWrittenWholeAndEscaped)
{
    AddAxisObjects();
    std::string name = "Limits & <ranges> \"quoted\" ";
    while (name.size() < 240) {
        name += "x";
    }
    Add<std::uint16_t>(0x2001, 0, name, ACCESS_READ_ONLY, 1);
    const std::string document = Generate();
    std::string escaped = "Limits &amp; &lt;ranges&gt; &quot;quoted&quot; " + std::string(240 - 27, 'x');
    EXPECT_NE(document.find("\t\t\t\t\t\t\t\t<Name>" + escaped + "</Name>\r\n"), std::string::npos);
    ExpectAccepted(document);
    // A formatted piece far longer than the formatting area is written whole.
    const std::string piece = Written([&name](CGenerateEsi& g) { g.WriteFormatted("<%s>%d", name.c_str(), 7); });
    EXPECT_EQ(piece, "<" + name + ">7");
}

}  // namespace CanOpen
