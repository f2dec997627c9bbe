// The fingers on the screen, as a handler of whole touch sets sees them: the touch input hands each pointer's
// phase over on its own (a set of one touch), so the map's pan and pinch keep every finger from its press to
// its release and count "the event's touches" over all of them, in the order they were pressed.
//
//   MapTouches fingers;
//   every phase:    fingers.update(touches);   … fingers.count(), fingers.at(0) …
//   ended/cancelled: …  fingers.remove(touches);
//
// A finger whose release the handler never heard (its touches were switched off meanwhile) is dropped as soon
// as its touch says it has ended, so it never counts as a second finger.
#pragma once

#include <cstddef>
#include <vector>

#include "director/UITouch.h"
#include "support/NSSet.h"

class MapTouches {
public:
    // At the start of each event: the touches of its set join (after the ones held), and held ones that ended
    // in an earlier event nobody told us of are dropped.
    void update(NSSet* touches) {
        std::erase_if(fingers_, [&](const Ref<UITouch>& t) {
            return (t->phase() == UITouchPhaseEnded || t->phase() == UITouchPhaseCancelled) &&
                   !(touches && touches->containsObject(t.get()));
        });
        if (!touches) return;
        for (NSObject* o : *touches)
            if (auto* t = dynamic_cast<UITouch*>(o); t && !contains(t)) fingers_.emplace_back(t);
    }
    // After an event of released or cancelled touches: they go.
    void remove(NSSet* touches) {
        if (!touches) return;
        for (NSObject* o : *touches) std::erase_if(fingers_, [&](const Ref<UITouch>& t) { return t.get() == o; });
    }
    void clear() { fingers_.clear(); }

    std::size_t count() const { return fingers_.size(); }
    UITouch* at(std::size_t i) const { return i < fingers_.size() ? fingers_[i].get() : nullptr; }
    bool contains(const UITouch* t) const {
        for (const Ref<UITouch>& f : fingers_)
            if (f.get() == t) return true;
        return false;
    }

private:
    std::vector<Ref<UITouch>> fingers_;
};
