#pragma once

#include "store/Connection.h"

// The store a data folder's programs use when they are started without --store: the folder's
// own SQLite file, or a shared PostgreSQL store chosen in the settings tab. Kept in store.ini in
// the data folder, beside what it replaces. Read and written at start and from the window thread.
namespace StoreChoice {

// The saved choice; the data folder's SQLite file when none was saved. Raises StoreError when
// the saved address cannot be read.
StoreConnection::TAddress Saved();

// Saves the choice for the next start; raises StoreError when it cannot be written.
void Save(const StoreConnection::TAddress& address);

}  // namespace StoreChoice
