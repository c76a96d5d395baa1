#pragma once

// What the kernel says of a process: CPU seconds used and resident memory, from /proc.

#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

namespace bench {

inline double cpuSeconds(long pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f)
        return 0;
    char buffer[2048] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = 0;
    // Fields after the command name (which may hold spaces) start past its closing parenthesis.
    const char *p = std::strrchr(buffer, ')');
    if (!p)
        return 0;
    unsigned long long utime = 0, stime = 0;
    // state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime
    std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime);
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// VmRSS or VmHWM in MiB.
inline double memoryMiB(long pid, const char *key = "VmRSS:")
{
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f)
        return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, key, std::strlen(key)) == 0)
            kb = std::atof(line + std::strlen(key));
    }
    std::fclose(f);
    return kb / 1024.0;
}

} // namespace bench
