#pragma once
#include "ar99/ar99_dm.h"
