// `hostapp ui` from the outside: the rollouts listed, driven by a script of user actions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostapp/testing/hostapp_fixture.h"

namespace hostapp {
namespace {

using testing::HostappTest;
using testing::Lines;
using testing::Outcome;

// The listing line of control id on the rollout of template tmpl, or empty.
std::string ControlLine(const std::string& out, int tmpl, int id) {
    // A "rollout " header line switches matching on when its template matches. Control lines start
    // with two spaces, the id and a space, so id 1528 never matches 15280.
    bool inRollout = false;
    for (const std::string& line : Lines(out)) {
        if (line.rfind("rollout ", 0) == 0) {
            inRollout = line.find(" template " + std::to_string(tmpl)) != std::string::npos;
            continue;
        }
        if (inRollout && line.rfind("  " + std::to_string(id) + " ", 0) == 0) return line;
    }
    return {};
}

// A missing control records a failure and returns false.
bool Greyed(const std::string& out, int tmpl, int id) {
    std::string line = ControlLine(out, tmpl, id);
    EXPECT_FALSE(line.empty()) << "no control " << tmpl << "." << id << " in\n" << out;
    return line.find(" greyed") != std::string::npos;
}

TEST_F(HostappTest, UiListsTheRolloutsOfThePattern) {
    Outcome run = Hostapp({"ui", "--pattern", "chevron"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("rollout \"Board Size\" map 3 template 108"), std::string::npos)
        << run.out;
    // Only Chevron's Board Size rollout is open; the default pattern's template 101 rollout must
    // not appear.
    EXPECT_EQ(run.out.find("template 101"), std::string::npos) << "only Chevron's Board Size";
    std::string length = ControlLine(run.out, 108, 1515);
    EXPECT_NE(length.find("SpinnerControl"), std::string::npos) << length;
    // The upper bound printed is the largest float, so the spinner has no practical maximum.
    EXPECT_NE(length.find("value 1000 range 0..3.40282e+38"), std::string::npos) << length;
    EXPECT_NE(length.find("param Length"), std::string::npos) << length;
    EXPECT_NE(ControlLine(run.out, 102, 1012).find("item 2 \"Chevron\""), std::string::npos);
}

TEST_F(HostappTest, UiActionsGreyAndEnableAsAUserSeesIt) {
    // Length_L is on by default: switching it off enables the "Min Length" row.
    Outcome before = Hostapp({"ui"});
    ASSERT_EQ(before.status, 0) << before.err;
    // With Length_L on, both controls of the Min Length row start greyed.
    EXPECT_TRUE(Greyed(before.out, 101, 1528));
    EXPECT_TRUE(Greyed(before.out, 101, 1529));
    // The second action types into Length_R, now enabled; its field 1528 then shows "800.0".
    Outcome after = Hostapp({"ui", "--do", "click Length_L", "--do", "type Length_R 800"});
    ASSERT_EQ(after.status, 0) << after.err;
    EXPECT_FALSE(Greyed(after.out, 101, 1528));
    EXPECT_FALSE(Greyed(after.out, 101, 1529));
    EXPECT_TRUE(Greyed(after.out, 101, 1534)) << "the grout lock stays on";
    EXPECT_NE(ControlLine(after.out, 101, 1528).find("text \"800.0\""), std::string::npos);
    EXPECT_NE(after.out.find("click Length_L: done"), std::string::npos);
}

TEST_F(HostappTest, UiPatternChoiceRebuildsAndTheLinkOpensThePage) {
    Outcome run = Hostapp({"ui", "--do", "choose FloorPattern Hexagon", "--do", "hover 112.1073",
                           "--do", "click 112.1073"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("template 111"), std::string::npos);
    EXPECT_EQ(run.out.find("template 101"), std::string::npos);
    // Clicking the link control 112.1073 goes through the shell, and the listing reports it as a
    // "shell: open" line.
    EXPECT_NE(run.out.find("shell: open https://"), std::string::npos) << run.out;
}

TEST_F(HostappTest, UiUpdateButtonRebuildsAManualFloor) {
    Outcome run = Hostapp({"ui", "--set", "LiveUpdate=0", "--set", "MaxRotation=100", "--set",
                           "MaxOverlap=50", "--do", "type Seed 99", "--do", "evaluate", "--do",
                           "click 107.1058", "--do", "evaluate", "--do", "evaluate"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> digests;
    for (const std::string& line : Lines(run.out)) {
        if (line.rfind("evaluated:", 0) == 0) digests.push_back(line);
    }
    ASSERT_EQ(digests.size(), 3u) << run.out;
    EXPECT_NE(digests[0], digests[1]) << "Update rebuilds the cached floor with seed 99";
    EXPECT_EQ(digests[1], digests[2]) << "and only once";
}

TEST_F(HostappTest, UiRefusesActionsItCannotDo) {
    Outcome unknown = Hostapp({"ui", "--do", "dance Length"});
    // 2 is the status for a usage failure.
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown action"), std::string::npos);
    Outcome missing = Hostapp({"ui", "--do", "click 999.1"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("no control 999.1"), std::string::npos);
    // A greyed field takes no typing: said, and the run goes on.
    Outcome greyed = Hostapp({"ui", "--do", "type Length_R 5"});
    EXPECT_EQ(greyed.status, 0);
    EXPECT_NE(greyed.out.find("type Length_R 5: ignored"), std::string::npos);
}

}  // namespace
}  // namespace hostapp
