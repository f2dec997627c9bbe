/*
 * Turns one call per frame into callbacks: the pass in `update` walks three priority lists of
 * update targets, then each target's timers, which add up time and fire a selector or a block. Two
 * maps index the registrations by target, so scheduling, pausing and removal begin with a lookup
 * there. A timer that is finished asks its scheduler to unschedule its selector or key, which
 * leads back into the entry being walked. For that reason the pass publishes its position (lock
 * flag, current target, current timer and index), and the removal helpers read it to choose
 * between removing at once and deferring. New removal code has to respect the same state.
 */
#include "support/CCScheduler.h"

#include <cstdio>
#include <cstring>

namespace {
// Asked again on each request; the answer is not cached here, and while this is null there is no
// shared scheduler.
CCScheduler* (*g_sharedSchedulerSource)() = nullptr;

// The largest float has 39 digits before the point, so with sign and two decimals it fits the 64
// bytes; longer text would be cut off, not overrun.
std::string formatFloat(const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}
}  // namespace

// ---------------------------------------------------------------------------------------------------
// CCTimer

void CCTimer::setupTimerWithInterval(float seconds, unsigned int repeat, float delay) {
    // -1 marks a timer that has not started. `update` compares it exactly, which works because the
    // value is assigned, not computed.
    _elapsed = -1.f;
    _interval = seconds;
    _delay = delay;
    // A zero or negative delay counts as none, so the first firing then waits for the interval.
    _useDelay = delay > 0.f;
    _repeat = repeat;
    _runForever = repeat == ccTimerRepeatForever;
}

// Can still be null when no shared source is registered, so the `cancel` methods test the result.
CCScheduler* CCTimer::owningScheduler() const { return _scheduler ? _scheduler : CCScheduler::sharedScheduler(); }

void CCTimer::update(float dt) {
    if (_elapsed == -1.f) {
        // The first step only starts the timer; its delta time is dropped.
        _elapsed = 0.f;
        _nTimesExecuted = 0;
        return;
    }
    // Endless timers skip the counting, so `timesExecuted` does not grow here. One with a delay
    // takes the lower path until the delay has fired, then comes this way.
    if (_runForever && !_useDelay) {
        _elapsed += dt;
        if (_elapsed >= _interval) {
            // The trigger comes before the reset because it hands `_elapsed` to the callback. The
            // overshoot is then dropped: with interval 1 and steps of 0.3 the callback receives
            // about 1.2 and counting restarts at 0.
            trigger();
            _elapsed = 0.f;
        }
        return;
    }
    _elapsed += dt;
    if (_useDelay) {
        if (_elapsed >= _delay) {
            trigger();
            // With delay 0.5 and 0.6 elapsed, the callback gets 0.6 and 0.1 already counts towards
            // the first interval.
            _elapsed -= _delay;  // the surplus is kept after the delay
            _nTimesExecuted += 1;
            _useDelay = false;
        }
    } else if (_elapsed >= _interval) {
        trigger();
        _elapsed = 0.f;
        _nTimesExecuted += 1;
    }
    // Last statement on purpose: cancelling removes the timer from its scheduler, and during a
    // pass only the scheduler's extra reference may keep this object alive until the call returns.
    if (!_runForever && _nTimesExecuted > _repeat) cancel();
}

// ---------------------------------------------------------------------------------------------------
// CCTimerTargetSelector

CCTimerTargetSelector* CCTimerTargetSelector::timerWithTarget(NSObject* target, SEL_SCHEDULE selector) {
    return obelCreate<CCTimerTargetSelector>([&](CCTimerTargetSelector* t) {
        return t->initWithTarget(target, selector, 0.f, ccTimerRepeatForever, 0.f);
    });
}

CCTimerTargetSelector* CCTimerTargetSelector::timerWithTarget(NSObject* target, SEL_SCHEDULE selector, float seconds) {
    return obelCreate<CCTimerTargetSelector>([&](CCTimerTargetSelector* t) {
        return t->initWithTarget(target, selector, seconds, ccTimerRepeatForever, 0.f);
    });
}

bool CCTimerTargetSelector::initWithTarget(NSObject* target, SEL_SCHEDULE selector) {
    return initWithTarget(target, selector, 0.f, ccTimerRepeatForever, 0.f);
}

bool CCTimerTargetSelector::initWithTarget(NSObject* target, SEL_SCHEDULE selector, float seconds,
                                           unsigned int repeat, float delay) {
    if (!init()) return false;
    // Stored as a plain pointer without a null check; `trigger` makes that check before calling.
    _target = target;
    _selector = selector;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void CCTimerTargetSelector::trigger() {
    if (_target && _selector) (_target->*_selector)(_elapsed);
}

void CCTimerTargetSelector::cancel() {
    // Identifies the timer by selector and target, not by address. `scheduleSelector` keeps that
    // pair unique within an entry.
    if (CCScheduler* s = owningScheduler()) s->unscheduleSelector(_selector, _target);
}

std::string CCTimerTargetSelector::description() const {
    // A member pointer carries no name; its bytes identify it.
    std::string sel = "0x";
    // The size of a member pointer depends on the platform, so the bytes are copied out instead of
    // cast to an integer.
    unsigned char bytes[sizeof(SEL_SCHEDULE)];
    std::memcpy(bytes, &_selector, sizeof bytes);
    // Runs from the last byte to the first, which puts the most significant digits in front on a
    // little-endian machine. Testing before decrementing ends the loop at 0 without an unsigned
    // wrap.
    for (std::size_t i = sizeof bytes; i-- > 0;) {
        char b[3];
        std::snprintf(b, sizeof b, "%02x", bytes[i]);
        sel += b;
    }
    return descriptionPrefix() + " | target:" + (_target ? _target->className() : std::string("(null)")) +
           " selector:(" + sel + ")>";
}

// ---------------------------------------------------------------------------------------------------
// CCTimerBlock

CCTimerBlock* CCTimerBlock::timerWithTarget(NSObject* target, float seconds, const std::string& key,
                                            ccTimerBlock block) {
    return obelCreate<CCTimerBlock>([&](CCTimerBlock* t) {
        return t->initWithTarget(target, seconds, ccTimerRepeatForever, 0.f, key, std::move(block));
    });
}

bool CCTimerBlock::initWithTarget(NSObject* target, float seconds, unsigned int repeat, float delay,
                                  const std::string& key, ccTimerBlock block) {
    if (!init()) return false;
    _block = std::move(block);
    _key = key;
    _target = target;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void CCTimerBlock::trigger() {
    // An empty block is skipped, yet the timer still counts the firing.
    if (_block) _block(_elapsed);
}

void CCTimerBlock::cancel() {
    // Passes a reference to this timer's own key, so the string must stay alive for the whole
    // lookup.
    if (CCScheduler* s = owningScheduler()) s->unscheduleBlockForKey(_key, _target);
}

std::string CCTimerBlock::description() const { return descriptionPrefix() + " | block>"; }

// ---------------------------------------------------------------------------------------------------
// CCScheduler

CCScheduler* CCScheduler::sharedScheduler() { return g_sharedSchedulerSource ? g_sharedSchedulerSource() : nullptr; }

void CCScheduler::setSharedSchedulerSource(CCScheduler* (*source)()) { g_sharedSchedulerSource = source; }

CCScheduler::~CCScheduler() {
    // Timers that outlive this scheduler (someone else holds them) must not reach back into it.
    _hashForTimers.forEach([](NSObject* const&, HashSelectorEntry& e) {
        // Must precede `unscheduleAll`, which drops the entries through which the timers are
        // reached. With the link cleared, a later `cancel` goes to the shared scheduler.
        for (auto& t : e.timers) t->_scheduler = nullptr;
    });
    unscheduleAll();
}

std::string CCScheduler::description() const {
    return descriptionPrefix() + " | timeScale = " + formatFloat("%0.2f", _timeScale) + " >";
}

// Timers -------------------------------------------------------------------------------------------

CCScheduler::HashSelectorEntry& CCScheduler::timerEntryFor(NSObject* target, bool paused) {
    // An existing entry is returned as it is, so `paused` has an effect only on a target's first
    // registration.
    if (HashSelectorEntry* e = _hashForTimers.find(target)) return *e;
    HashSelectorEntry fresh;
    fresh.target = ccTargetLink(target);
    fresh.paused = paused;
    fresh.timers.reserve(10);
    return _hashForTimers.insert(target, std::move(fresh));
}

void CCScheduler::addTimer(HashSelectorEntry& entry, CCTimer* timer) {
    // Lets `cancel` reach this scheduler even when it is not the shared one.
    timer->_scheduler = this;
    entry.timers.emplace_back(timer);
}

void CCScheduler::scheduleSelector(SEL_SCHEDULE selector, NSObject* target, float interval, unsigned int repeat,
                                   float delay, bool paused) {
    if (!selector || !target) return;
    HashSelectorEntry& entry = timerEntryFor(target, paused);
    for (auto& t : entry.timers) {
        auto* st = dynamic_cast<CCTimerTargetSelector*>(t.get());
        if (st && st->selector() == selector) {
            // Repeat count, delay and accumulated time stay as they were. An undelayed timer at
            // 0.4 whose interval drops to 0.3 therefore fires on its next step.
            st->setInterval(interval);
            return;
        }
    }
    Ref<CCTimerTargetSelector> timer = Ref<CCTimerTargetSelector>::adopt(new CCTimerTargetSelector());
    timer->initWithTarget(target, selector, interval, repeat, delay);
    addTimer(entry, timer);
}

void CCScheduler::scheduleSelector(SEL_SCHEDULE selector, NSObject* target, float interval, bool paused) {
    scheduleSelector(selector, target, interval, ccTimerRepeatForever, 0.f, paused);
}

void CCScheduler::scheduleBlockForKey(const std::string& key, NSObject* target, float interval, unsigned int repeat,
                                      float delay, bool paused, ccTimerBlock block) {
    if (!target) return;
    HashSelectorEntry& entry = timerEntryFor(target, paused);
    for (auto& t : entry.timers) {
        auto* bt = dynamic_cast<CCTimerBlock*>(t.get());
        // The cast keeps the two kinds apart: a selector timer of the same target does not match a
        // key, so both may live in one entry.
        if (bt && bt->key() == key) {
            bt->setInterval(interval);
            return;
        }
    }
    Ref<CCTimerBlock> timer = Ref<CCTimerBlock>::adopt(new CCTimerBlock());
    timer->initWithTarget(target, interval, repeat, delay, key, std::move(block));
    addTimer(entry, timer);
}

void CCScheduler::removeHashElement(HashSelectorEntry& entry) {
    // Copied out first, because the erase destroys the entry that holds the link.
    NSObject* key = entry.target.get();
    _hashForTimers.erase(key);  // destroys the timers' array and releases the target
}

// Removes one timer and keeps a running pass in step. With timers A, B, C and B removing itself at
// index 1, `timerIndex` falls to 0, the loop raises it to 1, and C runs next. The entry may be
// gone on return, so callers must not touch it afterwards.
void CCScheduler::removeTimerAt(HashSelectorEntry& entry, std::size_t index) {
    // Released only when the bookkeeping is done: a release may re-enter the scheduler.
    Ref<CCTimer> timer = std::move(entry.timers[index]);
    // The flag limits this to one extra retain per call, matching the single release in `update`.
    if (timer.get() == entry.currentTimer && !entry.currentTimerSalvaged) {
        timer->retain();  // keep it alive until its own call returns
        entry.currentTimerSalvaged = true;
    }
    entry.timers.erase(entry.timers.begin() + static_cast<std::ptrdiff_t>(index));
    // Keep the running pass on the timer that followed the removed one (unsigned wrap at 0 is intended:
    // the loop adds one).
    if (entry.timerIndex >= index) entry.timerIndex -= 1;
    if (entry.timers.empty()) {
        // `update` still holds a reference to this entry during the target's turn, so the erase is
        // left to the end of that turn.
        if (_currentTarget == &entry) {
            _currentTargetSalvaged = true;
        } else {
            removeHashElement(entry);
        }
    }
}

void CCScheduler::unscheduleSelector(SEL_SCHEDULE selector, NSObject* target) {
    if (!selector || !target) return;
    HashSelectorEntry* entry = _hashForTimers.find(target);
    if (!entry) return;
    for (std::size_t i = 0; i < entry->timers.size(); ++i) {
        auto* st = dynamic_cast<CCTimerTargetSelector*>(entry->timers[i].get());
        if (st && st->selector() == selector) {
            removeTimerAt(*entry, i);
            // Leaves at once, since the removal may have destroyed `entry` along with its last
            // timer.
            return;
        }
    }
}

void CCScheduler::unscheduleBlockForKey(const std::string& key, NSObject* target) {
    if (!target) return;
    HashSelectorEntry* entry = _hashForTimers.find(target);
    if (!entry) return;
    for (std::size_t i = 0; i < entry->timers.size(); ++i) {
        auto* bt = dynamic_cast<CCTimerBlock*>(entry->timers[i].get());
        // `key` may be the string inside the very timer being removed, so it is not read again
        // after the removal.
        if (bt && bt->key() == key) {
            removeTimerAt(*entry, i);
            return;
        }
    }
}

// Callers rule out a null target. The running timer gets the same extra reference as in
// `removeTimerAt`.
void CCScheduler::removeAllTimersOfTarget(NSObject* target) {
    HashSelectorEntry* entry = _hashForTimers.find(target);
    if (!entry) return;
    // If the timer was already removed during its own call, the flag is set and no second
    // reference is taken.
    if (entry->currentTimer && !entry->currentTimerSalvaged) {
        for (auto& t : entry->timers) {
            if (t.get() == entry->currentTimer) {
                entry->currentTimer->retain();
                entry->currentTimerSalvaged = true;
                break;
            }
        }
    }
    // Release the timers only after the array is empty: a timer's release may re-enter the scheduler.
    std::vector<Ref<CCTimer>> dropped;
    // `dropped` releases the timers when the function returns, after the entry has been dealt with
    // below. The emptied array also ends the running loop, unless the callback adds timers again.
    dropped.swap(entry->timers);
    if (_currentTarget == entry) {
        _currentTargetSalvaged = true;
    } else {
        removeHashElement(*entry);
    }
}

void CCScheduler::unscheduleAllForTarget(NSObject* target) {
    if (!target) return;
    removeAllTimersOfTarget(target);
    unscheduleUpdateForTarget(target);
}

void CCScheduler::forgetTarget(NSObject* target) {
    if (!target) return;
    // A target is held while it is called, so a freed one is never the target whose turn it is: its
    // timer entry goes at once.
    removeAllTimersOfTarget(target);
    HashUpdateEntry* entry = _hashForUpdates.find(target);
    if (!entry) return;
    // Unlike `unscheduleUpdateForTarget`, this gives up the map slot during a pass, so the
    // registration cannot be revived by a later call with the same address.
    if (_updateHashLocked) {
        // The list entry stays, marked and anonymous, until the pass ends (the pass may stand on it).
        entry->entry->markedForDeletion = true;
        // Cleared before the erase, since the list node is reached through the map entry. The
        // purge recognises a forgotten node by this null.
        entry->entry->target = nullptr;
        _hashForUpdates.erase(target);
    } else {
        removeUpdateEntry(*entry);
    }
}

// Per-frame updates --------------------------------------------------------------------------------

void CCScheduler::scheduleUpdateForTarget(NSObject* target, int priority, bool paused) {
    if (!target) return;
    if (HashUpdateEntry* existing = _hashForUpdates.find(target)) {
        // Unscheduling and rescheduling within one pass lands here: the marked node is revived in
        // its old place, with its old priority and paused flag.
        existing->entry->markedForDeletion = false;
        return;
    }
    UpdateList* list;
    UpdateList::iterator pos;
    if (priority == 0) {
        list = &_updates0;
        pos = list->end();
    } else {
        list = priority < 0 ? &_updatesNeg : &_updatesPos;
        // Keeps the list sorted and equal priorities in order of arrival: adding 2 to 1, 2, 2, 5
        // places it just before the 5.
        pos = list->begin();
        while (pos != list->end() && pos->priority <= priority) ++pos;  // before the first strictly greater
    }
    // The map stores this iterator for later removal. That relies on `std::list`, where inserting
    // or erasing other nodes leaves it valid.
    UpdateList::iterator it = list->insert(pos, ListEntry{target, priority, paused, false});
    _hashForUpdates.insert(target, HashUpdateEntry{list, it, ccTargetLink(target)});
}

void CCScheduler::removeUpdateEntry(HashUpdateEntry& entry) {
    // The list node goes first because `entry` lives in the map and dies with the erase below.
    entry.list->erase(entry.entry);
    NSObject* key = entry.target.get();
    _hashForUpdates.erase(key);  // releases the target
}

void CCScheduler::unscheduleUpdateForTarget(NSObject* target) {
    if (!target) return;
    HashUpdateEntry* entry = _hashForUpdates.find(target);
    if (!entry) return;
    if (_updateHashLocked) {
        // The map slot stays until the purge, which is what lets a new registration cancel the
        // removal.
        entry->entry->markedForDeletion = true;
    } else {
        removeUpdateEntry(*entry);
    }
}

// Gathers targets without changing the lists. A minimum of 0 takes the zero and positive lists; -5
// adds the negative entries from -5 upwards. Nodes of forgotten targets have no target and are
// skipped.
void CCScheduler::collectUpdateTargets(int minPriority, std::vector<Ref<NSObject>>& out) const {
    if (minPriority < 0) {
        for (const ListEntry& e : _updatesNeg)
            if (e.target && e.priority >= minPriority) out.emplace_back(e.target);
    }
    if (minPriority < 1) {
        for (const ListEntry& e : _updates0)
            if (e.target) out.emplace_back(e.target);
    }
    for (const ListEntry& e : _updatesPos)
        if (e.target && e.priority >= minPriority) out.emplace_back(e.target);
}

void CCScheduler::unscheduleAllWithMinPriority(int minPriority) {
    // Every target's timers, whatever the priority.
    _hashForTimers.forEach([this](NSObject* const& target, HashSelectorEntry&) { removeAllTimersOfTarget(target); });
    // The chosen updates; the targets are held meanwhile so a release cannot disturb the walk.
    std::vector<Ref<NSObject>> targets;
    collectUpdateTargets(minPriority, targets);
    for (auto& t : targets) unscheduleUpdateForTarget(t);
}

// No priority is below `INT_MIN`, so this also reaches entries at `kCCPrioritySystem`.
void CCScheduler::unscheduleAll() { unscheduleAllWithMinPriority(INT_MIN); }

// Pausing ------------------------------------------------------------------------------------------

void CCScheduler::pauseTarget(NSObject* target) {
    if (!target) return;
    // Only flags change. The timers receive no steps while paused, so their accumulated time is
    // kept for the resume.
    if (HashSelectorEntry* e = _hashForTimers.find(target)) e->paused = true;
    if (HashUpdateEntry* u = _hashForUpdates.find(target)) u->entry->paused = true;
}

void CCScheduler::resumeTarget(NSObject* target) {
    if (!target) return;
    if (HashSelectorEntry* e = _hashForTimers.find(target)) e->paused = false;
    if (HashUpdateEntry* u = _hashForUpdates.find(target)) u->entry->paused = false;
}

bool CCScheduler::isTargetPaused(NSObject* target) {
    if (!target) return false;
    // The timer entry decides when both exist. The flags can differ if the two registrations were
    // made with different `paused` values.
    if (HashSelectorEntry* e = _hashForTimers.find(target)) return e->paused;
    if (HashUpdateEntry* u = _hashForUpdates.find(target)) return u->entry->paused;
    return false;
}

CCTargetSet CCScheduler::pauseAllTargets() { return pauseAllTargetsWithMinPriority(INT_MIN); }

CCTargetSet CCScheduler::pauseAllTargetsWithMinPriority(int minPriority) {
    CCTargetSet paused(50);
    // Timer entries have no priority, so `minPriority` does not spare them.
    _hashForTimers.forEach([&](NSObject* const& target, HashSelectorEntry& e) {
        e.paused = true;
        paused.addObject(target);
    });
    auto pauseList = [&](UpdateList& list, bool (*chosen)(int priority, int minPriority)) {
        for (ListEntry& e : list) {
            if (chosen(e.priority, minPriority)) {
                e.paused = true;
                paused.addObject(e.target);
            }
        }
    };
    if (minPriority < 0) pauseList(_updatesNeg, [](int p, int m) { return p >= m; });
    if (minPriority < 1) pauseList(_updates0, [](int, int) { return true; });
    pauseList(_updatesPos, [](int p, int m) { return p >= m; });
    return paused;
}

void CCScheduler::resumeTargets(const CCTargetSet& targets) {
    // A target that lost its registrations in the meantime is passed over, because `resumeTarget`
    // finds no entry.
    for (const auto& t : targets) resumeTarget(t);
}

// Diagnostics --------------------------------------------------------------------------------------

std::size_t CCScheduler::timerCountForTarget(NSObject* target) {
    HashSelectorEntry* e = _hashForTimers.find(target);
    return e ? e->timers.size() : 0;
}

bool CCScheduler::hasUpdateForTarget(NSObject* target) { return _hashForUpdates.find(target) != nullptr; }

// One frame ----------------------------------------------------------------------------------------

void CCScheduler::update(float dt) {
    if (_paused) return;

    // Clears the pass state on each way out, an exception from a callback included; otherwise
    // later removals would stay deferred.
    struct PassScope {
        CCScheduler& s;
        ~PassScope() {
            s._updateHashLocked = false;
            s._currentTarget = nullptr;
        }
    };
    _updateHashLocked = true;
    PassScope scope{*this};

    // Scaled once, before both phases, so updates and timers see the same time.
    if (_timeScale != 1.0f) dt *= _timeScale;

    // Per-frame updates. Removals during the pass only mark entries, so the successor taken before the
    // call stays valid.
    for (UpdateList* list : {&_updatesNeg, &_updates0, &_updatesPos}) {
        for (auto it = list->begin(); it != list->end();) {
            // Because the successor is fixed before the call, a node inserted directly behind the
            // current one waits for the next frame, while one placed further on still runs in this
            // frame.
            auto next = std::next(it);
            // Forgotten nodes are marked as well, so the null target they carry is not called.
            if (!it->paused && !it->markedForDeletion) {
                // Held while it runs: a node that drops its last owner in its own update lives until it returns.
                Ref<NSObject> keep(it->target);
                keep->update(dt);
            }
            it = next;
        }
    }

    // Timers, target by target in order of registration.
    _hashForTimers.forEach([&](NSObject* const& target, HashSelectorEntry& entry) {
        // Held for its turn (released last, after the entry is no longer used).
        Ref<NSObject> keep(target);
        // Removal compares this address with the entry it found, so entries must not move in the
        // map while callbacks register new targets.
        _currentTarget = &entry;
        _currentTargetSalvaged = false;
        // Read once per turn: a callback that pauses its own target does not stop that target's
        // remaining timers in this frame.
        if (!entry.paused) {
            // The count is re-read every time: callbacks add and remove timers (removals adjust timerIndex).
            for (entry.timerIndex = 0; entry.timerIndex < entry.timers.size(); ++entry.timerIndex) {
                // A plain pointer, not a reference into the array, because a callback may grow or
                // shrink the array. A timer added to this entry during the loop can still be
                // reached, and its first step merely starts it.
                entry.currentTimer = entry.timers[entry.timerIndex].get();
                entry.currentTimerSalvaged = false;
                entry.currentTimer->update(dt);
                if (entry.currentTimerSalvaged) {
                    // The timer was removed during its own call; drop the reference that kept it alive.
                    entry.currentTimerSalvaged = false;
                    entry.currentTimer->release();
                }
                // Tells the removal helpers that no timer is running; otherwise they would take an
                // extra reference that nothing releases.
                entry.currentTimer = nullptr;
            }
        }
        bool salvaged = _currentTargetSalvaged;
        _currentTarget = nullptr;
        // The second test matters when the callback removed the last timer and then scheduled a
        // new one: the entry is in use again and stays.
        if (salvaged && entry.timers.empty()) removeHashElement(entry);
    });
    _currentTarget = nullptr;

    // Purge the update entries removed during the pass.
    for (UpdateList* list : {&_updatesNeg, &_updates0, &_updatesPos}) {
        for (auto it = list->begin(); it != list->end();) {
            // The lock is still set here, so a target released by this purge that re-enters the
            // scheduler only marks nodes, and `next` stays valid. Nodes marked behind the walk
            // wait for the next pass.
            auto next = std::next(it);
            if (it->markedForDeletion) {
                HashUpdateEntry* h = it->target ? _hashForUpdates.find(it->target) : nullptr;
                // Confirms that the map slot refers to this node before both are removed together.
                if (h && h->entry == it)
                    removeUpdateEntry(*h);
                else if (!it->target)
                    list->erase(it);  // a freed target's entry: its hash slot went already
            }
            it = next;
        }
    }
}
