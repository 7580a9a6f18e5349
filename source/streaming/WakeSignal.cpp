#include "streaming/WakeSignal.h"

#include <cerrno>
#include <ctime>

WakeSignal::WakeSignal() noexcept
{
    sem_init(&semaphore, 0, 0);
}

WakeSignal::~WakeSignal()
{
    sem_destroy(&semaphore);
}

void WakeSignal::signal() noexcept
{
    if (!pending.exchange(true))
        sem_post(&semaphore);
}

void WakeSignal::wait(int timeoutMs) noexcept
{
    if (timeoutMs < 0)
    {
        while (sem_wait(&semaphore) != 0 && errno == EINTR)
        {
        }
    }
    else
    {
        // sem_timedwait counts on the wall clock; a clock step only makes one wait shorter or longer.
        timespec deadline{};
        clock_gettime(CLOCK_REALTIME, &deadline);
        deadline.tv_sec += timeoutMs / 1000;
        deadline.tv_nsec += (long)(timeoutMs % 1000) * 1000000L;
        if (deadline.tv_nsec >= 1000000000L)
        {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
        while (sem_timedwait(&semaphore, &deadline) != 0 && errno == EINTR)
        {
        }
    }
    // Cleared before the caller looks, so a signal that comes from here on posts again.
    pending.store(false);
}
