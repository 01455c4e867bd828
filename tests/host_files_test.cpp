// Files the game opens are outside input: what stands under a data file's name
// may be a link, a FIFO, a device or a directory, and the disk may refuse the
// write. None of it may block the game, write through a link or lose the table.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "frontend/ranking.h"
#include "host/headless.h"
#include "host/host.h"
#include "tests/support/fixture.h"

namespace {

std::vector<uint8_t> bytes_of(const char* text) { return std::vector<uint8_t>(text, text + std::strlen(text)); }

bool is_plain_file(const char* name) {
    struct stat st;
    return ::lstat(name, &st) == 0 && S_ISREG(st.st_mode);
}

// What can stand under a name, made in the working directory.
enum class Kind { Fifo, Directory, LinkToFile, LinkToNowhere };

void make(Kind kind, const char* name) {
    switch (kind) {
    case Kind::Fifo: ASSERT_EQ(::mkfifo(name, 0644), 0); break;
    case Kind::Directory: ASSERT_EQ(::mkdir(name, 0755), 0); break;
    case Kind::LinkToFile:
        write_file("victim", bytes_of("precious"));
        ASSERT_EQ(::symlink("victim", name), 0);
        break;
    case Kind::LinkToNowhere: ASSERT_EQ(::symlink("nowhere", name), 0); break;
    }
}

class HostFilesTest : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override { headless_reset(); }
    ScratchDir dir;
};

// Each open returns at once (a FIFO without a writer or reader would block a
// plain open for ever); the test's time-out stands for "never blocks".
TEST_P(HostFilesTest, OnlyPlainFilesOpenAndNothingIsWrittenThroughALink) {
    make(GetParam(), "data.dat");
    EXPECT_EQ(host_file_open("data.dat", HOST_FILE_READ), nullptr);
    EXPECT_EQ(host_file_open("data.dat", HOST_FILE_WRITE_TRUNCATE), nullptr);
    if (GetParam() == Kind::LinkToFile) {
        EXPECT_EQ(read_file("victim"), bytes_of("precious"));
    }
    EXPECT_FALSE(file_exists("nowhere"));

    // Made new: what was left under the name is replaced by a fresh plain
    // file, except a directory, which stays and fails the open.
    HostFile made = host_file_open("data.dat", HOST_FILE_CREATE_NEW);
    if (GetParam() == Kind::Directory) {
        EXPECT_EQ(made, nullptr);
    } else {
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(host_file_write(made, "new", 3), 3u);
        EXPECT_TRUE(host_file_close(made));
        EXPECT_TRUE(is_plain_file("data.dat"));
        EXPECT_EQ(read_file("data.dat"), bytes_of("new"));
    }
    if (GetParam() == Kind::LinkToFile) {
        EXPECT_EQ(read_file("victim"), bytes_of("precious"));
    }
    EXPECT_FALSE(file_exists("nowhere"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostFilesTest,
                         ::testing::Values(Kind::Fifo, Kind::Directory, Kind::LinkToFile, Kind::LinkToNowhere));

TEST(HostFiles, DevicesAreRefusedAndNeverTruncated) {
    headless_reset();
    EXPECT_EQ(host_file_open("/dev/zero", HOST_FILE_READ), nullptr);
    EXPECT_EQ(host_file_open("/dev/null", HOST_FILE_WRITE_TRUNCATE), nullptr);
}

// ---- The score table's save ----

class ScoreSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        ranking_init();
        g_ranking[0].entry.score = 123456;
    }
    // Runs the save and returns what it said on standard error.
    static std::string save() {
        ::testing::internal::CaptureStderr();
        ranking_save();
        return ::testing::internal::GetCapturedStderr();
    }
    static std::vector<uint8_t> old_table() { return std::vector<uint8_t>(528, 0x11); }
    ScratchDir dir;
};

// A leftover under the temporary name was followed (a link: its target overwritten) or
// blocked the shut-down for ever (a FIFO). Now it is replaced and the save goes on.
TEST_F(ScoreSaveTest, LeftoverTemporaryFileIsNeverFollowedNorWaitedOn) {
    for (Kind kind : {Kind::LinkToFile, Kind::Fifo, Kind::LinkToNowhere}) {
        SCOPED_TRACE(static_cast<int>(kind));
        ::unlink("score.dat");
        make(kind, score_temp_name().c_str());
        EXPECT_EQ(save(), "");
        EXPECT_TRUE(is_plain_file("score.dat"));
        EXPECT_EQ(read_file("score.dat").size(), 528u);
        EXPECT_FALSE(file_exists(score_temp_name()));
        if (kind == Kind::LinkToFile) {
            EXPECT_EQ(read_file("victim"), bytes_of("precious"));
        }
        EXPECT_FALSE(file_exists("nowhere"));
    }
}

TEST_F(ScoreSaveTest, ATableThatIsAFifoIsNotWaitedOnAtLoad) {
    make(Kind::Fifo, "score.dat");
    ranking_init();
    EXPECT_EQ(g_ranking[0].entry.score, 5000);
}

// Each way the save can fail: the old table, or what stands in its place,
// is left as it was, nothing is left beside it, and standard error says so.
TEST_F(ScoreSaveTest, FailedSaveSaysSoAndLosesNothing) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"table is a directory", [] { make(Kind::Directory, "score.dat"); }, [] { ::rmdir("score.dat"); }},
        {"table is a link",
         [] {
             write_file("victim", old_table());
             ASSERT_EQ(::symlink("victim", "score.dat"), 0);
         },
         [] {}},
        {"file-size limit",
         [] {
             write_file("score.dat", old_table());
             rlimit small{100, RLIM_INFINITY};
             ::setrlimit(RLIMIT_FSIZE, &small);
         },
         [] {
             rlimit none{RLIM_INFINITY, RLIM_INFINITY};
             ::setrlimit(RLIMIT_FSIZE, &none);
         }},
        {"temporary name taken by a directory",
         [] {
             write_file("score.dat", old_table());
             make(Kind::Directory, score_temp_name().c_str());
         },
         [] { ::rmdir(score_temp_name().c_str()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir each;
        c.arrange();
        const std::string said = save();
        c.undo();
        EXPECT_NE(said.find("score table could not be saved"), std::string::npos);
        struct stat st;
        if (::lstat("score.dat", &st) == 0 && S_ISLNK(st.st_mode)) {
            EXPECT_EQ(read_file("victim"), old_table());
        } else if (file_exists("score.dat") && is_plain_file("score.dat")) {
            EXPECT_EQ(read_file("score.dat"), old_table());
        }
        EXPECT_FALSE(is_plain_file(score_temp_name().c_str()));
    }
}

// A table that was there but could not be read was saved over with the
// defaults shown in its place, and a write-protected one was replaced (and left
// writable). Those stay exactly as they were; a table that was read is saved
// and keeps its permissions.
TEST_F(ScoreSaveTest, OnlyATableThatWasReadAndMayBeWrittenIsSavedOver) {
    const bool root = ::geteuid() == 0;   // root reads any mode
    struct Case {
        const char* name;
        mode_t mode;
        bool no_descriptors;   // every open fails with EMFILE while the table loads
        bool saved;
    } const cases[] = {
        {"too many open files at start-up", 0644, true, false},
        {"write-protected", 0444, false, false},
        {"read-only for its owner", 0400, false, false},
        {"no permissions at all", 0000, false, false},
        {"write-only", 0200, false, root},
        {"private", 0600, false, true},
        {"plain", 0644, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir each;
        write_file("score.dat", old_table());
        ASSERT_EQ(::chmod("score.dat", c.mode), 0);
        struct stat before;
        ASSERT_EQ(::stat("score.dat", &before), 0);
        rlimit files{};
        ::getrlimit(RLIMIT_NOFILE, &files);
        if (c.no_descriptors) {
            const rlimit none{0, files.rlim_max};
            ::setrlimit(RLIMIT_NOFILE, &none);
        }
        ranking_init();
        ::setrlimit(RLIMIT_NOFILE, &files);
        g_ranking[0].entry.score = 123456;
        const std::string said = save();
        struct stat after;
        ASSERT_EQ(::stat("score.dat", &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_FALSE(file_exists(score_temp_name()));
        ::chmod("score.dat", 0644);
        if (c.saved) {
            EXPECT_EQ(said, "");
            EXPECT_NE(after.st_ino, before.st_ino);
            EXPECT_EQ(read_file("score.dat").size(), 528u);
        } else {
            EXPECT_NE(said.find("score table could not be saved"), std::string::npos) << said;
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(read_file("score.dat"), old_table());
        }
    }
}

// A save killed between making its file and the rename left that file for
// good. The next save removes the files of games that have ended, and no other.
TEST_F(ScoreSaveTest, LeftoversOfEndedGamesAreRemoved) {
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string gone = "score.dat." + std::to_string(ended) + ".new";
    const std::string running = "score.dat." + std::to_string(::getppid()) + ".new";
    const std::string others[] = {running,
                                  "score.dat.new",
                                  "score.dat.0" + std::to_string(ended) + ".new",
                                  "score.dat." + std::to_string(ended) + ".new.old",
                                  "score.dat.x" + std::to_string(ended) + ".new",
                                  "config.dat." + std::to_string(ended) + ".new"};
    write_file(gone, old_table());
    for (const std::string& name : others) write_file(name, old_table());
    ASSERT_EQ(::mkdir("sub", 0755), 0);
    write_file("sub/" + gone, old_table());
    EXPECT_EQ(save(), "");
    EXPECT_FALSE(file_exists(gone));
    for (const std::string& name : others) EXPECT_EQ(read_file(name), old_table()) << name;
    EXPECT_TRUE(file_exists("sub/" + gone));
    EXPECT_EQ(read_file("score.dat").size(), 528u);
}

// Two games saving in one directory at once: each took the other's file from
// under it, so one save failed or put the other's half-written table in place.
TEST_F(ScoreSaveTest, TwoGamesSavingAtOnceBothSucceed) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        g_ranking[0].entry.score = 654321;
        bool quiet = true;
        for (int i = 0; i < 300 && quiet; ++i) quiet = save().empty();
        ::_exit(quiet ? 0 : 1);
    }
    std::string said;
    for (int i = 0; i < 300 && said.empty(); ++i) said = save();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(said, "");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other game's save failed";
    const std::vector<uint8_t> table = read_file("score.dat");
    ASSERT_EQ(table.size(), 528u);
    int32_t top = 0;
    std::memcpy(&top, &table[4], 4);
    EXPECT_TRUE(top == 123456 || top == 654321) << top;
}

TEST_F(ScoreSaveTest, ReadOnlyDirectoryKeepsTheTable) {
    write_file("score.dat", old_table());
    ASSERT_EQ(::chmod(".", 0555), 0);
    const bool writable = ::access(".", W_OK) == 0;   // so it is for root
    const std::string said = writable ? "" : save();
    ::chmod(".", 0755);
    if (writable) GTEST_SKIP() << "this user may write any directory";
    EXPECT_NE(said.find("score table could not be saved"), std::string::npos);
    EXPECT_EQ(read_file("score.dat"), old_table());
}

// ---- orvel-headless's key script ----

TEST(KeyScript, FrameNumbersAreDecimalDigitsOnly) {
    struct Case {
        std::string text;
        bool taken;
    };
    const Case cases[] = {
        {"10 down z\n", true},
        {"  4294967295 up enter   # the last frame\n", true},
        {"# only a comment\n\n", true},
        {"+10 down z\n", false},
        {"-1 down z\n", false},
        {std::string("1\0"
                     "0 down z\n",
                     10),
         false},
        {"0x10 down z\n", false},
        {"4294967296 down z\n", false},
        {"00000000001 down z\n", true},
        {"10 down\n", false},
        {"10 down z extra\n", false},
        {"10 press z\n", false},
        {"10 down f1\n", false},
        {std::string("10 down z\0", 10), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        headless_reset();
        std::string error;
        EXPECT_EQ(headless_load_key_script(c.text, &error), c.taken);
        EXPECT_EQ(error.empty(), c.taken);
    }
}

}   // namespace
