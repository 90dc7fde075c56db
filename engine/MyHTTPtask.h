#pragma once

// The task classes, each of which lives with its job: TGetlistState (result pages) and
// TGetContentState (article pages) of the collection run, TCaiJiState (code pages) of the
// affiliate products, TPostState (one blog account) of the publishing run.
#include "affiliate/CaiJiState.h"
#include "collect/GetContentState.h"
#include "collect/GetlistState.h"
#include "publish/PostState.h"
