// What the device and its GL can do: texture limits, extensions, system version, kind of device.
//
//   CCConfiguration* conf = CCConfiguration::sharedConfiguration();
//   if (conf->supportsDiscardFramebuffer()) ...      // the first GL question needs a current context
//   conf->runningDevice();                            // 0…5 from the device profile and ccContentScale
//
// The GL values are read once, at the first question that needs them, and never refreshed.
#pragma once

#include <string>

#include "support/NSObject.h"

enum {
    kCCDeviceiPhone = 0,
    kCCDeviceiPhoneRetinaDisplay = 1,
    kCCDeviceiPhone5 = 2,
    kCCDeviceiPhone5RetinaDisplay = 3,
    kCCDeviceiPad = 4,
    kCCDeviceiPadRetinaDisplay = 5,
};

class CCConfiguration : public NSObject {
public:
    static CCConfiguration* sharedConfiguration();

    bool init() override;
    // Reads the GL's extension string and limits, once.
    void getOpenGLvariables();
    // Whether `name` is one of the words of the extension string (whole words only).
    bool checkForGLExtension(const std::string& name) const;

    int maxTextureSize();
    int maxTextureUnits();
    int maxSamplesAllowed();
    bool supportsNPOT();
    bool supportsPVRTC();
    bool supportsBGRA8888();
    bool supportsDiscardFramebuffer();
    bool supportsShareableVAO();
    unsigned OSVersion() const { return _OSVersion; }
    int runningDevice() const;
    void dumpInfo() const {}

    // "6.1.3" → 0x06010300: one byte a component from the top; at most four components count.
    static unsigned packOSVersion(const std::string& version);

private:
    bool _openGLInitialized = false;
    int _maxTextureSize = 0;
    bool _supportsPVRTC = false;
    bool _supportsNPOT = false;
    bool _supportsBGRA8888 = false;
    bool _supportsDiscardFramebuffer = false;
    bool _supportsShareableVAO = false;
    int _maxSamplesAllowed = 0;
    int _maxTextureUnits = 0;
    unsigned _OSVersion = 0;
    std::string _glExtensions;  // a copy: the GL's own string belongs to the context that gave it
};
