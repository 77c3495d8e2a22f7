#pragma once
// The system header that most of the product's Win32 files start with, parsed once
// for the framework, the components and the program rather than in each file
// (framework/CMakeLists.txt). Only it: with the standard library's string headers
// precompiled too, GCC forgets that mingw's <wchar.h> is a system header and its
// flow warnings fire inside its inline copies, on no code of ours.

#include <windows.h>
