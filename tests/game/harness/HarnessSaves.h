// The save a harness run left in its data folder, read back in the test as the game reads it.
//
//   harnesssaves::readSavedRecord(data, bundle, moment, [&](GameSaveInfos& r) { gold = r.totalGoldCount(); });
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/GameArchive.h"
#include "app/GameSaveInfos.h"
#include "app/SaveFile.h"
#include "platform/AppFolders.h"
#include "platform/WallClock.h"
#include "support/NSObject.h"

namespace harnesssaves {

// Reads the save of the data folder `data` over `bundle`, at `moment` on the wall clock when one is given
// (reading brings the lives' refill up to that moment), and hands its record to `look`; false, with no
// call, when there is no record to read.
inline bool readSavedRecord(const std::string& data, const std::string& bundle, std::optional<double> moment,
                            const std::function<void(GameSaveInfos&)>& look) {
    AutoreleasePool pool;
    platform::ScopedApplicationHome scope(data, bundle);
    std::optional<platform::ScopedWallClock> clock;
    if (moment) clock.emplace(*moment);
    GameArchive::registerClasses();
    SaveFile::Read r = SaveFile::readCurrent(data + "/Documents/savezr.dat");
    if (r.status != SaveFile::Read::Status::Ok || !r.record) return false;
    look(*r.record);
    return true;
}

}  // namespace harnesssaves
