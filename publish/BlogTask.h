#pragma once

#include "engine/HTTPtask.h"

// An HTTP worker as the blog clients use it: its requests and their settings within reach of
// the client functions, which run inside its Process on its own thread.
class TBlogTask : public THTTPtask {
  public:
    using THTTPtask::HttpGet;
    using THTTPtask::HttpPost;
};
