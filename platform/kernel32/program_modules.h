// The program's own shared modules, as LoadLibraryA and GetProcAddress give a program the DLLs
// it ships: parts that need large libraries of their own (movie and picture decoders) live in
// modules opened the first time they are needed, so that a start that does not need them does
// not pay for loading those libraries.
//
//   FindProgramModuleEntry  opens a module by its file name from the program's own folders
//                        only: the folder of the running program (as the build tree lays them
//                        out), then the install's module folder, VELMORA_MODULE_FOLDER relative
//                        to the program's (../lib/<triplet>/velmora); and finds its entry. The
//                        program's folder is read from /proc/self/exe; no search path of the
//                        environment is consulted for the module itself (the libraries it
//                        needs are found as always).
//
// A module is opened with every reference bound at once and its names kept to itself, and is
// never closed. Thread-safe; a caller that wants a module opened once keeps the entry.
#pragma once

// The address of the name `entryName` exported by the module `fileName`. Null when the module
// cannot be opened or does not export the name, after one line on standard error:
// "velmora: <unavailable>: <why>", the why in the loader's own words.
void* FindProgramModuleEntry(const char* fileName, const char* entryName, const char* unavailable);

// Marks a module's entry: modules are built with their names hidden, so that this is all they
// export.
#define VELMORA_MODULE_EXPORT __attribute__((visibility("default")))
