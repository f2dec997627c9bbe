// The platform's basic object classes in one include: strings, numbers, data, null, dates, arrays and
// dictionaries.
#pragma once

#include "support/NSArray.h"
#include "support/NSData.h"
#include "support/NSDate.h"
#include "support/NSDictionary.h"
#include "support/NSNull.h"
#include "support/NSNumber.h"
#include "support/NSObject.h"
#include "support/NSString.h"
