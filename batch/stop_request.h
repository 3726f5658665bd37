#pragma once

namespace batch {

// Ctrl+C (SIGINT) and SIGTERM ask the run to stop rather than end the
// process where it stands: the run stops between two letters and leaves
// only whole files behind.
void catchStopRequests();
bool stopRequested();

} // namespace batch
