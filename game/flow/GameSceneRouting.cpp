// The level scene's routing at the end of a level: what a win or a fail changes and where it goes next.
#include "flow/GameScene.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "app/GameDataManager.h"
#include "app/Helper.h"
#include "app/MorvantSettingEngine.h"
#include "app/NewGameModeReader.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "flow/GameMenuLayer.h"
#include "flow/GamePauseLayer.h"
#include "flow/HelpLifeProtocol.h"
#include "platform/FileRead.h"
#include "platform/SystemLog.h"
#include "play/GameLayer.h"
#include "play/MapReader.h"
#include "play/PlayRandom.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"
#include "support/NSData.h"
#include "support/NSDictionary.h"

namespace {
GameScene::LevelEndHook& levelEndHook() {
    static GameScene::LevelEndHook hook;
    return hook;
}
}  // namespace

void GameScene::setLevelEndHook(LevelEndHook hook) { levelEndHook() = std::move(hook); }

void GameScene::handOverWin(const WinFailLayerInfos& info) {
    // A copy: the hook may replace itself.
    if (LevelEndHook hook = levelEndHook()) hook(this, true, info);
    doGameWin(info);
}

void GameScene::handOverFail(const WinFailLayerInfos& info) {
    if (LevelEndHook hook = levelEndHook()) hook(this, false, info);
    doGameFail(info);
}

void GameScene::doGameWin(WinFailLayerInfos info) {
    lastWinFailInfo_ = info;
    gameWinEnding();
}

void GameScene::doGameFail(WinFailLayerInfos info) {
    lastWinFailInfo_ = info;
    gameFailEnding();
}
