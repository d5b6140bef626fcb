#pragma once

#include <string>

// The server's module state: how many objects are alive, how many LockServer locks are held and
// how many references to the class factory are out. The library may be unloaded only when all
// three are zero. Kept apart so an unbalanced LockServer(false) cannot cancel a factory reference.
namespace DigestorModule {

void objectCreated();
void objectDestroyed();
void lock();
void unlock();
void factoryReferenced();
void factoryReleased();
bool canUnload();

// The absolute path this library was loaded from, or "" when it cannot be found.
std::string path();

}  // namespace DigestorModule
