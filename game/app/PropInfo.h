// The prop counts (rise-again, bomb, laser, ball eater) and the lives record, archived inside the save
// record under "key_prop_info". Prop kinds: 0 bomb, 1 laser, 2 ball eater. Uses are reported to the
// usage-analytics service as "Other_Data" {"Used_prop": name}.
#pragma once

#include <cstdint>
#include <string>

#include "LifeInfo.h"
#include "support/NSCoder.h"
#include "support/NSObject.h"

class PropInfo : public NSObject, public NSCoding {
public:
    static PropInfo* infoFirst() { return obelCreate<PropInfo>([](PropInfo* p) { return p->initFirst(); }); }
    // 5 lives and 3 of each prop.
    bool initFirst();

    void addRiseAgain3();
    // One fewer (not below 0), then the use is reported.
    void minusRiseAgain();
    // NO for an unknown kind or when none is left; otherwise one fewer, reported, YES.
    bool minusProp(int kind);
    // Three more of a known kind.
    void addProp3(int kind);
    static void logNimbra(const std::string& propName);

    LifeInfo* lifeInfo() const { return _lifeInfo; }
    void setLifeInfo(LifeInfo* l) { _lifeInfo = l; }
    int32_t riseAgainCount() const { return _riseAgainCount; }
    void setRiseAgainCount(int32_t v) { _riseAgainCount = v; }
    int32_t zhadanCount() const { return _zhadanCount; }
    void setZhadanCount(int32_t v) { _zhadanCount = v; }
    int32_t jiguangCount() const { return _jiguangCount; }
    void setJiguangCount(int32_t v) { _jiguangCount = v; }
    int32_t chidouqiuCount() const { return _chidouqiuCount; }
    void setChidouqiuCount(int32_t v) { _chidouqiuCount = v; }

    void encodeWithCoder(NSCoder* coder) override;
    // A missing or foreign lives record reads as a new one (5 lives).
    bool initWithCoder(NSCoder* coder) override;

private:
    int32_t* countOfKind(int kind);
    Ref<LifeInfo> _lifeInfo;
    int32_t _riseAgainCount = 0, _zhadanCount = 0, _jiguangCount = 0, _chidouqiuCount = 0;
};

// a + b held inside the 32-bit range.
int32_t saturatingAdd(int32_t a, int64_t b);
