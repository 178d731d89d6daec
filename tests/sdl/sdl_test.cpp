// The window driver under a real X server (Xvfb, started here on a free display): the
// window shows exactly the pixels a headless run of the same script paints, and a click
// sent through the X server reaches the program as a scripted click does.
#include <filesystem>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kr/png.h"
#include "window_pictures.h"
#include "xwd.h"

namespace {

struct Child {
    pid_t pid = -1;
    int in = -1;   // its standard input
    int out = -1;  // its standard output
};

// Starts a program with extra environment settings (in `folder` when one is given); its
// standard input and output are pipes when asked for.
Child spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool pipes,
            const std::string& folder = std::string()) {
    int to_child[2] = {-1, -1}, from_child[2] = {-1, -1};
    if (pipes && (pipe(to_child) != 0 || pipe(from_child) != 0)) return Child();
    Child c;
    const pid_t parent = getpid();
    c.pid = fork();
    if (c.pid == 0) {
        // The child ends with the test process, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(125);
        if (pipes) {
            dup2(to_child[0], 0);
            dup2(from_child[1], 1);
            close(to_child[1]);
            close(from_child[0]);
        } else {
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
        }
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    if (pipes) {
        close(to_child[0]);
        close(from_child[1]);
        c.in = to_child[1];
        c.out = from_child[0];
    }
    return c;
}

// A line of the child's output, waiting at most `ms`; "" when none came.
std::string read_line(int fd, int ms) {
    std::string line;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        char ch;
        if (read(fd, &ch, 1) != 1) break;
        if (ch == '\n') return line;
        line.push_back(ch);
    }
    return std::string();
}

// The child's exit status, waiting at most `ms`; -1 when it still runs (it is then
// ended).
int wait_exit(pid_t pid, int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

class Window : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char dir[] = "/tmp/kr-xvfb-XXXXXX";
        if (mkdtemp(dir) == nullptr) return;
        fbdir_ = dir;
        // The server picks a free display itself and says which once it is ready, so that
        // runs side by side never take one another's display. It keeps its state when its
        // last client leaves: a reset would put the pointer back in the middle of the
        // screen, over the window the next program maps.
        Child x = spawn({"Xvfb", "-displayfd", "1", "-noreset", "-screen", "0", "1024x768x24", "-fbdir", fbdir_,
                         "-nolisten", "tcp"},
                        {}, true);
        if (x.pid < 0) return;
        const std::string number = read_line(x.out, 20000);
        bool up = !number.empty() && number.find_first_not_of("0123456789") == std::string::npos;
        for (int i = 0; i < 200 && up && !exists(fbdir_ + "/Xvfb_screen0"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        up = up && exists(fbdir_ + "/Xvfb_screen0");
        if (up) {
            xvfb_ = x.pid;
            display_ = ":" + number;
        } else {
            kill(x.pid, SIGTERM);
            waitpid(x.pid, nullptr, 0);
        }
    }
    static void TearDownTestSuite() {
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
            xvfb_ = -1;
        }
        if (!fbdir_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(fbdir_, ignored);
        }
    }
    void SetUp() override {
        if (display_.empty()) GTEST_SKIP() << "Xvfb could not start, so there is no display to open a window on";
        // Under this run's own folder: two runs at once (two checkouts) must not share a home.
        dir_ = fbdir_ + "/sdl_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A fresh home each run: one left by an earlier run holds that run's settings.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        mkdir(dir_.c_str(), 0700);
    }
    std::vector<std::string> env() const {
        return {"DISPLAY=" + display_, "KORVELIN_HOME=" + dir_, "SDL_VIDEODRIVER=x11"};
    }
    // Runs xdotool against the test's display.
    int xdotool(const std::vector<std::string>& args) {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        Child c = spawn(argv, env(), false);
        return wait_exit(c.pid, 10000);
    }
    // Starts the probe in a window, its script read from standard input; answers the
    // view's origin on the screen.
    Child start_window(POINT* view) {
        Child c = spawn({SDL_PROBE, "--screen", "640x480", "--script", "-"}, env(), true);
        std::string line = read_line(c.out, 20000);
        int x = 0, y = 0;
        EXPECT_EQ(std::sscanf(line.c_str(), "view %d %d", &x, &y), 2) << "the probe said: " << line;
        *view = POINT{x, y};
        return c;
    }
    // Waits (for a bounded time) until the X server shows the pixel `want` at (x, y).
    bool shows(int x, int y, uint32_t want) {
        std::string error;
        for (int attempt = 0; attempt < 200; ++attempt) {
            kr::Image fb;
            if (xwd_read(fbdir_ + "/Xvfb_screen0", fb, &error) && x < fb.width && y < fb.height &&
                fb.pixels[static_cast<size_t>(y) * fb.width + x] == want) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Moves the X server's pointer to the screen's bottom right, outside every window the
    // tests open, and answers whether the server says it is there.
    bool park_pointer() {
        if (xdotool({"mousemove", "1000", "740"}) != 0) return false;
        Child c = spawn({"xdotool", "getmouselocation"}, env(), true);
        close(c.in);
        const std::string where = read_line(c.out, 10000);
        close(c.out);
        wait_exit(c.pid, 10000);
        return where.rfind("x:1000 y:740 ", 0) == 0;
    }
    // Ends a probe: the end of its script closes its frame.
    int finish(Child& c) {
        close(c.in);
        int status = wait_exit(c.pid, 20000);
        close(c.out);
        return status;
    }

    int64_t wait_for_picture(const kr::Image& want, std::string* first);

    // The X server's framebuffer as it is now.
    bool framebuffer(kr::Image* fb) {
        std::string error;
        return xwd_read(fbdir_ + "/Xvfb_screen0", *fb, &error);
    }
    // Korvelin in a 640 x 480 window, in `home` (also its working folder), its script read
    // from `script` (standard input unless named) and its transcript written to
    // home/window.transcript; `args` are the system's own words. The X server's pointer
    // is parked first, away from the window.
    Child start_korvelin(const std::string& home, const std::vector<std::string>& args,
                         const std::string& script = "-") {
        std::vector<std::string> window_env = env();
        window_env[1] = "KORVELIN_HOME=" + home;
        EXPECT_TRUE(park_pointer()) << "the X server's pointer did not move away from where the window shows";
        std::vector<std::string> argv{KORVELIN, "--screen", "640x480", "--script", script, "--transcript",
                                      home + "/window.transcript", "-Ukr1"};
        argv.insert(argv.end(), args.begin(), args.end());
        return spawn(argv, window_env, true, home);
    }

    // With KR_SDL_KEEP naming a folder, the window's picture is kept there as `name`.
    void keep_framebuffer(int width, int height, const std::string& name = "window.png") {
        const char* keep = std::getenv("KR_SDL_KEEP");
        kr::Image fb;
        std::string error;
        if (keep == nullptr || !xwd_read(fbdir_ + "/Xvfb_screen0", fb, &error)) return;
        kr::Surface s;
        s.pixels = fb.pixels.data();
        s.width = std::min(width, fb.width);
        s.height = std::min(height, fb.height);
        s.stride = fb.width;
        kr::png_write((std::string(keep) + "/" + name).c_str(), s);
    }

    static std::string display_;
    static std::string fbdir_;
    static pid_t xvfb_;
    std::string dir_;
};

std::string Window::display_;
std::string Window::fbdir_;
pid_t Window::xvfb_ = -1;

// Reads the X server's framebuffer until its top left corner shows `want`, for at most a
// minute of wall time: a loaded machine (sanitizer builds run beside other tests) can take
// long to paint. Answers the number of pixels that differ at the last read, and where the
// first of them lies.
int64_t Window::wait_for_picture(const kr::Image& want, std::string* first) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int64_t differ = -1;
    std::string error;
    while (differ != 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kr::Image fb;
        if (!xwd_read(fbdir_ + "/Xvfb_screen0", fb, &error)) continue;
        differ = 0;
        for (int y = 0; y < want.height; ++y)
            for (int x = 0; x < want.width; ++x) {
                const uint32_t got = fb.pixels[static_cast<size_t>(y) * fb.width + x];
                const uint32_t wanted = want.pixels[static_cast<size_t>(y) * want.width + x];
                if (got == wanted) continue;
                if (differ++ == 0) {
                    char text[96];
                    std::snprintf(text, sizeof text, "first at (%d, %d): %06X, want %06X", x, y, got, wanted);
                    *first = text;
                }
            }
    }
    return differ;
}

TEST_F(Window, ShowsThePixelsOfAHeadlessRunOfTheSameScript) {
    // The headless run pictures its screen where the window run waits for input.
    std::string script = dir_ + "/shot.script", shot = dir_ + "/headless.png";
    std::ofstream(script) << "shot " << shot << "\n";
    Child headless = spawn({SDL_PROBE, "--headless", "--screen", "640x480", "--script", script}, {"KORVELIN_HOME=" + dir_}, false);
    ASSERT_EQ(wait_exit(headless.pid, 20000), 0);
    kr::Image want;
    std::string error;
    ASSERT_TRUE(kr::png_read(shot.c_str(), want, &error)) << error;

    POINT view;
    Child c = start_window(&view);
    EXPECT_EQ(xdotool({"mousemove", "1000", "740"}), 0);  // the X server's own pointer lies elsewhere
    // The window shows once the program has painted: the framebuffer is read until it
    // shows the same picture, for a bounded time.
    std::string first;
    EXPECT_EQ(wait_for_picture(want, &first), 0) << "pixels of the window that differ from the headless picture; " << first;
    EXPECT_EQ(finish(c), 0);
}

TEST_F(Window, KorvelinShowsThePixelsOfAHeadlessRunOfTheSameStart) {
    // The program itself, with a drawing named on its command line: a headless run takes
    // its picture when the (empty) script ends; the window run is read from the X
    // server's framebuffer until it shows the same, for a bounded time.
    const std::string headless_home = dir_ + "/headless", window_home = dir_ + "/window";
    for (const std::string& home : {headless_home, window_home}) {
        mkdir(home.c_str(), 0700);
        Child make = spawn({DRAWERS_TOOL, "make", "plan.zrd"}, {"KORVELIN_HOME=" + home}, false, home);
        ASSERT_EQ(wait_exit(make.pid, 20000), 0);
    }
    std::string shot = headless_home + "/headless.png", empty = headless_home + "/empty.script";
    std::ofstream(empty) << "";
    Child headless = spawn({KORVELIN, "--headless", "--screen", "640x480", "--script", empty, "--shot", shot,
                            "-Ukr1", "-Dplan.zrd"},
                           {"KORVELIN_HOME=" + headless_home}, false, headless_home);
    ASSERT_EQ(wait_exit(headless.pid, 30000), 0);
    kr::Image want;
    std::string error;
    ASSERT_TRUE(kr::png_read(shot.c_str(), want, &error)) << error;
    ASSERT_EQ(want.width, 640);
    // The start-up window is painted: the white view with the drawing's green disc.
    EXPECT_EQ(want.pixels[300 * 640 + 150], 0xFFFFFFu) << "the view is not white";
    EXPECT_EQ(want.pixels[100 * 640 + 90], 0x008000u) << "the drawing is not in the view";

    // The pointer is parked away from where the window will show: a window mapped under
    // the pointer would have the view track it, and the coordinate pane would show a
    // reading the headless run never had.
    Child c = start_korvelin(window_home, {"-Dplan.zrd"});
    const std::string window_transcript = window_home + "/window.transcript";
    EXPECT_EQ(xdotool({"mousemove", "1000", "740"}), 0);  // and the X server draws its pointer there
    std::string first;
    const int64_t differ = wait_for_picture(want, &first);
    EXPECT_EQ(differ, 0) << "pixels of korvelin's window that differ from its headless picture " << shot << "; " << first;
    if (differ != 0) {
        // What the window run showed, for whoever reads the failure: its status panes.
        std::ifstream in(window_transcript);
        for (std::string line; std::getline(in, line);) std::printf("window run: %s\n", line.c_str());
        keep_framebuffer(want.width, want.height);
    }
    // The end of the script (its standard input) closes the frame, and the program ends.
    EXPECT_EQ(finish(c), 0);
}

TEST_F(Window, AClickThroughTheXServerArrivesAsAScriptedClickDoes) {
    POINT view;
    Child c = start_window(&view);
    ASSERT_TRUE(shows(view.x + 300, view.y + 250, 0xFFFFFF)) << "the window never showed";
    EXPECT_EQ(xdotool({"mousemove", std::to_string(view.x + 50), std::to_string(view.y + 60), "click", "1"}), 0);
    EXPECT_EQ(read_line(c.out, 20000), "click 50 60");
    std::string line = "click 50 60\n";
    ASSERT_EQ(write(c.in, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    EXPECT_EQ(read_line(c.out, 20000), "click 50 60");
    EXPECT_EQ(finish(c), 0);
}

TEST_F(Window, TheScreenAndTheFrameFollowTheWindowsSize) {
    POINT view;
    Child c = start_window(&view);
    ASSERT_TRUE(shows(view.x + 300, view.y + 250, 0xFFFFFF)) << "the window never showed";
    EXPECT_EQ(xdotool({"search", "--name", "^Korvelin$", "windowsize", "500", "400"}), 0);
    // The frame fills the new screen: its client area is the screen less the sizing
    // border and the caption.
    EXPECT_EQ(read_line(c.out, 20000), "frame 492 373");
    // What the smaller window shows is painted: the frame's bottom right corner.
    EXPECT_TRUE(shows(499, 399, 0x000000));
    EXPECT_EQ(finish(c), 0);
}

// An endless macro in a real window stops at a real Esc key: the run looks at the display
// while it works, asks "Abort Run ?", and OK ends the run as the user's stop; the program
// goes on and ends with its script.
TEST_F(Window, EscFromTheKeyboardStopsAnEndlessMacro) {
    std::ofstream(dir_ + "/loop.zml") << "dim n as long\n\nsub main\n   while 1\n      n = n + 1\n   wend\nend sub\n";
    ASSERT_TRUE(park_pointer()) << "the X server's pointer did not move away from where the window shows";
    const std::string transcript = dir_ + "/window.transcript";
    Child c = spawn({KORVELIN, "--screen", "640x480", "--script", "-", "--transcript", transcript, "-Ukr1", "-Mloop.zml"},
                    env(), true, dir_);
    // The answer waits in the script until the question comes.
    const std::string answer = "answer ok \"Abort Run ?\"\n";
    ASSERT_EQ(write(c.in, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
    bool asked = false;
    for (int attempt = 0; attempt < 80 && !asked; ++attempt) {
        // The key goes to the window with the keyboard focus, as a person's would.
        xdotool({"search", "--name", "^Korvelin$", "windowfocus", "--sync", "key", "Escape"});
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        std::ifstream in(transcript);
        for (std::string line; std::getline(in, line);)
            asked = asked || line == "box \"ZML Run\" \"Abort Run ?\" -> ok";
    }
    EXPECT_TRUE(asked) << "Esc never reached the running macro";
    EXPECT_EQ(finish(c), 0);
}

// ---- A new drawing worked as a person works it -------------------------------------------
//
// Korvelin in a window on a brand-new drawing: the pointer and the keys come through the X
// server (xdotool), what it shows is read from the X server's framebuffer. Its script is
// a pipe that only takes pictures for finding the view, answers the question at the end
// and saves where a test reads the drawing back.
class NewDrawing : public Window {
protected:
    static constexpr uint32_t kWhite = 0xFFFFFF, kGreen = 0x00FF00, kYellow = 0xFFFF00, kRed = 0xFF0000;

    void start() {
        ASSERT_TRUE(park_pointer()) << "the X server's pointer did not move away from where the window shows";
        transcript_ = dir_ + "/window.transcript";
        run_ = spawn({KORVELIN, "--screen", "800x600", "--script", "-", "--transcript", transcript_, "-Ukr1"}, env(), true,
                     dir_);
        const std::string whole = dir_ + "/screen.png", view = dir_ + "/view.png";
        send("shot " + whole);
        send("shot " + view + " view");
        kr::Image screen_shot, view_shot;
        std::string error;
        bool read = false;
        for (int attempt = 0; attempt < 600 && !read; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            read = kr::png_read(whole.c_str(), screen_shot, &error) && kr::png_read(view.c_str(), view_shot, &error);
        }
        ASSERT_TRUE(read) << "the run took no pictures: " << error;
        origin_ = window_pictures::find(screen_shot, view_shot);
        ASSERT_GE(origin_.x, 0) << "the view is not in the screen's picture";
        ASSERT_TRUE(shows(origin_.x + 20, origin_.y + 20, kWhite)) << "the window never showed";
        // A menu or dialog that comes up while the script is read from a pipe looks whether
        // the script's next line answers it, and waits for a line; one that answers nothing
        // ("wait 0": the clock does not move) leaves it to the person. So lines keep coming
        // while the person works.
        feeding_ = true;
        feeder_ = std::thread([this] {
            while (feeding_) {
                send("wait 0");
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    void TearDown() override { stop_feeding(); }
    void stop_feeding() {
        feeding_ = false;
        if (feeder_.joinable()) feeder_.join();
    }

    void send(const std::string& line) {
        const std::string text = line + "\n";  // one write: lines from two threads never mix
        ASSERT_EQ(write(run_.in, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // Keys pressed in korvelin's window, one after the other.
    void keys(const std::vector<std::string>& names) {
        std::vector<std::string> args{"search", "--name", "^Korvelin$", "windowfocus", "--sync", "key", "--delay", "80"};
        args.insert(args.end(), names.begin(), names.end());
        EXPECT_EQ(xdotool(args), 0);
    }

    // A left click at a point of the view.
    void click(int x, int y) {
        EXPECT_EQ(xdotool({"mousemove", "--sync", std::to_string(origin_.x + x), std::to_string(origin_.y + y), "click",
                           "1"}),
                  0);
    }

    // Waits (for a bounded time) until the transcript has the line `times` times.
    bool said(const std::string& line, int times = 1) {
        for (int attempt = 0; attempt < 600; ++attempt) {
            std::ifstream in(transcript_);
            int n = 0;
            for (std::string l; std::getline(in, l);) n += l == line ? 1 : 0;
            if (n >= times) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    kr::Image framebuffer() {
        kr::Image fb;
        std::string error;
        xwd_read(fbdir_ + "/Xvfb_screen0", fb, &error);
        return fb;
    }

    // Waits until the view shows what `test` looks for in the framebuffer.
    template <class Test>
    bool view_shows(Test test) {
        for (int attempt = 0; attempt < 600; ++attempt) {
            const kr::Image fb = framebuffer();
            if (fb.width > 0 && test(fb)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    uint32_t pixel(const kr::Image& fb, int x, int y) const { return window_pictures::at(fb, origin_.x + x, origin_.y + y); }
    int count(const kr::Image& fb, int x, int y, int w, int h, uint32_t colour) const {
        return window_pictures::count(fb, origin_.x + x, origin_.y + y, w, h, colour);
    }

    // The framebuffer as a picture in the test's folder (and, with KR_SDL_KEEP naming a
    // folder, there too), for a person to look at.
    void picture(const std::string& name) {
        kr::Image fb = framebuffer();
        kr::Surface surface;
        surface.pixels = fb.pixels.data();
        surface.width = std::min(800, fb.width);
        surface.height = std::min(600, fb.height);
        surface.stride = fb.width;
        kr::png_write((dir_ + "/" + name).c_str(), surface);
        if (const char* keep = std::getenv("KR_SDL_KEEP")) kr::png_write((std::string(keep) + "/" + name).c_str(), surface);
    }

    // The end of the script closes the frame; a drawing not saved is not kept.
    int end(bool saved) {
        stop_feeding();
        if (!saved) send("answer no \"Save changes\"");
        return finish(run_);
    }

    Child run_;
    std::atomic<bool> feeding_{false};
    std::thread feeder_;
    std::string transcript_;
    POINT origin_{-1, -1};
};

// Two lines on a new drawing; a click on the upper one picks it (the press and the
// release at one place), and Edit > Delete (Ctrl+E) removes that line alone.
TEST_F(NewDrawing, AClickPicksALineAndDeleteRemovesThatLine) {
    start();
    keys({"alt+d", "n", "s"});  // Draw > Line > Single Line
    ASSERT_TRUE(said("status 9901 \"Start point...\""));
    click(150, 150);
    click(450, 150);
    click(150, 300);
    click(450, 300);
    keys({"Escape"});
    ASSERT_TRUE(said("status 9901 \"Select object(s) for editing...\"", 2));
    ASSERT_TRUE(view_shows([&](const kr::Image& fb) { return pixel(fb, 200, 150) == kGreen && pixel(fb, 200, 300) == kGreen; }))
        << "the two lines were not drawn";

    click(300, 150);
    EXPECT_TRUE(view_shows([&](const kr::Image& fb) { return pixel(fb, 200, 150) == kYellow && pixel(fb, 200, 300) == kGreen; }))
        << "the click did not pick the upper line alone";
    picture("picked.png");

    keys({"ctrl+e"});
    EXPECT_TRUE(view_shows([&](const kr::Image& fb) {
        return count(fb, 150, 149, 301, 3, kYellow) + count(fb, 150, 149, 301, 3, kGreen) == 0 && pixel(fb, 200, 300) == kGreen;
    })) << "Delete did not remove the picked line, or removed the other one too";
    picture("deleted.png");
    EXPECT_EQ(end(false), 0);
}

// A wall drawn with Double Line on a new drawing; Alter > Open takes the program's own
// DOOR.SYM, typed into its chooser, and cuts the door into the wall where the wall is
// clicked, towards the point clicked next: a gap of the door's 3'-0" with the leaf and its
// swing in it. The saved drawing holds the door's instance.
TEST_F(NewDrawing, AlterOpenCutsTheShippedDoorIntoAWall) {
    start();
    keys({"alt+d", "b"});  // Draw > Double Line
    ASSERT_TRUE(said("status 9901 \"Start point...\""));
    click(100, 300);
    click(700, 300);
    keys({"Escape", "Escape"});
    ASSERT_TRUE(said("status 9901 \"Select object(s) for editing...\"", 2));
    ASSERT_TRUE(view_shows([&](const kr::Image& fb) { return count(fb, 300, 295, 1, 11, kGreen) > 0; }))
        << "the wall was not drawn";

    const kr::Image before = framebuffer();
    keys({"alt+a", "o"});  // Alter > Open: its chooser opens for the person
    ASSERT_TRUE(view_shows([&](const kr::Image& fb) {
        int changed = 0;
        for (size_t i = 0; i < fb.pixels.size() && i < before.pixels.size(); ++i) changed += fb.pixels[i] != before.pixels[i];
        return changed > 20000;
    })) << "the symbol chooser never showed";
    // The chooser opens on the program's symbols: DOOR.SYM chosen in its list, then Insert.
    click(144, 9);
    click(478, 164);
    ASSERT_TRUE(said("status 9901 \"Select line ...\"")) << "the chooser did not take DOOR.SYM";
    click(300, 300);
    ASSERT_TRUE(said("status 9901 \"Direction...\""));
    click(400, 250);
    ASSERT_TRUE(said("status 9901 \"Select line ...\"", 2)) << "the door was not placed";
    EXPECT_FALSE(window_pictures::transcript_has(transcript_, "box \"KORVELIN\" \"Symbol does not have a node\" -> ok"));
    // The gap: no wall along the opening's middle; the leaf standing at its start.
    EXPECT_TRUE(view_shows([&](const kr::Image& fb) {
        return count(fb, 315, 297, 40, 7, kGreen) == 0 && count(fb, 280, 297, 15, 7, kGreen) > 0 &&
               count(fb, 296, 240, 9, 40, kWhite) < 9 * 40;
    })) << "no door in the wall";
    picture("door.png");
    keys({"Escape"});
    ASSERT_TRUE(said("status 9907 \"\"", 3));
    stop_feeding();  // from here the script answers: the save dialog takes its file line
    send("file " + dir_ + "/plan.zrd");
    send("command IDM_FILE_SAVE");
    for (int attempt = 0; attempt < 600 && !exists(dir_ + "/plan.zrd"); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(end(true), 0);
    Child walk = spawn({SYMBOLS_TOOL, "walk", dir_ + "/plan.zrd"}, {"KORVELIN_HOME=" + dir_}, true, dir_);
    close(walk.in);
    bool door = false;
    for (std::string line = read_line(walk.out, 20000); !line.empty(); line = read_line(walk.out, 20000))
        door = door || line.find("DOOR") != std::string::npos;
    close(walk.out);
    EXPECT_EQ(wait_exit(walk.pid, 20000), 0);
    EXPECT_TRUE(door) << "the saved drawing holds no door";
}

// Ctrl+S on a new drawing asks for its name: the save dialog's name box has the keys at
// once, so the name typed (no click first) and Enter save the drawing under it.
TEST_F(NewDrawing, TheSaveDialogTakesTheNameTypedAtOnce) {
    start();
    keys({"alt+d", "n", "s"});
    ASSERT_TRUE(said("status 9901 \"Start point...\""));
    click(150, 150);
    click(450, 150);
    keys({"Escape", "Escape"});
    ASSERT_TRUE(said("status 9901 \"Select object(s) for editing...\"", 2));
    const kr::Image before = framebuffer();
    keys({"ctrl+s"});
    ASSERT_TRUE(view_shows([&](const kr::Image& fb) {
        int changed = 0;
        for (size_t i = 0; i < fb.pixels.size() && i < before.pixels.size(); ++i) changed += fb.pixels[i] != before.pixels[i];
        return changed > 20000;
    })) << "the save dialog never showed";
    picture("save_dialog.png");
    keys({"f", "i", "r", "s", "t", "period", "z", "r", "d", "Return"});
    const std::string saved = dir_ + "/drawings/first.zrd";
    for (int attempt = 0; attempt < 300 && !exists(saved); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(exists(saved)) << "the name typed did not reach the name box";
    EXPECT_EQ(end(true), 0);
}

// Two lines and Dimension > Angular: after the second line and the arc's place are
// picked, while the command waits for the next dimension, the lines are still there and
// the dimension shows (its arc, markers and text in the dimension colour).
TEST_F(NewDrawing, AnAngularDimensionShowsWhileTheCommandWaits) {
    start();
    keys({"alt+d", "n", "s"});
    ASSERT_TRUE(said("status 9901 \"Start point...\""));
    click(150, 400);
    click(550, 400);
    click(150, 400);
    click(450, 100);
    keys({"Escape"});
    ASSERT_TRUE(said("status 9901 \"Select object(s) for editing...\"", 2));
    keys({"alt+d", "m", "a"});  // Draw > Dimension > Angular
    ASSERT_TRUE(said("status 9901 \"Select first line segment...\""));
    click(350, 400);
    ASSERT_TRUE(said("status 9901 \"Select second line segment...\""));
    click(300, 250);
    ASSERT_TRUE(said("status 9901 \"Select arc location...\""));
    click(320, 340);
    ASSERT_TRUE(said("status 9901 \"Select first line segment...\"", 2));
    EXPECT_TRUE(view_shows([&](const kr::Image& fb) {
        return pixel(fb, 500, 400) == kGreen && pixel(fb, 400, 150) == kGreen && count(fb, 0, 0, 760, 500, kRed) > 100;
    })) << "the lines vanished or the dimension does not show while the command waits";
    picture("angular.png");
    // Esc asks what next (the dimension status box); Cancel ends the command.
    keys({"Escape"});
    keys({"Escape"});
    ASSERT_TRUE(said("dialog DIMB2 -> 0"));
    EXPECT_EQ(end(false), 0);
}

// A tool's tip in the real window: the pointer moved onto a tool through the X server
// rests there, and after half a second the tool's tip shows below it; moved on into the
// view, the tip goes.
TEST_F(Window, TheToolUnderThePointerShowsItsTip) {
    Child c = start_korvelin(dir_, {});
    ASSERT_TRUE(shows(300, 200, 0xFFFFFF)) << "the window never showed";
    // The Rectangle tool of the Draw 2D bar; its tip "Rectangle" lies below the pointer's
    // arrow, from (70, 77) to (127, 94), on the pale yellow of tips.
    EXPECT_EQ(xdotool({"mousemove", "70", "57"}), 0);
    const bool tip = shows(124, 80, 0xFFFFE1);
    EXPECT_TRUE(tip) << "no tip under the Rectangle tool";
    keep_framebuffer(640, 480, "tip.png");
    if (tip) {
        EXPECT_TRUE(shows(71, 78, 0xFFFFE1));
        EXPECT_TRUE(shows(127, 80, 0x000000)) << "the tip's frame";
    }
    EXPECT_EQ(xdotool({"mousemove", "300", "200"}), 0);
    EXPECT_TRUE(shows(124, 80, 0xFFFFFF)) << "the tip stayed when the pointer left the tool";
    EXPECT_EQ(finish(c), 0);
}

// Save As in the real window: the name typed in the save dialog through the X server and
// Enter export a large drawing as DXF, which takes a while. Meanwhile the
// window shows the work as it is: the dialog is gone from over the view, and the status
// line says "Saving file:" and the file's name. (The program does not wait for input while
// it exports, so nothing but its own painting shows that.)
TEST_F(Window, SaveAsShowsTheWorkWhileItExports) {
    Child make = spawn({DRAWERS_TOOL, "make", "plan.zrd", "0", "300000"}, {"KORVELIN_HOME=" + dir_}, false, dir_);
    ASSERT_EQ(wait_exit(make.pid, 60000), 0);
    // Save As, as the menu sends it. Its dialog looks at the script's next line for an
    // answer: a wait, which is none, leaves the dialog to the person, and keeps the
    // program running until the person closes it.
    std::ofstream(dir_ + "/save.script") << "command IDM_FILE_SAVE_AS\nwait 600000\n";
    Child c = start_korvelin(dir_, {"-Dplan.zrd"}, dir_ + "/save.script");
    // The dialog's caption comes over the view's white above the plan's lines.
    const int dialog_x = 300, dialog_y = 86;
    // The prompt pane while nothing runs: "Select object(s) for editing...".
    const RECT pane{6, 459, 148, 473};
    auto pane_of = [&](const kr::Image& fb) {
        std::vector<uint32_t> out;
        for (int y = pane.top; y < pane.bottom; ++y)
            for (int x = pane.left; x < pane.right; ++x) out.push_back(fb.pixels[static_cast<size_t>(y) * fb.width + x]);
        return out;
    };
    const bool dialog = shows(dialog_x, dialog_y, 0x000080);
    keep_framebuffer(640, 480, "save_dialog.png");
    ASSERT_TRUE(dialog) << "the save dialog never showed over the view";
    kr::Image idle;
    ASSERT_TRUE(framebuffer(&idle));
    const std::vector<uint32_t> idle_pane = pane_of(idle);

    // A click in the name field and the name typed; the keys go to the window with the
    // keyboard focus, as a person's would. The name shows in the field (dark pixels of
    // its text), the pointer moving on a little as a hand does.
    EXPECT_EQ(xdotool({"search", "--name", "^Korvelin$", "windowfocus", "--sync", "mousemove", "320", "281", "click", "1"}),
              0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(xdotool({"type", "--delay", "50", "big.dxf"}), 0);
    bool typed = false;
    for (int attempt = 0; attempt < 100 && !typed; ++attempt) {
        xdotool({"mousemove", std::to_string(330 + attempt % 2), "290"});
        kr::Image fb;
        for (int x = 212; x < 240 && !typed && (x > 212 || framebuffer(&fb)); ++x)
            typed = (fb.pixels[281 * fb.width + x] & 0xFF) < 0x80;
        if (!typed) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    keep_framebuffer(640, 480, "typed.png");
    ASSERT_TRUE(typed) << "the name never showed in the save dialog";
    // The key is sent while the framebuffer is already being read: on a busy machine the
    // export can end before a sender that is waited for has even gone.
    const Child enter = spawn({"xdotool", "key", "Return"}, env(), false);

    // The framebuffer is read until the DXF file is there; a picture read while it was not
    // yet there was shown while the program exported.
    const std::string dxf = dir_ + "/drawings/big.dxf";
    bool busy_shown = false;
    int pictures = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < until) {
        kr::Image fb;
        if (!framebuffer(&fb)) continue;
        if (exists(dxf)) break;
        ++pictures;
        const bool uncovered = fb.pixels[static_cast<size_t>(dialog_y) * fb.width + dialog_x] == 0xFFFFFF;
        if (uncovered && pane_of(fb) != idle_pane && !busy_shown) {
            busy_shown = true;
            keep_framebuffer(640, 480, "saving.png");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(wait_exit(enter.pid, 10000), 0);
    EXPECT_TRUE(exists(dxf)) << "the drawing was not exported";
    if (!exists(dxf)) {
        std::ifstream in(dir_ + "/window.transcript");
        for (std::string line; std::getline(in, line);) std::printf("window run: %s\n", line.c_str());
    }
    EXPECT_TRUE(busy_shown) << "while it exported (" << pictures
                            << " pictures), the window kept the dialog or the status line said nothing";
    // The status line says what was written.
    bool said = false;
    for (int attempt = 0; attempt < 200 && !said; ++attempt) {
        std::ifstream in(dir_ + "/window.transcript");
        for (std::string line; std::getline(in, line);) said = said || line == "status 9901 \"Saving file: " + dxf + "\"";
        if (!said) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(said);
    // The person closes the program with the frame's close button.
    EXPECT_EQ(xdotool({"mousemove", "629", "13", "click", "1"}), 0);
    EXPECT_EQ(finish(c), 0);
}

}  // namespace
