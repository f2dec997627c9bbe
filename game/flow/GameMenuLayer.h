// The level's score bar, in its least form: it follows "notification_update_score_bar_display" (the new
// score as a number) and answers at once with "notification_update_score_finished", as if its count-up
// had ended; `showDaojulan` shows the prop bar.
#pragma once

#include <cstdint>

#include "nodes/CCLayer.h"

class GameMenuLayer : public CCLayer {
public:
    bool init() override;
    ~GameMenuLayer() override;
    void showDaojulan() { propBarShown_ = true; }
    bool propBarShown() const { return propBarShown_; }
    int32_t shownScore() const { return shownScore_; }

private:
    void updateScore(NSObject* notification);

    bool propBarShown_ = false;
    int32_t shownScore_ = 0;
};
