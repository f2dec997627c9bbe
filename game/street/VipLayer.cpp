#include "street/VipLayer.h"

bool VipLayer::init() { return CCLayer::init(); }
