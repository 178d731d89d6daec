// Lock files beside open drawings, with a second process holding them.
#include <sys/stat.h>

#include "openclose_fixture.h"
#include "core/file_layer.h"
#include "store/lock_file.h"

namespace {

class Locks : public OpenCloseTest {
protected:
    void SetUp() override {
        OpenCloseTest::SetUp();
        drawing_ = at("PLAN.ZRD");
        lock_ = at("PLAN.LCK");
    }
    void TearDown() override {
        drawing_lock_release(&cur_krd->lock_handle, cur_krd->lock_path);
        OpenCloseTest::TearDown();
    }
    std::string drawing_, lock_;
};

TEST_F(Locks, TheLockHoldsTheOwnerAndGoesWithTheRelease) {
    int16_t mode = 1;
    ASSERT_EQ(drawing_lock_create(drawing_.c_str(), &mode), 0);
    EXPECT_EQ(mode, 1);
    EXPECT_NE(cur_krd->lock_handle, -1);
    EXPECT_STRCASEEQ(cur_krd->lock_path, lock_.c_str());
    bytes owner(16, 0);
    std::memcpy(owner.data(), "TST | TST", 9);
    EXPECT_EQ(file_bytes(lock_), owner);
    // Held: another open for writing is refused, reading is allowed.
    EXPECT_EQ(CreateFile(lock_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         HANDLE()),
              INVALID_HANDLE_VALUE);
    drawing_lock_release(&cur_krd->lock_handle, cur_krd->lock_path);
    EXPECT_EQ(cur_krd->lock_handle, -1);
    EXPECT_FALSE(std::filesystem::exists(lock_));
    EXPECT_TRUE(box_texts().empty());
}

// The drawing's own lock, asked for again (a save under its own name): nothing new is
// made and nothing is asked.
TEST_F(Locks, TheDrawingsOwnLockIsNoObstacle) {
    int16_t mode = 1;
    ASSERT_EQ(drawing_lock_create(drawing_.c_str(), &mode), 0);
    const int32_t held = cur_krd->lock_handle;
    mode = 0;
    EXPECT_EQ(drawing_lock_create(drawing_.c_str(), &mode), 0);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(cur_krd->lock_handle, held);
    EXPECT_TRUE(box_texts().empty());
}

// The lock is no more open to others than the drawing beside it, whatever the umask,
// also when it is one left by an earlier run.
TEST_F(Locks, TheLockIsAsPrivateAsItsDrawing) {
    write_file(drawing_, bytes{'d'});
    const mode_t umask_kept = umask(0);
    for (const mode_t mode : {0600, 0640, 0600}) {
        chmod(drawing_.c_str(), mode);
        int16_t made = 1;
        ASSERT_EQ(drawing_lock_create(drawing_.c_str(), &made), 0);
        struct stat st;
        ASSERT_EQ(stat(lock_.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode);
        // Left behind as by a run that ended without releasing it.
        file_close(cur_krd->lock_handle);
        cur_krd->lock_handle = -1;
    }
    umask(umask_kept);
}

// A read-only drawing's lock is no more open to others than the drawing, and still its
// maker's to remove: it goes when the drawing closes, and the next open is not read-only.
TEST_F(Locks, AReadOnlyDrawingsLockGoesWithIt) {
    write_file(drawing_, bytes{'d'});
    chmod(drawing_.c_str(), 0444);
    for (int round = 0; round < 2; ++round) {
        int16_t mode = 1;
        ASSERT_EQ(drawing_lock_create(drawing_.c_str(), &mode), 0);
        EXPECT_EQ(mode, 1);
        EXPECT_EQ(cur_krd->read_only, 0);
        struct stat st;
        ASSERT_EQ(stat(lock_.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0077, 0044u);
        drawing_lock_release(&cur_krd->lock_handle, cur_krd->lock_path);
        EXPECT_FALSE(std::filesystem::exists(lock_)) << round;
    }
    EXPECT_TRUE(box_texts().empty());
}

// A file of the person's under the lock's name, in any case, is no lock: it is neither
// written nor removed. The drawing opens read-only, or a save to it is refused.
TEST_F(Locks, AFileThatIsNoLockIsLeftAlone) {
    auto padded = [](const std::string& text, size_t size) {
        bytes b(size, 0);
        std::memcpy(b.data(), text.data(), std::min(text.size(), size));
        return b;
    };
    const struct {
        const char* name;
        bytes content;
    } cases[] = {
        {"plan.lck", bytes{'c', 'a', 'l', 'l', '\n'}},
        {"Plan.Lck", padded("notes", 16)},
        {"PLAN.LCK", bytes{}},
        {"plan.lck", bytes(16, 0)},
        {"plan.lck", padded("ABC | XYZ", 16)},
        {"plan.lck", padded("ABC | ABC", 17)},
        {"plan.lck", padded(std::string("ABC | ABC\0x", 11), 16)},
    };
    for (const auto& c : cases) {
        const std::string file = at(c.name);
        write_file(file, c.content);
        for (const int16_t accepts_read_only : {0, 1}) {
            cur_krd->read_only = 0;
            int16_t mode = accepts_read_only;
            EXPECT_EQ(drawing_lock_create(drawing_.c_str(), &mode), accepts_read_only ? 0 : -99) << c.name;
            EXPECT_EQ(mode, accepts_read_only);
            EXPECT_EQ(cur_krd->read_only, accepts_read_only);
            EXPECT_EQ(cur_krd->lock_handle, -1);
            EXPECT_EQ(shown_boxes().back(),
                      accepts_read_only ? "Drawing will be loaded as read only" : "Failure, write protect error");
            drawing_lock_release(&cur_krd->lock_handle, cur_krd->lock_path);
            EXPECT_EQ(file_bytes(file), c.content) << c.name;
        }
        std::filesystem::remove(file);
    }
}

TEST_F(Locks, ALockLeftByAProcessThatEndedOpensWithoutAQuestion) {
    for (const char* user : {"TST", "ABC"}) {
        LockHolder gone(lock_, user, true);
        ASSERT_TRUE(gone.held());
        ASSERT_TRUE(std::filesystem::exists(lock_));
        int16_t mode = 1;
        EXPECT_EQ(drawing_lock_create(drawing_.c_str(), &mode), 0) << user;
        EXPECT_EQ(mode, 1);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(file_bytes(lock_).data())), "TST | TST");
        drawing_lock_release(&cur_krd->lock_handle, cur_krd->lock_path);
    }
    EXPECT_TRUE(box_texts().empty());
    EXPECT_TRUE(shown_boxes().empty());
}

// A live process holding the lock is named as its owner, whoever it is: the same user
// id in another process is another session, whose saves this one must not overwrite.
TEST_F(Locks, ALiveHolderIsNamedAndKeepsTheLock) {
    for (const char* user : {"ABC", "TST"}) {
        kr::message_box_log_clear();
        LockHolder holder(lock_, user);
        ASSERT_TRUE(holder.held());
        queue("answer cancel");
        int16_t mode = 1;
        EXPECT_EQ(drawing_lock_create(drawing_.c_str(), &mode), -99) << user;
        EXPECT_EQ(mode, 0);
        EXPECT_EQ(cur_krd->lock_handle, -1);
        EXPECT_EQ(cur_krd->read_only, 0);
        const auto boxes = kr::message_box_log();
        ASSERT_EQ(boxes.size(), 1u) << user;
        EXPECT_EQ(boxes[0].caption, "File Access Error");
        EXPECT_NE(boxes[0].text.find("Access denied:"), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find("PLAN.ZRD"), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find(std::string("Owner: ") + user), std::string::npos) << boxes[0].text;
        // The holder's lock is untouched.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(file_bytes(lock_).data())),
                  std::string(user) + " | " + user);
    }
}

// Where the lock cannot be written (a read-only lock file), or a converted drawing is
// locked, the drawing may open read-only, without a lock.
TEST_F(Locks, ReadOnlyOpens) {
    write_file(lock_, bytes(16, 0));
    ASSERT_EQ(chmod(lock_.c_str(), 0444), 0);
    int16_t mode = 0;
    EXPECT_EQ(drawing_lock_create(drawing_.c_str(), &mode), -99);
    EXPECT_EQ(shown_boxes(), std::vector<std::string>{"Failure, write protect error"});
    mode = 1;
    EXPECT_EQ(drawing_lock_create(drawing_.c_str(), &mode), 0);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(cur_krd->read_only, 1);
    EXPECT_EQ(cur_krd->lock_handle, -1);
    EXPECT_EQ(shown_boxes().back(), "Drawing will be loaded as read only");
    ASSERT_EQ(chmod(lock_.c_str(), 0644), 0);
    std::filesystem::remove(lock_);

    cur_krd->read_only = 0;
    cur_krd->file_type = 2;
    LockHolder holder(lock_, "ABC");
    ASSERT_TRUE(holder.held());
    mode = 1;
    EXPECT_EQ(drawing_lock_create(drawing_.c_str(), &mode), 0);
    EXPECT_EQ(cur_krd->read_only, 1);
    EXPECT_TRUE(box_texts().empty());
}

}  // namespace
