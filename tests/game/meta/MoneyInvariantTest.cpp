// Every road that changes the player's gold or progress, driven through its own screen or service from a
// purse of 0, of a middle amount and of the top (2^31 − 1): the gold stays within 0 … 2^31 − 1 and equals
// the saturated (or refused) amount the road should leave, and the save file holds exactly what the game
// holds after each road.
#include <gtest/gtest.h>

#include "MoneyRoads.h"
#include "app/SaveFile.h"

namespace {

class MoneyInvariant : public moneyroads::MoneyFixture {
protected:
    static Ref<GameSaveInfos> onDiskNow() {
        LifeInfo::DecodeAsStored asStored;
        SaveFile::Read r = SaveFile::readCurrent(GameDataManager::savePath(GameDataManager::kSaveFileName));
        return r.status == SaveFile::Read::Status::Ok ? r.record : Ref<GameSaveInfos>();
    }
};

}  // namespace

TEST_F(MoneyInvariant, EveryRoadLeavesTheGoldWithinItsRangeAndAsExpectedFromZeroAMiddleAndTheTop) {
    for (int64_t purse : {int64_t(0), int64_t(50000), int64_t(moneyroads::kTopGold)}) {
        for (const moneyroads::Road& road : moneyroads::roads()) {
            SCOPED_TRACE(road.name + " from " + std::to_string(purse));
            for (std::size_t step = 0; step + 1 < road.steps.size(); ++step) road.steps[step](*this);
            if (HasFatalFailure()) return;
            save()->setTotalGoldCount(static_cast<int32_t>(purse));
            const int64_t expected = road.expectedGold(*this, purse);
            road.steps.back()(*this);
            if (HasFatalFailure()) return;
            const int32_t gold = save()->totalGoldCount();
            EXPECT_GE(gold, 0);
            EXPECT_EQ(gold, expected);
            const Ref<GameSaveInfos> disk = onDiskNow();
            ASSERT_TRUE(disk) << "the save is readable";
            EXPECT_EQ(disk->totalGoldCount(), expected);
            EXPECT_EQ(moneyroads::fingerprint(disk), moneyroads::fingerprint(save())) << "the file lags behind the game";
        }
    }
}
