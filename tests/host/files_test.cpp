// Which names a new file may take by a rename: a plain file or a link gives way, a device, a
// pipe or a directory never does.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "host/files.h"
#include "tests/support/test_support.h"

namespace ts = testing_support;

namespace {

TEST(Files, RenameNeverSwapsASpecialFileForAPlainOne) {
    ts::scratch_dir dir;
    ts::write_text("plain", "old");
    ts::write_text("target", "kept");
    ASSERT_EQ(::symlink("target", "link"), 0);
    ASSERT_EQ(::mkfifo("pipe", 0644), 0);
    ASSERT_EQ(::mkdir("folder", 0755), 0);
    const struct {
        const char* name;
        bool replaceable;
    } cases[] = {{"missing", true}, {"plain", true},   {"link", true},
                 {"pipe", false},   {"folder", false}, {"/dev/null", false}};
    for (const auto& c : cases)
        EXPECT_EQ(host::may_replace(c.name), c.replaceable) << c.name;

    for (const char* name : {"plain", "link"}) {
        ts::write_text("new", "new");
        EXPECT_TRUE(host::rename_file("new", name)) << name;
        EXPECT_EQ(ts::read_text(name), "new");
    }
    EXPECT_EQ(ts::read_text("target"), "kept"); // the link was replaced, not what it named

    ts::write_text("new", "new");
    errno = 0;
    EXPECT_FALSE(host::rename_file("new", "pipe"));
    EXPECT_EQ(errno, EEXIST);
    struct stat st;
    ASSERT_EQ(::lstat("pipe", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_FALSE(host::rename_file("new", "folder"));
    EXPECT_EQ(errno, EISDIR); // the rename's own reason
    EXPECT_EQ(ts::read_text("new"), "new");
}

} // namespace
