// What the display checks' tests share: variables set for a while, and a runtime folder with
// Wayland sockets that answer and that do not.
#pragma once

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

// Sets or clears a variable for the life of the object.
class TEnv {
public:
    TEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~TEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A folder standing in for $XDG_RUNTIME_DIR: "wayland-up" is a listening socket as a compositor
// has it, "wayland-file" a plain file where a socket is expected, "wayland-gone" a socket whose
// listener has ended.
class TRuntimeFolder {
public:
    TRuntimeFolder() {
        char pattern[] = "/tmp/lintuvo-display-XXXXXX";
        path_ = mkdtemp(pattern);
        listener_ = Listen(path_ + "/wayland-up");
        close(Listen(path_ + "/wayland-gone"));
        std::FILE* file = std::fopen((path_ + "/wayland-file").c_str(), "w");
        std::fclose(file);
    }
    ~TRuntimeFolder() {
        close(listener_);
        for (const char* name : {"wayland-up", "wayland-gone", "wayland-file"})
            unlink((path_ + "/" + name).c_str());
        rmdir(path_.c_str());
    }
    const std::string& Path() const { return path_; }

private:
    static int Listen(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(fd, 4), 0);
        return fd;
    }

    std::string path_;
    int listener_ = -1;
};
