#pragma once

// The job pools, each of which lives with its job: the search-result list pool and the article
// content pool of the collection run, the code-fetch pool of the affiliate products, and the
// posting pool of the publishing run.
#include "affiliate/CaiJiState.h"
#include "collect/GetContentState.h"
#include "collect/GetlistState.h"
#include "publish/PostState.h"
