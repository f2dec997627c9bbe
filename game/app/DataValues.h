// Numbers of the game's definition and level files, which are outside data even when they come from our own
// bundle: given as numbers or as numeric text, checked before they become floats.
//
//   float t = definitionFloat(entry["key_time"]);      // 0 for a missing, non-numeric or non-finite value
// Integers and booleans read through Value's own conversions (intValue, boolValue), which saturate.
#pragma once

class Value;

// The value as a float by Foundation's number-or-text conversion; 0 when missing, not finite or beyond the
// range of a float.
float definitionFloat(const Value& v);
