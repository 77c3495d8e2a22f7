/*
 * Checks which steps the program takes for each message that announces an ending: a session that
 * ends, one that is cancelled, or a close sent to the hidden window. StepsFor decides from the
 * message and two flags, whether an installer asked for the close and whether a query came before,
 * and returns four independent steps.
 */
#include "core/session_end.h"

#include <gtest/gtest.h>

namespace dorvane::core {
namespace {

TEST(StepsFor, EachEndingMessageSavesOnceAndEndsTheProgramOnlyWhenAsked) {
  using M = EndingMessage;
  struct Case {
    const char* what;
    M message;
    bool closeApp, queried;
    bool closeQuery, tell, end, closeForm;
  };
  // The close query runs at the query, or at the end when none came before, so one ending does not
  // save twice. Only an end asked for by an installer also ends the program; a cancelled one just
  // passes the news on.
  const Case cases[] = {
      {"log-off or shutdown asks", M::QueryEndSession, false, false, true, false, false, false},
      {"an installer asks", M::QueryEndSession, true, false, true, false, false, false},
      {"it ends after the query", M::EndSession, false, true, false, true, false, false},
      // A forced shutdown sends no query: the query's save is made here.
      {"it ends without a query", M::EndSession, false, false, true, true, false, false},
      // The Restart Manager waits for the program to go, as after a close.
      {"an installer closes it after the query", M::EndSession, true, true, false, true, true, false},
      {"an installer closes it without a query", M::EndSession, true, false, true, true, true, false},
      {"cancelled", M::EndSessionCancelled, false, true, false, true, false, false},
      {"an installer's request cancelled", M::EndSessionCancelled, true, true, false, true, false, false},
      {"WM_CLOSE at the hidden window", M::CloseApplicationWindow, false, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const EndingSteps steps = StepsFor(c.message, c.closeApp, c.queried);
    EXPECT_EQ(steps.closeQueryAsSessionEnds, c.closeQuery);
    EXPECT_EQ(steps.tellSessionEnd, c.tell);
    EXPECT_EQ(steps.endProgram, c.end);
    EXPECT_EQ(steps.closeMainForm, c.closeForm);
  }
}

}  // namespace
}  // namespace dorvane::core
