#pragma once

#include <string>

// The server's module state: how many objects are alive and how many locks are held. The
// library may be unloaded only when both are zero.
namespace DigestorModule {

void objectCreated();
void objectDestroyed();
void lock();
void unlock();
bool canUnload();

// The absolute path this library was loaded from, or "" when it cannot be found.
std::string path();

}  // namespace DigestorModule
