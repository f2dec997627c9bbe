// The bundle the build made: sounds decode through the platform codec and play on the loopback device, the
// combo's chirps climb a scale, the movie has pictures and sound, the test bundle holds its four levels, and the
// ball colours share one texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <utility>

#include "HeadlessGL.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "app/GameDataManager.h"
#include "app/MapDiffcultyReader.h"
#include "app/NewGameModeReader.h"
#include "draw/Draw.h"
#include "play/MapReader.h"
#include "platform/AudioCodec.h"
#include "platform/AudioDevice.h"
#include "platform/AudioSession.h"
#include "platform/StreamingPlayer.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"
#include "sound/SimpleAudioEngine.h"
#include "sprites/CCSpriteFrame.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"
#include "support/MainQueue.h"
#include "support/NSData.h"
#include "support/PropertyList.h"
#include "platform/RasterImage.h"
#include "support/Value.h"

namespace {

std::string bundleFile(const std::string& name) { return std::string(OBEL_CONTENT_BUNDLE_DIR) + "/" + name; }

// A bundle file's bytes ("" when it cannot be read).
std::string bundleText(const std::string& name) {
    std::ifstream in(bundleFile(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The strongest frequency between 100 and 4000 Hz of the first 0.15 s (a DFT on a 2 Hz grid).
double dominantPitch(const platform::PCM16& pcm) {
    const std::size_t n = std::min<std::size_t>(pcm.frames(), static_cast<std::size_t>(pcm.sampleRate * 0.15));
    double best = 0, bestF = 0;
    for (double f = 100; f <= 4000; f += 2) {
        double re = 0, im = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double s = pcm.samples[i * pcm.channels];
            const double a = 2 * 3.14159265358979323846 * f * i / pcm.sampleRate;
            re += s * std::cos(a);
            im += s * std::sin(a);
        }
        if (re * re + im * im > best) best = re * re + im * im, bestF = f;
    }
    return bestF;
}

}  // namespace

TEST(BuiltBundle, TheHappyChirpsClimbWithTheirNumber) {
    // "happy0" to "happy12" climb the major pentatonic scale from G4: each a step above the one before.
    double below = 0;
    for (int i = 0; i <= 12; ++i) {
        platform::PCM16 pcm;
        const std::string name = "happy" + std::to_string(i) + ".mp3";
        ASSERT_TRUE(platform::decodeAudioFile(bundleFile(name), pcm)) << name;
        const double pitch = dominantPitch(pcm);
        // The strongest partial: the chirp's root or its fifth (G4 or D5 for the first).
        const double step = 12 * std::log2(pitch / (i == 0 ? 392.0 : below));
        if (i == 0) EXPECT_TRUE(std::abs(step) < 0.3 || std::abs(step - 7) < 0.3) << name << ": " << pitch << " Hz";
        else EXPECT_TRUE(std::abs(step - 2) < 0.3 || std::abs(step - 3) < 0.3) << name << ": " << step << " semitones";
        below = pitch;
    }
}

TEST(BuiltBundle, AnEffectAndAMusicFilePlayOnTheLoopbackDevice) {
    platform::setAudioOutputMode(platform::AudioOutputMode::Loopback);
    platform::StreamingPlayer::setDefaultDrive(platform::StreamingPlayer::Drive::Manual);
    MainQueue::setMainThread();
    platform::AudioSession::shared().reset();
    SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
    const CDALuint id = sae->playEffect(bundleFile("ballclear.mp3"));
    EXPECT_NE(id, CD_PLAY_REFUSED);
    EXPECT_NE(id, CD_SOURCE_NONE);
    std::vector<float> out = platform::renderLoopback(4096);
    EXPECT_GT(platform::rmsOfChannel(out, 0, 512), 0.05);
    sae->stopEffect(id);
    platform::renderLoopback(4096);  // the effect has ended
    sae->playBackgroundMusic(bundleFile("bg1.m4a"), true);
    EXPECT_TRUE(sae->isBackgroundMusicPlaying());
    out = platform::renderLoopback(8192);
    EXPECT_GT(platform::rmsOfChannel(out, 0, 4096), 0.05);
    SimpleAudioEngine::end();
}

TEST(BuiltBundle, TheMovieHasASoundTrack) {
    platform::PCM16 pcm;
    std::string error;
    ASSERT_TRUE(platform::decodeAudioFile(bundleFile("start.mov"), pcm, &error)) << error;
    EXPECT_GT(pcm.frames(), static_cast<std::size_t>(pcm.sampleRate));  // more than a second
}

TEST(BuiltBundle, TheTestBundleHoldsItsLevels) {
    AutoreleasePool pool;
    CCFileUtils::sharedFileUtils()->setBundlePath(OBEL_CONTENT_TEST_BUNDLE_DIR);
    ASSERT_TRUE(ArchiveLoader::singleton()->openArchiveFile(resourceArchivePath("map.ar")));
    MapDiffcultyReader::endSignleton();
    NewGameModeReader::endSignleton();
    for (int l = 0; l <= 3; ++l) {
        EXPECT_GT(ArchiveLoader::singleton()->getData(levelPathFileName(0, l), resourceArchivePath("map.ar"))->length(), 0u);
        EXPECT_EQ(NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(0, l)->getGuideKind(), 2) << l;
    }
    MapDiffcultyInfo* win = MapDiffcultyReader::getSingleton()->getMapDiffcultyInfoWithPack(0, 1);
    EXPECT_EQ(win->colorInfo()->color_start1(), 1);
    EXPECT_EQ(win->colorInfo()->color_end1(), 1);
    // The "plain" level 0-3 is the "win" level without its background pictures.
    MapDiffcultyInfo* plain = MapDiffcultyReader::getSingleton()->getMapDiffcultyInfoWithPack(0, 3);
    EXPECT_EQ(plain->colorInfo()->color_end1(), 1);
    for (const char* picture : {"0-3/0-3.jpg", "0-3/0-3-hd.jpg"})
        EXPECT_EQ(ArchiveLoader::singleton()->getData(picture, resourceArchivePath("map.ar"))->length(), 0u) << picture;
    EXPECT_GT(ArchiveLoader::singleton()->getData("0-1/0-1.jpg", resourceArchivePath("map.ar"))->length(), 0u);
    // The start-overlay fixtures: 0-4 a level goal, 0-5 a boss goal, 0-6 a start guide of two pages, 0-7 a prop
    // guide, and 1-1, the survival order's second level (after 0-0).
    struct Fixture {
        int pack, level, guide, mode, kind;
    };
    const Fixture fixtures[] = {{0, 4, -1, 0, 3}, {0, 5, -1, 3, 3}, {0, 6, 12, 0, 0}, {0, 7, 7, 0, 3}, {1, 1, 1, 0, 2}};
    for (const Fixture& f : fixtures) {
        EXPECT_GT(ArchiveLoader::singleton()->getData(levelPathFileName(f.pack, f.level), resourceArchivePath("map.ar"))->length(), 0u);
        NewGameModeInfo* m = NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(f.pack, f.level);
        EXPECT_EQ(m->guideType(), f.guide) << f.pack << "-" << f.level;
        EXPECT_EQ(m->mode(), f.mode) << f.pack << "-" << f.level;
        EXPECT_EQ(m->getGuideKind(), f.kind) << f.pack << "-" << f.level;
        EXPECT_EQ(MapDiffcultyReader::getSingleton()->getMapDiffcultyInfoWithPack(f.pack, f.level)->colorInfo()->color_end1(), 1);
    }
    EXPECT_EQ(NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(0, 5)->bossType(), 2);
    EXPECT_EQ(NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(0, 6)->badBallType(), 4);
    GameDataManager* data = GameDataManager::singleton();
    int32_t pack = 0, level = 0;
    data->goToFirstSurvialLevel(pack, level);
    data->goToNextSurvialLevel(pack, level);
    EXPECT_EQ(pack, 1);
    EXPECT_EQ(level, 1);
    // The mode fixtures: 0-8 a time limit of 10 s, 0-9 a boss of kind 2 and life 6, 0-10 a cloud (bad-ball type
    // 6), 0-11 fog (type 3) with a cannon of two charges; nothing after them.
    struct ModeFixture {
        int level, mode, time, bossType, bossLife, badBall, fog, eruptNeed;
    };
    const ModeFixture modeFixtures[] = {
        {8, 2, 10, 0, 0, 0, 0, 30}, {9, 3, 0, 2, 6, 0, 0, 30}, {10, 0, 0, 0, 0, 6, 0, 30}, {11, 0, 0, 0, 0, 3, 3, 2}};
    for (const ModeFixture& f : modeFixtures) {
        SCOPED_TRACE("0-" + std::to_string(f.level));
        EXPECT_GT(ArchiveLoader::singleton()->getData(levelPathFileName(0, f.level), resourceArchivePath("map.ar"))->length(), 0u);
        NewGameModeInfo* m = NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(0, f.level);
        EXPECT_EQ(m->mode(), f.mode);
        EXPECT_EQ(m->getGuideKind(), 2) << "plays at once";
        EXPECT_EQ(m->time(), static_cast<float>(f.time));
        EXPECT_EQ(m->bossType(), f.bossType);
        EXPECT_EQ(m->bossLife(), f.bossLife);
        EXPECT_EQ(m->badBallType(), f.badBall);
        EXPECT_EQ(m->fog_Number(), f.fog);
        EXPECT_EQ(m->eruptNeedTimes(), f.eruptNeed);
    }
    NewGameModeInfo* boss = NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(0, 9);
    EXPECT_EQ(boss->bossColorStart(), 1);
    EXPECT_EQ(boss->bossColorEnd(), 2);
    EXPECT_EQ(boss->bossAngryTimes(), 1);
    EXPECT_EQ(boss->bossAngrySpeed(), 2);
    EXPECT_EQ(MapDiffcultyReader::getSingleton()->getMapDiffcultyInfoWithPack(0, 9)->colorInfo()->color_end1(), 2);
    // The win screen's fixtures: the "win" level with star scores that its play (5810 points) earns two of
    // (0-12) and none of (0-13); nothing after them.
    for (const auto& [level, one] : {std::pair{12, 2400}, std::pair{13, 6000}}) {
        SCOPED_TRACE("0-" + std::to_string(level));
        EXPECT_GT(ArchiveLoader::singleton()->getData(levelPathFileName(0, level), resourceArchivePath("map.ar"))->length(), 0u);
        StarInfo* stars = MapDiffcultyReader::getSingleton()->getMapDiffcultyInfoWithPack(0, level)->starInfo();
        EXPECT_EQ(stars->oneStarScore(), one);
        EXPECT_EQ(stars->twoStarScore(), 2 * one);
        EXPECT_EQ(stars->threeStarScore(), 3 * one);
        EXPECT_EQ(NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(0, level)->getGuideKind(), 2);
    }
    EXPECT_EQ(ArchiveLoader::singleton()->getData(levelPathFileName(0, 14), resourceArchivePath("map.ar"))->length(), 0u);
    // The survival order's third level (2-0) is the quick "fail" level: a survival game ends there.
    EXPECT_GT(ArchiveLoader::singleton()->getData(levelPathFileName(2, 0), resourceArchivePath("map.ar"))->length(), 0u);
    EXPECT_EQ(MapDiffcultyReader::getSingleton()->getMapDiffcultyInfoWithPack(2, 0)->total_balls(),
              MapDiffcultyReader::getSingleton()->getMapDiffcultyInfoWithPack(0, 2)->total_balls());
    ArchiveLoader::end();
    MapDiffcultyReader::endSignleton();
    NewGameModeReader::endSignleton();
}

// The bundle's bitmap fonts as the players read them: the loading font's words (tips, menu words) in the body
// face at 16 points, the numbers in the display face at 22, a font whose page is also framed in a shared sheet
// (the level grid's numbers) as the others; each "-hd" twin at twice the size, in the same face.
TEST(BuiltBundle, EachFontIsDrawnInItsFaceAtItsSize) {
    struct Case {
        const char* font;
        draw::Face face;
        int size;
    };
    const Case cases[] = {{"Loading", draw::Face::Body, 16},
                          {"dng", draw::Face::Display, 22},
                          {"levelSelectNumber", draw::Face::Display, 22}};
    for (const Case& c : cases)
        for (const int scale : {1, 2}) {
            const std::string name = std::string(c.font) + (scale == 1 ? "" : "-hd") + ".fnt";
            SCOPED_TRACE(name);
            const std::string text = bundleText(name);
            const std::string info = text.substr(0, text.find('\n'));
            EXPECT_EQ(info.rfind("info face=\"" + std::string(draw::family(c.face)) + "\" size=" +
                                     std::to_string(c.size * scale) + " bold=1 ",
                                 0),
                      0u)
                << info;
        }
}

// The single images packed into shared sheets ("imagesheets.plist"), plain and "-hd": each a frame of its
// own name in the sheet the index names, on that sheet's texture, with exactly the image member's pixels
// and, around them, its edge pixels repeated; what the game's archive sprites take (a picture of a packed
// image is the picture of its member). The fonts' pages packed there (the level grid's numbers) hold the
// pixels of the page file beside the font's descriptor in the bundle folder.
TEST(BuiltBundle, PackedImagesAreFramesOfTheirSheetWithTheMembersOwnPixels) {
    AutoreleasePool pool;
    CCFileUtils::sharedFileUtils()->setBundlePath(OBEL_CONTENT_BUNDLE_DIR);
    const std::string imageAr = resourceArchivePath("image.ar");
    ArchiveLoader* loader = ArchiveLoader::singleton();
    ASSERT_TRUE(loader->openArchiveFile(imageAr));
    const std::map<std::string, std::string> index = parseImageSheetIndex(loader->getData(kArchiveImageSheetsMember, imageAr));
    ASSERT_GE(index.size(), 40u);
    for (const char* name : {"dot0_1.png", "dot1_4.png", "map_kuang.png", "blue.png", "jindu1.png", "add-game-0.png",
                             "hezi_world_end.png", "cm1-l.png", "levelSelectNumber.png", "specialLevelGold.png"})
        EXPECT_TRUE(index.count(name)) << name;
    auto decode = [&](const std::string& member) {
        NSData* d = loader->getData(member, imageAr);
        return d && d->length() ? platform::RasterImage::fromBytes(d->bytes(), d->length()) : nullptr;
    };
    // A member of the archive, else the file of that name in the bundle folder (a font's page).
    auto decodeOwn = [&](const std::string& member) {
        if (auto own = decode(member)) return own;
        std::ifstream in(std::string(OBEL_CONTENT_BUNDLE_DIR) + "/" + member, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return bytes.empty() ? nullptr
                             : platform::RasterImage::fromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    };
    for (const std::string suffix : {"", "-hd"}) {
        const int border = suffix.empty() ? 1 : 2;
        for (const auto& [image, sheet] : index) {
            SCOPED_TRACE(image + " " + sheet + suffix);
            NSData* plistBytes = loader->getData(sheet + suffix + ".plist", imageAr);
            ASSERT_TRUE(plistBytes && plistBytes->length());
            const Value plist = PropertyList::read(plistBytes->bytes(), plistBytes->length());
            ASSERT_EQ(plist["metadata"]["textureFileName"].stringValue(), sheet + suffix + ".png");
            int x = 0, y = 0, w = 0, h = 0;
            ASSERT_EQ(std::sscanf(plist["frames"][image]["frame"].stringValue().c_str(), "{{%d,%d},{%d,%d}}", &x, &y, &w, &h), 4);
            const std::string member = image.substr(0, image.size() - 4) + suffix + ".png";
            const auto own = decodeOwn(member);
            const auto shared = decode(sheet + suffix + ".png");
            ASSERT_TRUE(own && shared);
            ASSERT_EQ(static_cast<uint32_t>(w), own->width());
            ASSERT_EQ(static_cast<uint32_t>(h), own->height());
            ASSERT_GE(x, border);
            ASSERT_GE(y, border);
            for (int dy = -border; dy < h + border; ++dy)
                for (int dx = -border; dx < w + border; ++dx) {
                    const int sx = std::clamp(dx, 0, w - 1), sy = std::clamp(dy, 0, h - 1);
                    const uint8_t* a = &own->pixels()[(static_cast<std::size_t>(sy) * own->width() + sx) * 4];
                    const uint8_t* b = &shared->pixels()[(static_cast<std::size_t>(y + dy) * shared->width() + x + dx) * 4];
                    ASSERT_TRUE(std::equal(a, a + 4, b)) << dx << "," << dy;
                }
        }
    }
    ArchiveLoader::end();
}

// A sheet frame marked "edges=repeat" (the ice shell over a frozen ball, opaque to its rim): packed with its
// edge pixels repeated around it, so the texture filter reads at its rim what it read when it was a picture of
// its own clamped at its edges, and not the sheet's empty padding; on the balls' shared texture, at 30 points.
TEST(BuiltBundle, TheIceShellIsAFrameOfTheBallsTextureWithItsEdgesRepeated) {
    AutoreleasePool pool;
    CCFileUtils::sharedFileUtils()->setBundlePath(OBEL_CONTENT_BUNDLE_DIR);
    const std::string imageAr = resourceArchivePath("image.ar");
    ArchiveLoader* loader = ArchiveLoader::singleton();
    ASSERT_TRUE(loader->openArchiveFile(imageAr));
    for (const std::string suffix : {"", "-hd"}) {
        SCOPED_TRACE(suffix);
        const int scale = suffix.empty() ? 1 : 2;
        NSData* plistBytes = loader->getData("pack0" + suffix + ".plist", imageAr);
        ASSERT_TRUE(plistBytes && plistBytes->length());
        const Value plist = PropertyList::read(plistBytes->bytes(), plistBytes->length());
        ASSERT_EQ(plist["metadata"]["textureFileName"].stringValue(), "colorpack" + suffix + ".png");
        int x = 0, y = 0, w = 0, h = 0;
        ASSERT_EQ(std::sscanf(plist["frames"]["im16_0.png"]["frame"].stringValue().c_str(), "{{%d,%d},{%d,%d}}", &x, &y, &w, &h), 4);
        EXPECT_EQ(w, 30 * scale);
        EXPECT_EQ(h, 30 * scale);
        NSData* textureBytes = loader->getData("colorpack" + suffix + ".png", imageAr);
        ASSERT_TRUE(textureBytes && textureBytes->length());
        const auto sheet = platform::RasterImage::fromBytes(textureBytes->bytes(), textureBytes->length());
        ASSERT_TRUE(sheet);
        ASSERT_GE(x, scale);
        ASSERT_GE(y, scale);
        auto at = [&](int px, int py) { return &sheet->pixels()[(static_cast<std::size_t>(py) * sheet->width() + px) * 4]; };
        int opaqueRim = 0;
        for (int dy = -scale; dy < h + scale; ++dy)
            for (int dx = -scale; dx < w + scale; ++dx) {
                const int sx = std::clamp(dx, 0, w - 1), sy = std::clamp(dy, 0, h - 1);
                if (sx == dx && sy == dy) continue;
                const uint8_t* edge = at(x + sx, y + sy);
                ASSERT_TRUE(std::equal(edge, edge + 4, at(x + dx, y + dy))) << dx << "," << dy;
                opaqueRim += edge[3] > 0;
            }
        EXPECT_GT(opaqueRim, 0) << "the shell reaches its rim (else the repeat would show nothing)";
    }
    ArchiveLoader::end();
}

// The seven ball-colour sheets, plain and "-hd", share one texture member that each names, so a chain of
// any colours draws from one texture: loaded as the game loads them (each sheet with its own image member's
// name, which the archive no longer holds), all 840 roll frames come with that texture, inside it and
// apart from each other.
TEST(BuiltBundle, TheBallColourSheetsShareOneTexture) {
    AutoreleasePool pool;
    auto gl = obeltest::headlessGL();
    ASSERT_TRUE(gl);
    CCFileUtils::sharedFileUtils()->setBundlePath(OBEL_CONTENT_BUNDLE_DIR);
    const std::string imageAr = resourceArchivePath("image.ar");
    ASSERT_TRUE(ArchiveLoader::singleton()->openArchiveFile(imageAr));
    CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    for (const std::string suffix : {"", "-hd"}) {
        const int scale = suffix.empty() ? 1 : 2;
        for (int c = 1; c <= 7; ++c) {
            const std::string sheet = "colorpack" + std::to_string(c);
            EXPECT_EQ(ArchiveLoader::singleton()->getData(sheet + suffix + ".png", imageAr)->length(), 0u) << sheet;
            addArchiveFrameName(frames, sheet + suffix + ".plist", sheet + suffix + ".png", imageAr);
        }
        CCTexture2D* shared =
            CCTextureCache::sharedTextureCache()->textureForKey(archiveTextureKey("colorpack" + suffix + ".png", imageAr));
        ASSERT_NE(shared, nullptr) << suffix;
        std::vector<CGRect> rects;
        for (int c = 1; c <= 7; ++c)
            for (int f = 0; f < 120; ++f) {
                const std::string name = std::to_string(c) + "_" + std::to_string(f) + ".png";
                CCSpriteFrame* frame = frames->spriteFrameByName(name);
                ASSERT_NE(frame, nullptr) << name << suffix;
                EXPECT_EQ(frame->texture(), shared) << name << suffix;
                const CGRect r = frame->rectInPixels();
                EXPECT_EQ(r.size.width, 26.0f * scale) << name << suffix;
                EXPECT_EQ(r.size.height, 26.0f * scale) << name << suffix;
                EXPECT_LE(r.origin.x + r.size.width, static_cast<float>(shared->pixelsWide())) << name << suffix;
                EXPECT_LE(r.origin.y + r.size.height, static_cast<float>(shared->pixelsHigh())) << name << suffix;
                rects.push_back(r);
            }
        // Frames are at least the padding apart (a pixel a point), so filtering never reaches a neighbour.
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const CGRect a = rects[i], b = rects[j];
                const bool apart = a.origin.x + a.size.width + scale <= b.origin.x ||
                                   b.origin.x + b.size.width + scale <= a.origin.x ||
                                   a.origin.y + a.size.height + scale <= b.origin.y ||
                                   b.origin.y + b.size.height + scale <= a.origin.y;
                ASSERT_TRUE(apart) << i << " " << j << suffix;
            }
        frames->removeSpriteFrames();
    }
    ArchiveLoader::end();
}

// The animations whose screens sound as they open carry a sound track (both files of a tall twin), each naming
// an effect the bundle holds; the exit replayed on the lives panel's nodes plays no sound track and has none.
TEST(BuiltBundle, TheScreensAnimationsCarryTheirSoundTracks) {
    const std::vector<std::string> sounded = {
        "phb.json",  "paihangbang.json", "chaoyue.json", "hyzs.json", "hyzs_sub.json", "vip-ru.json", "heart.json",
        "heart-1.json", "hktx_ru.json", "djgm_zdq_ru.json", "djgm_jgq_ru.json", "djgm_cdq_ru.json"};
    for (const std::string& name : sounded) {
        std::vector<std::string> files = {name};
        const std::string twin = name.substr(0, name.size() - 5) + "-iphone5.json";
        if (std::filesystem::exists(bundleFile(twin))) files.push_back(twin);
        for (const std::string& file : files) {
            SCOPED_TRACE(file);
            const std::string text = bundleText(file);
            const Value tracks = Value::fromJSONString(text);
            ASSERT_TRUE(tracks.isArray());
            int sounds = 0;
            for (const Value& t : tracks.asArray()) {
                const std::string f = t["filename"].asString();
                if (f.find(".mp3") == std::string::npos) continue;
                ++sounds;
                EXPECT_TRUE(std::filesystem::is_regular_file(bundleFile(f))) << f;
                EXPECT_LT(t["inpoint"].floatValue(), tracks[0]["outpoint"].floatValue()) << f << " plays before the end";
            }
            EXPECT_EQ(sounds, 1);
        }
    }
    const std::string exitText = bundleText("vip-chu.json");
    ASSERT_FALSE(exitText.empty());
    EXPECT_EQ(exitText.find(".mp3"), std::string::npos);
}
