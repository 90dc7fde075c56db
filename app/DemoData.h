#pragma once

class TDM1;

// The demo's starting point: on a store without groups, one group of sample products (already
// fetched, with links and blocks on the stand-in hosts) and one code format rule, so that a new
// user can tick products and generate code at once.
namespace DemoData {

// True when it seeded the store.
bool SeedIfEmpty(TDM1& dm);

}  // namespace DemoData
