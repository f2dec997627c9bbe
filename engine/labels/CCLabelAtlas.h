// A character-map label: each byte of its text selects one fixed-size cell of a character-map image,
// counted from a start character. Single-byte text only.
//   CCLabelAtlas* l = CCLabelAtlas::labelWithString("60", "fps_images.png", 12, 32, '.');
//   l->setString("59");
// The property-list form reads "textureFilename" (an image beside the list: a name leaving its folder or
// the bundle is refused), "itemWidth", "itemHeight" (pixels, 1 … kMaxItemPixels, else refused) and
// "firstChar".
#pragma once

#include <string>

#include "labels/CCAtlasNode.h"
#include "labels/CCLabelProtocol.h"

class CCLabelAtlas : public CCAtlasNode, public CCLabelProtocol {
public:
    template <class T = CCLabelAtlas>
    static T* labelWithString(const std::string& string, const std::string& charMapFile, unsigned int itemWidth,
                              unsigned int itemHeight, unsigned int startCharMap) {
        return obelCreate<T>([&](T* l) {
            return l->initWithString(string, charMapFile, itemWidth, itemHeight, startCharMap);
        });
    }
    template <class T = CCLabelAtlas>
    static T* labelWithString(const std::string& string, const std::string& fntFile) {
        return obelCreate<T>([&](T* l) { return l->initWithString(string, fntFile); });
    }

    static constexpr long long kMaxItemPixels = 16384;

    CCLabelAtlas();
    ~CCLabelAtlas() override;

    bool initWithString(const std::string& string, const std::string& fntFile);
    bool initWithString(const std::string& string, const std::string& charMapFile, unsigned int itemWidth,
                        unsigned int itemHeight, unsigned int startCharMap);
    bool initWithString(const std::string& string, CCTexture2D* texture, unsigned int itemWidth,
                        unsigned int itemHeight, unsigned int startCharMap);

    void updateAtlasValues() override;
    void setString(const std::string& text) override;
    std::string string() const override { return _string; }

private:
    std::string _string;
    bool _hasString = false;
    unsigned int _mapStartChar = 0;
};
