// The answer to a revive offer. The offer's pop-up (or, until it exists, the level scene refusing at once)
// tells its delegate, the level controller, which button was pressed. Type 0 is the second chance after a
// ball reached the end of its path; type 1 is the demon ball's offer.
#pragma once

#include <cstdint>

class HelpLifeProtocol {
public:
    virtual ~HelpLifeProtocol() = default;
    virtual void didClickYesWithType(int32_t type) = 0;
    virtual void didClickNoWithType(int32_t type) = 0;
};
