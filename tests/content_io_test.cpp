// The tools read their inputs as the game reads its own files: whatever stands
// under an input's name, the read neither blocks nor grows without bound, and
// a refusal names the file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/fixture.h"
#include "tools/content_io.h"

namespace {

constexpr size_t kLimit = size_t(1) << 20;

// What can stand under an input's name, made in the working directory; a
// device is taken where it is.
enum class Kind { PlainFile, Fifo, Device, SparseOverLimit, Directory, LinkToFile, Missing };

void make(Kind kind, const std::string& name) {
    switch (kind) {
    case Kind::PlainFile: write_file(name, {'s', 't', 'a', 'g', 'e'}); break;
    case Kind::Fifo: ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0); break;
    case Kind::Device: break;
    case Kind::SparseOverLimit: {
        // Eight gigabytes of nothing: a read of it all would take as much memory.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t(8) << 30), 0);
        ::close(fd);
        break;
    }
    case Kind::Directory: ASSERT_EQ(::mkdir(name.c_str(), 0755), 0); break;
    case Kind::LinkToFile:
        write_file("target", {'x'});
        ASSERT_EQ(::symlink("target", name.c_str()), 0);
        break;
    case Kind::Missing: break;
    }
}

}   // namespace

TEST(ToolInput, OnlyAPlainFileWithinTheLimitIsRead) {
    const struct {
        Kind kind;
        bool read;
        const char* says;   // in the refusal, after the file's name
    } cases[] = {
        {Kind::PlainFile, true, ""},
        {Kind::Fifo, false, "a FIFO"},
        {Kind::Device, false, "a character device"},
        {Kind::SparseOverLimit, false, "8589934592 bytes"},
        {Kind::Directory, false, "a directory"},
        {Kind::LinkToFile, false, "symbolic link"},
        {Kind::Missing, false, "No such file"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        const std::string name = c.kind == Kind::Device ? "/dev/zero" : dir.path() + "/char0_stage01.tmx";
        make(c.kind, name);
        Bytes out{1, 2, 3};
        std::string why;
        const bool read = load_file(name, &out, &why, kLimit);
        EXPECT_EQ(read, c.read) << c.says;
        if (c.read) {
            EXPECT_EQ(out, (Bytes{'s', 't', 'a', 'g', 'e'}));
            continue;
        }
        EXPECT_TRUE(out.empty()) << c.says;
        EXPECT_EQ(why.rfind(name + ": ", 0), 0u) << why;
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
    }
}

TEST(ToolInput, TheLimitItselfIsRead) {
    ScratchDir dir;
    write_file("edge", Bytes(kLimit, 7));
    write_file("over", Bytes(kLimit + 1, 7));
    Bytes out;
    std::string why;
    EXPECT_TRUE(load_file("edge", &out, &why, kLimit)) << why;
    EXPECT_EQ(out.size(), kLimit);
    EXPECT_FALSE(load_file("over", &out, &why, kLimit));
    EXPECT_EQ(why, "over: 1048577 bytes, more than the 1048576 bytes such a file may hold");
    std::string text;
    EXPECT_TRUE(load_text_file("edge", &text, nullptr, kLimit));
    EXPECT_EQ(text.size(), kLimit);
}
