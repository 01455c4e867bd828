// The SDL host shows its message boxes in a process of their own. A box shown
// in the game's own process kept it waiting for the player: SIGTERM and SIGINT
// did nothing until the box was closed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>

#include "host/message_box.h"

namespace {

int g_report = -1;    // the box tells the test which processes it runs
int g_release = -1;   // the test tells the box to close

// A box that starts a helper of its own, as a dialog program would, and stays
// until it is released.
void show_until_released(const char*, const char*) {
    const pid_t helper = ::fork();
    if (helper == 0) {
        for (;;) ::pause();
    }
    const pid_t pids[2] = {::getpid(), helper};
    if (::write(g_report, pids, sizeof pids) != sizeof pids) ::_exit(1);
    char c;
    while (::read(g_release, &c, 1) < 0) {}
}

// Whether a process of the test's has ended; the test is made the reaper of the
// helpers whose box process is gone, so it can tell and nothing is left behind.
bool has_ended(pid_t pid) {
    for (int i = 0; i < 1000; ++i) {
        const pid_t reaped = ::waitpid(pid, nullptr, WNOHANG);
        if (reaped == pid || (reaped < 0 && ::kill(pid, 0) != 0)) return true;
        ::usleep(1000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return false;
}

TEST(MessageBoxProcess, EndsWhenClosedOrAtOnceOnSigtermAndSigint) {
    const struct {
        const char* how;
        int sent;       // 0: none
        bool ignored;   // the game ignores the signal (SIGINT in a background job)
        int result;
    } cases[] = {
        {"closed by the player", 0, false, 0},
        {"SIGTERM while shown", SIGTERM, false, SIGTERM},
        {"SIGINT while shown", SIGINT, false, SIGINT},
        {"SIGINT that the game ignores", SIGINT, true, 0},
    };
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        int report[2], release[2];
        ASSERT_EQ(::pipe(report), 0);
        ASSERT_EQ(::pipe(release), 0);
        g_report = report[1];
        g_release = release[0];
        struct sigaction before = {};
        if (c.sent) {
            struct sigaction game = {};
            game.sa_handler = c.ignored ? SIG_IGN : SIG_DFL;
            ::sigaction(c.sent, &game, &before);
        }
        pid_t pids[2] = {0, 0};
        std::thread player([&] {
            if (::read(report[0], pids, sizeof pids) != sizeof pids) return;
            if (c.sent) ::kill(::getpid(), c.sent);
            // Released after the signal: a box the signal ended is gone by then.
            if (::write(release[1], "x", 1) != 1) return;
        });
        const int result = host_run_box_process(show_until_released, "sound error", "error");
        player.join();
        EXPECT_EQ(result, c.result);
        ASSERT_GT(pids[0], 0);
        EXPECT_TRUE(has_ended(pids[0]));
        EXPECT_TRUE(has_ended(pids[1])) << "the box's helper outlived it";
        if (c.sent) {
            struct sigaction after = {};
            ::sigaction(c.sent, &before, &after);
            EXPECT_EQ(after.sa_handler, c.ignored ? SIG_IGN : SIG_DFL) << "the game's own handling is back";
        }
        for (int fd : {report[0], report[1], release[0], release[1]}) ::close(fd);
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

TEST(MessageBoxKeys, ReturnAndEscCloseAsTheButtonDoes) {
    const struct {
        const char* key;
        unsigned long keysym;
        bool closes;
    } cases[] = {
        {"Return", 0xFF0D, true}, {"keypad Enter", 0xFF8D, true}, {"Esc", 0xFF1B, true}, {"Space", 0x20, false},
        {"Z", 0x7A, false},       {"Tab", 0xFF09, false},
    };
    for (const auto& c : cases) EXPECT_EQ(host_box_key_closes(c.keysym), c.closes) << c.key;
}

}   // namespace
