#include "ar99/ar99_frm.h"
