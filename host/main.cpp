// korvelin: the host program.
#include <cstdio>

int main() {
    std::fprintf(stderr, "korvelin: the frame is not built yet\n");
    return 1;
}
