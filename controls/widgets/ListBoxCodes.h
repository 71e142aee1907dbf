// The results the list boxes give for a call they cannot carry out, as every list box of the
// program reports them.
#pragma once

constexpr int LB_ERR = -1;       // no such row, or nothing selected
constexpr int LB_ERRSPACE = -2;  // the box cannot take another row
