// The few services the texture code takes from neighbouring areas (file readers, GL state, program lookup),
// gathered in one place so each has one call site to follow when its owner changes.
#pragma once

// File readers: a new malloc'ed buffer through `out` and its length, or −1 with `out` null.
long ccTextureReadWholeFile(const char* path, unsigned char** out);
long ccTextureReadGzipFile(const char* path, unsigned char** out);
long ccTextureReadCczFile(const char* path, unsigned char** out);

// Binds a texture to unit 0 through the GL state cache.
void ccTextureBindUnit0(unsigned int name);
// Forgets a deleted texture in the GL state cache and deletes it.
void ccTextureDelete(unsigned int name);
