// The scheduler: turns one call per frame (`update(dt)`) into every per-frame update and timer.
//
// Usage:
//   CCScheduler* s = ...;                                            // the director owns one
//   s->scheduleUpdateForTarget(obj, 0, false);                       // obj->update(dt) every frame
//   s->scheduleSelector(schedule_selector(MyLayer::tick), layer, 1.0f, false);   // every second
//   s->scheduleSelector(sel, layer, 0.f, 0, 0.5f, false);            // once, after 0.5 s
//   s->scheduleBlockForKey("blink", obj, 0.25f, ccTimerRepeatForever, 0.f, false, [](float dt) { ... });
//   s->update(1.f / 60);                                             // one frame
//
// Per-frame updates run by priority (lower first; equal priorities in order of registration), then the
// timers, target by target in order of first registration. Registrations retain their targets, except
// targets owned by their tree (nodes, see `ccTargetLink`): those drop their registrations when they are
// freed (`forgetTarget`), so a scene's timers never keep it alive. A target is retained while it is
// called. Everything may be scheduled and unscheduled from inside the callbacks: removals during a pass
// are deferred (update entries are marked and purged after the pass; the running target's timer entry
// is kept until its turn ends), and a timer removed during its own call stays alive until it returns.
// Main thread only.
#pragma once

#include <climits>
#include <list>
#include <string>
#include <vector>

#include "support/NSObject.h"
#include "support/Selectors.h"
#include "support/ccOrderedMap.h"
#include "support/ccTargetLink.h"
#include "support/ccTargetSet.h"

class CCScheduler;

// The repeat count that makes a timer repeat forever (the unsigned form of -2).
constexpr unsigned int ccTimerRepeatForever = 0xFFFFFFFEu;
// The priority of the system's own per-frame work (the action manager), before every other update.
constexpr int kCCPrioritySystem = INT_MIN;

// A timer: counts time and calls `trigger` when its interval (or its first delay) has passed.
class CCTimer : public NSObject {
public:
    // elapsed -1 (not started), the three values stored, delay pending when delay > 0.
    void setupTimerWithInterval(float seconds, unsigned int repeat, float delay);

    float interval() const { return _interval; }
    void setInterval(float interval) { _interval = interval; }

    // One step with the (scaled) frame time; the first step after set-up only starts the timer.
    void update(float dt) override;
    // Calls the timer's callback with the time accumulated since the previous firing.
    virtual void trigger() {}
    // Removes the timer from its scheduler.
    virtual void cancel() {}

    // Read-only views of the counters (diagnostics and tests).
    float elapsed() const { return _elapsed; }
    unsigned int timesExecuted() const { return _nTimesExecuted; }
    unsigned int repeat() const { return _repeat; }
    float delay() const { return _delay; }

protected:
    // The scheduler that holds this timer (not owned); timers made outside a scheduler cancel through
    // the shared scheduler.
    CCScheduler* owningScheduler() const;

    float _interval = 0.f;
    float _elapsed = -1.f;
    bool _runForever = false;
    bool _useDelay = false;
    unsigned int _nTimesExecuted = 0;
    unsigned int _repeat = 0;
    float _delay = 0.f;

private:
    friend class CCScheduler;
    CCScheduler* _scheduler = nullptr;
};

// A timer that calls a selector of its target with the elapsed time.
class CCTimerTargetSelector : public CCTimer {
public:
    // Repeat forever, no delay.
    static CCTimerTargetSelector* timerWithTarget(NSObject* target, SEL_SCHEDULE selector);
    static CCTimerTargetSelector* timerWithTarget(NSObject* target, SEL_SCHEDULE selector, float seconds);

    // Interval 0, repeat forever, delay 0.
    bool initWithTarget(NSObject* target, SEL_SCHEDULE selector);
    bool initWithTarget(NSObject* target, SEL_SCHEDULE selector, float seconds, unsigned int repeat, float delay);

    SEL_SCHEDULE selector() const { return _selector; }
    NSObject* target() const { return _target; }

    void trigger() override;
    void cancel() override;
    std::string description() const override;

private:
    NSObject* _target = nullptr;  // not owned: the scheduler's entry retains it
    SEL_SCHEDULE _selector = nullptr;
};

// A timer that calls a block with the elapsed time; found again by its key.
class CCTimerBlock : public CCTimer {
public:
    // Repeat forever, no delay.
    static CCTimerBlock* timerWithTarget(NSObject* target, float seconds, const std::string& key, ccTimerBlock block);

    bool initWithTarget(NSObject* target, float seconds, unsigned int repeat, float delay, const std::string& key,
                        ccTimerBlock block);

    const std::string& key() const { return _key; }
    NSObject* target() const { return _target; }

    void trigger() override;
    void cancel() override;
    std::string description() const override;

private:
    ccTimerBlock _block;
    std::string _key;
    NSObject* _target = nullptr;  // not owned
};

class CCScheduler : public NSObject {
public:
    CCScheduler() = default;
    ~CCScheduler() override;

    // The scheduler of the shared director. The director registers where it comes from, so this
    // layer does not depend on it; without a registered source the answer is nullptr.
    static CCScheduler* sharedScheduler();
    static void setSharedSchedulerSource(CCScheduler* (*source)());

    float timeScale() const { return _timeScale; }
    // The factor applied to every delta time (updates, timers and, through its update, the actions).
    void setTimeScale(float timeScale) { _timeScale = timeScale; }
    bool isPaused() const { return _paused; }

    // One frame with the director's delta time.
    void update(float dt) override;

    // Timers. Scheduling a selector (or key) the target already has only changes that timer's
    // interval. A target's first registration takes `paused`; later ones keep the entry's flag.
    void scheduleSelector(SEL_SCHEDULE selector, NSObject* target, float interval, unsigned int repeat, float delay,
                          bool paused);
    void scheduleSelector(SEL_SCHEDULE selector, NSObject* target, float interval, bool paused);
    void scheduleBlockForKey(const std::string& key, NSObject* target, float interval, unsigned int repeat,
                             float delay, bool paused, ccTimerBlock block);
    void unscheduleSelector(SEL_SCHEDULE selector, NSObject* target);
    void unscheduleBlockForKey(const std::string& key, NSObject* target);

    // Per-frame updates: `target->update(dt)` every frame. Priority < 0 before 0 before > 0. A target
    // already registered keeps its priority and paused flag (a pending removal is cancelled).
    void scheduleUpdateForTarget(NSObject* target, int priority, bool paused);
    void unscheduleUpdateForTarget(NSObject* target);

    // Timers and the per-frame update of one target.
    void unscheduleAllForTarget(NSObject* target);
    // The same for a target that is being freed (its destructor calls this): its slot is given up at
    // once, even during a pass, so an object made later at the same address starts with nothing.
    void forgetTarget(NSObject* target);
    // Everything, the system's own work included.
    void unscheduleAll();
    // Every timer; the per-frame updates whose priority is >= minPriority.
    void unscheduleAllWithMinPriority(int minPriority);

    void pauseTarget(NSObject* target);
    void resumeTarget(NSObject* target);
    bool isTargetPaused(NSObject* target);
    // Pauses every timer entry and the updates whose priority is >= minPriority; answers the targets.
    CCTargetSet pauseAllTargets();
    CCTargetSet pauseAllTargetsWithMinPriority(int minPriority);
    void resumeTargets(const CCTargetSet& targets);

    std::string description() const override;

    // Older names.
    void scheduleSelectorForTargetIntervalPausedRepeatDelay(SEL_SCHEDULE selector, NSObject* target, float interval,
                                                           bool paused, unsigned int repeat, float delay) {
        scheduleSelector(selector, target, interval, repeat, delay, paused);
    }
    void unscheduleAllSelectorsForTarget(NSObject* target) { unscheduleAllForTarget(target); }
    void unscheduleAllSelectorsWithMinPriority(int minPriority) { unscheduleAllWithMinPriority(minPriority); }
    void unscheduleAllSelectors() { unscheduleAll(); }

    // Diagnostics: the number of timers of a target (0 when none), and whether it has a per-frame update
    // (one that is marked for removal still counts until the end of the pass).
    std::size_t timerCountForTarget(NSObject* target);
    bool hasUpdateForTarget(NSObject* target);

private:
    struct ListEntry {
        NSObject* target;  // held by the hash entry; nullptr once a freed target was forgotten
        int priority;
        bool paused;
        bool markedForDeletion;
    };
    using UpdateList = std::list<ListEntry>;
    struct HashUpdateEntry {
        UpdateList* list;
        UpdateList::iterator entry;
        ccTargetLink target;
    };
    struct HashSelectorEntry {
        std::vector<Ref<CCTimer>> timers;
        ccTargetLink target;
        unsigned int timerIndex = 0;
        CCTimer* currentTimer = nullptr;
        bool currentTimerSalvaged = false;  // the scheduler holds one extra reference to currentTimer
        bool paused = false;
    };

    HashSelectorEntry& timerEntryFor(NSObject* target, bool paused);
    void addTimer(HashSelectorEntry& entry, CCTimer* timer);
    void removeTimerAt(HashSelectorEntry& entry, std::size_t index);
    void removeAllTimersOfTarget(NSObject* target);
    void removeHashElement(HashSelectorEntry& entry);
    void removeUpdateEntry(HashUpdateEntry& entry);
    void collectUpdateTargets(int minPriority, std::vector<Ref<NSObject>>& out) const;

    float _timeScale = 1.0f;
    UpdateList _updatesNeg;
    UpdateList _updates0;
    UpdateList _updatesPos;
    ccOrderedMap<NSObject*, HashUpdateEntry> _hashForUpdates;
    ccOrderedMap<NSObject*, HashSelectorEntry> _hashForTimers;
    HashSelectorEntry* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    bool _updateHashLocked = false;
    bool _paused = false;  // no operation sets it
};
