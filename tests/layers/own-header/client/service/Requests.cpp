#include "client/service/HttpSession.h"
