// The form's fonts in the page: each classic face by its own names first (a device that has it
// shows it), then the free faces that stand in for it, then the subsets the site carries.
#pragma once

#include <string>

// A CSS font-family list for a face name in code page 950.
std::string CssFontFamilies(const std::string& cp950Name);
// The CSS pixel size of a font height as the form description gives it (negative: the
// characters' height; positive: the cell's, taken here as the size).
int CssFontPixels(int height);
