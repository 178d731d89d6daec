// Two copies of the program with one user id: the second finds the first's error log
// held open and refuses the id.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts korvelin headless in `home`; its script is `script` ("-" reads `input`). The
// child keeps no other end of the pipe, so that it sees the script end.
pid_t spawn(const std::string& home, const std::string& script, const std::string& transcript, int input,
            int other_end) {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The child ends with the test process, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(125);
        if (input >= 0) dup2(input, 0);
        if (input >= 0) close(input);
        if (other_end >= 0) close(other_end);
        setenv("KORVELIN_HOME", home.c_str(), 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        execl(KR_KORVELIN, "korvelin", "--headless", "--script", script.c_str(), "--transcript", transcript.c_str(),
              "-Uabc", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

int exit_status(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SecondProcess, SameUserIdIsRefusedWhileTheFirstRuns) {
    char pattern[] = "/tmp/kr-two-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern, home = dir + "/home";

    // The first copy reads its script from a pipe, so it waits in its loop until the pipe
    // closes.
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const pid_t first = spawn(home, "-", dir + "/first.log", pipe_fds[0], pipe_fds[1]);
    ASSERT_GT(first, 0);
    close(pipe_fds[0]);
    // It has its error log once its idle loop shows the prompt.
    for (int tries = 0; tries < 3000; ++tries) {
        if (read_file(dir + "/first.log").find("Select object(s) for editing") != std::string::npos) break;
        usleep(10000);
    }
    ASSERT_NE(read_file(dir + "/first.log").find("Select object(s) for editing"), std::string::npos);

    std::ofstream(dir + "/second.script") << "answer ok\n"
                                             "dialog TITLE\n"
                                             " press 2\n"
                                             "end\n";
    const pid_t second = spawn(home, dir + "/second.script", dir + "/second.log", -1, pipe_fds[1]);
    ASSERT_GT(second, 0);
    EXPECT_EQ(exit_status(second), 0);  // the user cancelled the user id: the program ends
    EXPECT_EQ(read_file(dir + "/second.log"),
              "box \"KORVELIN\" \"User ID is already in use\" -> ok\n"
              "dialog TITLE -> 0\n");

    close(pipe_fds[1]);  // the first copy's script ends: it exits
    EXPECT_EQ(exit_status(first), 0);
    EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

}  // namespace
