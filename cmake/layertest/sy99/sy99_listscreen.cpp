#include "sy99/sy99_listscreen.h"
