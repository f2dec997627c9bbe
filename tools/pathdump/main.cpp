// Draws a level's sampled paths over its background, for checking authored and generated levels.
//
//   pathdump --level P-L [--bundle DIR] [--tall] --png OUT.png
//
// Reads the level from the bundle folder (default: the engine's bundle folder): its path file, difficulty
// record, background and tunnel pictures from "map.ar", its mode record from "new.plist". Samples it exactly
// as the game does on a 320 × 480 window (320 × 568 with --tall) and renders one headless frame: the
// background "P-L/P-L.jpg", the tunnel pictures, every tenth path sample (path 1 yellow, path 2 cyan;
// orange where a tunnel hides the balls, red inside a tunnel), each path's first sample (white), the snapped
// tunnel ends (magenta), the end holes (black rings), the shooter (green) and the gift points (blue). Prints
// a summary; exits 1 when the level cannot be played (the picture is still written).
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "actions/CCActionCatmullRom.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "app/NewGameModeReader.h"
#include "director/CCDirector.h"
#include "director/CCGLView.h"
#include "nodes/CCLayer.h"
#include "nodes/CCScene.h"
#include "platform/CommandLine.h"
#include "platform/ImageIO.h"
#include "platform/RasterImage.h"
#include "play/MapReader.h"
#include "play/ObelPointInfo.h"
#include "play/Shadow.h"
#include "render/CCTextureCache.h"
#include "support/CCArray.h"
#include "support/CCFileUtils.h"
#include "support/NSValue.h"

namespace {

// A white disc (or ring) texture, tinted per marker.
CCTexture2D* markerTexture(bool ring) {
    const int size = 32;
    std::vector<uint8_t> rgba(size * size * 4, 255);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x + 0.5f - size / 2.0f, y + 0.5f - size / 2.0f);
            float a = std::fmin(1.0f, std::fmax(0.0f, size / 2.0f - d));  // anti-aliased edge
            if (ring) a *= std::fmin(1.0f, std::fmax(0.0f, d - (size / 2.0f - 6)));
            rgba[(y * size + x) * 4 + 3] = static_cast<uint8_t>(a * 255);
        }
    }
    auto image = platform::RasterImage::fromRGBA(size, size, std::move(rgba));
    return CCTextureCache::sharedTextureCache()->addCGImage(image.get(), ring ? "pathdump-ring" : "pathdump-disc");
}

void addMarker(CCNode* parent, CCTexture2D* texture, CGPoint at, float diameter, ccColor3B color, int z) {
    CCSprite* s = CCSprite::spriteWithTexture(texture);
    s->setPosition(at);
    s->setScale(diameter / texture->contentSize().width);
    s->setColor(color);
    parent->addChild(s, z);
}

}  // namespace

int main(int argc, char** argv) {
    std::string levelText, bundle, png;
    bool tall = false;
    platform::CommandLine cl("pathdump", "usage: pathdump --level P-L [--bundle DIR] [--tall] --png OUT.png\n");
    cl.text("--level", "P-L", &levelText).text("--bundle", "DIR", &bundle).text("--png", "OUT.png", &png).flag("--tall", &tall);
    if (const std::optional<int> exit = cl.parse(argc, argv)) return *exit;
    int pack = 0, level = 0;
    char tail = 0;
    if (levelText.empty() || png.empty()) return cl.refuse("--level and --png are required");
    if (std::sscanf(levelText.c_str(), "%d-%d%c", &pack, &level, &tail) != 2)
        return cl.refuse("--level needs P-L, not '" + levelText + "'");

    AutoreleasePool pool;
    if (!bundle.empty()) CCFileUtils::sharedFileUtils()->setBundlePath(bundle);
    const float height = tall ? 568.0f : 480.0f;
    CCGLView::setContextDefaults(true, "pathdump");
    CCGLView* view = CCGLView::viewWithFrame(CGRectMake(0, 0, 320, height));
    if (!view) {
        std::fprintf(stderr, "pathdump: no OpenGL ES 2.0 context\n");
        return 1;
    }
    CCDirector* director = CCDirector::sharedDirector();
    director->setView(view);
    view->layoutSubviews();
    director->setProjection(kCCDirectorProjection2D);

    const std::string mapAr = resourceArchivePath("map.ar");
    if (!ArchiveLoader::singleton()->openArchiveFile(mapAr)) return 1;

    MapReader* map = obelCreate<MapReader>([&](MapReader* m) { return m->initWithPack(pack, level); });
    const bool playable = map->comput();

    CCScene* scene = CCScene::node();
    scene->addChild(CCLayerColor::layerWithColor(ccc4(40, 40, 48, 255)), -2);
    const std::string key = levelDefinitionKey(pack, level);
    const std::string prefix = key + "/" + key;
    CCSprite* background = spriteWithArchName(hdFileName(prefix + ".jpg"), mapAr);
    background->setPosition(ccp(160, height / 2));
    scene->addChild(background, -1);
    for (int32_t k = 0; k < map->shadowPicCount(); ++k) {
        CCSprite* picture = spriteWithArchName(hdFileName(prefix + "-" + std::to_string(k) + ".png"), mapAr);
        picture->setPosition(map->shadowPicPositions()->getControlPointAtIndex(k));
        scene->addChild(picture, 3);
    }

    CCTexture2D* disc = markerTexture(false);
    CCTexture2D* ring = markerTexture(true);
    const int paths = map->pathCount() == 2 ? 2 : 1;
    for (int path = 1; path <= paths; ++path) {
        const int32_t length = map->lengthOfPath(path);
        CCArray* tunnels = map->shadowOfPath(path);
        for (int32_t i = 0; i < length; i += 10) {
            bool hidden = false, locked = false;
            for (NSObject* t : *tunnels) {
                hidden = hidden || static_cast<Shadow*>(t)->needHide(i);
                locked = locked || static_cast<Shadow*>(t)->needLockTouch(i);
            }
            ccColor3B color = path == 1 ? ccc3(255, 220, 40) : ccc3(60, 220, 255);
            if (hidden) color = ccc3(255, 140, 0);
            if (locked) color = ccc3(230, 30, 30);
            addMarker(scene, disc, map->infoOf(i, path)->position(), 2.5f, color, 4);
        }
        if (length > 0) addMarker(scene, disc, map->infoOf(0, path)->position(), 7, ccc3(255, 255, 255), 5);
        CCArray* ends = path == 1 ? map->shadowStartEndPositions1() : map->shadowStartEndPositions2();
        for (NSObject* e : *ends)
            addMarker(scene, disc, map->infoOf(static_cast<ShadowPointInfo*>(e)->index(), path)->position(), 6,
                      ccc3(230, 0, 230), 5);
        addMarker(scene, ring, path == 1 ? map->endHolePosition1() : map->endHolePosition2(), 16, ccc3(0, 0, 0), 5);

        std::printf("pathdump: level %d-%d path %d: %d samples, tunnels", pack, level, path, length);
        for (NSObject* t : *tunnels) std::printf(" %s", t->description().c_str());
        std::printf("\n");
    }
    addMarker(scene, disc, map->obelPosition(), 20, ccc3(40, 200, 60), 5);
    for (NSObject* g : *map->gifts()) addMarker(scene, disc, static_cast<NSValue*>(g)->CGPointValue(), 8, ccc3(40, 90, 255), 5);

    director->runWithScene(scene);
    director->drawScene();
    platform::Image shot = view->readPixels();
    std::string error;
    if (!platform::writePNG(png, shot, &error)) {
        std::fprintf(stderr, "pathdump: %s\n", error.c_str());
        return 1;
    }
    std::printf("pathdump: %s (%dx%d)%s%s\n", png.c_str(), shot.width, shot.height, playable ? "" : "; cannot be played: ",
                map->loadError().c_str());
    director->end();
    ArchiveLoader::end();
    return playable ? 0 : 1;
}
