// The chain generator: a new chain is laid down as runs of one colour (five, four, two or one ball long)
// chosen by the level's run weights, each run's colour drawn from the level's two colour ranges while
// avoiding the previous run's colour; balls past the balloon share are tagged, and the level's bad balls,
// frozen pairs and time balls are mixed in.
//
// The colour ranges come from the level definitions (outside data). They are checked here: colours are
// kept within 1–7 and a reversed or empty range becomes its start colour, so a damaged definition still
// gives a playable chain (unchecked, a reversed range divides by zero and a range outside 0–7 reads past
// the colour table).
#include <algorithm>

#include "app/MapDiffcultyReader.h"
#include "app/MorvantSettingEngine.h"
#include "app/GamePropInfo.h"
#include "app/NewGameModeReader.h"
#include "play/GameLayer.h"
#include "play/MapReader.h"

namespace {

// Entries 20 to 25 of the effect table: the bad-ball effect codes of bad-ball types 2 to 7.
constexpr int32_t kBadBallEffects[6] = {20, 0, 15, 13, 0, 17};

struct ColorRange {
    int32_t start = 1, end = 1;
    int32_t draw(long k) const { return start + static_cast<int32_t>(k % (end - start + 1)); }
};

ColorRange checkedRange(int32_t start, int32_t end) {
    ColorRange r;
    r.start = std::clamp(start, 1, 7);
    r.end = std::clamp(end, 1, 7);
    if (r.end < r.start) r.end = r.start;
    return r;
}

}  // namespace

struct GameLayer::GeneratorInputs {
    ColorRange range1, range2;
    float part5 = 0, part4 = 0, part2 = 0;
    float balloonShare = 0;
    bool isMoreSame = false;
    int32_t badBallType = 0;
    float propPercent = 0;
};

GameLayer::GeneratorInputs GameLayer::generatorInputs() const {
    GeneratorInputs in;
    MapDiffcultyInfo* d = mapData ? mapData->mapDiffcultyInfo() : nullptr;
    ColorInfo* colors = nullptr;
    ContinultyInfo* runs = nullptr;
    if (d) {
        colors = d->colorInfo();
        runs = d->continultyInfo();
        if (isEasyGameMode_ && d->easyGameModeInfo()) {
            colors = d->easyGameModeInfo()->colorInfo();
            runs = d->easyGameModeInfo()->continultyInfo();
        }
        if (d->addBalloonInfo()) in.balloonShare = d->addBalloonInfo()->add_Balloon_Start_Part_Percent();
    }
    if (colors) {
        in.range1 = checkedRange(colors->color_start1(), colors->color_end1());
        in.range2 = checkedRange(colors->color_start2(), colors->color_end2());
    }
    if (runs) {
        in.part5 = runs->part5();
        in.part4 = runs->part4();
        in.part2 = runs->part2();
    }
    if (GamePropInfo* p = MorvantSettingEngine::sharedEngine()->gamePropInfo()) in.isMoreSame = p->isMoreSame();
    if (NewGameModeInfo* m = mapData ? mapData->newGameModeInfo() : nullptr) {
        in.badBallType = m->badBallType();
        in.propPercent = m->propPercent();
    }
    return in;
}

int32_t GameLayer::conventBadBallType() const {
    NewGameModeInfo* m = mapData ? mapData->newGameModeInfo() : nullptr;
    const int32_t type = m ? m->badBallType() : 0;
    if (type < 2 || type > 7) return 0;
    return kBadBallEffects[type - 2];
}

void GameLayer::appendTutorialBalls(NodeContainer* chain) {
    const int32_t colors[3] = {1, 1, 2};
    for (int32_t c : colors) addNewNodeToList(chain, c, static_cast<int32_t>(randomInt() % 4) + 1);
}

void GameLayer::createBallsFor(NodeContainer* chain, int32_t number, int32_t pack, int32_t level) {
    (void)pack;
    (void)level;
    if (!chain) return;
    if (setFreshHelpBulletAndBall) appendTutorialBalls(chain);
    const GeneratorInputs in = generatorInputs();
    if (number < 1) return;

    int32_t made = 0;
    int32_t previous = 1;
    int32_t forcedSingles = 0;
    const float threshold = in.balloonShare * static_cast<float>(number);
    const int32_t afterLongRun = in.isMoreSame ? 0 : 3;
    auto append = [&](int32_t color, int32_t madeBefore) {
        ObelNode* n = addNewNodeToList(chain, color, previous);
        if (static_cast<float>(madeBefore + 1) > threshold) n->setMagicTag(1);
        return n;
    };

    while (made < number) {
        int32_t bad = conventBadBallType();
        if (bad != 0 && randomUnit() > in.propPercent) bad = 0;
        const float u = randomUnit();

        // The run's colour, avoiding the previous run's when ten redraws allow.
        int32_t color = 0;
        for (int attempt = 0; attempt < 11; ++attempt) {
            const float r = randomUnit();
            const long k = randomInt();
            color = r > 0.2f ? in.range1.draw(k) : in.range2.draw(k);
            if (color != previous) break;
        }

        if (forcedSingles > 0) {
            append(color, made);
            --forcedSingles;
            made += 1;
        } else if (u > in.part5 || u > in.part4) {
            const int32_t length = u > in.part5 ? 5 : 4;
            const long p = randomInt();
            for (int32_t i = 0; i < length; ++i) {
                ObelNode* n = append(color, made + i);
                if (length == 4 && i == 0 && newGameMode_ == 2) n->addInBallMagicEffect(24);
                if (i == static_cast<int32_t>(p % length)) n->addInBallMagicEffect(bad);
            }
            made += length;
            forcedSingles = afterLongRun;
        } else if (u > in.part2) {
            const long p = randomInt();
            for (int32_t i = 0; i < 2; ++i) {
                ObelNode* n = append(color, made + i);
                if (in.badBallType == 1) n->setBallFreeze();
                if (i == static_cast<int32_t>(p % 2)) n->addInBallMagicEffect(bad);
            }
            made += 2;
            if (randomUnit() > 0.5f) forcedSingles = in.isMoreSame ? 0 : 1;
        } else {
            append(color, made);
            made += 1;
        }
        previous = color;
    }
}
