#pragma once
// What the program does for each message by which Windows ends the session, an
// installer closes the program, or something closes its hidden window. Windows
// gives a program without a visible window about five seconds in all, and the
// shell may itself be ending: nothing here calls the shell (the tray icon stays
// until the process ends), and only the settings' save takes time.

namespace dorvane::core {

enum class EndingMessage {
  // WM_QUERYENDSESSION: a log-off, a shutdown, or an installer's Restart Manager
  // (ENDSESSION_CLOSEAPP) asks whether the program may end.
  QueryEndSession,
  // WM_ENDSESSION with wParam TRUE: it ends. A forced shutdown (EWX_FORCE) sends it
  // without a query before it.
  EndSession,
  // WM_ENDSESSION with wParam FALSE: the ending was cancelled after all.
  EndSessionCancelled,
  // WM_CLOSE reaching the application's hidden window (a program that closes
  // every top-level window of a process, Task Manager's "End task").
  CloseApplicationWindow,
};

struct EndingSteps {
  // Ask the main form's close query as at the end of a session: it saves, and an
  // error is held back rather than shown. At the query, its answer is Windows'.
  bool closeQueryAsSessionEnds = false;
  // Tell the form the session ended (or goes on): a save that did not go through
  // is tried once more, or a held error is reported (core::EndOfSessionSave).
  bool tellSessionEnd = false;
  // End the message loop as a close does: the process leaves with code 0, and the
  // icon goes as the window is destroyed.
  bool endProgram = false;
  // The main form's ordinary close, which saves (its error shown) and ends the program.
  bool closeMainForm = false;
};

// `closeApp`: the message carries ENDSESSION_CLOSEAPP (an installer or an update
// needs the program closed; the session goes on). `queried`: a query accepted
// before this message, in this ending.
EndingSteps StepsFor(EndingMessage message, bool closeApp, bool queried);

}  // namespace dorvane::core
