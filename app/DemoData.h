#pragma once

class TStore;

// The demo's starting point: on a store without groups, one group of sample products (already
// fetched, with links and blocks on the stand-in hosts) and one code format rule, so that a new
// user can tick products and generate code at once.
namespace DemoData {

// True when it seeded the store. Publishing is seeded as well (SeedPublishing).
bool SeedIfEmpty(TStore& store);

// In the demo group, when the store has none: a NetEase and a Sina account of the stand-in
// blogs with a rule that puts the article above two products, and a few publishable articles
// with their texts, so that a publishing run has something to post. Raises StoreError.
void SeedPublishing(TStore& store);

}  // namespace DemoData
