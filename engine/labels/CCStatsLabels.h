// The director's statistics labels: three character-map labels over the statistics glyph strip, in the
// lower left corner (frames per second at (0,0), seconds per frame at (0,17), draw calls at (0,34)).
// The director makes them itself the first time statistics are shown (`setDisplayStats(true)`), and
// again with every new view and content scale after that.
#pragma once

#include "director/CCDirector.h"
#include "support/NSObject.h"

class CCLabelAtlas;

class CCStatsLabels : public CCStatsDisplay {
public:
    // New autoreleased labels over the glyph strip of the running device (added to the texture cache
    // under "cc_fps_images"), or nullptr when the strip cannot be decoded or uploaded.
    static CCStatsLabels* statsLabels();

    CCStatsLabels();
    ~CCStatsLabels() override;
    bool init() override;
    void setTexts(const std::string& fps, const std::string& spf, const std::string& draws) override;
    void visitLabels() override;

private:
    Ref<CCLabelAtlas> _fps, _spf, _draws;
};
