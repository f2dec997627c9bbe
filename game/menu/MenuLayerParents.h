// What the menu screens' layers ask of the scene hosting them (the menu hub): each layer finds its parent
// through its own interface, so a layer names only the ways out it sends and never the hub itself.
//
//   if (auto* hub = dynamic_cast<LevelLayerParent*>(parent())) hub->toGame(world, level);
#pragma once

#include <cstdint>

// The scene hosting the title menu: where its map button leads.
class MainMenuLayerParent {
public:
    virtual void toBigMapFromMainMenu() = 0;

protected:
    ~MainMenuLayerParent() = default;
};

// The scene hosting the world choice: back to the title menu, or on to a world's levels.
class WorldLayerParent {
public:
    virtual void toMainMenuFromWorld() = 0;
    virtual void toLevelFromWorld(int32_t world) = 0;

protected:
    ~WorldLayerParent() = default;
};

// The scene hosting the level choice: back to the worlds, to the street (at a clothes item's gate when
// given), or into a level.
class LevelLayerParent {
public:
    virtual void toWorldFromLevel() = 0;
    virtual void toStreetFromLevelSel() = 0;
    virtual void toStreetFromLevelSel(int32_t clothesId) = 0;
    virtual void toGame(int32_t pack, int32_t level) = 0;

protected:
    ~LevelLayerParent() = default;
};

// The scene hosting the survival options: they leave, or lead to the street or a survival game.
class SurvivalOptionLayerParent {
public:
    virtual void hideSurvivalOption() = 0;
    virtual void toStreetFromMainLayer() = 0;
    virtual void toSurvivalGame(bool continueSaved) = 0;

protected:
    ~SurvivalOptionLayerParent() = default;
};
