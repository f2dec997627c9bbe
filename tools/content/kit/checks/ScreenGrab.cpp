/*
 * Plays an animation on the director frame by frame with a clock it advances itself, then reads
 * the screen back and shrinks it into a cell. playAndGrab leaves the caller's clock where the run
 * stopped, so the next call carries on from there.
 */
#include "checks/ScreenGrab.h"

#include <algorithm>

#include "anim/AeAnimation.h"
#include "director/CCDirector.h"
#include "director/CCDirectorDisplayLink.h"
#include "director/CCGLView.h"
#include "nodes/CCScene.h"

namespace content {

std::optional<Picture> shrinkShot(const platform::Image& shot, int w, int h, Shrink how) {
    if (w < 1 || h < 1) return std::nullopt;
    // The two factors are independent whole numbers: a 650 × 960 shot in an 80 × 120 cell gives 8
    // and 8, and the last 10 columns are not read.
    const int fx = shot.width / w, fy = shot.height / h;
    if (fx < 1 || fy < 1) return std::nullopt;
    Picture cell(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* q = cell.at(x, y);
            if (how == Shrink::Sample) {
                std::copy_n(shot.pixel(x * fx, y * fy), 3, q);
            } else {
                int sum[3] = {0, 0, 0};
                for (int dy = 0; dy < fy; ++dy)
                    for (int dx = 0; dx < fx; ++dx) {
                        const uint8_t* p = shot.pixel(x * fx + dx, y * fy + dy);
                        for (int k = 0; k < 3; ++k) sum[k] += p[k];
                    }
                for (int k = 0; k < 3; ++k) q[k] = static_cast<uint8_t>(sum[k] / (fx * fy));
            }
            q[3] = 255;
        }
    return cell;
}

std::optional<Picture> playAndGrab(CCScene* scene, AeAnimation* animation, CCGLView* view, double* now, int w, int h,
                                   Shrink how) {
    auto* director = static_cast<CCDirectorDisplayLink*>(CCDirector::sharedDirector());
    animation->playWithAutoRemove(false);
    if (director->runningScene()) director->replaceScene(scene);
    else director->runWithScene(scene);
    // An end point of 3 runs 3.2 seconds, one of 9 is cut to 5.2.
    const double end = *now + std::min(5.0, static_cast<double>(animation->endPoint())) + 0.2;
    while (*now < end) director->mainLoop(*now += 1.0 / 30);
    return shrinkShot(view->readPixels(), w, h, how);
}

}  // namespace content
