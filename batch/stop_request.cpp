/*
 * Turns the two signals into a flag that the run looks at when it suits it.
 */
#include "batch/stop_request.h"

#include <csignal>

namespace batch {
namespace {

volatile std::sig_atomic_t requested = 0;

extern "C" void noteStopRequest(int)
{
    requested = 1;
}

} // namespace

void catchStopRequests()
{
    struct sigaction action = {};
    action.sa_handler = noteStopRequest;
    // Without SA_RESTART a blocked read returns with EINTR, and its caller can look at the flag.
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool stopRequested()
{
    return requested != 0;
}

} // namespace batch
