#include "../src/CEtherCatEeprom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <tuple>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AssertException.h"
#include "CObjectDictionary.h"
#include "CObjectDictionaryHelper.h"
#include "EtherCatSlave.h"

namespace {

using EtherCatTest::Device;

struct SCategory
{
    std::uint16_t type;
    std::uint16_t words;
    std::size_t data;  // byte offset of the data
};

// The categories from byte 128 up to the end word 0xFFFF.
std::vector<SCategory> Categories(const CEtherCatEeprom& eeprom)
{
    std::vector<SCategory> categories;
    std::size_t word = 64;
    while (word < CEtherCatEeprom::IMAGE_SIZE / 2 && eeprom.ReadWord(word) != 0xFFFF) {
        const SCategory category{eeprom.ReadWord(word), eeprom.ReadWord(word + 1), 2 * word + 4};
        categories.push_back(category);
        word += 2U + category.words;
    }
    return categories;
}

SCategory Find(const CEtherCatEeprom& eeprom, std::uint16_t type)
{
    for (const SCategory& category : Categories(eeprom)) {
        if (category.type == type) {
            return category;
        }
    }
    ADD_FAILURE() << "no category " << type;
    return {};
}

std::uint8_t Byte(const CEtherCatEeprom& eeprom, std::size_t offset) { return eeprom.GetImage().at(offset); }

std::uint16_t Word16(const CEtherCatEeprom& eeprom, std::size_t offset)
{
    return static_cast<std::uint16_t>(Byte(eeprom, offset) | (Byte(eeprom, offset + 1) << 8));
}

// A getter that answers a fixed value.
class CEtherCatEepromTest_Value : public CGetCommandData
{
public:
    explicit CEtherCatEepromTest_Value(std::int64_t value) : m_value(value) {}
    EStatus Get(std::uint64_t& value) override
    {
        value = static_cast<std::uint64_t>(m_value);
        return STATUS_SUCCESS;
    }

private:
    std::int64_t m_value;
};

template <typename T>
void EtherCatEepromTest_AddTyped(CanOpen::CObjectDictionary& dictionary, std::uint16_t index, std::uint8_t sub,
                                 const std::string& name, std::int64_t value)
{
    CObjectDictionaryHelper::AddDataObject<T>(dictionary, name, index, sub, CanOpen::ACCESS_READ_ONLY,
                                              CanOpen::PDO_MAPPING_NONE, 1, CanOpen::CATEGORY_OPTIONAL, false, false,
                                              CanOpen::CObject::DEFAULT_WRITE_STATE, 0,
                                              std::make_shared<CEtherCatEepromTest_Value>(value), nullptr, nullptr);
}

// A read-only object of the type code reading `value`; a type code without
// a value type makes an UNSIGNED16 object whose entry carries that code.
void AddObject(CanOpen::CObjectDictionary& dictionary, std::uint16_t index, std::uint8_t sub, const std::string& name,
               std::uint8_t type, std::int64_t value)
{
    switch (type) {
    case CanOpen::TYPE_INTEGER32: EtherCatEepromTest_AddTyped<std::int32_t>(dictionary, index, sub, name, value); break;
    case CanOpen::TYPE_UNSIGNED32:
        EtherCatEepromTest_AddTyped<std::uint32_t>(dictionary, index, sub, name, value);
        break;
    default:
        EtherCatEepromTest_AddTyped<std::uint16_t>(dictionary, index, sub, name, value);
        dictionary.Find(index, sub)->m_entry.sub_entries[0].type_code = type;
        break;
    }
}

// The header of a PDO mapping index counting `count` entries, whatever
// sub-indices follow, with the given first enumeration value.
void AddPdoHeader(CanOpen::CObjectDictionary& dictionary, std::uint16_t index, std::uint8_t count,
                  std::uint32_t first_enum_value = 0)
{
    auto header = std::make_unique<CanOpen::CObjectNumElements>("PDO", "Number of entries", index,
                                                                CanOpen::OBJECT_CODE_ARRAY, CanOpen::ACCESS_READ_WRITE);
    header->InitEntry(0);
    EXPECT_EQ(header->WriteValue(count), 0);
    header->m_enum_texts = {CanOpen::EnumValueText(first_enum_value)};
    dictionary.Insert(std::move(header));
}

// A PDO mapping object with the given mapping values.
void AddPdo(CanOpen::CObjectDictionary& dictionary, std::uint16_t index, const std::vector<std::int64_t>& mappings)
{
    AddPdoHeader(dictionary, index, 0);
    for (std::size_t k = 0; k < mappings.size(); ++k) {
        AddObject(dictionary, index, static_cast<std::uint8_t>(k + 1), "Mapping", CanOpen::TYPE_UNSIGNED32,
                  mappings[k]);
    }
}

TEST(EtherCatEeprom, HeaderIdentityAndStringsOfTheModel)
{
    CEtherCatEeprom eeprom;
    eeprom.Build(Device(), CanOpen::CObjectDictionary());

    const std::uint16_t header[] = {0x0C80, 0x6624, 0, 0x0101, 0, 0, 0, 0x005B};
    for (std::size_t word = 0; word < 8; ++word) {
        EXPECT_EQ(eeprom.ReadWord(word), header[word]) << "word " << word;
    }
    EXPECT_EQ(CEtherCatEeprom::SiiCrc8(eeprom.GetImage().data(), 14), 0x5B);
    EXPECT_EQ(eeprom.ReadWord(0x08) | (eeprom.ReadWord(0x09) << 16), 0x56525837U);
    EXPECT_EQ(eeprom.ReadWord(0x0A) | (eeprom.ReadWord(0x0B) << 16), 0x02110100U);
    EXPECT_EQ(eeprom.ReadWord(0x0C) | (eeprom.ReadWord(0x0D) << 16), 0x0C020001U);
    EXPECT_EQ(eeprom.ReadWord(0x0E) | (eeprom.ReadWord(0x0F) << 16), 4711U);
    const std::map<std::size_t, std::uint16_t> mailboxes = {{0x14, 0x1800}, {0x15, 0x0400}, {0x16, 0x1C00},
                                                            {0x17, 0x0400}, {0x18, 0x1800}, {0x19, 0x0200},
                                                            {0x1A, 0x1C00}, {0x1B, 0x0200}, {0x1C, 0x000E},
                                                            {0x1D, 0},      {0x3D, 0},      {0x3E, 0x0017},
                                                            {0x3F, 0x0001}};
    for (const auto& [word, value] : mailboxes) {
        EXPECT_EQ(eeprom.ReadWord(word), value) << "word " << word;
    }

    EXPECT_EQ(eeprom.GetString(1), "VRX7T Single Axis FS1");
    EXPECT_EQ(eeprom.GetString(4), "VRX7T Single Axis FS1 EtherCAT Drive (CoE)");
    EXPECT_EQ(eeprom.GetString(12), "Statusword - Axis 1");
    EXPECT_EQ(eeprom.GetString(45), "1st set-point - Axis 2");
    EXPECT_EQ(eeprom.FindStringIndex("Statusword - Axis 1"), 12);
    EXPECT_EQ(eeprom.FindStringIndex("Outputs"), 9);

    // The strings as stored: count 45, then length-prefixed texts; the size
    // word counts the data after the pad.
    const SCategory strings = Find(eeprom, 10);
    EXPECT_EQ(Byte(eeprom, strings.data), 45);
    std::size_t offset = strings.data + 1;
    for (std::size_t index = 1; index <= 45; ++index) {
        const std::string& text = eeprom.GetString(index);
        ASSERT_EQ(Byte(eeprom, offset), text.size()) << "string " << index;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&eeprom.GetImage()[offset + 1]), text.size()), text);
        offset += 1 + text.size();
    }
    EXPECT_EQ(strings.data + 2U * strings.words, (offset + 1U) / 2U * 2U);
}

TEST(EtherCatEeprom, CategoriesInOrderWithGeneralFmmuSyncManagersAndDcModes)
{
    CEtherCatEeprom eeprom;
    eeprom.Build(Device(), CanOpen::CObjectDictionary());

    std::vector<std::uint16_t> types;
    for (const SCategory& category : Categories(eeprom)) {
        types.push_back(category.type);
    }
    EXPECT_EQ(types, (std::vector<std::uint16_t>{0x0800, 0x0801, 10, 30, 40, 41, 43, 50, 51, 60}));

    const SCategory general = Find(eeprom, 30);
    EXPECT_EQ(general.words, 16);
    const std::uint8_t expected_general[] = {2, 5, 1, 4, 0x01, 0x0F, 0x01, 0x01, 0, 1, 0, 0x05, 0, 0, 3, 0, 0x11, 0};
    for (std::size_t i = 0; i < sizeof expected_general; ++i) {
        EXPECT_EQ(Byte(eeprom, general.data + i), expected_general[i]) << "general byte " << i;
    }
    EXPECT_EQ(eeprom.GetGeneralCategory(), eeprom.GetImage().data() + general.data - 4);

    const SCategory fmmu = Find(eeprom, 40);
    EXPECT_EQ(Word16(eeprom, fmmu.data), 0x0201);
    EXPECT_EQ(Word16(eeprom, fmmu.data + 2), 0xFF03);
    EXPECT_EQ(Word16(eeprom, Find(eeprom, 43).data), 0xFFF0);

    const CEtherCatEeprom::SSyncManagerEntry expected[] = {{0x1800, 0x0200, 0x26, 0, 1, 1},
                                                           {0x1C00, 0x0200, 0x22, 0, 1, 2},
                                                           {0x1100, 6, 0x64, 0, 1, 3},
                                                           {0x1300, 10, 0x20, 0, 1, 4}};
    for (std::size_t n = 0; n < 4; ++n) {
        const CEtherCatEeprom::SSyncManagerEntry entry = eeprom.GetSyncManager(n);
        EXPECT_EQ(entry.physical_addr, expected[n].physical_addr) << "SM" << n;
        EXPECT_EQ(entry.length, expected[n].length) << "SM" << n;
        EXPECT_EQ(entry.control_register, expected[n].control_register) << "SM" << n;
        EXPECT_EQ(entry.enable_synch_manager, expected[n].enable_synch_manager) << "SM" << n;
        EXPECT_EQ(entry.type, expected[n].type) << "SM" << n;
    }

    // Without process-data objects both PDO categories are empty.
    EXPECT_EQ(Find(eeprom, 50).words, 0);
    EXPECT_EQ(Find(eeprom, 51).words, 0);

    const SCategory dc = Find(eeprom, 60);
    ASSERT_EQ(dc.words, 24);
    for (const auto& [entry, assign, name] : {std::tuple<std::size_t, std::uint16_t, std::uint8_t>{0, 0x0300, 6},
                                              std::tuple<std::size_t, std::uint16_t, std::uint8_t>{1, 0x0000, 7}}) {
        const std::size_t at = dc.data + 24 * entry;
        EXPECT_EQ(Word16(eeprom, at + 14), assign);
        EXPECT_EQ(Word16(eeprom, at + 16), 1);
        EXPECT_EQ(Byte(eeprom, at + 18), name);
    }
    // The rest of the image keeps the fill.
    EXPECT_EQ(eeprom.ReadWord((dc.data + 48) / 2), 0xFFFF);
    EXPECT_EQ(eeprom.ReadWord(CEtherCatEeprom::IMAGE_SIZE / 2 - 1), 0xFFFF);
}

TEST(EtherCatEeprom, ProcessDataLengthsFollowAxesSafetyConnectionAndDeviceKind)
{
    struct SCase
    {
        std::uint8_t axes;
        std::uint16_t safety;
        std::uint8_t kind;
        std::uint16_t sm2;
        std::uint16_t sm3;
    };
    const SCase cases[] = {{1, 0, 2, 6, 10}, {2, 1, 3, 34, 82}, {2, 0, 4, 12, 20}, {1, 1, 40, 0, 0}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "axes " << int(c.axes) << " safety " << c.safety << " kind " << int(c.kind));
        CEtherCatEeprom eeprom;
        eeprom.Build(Device(c.axes, c.safety, c.kind), CanOpen::CObjectDictionary());
        EXPECT_EQ(eeprom.GetSyncManager(2).length, c.sm2);
        EXPECT_EQ(eeprom.GetSyncManager(3).length, c.sm3);
        EXPECT_EQ(Byte(eeprom, Find(eeprom, 30).data + 9), c.axes);
    }
}

TEST(EtherCatEeprom, TextCategoriesArePaddedToWholeWords)
{
    CEtherCatEeprom::SDeviceData device = Device();
    device.model = "VRX7T-OPE-2V03S-A100-0000";  // 25 characters
    device.software_version = std::string(24, 'v');
    CEtherCatEeprom eeprom;
    eeprom.Build(device, CanOpen::CObjectDictionary());

    const SCategory model = Find(eeprom, 0x0800);
    EXPECT_EQ(model.words, 13);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&eeprom.GetImage()[model.data]), 25), device.model);
    EXPECT_EQ(Byte(eeprom, model.data + 25), 0);
    const SCategory version = Find(eeprom, 0x0801);
    EXPECT_EQ(version.words, 12);
    EXPECT_EQ(Byte(eeprom, version.data + 23), 'v');
    EXPECT_EQ(version.data + 24, Find(eeprom, 10).data - 4);
}

TEST(EtherCatEeprom, PdoCategoriesComeFromTheMappingObjects)
{
    CanOpen::CObjectDictionary dictionary;
    AddObject(dictionary, 0x6041, 0, "Statusword - Axis 1", CanOpen::TYPE_UNSIGNED16, 0);
    AddObject(dictionary, 0x6064, 0, "Position actual value - Axis 1", CanOpen::TYPE_INTEGER32, 0);
    AddObject(dictionary, 0x6040, 0, "Controlword - Axis 1", CanOpen::TYPE_UNSIGNED16, 0);
    AddPdo(dictionary, 0x1A00, {0x60410010, 0x60640020});
    AddPdo(dictionary, 0x1A01, {});
    AddPdo(dictionary, 0x1A04, {0x60410010});
    // A mapping object whose count object has an enumeration not starting
    // at 0 is left out.
    AddPdoHeader(dictionary, 0x1A02, 1, 1);
    AddPdo(dictionary, 0x1600, {0x60400010});

    CEtherCatEeprom eeprom;
    eeprom.Build(Device(), dictionary);

    const SCategory inputs = Find(eeprom, 50);
    // 0x1A00: two entries; 0x1A01: none; 0x1A04: one.
    ASSERT_EQ(inputs.words, (8 + 16 + 8 + 8 + 8) / 2);
    std::size_t at = inputs.data;
    struct SHeader
    {
        std::uint16_t index;
        std::uint8_t entries;
        std::uint8_t sync_manager;
        std::uint16_t flags;
    };
    for (const SHeader& expected : {SHeader{0x1A00, 2, 3, 0x0002}, SHeader{0x1A01, 0, 0xFF, 0},
                                    SHeader{0x1A04, 1, 0xFF, 0x0010}}) {
        SCOPED_TRACE(expected.index);
        EXPECT_EQ(Word16(eeprom, at), expected.index);
        EXPECT_EQ(Byte(eeprom, at + 2), expected.entries);
        EXPECT_EQ(Byte(eeprom, at + 3), expected.sync_manager);
        EXPECT_EQ(Byte(eeprom, at + 5), 8);  // "Inputs"
        EXPECT_EQ(Word16(eeprom, at + 6), expected.flags);
        if (expected.index == 0x1A00) {
            // Statusword: index, sub-index, name 12, UNSIGNED16, 16 bits.
            EXPECT_EQ(Word16(eeprom, at + 8), 0x6041);
            EXPECT_EQ(Byte(eeprom, at + 10), 0);
            EXPECT_EQ(Byte(eeprom, at + 11), 12);
            EXPECT_EQ(Byte(eeprom, at + 12), 6);
            EXPECT_EQ(Byte(eeprom, at + 13), 16);
            // Position actual value: INTEGER32 of 32 bits.
            EXPECT_EQ(Byte(eeprom, at + 11 + 8), 14);
            EXPECT_EQ(Byte(eeprom, at + 12 + 8), 4);
            EXPECT_EQ(Byte(eeprom, at + 13 + 8), 32);
        }
        at += 8 + 8U * expected.entries;
    }

    const SCategory outputs = Find(eeprom, 51);
    ASSERT_EQ(outputs.words, 8);
    EXPECT_EQ(Word16(eeprom, outputs.data), 0x1600);
    EXPECT_EQ(Byte(eeprom, outputs.data + 3), 2);
    EXPECT_EQ(Byte(eeprom, outputs.data + 5), 9);  // "Outputs"
    EXPECT_EQ(Byte(eeprom, outputs.data + 11), 13);  // "Controlword - Axis 1"
}

TEST(EtherCatEeprom, InconsistentDictionaryOrOversizedImageIsAnAssertion)
{
    struct SCase
    {
        const char* what;
        std::function<void(CanOpen::CObjectDictionary&)> fill;
        std::string model;
    };
    const std::string model = EtherCatTest::MODEL;
    const std::vector<SCase> cases = {
        {"eleven entries in one PDO",
         [](CanOpen::CObjectDictionary& d) {
             AddObject(d, 0x6041, 0, "Statusword - Axis 1", CanOpen::TYPE_UNSIGNED16, 0);
             AddPdo(d, 0x1A00, std::vector<std::int64_t>(11, 0x60410010));
         },
         model},
        {"name not in the strings table",
         [](CanOpen::CObjectDictionary& d) {
             AddObject(d, 0x2000, 0, "Something else", CanOpen::TYPE_UNSIGNED16, 0);
             AddPdo(d, 0x1A00, {0x20000010});
         },
         model},
        {"mapped object missing", [](CanOpen::CObjectDictionary& d) { AddPdo(d, 0x1600, {0x60400010}); }, model},
        {"mapping entry missing",
         [](CanOpen::CObjectDictionary& d) {
             AddPdoHeader(d, 0x1A00, 1);
         },
         model},
        {"unsupported data type",
         [](CanOpen::CObjectDictionary& d) {
             AddObject(d, 0x6041, 0, "Statusword - Axis 1", 7, 0);
             AddPdo(d, 0x1A00, {0x60410010});
         },
         model},
        {"image too small for the texts", [](CanOpen::CObjectDictionary&) {}, model + std::string(3000, 'x')},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CanOpen::CObjectDictionary dictionary;
        c.fill(dictionary);
        CEtherCatEeprom::SDeviceData device = Device();
        device.model = c.model;
        CEtherCatEeprom eeprom;
        try {
            eeprom.Build(device, dictionary);
            ADD_FAILURE() << "no assertion";
        } catch (const AssertException& e) {
            EXPECT_STREQ(e.GetSourceFile(), "fieldbus/ethercat/src/CEtherCatEeprom");
        }
    }
}

}  // namespace
