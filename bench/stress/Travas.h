#pragma once

// Switches of the requisition item sessions over the statements this process sends.
namespace Stress {
// The control runs only: the row locks of the stock and quota check go without
// their FOR UPDATE, so saves of the last units no longer wait for each other.
void desligaTravas();
// A save that ran the check waits this long before its COMMIT, in both runs: on a
// small machine the saves of a round would otherwise rarely overlap, and neither
// run could tell a lock from luck.
void seguraCommit(int ms);
long travasVistas();     // lock statements of the check sent
long travasDesligadas(); // of those, sent without their lock
}
