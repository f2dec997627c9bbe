// Ease actions: wrap an interval action and run it with a remapped progress f(t): slow at the start
// (In), at the end (Out) or both (InOut), overshooting (back, elastic) or bouncing.
//
// Usage:
//   node->runAction(CCEaseExponentialOut::actionWithAction(CCMoveTo::actionWithDuration(0.4f, p)));
//   node->runAction(CCEaseIn::actionWithAction(CCScaleTo::actionWithDuration(0.2f, 1.2f), 2.f));
//
// The wrapper has the inner action's duration and only ever sends it `update`, never `step`. Curves are
// computed in single precision.
#pragma once

#include "actions/CCActionInterval.h"

class CCActionEase : public CCActionInterval {
public:
    CC_ACTION_CLASS(CCActionEase)
    template <class T = CCActionEase>
    static T* actionWithAction(CCActionInterval* action) {
        return obelCreate<T>([&](T* o) { return o->initWithAction(action); });
    }
    virtual bool initWithAction(CCActionInterval* action);

    CCActionEase* copy() const override;
    void startWithTarget(NSObject* target) override;
    void stop() override;
    void update(float t) override;
    // The receiver's class around the inner action's reverse.
    CCFiniteTimeAction* reverse() const override;

    CCActionInterval* inner() const { return _inner; }

protected:
    // The inner action's reverse as an interval action (nullptr when it has none).
    CCActionInterval* innerReverse() const;
    // A new ease of class E around the inner action's reverse.
    template <class E>
    static E* around(CCActionInterval* inner) {
        return obelCreate<E>([&](E* o) { return o->initWithAction(inner); });
    }
    Ref<CCActionInterval> _inner;
};

class CCEaseRateAction : public CCActionEase {
public:
    CC_ACTION_CLASS(CCEaseRateAction)
    template <class T = CCEaseRateAction>
    static T* actionWithAction(CCActionInterval* action, float rate) {
        return obelCreate<T>([&](T* o) { return o->initWithAction(action, rate); });
    }
    using CCActionEase::initWithAction;
    bool initWithAction(CCActionInterval* action, float rate);
    CCEaseRateAction* copy() const override;
    // The receiver's class around the inner reverse with 1 / rate.
    CCFiniteTimeAction* reverse() const override;
    float rate() const { return _rate; }
    void setRate(float rate) { _rate = rate; }

protected:
    float _rate = 0.f;
};

#define CC_EASE_RATE_CLASS(Name)                                                   \
    class Name : public CCEaseRateAction {                                         \
    public:                                                                        \
        CC_ACTION_CLASS(Name)                                                      \
        template <class T = Name>                                                  \
        static T* actionWithAction(CCActionInterval* action, float rate) {         \
            return CCEaseRateAction::actionWithAction<T>(action, rate);            \
        }                                                                          \
        void update(float t) override;

CC_EASE_RATE_CLASS(CCEaseIn)
};
CC_EASE_RATE_CLASS(CCEaseOut)
};
CC_EASE_RATE_CLASS(CCEaseInOut)
    // Keeps the rate.
    CCFiniteTimeAction* reverse() const override;
};
#undef CC_EASE_RATE_CLASS

// An ease without parameters of its own; `Base` is its superclass.
#define CC_EASE_CLASS(Name, Base)                                                  \
    class Name : public Base {                                                     \
    public:                                                                        \
        CC_ACTION_CLASS(Name)                                                      \
        template <class T = Name>                                                  \
        static T* actionWithAction(CCActionInterval* action) {                     \
            return CCActionEase::actionWithAction<T>(action);                      \
        }                                                                          \
        void update(float t) override;

CC_EASE_CLASS(CCEaseExponentialIn, CCActionEase)
    CCFiniteTimeAction* reverse() const override;
};
CC_EASE_CLASS(CCEaseExponentialOut, CCActionEase)
    CCFiniteTimeAction* reverse() const override;
};
CC_EASE_CLASS(CCEaseExponentialInOut, CCActionEase)
};
CC_EASE_CLASS(CCEaseSineIn, CCActionEase)
    CCFiniteTimeAction* reverse() const override;
};
CC_EASE_CLASS(CCEaseSineOut, CCActionEase)
    CCFiniteTimeAction* reverse() const override;
};
CC_EASE_CLASS(CCEaseSineInOut, CCActionEase)
};
CC_EASE_CLASS(CCEaseBackIn, CCActionEase)
    CCFiniteTimeAction* reverse() const override;
};
CC_EASE_CLASS(CCEaseBackOut, CCActionEase)
    CCFiniteTimeAction* reverse() const override;
};
CC_EASE_CLASS(CCEaseBackInOut, CCActionEase)
};

// Polynomial curves of a chosen order (6 by default).
class CCEasePolynomial : public CCActionEase {
public:
    CC_ACTION_CLASS(CCEasePolynomial)
    template <class T = CCEasePolynomial>
    static T* actionWithAction(CCActionInterval* action) {
        return CCActionEase::actionWithAction<T>(action);
    }
    bool initWithAction(CCActionInterval* action) override;
    // Also sets the in-out meeting value and whether the curve has an inflection (odd orders).
    void setPolynomialOrder(unsigned int order);
    unsigned int polynomialOrder() const { return _polynomialOrder; }

protected:
    unsigned int _polynomialOrder = 6;
    float _intersetValue = 1.7817974f;
    bool _hasInflection = false;
};

CC_EASE_CLASS(CCEasePolynomialIn, CCEasePolynomial)
    CCFiniteTimeAction* reverse() const override;
};
CC_EASE_CLASS(CCEasePolynomialOut, CCEasePolynomial)
    CCFiniteTimeAction* reverse() const override;
};
CC_EASE_CLASS(CCEasePolynomialInOut, CCEasePolynomial)
};

// Bounce curves; `bounceTime` is the shared curve.
class CCEaseBounce : public CCActionEase {
public:
    CC_ACTION_CLASS(CCEaseBounce)
    template <class T = CCEaseBounce>
    static T* actionWithAction(CCActionInterval* action) {
        return CCActionEase::actionWithAction<T>(action);
    }
    float bounceTime(float t) const;
};

CC_EASE_CLASS(CCEaseBounceIn, CCEaseBounce)
    CCFiniteTimeAction* reverse() const override;
};
CC_EASE_CLASS(CCEaseBounceOut, CCEaseBounce)
    CCFiniteTimeAction* reverse() const override;
};
CC_EASE_CLASS(CCEaseBounceInOut, CCEaseBounce)
};
#undef CC_EASE_CLASS

// Elastic curves with a period (0.3 by default). A period of 0 is replaced at the first update (0.3
// for in and out, 0.45 for in-out) instead of dividing by zero.
class CCEaseElastic : public CCActionEase {
public:
    CC_ACTION_CLASS(CCEaseElastic)
    template <class T = CCEaseElastic>
    static T* actionWithAction(CCActionInterval* action) {
        return obelCreate<T>([&](T* o) { return o->initWithAction(action); });
    }
    template <class T = CCEaseElastic>
    static T* actionWithAction(CCActionInterval* action, float period) {
        return obelCreate<T>([&](T* o) { return o->initWithAction(action, period); });
    }
    bool initWithAction(CCActionInterval* action) override { return initWithAction(action, 0.3f); }
    bool initWithAction(CCActionInterval* action, float period);
    CCEaseElastic* copy() const override;
    // The base class has no reverse.
    CCFiniteTimeAction* reverse() const override { return nullptr; }
    float period() const { return _period; }
    void setPeriod(float period) { _period = period; }

protected:
    template <class E>
    E* reversedAs() const;
    float _period = 0.3f;
};

#define CC_EASE_ELASTIC_CLASS(Name)                                                \
    class Name : public CCEaseElastic {                                            \
    public:                                                                        \
        CC_ACTION_CLASS(Name)                                                      \
        template <class T = Name>                                                  \
        static T* actionWithAction(CCActionInterval* action) {                     \
            return CCEaseElastic::actionWithAction<T>(action);                     \
        }                                                                          \
        template <class T = Name>                                                  \
        static T* actionWithAction(CCActionInterval* action, float period) {       \
            return CCEaseElastic::actionWithAction<T>(action, period);             \
        }                                                                          \
        void update(float t) override;                                             \
        CCFiniteTimeAction* reverse() const override;                              \
    };

CC_EASE_ELASTIC_CLASS(CCEaseElasticIn)
CC_EASE_ELASTIC_CLASS(CCEaseElasticOut)
CC_EASE_ELASTIC_CLASS(CCEaseElasticInOut)
#undef CC_EASE_ELASTIC_CLASS
