// The standard streams as the program finds them at start: closed ones, and ones whose reader
// has gone.
#pragma once

namespace verrano {

// Run first in main(), before anything opens a file: descriptors 0, 1 and 2 that are closed are
// opened on the null device, so that nothing the program or the toolkit writes to them lands in
// whatever would open next (the display connection, the serial port, a file); and a message to
// a stream whose reader has gone is lost instead of ending the program.
void SettleStandardStreams();

} // namespace verrano
