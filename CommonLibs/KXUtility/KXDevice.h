// Facts about the device the program runs on, as the common library answers them.
#pragma once

class KXVersion;

class KXDevice {
public:
    // The system version of the device profile in use, as a new autoreleased version.
    static KXVersion* systemVersion();
};
