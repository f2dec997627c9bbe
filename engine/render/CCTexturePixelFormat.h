// Texture pixel formats (the values are stored and compared as integers) and the device facts the texture
// code asks before it uploads.
#pragma once

#include <cstdint>

enum CCTexture2DPixelFormat : int32_t {
    kCCTexture2DPixelFormat_RGBA8888 = 0,
    kCCTexture2DPixelFormat_RGB888 = 1,
    kCCTexture2DPixelFormat_RGB565 = 2,
    kCCTexture2DPixelFormat_A8 = 3,
    kCCTexture2DPixelFormat_I8 = 4,
    kCCTexture2DPixelFormat_AI88 = 5,
    kCCTexture2DPixelFormat_RGBA4444 = 6,
    kCCTexture2DPixelFormat_RGB5A1 = 7,
    kCCTexture2DPixelFormat_PVRTC4 = 8,
    kCCTexture2DPixelFormat_PVRTC2 = 9,
    kCCTexture2DPixelFormat_Default = kCCTexture2DPixelFormat_RGBA8888,
};

// What textures need to know of the device: read from the device configuration (which reads the GL once a
// context is current). Tests may replace it to model another device (no NPOT support, PVRTC present…).
struct CCTextureDeviceCaps {
    bool supportsNPOT = true;
    bool supportsPVRTC = false;
    bool supportsBGRA8888 = false;
    bool supportsShareableVAO = false;
    int32_t maxTextureSize = 2048;
    uint32_t OSVersion = 0x06010000;
};

CCTextureDeviceCaps ccTextureDeviceCaps();
// Replaces the answer of ccTextureDeviceCaps until called again with nullptr.
void ccSetTextureDeviceCapsOverride(const CCTextureDeviceCaps* caps);
