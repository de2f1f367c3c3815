#include "ar99/ar99_frm.h"
// A module screen built on a kit piece that another module holds: the layer check refuses it.
#include "sy99/sy99_listscreen.h"
