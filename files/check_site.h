#pragma once
// TRANSITION-ALIAS: removed once the branches in flight are merged.
#include "files/failure_place.h"
