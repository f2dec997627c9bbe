#include "KXUtility/KXDevice.h"

#include "KXUtility/KXVersion.h"
#include "platform/DeviceProfile.h"

KXVersion* KXDevice::systemVersion() { return KXVersion::versionWithString(platform::currentProfile().systemVersion); }
