#pragma once

namespace fnd {

// Gives the heap's free pages back to the system on the main loop's next turn, once however
// often it is asked within a turn: for when something that held tens of megabytes in small blocks
// went (a page and the client's copy of it), whose freed pages the heap would otherwise keep
// between blocks still in use. Any thread.
void giveBackHeapSoon();

} // namespace fnd
