// The windowed input source against qpdf's own file source: the same reads,
// positions and line ends for random walks over files whose lines cross the
// window's edges, and a file that shrinks under it ends its reads early.
#include "general/file_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <qpdf/FileInputSource.hh>
#include <random>

#include "support/tool_runner.h"

using namespace tint;

namespace {

std::shared_ptr<FileSource> windowed(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    return std::make_shared<FileSource>(path.string(), fd, qpdf_offset_t(fs::file_size(path)));
}

}  // namespace

TEST(FileSource, ReadsAsQpdfsOwnSourceReads) {
    TempDir dir;
    std::mt19937 random(7);
    std::string text;
    // Line ends of every kind, long lines across the 64 KiB window, a lone \r at the end.
    for (int i = 0; i < 30000; ++i) {
        text += std::string(random() % (i % 500 == 0 ? 70000 : 40), 'a' + char(i % 26));
        text += std::vector<std::string>{"\n", "\r\n", "\r", "\n\n\r"}[random() % 4];
    }
    text += "end\r";
    writeFile(dir / "file.txt", text);
    auto mine = windowed(dir / "file.txt");
    FileInputSource theirs((dir / "file.txt").c_str());
    const auto size = qpdf_offset_t(text.size());
    std::vector<char> a(200000), b(200000);
    for (int step = 0; step < 20000; ++step) {
        SCOPED_TRACE(step);
        switch (random() % 5) {
            case 0: {
                qpdf_offset_t to = qpdf_offset_t(random() % uint32_t(size + 10));
                int whence = random() % 2 ? SEEK_SET : SEEK_END;
                if (whence == SEEK_END) to = -qpdf_offset_t(random() % 300);
                mine->seek(to, whence);
                theirs.seek(to, whence);
                break;
            }
            case 1: {
                size_t length = random() % 3 == 0 ? random() % 150000 : random() % 200;
                ASSERT_EQ(mine->read(a.data(), length), theirs.read(b.data(), length));
                ASSERT_EQ(std::string(a.data(), length), std::string(b.data(), length));
                ASSERT_EQ(mine->getLastOffset(), theirs.getLastOffset());
                break;
            }
            case 2:
                // qpdf unreads only the byte it just read.
                if (mine->tell() > 0 && mine->tell() <= size) {
                    char last = text[size_t(mine->tell() - 1)];
                    mine->unreadCh(last);
                    theirs.unreadCh(last);
                }
                break;
            case 3:
                ASSERT_EQ(mine->findAndSkipNextEOL(), theirs.findAndSkipNextEOL());
                break;
            default:
                mine->rewind();
                theirs.rewind();
        }
        ASSERT_EQ(mine->tell(), theirs.tell());
    }
}

TEST(FileSource, AFileThatShrinksEndsReadsEarly) {
    TempDir dir;
    writeFile(dir / "file.txt", std::string(300000, 'x'));
    auto source = windowed(dir / "file.txt");
    fs::resize_file(dir / "file.txt", 1000);
    std::vector<char> buffer(5000);
    source->seek(900, SEEK_SET);
    EXPECT_EQ(source->read(buffer.data(), buffer.size()), 100u);
    source->seek(200000, SEEK_SET);
    EXPECT_EQ(source->read(buffer.data(), 10), 0u);
}
