// A file in the engine's position that includes a run: it must not compile.
#include "collect/CollectRun.h"
