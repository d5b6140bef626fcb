#pragma once

// The client sits in the background for hours; after each periodic refresh it gives the memory
// pages it no longer uses back to the system.
namespace WorkingSet {

// Returns free heap pages to the system (glibc's malloc_trim); does nothing where there is no
// such call.
void trim();

}  // namespace WorkingSet
