// A service that reaches into another module's screen: the layer check refuses it.
#include "gl99/gl99_dm.h"
#include "ar99/ar99_dm.h"
#include "ar99/ar99_frm.h"
