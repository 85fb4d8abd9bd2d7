// A configuration block with values no parser default has: a refused file must leave it exactly
// as it was. Shared by the configuration tests and the reader program they start.
#pragma once

#include "HalvorenSDK.h"

inline SdkConfiguration Sentinel()
{
    SdkConfiguration block = SdkConfigurationDefault();
    block.bMirror = true;
    block.nFilterCount = 1;
    block.filters[0].nFilterType = 8;
    block.filters[0].nParamCount = 1;
    block.filters[0].fParams[0] = 7;
    return block;
}
