/*
 * Looks the number up in a table whose first entry is colour 1, hence the subtraction.
 */
#include "play/BallColor.h"

ccColor3B ballColor3B(int32_t color) {
    static const ccColor3B kColors[8] = {{230, 43, 87},  {255, 211, 16}, {72, 200, 82},  {4, 144, 233},
                                         {148, 63, 217}, {252, 106, 67}, {177, 114, 52}, {0, 0, 0}};
    return color >= 1 && color <= 8 ? kColors[color - 1] : ccColor3B{255, 255, 255};
}
