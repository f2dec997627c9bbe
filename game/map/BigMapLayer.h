// The world-map layer, in its least form until the world map itself is built: its initialiser reads the map
// description "BigMap.txt" from the bundle and builds the map's pictures (background pieces, buildings and
// cups) as sprites, loading their textures from "image.ar" into the texture cache and adding a sprite frame
// per picture (under the picture's name) to the frame cache. That is what the launch's warm-up relies on:
// after the layer is thrown away, the map's artwork stays in the caches.
//
//   BigMapLayer* map = new BigMapLayer();
//   map->initWithIsPass(false, 0);      // a missing or bad description logs and builds an empty map
//   …  map->release();
//
// The description is outside data: read only as a regular file of at most kMaxMapFileSize bytes, through
// Value's JSON reader; picture names pass the file lookup's data-name check, coordinates are checked numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/ccTypes.h"
#include "nodes/CCLayer.h"

class BigMapLayer : public CCLayer {
public:
    static constexpr const char* kMapFile = "BigMap.txt";
    static constexpr std::size_t kMaxMapFileSize = 2u << 20;
    // More pictures than a map of this size could ever show is a broken file.
    static constexpr std::size_t kMaxPictures = 1024;

    struct Picture {
        std::string name;  // the image.ar member (before the "-hd" suffix)
        CGPoint position;  // content points
    };

    template <class T = BigMapLayer>
    static T* layerWithIsPass(bool isPass, int32_t gold) {
        return obelCreate<T>([&](T* l) { return l->initWithIsPass(isPass, gold); });
    }

    // Records the arguments and builds the map's pictures. Answers true also when the description is missing
    // or bad (logged): the layer is then empty.
    virtual bool initWithIsPass(bool isPass, int32_t gold);

    bool isPass() const { return isPass_; }
    int32_t gold() const { return gold_; }
    // The pictures the layer was built from (in the description's order).
    const std::vector<Picture>& pictures() const { return pictures_; }

    // Reads the pictures of a map description: the background pieces ("bg_filenames" at "bg_pos_array") and
    // the build records ("builds_array": per pack, {"file", "cord"}). File units map to content points as
    // v × 0.5 − 0.64. Entries with a refused name are skipped. False (with the reason) for bytes over the cap,
    // text that is not a JSON object, or more than kMaxPictures pictures.
    static bool readMap(const uint8_t* bytes, std::size_t length, std::vector<Picture>& out, std::string* error = nullptr);

private:
    void buildPictures();

    bool isPass_ = false;
    int32_t gold_ = 0;
    std::vector<Picture> pictures_;
};
