#pragma once

// The results a modal dialog ends with.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
