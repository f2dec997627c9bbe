// The simple tile map: a 24-bit TGA image in which each pixel is one cell and its red value picks the
// tile (0 is empty), drawn as the quads of one texture atlas cut from a tile image of fixed-size items.
//
//   CCTileMapAtlas* m = CCTileMapAtlas::tileMapAtlasWithTileFile("tiles.png", "level.tga", 16, 16);
//   ccColor3B c = m->tileAt(ccp(2, 3));
//   m->setTile(ccc3(5, 0, 0), ccp(2, 3));     // only a cell that already has a tile can change
//
// A map file that cannot be loaded as a 24-bit image raises "TileMapAtlasLoadTGA". Cells outside the
// image are ignored (tileAt answers black).
#pragma once

#include <string>

#include "labels/CCAtlasNode.h"
#include "support/Foundation.h"
#include "tilemaps/TGAlib.h"

class CCTileMapAtlas : public CCAtlasNode {
public:
    static CCTileMapAtlas* tileMapAtlasWithTileFile(const std::string& tile, const std::string& mapFile,
                                                    int tileWidth, int tileHeight);

    CCTileMapAtlas();
    ~CCTileMapAtlas() override;
    bool initWithTileFile(const std::string& tile, const std::string& mapFile, int tileWidth, int tileHeight);

    void loadTGAfile(const std::string& file);
    void calculateItemsToRender();
    void updateAtlasValues() override;
    void updateAtlasValueAt(const CGPoint& pos, const ccColor3B& value, unsigned int index);

    ccColor3B tileAt(const CGPoint& position) const;
    void setTile(const ccColor3B& tile, const CGPoint& position);
    void releaseMap();

    const sImageTGA* tgaInfo() const { return _tgaInfo; }
    int itemsToRender() const { return _itemsToRender; }
    NSMutableDictionary* posToAtlasIndex() const { return _posToAtlasIndex; }

private:
    // The cell's first byte, or null outside the image (or after releaseMap).
    unsigned char* cellAt(const CGPoint& position) const;

    sImageTGA* _tgaInfo = nullptr;
    Ref<NSMutableDictionary> _posToAtlasIndex;
    int _itemsToRender = 0;
};
