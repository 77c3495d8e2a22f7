/*
 * Starts the program by registering its classes, then creating two forms before the application
 * runs.
 */
#include <windows.h>

#include "app/UDmMain.h"
#include "app/UFrmMain.h"
#include "framework/application.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace dorvane;
  // What RunProgram returns becomes the process's exit code.
  return fw::RunProgram([] {
    app::RegisterProgramClasses();
    fw::Application->Initialize();
    fw::Application->SetMainFormOnTaskBar(true);
    fw::Application->CreateForm(app::DmMain);
    fw::Application->CreateForm(app::FrmMain);
    fw::Application->Run();
  });
}
