#include "core/session_end.h"

namespace dorvane::core {

EndingSteps StepsFor(EndingMessage message, bool closeApp, bool queried) {
  EndingSteps steps;
  switch (message) {
    case EndingMessage::QueryEndSession: steps.closeQueryAsSessionEnds = true; break;
    case EndingMessage::EndSession:
      // Without a query (a forced shutdown) the save the query would have made is
      // made now, or a kill loses every choice of the run.
      steps.closeQueryAsSessionEnds = !queried;
      steps.tellSessionEnd = true;
      // The Restart Manager waits for the program to leave; at a log-off Windows
      // ends the process itself once this message is answered.
      steps.endProgram = closeApp;
      break;
    case EndingMessage::EndSessionCancelled: steps.tellSessionEnd = true; break;
    case EndingMessage::CloseApplicationWindow: steps.closeMainForm = true; break;
  }
  return steps;
}

}  // namespace dorvane::core
