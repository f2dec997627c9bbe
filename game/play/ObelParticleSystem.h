// A particle emitter that runs along a level path, 40 path points a frame (tied to frames, not to time),
// from one path index to another, following the path's curves; the printer ball's colour spread uses two.
//
//   ObelParticleSystem* p = ObelParticleSystem::particleWithFile("effprinter.plist");
//   p->setMap(map);  p->setPath(1);  p->setPosition(map->infoOf(from, 1)->position());
//   p->moveFrom(from, from + 325, true);   // nine frames forward, whatever the frame time
#pragma once

#include <cstdint>
#include <string>

#include "particles/CCParticleSystemQuad.h"

class MapReader;

class ObelParticleSystem : public CCParticleSystemQuad {
public:
    static constexpr int32_t kPathPointsPerFrame = 40;

    static ObelParticleSystem* particleWithFile(const std::string& file) {
        return CCParticleSystem::particleWithFile<ObelParticleSystem>(file);
    }

    MapReader* map() const { return map_; }
    void setMap(MapReader* m) { map_ = m; }
    int32_t path() const { return path_; }
    void setPath(int32_t p) { path_ = p; }
    int32_t currentIndex() const { return currentIndex_; }
    int32_t endIndex() const { return endIndex_; }
    bool addIndex() const { return addIndex_; }

    // Starts the run; the emitter should already stand at the start index's sample.
    void moveFrom(int32_t from, int32_t to, bool moveForward);
    // One frame of the run (the argument is ignored).
    void updateObelMove(float dt);

private:
    MapReader* map_ = nullptr;  // not owned
    int32_t path_ = 1;
    int32_t currentIndex_ = 0;
    int32_t endIndex_ = 0;
    bool addIndex_ = true;
};
