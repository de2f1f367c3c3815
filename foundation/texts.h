#pragma once

#include "platform/texts.h"

namespace orvel {

class Connection;

// Reads the installation's Messages table (language database) over the built-in program
// texts; an installation without the table keeps the built-in ones. Returns the number of
// rows read.
int loadProgramTexts(Connection& languages);

} // namespace orvel
