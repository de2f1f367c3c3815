#include "foundation/linksection.h"

namespace orvel {

TLinkSection MainLink;
TLinkSection ModuleLink;

} // namespace orvel
