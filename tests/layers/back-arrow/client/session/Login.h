#pragma once

#include "client/state/Settings.h"
