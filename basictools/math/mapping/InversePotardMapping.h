#pragma once

// InversePotardMapping is declared with the other kinds so the variant can hold it.
#include "math/mapping/PotardMapping.h"
