/*
 * Steps the actions of every unpaused target once per frame, while letting those actions add or
 * remove others from inside their own steps. Each target has one entry, created with its first
 * action and erased when its last one goes. During a pass, _currentTarget, currentAction and
 * actionIndex record where update stands. The removal methods consult them, leave alive whatever
 * the pass still uses, and flag it as salvaged for update to finish.
 */
#include "actions/CCActionManager.h"

#include "actions/CCAction.h"

namespace {
CCActionManager* (*g_sharedManagerSource)() = nullptr;
}

CCActionManager* CCActionManager::sharedManager() { return g_sharedManagerSource ? g_sharedManagerSource() : nullptr; }

void CCActionManager::setSharedManagerSource(CCActionManager* (*source)()) { g_sharedManagerSource = source; }

CCActionManager::CCActionManager() = default;

CCActionManager::~CCActionManager() { removeAllActions(); }

std::string CCActionManager::description() const { return descriptionPrefix() + ">"; }

void CCActionManager::deleteHashElement(HashElement& element) {
    // The key is copied out first because erase destroys the element it is read from.
    NSObject* key = element.target.get();
    _targets.erase(key);  // destroys the action list and releases the target
}

void CCActionManager::addAction(CCAction* action, NSObject* target, bool paused) {
    if (!action || !target) return;
    HashElement* element = _targets.find(target);
    if (!element) {
        HashElement fresh;
        fresh.paused = paused;
        fresh.target = ccTargetLink(target);
        fresh.actions.reserve(4);
        element = &_targets.insert(target, std::move(fresh));
    }
    // Listed before it starts, so code run by startWithTarget already finds the action here. The
    // element is not touched after the start, which may remove it again.
    element->actions.emplace_back(action);
    action->startWithTarget(target);
}

void CCActionManager::removeActionAtIndex(std::size_t index, HashElement& element) {
    // Released only when the bookkeeping is done: a release may re-enter the manager.
    Ref<CCAction> action = std::move(element.actions[index]);
    // Testing the flag stops a second removal of the same running action from retaining again,
    // since update drops just one extra reference.
    if (action.get() == element.currentAction && !element.currentActionSalvaged) {
        action->retain();  // keep it alive until its own step returns
        element.currentActionSalvaged = true;
    }
    // With A, B, C listed and B (index 1) running, removing A or B takes actionIndex from 1 to 0,
    // so the loop's increment lands on C, now at index 1. Removing C leaves actionIndex alone.
    element.actions.erase(element.actions.begin() + static_cast<std::ptrdiff_t>(index));
    // Keep the running step loop on the action that followed (unsigned wrap at 0 is intended: the loop
    // adds one).
    if (element.actionIndex >= index) element.actionIndex -= 1;
    if (element.actions.empty()) {
        // The pass still holds a reference to the element whose turn it is, so that one is only
        // flagged; update erases it after the turn if it is still empty.
        if (_currentTarget == &element) {
            _currentTargetSalvaged = true;
        } else {
            deleteHashElement(element);
        }
    }
}

void CCActionManager::removeAllActions() {
    _targets.forEach([this](NSObject* const& target, HashElement&) { removeAllActionsFromTarget(target); });
}

void CCActionManager::removeAllActionsFromTarget(NSObject* target) {
    if (!target) return;
    HashElement* element = _targets.find(target);
    if (!element) return;
    // The running action needs an extra reference only while this list still holds it. If it is
    // already salvaged, it was removed earlier in its own step and has one.
    if (element->currentAction && !element->currentActionSalvaged) {
        for (auto& a : element->actions) {
            if (a.get() == element->currentAction) {
                element->currentAction->retain();
                element->currentActionSalvaged = true;
                break;
            }
        }
    }
    std::vector<Ref<CCAction>> dropped;  // released after the element is settled
    dropped.swap(element->actions);
    if (_currentTarget == element) {
        _currentTargetSalvaged = true;
    } else {
        deleteHashElement(*element);
    }
}

void CCActionManager::removeAction(CCAction* action) {
    if (!action) return;
    HashElement* element = _targets.find(action->originalTarget());
    if (!element) return;
    for (std::size_t i = 0; i < element->actions.size(); ++i) {
        if (element->actions[i].get() == action) {
            // Return at once: the call may have erased the element, which the loop condition would
            // read. An action listed twice therefore loses one entry per call.
            removeActionAtIndex(i, *element);
            return;
        }
    }
}

void CCActionManager::removeActionByTag(int tag, NSObject* target) {
    if (!target) return;
    HashElement* element = _targets.find(target);
    if (!element) return;
    for (std::size_t i = 0; i < element->actions.size(); ++i) {
        CCAction* a = element->actions[i];
        if (a->tag() == tag && a->originalTarget() == target) {
            removeActionAtIndex(i, *element);
            return;
        }
    }
}

CCAction* CCActionManager::getActionByTag(int tag, NSObject* target) {
    if (!target) return nullptr;
    HashElement* element = _targets.find(target);
    if (!element) return nullptr;
    for (auto& a : element->actions)
        if (a->tag() == tag) return a;
    return nullptr;
}

unsigned int CCActionManager::numberOfRunningActionsInTarget(NSObject* target) {
    HashElement* element = target ? _targets.find(target) : nullptr;
    return element ? static_cast<unsigned int>(element->actions.size()) : 0u;
}

void CCActionManager::pauseTarget(NSObject* target) {
    if (HashElement* element = target ? _targets.find(target) : nullptr) element->paused = true;
}

void CCActionManager::resumeTarget(NSObject* target) {
    if (HashElement* element = target ? _targets.find(target) : nullptr) element->paused = false;
}

CCTargetSet CCActionManager::pauseAllRunningActions() {
    CCTargetSet paused(50);
    _targets.forEach([&](NSObject* const& target, HashElement& element) {
        // Only targets that this call pauses are recorded, so handing the set to resumeTargets
        // leaves those paused beforehand as they were.
        if (!element.paused) {
            element.paused = true;
            paused.addObject(target);
        }
    });
    return paused;
}

void CCActionManager::resumeTargets(const CCTargetSet& targets) {
    for (const auto& t : targets) resumeTarget(t);
}

void CCActionManager::update(float dt) {
    // Clears _currentTarget even when a step throws; a stale pointer would make later removals
    // flag that element instead of erasing it.
    struct PassScope {
        CCActionManager& m;
        ~PassScope() { m._currentTarget = nullptr; }
    } scope{*this};

    _targets.forEach([&](NSObject* const& target, HashElement& element) {
        // Held for its turn (released last, after the element is no longer used): an action may remove
        // the node it runs on from its last owner.
        Ref<NSObject> keep(target);
        _currentTarget = &element;
        _currentTargetSalvaged = false;
        // Tested once per turn: a target paused by one of its own actions still steps the rest of
        // its list this frame.
        if (!element.paused) {
            // The count is re-read every time: steps add and remove actions (removals adjust actionIndex).
            for (element.actionIndex = 0; element.actionIndex < element.actions.size(); ++element.actionIndex) {
                CCAction* action = element.actions[element.actionIndex];
                element.currentAction = action;
                element.currentActionSalvaged = false;
                action->step(dt);
                if (element.currentActionSalvaged) {
                    // Removed during its own step: drop the reference that kept it alive.
                    element.currentActionSalvaged = false;
                    element.currentAction = nullptr;
                    action->release();
                } else if (action->isDone()) {
                    action->stop();
                    if (element.currentActionSalvaged) {
                        // Its `stop` removed it already; only the extra reference is left to drop.
                        element.currentActionSalvaged = false;
                        element.currentAction = nullptr;
                        action->release();
                    } else {
                        element.currentAction = nullptr;
                        // currentAction is already null, so this removal takes no extra reference.
                        // It also moves actionIndex back, so the following action is not skipped.
                        removeAction(action);
                    }
                }
                element.currentAction = nullptr;
            }
        }
        bool salvaged = _currentTargetSalvaged;
        _currentTarget = nullptr;
        // The flag alone is not enough: a step may empty the list and then add a new action, and
        // that entry has to stay.
        if (salvaged && element.actions.empty()) deleteHashElement(element);
    });
}
