#pragma once

// The task classes, each of which lives with its job: TGetlistState (result pages) and
// TGetContentState (article pages) of the collection run.
#include "collect/GetContentState.h"
#include "collect/GetlistState.h"
