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

namespace {

// One walk over a reader: bytes taken one at a time, in runs and in place, seeks back, forward
// and past the end, each step's result and position written down.
std::string walk(host::in_file& in) {
    std::string log;
    auto note = [&](const std::string& what) {
        log += what + "@" + std::to_string(in.tell()) + " ";
    };
    note("size" + std::to_string(in.size().value_or(0)));
    note("get" + std::to_string(in.get()));
    std::vector<unsigned char> run(70000);
    note("read" + std::to_string(in.read(run.data(), run.size())) + "/" +
         std::to_string(run[69999]));
    auto ahead = in.buffered();
    note("ahead" + std::to_string(ahead.empty() ? -1 : ahead[0]));
    in.skip(std::min<size_t>(ahead.size(), 3));
    note("get" + std::to_string(in.get()));
    for (uint64_t to : {5u, 99999u, 100000u, 250000u, 7u}) {
        note("seek" + std::to_string(in.seek(to)));
        note("get" + std::to_string(in.get()));
    }
    note("read" + std::to_string(in.read(run.data(), run.size())));
    return log;
}

// An output meets an input under any spelling of the same file, or under the same name when
// neither exists yet; and an output written under its passing name meets that name too.
TEST(Files, AnOutputMeetsAnInputByNameOrByFile) {
    ts::scratch_dir dir;
    ts::write_text("in.o", "module");
    ts::write_text("out.img.$$$", "left over");
    ASSERT_EQ(::symlink("in.o", "alias.o"), 0);
    const struct {
        const char* output;
        bool one_of;       // names_one_of(output, inputs)
        bool with_passing; // output_names_one_of(output, inputs)
    } cases[] = {
        {"in.o", true, true},     {"./in.o", true, true},      {"alias.o", true, true},
        {"missing", true, true},  {"./missing", false, false}, {"other", false, false},
        {"out.img", false, true}, {"in", false, false},
    };
    const std::vector<std::string> inputs{"in.o", "missing", "out.img.$$$"};
    for (const auto& c : cases) {
        EXPECT_EQ(host::names_one_of(c.output, inputs), c.one_of) << c.output;
        EXPECT_EQ(host::output_names_one_of(c.output, inputs), c.with_passing) << c.output;
    }
}

TEST(Files, BytesInMemoryReadAsTheSameFileOnDisk) {
    ts::scratch_dir dir;
    ts::bytes content(100000);
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<uint8_t>(i * 7 + i / 256);
    ts::write_file("file", content);
    host::in_file on_disk;
    ASSERT_TRUE(on_disk.open("file"));
    host::in_file in_memory;
    in_memory.open_bytes({content.begin(), content.end()});
    EXPECT_TRUE(in_memory.is_open());
    EXPECT_EQ(walk(in_memory), walk(on_disk));

    host::in_file moved = std::move(in_memory);
    EXPECT_TRUE(moved.is_open());
    EXPECT_FALSE(in_memory.is_open());
    EXPECT_TRUE(moved.seek(99999));
    EXPECT_EQ(moved.get(), content[99999]);
    moved.close();
    EXPECT_FALSE(moved.is_open());
}

} // namespace
