#include <gtest/gtest.h>

#include "FlashDataStorage.h"

TEST(FlashDataStorageTest, SlotsRunTimeAndWord)
{
    FlashDataStorage store;
    DataStorage& storage = store;

    auto empty = storage.ReadValue(3);
    EXPECT_EQ(empty.GetStatus(), 3);
    EXPECT_FALSE(store.IsDirty());

    storage.WriteValue(3, 0x123456789ull);
    auto value = storage.ReadValue(3);
    ASSERT_TRUE(value.HasValue());
    EXPECT_EQ(value.Value(), 0x123456789ull);
    EXPECT_TRUE(storage.IsValueValid(3));
    EXPECT_FALSE(storage.IsValueValid(4));
    EXPECT_TRUE(store.IsDirty());

    storage.ClearValue(3);
    EXPECT_EQ(storage.ReadValue(3).GetStatus(), 3);
    EXPECT_FALSE(store.IsValid(3));

    for (std::uint8_t slot : {0, 9, 255}) {
        storage.WriteValue(slot, 1);
        EXPECT_EQ(storage.ReadValue(slot).GetStatus(), 3);
    }

    EXPECT_EQ(storage.SetRunTime(3600), 0);
    EXPECT_EQ(storage.GetRunTime(), 3600u);
    storage.SetWord(0x12345678);
    EXPECT_EQ(storage.GetWord(), 0x5678);
    EXPECT_EQ(storage.Init(2, 3), 0);
    EXPECT_EQ(store.GetAxisCount(), 2);
    EXPECT_EQ(store.GetFeedbackCount(), 3);
}

// The stored multi-turn values of a feedback channel are not kept: every read
// answers no value, whatever was written before.
TEST(FlashDataStorageTest, StoredMultiturnReadsNoValue)
{
    FlashDataStorage store;
    for (std::uint16_t channel = 1; channel <= 5; ++channel) {
        store.WriteStoredMultiturn(channel, 0x10005, 0x3A);
        EXPECT_FALSE(store.ReadStoredMultiturn(channel).HasValue()) << channel;
    }
    EXPECT_FALSE(store.IsDirty());
}
