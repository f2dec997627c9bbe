// The time a magic ball's effect lasts, chosen among the start props.
#include "play/ObelNode.h"

float obelMagicEffectTime() { return 20.0f; }
