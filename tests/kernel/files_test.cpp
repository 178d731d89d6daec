// File handles, file operations by name, and the error codes callers tell apart.
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <sys/wait.h>

#include <ctime>
#include <filesystem>
#include <memory>

#include "kr/clock.h"
#include "kr/files.h"
#include "kr/folders.h"
#include "scratch.h"

using Files = Scratch;

namespace {

// On failure this gives INVALID_HANDLE_VALUE and leaves the reason in GetLastError, which callers
// must read before they make another call that may set it.
HANDLE open_file(const std::string& name, DWORD access, DWORD share, DWORD creation) {
    return CreateFile(name.c_str(), access, share, nullptr, creation, FILE_ATTRIBUTE_NORMAL, HANDLE());
}

}  // namespace

TEST_F(Files, CreationModesOnExistingAndMissingFiles) {
    struct Case {
        DWORD creation;
        bool exists;
        bool opens;
        DWORD error;
        const char* content_after;  // nullptr: no file
    } cases[] = {
        {CREATE_NEW, false, true, NO_ERROR, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, true, NO_ERROR, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {OPEN_EXISTING, true, true, NO_ERROR, "old"},
        {OPEN_ALWAYS, false, true, NO_ERROR, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {TRUNCATE_EXISTING, true, true, NO_ERROR, ""},
    };
    // Each row starts without the file or with one holding "old", so no row depends on the one
    // before it.
    for (const Case& c : cases) {
        std::string path = at("f.bin");
        unlink(path.c_str());
        if (c.exists) put(path, "old");
        // The file is put there as f.bin but opened as F.BIN, so the rows where it exists also
        // check that names match without regard to case.
        HANDLE h = open_file("F.BIN", GENERIC_READ | GENERIC_WRITE, 0, c.creation);
        // Read at once, since CloseHandle and the checks below could change it. It matters on
        // success as well: CREATE_ALWAYS and OPEN_ALWAYS open an existing file and still report
        // ERROR_ALREADY_EXISTS.
        DWORD err = GetLastError();
        SCOPED_TRACE(testing::Message() << "creation " << c.creation << " exists " << c.exists);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        EXPECT_EQ(err, c.error);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        // A new file may be stored as F.BIN while an existing one keeps the name f.bin. The disk
        // tells the two apart, so both are looked for.
        EXPECT_EQ(exists(at("F.BIN")) || exists(path), c.content_after != nullptr);
        if (c.content_after) {
            EXPECT_EQ(get(exists(path) ? path : at("F.BIN")), c.content_after);
        }
        unlink(at("F.BIN").c_str());
    }
}

// The order in which reasons are tested shows in the table: CREATE_NEW on the read-only file says
// that it exists, not that access is denied. CREATE_ALWAYS is denied even with read access,
// because it would empty the file.
TEST_F(Files, FailedOpensTellWhy) {
    put(at("ro.txt"), "keep");
    ASSERT_TRUE(SetFileAttributes("ro.txt", FILE_ATTRIBUTE_READONLY));
    std::filesystem::create_directory(at("folder"));
    struct Case {
        const char* name;
        DWORD access;
        DWORD creation;
        DWORD error;
    } cases[] = {
        {"missing.txt", GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {"nofolder\\x.txt", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {"nofolder\\x.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {"folder", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"ro.txt", GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"ro.txt", GENERIC_READ, CREATE_ALWAYS, ERROR_ACCESS_DENIED},
        {"ro.txt", GENERIC_READ | GENERIC_WRITE, CREATE_NEW, ERROR_FILE_EXISTS},
        {"bad|name.txt", GENERIC_READ, OPEN_EXISTING, ERROR_INVALID_NAME},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(open_file(c.name, c.access, FILE_SHARE_READ, c.creation), INVALID_HANDLE_VALUE) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    // None of the refused opens, CREATE_ALWAYS among them, may have emptied the file.
    EXPECT_EQ(get(at("ro.txt")), "keep");
    HANDLE h = open_file("ro.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);  // reading is fine
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);

    // Too many open files (in a child, whose descriptor limit we may lower).
    pid_t pid = fork();
    // With 32 descriptors allowed, 64 opens that are never closed must fail at some point. The
    // child hands the error code back as its exit status, and 0 would mean that no open failed. It
    // leaves through _exit so that the test program's own exit work and buffered output are not
    // run a second time.
    if (pid == 0) {
        struct rlimit lim = {32, 32};
        setrlimit(RLIMIT_NOFILE, &lim);
        for (int i = 0; i < 64; ++i)
            if (open_file("ro.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING) == INVALID_HANDLE_VALUE)
                _exit(static_cast<int>(GetLastError()));
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), ERROR_TOO_MANY_OPEN_FILES);
}

TEST_F(Files, ReadWriteSeekAndSize) {
    HANDLE h = open_file("data.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(h), static_cast<DWORD>(FILE_TYPE_DISK));
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
    EXPECT_EQ(n, 10u);
    // Ten bytes less four puts the position at 6, so the read below gets "6789" although the
    // buffer has room for 16.
    EXPECT_EQ(SetFilePointer(h, -4, nullptr, FILE_END), 6u);
    char buf[16] = {};
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "6789");
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));  // at the end: no bytes, no failure
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(SetFilePointer(h, 3, nullptr, FILE_BEGIN), 3u);
    // The file is cut at the current position, which the line above set to 3.
    EXPECT_TRUE(SetEndOfFile(h));
    // Starts at 7 so that the check below proves the high half was really written.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(h, &high), 3u);
    EXPECT_EQ(high, 0u);
    // The position is still 3, so going back 5 would land at -2. The call must fail instead of
    // stopping at 0.
    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    // The high part goes in and comes out through the same variable: 1 * 4 GiB + 2 returns 2 and
    // leaves 1 in hi.
    LONG hi = 1;  // 4 GiB + 2, read back through the high part
    EXPECT_EQ(SetFilePointer(h, 2, &hi, FILE_BEGIN), 2u);
    EXPECT_EQ(hi, 1);
    EXPECT_TRUE(FlushFileBuffers(h));
    EXPECT_TRUE(CloseHandle(h));
    // Seeking beyond 4 GiB wrote nothing, so the file still has the three bytes left by the cut.
    EXPECT_EQ(get(at("data.bin")), "012");
    h = open_file("data.bin", GENERIC_READ, 0, CREATE_ALWAYS);  // empties it, though only to read
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(h, nullptr), 0u);
    CloseHandle(h);
    put(at("data.bin"), "012");

    // h still holds the value closed before the file was put back. A second close must be refused,
    // not treated as a success.
    EXPECT_FALSE(CloseHandle(h));  // closed already
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    h = open_file("data.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    // The handle was opened for reading only, so the write is refused by the handle's access,
    // although the file itself is writable.
    EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(h);
}

// A large file written with write-behind (a save of a drawing that embeds a large file):
// what lies behind leaves the page cache as the writer goes, and nothing written is lost,
// not even a later rewrite of a part that had left the cache.
TEST_F(Files, WriteBehindLosesNothingAndLetsTheCacheGo) {
    // Ten pieces of 8 MiB make 80 MiB, enough for the early pieces to lie far behind the writer.
    constexpr size_t kPiece = size_t{8} << 20, kPieces = 10;
    std::string piece(kPiece, '\0');
    HANDLE h = open_file("big.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::string expected;
    for (size_t i = 0; i < kPieces; ++i) {
        // Marks every 4096-byte page with the letter of its piece and the low byte of its page
        // number, so a lost or misplaced page shows up when the contents are compared.
        for (size_t k = 0; k < kPiece; k += 4096) piece[k] = static_cast<char>('a' + i), piece[k + 1] = static_cast<char>(k >> 12);
        DWORD n = 0;
        ASSERT_TRUE(WriteFile(h, piece.data(), static_cast<DWORD>(kPiece), &n, nullptr));
        ASSERT_EQ(n, kPiece);
        expected += piece;
        kr::file_write_behind(h);
    }
    // Pages well behind the end are no longer cached (tmpfs keeps a file only in its cache).
    struct statfs fs {};
    // A separate descriptor, used only to ask about the file system and to map the file. The
    // handle h stays open for the rewrite below.
    const int fd = open(at("big.bin").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    if (fstatfs(fd, &fs) == 0 && fs.f_type != TMPFS_MAGIC) {
        void* map = mmap(nullptr, expected.size(), PROT_READ, MAP_SHARED, fd, 0);
        ASSERT_NE(map, MAP_FAILED);
        // One byte for each 4096-byte page: 80 MiB gives 20480 entries. Mapping the file does not
        // read it, so mincore tells what the writing left in the cache.
        std::vector<unsigned char> resident(expected.size() / 4096);
        ASSERT_EQ(mincore(map, expected.size(), resident.data()), 0);
        // Only the first half is counted, because the latest pieces may rightly still be cached.
        // Of its 10240 pages fewer than 2560 may remain, which leaves room for pages the system
        // chose to keep.
        const size_t first_half = std::count_if(resident.begin(), resident.begin() + resident.size() / 2,
                                                [](unsigned char r) { return (r & 1) != 0; });
        EXPECT_LT(first_half, resident.size() / 8);
        munmap(map, expected.size());
    }
    close(fd);
    // A part that left the cache is written again, then the whole is flushed.
    DWORD n = 0;
    // Offset 8388708 lies in the second piece, inside the half just checked. The new bytes cross
    // no piece boundary.
    ASSERT_EQ(SetFilePointer(h, static_cast<LONG>(kPiece + 100), nullptr, FILE_BEGIN), kPiece + 100);
    ASSERT_TRUE(WriteFile(h, "rewritten", 9, &n, nullptr));
    expected.replace(kPiece + 100, 9, "rewritten");
    EXPECT_TRUE(FlushFileBuffers(h));
    EXPECT_TRUE(CloseHandle(h));
    // Compared inside EXPECT_TRUE, so a mismatch does not print two strings of 80 MiB.
    EXPECT_TRUE(get(at("big.bin")) == expected);
}

// A private file has no name (nothing of it can be found, or left behind, in the temporary
// folder), is the process's alone (0600), takes bytes from memory and from any open file
// (one the system copies, and a kernel's file that reads as empty to such a copy), and
// gives them back whole. A full disk is a failure, never a short success.
TEST_F(Files, PrivateFilesAreNamelessOwnAndWhole) {
    std::shared_ptr<kr::PrivateFile> f = kr::PrivateFile::make();
    ASSERT_NE(f, nullptr);
    struct stat st {};
    ASSERT_EQ(fstat(f->descriptor(), &st), 0);
    // A link count of 0 means that no folder entry leads to the file; it lives only as long as it
    // is held open.
    EXPECT_EQ(st.st_nlink, 0u);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string tmp = kr::temp_dir();
    ASSERT_FALSE(tmp.empty());
    // Checked while the file is open, and again after it is released, so a name that exists only
    // for a time would be noticed as well.
    EXPECT_TRUE(std::filesystem::is_empty(tmp));

    std::string expected = "head:";
    ASSERT_TRUE(f->append(expected.data(), expected.size()));
    std::string source(3 * 1024 * 1024 + 17, '\0');
    // The product alone repeats every 256 bytes. Adding i >> 9 shifts it from one 512-byte block
    // to the next, so a block copied from the wrong place differs.
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>(i * 131 + (i >> 9));
    put(at("source.bin"), source);
    const int fd = open(at("source.bin").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // At most what is asked, and only what the file holds from where it starts.
    EXPECT_EQ(f->append_from(fd, 5, 1000), 1000);
    expected += source.substr(5, 1000);
    EXPECT_EQ(f->append_from(fd, 1005, UINT64_MAX), static_cast<int64_t>(source.size() - 1005));
    expected += source.substr(1005);
    const int proc = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(proc, 0);
    // How long the command line is cannot be known beforehand, so the test takes the returned
    // count and checks only that something came.
    const int64_t from_proc = f->append_from(proc, 0, 4096);
    close(proc);
    EXPECT_GT(from_proc, 0);
    // A failure gives -1, which as a size_t would be an enormous length; the max turns it into an
    // empty string.
    std::string proc_bytes(static_cast<size_t>(std::max<int64_t>(from_proc, 0)), '\0');
    // expected does not hold these bytes yet, so its size is the offset at which they begin in the
    // private file.
    ASSERT_TRUE(f->read(expected.size(), proc_bytes.data(), proc_bytes.size()));
    expected += proc_bytes;
    // The command line begins with the name the program was started by, which gives something to
    // compare the bytes with.
    EXPECT_EQ(proc_bytes.substr(0, 5), std::string(program_invocation_name).substr(0, 5));
    // Overwrites in place: the size check below would catch a write that was appended instead.
    ASSERT_TRUE(f->write_at(0, "HEAD", 4));
    expected.replace(0, 4, "HEAD");
    ASSERT_EQ(f->size(), expected.size());
    std::string back(expected.size(), '\0');
    ASSERT_TRUE(f->read(0, back.data(), back.size()));
    EXPECT_TRUE(back == expected);
    char past = 0;
    // Neither call may go past the end. The read starts right at it, and three bytes written from
    // two before it would reach one byte too far. Both fail instead of doing part of the work or
    // growing the file.
    EXPECT_FALSE(f->read(expected.size(), &past, 1));
    EXPECT_FALSE(f->write_at(expected.size() - 2, "abc", 3));
    // Copied out into another file where that stands.
    const int out = open(at("out.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(out, 0);
    // Moves the position of out to 1, so the copy must go on from there and not start at the
    // beginning of that file.
    ASSERT_EQ(write(out, "<", 1), 1);
    EXPECT_TRUE(f->copy_to(out, 5, expected.size() - 5));
    // Starting at 5 and asking for the full size reaches 5 bytes past the end. The comparison
    // below also shows that the refused copy added nothing to out.
    EXPECT_FALSE(f->copy_to(out, 5, expected.size()));
    close(out);
    EXPECT_TRUE(get(at("out.bin")) == "<" + expected.substr(5));
    // This is the only owner, so the file goes away here.
    f.reset();
    EXPECT_TRUE(std::filesystem::is_empty(tmp));

    // A disk that fills: what does not fit fails, from memory and from a file alike.
    kr::private_file_room_next(2000);
    std::shared_ptr<kr::PrivateFile> small = kr::PrivateFile::make();
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->append_from(fd, 0, 100), 100);
    EXPECT_TRUE(small->append(source.data(), 1400));
    EXPECT_FALSE(small->append(source.data(), 501));
    // From a file too, running out of room is -1 and not the count of what did fit.
    EXPECT_EQ(small->append_from(fd, 0, UINT64_MAX), -1);
    // Only an upper bound: a failed append may leave some of its bytes behind, so the exact size
    // is not fixed.
    EXPECT_LE(small->size(), 2000u);
    kr::private_file_room_next(0, true);
    // The forced failure is used up by one call. The next make must succeed again.
    EXPECT_EQ(kr::PrivateFile::make(), nullptr);
    EXPECT_NE(kr::PrivateFile::make(), nullptr);
    close(fd);
}

// A view of part of a file sees its bytes in place from any offset; one reaching past the
// file's end, or of nothing, is empty (the reader then reads instead).
TEST_F(Files, AViewOfPartOfAFileSeesItsBytesOrNothing) {
    // Three pages and 123 bytes, 12411 in all, so that the last page is only partly filled.
    std::string contents(3 * 4096 + 123, '\0');
    for (size_t i = 0; i < contents.size(); ++i) contents[i] = static_cast<char>(i * 7 + (i >> 8));
    put(at("view.bin"), contents);
    HANDLE h = open_file("view.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    struct Case {
        int64_t offset;
        size_t count;
        bool seen;
    } cases[] = {
        {0, contents.size(), true},          {4095, 2, true},   {5000, contents.size() - 5000, true},
        {5000, contents.size() - 4999, false}, {0, 0, false},    {-1, 10, false},
        {static_cast<int64_t>(contents.size()) + 4096, 1, false},
    };
    // The system maps files from page boundaries, so offsets 4095 and 5000 check that the view
    // still points at the byte asked for. 4095 with count 2 also spans two pages. From 5000, a
    // count of size - 5000 ends on the last byte, and one more makes the view empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " count " << c.count);
        const kr::FileView view(h, c.offset, c.count);
        // An assertion, not an expectation, because the lines below read through data(), which
        // must not happen for an empty view.
        ASSERT_EQ(static_cast<bool>(view), c.seen);
        if (!c.seen) continue;
        ASSERT_EQ(view.size(), c.count);
        EXPECT_TRUE(std::string(reinterpret_cast<const char*>(view.data()), view.size()) ==
                    contents.substr(static_cast<size_t>(c.offset), c.count));
    }
    CloseHandle(h);
}

// A written file carries the real time (other programs compare it with theirs) until a
// script sets the virtual clock's time of day; from then on, that time.
TEST_F(Files, WrittenFilesCarryTheRealTimeUnlessTheClockWasSet) {
    // Writes a new file and returns its time of last write as one 64-bit number. CREATE_NEW means
    // that each call needs a name not yet used in the folder.
    const auto stamp_of = [&](const char* name) {
        HANDLE h = open_file(name, GENERIC_WRITE, 0, CREATE_NEW);
        DWORD n;
        WriteFile(h, "x", 1, &n, nullptr);
        CloseHandle(h);
        WIN32_FIND_DATA fd;
        HANDLE f = FindFirstFile(name, &fd);
        EXPECT_NE(f, INVALID_HANDLE_VALUE);
        FindClose(f);
        return (uint64_t{fd.ftLastWriteTime.dwHighDateTime} << 32) | fd.ftLastWriteTime.dwLowDateTime;
    };
    const auto filetime_of = [](const SYSTEMTIME& t) {
        FILETIME ft;
        SystemTimeToFileTime(&t, &ft);
        return (uint64_t{ft.dwHighDateTime} << 32) | ft.dwLowDateTime;
    };
    const uint64_t kSecond = 10000000;
    const auto real_now = [&] {
        const int64_t s = static_cast<int64_t>(std::time(nullptr));
        // 11644473600 is the number of seconds from 1601, where file times begin, to 1970, where
        // std::time begins.
        return (static_cast<uint64_t>(s) + 11644473600ull) * kSecond;
    };
    // The time of day may already have been set earlier in this process, and then files no longer
    // carry the real time. This half can only be checked while that has not happened.
    if (!kr::clock_is_real() && !kr::clock_was_set()) {
        // std::time drops the fraction, so a file written at 10.7 s may be read against an upper
        // time of 10 s; the added second allows for that. The three values are taken in the order
        // written, with the stamp in between.
        const uint64_t before = real_now(), stamp = stamp_of("real.txt"), after = real_now() + kSecond;
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, after);
    }
    SYSTEMTIME when = {2026, 1, 0, 5, 9, 0, 0, 0};
    kr::clock_set_local(when);
    SYSTEMTIME now;
    // File times are in UTC, so the expected value is taken from the system time and not from the
    // local time set above. The virtual clock stands still between the two, which allows an exact
    // comparison.
    GetSystemTime(&now);
    EXPECT_EQ(stamp_of("stamp.txt"), filetime_of(now));
}

// Two opens go together only if each one's access is allowed by the other's sharing, whichever
// came first. In the third row the first open lets others read, but the second lets others only
// read while the first is writing, so it is refused.
TEST_F(Files, ShareModesBetweenOpensOfOneProcess) {
    put(at("shared.dat"), "x");
    const DWORD R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE;
    struct Case {
        DWORD access1, share1, access2, share2;
        bool second_opens;
    } cases[] = {
        {R, SR, R, SR, true},
        {R, SR, W, SR | SW, false},      // the first denies writing
        {W, SR, R, SR, false},           // the second denies writing, which the first does
        {W, SR, R, SR | SW, true},
        {R, 0, R, SR | SW, false},       // deny all
        {R | W, SR | SW, R | W, SR | SW, true},
        {R, SR | SW, R, SW, false},      // the second denies reading, which the first does
    };
    for (const Case& c : cases) {
        HANDLE a = open_file("shared.dat", c.access1, c.share1, OPEN_EXISTING);
        ASSERT_NE(a, INVALID_HANDLE_VALUE);
        // Spelled in capitals: the claims belong to the file, not to the name it was opened by.
        HANDLE b = open_file("SHARED.DAT", c.access2, c.share2, OPEN_EXISTING);
        EXPECT_EQ(b != INVALID_HANDLE_VALUE, c.second_opens)
            << c.access1 << "/" << c.share1 << " then " << c.access2 << "/" << c.share2;
        if (b == INVALID_HANDLE_VALUE) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        } else {
            CloseHandle(b);
        }
        CloseHandle(a);
        // The same open that may just have been refused now works, which shows that the first
        // handle was the reason and that closing it gave up its claims.
        b = open_file("shared.dat", c.access2, c.share2, OPEN_EXISTING);  // alone it always opens
        EXPECT_NE(b, INVALID_HANDLE_VALUE);
        CloseHandle(b);
    }
}

TEST_F(Files, RefusedOpenLeavesTheFileAsItWas) {
    put(at("held.dat"), "precious");
    HANDLE a = open_file("held.dat", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    // CREATE_ALWAYS empties the file, so sharing has to be checked before anything is cut. In the
    // opposite order the open would fail and the contents would be gone all the same.
    EXPECT_EQ(open_file("held.dat", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_ALWAYS),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(get(at("held.dat")), "precious");
    CloseHandle(a);
}

TEST_F(Files, DeleteAndMoveHonourShareModes) {
    put(at("a.dat"), "a");
    // Sharing reading and writing is not enough: deleting and renaming need FILE_SHARE_DELETE from
    // whoever has the file open.
    HANDLE h = open_file("a.dat", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    EXPECT_FALSE(DeleteFile("a.dat"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(MoveFile("a.dat", "b.dat"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(h);
    h = open_file("a.dat", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING);
    EXPECT_TRUE(MoveFile("a.dat", "b.dat"));
    // Deletes the file under its new name while h is still open on it.
    EXPECT_TRUE(DeleteFile("B.DAT"));
    CloseHandle(h);
    EXPECT_EQ(listing(dir_), "");
}

TEST_F(Files, ShareModesHoldAcrossProcesses) {
    put(at("plan.zrd"), "drawing");
    // Pipes keep the two processes in step: the child reports through to_parent that it holds the
    // file, and waits on to_child until it may let go.
    int to_child[2], to_parent[2];
    ASSERT_EQ(pipe(to_child), 0);
    ASSERT_EQ(pipe(to_parent), 0);
    // This process holds the file with deny-write; a second process opens it.
    HANDLE mine = open_file("plan.zrd", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(mine, INVALID_HANDLE_VALUE);
    pid_t pid = fork();
    if (pid == 0) {
        // Each bit names one broken rule: 1 if writing was let in or refused for another reason, 2
        // if reading was refused, 4 if deleting was let through or failed for another reason. An
        // exit status of 5 means the first and the last.
        int code = 0;
        if (open_file("plan.zrd", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING) !=
                INVALID_HANDLE_VALUE ||
            GetLastError() != ERROR_SHARING_VIOLATION)
            code |= 1;
        if (open_file("plan.zrd", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING) ==
            INVALID_HANDLE_VALUE)
            code |= 2;
        if (DeleteFile("plan.zrd") || GetLastError() != ERROR_SHARING_VIOLATION) code |= 4;
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Must come before the next fork: this handle denies writing, and the second child opens the
    // file for writing.
    CloseHandle(mine);

    // The other way round: a second process holds it without delete sharing.
    pid = fork();
    if (pid == 0) {
        HANDLE h = open_file("plan.zrd", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
        char c = h == INVALID_HANDLE_VALUE ? 'n' : 'y';
        (void)!write(to_parent[1], &c, 1);
        (void)!read(to_child[0], &c, 1);  // hold until told
        _exit(0);
    }
    char c = 0;
    // Blocks until the child has tried its open. Without this wait the calls below could run
    // before the file is held.
    ASSERT_EQ(read(to_parent[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_FALSE(DeleteFile("plan.zrd"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(MoveFile("plan.zrd", "moved.zrd"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(open_file("plan.zrd", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));  // it writes; we deny that
    // Differs from the refused open above only in sharing writing too, which accepts the child's
    // write access. The child in turn shares reading.
    HANDLE reader = open_file("plan.zrd", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    (void)!write(to_child[1], "x", 1);
    // The child ends without calling CloseHandle, so the delete below checks that a process's
    // claims end with the process.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(DeleteFile("plan.zrd"));  // its locks went with it
    for (int fd : {to_child[0], to_child[1], to_parent[0], to_parent[1]}) close(fd);
}

TEST_F(Files, RacingOpensAreNeverBothAdmitted) {
    // Processes take turns at a file each opens without sharing; while one holds it, what
    // it writes there must stay its own.
    put(at("turns.dat"), "");
    constexpr int kChildren = 4, kAttempts = 300;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    for (int c = 0; c < kChildren; ++c) {
        // The parent goes on to the next fork. Only the child runs the rest of the body, and it
        // must end in _exit or it would start children of its own.
        if (fork() != 0) continue;
        int admitted = 0;
        for (int i = 0; i < kAttempts; ++i) {
            HANDLE h = open_file("turns.dat", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
            if (h == INVALID_HANDLE_VALUE) {
                // A refusal is expected here, but only for sharing. Any other error ends the child
                // with status 2, apart from status 1 for a file that was not its own.
                if (GetLastError() != ERROR_SHARING_VIOLATION) _exit(2);
                continue;
            }
            ++admitted;
            // Attempts stay below 100000, so no two openings share a number: child 2 at attempt 17
            // writes 200017.
            const int mine = c * 100000 + i;
            // Writing and reading back twenty times keeps the file held for a while, so a second
            // process let in by mistake has a chance to overwrite the number and be noticed.
            for (int round = 0; round < 20; ++round) {
                DWORD n;
                // No child writes -1, so a read that brings nothing cannot pass for a match.
                int seen = -1;
                SetFilePointer(h, 0, nullptr, FILE_BEGIN);
                WriteFile(h, &mine, sizeof mine, &n, nullptr);
                SetFilePointer(h, 0, nullptr, FILE_BEGIN);
                ReadFile(h, &seen, sizeof seen, &n, nullptr);
                if (seen != mine) _exit(1);
            }
            CloseHandle(h);
        }
        (void)!write(fds[1], &admitted, sizeof admitted);
        _exit(0);
    }
    // The parent's own writing end has to be closed, or the read loop below would never see the
    // end of the pipe and would wait for ever.
    close(fds[1]);
    for (int c = 0; c < kChildren; ++c) {
        int status = 0;
        wait(&status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    int total = 0, admitted = 0;
    while (read(fds[0], &admitted, sizeof admitted) == static_cast<ssize_t>(sizeof admitted)) total += admitted;
    // If every open had been refused, no child would have seen a foreign number either. A total
    // above 0 shows that the turns really took place.
    EXPECT_GT(total, 0);
    close(fds[0]);
}

TEST_F(Files, AStreamOverAHandleKeepsItsShareClaims) {
    // A log written through stdio stays held against deleting after its handle is closed.
    HANDLE h = open_file("CADERR.ABC", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILE* log = kr::file_stream(h, "w+");
    ASSERT_NE(log, nullptr);
    // The stream must keep the file open and its claims in force by itself from here on.
    CloseHandle(h);
    std::fputs("12:00:00 - repaired\n", log);
    std::fflush(log);
    // The log was opened sharing reading only, so the delete is refused until fclose lets the
    // claims go. After that the same call succeeds.
    EXPECT_FALSE(DeleteFile("caderr.abc"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    std::fclose(log);
    EXPECT_EQ(get(at("CADERR.ABC")), "12:00:00 - repaired\n");
    EXPECT_TRUE(DeleteFile("caderr.abc"));
}

TEST_F(Files, AttributesAndFolders) {
    put(at("file.txt"), "x");
    // FILE_ATTRIBUTE_NORMAL is reported only when nothing else applies; once the file is
    // read-only, that attribute stands alone.
    EXPECT_EQ(GetFileAttributes("FILE.TXT"), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributes("missing"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    ASSERT_TRUE(SetFileAttributes("file.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributes("file.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    // The read-only attribute by itself protects the file, since nobody has it open. The error is
    // therefore access denied and not a sharing violation.
    EXPECT_FALSE(DeleteFile("file.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ASSERT_TRUE(SetFileAttributes("file.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFile("file.txt"));
    EXPECT_FALSE(DeleteFile("file.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    EXPECT_TRUE(CreateDirectory("Sub", nullptr));
    EXPECT_EQ(GetFileAttributes("SUB"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_FALSE(CreateDirectory("sub", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Only the last part of a path is created. A missing parent gives a path error, unlike the
    // missing file above.
    EXPECT_FALSE(CreateDirectory("none\\sub", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    put(at("Sub/in.txt"), "x");
    // DeleteFile does not remove folders, and RemoveDirectory takes only empty ones. The file
    // inside has to go first.
    EXPECT_FALSE(DeleteFile("sub"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(RemoveDirectory("sub"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    EXPECT_TRUE(DeleteFile("sub\\IN.TXT"));
    EXPECT_TRUE(RemoveDirectory("sub"));
}

TEST_F(Files, FindListsMatchesInNameOrder) {
    // Created out of order and in mixed case, so neither the order of creation nor the spelling
    // can give the expected lists by chance.
    for (const char* n : {"b.zrd", "A.ZRD", "c.txt", "d.Zrd"}) put(at(n), "x");
    std::filesystem::create_directory(at("e.zrd"));
    // Joins the names found into one string, with a slash after a folder and a space after each
    // entry. If nothing matches it returns "none:" and the error code, so both outcomes can be
    // compared as text.
    auto find_all = [](const char* pattern) {
        std::string names;
        WIN32_FIND_DATA fd;
        HANDLE f = FindFirstFile(pattern, &fd);
        if (f == INVALID_HANDLE_VALUE) return std::string("none:") + std::to_string(GetLastError());
        do {
            names += fd.cFileName;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) names += "/";
            names += " ";
        } while (FindNextFile(f, &fd));
        // FindNextFile returns false for any failure; this error is what tells the end of the list
        // from a search that broke off.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        FindClose(f);
        return names;
    };
    EXPECT_EQ(find_all("*.zrd"), "A.ZRD b.zrd d.Zrd e.zrd/ ");
    EXPECT_EQ(find_all("?.TXT"), "c.txt ");
    // This pattern takes every entry, the two dot folders included, whereas *.zrd leaves them out.
    EXPECT_EQ(find_all("*.*"), "./ ../ A.ZRD b.zrd c.txt d.Zrd e.zrd/ ");
    EXPECT_EQ(find_all("B.ZRD"), "b.zrd ");
    // 2 is ERROR_FILE_NOT_FOUND, for a folder with no match, and 3 is ERROR_PATH_NOT_FOUND, for a
    // folder that is not there.
    EXPECT_EQ(find_all("x*"), "none:2");
    EXPECT_EQ(find_all("nofolder\\*"), "none:3");
}

TEST_F(Files, CopyAndMove) {
    put(at("src.txt"), "source");
    put(at("dst.txt"), "old");
    // The last argument says whether to fail if the destination exists: TRUE keeps the old file,
    // FALSE replaces it.
    EXPECT_FALSE(CopyFile("src.txt", "dst.txt", TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_TRUE(CopyFile("SRC.TXT", "DST.TXT", FALSE));
    EXPECT_EQ(get(at("dst.txt")), "source");
    EXPECT_TRUE(CopyFile("src.txt", "new.txt", TRUE));
    EXPECT_EQ(get(at("new.txt")), "source");
    // A file cannot be copied onto itself, even when replacing is allowed.
    EXPECT_FALSE(CopyFile("src.txt", "src.txt", FALSE));

    // A destination held without write sharing is not touched.
    HANDLE h = open_file("dst.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    // The source now differs from what the last copy put in dst.txt, so the check after the
    // refused copy can tell whether any of it got through.
    put(at("src.txt"), "changed");
    EXPECT_FALSE(CopyFile("src.txt", "dst.txt", FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(h);
    EXPECT_EQ(get(at("dst.txt")), "source");

    // A plain move never replaces a file. That takes MOVEFILE_REPLACE_EXISTING, and src.txt must
    // still be there for the second try.
    EXPECT_FALSE(MoveFile("src.txt", "dst.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(MoveFileEx("src.txt", "DST.TXT", MOVEFILE_REPLACE_EXISTING));
    // The replaced file keeps its stored name dst.txt although the move named it DST.TXT, and no
    // second file in another case appears beside it.
    EXPECT_EQ(listing(dir_), "dst.txt new.txt ");
    EXPECT_EQ(get(at("dst.txt")), "changed");
    EXPECT_FALSE(MoveFile("gone.txt", "x.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}
