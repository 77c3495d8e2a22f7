// Loads the DLL named last on its command line by name and exits 0 when it was
// found. Plain, it searches as any program does: the executable's own folder
// first. With --in-program it loads from inside the start-up of a program made
// with the framework, where Dorvane's own code runs.

#include <windows.h>

#include <cwchar>

#include "framework/application.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const wchar_t* name = argv[argc - 1];
  if (argc > 2 && std::wcscmp(argv[1], L"--in-program") == 0) {
    bool loaded = false;
    const int code = dorvane::fw::RunProgram([&] { loaded = LoadLibraryW(name) != nullptr; });
    return code != 0 ? 3 : loaded ? 0 : 1;
  }
  return LoadLibraryW(name) != nullptr ? 0 : 1;
}
