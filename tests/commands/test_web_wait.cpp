// A web request made by a command waits through the command's context: the
// window stays alive while the service is slow, and a confirmed "中断" or
// the program closing abandons the transfer with nothing stored.

#include <gtest/gtest.h>

#include <chrono>

#include "commands/web_wait.h"
#include "services/cached_lookup.h"
#include "store/velmora_db.h"
#include "support/program_folder_fixture.h"
#include "support/scripted_context.h"
#include "support/service_double.h"
#include "support/service_fixtures.h"

namespace velmora::commands {
namespace {

using testsupport::ScriptedContext;
using testsupport::ServiceDouble;

class WebWait : public testsupport::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    double_ = std::make_unique<ServiceDouble>(testsupport::FixturesFolder());
    double_->failAll(testsupport::Failure::Timeout);  // every request stalls
  }
  std::unique_ptr<ServiceDouble> double_;
};

TEST_F(WebWait, StopOrClosingAbandonsTheStalledRequestAndStoresNothing) {
  struct Case {
    const char* name;
    int pressStopAtPoll;
    int closeFromPoll;
    grid::MessageAnswer answer;
    int minPolls;  // polls before the transfer ends
  } cases[] = {
      {"Stop confirmed at the 3rd poll", 3, 0, grid::MessageAnswer::Yes, 3},
      {"Closing from the 2nd poll, without asking", 0, 2, grid::MessageAnswer::Yes, 2},
  };
  for (const Case& c : cases) {
    const Folders f = folders();
    store::VelmoraDb db(f, "alice");
    ASSERT_TRUE(db.start().ok) << c.name;
    auto http = services::MakeCurlHttpClient();
    services::CachedLookup lookup(db, *http, f, double_->hosts(), "appid");
    ScriptedContext ctx;
    if (c.pressStopAtPoll > 0) ctx.pressStopAtPoll = {c.pressStopAtPoll};
    ctx.closeFromPoll = c.closeFromPoll;
    ctx.answers = {c.answer};

    const auto started = std::chrono::steady_clock::now();
    const services::LookupResult result =
        lookup.run(services::lookup_services::GsiElevation(), {"35.1", "139.1"}, WaitWhileRunning(ctx));
    const auto waited = std::chrono::steady_clock::now() - started;

    EXPECT_EQ(result.source, services::LookupSource::Cancelled) << c.name;
    EXPECT_EQ(ctx.polls, c.minPolls) << c.name;
    EXPECT_LT(waited, std::chrono::seconds(2)) << c.name;  // the double stalls for 10 s
    EXPECT_EQ(db.countHistory("").value, 0) << c.name;
    EXPECT_EQ(ctx.messages.size(), c.pressStopAtPoll > 0 ? 1u : 0u) << c.name;
  }
}

TEST_F(WebWait, CancelInTheQuestionKeepsWaiting) {
  double_->setStall(std::chrono::milliseconds(400));
  const Folders f = folders();
  store::VelmoraDb db(f, "alice");
  ASSERT_TRUE(db.start().ok);
  auto http = services::MakeCurlHttpClient();
  services::CachedLookup lookup(db, *http, f, double_->hosts(), "appid");
  ScriptedContext ctx;
  ctx.pressStopAtPoll = {2};
  ctx.answers = {grid::MessageAnswer::Cancel};
  const services::LookupResult result =
      lookup.run(services::lookup_services::GsiElevation(), {"35.1", "139.1"}, WaitWhileRunning(ctx));
  // The stall ends with the double's failure answer; the wait went on after Cancel.
  EXPECT_NE(result.source, services::LookupSource::Cancelled);
  EXPECT_GT(ctx.polls, 3);
  EXPECT_EQ(ctx.messages.size(), 1u);
}

}  // namespace
}  // namespace velmora::commands
