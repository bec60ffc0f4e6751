#pragma once

// SIGHUP (the terminal closed, an ssh session lost) ends the lab as SIGTERM does, after the
// recording is written. SDL turns SIGINT and SIGTERM into a quit request itself, but not this.
void catchHangUp();

// Whether SIGHUP has arrived since catchHangUp.
bool hungUp();
