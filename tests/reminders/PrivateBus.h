#pragma once
// A session bus of the test's own: dbus-daemon started before the
// application object exists (nothing may reach the user's bus first), its
// address put in DBUS_SESSION_BUS_ADDRESS, the daemon ended at exit.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class PrivateBus {
public:
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // False, with a message on stderr, when no daemon could be started.
    explicit PrivateBus(const char *configFile)
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            const std::string config = std::string("--config-file=") + configFile;
            execlp("dbus-daemon", "dbus-daemon", config.c_str(), "--print-address", "--nofork", nullptr);
            _exit(127);
        }
        close(out[1]);
        std::string line;
        char c = 0;
        while (pid_ > 0 && read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(out[0]);
        if (line.empty()) {
            std::fprintf(stderr, "dbus-daemon gave no address\n");
            return;
        }
        address_ = line;
        setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    }

    ~PrivateBus()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }

    bool IsRunning() const { return !address_.empty(); }
    const std::string &Address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};
