#pragma once

// The job pools, each of which lives with its job: the search-result list pool and the article
// content pool of the collection run and the code-fetch pool of the affiliate products. The
// posting pool joins them with its job.
#include "affiliate/CaiJiState.h"
#include "collect/GetContentState.h"
#include "collect/GetlistState.h"
