#include "sy99/sy99_dm.h"
