// Message boxes in a process of their own. A box shown by the game's own
// process kept it waiting for the player however it was asked to stop.
#include "host/message_box.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

int g_signal_pipe = -1;   // write end, while a box is shown

void note_signal(int sig) {
    const int saved = errno;
    const unsigned char s = static_cast<unsigned char>(sig);
    if (g_signal_pipe >= 0 && ::write(g_signal_pipe, &s, 1) < 0) {
        // The pipe is full of earlier signals: one is enough.
    }
    errno = saved;
}

[[noreturn]] void run_child(HostBoxShow show, const char* text, const char* caption, pid_t parent) {
    // A group of its own, so that a box that starts helpers goes with them;
    // the box dies with the game, and is ended by the game alone.
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(0);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    show(text, caption);
    ::_exit(0);
}

}   // namespace

int host_run_box_process(HostBoxShow show, const char* text, const char* caption) {
    int signals[2];
    if (::pipe2(signals, O_CLOEXEC | O_NONBLOCK) != 0) {
        show(text, caption);
        return 0;
    }
    struct sigaction watch = {};
    watch.sa_handler = note_signal;
    sigemptyset(&watch.sa_mask);
    struct sigaction old_term = {};
    struct sigaction old_int = {};
    g_signal_pipe = signals[1];
    // A signal the game ignores (SIGINT in a background job) is ignored here too.
    ::sigaction(SIGTERM, nullptr, &old_term);
    ::sigaction(SIGINT, nullptr, &old_int);
    if (old_term.sa_handler != SIG_IGN) ::sigaction(SIGTERM, &watch, nullptr);
    if (old_int.sa_handler != SIG_IGN) ::sigaction(SIGINT, &watch, nullptr);

    int stopped_by = 0;
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        g_signal_pipe = -1;
        ::close(signals[0]);
        ::close(signals[1]);
        run_child(show, text, caption, parent);
    }
    if (child < 0) {
        show(text, caption);
    } else {
        ::setpgid(child, child);   // here too, so the group exists before any kill
        // Readable once the box process has ended, whatever it left running.
        const int ended = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
        while (ended >= 0) {
            pollfd fds[2] = {{signals[0], POLLIN, 0}, {ended, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            unsigned char s = 0;
            if ((fds[0].revents & POLLIN) && ::read(signals[0], &s, 1) == 1) {
                stopped_by = s;
                break;
            }
            if (fds[1].revents) break;   // closed by the player
        }
        if (ended >= 0) {
            ::close(ended);
        } else {
            // No process descriptors (a kernel before 5.3): the box is waited
            // for unwatched, and left unreaped until its helpers are ended.
            siginfo_t info;
            while (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {}
        }
        // The box goes with whatever it started; a helper it left behind after
        // closing goes too.
        ::kill(-child, SIGKILL);
        ::kill(child, SIGKILL);
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
    }
    ::sigaction(SIGTERM, &old_term, nullptr);
    ::sigaction(SIGINT, &old_int, nullptr);
    g_signal_pipe = -1;
    // A signal that came as the box closed is not lost.
    unsigned char late = 0;
    if (stopped_by == 0 && ::read(signals[0], &late, 1) == 1) stopped_by = late;
    ::close(signals[0]);
    ::close(signals[1]);
    return stopped_by;
}

bool host_box_key_closes(unsigned long keysym) {
    // XK_Return, XK_KP_Enter, XK_Escape.
    return keysym == 0xFF0D || keysym == 0xFF8D || keysym == 0xFF1B;
}
