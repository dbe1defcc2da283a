#pragma once
// What the pages share beyond their forms, one job to a header: the green of
// the input/output boxes (GreenBox.h) and the data files' 8-bit texts as
// widget text (CodePageText.h).

#include "ui/CodePageText.h"
#include "ui/GreenBox.h"
