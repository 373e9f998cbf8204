#pragma once

#include <ctime>

// The processor time the calling thread has spent since this was made. Work
// bounded by it does the same amount whether or not the machine is busy:
// time other processes take from the thread is not counted against it.
class ThreadTime {
public:
    ThreadTime() : m_start(now()) {}

    double elapsedMilliseconds() const { return (now() - m_start) / 1e6; }

private:
    static long long now()
    {
        timespec time {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
        return time.tv_sec * 1000000000LL + time.tv_nsec;
    }

    long long m_start;
};
