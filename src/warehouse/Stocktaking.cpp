#include "warehouse/Stocktaking.h"
