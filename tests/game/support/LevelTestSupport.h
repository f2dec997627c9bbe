// Levels made in code for the level controller's tests: a long snake-shaped path (one or two of them), a
// difficulty entry and a mode entry, packed into the test bundle; the stand-in ball art; sounds recorded;
// and a controller subclass that records the calls other parts of the game answer.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "PlayTestSupport.h"
#include "TempAppHome.h"
#include "app/GameDataManager.h"
#include "app/MorvantSettingEngine.h"
#include "app/SoundManager.h"
#include "app/SoundSink.h"
#include "director/CCDirector.h"
#include "play/GameLayerSavePack.h"
#include "nodes/CCScene.h"
#include "play/Ball.h"
#include "play/BallStandInArt.h"
#include "play/GameLayer.h"
#include "play/MapReader.h"
#include "play/ObelPointInfo.h"
#include "sprites/CCSpriteBatchNode.h"
#include "support/CCScheduler.h"
#include "support/NSNotificationCenter.h"
#include "support/PropertyList.h"
#include "support/ccRandom.h"

namespace leveltest {

using playtest::pt;
using playtest::straight;

// The controller with the answers of the other parts recorded.
class RecordingLayer : public GameLayer {
public:
    int amazingLabels = 0;
    int moveBackwards = 0;
    int winEffects = 0;
    int startUpHelps = 0;
    int helpLifeOffers = 0;
    std::vector<CGPoint> clouds;
    std::vector<float> pointerScales;     // setPointerScaleY
    std::vector<float> pointerStretches;  // pointerStretchTo
    bool emptyBoardOnBorderCheck = false;  // the border check empties the board (a win in the hit test)

    void showAmazingLabel() override { ++amazingLabels; }
    void moveBackward() override {
        ++moveBackwards;
        GameLayer::moveBackward();
    }
    void gameWinEffect() override {
        ++winEffects;
        GameLayer::gameWinEffect();
    }
    void doStartUpClearHelp() override { ++startUpHelps; }
    void huKouTuoXian() override {
        ++helpLifeOffers;
        GameLayer::huKouTuoXian();
    }
    void addCloudWithPos(CGPoint p) override { clouds.push_back(p); }
    void setPointerScaleY(float s) override { pointerScales.push_back(s); }
    void pointerStretchTo(float d) override { pointerStretches.push_back(d); }
    void checkGameBorderAndMagicBonus() override {
        if (emptyBoardOnBorderCheck) gameState = kStateWon;
    }

    // Open for the tests.
    using GameLayer::chainRolledIn;
    using GameLayer::isClassicMode_;
    using GameLayer::offerAimTarget;
};

// Ends the services a level uses (save, sound, level readers), so the next test starts afresh.
inline void endGameServices() {
    GameDataManager::end();
    SoundManager::end();
    SoundManager::setSoundSink(nullptr);
    SoundManager::setSwitchStore(nullptr);
    NewGameModeReader::endSignleton();
    MapDiffcultyReader::endSignleton();
}

class LevelTest : public playtest::PathTest {
protected:
    void SetUp() override {
        PathTest::SetUp();
        gl = obeltest::headlessGL();
        std::string error;
        ASSERT_TRUE(BallStandInArt::install(bundle.dir(), &error)) << error;
        sounds = RecordingSoundSink::sink();
        SoundManager::setSoundSink(sounds);
        SoundManager::setSwitchStore(MemorySoundSwitchStore::store());
        GameLayer::resetBallBackFlags();
        ObelNode::resetUniqueIDs();
        GameDataManager::singleton()->loadAll();
    }
    void TearDown() override {
        if (scene) {
            if (scene->isRunning()) scene->onExit();
            scene->cleanup();
        }
        scene = nullptr;
        endGameServices();
        ccResetRandomSource();
    }

    // A snake of straight legs across the design space, about 7,500 samples (some 57 balls) long.
    static Value snake(double shift = 0) {
        return straight({{50 + shift, 100}, {700 + shift, 100}, {700 + shift, 300}, {50 + shift, 300},
                         {50 + shift, 500}, {700 + shift, 500}, {700 + shift, 700}, {50 + shift, 700}});
    }

    // A difficulty entry: one colour range for both, runs by the weights, a speed scale of 1.
    static Value difficulty(int balls, int colorStart = 1, int colorEnd = 4) {
        return Value::dictionary({{"key_total_balls", balls},
                                  {"key_fast_part", 0.5},
                                  {"key_speed_scale", 1.0},
                                  {"key_color_start1", colorStart},
                                  {"key_color_end1", colorEnd},
                                  {"key_color_start2", colorStart},
                                  {"key_color_end2", colorEnd},
                                  {"key_continulty_part5", 0.9},
                                  {"key_continulty_part4", 0.7},
                                  {"key_continulty_part2", 0.4},
                                  {"key_add_balloon_start_part_Percent", 0.5},
                                  {"key_add_balloon_next_time", 20}});
    }

    // Packs the level "pack-level" with its path file, difficulty and mode entries, and reads it.
    // `path1` replaces the first path's snake.
    MapReader* makeLevel(int pack, int level, bool twoPaths, const Value& diff, const Value& mode = Value(),
                         bool samePaths = false, const Value& path1 = Value()) {
        Value file = Value::dictionary({{"path_count", twoPaths ? 2 : 1},
                                        {"anchor_points1", path1.isNull() ? snake() : path1},
                                        {"obel_pos", pt(375, 850)},
                                        {"end_pos1", pt(50, 700)}});
        if (twoPaths) {
            file.set("anchor_points2", samePaths ? snake() : snake(30));
            file.set("end_pos2", pt(80, 700));
        }
        const std::string key = std::to_string(pack) + "-" + std::to_string(level);
        packLevels({{key, file.toJSONString()}}, Value::dictionary({{key, diff}}));
        Value modes = Value::dictionary({{key, mode.isNull() ? Value::dictionary({}) : mode}});
        bundle.writeFile("new.plist", PropertyList::write(modes, PropertyList::Format::XML));
        NewGameModeReader::endSignleton();
        MapDiffcultyReader::endSignleton();
        bool sampled = false;
        MapReader* m = read(pack, level, &sampled);
        EXPECT_TRUE(sampled);
        return m;
    }

    RecordingLayer* newGame(MapReader* map, bool classic) {
        return obelCreate<RecordingLayer>([&](RecordingLayer* l) { return l->initNewGameWithMapData(map, classic); });
    }
    RecordingLayer* oldGame(MapReader* map, GameLayerSavePack* pack, bool classic) {
        return obelCreate<RecordingLayer>(
            [&](RecordingLayer* l) { return l->initOldGameWithMapData(map, pack, classic); });
    }

    // Puts the layer on a running scene, so its timers and actions run with the scheduler.
    void run(GameLayer* layer) {
        scene = CCScene::node();
        scene->addChild(layer);
        scene->onEnter();
    }
    // Frames of the director's scheduler (actions first, then timers and updates).
    static void frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) CCDirector::sharedDirector()->scheduler()->update(dt);
    }

    // A ball with sprites appended at the rear of the chain, at the path index.
    ObelNode* addBall(GameLayer* layer, NodeContainer* chain, int32_t color, int32_t index) {
        ObelNode* n = layer->addNewNodeToList(chain, color, color);
        place(n, index);
        if (n->body() && layer->mapData) n->body()->setPosition(layer->mapData->infoOf(index, chain->pathName())->position());
        return n;
    }
    static void place(ObelNode* n, int32_t index) {
        n->setPostionIndexSmall(index * 10);
        n->changePositionIndex(index);
        n->setRealIndex(index);
    }
    // Empties a chain (its balls' sprites stay on the layer).
    static void clearChain(NodeContainer* chain) {
        while (chain->length() > 0) chain->removeNode(chain->firstNode());
    }

    // Puts a new level in play with empty chains standing still (no fast entry, no scheduled steps), ready
    // for hand-made balls.
    static RecordingLayer* inPlayWithEmptyChains(RecordingLayer* layer) {
        EXPECT_NE(layer, nullptr);
        if (!layer) return nullptr;
        layer->gameState = GameLayer::kStatePlay;
        layer->unscheduleAllSelectors();
        for (NodeContainer* c : {layer->path1.get(), layer->path2.get()}) {
            if (!c) continue;
            clearChain(c);
            c->assignMainEngine(c->headBall(), 0);
        }
        return layer;
    }

    // A ball of the colour flying at a point, standing still (speed 0): the controller's bullet, its
    // sprites on the layer.
    static ObelNode* flyingBall(GameLayer* layer, int32_t color, CGPoint at) {
        ObelNode* n = ObelNode::nodeWithColor(color, color);
        Ball* body = Ball::ballWithColor(color);
        body->setPosition(at);
        layer->addChild(body, GameLayer::kZBall);
        n->setBody(body);
        BallShadow* shadow = BallShadow::ballShadow();
        shadow->updatePosition(at);
        if (layer->shadowBatch) layer->shadowBatch->addChild(shadow);
        n->setBodyShadow(shadow);
        n->setBulletSpeed(CGPointZero);
        layer->bullet = n;
        return n;
    }

    static std::vector<ObelNode*> balls(NodeContainer* chain) {
        std::vector<ObelNode*> out;
        if (!chain) return out;
        for (ObelNode* n = chain->firstBall(); n != chain->tailBall(); n = n->nextNode()) out.push_back(n);
        return out;
    }

    TempAppHome home{bundle.dir()};
    std::unique_ptr<platform::GLContext> gl;
    AutoreleasePool pool;
    Ref<RecordingSoundSink> sounds;
    Ref<CCScene> scene;
};

}  // namespace leveltest
