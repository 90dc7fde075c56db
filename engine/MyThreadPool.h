#pragma once

// The job pools, each of which lives with its job: the search-result list pool and the article
// content pool of the collection run. The code-fetch and posting pools join them with their jobs.
#include "collect/GetContentState.h"
#include "collect/GetlistState.h"
