// The director's statistics labels: three character-map labels over the statistics glyph strip, in the
// lower left corner (frames per second at (0,0), seconds per frame at (0,17), draw calls at (0,34)).
// Call once before `setDisplayStats(true)`; the director then makes them with every view and scale.
#pragma once

void ccInstallStatsLabels();
