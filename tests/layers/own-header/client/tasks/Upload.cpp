// A request made outside the service, through its transport: the check must refuse this tree
// although tasks lie above the service.
#include "client/service/HttpSession.h"
