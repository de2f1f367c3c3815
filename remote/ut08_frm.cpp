#include "remote/ut08_frm.h"
