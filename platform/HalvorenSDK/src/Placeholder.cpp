#include "HalvorenSDK.h"
