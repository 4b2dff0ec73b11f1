// Starts a program and watches the screen for its bar: the moment a row of
// the root window turns mostly to the bar's blue (0, 0, 255), it prints the
// program's pid, the wall time from the start and the CPU time the program
// had used by then (all its threads, from the scheduler's own count), and
// leaves the program running.
//
//   paint_watch ROW PROGRAM [ARGS...]
//
// Prints "pid painted_ns cpu_ns"; the exit status is 1 when the program ended
// or nothing was painted within 20 s.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

long long cpuNs(pid_t pid)
{
    long long sum = 0;
    std::error_code error;
    for (const auto &task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream stat(task.path() / "schedstat");
        long long ns = 0;
        if (stat >> ns)
            sum += ns;
    }
    return sum;
}

// How many pixels of the row are the bar's blue.
int bluePixels(xcb_connection_t *c, xcb_window_t root, int width, int row)
{
    xcb_get_image_reply_t *image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, 0, static_cast<int16_t>(row), width, 1, ~0u),
        nullptr);
    if (!image)
        return 0;
    const uint8_t *bytes = xcb_get_image_data(image);
    const int length = xcb_get_image_data_length(image);
    int blue = 0;
    // 24-bit depth in 32-bit pixels, least significant byte first: B G R X.
    for (int i = 0; i + 3 < length; i += 4)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0 && bytes[i + 2] == 0)
            ++blue;
    std::free(image);
    return blue;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: paint_watch ROW PROGRAM [ARGS...]\n");
        return 2;
    }
    const int row = std::atoi(argv[1]);
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "paint_watch: no X server\n");
        return 1;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const int width = screen->width_in_pixels;

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // Its output goes with the errors: ours is the figures alone.
        dup2(2, 1);
        execv(argv[2], argv + 2);
        _exit(127);
    }
    while (Clock::now() - start < std::chrono::seconds(20)) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fprintf(stderr, "paint_watch: %s ended before painting\n", argv[2]);
            return 1;
        }
        if (bluePixels(c, screen->root, width, row) > width / 2) {
            const long long cpu = cpuNs(pid);
            const long long wall = std::chrono::nanoseconds(Clock::now() - start).count();
            std::printf("%d %lld %lld\n", static_cast<int>(pid), wall, cpu);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    kill(pid, SIGTERM);
    std::fprintf(stderr, "paint_watch: nothing painted\n");
    return 1;
}
